/*
 * Fills, shows, places, closes and draws a pop-up menu that appears either as a list or as a
 * button bar. Entries are collected in mpMenuItems first; ShowEx then rebuilds the chosen
 * presentation, measures it, lets PlaceAnchor pick a point and a side, and starts the growth from
 * size zero. Choices come back through OnCommand, which turns list selections and button ids into
 * the same item index for ChooseItem. Close hides both parts and resets what was set for that
 * show, and Draw later queues the deletion. bBusy keeps ShowEx and Close from running inside one
 * another.
 */
#include "gui/widgets/RGUIContextMenu.h"

#include <algorithm>
#include <set>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"

namespace {

// Control type numbers compared with ctControlType before a row is cast to its class; a wrong
// number here would make the static_cast in FillList read a foreign object.
constexpr int kStaticTextType = 1;
constexpr int kButtonType = 3;
constexpr int kTextWithIconType = 36;
constexpr int kEditTextMultilineType = 42;

// The menu shown last; cleared by its draw step once it is gone from the
// screen, and by its destructor.
RGUIContextMenu* g_openMenu = nullptr;

// The colour of a "diffuse" query value of an icon path; the fallback when
// the path has none or the value is not a colour text.
RColorRGBA IconTint(const std::u16string& path, const RColorRGBA& fallback) {
  // The whole path is lowered, so "Diffuse=" matches too. For "a.png?x=1&diffuse=ff0000" the query
  // is "x=1&diffuse=ff0000"; the first pair ends at 3, start becomes 4, and the second pair
  // supplies the colour.
  const std::u16string lower = RStringUtils::ToLower(path);
  if (lower.find(u"diffuse=") == std::u16string::npos) return fallback;
  const size_t q = lower.find(u'?');
  if (q == std::u16string::npos) return fallback;
  const std::u16string query = lower.substr(q + 1);
  size_t start = 0;
  // The last pair sets end to query.size(), so start becomes size + 1 and the loop stops. A
  // trailing '&' gives one empty pair, which has no '=' and is skipped.
  while (start <= query.size()) {
    size_t end = query.find(u'&', start);
    if (end == std::u16string::npos) end = query.size();
    const std::u16string pair = query.substr(start, end - start);
    const size_t eq = pair.find(u'=');
    if (eq != std::u16string::npos && pair.substr(0, eq) == u"diffuse") {
      RColorRGBA colour;
      const std::u16string value = pair.substr(eq + 1);
      // The first diffuse pair decides: an empty or unreadable value gives the fallback and later
      // pairs are not tried.
      if (!value.empty() && colour.FromHexString(value.c_str()) > 0) return colour;
      return fallback;
    }
    start = end + 1;
  }
  return fallback;
}

}  // namespace

RGUIContextMenu* RGUIContextMenu::GetOpenContextMenu() { return g_openMenu; }

// Gathers the menus before closing them, and the set keeps g_openMenu from being visited twice
// when it is already in the top layer.
void RGUIContextMenu::CloseAllContextMenus() {
  std::set<RGUIControl*> menus = GetTopLayerControlsOfType(kType);
  // A menu shown this frame joins the top layer at the next tick.
  if (g_openMenu) menus.insert(g_openMenu);
  for (RGUIControl* control : menus) {
    // The set holds raw pointers, so life and type are checked right before the cast.
    if (!IsControlAlive(control, kType)) continue;
    auto* menu = static_cast<RGUIContextMenu*>(control);
    if (menu->bOpen) menu->Close(false);
  }
}

// The list must exist before ApplySkin runs, because that method returns early without one. The
// call is needed here: a virtual call made in the base constructor does not reach this class's
// override.
RGUIContextMenu::RGUIContextMenu(bool bUseDPIValue) : RGUIToolBar(0, bUseDPIValue) {
  ctControlType = kType;
  pList = new RGUIListView(kListSelectId, kListNotifyId, this, bUseDPIValue);
  pList->SetHidden(true);
  RGUIToolBar::SetVisible(false);
  ApplySkin();
}

