// RGUITreeView: rebuilding the rows, the items of map and folder rows,
// their texts and colours, the row lookup and the layout.
#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUITreeView.h"
#include "gui/content/RTreeViewMapSource.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "render/RTextLayoutMeasure.h"

namespace {

// Builds the outline as a flat list of rows of equal height, from the expanded nodes of a map or
// from a folder tree, and gives rows the child controls that show them. In map mode a row has an
// item only near the view; items that fall out of range wait in spareItems for another row. In
// folder mode each row has its item, found again by path. After items are placed, the children
// must be put in row order before the visible range is worked out; Rebuild does so, and Update
// after scrolling.
constexpr float kRow = 35.0f;
// SizeItem adds 10 to this, which gives kRow: items fill their rows without gaps as long as the
// two stay in step.
constexpr float kTextHeight = 25.0f;
constexpr float kIndent = 20.0f;
constexpr float kButtonSide = 45.0f;

// The outline's readable form of a node colour: dark ones grey, middle
// ones lightened, light ones as they are.
RColorRGBA OutlineColour(const RColorRGBA& c) {
  // Decides by the sum of the channels: 120 gives the opaque grey, 180 is lightened by 0.5, 360 by
  // 0.3, and from 385 on the colour stays.
  const int s = int(c.r) + int(c.g) + int(c.b);
  if (s < 128) return RColorRGBA(170, 170, 170, 255);
  if (s <= 255) return c.Lighten(0.5f);
  if (s <= 384) return c.Lighten(0.3f);
  return c;
}

}  // namespace

float RGUITreeView::RowHeight() const { return DpiScaleY(kRow); }

bool RGUITreeView::IsItem(const RGUIControl* control) const {
  return control && control->parent == this && control->ctControlType == 36 &&
         IsControlAlive(control, 36) && HasChild(control);
}

bool RGUITreeView::IsLiveItem(const RGUITextWithIcon* item) const { return IsItem(item); }

RGUIControl* RGUITreeView::LiveNodeOf(const RGUITextWithIcon* item) const {
  if (!pSource || !IsLiveItem(item)) return nullptr;
  auto it = itemToNode.find(const_cast<RGUITextWithIcon*>(item));
  if (it == itemToNode.end() || !pSource->IsNodeAlive(it->second)) return nullptr;
  return it->second;
}

// A listed node far from the view has no item, so null does not mean that the node is missing from
// the rows.
RGUITextWithIcon* RGUITreeView::GetItemOfNode(const RGUIControl* node) const {
  auto it = nodeToItem.find(node);
  return it == nodeToItem.end() ? nullptr : it->second;
}

RGUIControl* RGUITreeView::GetNodeOfItem(const RGUITextWithIcon* item) const {
  auto it = itemToNode.find(const_cast<RGUITextWithIcon*>(item));
  return it == itemToNode.end() ? nullptr : it->second;
}

RGUITextWithIcon* RGUITreeView::GetItemOfPath(const std::u16string& path) const {
  auto it = pathToItem.find(path);
  return it == pathToItem.end() ? nullptr : it->second;
}

std::u16string RGUITreeView::GetFolderPathOfItem(const RGUITextWithIcon* item) const {
  if (item == nullptr) return std::u16string();
  auto it = folderItems.find(const_cast<RGUITextWithIcon*>(item));
  return it == folderItems.end() ? std::u16string() : it->second.path;
}

RGUIControl* RGUITreeView::GetRowNode(int row) const {
  return row >= 0 && row < GetRowCount() ? rows[row].node : nullptr;
}

RGUITextWithIcon* RGUITreeView::GetRowItem(int row) const {
  return row >= 0 && row < GetRowCount() ? rows[row].item : nullptr;
}

RGUITextWithIcon* RGUITreeView::NewItem() {
  auto* item = new RGUITextWithIcon(kItemPress, kItemMove, kItemRelease, kItemLongPress,
                                    kIconPress, kIconRelease, this, bUseDPI);
  item->SetTextColor(cItemTextColor);
  AddChild(item);
  return item;
}

