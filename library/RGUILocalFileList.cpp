/*
 * Shows the maps of one local folder as rows, backed by an index file that is brought in line with
 * the disk at each rebuild. LoadListSettings is the centre: it reads the index, scans the folders,
 * makes or keeps rows, and writes the index back. When it can't run at once it raises
 * bReloadRequest, which Tick serves later on. Details of the maps arrive from a shared pool of
 * readers; Tick applies them, sorts the rows once for the frame and moves the rows near the view
 * forward in the queue. Waiting results, kept details and row bookkeeping are shared by these
 * steps, so their order matters.
 */
#include "library/RGUILocalFileList.h"

#include <algorithm>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RFramePhases.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIFileListManager.h"
#include "library/RMapDetails.h"
#include "library/RMapDetailsPool.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {
constexpr int kBottomEdge = 0;
constexpr int kInputDialogType = 38;
}  // namespace

RGUILocalFileList::RGUILocalFileList(RGUIFileListManager* manager, RGUIVevoMapEditor* editor,
                                     RGUIVevoMapWizard* wizard, const std::u16string& folderName,
                                     const std::u16string& indexName, bool bUseDPI)
    : RGUIBaseFileList(kType, bUseDPI),
      pManager(manager),
      pEditor(editor),
      pWizard(wizard),
      sFolderName(folderName),
      sIndexName(indexName) {
  // The fields above must be set by now: building the parts navigates to the last folder and may
  // run a whole rebuild inside the constructor.
  BuildParts();
}

RGUILocalFileList::~RGUILocalFileList() {
  // Results already posted find the list gone and are dropped by the queue.
  RMapDetailsPool::GetInstance().CancelFor(this);
  // The dialog is looked up by address and type, so a control of another type now living at that
  // address is not deleted.
  if (pInputDialog != nullptr && IsControlAlive(pInputDialog, kInputDialogType))
    pInputDialog->DeleteLater();
}

std::u16string RGUILocalFileList::GetDriveDisplayName() const {
  return RLang::GetInstance().Translate(u"Local");
}

std::u16string RGUILocalFileList::GetRootPathImpl() const {
  const std::u16string root = RFile::GetAppDataFolder() + u"/" + sFolderName;
  // The folder is made on demand, so a root removed while the program runs comes back at the next
  // call.
  if (!RFile::IsFolder(root)) RFile::CreateFolderTree(root);
  return root;
}

std::u16string RGUILocalFileList::GetIndexFilePath() const {
  return RFile::GetAppDataFolder() + u"/" + sIndexName + u".xml";
}

std::u16string RGUILocalFileList::GetCurrentFullPath() {
  const std::u16string root = GetRootPathImpl();
  // With the root "D/Maps", an empty current folder gives "D/Maps" and "Work" gives "D/Maps/Work".
  return sCurrentFolder.empty() ? root : root + u"/" + sCurrentFolder;
}

void RGUILocalFileList::GetSortMenuIds(int ids[5]) const {
  for (int i = 0; i < 5; ++i) ids[i] = kSortMenuFirst + i;
}