// Frees what no list show has taken over. FillList nulls the map entry of a control it hands to
// the list, so such a control is not deleted a second time here.
RGUIContextMenu::~RGUIContextMenu() {
  if (g_openMenu == this) g_openMenu = nullptr;
  pSender = nullptr;
  mpMenuItems.clear();
  for (auto& [index, control] : mpItemControls) {
    (void)index;
    if (control && IsControlAlive(control)) control->DeleteLater();
  }
  mpItemControls.clear();
  delete pList;
  pList = nullptr;
}

RGUIControl* RGUIContextMenu::Create(bool bUseDPI) { return new RGUIContextMenu(bUseDPI); }

// ---------------------------------------------------------------------------
// Contents.

void RGUIContextMenu::AddItem(const std::u16string& sIcon, const std::u16string& sText,
                              int iCommand, RInput* pReceiver, bool bEnabled,
                              const std::u16string& sStateIcon) {
  // Entries leave the map only all together in Clear, so the size is the next free index and the
  // keys stay 0, 1, 2 without gaps. List rows and button ids rely on that.
  const int index = static_cast<int>(mpMenuItems.size());
  mpMenuItems[index] = {sIcon, sText, sStateIcon, iCommand, pReceiver, bEnabled, false};
  // The null entry makes FillList build an ordinary icon row for this index.
  mpItemControls[index] = nullptr;
  if (bVisible) Invalidate();
}

// The control serves one list show. ShowEx empties mpItemControls at its end, so showing the same
// entries again gives a row made from sText, and a bar show uses sText from the start and deletes
// the control.
void RGUIContextMenu::AddControlItem(RGUIControl* pControl, const std::u16string& sText,
                                     int iCommand, RInput* pReceiver, bool bEnabled,
                                     bool bItemFlag, const std::u16string& sStateIcon) {
  const int index = static_cast<int>(mpMenuItems.size());
  mpMenuItems[index] = {u"", sText, sStateIcon, iCommand, pReceiver, bEnabled, bItemFlag};
  mpItemControls[index] = pControl;
  if (bVisible) Invalidate();
}

void RGUIContextMenu::AddItems(const std::vector<RGUIMenuItem>& list) {
  for (const RGUIMenuItem& item : list) {
    AddItem(item.sIcon, item.sText, item.iCommand, item.target, item.bEnabled, item.sStateIcon);
  }
}

// Empties the entries and the bar's items and deletes controls still waiting for a show. The
// list's rows stay until the next ShowEx clears them. With pSender null, LiveSender falls back to
// the anchor.
void RGUIContextMenu::Clear() {
  pSender = nullptr;
  mpMenuItems.clear();
  ClearItems();
  for (auto& [index, control] : mpItemControls) {
    (void)index;
    if (control && IsControlAlive(control)) control->DeleteLater();
  }
  mpItemControls.clear();
}

void RGUIContextMenu::SetListSelectable(bool selectable) { pList->SetSelectable(selectable); }

// ---------------------------------------------------------------------------
// Showing.

void RGUIContextMenu::Show(RGUIControl* anchor, bool listMode) {
  ShowEx(anchor, listMode, 0, 0, nullptr, nullptr, 0, true,
         RGUIColorManager::GetInstance().GetMenuColor(), true, true, false, false, true, false);
}

void RGUIContextMenu::ShowWithOption(RGUIControl* anchor, bool listMode, bool activateList) {
  ShowEx(anchor, listMode, 0, 0, nullptr, nullptr, 0, true,
         RGUIColorManager::GetInstance().GetMenuColor(), activateList, true, false, false, true,
         false);
}

// Leaves the policy flags to the caller but passes no sender, so item commands report the anchor
// while it is alive.
void RGUIContextMenu::ShowForPullDown(RGUIControl* anchor, bool listMode, bool showDividers,
                                      bool activateList, bool closeOnOutside, bool centreOnAnchor,
                                      bool userFlag, bool closeOnSelection,
                                      bool passOutsideInput) {
  ShowEx(anchor, listMode, 0, 0, nullptr, nullptr, 0, showDividers,
         RGUIColorManager::GetInstance().GetMenuColor(), activateList, closeOnOutside,
         centreOnAnchor, userFlag, closeOnSelection, passOutsideInput);
}