// ---- Rebuild ----

void RGUITreeView::Rebuild() {
  // Clearing the rows does not lose the items: they are found again through nodeToItem or
  // pathToItem. The widest edge starts at 0 so that the outline can become narrower again. The
  // visible range comes last, since it needs sorted children.
  ++iRebuildCount;
  rows.clear();
  fMaxRowRight = 0;
  if (IsMapMode())
    RebuildMapRows();
  else
    RebuildFolderRows();
  OrderChildrenByRows();
  UpdateContentBounds(true);
  ComputeVisibleRange();
}

void RGUITreeView::OrderChildrenByRows() {
  // Items reused by node or path keep their place among the children; the
  // visible range (and with it input and drawing) needs them in row order,
  // the items without a row after them.
  std::vector<RGUIControl*> order;
  order.reserve(GetChildCount());
  std::set<RGUIControl*> listed;
  for (const Row& row : rows) {
    if (row.item && HasChild(row.item) && listed.insert(row.item).second) order.push_back(row.item);
  }
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child && !listed.count(child)) order.push_back(child);
  }
  for (int i = 0; i < static_cast<int>(order.size()) && i < GetChildCount(); ++i) {
    if (GetChild(i) != order[i]) MoveChild(order[i], i);
  }
}

void RGUITreeView::RebuildMapRows() {
  if (!pSource) return;
  // The listing's buffer is kept while the view is open: a rebuild
  // allocates nothing for it.
  std::vector<RTreeViewListedNode>& listed = listedNodes;
  pSource->ListExpandedNodes(listed);
  const float step = RowHeight();
  const float indent = DpiScaleY(kIndent);
  const float leastWidth = DpiScaleX(50);
  rows.resize(listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    Row& row = rows[i];
    row.node = listed[i].node;
    // Row 3 at depth 2 stands at x 40, y 105 before DPI scaling.
    row.x = listed[i].depth * indent;
    row.y = static_cast<float>(i) * step;
    // Rows without an item count with this least width; FillNodeItem raises the edge once the real
    // width is known.
    fMaxRowRight = std::max(fMaxRowRight, row.x + leastWidth);
  }
  // A new listing: every row's item is decided again.
  iPlacedFirst = iPlacedLast = -1;
  int first = 0;
  int last = -1;
  RowsNearView(first, last);
  PlaceMapItems(first, last);
}

// The range is the view's page with about a page before and after it. With a height of 350 and a
// step of 35, pageRows is 11; scrolled to 700, the top row is 20 and the range is 9 to 42, cut at
// the list's ends.
void RGUITreeView::RowsNearView(int& first, int& last) const {
  const int n = GetRowCount();
  if (n == 0) {
    first = 0;
    last = -1;
    return;
  }
  const float step = RowHeight();
  const float top = std::max(0.0f, GetVerticalScrollPosition());
  const float page = std::max(iHeight, step);
  // A page of rows either side, so that a scroll seldom needs new items.
  const int pageRows = static_cast<int>(std::ceil(page / step)) + 1;
  const int topRow = static_cast<int>(std::floor(top / step));
  first = std::clamp(topRow - pageRows, 0, n - 1);
  last = std::clamp(topRow + 2 * pageRows, 0, n - 1);
}