void RGUILocalFileList::BuildParts() {
  const float s = bUseDPI ? DpiScaleX(1.0f) : 1.0f;
  const float sy = bUseDPI ? DpiScaleY(1.0f) : 1.0f;
  pNewMapButton = new RGUIButton(kNewMapButton, this, nullptr, bUseDPI);
  pNewMapButton->SetIcon(u"Icons/Colored/VevoMapPlus?Diffuse=0xFFFFFFFF");
  pNewMapButton->SetSize(200 * s, 200 * sy);
  pNewMapButton->SetTextHeight(35 * sy);
  pNewMapButton->SetVisible(false);
  AddChild(pNewMapButton);

  // Hidden: the home screen's recover entry reaches the archive instead.
  pRecoverButton = new RGUIButton(kRecoverButton, this, nullptr, bUseDPI);
  pRecoverButton->SetIcon(u"Icons/Simple/64x64/Recover");
  pRecoverButton->SetTextHeight(30 * sy);
  pRecoverButton->SetVisible(false);
  AddChild(pRecoverButton);

  pDetailList = new RGUIDetailList(kRowTapped, kRowCheckChanged, kRowMenu, kAddButton,
                                   kDragBegun, kDroppedOnRow, this, nullptr,
                                   RGUIDetailList::kNewButtonIcon,
                                   RGUIDetailList::kDefaultSubMenuIcon, false, bUseDPI);
  pDetailList->SetShowCheckBoxes(false);
  pDetailList->SetShowCheckBoxesOnTop(true);
  AddChild(pDetailList);

  GetRootPathImpl();
  const std::u16string last = RSettings::GetString(u"App", GetDriveTypeName(),
                                                   u"LastActivePath", u"");
  // Nothing stored means the first start: the root is opened then. The stored path must be read
  // before a rebuild, which saves the current folder over it.
  NavigateTo(last.empty() ? GetRootPathImpl() : last, true);
  // The navigation may already have loaded the list; the check avoids a second full rebuild.
  if (!IsInitialised()) LoadListSettings();

  ApplySkin();
  UpdateEmptyHint();
  InvalidateAll(true);
}

void RGUILocalFileList::ApplySkin() {
  RGUIControl::ApplySkin();
  RGUIColorManager& colours = RGUIColorManager::GetInstance();
  const RColorRGBA text = colours.GetTextColor();
  if (pNewMapButton != nullptr && IsControlAlive(pNewMapButton)) {
    pNewMapButton->SetTextColor(text);
    pNewMapButton->SetIconColor(RColorRGBA{0x4C, 0xAF, 0x50, 255});
  }
  if (pRecoverButton != nullptr && IsControlAlive(pRecoverButton)) {
    pRecoverButton->SetTextColor(text);
    pRecoverButton->SetIconColor(text);
  }
  if (pDetailList != nullptr && IsControlAlive(pDetailList)) {
    pDetailList->ApplySkin();
    // The page behind the rows: the home screen's own content colour.
    SetBlockBackgroundColor(SkinContent());
    ApplySkinToBar();
  }
  ReapplyMapColours();
  // LoadListSettings compares this name with the current skin, to choose between colouring the
  // whole list and colouring just its new rows.
  sSkinAtRebuild = colours.GetCurrentSkin().name;
}

void RGUILocalFileList::ApplySkinToBar() {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  if (RGUIControl* bar = pDetailList->GetToolBar(); bar != nullptr && IsControlAlive(bar)) {
    auto* toolBar = static_cast<RGUIToolBar*>(bar);
    toolBar->SetButtonsResource(u"");
    toolBar->SetTextColor(RGUIColorManager::GetInstance().GetTextColor());
    toolBar->SetBackgroundColor(SkinMenu());
  }
}

bool RGUILocalFileList::IsShown() const { return bVisible; }

// The New Map button stands in for an empty list. It hides as soon as there is a row, and a
// missing or dead list counts as empty.
void RGUILocalFileList::UpdateEmptyHint() {
  if (pNewMapButton == nullptr || !IsControlAlive(pNewMapButton)) return;
  if (pDetailList != nullptr && IsControlAlive(pDetailList) && pDetailList->GetItemCount() > 0) {
    pNewMapButton->SetVisible(false);
    return;
  }
  const float sy = bUseDPI ? DpiScaleY(1.0f) : 1.0f;
  pNewMapButton->SetText(RLang::GetInstance().Translate(u"New Map").c_str());
  pNewMapButton->SetTextHeight(35 * sy);
  pNewMapButton->SetVisible(true);
  // The button is updated before it is centred because the position depends on its size: 200 wide
  // in a list 1000 wide puts it at x 400.
  pNewMapButton->Update();
  pNewMapButton->SetPosition((iWidth - pNewMapButton->iWidth) / 2,
                             (iHeight - pNewMapButton->iHeight) / 2);
}

