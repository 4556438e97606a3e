// tarlen-setup: installs Tarlen for the user who runs it.
//
//   tarlen-setup [--folder DIR] [--no-desktop-icon] [--no-run] [--accept-terms]
//
// Without --accept-terms the terms are accepted by answering "y" on a
// terminal; with neither it installs nothing and ends with 2. Otherwise it
// ends with 0 when installed and 1 when not.
#include <unistd.h>

#include <iostream>
#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "platform/PlatformDesktopSetup.h"
#include "setup/installer/SetupPayloadTable.h"
#include "setup/installer/TarlenInstaller.h"

namespace {
constexpr char kUsage[] =
    "usage: tarlen-setup [--folder DIR] [--no-desktop-icon] [--no-run] [--accept-terms]";
constexpr char kTermsRefused[] = "The terms and conditions were not accepted; nothing was installed.";

bool AgreeOnTerminal() {
  if (!isatty(0)) return false;
  const std::string terms = RStringUtils::ToUTF8(std::u16string(RWeb::kWebSite)) +
                            RStringUtils::ToUTF8(std::u16string(RWeb::kTermsPage));
  TarlenInstaller::PrintLine("Terms and Conditions: " + terms);
  std::cout << "I Agree (y/n)? " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}
}  // namespace

int main(int argc, char** argv) {
  TarlenInstaller::Options options;
  options.folder = Platform::DesktopSetup::Layout::ForUser().defaultInstallFolder;
  bool accepted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc) {
      options.folder = argv[++i];
    } else if (arg == "--no-desktop-icon") {
      options.desktopIcon = false;
    } else if (arg == "--no-run") {
      options.runAfterInstall = false;
    } else if (arg == "--accept-terms") {
      accepted = true;
    } else {
      TarlenInstaller::PrintError(kUsage);
      return 2;
    }
  }
  TarlenInstaller::PrintLine("Tarlen (v2.90 beta) Installer");
  if (!accepted && !AgreeOnTerminal()) {
    TarlenInstaller::PrintError(kTermsRefused);
    return 2;
  }
  TarlenInstaller installer(options, SetupPayloadTable::Linked());
  return installer.Run();
}
