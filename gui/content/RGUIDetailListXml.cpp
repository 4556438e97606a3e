/*
 * Saves a detail list to an XML element, restores it from one, and copies the settings of one list
 * onto another. Options travel as attributes, while the default sub-menu items and the rows each
 * get a child element of their own. The rows are read from and put into the container
 * GetItemContainer answers, either the list view or the block container. Loaded rows, loaded menu
 * items and copied parts are pointed back at this list, so that their commands arrive here.
 * Loading and copying both end with an invalidation.
 */
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIToolBar.h"

namespace {

constexpr RColorRGBA kBlack{0, 0, 0, 255};
constexpr RColorRGBA kWhite{255, 255, 255, 255};
// CopyProperties checks both tool bars against this number before it casts them to RGUIToolBar.
constexpr int kToolBarType = 21;

}  // namespace

RXMLTag* RGUIDetailList::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  // The base class makes the element; without one nothing is written and the caller gets null too.
  if (tag == nullptr) return nullptr;
  tag->SetAttributeBool(u"bRoundCorners", bRoundCorners);
  tag->SetAttributeBool(u"bUseRadioButtons", bUseRadioButtons);
  tag->SetAttributeBool(u"bShowCheckBoxes", bShowCheckBoxes);
  tag->SetAttributeBool(u"bShowCheckBoxesOnTop", bShowCheckBoxesOnTop);
  tag->SetAttributeBool(u"bShowImages", bShowImages);
  tag->SetAttributeBool(u"bShowTitles", bShowTitles);
  tag->SetAttributeBool(u"bShowInfo", bShowInfo);
  tag->SetAttributeBool(u"bShowSubMenus", bShowSubMenus);
  tag->SetAttributeBool(u"bShowNewButton", bShowNewButton);
  tag->SetAttributeBool(u"bEnableHyperLinks", bEnableHyperLinks);
  tag->SetAttribute(u"sItemSubMenuIcon", sItemSubMenuIcon);
  // Only the current container's colour is written. LoadXml gives it to both containers, so the
  // two agree after a load.
  tag->SetAttributeColor(u"cListBackColor", GetItemContainer()->GetBackgroundColor());
  tag->SetAttributeColor(u"cItemBackgroundColor", cItemBackgroundColor);
  tag->SetAttributeFloat(u"fHeightPerItem", fHeightPerItem);
  tag->SetAttributeFloat(u"fToolBarTitleHeight", fToolBarTitleHeight);
  tag->SetAttributeInt(u"layoutType", layoutType);
  auto* menu = new RXMLTag(u"vDefaultSubMenuItems");
  for (const RGUIMenuItem& item : vDefaultSubMenuItems) {
    if (RXMLTag* child = item.SaveXml()) menu->AddChild(child);
  }
  tag->AddChild(menu);
  // Added even when there are no rows: LoadXml empties the container only when it finds this
  // element, so an empty list is restored as empty.
  auto* items = new RXMLTag(u"ListItems");
  const RGUIControl* container = GetItemContainer();
  for (int n = 0; n < container->GetChildCount(); ++n) {
    if (RXMLTag* child = SaveControlXml(container->GetChild(n))) items->AddChild(child);
  }
  tag->AddChild(items);
  return tag;
}