void RGUILocalFileList::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  if (!bShow) return;
  if (pRecoverButton != nullptr && IsControlAlive(pRecoverButton)) pRecoverButton->SetVisible(false);
  UpdateEmptyHint();
}

void RGUILocalFileList::Update() {
  if (pDetailList != nullptr && IsControlAlive(pDetailList)) {
    pDetailList->SetShowInfo(RSettings::GetBool(u"App", u"UI", u"bShowListItemDetails", true));
    // The manager has no tab bar beside the pages: the list takes its size.
    const float width = iWidth;
    const float height = iHeight;
    if (width != fLastWidth || height != fLastHeight) {
      pDetailList->SetPosition(0, 0);
      pDetailList->SetSize(width, height);
      fLastWidth = width;
      fLastHeight = height;
    }
    // LoadListSettings records the language when it completes, so one change brings one rebuild.
    // If it had to put the work off, the codes still differ and the next Update asks again.
    if (IsInitialised() && RLang::GetInstance().GetCurrentCode() != sLanguageAtRebuild)
      LoadListSettings();
  }
  UpdateEmptyHint();
  RGUIControl::Update();
  const bool shown = bVisible && iWidth > 0 && iHeight > 0;
  // bShown still holds the state of the previous Update here, so the rows are invalidated once
  // when the list goes out of sight and not at each later pass.
  if (bShown.load() && !shown && pDetailList != nullptr && IsControlAlive(pDetailList))
    pDetailList->GetItemContainer()->Invalidate();
  bShown.store(shown);
}

void RGUILocalFileList::OnLanguageChanged() {
  UpdateEmptyHint();
  // The rows' details say again what was read, in the new language: the
  // maps are not read again.
  for (const auto& [path, shown] : shownDetails) {
    // A path may have kept details but no row at the moment; it is skipped.
    RGUIDetailListItem* row = FindRow(path);
    if (row == nullptr) continue;
    RMapDetailsFacts facts;
    facts.creation = shown.creation;
    facts.modification = shown.modification;
    facts.nodeCount = shown.nodeCount;
    facts.size = shown.size;
    row->SetInfoTexts(BuildMapDetailEntries(facts));
  }
  InvalidateAll(true);
}

void RGUILocalFileList::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RRectF own = ControlRectIn(*this, rect, scale);
  // The list is drawn first so that the buttons lie over it, and a dragged row comes last, above
  // them all.
  for (RGUIControl* child : {static_cast<RGUIControl*>(pDetailList),
                             static_cast<RGUIControl*>(pNewMapButton),
                             static_cast<RGUIControl*>(pRecoverButton)}) {
    if (child != nullptr && IsControlAlive(child) && child->bVisible) child->Draw(own, scale);
  }
  DrawRowDrag(own, scale);
}

