/*
 * Joins an app bar and a detail list into one control, the bar as a strip across the top and the
 * list filling the rest. Title and strip colours go to the bar; items, command ids and the
 * background go to the list. Input and commands are offered to the bar first and reach the list
 * only if the bar declines them. Update sizes both parts and the shape behind them, and drawing
 * and export then paint shape, list and bar in that order. The state can be read from nested
 * elements, one per part, or from a flat form where a single element holds the keys of both.
 */
#include "gui/content/RGUIDetailListWithBar.h"

#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIMenuItem.h"

namespace {

// LoadXml looks the two parts up by these element names; a part whose element is not found keeps
// the state it had.
constexpr char16_t kBarElement[] = u"AppBar";
constexpr char16_t kListElement[] = u"DetailList";

}  // namespace

RGUIDetailListWithBar::RGUIDetailListWithBar(
    int itemActivatedId, int checkId, int subMenuId, int newId, RInput* receiver,
    const std::u16string& barImage, const std::u16string& barTitle,
    const std::vector<RGUIMenuItem>* barMenuItems,
    const std::vector<RGUIMenuItem>* defaultSubMenuItems, const std::u16string& newButtonIcon,
    const std::u16string& itemSubMenuIcon, bool useRadioButtons, bool bUseDPIValue)
    : RGUIControl(kType, bUseDPIValue) {
  pAppBar = new RGUIAppBar(bUseDPI);
  pAppBar->SetImage(barImage);
  pAppBar->SetTitle(barTitle);
  // A null menu pointer leaves the bar with the menu it was built with.
  if (barMenuItems) pAppBar->SetMenuItems(*barMenuItems);
  pList = new RGUIDetailList(itemActivatedId, checkId, subMenuId, newId, receiver,
                             defaultSubMenuItems, newButtonIcon, itemSubMenuIcon,
                             useRadioButtons, bUseDPI);
  AddChild(pAppBar);
  AddChild(pList);
  // Must come after both parts exist, since it writes through pAppBar and pList without testing
  // them.
  FinishConstruction();
}

RGUIDetailListWithBar::RGUIDetailListWithBar(bool bUseDPIValue)
    : RGUIControl(kType, bUseDPIValue) {
  BuildDefaultParts();
  FinishConstruction();
}

// The base is built afresh rather than copied, and this control makes its own bar and list before
// CopyFrom, which writes through both pointers. The copy therefore shares neither part with its
// source.
RGUIDetailListWithBar::RGUIDetailListWithBar(const RGUIDetailListWithBar& other)
    : RGUIControl(kType, other.bUseDPI), RUndoRedoData() {
  BuildDefaultParts();
  FinishConstruction();
  CopyFrom(other);
}

RGUIDetailListWithBar::~RGUIDetailListWithBar() = default;

RGUIControl* RGUIDetailListWithBar::Create(bool bUseDPI) {
  return new RGUIDetailListWithBar(bUseDPI);
}

// The casts are unchecked: both arguments must really be controls of this class.
void RGUIDetailListWithBar::CopyDetailListWithBar(RGUIControl& target,
                                                  const RGUIControl& source) {
  static_cast<RGUIDetailListWithBar&>(target).CopyFrom(
      static_cast<const RGUIDetailListWithBar&>(source));
}

// Leaves the parts with their own defaults, for the constructors that get no bar or list settings.
// The bar is added as the first child and the list as the second, as in the full constructor.
void RGUIDetailListWithBar::BuildDefaultParts() {
  pAppBar = new RGUIAppBar(bUseDPI);
  pList = new RGUIDetailList(bUseDPI);
  AddChild(pAppBar);
  AddChild(pList);
}

void RGUIDetailListWithBar::FinishConstruction() {
  bShowToolBar = true;
  // The strip is 40 units high, scaled only when the control follows the screen's DPI. The value
  // is worked out once here and kept, not recomputed in Update.
  fToolBarHeight = bUseDPI ? DpiScaleY(40) : 40.0f;
  pList->bRoundCorners = true;
  pList->InvalidateAll(false);
  pAppBar->SetCurvedCorners(true);
  InvalidateAll(false);
}

