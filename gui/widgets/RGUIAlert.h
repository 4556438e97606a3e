#pragma once
// The shared alert's entry points as their callers use them. Kept as a
// recording stand-in until the alert control arrives: each request is
// remembered (the last 16) instead of shown, so callers can be checked.
// Main thread.
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"

class RInput;

// Shows the one shared two-button alert; a button posts its command to the
// target. A second command of 0 shows only the first button.
void ShowAlertTwoButtons(const std::u16string& message, const std::u16string& firstText,
                         int firstCommand, const std::u16string& secondText, int secondCommand,
                         RInput* target, const std::u16string& picture, const RColorRGBA& tint);

// One remembered request.
struct RAlertRequest {
  std::u16string message;
  std::u16string firstText;
  int firstCommand = 0;
  std::u16string secondText;
  int secondCommand = 0;
  RInput* target = nullptr;
  std::u16string picture;
  RColorRGBA tint;
};
std::vector<RAlertRequest> GetRecordedAlerts();
void ClearRecordedAlerts();