bool RGUILocalFileList::Tick() {
  RFramePhases::Scope phase(RFramePhases::kListTick);
  const bool result = RGUIControl::Tick();
  {
    RFramePhases::Scope children(RFramePhases::kListChildren);
    TickChildren();
  }
  // Results are applied before the sort they may ask for, and the sort comes before the promotion,
  // which works with row positions.
  if (!resultsToApply.empty()) {
    RFramePhases::Scope apply(RFramePhases::kListApply);
    ApplyWaitingResults();
  }
  // Details results of one frame sort together.
  if (bResortPending) {
    RFramePhases::Scope resort(RFramePhases::kListResort);
    bResortPending = false;
    ++iResultSorts;
    ResortAndReveal();
  }
  {
    RFramePhases::Scope promote(RFramePhases::kListPromote);
    PromoteRowsNearView();
  }
  // The request stays raised while the editor is on screen, so the rebuild happens once the list
  // is back in use.
  if (pEditor != nullptr && IsControlAlive(pEditor) && pEditor->IsShown()) return result;
  if (!bReloadRequest.load()) return result;
  if (pEditor != nullptr && IsControlAlive(pEditor) && pEditor->IsBusy()) return result;
  // Cleared before the work: LoadListSettings may raise it again when it has to wait, and clearing
  // it afterwards would lose that request.
  bReloadRequest.exchange(false);
  RFramePhases::Scope reload(RFramePhases::kListReload);
  if (!sPendingPath.empty()) {
    // Copied and cleared first, so that a path set during the calls below is kept for a later
    // tick.
    const std::u16string pending = sPendingPath;
    sPendingPath.clear();
    if (!IsInitialised()) LoadListSettings();
    if (RFile::IsFolder(pending) || RFile::FileExists(pending)) NavigateTo(pending, false);
    EnumerateFolder(pending, nullptr);
    ScrollToTop();
  } else {
    LoadListSettings();
  }
  // With a map open in the editor, the list ends at that map's folder whatever the reload
  // navigated to.
  if (pEditor != nullptr && IsControlAlive(pEditor) && !pEditor->GetDocumentPath().empty())
    NavigateTo(pEditor->GetDocumentPath(), false);
  return result;
}