// Works in three passes: rows in range take back the item of their node, the other live items go
// spare, then rows still without one draw on the spares. Freeing comes before filling, so that a
// new item is created only when no live spare is left.
void RGUITreeView::PlaceMapItems(int firstRow, int lastRow) {
  // Items by node: the rows in range keep theirs, the others go spare.
  std::map<const RGUIControl*, RGUITextWithIcon*> previous;
  previous.swap(nodeToItem);
  std::map<RGUITextWithIcon*, RGUIControl*> previousText;
  previousText.swap(itemToTextControl);
  itemToNode.clear();
  for (Row& row : rows) row.item = nullptr;
  std::vector<std::pair<int, RGUITextWithIcon*>> kept;
  for (int r = firstRow; r <= lastRow && r < GetRowCount(); ++r) {
    auto it = previous.find(rows[r].node);
    if (it == previous.end() || !IsLiveItem(it->second)) continue;
    kept.emplace_back(r, it->second);
    previous.erase(it);
  }
  for (auto& [node, item] : previous) {
    if (!IsLiveItem(item)) continue;
    item->SetVisible(false);
    item->SetHighlighted(false);
    // The item may next show another node, so the selection cannot stay on it.
    if (item == pSelectedItem) pSelectedItem = nullptr;
    spareItems.push_back(item);
  }
  for (auto& [r, item] : kept) {
    rows[r].item = item;
    nodeToItem[rows[r].node] = item;
    itemToNode[item] = rows[r].node;
    if (auto t = previousText.find(item); t != previousText.end())
      itemToTextControl[item] = t->second;
  }
  for (int r = firstRow; r <= lastRow && r < GetRowCount(); ++r) {
    Row& row = rows[r];
    bool isNew = false;
    if (!row.item) {
      while (!spareItems.empty() && !IsLiveItem(spareItems.back())) spareItems.pop_back();
      if (!spareItems.empty()) {
        row.item = spareItems.back();
        spareItems.pop_back();
      } else {
        row.item = NewItem();
      }
      // Holds for reused spares as well: FillNodeItem then sets them straight at their row instead
      // of sliding them over from the place of another node.
      isNew = true;
      nodeToItem[row.node] = row.item;
      itemToNode[row.item] = row.node;
    }
    FillNodeItem(row.item, row.node, row, isNew);
  }
  iPlacedFirst = firstRow;
  iPlacedLast = lastRow;
}

// Expects a live item and a node from the current listing. Text, icon, colours and size are set
// anew because the item may have shown another node before; the icon shape is made once and kept.
void RGUITreeView::FillNodeItem(RGUITextWithIcon* item, RGUIControl* node, const Row& row,
                                bool isNew) {
  if (!item->GetIconShape()) {
    item->SetIconShape(0, RColorRGBA(), RColorRGBA(), RColorRGBA(100, 100, 100, 255),
                       RColorRGBA(130, 235, 235, 255), true, 2, 10, 0, 1);
    item->GetIconShape()->bGlowSelection = true;
    item->GetIconShape()->uGlowSpeed = 7;
  }
  ApplyNodeColors(item, node);
  item->SetTextColor(cItemTextColor);
  RGUIShape* shape = item->GetIconShape();
  if (pSource->GetSubNodeCount(node) > 0) {
    const bool expanded = pSource->IsExpanded(node);
    item->SetIconWithPosition(expanded ? sExpandedIcon : sCollapsedIcon, 1);
    shape->bSelected = !expanded;
    item->SetFixedIconSize(DpiScaleY(kTextHeight), DpiScaleY(kTextHeight));
  } else {
    item->SetIconWithPosition(u"", 1);
    shape->bSelected = false;
    item->SetFixedIconSize(DpiScaleX(12), DpiScaleX(12));
  }
  item->SetTextHeight(DpiScaleY(kTextHeight));
  item->SetVisible(true);
  itemToTextControl.erase(item);

  // The title; without one that has text, the first content with text;
  // an empty title is still the title (shown as "...").
  RGUIControl* const title = pSource->GetTitleControl(node);
  RGUIControl* source = title;
  if (!title || !title->HasText()) {
    for (RGUIControl* content : pSource->GetContents(node)) {
      if (content && content->HasText()) {
        source = content;
        break;
      }
    }
  }
  if (source) {
    SetItemTextFrom(source, item);
    itemToTextControl[item] = source;
  } else {
    item->SetText(u"");
    SizeItem(item, DpiScaleX(50), DpiScaleX(1500));
  }

  // A row without an icon is set further in: at depth 2, unscaled, x is 40 + 10 = 50 with an icon
  // and 40 + 40 = 80 without.
  const float x = row.x + (item->HasIcon() ? DpiScaleX(10) : 2 * DpiScaleY(kIndent));
  // New and reused items, and kept ones without a target, go straight to their row; a kept item
  // that has a target slides to its new place.
  if (isNew || !IsTargetSet(item->GetTargetX()))
    item->SetPosition(x, row.y);
  if (!isNew && (item->iRelativeX != x || item->iRelativeY != row.y))
    item->AnimateToPosition(x, row.y);
  fMaxRowRight = std::max(fMaxRowRight, x + item->iWidth);
}

