#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "render/RFrameDamage.h"
#include "render/RSpritePathAdvance.h"

namespace {

constexpr int kFileBrowserType = 37;
constexpr int kListEditorType = 41;
constexpr int kNodeContentType = 29;
constexpr int kListWithBarType = 76;

RGUIDetailListItem* AsItem(RGUIControl* control) {
  if (control == nullptr || control->ctControlType != RGUIDetailListItem::kType) return nullptr;
  return static_cast<RGUIDetailListItem*>(control);
}

// What sorting compares of one item, read once before the sort: the key
// where it lies in the item, and the title lower-cased only where titles
// decide (no key, or an entry above 3).
struct SortRecord {
  RGUIControl* item = nullptr;
  const std::u16string* key = nullptr;
  std::u16string title;
};

const std::u16string kNoKey;

SortRecord MakeRecord(const RGUIDetailListItem& item, int k) {
  SortRecord r;
  r.item = const_cast<RGUIDetailListItem*>(&item);
  const std::vector<RDetailItem>& infos = item.GetInfoTexts();
  r.key = k >= 0 && k < static_cast<int>(infos.size()) ? &infos[k].sSortKey : &kNoKey;
  if (r.key->empty() || k > 3) r.title = RStringUtils::ToLower(item.GetTitle());
  return r;
}

// Items without a key at k come first; keys of entries 0 and 1 descend, of
// 2 and 3 ascend; the rest by title, ignoring case.
bool Before(const SortRecord& a, const SortRecord& b, int k) {
  const bool aKey = !a.key->empty();
  const bool bKey = !b.key->empty();
  if (aKey != bKey) return bKey;
  if (aKey && k >= 0 && k <= 3) {
    return k <= 1 ? *a.key > *b.key : *a.key < *b.key;
  }
  return a.title < b.title;
}

// Places a tile as SetPosition does but asks it for no layout: a tile's
// layout does not depend on where it sits, and a sort or an insertion
// shifts thousands of them. A running move stops; the frame is marked
// changed, the container's culling entry for the tile follows it (else
// the panel would look for the tile where it was and leave it undrawn)
// and the tile's screen rectangle follows (its parts' are computed when
// asked, as after a scroll).
void ShiftTile(RGUIControl& tile, float x, float y) {
  const bool targeted = IsTargetSet(tile.RawTargetX()) || IsTargetSet(tile.RawTargetY());
  tile.SetRawTargetX(kNoTarget);
  tile.SetRawTargetY(kNoTarget);
  if (tile.iRelativeX == x && tile.iRelativeY == y) {
    // Only the move's target went: the measured bounds follow it.
    if (targeted) tile.TellParentGeometryChanged();
    return;
  }
  tile.iRelativeX = x;
  tile.iRelativeY = y;
  tile.UpdateRect();
  RFrameDamage::MarkChange();
  tile.TellParentMoved();
  tile.UpdateTargetScreenRect();
}

}  // namespace

// ---------------------------------------------------------------------------
// Sorting.

bool RGUIDetailList::ComesBefore(const RGUIDetailListItem& item, const RGUIDetailListItem& pivot,
                                 int k) {
  return Before(MakeRecord(item, k), MakeRecord(pivot, k), k);
}

