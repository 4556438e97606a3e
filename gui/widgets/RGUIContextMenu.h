#pragma once
// RGUIContextMenu (control type 20, element "ContextMenu"): the program's
// one pop-up menu. A caller creates it with new, fills it with items,
// shows it against an anchor control (or at the last pointer position) and
// forgets it: the menu places itself on the top layer, delivers the chosen
// item's command id at once to the item's receiver, closes on a choice, on
// Escape or on input outside (by its outside-input policy), and queues
// itself for deletion once it is closed and no longer shown. A caller that
// keeps the pointer across frames tests it with IsControlAlive first.
//
// Two presentations, chosen at every show: a list (an RGUIListView the
// menu owns, not a child: one row per item with icon, text, state icon or
// an embedded control) or a bar (the menu's own RGUIToolBar base: one
// button per item in a row that scrolls when wider than the screen).
//
// The sender of an item's command is the caller's sender, or the anchor
// standing in for it, and only while that control is alive (else null): a
// list may delete the entry its menu was opened for. The open-menu pointer
// (GetOpenContextMenu) never outlives its menu: the destructor clears it
// too, not only the draw step.
//
// Main thread only. No errors are reported: a command that matches no item
// answers false; a show or close during another show or close is ignored.
//
// Sources by concern:
//   RGUIContextMenu.cpp        construction, items, show, placement, close,
//                              commands, drawing, skin
//   RGUIContextMenuInput.cpp   the input policy, relayout and tick
#include <map>
#include <string>
#include <vector>

#include "gui/widgets/RGUIMenuItem.h"
#include "gui/widgets/RGUIToolBar.h"

class RGUIListView;

// One menu entry, kept by value.
struct RGUIContextMenuItem {
  std::u16string sIcon;
  std::u16string sText;
  std::u16string sStateIcon;
  int iCommand = 0;
  RInput* pReceiver = nullptr;
  bool bEnabled = true;
  bool bItemFlag = false;
};

class RGUIContextMenu : public RGUIToolBar {
 public:
  static constexpr int kType = 20;
  // The ids of the menu's own list.
  static constexpr int kListSelectId = -198608;
  static constexpr int kListNotifyId = -198609;

  explicit RGUIContextMenu(bool bUseDPI);
  ~RGUIContextMenu() override;

  static RGUIControl* Create(bool bUseDPI);

  // ---- Contents ----
  void AddItem(const std::u16string& sIcon, const std::u16string& sText, int iCommand,
               RInput* pReceiver, bool bEnabled, const std::u16string& sStateIcon = u"");
  // The menu owns pControl until a list show hands it to the list.
  void AddControlItem(RGUIControl* pControl, const std::u16string& sText, int iCommand,
                      RInput* pReceiver, bool bEnabled, bool bItemFlag,
                      const std::u16string& sStateIcon = u"");
  void AddItems(const std::vector<RGUIMenuItem>& list);
  void Clear();
  int GetMenuItemCount() const { return static_cast<int>(mpMenuItems.size()); }

  // ---- Showing and closing ----
  void Show(RGUIControl* pAnchor, bool bListMode);
  void ShowWithOption(RGUIControl* pAnchor, bool bListMode, bool bActivateList);
  void ShowForPullDown(RGUIControl* pAnchor, bool bListMode, bool bShowDividers,
                       bool bActivateList, bool bCloseOnOutside, bool bCentreOnAnchor,
                       bool bUserFlag, bool bCloseOnSelection, bool bPassOutsideInput);
  void ShowEx(RGUIControl* pAnchor, bool bListMode, int iCancelCommand, int iNotifyCommand,
              RInput* pNotifyReceiver, RGUIControl* pSender, float fMinSize,
              bool bShowDividers, const RColorRGBA& cMenuColor, bool bActivateList,
              bool bCloseOnOutside, bool bCentreOnAnchor, bool bUserFlag,
              bool bCloseOnSelection, bool bPassOutsideInput);
  void Close(bool bSendCancel);
  bool IsOpen() const { return bOpen; }
  bool IsListMode() const { return bListMode; }
  int GetClickedItem() const { return iClickedItem; }
  RGUIListView* GetList() const { return pList; }
  RPointF GetAnchorPoint() const { return ptAnchor; }
  int GetAnchorAlignment() const { return eAnchorAlignment; }
  float GetListWidth() const { return fListWidth; }
  float GetListHeight() const { return fListHeight; }
  virtual void SetListSelectable(bool selectable);

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  bool IsScrollable() const override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  bool IsShown() const override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void SetButtonIconLimits(float width, float height) override;

  // The menu shown last, or null once it has closed, hidden and queued
  // itself for deletion, or was destroyed.
  static RGUIContextMenu* GetOpenContextMenu();
  // Closes, without cancel command, every open menu.
  static void CloseAllContextMenus();

  // ---- What callers set before a show ----
  float fItemContentHeight = 0;
  float fIconSizeW = 0;
  float fIconSizeH = 0;
  float fIconLimitW = 0;
  float fIconLimitH = 0;
  int iIconPosition = -1;
  // The list's text colour when not black.
  RColorRGBA cItemTextColor{0, 0, 0, 255};

 protected:
  // Chooses the item: records it, closes when asked to, delivers its
  // command; true when a message was sent.
  bool ChooseItem(int index, RGUIControl* reporter);
  void FillBar(float fMinSize);
  void FillList();
  void PlaceAnchor();
  // The sender of item commands: the caller's, else the anchor, only alive.
  RGUIControl* LiveSender() const;
  float SX(float v) const { return ScaleX(v); }
  float SY(float v) const { return ScaleY(v); }
  bool AnyScrollDrag() const;
  RRectF HitRect(const RRectF& clip, float scale) const;
  void PlaceWithin(RGUIControl* part, float x, float y);

  std::map<int, RGUIContextMenuItem> mpMenuItems;
  std::map<int, RGUIControl*> mpItemControls;
  RGUIListView* pList = nullptr;
  RGUIControl* pAnchor = nullptr;
  RGUIControl* pSender = nullptr;
  bool bOpen = false;
  bool bBusy = false;
  bool bListMode = false;
  bool bListShown = false;
  bool bCloseOnOutside = true;
  bool bUserFlag = false;
  bool bCloseOnSelection = true;
  bool bPassOutsideInput = false;
  int iClickedItem = -1;
  int iCancelCommand = 0;
  int iNotifyCommand = 0;
  RInput* pNotifyReceiver = nullptr;
  float fListWidth = 0;
  float fListHeight = 0;
  float fMinSizeShown = 0;
  RPointF ptAnchor;
  int eAnchorAlignment = 0;
  bool bCentreOnAnchor = false;
  RGUIControl* pPressedControl = nullptr;
  bool bPressSeen = false;
  bool bSwallowRelease = false;
  bool bPassingThrough = false;
  bool bPointerOver = false;
  RPointF ptListSizeSeen;
  bool bDeletionQueued = false;
};