// Rebuilds the rows and the index in one go. Rows found through IndexShownRows are reused by the
// passes, those the passes did not use are removed after them, and sorting waits until the set of
// rows is final. Work that cannot run now is left to Tick.
void RGUILocalFileList::LoadListSettings() {
  const bool busy = pEditor != nullptr && IsControlAlive(pEditor) && pEditor->IsBusy();
  // Before the program records its main thread there is no other one.
  const uint64_t mainThread = RDevice::GetMainThreadId();
  if (busy || (mainThread != 0 && RDevice::GetCurrentThreadId() != mainThread)) {
    bReloadRequest.exchange(true);
    return;
  }
  ++iRebuilds;
  // Queued readers are dropped (rows still waiting are asked again below);
  // results already posted find their row gone or showing another path.
  RMapDetailsPool::GetInstance().CancelFor(this);
  resultsToApply.clear();
  detailsPending.clear();
  // The rebuild queues its reads anew: the rows in view are promoted again.
  iPromotedFirst = -1;
  iPromotedLast = -1;
  // The rows of paths still listed are kept with their details: a rebuild
  // makes only the rows of new paths and removes those of paths gone.
  const bool liveList = pDetailList != nullptr && IsControlAlive(pDetailList);
  // The kept rows belong to the folder of the last rebuild. After a move to another folder none of
  // them fits, so rows, details and colours are dropped together.
  if (liveList && sCurrentFolder != sFolderAtRebuild) {
    pDetailList->RemoveAllItems();
    shownDetails.clear();
    mapColours.clear();
  }
  sFolderAtRebuild = sCurrentFolder;
  IndexShownRows();
  rowsMade.clear();
  bRebuilding = true;
  ForgetDiskReads();
  iFolderReads = 0;
  iStatusCalls = 0;
  knownPaths.clear();
  pCurrentFolder = nullptr;
  iRowsSubmitted = 0;
  const std::u16string root = GetRootPathImpl();
  SaveLastActivePath(GetCurrentFullPath());

  bool changed = false;
  bool passed = false;
  scanAdded.clear();
  bScanNeedsFullPass = false;
  iEntriesPassed = 0;
  RXMLTag& top = index.GetRoot();
  if (LoadIndexFile()) {
    passed = true;
    RegroupIndexEntries(root, &top, u"", changed);
    // An index without a sort order counts as changed, so the default of 1 used on the next line
    // gets written to it.
    if (!top.HasAttribute(u"iSortBy")) changed = true;
    iSortBy.store(top.GetAttributeInt(u"iSortBy", 1));
    if (BuildFolderItems(root, &top, u"")) changed = true;
    top.SetValue(u"");
  }
  iMapCount.store(0);
  top.SetName(sFolderName);
  // The scan runs after the index pass, so a file missing from the index is noted as an addition.
  // Without a readable index the scan alone fills the tree.
  if (ScanFolderIntoIndex(root, &top, u"")) changed = true;
  // Written once the passes changed it; the end of the rebuild writes only
  // what that did not.
  bool saved = false;
  if (changed) {
    saved = SaveListSettings();
    // The short way needs three things: a pass over the index was made, it met the current folder,
    // and the scan did not ask for a full pass. One new map among 3000 then costs one more row.
    if (passed && pCurrentFolder != nullptr && !bScanNeedsFullPass) {
      // The pass over the index met every entry but the scan's additions,
      // which come last in their folders: their rows follow, the others
      // stay as that pass left them (a rename costs one row, not two
      // passes over thousands).
      BuildScanAdditions();
    } else {
      knownPaths.clear();
      // The second pass keeps what the first made; its readers start
      // again in the order of this pass.
      rowsInUse.clear();
      RMapDetailsPool::GetInstance().CancelFor(this);
      detailsPending.clear();
      iRowsSubmitted = 0;
      // Changes made by the second pass are newer than the index just written, so saved is taken
      // back and the end of the rebuild writes again.
      if (BuildFolderItems(root, &top, u"")) saved = false;
    }
  }
  scanAdded.clear();
  // Rows go only after the last pass, when it is known which ones are still in use.
  RemoveRowsNotInUse();
  bRebuilding = false;
  ForgetDiskReads();
  // The root is a valid current folder even when no pass set it. A subfolder that was not met
  // leaves the pointer null.
  if (pCurrentFolder == nullptr && sCurrentFolder.empty()) pCurrentFolder = &top;
  CountMaps(&top);
  SweepStaleDetailsFolders();
  if (pDetailList != nullptr && IsControlAlive(pDetailList)) pDetailList->SortItems(iSortBy.load());
  // The bar is made before the skin step below, which colours it.
  BuildBreadcrumb();
  bInitialised.exchange(true);
  sLanguageAtRebuild = RLang::GetInstance().GetCurrentCode();
  bReloadRequest.exchange(false);
  // Also reached when the earlier write failed, which gives the index a second try.
  if (!saved) SaveListSettings();
  // Colouring thousands of kept rows again would be wasted under an unchanged skin: just the rows
  // made in this rebuild, and the bar, need it.
  if (RGUIColorManager::GetInstance().GetCurrentSkin().name != sSkinAtRebuild) {
    ApplySkin();
  } else {
    for (RGUIDetailListItem* row : rowsMade) {
      if (IsControlAlive(row, RGUIDetailListItem::kType)) row->ApplySkin();
    }
    ApplySkinToBar();
  }
  rowsMade.clear();
  UpdateEmptyHint();
  InvalidateWithParents();
}

void RGUILocalFileList::BuildBreadcrumb() {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  if (sCurrentFolder.empty()) {
    pDetailList->RemoveToolBar();
    return;
  }
  pDetailList->SetToolBar(MakeBreadcrumbBar(sCurrentFolder, kCrumbBack, kCrumbBase));
}

void RGUILocalFileList::ScrollToTop() {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  // A container that is not a panel gives null here and is left as it is.
  if (auto* panel = dynamic_cast<RGUIPanel*>(pDetailList->GetItemContainer()))
    panel->ScrollToTopLeft();
}

