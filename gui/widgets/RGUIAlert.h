#pragma once
// RGUIAlert (control type 84, element "Alert"): the program's one modal
// message box. A message, an optional picture, one or two wide buttons, an
// optional round close button and an optional check box, over a backdrop
// that dims the whole screen; while it is shown it swallows every input
// record. A button does not run code here: the command id its caller
// attached is posted to the caller's target with the alert as sender, and
// the alert closes. The check box posts its id and leaves the alert open.
//
// One shared alert serves the whole program through the global functions
// of RUserMessages.h; it is created on first use, stands on the top layer,
// and queues itself for deletion once it is closed and faded out. A
// question is never dropped for another: a Show while an alert is up
// waits, with the check box, picture size and button colours set for it,
// and comes up in order once the current one's answer was delivered (so
// its receiver still reads the answered alert's check box). Only
// CloseSharedAlert drops what waits.
//
// Main thread only (other threads use RInput::QueueAlert). Layout is CPU
// work in Update; only Draw needs a GL context. Nothing fails: posts to a
// target that died are dropped, and queries answer false without an alert.
//
// Sources: RGUIAlert.cpp (parts, show, close, input, commands, drawing),
// RGUIAlertLayout.cpp (Update and skin), RGUIAlertFunctions.cpp (the shared
// alert, the waiting requests and the global functions).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RColorRGBA.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "gui/widgets/RUserMessages.h"

class RGUIButton;
class RGUICheckBox;
class RGUIEditTextMultiline;

// One Show, as it was asked, with the settings made for it beforehand.
struct RAlertRequest {
  enum Kind : int { kOneButton = 0, kTwoButtons = 1, kYesNoCancel = 2 };
  int kind = kOneButton;
  std::u16string message;
  std::u16string firstText;
  int firstCommand = 0;
  std::u16string secondText;
  int secondCommand = 0;
  int closeCommand = 0;
  RInput* target = nullptr;
  // The target's registration serial when asked (0: none or not alive), so
  // that a receiver made later at the same address gets nothing.
  uint64_t uTargetSerial = 0;
  std::u16string picture;
  RColorRGBA tint{255, 255, 255, 255};
  // SetAlertCheckBox, SetAlertSize and SetAlertButtonColors made for it.
  bool bCheckBoxPending = false;
  int checkBoxCommand = 0;
  std::u16string checkBoxText;
  bool bCheckBoxChecked = false;
  float fPictureWidth = 0;
  float fPictureHeight = 0;
  bool bButtonColorsSet = false;
  RColorRGBA cButtonBack{0, 0, 0, 255};
  RColorRGBA cButtonText{0, 0, 0, 255};
};

class RGUIAlert : public RGUIControl {
 public:
  static constexpr int kFirstButtonId = 100;
  static constexpr int kSecondButtonId = 101;
  static constexpr int kCloseButtonId = 102;
  static constexpr int kCheckBoxId = 103;
  // Posted to itself behind an answer: the answer has been delivered.
  static constexpr int kAnswerDeliveredId = 104;

  explicit RGUIAlert(bool bUseDPI);
  ~RGUIAlert() override;

  // The control factory's routines for type 84.
  static RGUIControl* Create(bool bUseDPI);
  // Sprites, message, buttons, values, background, the common properties.
  void CopyProperties(const RGUIAlert& other);

  // Backdrop, message, buttons, close button and check box; then the skin.
  void BuildParts();

  // Shows at once on this object, closing what it showed (unanswered).
  // The global functions queue instead while an alert is up.
  void ShowOneButton(const std::u16string& message, const std::u16string& buttonText, int command,
                     RInput* target, const std::u16string& picture, const RColorRGBA& tint);
  void ShowTwoButtons(const std::u16string& message, const std::u16string& firstText,
                      int firstCommand, const std::u16string& secondText, int secondCommand,
                      RInput* target, const std::u16string& picture, const RColorRGBA& tint);
  void ShowYesNoCancel(const std::u16string& message, const std::u16string& firstText,
                       int firstCommand, const std::u16string& secondText, int secondCommand,
                       int closeCommand, RInput* target, const std::u16string& picture,
                       const RColorRGBA& tint);
  // Shows a request with its own settings.
  void ShowRequest(const RAlertRequest& request);
  // Hides everything and forgets the commands, the target and the settings
  // of the shown request; the alert stays on the top layer until its fade
  // has finished and its Draw queues it for deletion.
  void Close();

  // ---- Overrides of RGUIControl ----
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
  void SetHidden(bool hide) override;
  bool IsShown() const override;
  bool HasText() const override;
  void SetFade(bool fade) override;
  // The control's and the children's ticks.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Parts and state ----
  bool bCheckBoxPending = false;
  float fPreferredPictureWidth = 0;
  float fPreferredPictureHeight = 0;
  bool bShown = false;
  // An answer is on its way: the box keeps its state until it arrived.
  bool bAnswering = false;
  RSprite sprBackdrop;
  RGUIShape shpBackground;
  RSprite sprPicture;
  RGUIEditTextMultiline* pMessage = nullptr;  // child
  RGUIButton* pFirstButton = nullptr;         // child, id 100
  RGUIButton* pSecondButton = nullptr;        // child, id 101
  RGUIButton* pCloseButton = nullptr;         // child, id 102
  RGUICheckBox* pCheckBox = nullptr;          // child, id 103
  int32_t iFirstCommand = 0;
  int32_t iSecondCommand = 0;
  int32_t iCloseCommand = 0;
  int32_t iCheckBoxCommand = 0;
  RInput* pTarget = nullptr;  // not owned
  uint64_t uTargetSerial = 0;
  float fLaidOutWidth = 0;
  float fLaidOutHeight = 0;
  RColorRGBA cButtonBack{0, 0, 0, 255};
  RColorRGBA cButtonText{0, 0, 0, 255};
  // What the alert shows now (for tests and for the waiting requests).
  RAlertRequest shown;

 protected:
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  // Posts an id to the target, when the target is still the one asked for.
  void PostToTarget(int id);
  // The first button's round shape in the button colours.
  void ShapeFirstButton();
};

// ---- The shared alert's state, for tests and the alert itself ----
// (The global functions are in RUserMessages.h.)

// The live shared alert, or null.
RGUIAlert* GetSharedAlert();
// Requests waiting behind the shown one.
size_t GetWaitingAlertCount();
// Brings the next waiting request up when no alert is shown and no answer
// is on its way (the alert calls it once its answer was delivered).
void ShowNextWaitingAlert();