// Builds one button per entry and sets the bar's target size. ShowEx calls it after its SetSize(0,
// 0), so the bar grows from nothing to these targets.
void RGUIContextMenu::FillBar(float fMinSize) {
  for (const auto& [index, item] : mpMenuItems) {
    // The button id is index + 1, and OnCommand subtracts the 1 again: entry 0 gets id 1 and entry
    // 2 gets id 3. Both places must change together.
    InsertItem(item.sIcon, item.sText, index + 1, this, item.bEnabled, true, u"", item.sStateIcon,
               -1);
  }
  SetButtonIconSize(fIconSizeW, fIconSizeH);
  SetButtonIconLimits(fIconLimitW, fIconLimitH);
  if (iIconPosition != -1) SetButtonIconPosition(iIconPosition);

  // The bar is at least 40 scaled units high, even when the caller passes a smaller minimum.
  const float h = std::max(fMinSize, SY(40));
  const float screenW = GetScreenWidth();
  float w = MeasureItemsWidth(screenW, h);
  // A row wider than the screen is cut to the screen width and made scrollable; the else branch
  // matters because an earlier show may have left scrolling on.
  if (w > screenW) {
    w = screenW;
    bAllowHorizontalScroll = true;
  } else {
    bAllowHorizontalScroll = false;
  }
  RInput::MarkActivity();
  if (GetPreferredWidth() != w || GetPreferredHeight() != h) {
    SetRawTargetWidth(w);
    SetRawTargetHeight(h);
    Invalidate();
  }
  if (GetPreferredHeight() > 100) {
    bShowHScrollOnlyWhileScrolling = false;
    if (GetVBar()) GetVBar()->SetCurrentResource(u"GUI/ScrollBars/Default");
  } else {
    if (GetVBar()) GetVBar()->SetCurrentResource(u"GUI/ScrollBars/Mobile");
    bShowHScrollOnlyWhileScrolling = true;
  }
}

// Adds one row per entry in map order, so the row index equals the entry index that ChooseItem
// looks up. It also leaves the widest row in fListWidth, which ShowEx sets to 0 beforehand.
void RGUIContextMenu::FillList() {
  const RColorRGBA text = SkinText();
  const RRectF itemMargins = pList->GetItemMargins();
  const RRectF& listMargins = pList->GetControlMargins();
  for (const auto& [index, item] : mpMenuItems) {
    RGUIControl* row = nullptr;
    bool controlRow = false;
    auto control = mpItemControls.find(index);
    if (control != mpItemControls.end() && control->second != nullptr &&
        IsControlAlive(control->second)) {
      row = pList->AddItem(control->second, 0);
      // Nulling the entry marks the hand-over; otherwise the clean-up at the end of ShowEx would
      // delete a control the list is showing.
      control->second = nullptr;
      controlRow = true;
      if (row->ctControlType == kButtonType && !item.sStateIcon.empty()) {
        row->SetStateIconWithPosition(item.sStateIcon, 3);
      }
    } else {
      row = pList->AddIconItem(item.sText, item.sIcon, 1, 0, item.sStateIcon);
    }
    if (row == nullptr) continue;
    const int type = row->ctControlType;
    if (type == kStaticTextType || type == kTextWithIconType) {
      row->SetTextColor(text);
      // Control entries have an empty sIcon, so their tint is read from the row's own icon name.
      row->SetIconColor(IconTint(controlRow ? row->GetIconName() : item.sIcon, text));
    }
    if (type == kTextWithIconType) {
      auto* withIcon = static_cast<RGUITextWithIcon*>(row);
      // One complete pair is enough. With a size of 24 x 24 and no limit, the maximum gives 24 x
      // 24; with both set, the larger value wins in each direction.
      if ((fIconSizeW > 0 && fIconSizeH > 0) || (fIconLimitW > 0 && fIconLimitH > 0)) {
        withIcon->SetFixedIconSize(std::max(fIconSizeW, fIconLimitW),
                                   std::max(fIconSizeH, fIconLimitH));
      }
      if (iIconPosition != -1) withIcon->SetIconPosition(iIconPosition);
    } else if (type == kButtonType) {
      auto* button = static_cast<RGUIButton*>(row);
      // Buttons take the minimum size and the limit separately, and are invalidated here only when
      // the minimum really changes.
      if (fIconSizeW > 0 && fIconSizeH > 0 &&
          (button->fMinIconWidth != fIconSizeW || button->fMinIconHeight != fIconSizeH)) {
        button->fMinIconWidth = fIconSizeW;
        button->fMinIconHeight = fIconSizeH;
        button->InvalidateAll(false);
      }
      if (fIconLimitW > 0 && fIconLimitH > 0) button->SetIconLimit(fIconLimitW, fIconLimitH);
      if (iIconPosition != -1) button->SetIconPosition(iIconPosition);
    }
    const int rowIndex = pList->GetItemCount() - 1;
    // The value returned by SetItemTextHeight is used as the text's width. With a text of 120,
    // item margins of 10 on each side and list margins of 5 on each side, the row is 120 + 20 + 10
    // = 150 wide.
    const float width = pList->SetItemTextHeight(rowIndex, pList->GetTextHeight()) +
                        itemMargins.left + itemMargins.right + listMargins.left +
                        listMargins.right;
    pList->SetItemWidth(rowIndex, width);
    fListWidth = std::max(fListWidth, width);
  }
}

