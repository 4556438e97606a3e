// The audio player's layout (wide and compact), drawing and export, skin
// and visibility.
#include <algorithm>

#include "gui/content/RGUIAudioPlayer.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// The shape's shadow: the toolkit's shadow grey, mostly opaque.
constexpr RColorRGBA kShadowColor{100, 100, 100, 200};

// A fixed icon size: the limit and the minimum alike.
void FixIcon(RGUIButton& button, float size) {
  button.SetIconLimit(size, size);
  button.fMinIconWidth = size;
  button.fMinIconHeight = size;
}

}  // namespace

// ---- Layout ----

void RGUIAudioPlayer::Update() {
  // Nothing is worked out while the player is hidden, and bLayoutPending keeps its value, so a
  // layout asked for in the meantime is done by the first update after it becomes visible.
  if (!bVisible) return;
  const float w = iWidth;
  const float h = iHeight;
  // The parts are placed again when a layout is pending, when a rebuild is due or when the size
  // differs from the last one laid out. fLastWidth and fLastHeight start at -1, so the first
  // visible update cannot match them by chance.
  if (bLayoutPending || bNeedsRebuild) {
    pPlayButton->SetIconLimit(Scaled(24), Scaled(24));
  } else if (w == fLastWidth && h == fLastHeight) {
    RGUIControl::Update();
    return;
  }
  bLayoutPending = false;
  fLastWidth = w;
  fLastHeight = h;
  backShape.SetVisible(bVisible);
  backShape.SetBounds(0, 0, w, h);
  // Margins follow the shorter side. At 300 x 150 the pad is 10 and the inner area 280 x 130; the
  // width is exactly twice the height, so the wide layout is taken, while 299 x 150 gets the
  // compact one.
  const float m = std::min(w, h);
  const float pad = m / 15;
  const float innerH = h - 2 * pad;
  const float innerW = w - 2 * pad;
  if (w >= 2 * h) {
    LayOutWide(w, h, m, pad, innerW);
  } else {
    LayOutCompact(w, h, pad, innerW, innerH);
  }
  RGUIControl::Update();
}

// File line on top, button at the left, slider beside it with both times just above. With h and m
// at 150 and a pad of 10, s is 99 and t 19.8: the line takes 10 to 29.8, the button starts right
// below it, the slider starts at 99.75 and the times at 79.95.
void RGUIAudioPlayer::LayOutWide(float /*w*/, float h, float m, float pad, float innerW) {
  const float innerH = h - 2 * pad;
  const float s = 0.66f * m;
  const float t = s / 5;
  pFileLine->SetTextHeight(t);
  pFileLine->SetSize(innerW, t);
  pFileLine->SetPosition(pad, pad);
  pPlayButton->SetSize(s, s);
  pPlayButton->SetPosition(0, pad + t);
  FixIcon(*pPlayButton, s / 4);
  const float sliderW = innerW - s / 1.5f;
  const float sliderH = s / 4;
  const float sliderX = 0.9f * s;
  const float sliderY = h / 2 + sliderH;
  pSlider->SetSize(sliderW, sliderH);
  pSlider->SetPosition(sliderX, sliderY);
  txtPosition.SetTextHeight(t);
  // The width is measured after the text height is set, since it depends on that height.
  txtPosition.SetSize(txtPosition.GetTextWidth(), innerH / 4);
  txtPosition.SetPosition(sliderX + sliderH / 2, sliderY - t);
  txtLength.SetTextHeight(t);
  const float lengthW = txtLength.GetTextWidth();
  txtLength.SetSize(lengthW, innerH / 4);
  // The length text is right-aligned: its own width is taken off the slider's right end, less the
  // same inset of half a slider height that the position text has on the left.
  txtLength.SetPosition(sliderX + sliderW - (lengthW + sliderH / 2), sliderY - t);
}