// Copies property by property into the parts this control already has; the part pointers
// themselves are not replaced. Copying onto itself does nothing.
void RGUIDetailListWithBar::CopyFrom(const RGUIDetailListWithBar& other) {
  if (&other == this) return;
  bShowToolBar = other.bShowToolBar;
  fToolBarHeight = other.fToolBarHeight;
  if (pAppBar != other.pAppBar) {
    const RGUIAppBar& bar = *other.pAppBar;
    pAppBar->background = bar.background;
    pAppBar->SetCurvedCorners(bar.bCurvedCorners);
    pAppBar->SetImage(bar.GetImage()->sCurrentResource);
    // The title's text pointer may be null, which is passed on as an empty string.
    const char16_t* title = bar.GetTitle()->GetText();
    pAppBar->GetTitle()->SetText(title ? title : u"");
    // A copied list keeps its title's colour (the map's clones and the
    // editor's copies show the same list).
    pAppBar->GetTitle()->SetTextColor(bar.GetTitle()->GetTextColor());
    pAppBar->SetMenuItems(bar.GetMenuItems());
    // The qualified call copies just the base control's share of the bar; the bar's own properties
    // were set one by one above.
    pAppBar->RGUIControl::CopyFrom(&bar);
    pAppBar->InvalidateAll(false);
  }
  pList->CopyProperties(*other.pList);
  // With the last laid-out size copied as well, a copy of the same size looks unchanged to the
  // size test in Update, so a new layout then depends on bNeedsRebuild.
  fLastWidth = other.fLastWidth;
  fLastHeight = other.fLastHeight;
  RGUIControl::CopyFrom(&other);
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// What the list editor uses.

RGUIDetailListItem* RGUIDetailListWithBar::AddItem(const RDetailListItemInfo& info) {
  return pList->AddItem(info);
}

void RGUIDetailListWithBar::SetTitle(const std::u16string& title, const std::u16string& font) {
  pAppBar->SetTitle(title, font);
}

std::u16string RGUIDetailListWithBar::GetTitle() const {
  const char16_t* text = pAppBar->GetTitle()->GetText();
  return text ? std::u16string(text) : std::u16string();
}

void RGUIDetailListWithBar::SetTitleColor(const RColorRGBA& colour) {
  pAppBar->GetTitle()->SetTextColor(colour);
}

RColorRGBA RGUIDetailListWithBar::GetTitleColor() const {
  return pAppBar->GetTitle()->GetTextColor();
}

void RGUIDetailListWithBar::SetPanelColor(const RColorRGBA& colour) {
  // Fill and frame get the same colour, so the strip shows no contrasting edge, and GetPanelColor
  // can answer from the fill alone.
  pAppBar->background.SetBackColor(colour);
  pAppBar->background.SetFrameColor(colour);
  pAppBar->InvalidateAll(false);
  Invalidate();
}

RColorRGBA RGUIDetailListWithBar::GetPanelColor() const { return pAppBar->background.cBackColor; }

void RGUIDetailListWithBar::SetListBackColor(const RColorRGBA& colour) {
  pList->SetBackgroundColor(colour);
}

RColorRGBA RGUIDetailListWithBar::GetListBackColor() const {
  // Asks the container that currently holds the items, and the list itself only when there is
  // none. GetBackgroundColor below asks the list directly.
  const RGUIControl* container = pList->GetItemContainer();
  return container ? container->GetBackgroundColor() : pList->GetBackgroundColor();
}

void RGUIDetailListWithBar::SetCommandIds(int itemActivatedId, int checkId, int subMenuId,
                                          int newId, RInput* receiver) {
  pList->SetCommandIds(itemActivatedId, checkId, subMenuId, newId, receiver);
}

void RGUIDetailListWithBar::GetCommandIds(int& itemActivatedId, int& checkId, int& subMenuId,
                                          int& newId, RInput*& receiver) const {
  pList->GetCommandIds(itemActivatedId, checkId, subMenuId, newId, receiver);
}

void RGUIDetailListWithBar::SetReceiver(RInput* receiver) { pList->SetReceiver(receiver); }

RInput* RGUIDetailListWithBar::GetReceiver() const { return pList->GetReceiver(); }

// The background of the whole control means the list's; the strip's colour is changed through
// SetPanelColor.
void RGUIDetailListWithBar::SetBackgroundColor(const RColorRGBA& colour) {
  pList->SetBackgroundColor(colour);
}

RColorRGBA RGUIDetailListWithBar::GetBackgroundColor() const {
  return pList->GetBackgroundColor();
}

// ---------------------------------------------------------------------------
// Input, layout and drawing.

RRectF RGUIDetailListWithBar::OwnRect(const RRectF& rect, float scale) const {
  // Position and size are divided by the scale, which must not be zero. With rect.left 10,
  // iRelativeX 100, iWidth 200 and scale 2, left is 10 + 50 = 60 and right is 60 + 100 = 160. The
  // incoming right and bottom are not used.
  RRectF r;
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

bool RGUIDetailListWithBar::HandleInput(const RRectF& rect, float scale,
                                        const RInputEvent* event, bool /*fromParent*/) {
  if (!bVisible || event == nullptr) return false;
  // The parts are placed relative to this control, so they get its own rectangle, not the one
  // passed in.
  const RRectF own = OwnRect(rect, scale);
  if (pAppBar->HandleInput(own, scale, event, true)) return true;
  return pList->HandleInput(own, scale, event, true);
}

bool RGUIDetailListWithBar::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (pAppBar->OnCommand(id, sender, data1, data2)) return true;
  return pList->OnCommand(id, sender, data1, data2);
}

// One shown part is enough. Draw asks for bVisible besides this, while input and export test
// bVisible alone.
bool RGUIDetailListWithBar::IsShown() const { return pList->IsShown() || pAppBar->IsShown(); }

void RGUIDetailListWithBar::Update() {
  const float W = iWidth;
  const float H = iHeight;
  // Geometry is redone only on a rebuild request or a changed size. For a 300 by 500 control with
  // a 40 high strip, the bar becomes 300 by 40 at the top and the list 300 by 460, starting at 40.
  if (bNeedsRebuild || W != fLastWidth || H != fLastHeight) {
    // One rounded part is enough to round the shape behind both.
    const bool rounded = pAppBar->bCurvedCorners || pList->bRoundCorners;
    if (rounded) {
      shpBack.SetTypeAndRadius(RGUIShape::kRoundRect, bUseDPI ? DpiScaleX(10) : 10.0f);
    } else {
      shpBack.SetType(RGUIShape::kRect);
    }
    shpBack.SetBackColor(pAppBar->background.cBackColor);
    // Its edge is the strip's colour too, as the bar's own shape has it.
    shpBack.SetFrameColor(pAppBar->background.cBackColor);
    shpBack.SetBounds(0, 0, W, H);
    pAppBar->SetSize(W, fToolBarHeight);
    pAppBar->SetPosition(0, 0);
    pList->SetSize(W, H - fToolBarHeight);
    pList->SetPosition(0, fToolBarHeight);
    fLastWidth = W;
    fLastHeight = H;
  }
  // Runs on every call, even when the geometry stood, and after the parts have their new sizes.
  RGUIControl::Update();
}

void RGUIDetailListWithBar::Draw(RRectF& rect, float scale) {
  if (!IsShown() || !bVisible) return;
  const RRectF saved = rect;
  RRectF own = OwnRect(saved, scale);
  shpBack.Draw(own, scale);
  {
    // Draw takes its rectangle by non-const reference, so list and bar each get a fresh copy; a
    // change made by the list can't shift the bar. The bar comes last and so lies over the list
    // where they meet.
    RRectF r = own;
    pList->Draw(r, scale);
  }
  {
    RRectF r = own;
    pAppBar->Draw(r, scale);
  }
  rect = saved;
}

void RGUIDetailListWithBar::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF own = OwnRect(rect, scale);
  shpBack.ExportSvg(own, scale, tag);
  RRectF r = own;
  pList->ExportSvg(r, scale, tag);
  // Reset because the list's export was free to change the rectangle it was given.
  r = own;
  pAppBar->ExportSvg(r, scale, tag);
}

void RGUIDetailListWithBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                      RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  const RRectF own = OwnRect(rect, scale);
  shpBack.ExportPdf(own, scale, pdfDocument, doc, page);
  RRectF r = own;
  pList->ExportPdf(r, scale, pdfDocument, doc, page);
  // As in the SVG export, the bar starts again from this control's rectangle.
  r = own;
  pAppBar->ExportPdf(r, scale, pdfDocument, doc, page);
}

// ---------------------------------------------------------------------------
// XML.

RXMLTag* RGUIDetailListWithBar::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (!tag) return nullptr;
  // A part that returns no tag is left out, and the rest is still saved.
  if (RXMLTag* bar = pAppBar->SaveXml()) tag->AddChild(bar);
  if (RXMLTag* list = pList->SaveXml()) tag->AddChild(list);
  tag->SetAttributeBool(u"bShowToolBar", bShowToolBar);
  tag->SetAttributeFloat(u"fToolBarHeight", fToolBarHeight);
  return tag;
}

// Attributes that are missing do not keep the constructor's values: bShowToolBar becomes false and
// the height 0. If both height keys are present, the integer one wins.
bool RGUIDetailListWithBar::LoadXml(RXMLTag* tag) {
  if (!tag) return false;
  RGUIControl::LoadXml(tag);
  bShowToolBar = tag->GetAttributeBool(u"bShowToolBar", false);
  // Older files wrote the height as an integer under another key.
  fToolBarHeight = tag->HasAttribute(u"iToolBarHeight")
                       ? tag->GetAttributeFloat(u"iToolBarHeight", 0)
                       : tag->GetAttributeFloat(u"fToolBarHeight", 0);
  if (RXMLTag* bar = tag->FindChild(kBarElement)) pAppBar->LoadXml(bar);
  if (RXMLTag* list = tag->FindChild(kListElement)) pList->LoadXml(list);
  InvalidateAll(false);
  return true;
}

