// Name prompts and applying a new name to a map or a folder.
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUILocalFileList.h"
#include "library/RMapDetailsCache.h"
#include "library/RLibraryPaths.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

using namespace RLibraryPaths;

namespace {
constexpr int kInputDialogType = 38;
constexpr char16_t kForbidden[] = u"<>:\"/\\|?*\b\r\n\t";
}  // namespace

void RGUILocalFileList::ShowNamePrompt(RGUIControl* row, const std::u16string& title,
                                       const std::u16string& confirm,
                                       const std::u16string& initial, int confirmId,
                                       const std::u16string& secondText, int secondId) {
  sRenamePath = row->GetHiddenInfo();
  for (std::atomic<bool>* mode : {&bDeleteMode, &bExportMode}) {
    if (!mode->load()) continue;
    if (pDetailList != nullptr && IsControlAlive(pDetailList)) {
      pDetailList->UncheckAll();
      pDetailList->SetShowCheckBoxes(false);
    }
    mode->exchange(false);
    CloseAllActionBars();
  }
  if (pInputDialog == nullptr || !IsControlAlive(pInputDialog, kInputDialogType))
    pInputDialog = new RGUIInputDialog(true);
  pInputDialog->SetupField(0, u"", initial, u"", kForbidden, false,
                           RGUIColorManager::GetInstance().GetTextColor());
  // "Next" is the keyboard's caption only: as a third button's command it
  // would confirm twice, and the second, failing, kept the prompt open.
  pInputDialog->Show(0, title, confirmId, secondId, this, confirm,
                     RLang::GetInstance().Translate(secondText), 0, u"Next");
}

void RGUILocalFileList::RenameItem(RGUIControl* row, const std::u16string& title,
                                   const std::u16string& confirm) {
  if (row == nullptr || !IsControlAlive(row, RGUIDetailListItem::kType)) return;
  ShowNamePrompt(row, title, confirm, BaseNameOf(row->GetHiddenInfo()), kRenameConfirm,
                 u"Cancel", kRenameCancel);
}

void RGUILocalFileList::PromptRenameWithExtension(RGUIControl* row, const std::u16string& title,
                                                  const std::u16string& confirm) {
  if (row == nullptr || !IsControlAlive(row, RGUIDetailListItem::kType)) return;
  ShowNamePrompt(row, title, confirm, LastComponent(row->GetHiddenInfo()), kRenameExtConfirm,
                 u"Cancel", kRenameExtCancel);
}

bool RGUILocalFileList::PromptNameRecoveredMap(RGUIControl* row, const std::u16string& title,
                                               const std::u16string& confirm) {
  if (row == nullptr || !IsControlAlive(row, RGUIDetailListItem::kType)) return false;
  const std::u16string path = row->GetHiddenInfo();
  ShowNamePrompt(row, title, confirm,
                 RFile::IsFolder(path) ? LastComponent(path) : BaseNameOf(path), kNameCopyNext,
                 u"Discard", kNameCopyDiscard);
  return true;
}

bool RGUILocalFileList::CommitRename(const std::u16string& typed) {
  if (sRenamePath.empty()) return false;
  const std::u16string oldPath = sRenamePath;
  const bool isFolder = RFile::IsFolder(oldPath);
  std::u16string name = typed;
  while (!name.empty() && name.back() == u'.') name.pop_back();
  if (name.empty()) {
    ShowMessage(u"Name cannot be empty.");
    return false;
  }
  const std::u16string oldExtension = ExtensionOf(oldPath);
  if (!isFolder && Lower(ExtensionOf(name)) != Lower(oldExtension))
    name += u"." + oldExtension;
  while (name.find(u"..") != std::u16string::npos) RStringUtils::ReplaceAll(name, u"..", u".");
  // The prompt forbids separators; a name that still holds one is refused
  // rather than taken as a path.
  if (name.find_first_of(u"/\\") != std::u16string::npos || name == u".") {
    ShowMessage(u"Name cannot be empty.");
    return false;
  }
  const std::u16string oldName = LastComponent(oldPath);
  std::u16string newPath = FolderOf(oldPath) + u"/" + name;
  if (Lower(name) == Lower(oldName)) {
    ShowMessage(u"Already exists. Use another name.");
    return false;
  }
  if (isFolder) {
    if (RFile::IsFolder(newPath) || RFile::FileExists(newPath)) {
      ShowMessage(u"Folder already exists.");
      return false;
    }
    if (!RFile::Rename(oldPath, newPath)) {
      ShowMessage(u"Failed to rename file. Make sure you have permissions.");
      return false;
    }
    // The entry keeps its place, its children and their cloud marks; the
    // maps below it now live under the new folder.
    RXMLTag* renamed = nullptr;
    if (RXMLTag* parent = pCurrentFolder) {
      for (uint32_t i = 0; i < parent->GetChildCount(); ++i) {
        RXMLTag* child = parent->GetChildAt(i);
        const std::u16string* childName = child->GetAttribute(u"Name");
        if (child->GetName() == u"Folder" && childName != nullptr && *childName == oldName) {
          child->SetAttribute(u"Name", name);
          RebaseFilePaths(child, oldPath + u"/", oldPath + u"/", newPath + u"/");
          renamed = child;
          break;
        }
      }
    }
    // An index that cannot be written would name a folder that is gone.
    if (!SaveListSettings()) {
      if (renamed != nullptr) {
        renamed->SetAttribute(u"Name", oldName);
        RebaseFilePaths(renamed, newPath + u"/", newPath + u"/", oldPath + u"/");
      }
      RFile::Rename(newPath, oldPath);
      ShowMessage(u"Failed to rename file. Make sure you have permissions.");
      return false;
    }
  } else {
    if (!IsMapExtension(newPath)) newPath += u".nodl";
    if (RFile::FileExists(newPath) || RFile::IsFolder(newPath)) {
      ShowMessage(u"File already exists.");
      return false;
    }
    if (!RFile::Rename(oldPath, newPath)) {
      ShowMessage(u"Failed to rename file. Make sure you have permissions.");
      return false;
    }
    RXMLTag* entry = nullptr;
    bool added = false;
    if (pCurrentFolder != nullptr) {
      entry = pCurrentFolder->FindChildWithValue(u"File", oldPath);
      if (entry != nullptr) {
        entry->SetValue(newPath);
      } else {
        entry = pCurrentFolder->AddNewChildWithValue(u"File", newPath);
        added = true;
      }
    }
    // An index that cannot be written would name a map that is gone.
    if (!SaveListSettings()) {
      if (entry != nullptr && added)
        pCurrentFolder->DeleteChild(entry);
      else if (entry != nullptr)
        entry->SetValue(oldPath);
      RFile::Rename(newPath, oldPath);
      ShowMessage(u"Failed to rename file. Make sure you have permissions.");
      return false;
    }
  }
  sRenamePath.clear();
  knownPaths.erase(oldPath);
  // The details read for the old path (or every map below a renamed
  // folder) stay good: the bytes did not change.
  RMapDetailsCache::GetInstance().Rename(oldPath, newPath);
  // Left naming the old path, the backups would offer the map as deleted.
  RebaseCachedMapPaths(oldPath, newPath);
  if (pDetailList != nullptr && IsControlAlive(pDetailList)) {
    if (RGUIDetailListItem* row = pDetailList->FindItemByHiddenInfo(oldPath)) {
      row->SetHiddenInfo(newPath);
      row->SetTitle(isFolder ? LastComponent(newPath) : BaseNameOf(newPath));
    }
  }
  AddOrRefreshItem(newPath);
  return true;
}