// Everything is stacked, with the button centred. At 150 x 150 the inner height is 130, so s is
// 97.5 and t 24.375: the button starts at 24.375, the slider directly under it at 121.875, and the
// times sit on the slider's top edge from 102.375.
void RGUIAudioPlayer::LayOutCompact(float w, float /*h*/, float pad, float innerW,
                                    float innerH) {
  const float s = 0.75f * innerH;
  const float t = s / 4;
  pFileLine->SetTextHeight(t);
  pFileLine->SetSize(innerW, t);
  pFileLine->SetPosition(pad, Scaled(5));
  pPlayButton->SetSize(s, s);
  pPlayButton->SetPosition((w - s) / 2, t);
  FixIcon(*pPlayButton, t);
  const float sliderH = innerH / 5;
  pSlider->SetSize(innerW, sliderH);
  pSlider->SetPosition((w - innerW) / 2, t + s);
  const float u = s / 5;
  txtPosition.SetTextHeight(u);
  txtPosition.SetSize(txtPosition.GetTextWidth(), innerH / 4);
  txtPosition.SetPosition(pad, t + s - u);
  txtLength.SetTextHeight(u);
  const float lengthW = txtLength.GetTextWidth();
  txtLength.SetSize(lengthW, innerH / 4);
  txtLength.SetPosition(w - (lengthW + pad), t + s - u);
}

// ---- Drawing and export ----

template <typename Out>
void RGUIAudioPlayer::OutputParts(RRectF& rect, const Out& out) {
  // The rectangle is the caller's and is overwritten with the player's own while the parts are put
  // out, so it has to be restored at the end.
  const RRectF incoming = rect;
  rect = OwnRect(incoming, out.scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) out.Sprite(*dropShadow->sprite, rect);
  if (controlFrame && controlFrame->sprite) out.Sprite(*controlFrame->sprite, rect);
  // The shape has a separate method with other arguments for each output, so the branch is chosen
  // at compile time; an output type that is neither screen nor SVG must have the PDF members.
  if constexpr (std::is_same_v<Out, RScreenOutput>) {
    backShape.Draw(rect, out.scale);
  } else if constexpr (std::is_same_v<Out, RSvgOutput>) {
    backShape.ExportSvg(rect, out.scale, out.tag);
  } else {
    backShape.ExportPdf(rect, out.scale, out.cache, out.doc, out.page);
  }
  const RRectF clip = out.clips ? GetCurrentClipRect() : RRectF();
  // Only the parts from here on are cut to the player's rectangle; the shadow, frame and
  // background above were put out under the caller's clip, which is set again afterwards.
  if (out.clips) SetClipRect(IntersectRects(clip, rect));
  out.Control(*pPlayButton, rect);
  out.Control(*pSlider, rect);
  out.Control(*pFileLine, rect);
  out.Sprite(txtPosition, rect);
  out.Sprite(txtLength, rect);
  if (out.clips) SetClipRect(clip);
  rect = incoming;
}

void RGUIAudioPlayer::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  OutputParts(rect, RScreenOutput{scale});
}

void RGUIAudioPlayer::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUIAudioPlayer::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

// ---- Skin and visibility ----

void RGUIAudioPlayer::ApplySkin() {
  // A player read from XML keeps the colours LoadXml gave it.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RColorRGBA text = SkinText();
  const RColorRGBA sixth = SkinAccentLight();
  cBackgroundColor = SkinMenu();
  cFileTextColor = text;
  cTimeTextColor = text;
  pPlayButton->SetIconColor(text);
  pPlayButton->SetBackgroundColor(sixth);
  pSlider->SetMeterColor(sixth);
  backShape.SetTypeRadiusCorners(RGUIShape::kRoundRect, Scaled(10), 0);
  backShape.fFrameThickness = 4;
  const float shadow = Scaled(8);
  backShape.rShadowFrame = {0, 0, shadow, shadow};
  backShape.SetBackColor(cBackgroundColor);
  backShape.cShadowColor = kShadowColor;
  backShape.SetFrameColor(SkinGrey());
  txtPosition.SetTextColor(cTimeTextColor);
  txtLength.SetTextColor(cTimeTextColor);
  pFileLine->SetTextColor(cFileTextColor);
  bLayoutPending = true;
  Invalidate();
}

// The two time texts and the background are members, not child controls, so they are switched here
// and the rest is left to the base.
void RGUIAudioPlayer::SetVisible(bool bShow) {
  txtPosition.SetVisible(bShow);
  txtLength.SetVisible(bShow);
  backShape.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// A hidden player still counts as shown while its background fill is drawn. Draw goes by this,
// whereas the exports go by bVisible alone.
bool RGUIAudioPlayer::IsShown() const { return bVisible || backShape.pathFill.IsDrawn(); }

void RGUIAudioPlayer::SetFade(bool fade) {
  backShape.pathFill.SetFade(fade);
  backShape.pathFrame.SetFade(fade);
  backShape.pathShadow.SetFade(fade);
  backShape.pathGlow.SetFade(fade);
  txtPosition.SetFade(fade);
  txtLength.SetFade(fade);
  RGUIControl::SetFade(fade);
}
