#include "gui/content/RGUIDetailList.h"

#include "gui/content/RGUIDetailListItem.h"

RGUIDetailList::RGUIDetailList(int activatedId, int checkId, int subMenuId, int newId,
                               int spare1Id, int spare2Id, RInput* receiver,
                               const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                               const std::u16string& newButtonIcon,
                               const std::u16string& itemSubMenuIcon, bool useRadioButtons,
                               bool bUseDPI)
    : RGUIPanel(bUseDPI) {
  ctControlType = kType;
  Construct(activatedId, checkId, subMenuId, newId, spare1Id, spare2Id, receiver,
            defaultSubMenuItems, newButtonIcon, itemSubMenuIcon, useRadioButtons);
}
RGUIDetailList::RGUIDetailList(int activatedId, int checkId, int subMenuId, int newId,
                               RInput* receiver,
                               const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                               const std::u16string& newButtonIcon,
                               const std::u16string& itemSubMenuIcon, bool useRadioButtons,
                               bool bUseDPI)
    : RGUIDetailList(activatedId, checkId, subMenuId, newId, 0, 0, receiver,
                     defaultSubMenuItems, newButtonIcon, itemSubMenuIcon, useRadioButtons,
                     bUseDPI) {}
RGUIDetailList::RGUIDetailList(bool bUseDPI)
    : RGUIDetailList(0, 0, 0, 0, 0, 0, nullptr, nullptr, u"", kDefaultSubMenuIcon, false,
                     bUseDPI) {}
