#pragma once
// The uninstaller's work: it removes exactly what the installer wrote, as
// the install record names it: the program, the record, the ".nodl"
// document type (MIME package, icons, desktop entry, the default
// application's lines in mimeapps.list, the desktop's caches rebuilt), the
// uninstaller and icons in the install folder, the folder when nothing
// else is left in it, its parent only when empty and named "Larkspinel",
// and the entry's copy on the desktop. The maker's data and config folders
// stay.
//
// Nothing is done without a record; a record whose folder does not hold
// the installed program is refused before anything is touched. Each
// failure is printed on standard error and the work goes on; the result
// says whether all went well. Main thread of `uninstall`.
#include <string>

#include "platform/PlatformDesktopSetup.h"

class TarlenUninstaller {
 public:
  enum class Result {
    Uninstalled,   // everything removed
    NothingFound,  // no record: nothing done
    Refused,       // the record names no installation: nothing done
    Incomplete,    // some parts could not be removed (printed)
  };

  TarlenUninstaller();

  Result UninstallProduct();
  // Removes the install record (and its folder when empty); true when it is
  // gone.
  bool DeleteRegistryKey();

  // Whether `folder` holds the installation the record describes: an
  // absolute, normal path of a folder (never "/") holding the program, of
  // the size the record gives when it gives one.
  static bool HoldsInstallation(const std::string& folder, bool hasSize, uint32_t sizeByThousand);

 private:
  // A file the installer wrote; true when it is gone (or never was).
  bool RemoveFile(const std::string& path);
  bool RemoveDocumentType();
  bool RemoveDefaultApplication();

  Platform::DesktopSetup::Layout m_layout;
  std::string m_folder;
};
