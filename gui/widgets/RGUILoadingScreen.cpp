/*
 * Dims the screen and shows loading progress in one of two looks chosen by iMode: a line over an
 * icon, or a panel with texts and a slider. BuildParts creates the children and gives them texts
 * and skin; after that SetProgress stores the percentage, Update places the parts and Draw paints
 * those of the current look. The progress line is built from the icon's place, so Update has to
 * run before the line stands where it belongs. Tick moves the knob through StepKnob, which shares
 * fKnobX and bKnobForward with Update. Slider and knob are used only after a check that they are
 * still alive.
 */
#include "gui/widgets/RGUILoadingScreen.h"

#include <algorithm>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RRunMap.h"

namespace {

constexpr int kLoadingScreenType = 45;
// Distance the knob moves on each StepKnob call. It is not scaled for DPI, and the speed follows
// the number of calls, not the time passed.
constexpr float kKnobStep = 3;
constexpr char16_t kFont[] = u"LiberationSans";
constexpr char16_t kTitle[] = u"Loading Resources";
constexpr char16_t kSubtitle[] = u"Please wait...";

// Names the messages HandleInput leaves to others when no part of the screen has used them.
bool IsKeyEvent(uint32_t message) {
  return message == 256 || message == 257 || message == 258 || message == 99;
}

// The image's height for a width, keeping its aspect (0 without image).
float AspectHeight(const RSprite& s, float width) {
  // A sprite without an image has width 0; the test avoids the division and gives it height 0. A
  // 400 by 100 image drawn 200 wide becomes 50 high.
  const float w = s.GetImageWidth();
  return w > 0 ? width * s.GetImageHeight() / w : 0;
}

}  // namespace

RGUILoadingScreen::RGUILoadingScreen(int mode, bool bUseDPI)
    : RGUIControl(kLoadingScreenType, bUseDPI), iMode(mode) {
  BuildParts();
}

RGUILoadingScreen::~RGUILoadingScreen() = default;

RGUIControl* RGUILoadingScreen::Create(bool bUseDPI) {
  return new RGUILoadingScreen(kPanelMode, bUseDPI);
}

float RGUILoadingScreen::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUILoadingScreen::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Turns the relative position and size into a rectangle in the caller's coordinates. With
// rect.left 10, iRelativeX 50, iWidth 400 and scale 2 it runs from 35 to 235. The scale must not
// be zero.
RRectF RGUILoadingScreen::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUILoadingScreen::BuildParts() {
  // The slider comes first because the knob below takes its meter colour. Its range of 0 to 100
  // lets SetProgress store the percentage in fVal unchanged.
  pSlider = new RGUISliderH(0, nullptr, bUseDPI);
  pSlider->fMin = 0;
  pSlider->fMax = 100;
  pSlider->fVal = 0;
  pSlider->fStep = 1;
  // The slider's own knob stays off: the moving knob is the separate button pKnob, which shows
  // activity and not the progress value.
  pSlider->bShowKnob = false;
  AddChild(pSlider);

  pKnob = new RGUIButton(bUseDPI);
  pKnob->SetCurrentResource(u"GUI/Buttons/Round");
  pKnob->SetColor(pSlider->cMeterDiffuse);
  AddChild(pKnob);

  sprGlowingIcon.SetAnimationGroup(u"App");
  sprGlowingIcon.SetAnimation(u"ZozuVedOdodGlowing");
  pathTrack.SetLineColor(RColorRGBA(100, 100, 100, 255));
  pathTrack.SetLineWidth(ScaleY(2));
  pathProgress.SetLineColor(RColorRGBA(255, 255, 255, 255));
  pathProgress.SetLineWidth(ScaleY(2));

  // Texts and skin come last, as they work on the slider, knob and sprites prepared above.
  OnLanguageChanged();
  ApplySkin();
}

