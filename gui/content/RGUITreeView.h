#pragma once
// RGUITreeView (control type 53, element "TreeView"): a scrolling panel of
// RGUITextWithIcon rows indented by level, with an arrow before rows that
// have children. Two modes:
// - Map outline (ShowForMap): one row per listed node of an open map, the
//   roots in order each followed by the sub-nodes of expanded nodes. The
//   map is reached only through an RTreeViewMapSource; every edit (select,
//   expand, collapse, add, edit text, delete, drag to reattach, undo, redo)
//   is the map's own operation, and the map asks the outline to rebuild.
// - Folder tree (ShowFolders): one row per folder below a root folder,
//   read-only; rows are reused by path across rebuilds.
//
// Rows are 35 units apart (DPI-scaled vertically); the row list holds
// every listed row, but in map mode items exist only for the rows near
// the view and are reused by node, so a rebuild of a large map costs its
// walk, not one control per node. A rebuild is never done at once: the
// request is taken by the next Tick, at most one per frame.
//
// The seven buttons (add, edit text, delete beside the selected row; undo,
// redo, close, search in a column at the right edge) are owned, parented
// to the view without being children. Main thread only; other code
// influences the view through the rebuild request, the node to reveal and
// the node to select, read at the next Tick. Commands that need a control
// that died do nothing and count as handled.
//
// Sources: RGUITreeView.cpp (construction, showing, closing, commands,
// dialogs, skin), RGUITreeViewRows.cpp (rebuild, items, texts, colours,
// row lookup, layout), RGUITreeViewInput.cpp (input, selection, drag and
// drop, Tick, drawing).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/content/RTreeViewMapSource.h"
#include "gui/core/RGUIPanel.h"

class RGUIButton;
class RGUIInputDialog;
class RGUITextWithIcon;

class RGUITreeView : public RGUIPanel {
 public:
  static constexpr int kType = 53;
  // Item commands.
  static constexpr int kItemPress = 100;
  static constexpr int kItemRelease = 101;
  static constexpr int kIconPress = 102;
  static constexpr int kIconRelease = 103;
  static constexpr int kItemMove = 104;
  static constexpr int kItemLongPress = 105;
  // Buttons.
  static constexpr int kAddButton = 502;
  static constexpr int kEditButton = 503;
  static constexpr int kDeleteButton = 504;
  static constexpr int kUndoButton = 505;
  static constexpr int kRedoButton = 506;
  static constexpr int kCloseButton = 507;
  static constexpr int kSearchButton = 508;
  // Dialogs.
  static constexpr int kEditDone = 600;
  static constexpr int kEditCancel = 601;
  static constexpr int kAddDone = 700;
  static constexpr int kAddCancel = 701;
  static constexpr int kAddAnother = 702;
  // The map editor's commands: a sub-node under the selected node, and
  // choosing the sender node.
  static constexpr int kEditorAddSubNode = 10000;
  static constexpr int kEditorChooseNode = 10002;

  explicit RGUITreeView(bool bUseDPI);
  ~RGUITreeView() override;
  RGUITreeView(const RGUITreeView&) = delete;
  RGUITreeView& operator=(const RGUITreeView&) = delete;

  static RGUIControl* Create(bool bUseDPI);

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetTextColor(const RColorRGBA& colour) override;
  bool GetCustomContentBounds(RPointF& minOut, RPointF& maxOut) override;
  void DrawOverChildren(RRectF& rect, float scale) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Showing and closing ----
  virtual void PlaceItemButtons();
  virtual void ShowFolders(const std::u16string& rootPath, const std::u16string& rootTitle,
                           const std::u16string& openUpToPath, bool readOnly, int closeId,
                           RInput* receiver, bool showAsSlideIn, bool closeOnOutsidePress,
                           bool showCloseButton);
  virtual void ShowWithoutListing(bool listingOff, bool readOnly, int closeId, RInput* receiver,
                                  bool showAsSlideIn, bool closeOnOutsidePress,
                                  bool showCloseButton);
  // The source stays the caller's; it must outlive the open outline.
  virtual void ShowForMap(RTreeViewMapSource* source, bool readOnly, int closeId,
                          RInput* receiver, bool showAsSlideIn, bool closeOnOutsidePress,
                          bool showCloseButton, bool toolBarLabels);
  virtual void Close();
  virtual void CloseView(bool clear);
  virtual bool IsOpen() const { return bOpen; }