// Call it after text and icon are set, since the width comes from the content. Content 20 wide
// with limits 50 to 300 gives 50.
void RGUITreeView::SizeItem(RGUITextWithIcon* item, float minWidth, float maxWidth) {
  item->SetSize(std::clamp(item->GetContentWidth(), minWidth, maxWidth),
                DpiScaleY(kTextHeight + 10));
}

// Cuts the text to what fits in about two thirds of the view's width, so the result depends on
// iWidth at the time the item is filled.
void RGUITreeView::SetItemTextFrom(RGUIControl* textControl, RGUITextWithIcon* item) {
  if (!textControl || !item) return;
  item->SetTextHeight(DpiScaleY(kTextHeight));
  const char16_t* raw = textControl->GetText();
  const std::u16string text = raw ? raw : u"";
  RSpriteTextFormat format = textControl->GetTextFormat();
  const uint32_t length = static_cast<uint32_t>(std::max<size_t>(1, text.size()));
  format.SetTextHeight(DpiScaleY(kTextHeight), 0, length);
  const int n = text.empty() ? 0 : CountCharsThatFit(text, format, 0.66f * iWidth);
  std::u16string shown;
  // One character too many is let through, as "..." would only take its place: 12 characters with
  // 11 fitting are shown whole, with 10 fitting the first 10 and "..." appear. An empty text gives
  // just "...".
  if (!text.empty() && n >= static_cast<int>(text.size()) - 1)
    shown = text;
  else
    shown = text.substr(0, std::max(0, n)) + u"...";
  if (shown != (item->GetText() ? item->GetText() : u"")) item->SetText(shown.c_str());
  SizeItem(item, DpiScaleX(50), DpiScaleX(1500));
}

void RGUITreeView::ApplyNodeColors(RGUITextWithIcon* item, const RGUIControl* node) {
  RGUIShape* shape = item ? item->GetIconShape() : nullptr;
  if (!shape || !pSource || !pSource->IsNodeAlive(node)) return;
  shape->SetBackColor(OutlineColour(pSource->GetNodeBackgroundColor(node)));
  shape->SetFrameColor(OutlineColour(pSource->GetNodeFrameColor(node)));
  item->Invalidate();
}

void RGUITreeView::UpdateItemColors() {
  for (auto& [node, item] : nodeToItem) {
    if (IsLiveItem(item)) ApplyNodeColors(item, node);
  }
}

void RGUITreeView::UpdateItemColor(RGUIControl* node) {
  RGUITextWithIcon* item = GetItemOfNode(node);
  if (IsLiveItem(item)) ApplyNodeColors(item, node);
}

// For a folder, its own entry is opened, not those above it. The rows follow at the next rebuild
// in Tick.
void RGUITreeView::ExpandToItem(RGUITextWithIcon* item) {
  if (auto f = folderItems.find(item); f != folderItems.end()) {
    f->second.expanded = true;
  } else if (RGUIControl* node = LiveNodeOf(item)) {
    pSource->Expand(node);
  }
  bRebuildRequested = true;
}

// For a map row, null can also mean that the parent's row lies outside the placed range.
RGUITextWithIcon* RGUITreeView::GetParentItem(RGUITextWithIcon* item) const {
  if (auto f = folderItems.find(item); f != folderItems.end()) return f->second.parentItem;
  RGUIControl* node = LiveNodeOf(item);
  if (!node) return nullptr;
  return GetItemOfNode(pSource->GetParentNode(node));
}

