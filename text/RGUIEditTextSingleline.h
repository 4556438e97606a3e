#pragma once
// RGUIEditTextSingleline (control type 13, "EditText"): the one-line text
// field of dialogs and bars. A rich-text editor set up for one line: no
// wrapping, horizontal scrolling instead of vertical, the line vertically
// centred, no format button and no snapshots. Carriage returns, line feeds
// and tabs set as its text become spaces; Enter and Tab are reported to the
// receiver (sent at once, the receiver's answer deciding whether the key
// counts as handled) instead of being typed. Pasted text keeps its line
// breaks unless the box forbids them (SetForbiddenChars).
//
// Main thread only, like the editor it derives from. Nothing fails: a box
// without an Enter id deactivates itself on Enter, one without a Tab id
// swallows Tab.
#include <cstdint>
#include <string>

#include "text/RGUIEditTextMultiline.h"

class RGUIEditTextSingleline : public RGUIEditTextMultiline {
 public:
  explicit RGUIEditTextSingleline(bool bUseDPI);
  // Owners that embed the box give their receiver at construction.
  RGUIEditTextSingleline(RInput* receiver, bool bUseDPI);
  ~RGUIEditTextSingleline() override;

  // The factory's routines for type 13.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyProperties(RGUIControl& target, const RGUIControl& source);

  // The text with every carriage return, line feed and tab as a space.
  static std::u16string ToSingleLine(std::u16string text);

  // The single-line settings; the constructors run it.
  void Init();

  bool IsSingleLineEdit() const override { return true; }
  bool SetText(const char16_t* text) override;
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Update() override;
  void AutoScrollWhileDragging() override;
  void ScrollCaretIntoView() override;

  // Sent to the receiver when Enter or Tab is pressed (0: none).
  int32_t iEnterId = 0;
  int32_t iTabId = 0;

 protected:
  // Scrolls the horizontal bar by delta (negative: left); true when it moved.
  bool ScrollHorizontallyBy(float delta);
  void OnScrollBarsMade() override;
  // Height of the laid-out line (the format's height while there is none).
  float LineHeight();
};