bool RGUIDetailListWithBar::LoadXmlFlat(RXMLTag* tag) {
  // Unlike LoadXml, this leaves bShowToolBar and fToolBarHeight as they were.
  if (!tag) return false;
  // 1. The common keys.
  RGUIControl::LoadXml(tag);
  // 2. The bar's picture, title and strip.
  const std::u16string* image = tag->GetAttribute(u"sImage");
  pAppBar->SetImage(image ? *image : std::u16string());
  const std::u16string* title = tag->GetAttribute(u"sTitle");
  pAppBar->SetTitle(title ? *title : std::u16string());
  const RColorRGBA black(0, 0, 0, 255);
  SetTitleColor(tag->GetAttributeColor(u"cTitleColor", black));
  SetPanelColor(tag->GetAttributeColor(u"cTopPanelColor", black));
  // 3. The bar's menu, its buttons sending to this control.
  std::vector<RGUIMenuItem> menu;
  if (RXMLTag* list = tag->FindChild(u"lMenuItems")) {
    for (uint32_t i = 0; i < list->GetChildCount(); ++i) {
      RXMLTag* child = list->GetChildAt(i);
      if (child->GetName() != u"MenuItem") continue;
      RGUIMenuItem item;
      item.LoadXml(child, this);
      // Assigned after LoadXml, so this control ends up as the target whatever the loading set.
      item.target = this;
      menu.push_back(item);
    }
  }
  // Called even when no lMenuItems element was found, so the bar's former menu is then replaced by
  // an empty one.
  pAppBar->SetMenuItems(menu);
  // 4. Corners.
  const bool round = tag->GetAttributeBool(u"bRoundCorners", true);
  pList->bRoundCorners = round;
  pList->InvalidateAll(false);
  pAppBar->SetCurvedCorners(round);
  InvalidateAll(false);
  // 5. The list's own keys, children and items, read as the list reads
  // its own element; the default sub-menu items then send to this
  // control, as the flat form's owner.
  pList->LoadXml(tag);
  // This is a local copy, so the changed targets take effect only once it is handed back below. It
  // is taken after the list has loaded, so that entries read from the tag are included.
  std::vector<RGUIMenuItem> subMenu = pList->GetDefaultSubMenuItems();
  for (RGUIMenuItem& item : subMenu) item.target = this;
  pList->SetDefaultSubMenuItems(&subMenu);
  // 6.
  Invalidate();
  return true;
}