// ---- Folder rows ----

void RGUITreeView::RebuildFolderRows() {
  // The items are hidden first and AddFolderItem shows the listed ones again. The others stay as
  // hidden children with their state, so a folder that returns is expanded or collapsed as it was
  // left.
  for (int i = 0; i < GetChildCount(); ++i) {
    if (IsItem(GetChild(i))) GetChild(i)->SetVisible(false);
  }
  if (bListingOff || sRootPath.empty() || !RFile::IsFolder(sRootPath)) return;
  AddFolderItem(sRootPath, true, 0, 0, nullptr);
  if (RGUITextWithIcon* root = GetItemOfPath(sRootPath)) {
    root->SetText(sRootTitle.c_str());
    SizeItem(root, DpiScaleX(50), DpiScaleX(300));
  }
}

// Goes through the tree depth first with a stack of its own instead of recursion, so deep folders
// do not use up the call stack. y is the place of the first row, and rows must be empty at the
// start for it to hold.
void RGUITreeView::AddFolderItem(const std::u16string& path, bool expandable, float x, float y,
                                 RGUITextWithIcon* parentItem) {
  struct Entry {
    std::u16string path;
    bool expandable;
    float x;
    RGUITextWithIcon* parent;
  };
  std::vector<Entry> stack{{path, expandable, x, parentItem}};
  const float step = RowHeight();
  const float firstY = y;
  while (!stack.empty()) {
    Entry e = std::move(stack.back());
    stack.pop_back();
    RGUITextWithIcon* item = GetItemOfPath(e.path);
    if (!IsLiveItem(item)) {
      item = NewItem();
      pathToItem[e.path] = item;
    }
    FolderState& state = folderItems[item];
    state.path = e.path;
    state.parentItem = e.parent;
    std::vector<std::u16string> entries;
    std::vector<bool> isFolder;
    // Collapsed folders are read too: their icon depends on whether they hold anything.
    if (e.expandable) {
      RFile::ListFolder(e.path, entries, false, true, bIncludeFiles, nullptr, &isFolder);
      // Listed in name order, whatever order the file system gives.
      std::vector<size_t> order(entries.size());
      // Indices are sorted instead of names, so that each isFolder flag stays with its name. The
      // comparison is by code units: "B" comes before "a".
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [&](size_t a, size_t b) { return entries[a] < entries[b]; });
      std::vector<std::u16string> sorted;
      std::vector<bool> sortedFolder;
      for (size_t i : order) {
        sorted.push_back(entries[i]);
        sortedFolder.push_back(i < isFolder.size() ? bool(isFolder[i]) : true);
      }
      entries.swap(sorted);
      isFolder.swap(sortedFolder);
    }
    state.expandable = e.expandable;
    state.subFolderCount = static_cast<int>(entries.size());
    const std::u16string& upTo = sOpenUpToPath;
    // The added slash keeps siblings apart: for /docs/work/x, the folder /docs/work is on the way
    // and /docs/wo is not.
    const bool onTheWay =
        !upTo.empty() && (upTo == e.path || RStringUtils::StartsWith(upTo, e.path + u"/"));
    // The expanded entry is made once: the folders on the way to the
    // open-up-to folder, and the root, start expanded.
    if (!state.expandedKnown) {
      state.expanded = onTheWay || e.path == sRootPath;
      state.expandedKnown = true;
    }
    const bool withChildren = state.expandable && state.subFolderCount > 0;
    item->SetIconWithPosition(
        withChildren ? (state.expanded ? sExpandedIcon : sCollapsedIcon) : sLeafIcon, 1);
    item->SetFixedIconSize(DpiScaleY(kTextHeight) + DpiScaleX(10),
                           DpiScaleY(kTextHeight) + DpiScaleX(10));
    item->SetVisible(true);
    item->SetTextColor(cItemTextColor);
    const std::u16string name = RFile::GetFileNameWithExtension(e.path);
    item->SetText(name.c_str());
    item->SetTextHeight(DpiScaleY(kTextHeight));
    SizeItem(item, DpiScaleX(50), DpiScaleX(300));
    const float rowY = firstY + static_cast<float>(rows.size()) * step;
    const float itemX = e.x + (item->HasIcon() ? DpiScaleX(10) : 2 * DpiScaleY(kIndent));
    item->SetPosition(itemX, rowY);
    Row row;
    row.item = item;
    row.x = e.x;
    row.y = rowY;
    rows.push_back(row);
    if (state.expanded && withChildren) {
      // Pushed from last to first, so the first name is popped first and its whole branch is
      // listed before the next name.
      for (size_t i = entries.size(); i-- > 0;)
        stack.push_back({entries[i], bool(isFolder[i]), e.x + DpiScaleY(kIndent), item});
    }
  }
}