void RGUIDetailList::SortItems(int k) {
  RGUIControl* container = GetItemContainer();
  const int count = container->GetChildCount();
  if (count < 2) return;
  std::vector<SortRecord> records;
  records.reserve(static_cast<size_t>(count));
  std::vector<RGUIControl*> others;
  for (int n = 0; n < count; ++n) {
    RGUIControl* child = container->GetChild(n);
    if (const RGUIDetailListItem* item = AsItem(child)) {
      records.push_back(MakeRecord(*item, k));
    } else if (child != nullptr) {
      others.push_back(child);
    }
  }
  // An introsort: n log n at worst, recursion bounded by the logarithm; a
  // list already in order (sorted again by the same entry) costs one pass.
  const auto before = [k](const SortRecord& a, const SortRecord& b) { return Before(a, b, k); };
  if (!std::is_sorted(records.begin(), records.end(), before)) {
    std::sort(records.begin(), records.end(), before);
  }
  std::vector<RGUIControl*> order;
  order.reserve(static_cast<size_t>(count));
  for (const SortRecord& r : records) order.push_back(r.item);
  order.insert(order.end(), others.begin(), others.end());
  bool moved = false;
  for (int n = 0; n < count && !moved; ++n) moved = container->GetChild(n) != order[n];
  if (moved) {
    // Taken out and put back, every item is asked for a first layout; an
    // item's layout does not depend on its place in the order, so those
    // laid out already keep theirs (the container's layout moves them).
    std::vector<RGUIControl*> settled;
    for (const SortRecord& r : records) {
      if (!r.item->bNeedsLayout) settled.push_back(r.item);
    }
    container->RemoveChildren(order);
    container->InsertChildren(0, order);
    for (RGUIControl* item : settled) item->bNeedsLayout = false;
    // The list's layout places every item anew: those whose place changed
    // ask for their own layout then.
    if (container == pListView) pListView->SelectItem(RGUIListView::kNone);
    InvalidateAll(false);
  }
  // Nothing moved: the layout stands (a sort per frame while details
  // arrive would otherwise place every tile again each time).
}

// ---------------------------------------------------------------------------
// Layout.

RGUIDetailList::BlockGrid RGUIDetailList::ComputeBlockGrid(float width, float gap,
                                                           float cellLimit, float barReported,
                                                           float barWidth) {
  BlockGrid grid;
  grid.gap = gap;
  const float a = (width - 3 * gap) / 2;
  grid.cell = std::min(a, cellLimit);
  grid.pitch = grid.cell + gap;
  if (!(grid.pitch > 0)) return grid;
  const float x0 = width - (barReported + gap);
  int columns = static_cast<int>(std::floor(x0 / grid.pitch));
  const long whole = static_cast<long>(x0);
  const long step = static_cast<long>(grid.pitch);
  if (step > 0 && whole >= 0 && static_cast<float>(whole % step) > 0.8f * grid.pitch) ++columns;
  // However narrow the list, one column stays (no division by zero).
  grid.columns = std::max(columns, 1);
  grid.side = std::max((width - (barWidth + gap)) / static_cast<float>(grid.columns) - gap, 0.0f);
  grid.valid = true;
  return grid;
}

int RGUIDetailList::DecideLayoutMode() {
  const float W = iWidth;
  const float H = iHeight;
  const bool inNode =
      parent != nullptr &&
      (parent->ctControlType == kNodeContentType ||
       (parent->ctControlType == kListWithBarType && parent->parent != nullptr &&
        parent->parent->ctControlType == kNodeContentType));
  if (inNode) {
    bFixedLayoutType = true;
    SetLayoutType(kBlockLayout);
    return kBlockLayout;
  }
  if (bFixedLayoutType) return GetCurrentLayout();
  int mode = 0;
  if (RGUIDetailListItem::IsLargeScreenSize(W, H)) {
    const bool compact = parent != nullptr && (parent->ctControlType == kFileBrowserType ||
                                               parent->ctControlType == kListEditorType);
    mode = compact ? 0 : 1;
  }
  if (bLoadedFromXml) {
    // A loaded list keeps its type; it is shown in the container that holds
    // its items, so that none of them is hidden behind the other one.
    return GetCurrentLayout();
  }
  const int setting = RSettings::GetInt(u"App", u"UI", u"MainListLayoutMode", 1);
  if (setting != -1) mode = setting;
  SetLayoutType(mode);
  return GetCurrentLayout();
}

void RGUIDetailList::LayoutBlock(float width, float top, float height) {
  pListView->SetVisible(false);
  pBlockContainer->SetVisible(true);
  pBlockContainer->SetPosition(0, top);
  pBlockContainer->SetSize(width, height - top);
  const float gap = DpiScaleX(RGUIDetailListItem::IsLargeScreenSize(GetScreenWidth(),
                                                                    GetScreenHeight())
                                  ? 40.0f
                                  : 15.0f);
  pBlockContainer->EnsureScrollBars();
  RGUIScrollBarV* bar = pBlockContainer->GetVBar();
  const float reported = bar != nullptr ? bar->GetThickness() : 0.0f;
  const float barWidth = bar != nullptr ? bar->iWidth : 0.0f;
  const BlockGrid grid = ComputeBlockGrid(width, gap, DpiScaleX(200), reported, barWidth);
  if (!grid.valid) return;
  const float d = grid.side;
  float x = gap;
  float y = gap;
  const int count = pBlockContainer->GetChildCount();
  for (int n = 0; n < count; ++n) {
    RGUIControl* item = pBlockContainer->GetChild(n);
    if (item == nullptr) continue;
    item->SetSize(d, d);
    // One that a sort or an insertion only shifted keeps its layout.
    if (AsItem(item) != nullptr)
      ShiftTile(*item, x, y);
    else
      item->SetPosition(x, y);
    x += d + gap;
    if (x + d > width) {
      x = gap;
      y += d + gap;
    }
  }
  pBlockContainer->SetContentMargins(gap, gap);
}

