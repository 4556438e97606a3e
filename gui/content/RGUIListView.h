#pragma once
// RGUIListView (control type 16, element "ListView"): a vertically
// scrolling list of item controls of one row height. Rows are its
// children in index order; row i occupies cell i. Only the visible rows are
// placed, updated, ticked, drawn and fed with input (the control's visible
// index range). A tap selects a row; selection, long press, drop of a
// dragged row copy and scrolling reach the receiver through immediate
// messages, only while the receiver is registered. The list draws an
// optional background shape, dividers under the rows, a frame, and its own
// two scroll bars (owned, not children). Context menus, the log box and the
// detail list build their rows on it.
//
// Some callers name operations by older names; they are the same ones:
// AppendControl is AddItem, AddTextItem with an icon is AddIconItem,
// SetSelectedIndex is SelectItem, RemoveItemAt is RemoveItem of the row at
// an index, MeasureItemWidth is SetItemTextHeight, GetItemPitch is
// GetItemHeight.
//
// Main thread only. Nothing fails loudly: indices past the count change
// nothing (or answer null / 0), a row that is not a child is refused
// (false), and messages to a receiver that is gone are not sent.
//
// Sources by concern:
//   RGUIListView.cpp        construction, rows, selection, properties, XML
//   RGUIListViewLayout.cpp  Update, drawing, SVG and PDF
//   RGUIListViewInput.cpp   input, long press and drag copy, tick, commands
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIScrollHandler.h"
#include "gui/core/RGUIShape.h"

class RGUIScrollBarV;
class RSpritePathAdvance;

class RGUIListView : public RGUIControl, public RGUIScrollHandler {
 public:
  static constexpr int kType = 16;
  // The ids the list's own bars report with.
  static constexpr int32_t kVBarId = static_cast<int32_t>(0xFED11CDAu);
  static constexpr int32_t kHBarId = static_cast<int32_t>(0xFED11CD9u);
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  explicit RGUIListView(bool bUseDPI);
  // Context menus and the log box.
  RGUIListView(int selectId, int scrollId, RInput* receiver, bool bUseDPI);
  // The detail list.
  RGUIListView(int selectId, int longPressId, int dropId, RInput* receiver, bool bUseDPI);
  ~RGUIListView() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyListView(RGUIControl& target, const RGUIControl& source);

