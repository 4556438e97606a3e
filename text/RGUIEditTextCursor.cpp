/*
 * Derives the caret's colour and line from the text it stands in, and steps the blink while
 * drawing. Update reads the shared caret position, the text colour there and the editor's
 * background, so the caret must hang on a live content for these to count. Two flags work
 * together: bVisible says whether the caret is on at all, and in blink mode 0 the path's own flag
 * carries the phase. Since Draw drives the blink, each step also asks for a later frame.
 */
#include "text/RGUIEditTextCursor.h"

#include <algorithm>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RFrameDamage.h"
#include "render/RRunMap.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"

namespace {

constexpr int64_t kBlinkHalfPeriod = 300;

// Ranges from 0 to 765. Alpha is left out, so a background's opacity has to be tested apart.
int Sum(const RColorRGBA& c) { return int(c.r) + int(c.g) + int(c.b); }

RRectF OwnRect(const RGUIControl& control, const RRectF& rect, float scale) {
  RRectF r;
  r.top = rect.top + control.iRelativeY / scale;
  r.left = rect.left + control.iRelativeX / scale;
  r.bottom = r.top + control.iHeight / scale;
  r.right = r.left + control.iWidth / scale;
  return r;
}

}  // namespace

RGUIEditTextCursor::RGUIEditTextCursor() : RGUIControl(43, true) {
  bVisible = false;
  caretPath.SetVisible(false);
  caretPath.SetFade(false);
}

RGUIEditTextCursor::~RGUIEditTextCursor() = default;

RGUIControl* RGUIEditTextCursor::Create(bool) { return new RGUIEditTextCursor(); }

void RGUIEditTextCursor::CopyProperties(RGUIControl& target, const RGUIControl& source) {
  if (&target == &source) return;
  auto& t = static_cast<RGUIEditTextCursor&>(target);
  const auto& s = static_cast<const RGUIEditTextCursor&>(source);
  t.cCaretColor = s.cCaretColor;
  t.caretPath.Assign(s.caretPath);
  t.bFadingIn = s.bFadingIn;
  t.iBlinkMode = s.iBlinkMode;
  t.RGUIControl::CopyFrom(&s);
}

RColorRGBA RGUIEditTextCursor::ContrastingCaretColor(const RColorRGBA& text,
                                                     const RColorRGBA& background) {
  // Text (0, 0, 0) over (30, 30, 30) has sums 0 and 90, both dark, and gives the light yellow.
  // White text over (250, 250, 250) has 765 and 750, both light, and gives the darker one.
  if (background.a < 11) return text;
  const int bg = Sum(background);
  const int fg = Sum(text);
  const bool bothDark = bg < 128 && fg < 128;
  const bool bothLight = bg > 640 && fg > 640;
  if (!bothDark && !bothLight) return text;
  return fg > 384 ? RColorRGBA{150, 150, 50, 255} : RColorRGBA{255, 255, 150, 255};
}

bool RGUIEditTextCursor::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                     bool fromParent) {
  // The base gets the caret's own rectangle in place of its parent's.
  return RGUIControl::HandleInput(OwnRect(*this, rect, scale), scale, event, fromParent);
}

void RGUIEditTextCursor::Update() {
  // Black over a fully transparent background is the fallback: its alpha of 0 makes
  // ContrastingCaretColor return the text colour, so a detached caret is plain black.
  RColorRGBA colour{0, 0, 0, 255};
  RColorRGBA background{0, 0, 0, 0};
  auto* content = dynamic_cast<RGUITextMultilineContent*>(parent);
  if (content != nullptr && IsControlLive(content)) {
    const RSpriteTextFormat& format = content->layout.format;
    // A negative position reads the run at 0; cast as it is, it would become a huge unsigned
    // index.
    const int32_t pos = RTextEditState::GetInstance().GetCaretPosition();
    colour = GetRunValueAt(format.mpTextColor, static_cast<uint32_t>(pos < 0 ? 0 : pos),
                           format.cDefaultTextColor);
    if (RGUIEditTextMultiline* editor = content->GetEditor()) {
      background = editor->cBackgroundColor;
    }
  }
  colour = ContrastingCaretColor(colour, background);
  cCaretColor = colour;
  caretPath.Clear(false);
  caretPath.SetLineColor(colour);
  caretPath.SetLineWidth(2.0f);
  // The path holds a fixed line, so a change of iHeight shows only after the next Update.
  caretPath.AddLine({0, 0}, {0, iHeight});
  caretPath.SetSize(iWidth, iHeight);
  RGUIControl::Update();
}

void RGUIEditTextCursor::StepBlink() {
  const int64_t now = RAppClock::GetFrameTime();
  if (iBlinkMode == 0) {
    if (now - tLastBlink >= kBlinkHalfPeriod) {
      caretPath.SetVisible(!caretPath.IsVisible());
      // Counted from this frame, not from the time the toggle was due: after a toggle at 1000 and
      // a late frame at 1700 there is one toggle, and the next is due at 2000.
      tLastBlink = now;
    }
    // The blink advances only while frames draw: the frame of the next one.
    RFrameDamage::MarkAt(tLastBlink + kBlinkHalfPeriod);
    return;
  }
  int alpha = caretPath.GetAlpha();
  if (alpha <= 10) {
    alpha = 0;
    bFadingIn = true;
  } else if (alpha > 244) {
    alpha = 255;
    bFadingIn = false;
  }
  alpha = std::clamp(alpha + (bFadingIn ? 5 : -5), 0, 255);
  caretPath.SetAlphaNow(static_cast<uint8_t>(alpha), static_cast<uint8_t>(alpha));
  RFrameDamage::Mark();
}

void RGUIEditTextCursor::Draw(RRectF& rect, float scale) {
  // Tests bVisible and not the path's flag, or the blink would stop for good in its hidden half.
  if (!bVisible) return;
  StepBlink();
  const RRectF saved = rect;
  rect = OwnRect(*this, saved, scale);
  caretPath.Draw(rect, scale);
  rect = saved;
}

void RGUIEditTextCursor::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  caretPath.SetVisible(bShow);
}

void RGUIEditTextCursor::SetFade(bool fade) {
  RGUIControl::SetFade(fade);
  // The caret shows and hides at once: a faded toggle would fade for the
  // whole half period, so the caret would never rest and the window would
  // redraw at the fade's pace instead of once per toggle.
  caretPath.SetFade(false);
}

// The blink phase plays no part: the caret counts as shown in its hidden half too.
bool RGUIEditTextCursor::IsShown() const { return bVisible; }

bool RGUIEditTextCursor::Tick() { return RGUIControl::Tick(); }