void RGUIDetailList::ApplyShapes() {
  const float a = DpiScaleX(2);
  const float r = DpiScaleX(10);
  const RColorRGBA shadow{20, 20, 20, static_cast<uint8_t>(bRoundCorners ? 200 : 130)};
  const int type = bRoundCorners ? RGUIShape::kRoundRect : RGUIShape::kRect;
  const float length = bRoundCorners ? r : 0.0f;
  const uint8_t corners = bRoundCorners ? 12 : 0;
  const RColorRGBA block = pBlockContainer->GetBackgroundColor();
  const RColorRGBA rows = pListView->GetBackgroundColor();
  pBlockContainer->SetBackShape(type, block, block, shadow, shadow, false, a, 10, 0, length,
                                corners);
  pListView->SetStyle(type, rows, rows, shadow, shadow, false, a, 10, 0, length, corners);
  SetBackShape(type, rows, rows, shadow, shadow, false, a, 10, 0, length, corners);
}

void RGUIDetailList::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  const auto S = [this](float v) { return bUseDPI ? DpiScaleY(v) : v; };

  // 1. Which layout.
  const int mode = DecideLayoutMode();

  // 2-6. The geometry, when something asks for it.
  if (bNeedsRebuild || HasScreenSizeChanged() || W != fLastWidth || H != fLastHeight) {
    RememberScreenSize();
    const float m1 = S(2);
    const float m2 = S(3);
    float top = m1;
    if (pToolBar != nullptr && IsControlAlive(pToolBar)) {
      const float bar = S(40);
      pToolBar->SetPosition(-m2, m1);
      pToolBar->SetSize(W + 2 * m2, bar);
      top = m1 + bar;
    }
    float h = fHeightPerItem;
    if (h == 0) h = std::clamp(H / 6, S(50), S(200));
    if (mode == kListLayout) {
      pBlockContainer->SetVisible(false);
      pListView->SetVisible(true);
      h = std::max(h, pListView->GetItemContentHeight());
      pListView->SetItemContentHeight(h);
      pListView->SetItemContentHeight(4 * h / 5);
      pListView->SetPosition(0, top);
      pListView->SetSize(W, H - top);
    } else {
      LayoutBlock(W, top, H);
    }
    ApplyShapes();
    if (bShowNewButton) {
      const float side = 2 * S(40);
      // Clear of the window's edges, so the whole round button shows.
      const float inset = S(16);
      pNewButton->SetVisible(true);
      pNewButton->SetSize(side, side);
      pNewButton->SetPosition(W - side - inset, H - side - inset);
      pNewButton->SetIconLimit(side / 2.5f, side / 2.5f);
    } else {
      pNewButton->SetVisible(false);
    }
  }

  // 7. The items' text heights and visibility, when items or heights may
  // have changed since the last pass (an item added, a height set): a list
  // of thousands is not walked in every frame.
  RGUIControl* container = GetItemContainer();
  const bool itemsDue = bNeedsRebuild || container != pItemsSeenIn ||
                        container->GetChildCount() != iItemsSeen ||
                        fTitleTextHeight != fTitleHeightSeen || fInfoTextHeight != fInfoHeightSeen;
  if (itemsDue) {
    for (int n = 0; n < container->GetChildCount(); ++n) {
      if (RGUIDetailListItem* item = AsItem(container->GetChild(n))) {
        item->SetTextHeightOverrides(fTitleTextHeight, fInfoTextHeight);
      }
    }
  }
  RGUIPanel::Update();
  if (pToolBar != nullptr && IsControlAlive(pToolBar) && pToolBar->IsPanelOrToolBar()) {
    static_cast<RGUIPanel*>(pToolBar)->ScrollToBottomRight();
  }
  if (itemsDue) {
    for (int n = 0; n < container->GetChildCount(); ++n) {
      RGUIControl* item = container->GetChild(n);
      if (item != nullptr && !item->bVisible) item->SetVisible(true);
    }
    pItemsSeenIn = container;
    iItemsSeen = container->GetChildCount();
    fTitleHeightSeen = fTitleTextHeight;
    fInfoHeightSeen = fInfoTextHeight;
  }
  fLastWidth = W;
  fLastHeight = H;
}

