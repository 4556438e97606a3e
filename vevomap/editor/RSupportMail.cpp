/*
 * Builds the support subject, putting Linux where the device reports an empty platform name, and
 * passes it to the mail launch.
 */
#include "vevomap/editor/RSupportMail.h"

#include "foundation/RDevice.h"
#include "foundation/RWeb.h"

std::u16string SupportMailSubject() {
  std::u16string platform = RDevice::GetPlatformName();
  if (platform.empty()) platform = u"Linux";
  return std::u16string(u"Tarlen") + u" Support" + u" " + platform + u" v2.90";
}

void ComposeSupportMail() { RWeb::LaunchEmail(RWeb::kSupportAddress, SupportMailSubject()); }
