/*
 * Shows one set of items either as rows in a list view or as tiles in a scrolling panel, and turns
 * clicks on them into commands for a receiver. Both containers exist from construction on and
 * GetItemContainer picks the one in use, so item code must ask it rather than assume one. Items,
 * the list view and the new button send their commands to the list itself; OnCommand resolves the
 * item concerned and passes on the caller's own id through Post. Display options are kept on the
 * list, copied into an item when it is added and pushed again when they change. SetLayoutType
 * moves the same item objects between the containers, so item pointers outlive a change of layout.
 */
#include "gui/content/RGUIDetailList.h"

#include "gui/content/RGUIDetailBlockPanel.h"

#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RWeb.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"

namespace {

constexpr RColorRGBA kGrey{100, 100, 100, 255};
constexpr RColorRGBA kWhite{255, 255, 255, 255};
// Unscaled height; both menus run it through DpiScaleY when the list uses DPI.
constexpr float kMenuTextHeight = 20;

// Null is tested first, so callers can pass a sender straight from a command.
bool Alive(const RGUIControl* control) {
  return control != nullptr && IsControlAlive(control);
}

// Gives null for null and for a container child of another type, so the loops below can walk the
// children and skip what is no item. It reads the control's type, so the pointer must be null or
// still valid; use IsLiveItem first where that is in doubt.
RGUIDetailListItem* AsItem(RGUIControl* control) {
  if (control == nullptr || control->ctControlType != RGUIDetailListItem::kType) return nullptr;
  return static_cast<RGUIDetailListItem*>(control);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIDetailList::RGUIDetailList(int activatedId, int checkId, int subMenuId, int newId,
                               int spare1Id, int spare2Id, RInput* receiver,
                               const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                               const std::u16string& newButtonIcon,
                               const std::u16string& itemSubMenuIcon, bool useRadioButtons,
                               bool bUseDPI)
    : RGUIPanel(bUseDPI) {
  Construct(activatedId, checkId, subMenuId, newId, spare1Id, spare2Id, receiver,
            defaultSubMenuItems, newButtonIcon, itemSubMenuIcon, useRadioButtons);
}

RGUIDetailList::RGUIDetailList(int activatedId, int checkId, int subMenuId, int newId,
                               RInput* receiver,
                               const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                               const std::u16string& newButtonIcon,
                               const std::u16string& itemSubMenuIcon, bool useRadioButtons,
                               bool bUseDPI)
    : RGUIPanel(bUseDPI) {
  Construct(activatedId, checkId, subMenuId, newId, 0, 0, receiver, defaultSubMenuItems,
            newButtonIcon, itemSubMenuIcon, useRadioButtons);
}

RGUIDetailList::RGUIDetailList(bool bUseDPI) : RGUIPanel(bUseDPI) {
  // With ids 0 and no receiver Post drops each message, and the empty icon keeps the new button
  // hidden. Such a list becomes useful once ids and a receiver are set.
  Construct(0, 0, 0, 0, 0, 0, nullptr, nullptr, u"", kDefaultSubMenuIcon, false);
}

RGUIDetailList::~RGUIDetailList() {
  // The HasChild test keeps a tool bar that has already been taken out of the list from being
  // deleted here.
  if (pToolBar != nullptr && HasChild(pToolBar)) DeleteChild(pToolBar);
  pToolBar = nullptr;
}

// Shared by the three constructors. The ids and flags are stored first, then the children are
// built, and the new button's icon is set last because the button does not exist before
// BuildParts.
void RGUIDetailList::Construct(int activatedId, int checkId, int subMenuId, int newId,
                               int spare1Id, int spare2Id, RInput* receiver,
                               const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                               const std::u16string& newButtonIcon,
                               const std::u16string& itemSubMenuIcon, bool useRadioButtons) {
  ctControlType = kType;
  iActivatedId = activatedId;
  iCheckId = checkId;
  iSubMenuId = subMenuId;
  iNewId = newId;
  iSpare1Id = spare1Id;
  iSpare2Id = spare2Id;
  pReceiver = receiver;
  // A copy is kept, so the caller's vector need not outlive the constructor. Null leaves the
  // default menu empty.
  if (defaultSubMenuItems != nullptr) vDefaultSubMenuItems = *defaultSubMenuItems;
  sItemSubMenuIcon = itemSubMenuIcon;
  bUseRadioButtons = useRadioButtons;
  // Black holds only until BuildParts reaches ApplySkin, which puts the skin's menu colour here
  // unless it returns early for a list loaded from XML.
  cItemBackgroundColor = {0, 0, 0, 255};
  BuildParts();
  // BuildParts gives the button a standard icon and hides it. An empty name clears that icon,
  // which also keeps SetVisible(true) from showing the button later; any other name leaves it
  // hidden until that call.
  if (newButtonIcon.empty()) {
    pNewButton->SetIcon(u"");
    pNewButton->SetVisible(false);
  } else {
    pNewButton->SetIcon(newButtonIcon);
  }
}

// Sets the defaults and creates the three fixed children. The layout type must be set before any
// call that reaches GetItemContainer, such as InvalidateAll, and ApplySkin must come last because
// it colours all three children.
void RGUIDetailList::BuildParts() {
  bRoundCorners = false;
  bLongPressEnabled = false;
  layoutType = kListLayout;
  bFixedLayoutType = false;
  bShowCheckBoxes = true;
  bShowCheckBoxesOnTop = false;
  bShowImages = true;
  bShowTitles = true;
  bShowInfo = true;
  bShowSubMenus = true;
  bShowNewButton = true;
  bEnableHyperLinks = true;
  fHeightPerItem = 0;
  fToolBarTitleHeight = 0;
  fTitleTextHeight = 0;
  fInfoTextHeight = 0;
  pToolBar = nullptr;

  // The list view reports an activated row to this list, not to the outside receiver;
  // HandleItemActivated then works out which item was meant.
  pListView = new RGUIListView(kItemActivatedCommand, 0, 0, this, bUseDPI);
  pListView->iLongPressCommand = 0;
  pListView->SetShowDividers(true);
  pListView->SetCurrentResource(u"");
  pListView->bLongPressEnabled = false;
  // Rows lay themselves out on request: an idle list of thousands costs
  // its frame nothing.
  pListView->SetTicksOnRequest(true);
  AddChild(pListView);

  pBlockContainer = new RGUIDetailBlockPanel(true);
  pBlockContainer->SetAllowHorizontalScroll(false);
  pBlockContainer->bLongPressEnabled = false;
  AddChild(pBlockContainer);

  pNewButton = new RGUIButton(kNewButtonCommand, this, nullptr, bUseDPI);
  pNewButton->SetText(u"");
  pNewButton->SetIcon(kNewButtonIcon);
  pNewButton->SetCurrentResource(u"GUI/Buttons/Round");
  pNewButton->SetVisible(false);
  AddChild(pNewButton);

  // Scrolling is left to the two containers; the list around them stays put and draws no
  // background of its own.
  SetAllowScroll(false);
  SetShowBackground(false);
  ApplySkin();
}

RGUIControl* RGUIDetailList::Create(bool bUseDPI) { return new RGUIDetailList(bUseDPI); }

// Both controls must be detail lists, as the casts are not checked.
void RGUIDetailList::CopyDetailList(RGUIControl& target, const RGUIControl& source) {
  auto& list = static_cast<RGUIDetailList&>(target);
  const auto& from = static_cast<const RGUIDetailList&>(source);
  // A clone is a whole list: without its items a copied list content would
  // come out empty.
  list.CopyProperties(from);
  list.CopyItemsFrom(from);
}

// ---------------------------------------------------------------------------
// Items.

RGUIControl* RGUIDetailList::GetItemContainer() const {
  // For a layout type that is neither list nor block the answer follows the contents: the tile
  // panel if it has at least one child, otherwise the list view. With an unknown type and 0 tiles,
  // AddItem therefore adds a row.
  if (layoutType == kListLayout) return pListView;
  if (layoutType == kBlockLayout) return pBlockContainer;
  return pBlockContainer->GetChildCount() > 0 ? static_cast<RGUIControl*>(pBlockContainer)
                                              : static_cast<RGUIControl*>(pListView);
}

// Derived from the container in use, so the answer is list or block even when layoutType holds
// some other value.
int RGUIDetailList::GetCurrentLayout() const {
  return GetItemContainer() == pBlockContainer ? kBlockLayout : kListLayout;
}

// Tells whether a pointer from a command or a caller still is an item of this list. The alive
// check has to come before the parent is read, since the object may be gone. Either container
// counts, whichever layout is active.
bool RGUIDetailList::IsLiveItem(const RGUIControl* control) const {
  if (control == nullptr || !IsControlAlive(control, RGUIDetailListItem::kType)) return false;
  return control->parent == pListView || control->parent == pBlockContainer;
}

// Creates an item with the list's current options and puts it into the container in use. A null
// sub menu pointer means the default entries, while a pointer to an empty vector means no entries
// and so no menu. The returned item is owned by the control tree, not by the caller.
RGUIDetailListItem* RGUIDetailList::AddItem(const RDetailListItemInfo& info) {
  const std::vector<RGUIMenuItem>* subMenu =
      info.pSubMenuItems != nullptr ? info.pSubMenuItems : &vDefaultSubMenuItems;
  auto* item = new RGUIDetailListItem(kItemCheckCommand, kItemSubMenuCommand,
                                      kItemActivatedCommand, info.sImage, info.sTitle, this,
                                      info.pInfoTexts, subMenu, info.sHiddenInfo, info.iTag1,
                                      info.iTag2, bUseRadioButtons, info.sLink, bUseDPI);
  item->bShowCheckBox = bShowCheckBoxes;
  item->bShowCheckBoxesOnTop = bShowCheckBoxesOnTop;
  item->bShowImage = bShowImages;
  item->bShowTitle = bShowTitles;
  item->bShowInfo = bShowInfo;
  item->bShowSubMenu = bShowSubMenus;
  item->SetSubMenuIcon(sItemSubMenuIcon);
  item->SetBackgroundColor(cItemBackgroundColor);
  item->SetInfoColor(RGUIColorManager::GetInstance().GetTextColor());
  // A new item starts hidden; SetItemContent shows it, or the caller does.
  item->SetVisible(false);
  RGUIControl* container = GetItemContainer();
  // Rows must go in through the list view's own AddItem, with its present width; tiles are plain
  // children.
  if (container == pListView) {
    pListView->AddItem(item, pListView->iWidth);
  } else {
    container->AddChild(item);
  }
  InvalidateAll(false);
  return item;
}

RGUIDetailListItem* RGUIDetailList::AddSimpleItem(const std::u16string& image,
                                                  const std::u16string& title,
                                                  const std::u16string& hiddenInfo) {
  RDetailListItemInfo info;
  info.sImage = image;
  info.sTitle = title;
  info.sHiddenInfo = hiddenInfo;
  return AddItem(info);
}

// Refills an existing item and shows it. An empty image path or null info texts leave the old ones
// in place, whereas title, hidden info, tags and link are overwritten even by empty values, and a
// null sub menu brings back the defaults. Returns null, changing nothing, when the item is no
// longer in this list.
RGUIDetailListItem* RGUIDetailList::SetItemContent(RGUIDetailListItem* item,
                                                   const RDetailListItemInfo& info) {
  if (!IsLiveItem(item)) return nullptr;
  if (!info.sImage.empty()) item->LoadImage(info.sImage, false);
  item->SetTitle(info.sTitle);
  if (info.pInfoTexts != nullptr) item->SetInfoTexts(*info.pInfoTexts);
  item->SetSubMenuItems(info.pSubMenuItems != nullptr ? *info.pSubMenuItems
                                                      : vDefaultSubMenuItems);
  item->SetHiddenInfo(info.sHiddenInfo);
  item->SetTags(info.iTag1, info.iTag2);
  item->SetLink(info.sLink);
  item->SetVisible(true);
  InvalidateAll(false);
  return item;
}

// Adds an item with the content of another one, which may belong to a different list. The info
// record points into the other item's texts and menu entries, so that item must stay alive until
// AddItem returns.
RGUIDetailListItem* RGUIDetailList::CopyItem(const RGUIDetailListItem& other) {
  RDetailListItemInfo info;
  info.sImage = other.GetImagePath();
  info.sTitle = other.GetTitle();
  info.pInfoTexts = &other.GetInfoTexts();
  info.pSubMenuItems = &other.GetSubMenuItems();
  info.sHiddenInfo = other.GetHiddenInfo();
  info.iTag1 = other.GetTag1();
  info.iTag2 = other.GetTag2();
  info.sLink = other.GetLink();
  const bool radio = bUseRadioButtons;
  // AddItem takes the button kind from the list's flag, so the flag is lent the other item's kind
  // for this one call and then put back.
  bUseRadioButtons = other.HasRadioButton();
  RGUIDetailListItem* item = AddItem(info);
  bUseRadioButtons = radio;
  item->SetBackgroundColor(other.GetBackgroundColor());
  item->SetInfoColor(kGrey);
  return item;
}

void RGUIDetailList::CopyItemsFrom(const RGUIDetailList& other) {
  // Copying from itself would clear the items before they could be read.
  if (&other == this) return;
  if (GetItemContainer() == pListView) {
    pListView->ClearItems();
  } else {
    pBlockContainer->RemoveAllChildren();
  }
  // Each list uses its own container, so tiles can be copied into rows and the other way round.
  const RGUIControl* source = other.GetItemContainer();
  for (int n = 0; n < source->GetChildCount(); ++n) {
    const RGUIDetailListItem* from = AsItem(source->GetChild(n));
    if (from == nullptr) continue;
    RGUIDetailListItem* item = CopyItem(*from);
    // The check mark and the text colours are not part of the info record, so they are carried
    // over separately. The info colour set here replaces the grey from CopyItem.
    item->SetChecked(from->IsChecked());
    item->SetTitleColor(from->GetTitleColor());
    item->SetInfoColor(from->GetDefaultInfoColor());
  }
  InvalidateAll(false);
}

// Returns whether the item was found and removed. A tile is checked with HasChild first, so null
// or an item from elsewhere gives false; with a layout type other than list or block nothing is
// removed.
bool RGUIDetailList::RemoveItem(RGUIDetailListItem* item) {
  bool removed = false;
  if (layoutType == kListLayout) {
    removed = pListView->RemoveItem(item);
  } else if (layoutType == kBlockLayout && item != nullptr && pBlockContainer->HasChild(item)) {
    // Out of the tiles at once; the object goes in the deletion step.
    pBlockContainer->RemoveChild(item);
    // Without a parent the tile fails IsLiveItem at once, so a command still arriving from it
    // before its deletion is ignored.
    item->parent = nullptr;
    item->DeleteLater();
    removed = true;
  }
  InvalidateAll(false);
  return removed;
}

void RGUIDetailList::RemoveAllItems() {
  if (layoutType == kListLayout) {
    pListView->ClearItems();
  } else if (layoutType == kBlockLayout) {
    pBlockContainer->RemoveAllChildren();
  }
  InvalidateAll(false);
}

// The index counts the container's children, as GetItemCount does. A child that is no item gives
// null, so a loop up to the count has to test the result.
RGUIDetailListItem* RGUIDetailList::GetItem(int index) const {
  return AsItem(GetItemContainer()->GetChild(index));
}

int RGUIDetailList::GetItemCount() const { return GetItemContainer()->GetChildCount(); }

// Returns the first match in child order when several items carry the same text. Empty text
// matches the first item whose hidden info is empty.
RGUIDetailListItem* RGUIDetailList::FindItemByHiddenInfo(const std::u16string& text) const {
  const RGUIControl* container = GetItemContainer();
  for (int n = 0; n < container->GetChildCount(); ++n) {
    RGUIDetailListItem* item = AsItem(container->GetChild(n));
    if (item != nullptr && item->GetHiddenInfo() == text) return item;
  }
  return nullptr;
}

bool RGUIDetailList::HasItemWithHiddenInfo(const std::u16string& text) const {
  return FindItemByHiddenInfo(text) != nullptr;
}

void RGUIDetailList::UncheckAll() {
  const RGUIControl* container = GetItemContainer();
  for (int n = 0; n < container->GetChildCount(); ++n) {
    if (RGUIDetailListItem* item = AsItem(container->GetChild(n))) {
      item->SetChecked(false);
      item->Invalidate();
    }
  }
  InvalidateAll(false);
}

void RGUIDetailList::CheckAll() {
  const RGUIControl* container = GetItemContainer();
  for (int n = 0; n < container->GetChildCount(); ++n) {
    if (RGUIDetailListItem* item = AsItem(container->GetChild(n))) {
      item->SetChecked(true);
      item->Invalidate();
    }
  }
  InvalidateAll(false);
}

// Counts afresh on each call by walking the container; no running total is kept that could go
// stale when an item changes its own mark.
int RGUIDetailList::GetCheckedCount() const {
  const RGUIControl* container = GetItemContainer();
  int count = 0;
  for (int n = 0; n < container->GetChildCount(); ++n) {
    const RGUIDetailListItem* item = AsItem(container->GetChild(n));
    if (item != nullptr && item->IsChecked()) ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Options.

void RGUIDetailList::PushShowOptions() {
  const RGUIControl* container = GetItemContainer();
  for (int n = 0; n < container->GetChildCount(); ++n) {
    RGUIDetailListItem* item = AsItem(container->GetChild(n));
    if (item == nullptr) continue;
    item->bShowCheckBox = bShowCheckBoxes;
    item->bShowCheckBoxesOnTop = bShowCheckBoxesOnTop;
    item->bShowImage = bShowImages;
    item->bShowTitle = bShowTitles;
    item->bShowInfo = bShowInfo;
    item->bShowSubMenu = bShowSubMenus;
    // Passing the item its own state keeps hidden items hidden while its visibility code runs
    // again with the new flags.
    item->SetVisible(item->bVisible);
    item->InvalidateAll(false);
  }
  InvalidateAll(false);
}

void RGUIDetailList::SetShowCheckBoxes(bool on) {
  bShowCheckBoxes = on;
  PushShowOptions();
}

void RGUIDetailList::SetShowCheckBoxesOnTop(bool on) {
  bShowCheckBoxesOnTop = on;
  PushShowOptions();
}

void RGUIDetailList::SetShowImages(bool on) {
  bShowImages = on;
  PushShowOptions();
}

void RGUIDetailList::SetShowTitles(bool on) {
  bShowTitles = on;
  PushShowOptions();
}

void RGUIDetailList::SetShowInfo(bool on) {
  // Unlike the other setters this one stops when nothing changes, which spares a walk and a new
  // layout of all items.
  if (bShowInfo == on) return;
  bShowInfo = on;
  PushShowOptions();
}

void RGUIDetailList::SetShowSubMenus(bool on) {
  bShowSubMenus = on;
  PushShowOptions();
}

// The path is stored for items added later and also handed to those already present.
void RGUIDetailList::SetItemSubMenuIcon(const std::u16string& path) {
  sItemSubMenuIcon = path;
  const RGUIControl* container = GetItemContainer();
  for (int n = 0; n < container->GetChildCount(); ++n) {
    if (RGUIDetailListItem* item = AsItem(container->GetChild(n))) item->SetSubMenuIcon(path);
  }
}

// Takes effect for items added or refilled from now on; no item is visited here. Null empties the
// default menu.
void RGUIDetailList::SetDefaultSubMenuItems(const std::vector<RGUIMenuItem>* items) {
  vDefaultSubMenuItems.clear();
  if (items != nullptr) vDefaultSubMenuItems = *items;
}

void RGUIDetailList::SetTitleTextHeight(float height) {
  fTitleTextHeight = height;
  InvalidateAll(false);
}

void RGUIDetailList::SetInfoTextHeight(float height) {
  fInfoTextHeight = height;
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Layout type.

void RGUIDetailList::SetLayoutType(int type) {
  if (type == layoutType) return;
  layoutType = type;
  InvalidateAll(false);
  // Any type but list takes its items from the list view. Going from block to a third type thus
  // finds no rows, returns early and leaves the tiles where they are, and GetItemContainer still
  // finds them there.
  RGUIControl* from = type != kListLayout ? static_cast<RGUIControl*>(pListView)
                                          : static_cast<RGUIControl*>(pBlockContainer);
  std::vector<RGUIControl*> items;
  items.reserve(static_cast<size_t>(from->GetChildCount()));
  for (int n = 0; n < from->GetChildCount(); ++n) {
    // The items are collected before any is removed, because removing during the walk would shift
    // the indexes. Children that are no items stay behind.
    if (RGUIDetailListItem* item = AsItem(from->GetChild(n))) items.push_back(item);
  }
  if (items.empty()) return;
  from->RemoveChildren(items);
  if (from == pListView) {
    // The selected index would otherwise refer to a row that has just left the list view.
    pListView->SelectItem(RGUIListView::kNone);
    pListView->InvalidateAll(false);
    // All tiles go in with one call, after the children the panel already has.
    pBlockContainer->InsertChildren(pBlockContainer->GetChildCount(), items);
  } else {
    for (RGUIControl* item : items) pListView->AddItem(item, pListView->iWidth);
  }
  // Sizes worked out for the old container do not fit the new one, so each moved item must be laid
  // out again.
  for (RGUIControl* item : items) item->InvalidateAll(false);
}

// A type of -1 lifts the fixing but keeps the present layout. Any other value sets the flag and
// switches at once; SetLayoutType itself does not look at the flag.
void RGUIDetailList::SetFixedLayoutType(int type) {
  if (type == -1) {
    bFixedLayoutType = false;
    return;
  }
  bFixedLayoutType = true;
  SetLayoutType(type);
}

// Offers the two layouts below the given control. The choice comes back to this list's OnCommand.
void RGUIDetailList::ShowLayoutMenu(RGUIControl* anchor) {
  auto* menu = new RGUIContextMenu(true);
  menu->SetTextHeight(bUseDPI ? DpiScaleY(kMenuTextHeight) : kMenuTextHeight);
  const RLang& lang = RLang::GetInstance();
  menu->AddItem(u"Icons/Simple/64x64/3Rect", u" " + lang.Translate(u"List Layout"),
                kListLayoutCommand, this, true);
  menu->AddItem(u"Icons/Simple/64x64/9Square", u" " + lang.Translate(u"Block Layout"),
                kBlockLayoutCommand, this, true);
  menu->Show(anchor, true);
}

// ---------------------------------------------------------------------------
// Tool bar, receiver and ids.

void RGUIDetailList::SetToolBar(RGUIControl* toolBar) {
  // The list deletes the bar it held before, so a caller must not keep using the old pointer. Null
  // just removes the bar.
  if (pToolBar != nullptr && HasChild(pToolBar)) DeleteChild(pToolBar);
  pToolBar = toolBar;
  if (pToolBar != nullptr) AddChild(pToolBar);
  InvalidateAll(false);
}

void RGUIDetailList::RemoveToolBar() {
  if (pToolBar != nullptr && HasChild(pToolBar)) DeleteChild(pToolBar);
  pToolBar = nullptr;
  InvalidateAll(false);
}

void RGUIDetailList::GetCommandIds(int& activatedId, int& checkId, int& subMenuId, int& newId,
                                   RInput*& receiver) const {
  activatedId = iActivatedId;
  checkId = iCheckId;
  subMenuId = iSubMenuId;
  newId = iNewId;
  receiver = commandReceiver;
}

void RGUIDetailList::SetCommandIds(int activatedId, int checkId, int subMenuId, int newId,
                                   RInput* receiver) {
  iActivatedId = activatedId;
  iCheckId = checkId;
  iSubMenuId = subMenuId;
  iNewId = newId;
  SetCommandReceiver(receiver, false);
}

void RGUIDetailList::SetReceiver(RInput* receiver) { pReceiver = receiver; }

RInput* RGUIDetailList::GetReceiver() const { return pReceiver; }

// ---------------------------------------------------------------------------
// Commands.

void RGUIDetailList::Post(int id, RGUIControl* sender) {
  if (id == 0 || pReceiver == nullptr) return;
  RInput::PostMessageFrom(pReceiver, id, sender);
}

// Finds the activated item and then either opens its link or reports it, never both.
void RGUIDetailList::HandleItemActivated(RGUIControl* sender) {
  RGUIDetailListItem* item = nullptr;
  if (layoutType == kListLayout) {
    // In the list layout the selected row decides. The sender is used only when no row is selected
    // and it is itself a row of the list view.
    RGUIControl* row = pListView->GetItem(pListView->GetSelectedIndex());
    if (row == nullptr && sender != nullptr && sender->parent == pListView) row = sender;
    if (IsLiveItem(row)) item = AsItem(row);
  } else if (layoutType == kBlockLayout) {
    if (IsLiveItem(sender)) item = AsItem(sender);
  }
  if (item == nullptr) return;
  // A link wins over the activation command: the receiver hears nothing, and the row stays
  // selected. With hyperlinks disabled the item is reported like any other.
  if (bEnableHyperLinks && !item->GetLink().empty()) {
    RWeb::LaunchDefaultBrowser(item->GetLink());
    return;
  }
  if (iActivatedId != 0 && pReceiver != nullptr) {
    // The selection is dropped so that the next activation is not resolved to this old row, as the
    // selected row is looked up before the sender.
    if (layoutType == kListLayout) pListView->SelectItem(RGUIListView::kNone);
    Post(iActivatedId, item);
  }
}

void RGUIDetailList::OpenItemSubMenu(RGUIDetailListItem* item, RGUIControl* button) {
  if (item->GetSubMenuItems().empty()) return;
  auto* menu = new RGUIContextMenu(true);
  menu->SetTextHeight(bUseDPI ? DpiScaleY(kMenuTextHeight) : kMenuTextHeight);
  // The entries are copied because each gets this item as its target; the item's stored entries
  // stay as they were. A chosen entry therefore reaches the item rather than the list.
  std::vector<RGUIMenuItem> entries = item->GetSubMenuItems();
  for (RGUIMenuItem& entry : entries) entry.target = item;
  menu->AddItems(entries);
  menu->Show(button, true);
}

// Translates the internal commands into the caller's ids. They return true even when nothing could
// be done, for instance because the item has gone; unknown ids go to the panel.
bool RGUIDetailList::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  switch (id) {
    case kItemActivatedCommand:
      HandleItemActivated(sender);
      return true;
    case kItemCheckCommand:
      Post(iCheckId, sender);
      return true;
    case kItemSubMenuCommand: {
      // The sender is the button inside the item, so its parent is the item. The sender must be
      // known to be alive before its parent is read.
      RGUIControl* owner = Alive(sender) ? sender->parent : nullptr;
      if (!IsLiveItem(owner)) return true;
      auto* item = AsItem(owner);
      // The receiver's message is sent before the menu is built, and it is sent even when the item
      // has no entries and no menu opens.
      Post(iSubMenuId, item);
      OpenItemSubMenu(item, sender);
      return true;
    }
    case kNewButtonCommand:
      // The sender passed on is the list, not its button, so the receiver can tell which list was
      // meant.
      Post(iNewId, this);
      return true;
    case kSpare1Command:
      Post(iSpare1Id, sender);
      return true;
    case kSpare2Command:
      Post(iSpare2Id, sender);
      return true;
    case kShowLayoutMenuCommand:
      ShowLayoutMenu(sender);
      return true;
    case kListLayoutCommand:
      // Only the setting is written here; layoutType and the items stay as they are until
      // SetLayoutType is called.
      RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", kListLayout);
      InvalidateAll(false);
      return true;
    case kBlockLayoutCommand:
      RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", kBlockLayout);
      InvalidateAll(false);
      return true;
    default:
      break;
  }
  // The panel's own bar notifications.
  return RGUIPanel::OnCommand(id, sender, data1, data2);
}

bool RGUIDetailList::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool fromParent) {
  return RGUIPanel::HandleInput(rect, scale, event, fromParent);
}

// ---------------------------------------------------------------------------
// Visibility, skin and colours.

void RGUIDetailList::InvalidateAll(bool bRecurse) {
  RGUIPanel::InvalidateAll(bRecurse);
  RGUIControl* container = GetItemContainer();
  if (container != nullptr && HasChild(container)) container->InvalidateAll(bRecurse);
}

void RGUIDetailList::SetFade(bool fade) {
  GetItemContainer()->SetFade(fade);
  RGUIPanel::SetFade(fade);
}

// Both containers follow, so the one not in use has the right state if the layout changes later.
void RGUIDetailList::SetVisible(bool bShow) {
  pListView->SetVisible(bShow);
  pBlockContainer->SetVisible(bShow);
  RGUIPanel::SetVisible(bShow);
  if (bShow) {
    // Decided after the panel's own call, so that a button without an icon stays hidden while the
    // list is shown.
    pNewButton->SetVisible(!pNewButton->sIconName.empty());
    PushShowOptions();
  }
}

bool RGUIDetailList::IsShown() const { return bVisible || GetItemContainer()->IsShown(); }

void RGUIDetailList::SetBackgroundColor(const RColorRGBA& colour) {
  pListView->SetBackgroundColor(colour);
  pBlockContainer->SetBackgroundColor(colour);
  InvalidateAll(false);
}

// Read from the tile panel, which is given its colour both by SetBackgroundColor and by ApplySkin.
RColorRGBA RGUIDetailList::GetBackgroundColor() const {
  return pBlockContainer->GetBackgroundColor();
}

// A list loaded from XML keeps its stored colours, so the skin is not applied to it at all.
void RGUIDetailList::ApplySkin() {
  if (bLoadedFromXml) return;
  // The children take the skin first, so that the particular colours below have the last word.
  ApplySkinToChildren();
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  // AddItem hands this colour to new items; it is not passed to existing ones here.
  cItemBackgroundColor = skin.GetMenuColor();
  pListView->SetDividerColor(kGrey);
  pNewButton->SetColor(kWhite);
  pNewButton->SetIconColor(skin.GetColor(RSkinColors::kAccent));
  pBlockContainer->SetBackgroundColor(skin.GetColor(RSkinColors::kContent));
  InvalidateAll(false);
}
