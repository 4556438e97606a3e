#pragma once
// RGUIAudioRecorder (control type 67, element "AudioRecorder"): the
// screen-filling dialog of an audio recording: a title line, "Cancel" and
// "Done", a microphone with a round record button on it, two vertical level
// meters, an elapsed-time line and a line for the recorded file's name. A
// recording service (none in this program: nothing opens the dialog) drives
// it with the messages of OnCommand and provides the receiver, the three
// notification ids and the has-recording flag; with those unset the posts
// go nowhere and -902 reports "Recording failed.".
//
// Levels are clamped to -160..20: a level v uncovers the part of its meter
// below height x (1 - (v + 160) / 180) from the top, so 20 shows the whole
// meter and -160 none of it. While open the dialog is modal: a pointer
// input outside it is taken, and Escape acts as "Done".
//
// Hidden after construction and after Close; a recorder neither shown nor
// open queues its own deletion at its next draw. Main thread only; a
// service on another thread reaches it through posted messages. Nothing
// fails.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIButton;
class RGUIStaticText;

class RGUIAudioRecorder : public RGUIControl {
 public:
  static constexpr int kType = 67;
  static constexpr int kRecordId = 100;
  static constexpr int kCancelId = 101;
  static constexpr int kDoneId = 102;
  static constexpr int kResetId = -906;
  static constexpr int kFileNameId = -905;
  static constexpr int kCanceledId = -904;
  static constexpr int kFailedId = -903;
  static constexpr int kRecordedId = -902;
  static constexpr int kRightLevelsId = -901;
  static constexpr int kLeftLevelsId = -900;
  static constexpr int kLowestLevel = -160;
  static constexpr int kHighestLevel = 20;

  explicit RGUIAudioRecorder(bool bUseDPI);
  ~RGUIAudioRecorder() override;

  static RGUIControl* Create(bool bUseDPI);

  // The service's side: opens the dialog with its receiver and the ids it
  // is told by (recorded, failed, cancelled); the has-recording flag says
  // whether a finished recording (-902) counts.
  void Open(RInput* receiver, int recordedId, int failedId, int cancelledId);
  void SetHasRecording(bool has) { bHasRecording = has; }
  bool IsOpen() const { return bOpen; }

  // Titles translated; the Done and Cancel text limit.
  void UpdateTexts();
  // Microphone and record button as at rest, the meters hidden.
  void ResetControls();
  // Hidden, not open, the receiver and the recording state forgotten.
  void Close();

  // The clip rectangles of a meter (0 left, 1 right): the image's, then
  // the fill's, in the control's frame.
  const RRectF& GetImageClip(int meter) const { return rClips[meter * 2]; }
  const RRectF& GetFillClip(int meter) const { return rClips[meter * 2 + 1]; }
  RGUIButton* GetRecordButton() const { return pRecordButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUIButton* GetDoneButton() const { return pDoneButton; }
  RGUIButton* GetTitle() const { return pTitle; }
  RGUIStaticText* GetTimeLine() const { return pTimeLine; }
  RGUIStaticText* GetNameLine() const { return pNameLine; }
  const RSprite& GetMeterTrack(int meter) const { return sprMeters[meter * 3]; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void OnLanguageChanged() override { UpdateTexts(); }
  // The base tick, then the buttons' (their pressed look and alpha).
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void ApplySkin() override;
  // The dialog itself, not its children's fading.
  bool IsShown() const override { return bVisible; }

 protected:
  void BuildParts();
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF ControlRect(const RRectF& rect, float scale) const;
  // Levels of one meter: the image's and the fill's clip follow them.
  void SetLevels(int meter, int imageLevel, int fillLevel);
  // The clips from the levels and the meters' current place.
  void PlaceClips(int meter);
  void ShowMessage(const std::u16string& text) const;
  void Post(int id) const;
  // A meter is drawn while one of its clips is set.
  bool MeterShown(int meter) const;
  // The clip in the frame of `own` (the control on screen).
  static RRectF ClipOnScreen(const RRectF& own, float scale, const RRectF& clip);

  RSprite sprBackground;
  RSprite sprMicrophone;
  // Per meter: track, image, fill (left meter first).
  RSprite sprMeters[6];
  RGUIButton* pRecordButton = nullptr;
  RGUIButton* pCancelButton = nullptr;
  RGUIButton* pTitle = nullptr;
  RGUIButton* pDoneButton = nullptr;
  RGUIStaticText* pTimeLine = nullptr;
  RGUIStaticText* pNameLine = nullptr;
  bool bOpen = false;
  RInput* pReceiver = nullptr;
  int32_t iRecordedId = 0;
  int32_t iFailedId = 0;
  int32_t iCancelledId = 0;
  bool bHasRecording = false;
  // Left image, left fill, right image, right fill.
  RRectF rClips[4];
  // The levels, clamped, in the same order: the clips follow the meters
  // when a layout moves them (a level may come before the first layout).
  int32_t iLevels[4] = {};
  bool bLevelsSet[2] = {false, false};
  float fLastWidth = 0;
  float fLastHeight = 0;
};