// Runs in a fixed order: store the policy, empty both presentations, fill one, measure, place,
// start the growth, then open. PlaceAnchor needs the final row height and list height, and Update
// needs the anchor point.
void RGUIContextMenu::ShowEx(RGUIControl* anchor, bool listMode, int cancelCommand,
                             int notifyCommand, RInput* notifyReceiver, RGUIControl* sender,
                             float fMinSize, bool showDividers, const RColorRGBA& cMenuColor,
                             bool activateList, bool closeOnOutside, bool centreOnAnchor,
                             bool userFlag, bool closeOnSelection, bool passOutsideInput) {
  // 1.
  if (bBusy) return;
  iCancelCommand = cancelCommand;
  iNotifyCommand = notifyCommand;
  pNotifyReceiver = notifyReceiver;
  bCloseOnOutside = closeOnOutside;
  bCloseOnSelection = closeOnSelection;
  bPassOutsideInput = passOutsideInput;
  bUserFlag = userFlag;
  pSender = sender;
  bListMode = listMode;
  bCentreOnAnchor = centreOnAnchor;
  bBusy = true;
  fMinSizeShown = fMinSize;

  // 2.
  mpItems.clear();
  RemoveAllChildren();
  mpVisible.clear();
  Invalidate();
  SetSize(0, 0);
  pList->ClearItems();

  // 3.
  pAnchor = anchor;
  pList->SetControlMargins({0, SX(5), 0, SX(5)});
  pList->SetItemMargins(SY(10), SX(10), SY(10), SX(10));
  pList->iTextHeight = SY(20);
  // A menu closed before keeps its list's rows at 0; a new show starts from
  // the list's own row height.
  if (pList->iItemContentHeight <= 0) pList->iItemContentHeight = SY(30);

  // 4-5.
  if (!bListMode) FillBar(fMinSize);

  // 6-7.
  fListWidth = 0;
  if (bListMode) FillList();

  // 8.
  if (fItemContentHeight != 0) pList->SetItemContentHeight(fItemContentHeight);

  // 9-10.
  const float screenW = GetScreenWidth();
  const float screenH = GetScreenHeight();
  const float limit = std::min(SY(400), screenW);
  const int rows = pList->GetItemCount();
  // The last row's text width plus 30 is a further candidate for the width, beside the widest row
  // found by FillList.
  if (rows > 0) fListWidth = std::max(fListWidth, pList->GetTextWidth(rows - 1) + 10 + 20);
  // The width is capped at 400 scaled units or the screen width, whichever is smaller.
  fListWidth = std::min(fListWidth, limit);
  // The height leaves 10 units of the screen free. Ten rows of 50 on a screen 400 high want 500
  // and get 390, and the list scrolls.
  fListHeight = std::min(rows * pList->GetItemHeight(), screenH - 10);

  // 11.
  RGUIToolBar::SetVisible(true);
  // A bar show leaves the list hidden: grown to the bar's minimum size with
  // no rows it would draw a stray strip of its frame.
  pList->SetVisible(bListMode);
  pList->SetCurrentResource(u"GUI/ListViews/White");
  pList->SelectItem(RGUIListView::kNone);
  pList->bShowDividers = showDividers;
  pList->SetSize(0, 0);
  pList->SetBackgroundColor(cMenuColor);
  pList->SetStyle(RGUIShape::kRoundRect, cMenuColor, cMenuColor, RColorRGBA(0, 0, 0, 200),
                  RColorRGBA(255, 255, 255, 255), true, SX(4), 0, 0, SX(10), 0);
  pList->SetDividerColor(SkinBackground());
  pList->bShowFrame = false;
  pList->InvalidateAll(false);
  if (fTextHeight > 0) pList->SetTextHeight(fTextHeight);
  if (cItemTextColor != RColorRGBA(0, 0, 0, 255)) pList->SetTextColor(cItemTextColor);

  // 12.
  bListShown = bListMode;
  // May also shorten fListHeight, so it has to run before the list's AnimateToSize below.
  PlaceAnchor();

  // 13.
  ptListSizeSeen = {0, 0};
  pList->SetSize(0, 0);
  if (bListMode) {
    // In list mode the menu's own bar part gets a target of zero, so it takes no room beside the
    // list.
    AnimateToSize(0, 0);
    pList->SelectItem(RGUIListView::kNone);
  }
  RPointF start = GetLastPointerPosition();
  if (pAnchor && IsControlAlive(pAnchor)) {
    const RRectF r = pAnchor->GetScreenRect(true, false);
    if (bCentreOnAnchor) {
      // Replaces the point and side chosen by PlaceAnchor: alignment 0 centres the menu on the
      // middle of the anchor. A height shortened there still applies.
      ptAnchor = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      eAnchorAlignment = 0;
      start = ptAnchor;
    } else {
      // The list grows out of the anchor; the point the placement chose
      // (above or below the press, moved for an editor's text) stays.
      start = {r.left, r.top};
    }
  }
  pList->SetPosition(start.x, start.y);
  // The minimum is applied after the cap, so an fMinSize above the limit wins.
  if (bListMode) pList->AnimateToSize(std::max(fMinSize, fListWidth), fListHeight);
  if (activateList && bListMode) pList->SetActivated(true, this, false, true);

  // 14.
  bOpen = true;
  SetColor(cMenuColor);
  SetBackgroundColor(cMenuColor);
  SetIconColor(SkinText());
  SetTextColor(SkinText());
  // The menu is often opened by a press whose release is still to come. Without this flag that
  // release could choose the entry under the pointer or close the menu at once.
  bSwallowRelease = true;
  bPressSeen = false;
  bPassingThrough = false;
  InvalidateAll(true);
  Update();

  // 15.
  for (auto& [index, control] : mpItemControls) {
    (void)index;
    if (control && IsControlAlive(control)) control->DeleteLater();
  }
  mpItemControls.clear();
  iClickedItem = -1;
  bBusy = false;
  // Lets a menu that is shown again queue its deletion after its next close.
  bDeletionQueued = false;
  AddToTopLayer(this);
  g_openMenu = this;
}

