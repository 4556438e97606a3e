#pragma once
// RGUIPeanutButton (control type 87, element "PeanutButton"): a transient
// pop-up of two round buttons joined like a peanut shell, one just inside
// and one just outside an edge or a corner of another control (the
// anchor), plus an optional small close button. Each half sends its own
// command at once to the receiver, the close button and a release that no
// part takes close it, and the halves can swap a blink colour at a fixed
// interval. The control covers the frame it is given and places its three
// parts from the anchor's screen rectangle, moving them back on screen.
//
// The anchor is not owned: it is used (laid out against, reported as the
// sender) only while IsControlAlive confirms it; a dead anchor is reported
// as null and the pop-up does no layout. Main thread only. Commands that
// arrive while it is closed are refused (false).
#include <cstdint>

#include "gui/core/RGUIControl.h"

class RGUIButton;

class RGUIPeanutButton : public RGUIControl {
 public:
  static constexpr int kType = 87;

  explicit RGUIPeanutButton(bool bUseDPI);
  ~RGUIPeanutButton() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyPeanutButton(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUIPeanutButton& other);

  // Positions: 0 top, 1 left, 2 bottom, 3 right edge, 4 top-left,
  // 5 top-right, 6 bottom-left, 7 bottom-right corner. sender null: the
  // anchor is reported as the sender.
  void ShowWith(RGUIControl* anchor, int position, int insideCommand, int outsideCommand,
                int closeCommand, RInput* receiver, RGUIControl* sender,
                bool closeOnOutsideRelease);
  // The halves swap the colour every (high << 32 | low) ms; 0 stops.
  void SetColorAnimated(const RColorRGBA& colour, uint32_t intervalLow, uint32_t intervalHigh);
  void Close();
  bool IsActive() const { return bActive; }
  // The anchor while it is alive, else null.
  RGUIControl* GetAnchor() const;
  // The stored sender, or the anchor in its place, while it is alive.
  RGUIControl* GetReportedSender() const;

  RGUIButton* GetInsideHalf() const { return pInside; }
  RGUIButton* GetOutsideHalf() const { return pOutside; }
  RGUIButton* GetCloseButton() const { return pClose; }

  // ---- Overrides ----
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

 protected:
  void Init();
  RGUIButton* MakePart(int command, float limit, float size);
  void SetupIcons();
  void PlaceParts();
  void KeepOnScreen();
  // Asks for the frame of the next colour swap while blinking.
  void RequestBlinkFrame() const;
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);

  bool bWheelSincePress = false;
  RColorRGBA cBlink{0, 0, 0, 255};
  int64_t tLastBlink = 0;
  int64_t tBlinkInterval = 0;
  bool bActive = false;
  bool bCloseOnOutsideRelease = true;
  RGUIControl* pAnchor = nullptr;
  int32_t iAnchorPosition = 5;
  RSprite sprBody;
  RGUIButton* pInside = nullptr;
  RGUIButton* pOutside = nullptr;
  RGUIButton* pClose = nullptr;
  int32_t iInsideCommand = 0;
  int32_t iOutsideCommand = 0;
  int32_t iCloseCommand = 0;
  RInput* pReceiver = nullptr;
  RGUIControl* pSender = nullptr;
  float fLastW = 0;
  float fLastH = 0;
  bool bIconsDue = true;
};