  // ---- What the map editor and its search set ----
  void RequestRebuild() { bRebuildRequested = true; }
  bool IsRebuildRequested() const { return bRebuildRequested; }
  void SetNodeToSelect(RGUIControl* node) { pNodeToSelect = node; }
  RGUIControl* GetNodeToSelect() const { return pNodeToSelect; }
  void SetNodeToReveal(RGUIControl* node) { pNodeToReveal = node; }
  void UpdateItemColors();
  void UpdateItemColor(RGUIControl* node);
  void ExpandToItem(RGUITextWithIcon* item);
  RGUITextWithIcon* GetParentItem(RGUITextWithIcon* item) const;

  // ---- Rows ----
  void Rebuild();
  // The index among the children of the item of the row, moving one row
  // at a time (upward: towards row 0; downward: away from it) while the
  // row has no item; steps counts the moves. -1 without items.
  int FindItemIndexByRow(int row, bool upward, int* steps) const;
  void SelectItem(RGUITextWithIcon* item, bool selectInMap);
  bool OnItemIconReleased(RGUIControl* sender);
  void SetItemTextFrom(RGUIControl* textControl, RGUITextWithIcon* item);

  // ---- Read access (callers and tests) ----
  RGUITextWithIcon* GetItemOfNode(const RGUIControl* node) const;
  RGUIControl* GetNodeOfItem(const RGUITextWithIcon* item) const;
  RGUITextWithIcon* GetItemOfPath(const std::u16string& path) const;
  // The folder a folder-tree item stands for; "" for any other item.
  std::u16string GetFolderPathOfItem(const RGUITextWithIcon* item) const;
  RGUITextWithIcon* GetSelectedItem() const { return pSelectedItem; }
  // Every listed row in order: the node (map mode) or null.
  int GetRowCount() const { return static_cast<int>(rows.size()); }
  RGUIControl* GetRowNode(int row) const;
  RGUITextWithIcon* GetRowItem(int row) const;
  int GetRebuildCount() const { return iRebuildCount; }
  bool IsDragging() const { return bDragging; }
  RGUITextWithIcon* GetDragImage() const { return pDragImage.get(); }
  RGUIInputDialog* GetInputDialog() const { return pInputDialog; }
  RGUIButton* GetButton(int command) const;
  bool IsReadOnly() const { return bReadOnly; }
  int GetFirstVisibleIndex() const { return GetVisibleFirst(); }
  int GetLastVisibleIndex() const { return GetVisibleLast(); }

  // Asset names given to items; callers may replace them.
  std::u16string sExpandedIcon;
  std::u16string sCollapsedIcon;
  std::u16string sLeafIcon;
  bool bIncludeFiles = false;

 private:
  // One listed row: its node (map mode), its item when it has one, and
  // where it goes.
  struct Row {
    RGUIControl* node = nullptr;
    RGUITextWithIcon* item = nullptr;
    float x = 0;
    float y = 0;
  };
  struct FolderState {
    std::u16string path;
    bool expanded = false;
    bool expandedKnown = false;
    bool expandable = false;
    int subFolderCount = 0;
    RGUITextWithIcon* parentItem = nullptr;
  };

  void BuildParts();
  RGUIButton* MakeButton(int command, const std::u16string& resource, const std::u16string& icon,
                         const RColorRGBA& iconColour);
  void ClearItems();
  void HideItemButtons();
  // Every item's highlight off.
  void ClearHighlights();
  bool IsEditable() const { return !bReadOnly; }
  bool IsMapMode() const { return pSource != nullptr; }
  RGUITextWithIcon* NewItem();
  bool IsItem(const RGUIControl* control) const;
  bool IsLiveItem(const RGUITextWithIcon* item) const;
  RGUIControl* LiveNodeOf(const RGUITextWithIcon* item) const;
  bool IsEditorAlive() const;
  void DockAsSlideIn(bool sized);
  float RowHeight() const;

