// RGUIButton's output: Draw on screen, ExportSvg and ExportPdf. All three
// draw the parts in one order (shadow, background, icon shape, icon,
// caption, check box, state icon); a pressed button moves its content, and
// outside tool bars and window frames its background too, by one pixel on
// screen and by two in the exports. Draw needs the GL context of the main
// thread; the exports only write into their documents.
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIButtonParts.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"

namespace {

constexpr int kToolBarType = 21;
constexpr int kWindowFrameType = 65;
constexpr RColorRGBA kNoColour{0, 0, 0, 0};

void Shift(RRectF& rect, float by) {
  rect.top += by;
  rect.left += by;
  rect.bottom += by;
  rect.right += by;
}

// The three outputs as one set of calls, so that the order of the parts is
// written once.
struct ScreenOutput {
  static constexpr bool kScreen = true;
  float scale;
  void Sprite(RSprite& sprite, const RRectF& rect) const { sprite.Draw(rect, scale); }
  void Shape(RGUIShape& shape, const RRectF& rect) const { shape.Draw(rect, scale); }
  void Control(RGUIControl& control, RRectF& rect) const { control.Draw(rect, scale); }
};

struct SvgOutput {
  static constexpr bool kScreen = false;
  float scale;
  RXMLTag* tag;
  void Sprite(RSprite& sprite, const RRectF& rect) const { sprite.ExportSvg(rect, scale, tag); }
  void Shape(RGUIShape& shape, const RRectF& rect) const { shape.ExportSvg(rect, scale, tag); }
  void Control(RGUIControl& control, RRectF& rect) const { control.ExportSvg(rect, scale, tag); }
};

struct PdfOutput {
  static constexpr bool kScreen = false;
  float scale;
  RPdfImageCache* cache;
  RPdfDoc* doc;
  RPdfPage* page;
  void Sprite(RSprite& sprite, const RRectF& rect) const {
    sprite.ExportPdf(rect, scale, cache, doc, page);
  }
  void Shape(RGUIShape& shape, const RRectF& rect) const {
    shape.ExportPdf(rect, scale, cache, doc, page);
  }
  void Control(RGUIControl& control, RRectF& rect) const {
    control.ExportPdf(rect, scale, cache, doc, page);
  }
};

}  // namespace

// The parts after the background, in drawing order; rect is the button's
// (possibly shifted) rectangle.
template <typename Output>
void OutputButtonContent(RGUIButton& button, RRectF& rect, const Output& out) {
  button.Parts();
  RSprite* icon = button.MadeIcon();
  RSprite* state = button.MadeStateIcon();
  if (button.pIconShape) out.Shape(*button.pIconShape, rect);
  if (icon && (icon->GetAnimation() || icon->GetImage())) out.Sprite(*icon, rect);
  if (button.bShowCaption) {
    if (button.txtLine1) {
      out.Sprite(*button.txtLine1, rect);
    } else if constexpr (Output::kScreen) {
      // An empty line draws nothing, but its fade runs on.
      button.StepAbsentCaption();
    }
    if (button.txtLine2 && button.txtLine2->HasTexture()) out.Sprite(*button.txtLine2, rect);
  }
  if (button.pCheckBox) out.Control(*button.pCheckBox, rect);
  if (state && (state->GetAnimation() || state->GetImage())) out.Sprite(*state, rect);
}

bool RGUIButton::IsInBar() const {
  return parent != nullptr && IsControlValid(parent) &&
         (parent->ctControlType == kToolBarType || parent->ctControlType == kWindowFrameType);
}

void RGUIButton::Draw(RRectF& rect, float scale) {
  if (bNotDrawn || !IsShown()) return;
  const RRectF incoming = rect;
  rect = ComputeButtonRect(incoming, scale);
  const RRectF clip = GetCurrentClipRect();
  if (bDrawUnclipped) SetClipRect(::GetScreenRect());

  const bool canShift = bPressedLook && !IsInBar();
  bool shifted = false;
  if (bPressedLook && toggleStyle == 0) {
    if (canShift) {
      Shift(rect, 1);
      shifted = true;
    }
  } else if (dropShadow && dropShadow->sprite && dropShadow->bOn && IsShown()) {
    dropShadow->sprite->Draw(rect, scale);
  }

  if (pBackShape) {
    const RColorRGBA parentBack =
        parent != nullptr && IsControlValid(parent) ? parent->GetBackgroundColor() : kNoColour;
    // A shape of the parent's colour with a frame of the same colour
    // would not be seen.
    const bool unseen = pBackShape->cBackColor == parentBack &&
                        pBackShape->cBackColor == pBackShape->cFrameColor;
    if (!unseen) {
      const bool doShadow = pBackShape->bDoShadow;
      if (canShift) pBackShape->bDoShadow = false;
      pBackShape->Draw(rect, scale);
      pBackShape->bDoShadow = doShadow;
    }
  } else {
    Parts().background.Draw(rect, scale);
  }
  if (bPressedLook && !shifted && toggleStyle == 0) Shift(rect, 1);

  OutputButtonContent(*this, rect, ScreenOutput{scale});

  if (bDrawUnclipped) SetClipRect(clip);
  rect = incoming;
}

void RGUIButton::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || bNotDrawn) return;
  const RRectF incoming = rect;
  rect = ComputeButtonRect(incoming, scale);
  const SvgOutput out{scale, tag};
  const bool canShift = bPressedLook && !IsInBar();
  bool shifted = false;
  if (bPressedLook && toggleStyle == 0 && canShift) {
    Shift(rect, 2);
    shifted = true;
  }
  if (pBackShape) {
    out.Shape(*pBackShape, rect);
  } else {
    out.Sprite(Parts().background, rect);
  }
  if (bPressedLook && !shifted && toggleStyle == 0) Shift(rect, 2);
  OutputButtonContent(*this, rect, out);
  rect = incoming;
}

void RGUIButton::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                           RPdfPage* page) {
  if (!bVisible || bNotDrawn) return;
  const RRectF incoming = rect;
  rect = ComputeButtonRect(incoming, scale);
  const PdfOutput out{scale, pdfDocument, doc, page};
  const bool canShift = bPressedLook && !IsInBar();
  bool shifted = false;
  if (bPressedLook && toggleStyle == 0 && canShift) {
    Shift(rect, 2);
    shifted = true;
  }
  if (pBackShape) {
    out.Shape(*pBackShape, rect);
  } else {
    out.Sprite(Parts().background, rect);
  }
  if (bPressedLook && !shifted && toggleStyle == 0) Shift(rect, 2);
  OutputButtonContent(*this, rect, out);
  rect = incoming;
}
