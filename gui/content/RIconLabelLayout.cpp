/*
 * Sizes an icon to the first text line, stacks the lines beside it and recognises a press and
 * release over the control. The icon width from IconWidthFor decides where the text starts, and
 * the press state is kept in the control's bPointerInside between events.
 */
#include "gui/content/RIconLabelLayout.h"

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RInput.h"

namespace {
constexpr uint32_t kLeftUp = 514;
}  // namespace

float IconWidthFor(const RSprite& icon, float h) {
  if (!icon.HasTexture() && icon.GetAnimation() == nullptr) return 0;
  const float iw = icon.GetImageWidth();
  const float ih = icon.GetImageHeight();
  // A picture of 64 x 32 at line height 20 gives 40; a picture height of 0 gives 0 instead of a
  // division by zero.
  return ih > 0 ? h * (iw / ih) : 0;
}

void LayoutIconAndLines(RGUIControl& control, RSprite& icon,
                        const std::vector<RGUIControl*>& lines, float firstLineWidth) {
  if (lines.empty() || lines[0] == nullptr) return;
  const RRectF& m = control.GetControlMargins();
  const float h = lines[0]->GetTextHeight();
  float x = m.left;
  const float w = IconWidthFor(icon, h);
  if (w > 0) {
    icon.SetPosition(m.left, m.top);
    icon.SetSize(w, h);
    // With a left margin of 4, a line height of 20 and a square icon, the text starts at 4 + 20 +
    // 5 = 29.
    x = m.left + w + 0.25f * h;
  } else {
    icon.SetSize(0, 0);
  }
  float y = m.top;
  for (size_t i = 0; i < lines.size(); ++i) {
    RGUIControl* line = lines[i];
    if (line == nullptr) continue;
    const float lh = line->GetTextHeight();
    const float lw = i == 0 && firstLineWidth >= 0 ? firstLineWidth : line->GetTextWidth(-1);
    // Compared before SetPosition, which would make the two equal.
    const bool moved = line->iRelativeX != x || line->iRelativeY != y;
    line->ClearTargets();
    line->SetSize(lw, lh);
    line->SetPosition(x, y);
    if (moved) line->Invalidate();
    line->UpdateRect();
    line->Update();
    y += lh;
  }
}

void FitControlAndWrapper(RGUIControl& control, float width, float height) {
  control.ClearTargets();
  control.SetSize(width, height);
  RGUIControl* parent = control.GetParent();
  if (parent == nullptr) return;
  if (parent->IsVevoMapNodeChild()) {
    parent->ClearTargets();
    // The width is read back from the control, so this must follow its SetSize.
    parent->SetSize(control.iWidth, height);
  }
  parent->InvalidateAll(false);
}

bool HandleIconContentInput(RGUIControl& control, const RRectF& rect, float scale,
                            const RInputEvent* event, bool& releaseOver) {
  releaseOver = false;
  if (event == nullptr) return false;
  const RRectF own = ControlRectIn(control, rect, scale);
  // A press outside must clear the flag, or the release after it would
  // count as one over the control.
  if (event->bHasPosition && event->uMessage != kLeftUp) {
    control.bPointerInside = RectContainsPoint(own, {event->fX, event->fY});
  }
  if (!control.InputHitsRect(own, event)) return false;
  if (event->uMessage == kLeftUp && control.bPointerInside) {
    releaseOver = true;
    return true;
  }
  // The qualified call skips virtual dispatch; otherwise an override that uses this helper would
  // be entered again without end.
  return control.RGUIControl::HandleInput(own, scale, event, false);
}
