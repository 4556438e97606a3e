// Bringing an outside map into the library: opened in place where it lies,
// or copied into the maps folder under a free name.
#include <thread>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/core/RInput.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"

using namespace RLibraryPaths;

namespace {
constexpr int kMaxTries = 100000;
constexpr int kFolderCopied = 80;
constexpr int kFolderCopyFailed = 81;
constexpr int kFolderCopyCancelled = 82;

// The import worker's own copies of its texts.
struct ImportRecord {
  RGUILocalFileList* list = nullptr;  // posted to; never touched here
  std::u16string source;
  std::u16string targetFolder;
};

// Copies source into the folder under the first free name; "" on failure.
std::u16string CopyUnderFreeName(const std::u16string& source, const std::u16string& folder) {
  const std::u16string name = LastComponent(source);
  std::u16string copy = folder + u"/" + name;
  const std::u16string base = BaseNameOf(name);
  const std::u16string extension = ExtensionOf(name);
  for (int n = 2; (RFile::FileExists(copy) || RFile::IsFolder(copy)) && n <= kMaxTries; ++n) {
    copy = folder + u"/" + base + u" (" + RStringUtils::Int64ToString(n) + u")" +
           (extension.empty() ? u"" : u"." + extension);
  }
  if (RFile::FileExists(copy) || RFile::IsFolder(copy)) return std::u16string();
  return RFile::CopyFile(source, copy, false) ? copy : std::u16string();
}

std::u16string CopyFailedText(const std::u16string& source) {
  return RLang::GetInstance().Translate(u"Failed to copy the file to the application folder: ") +
         LastComponent(source);
}

// The worker body: the copy only; the index and the row are the list's,
// on the main thread, when it gets the copy's path.
void ImportTask(ImportRecord* record) {
  const std::u16string copy = CopyUnderFreeName(record->source, record->targetFolder);
  if (copy.empty())
    RInput::QueueAlert(CopyFailedText(record->source));
  else
    RInput::PostMessageStr(record->list, RGUILocalFileList::kImportDone, copy);
  delete record;
}

std::u16string TargetFolder(const std::u16string& root, const std::u16string& targetRelative) {
  const std::u16string folder = FolderOf(Normalised(targetRelative));
  return folder.empty() ? root : root + u"/" + folder;
}
}  // namespace

std::u16string RGUILocalFileList::ImportFile(const std::u16string& source,
                                             const std::u16string& targetRelative,
                                             bool forceCopy, std::u16string& message) {
  RLang& lang = RLang::GetInstance();
  const std::u16string folder = TargetFolder(GetRootPathImpl(), targetRelative);
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  if (knownPaths.count(source) != 0) {
    message = lang.Translate(u"File already exists.");
    return std::u16string();
  }
  const std::u16string temp = RFile::GetAppDataFolder() + u"/.TEMP";
  const std::u16string sourceFolder = FolderOf(source);
  const bool inPlace = !forceCopy && !StartsWith(source, temp + u"/") && source != temp &&
                       RFile::HasWriteAccess(sourceFolder) && RFile::CanListFolder(sourceFolder);
  if (inPlace) {
    AddOrRefreshItem(source);
    return source;
  }
  const std::u16string copy = CopyUnderFreeName(source, folder);
  if (copy.empty()) {
    message = CopyFailedText(source);
    return std::u16string();
  }
  message = lang.Translate(
      u"Copied the file to the app data folder, because app does not have write permission on "
      u"the selected folder.");
  AddOrRefreshItem(copy);
  return copy;
}

void RGUILocalFileList::ReceiveFileFromOtherList(const std::u16string& source,
                                                 const std::u16string& target) {
  if (knownPaths.count(source) != 0) {
    RInput::QueueAlert(RLang::GetInstance().Translate(u"File already exists."));
    return;
  }
  auto* record = new ImportRecord;
  record->list = this;
  record->source = source;
  record->targetFolder = TargetFolder(GetRootPathImpl(), target);
  if (!RFile::IsFolder(record->targetFolder)) RFile::CreateFolderTree(record->targetFolder);
  std::thread(ImportTask, record).detach();
}

void RGUILocalFileList::ReceiveFolderFromOtherList(const std::u16string& source,
                                                   const std::u16string& target) {
  // The answer 81 tells the user; the copy itself says nothing more.
  const std::u16string relative = Normalised(target);
  RFile::StartCopy(source, relative.empty() ? GetRootPathImpl() : GetRootPathImpl() + u"/" + relative,
                   false, false, kFolderCopied, kFolderCopyCancelled, kFolderCopyFailed, this);
}
