#pragma once
// RGUIDetailList (control type 25, element "DetailList"): a list of
// RGUIDetailListItem controls in one of two layouts - the list layout, rows
// inside a list view (RGUIListView), and the block layout, square tiles
// flowing in a scrolling panel. It can show a tool bar above the items and
// a round new button in its lower right corner, offers check boxes or radio
// buttons, per-item sub-menus and links, sorts its items by their info
// texts, and reports what the user does as posted commands to one receiver
// (RInput::PostMessageFrom; a post without a receiver is dropped). It keeps
// no selection of its own and enforces no exclusivity between radio
// buttons (each item's radio button only switches its own siblings).
//
// Every item lives in exactly one of the two containers; all operations on
// the items address the current container: the list view for layout type
// 0, the block panel for 1, and for any other value the block panel when it
// holds items, else the list view. The layout type follows the shared
// setting App/UI `MainListLayoutMode` (default 1) at every layout, unless
// the type is fixed, the list was loaded from XML (it keeps its type), or
// it sits in a map node's content holder (always the block layout).
//
// The block layout always has at least one column, however narrow the
// list. SortItems sorts in O(n log n) without deep recursion; equal keys
// may end in any order.
//
// It is also an RUndoRedoData: a copy of a whole list (CopyProperties and
// CopyItemsFrom into a new list) serves as the undo record of a list edit.
//
// Main thread only; item images load on background jobs that report to the
// items. Nothing fails loudly: commands for items that are gone are
// ignored, SetItemContent answers null for a dead item, RemoveItem answers
// false when nothing was removed.
//
// Sources by concern:
//   RGUIDetailList.cpp        construction, items, options, layout type,
//                             commands, visibility, skin
//   RGUIDetailListLayout.cpp  Update, SortItems, drawing, SVG and PDF
//   RGUIDetailListXml.cpp     SaveXml, LoadXml, CopyProperties
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RUndoRedoData.h"
#include "gui/content/RDetailListItemInfo.h"
#include "gui/core/RGUIPanel.h"
#include "gui/widgets/RGUIMenuItem.h"

class RGUIListView;
class RGUIButton;
class RGUIDetailListItem;

class RGUIDetailList : public RGUIPanel, public RUndoRedoData {
 public:
  static constexpr int kType = 25;
  // Commands the list's own parts send it.
  static constexpr int kItemActivatedCommand = 100;
  static constexpr int kItemCheckCommand = 101;
  static constexpr int kItemSubMenuCommand = 102;
  static constexpr int kNewButtonCommand = 103;
  static constexpr int kSpare1Command = 104;
  static constexpr int kSpare2Command = 105;
  static constexpr int kShowLayoutMenuCommand = -9999;
  static constexpr int kListLayoutCommand = -9998;
  static constexpr int kBlockLayoutCommand = -9997;
  // Layout types.
  static constexpr int kListLayout = 0;
  static constexpr int kBlockLayout = 1;
  static constexpr char16_t kDefaultSubMenuIcon[] = u"Icons/Simple/64x64/3DotVertical";
  static constexpr char16_t kNewButtonIcon[] = u"Icons/Simple/64x64/ThinPlus";

  // The six ids (activated, check, sub-menu, new, two spare), receiver,
  // default sub-menu items (may be null), new-button icon (empty hides the
  // new button), item sub-menu icon, radio buttons.
  RGUIDetailList(int activatedId, int checkId, int subMenuId, int newId, int spare1Id,
                 int spare2Id, RInput* receiver,
                 const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                 const std::u16string& newButtonIcon, const std::u16string& itemSubMenuIcon,
                 bool useRadioButtons, bool bUseDPI);
  // The same without the spare ids (0).
  RGUIDetailList(int activatedId, int checkId, int subMenuId, int newId, RInput* receiver,
                 const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                 const std::u16string& newButtonIcon, const std::u16string& itemSubMenuIcon,
                 bool useRadioButtons, bool bUseDPI);
  // Ids 0, no receiver, the three-dot sub-menu icon, check boxes.
  explicit RGUIDetailList(bool bUseDPI);
  ~RGUIDetailList() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyDetailList(RGUIControl& target, const RGUIControl& source);

