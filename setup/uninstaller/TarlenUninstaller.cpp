/*
 * Removes one user's installation, taking the install folder from the record and the other paths
 * from the desktop layout. UninstallProduct checks that folder before the first deletion and keeps
 * it in m_folder, because the record itself is deleted long before the folder is. Each removing
 * helper prints its own failure and returns false; these results are folded into one flag, which
 * decides between Uninstalled and Incomplete at the end.
 */
#include "setup/uninstaller/TarlenUninstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "foundation/RInstallRecord.h"
#include "platform/PlatformFiles.h"

namespace DesktopSetup = Platform::DesktopSetup;

namespace {
void PrintError(const std::string& text) {
  const std::string line = text + "\n";
  (void)!write(2, line.data(), line.size());
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as present and
// gets unlinked.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

TarlenUninstaller::TarlenUninstaller() : m_layout(DesktopSetup::Layout::ForUser()) {}

bool TarlenUninstaller::HoldsInstallation(const std::string& folder, bool hasSize,
                                          uint32_t sizeByThousand) {
  if (folder.empty() || folder[0] != '/' || folder == "/") return false;
  // A path that normalising would change is refused: "/home/a/../b" becomes "/home/b", which
  // differs from the text in the record.
  if (std::filesystem::path(folder).lexically_normal().string() != folder) return false;
  if (!Platform::IsFolder(folder)) return false;
  const std::string program = DesktopSetup::ProgramPath(folder);
  Platform::FileInfo info;
  if (!Platform::IsFile(program) || !Platform::GetFileInfo(program, info)) return false;
  // Whole thousands are compared, the remainder dropped: a program of 1234567 bytes matches a
  // recorded 1234. Without a recorded size, the program's presence is enough.
  return !hasSize || info.size / 1000 == sizeByThousand;
}

bool TarlenUninstaller::RemoveFile(const std::string& path) {
  // An absent file counts as success, so parts that were never installed do not make the result
  // Incomplete.
  if (path.empty() || !Exists(path)) return true;
  if (unlink(path.c_str()) == 0) return true;
  PrintError("Could not remove \"" + path + "\".");
  return false;
}

bool TarlenUninstaller::DeleteRegistryKey() {
  const bool removed = RemoveFile(m_layout.recordFile);
  rmdir(m_layout.recordFolder.c_str());  // only when empty; the maker's folder stays
  return removed;
}

bool TarlenUninstaller::RemoveDefaultApplication() {
  std::string text;
  if (!Exists(m_layout.mimeAppsList)) return true;
  if (!Platform::ReadWholeFile(m_layout.mimeAppsList, text)) {
    PrintError("Could not read \"" + m_layout.mimeAppsList + "\".");
    return false;
  }
  const std::string kept = DesktopSetup::MimeAppsWithoutProgram(text);
  // Equal text means no line named the program, so the user's file is not rewritten.
  if (kept == text) return true;
  if (Platform::WriteFileReplacing(m_layout.mimeAppsList, kept.data(), kept.size())) return true;
  PrintError("Could not write \"" + m_layout.mimeAppsList + "\".");
  return false;
}

bool TarlenUninstaller::RemoveDocumentType() {
  bool ok = true;
  const auto tool = [&](const std::vector<std::string>& argv) {
    if (DesktopSetup::RunTool(argv)) return;
    PrintError("Could not update the desktop: \"" + argv[0] + "\" failed.");
    ok = false;
  };
  if (Exists(m_layout.mimePackage)) {
    // The call stands left of && so that it runs even after an earlier failure; with ok first, the
    // removal would be skipped. The file goes before the tool runs, so the rebuilt database no
    // longer includes it.
    ok = RemoveFile(m_layout.mimePackage) && ok;
    tool(DesktopSetup::UpdateMimeDatabaseCommand(m_layout));
  }
  ok = RemoveFile(m_layout.programIcon) && ok;
  ok = RemoveFile(m_layout.documentIcon) && ok;
  if (Exists(m_layout.desktopEntry)) {
    ok = RemoveFile(m_layout.desktopEntry) && ok;
    tool(DesktopSetup::UpdateDesktopDatabaseCommand(m_layout));
  }
  return RemoveDefaultApplication() && ok;
}

TarlenUninstaller::Result TarlenUninstaller::UninstallProduct() {
  // 1. The record tells the folder; without one there is nothing of ours.
  if (!Exists(m_layout.recordFile)) return Result::NothingFound;
  RInstallRecord record;
  uint32_t size = 0;
  const bool loaded = record.Load(m_layout.recordFile);
  // Read even when loading failed, because the refusal message below quotes it.
  m_folder = record.GetString(RInstallRecord::kInstallFolder);
  const bool hasSize = record.GetDword(RInstallRecord::kEstimatedSize, size);
  if (!loaded || !HoldsInstallation(m_folder, hasSize, size)) {
    PrintError("The install record \"" + m_layout.recordFile +
               "\" names no installation of Tarlen: \"" + m_folder + "\". Nothing was removed.");
    return Result::Refused;
  }

  // 2. The program, the record, the document type.
  bool ok = RemoveFile(DesktopSetup::ProgramPath(m_folder));
  ok = DeleteRegistryKey() && ok;
  ok = RemoveDocumentType() && ok;

  // 3. The rest of the install folder, then the folders when empty.
  for (const char* name : {DesktopSetup::kUninstallerFile, DesktopSetup::kProgramIconFile,
                           DesktopSetup::kDocumentIconFile}) {
    ok = RemoveFile(m_folder + "/" + name) && ok;
  }
  // A folder that still holds the user's files stays, and says nothing.
  if (rmdir(m_folder.c_str()) == 0) {
    const std::string parent = std::filesystem::path(m_folder).parent_path().string();
    // The parent's name is checked first, since an empty parent with another name may be the
    // user's own folder. rmdir leaves a parent that still holds anything.
    if (NameOf(parent) == DesktopSetup::kMakerFolder) rmdir(parent.c_str());
  }

  // 4. The entry's copy on the desktop.
  ok = RemoveFile(m_layout.desktopCopy) && ok;
  return ok ? Result::Uninstalled : Result::Incomplete;
}
