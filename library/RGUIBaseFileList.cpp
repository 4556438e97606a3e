/*
 * Common behaviour of the file lists: commands, sorting, the remembered folder, the breadcrumb
 * bar, and the bookkeeping that lets a rebuild reuse rows. A reload is only requested here,
 * through flags and an invalidation. For a rebuild, IndexShownRows notes the present rows, KeepRow
 * marks those that stay, and RemoveRowsNotInUse drops the others; the calls need that order.
 * Several file operations here merely tell the user that they are not available. The detail list
 * may be missing or already dead, so methods check it before use.
 */
#include "library/RGUIBaseFileList.h"

#include <sys/stat.h>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"

const char16_t RGUIBaseFileList::kNotAvailableMessage[] = u"Not available yet";

namespace {
constexpr int kBottomEdge = 0;
constexpr uint64_t kMessageMs = 5000;
// Atomic, so the handler can be set and read from different threads without a lock.
std::atomic<RGUIBaseFileList::CloseRequestHandler> g_closeHandler{nullptr};

// A null payload becomes an empty text, since building a string from a null pointer is undefined.
const char16_t* TextOf(void* data) {
  return data != nullptr ? static_cast<const char16_t*>(data) : u"";
}
}  // namespace

RGUIBaseFileList::RGUIBaseFileList(int type, bool bUseDPI) : RGUIControl(type, bUseDPI) {}

void RGUIBaseFileList::ShowNotAvailable() {
  ShowActionBarMessage(RLang::GetInstance().Translate(kNotAvailableMessage), kBottomEdge);
}

// Takes the untranslated English text, which is the key for the translation.
void RGUIBaseFileList::ShowMessage(const std::u16string& english) {
  ShowActionBarMessage(RLang::GetInstance().Translate(english), kBottomEdge, kMessageMs);
}

void RGUIBaseFileList::SetCloseRequestHandler(CloseRequestHandler handler) {
  g_closeHandler.store(handler);
}

void RGUIBaseFileList::RequestAppClose() {
  // Loaded once into a local: a handler cleared between the test and the call cannot turn into a
  // null call.
  if (CloseRequestHandler handler = g_closeHandler.load()) handler();
}

void RGUIBaseFileList::ListAllUnderRoot(std::vector<std::u16string>& paths) {
  // Cleared before the root is checked, so a list without a root yields no paths instead of the
  // caller's old ones.
  paths.clear();
  const std::u16string root = GetRootPath();
  if (root.empty()) return;
  RFile::ListFolder(root, paths, true, true, true);
}

// Posted, not called: the import dialog opens later, when OnCommand receives the command.
void RGUIBaseFileList::PostImportCommand() { RInput::PostMessageId(this, kImportCommand); }

void RGUIBaseFileList::ReceiveFileFromOtherList(const std::u16string&, const std::u16string&) {
  ShowNotAvailable();
}

void RGUIBaseFileList::ReceiveFolderFromOtherList(const std::u16string&, const std::u16string&) {
  ShowNotAvailable();
}

void RGUIBaseFileList::NavigateTo(const std::u16string& path, bool /*force*/) {
  if (!IsInitialised()) {
    // Before initialisation the path is only parked and a reload requested; a second call in that
    // time replaces the first path. Once initialised, the path is just stored as the last active
    // one.
    sPendingPath = path;
    RequestReload();
    return;
  }
  SaveLastActivePath(path);
}

// The order is tied to the texts in BuildSortMenu: position 4, id 132, is the node count. An
// override must fill all five entries in the same order.
void RGUIBaseFileList::GetSortMenuIds(int ids[5]) const {
  // The cloud list's ids; the local list has its own.
  ids[0] = 150;
  ids[1] = 151;
  ids[2] = 152;
  ids[3] = 153;
  ids[4] = 132;
}

void RGUIBaseFileList::BuildSortMenu(RGUIControl* anchor) {
  static const char16_t* const kTexts[5] = {u"Title", u"Date Created", u"Date Modified",
                                            u"File Size", u"Node Count"};
  int ids[5];
  GetSortMenuIds(ids);
  RLang& lang = RLang::GetInstance();
  auto* menu = new RGUIContextMenu(bUseDPI);
  for (int i = 0; i < 5; ++i) menu->AddItem(u"", lang.Translate(kTexts[i]), ids[i], this, true);
  menu->SetTextHeight(bUseDPI ? DpiScaleY(20) : 20.0f);
  // The anchor may have been deleted since the menu was asked for; the menu then opens at the list
  // itself.
  menu->Show(anchor != nullptr && IsControlAlive(anchor) ? anchor : this, true);
}