  // Options, the two containers and the new button, then ApplySkin.
  void BuildParts();

  // ---- Items ----
  RGUIDetailListItem* AddItem(const RDetailListItemInfo& info);
  RGUIDetailListItem* AddSimpleItem(const std::u16string& image, const std::u16string& title,
                                    const std::u16string& hiddenInfo);
  // Null when the item is not a live item.
  RGUIDetailListItem* SetItemContent(RGUIDetailListItem* item, const RDetailListItemInfo& info);
  RGUIDetailListItem* CopyItem(const RGUIDetailListItem& other);
  // The list's properties, not its items, spare ids, default sub-menu
  // items or fixed flag.
  void CopyProperties(const RGUIDetailList& other);
  // Replaces the items with copies of the other list's, with their check
  // states and colours.
  void CopyItemsFrom(const RGUIDetailList& other);
  bool RemoveItem(RGUIDetailListItem* item);
  void RemoveAllItems();
  RGUIDetailListItem* GetItem(int index) const;
  int GetItemCount() const;
  // The current container (the list view or the block panel).
  RGUIControl* GetItemContainer() const;
  RGUIDetailListItem* FindItemByHiddenInfo(const std::u16string& text) const;
  bool HasItemWithHiddenInfo(const std::u16string& text) const;
  void UncheckAll();
  void CheckAll();
  int GetCheckedCount() const;
  // Sorts the current container's items by info entry k (see ComesBefore)
  // and relayouts when the order changed; nothing with fewer than two
  // items.
  void SortItems(int k);
  // The order of SortItems: an item with a key at k before one without;
  // keys of entries 0 and 1 greatest first, of 2 and 3 least first (code
  // unit by code unit); without keys (or k above 3) titles ignoring case.
  static bool ComesBefore(const RGUIDetailListItem& item, const RGUIDetailListItem& pivot, int k);

  // ---- Options ----
  void SetShowCheckBoxes(bool on);
  void SetShowCheckBoxesOnTop(bool on);
  void SetShowImages(bool on);
  void SetShowTitles(bool on);
  void SetShowInfo(bool on);
  void SetShowSubMenus(bool on);
  void SetItemSubMenuIcon(const std::u16string& path);
  void SetDefaultSubMenuItems(const std::vector<RGUIMenuItem>* items);
  const std::vector<RGUIMenuItem>& GetDefaultSubMenuItems() const { return vDefaultSubMenuItems; }
  void SetTitleTextHeight(float height);
  void SetInfoTextHeight(float height);
  void SetItemBackgroundColor(const RColorRGBA& colour) { cItemBackgroundColor = colour; }
  RColorRGBA GetItemBackgroundColor() const { return cItemBackgroundColor; }

  // ---- Layout type ----
  void SetLayoutType(int type);
  // -1 clears the fixed flag; any other value fixes it and applies it.
  void SetFixedLayoutType(int type);
  int GetLayoutType() const { return layoutType; }
  bool IsLayoutTypeFixed() const { return bFixedLayoutType; }
  // The layout the current container stands for (0 list, 1 block).
  int GetCurrentLayout() const;
  // The layout menu (List Layout, Block Layout) anchored at the control.
  void ShowLayoutMenu(RGUIControl* anchor);

  // ---- Tool bar ----
  // Deletes the current tool bar, attaches the control (type 21) as a child
  // and relayouts; null only removes.
  void SetToolBar(RGUIControl* toolBar);
  void RemoveToolBar();
  RGUIControl* GetToolBar() const { return pToolBar; }

  // The block layout's grid for a width: gap g, cell c = min((W - 3g) / 2,
  // the cell limit), pitch p = c + g, the columns that fit beside the
  // scroll bar (at least one) and the side d of every tile. Not valid when
  // p is not positive.
  struct BlockGrid {
    float gap = 0;
    float cell = 0;
    float pitch = 0;
    int columns = 0;
    float side = 0;
    bool valid = false;
  };
  static BlockGrid ComputeBlockGrid(float width, float gap, float cellLimit, float barReported,
                                    float barWidth);

