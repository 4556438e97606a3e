#pragma once
// RGUIToolBar (control type 21, element "ToolBar"): the strip of push
// buttons used all over the interface. Each item is an RGUIButton child
// paired with an RGUIMenuItem record (by child index) that holds the item's
// command id and the receiver it goes to; the bar lays the items out in a
// row or a column, scrolls when they overflow (it is a panel), draws
// separator lines for separator records, forwards each button's command to
// the item's receiver at once, and keeps its buttons' colours, text height,
// shape and skin in step. The context menu and the tab bar derive from it.
//
// Main thread only, like every control. Nothing is reported: a command
// from a control that is not a child, without a record, with another id or
// without a receiver is not handled (false); dead children are skipped by
// the layout; out-of-range indices are ignored, except that an insertion
// index below -1 or past the item count appends, so that record i always
// belongs to child i.
//
// Sources by concern:
//   RGUIToolBar.cpp        construction, items, properties, commands
//   RGUIToolBarLayout.cpp  Update, MeasureItemsWidth, drawing and export
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIShape.h"
#include "gui/widgets/RGUIMenuItem.h"

class RGUIButton;
class RSpritePathAdvance;

class RGUIToolBar : public RGUIPanel {
 public:
  static constexpr int kType = 21;

  RGUIToolBar(int orientation, bool bUseDPI);
  explicit RGUIToolBar(bool bUseDPI);
  ~RGUIToolBar() override;

  // The factory's create and copy routines.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyToolBar(RGUIControl& target, const RGUIControl& source);

  // ---- Items (each call relayouts the bar and its parents) ----
  // index -1 appends; see the contract for other out-of-range indices.
  RGUIButton* InsertItem(const std::u16string& icon, const std::u16string& text, int commandId,
                         RInput* target, bool enabled, bool visible,
                         const std::u16string& hiddenInfo, const std::u16string& stateIcon,
                         int index);
  RGUIButton* InsertMenuItem(RGUIMenuItem item, int index);
  RGUIButton* InsertSeparator(int index);
  void SetItems(const std::vector<RGUIMenuItem>& list);
  void ClearItems();
  void SetItemVisible(int index, bool visible);
  // The label under the item's icon shown (its record's text) or hidden;
  // the bar lays out again only when that changes.
  void SetItemTextVisible(int index, bool visible);
  // The item at the index (a child) with all its descendants; an index
  // past the children or the state the item has already changes nothing.
  void SetItemEnabled(int index, bool enabled);
  int GetItemCount() const { return GetChildCount(); }
  // The record of child index; null when there is none.
  const RGUIMenuItem* GetItemRecord(int index) const;
  RGUIButton* GetButton(int index) const;
  virtual void SelectItem(int index);
  // The index of the first child whose visible flag (InsertItem's) is set;
  // -1 when none is.
  int FirstVisibleItem() const;
  int GetSelectedIndex() const { return iSelectedIndex; }

  // ---- Buttons' look ----
  void SetButtonsShape(const RGUIShape& shape);
  void SetButtonsResource(const std::u16string& path);
  virtual void SetButtonIconLimits(float width, float height);
  void SetButtonsTextLimitHeight(float height);
  void SetButtonIconPosition(int position);
  void SetButtonIconSize(float width, float height);
  // The bar's look and options from another bar (clones).
  void CopyToolBarProperties(const RGUIToolBar& other);

  // The separator lines of the last layout, in the bar's frame.
  const std::vector<std::unique_ptr<RSpritePathAdvance>>& GetSeparatorLines() const {
    return separatorLines;
  }

  // The horizontal extent of the visible items laid out at the trial size;
  // the bar's size and preferred size are restored afterwards.
  float MeasureItemsWidth(float trialWidth, float trialHeight);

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
  void SetToggleStyle(int style) override;
  void SetTextHeight(float height) override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void SetIconColor(const RColorRGBA& colour) override;
  RColorRGBA GetIconColor() const override;

  // ---- What owners set ----
  // Lower bounds of an item's width in a row and height in a column (the
  // tab bar's).
  float fMinItemWidth = 0;
  float fMinItemHeight = 0;
  // A left release on the bar's background (or anywhere, when no button
  // takes it) goes at once to this target with the control under the
  // point as sender; 0 = none.
  int iBackgroundClickCommand = 0;
  RInput* pBackgroundClickTarget = nullptr;

  // 0 horizontal row, 1 vertical column; other values lay nothing out.
  int orientation = 0;

 protected:
  void BuildParts();
  // Copies the records of keys >= index one key up (highest first) and
  // answers the index to insert at.
  int MakeRoomAt(int index);
  // The button's colours, text height and skin as every new item gets them.
  void StyleNewButton(RGUIButton* button, const std::u16string& icon, bool enabled);
  // Live direct child that is a button.
  RGUIButton* LiveButton(int index) const;
  void LayoutRow(int n, float gap);
  void LayoutColumn(int n, float gap);
  void AlignItems(float extent, bool row);
  // The bar's own rectangle inside the parent's.
  RRectF BarRect(const RRectF& rect, float scale) const;
  float ScaleX(float v) const;
  float ScaleY(float v) const;

  int iButtonIconPosition = 0;
  std::map<int, RGUIMenuItem> mpItems;
  RColorRGBA cButtonColor{0, 0, 0, 255};
  RColorRGBA cIconColor{0, 0, 0, 255};
  uint8_t uAlpha = 255;
  RColorRGBA cTextColor{0, 0, 0, 255};
  float fTextHeight = 0;
  std::u16string sButtonSkin;
  RGUIShape buttonShape;
  int iToggleStyle = 0;
  int iSelectedIndex = -1;
  std::map<RGUIControl*, bool> mpVisible;
  std::vector<std::unique_ptr<RSpritePathAdvance>> separatorLines;
  float fLaidOutWidth = -1;
  float fLaidOutHeight = -1;
};
