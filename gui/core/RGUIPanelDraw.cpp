// The panel on screen, in SVG and in PDF: background, clip, the culled pass
// over the children, bars and zoom button on top, the snapshot in place of
// the children, and the render callbacks around them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "gui/core/RGUIChildOcclusion.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/core/RGUIPanelCullIndex.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RRenderCallback.h"
#include "render/RSpriteDrawing.h"
#include "render/RSvgDocument.h"

namespace {

std::atomic<bool> g_drawingOnScreen{true};
std::atomic<RGUIControl*> g_drawExcluded{nullptr};
std::atomic<const RGUIPanel*> g_viewCulled{nullptr};

bool Meets(const RRectF& a, const RRectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The children meeting the page a paged export writes: its slices ask for
// the same rectangle until the page is done, and a page that thousands of
// children cross would be asked for again every ten children written.
// Taken anew for a page's first slice, another panel or rectangle, or a
// child count that changed. Main thread only, as the panels.
struct PageCandidates {
  const RGUIPanel* panel = nullptr;
  RRectF visible;
  int childCount = -1;
  std::vector<int> indexes;
  bool Matches(const RGUIPanel* p, const RRectF& v, int count) const {
    return panel == p && childCount == count && visible.top == v.top && visible.left == v.left &&
           visible.bottom == v.bottom && visible.right == v.right;
  }
};

PageCandidates& PageCandidatesOfSlices() {
  static PageCandidates candidates;
  return candidates;
}

uint8_t AlphaNow(const RSprite& sprite) {
  return sprite.bFade ? sprite.uCurrentAlpha : sprite.uTargetAlpha;
}

}  // namespace

void RGUIPanel::SetDrawingOnScreen(bool onScreen) { g_drawingOnScreen.store(onScreen); }
bool RGUIPanel::IsDrawingOnScreen() { return g_drawingOnScreen.load(); }
void RGUIPanel::SetDrawExcludedControl(RGUIControl* control) { g_drawExcluded.store(control); }
void RGUIPanel::SetSkippedChild(RGUIControl* control) { g_drawExcluded.store(control); }
RGUIControl* RGUIPanel::GetDrawExcludedControl() { return g_drawExcluded.load(); }
void SetViewCulledPanel(const RGUIPanel* panel) { g_viewCulled.store(panel); }

void RGUIPanel::ToContentRect(RRectF& rect, float& scale) {
  MutableLayoutState().rSavedDrawRect = rect;
  MutableLayoutState().fSavedDrawScale = scale;
  const float dx = LayoutState().ptContentOffset.x / scale;
  const float dy = LayoutState().ptContentOffset.y / scale;
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
  if (bZoomEnabled) scale *= fZoom;
}

void RGUIPanel::FromContentRect(RRectF& rect, float& scale) {
  rect = LayoutState().rSavedDrawRect;
  if (bZoomEnabled) scale = LayoutState().fSavedDrawScale;
}

bool RGUIPanel::ChildMeetsRect(const RGUIControl* child, const RRectF& visible) {
  const RRectF r{child->iRelativeY, child->iRelativeX, child->iRelativeY + child->iHeight,
                 child->iRelativeX + child->iWidth};
  if (Meets(r, visible)) return true;
  for (const RGUIControl* a : child->GetAttachedControls()) {
    if (a == nullptr || a == g_drawExcluded.load()) continue;
    const RRectF ar{child->iRelativeY + a->iRelativeY, child->iRelativeX + a->iRelativeX,
                    child->iRelativeY + a->iRelativeY + a->iHeight,
                    child->iRelativeX + a->iRelativeX + a->iWidth};
    if (Meets(ar, visible)) return true;
  }
  return false;
}

void RGUIPanel::Draw(RRectF& rect, float scale) {
  DrawContent(rect, scale);
  DrawOverlays(rect, scale);
}

void RGUIPanel::DrawBackground(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  rect = OwnRect(incoming, scale);
  DrawDropShadow(rect, scale);
  if (bShowBackground) {
    if (pBackShape) {
      pBackShape->Draw(rect, scale);
    } else {
      BackgroundSprite().Draw(rect, scale);
    }
  }
  rect = incoming;
}

void RGUIPanel::DrawAttachedControls(RRectF& rect, float scale) {
  if (GetAttachedControls().empty()) return;
  const std::vector<RGUIControl*> attached(GetAttachedControls().begin(),
                                           GetAttachedControls().end());
  for (RGUIControl* control : attached) {
    if (!IsControlAlive(control)) continue;
    RRectF r = rect;
    control->Draw(r, scale);
  }
}

void RGUIPanel::DrawChildren(RRectF& contentRect, float contentScale, const RRectF& visible) {
  RGUIControl* const excluded = g_drawExcluded.load();
  const int count = GetChildCount();
  auto drawChild = [&](RGUIControl* child) {
    RRectF r = contentRect;
    child->Draw(r, contentScale);
  };
  if (!IsDrawingOnScreen()) {
    // Off screen (PDF pages) every child is written, without culling.
    for (int i = 0; i < count; ++i) {
      if (GetChildCount() != count) return;
      RGUIControl* child = GetChild(i);
      if (child && child->parentRelationship == 0) drawChild(child);
    }
    return;
  }
  if (GetVisibleFirst() != -1 && GetVisibleLast() >= GetVisibleFirst() &&
      GetVisibleLast() < count) {
    for (int i = GetVisibleFirst(); i <= GetVisibleLast(); ++i) {
      if (GetChildCount() != count) return;
      RGUIControl* child = GetChild(i);
      if (child && child->parentRelationship == 0 && child != excluded) drawChild(child);
    }
    return;
  }
  // The index gives the same children as a test of every child, in index
  // order, without visiting the others.
  if (!LayoutState().pDrawnChildren)
    MutableLayoutState().pDrawnChildren = std::make_unique<RGUIPanelDrawnChildren>();
  std::vector<int>& found = LayoutState().pDrawnChildren->candidates;
  FindChildrenMeeting(visible, found);
  // A child drawn may draw a nested panel; keep this pass's list.
  std::vector<int> candidates;
  candidates.swap(found);
  std::vector<RGUIControl*> drawn;
  drawn.swap(LayoutState().pDrawnChildren->next);
  drawn.clear();
  auto inView = [&](RGUIControl* child) {
    return child && child->parentRelationship == 0 && child != excluded &&
           ChildMeetsRect(child, visible);
  };
  // The children hidden under later ones, asked from the last drawn back.
  std::vector<bool> hidden;
  if (RGUIChildOcclusion* occlusion = PanelExtras().pChildOcclusion) {
    hidden.assign(candidates.size(), false);
    occlusion->Begin(contentScale);
    for (size_t k = candidates.size(); k-- > 0;) {
      RGUIControl* child = GetChild(candidates[k]);
      if (inView(child)) hidden[k] = occlusion->IsHidden(*child);
    }
  }
  for (size_t k = 0; k < candidates.size(); ++k) {
    if (GetChildCount() != count) break;
    RGUIControl* child = GetChild(candidates[k]);
    if (!inView(child) || (!hidden.empty() && hidden[k])) continue;
    drawChild(child);
    drawn.push_back(child);
  }
  LayoutState().pDrawnChildren->candidates.swap(candidates);
  TellChildrenLeftOut(drawn);
}

void RGUIPanel::SetChildOcclusion(RGUIChildOcclusion* occlusion) {
  // A panel without one keeps no side record for it.
  if (occlusion == nullptr && !pPanelExtras) return;
  MutablePanelExtras().pChildOcclusion = occlusion;
}

void RGUIPanel::TellChildrenLeftOut(std::vector<RGUIControl*>& drawn) {
  std::sort(drawn.begin(), drawn.end());
  std::vector<RGUIControl*> left;
  std::set_difference(LayoutState().pDrawnChildren->last.begin(),
                      LayoutState().pDrawnChildren->last.end(), drawn.begin(), drawn.end(),
                      std::back_inserter(left));
  LayoutState().pDrawnChildren->last.swap(drawn);
  LayoutState().pDrawnChildren->next.swap(drawn);
  // An address may name a control that went since: only live children hear.
  for (RGUIControl* child : left) {
    if (IsControlAlive(child, kAnyControlType) && child->parent == this) child->OnLeftView();
  }
}

void RGUIPanel::OnLeftView() {
  DeferSnapshotToNextDraw();
  bDrawnInView = false;
  if (!LayoutState().pDrawnChildren) {
    ReleaseDrawOnlyLayoutState();
    return;
  }
  const std::vector<RGUIControl*> last = std::move(LayoutState().pDrawnChildren->last);
  MutableLayoutState().pDrawnChildren.reset();
  for (RGUIControl* child : last) {
    if (IsControlAlive(child, kAnyControlType) && child->parent == this) child->OnLeftView();
  }
  ReleaseDrawOnlyLayoutState();
}

// A box that never scrolled made the record only for the transform of its
// draws, which is written again at the next one: it goes with the view.
void RGUIPanel::ReleaseDrawOnlyLayoutState() {
  if (!pLayoutState) return;
  const RGUIPanelLayoutState& s = *pLayoutState;
  const RGUIPanelLayoutState& d = kPanelLayoutDefaults;
  const bool drawOnly =
      !s.pRestingBars && !s.pDrawnChildren && s.tLastScrollActivity == d.tLastScrollActivity &&
      s.ptContentOffset == d.ptContentOffset;
  if (drawOnly) pLayoutState.reset();
}

bool RGUIPanel::RestingDrawBox(RRectF& box) const {
  if ((dropShadow && dropShadow->bOn) || controlFrame || !GetAttachedControls().empty() ||
      (bShowBackground && pBackShape)) {
    return false;
  }
  if (HasPanelExtras() && (PanelExtras().pBeforeChildren || PanelExtras().pAfterChildren))
    return false;
  box = {0, 0, iHeight, iWidth};
  // The background is drawn before the cut, where its sprite stands.
  if (bShowBackground) {
    const RRectF b = pBackground ? RRectF{pBackground->GetY(), pBackground->GetX(),
                                          pBackground->GetY() + pBackground->GetHeight(),
                                          pBackground->GetX() + pBackground->GetWidth()}
                                 : RRectF{0, 0, restingBackground.height, restingBackground.width};
    if (pBackground && pBackground->fRotation != 0.0f) return false;
    box = {std::min(box.top, b.top), std::min(box.left, b.left), std::max(box.bottom, b.bottom),
           std::max(box.right, b.right)};
  }
  return true;
}

void RGUIPanel::DrawContent(RRectF& rect, float scale) {
  const RGUIPanelExtras& hooks = PanelExtras();
  if (!IsShown()) return;
  if (IsDrawingOnScreen()) bDrawnInView = true;
  if (fSnapshotScaleOnReturn > 0 && IsDrawingOnScreen()) {
    const float returning = fSnapshotScaleOnReturn;
    const bool noted = bSnapshotNoted;
    fSnapshotScaleOnReturn = 0;
    bSnapshotNoted = false;
    if (!IsSnapshotShown() && !IsSnapshotPending()) {
      if (noted) {
        QueueSnapshot(returning, 0);
      } else {
        RequestSnapshot(returning, 0);
      }
    }
  }
  if (RGUIPanelSnapshot* pending = Snapshot();
      pending && pending->bSnapshotPending && IsDrawingOnScreen()) {
    pending->bDrawnSinceRequest = true;
  }
  const RRectF incoming = rect;
  const RRectF own = OwnRect(incoming, scale);
  rect = own;
  DrawDropShadow(own, scale);

  bool snapshotFadingIn = false;
  RSprite* const snapshot = IsSnapshotShown() ? &Snapshot()->sprSnapshot : nullptr;
  if (IsDrawingOnScreen() && SnapshotDrawingEnabled() && snapshot && !bActivated &&
      snapshot->HasImage() &&
      (bUseDPI || 1 / scale < 0.5f)) {
    snapshot->UpdateAlpha();
    if (AlphaNow(*snapshot) == 255) {
      if (snapshot->GetWidth() == iWidth && snapshot->GetHeight() == iHeight) {
        snapshot->Draw(own, scale);
        if (hooks.pAfterChildren) {
          hooks.pAfterChildren->OnRender(hooks.iAfterChildrenId, own, scale);
        }
        RRectF r = own;
        DrawAttachedControls(r, scale);
      } else {
        // The panel was resized under its snapshot: nothing this frame.
        RequestSnapshot(Snapshot()->fSnapshotScale, 0);
      }
      rect = incoming;
      return;
    }
    snapshotFadingIn = true;
  }

  if (bShowBackground) {
    if (pBackShape) {
      pBackShape->Draw(own, scale);
    } else {
      BackgroundSprite().Draw(own, scale);
    }
  }

  const RRectF savedClip = GetCurrentClipRect();
  RRectF clip = IntersectRects(own, savedClip);
  clip = {std::floor(clip.top), std::floor(clip.left), std::ceil(clip.bottom),
          std::ceil(clip.right)};
  SetClipRect(clip);

  float contentScale = scale;
  ToContentRect(rect, contentScale);
  DrawUnderChildren(rect, contentScale);
  if (hooks.pBeforeChildren) {
    hooks.pBeforeChildren->OnRender(hooks.iBeforeChildrenId, rect, contentScale);
  }

  RRectF visible = GetVisibleRect();
  if (g_viewCulled.load() == this) {
    // A panel that does not scroll rests its bars over the whole content;
    // the view is its own size.
    const float z = bZoomEnabled ? fZoom : 1.0f;
    visible.right = visible.left + ViewWidth() * z;
    visible.bottom = visible.top + ViewHeight() * z;
  }
  DrawChildren(rect, contentScale, visible);

  if (!(IsSnapshotPending() && !IsSnapshotShown())) {
    if (hooks.pAfterChildren) hooks.pAfterChildren->OnRender(hooks.iAfterChildrenId, own, scale);
    if (!GetAttachedControls().empty()) {
      SetClipRect(savedClip);
      RRectF r = own;
      DrawAttachedControls(r, scale);
      SetClipRect(clip);
    }
  }

  DrawOverChildren(rect, contentScale);
  FromContentRect(rect, contentScale);
  // Drawing the children may have dropped the snapshot.
  if (snapshotFadingIn && Snapshot()) Snapshot()->sprSnapshot.Draw(own, scale);
  SetClipRect(savedClip);
  rect = incoming;
}

void RGUIPanel::DrawOverlays(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  rect = OwnRect(incoming, scale);
  const RRectF savedClip = GetCurrentClipRect();
  SetClipRect(IntersectRects(rect, savedClip));
  if (bAllowVerticalScroll && IsBarAlive(pVerticalBar, false)) pVerticalBar->Draw(rect, scale);
  if (bAllowHorizontalScroll && IsBarAlive(pHorizontalBar, true)) {
    pHorizontalBar->Draw(rect, scale);
  }
  if (IsZoomButtonAlive()) GetZoomButton()->Draw(rect, scale);
  SetClipRect(savedClip);
  rect = incoming;
}

// ---------------------------------------------------------------------------
// SVG and PDF.

namespace {

// How deep panels' SVG output is nested on this thread. Only the outermost
// panel's finished children are whole: a node adds to its content's
// elements after the content panel is done (notes titles, shadows).
thread_local int tSvgPanelDepth = 0;

struct SvgPanelLevel {
  SvgPanelLevel() { ++tSvgPanelDepth; }
  ~SvgPanelLevel() { --tSvgPanelDepth; }
  bool Outermost() const { return tSvgPanelDepth == 1; }
};

}  // namespace

void RGUIPanel::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  const RGUIPanelExtras& hooks = PanelExtras();
  if (!bVisible) return;
  const SvgPanelLevel level;
  const RRectF incoming = rect;
  rect = OwnRect(incoming, scale);
  if (bShowBackground) {
    if (pBackShape) {
      pBackShape->ExportSvg(rect, scale, tag);
    } else {
      BackgroundSprite().ExportSvg(rect, scale, tag);
    }
  }
  float contentScale = scale;
  ToContentRect(rect, contentScale);
  if (hooks.pBeforeChildren) {
    hooks.pBeforeChildren->OnRenderSvg(hooks.iBeforeChildrenId, rect, contentScale, tag);
  }
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    if (GetChildCount() != count) break;
    RGUIControl* child = GetChild(i);
    if (!child || child->parentRelationship != 0) continue;
    RRectF r = rect;
    child->ExportSvg(r, contentScale, tag);
    // A finished child of a streaming document's root leaves the tree.
    if (level.Outermost()) RSvgDocument::FlushFinished(tag);
  }
  if (hooks.pAfterChildren) {
    hooks.pAfterChildren->OnRenderSvg(hooks.iAfterChildrenId, rect, contentScale, tag);
  }
  FromContentRect(rect, contentScale);
  rect = incoming;
}