  // ---- Parts ----
  RGUIListView* GetListView() const { return pListView; }
  RGUIPanel* GetBlockContainer() const { return pBlockContainer; }
  RGUIButton* GetNewButton() const { return pNewButton; }

  // ---- Added operations ----
  // The first four ids and the general command receiver (SetCommandReceiver),
  // not the posting receiver.
  virtual void GetCommandIds(int& activatedId, int& checkId, int& subMenuId, int& newId,
                             RInput*& receiver) const;
  virtual void SetCommandIds(int activatedId, int checkId, int subMenuId, int newId,
                             RInput* receiver);
  virtual void SetReceiver(RInput* receiver);
  virtual RInput* GetReceiver() const;

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  // Only items near the drawn ones keep a decoded picture: those more
  // than twice the drawn count (at least kPictureMargin) away release it.
  static constexpr int kPictureMargin = 16;
  // Pictures of items near (not in) the view that one draw starts loading.
  static constexpr int kPicturesAheadPerDraw = 4;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void InvalidateAll(bool bRecurse) override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void SetFade(bool fade) override;

  // ---- Fields ----
  int32_t layoutType = 0;
  bool bFixedLayoutType = false;
  RColorRGBA cItemBackgroundColor{0, 0, 0, 255};
  float fLastWidth = 0;
  float fLastHeight = 0;
  bool bRoundCorners = false;
  bool bUseRadioButtons = false;
  bool bShowCheckBoxes = true;
  bool bShowCheckBoxesOnTop = false;
  bool bShowImages = true;
  bool bShowTitles = true;
  bool bShowInfo = true;
  bool bShowSubMenus = true;
  bool bShowNewButton = true;
  bool bEnableHyperLinks = true;
  std::u16string sItemSubMenuIcon;
  float fHeightPerItem = 0;
  float fToolBarTitleHeight = 0;
  float fTitleTextHeight = 0;
  float fInfoTextHeight = 0;

 protected:
  // Shared by the constructors.
  void Construct(int activatedId, int checkId, int subMenuId, int newId, int spare1Id,
                 int spare2Id, RInput* receiver,
                 const std::vector<RGUIMenuItem>* defaultSubMenuItems,
                 const std::u16string& newButtonIcon, const std::u16string& itemSubMenuIcon,
                 bool useRadioButtons);
  // Pushes the six show options into every item and re-runs its layout.
  void PushShowOptions();
  // Posts id with sender to the receiver; dropped without one or id 0.
  void Post(int id, RGUIControl* sender);
  bool IsLiveItem(const RGUIControl* control) const;
  // The layout mode step 1 of the layout decides.
  int DecideLayoutMode();
  void LayoutBlock(float width, float top, float height);
  void ApplyShapes();
  void HandleItemActivated(RGUIControl* sender);
  void OpenItemSubMenu(RGUIDetailListItem* item, RGUIControl* button);
  // After a draw: items far from the drawn ones free their decoded
  // pictures, items near them load theirs again.
  void KeepPicturesNearView(uint64_t pass);

  RGUIListView* pListView = nullptr;
  RGUIPanel* pBlockContainer = nullptr;
  RGUIButton* pNewButton = nullptr;
  RInput* pReceiver = nullptr;
  std::vector<RGUIMenuItem> vDefaultSubMenuItems;
  int32_t iActivatedId = 0;
  int32_t iCheckId = 0;
  int32_t iSubMenuId = 0;
  int32_t iNewId = 0;
  int32_t iSpare1Id = 0;
  int32_t iSpare2Id = 0;
  RGUIControl* pToolBar = nullptr;
  float fNewButtonIconLimit = 0;
  // What the last pass that walked the items found (Update, step 7).
  const RGUIControl* pItemsSeenIn = nullptr;
  int iItemsSeen = -1;
  float fTitleHeightSeen = -1;
  float fInfoHeightSeen = -1;
};
