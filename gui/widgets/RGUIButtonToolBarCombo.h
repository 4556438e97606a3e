#pragma once
// RGUIButtonToolBarCombo (control type 57, element "ButtonToolBarCombo"):
// a button that opens a tool bar of items beside itself. When its owner
// opens it, a horizontal or an upright bar slides out on the side where it
// fits, a round copy of the button marks the origin, and the choice made
// in the bar reaches the owner at once as one of two forward ids: an item
// whose command is 100 forwards the first id, 101 the second (items given
// without a receiver report to the combo), with the pressed item's button
// as sender. The bar closes on a choice, on a left press outside it (when
// asked) and when the screen size changes. The rich-text views use it for
// their pop-out formatting choices.
//
// Main thread only. Nothing fails: opening while open and closing while
// closed do nothing; with no room on any side the bar takes the roomiest
// side and shrinks to that room (never below 0).
#include <cstdint>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUIMenuItem.h"

class RGUIToolBar;

class RGUIButtonToolBarCombo : public RGUIButton {
 public:
  static constexpr int kType = 57;

  explicit RGUIButtonToolBarCombo(bool bUseDPI);
  ~RGUIButtonToolBarCombo() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyButtonToolBarCombo(RGUIControl& target, const RGUIControl& source);
  // Everything but the open flag, then the button's copy.
  void CopyProperties(const RGUIButtonToolBarCombo& other);

  // Sides: 0 above, 1 left, 2 below, 3 right (-1 and 4 act as above). The
  // bars are iconSizeFactor x the combo's width thick.
  void OpenToolBars(int firstId, int secondId, RInput* receiver, int preferredSide,
                    float maxWidth, float maxHeight, const std::vector<RGUIMenuItem>& items,
                    bool forceSide, bool closeOnOutsidePress, float iconSizeFactor);
  void CloseToolBars();

  bool IsOpen() const { return bOpen; }
  int GetOpenSide() const { return iOpenSide; }
  RGUIToolBar* GetHorizontalBar() const { return pToolBarH; }
  RGUIToolBar* GetVerticalBar() const { return pToolBarV; }
  RGUIButton* GetOriginButton() const { return pOrigin; }

  virtual float GetOpenHeight() const;
  virtual float GetHorizontalItemsWidth();
  virtual float GetVerticalItemsHeight();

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
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  float GetContentWidth() const override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // Read only by the clone.
  int32_t iPlacementA = 0;
  int32_t iPlacementB = 2;

 protected:
  void Init();
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);

  bool bOpen = false;
  bool bSecondFlag = false;
  float fSavedWidth = 0;
  int32_t iOpenSide = 3;
  RGUIToolBar* pToolBarH = nullptr;
  RGUIToolBar* pToolBarV = nullptr;
  RGUIButton* pOrigin = nullptr;
  int32_t iFirstId = 0;
  int32_t iSecondId = 0;
  RInput* pForwardReceiver = nullptr;
  bool bCloseOnOutsidePress = false;
  int32_t iOpenValueA = 0;
  int32_t iOpenValueB = 0;
};
