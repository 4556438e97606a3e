#include "gui/content/RShare.h"

#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"

std::u16string RShare::GetPublicSharingFolder() {
  return RFile::GetDocumentsAppFolder() + u"/PublicSharing";
}

bool RShare::ShareFiles(const std::vector<std::u16string>& paths) {
  const std::u16string folder = GetPublicSharingFolder();
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  bool all = RFile::IsFolder(folder);
  for (const std::u16string& source : paths) {
    const std::u16string target = folder + u"/" + RFile::GetFileNameWithExtension(source);
    if (target == source) continue;
    // The callers go on sharing the others; the answer only says whether
    // every file arrived.
    if (!RFile::CopyFile(source, target, true)) all = false;
  }
  return all;
}

bool RShare::ShareImageFile(const std::u16string& path, int kind) {
  LogMessage("RShare::ShareImageFile sFilePath:%s", RStringUtils::ToUTF8(path).c_str());
  // What a share service would be handed with the file; none takes it here.
  const std::u16string mimeType = RFile::GetMimeType(kind);
  (void)mimeType;
  return false;
}