// ---- Row lookup and layout ----

int RGUITreeView::FindItemIndexByRow(int row, bool upward, int* steps) const {
  // Walks from row to the nearest one with an item and returns that item's child index; steps
  // receives the number of rows passed. With items on rows 3 to 6 of 10, row 1 downward finds row
  // 3 after 2 steps, and row 8 upward finds row 6 after 2. Going up without success gives child 0,
  // or -1 if there are no children.
  const int n = GetRowCount();
  int moved = 0;
  int found = -1;
  if (n > 0) {
    int r = std::max(0, row);
    while (true) {
      if (r < n && rows[r].item) {
        found = GetChildIndex(rows[r].item);
        break;
      }
      if (upward) {
        if (r == 0) {
          found = GetChildCount() > 0 ? 0 : -1;
          break;
        }
        --r;
      } else {
        if (r >= n - 1) {
          // Past the end: the last row that has an item.
          for (int k = n - 1; k >= 0; --k) {
            if (rows[k].item) {
              found = GetChildIndex(rows[k].item);
              break;
            }
          }
          break;
        }
        ++r;
      }
      ++moved;
    }
  }
  if (steps) *steps = moved;
  return found;
}

// Relies on the children being in row order. For a height of 350, a step of 35 and a scroll of 70,
// rows 2 to 13 are looked up, and one more child on each side is added where there is one.
void RGUITreeView::ComputeVisibleRange() {
  const int count = GetChildCount();
  if (rows.empty() || count == 0) {
    SetVisibleRange(-1, -1);
    return;
  }
  const float step = RowHeight();
  const int firstRow = static_cast<int>(std::floor(std::max(0.0f, GetVerticalScrollPosition()) / step));
  int stepped = 0;
  int first = FindItemIndexByRow(firstRow, true, &stepped);
  if (first > 0) --first;
  const int lastRow = firstRow + static_cast<int>(std::floor(iHeight / step)) + 1 + stepped;
  int last = lastRow > GetRowCount() - 1 ? FindItemIndexByRow(GetRowCount() - 1, false, nullptr)
                                         : FindItemIndexByRow(lastRow, false, nullptr);
  if (last >= 0 && last < count - 1) ++last;
  SetVisibleRange(first, last);
}

// The bounds must not depend on which rows have items just now: 1000 rows of 35 give a height of
// 35000 although few are placed. Folder mode returns false; each row has an item there.
bool RGUITreeView::GetCustomContentBounds(RPointF& minOut, RPointF& maxOut) {
  if (!IsMapMode() || rows.empty()) return false;
  // Every listed row counts, with or without an item.
  minOut = {0, 0};
  maxOut = {fMaxRowRight, static_cast<float>(rows.size()) * RowHeight()};
  return true;
}

