// RGUIColorPicker: drawing with the colour sampling, the colours of the
// targets, skin sprites and skin colours, visibility, alpha and fade.
#include <algorithm>
#include <initializer_list>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUIColorPicker.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// Paints the picker and turns what is on screen back into colours. Draw puts the wheel, the shade
// square, the markers and the target previews on screen, then SampleColors asks the installed
// reader for the pixel under a marker that has moved. A hue sample recolours the base of the
// square; a square sample becomes the picked colour and goes to the hex entry and the selected
// target. The target getters and setters find a fill, frame or text by the kind of sprite, with
// kNoColour standing for "none". The remaining methods hand skin, visibility, alpha, colour and
// fade on to the sprites and child controls.
constexpr RColorRGBA kNoColour{0, 0, 0, 0};

// Shared by all pickers. While it is null, marker moves are consumed without giving a colour.
RGUIColorPicker::ScreenPixelReader gReader = nullptr;

// Pulls readings that are one step off back to pure white or black: {254, 255, 254} becomes white
// and {1, 0, 1} black. All three channels must qualify, so {254, 254, 200} keeps its values. Alpha
// ends up as 255 in every case.
RColorRGBA Snapped(RColorRGBA c) {
  if (c.r >= 254 && c.g >= 254 && c.b >= 254) return {255, 255, 255, 255};
  if (c.r <= 1 && c.g <= 1 && c.b <= 1) return {0, 0, 0, 255};
  c.a = 255;
  return c;
}

// The cast is made only after the sprite's own type tests. Null covers both a missing sprite and
// one of another kind, so callers that go on to other kinds test the sprite for null first.
RSpritePath* AsPath(RSprite* sprite) {
  if (sprite == nullptr || !(sprite->IsPath() || sprite->IsPathAdvance())) return nullptr;
  return static_cast<RSpritePath*>(sprite);
}

// Needs a non-null sprite. Shadows are recognised so that the fill and frame searches below can
// pass over them.
bool IsShadowPath(RSprite* sprite) {
  return sprite->IsPathAdvance() && static_cast<RSpritePathAdvance*>(sprite)->bPathIsShadow;
}

}  // namespace

void RGUIColorPicker::SetScreenPixelReader(ScreenPixelReader reader) { gReader = reader; }

// ---------------------------------------------------------------------------
// Target colours.

void RGUIColorPicker::ApplyColorToSprite(RSprite* sprite, const RColorRGBA& colour,
                                         float height) {
  if (sprite == nullptr) return;
  if (RSpritePath* path = AsPath(sprite)) {
    // An advance path takes the colour as its line even if it also has a fill; the fill branch is
    // for plain paths without a line. kNoColour switches the part off, whereas {0, 0, 0, 255} is a
    // real black.
    if (sprite->IsPathAdvance() || path->bDrawLine) {
      path->SetLineColor(colour);
      path->bDrawLine = colour != kNoColour;
    } else if (path->bFill) {
      path->cFillColor = colour;
      path->bFill = colour != kNoColour;
      path->SetAlpha(colour.a);
    }
    return;
  }
  if (sprite->IsTextSingleline()) {
    sprite->SetTextColor(colour);
    sprite->SetTextHeight(height);
    return;
  }
  sprite->cDiffuse = colour;
  // The sprite's alpha follows the colour here, while ApplySampleToTarget forces it to 255.
  sprite->SetAlpha(colour.a);
}

// Recolours the parts that are already switched on, so a path with both fill and line gets the
// sample in both. The value is recorded first, even for a target without a sprite.
void RGUIColorPicker::ApplySampleToTarget(Target& target, const RColorRGBA& colour) {
  target.value = colour;
  RSprite* sprite = target.sprite.get();
  if (sprite == nullptr) return;
  if (RSpritePath* path = AsPath(sprite)) {
    if (path->bFill) {
      path->cFillColor = colour;
      // Samples arrive from SampleColors with alpha 255 and so differ from kNoColour, black
      // included, which keeps the fill on.
      path->bFill = colour != kNoColour;
      path->SetAlpha(255);
    }
    if (path->bDrawLine) path->SetLineColor(colour);
    return;
  }
  if (sprite->IsTextSingleline()) {
    sprite->SetTextColor(colour);
    return;
  }
  sprite->cDiffuse = colour;
  sprite->SetAlpha(255);
}

