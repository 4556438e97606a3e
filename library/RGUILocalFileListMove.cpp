// Moving maps and folders (folder selection, drops on rows and on the
// breadcrumb) and copying a row to another drive page.
//
// A move is all or nothing: the disk step is a rename that never replaces
// anything, the index entry moves after it, and when the index cannot be
// written the entry and the disk go back, so the list stays as it was.
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIToolBar.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "library/RGUISimpleFolderSelection.h"
#include "library/RLibraryPaths.h"
#include "library/RMapDetailsCache.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

using namespace RLibraryPaths;

namespace {
constexpr int kMoveSelected = 157;
constexpr int kMoveCancelled = 158;
constexpr int kFolderCopied = 80;
constexpr int kFolderCopyFailed = 81;
constexpr int kFolderCopyCancelled = 82;
constexpr char16_t kRootTag[] = u"::Tarlen::";

const char16_t* TextOf(void* data) {
  return data != nullptr ? static_cast<const char16_t*>(data) : u"";
}

RGUIDetailListItem* AsLiveRow(RGUIControl* control) {
  if (control == nullptr || !IsControlAlive(control, RGUIDetailListItem::kType)) return nullptr;
  return static_cast<RGUIDetailListItem*>(control);
}

std::u16string NameAttribute(const RXMLTag* tag) {
  const std::u16string* name = tag->GetAttribute(u"Name");
  return name != nullptr ? *name : std::u16string();
}

RXMLTag* FolderChild(RXMLTag* element, const std::u16string& name) {
  for (uint32_t i = 0; i < element->GetChildCount(); ++i) {
    RXMLTag* child = element->GetChildAt(i);
    if (child->GetName() == u"Folder" && NameAttribute(child) == name) return child;
  }
  return nullptr;
}

int ChildIndex(const RXMLTag* parent, const RXMLTag* child) {
  for (uint32_t i = 0; i < parent->GetChildCount(); ++i) {
    if (parent->GetChildAt(i) == child) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

void RGUILocalFileList::ShowMoveFolderSelection(RGUIControl* row, bool folder) {
  RGUIDetailListItem* item = AsLiveRow(row);
  if (item == nullptr) return;
  EndSelectionModes();
  sMoveSource = item->GetHiddenInfo();
  ShowFolderSelection(kMoveSelected, kMoveCancelled, this,
                      RLang::GetInstance().Translate(u"Select a folder to move into."),
                      GetRootPathImpl(), u"Tarlen", folder ? sMoveSource : GetCurrentFullPath(),
                      !folder);
}

int RGUILocalFileList::MoveItems(const std::u16string& targetFolder) {
  const std::u16string source = sMoveSource;
  sMoveSource.clear();
  if (targetFolder.empty() || source.empty() || pCurrentFolder == nullptr) return 0;
  const std::u16string root = GetRootPathImpl();
  const std::u16string target = Normalised(targetFolder);
  const std::u16string last = LastComponent(target);
  const bool toRoot = last.empty() || last == kRootTag || target == root;
  // Only folders of this list take moves: anything else would carry maps
  // out of the library unseen.
  if (!toRoot && !RFile::IsInsideFolder(target, root)) return 0;
  const bool isFolder = RFile::IsFolder(source);
  const std::u16string name = LastComponent(source);
  const bool underRoot = RFile::IsInsideFolder(source, root);
  const std::u16string destination = (toRoot ? root : target) + u"/" + name;

  if (underRoot) {
    // Into itself (or where it already is): nothing to do.
    if (destination == source || RFile::IsInsideFolder(destination, source)) return 0;
    if (RFile::IsFolder(destination) || RFile::FileExists(destination)) {
      ShowMessage(isFolder ? u"A folder with this name already exists in the target location."
                           : u"A file with this name already exists in the target location.");
      return 0;
    }
  }

  // The index's element of the target folder, when it has one.
  RXMLTag* targetElement = &index.GetRoot();
  if (!toRoot) {
    const std::u16string relative = target.substr(root.size() + 1);
    size_t start = 0;
    while (targetElement != nullptr && start <= relative.size()) {
      size_t cut = relative.find(u'/', start);
      if (cut == std::u16string::npos) cut = relative.size();
      const std::u16string part = relative.substr(start, cut - start);
      if (!part.empty()) targetElement = FolderChild(targetElement, part);
      start = cut + 1;
    }
  }
  RXMLTag* entry = isFolder ? FolderChild(pCurrentFolder, name)
                            : pCurrentFolder->FindChildWithValue(u"File", source);

  bool movedOnDisk = false;
  bool createdTarget = false;
  if (underRoot) {
    const std::u16string parent = FolderOf(destination);
    if (!RFile::IsFolder(parent)) createdTarget = RFile::CreateFolderTree(parent);
    // A rename never replaces and never leaves a copy behind.
    if (!RFile::Rename(source, destination)) {
      if (createdTarget) RFile::DeleteFolder(parent);
      ShowMessage(isFolder ? u"Move failed: Failed to move the folder locally."
                           : u"Move failed: Failed to move the file locally.");
      return 0;
    }
    movedOnDisk = true;
  }
  // The index follows only when both ends are in it.
  if (targetElement == nullptr || entry == nullptr || targetElement == entry) {
    if (movedOnDisk) knownPaths.erase(source);
    return movedOnDisk ? 1 : 0;
  }
  RXMLTag* oldParent = entry->GetParent();
  const int oldIndex = ChildIndex(oldParent, entry);
  oldParent->RemoveChild(entry);
  targetElement->AddChild(entry);
  if (movedOnDisk) {
    if (isFolder)
      RebaseFilePaths(entry, source + u"/", source + u"/", destination + u"/");
    else
      entry->SetValue(destination);
  }
  if (!SaveListSettings()) {
    // Back as it was: the entry, its texts and the disk.
    if (movedOnDisk) {
      if (isFolder)
        RebaseFilePaths(entry, destination + u"/", destination + u"/", source + u"/");
      else
        entry->SetValue(source);
    }
    targetElement->RemoveChild(entry);
    oldParent->InsertChildAt(entry, static_cast<uint32_t>(oldIndex < 0 ? 0 : oldIndex));
    if (movedOnDisk) RFile::Rename(destination, source);
    ShowMessage(isFolder ? u"Move failed: Failed to move the folder locally."
                         : u"Move failed: Failed to move the file locally.");
    return 0;
  }
  if (movedOnDisk) {
    knownPaths.erase(source);
    knownPaths.insert(destination);
    // The bytes did not change: the details read for them stay good.
    RMapDetailsCache::GetInstance().Rename(source, destination);
    RebaseCachedMapPaths(source, destination);
  }
  LoadListSettings();
  return 1;
}

std::u16string RGUILocalFileList::DropTargetOfCrumb(RGUIControl* button) const {
  if (button == nullptr || !IsControlAlive(button) || pDetailList == nullptr ||
      !IsControlAlive(pDetailList))
    return std::u16string();
  RGUIControl* bar = pDetailList->GetToolBar();
  if (bar == nullptr || !IsControlAlive(bar)) return std::u16string();
  auto* toolBar = static_cast<RGUIToolBar*>(bar);
  int n = -1;
  for (int k = 0; k < toolBar->GetItemCount(); ++k) {
    if (toolBar->GetButton(k) == button) n = k;
  }
  if (n < 0) return std::u16string();
  const std::u16string root = GetRootPathImpl();
  const std::u16string tag = static_cast<RGUIButton*>(button)->GetHiddenInfo();
  if (tag.empty() || tag == kRootTag) return root;
  // The back button (0) has no folder buttons before it: the root too.
  std::u16string folder = root;
  for (int k = 2; k <= n && k < toolBar->GetItemCount(); ++k) {
    if (RGUIButton* part = toolBar->GetButton(k)) folder += u"/" + part->GetHiddenInfo();
  }
  return folder;
}

void RGUILocalFileList::CopyToOtherList(int i) {
  if (i < 0 || i >= static_cast<int>(otherLists.size())) return;
  RGUIBaseFileList* other = otherLists[i];
  if (other == nullptr || !IsControlAlive(other)) return;
  RGUIDetailListItem* row = AsLiveRow(pMenuRow);
  if (row == nullptr) return;
  const std::u16string path = row->GetHiddenInfo();
  const std::u16string name = LastComponent(path);
  const std::u16string current = other->GetCurrentPath();
  const std::u16string target = current.empty() ? name : current + u"/" + name;
  if (RFile::IsFolder(path))
    other->ReceiveFolderFromOtherList(path, target);
  else
    other->ReceiveFileFromOtherList(path, target);
  // That list's page comes to the front.
  if (pManager == nullptr || !IsControlAlive(pManager)) return;
  RGUIPageFlipper* flipper = pManager->GetPageFlipper();
  if (flipper == nullptr || !IsControlAlive(flipper)) return;
  const int page = flipper->GetChildIndex(other);
  if (page >= 0 && page != flipper->GetCurrentPageIndex()) {
    flipper->SetCurrentPage(page);
    if (flipper->pListener != nullptr && flipper->iChangeId != 0)
      RInput::PostMessageFrom(flipper->pListener, flipper->iChangeId, flipper);
  }
  flipper->InvalidateAll(false);
}

bool RGUILocalFileList::OnMoveCommand(int id, RGUIControl* sender, void* data1) {
  switch (id) {
    case kMapMove:
      ShowMoveFolderSelection(pMenuRow, false);
      return true;
    case kFolderMove:
      ShowMoveFolderSelection(pMenuRow, true);
      return true;
    case kMoveSelected:
      MoveItems(TextOf(data1));
      return true;
    case kMoveCancelled:
      sMoveSource.clear();
      return true;
    case kDroppedOnRow: {
      RGUIDetailListItem* row = AsLiveRow(sender);
      // A move that changed the index has rebuilt the rows already.
      if (row != nullptr && RFile::IsFolder(row->GetHiddenInfo())) {
        MoveItems(row->GetHiddenInfo());
      } else {
        sMoveSource.clear();
        ShowMessage(u"Drop the file over a folder.");
      }
      EndSelectionModes();
      return true;
    }
    case kDroppedOnCrumb: {
      if (sMoveSource.empty()) return true;
      const std::u16string folder = DropTargetOfCrumb(sender);
      if (folder.empty()) {
        sMoveSource.clear();
      } else {
        // MoveItems takes the folder; a folder that is the root counts as it.
        MoveItems(folder);
      }
      if (sender != nullptr && IsControlAlive(sender))
        sender->SetTextColor(RGUIColorManager::GetInstance().GetTextColor());
      return true;
    }
    case kFolderCopied:
      LoadListSettings();
      return true;
    case kFolderCopyFailed:
      // Whatever was finished before stays and shows.
      ShowMessage(u"Copy failed: Failed to copy the folder locally.");
      LoadListSettings();
      return true;
    case kFolderCopyCancelled:
      LoadListSettings();
      return true;
    default:
      break;
  }
  if (id >= kCopyToOtherBase) {
    CopyToOtherList(id - kCopyToOtherBase);
    return true;
  }
  return false;
}
