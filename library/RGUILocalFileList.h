#pragma once
// RGUILocalFileList (control type 77): the drive page of the maps kept on
// this computer, under the data folder's folder of the given name ("Maps").
// It shows the maps and folders of one folder as rows of a detail list,
// walks folders through a breadcrumb, keeps the user's order of entries in
// a folder index (data folder/<index name>.xml: root "Maps" with "iSortBy",
// "Folder" elements with "Name", "File" elements holding absolute paths),
// renames, deletes (each map first backed up in ".Archive") and exports.
// Rows come first; each map's details are read by the shared reader pool
// and arrive as command 300, applied while the row still shows that path;
// results arriving together are sorted once, at the next tick.
//
// Paths use "/"; the index is read with either separator. Names that do not
// survive the trip to the file system and back ("\" in a name, invalid
// UTF-8) are left out of rows and index.
//
// Main thread only, but for the atomic flags and the import worker, which
// reaches the list only by posted commands. Failures are results and
// action-bar messages; a refused operation leaves disk and index unchanged.
//
// Sources by concern:
//   RGUILocalFileList.cpp          construction, children, skin, layout,
//                                  drawing, the rebuild and the tick
//   RGUILocalFileListCommands.cpp  command dispatch, item menu, details
//   RGUILocalFileListInput.cpp     input (Escape, the children)
//   RGUILocalFileListIndex.cpp     the folder index, its passes, rows,
//                                  navigation
//   RGUILocalFileListDisk.cpp      what a rebuild reads of the disk (each
//                                  folder once)
//   RGUILocalFileListRename.cpp    name prompts and CommitRename
//   RGUILocalFileListImport.cpp    ImportFile and the import worker
//   RGUILocalFileListDelete.cpp    selection modes, delete, share
//   RGUILocalFileListOpen.cpp      opening maps, the open dialog, import
//   RGUILocalFileListCreate.cpp    new maps and folders, duplicates
//   RGUILocalFileListMove.cpp      moves (folder selection, row drags and
//                                  drops), copies to another page
//   RGUILocalFileListRecover.cpp   the Recover menu and restores
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "foundation/RXMLDocument.h"
#include "library/RGUIBaseFileList.h"

class RGUIButton;
class RGUIDetailList;
class RGUIDetailListItem;
class RGUIFileListManager;
class RGUIInputDialog;
class RGUIVevoMapEditor;
class RGUIVevoMapWizard;
class RXMLTag;
struct RMapDetailsResult;

class RGUILocalFileList : public RGUIBaseFileList {
 public:
  static constexpr int kType = 77;
  // The ids the editor posts back to the page: left, a save begins, a save
  // finished.
  static constexpr int kEditorReturnIds[3] = {95, 96, 97};
  static constexpr int kDetailsResult = 300;
  // Detail list and breadcrumb.
  static constexpr int kRowTapped = 171;
  static constexpr int kRowCheckChanged = 172;
  static constexpr int kRowMenu = 173;
  static constexpr int kAddButton = 87;
  static constexpr int kDragBegun = 174;
  static constexpr int kDroppedOnRow = 175;
  static constexpr int kDroppedOnCrumb = 176;
  static constexpr int kCrumbBack = 280;
  static constexpr int kCrumbBase = 100000;
  static constexpr int kSortMenuFirst = 281;
  // Item menu.
  static constexpr int kFolderOpen = 150;
  static constexpr int kFolderRename = 151;
  static constexpr int kFolderMove = 154;
  static constexpr int kFolderDelete = 156;
  static constexpr int kMapEdit = 122;
  static constexpr int kMapView = 123;
  static constexpr int kMapShare = 129;
  static constexpr int kMapRename = 124;
  static constexpr int kMapMove = 127;
  static constexpr int kMapCopy = 128;
  static constexpr int kMapDelete = 131;
  static constexpr int kMapDetails = 132;
  static constexpr int kCopyToOtherBase = 300000;
  static constexpr int kRecoverBase = 200000;
  // Prompts and bars.
  static constexpr int kRenameConfirm = 125;
  static constexpr int kRenameCancel = 126;
  static constexpr int kRenameExtConfirm = 152;
  static constexpr int kRenameExtCancel = 153;
  static constexpr int kNameCopyNext = 133;
  static constexpr int kNameCopyDiscard = 134;
  static constexpr int kDeleteBarDelete = 105;
  static constexpr int kDeleteBarCancel = 106;
  static constexpr int kExportBarExport = 101;
  static constexpr int kExportBarCancel = 102;
  static constexpr int kNewMapButton = 169;
  static constexpr int kRecoverButton = 170;
  static constexpr int kNewFolder = 177;
  // The import worker hands its result back with this id.
  static constexpr int kImportDone = 190;
  static constexpr char16_t kExportFoldersMessage[] =
      u"You can't export folders. Select files or go into the folder to export its files.";

