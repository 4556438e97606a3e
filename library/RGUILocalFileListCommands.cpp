// Command dispatch, the item menu and the details results.
#include <chrono>
#include <memory>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIButton.h"
#include "render/RFrameDamage.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"
#include "library/RMapDetails.h"
#include "library/RMapDetailsPool.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

using namespace RLibraryPaths;

namespace {
constexpr int kBottomEdge = 0;

// Reads a command's data as a null-terminated UTF-16 string, so use it only for commands whose
// data1 carries text. Null becomes an empty literal, which lets callers build a std::u16string
// without a check of their own.
const char16_t* TextOf(void* data) {
  return data != nullptr ? static_cast<const char16_t*>(data) : u"";
}

// Commands and menus hold plain pointers to rows, and a rebuild may have removed the row before
// the command is handled. Liveness and type are therefore checked before the cast; null, a dead
// control or another type gives null, which callers take as nothing to do.
RGUIDetailListItem* AsLiveRow(RGUIControl* control) {
  if (control == nullptr || !IsControlAlive(control, RGUIDetailListItem::kType)) return nullptr;
  return static_cast<RGUIDetailListItem*>(control);
}
}  // namespace

// Selection modes end as soon as the row proves live, even when there is no editor to open the map
// in. True means the request reached the editor; false means the row or the editor was gone.
bool RGUILocalFileList::OpenItem(RGUIControl* row) {
  RGUIDetailListItem* item = AsLiveRow(row);
  if (item == nullptr) return false;
  EndSelectionModes();
  if (pEditor == nullptr || !IsControlAlive(pEditor)) return false;
  // The three ids come back to OnCommand of this page: 95 when the editor is left, 96 when a save
  // begins, 97 when it finished. Only 97 leads to work there, refreshing the saved map's row.
  pEditor->OpenAndShow(item->GetHiddenInfo(), false, kEditorReturnIds[0], kEditorReturnIds[1],
                       kEditorReturnIds[2], this);
  return true;
}

void RGUILocalFileList::ApplyDetailsResult(void* record) {
  // A record posted with the command is owned from here on; the pool's
  // results wait in its mailbox and the command only says so. The tick of
  // this frame shows them, within one budget for the frame.
  if (record != nullptr) resultsToApply.emplace_back(static_cast<RMapDetailsResult*>(record));
  // Pool results go behind those already waiting, so the queue stays in order of arrival and
  // ApplyWaitingResults can take the oldest from the front.
  for (auto& result : RMapDetailsPool::GetInstance().TakeResults(this))
    resultsToApply.push_back(std::move(result));
  if (!resultsToApply.empty()) RequestTick();
}

void RGUILocalFileList::ApplyWaitingResults() {
  // Each shown result lays its row out again: a burst of them is spread
  // over several frames rather than making one long.
  const auto start = std::chrono::steady_clock::now();
  const auto budget = std::chrono::microseconds(kApplyBudgetMicroseconds);
  // Order is checked only after the whole batch is applied, since a neighbour's keys may change in
  // the same batch. A pair of neighbours can only have fallen out of order if one of the two
  // changed, so checking the shown rows covers every such pair.
  std::vector<RGUIDetailListItem*> shown;
  while (!resultsToApply.empty()) {
    std::unique_ptr<RMapDetailsResult> result = std::move(resultsToApply.front());
    resultsToApply.pop_front();
    if (RGUIDetailListItem* row = ApplyOneDetailsResult(std::move(result))) shown.push_back(row);
    // The clock is read after a result is applied, so each tick shows at least one even if that
    // one overruns the budget. With results of 3 ms each, the third brings the total to 9 ms, past
    // the 8 ms budget, and the rest wait.
    if (std::chrono::steady_clock::now() - start >= budget) break;
  }
  // What is left needs a tick of its own, as no further command may arrive to ask for one.
  if (!resultsToApply.empty()) RequestTick();
  // The list was in order: it still is unless a shown row's new keys put
  // it out of order with a neighbour. Sorting 2,000 rows for every frame
  // of results would cost more than the results.
  for (RGUIDetailListItem* row : shown) {
    // One misplaced row is enough to need the sort, and a sort already pending will put the others
    // right too.
    if (bResortPending) break;
    if (!IsRowInOrder(row)) {
      bResortPending = true;
      RequestTick();
    }
  }
}

