// The upload queue both services share: the waiting copies under
// Uploading and the record of a file newly put into the mirror.
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"

namespace {

std::u16string Translated(const char16_t* english) {
  return RLang::GetInstance().Translate(english);
}

// Both copies' folders, made when missing (a failure shows in the copy).
void MakeFolders(const std::u16string& copy, const std::u16string& mirror) {
  RFile::CreateFolderTree(RFile::GetFolderPath(copy));
  RFile::CreateFolderTree(RFile::GetFolderPath(mirror));
}

// The copy rule: a waiting copy at least as new as the mirror copy stays.
bool IsCurrent(const std::u16string& copy, const std::u16string& mirror) {
  return RFile::FileExists(copy) && RFile::GetModifiedTime(copy) >= RFile::GetModifiedTime(mirror);
}

constexpr char16_t kCopyFailed[] = u"Upload failed: Failed to copy the file to the upload folder.";

}  // namespace

std::u16string RCloudDriveBaseAPI::GetWaitingCopyPath(const std::u16string& path) const {
  return GetUploadingFolder() + u"/" + path;
}

bool RCloudDriveBaseAPI::CopyToUploadingFolder(const std::u16string& path,
                                               std::u16string& errorText) {
  const std::u16string copy = GetWaitingCopyPath(path);
  const std::u16string mirror = GetLocalAppFolder() + u"/" + path;
  MakeFolders(copy, mirror);
  if (IsCurrent(copy, mirror) || RFile::CopyFile(mirror, copy, true)) return true;
  errorText = Translated(kCopyFailed);
  SetFileState(path, 1);
  return false;
}

bool RCloudDriveBaseAPI::SetFileRecord(const std::u16string& path, std::u16string& errorText,
                                       int32_t state) {
  SetFileId(path, u"");
  SetIsFolder(path, false);
  SetFileState(path, state);
  SetCloudTime(path, u"");
  SetLocalTime(path, FormatLocalFileTime(RFile::GetModifiedTime(GetLocalAppFolder() + u"/" + path)));
  return CopyToUploadingFolder(path, errorText);
}

bool RCloudDriveBaseAPI::PrepareWaitingCopy(const std::u16string& path,
                                            std::u16string& errorText) {
  const std::u16string copy = GetWaitingCopyPath(path);
  const std::u16string mirror = GetLocalAppFolder() + u"/" + path;
  MakeFolders(copy, mirror);
  bool copied = true;
  if (RFile::FileExists(copy) && !RFile::FileExists(mirror)) {
    copied = RFile::CopyFile(copy, mirror, true);
  } else if (!IsCurrent(copy, mirror)) {
    copied = RFile::CopyFile(mirror, copy, true);
  }
  if (!copied) {
    errorText = Translated(kCopyFailed);
    return false;
  }
  if (RFile::GetFileSize64(copy) == 0) {
    RFile::DeleteFile(copy);
    errorText = Translated(u"Upload failed: The file was empty.");
    return false;
  }
  return true;
}