// Chooses the anchor point and the side: 1 puts the menu's bottom edge on the point, 2 its top
// edge, 0 its middle. Above is preferred. With a screen height of 800, a list of 200 and y = 300,
// 300 - 200 >= 0 gives side 1. With y = 150 and a text height of 20, above fails, 800 > 370 holds,
// and the point is y = 170 with side 2.
void RGUIContextMenu::PlaceAnchor() {
  const float screenH = GetScreenHeight();
  const int rows = pList->GetItemCount();
  const float pitch = pList->GetItemHeight();
  // A bar show has no rows and so a list height of 0; the 40 scaled units then stand for the bar's
  // height.
  float H = std::max(fListHeight, SY(40));
  const RPointF press = GetLastPointerPosition();
  float x = press.x;
  float y = press.y;
  float extra = 0;
  if (pAnchor && IsControlAlive(pAnchor)) {
    if (bCentreOnAnchor) {
      const RRectF r = pAnchor->GetScreenRect(true, false);
      x = (r.left + r.right) / 2;
      y = r.top;
    } else {
      // The text height is added below only, so a menu under the press starts beneath the text
      // line instead of covering it.
      extra = pAnchor->GetTextHeight();
      if (pAnchor->HasText()) y = pAnchor->GetItemTopAt(x, y);
    }
  }
  bool above = y - H >= 0;
  bool below = screenH > y + extra + H;
  // Neither side has room for a list taller than the screen: try a short
  // scrolling list of three rows first.
  if (!above && !below && screenH < rows * pitch) {
    if (rows > 3) {
      // With a row height of 30 and a scale of 1 this is 3 * 30 + 20 = 110, and both sides are
      // tested again with it.
      fListHeight = 3 * pitch + SY(20);
      H = std::max(fListHeight, SY(40));
      above = y - H >= 0;
      below = screenH > y + extra + H;
    }
    if (!above && !below) fListHeight = std::min(rows * pitch, screenH - 10);
  }
  if (above) {
    ptAnchor = {x, y};
    eAnchorAlignment = 1;
  } else if (below) {
    ptAnchor = {x, y + extra};
    eAnchorAlignment = 2;
  } else {
    ptAnchor = {x, screenH / 2};
    eAnchorAlignment = 0;
  }
  if (pAnchor && IsControlAlive(pAnchor) && pAnchor->ctControlType == kStaticTextType) {
    RGUIControl* parentControl = pAnchor->GetParent();
    if (parentControl && IsControlAlive(parentControl) &&
        parentControl->ctControlType == kEditTextMultilineType) {
      // Moves a point chosen for a text inside a multiline editor down by 100 unscaled units. The
      // side is already fixed, and PlaceWithin later keeps the result on the screen.
      ptAnchor.y += 100;
    }
  }
}