void RGUIBaseFileList::ApplySort(int key) {
  // Stored even without a live list, so that ResortAndReveal can apply it once there is one.
  iSortBy.store(key);
  if (RGUIDetailList* list = GetDetailList(); list != nullptr && IsControlAlive(list))
    list->SortItems(key);
  SaveSortKey();
}

void RGUIBaseFileList::ResortAndReveal() {
  RGUIDetailList* list = GetDetailList();
  // Leaving here keeps the pending path, so a later call with a live list can still reveal the
  // row.
  if (list == nullptr || !IsControlAlive(list)) return;
  list->SortItems(iSortBy.load());
  if (sPendingRevealPath.empty()) return;
  // Lets the list take up the new order first, so that the scroll below goes to the row's new
  // place.
  list->Update();
  if (RGUIControl* row = list->FindItemByHiddenInfo(sPendingRevealPath);
      row != nullptr && IsControlAlive(row))
    row->ScrollIntoView();
  // Dropped even when no row was found; otherwise a much later sort could suddenly scroll the
  // list.
  sPendingRevealPath.clear();
}

void RGUIBaseFileList::EndSelectionModes() {
  RGUIDetailList* list = GetDetailList();
  const bool live = list != nullptr && IsControlAlive(list);
  for (std::atomic<bool>* mode : {&bDeleteMode, &bExportMode}) {
    // A mode that is off is skipped altogether, so with neither mode on, unrelated action bars
    // stay on screen.
    if (!mode->load()) continue;
    if (live) {
      list->UncheckAll();
      list->SetShowCheckBoxes(false);
    }
    // The mode ends even when the list is gone; only the check boxes need a live list.
    mode->exchange(false);
    CloseAllActionBars();
  }
}

void RGUIBaseFileList::RequestReload() {
  // Lowered before the request is raised, so that a thread acting on the request does not find the
  // flag still set from the previous listing.
  bInitialised.exchange(false);
  bReloadRequest.exchange(true);
  Invalidate();
}

void RGUIBaseFileList::SetListBackgroundColor(const RColorRGBA& colour) {
  if (RGUIDetailList* list = GetDetailList(); list != nullptr && IsControlAlive(list))
    list->SetBackgroundColor(colour);
}

void RGUIBaseFileList::SetBlockBackgroundColor(const RColorRGBA& colour) {
  SetListBackgroundColor(colour);
}

RColorRGBA RGUIBaseFileList::GetListBackgroundColor() const {
  if (RGUIDetailList* list = GetDetailList(); list != nullptr && IsControlAlive(list))
    return list->GetBackgroundColor();
  // Without a live list the answer is fully transparent black.
  return RColorRGBA{0, 0, 0, 0};
}

RColorRGBA RGUIBaseFileList::GetBlockBackgroundColor() const { return GetListBackgroundColor(); }

void RGUIBaseFileList::ShowRecoverableItems(RGUIControl* /*anchor*/) { ShowNotAvailable(); }

bool RGUIBaseFileList::OpenMap(const std::u16string& /*path*/) {
  ShowNotAvailable();
  return false;
}

bool RGUIBaseFileList::ShowOpenFileDialog() {
  ShowNotAvailable();
  return false;
}

void RGUIBaseFileList::OpenFromCache(const std::u16string& /*cacheFolder*/) { ShowNotAvailable(); }

std::u16string RGUIBaseFileList::GetLoadingMarkerPath() {
  return RFile::GetAppDataFolder() + u"/.TEMP/Loading/loading.txt";
}

bool RGUIBaseFileList::IsPathFreeOfLoadingMarker(const std::u16string& path) {
  struct stat info;
  // An empty path or one that cannot be examined counts as free, and so does a plain file below.
  if (path.empty() || stat(RFile::PathToSystem(path).c_str(), &info) != 0) return true;
  if (!S_ISDIR(info.st_mode)) return true;
  // There is one marker file for the whole application, so while it exists every existing folder
  // counts as occupied, whichever one is being loaded.
  return !RFile::FileExists(GetLoadingMarkerPath());
}