// A list or row that is gone, or a row no longer in the container, counts as in order: there is
// nothing a sort could mend.
bool RGUILocalFileList::IsRowInOrder(RGUIDetailListItem* row) const {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList) || !IsControlAlive(row)) return true;
  const RGUIControl* container = pDetailList->GetItemContainer();
  const int index = container != nullptr ? container->GetChildIndex(row) : -1;
  if (index < 0) return true;
  // The sort key is atomic and loaded once, so both comparisons use the same key even if it
  // changes meanwhile.
  const int key = iSortBy.load();
  const RGUIDetailListItem* before = index > 0 ? pDetailList->GetItem(index - 1) : nullptr;
  const RGUIDetailListItem* after =
      index + 1 < pDetailList->GetItemCount() ? pDetailList->GetItem(index + 1) : nullptr;
  // Each test asks whether the later row belongs before the earlier one, so rows with equal keys
  // count as in order and cause no sort. Sorted by ascending title, a row that becomes "D" between
  // "A" and "C" passes the first test and fails the second, as "C" comes before "D".
  if (before != nullptr && RGUIDetailList::ComesBefore(*row, *before, key)) return false;
  return after == nullptr || !RGUIDetailList::ComesBefore(*after, *row, key);
}

// Consumes the result whether or not it is shown. A null return tells ApplyWaitingResults that no
// row changed, so there is no order to check.
RGUIDetailListItem* RGUILocalFileList::ApplyOneDetailsResult(
    std::unique_ptr<RMapDetailsResult> result) {
  if (!result) return nullptr;
  RGUIDetailListItem* row = AsLiveRow(result->row);
  if (row == nullptr || pDetailList == nullptr || !IsControlAlive(pDetailList) ||
      row->GetHiddenInfo() != result->mapPath)
    return nullptr;
  // A read asked for before the map was written again shows what it read,
  // but the later read is still to come.
  const bool read = !result->entries.empty();
  // Say a map was asked for at 1000 bytes, then saved at 1200 and asked for again: the first
  // result does not match the pending entry, which stays until the second arrives. A failed read
  // clears the entry whatever time and size it holds.
  if (auto pending = detailsPending.find(result->mapPath);
      pending != detailsPending.end() &&
      (!read || pending->second == PendingRead{result->fileTime, result->fileSize}))
    detailsPending.erase(pending);
  // A failed read is tried again at the next rebuild.
  if (!read) {
    // With no record of shown details, a kept row cannot pass for up to date just because its
    // map's time and size are unchanged.
    shownDetails.erase(result->mapPath);
    ForgetMapColour(result->mapPath);
  } else {
    // Time and size are those the read itself saw, not the file's present ones, so a map written
    // since still differs from this record and is read again.
    shownDetails[result->mapPath] =
        ShownDetails{result->fileTime,     result->fileSize,  result->creation,
                     result->modification, result->nodeCount};
  }
  RDetailListItemInfo info;
  info.sImage = result->picture;
  info.sTitle = result->title;
  // This is a pointer into the result, not a copy; the result must outlive the SetItemContent
  // call, which it does as it is destroyed only on return.
  info.pInfoTexts = &result->entries;
  info.sHiddenInfo = result->mapPath;
  info.iTime = result->fileTime;
  // The picture is decoded only once the row is drawn or near the view.
  info.sImage.clear();
  pDetailList->SetItemContent(row, info);
  // The caution icon covers both a result without a picture and a picture file that is no longer
  // on disk.
  if (!result->picture.empty() && RFile::FileExists(result->picture))
    row->SetImageDeferred(result->picture);
  else
    row->SetImage(u"Icons/Colored/CautionGrey?Diffuse=0xFFFFFFFF");
  // A failed read keeps the skin's tile colour rather than a default.
  if (read) ShowMapColour(row, result->mapPath, result->background);
  // Laid out here, as its own tick would, so that the tick's budget pays
  // for the layout too; the list's pass then finds the row done.
  if (row->bNeedsLayout && row->bVisible && row->iWidth > 0 && row->iHeight > 0) {
    // Only a visible row with a size gets here; any other keeps its flag and is laid out later.
    row->bNeedsLayout = false;
    RFrameDamage::Mark();
    row->Update();
    row->bNeedsRebuild = false;
  }
  return row;
}

