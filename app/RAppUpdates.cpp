// The update offer: how often the newest version is asked for, and what the
// answers do.
#include <cstdint>
#include <cstdlib>

#include "app/RApp.h"
#include "app/RUpdateOffer.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RWeb.h"
#include "gui/widgets/RUserMessages.h"

namespace {

constexpr char16_t kSection[] = u"App";
constexpr char16_t kGroup[] = u"Updates";
constexpr char16_t kTimeKey[] = u"TimeSinceLastSoftwareUpdateRequest";
constexpr char16_t kRunsKey[] = u"RunsSinceLastSoftwareUpdateRequest";
constexpr char16_t kThisVersion[] = u"2.90";
constexpr int kDownloadId = 302;
constexpr int kNotNowId = 303;
constexpr uint64_t kRunsBeforeQuery = 10;
constexpr int64_t kDaysBeforeQuery = 7;

}  // namespace

// Asks for the newest version only when both limits are passed; otherwise the call just adds one
// to the stored run count. From a count of 0, eleven calls raise it to 11, and the twelfth is the
// first that can ask.
void RApp::CheckForUpdates() {
  const auto last =
      static_cast<int64_t>(RSettings::GetInt64(kSection, kGroup, kTimeKey, 0));
  const uint64_t runs = RSettings::GetInt64(kSection, kGroup, kRunsKey, 0);
  // A stored time far from now must not overflow the difference.
  int64_t difference = 0;
  // Whole days, so 7 days and 23 hours count as 7 and do not pass the limit. The absolute value
  // lets a stored time that lies ahead of the clock count too: 9 days ahead gives 9.
  const int64_t days = __builtin_sub_overflow(RTime::Now(), last, &difference)
                           ? INT64_MAX
                           : std::llabs(difference / 86400);
  if (runs > kRunsBeforeQuery && days > kDaysBeforeQuery) {
    // Neither stored value is reset here but when the version arrives in OnCommand, so a query
    // without an answer is due again at the next check.
    RUpdateOffer::StartQuery(this);
  } else {
    RSettings::SetInt64(kSection, kGroup, kRunsKey, runs + 1);
  }
  RSettings::Save();
}

bool RApp::OnCommand(int id, RGUIControl* /*sender*/, void* data1, void* /*data2*/) {
  switch (id) {
    case RUpdateOffer::kNewestVersionId: {
      const std::u16string version =
          data1 ? std::u16string(static_cast<const char16_t*>(data1)) : std::u16string();
      if (RStringUtils::CompareVersions(version, kThisVersion) > 0) {
        const RLang& lang = RLang::GetInstance();
        const std::u16string text =
            lang.Translate(u"A newer version of this software is now available") + u": " +
            lang.Translate(u"Version") + u" " + version;
        // Both button ids come back to this same switch, since this object is passed along as the
        // receiver.
        ShowAlertTwoButtons(text, lang.Translate(u"Download"), kDownloadId,
                            lang.Translate(u"Not Now"), kNotNowId, this, u"App/ZozuVedOdod",
                            RColorRGBA(255, 255, 255, 255));
      }
      // Both waits start again whether or not the version was newer.
      RSettings::SetInt64(kSection, kGroup, kTimeKey, static_cast<uint64_t>(RTime::Now()));
      RSettings::SetInt64(kSection, kGroup, kRunsKey, 0);
      RSettings::Save();
      return true;
    }
    case RUpdateOffer::kNoAnswerId:
    case kNotNowId:
      return true;
    case kDownloadId:
      RWeb::OpenHomePage();
      return true;
    default:
      return false;
  }
}