void RGUIBaseFileList::CreateNewMap() { ShowNotAvailable(); }
void RGUIBaseFileList::CreateNewFolder() { ShowNotAvailable(); }
void RGUIBaseFileList::RenameItem(RGUIControl*, const std::u16string&, const std::u16string&) {
  ShowNotAvailable();
}
void RGUIBaseFileList::DeleteItems(RGUIControl* /*row*/) { ShowNotAvailable(); }
void RGUIBaseFileList::ExportItems(RGUIControl* /*row*/) { ShowNotAvailable(); }

// Writing is skipped only if both the remembered path and the stored setting match, so a setting
// changed elsewhere is written again. The drive type name is the section, which keeps one last
// folder per drive type.
void RGUIBaseFileList::SaveLastActivePath(const std::u16string& path) {
  // Every rebuild stores the shown folder: one that stores the path it
  // stored last writes nothing (a save writes and syncs every settings
  // file, which a rebuild after a rename waited for).
  if (path == sSavedActivePath &&
      RSettings::GetString(u"App", GetDriveTypeName(), u"LastActivePath", u"") == path)
    return;
  RSettings::SetString(u"App", GetDriveTypeName(), u"LastActivePath", path);
  RSettings::Save();
  sSavedActivePath = path;
}

// True means handled. Ids without a case go on to the base class, whose answer is returned.
bool RGUIBaseFileList::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  switch (id) {
    case 62:
    case 66:
    case 69:
    case 73:
    case 74:
    case 77:
    case 78:
      // These ids are swallowed: nothing is done, and the base class never sees them.
      return true;
    case kWizardCancelled:
      EndSelectionModes();
      InvalidateWithParents();
      return true;
    case kWizardCreated:
    case kWizardBlankCreated:
      // The new map's row comes with the next listing.
      EndSelectionModes();
      RequestReload();
      InvalidateWithParents();
      return true;
    case kShowOpenDialog:
      ShowOpenFileDialog();
      return true;
    case kOpenDialogChoice:
      // The payload must be a zero-terminated UTF-16 text; a null one arrives as an empty path.
      OpenMap(TextOf(data1));
      return true;
    case kImportCommand:
      ShowImportDialog();
      return true;
    case kImportDialogFailed:
      ShowMessage(u"Failed to import. Download the file to your device then try to open it.");
      return true;
    case kImportChoice:
    case kImportOverwrite:
    case kImportRename:
    case kStartFreeVevoImport:
    case kFreeVevoImported:
    case kStartOpmlImport:
    case kOpmlImported:
      // Imports and their answers come with the map operations.
      ShowNotAvailable();
      return true;
    default:
      break;
  }
  return RGUIControl::OnCommand(id, sender, data1, data2);
}

// Paints nothing and does not call the base class's Draw.
void RGUIBaseFileList::Draw(RRectF& /*rect*/, float /*scale*/) {}

RGUIToolBar* RGUIBaseFileList::MakeBreadcrumbBar(const std::u16string& folder, int backId,
                                                 int baseId) {
  const float s = bUseDPI ? DpiScaleX(1.0f) : 1.0f;
  const float sy = bUseDPI ? DpiScaleY(1.0f) : 1.0f;
  auto* bar = new RGUIToolBar(bUseDPI);
  bar->SetCommandReceiver(this, false);
  RGUIShape flat;
  flat.SetTypeAndCorners(17, 10, 6, 0, 0);
  flat.fFrameThickness = 0;
  flat.rPadding = {6 * sy, 6 * s, 6 * sy, 6 * s};
  bar->SetButtonsShape(flat);
  bar->SetTextHeight(25 * sy);
  bar->InsertItem(u"Icons/Simple/64x64/ArrowLeft", u"", backId, this, true, true,
                  u"::Back::", u"", -1);
  bar->InsertItem(u"Icons/Simple/64x64/Home", u"", baseId, this, true, true, u"::Tarlen::",
                  u"", -1);
  // Home has baseId itself and the folder parts count up from baseId + 2. With baseId 200,
  // "Work/Plans" gives Work 202 and Plans 203, so a command's id tells how deep the pressed part
  // lies.
  int id = baseId + 2;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t cut = folder.find(u'/', start);
    if (cut == std::u16string::npos) cut = folder.size();
    const std::u16string part = folder.substr(start, cut - start);
    // Empty parts, from a leading, doubled or trailing slash, get no button and use up no id, so
    // the numbering stays free of gaps.
    if (!part.empty()) bar->InsertItem(u"", part, id++, this, true, true, part, u"", -1);
    // For the last part the cut is the text's end, so this steps past the size and ends the loop.
    start = cut + 1;
  }
  // Only the first two buttons, back and home, have icons.
  for (int i = 0; i < 2; ++i) {
    if (RGUIButton* button = bar->GetButton(i)) button->SetIconLimit(25 * s, 25 * sy);
  }
  return bar;
}