// The entries post their ids to this page, and the handlers find the row through pMenuRow.
// OnCommand must therefore set pMenuRow before calling this.
void RGUILocalFileList::ShowItemMenu(RGUIControl* row) {
  RGUIDetailListItem* item = AsLiveRow(row);
  if (item == nullptr) return;
  RLang& lang = RLang::GetInstance();
  auto* menu = new RGUIContextMenu(bUseDPI);
  const auto add = [&](const char16_t* icon, const char16_t* text, int id) {
    menu->AddItem(icon, u" " + lang.Translate(text), id, this, true);
  };
  // Folder or map is asked of the disk, not of the row; whatever is not a folder gets the map
  // entries.
  const bool folder = RFile::IsFolder(item->GetHiddenInfo());
  if (folder) {
    add(u"Icons/Simple/64x64/Folder", u"Open", kFolderOpen);
    add(u"Icons/Simple/64x64/Text", u"Rename", kFolderRename);
    add(u"Icons/Simple/64x64/Move", u"Move", kFolderMove);
    add(u"Icons/Simple/64x64/X", u"Delete", kFolderDelete);
  } else {
    add(u"Icons/Simple/64x64/Pencil2", u"Edit", kMapEdit);
    add(u"Icons/Simple/64x64/Search", u"View", kMapView);
    add(u"Icons/Simple/64x64/Share", u"Share", kMapShare);
    add(u"Icons/Simple/64x64/Text", u"Rename", kMapRename);
    add(u"Icons/Simple/64x64/Move", u"Move", kMapMove);
    add(u"GUI/ContextMenu/Copy", u"Copy", kMapCopy);
  }
  // The drive pages manager has no other signed-in page yet: no
  // "Copy to" entries.
  otherLists.clear();
  if (!folder) {
    add(u"Icons/Simple/64x64/X", u"Delete", kMapDelete);
    add(u"Icons/Simple/64x64/Notes", u"Details", kMapDetails);
  }
  menu->Show(item, true);
}

