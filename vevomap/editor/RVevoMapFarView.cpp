#include "vevomap/editor/RVevoMapFarView.h"

#include <algorithm>
#include <atomic>

#include "gui/core/RGUIPanel.h"
#include "render/RFlatBatch.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapDrawing.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

constexpr int kEditTextType = 42;

std::atomic<bool> g_enabled{true};
const RGUIPanel* g_canvas = nullptr;

// The colour a titled node's text starts in; false when it has no text.
bool TitleInk(const RGUIVevoMapNode* node, RColorRGBA& ink) {
  const RGUIControl* title = node->GetNodeTitleControl();
  if (!title || title->ctControlType != kEditTextType) return false;
  const char16_t* text = title->GetText();
  if (!text || !*text) return false;
  const RSpriteTextFormat& format =
      static_cast<const RGUIEditTextMultiline*>(title)->GetLayout().format;
  ink = format.mpTextColor.empty() ? format.cDefaultTextColor
                                   : format.mpTextColor.begin()->second;
  return ink.a > 0;
}

RFlatBatch& Batch() {
  static RFlatBatch& batch = *new RFlatBatch();
  return batch;
}

}  // namespace

void RVevoMapFarView::SetEnabled(bool on) { g_enabled.store(on); }
bool RVevoMapFarView::IsEnabled() { return g_enabled.load(); }

bool RVevoMapFarView::Begin(const RGUIPanel* canvas) {
  if (g_canvas || !canvas || !IsEnabled()) return false;
  g_canvas = canvas;
  return true;
}

void RVevoMapFarView::Flush() {
  g_canvas = nullptr;
  Batch().Flush();
}

bool RVevoMapFarView::IsFar(const RGUIVevoMapNode* node, float scale) {
  return g_canvas && node && node->parent == g_canvas && scale > 0 &&
         node->iHeight < kFarNodePixels * scale;
}

bool RVevoMapFarView::DrawNode(RGUIVevoMapNode* node, const RRectF& own, float scale) {
  if (!IsFar(node, scale)) return false;
  // The colour the shape shows most of: its fill, else its frame. Shape
  // sprites not made yet are not made for this: the node's colours are
  // what they would show.
  RSpritePathAdvance* fill = RVevoMapDrawing::NodeSprite(node, RVevoMapDrawing::kFillSprite);
  if (fill) fill->UpdateAlpha();
  const bool pending = RVevoMapNodeShapes::AreShapeSpritesPending(node);
  if (pending) node->uShapeDrawnFar = std::max<uint8_t>(node->uShapeDrawnFar, 1);
  if (RVevoMapDrawing::HasFill(node)) {
    Batch().AddRect(own, fill ? fill->cFillColor : node->cBackgroundColor);
    return true;
  }
  if (RVevoMapDrawing::HasFrameUnderFill(node) || RVevoMapDrawing::HasFrameOverContent(node)) {
    if (RSpritePathAdvance* frame =
            RVevoMapDrawing::NodeSprite(node, RVevoMapDrawing::kFrameSprite)) {
      frame->UpdateAlpha();
      Batch().AddRect(own, frame->cLineColor);
      return true;
    }
    if (pending) {
      node->uShapeDrawnFar = 2;
      Batch().AddRect(own, node->bShowFrame ? node->cFrameColor : node->cBackgroundColor);
      return true;
    }
  }
  // A node that is only text (list layouts' sub-nodes) would vanish: its
  // title shows as a bar of its text colour, as a line of unreadable text.
  RColorRGBA ink;
  if (TitleInk(node, ink)) {
    const float middle = (own.top + own.bottom) / 2;
    const float half = std::max((own.bottom - own.top) / 6, 0.5f);
    RRectF bar = own;
    bar.top = middle - half;
    bar.bottom = middle + half;
    Batch().AddRect(bar, ink);
  }
  return true;
}

bool RVevoMapFarView::DrawConnection(RGUIVevoMapConnection* line, const RRectF& own,
                                     float scale, uint8_t alpha) {
  if (!IsFar(line->origin, scale) || !IsFar(line->target, scale)) return false;
  RSpritePathAdvance* path = line->sprites[RVevoMapDrawing::kLineSprite].get();
  if (!path) {
    // Sprites not made yet are not made for this: the line shows its
    // colour at the alpha asked, as its faded-in sprite would.
    if (!line->pathState) return true;
    const std::vector<RPointF>& points = RVevoMapConnectionPaths::GetFarPoints(line, scale);
    RColorRGBA colour = line->pathState->inputs.cColor;
    colour.a = alpha;
    line->uDrawnFarAlpha = alpha;
    Batch().AddPolyline(points.data(), points.size(), own, scale, colour);
    return true;
  }
  if (path->GetAlpha() != alpha) path->SetAlpha(alpha);
  path->UpdateAlpha();
  // Thinned once per band of zooms, not walked whole every frame.
  const std::vector<RPointF>& points = path->GetFarPoints(scale);
  Batch().AddPolyline(points.data(), points.size(), own, scale, path->cLineColor);
  return true;
}

size_t RVevoMapFarView::GetGatheredVertexCount() { return Batch().GetVertexCount(); }