void RGUILoadingScreen::CopyProperties(const RGUILoadingScreen& other) {
  if (this == &other) return;
  iMode = other.iMode;
  sprBackdrop.Assign(other.sprBackdrop);
  shpBackground = other.shpBackground;
  sprLoadingImage.Assign(other.sprLoadingImage);
  sprBanner.Assign(other.sprBanner);
  sprMakerLine.Assign(other.sprMakerLine);
  txtTitle = other.txtTitle;
  txtSubtitle = other.txtSubtitle;
  // The children's contents are copied, not the pointers, so each screen keeps its own slider and
  // knob.
  if (pSlider && other.pSlider) pSlider->CopyProperties(*other.pSlider);
  if (pKnob && other.pKnob) *pKnob = *other.pKnob;
  sprGlowingIcon.Assign(other.sprGlowingIcon);
  pathTrack.Assign(other.pathTrack);
  pathProgress.Assign(other.pathProgress);
  fProgress = other.fProgress;
  fKnobX = other.fKnobX;
  bKnobForward = other.bKnobForward;
  bAnimating = other.bAnimating;
  CopyFrom(&other);
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// The application's operations.

void RGUILoadingScreen::SetProgress(float percent) {
  // Kept in both looks, because Update builds the progress line again from this value and
  // GetProgress returns it.
  fProgress = percent;
  if (iMode == kPanelMode) {
    if (pSlider && IsControlAlive(pSlider)) {
      pSlider->fVal = percent;
      pSlider->Invalidate();
    }
  } else if (iMode == kStartUpMode) {
    // Uses the icon's current position and height, so the line is right only once Update has laid
    // the icon out.
    BuildProgressLine();
  }
}

void RGUILoadingScreen::SetTitle(const std::u16string& text) { txtTitle.SetText(text); }
void RGUILoadingScreen::SetSubtitle(const std::u16string& text) { txtSubtitle.SetText(text); }
std::u16string RGUILoadingScreen::GetTitle() const { return txtTitle.GetText(); }
std::u16string RGUILoadingScreen::GetSubtitle() const { return txtSubtitle.GetText(); }

void RGUILoadingScreen::SetAnimating(bool on) { bAnimating = on; }

float RGUILoadingScreen::SliderTrackInset() const {
  return pSlider && IsControlAlive(pSlider) ? pSlider->fTrackStart : 0;
}

// Places the knob at fKnobX first and then works out the position for the next call. The knob is a
// third of the slider's height across and is centred on it vertically.
void RGUILoadingScreen::StepKnob() {
  if (iMode != kPanelMode || !bAnimating || !pSlider || !pKnob) return;
  if (!IsControlAlive(pSlider) || !IsControlAlive(pKnob)) return;
  const float d = pSlider->iHeight / 3;
  const float inset = SliderTrackInset();
  pKnob->SetSize(d, d);
  pKnob->SetPosition(fKnobX, pSlider->iRelativeY + pSlider->iHeight / 2 - d / 2);
  const float leftEnd = pSlider->iRelativeX + inset;
  // The knob's own width d is taken off as well, since fKnobX is its left edge. A slider at 10,
  // 380 wide, with inset 5 and d 10 lets it run from 15 to 375.
  const float rightEnd = pSlider->iRelativeX + pSlider->iWidth - (d + inset);
  if (bKnobForward) {
    fKnobX += kKnobStep;
    if (fKnobX > rightEnd) {
      // An overshoot is cut back to the end before the knob turns: from 374 the step gives 377,
      // which becomes 375, and the next call goes down to 372.
      fKnobX = rightEnd;
      bKnobForward = false;
    }
  } else {
    fKnobX -= kKnobStep;
    if (fKnobX < leftEnd) {
      fKnobX = leftEnd;
      bKnobForward = true;
    }
  }
}

// ---------------------------------------------------------------------------
// Texts and skin.

void RGUILoadingScreen::OnLanguageChanged() {
  const std::u16string code = RLang::GetInstance().GetCurrentCode();
  // The screen's own font has no CJK glyphs: these languages read English.
  if (code == u"zh" || code == u"ja" || code == u"ko") {
    SetTitle(kTitle);
    SetSubtitle(kSubtitle);
  } else {
    // The English text is also the key that Translate looks up.
    SetTitle(RLang::GetInstance().Translate(kTitle));
    SetSubtitle(RLang::GetInstance().Translate(kSubtitle));
  }
  InvalidateAll(false);
}

// A screen loaded from XML keeps the look given there, so nothing below may touch it.
void RGUILoadingScreen::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  // The knob wears the slider's meter colour, not the buttons' skin.
  if (pKnob && pSlider && IsControlAlive(pKnob) && IsControlAlive(pSlider)) {
    pKnob->SetColor(pSlider->cMeterDiffuse);
  }
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  // The white pixel is tinted nearly black and stretched over the screen by Update; the alpha of
  // 200 lets some of what lies behind show through.
  sprBackdrop.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprBackdrop.SetAlpha(200);

  const RColorRGBA menu = SkinMenu();
  const RColorRGBA shadow(0, 0, 0, 200);
  shpBackground.SetTypeRadiusCorners(RGUIShape::kRoundRect, ScaleX(15), 0);
  shpBackground.fFrameThickness = ScaleX(4);
  shpBackground.pathFrame.SetLineWidth(ScaleX(4));
  shpBackground.pathShadow.SetLineWidth(ScaleX(8));
  shpBackground.bDoShadow = true;
  shpBackground.SetBackColor(menu);
  shpBackground.SetFrameColor(menu);
  shpBackground.cSelectionColor = menu;
  shpBackground.pathGlow.SetLineColor(menu);
  shpBackground.cShadowColor = shadow;
  shpBackground.pathShadow.SetLineColor(shadow);
  InvalidateAll(false);

  sprLoadingImage.SetAnimationGroup(u"GUI/Misc");
  sprLoadingImage.SetAnimation(u"Loading");
  sprLoadingImage.cDiffuse = RColorRGBA(100, 100, 100, 255);
  sprBanner.SetAnimationGroup(u"App");
  sprBanner.SetAnimation(u"AppBar");
  sprMakerLine.SetAnimationGroup(u"App");
  sprMakerLine.SetAnimation(u"CopyrightText");

  const RColorRGBA text = SkinText();
  txtTitle.layout.SetFont(kFont);
  txtSubtitle.layout.SetFont(kFont);
  txtTitle.SetTextHeight(ScaleY(30));
  txtSubtitle.SetTextHeight(ScaleY(20));
  txtTitle.SetTextColor(text);
  txtSubtitle.SetTextColor(text);
}

