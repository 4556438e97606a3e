#pragma once
// How every part of the program talks to the user: the shared modal alert
// (a message with one or two buttons whose commands are posted to the
// caller's target, an optional check box, picture and close button) and the
// timed action bar (a one-line message at the bottom or top edge, with up to
// two buttons). Texts are shown as given: callers translate them. Main
// thread only; other threads queue their texts with RInput::QueueAlert and
// RInput::QueueActionBarMessage. Nothing fails: commands of 0 and posts to
// targets that died are dropped. This header stays light so that callers
// need not see the controls.
#include <cstdint>
#include <string>

#include "foundation/RColorRGBA.h"

class RInput;

// ---- The shared alert (RGUIAlert.h) ----

// One "OK" button (translated) that only closes: no command, no target.
void ShowAlertMessage(const std::u16string& message);
void ShowAlertMessageWithIcon(const std::u16string& message, const std::u16string& picture,
                              const RColorRGBA& tint);
void ShowAlertWithButton(const std::u16string& message, const std::u16string& buttonText,
                         int command, RInput* target, const std::u16string& picture,
                         const RColorRGBA& tint);
// A second command of 0 shows only the first button, full width.
void ShowAlertTwoButtons(const std::u16string& message, const std::u16string& firstText,
                         int firstCommand, const std::u16string& secondText, int secondCommand,
                         RInput* target, const std::u16string& picture, const RColorRGBA& tint);
// An empty first text shows "Yes"; a close command shows the round close
// button.
void ShowAlertYesNoCancel(const std::u16string& message, const std::u16string& firstText,
                          int firstCommand, const std::u16string& secondText, int secondCommand,
                          int closeCommand, RInput* target, const std::u16string& picture,
                          const RColorRGBA& tint);
// Settings for the next Show only.
void SetAlertCheckBox(int command, const std::u16string& text, bool checked);
void SetAlertSize(float width, float height);
void SetAlertButtonColors(const RColorRGBA& back, const RColorRGBA& text);
// Closes the shown alert unanswered, drops every waiting request and the
// settings made for the next Show, and forgets the alert.
void CloseSharedAlert();
bool IsAlertShown();
// The check box's state, kept after closing until the next Show.
bool GetAlertCheckBoxState();

// ---- Timed action bars (RGUIActionBar.h); each call shows a new bar ----

// Always 5000 ms, whatever is passed; no target, dismissable.
void ShowActionBarMessage(const std::u16string& message, int edge, uint64_t duration = 5000);
void ShowActionBarMessageWithOptions(const std::u16string& message, uint64_t duration,
                                     RInput* target, bool dismissable, int dismissCommand,
                                     bool firstButtonLeft, int edge);
void ShowActionBarWithButton(const std::u16string& message, const std::u16string& buttonText,
                             int command, RInput* target, uint64_t duration, bool dismissable,
                             int dismissCommand, bool firstButtonLeft, int edge);
void ShowActionBarWithTwoButtons(const std::u16string& message, const std::u16string& firstText,
                                 int firstCommand, const std::u16string& secondText,
                                 int secondCommand, RInput* target, uint64_t duration,
                                 bool dismissable, int dismissCommand, bool firstButtonLeft,
                                 int edge);
// Every bar, also one shown this frame, hides at its next tick, posting
// nothing.
void CloseAllActionBars();
// Every bar queued for the top layer again, in front of what came before.
void BringActionBarsToFront();
bool IsAnyActionBarShown();