// An option missing from the element takes the default given here, not the value the list had
// before. Rows are different: without a ListItems element the present ones stay.
bool RGUIDetailList::LoadXml(RXMLTag* tag) {
  if (tag == nullptr) return false;
  RGUIControl::LoadXml(tag);
  bRoundCorners = tag->GetAttributeBool(u"bRoundCorners", true);
  bUseRadioButtons = tag->GetAttributeBool(u"bUseRadioButtons", false);
  bShowCheckBoxes = tag->GetAttributeBool(u"bShowCheckBoxes", false);
  bShowCheckBoxesOnTop = tag->GetAttributeBool(u"bShowCheckBoxesOnTop", false);
  bShowImages = tag->GetAttributeBool(u"bShowImages", false);
  bShowTitles = tag->GetAttributeBool(u"bShowTitles", false);
  bShowInfo = tag->GetAttributeBool(u"bShowInfo", false);
  bShowSubMenus = tag->GetAttributeBool(u"bShowSubMenus", false);
  bShowNewButton = tag->GetAttributeBool(u"bShowNewButton", false);
  bEnableHyperLinks = tag->GetAttributeBool(u"bEnableHyperLinks", false);
  const std::u16string* icon = tag->GetAttribute(u"sItemSubMenuIcon");
  sItemSubMenuIcon = icon != nullptr ? *icon : std::u16string();
  const RColorRGBA back = tag->GetAttributeColor(u"cListBackColor", kBlack);
  pListView->SetBackgroundColor(back);
  pBlockContainer->SetBackgroundColor(back);
  cItemBackgroundColor = tag->GetAttributeColor(u"cItemBackgroundColor", kWhite);
  fHeightPerItem = tag->GetAttributeFloat(u"fHeightPerItem", 0);
  layoutType = tag->GetAttributeInt(u"layoutType", -1);

  // Cleared before the search, so an element with neither menu name leaves no default items
  // behind.
  vDefaultSubMenuItems.clear();
  RXMLTag* menu = tag->FindChild(u"vDefaultSubMenuItems", 1);
  // The second name is tried only when the first is absent; SaveXml writes the first.
  if (menu == nullptr) menu = tag->FindChild(u"lDefaultSubMenuItems", 1);
  if (menu != nullptr) {
    for (uint32_t n = 0; n < menu->GetChildCount(); ++n) {
      RXMLTag* child = menu->GetChildAt(n);
      if (child->GetName() != u"MenuItem") continue;
      RGUIMenuItem item;
      item.LoadXml(child, this);
      // Set after the item has loaded, so that this list is the target whatever LoadXml left
      // there.
      item.target = this;
      vDefaultSubMenuItems.push_back(item);
    }
  }

  if (RXMLTag* items = tag->FindChild(u"ListItems", 1)) {
    RGUIControl* container = GetItemContainer();
    if (container == pListView) {
      pListView->ClearItems();
    } else {
      pBlockContainer->RemoveAllChildren();
    }
    for (uint32_t n = 0; n < items->GetChildCount(); ++n) {
      RGUIControl* control = CreateControlFromXml(items->GetChildAt(n), nullptr, bUseDPI);
      if (control == nullptr) continue;
      // The element decides which control is built, so the type is tested before the cast. A
      // control of another type has no owner yet and is deleted here: two rows with a button
      // between them load as two rows, in order.
      if (control->ctControlType != RGUIDetailListItem::kType) {
        delete control;
        continue;
      }
      auto* item = static_cast<RGUIDetailListItem*>(control);
      // Loaded items report to this list like the ones it adds itself.
      item->SetCommands(kItemCheckCommand, kItemSubMenuCommand, kItemActivatedCommand, this);
      item->parent = nullptr;
      if (container == pListView) {
        pListView->AddItem(item, pListView->iWidth);
      } else {
        pBlockContainer->AddChild(item);
      }
    }
  }
  Invalidate();
  return true;
}

void RGUIDetailList::CopyProperties(const RGUIDetailList& other) {
  if (&other == this) return;
  bRoundCorners = other.bRoundCorners;
  layoutType = other.layoutType;
  fTitleTextHeight = other.fTitleTextHeight;
  fInfoTextHeight = other.fInfoTextHeight;
  if (IsControlAlive(pListView) && IsControlAlive(other.pListView)) {
    pListView->CopyProperties(*other.pListView);
    // Must come after the copy, so that the list view reports to this list whatever receiver the
    // properties brought along.
    pListView->SetReceiver(this);
  }
  pBlockContainer->CopyPanelFrom(other.pBlockContainer);
  *pNewButton = *other.pNewButton;
  // Likewise set after the assignment, or a press on this list's button could be reported to the
  // other list.
  pNewButton->commandReceiver = this;
  cItemBackgroundColor = other.cItemBackgroundColor;
  iActivatedId = other.iActivatedId;
  iCheckId = other.iCheckId;
  iSubMenuId = other.iSubMenuId;
  iNewId = other.iNewId;
  // Shared, not owned: with the same ids and receiver, both lists send their commands to the same
  // place until one is changed.
  pReceiver = other.pReceiver;
  SetShowCheckBoxes(other.bShowCheckBoxes);
  SetShowCheckBoxesOnTop(other.bShowCheckBoxesOnTop);
  SetShowImages(other.bShowImages);
  SetShowTitles(other.bShowTitles);
  SetShowInfo(other.bShowInfo);
  SetShowSubMenus(other.bShowSubMenus);
  SetItemSubMenuIcon(other.sItemSubMenuIcon);
  bUseRadioButtons = other.bUseRadioButtons;
  bEnableHyperLinks = other.bEnableHyperLinks;
  bShowNewButton = other.bShowNewButton;
  fHeightPerItem = other.fHeightPerItem;
  fToolBarTitleHeight = other.fToolBarTitleHeight;
  // Copied only when both lists have a living tool bar of the right type; otherwise this list's
  // own bar stays as it is.
  if (pToolBar != nullptr && IsControlAlive(pToolBar, kToolBarType) &&
      other.pToolBar != nullptr && IsControlAlive(other.pToolBar, kToolBarType)) {
    static_cast<RGUIToolBar*>(pToolBar)->CopyToolBarProperties(
        *static_cast<const RGUIToolBar*>(other.pToolBar));
  }
  CopyPanelFrom(&other);
  InvalidateAll(false);
}
