// The rich-text editor on screen: its panel and content, the shared
// selection handles, the controls attached while it is active, the hint
// and the font-download busy indicator; its skin refresh and the
// background colour it paints behind the text.
#include <cmath>
#include <vector>

#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFontDownloadManager.h"
#include "render/RSpriteDrawing.h"
#include "render/RTextViewCache.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"

namespace {

constexpr RColorRGBA kTransparent{0, 0, 0, 0};

bool FontDownloadRunning() { return RFontDownloadManager::GetInstance().IsDownloading(); }

}  // namespace

void RGUIEditTextMultiline::Draw(RRectF& rect, float scale) {
  // An active editor stands on the top layer: the page's own pass leaves
  // it out, so it is drawn once, above everything else.
  if (bActivated && !IsDrawingTopLayer()) return;
  if (!bVisible && !(MadeContent() && MadeContent()->IsShown())) return;
  if (!MadeContent()) MakeContent();
  const RRectF incoming = rect;

  if (DeclareTextBackdrop(incoming, scale)) {
    // The background is the text's to draw (see DeclareTextBackdrop); one
    // the text did not draw goes where the panel would have drawn it:
    // nothing else was drawn over it since.
    bShowBackground = false;
    RGUIPanel::DrawContent(rect, scale);
    bShowBackground = true;
    RTextHandedBackdrop undrawn;
    if (MadeContent()->layout.GpuCache().TakeUndrawnBackdrop(undrawn)) {
      const RRectF saved = GetCurrentClipRect();
      SetClipRect(undrawn.clip);
      undrawn.sprite->Draw(undrawn.rect, undrawn.scale);
      SetClipRect(saved);
    }
    RGUIPanel::DrawOverlays(rect, scale);
  } else {
    RGUIPanel::Draw(rect, scale);
  }
  rect = incoming;
  DrawHandles(incoming, scale);

  if (bActivated && HasEditAttachedControls()) {
    // A tool bar may close (and leave the set) while another is drawn.
    const std::vector<RGUIControl*> attached(EditAttachedControls().begin(),
                                             EditAttachedControls().end());
    for (RGUIControl* control : attached) {
      if (!IsControlAlive(control)) continue;
      RGUIControl* owner = control->GetParent();
      if (owner && IsControlLive(owner)) {
        RRectF r = owner->GetTargetScreenRect(true, false);
        control->Draw(r, owner->fScreenScale);
      } else {
        RRectF r = ::GetScreenRect();
        control->Draw(r, 1.0f);
      }
    }
  }

  const RRectF own = OwnRect(incoming, scale);
  RSpriteTextSingleline* hint = HintSprite();
  if (hint && (hint->IsVisible() || hint->IsDrawn())) {
    // The hint never leaves the editor, nor the clip in force around it.
    const RRectF saved = GetCurrentClipRect();
    RRectF clip = IntersectRects(own, saved);
    clip = {std::floor(clip.top), std::floor(clip.left), std::ceil(clip.bottom),
            std::ceil(clip.right)};
    SetClipRect(clip);
    hint->Draw(own, scale);
    SetClipRect(saved);
  }

  if (bActivated && FontDownloadRunning()) {
    if (RGUIControl* busy = RTextEditState::GetInstance().GetBusyIndicator()) {
      RRectF r = own;
      busy->Draw(r, scale);
    }
  }
}