void RGUIPanel::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                          RPdfPage* page) {
  const RGUIPanelExtras& hooks = PanelExtras();
  if (!bVisible) return;
  const RRectF incoming = rect;
  rect = OwnRect(incoming, scale);
  if (bShowBackground) {
    if (pBackShape) {
      pBackShape->ExportPdf(rect, scale, pdfDocument, doc, page);
    } else {
      BackgroundSprite().ExportPdf(rect, scale, pdfDocument, doc, page);
    }
  }
  float contentScale = scale;
  ToContentRect(rect, contentScale);
  if (hooks.pBeforeChildren) {
    hooks.pBeforeChildren->OnRenderPdf(hooks.iBeforeChildrenId, rect, contentScale, pdfDocument,
                                       doc, page);
  }
  const RRectF visible = GetVisibleRect();
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    if (GetChildCount() != count) break;
    RGUIControl* child = GetChild(i);
    if (!child || child->parentRelationship != 0) continue;
    const RRectF cr{child->iRelativeY, child->iRelativeX, child->iRelativeY + child->iHeight,
                    child->iRelativeX + child->iWidth};
    if (!Meets(cr, visible)) continue;
    RRectF r = rect;
    child->ExportPdf(r, contentScale, pdfDocument, doc, page);
  }
  if (hooks.pAfterChildren) {
    hooks.pAfterChildren->OnRenderPdf(hooks.iAfterChildrenId, rect, contentScale, pdfDocument, doc,
                                      page);
  }
  FromContentRect(rect, contentScale);
  rect = incoming;
}