void RGUILocalFileList::ScrollToBottom() {
  if (pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  if (auto* panel = dynamic_cast<RGUIPanel*>(pDetailList->GetItemContainer()))
    panel->ScrollToBottomRight();
}

bool RGUILocalFileList::AutoSaveOpenMap(int reason) {
  // The result tells whether an editor was open to be saved, not whether the save succeeded.
  if (pEditor == nullptr || !IsControlAlive(pEditor) || !pEditor->IsShown()) return false;
  pEditor->AutoSave(reason != 0);
  return true;
}

void RGUILocalFileList::OpenFromCache(const std::u16string& cacheFolder) {
  EndSelectionModes();
  if (pEditor == nullptr || !IsControlAlive(pEditor)) return;
  // The map is opened before the editor is shown; the three ids passed with this list are what the
  // editor gets for its return.
  pEditor->OpenFromCache(cacheFolder);
  pEditor->ShowEditor(kEditorReturnIds[0], kEditorReturnIds[1], kEditorReturnIds[2], this);
}

// With rows 10 to 19 promoted out of 100, the answer is true when 10 and 19 were drawn in the
// latest pass and 9 and 20 were not. At either end of the list the missing neighbour counts as not
// drawn. A false answer just leads to the full walk in PromoteRowsNearView.
bool RGUILocalFileList::IsPromotedRangeDrawn(int count) const {
  // The usual frame: the view stayed, the last draw (the latest of any
  // list) drew the promoted range and neither row beside it. The drawn
  // rows are one run, so that settles it without a walk over every row.
  if (iPromotedFirst < 0 || iPromotedFirst > iPromotedLast || iPromotedLast >= count) return false;
  const uint64_t pass = RGUIDetailListItem::GetDrawPass();
  const auto drawn = [&](int i) {
    const RGUIDetailListItem* row = pDetailList->GetItem(i);
    return row != nullptr && row->GetLastDrawPass() == pass;
  };
  return drawn(iPromotedFirst) && drawn(iPromotedLast) &&
         (iPromotedFirst == 0 || !drawn(iPromotedFirst - 1)) &&
         (iPromotedLast + 1 == count || !drawn(iPromotedLast + 1));
}

void RGUILocalFileList::PromoteRowsNearView() {
  if (detailsPending.empty() || pDetailList == nullptr || !IsControlAlive(pDetailList)) return;
  // The rows of the list's latest draw are those in view.
  const int count = pDetailList->GetItemCount();
  if (IsPromotedRangeDrawn(count)) return;
  // The highest pass among this list's own rows is taken, because the shared counter may have
  // moved on with another list's draw.
  uint64_t pass = 0;
  for (int i = 0; i < count; ++i) {
    if (const RGUIDetailListItem* row = pDetailList->GetItem(i))
      pass = std::max(pass, row->GetLastDrawPass());
  }
  // No row has been drawn yet, so there is no view to go by.
  if (pass == 0) return;
  int first = -1, last = -1;
  for (int i = 0; i < count; ++i) {
    const RGUIDetailListItem* row = pDetailList->GetItem(i);
    if (row == nullptr || row->GetLastDrawPass() != pass) continue;
    if (first < 0) first = i;
    last = i;
  }
  // The same range was promoted before. LoadListSettings resets it to -1, so a rebuild's new reads
  // are moved forward even when the view has not moved.
  if (first < 0 || (first == iPromotedFirst && last == iPromotedLast)) return;
  iPromotedFirst = first;
  iPromotedLast = last;
  // The rows in view, then a view's worth below and above them.
  std::vector<std::u16string> paths;
  const auto add = [&](int i) {
    if (i < 0 || i >= count) return;
    if (const RGUIDetailListItem* row = pDetailList->GetItem(i)) {
      // Rows whose details are no longer awaited are left out, as there is no read to move forward
      // for them.
      if (detailsPending.count(row->GetHiddenInfo()) != 0) paths.push_back(row->GetHiddenInfo());
    }
  };
  // With rows 10 to 19 in view, shown is 10: the order is 10 to 19, then 20 to 29, then 9 down to
  // 0. Indexes outside the list are dropped by add.
  const int shown = last - first + 1;
  for (int i = first; i <= last; ++i) add(i);
  for (int i = last + 1; i <= last + shown; ++i) add(i);
  for (int i = first - 1; i >= first - shown; --i) add(i);
  RMapDetailsPool::GetInstance().Promote(this, paths);
}