  // manager and wizard may be null; editor may be null (nothing opens).
  RGUILocalFileList(RGUIFileListManager* manager, RGUIVevoMapEditor* editor,
                    RGUIVevoMapWizard* wizard, const std::u16string& folderName,
                    const std::u16string& indexName, bool bUseDPI);
  ~RGUILocalFileList() override;

  // ---- Interface ----
  std::u16string GetDriveIcon() const override { return u"Icons/Simple/64x64/HardDrive"; }
  std::u16string GetDriveDisplayName() const override;
  bool IsLocalList() const override { return true; }
  std::u16string GetRootPath() override { return GetRootPathImpl(); }
  void ReceiveFileFromOtherList(const std::u16string& source,
                                const std::u16string& target) override;
  void ReceiveFolderFromOtherList(const std::u16string& source,
                                  const std::u16string& target) override;
  void NavigateTo(const std::u16string& path, bool force) override;
  std::u16string GetCurrentFullPath() override;
  std::u16string GetCurrentPath() const override { return sCurrentFolder; }
  std::u16string GetDriveTypeName() const override { return u"Local"; }
  int GetFileCount() const override { return iMapCount.load(); }
  void LoadListSettings() override;
  RGUIControl* AddOrRefreshItem(const std::u16string& path) override;
  void ScrollToTop() override;
  void ScrollToBottom() override;
  // Opens a map handed to the program (command line, second instance, the
  // open dialog) in the editor: in place from a folder it may write, else
  // as a copy in the shown folder. False without a live editor, while it is
  // busy ("Busy! Try again later."), while an action bar is up, and while it
  // shows unsaved changes (it offers to save); a failed copy is told in an
  // alert.
  bool OpenMap(const std::u16string& path) override;
  bool AutoSaveOpenMap(int reason) override;
  void OpenFromCache(const std::u16string& cacheFolder) override;
  void RenameItem(RGUIControl* row, const std::u16string& title,
                  const std::u16string& confirm) override;
  void DeleteItems(RGUIControl* row) override;
  void ExportItems(RGUIControl* row) override;

  // ---- Own operations ----
  std::u16string GetRootPathImpl() const;
  std::u16string GetIndexFilePath() const;
  bool LoadIndexFile();
  // False when the index could not be written (the old file stays).
  bool SaveListSettings();
  bool ScanFolderIntoIndex(const std::u16string& folder, RXMLTag* element,
                           const std::u16string& relative);
  void RegroupIndexEntries(const std::u16string& root, RXMLTag* element,
                           const std::u16string& relative, bool& changed);
  bool BuildFolderItems(const std::u16string& folder, RXMLTag* element,
                        const std::u16string& relative);
  void CountMaps(const RXMLTag* element);
  RGUIDetailListItem* EnumerateFolder(const std::u16string& path, RXMLTag* element);
  std::u16string GetEntryFolderPath(const RXMLTag* element) const;
  static RXMLTag* FindEntryByText(RXMLTag* element, const std::u16string& text);
  static void RebaseFilePaths(RXMLTag* element, const std::u16string& prefix,
                              const std::u16string& oldText, const std::u16string& newText);
  static void CountCloudMarkedFiles(const RXMLTag* element, int& counter);
  void PromptRenameWithExtension(RGUIControl* row, const std::u16string& title,
                                 const std::u16string& confirm);
  bool PromptNameRecoveredMap(RGUIControl* row, const std::u16string& title,
                              const std::u16string& confirm);
  bool CommitRename(const std::u16string& name);
  bool OpenItem(RGUIControl* row);

