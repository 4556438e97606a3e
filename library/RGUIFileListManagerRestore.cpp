// The drive pages manager's start-up restore and the recovery of a map
// that was still being loaded when the program ended.
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/widgets/RGUITabBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIBaseFileList.h"
#include "library/RGUICloudFileList.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

constexpr char16_t kPlaceholder[] = u"___APPFOLDER_PLACEHOLDER___";

std::u16string ReadPathText(const std::u16string& cacheFolder) {
  return RFile::ReadTextFileString(cacheFolder + u"/path.txt");
}

}  // namespace

RGUIBaseFileList* RGUIFileListManager::OwnerOfCache(const std::u16string& cacheFolder) const {
  std::u16string text = ReadPathText(cacheFolder);
  // The cached path may name the data folder by the placeholder. It is put back before the
  // comparison, because the text must begin with a list's full root path to match.
  RStringUtils::ReplaceAll(text, kPlaceholder, RFile::GetAppDataFolder().c_str());
  // The first cloud root that the text begins with wins. A text under none of them, an empty one
  // for instance, falls to the local list.
  for (int page = 1; page <= 3; ++page) {
    RGUICloudFileList* list = GetCloudList(page);
    if (list != nullptr && RStringUtils::StartsWith(text, list->GetRootPath())) return list;
  }
  return pLocalList != nullptr && IsControlAlive(pLocalList) ? pLocalList : nullptr;
}

bool RGUIFileListManager::IsCacheFreeOfLoadingMarker(const std::u16string& cacheFolder) const {
  RGUIBaseFileList* owner = OwnerOfCache(cacheFolder);
  // Without an owner the cache counts as free, so no question is asked; OpenFromCache then finds
  // no owner either and does nothing.
  return owner == nullptr || owner->IsPathFreeOfLoadingMarker(cacheFolder);
}

void RGUIFileListManager::OpenFromCache(const std::u16string& cacheFolder) {
  if (RGUIBaseFileList* owner = OwnerOfCache(cacheFolder)) owner->OpenFromCache(cacheFolder);
}

void RGUIFileListManager::OpenLastPath(const std::u16string& path) {
  // The owning page must be current first, since the navigation goes to whatever GetCurrentPage
  // returns.
  SelectPageForPath(path);
  if (RGUIBaseFileList* page = GetCurrentPage(); page != nullptr && IsControlAlive(page))
    page->NavigateTo(path, false);
}

void RGUIFileListManager::AskToRecover(const std::u16string& cacheFolder) {
  // The folder is kept before the alert opens: the answer comes later as a command and carries no
  // path of its own.
  sRecoveryFolder = cacheFolder;
  RLang& lang = RLang::GetInstance();
  const std::u16string name = RFile::GetFileName(ReadPathText(cacheFolder));
  const std::u16string message =
      lang.Translate(u"Oops! Looks like ") + u"\"" + name + u"\"" +
      lang.Translate(u" failed to load last time. Would you like to try again? You may also contact ") +
      RWeb::kSupportAddress +
      lang.Translate(u" and they will help you with this file if you don't discard it");
  ShowAlertTwoButtons(message, lang.Translate(u"Reload"), kReload, lang.Translate(u"Discard"),
                      kDiscard, this, u"", RColorRGBA(255, 255, 255, 255));
}

void RGUIFileListManager::AnswerRecovery(bool reload) {
  // The folder the question named: a map opened since has a newer cache
  // folder, which is neither reopened nor deleted here.
  const std::u16string folder = sRecoveryFolder;
  // Cleared before acting, so a second answer finds an empty name and does nothing.
  sRecoveryFolder.clear();
  // The folder may have gone while the question was open; then neither answer has anything to act
  // on.
  if (folder.empty() || !RFile::IsFolder(folder)) return;
  if (reload) OpenFromCache(folder);
  else RFile::DeleteFolder(folder);
}

void RGUIFileListManager::RestoreLastState() {
  if (pLocalList != nullptr && IsControlAlive(pLocalList)) {
    RFile::PurgeArchive(u"_nodl");
    std::u16string latest;
    if (RGUIVevoMapEditor* editor = LiveEditor()) {
      latest = editor->GetLatestCachedMap();
      editor->DeleteOtherCacheFolders(latest);
    }
    if (latest.empty()) {
      const uint32_t page = RSettings::GetUInt(u"App", u"UI", u"DrivePage", 0);
      // The stored number is checked against the page count before it is used: with four pages 3
      // is accepted, while 4 leaves the current page as it is.
      if (pFlipper != nullptr && IsControlAlive(pFlipper) && page < uint32_t(PageCount()))
        pFlipper->SetCurrentPage(static_cast<int>(page));
      if (RGUIBaseFileList* current = GetCurrentPage(); current != nullptr && IsControlAlive(current)) {
        const std::u16string group = current->GetDriveTypeName();
        const auto kept = lastPaths.find(group);
        // A path kept in lastPaths wins, even an empty one; the settings are read only for a page
        // that has no entry there.
        const std::u16string stored =
            kept != lastPaths.end()
                ? kept->second
                : RSettings::GetString(u"App", group, u"LastActivePath", u"");
        OpenLastPath(RStringUtils::CollapseDoubleSeparators(stored));
      }
    } else {
      // The page and folder of the map are shown first, so they are already in place behind the
      // editor or the recovery question.
      OpenLastPath(ReadPathText(latest));
      if (IsCacheFreeOfLoadingMarker(latest)) OpenFromCache(latest);
      else AskToRecover(latest);
    }
    // SelectPageForPath leaves the tab bar alone, so the tab is matched to the page here, once the
    // page is settled on either path.
    if (pTabBar != nullptr && IsControlAlive(pTabBar) && pFlipper != nullptr &&
        IsControlAlive(pFlipper))
      pTabBar->SelectItem(pFlipper->GetCurrentPageIndex());
    RSettings::Save();
  }
  RSettings::SetString(u"App", u"Cloud", u"GoogleDrive_CloudStatus", u"on");
  RSettings::SetString(u"App", u"Cloud", u"DropBox_CloudStatus", u"on");
  // The statuses may offer the add-cloud tab now.
  InvalidateAll(false);
}