// ---------------------------------------------------------------------------
// Closing and choosing.

void RGUIContextMenu::Close(bool bSendCancel) {
  if (!bOpen || bBusy) return;
  bBusy = true;
  StopScrollDragsExcept(nullptr);
  ReleaseMouseCapture();
  // Must come before the command and receiver are reset below.
  if (bSendCancel) {
    RInput::PostMessageFrom(pNotifyReceiver, iCancelCommand, pSender ? pSender : this);
  }
  // Icon settings and row height hold for one show; callers set them again before the next.
  fIconSizeW = fIconSizeH = 0;
  fIconLimitW = fIconLimitH = 0;
  iIconPosition = -1;
  SetButtonIconSize(0, 0);
  SetButtonIconLimits(0, 0);
  SetButtonIconPosition(0);
  iCancelCommand = iNotifyCommand = 0;
  pNotifyReceiver = nullptr;
  RInput::MarkActivity();
  AnimateWidth(0);
  RGUIToolBar::SetVisible(false);
  pList->AnimateToSize(0, 0);
  pList->SetVisible(false);
  fItemContentHeight = 0;
  pList->SetItemContentHeight(0);
  bOpen = false;
  bBusy = false;
}

RGUIControl* RGUIContextMenu::LiveSender() const {
  RGUIControl* sender = pSender ? pSender : pAnchor;
  return sender && IsControlAlive(sender) ? sender : nullptr;
}

// An entry without receiver or command answers false and leaves the menu open.
bool RGUIContextMenu::ChooseItem(int index, RGUIControl* reporter) {
  const auto it = mpMenuItems.find(index);
  if (it == mpMenuItems.end()) return false;
  // The copy means that nothing after this line depends on the map.
  const RGUIContextMenuItem item = it->second;
  if (item.pReceiver == nullptr || item.iCommand == 0) return false;
  iClickedItem = index;
  // Closing comes before delivery, so the receiver finds the menu closed and bBusy false, and may
  // show it or another menu from its handler.
  if (bCloseOnSelection) Close(false);
  return RInput::SendMessageData(item.pReceiver, item.iCommand, LiveSender(), reporter);
}

