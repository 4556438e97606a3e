#pragma once
// RGUIButtonSliderCombo (control type 56, element "ButtonSliderCombo"): a
// button that pops one or two sliders out of itself - a horizontal one to
// the left or right, an upright one up or down - with a round OK button
// (a check mark) laid over the combo and an optional round cancel button
// (a red X) riding at the slider's far end. While open, every slider
// change, OK and cancel goes at once (a send, not a post) to the target
// under the ids the opener chose. The panel's zoom button and the map
// editor's zoom control are such combos.
//
// Main thread only. Nothing fails: with no room on any side the slider
// takes the roomiest side and shrinks to that room (never below 0); ids of
// 0 send nothing; any press, release or key that no part takes closes the
// combo and sends the OK id with true.
#include <cstdint>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"

class RGUISliderH;
class RGUISliderV;

class RGUIButtonSliderCombo : public RGUIButton, public RZoomSliderHost {
 public:
  static constexpr int kType = 56;

  explicit RGUIButtonSliderCombo(bool bUseDPI);
  ~RGUIButtonSliderCombo() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyButtonSliderCombo(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUIButtonSliderCombo& other);

  // Both sliders: the horizontal one left (hPreferRight false) or right,
  // the upright one above (vPreferDown false) or below.
  void OpenSliders(int hId, int vId, int okId, int cancelId, RInput* target, bool hPreferRight,
                   bool vPreferDown, float hLength, float hMin, float hMax, float hValue,
                   float vLength, float vMin, float vMax, float vValue, bool keepSides,
                   bool showCancel);
  // One slider on a side (0 above, 1 left, 2 below, 3 right).
  void OpenSlider(int32_t hId, int32_t vId, int32_t okId, int32_t cancelId, RInput* target,
                  int32_t preferredSide, float length, float min, float max, float value,
                  bool keepSide,
                  bool showCancel) override;
  void CloseSliders() override;
  // Posts the OK id from the combo, then closes.
  void NotifyAndClose();

  bool IsOpen() const { return bOpen; }
  // The panel's zoom button drives the combo through these.
  bool IsSliderOpen() const override { return bOpen; }
  bool IsSliderDragging() const override;
  void SetSliderValue(float value) override;
  int GetSliderSide() const { return iSliderSide; }
  int GetHorizontalSide() const { return iHorizontalSide; }
  int GetVerticalSide() const { return iVerticalSide; }
  RGUISliderH* GetHorizontalSlider() const { return pSliderH; }
  RGUISliderV* GetVerticalSlider() const { return pSliderV; }
  RGUIButton* GetCancelButton() const { return pCancel; }
  RGUIButton* GetOkButton() const { return pOk; }

  // ---- Overrides ----
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void ApplySkin() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

 protected:
  void Init();
  // The part common to both openings (OK and cancel buttons, ids, target).
  void BeginOpening(int hId, int vId, int okId, int cancelId, RInput* target, bool showCancel);
  // Places a slider of length L on a side and, when the cancel id is set,
  // the cancel button at its end.
  void PlaceSlider(int side, float length);
  void SetRange(RGUISliderH* slider, float min, float max, float value);
  void Collapse(RGUISliderH* slider, int side);
  bool Forward(int id, RGUIControl* sender, void* data1, void* data2);
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);

  bool bOpen = false;
  bool bTwoSliders = false;
  float fOpenWidth = 0;
  float fCancelSize = 0;
  int32_t iSliderSide = 3;
  int32_t iHorizontalSide = 0;
  int32_t iVerticalSide = 2;
  RGUISliderH* pSliderH = nullptr;
  RGUISliderV* pSliderV = nullptr;
  RGUIButton* pCancel = nullptr;
  RGUIButton* pOk = nullptr;
  int32_t iHorizontalId = 0;
  int32_t iVerticalId = 0;
  int32_t iOkId = 0;
  int32_t iCancelId = 0;
  RInput* pTarget = nullptr;
  bool bShowCancel = true;
};