RGUIDetailListItem* RGUIBaseFileList::FindRow(const std::u16string& path) const {
  RGUIDetailList* list = GetDetailList();
  if (list == nullptr || !IsControlAlive(list)) return nullptr;
  // An index hit counts only if the row is still alive and still carries this path, because rows
  // can be deleted or renamed after they were indexed.
  auto it = rowsByPath.find(path);
  if (it != rowsByPath.end() && IsControlAlive(it->second, RGUIDetailListItem::kType) &&
      it->second->GetHiddenInfo() == path)
    return it->second;
  // Within a rebuild the index holds every row; elsewhere a row may have
  // taken another path (a rename) since.
  if (bRebuilding) return nullptr;
  return list->FindItemByHiddenInfo(path);
}

void RGUIBaseFileList::IndexShownRows() {
  rowsByPath.clear();
  // From here on every row counts as unused until KeepRow names it; calling RemoveRowsNotInUse
  // straight away would empty the list.
  rowsInUse.clear();
  RGUIDetailList* list = GetDetailList();
  if (list == nullptr || !IsControlAlive(list)) return;
  for (int i = 0, count = list->GetItemCount(); i < count; ++i) {
    // With two rows of the same path, emplace keeps the first; the second is still removed later
    // unless it is kept itself.
    if (RGUIDetailListItem* row = list->GetItem(i)) rowsByPath.emplace(row->GetHiddenInfo(), row);
  }
}

void RGUIBaseFileList::KeepRow(const std::u16string& path, RGUIDetailListItem* row) {
  // Replaces an older entry, so a new row takes over the path from the one it supersedes.
  rowsByPath[path] = row;
  rowsInUse.insert(row);
}

void RGUIBaseFileList::RemoveRowsNotInUse() {
  RGUIDetailList* list = GetDetailList();
  if (list == nullptr || !IsControlAlive(list)) return;
  // Gathered first and removed at the end, because removing during the walk would shift the
  // indexes still to be visited.
  std::vector<RGUIDetailListItem*> gone;
  const int count = list->GetItemCount();
  for (int i = 0; i < count; ++i) {
    RGUIDetailListItem* row = list->GetItem(i);
    if (row != nullptr && rowsInUse.count(row) == 0) gone.push_back(row);
  }
  for (RGUIDetailListItem* row : gone) {
    // Copied while the row still exists; the hook and both maps are dealt with before any row is
    // removed.
    const std::u16string path = row->GetHiddenInfo();
    OnRowDropped(path);
    mapColours.erase(path);
    // The entry goes only if it still points to this row: KeepRow may have given the path to a new
    // row, which must stay findable.
    if (auto it = rowsByPath.find(path); it != rowsByPath.end() && it->second == row)
      rowsByPath.erase(it);
  }
  if (gone.empty()) return;
  // When every row goes, one call clears the list instead of one removal per row.
  if (static_cast<int>(gone.size()) == count) {
    list->RemoveAllItems();
    return;
  }
  for (RGUIDetailListItem* row : gone) list->RemoveItem(row);
}

void RGUIBaseFileList::ShowMapColour(RGUIDetailListItem* row, const std::u16string& path,
                                     const RColorRGBA& colour) {
  // Remembered even without a row, so that ReapplyMapColours can paint the row once it exists.
  mapColours[path] = colour;
  if (row != nullptr) row->SetBackgroundColor(colour);
}

void RGUIBaseFileList::ReapplyMapColours() {
  for (const auto& [path, colour] : mapColours) {
    // A path without a row at present is passed over but keeps its colour for the next call.
    if (RGUIDetailListItem* row = FindRow(path)) row->SetBackgroundColor(colour);
  }
}