bool RGUIContextMenu::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  (void)data1;
  (void)data2;
  switch (id) {
    case kListSelectId:
      // The row index is the entry index here, without the offset of 1 used for buttons.
      return ChooseItem(static_cast<int>(pList->GetSelectedIndex()), sender);
    case kListNotifyId:
      RInput::PostMessageId(pNotifyReceiver, iNotifyCommand);
      return true;
    case kVBarPositionId:
    case kHBarPositionId:
      RInput::PostMessageId(pNotifyReceiver, iNotifyCommand);
      Invalidate();
      return true;
    default:
      break;
  }
  if (mpMenuItems.find(id - 1) == mpMenuItems.end()) return false;
  // Asked before the command is delivered, because the handler may destroy the button. The second
  // test below then keeps a dead sender out of ScrollToControl.
  const bool fromButton = sender && HasChild(sender);
  const bool sent = ChooseItem(id - 1, sender);
  if (fromButton && IsControlAlive(sender) && HasChild(sender)) {
    const float margin = DpiScaleX(20);
    ScrollToControl(sender, margin, margin, margin, margin, true, true, true, true, false, 1.5f,
                    false, true);
  }
  return sent;
}

// ---------------------------------------------------------------------------
// Drawing, skin and visibility.

void RGUIContextMenu::Draw(RRectF& rect, float scale) {
  if (IsShown()) {
    if (bListShown || pList->IsShown()) {
      // The list gets a copy since Draw takes the rectangle by reference and may change it; the
      // bar still needs the original.
      RRectF r = rect;
      pList->Draw(r, scale);
    }
    if (!bListMode) RGUIToolBar::Draw(rect, scale);
  }
  if (!IsShown() && !bOpen) {
    if (g_openMenu == this) g_openMenu = nullptr;
    // A false answer leaves the flag unset, so the next draw asks again.
    if (!bDeletionQueued) bDeletionQueued = DeleteLaterWhenDelivered();
  }
}

void RGUIContextMenu::ApplySkin() {
  if (bLoadedFromXml) return;
  RGUIToolBar::ApplySkin();
  if (pList == nullptr) return;
  const RColorRGBA menu = SkinMenu();
  pList->SetBackgroundColor(menu);
  pList->SetDividerColor(SkinBackground());
  pList->SetTextColor(SkinText());
  pList->SetStyle(RGUIShape::kRoundRect, menu, menu, RColorRGBA(0, 0, 0, 200),
                  RColorRGBA(255, 255, 255, 255), true, SX(4), 0, 0, SX(10), 0);
  pList->ApplySkin();
  // The list's own skin step sets its content colour: the menu's wins.
  pList->SetBackgroundColor(menu);
}

bool RGUIContextMenu::IsScrollable() const {
  if (pList && pList->IsShown() && pList->IsScrollable()) return true;
  return RGUIToolBar::IsScrollable();
}

// While a bar show is open the list stays hidden whatever bShow is; on a closed menu the list
// follows bShow.
void RGUIContextMenu::SetVisible(bool bShow) {
  RGUIToolBar::SetVisible(bShow);
  // A bar show keeps its list hidden.
  if (pList) pList->SetVisible(bShow && (bListMode || !bOpen));
}

void RGUIContextMenu::SetFade(bool fade) {
  RGUIToolBar::SetFade(fade);
  if (pList) pList->SetFade(fade);
}

// Counts the list as part of the menu although it is not a child. Draw relies on this to delay
// deletion until both parts are gone.
bool RGUIContextMenu::IsShown() const {
  return RGUIToolBar::IsShown() || (pList && pList->IsShown());
}

// Passes the limits to live buttons among the children and skips those already set, so repeating
// the same values causes no redraw.
void RGUIContextMenu::SetButtonIconLimits(float width, float height) {
  bool changed = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIButton* button = LiveButton(i);
    if (button == nullptr) continue;
    if (button->iIconLimitW == width && button->iIconLimitH == height) continue;
    button->SetIconLimit(width, height);
    button->InvalidateAll(false);
    changed = true;
  }
  if (changed) Invalidate();
}
