// uninstall: removes the user's installation of Tarlen.
//
//   uninstall [--yes]
//
// Asks "Uninstall Tarlen software?" on a terminal unless --yes answers it;
// with neither it removes nothing and ends with 2. Otherwise it ends with
// 0 when everything (or nothing, as nothing was installed) is gone and 1
// when something could not be removed or the record was refused.
#include <unistd.h>

#include <iostream>
#include <string>

#include "setup/uninstaller/TarlenUninstaller.h"

int main(int argc, char** argv) {
  bool yes = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--yes") {
      yes = true;
    } else {
      std::cerr << "usage: uninstall [--yes]" << std::endl;
      return 2;
    }
  }
  if (!yes) {
    std::cout << "Uninstall Tarlen software? (y/n) " << std::flush;
    std::string answer;
    if (!isatty(0) || !std::getline(std::cin, answer)) {
      std::cout << std::endl;
      std::cerr << "Nothing was uninstalled." << std::endl;
      return 2;
    }
    if (answer != "y" && answer != "Y" && answer != "yes") return 2;
  }
  TarlenUninstaller uninstaller;
  const TarlenUninstaller::Result result = uninstaller.UninstallProduct();
  if (result == TarlenUninstaller::Result::Uninstalled ||
      result == TarlenUninstaller::Result::NothingFound) {
    std::cout << "The uninstallation completed successfully." << std::endl;
    return 0;
  }
  return 1;
}