// ---------------------------------------------------------------------------
// Drawing and export.

void RGUIDetailList::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  DrawBackground(rect, scale);
  RRectF own = ControlRectIn(*this, incoming, scale);
  const uint64_t pass = RGUIDetailListItem::NextDrawPass();
  // A type left undecided (a list read from a file without one) shows the
  // container that holds its items, rather than none.
  if (GetCurrentLayout() == kListLayout) {
    pListView->Draw(own, scale);
  } else {
    pBlockContainer->Draw(own, scale);
  }
  if (pToolBar != nullptr && IsControlAlive(pToolBar)) pToolBar->Draw(own, scale);
  if (bShowNewButton) pNewButton->Draw(own, scale);
  rect = incoming;
  KeepPicturesNearView(pass);
}

void RGUIDetailList::KeepPicturesNearView(uint64_t pass) {
  const int count = GetItemCount();
  int first = -1;
  int last = -1;
  for (int i = 0; i < count; ++i) {
    const RGUIDetailListItem* item = GetItem(i);
    if (item == nullptr || item->GetLastDrawPass() != pass) continue;
    if (first < 0) first = i;
    last = i;
  }
  // Nothing drawn (hidden, scrolled past everything): nothing to go by.
  if (first < 0) return;
  const int margin = std::max(kPictureMargin, 2 * (last - first + 1));
  for (int i = 0; i < count; ++i) {
    if (i >= first - margin && i <= last + margin) continue;
    if (RGUIDetailListItem* item = GetItem(i)) item->ReleaseImage();
  }
  // Items beside the drawn ones load ahead of need, nearest first and a
  // few per draw: each load is a job of its own, and a burst of them (a
  // list whose pictures all changed) would make one long frame. Drawn
  // items load theirs as they draw.
  int started = 0;
  for (int d = 1; d <= margin && started < kPicturesAheadPerDraw; ++d) {
    for (int i : {last + d, first - d}) {
      if (i < 0 || i >= count || started >= kPicturesAheadPerDraw) continue;
      RGUIDetailListItem* item = GetItem(i);
      if (item != nullptr && item->IsImageReleased() && item->RestoreImage()) ++started;
    }
  }
}

void RGUIDetailList::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  const RRectF incoming = rect;
  RRectF own = ControlRectIn(*this, incoming, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
    dropShadow->sprite->ExportSvg(own, scale, tag);
  }
  if (pBackShape && bShowBackground) pBackShape->ExportSvg(own, scale, tag);
  if (GetCurrentLayout() == kListLayout) {
    pListView->ExportSvg(own, scale, tag);
  } else {
    pBlockContainer->ExportSvg(own, scale, tag);
  }
  if (pToolBar != nullptr && IsControlAlive(pToolBar)) pToolBar->ExportSvg(own, scale, tag);
  rect = incoming;
}

void RGUIDetailList::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                               RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  const RRectF incoming = rect;
  RRectF own = ControlRectIn(*this, incoming, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
    dropShadow->sprite->ExportPdf(own, scale, pdfDocument, doc, page);
  }
  if (pBackShape && bShowBackground) pBackShape->ExportPdf(own, scale, pdfDocument, doc, page);
  if (GetCurrentLayout() == kListLayout) {
    pListView->ExportPdf(own, scale, pdfDocument, doc, page);
  } else {
    pBlockContainer->ExportPdf(own, scale, pdfDocument, doc, page);
  }
  if (pToolBar != nullptr && IsControlAlive(pToolBar)) {
    pToolBar->ExportPdf(own, scale, pdfDocument, doc, page);
  }
  rect = incoming;
}