void RGUITreeView::Update() {
  if (!bVisible) return;
  const float side = DpiScaleX(kButtonSide);
  // Leaves room for the vertical bar: width 300, side 45 and a bar of 10 give x 245. Below, y
  // grows only by the buttons that are shown, so the column has no gaps.
  const float x = iWidth - (side + (CanScrollVertically() ? GetVerticalBarThickness() : 0));
  float y = 0;
  pCloseButton->SetVisible(bShowCloseButton);
  if (bShowCloseButton) {
    pCloseButton->SetPosition(x, y);
    y += side;
  }
  const bool undoShown = IsEditable() && bToolBarLabels;
  pUndoButton->SetVisible(undoShown);
  pRedoButton->SetVisible(undoShown);
  if (undoShown) {
    pUndoButton->SetPosition(x, y);
    pRedoButton->SetPosition(x, y + side);
    y += 2 * side;
  }
  pSearchButton->SetPosition(x, y);
  for (RGUIButton* b : {pCloseButton, pUndoButton, pRedoButton, pSearchButton}) b->Update();

  if (IsEditorAlive()) {
    const RColorRGBA text = pSource->GetThemeColor(1);
    if (!(text == cItemTextColor)) SetTextColor(text);
    const RColorRGBA back = pSource->GetThemeColor(0);
    if (!(back == RColorRGBA(0, 0, 0, 0)) && !(back == GetBackgroundColor()))
      SetBackgroundColor(back);
  }
  RGUIPanel::Update();
  if (IsMapMode() && !rows.empty()) {
    int first = 0;
    int last = -1;
    RowsNearView(first, last);
    // Scrolled towards rows without items: they get theirs now.
    const int step = std::max(1, (last - first) / 4);
    // Places again when the wanted range passes either end of the placed one. The last test covers
    // a range that has only shrunk from above: with 33 rows between first and last, step is 8, and
    // first must have moved on by more than 16 rows.
    if (first < iPlacedFirst - 0 || last > iPlacedLast ||
        (iPlacedFirst >= 0 && first > iPlacedFirst + 2 * step)) {
      PlaceMapItems(first, last);
      OrderChildrenByRows();
      UpdateContentBounds(true);
    }
  }
  PlaceItemButtons();
  for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) b->Update();
  ComputeVisibleRange();
  UpdateContentBounds(false);
  fLastWidth = iWidth;
  fLastHeight = iHeight;
}

// Lines the shown buttons up to the right of the selected item, each a square of its height, and
// then shifts all by the same amount to bring them into view. Buttons from 250 to 355 with the
// visible edge at 340 move by -15.
void RGUITreeView::PlaceItemButtons() {
  if (IsEditable() && IsLiveItem(pSelectedItem)) {
    const RGUITextWithIcon* item = pSelectedItem;
    const float h = item->iHeight;
    float x = item->iRelativeX + item->iWidth;
    const float y = item->iRelativeY;
    RGUIButton* firstShown = nullptr;
    RGUIButton* lastShown = nullptr;
    for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) {
      if (!b->bVisible) continue;
      b->SetSize(h, h);
      b->SetPosition(x, y);
      x += h;
      if (!firstShown) firstShown = b;
      lastShown = b;
    }
    if (!lastShown) return;
    const RRectF visible = GetVisibleRect();
    float dx = 0;
    float dy = 0;
    const float right = lastShown->iRelativeX + lastShown->iWidth;
    if (right > visible.right)
      dx = visible.right - right;
    else if (firstShown->iRelativeX < visible.left)
      dx = visible.left - firstShown->iRelativeX;
    if (y + h > visible.bottom)
      dy = visible.bottom - (y + h);
    else if (y < visible.top)
      dy = visible.top - y;
    if (dx != 0 || dy != 0) {
      for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton})
        b->SetPosition(b->iRelativeX + dx, b->iRelativeY + dy);
    }
    return;
  }
  // Without a live selected item, or when the view is not editable, the buttons go to the origin;
  // pAddButton keeps its size, the other two shrink to nothing.
  for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) {
    if (!b) continue;
    b->SetPosition(0, 0);
    if (b != pAddButton) b->SetSize(0, 0);
  }
}
