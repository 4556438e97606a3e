/*
 * Turns a progress value, a text and an orientation into laid-out sprites and moves a gradient one
 * step per drawn frame. Commands only store values and invalidate; Update then lays out the fill
 * and the label and, after a change of size or orientation, the gradients' starting places. Draw
 * paints these parts and steps the sweep afterwards. While no percentage is known, bSweepForward
 * says which of the two gradients is crossing.
 */
#include "gui/widgets/RGUIBusy.h"

#include <algorithm>
#include <cmath>

#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RFrameDamage.h"
#include "render/RSpriteDrawing.h"
#include "render/RTextLayoutMeasure.h"

namespace {

constexpr int kBusyType = 73;
constexpr float kSweepStep = 3;
constexpr char16_t kMisc[] = u"GUI/Misc";
const RColorRGBA kNoColour{0, 0, 0, 0};

void SetTint(RSprite& s, const RColorRGBA& c) {
  s.cDiffuse = c;
  s.SetAlpha(c.a);
}

}  // namespace

RGUIBusy::RGUIBusy(bool bUseDPI) : RGUIControl(kBusyType, bUseDPI) { Init(); }

RGUIBusy::~RGUIBusy() = default;

RGUIControl* RGUIBusy::Create(bool bUseDPI) { return new RGUIBusy(bUseDPI); }

float RGUIBusy::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIBusy::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Offsets and sizes are divided by scale while the parent's corner is taken as it is: with
// rect.left 10, iRelativeX 40, iWidth 200 and scale 2 the result runs from 30 to 130.
RRectF RGUIBusy::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIBusy::Init() {
  fLaidOutWidth = fLaidOutHeight = 0;
  iProgress = -1;
  bSweepForward = true;
  iOrientation = 0;
  iLaidOutOrientation = 0;
  sprGradientFirst.SetAnimationGroup(kMisc);
  sprGradientFirst.SetAnimation(u"GradientFromRight");
  sprGradientSecond.SetAnimationGroup(kMisc);
  sprGradientSecond.SetAnimation(u"GradientFromLeft");
  InvalidateAll(false);
  ApplyTextAndSkin();
  ApplySkin();
}

void RGUIBusy::SetOrientation(int orientation) {
  iOrientation = orientation;
  const bool upright = orientation == 1;
  sprGradientFirst.SetAnimationGroup(kMisc);
  sprGradientFirst.SetAnimation(upright ? u"GradientFromBottom" : u"GradientFromRight");
  sprGradientSecond.SetAnimationGroup(kMisc);
  sprGradientSecond.SetAnimation(upright ? u"GradientFromTop" : u"GradientFromLeft");
  bSweepForward = true;
  InvalidateAll(false);
}

void RGUIBusy::ApplyTextAndSkin() {
  txtLabel.SetText(RLang::GetInstance().Translate(u"Please wait..."));
  txtLabel.SetTextColor(SkinOnAccent());
  const RColorRGBA accent = SkinAccent();
  SetTint(sprGradientFirst, accent);
  SetTint(sprGradientSecond, accent);
  SetTint(sprProgressFill, accent);
  pathFrame.SetLineColor(accent);
  sprProgressFill.SetAnimationGroup(kMisc);
  sprProgressFill.SetAnimation(u"WhitePixel");
  sprBackdrop.SetAnimationGroup(kMisc);
  sprBackdrop.SetAnimation(u"WhitePixel");
  SetTint(sprBackdrop, kNoColour);
}

