#pragma once
// RShare: the program's sharing service. Here sharing places copies of
// files in the public sharing folder, RFile::GetDocumentsAppFolder() +
// "/PublicSharing", where the user picks them up; there is no system share
// service to hand a single file to. Nothing is remembered between calls.
// Main thread (menu commands); copying is synchronous. Failures (a folder
// that cannot be made, a file that cannot be copied) show no message.
#include <string>
#include <vector>

class RShare {
 public:
  RShare() = delete;

  static std::u16string GetPublicSharingFolder();
  // Copies each file into the folder (made when missing) under its file
  // name without a query, in list order: a later file of the same name
  // replaces an earlier one, a file already in the folder is left as it is
  // and a file that cannot be copied is skipped. True when the folder exists
  // and every file was copied into it (or already lay there).
  static bool ShareFiles(const std::vector<std::u16string>& paths);
  // No system share service exists here: false, and nothing else happens.
  static bool ShareImageFile(const std::u16string& path, int kind);
};