// Looks up the face for the style of the title's first character and falls back to kFont when the
// layout names no font. The answer decides for both text lines: Draw shows the loading image in
// their place while it is false.
bool RGUILoadingScreen::IsTitleFontLoaded() const {
  const std::u16string name = txtTitle.layout.GetFontNameAt(0);
  const bool bold = GetRunValueAt(txtTitle.layout.format.mpBold, 0, false);
  const bool italic = GetRunValueAt(txtTitle.layout.format.mpItalic, 0, false);
  RFontTTF* face = RFont::GetFontFace(name.empty() ? kFont : name, bold, italic);
  return face != nullptr && face->IsLoaded();
}

// ---------------------------------------------------------------------------
// State.

void RGUILoadingScreen::SetVisible(bool bShow) {
  // Fading is switched off on every sprite before the visibility changes, so the change takes
  // effect at once.
  SetFade(false);
  RGUIControl::SetVisible(bShow);
  for (RSprite* s : std::initializer_list<RSprite*>{
           &sprBackdrop, &sprLoadingImage, &sprBanner, &sprMakerLine, &txtTitle, &txtSubtitle,
           &sprGlowingIcon, &pathTrack, &pathProgress}) {
    s->SetVisible(bShow);
  }
  shpBackground.SetVisible(bShow);
  // Its pictures (the glowing icon alone is some 2 MiB of texture) are made
  // again when it shows again.
  if (!bShow) {
    for (RSprite* s :
         {&sprBackdrop, &sprLoadingImage, &sprBanner, &sprMakerLine, &sprGlowingIcon}) {
      // Only sprites with an animation picture are listed here; the texts and paths are drawn
      // without one.
      RAnimation::ReleaseTexture(s->GetAnimation());
    }
  }
}

