#include "gui/widgets/RGUIAlert.h"

namespace {
constexpr size_t kKeptRequests = 16;

std::vector<RAlertRequest>& Recorded() {
  static std::vector<RAlertRequest> recorded;
  return recorded;
}
}  // namespace

void ShowAlertTwoButtons(const std::u16string& message, const std::u16string& firstText,
                         int firstCommand, const std::u16string& secondText, int secondCommand,
                         RInput* target, const std::u16string& picture, const RColorRGBA& tint) {
  auto& recorded = Recorded();
  if (recorded.size() >= kKeptRequests) recorded.erase(recorded.begin());
  recorded.push_back(
      {message, firstText, firstCommand, secondText, secondCommand, target, picture, tint});
}

std::vector<RAlertRequest> GetRecordedAlerts() { return Recorded(); }

void ClearRecordedAlerts() { Recorded().clear(); }