// Takes the first match in the order of vTargets: a path with a fill that is no shadow, or a plain
// sprite. Paths without a fill are passed over, and kNoColour tells the caller that there is no
// fill.
RColorRGBA RGUIColorPicker::GetFillTargetColor() const {
  for (const Target& target : vTargets) {
    RSprite* sprite = target.sprite.get();
    if (sprite == nullptr) continue;
    if (RSpritePath* path = AsPath(sprite)) {
      if (path->bFill && !IsShadowPath(sprite)) return path->cFillColor;
      continue;
    }
    if (sprite->IsPlainSprite()) return sprite->cDiffuse;
  }
  return kNoColour;
}

RColorRGBA RGUIColorPicker::GetFrameTargetColor() const {
  for (const Target& target : vTargets) {
    RSpritePath* path = AsPath(target.sprite.get());
    // A frame is a line without a fill, so a filled path with an outline does not count. AsPath
    // has already turned a missing sprite into null.
    if (path != nullptr && path->bDrawLine && !path->bFill && !IsShadowPath(path)) {
      return path->cLineColor;
    }
  }
  return kNoColour;
}

RColorRGBA RGUIColorPicker::GetTextTargetColor() const {
  for (const Target& target : vTargets) {
    RSprite* sprite = target.sprite.get();
    if (sprite != nullptr && sprite->IsTextSingleline()) return sprite->GetTextColor();
  }
  return kNoColour;
}

// Changes one target at most, the first that accepts the colour. Shadows and paths without a fill
// are passed over, and kNoColour turns a path's fill off.
void RGUIColorPicker::SetFillTargetColor(const RColorRGBA& colour) {
  for (Target& target : vTargets) {
    RSprite* sprite = target.sprite.get();
    if (sprite == nullptr) continue;
    if (RSpritePath* path = AsPath(sprite)) {
      if (!path->bFill || IsShadowPath(sprite)) continue;
      path->cFillColor = colour;
      path->bFill = colour != kNoColour;
      path->SetAlpha(colour.a);
    } else if (sprite->IsTextSingleline()) {
      sprite->SetTextColor(colour);
    } else if (sprite->IsPlainSprite()) {
      sprite->cDiffuse = colour;
      sprite->SetAlpha(colour.a);
    } else {
      continue;
    }
    // Reached only after a sprite was changed, so the stored value stays in step with what is
    // drawn.
    target.value = colour;
    return;
  }
}