void RGUILoadingScreen::SetFade(bool fade) {
  RGUIControl::SetFade(fade);
  for (RSprite* s : std::initializer_list<RSprite*>{
           &sprBackdrop, &sprLoadingImage, &sprBanner, &sprMakerLine, &txtTitle, &txtSubtitle,
           &sprGlowingIcon, &pathTrack, &pathProgress, &shpBackground.pathFill,
           &shpBackground.pathShadow, &shpBackground.pathFrame, &shpBackground.pathGlow}) {
    s->SetFade(fade);
  }
}

// Stays true while the panel's fill is still being drawn, even after bVisible has gone false. Draw
// goes by this, whereas Update and HandleInput go by bVisible alone.
bool RGUILoadingScreen::IsShown() const { return bVisible || shpBackground.pathFill.IsDrawn(); }

bool RGUILoadingScreen::Tick() {
  // The knob moves before the children tick, so they see its new place in the same pass.
  if (iMode == kPanelMode && bAnimating) StepKnob();
  const bool result = RGUIControl::Tick();
  TickChildren();
  return result;
}

// ---------------------------------------------------------------------------
// Input.

bool RGUILoadingScreen::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool fromParent) {
  // A hidden screen leaves the input to the views.
  if (event == nullptr || !bVisible) return false;
  const RRectF own = ControlRect(rect, scale);
  // Input that misses the screen's rectangle counts as handled, which keeps it from the views
  // below.
  if (!InputHitsRect(own, event)) return true;
  if (RGUIControl::HandleInput(own, scale, event, fromParent)) return true;
  // What the base class did not use is swallowed too, except the key messages: an unused 256
  // returns false, an unused 512 returns true.
  return !IsKeyEvent(event->uMessage);
}

// Commands from the slider and the knob have no effect here and are reported as not handled.
bool RGUILoadingScreen::OnCommand(int, RGUIControl*, void*, void*) { return false; }

// ---------------------------------------------------------------------------
// Layout and drawing.

void RGUILoadingScreen::BuildProgressLine() {
  const float g = ScaleY(20);
  const float W = iWidth;
  // The line runs three margins above the icon's bottom edge: with that edge at 225 and g 20, y is
  // 165.
  const float y = sprGlowingIcon.GetY() + sprGlowingIcon.GetHeight() - 3 * g;
  // Both paths are emptied first, because this runs on every progress change and the old lines
  // would otherwise pile up.
  pathTrack.ClearPath(false);
  pathTrack.AddLine({g, y}, {W - g, y});
  pathTrack.SetLineWidth(ScaleY(2));
  pathProgress.ClearPath(false);
  // Maps the percentage onto the track between the two margins. With W 400 and g 20, 50 percent
  // ends at 200 and 100 percent at 380.
  const float end = g + fProgress * (W - 2 * g) / 100;
  // At zero or below no line is added; the path stays empty and Draw skips it.
  if (end > g) pathProgress.AddLine({g, y}, {end, y});
  pathProgress.SetLineWidth(ScaleY(2));
}