int RGUIPanel::ExportPdfSlice(RRectF& rect, float scale, int startIndex, int64_t budgetMs,
                              RPdfImageCache* pdfDocument, RPdfDoc* doc, RPdfPage* page) {
  const RGUIPanelExtras& hooks = PanelExtras();
  const RRectF incoming = rect;
  rect = OwnRect(incoming, scale);
  const bool first = startIndex == 0;
  if (first && bShowBackground) {
    if (pBackShape) {
      pBackShape->ExportPdf(rect, scale, pdfDocument, doc, page);
    } else {
      BackgroundSprite().ExportPdf(rect, scale, pdfDocument, doc, page);
    }
  }
  float contentScale = scale;
  ToContentRect(rect, contentScale);
  if (first && hooks.pBeforeChildren) {
    hooks.pBeforeChildren->OnRenderPdf(hooks.iBeforeChildrenId, rect, contentScale, pdfDocument,
                                       doc, page);
  }
  // The panel's own rectangle in content units: a panel that does not
  // scroll rests its bars over the whole content, which a page would
  // take for its view.
  RRectF visible = GetVisibleRect();
  const float z = bZoomEnabled ? fZoom : 1.0f;
  visible.right = visible.left + ViewWidth() * z;
  visible.bottom = visible.top + ViewHeight() * z;
  const int64_t start = MonotonicMilliseconds();
  const int count = GetChildCount();
  // Only the children meeting the page cost a step: the index finds them,
  // and only those written count towards the slice's ten.
  PageCandidates& cached = PageCandidatesOfSlices();
  std::vector<int> candidates;
  if (startIndex > 0 && cached.Matches(this, visible, count)) {
    candidates = std::move(cached.indexes);
  } else {
    FindChildrenMeeting(visible, candidates);
  }
  cached.panel = nullptr;
  int index = count;
  int written = 0;
  for (auto it = std::lower_bound(candidates.begin(), candidates.end(), std::max(0, startIndex));
       it != candidates.end(); ++it) {
    if (written >= 10 || MonotonicMilliseconds() - start >= budgetMs) {
      index = *it;
      break;
    }
    RGUIControl* child = GetChild(*it);
    if (!child || child->parentRelationship != 0 || !ChildMeetsRect(child, visible)) continue;
    RRectF r = rect;
    child->ExportPdf(r, contentScale, pdfDocument, doc, page);
    ++written;
  }
  if (index >= count && hooks.pAfterChildren) {
    hooks.pAfterChildren->OnRenderPdf(hooks.iAfterChildrenId, rect, contentScale, pdfDocument, doc,
                                      page);
  }
  FromContentRect(rect, contentScale);
  rect = incoming;
  cached.panel = this;
  cached.visible = visible;
  cached.childCount = count;
  cached.indexes = std::move(candidates);
  return std::min(index, count);
}
