#pragma once
// RGUIGridView (control type 17, element "GridView"): columns side by
// side (its children, in index order) over a background, with a header
// bar in which each column shows its own header control, a line under the
// header bar, a frame around the grid and two scroll bars of its own
// (held by pointer, not children). One column can be raised: it is drawn
// after the others, over them (the column the user holds and drags).
//
// This unit holds the construction, the drawing order, the background,
// frame and colour members and the visibility and fade families; column
// input, dragging and the scroll layout come with the grid's content
// behaviour. Headers given with SetColumnHeader belong to the grid. Main
// thread only; construction and destruction join and leave the scroll
// handlers' set under its lock. Nothing fails.
#include <map>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIScrollHandler.h"
#include "render/RSpritePath.h"

class RGUIScrollBarV;

class RGUIGridView : public RGUIControl, public RGUIScrollHandler {
 public:
  static constexpr int kType = 17;
  static constexpr int kVerticalBarId = -19850022;
  static constexpr int kHorizontalBarId = -19850023;

  explicit RGUIGridView(bool bUseDPI);
  ~RGUIGridView() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyGridView(RGUIControl& target, const RGUIControl& source);
  // The background sprite, the options and values, then the common control
  // properties; bars and header sprite are not copied.
  void CopyProperties(const RGUIGridView& other);

  // The header control drawn in the header bar for a column (a child).
  // Headers are not children (so they are not columns): the grid owns
  // them, lays none of them out and frees the one replaced.
  void SetColumnHeader(RGUIControl* column, RGUIControl* header);
  RGUIControl* GetColumnHeader(RGUIControl* column) const;
  // Drawn last of the columns; null: none.
  void SetRaisedItem(RGUIControl* column) { pRaised = column; }

  virtual void SetBackgroundImage(const std::u16string& group);
  virtual void SetShowBackground(bool show);
  virtual void SetShowFrame(bool show);
  void SetShowHeaders(bool show);
  bool GetShowHeaders() const { return bShowHeaders; }
  float GetHeaderHeight() const { return fHeaderHeight; }

  const RSprite& GetBackgroundSprite() const { return sprBackground; }
  const RSprite& GetHeaderSprite() const { return sprHeader; }
  const RSpritePath& GetFramePath() const { return pathFrame; }
  const RSpritePath& GetHeaderLine() const { return pathHeaderLine; }

  // ---- Overrides ----
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void SetCurrentResource(const std::u16string& name) override;
  bool OnActivated(bool /*bInvalidate*/) override { return true; }
  bool OnDeactivated(bool /*bInvalidate*/) override { return true; }
  bool IsScrollable() const override;
  RGUIControl* GetHorizontalScrollBar() const override;
  RGUIControl* GetVerticalScrollBar() const override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetBackgroundAlpha(int alpha) override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void StoreBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetStoredBackgroundColor() const override;

 protected:
  // The column's header, when headers are shown and it is alive.
  RGUIControl* ShownHeaderOf(RGUIControl* column) const;

  RGUIScrollBarV* pVBar = nullptr;  // not children; their parent is the grid
  RGUIScrollBarV* pHBar = nullptr;
  RSprite sprBackground;
  RSprite sprHeader;
  RSpritePath pathFrame;
  RSpritePath pathHeaderLine;
  bool bShowBackground = true;
  bool bShowFrame = true;
  bool bShowHeaders = true;
  float fHeaderHeight = 30;
  bool bAllowVertical = true;
  bool bAllowHorizontal = true;
  RGUIControl* pRaised = nullptr;
  std::map<RGUIControl*, RGUIControl*> mpHeaders;
};