  // ---- Rows ----
  void SetReceiver(RInput* receiver) { commandReceiver = receiver; }
  void SetScrollBarSkin(const std::u16string& path);
  void SetTextItems(const std::vector<std::u16string>& texts, float width);
  // Inserts at the index (clamped to the count); the uMaxLines rule may
  // drop row 0. Answers the control.
  RGUIControl* InsertItem(RGUIControl* control, int index, float width);
  RGUIControl* AddItem(RGUIControl* control, float width);
  RGUIControl* InsertIconItem(const std::u16string& text, const std::u16string& icon,
                              int iconPosition, int index, float width,
                              const std::u16string& stateIcon = u"");
  RGUIControl* AddIconItem(const std::u16string& text, const std::u16string& icon,
                           int iconPosition, float width, const std::u16string& stateIcon = u"");
  RGUIControl* InsertTextItem(const std::u16string& text, int index, float width);
  RGUIControl* AddTextItem(const std::u16string& text, float width);
  void CopyItemsFrom(const RGUIListView& other);
  bool RemoveItem(RGUIControl* control);
  void ClearItems();
  void SelectItem(uint32_t index);
  void SelectItemByText(const std::u16string& text);
  const char16_t* GetSelectedText() const;
  uint32_t GetSelectedIndex() const { return uSelectedIndex; }
  RGUIControl* GetSelectedItem() const;
  RGUIControl* GetItem(uint32_t index) const;
  RGUIControl* GetItemAt(uint32_t index) const { return GetItem(index); }
  void SetSelectable(bool selectable) { bSelectable = selectable; }
  bool CanSelect() const;
  int GetItemCount() const { return GetChildCount(); }
  void SetMaxLines(uint32_t lines) { uMaxLines = lines; }
  uint32_t GetMaxLines() const { return uMaxLines; }
  void SetItemContentHeight(float height);
  float GetItemContentHeight() const { return iItemContentHeight; }
  // The cell height: item margins top and bottom around the content.
  float GetItemHeight() const;
  // Gives the row the text height; its content width (0 past the count).
  float SetItemTextHeight(uint32_t index, float height);
  void SetItemWidth(uint32_t index, float width);
  void SetItemMargins(const RRectF& margins);
  void SetItemMargins(float top, float left, float bottom, float right);
  RRectF GetItemMargins() const { return rcItemMargins; }
  void SetBackColor(const RColorRGBA& colour);
  void SetFrameColor(const RColorRGBA& colour);
  RColorRGBA GetFrameColor() const { return cFrameColor; }
  void SetDividerColor(const RColorRGBA& colour);
  RColorRGBA GetDividerColor() const { return cDividerColor; }
  void SetShowDividers(bool show);
  // The background shape's outline and colours (the RGUIPanel back-shape
  // order), then a full invalidation.
  void SetStyle(int type, const RColorRGBA& back, const RColorRGBA& frame,
                const RColorRGBA& shadow, const RColorRGBA& selection, bool dropShadow,
                float frameThickness, float cornerPercent, int cornerPosition,
                float cornerLength, uint8_t cornerBits);
  void CopyProperties(const RGUIListView& other);
  // The row under a screen point (rect is the list's own rectangle).
  int ItemIndexAt(const RRectF& rect, float scale, float y) const;
  RGUIScrollBarV* GetVBar() const { return pVBar; }
  RGUIScrollBarV* GetHBar() const { return pHBar; }
  int GetFirstVisible() const { return static_cast<int>(uFirstVisible); }
  int GetLastVisible() const { return static_cast<int>(uLastVisible); }
  RGUIControl* GetDragCopy() const { return pDragCopy; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void InvalidateAll(bool bRecurse) override;
  void SetCurrentResource(const std::u16string& path) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnDrag(const RRectF& rect, float scale, float x, float y) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  void ApplySkin() override;
  RGUIControl* GetHorizontalScrollBar() const override;
  RGUIControl* GetVerticalScrollBar() const override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  float GetItemTopAt(float x, float y) override;
  void SetTextHeight(float height) override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  void ClearTextHighlights() override { uSelectedIndex = kNone; }
  void SetAlpha(int alpha) override;
  void SetColor(const RColorRGBA& colour) override;
  void SetBackgroundAlpha(int alpha) override;
  uint8_t GetBackgroundAlpha() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void SetFade(bool fade) override;
  bool IsScrollable() const override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Options callers set ----
  bool bAnimateMoves = true;
  bool bShowBackground = true;
  bool bShowFrame = true;
  bool bShowDividers = false;
  bool bShowHighlight = false;
  bool bSelectable = true;
  bool bScrollable = true;
  bool bAllowVerticalScroll = true;
  bool bAllowHorizontalScroll = false;
  bool bShowVScrollOnlyWhileScrolling = false;
  bool bShowHScrollOnlyWhileScrolling = false;
  RColorRGBA cTextColor{0, 0, 0, 255};
  float iItemContentHeight = 30;
  float iTextHeight = 0;
  RRectF rcItemMargins;
  uint32_t uSelectedIndex = kNone;
  uint32_t uMaxLines = kNone;
  int32_t iSelectCommand = 0;
  int32_t iLongPressCommand = 0;
  int32_t iDropCommand = 0;
  int32_t iScrollCommand = 0;
  std::unique_ptr<RGUIShape> pBackShape;

 protected:
  void Init();
  void UpdateScrollRanges();
  void MoveBarAfterRemoval();
  RRectF OwnRect(const RRectF& rect, float scale) const;
  RGUIControl* MakeIconRow(const std::u16string& text, const std::u16string& icon,
                           int iconPosition, const std::u16string& stateIcon);
  void DropDragCopy();
  // Takes the row out of the list at once and queues it for deletion.
  void DropRow(RGUIControl* row);
  bool IsDescendant(const RGUIControl* control) const;
  bool BarNeeded(bool horizontal) const { return horizontal ? bHBarNeeded : bVBarNeeded; }
  void DrawRows(const RRectF& own, float scale);

  float fAppliedOffset = 0;
  float fLastWidth = 0;
  float fLastHeight = 0;
  std::unique_ptr<RSpritePathAdvance> pDivider;
  std::unique_ptr<RSpritePathAdvance> pFrame;
  RColorRGBA cFrameColor{0, 0, 0, 255};
  RColorRGBA cDividerColor{0, 0, 0, 255};
  int64_t tLastScroll = 0;
  bool bVBarNeeded = false;
  bool bHBarNeeded = false;
  uint32_t uFirstVisible = 0;
  uint32_t uLastVisible = 0;
  bool bEnabledSeen = true;
  RGUIScrollBarV* pVBar = nullptr;
  RGUIScrollBarV* pHBar = nullptr;
  float fWidestRow = 0;
  RGUIControl* pDragCopy = nullptr;
  RPointF ptPressPoint;
  RPointF ptDragStart;
  float fAutoScrollSpeed = 0;
  float fLastTextHeightApplied = 0;
  float fLastContentHeightApplied = 0;
};