// Ids are first sorted by range: 100000 to 199999 are breadcrumb buttons, 200000 to 299999 archive
// entries, and from 300000 on other lists to copy to. Smaller ids go to the open and import
// handler if in its ranges, then to the switch, and what remains to the base class.
bool RGUILocalFileList::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (id >= kCrumbBase && id < kRecoverBase) {
    std::u16string folder;
    if (RGUIControl* bar = pDetailList != nullptr && IsControlAlive(pDetailList)
                               ? pDetailList->GetToolBar()
                               : nullptr;
        bar != nullptr && IsControlAlive(bar)) {
      auto* toolBar = static_cast<RGUIToolBar*>(bar);
      // The folder is put together from the buttons' hidden names, starting at button 2. Id 100003
      // joins buttons 2 and 3, say "Work" and "Plans", into "Work/Plans"; ids 100000 and 100001
      // join nothing and lead to the root. The item count bounds the loop if the bar has fewer
      // buttons than the id says.
      for (int k = 2; k <= id - kCrumbBase && k < toolBar->GetItemCount(); ++k) {
        if (RGUIButton* button = toolBar->GetButton(k))
          folder = JoinRelative(folder, button->GetHiddenInfo());
      }
    }
    EndSelectionModes();
    // The current folder is relative to the root and must be set before LoadListSettings, which
    // builds the rows for it.
    sCurrentFolder = folder;
    LoadListSettings();
    return false;
  }
  if (id >= kRecoverBase && id < kCopyToOtherBase) return OnRecoverCommand(id, data1, data2);
  if (id >= kCopyToOtherBase) return OnMoveCommand(id, sender, data1);
  if ((id >= kShowOpenDialog && id <= 69) || (id >= kStartFreeVevoImport && id <= 78)) {
    bool answer = true;
    // An id in these ranges that the handler does not claim falls through to the switch below, so
    // the ranges may hold ids of other concerns.
    if (OnOpenCommand(id, sender, TextOf(data1), answer)) return answer;
  }
  RLang& lang = RLang::GetInstance();
  switch (id) {
    case kRowTapped: {
      RGUIDetailListItem* row = AsLiveRow(sender);
      if (row == nullptr) return true;
      const bool folder = RFile::IsFolder(row->GetHiddenInfo());
      if (bDeleteMode.load()) {
        row->SetChecked(!row->IsChecked());
      } else if (bExportMode.load()) {
        // While exporting, a folder cannot be ticked, but one that is already ticked can still be
        // cleared.
        if (folder && !row->IsChecked())
          ShowActionBarMessage(kExportFoldersMessage, kBottomEdge, 5000);
        else
          row->SetChecked(!row->IsChecked());
      } else if (folder) {
        NavigateTo(row->GetHiddenInfo(), false);
      } else if (pEditor != nullptr && IsControlAlive(pEditor) && pEditor->IsShown() &&
                 pEditor->IsModified()) {
        // The prompt's answer arrives later as command 93 or 94, so the tapped row is kept here
        // until then.
        pRowAfterSavePrompt = row;
        pEditor->PromptSaveChanges(false, 93, 94, this);
      } else {
        EditItem(row);
      }
      return true;
    }
    case kRowCheckChanged: {
      RGUIDetailListItem* row = AsLiveRow(sender);
      // The check box can be ticked without a tap on the row, so the ban on exporting folders is
      // enforced here as well. Should clearing the tick post this command again, the IsChecked
      // test ends it.
      if (row != nullptr && bExportMode.load() && row->IsChecked() &&
          RFile::IsFolder(row->GetHiddenInfo())) {
        ShowActionBarMessage(kExportFoldersMessage, kBottomEdge, 5000);
        row->SetChecked(false);
      }
      return true;
    }
    case kRowMenu:
      // Menu commands arrive later and do not bring the row as their sender, so it is remembered
      // here; handlers check that it is still alive before using it.
      pMenuRow = sender;
      ShowItemMenu(sender);
      return true;
    case kAddButton:
    case kNewMapButton:
      CreateNewMap();
      return true;
    case kNewFolder:
      CreateNewFolder();
      return true;
    case kDragBegun:
      EndSelectionModes();
      // The drag keeps the path rather than the row, so the drop does not depend on the row still
      // existing.
      if (RGUIDetailListItem* row = AsLiveRow(sender)) sMoveSource = row->GetHiddenInfo();
      return true;
    case kDroppedOnRow:
    case kDroppedOnCrumb:
      return OnMoveCommand(id, sender, data1);
    case kCrumbBack: {
      EndSelectionModes();
      sCurrentFolder = FolderOf(sCurrentFolder);
      LoadListSettings();
      return true;
    }
    case 281:
    case 282:
    case 283:
    case 284:
    case 285: {
      static constexpr int kKeys[5] = {kSortTitle, kSortCreated, kSortModified, kSortFileSize,
                                       kSortNodeCount};
      // The id's distance from 281 picks the key, so 283 gives kKeys[2], kSortModified. Cases,
      // table and the sort menu's ids must keep the same order and number.
      ApplySort(kKeys[id - kSortMenuFirst]);
      return true;
    }
    case kFolderOpen: {
      RGUIDetailListItem* row = AsLiveRow(pMenuRow);
      if (row != nullptr) {
        sCurrentFolder = JoinRelative(sCurrentFolder, LastComponent(row->GetHiddenInfo()));
        LoadListSettings();
      }
      return true;
    }
    case kFolderRename:
      PromptRenameWithExtension(pMenuRow, lang.Translate(u"Rename Folder"),
                                lang.Translate(u"Rename"));
      return true;
    case kMapRename:
      RenameItem(pMenuRow, lang.Translate(u"Rename Map"), lang.Translate(u"Rename"));
      return true;
    case kFolderDelete:
    case kMapDelete:
      EndSelectionModes();
      DeleteItems(pMenuRow);
      return true;
    case kMapEdit:
    case 88:
      // Command 88 brings its row as the sender, while the menu's Edit uses the remembered row; 89
      // and View below differ in the same way.
      EditItem(id == 88 ? sender : pMenuRow);
      return true;
    case kMapView:
    case 89:
      OpenItem(id == 89 ? sender : pMenuRow);
      return true;
    case kMapShare: {
      EndSelectionModes();
      RGUIDetailListItem* row = AsLiveRow(pMenuRow);
      if (row != nullptr && pEditor != nullptr && IsControlAlive(pEditor)) {
        sSharedMapPath = row->GetHiddenInfo();
        // The editor is brought back only if the map's variant could be opened.
        if (pEditor->OpenFileVariant(sSharedMapPath, true)) pEditor->ReshowEditor();
      }
      return true;
    }
    case kFolderMove:
    case kMapMove:
      return OnMoveCommand(id, sender, data1);
    case kMapCopy:
      DuplicateMap(pMenuRow);
      return true;
    case kMapDetails: {
      RGUIDetailListItem* row = AsLiveRow(pMenuRow);
      if (row != nullptr)
        ShowAlertMessageWithIcon(row->GetShownInfo() + u"\n\n" + row->GetHiddenInfo(), u"",
                                 RColorRGBA{255, 255, 255, 255});
      return true;
    }
    case kRenameConfirm:
    case kRenameExtConfirm:
    case kNameCopyNext:
      CommitRename(TextOf(data1));
      return true;
    case kRenameCancel:
    case kRenameExtCancel:
      sRenamePath.clear();
      return true;
    case kNameCopyDiscard: {
      // The copy was never wanted: it goes without a backup.
      if (pDetailList == nullptr || !IsControlAlive(pDetailList)) return true;
      // Copied before sRenamePath is cleared, since the rest of this case still needs the path.
      const std::u16string path = sRenamePath;
      sRenamePath.clear();
      // The index entry goes only after the file is really deleted; if that fails, the map keeps
      // both its entry and its row.
      if (!path.empty() && RFile::FileExists(path) && RFile::DeleteFile(path)) {
        // The entry may sit in any folder of the index, so it is removed through its own parent
        // rather than the shown folder's element. A path without an entry needs no removal.
        if (RXMLTag* entry = FindIndexEntry(path)) entry->GetParent()->DeleteChild(entry);
        SaveListSettings();
        LoadListSettings();
      }
      return true;
    }
    case kDeleteBarDelete:
      DeleteChosenItems();
      return true;
    case kDeleteBarCancel:
    case kExportBarCancel:
      EndSelectionModes();
      return true;
    case kExportBarExport:
      ShareItems();
      return true;
    case 157:
    case 158:
      return OnMoveCommand(id, sender, data1);
    case 83:
    case 178:
    case 93:
    case 94:
    case 84:
    case 179:
      return OnCreateCommand(id, sender, TextOf(data1));
    case 116:
    case 117:
    case 118:
    case kRecoverButton:
      return OnRecoverCommand(id, data1, data2);
    case 91: {
      const std::u16string folder = TextOf(data1);
      if (!folder.empty() && RFile::IsFolder(folder)) OpenFromCache(folder);
      return true;
    }
    case kEditorReturnIds[2]: {
      // A save finished: the map (a new or recovered one too) gets its row
      // while the editor still names it. A timed copy running meanwhile
      // leaves the path as it is, so it does not cost the row.
      if (pEditor == nullptr || !IsControlAlive(pEditor) || pEditor->IsLoading() ||
          pEditor->IsImporting() || pEditor->IsSaving())
        return true;
      InvalidateWithParents();
      // If the page has not been set up yet, the whole list is loaded first, so that the saved
      // map's row has a list to go into.
      if (!IsInitialised()) LoadListSettings();
      const std::u16string saved = pEditor->GetDocumentPath();
      AddOrRefreshItem(saved);
      sPendingRevealPath = saved;
      pEditor->EnterEditMode();
      return true;
    }
    case 80:
    case 81:
    case 82:
      return OnMoveCommand(id, sender, data1);
    case 92:
      // Commands 92 and 100 bring the row in data1, not as the sender.
      DeleteItems(static_cast<RGUIControl*>(data1));
      return true;
    case 100:
      ExportItems(static_cast<RGUIControl*>(data1));
      return true;
    case kDetailsResult:
      ApplyDetailsResult(data1);
      return true;
    case kImportDone: {
      // The worker's copy finished: the index and the row are main-thread
      // work.
      const std::u16string path = TextOf(data1);
      if (!path.empty()) AddOrRefreshItem(path);
      return true;
    }
    case 86:
    case kEditorReturnIds[0]:
    case kEditorReturnIds[1]:
    case 155:
      // These ids need no work here; answering true keeps them from reaching the base class.
      return true;
    default:
      break;
  }
  return RGUIBaseFileList::OnCommand(id, sender, data1, data2);
}