bool RGUIEditTextMultiline::DeclareTextBackdrop(const RRectF& rect, float scale) {
  if (!MadeContent()) return false;
  RRectF covered;
  RColorRGBA tint;
  uint32_t texture = kNoTexture;
  auto plain = [&]() {
    // Only while typing: an idle editor keeps no picture.
    if (!bActivated || !IsDrawingOnScreen() || pBackShape || !bShowBackground ||
        RGUIPanel::GetBackgroundColor().a != 255) {
      return false;
    }
    // Between the background and the text the panel draws nothing else: no
    // hook and no child before the content.
    if (HasPanelExtras() && (PanelExtras().pBeforeChildren || PanelExtras().pAfterChildren)) {
      return false;
    }
    for (int i = 0; i < GetChildCount(); ++i) {
      RGUIControl* child = GetChild(i);
      if (child == MadeContent()) break;
      if (child && child->IsShown()) return false;
    }
    // The background sprite as this frame will draw it: one still picture,
    // unrotated, fully faded in with no fade step left (its diffuse alpha
    // is that of its last draw, and the draw steps a fade first). Whether
    // the picture is opaque the text's cache checks itself, on its texels.
    RSprite& background = BackgroundSprite();
    const bool faded = !background.bFade || background.uCurrentAlpha == background.uTargetAlpha;
    if (!background.IsVisible() || background.uTargetAlpha != 255 || !faded ||
        background.fRotation != 0.0f || !background.pAnimation ||
        background.HasMultiFrameAnimation() || background.Is9PcComposite() ||
        background.IsScatterPlot() || background.IsGrid() || background.IsPath()) {
      return false;
    }
    texture = RAnimation::TextureOf(background.pAnimation);
    if (texture == kNoTexture) return false;
    const RRectF own = OwnRect(rect, scale);
    covered = {own.top + background.fY / scale, own.left + background.fX / scale,
               own.top + (background.fY + background.fHeight) / scale,
               own.left + (background.fX + background.fWidth) / scale};
    tint = background.cDiffuse;
    tint.a = 255;
    return true;
  };
  if (!plain()) {
    // A claim left by a frame that did not reach the text holds no longer.
    if (RTextGpuCache* cache = MadeContent()->layout.gpuCache.Find()) {
      cache->WithdrawPlainBackdrop();
    }
    return false;
  }
  // The background's drawing goes to the text when nothing but the text
  // is drawn over it in the panel's pass (no other child shown, nothing
  // attached), so that a background the text does not draw can still be
  // drawn after the pass in its place.
  bool alone = IsShown() && GetAttachedControls().empty() && MadeContent()->IsShown();
  for (int i = 0; alone && i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child && child != MadeContent() && child->IsShown()) alone = false;
  }
  RTextHandedBackdrop handed;
  if (alone) {
    handed.sprite = &BackgroundSprite();
    handed.rect = OwnRect(rect, scale);
    handed.scale = scale;
    handed.clip = GetCurrentClipRect();
  }
  MadeContent()->layout.GpuCache().DeclarePlainBackdrop(covered, tint, texture,
                                                        alone ? &handed : nullptr);
  return alone;
}

void RGUIEditTextMultiline::DrawHandles(const RRectF& rect, float scale) {
  if (!bActivated || FontDownloadRunning() || !MadeContent()) return;
  RTextEditState& state = RTextEditState::GetInstance();
  // The handles hang on the content: their positions are in its frame.
  RRectF r = OwnRect(rect, scale);
  float contentScale = scale;
  ToContentRect(r, contentScale);
  if (iHeight > MadeContent()->iHeight) {
    r.top += MadeContent()->iRelativeY / contentScale;
    r.bottom += MadeContent()->iRelativeY / contentScale;
  }
  const bool selection = state.HasSelection();
  const bool draggingStart = state.IsDraggingStartHandle();
  const bool draggingEnd = state.IsDraggingEndHandle();
  // While a handle is dragged the selection may be empty for a moment;
  // its handles stay.
  if (selection || draggingStart || draggingEnd) {
    RRectF h = r;
    state.GetStartHandle()->Draw(h, contentScale);
    h = r;
    state.GetEndHandle()->Draw(h, contentScale);
  }
  if (!bReadOnly) {
    RRectF h = r;
    state.GetCaretHandle()->Draw(h, contentScale);
  }
  FromContentRect(r, contentScale);
}

std::u16string RGUIEditTextMultiline::FormatButtonIconFor(const RColorRGBA& background) {
  const int sum = int(background.r) + int(background.g) + int(background.b);
  return sum > 384 ? u"Icons/Colored/RichText?Diffuse=0xFFFFFFFF"
                   : u"Icons/Colored/RichText2?Diffuse=0xFFFFFFFF";
}

void RGUIEditTextMultiline::ApplySkin() {
  // A look loaded from the control's XML keeps its colours.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  if (pFormatButton && IsControlLive(pFormatButton)) {
    if (!HasChild(pFormatButton)) pFormatButton->ApplySkin();
    pFormatButton->SetIconWithPosition(FormatButtonIconFor(pFormatButton->GetBackgroundColor()),
                                       pFormatButton->GetIconPosition());
  }
}

RColorRGBA RGUIEditTextMultiline::GetBackgroundColor() const {
  return bShowEditBackground ? cBackgroundColor : kTransparent;
}

void RGUIEditTextMultiline::SetBackgroundColor(const RColorRGBA& colour) {
  cBackgroundColor = colour;
  SetShowBackground(!(colour == kTransparent));
  // Also switches the panel's own flag the same way.
  RGUIPanel::SetBackgroundColor(colour);
}