  // Map rows: the walk, then items for the rows near the view.
  void RebuildMapRows();
  void PlaceMapItems(int firstRow, int lastRow);
  void FillNodeItem(RGUITextWithIcon* item, RGUIControl* node, const Row& row, bool isNew);
  void ApplyNodeColors(RGUITextWithIcon* item, const RGUIControl* node);
  RGUITextWithIcon* EnsureRowItem(int row);
  // Folder rows.
  void RebuildFolderRows();
  void AddFolderItem(const std::u16string& path, bool expandable, float x, float y,
                     RGUITextWithIcon* parentItem);
  void SizeItem(RGUITextWithIcon* item, float minWidth, float maxWidth);
  void ComputeVisibleRange();
  void OrderChildrenByRows();
  // The rows the view shows now (with a margin of rows either side).
  void RowsNearView(int& first, int& last) const;

  // Commands.
  bool ShowAddSubnodeDialog();
  bool ShowEditTextDialog();
  bool ApplyEditedText(void* text, void* format);
  bool AddSubNode(void* text, void* format);
  bool DeleteSelected();
  RGUIInputDialog* EnsureInputDialog();

  // Drag and drop.
  void StartDrag(RGUITextWithIcon* item);
  void MoveDrag(float x, float y);
  void Drop();
  void AutoScroll();
  // The view rectangle's pointer position in content units.
  RPointF ContentPoint(float x, float y) const;
  bool IsOwnDescendant(RGUIControl* node, RGUIControl* target) const;

  RGUIInputDialog* pInputDialog = nullptr;
  bool bDragging = false;
  bool bDragStarted = false;
  RPointF ptPress;
  RPointF ptDragOrigin;
  RGUITextWithIcon* pSelectedItem = nullptr;
  RGUITextWithIcon* pEditedItem = nullptr;
  RGUIControl* pDropTarget = nullptr;
  std::unique_ptr<RGUITextWithIcon> pDragImage;
  RRectF rView{0, 0, 0, 0};
  // The parent rectangle and scale of the last positional input.
  RRectF rInputRect{0, 0, 0, 0};
  float fInputScale = 1;
  RPointF ptPointer;
  bool bOpen = false;
  bool bReadOnly = false;
  RGUIControl* pSubNodeParent = nullptr;
  RGUIControl* pNodeToReveal = nullptr;
  RTreeViewMapSource* pSource = nullptr;
  RGUIControl* pNodeToSelect = nullptr;
  bool bListingOff = false;
  std::u16string sRootPath;
  std::u16string sRootTitle;
  std::u16string sOpenUpToPath;
  bool bShowAsSlideIn = false;
  bool bCloseOnOutsidePress = false;
  bool bShowCloseButton = false;
  bool bToolBarLabels = false;
  bool bRebuildRequested = false;
  int iCloseId = 0;
  RColorRGBA cItemTextColor{20, 20, 20, 254};
  RInput* pReceiver = nullptr;
  RGUIButton* pDeleteButton = nullptr;
  RGUIButton* pAddButton = nullptr;
  RGUIButton* pEditButton = nullptr;
  RGUIButton* pUndoButton = nullptr;
  RGUIButton* pRedoButton = nullptr;
  RGUIButton* pCloseButton = nullptr;
  RGUIButton* pSearchButton = nullptr;

  std::map<RGUITextWithIcon*, RGUIControl*> itemToNode;
  std::map<const RGUIControl*, RGUITextWithIcon*> nodeToItem;
  std::map<RGUITextWithIcon*, RGUIControl*> itemToTextControl;
  // Map items off the rows near the view, kept for the next rows shown.
  std::vector<RGUITextWithIcon*> spareItems;
  std::map<std::u16string, RGUITextWithIcon*> pathToItem;
  std::map<RGUITextWithIcon*, FolderState> folderItems;
  std::vector<Row> rows;
  std::vector<RTreeViewListedNode> listedNodes;
  // Rows that have items now (map mode).
  int iPlacedFirst = -1;
  int iPlacedLast = -1;
  float fMaxRowRight = 0;
  float fLastWidth = 0;
  float fLastHeight = 0;
  int iRebuildCount = 0;
};