void RGUIColorPicker::SetFrameTargetColor(const RColorRGBA& colour) {
  // A frame target (a line without fill) first, as the reader picks it:
  // else a preset's frame would land on the fill target's outline and the
  // frame target, the one read back, would keep its old colour.
  for (bool withFill : {false, true}) {
    for (Target& target : vTargets) {
      RSpritePath* path = AsPath(target.sprite.get());
      if (path == nullptr || !path->bDrawLine || IsShadowPath(path)) continue;
      // The first pass refuses filled paths; the second accepts them as a fallback when no pure
      // frame exists.
      if (path->bFill && !withFill) continue;
      path->SetLineColor(colour);
      target.value = colour;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Geometry on screen.

RRectF RGUIColorPicker::GetRingScreenRect() const {
  // Layout units divided by the scale give screen units: with scale 2, a wheel at X 200 begins 100
  // to the right of rLastScreen.left. Without a usable scale, 1 avoids a division by zero. The
  // rectangle is filled as top, left, bottom, right.
  const float s = fLastScale > 0 ? fLastScale : 1.0f;
  return {rLastScreen.top + sprWheel.GetY() / s, rLastScreen.left + sprWheel.GetX() / s,
          rLastScreen.top + (sprWheel.GetY() + sprWheel.GetHeight()) / s,
          rLastScreen.left + (sprWheel.GetX() + sprWheel.GetWidth()) / s};
}

RRectF RGUIColorPicker::GetSquareScreenRect() const {
  // The base sprite stands for the whole square, because LayOutFull gives both overlays the same
  // bounds.
  const float s = fLastScale > 0 ? fLastScale : 1.0f;
  return {rLastScreen.top + sprShadeBase.GetY() / s, rLastScreen.left + sprShadeBase.GetX() / s,
          rLastScreen.top + (sprShadeBase.GetY() + sprShadeBase.GetHeight()) / s,
          rLastScreen.left + (sprShadeBase.GetX() + sprShadeBase.GetWidth()) / s};
}

std::u16string RGUIColorPicker::GetHexText() const {
  const char16_t* text = pHexEntry->GetText();
  return text ? std::u16string(text) : std::u16string();
}

// ---------------------------------------------------------------------------
// Drawing.

void RGUIColorPicker::Draw(RRectF& rect, float scale) {
  // A picker that is hidden but still open is just skipped; one that has been closed asks for its
  // own deletion on this path.
  if (!IsShown()) {
    // Closed: gone once the result it posted has been delivered.
    if (!bOpen && IsControlAlive(this)) DeleteLaterWhenDelivered();
    return;
  }
  const RRectF saved = rect;
  const RRectF own = OwnRect(saved, scale);
  // Kept for code that runs outside drawing: the ring and square rectangles and the palette drag
  // convert pointer positions with these two values, so they work with the frame drawn last.
  rLastScreen = own;
  fLastScale = scale;
  const RRectF savedClip = GetCurrentClipRect();
  // The backdrop covers the screen and the popup's round buttons stick out of the picker, so the
  // clip is widened here and put back at the end.
  SetClipRect(::GetScreenRect());
  const auto draw = [&](RGUIControl* control) {
    if (control != nullptr && control->IsShown()) {
      // Draw takes its rectangle by reference; a fresh copy keeps one child from shifting the
      // next.
      RRectF r = own;
      control->Draw(r, scale);
    }
  };

  if (bPresetMode) {
    draw(pPresetPanel);
    draw(pCloseButton);
    draw(pMoreButton);
  } else {
    sprBackdrop.Draw(::GetScreenRect(), 1.0f);
    shpBackground.Draw(own, scale);
    // Back to front: the overlays turn the base hue into its shades, so the base has to be drawn
    // before them.
    for (RSprite* sprite : {&sprWheel, &sprShadeBase, &sprWhiteOverlay, &sprBlackOverlay}) {
      sprite->Draw(own, scale);
    }
    if (iMode == 1) {
      draw(pAddButton);
    } else {
      draw(pTitle);
    }
    if (pOptionPanel->GetChildCount() > 0) draw(pOptionPanel);
    if (iMode == 1 || pPresetPanel->GetChildCount() > 0) draw(pPresetPanel);
    draw(pHexEntry);
    draw(pCancelButton);
    draw(pOkButton);
    const auto place = [&](RSprite& marker, const RPointF& centre) {
      // Converts a centre on screen into the marker's top left corner in layout units. With
      // own.left 100, scale 2, a centre at 150 and a marker 24 wide, X is 50 * 2 - 12 = 88.
      marker.SetPosition((centre.x - own.left) * scale - marker.GetWidth() / 2,
                         (centre.y - own.top) * scale - marker.GetHeight() / 2);
    };
    place(sprHueMarker, ptHueMarker);
    place(sprShadeMarker, ptSquareMarker);
    sprHueMarker.Draw(own, scale);
    sprShadeMarker.Draw(own, scale);
    for (Target& target : vTargets) {
      if (target.sprite) target.sprite->Draw(own, scale);
    }
    draw(pTargetBar);
    // Has to follow the drawing of wheel and square, whose pixels it reads.
    SampleColors(own);
    if (iMode == 1) {
      draw(pAddButton);
      draw(pDeleteButton);
      draw(pTitleField);
    }
  }
  SetClipRect(savedClip);
  rect = saved;
}

// Reads one pixel per call at most, the hue before the square. With both flags set, the first
// frame reads the hue and leaves bSquareMoved set; the next one reads the square in its new hue.
void RGUIColorPicker::SampleColors(const RRectF& /*pickerRect*/) {
  bool hueRead = false;
  if (bHueMoved) {
    bHueMoved = false;
    if (gReader != nullptr) {
      RColorRGBA hue = gReader(ptHueMarker.x, ptHueMarker.y);
      hue.a = 255;
      cHueColor = hue;
      sprShadeBase.cDiffuse = hue;
      hueRead = true;
    }
  }
  if (!bSquareMoved) return;
  if (hueRead) {
    // The square on screen still shows the old hue: it is read in the next
    // frame, drawn with the new one.
    Invalidate();
    return;
  }
  bSquareMoved = false;
  if (gReader == nullptr) return;
  cPickedColor = Snapped(gReader(ptSquareMarker.x, ptSquareMarker.y));
  pHexEntry->SetText(cPickedColor.ToHexString(u"", false).c_str());
  const int selected = pTargetBar->GetSelectedIndex();
  // Without a valid selection the sample still reaches cPickedColor and the hex entry, but no
  // target changes.
  if (selected >= 0 && selected < GetTargetCount()) {
    ApplySampleToTarget(vTargets[static_cast<size_t>(selected)], cPickedColor);
  }
}

// ---------------------------------------------------------------------------
// Skin, visibility, alpha, colour and fade.

void RGUIColorPicker::SetCurrentResource(const std::u16string& name) {
  RGUIControl::SetCurrentResource(name);
  // Both markers use the same image, so only their positions tell them apart.
  const std::initializer_list<std::pair<RSprite*, const char16_t*>> images = {
      {&sprWheel, u"ColorWheel"},
      {&sprHueMarker, u"Ring"},
      {&sprShadeBase, u"Background"},
      {&sprWhiteOverlay, u"TransparentToWhite"},
      {&sprBlackOverlay, u"TransparentToBlack"},
      {&sprShadeMarker, u"Ring"}};
  for (const auto& [sprite, image] : images) {
    sprite->SetAnimationGroup(name, true);
    sprite->SetAnimation(image, true);
  }
  sprHueMarker.cDiffuse = RColorRGBA(0, 0, 0, 255);
  sprHueMarker.SetAlpha(255);
  sprShadeMarker.cDiffuse = RColorRGBA(0, 0, 0, 255);
}

void RGUIColorPicker::ApplySkin() {
  // A picker loaded from XML keeps its own look, children included. Otherwise the children take
  // their general skin first, so that the settings below have the last word.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c1 = skin.GetColor(1);
  const RColorRGBA c2 = skin.GetColor(2);
  const RColorRGBA c3 = skin.GetColor(3);
  const RColorRGBA c6 = skin.GetColor(6);
  const RColorRGBA c7 = skin.GetColor(7);
  const RColorRGBA text = skin.GetColor(8);
  const RColorRGBA shadow(0, 0, 0, 200);
  const RColorRGBA white(255, 255, 255, 255);

  shpBackground.SetTypeRadiusCorners(RGUIShape::kRoundRect, SX(30), 0);
  shpBackground.fFrameThickness = SX(4);
  shpBackground.pathShadow.SetLineWidth(SX(4));
  shpBackground.bDoShadow = true;
  shpBackground.SetBackColor(c2);
  shpBackground.SetFrameColor(c2);
  shpBackground.cShadowColor = shadow;
  shpBackground.pathShadow.SetLineColor(shadow);
  shpBackground.cSelectionColor = white;

  pHexEntry->SetTextColor(text);
  pHexEntry->SetBackShape(5, c3, c3, shadow, white, false, SX(2), 0, 0, SX(10), 0);
  // The OK caption takes the red fill's contrasting colour to stay legible.
  pCancelButton->SetTextColor(text);
  pCancelButton->SetShape(RGUIShape::kRoundRect, c1, text, shadow, white, false, SX(2), 49.5f, 0,
                          0, 0);
  pOkButton->SetTextColor(ContrastingColor(c6));
  pOkButton->SetShape(RGUIShape::kRoundRect, c6, text, shadow, white, false, SX(2), 49.5f, 0, 0,
                      0);
  pOptionPanel->SetBackgroundColor(c2);
  pPresetPanel->SetBackgroundColor(c1);
  for (RGUIButton* round : {pCloseButton, pMoreButton}) {
    round->SetColor(c1);
    round->SetIconColor(text);
    round->SetIconLimit(SX(30), SY(30));
  }
  pAddButton->SetTextColor(text);
  pAddButton->SetIconColor(text);
  pDeleteButton->SetShape(RGUIShape::kRoundRect, c7, c7, shadow, white, false, SX(2), 49.5f, 0,
                          0, 0);
  pDeleteButton->SetTextColor(text);
  pTitleField->SetBackShape(5, c3, c3, shadow, white, false, SX(2), 0, 0, SX(10), 0);
  pTitleField->SetTextColor(text);
  pTitle->SetTextColor(text);
  sprBackdrop.cDiffuse = RColorRGBA(20, 20, 20, 255);
  // Alpha 200 of 255 lets about a fifth of what lies behind the dialog show through.
  sprBackdrop.SetAlpha(200);
  // The one child tested for null here; the others must exist before the skin is applied.
  if (pTransparentButton != nullptr) {
    pTransparentButton->SetShape(RGUIShape::kRoundRect, c1, text, shadow, white, false, SX(2), 20,
                                 0, 0, 0);
    pTransparentButton->SetTextColor(text);
  }
  Invalidate();
}

// Switches the parts as a group, whatever the mode. The next Update of a shown picker runs
// UpdateVisibility, which hides again what the current mode does not use.
void RGUIColorPicker::SetVisible(bool bShow) {
  if (pTitleField != nullptr) pTitleField->SetVisible(bShow && iMode == 1);
  shpBackground.SetVisible(bShow);
  for (RSprite* sprite : {&sprBackdrop, &sprWheel, &sprHueMarker, &sprShadeBase,
                          &sprWhiteOverlay, &sprBlackOverlay, &sprShadeMarker}) {
    sprite->SetVisible(bShow);
  }
  for (RGUIControl* part : {static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pTargetBar),
                            static_cast<RGUIControl*>(pHexEntry),
                            static_cast<RGUIControl*>(pOkButton),
                            static_cast<RGUIControl*>(pCancelButton)}) {
    if (part != nullptr) part->SetVisible(bShow);
  }
  RGUIControl::SetVisible(bShow);
  for (Target& target : vTargets) {
    if (target.sprite) target.sprite->SetVisible(bShow);
  }
}

// Leaves out the backdrop and the background, so the dimming set by ApplySkin is not changed. The
// value must lie in 0 to 255, as the sprites get it through eight bits.
void RGUIColorPicker::SetAlpha(int alpha) {
  if (alpha == uAlpha) return;
  uAlpha = static_cast<uint8_t>(alpha);
  for (RSprite* sprite : {&sprWheel, &sprHueMarker, &sprShadeBase, &sprWhiteOverlay,
                          &sprBlackOverlay, &sprShadeMarker}) {
    sprite->SetAlpha(uAlpha);
  }
  for (RGUIControl* part : {static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pTargetBar),
                            static_cast<RGUIControl*>(pHexEntry),
                            static_cast<RGUIControl*>(pOkButton),
                            static_cast<RGUIControl*>(pCancelButton)}) {
    part->SetAlpha(alpha);
  }
}

// Colours controls only. A tint on the wheel or the square would change the very pixels that
// SampleColors reads.
void RGUIColorPicker::SetColor(const RColorRGBA& colour) {
  cOwnColor = colour;
  uAlpha = colour.a;
  for (RGUIControl* part : {static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pTargetBar),
                            static_cast<RGUIControl*>(pOkButton),
                            static_cast<RGUIControl*>(pCancelButton)}) {
    part->SetColor(colour);
  }
}

// Goes further than SetAlpha: the backdrop and the four paths of the background fade too, so the
// dialog fades as a whole.
void RGUIColorPicker::SetFade(bool fade) {
  for (RSprite* sprite : {&sprBackdrop, &sprWheel, &sprHueMarker, &sprShadeBase,
                          &sprWhiteOverlay, &sprBlackOverlay, &sprShadeMarker,
                          static_cast<RSprite*>(&shpBackground.pathFill),
                          static_cast<RSprite*>(&shpBackground.pathShadow),
                          static_cast<RSprite*>(&shpBackground.pathFrame),
                          static_cast<RSprite*>(&shpBackground.pathGlow)}) {
    sprite->SetFade(fade);
  }
  for (RGUIControl* part : {static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pTargetBar),
                            static_cast<RGUIControl*>(pHexEntry),
                            static_cast<RGUIControl*>(pOkButton),
                            static_cast<RGUIControl*>(pCancelButton)}) {
    part->SetFade(fade);
  }
  RGUIControl::SetFade(fade);
}