// The sweep direction and iLaidOutOrientation are not copied: zeroing the laid-out size makes the
// next Update see a size change, which places the gradients for the copied orientation and sets
// both values.
void RGUIBusy::CopyProperties(const RGUIBusy& other) {
  if (this == &other) return;
  sprGradientFirst.Assign(other.sprGradientFirst);
  sprBackdrop.Assign(other.sprBackdrop);
  sprGradientSecond.Assign(other.sprGradientSecond);
  sprProgressFill.Assign(other.sprProgressFill);
  pathFrame.Assign(other.pathFrame);
  txtLabel = other.txtLabel;
  sText = other.sText;
  iOrientation = other.iOrientation;
  iProgress = other.iProgress;
  CopyFrom(&other);
  // The copy lays itself out afresh.
  fLaidOutWidth = fLaidOutHeight = 0;
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUIBusy::HandleInput(const RRectF&, float, const RInputEvent*, bool) { return false; }

// A null data1 is valid for both commands: progress falls back to -1, the sweep without a
// percentage, and the text becomes empty. An unknown id returns false and changes nothing.
bool RGUIBusy::OnCommand(int id, RGUIControl*, void* data1, void*) {
  if (id == kProgressCommand) {
    iProgress = data1 ? *static_cast<const int32_t*>(data1) : -1;
  } else if (id == kTextCommand) {
    sText = data1 ? std::u16string(static_cast<const char16_t*>(data1)) : std::u16string();
  } else {
    return false;
  }
  InvalidateAll(false);
  if (parent != nullptr && IsControlAlive(parent)) parent->InvalidateAll(false);
  return true;
}

// ---------------------------------------------------------------------------
// State.

void RGUIBusy::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
}

void RGUIBusy::SetVisible(bool bShow) {
  for (RSprite* s : std::initializer_list<RSprite*>{&sprBackdrop, &sprProgressFill,
                                                    &sprGradientFirst, &sprGradientSecond,
                                                    &pathFrame, &txtLabel}) {
    s->SetVisible(bShow);
  }
  RGUIControl::SetVisible(bShow);
}

void RGUIBusy::SetFade(bool fade) {
  for (RSprite* s : std::initializer_list<RSprite*>{&sprBackdrop, &sprProgressFill,
                                                    &sprGradientFirst, &sprGradientSecond,
                                                    &pathFrame, &txtLabel}) {
    s->SetFade(fade);
  }
  RGUIControl::SetFade(fade);
}

// After bVisible is cleared the control still counts as shown for as long as the backdrop reports
// itself drawn, which leaves Draw room to finish a fade.
bool RGUIBusy::IsShown() const { return bVisible || sprBackdrop.IsDrawn(); }

bool RGUIBusy::HasText() const { return !txtLabel.layout.sText.empty(); }

bool RGUIBusy::HasRtlText() const {
  txtLabel.layout.Update(false);
  if (txtLabel.layout.IsRtlParagraphAt(0)) return true;
  for (const auto& [key, run] : txtLabel.layout.mpRuns) {
    if (run.rightToLeft) return true;
  }
  return false;
}

bool RGUIBusy::UsesCjkFont() const {
  txtLabel.layout.Update(false);
  return txtLabel.layout.UsesCjkFont();
}

// ---------------------------------------------------------------------------
// Layout.

void RGUIBusy::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  const float m = ScaleX(30);
  sprBackdrop.SetSize(W, H);
  sprBackdrop.SetPosition(0, 0);

  const bool sizeChanged = W != fLaidOutWidth || H != fLaidOutHeight;
  if (bNeedsRebuild || sizeChanged) {
    fLaidOutWidth = W;
    fLaidOutHeight = H;
    // A new percentage or text rebuilds only the fill and the label. Leaving the gradients alone
    // keeps a running sweep from jumping back to its start with each progress command.
    if (sizeChanged || iOrientation != iLaidOutOrientation) {
      pathFrame.ClearPath(false);
      pathFrame.SetLineWidth(ScaleX(2));
      pathFrame.AddRectFromPoints({0, 0}, {W, H});
      bSweepForward = true;
      // The gradient is as long as the shorter side, but at least 80 scaled units: at scale 1 a
      // 300 by 100 control gets 100, a 300 by 40 one gets 80.
      const float L = std::max(ScaleX(80), std::min(W, H));
      if (iOrientation == 1) {
        sprGradientFirst.SetSize(W, L);
        sprGradientSecond.SetSize(W, L);
        sprGradientFirst.SetPosition(0, -sprGradientFirst.GetHeight());
        sprGradientSecond.SetPosition(0, H);
      } else {
        sprGradientFirst.SetSize(L, H + 0.5f);
        sprGradientSecond.SetSize(L, H + 0.5f);
        // Both gradients start just outside the control, one at each end, where Draw's clip hides
        // them. The -0.5 uses up the half unit added to the height, so they still reach down to H.
        sprGradientFirst.SetPosition(-sprGradientFirst.GetWidth(), -0.5f);
        sprGradientSecond.SetPosition(W, -0.5f);
      }
      iLaidOutOrientation = iOrientation;
    }

    if (iProgress >= 1) {
      sprProgressFill.SetSize(iProgress / 100.0f * W, H);
    } else {
      sprProgressFill.SetSize(0, 0);
    }
    sprProgressFill.SetPosition(0, 0);

    std::u16string label = sText;
    // The percentage is appended without a space: "Loading" at 40 becomes "Loading40%". At 0 and
    // at -1 the text stands alone.
    if (iProgress > 0) label += RStringUtils::Int64ToString(iProgress) + u"%";
    txtLabel.SetText(label);
    bLabelFits = false;
    if (!label.empty()) {
      float width = W - 2 * m;
      const float fit = width > 0 ? FitTextHeightToWidth(label, txtLabel.layout.format, width) : 0;
      // The height is the smallest of 35 scaled units, the room left by the margin and what the
      // width allows. At scale 1 a 200 by 50 control has m = 30, so the label gets at most 20 in
      // height and 140 in width; at a control height of 30 it is dropped.
      const float h = std::min({ScaleY(35), H - m, fit});
      // An indicator too small for the label leaves it out rather than
      // giving it a height of 0 or less.
      bLabelFits = std::isfinite(h) && h > 0;
      if (bLabelFits) {
        txtLabel.SetTextHeight(h);
        const float tw = txtLabel.GetTextWidth();
        const float th = txtLabel.GetTextHeight();
        txtLabel.SetPosition((W - tw) / 2, (H - th) / 2);
      }
    }
  }
  RGUIControl::Update();
}

