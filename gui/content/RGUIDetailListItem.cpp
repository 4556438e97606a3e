#include "gui/content/RGUIDetailListItem.h"

#include "gui/core/RGUIShape.h"

RGUIDetailListItem::RGUIDetailListItem(bool bUseDPI) : RGUIControl(kType, bUseDPI) {}
RGUIDetailListItem::RGUIDetailListItem(int, int, int clickCommand, const std::u16string&,
                                       const std::u16string& title, RInput* receiver,
                                       const std::vector<RDetailItem>* infoTexts,
                                       const std::vector<RGUIMenuItem>* subMenuItems,
                                       const std::u16string& hiddenInfo, int tag1, int tag2,
                                       bool useRadioButton, const std::u16string& link,
                                       bool bUseDPI)
    : RGUIControl(kType, bUseDPI) {
  if (infoTexts) vInfoTexts = *infoTexts;
  if (subMenuItems) vSubMenuItems = *subMenuItems;
  SetHiddenInfo(hiddenInfo);
  iTag1 = tag1;
  iTag2 = tag2;
  sLink = link;
  sTitleText = title;
  pReceiver = receiver;
  iClickCommand = clickCommand;
  bUseRadioButton = useRadioButton;
}
RGUIDetailListItem::~RGUIDetailListItem() = default;
RGUIControl* RGUIDetailListItem::Create(bool bUseDPI) { return new RGUIDetailListItem(bUseDPI); }
void RGUIDetailListItem::CopyDetailListItem(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIDetailListItem&>(target).CopyProperties(
      static_cast<const RGUIDetailListItem&>(source));
}
void RGUIDetailListItem::SetContent(const std::u16string&, const std::u16string& title, int, int,
                                    int clickCommand, RInput* receiver, bool useRadioButton) {
  sTitleText = title;
  iClickCommand = clickCommand;
  pReceiver = receiver;
  bUseRadioButton = useRadioButton;
}
void RGUIDetailListItem::CopyProperties(const RGUIDetailListItem& other) {
  vInfoTexts = other.vInfoTexts;
  vSubMenuItems = other.vSubMenuItems;
}
void RGUIDetailListItem::LoadImage(const std::u16string&, bool) {}
void RGUIDetailListItem::SetImage(const std::u16string&) {}
std::u16string RGUIDetailListItem::GetImagePath() const { return {}; }
void RGUIDetailListItem::SetTitle(const std::u16string& title) { sTitleText = title; }
std::u16string RGUIDetailListItem::GetTitle() const { return sTitleText; }
std::u16string RGUIDetailListItem::GetShownTitle() const { return sTitleText; }
void RGUIDetailListItem::SetTitleColor(const RColorRGBA&) {}
RColorRGBA RGUIDetailListItem::GetTitleColor() const { return {0, 0, 0, 255}; }
void RGUIDetailListItem::SetInfoColor(const RColorRGBA& colour) { cDefaultInfoColor = colour; }
void RGUIDetailListItem::EnsureInfoText(int n) {
  while (n >= 0 && static_cast<int>(vInfoTexts.size()) <= n)
    vInfoTexts.emplace_back(u"", u"", cDefaultInfoColor);
}
void RGUIDetailListItem::SetInfoText(int n, const std::u16string& text) {
  EnsureInfoText(n);
  if (n >= 0) vInfoTexts[n].sText = text;
}
void RGUIDetailListItem::SetInfoTextColor(int n, const RColorRGBA& colour) {
  EnsureInfoText(n);
  if (n >= 0) vInfoTexts[n].cColor = colour;
}
void RGUIDetailListItem::SetInfoTexts(const std::vector<RDetailItem>& texts) { vInfoTexts = texts; }
std::u16string RGUIDetailListItem::GetShownInfo() const { return {}; }
void RGUIDetailListItem::SetSubMenuItems(const std::vector<RGUIMenuItem>& items) {
  vSubMenuItems = items;
}
void RGUIDetailListItem::SetSubMenuIcon(const std::u16string&) {}
void RGUIDetailListItem::SetLink(const std::u16string& link) { sLink = link; }
std::u16string RGUIDetailListItem::GetSortKey(int n) const {
  if (n < 0 || n >= static_cast<int>(vInfoTexts.size())) return {};
  return vInfoTexts[n].sSortKey;
}
void RGUIDetailListItem::SetTags(int tag1, int tag2) {
  iTag1 = tag1;
  iTag2 = tag2;
}
void RGUIDetailListItem::SetChecked(bool) {}
bool RGUIDetailListItem::IsChecked() const { return false; }
bool RGUIDetailListItem::HasRadioButton() const { return bUseRadioButton; }
void RGUIDetailListItem::SetStatusFlags(uint32_t flags) { uStatusFlags = flags; }
void RGUIDetailListItem::UpdateStatusIcons() {}
bool RGUIDetailListItem::SetTextHeightOverrides(float title, float info) {
  const bool changed = title != fTitleTextHeight || info != fInfoTextHeight;
  fTitleTextHeight = title;
  fInfoTextHeight = info;
  return changed;
}
void RGUIDetailListItem::SetShowCheckBox(bool on) { bShowCheckBox = on; }
void RGUIDetailListItem::SetShowCheckBoxesOnTop(bool on) { bShowCheckBoxesOnTop = on; }
void RGUIDetailListItem::SetShowImage(bool on) { bShowImage = on; }
void RGUIDetailListItem::SetShowTitle(bool on) { bShowTitle = on; }
void RGUIDetailListItem::SetShowInfo(bool on) { bShowInfo = on; }
void RGUIDetailListItem::SetShowSubMenu(bool on) { bShowSubMenu = on; }
bool RGUIDetailListItem::IsWide() const { return false; }
bool RGUIDetailListItem::IsLargeScreenSize(float, float) { return false; }
bool RGUIDetailListItem::HasTitle() const { return !sTitleText.empty(); }
bool RGUIDetailListItem::HasInfoText() const {
  for (const RDetailItem& entry : vInfoTexts)
    if (!entry.sText.empty()) return true;
  return false;
}
bool RGUIDetailListItem::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                     bool fromParent) {
  return RGUIControl::HandleInput(rect, scale, event, fromParent);
}
bool RGUIDetailListItem::OnCommand(int, RGUIControl*, void*, void*) { return false; }
RXMLTag* RGUIDetailListItem::SaveXml() { return RGUIControl::SaveXml(); }
bool RGUIDetailListItem::LoadXml(RXMLTag* tag) { return RGUIControl::LoadXml(tag); }
void RGUIDetailListItem::Draw(RRectF&, float) {}
void RGUIDetailListItem::ExportSvg(RRectF&, float, RXMLTag*) {}
void RGUIDetailListItem::ExportPdf(RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) {}
void RGUIDetailListItem::Update() { RGUIControl::Update(); }
bool RGUIDetailListItem::OnPress(const RRectF&, float, float, float) { return false; }
bool RGUIDetailListItem::OnClick(const RRectF&, float, float, float) { return false; }
void RGUIDetailListItem::OnLanguageChanged() {}
void RGUIDetailListItem::ApplySkin() {}
void RGUIDetailListItem::SetVisible(bool bShow) { RGUIControl::SetVisible(bShow); }
bool RGUIDetailListItem::IsShown() const { return bVisible; }
bool RGUIDetailListItem::HasText() const { return HasTitle() || HasInfoText(); }
void RGUIDetailListItem::SetBackgroundColor(const RColorRGBA& colour) {
  cBackgroundColor = colour;
}
RColorRGBA RGUIDetailListItem::GetBackgroundColor() const { return cBackgroundColor; }
void RGUIDetailListItem::SetFade(bool fade) { RGUIControl::SetFade(fade); }
void RGUIDetailListItem::DropChildren() {}
bool RGUIDetailListItem::InBlockLayout() const { return false; }
RColorRGBA RGUIDetailListItem::ContainerBackground() const { return {}; }
void RGUIDetailListItem::LayoutColors(bool) {}
bool RGUIDetailListItem::HiddenInfoNamesPath(bool*) const { return false; }
bool RGUIDetailListItem::IsRemovableTemporaryPath(const std::u16string&) { return false; }
void RGUIDetailListItem::DrawStatusIcons(const RRectF&, float) {}