  // ---- Opening, importing, creating and duplicating maps ----
  // (RGUILocalFileListOpen.cpp, RGUILocalFileListCreate.cpp)
  // An unreadable row's map is asked for again in its folder (61).
  bool EditItem(RGUIControl* row);
  bool ShowOpenFileDialog() override;
  void CreateNewMap() override;
  void CreateNewFolder() override;
  // Copies the row's map under the first free " (n)" name and asks for the
  // copy's name; false when nothing was copied (the failure is shown).
  bool DuplicateMap(RGUIControl* row);
  // The open dialog, the import and its answers (60 to 78); true when the
  // id was one of them (answer holds the handler's result).
  bool OnOpenCommand(int id, RGUIControl* sender, const std::u16string& text, bool& answer);
  // The name prompts' answers and the save prompt's (83, 178, 93, 94);
  // false keeps the prompt open.
  bool OnCreateCommand(int id, RGUIControl* sender, const std::u16string& text);
  const std::u16string& GetImportSource() const { return sImportSource; }
  // The path to open, or "" with the message set.
  std::u16string ImportFile(const std::u16string& source, const std::u16string& targetRelative,
                            bool forceCopy, std::u16string& message);
  bool DeleteChosenItems();
  bool ShareItems();
  void ShowItemMenu(RGUIControl* row);
  void UpdateEmptyHint();

  // A name that the file system gives back unchanged (no "\" in it, and the
  // wide path names the same entry): only those are listed.
  static bool IsFaithfulName(const std::u16string& path);
  // The work folder of a map's details: "Previews" in the data folder, one
  // folder per map path, the same at every rebuild.
  static std::u16string GetDetailsFolder(const std::u16string& mapPath);
  // Makes sure ".Archive" holds an entry for the map (a readable map's
  // parts with "path.txt", as a save leaves them; anything else copied as
  // it is). False when it could not be written completely.
  static bool EnsureArchiveEntry(const std::u16string& mapPath);

  const std::u16string& GetFolderName() const { return sFolderName; }
  RXMLDocument& GetIndex() { return index; }
  RXMLTag* GetCurrentFolderElement() const { return pCurrentFolder; }
  RGUIDetailList* GetDetailListControl() const { return pDetailList; }
  RGUIButton* GetNewMapButton() const { return pNewMapButton; }
  const std::u16string& GetRenamePath() const { return sRenamePath; }
  RGUIInputDialog* GetInputDialog() const { return pInputDialog; }
  void SetCurrentFolder(const std::u16string& relative) { sCurrentFolder = relative; }
  // The rebuilds done (tests and benchmarks watch it).
  int GetRebuildCount() const { return iRebuilds; }
  // The sorts details results asked for (tests and benchmarks watch it).
  int GetResultSortCount() const { return iResultSorts; }

  // -- moving, copying and recovering maps (RGUILocalFileListMove.cpp,
  //    RGUILocalFileListRecover.cpp) --
  // The folder selection for moving a row: a folder (its own folder and
  // those inside it refused) or a map (any folder).
  void ShowMoveFolderSelection(RGUIControl* row, bool folder);
  // Moves the move source (a map or folder of the shown folder) into the
  // target folder, on disk and in the index; a target whose last part is
  // empty or "::Tarlen::" is the root. 1 when something moved; 0 when
  // nothing did (refused or failed, with a message; disk, index and rows
  // as before). The move source is cleared either way.
  int MoveItems(const std::u16string& targetFolder);
  // The folder a drop on breadcrumb button n moves into ("" for none).
  std::u16string DropTargetOfCrumb(RGUIControl* button) const;
  // Copies the menu row to other list i and shows that list's page.
  void CopyToOtherList(int index);
  void ShowRecoverableItems(RGUIControl* anchor) override;
  // Starts the restore of archive entry i (in the order the menu lists).
  void RecoverEntry(int index);
  // The drive pages manager hands over the other signed-in pages.
  void SetOtherLists(const std::vector<RGUIBaseFileList*>& lists) { otherLists = lists; }
  // The answers of this concern; false for any other id.
  bool OnMoveCommand(int id, RGUIControl* sender, void* data1);
  bool OnRecoverCommand(int id, void* data1, void* data2);
  // -- end of moving, copying and recovering maps --