void RGUILoadingScreen::Update() {
  if (!bVisible) return;
  const RRectF sr = GetSavedScreenRect(false);
  const float SW = sr.right - sr.left;
  const float SH = sr.bottom - sr.top;
  const float W = std::min(SW, ScaleX(400));
  const float H = std::min(SH, ScaleY(200));
  SetSize(W, H);
  SetPosition((SW - W) / 2 + sr.left, (SH - H) / 2 + sr.top);
  sprBackdrop.SetSize(SW, SH);
  sprBackdrop.SetPosition(0, 0);

  if (iMode == kPanelMode) {
    const float pad = ScaleY(10);
    const float e = 2 * pad;
    shpBackground.SetVisible(bVisible);
    shpBackground.SetBounds(0, 0, W, H);
    sprBanner.SetSize(W, AspectHeight(sprBanner, W));
    sprBanner.SetPosition(0, 0);
    // Everything under the banner is measured from y. With pad 10, a banner 50 high and a title 30
    // high, the title stands at 70, the subtitle at 100 and the slider at 110.
    const float y = sprBanner.GetHeight() + e;
    sprLoadingImage.SetSize(ScaleX(128), ScaleY(30));
    // Same corner as the title, since the image stands in for the texts.
    sprLoadingImage.SetPosition(e, y);
    const float th = txtTitle.GetTextHeight();
    txtTitle.SetSize(W - 2 * pad, th);
    txtTitle.SetPosition(e, y);
    txtSubtitle.SetSize(W - 2 * pad, txtSubtitle.GetTextHeight());
    txtSubtitle.SetPosition(e, y + th);
    if (pSlider && IsControlAlive(pSlider)) {
      pSlider->SetSize(W - 2 * pad, ScaleY(50));
      pSlider->SetPosition(pad, y + th + pad);
      if (bAnimating) {
        // The slider is laid out before its track start is read. While animating, each Update sets
        // the knob back to the left end, and StepKnob then places it there and moves fKnobX on.
        pSlider->Update();
        fKnobX = pSlider->iRelativeX + SliderTrackInset();
        StepKnob();
      }
    }
    const float mw = 2 * W / 3;
    const float mh = AspectHeight(sprMakerLine, mw);
    sprMakerLine.SetSize(mw, mh);
    // Puts the picture, two thirds of the width, into the bottom right corner.
    sprMakerLine.SetPosition(W - mw, H - mh);
  } else if (iMode == kStartUpMode) {
    sprGlowingIcon.FitSize(ScaleY(250));
    // An icon taller than the control gets a negative top and hangs over evenly: 250 high in a
    // control of 200 starts at -25.
    sprGlowingIcon.SetPosition((W - sprGlowingIcon.GetWidth()) / 2,
                               (H - sprGlowingIcon.GetHeight()) / 2);
    // Must follow the icon's size and position, which the line's height is taken from.
    BuildProgressLine();
  }
  RGUIControl::Update();
}

void RGUILoadingScreen::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  sprBackdrop.Draw(::GetScreenRect(), 1.0f);
  const RRectF saved = rect;
  // The caller's rectangle is moved to this control for all the parts below and put back at the
  // end, so that whatever the caller draws next is not shifted.
  rect = ControlRect(saved, scale);
  if (iMode == kStartUpMode) {
    sprGlowingIcon.Draw(rect, scale);
    pathTrack.Draw(rect, scale);
    if (!pathProgress.GetPoints().empty()) pathProgress.Draw(rect, scale);
  } else if (iMode == kPanelMode) {
    if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
      dropShadow->sprite->Draw(rect, scale);
    }
    shpBackground.Draw(rect, scale);
    if (IsTitleFontLoaded()) {
      txtTitle.Draw(rect, scale);
      txtSubtitle.Draw(rect, scale);
    } else {
      sprLoadingImage.Draw(rect, scale);
    }
    sprBanner.Draw(rect, scale);
    sprMakerLine.Draw(rect, scale);
    if (pSlider && IsControlAlive(pSlider)) pSlider->Draw(rect, scale);
    // Drawn after the slider so that the knob lies on top of its track.
    if (bAnimating && pKnob && IsControlAlive(pKnob)) pKnob->Draw(rect, scale);
  }
  rect = saved;
}