// ---------------------------------------------------------------------------
// Drawing.

void RGUIBusy::AdvanceSweep() {
  if (iProgress == 0) return;
  StepSweep();
  // The sweep moves once per drawn frame, so it asks for the next one.
  RFrameDamage::Mark();
}

// Without a percentage the gradients take turns: the first runs until it is past the far edge,
// then the second takes over its position and runs back. With W = 300 and a gradient of 100, the
// first goes from -100 to 302 in 134 steps and the next step hands over. With a percentage one
// gradient repeats a single crossing: the first to the right or, when upright, the second upwards.
void RGUIBusy::StepSweep() {
  const float W = iWidth;
  const float H = iHeight;
  RSprite& first = sprGradientFirst;
  RSprite& second = sprGradientSecond;
  const bool hasProgress = iProgress >= 0;
  if (iOrientation != 1) {
    if (bSweepForward || hasProgress) {
      if (first.GetX() < W) {
        first.MoveBy(kSweepStep, 0);
      } else if (hasProgress) {
        first.SetPosition(-first.GetWidth(), first.GetY());
      } else {
        bSweepForward = false;
        second.SetPosition(first.GetX(), first.GetY());
      }
    } else if (second.GetX() > -second.GetWidth()) {
      second.MoveBy(-kSweepStep, 0);
    } else {
      bSweepForward = true;
      first.SetPosition(second.GetX(), second.GetY());
    }
    return;
  }
  if (bSweepForward && !hasProgress) {
    if (first.GetY() < H) {
      first.MoveBy(0, kSweepStep);
    } else {
      bSweepForward = false;
      second.SetPosition(first.GetX(), first.GetY());
    }
  } else if (second.GetY() > -second.GetHeight()) {
    second.MoveBy(0, -kSweepStep);
  } else if (!hasProgress) {
    bSweepForward = true;
    first.SetPosition(second.GetX(), second.GetY());
  } else {
    second.SetPosition(second.GetX(), H);
  }
}

void RGUIBusy::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
  sprBackdrop.Draw(rect, scale);
  if (iProgress >= 0) sprProgressFill.Draw(rect, scale);

  const RRectF previousClip = GetCurrentClipRect();
  // The clip hides what the gradients have beyond the control's edges, and intersecting it with
  // the previous one keeps it inside the clip already in force.
  SetClipRect(IntersectRects(rect, previousClip));
  if (iProgress != 0) {
    sprGradientFirst.Draw(rect, scale);
    sprGradientSecond.Draw(rect, scale);
  }
  AdvanceSweep();
  if (bLabelFits && iWidth >= ScaleY(20) && iHeight >= ScaleY(20)) txtLabel.Draw(rect, scale);
  SetClipRect(previousClip);
  pathFrame.Draw(rect, scale);
  rect = saved;
}