RGUIDetailList::~RGUIDetailList() = default;
RGUIControl* RGUIDetailList::Create(bool bUseDPI) { return new RGUIDetailList(bUseDPI); }
void RGUIDetailList::CopyDetailList(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIDetailList&>(target).CopyProperties(static_cast<const RGUIDetailList&>(source));
}
void RGUIDetailList::Construct(int activatedId, int checkId, int subMenuId, int newId,
                               int spare1Id, int spare2Id, RInput* receiver,
                               const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                               const std::u16string&, const std::u16string& itemSubMenuIcon,
                               bool useRadioButtons) {
  iActivatedId = activatedId;
  iCheckId = checkId;
  iSubMenuId = subMenuId;
  iNewId = newId;
  iSpare1Id = spare1Id;
  iSpare2Id = spare2Id;
  pReceiver = receiver;
  if (defaultSubMenuItems) vDefaultSubMenuItems = *defaultSubMenuItems;
  sItemSubMenuIcon = itemSubMenuIcon;
  bUseRadioButtons = useRadioButtons;
  BuildParts();
}
void RGUIDetailList::BuildParts() {}
RGUIDetailListItem* RGUIDetailList::AddItem(const RDetailListItemInfo&) { return nullptr; }
RGUIDetailListItem* RGUIDetailList::AddSimpleItem(const std::u16string&, const std::u16string&,
                                                  const std::u16string&) {
  return nullptr;
}
RGUIDetailListItem* RGUIDetailList::SetItemContent(RGUIDetailListItem*,
                                                   const RDetailListItemInfo&) {
  return nullptr;
}
RGUIDetailListItem* RGUIDetailList::CopyItem(const RGUIDetailListItem&) { return nullptr; }
void RGUIDetailList::CopyProperties(const RGUIDetailList&) {}
void RGUIDetailList::CopyItemsFrom(const RGUIDetailList&) {}
bool RGUIDetailList::RemoveItem(RGUIDetailListItem*) { return false; }
void RGUIDetailList::RemoveAllItems() {}
RGUIDetailListItem* RGUIDetailList::GetItem(int) const { return nullptr; }
int RGUIDetailList::GetItemCount() const { return 0; }
RGUIControl* RGUIDetailList::GetItemContainer() const { return nullptr; }
RGUIDetailListItem* RGUIDetailList::FindItemByHiddenInfo(const std::u16string&) const {
  return nullptr;
}
bool RGUIDetailList::HasItemWithHiddenInfo(const std::u16string& text) const {
  return FindItemByHiddenInfo(text) != nullptr;
}
void RGUIDetailList::UncheckAll() {}
void RGUIDetailList::CheckAll() {}
int RGUIDetailList::GetCheckedCount() const { return 0; }
void RGUIDetailList::SortItems(int) {}
bool RGUIDetailList::ComesBefore(const RGUIDetailListItem&, const RGUIDetailListItem&, int) {
  return false;
}
void RGUIDetailList::SetShowCheckBoxes(bool on) { bShowCheckBoxes = on; }
void RGUIDetailList::SetShowCheckBoxesOnTop(bool on) { bShowCheckBoxesOnTop = on; }
void RGUIDetailList::SetShowImages(bool on) { bShowImages = on; }
void RGUIDetailList::SetShowTitles(bool on) { bShowTitles = on; }
void RGUIDetailList::SetShowInfo(bool on) { bShowInfo = on; }
void RGUIDetailList::SetShowSubMenus(bool on) { bShowSubMenus = on; }
void RGUIDetailList::SetItemSubMenuIcon(const std::u16string& path) { sItemSubMenuIcon = path; }
void RGUIDetailList::SetDefaultSubMenuItems(const std::vector<RGUIMenuItem>* items) {
  vDefaultSubMenuItems.clear();
  if (items) vDefaultSubMenuItems = *items;
}
void RGUIDetailList::SetTitleTextHeight(float height) { fTitleTextHeight = height; }
void RGUIDetailList::SetInfoTextHeight(float height) { fInfoTextHeight = height; }
void RGUIDetailList::SetLayoutType(int type) { layoutType = type; }
void RGUIDetailList::SetFixedLayoutType(int type) {
  bFixedLayoutType = type != -1;
  if (bFixedLayoutType) SetLayoutType(type);
}
int RGUIDetailList::GetCurrentLayout() const { return layoutType == 1 ? 1 : 0; }
void RGUIDetailList::ShowLayoutMenu(RGUIControl*) {}
void RGUIDetailList::SetToolBar(RGUIControl* toolBar) { pToolBar = toolBar; }
void RGUIDetailList::RemoveToolBar() { pToolBar = nullptr; }
void RGUIDetailList::GetCommandIds(int& activatedId, int& checkId, int& subMenuId, int& newId,
                                   RInput*& receiver) const {
  activatedId = iActivatedId;
  checkId = iCheckId;
  subMenuId = iSubMenuId;
  newId = iNewId;
  receiver = commandReceiver;
}
void RGUIDetailList::SetReceiver(RInput* receiver) { pReceiver = receiver; }
RInput* RGUIDetailList::GetReceiver() const { return pReceiver; }
bool RGUIDetailList::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool fromParent) {
  return RGUIPanel::HandleInput(rect, scale, event, fromParent);
}
bool RGUIDetailList::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  return RGUIPanel::OnCommand(id, sender, data1, data2);
}
RXMLTag* RGUIDetailList::SaveXml() { return RGUIControl::SaveXml(); }
bool RGUIDetailList::LoadXml(RXMLTag* tag) { return RGUIControl::LoadXml(tag); }
void RGUIDetailList::Draw(RRectF& rect, float scale) { RGUIPanel::Draw(rect, scale); }
void RGUIDetailList::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  RGUIPanel::ExportSvg(rect, scale, tag);
}
void RGUIDetailList::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                               RPdfDoc* doc, RPdfPage* page) {
  RGUIPanel::ExportPdf(rect, scale, pdfDocument, doc, page);
}
void RGUIDetailList::Update() { RGUIPanel::Update(); }
void RGUIDetailList::InvalidateAll(bool bRecurse) { RGUIPanel::InvalidateAll(bRecurse); }
void RGUIDetailList::ApplySkin() {}
void RGUIDetailList::SetVisible(bool bShow) { RGUIPanel::SetVisible(bShow); }
bool RGUIDetailList::IsShown() const { return RGUIPanel::IsShown(); }
void RGUIDetailList::SetBackgroundColor(const RColorRGBA& colour) {
  RGUIPanel::SetBackgroundColor(colour);
}
RColorRGBA RGUIDetailList::GetBackgroundColor() const { return RGUIPanel::GetBackgroundColor(); }
void RGUIDetailList::SetFade(bool fade) { RGUIPanel::SetFade(fade); }
void RGUIDetailList::PushShowOptions() {}
void RGUIDetailList::Post(int, RGUIControl*) {}
bool RGUIDetailList::IsLiveItem(const RGUIControl*) const { return false; }
int RGUIDetailList::DecideLayoutMode() { return 0; }
void RGUIDetailList::LayoutBlock(float, float, float) {}
void RGUIDetailList::ApplyShapes() {}
void RGUIDetailList::HandleItemActivated(RGUIControl*) {}
void RGUIDetailList::OpenItemSubMenu(RGUIDetailListItem*, RGUIControl*) {}