  // ---- RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void OnLanguageChanged() override;
  void ApplySkin() override;
  bool IsShown() const override;
  // Showing the page shows every child; the recover button and the empty
  // hint keep their own state (the page comes back from the editor so).
  void SetVisible(bool bShow) override;

 protected:
  RGUIDetailList* GetDetailList() const override { return pDetailList; }
  DragIds GetDragIds() const override { return {kDragBegun, kDroppedOnRow, kDroppedOnCrumb}; }
  void GetSortMenuIds(int ids[5]) const override;
  void SaveSortKey() override { SaveListSettings(); }
  void BuildParts();
  void ApplyDetailsResult(void* record);
  // The item of a path below the root: the folder's "Folder" element or the
  // file's "File" element, anywhere in the index.
  RXMLTag* FindIndexEntry(const std::u16string& path);
  void ShowNamePrompt(RGUIControl* row, const std::u16string& title,
                      const std::u16string& confirm, const std::u16string& initial,
                      int confirmId, const std::u16string& secondText, int secondId);
  void ShowSelectionBar(bool deleting);
  void BuildBreadcrumb();
  // Leaves the previews of maps the index no longer holds (once per run).
  void SweepStaleDetailsFolders();

  RGUIInputDialog* pInputDialog = nullptr;
  RGUIFileListManager* pManager = nullptr;
  RGUIVevoMapEditor* pEditor = nullptr;
  RGUIVevoMapWizard* pWizard = nullptr;
  RGUIDetailList* pDetailList = nullptr;
  RGUIControl* pRowAfterSavePrompt = nullptr;
  RGUIButton* pNewMapButton = nullptr;
  RGUIButton* pRecoverButton = nullptr;
  std::u16string sFolderName;
  std::u16string sIndexName;
  std::u16string sSharedMapPath;
  float fLastWidth = 0;
  float fLastHeight = 0;
  std::atomic<bool> bShown{false};
  std::atomic<int> iMapCount{0};
  RXMLDocument index;
  bool bIndexLoaded = false;
  std::u16string sCurrentFolder;
  RXMLTag* pCurrentFolder = nullptr;
  std::unordered_set<std::u16string> knownPaths;
  std::u16string sRenamePath;
  // The file chosen for import, kept while the "Map already exists" bar
  // waits for Overwrite or Rename.
  std::u16string sImportSource;
  RGUIControl* pMenuRow = nullptr;
  std::vector<RGUIBaseFileList*> otherLists;
  // The archive entries the Recover menu lists: entry folder -> map path.
  std::map<std::u16string, std::u16string> archiveEntries;
  // Several details results in one frame are sorted once, at the tick, and
  // only when one of them put its row out of order.
  bool bResortPending = false;
  int iResultSorts = 0;
  bool bSwept = false;
  int iRebuilds = 0;
  int iRowsSubmitted = 0;

  // -- rows kept across rebuilds, details delivery and promotion --
 public:
  // Details reads the latest rebuild asked for (tests and benchmarks).
  int GetDetailsRequested() const { return iRowsSubmitted; }
  // Details results taken from the pool and not yet shown.
  size_t GetDetailsWaiting() const { return resultsToApply.size(); }
  // The time one tick may spend showing details; the rest wait for the next.
  static constexpr int kApplyBudgetMicroseconds = 8000;

