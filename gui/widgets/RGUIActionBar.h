#pragma once
// RGUIActionBar (control type 33, element "ActionBar"): the program's timed
// message bar. A one-line message, optionally with one or two flat buttons,
// slides in at the bottom or the top edge of the free screen area, stays
// for its duration (a plain message always 5000 ms, 0 = until dismissed or
// closed) and slides out again, fading; then its next Draw queues it for
// deletion. It is not modal: input around it goes on. Every show function
// of RUserMessages.h makes a new bar on the top layer; bars do not stack, so several with the
// same edge stand at the same place, the newest in front. A button posts
// its command to the caller's target and leaves the bar up; a dismissable
// bar hides on Escape and on a press outside it (the press still acts
// below, unless an alert is shown) and posts its dismiss command.
//
// Main thread only (other threads use RInput::QueueActionBarMessage).
// Layout is CPU work in Update; only Draw needs a GL context. Nothing
// fails: posts to a target that died, and ids of 0, are dropped.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpritePath.h"

class RGUIButton;
class RGUIEditTextMultiline;

class RGUIActionBar : public RGUIControl {
 public:
  static constexpr uint64_t kMessageDuration = 5000;

  explicit RGUIActionBar(bool bUseDPI);
  ~RGUIActionBar() override;

  // The control factory's routines for type 33.
  static RGUIControl* Create(bool bUseDPI);
  // Message, buttons, separators, values, background, common properties.
  void CopyProperties(const RGUIActionBar& other);

  // Every field cleared, the parts built, hidden, the skin applied.
  void BuildParts();
  // Dismiss command 0, no texts, no timing, size 0 x 0 (a full layout).
  void Reset();
  // Stops showing: the parts hide and fade; the tick slides the bar out.
  void Hide();

  void ShowMessage(const std::u16string& message, uint64_t duration, RInput* target,
                   bool dismissable, int dismissCommand, bool firstButtonLeft, int edge);
  void ShowWithButton(const std::u16string& message, const std::u16string& buttonText, int command,
                      RInput* target, uint64_t duration, bool dismissable, int dismissCommand,
                      bool firstButtonLeft, int edge);
  void ShowWithTwoButtons(const std::u16string& message, const std::u16string& firstText,
                          int firstCommand, const std::u16string& secondText, int secondCommand,
                          RInput* target, uint64_t duration, bool dismissable, int dismissCommand,
                          bool firstButtonLeft, int edge);
  // The bar's own version of RGUIButton::SetShape, for its background.
  void SetShape(int type, const RColorRGBA& back, const RColorRGBA& frame, const RColorRGBA& shadow,
                const RColorRGBA& selection, bool dropShadow, float frameThickness,
                float cornerPercent, int cornerPos, float cornerLength, uint8_t cornerBits);

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetHidden(bool hide) override;
  bool IsShown() const override;
  bool HasText() const override;
  void SetFade(bool fade) override;
  // Timing and the slide, the control's and children's ticks, the hide
  // request.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Parts and state ----
  bool bHideRequested = false;
  RGUIShape shpBackground;
  RGUIEditTextMultiline* pMessage = nullptr;              // child
  RGUIButton* pButtons[3] = {nullptr, nullptr, nullptr};  // children
  RSpritePath pathSeparators[2];
  bool bFirstButtonLeft = false;
  uint64_t uDuration = 0;
  uint64_t tStart = 0;
  bool bShown = false;
  float fSlideOffset = 0;
  bool bDismissable = false;
  int32_t iDismissCommand = 0;
  RInput* pTarget = nullptr;  // not owned
  uint64_t uTargetSerial = 0;
  int32_t iEdge = 0;

 protected:
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  // Steps 1 to 3 of every show.
  void BeginShow(uint64_t duration, RInput* target, bool dismissable, int dismissCommand,
                 bool firstButtonLeft, int edge, bool startClock);
  void EndShow(const std::u16string& message);
  void Dismiss();
  void PlaceSeparator(int index, float x);
  // The rounded corners and colours of the current edge, and the place.
  void ApplyEdgeShape();
};