 protected:
  // The row the result was shown in, null when it was not shown.
  RGUIDetailListItem* ApplyOneDetailsResult(std::unique_ptr<RMapDetailsResult> result);
  // Shows waiting results, oldest first, within the tick's budget.
  void ApplyWaitingResults();
  // Whether the row (whose sort keys just changed) sorts after the row
  // before it and before the row after it: in a list that was in order,
  // the rows so checked tell whether it still is.
  bool IsRowInOrder(RGUIDetailListItem* row) const;
  std::deque<std::unique_ptr<RMapDetailsResult>> resultsToApply;
  void OnRowDropped(const std::u16string& path) override { shownDetails.erase(path); }
  // The view moved: the pool reads the rows now near it first.
  void PromoteRowsNearView();
  // Whether the list's latest draw drew exactly the rows promoted last.
  bool IsPromotedRangeDrawn(int count) const;
  // What a row's shown details were read from, by map path: a kept row
  // whose map still has that time and size is not read again.
  struct ShownDetails {
    int64_t fileTime = 0;
    uint64_t size = 0;
    uint64_t creation = 0;
    uint64_t modification = 0;
    uint64_t nodeCount = 0;
  };
  std::unordered_map<std::u16string, ShownDetails> shownDetails;
  // Rows waiting for their details, by map path (promotion looks here),
  // with the map's time and size when its read was asked for: a map
  // written since (a save from the editor) is asked for again.
  struct PendingRead {
    int64_t fileTime = 0;
    uint64_t size = 0;
    bool operator==(const PendingRead&) const = default;
  };
  std::unordered_map<std::u16string, PendingRead> detailsPending;
  int iPromotedFirst = -1;
  int iPromotedLast = -1;
  // The folder the rows show (rows of another folder are not kept).
  std::u16string sFolderAtRebuild;
  // Rows the running rebuild made; with the skin unchanged only they get
  // it (a kept row has it, and applying it again lays the row out anew).
  std::vector<RGUIDetailListItem*> rowsMade;
  std::u16string sSkinAtRebuild;
  void ApplySkinToBar();
  // What the scan of a rebuild added to the index after the pass over it:
  // the pass that follows makes rows for these alone, unless the scan met
  // something that pass did not (then every entry is passed again).
  struct ScanAddition {
    std::u16string path;
    RXMLTag* parent = nullptr;
    RXMLTag* folder = nullptr;  // the new "Folder" element; null for a map
  };
  std::vector<ScanAddition> scanAdded;
  bool bScanNeedsFullPass = false;
  // The rows of the scan's additions (LoadListSettings, after a change).
  void BuildScanAdditions();
  // Entries the passes of the latest rebuild visited (tests).
 public:
  int GetEntriesPassed() const { return iEntriesPassed; }

 protected:
  int iEntriesPassed = 0;
  // -- end of rows kept across rebuilds --

  // -- what a rebuild reads of the disk (RGUILocalFileListDisk.cpp) --
  // A rebuild reads each folder it meets once (one directory read giving
  // every entry's type, size and time) and answers its passes from that;
  // outside a rebuild a path costs one status call. Names that do not
  // survive the trip back to the file system are not among the entries.
 public:
  struct DiskEntry {
    bool isFolder = false;
    bool isFile = false;  // a regular file, links followed
    uint64_t size = 0;
    int64_t modifiedTime = 0;  // seconds; 0 for folders
  };
  // What the path names, or false when nothing listable. Within a rebuild
  // from its folder's read.
  bool LookUpDiskEntry(const std::u16string& path, DiskEntry& entry);
  // Folder reads and single status calls of the latest rebuild (tests).
  int GetFolderReads() const { return iFolderReads; }
  int GetStatusCalls() const { return iStatusCalls; }

 protected:
  struct DiskFolder {
    bool listed = false;  // unreadable: its entries are asked one by one
    uint32_t files = 0;   // every entry but folders, as the folder rows count
    uint32_t folders = 0;
    // Faithful entries in the order the system lists them.
    std::vector<std::u16string> paths;
  };
  // The folder's read, made at the first call of a rebuild.
  const DiskFolder& ReadDiskFolder(const std::u16string& folder);
  // Forgets the reads (the end of a rebuild, or the disk changed).
  void ForgetDiskReads();
  std::unordered_map<std::u16string, DiskEntry> diskEntries;
  std::unordered_map<std::u16string, DiskFolder> diskFolders;
  int iFolderReads = 0;
  int iStatusCalls = 0;
  // The index file's text as this list last read or wrote it ("" when
  // unknown): saving that text again is skipped.
  std::u16string sIndexTextOnDisk;
  // -- end of what a rebuild reads of the disk --
};
