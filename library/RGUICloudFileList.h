#pragma once
// RGUICloudFileList (control type 78): the drive page of one cloud drive,
// named by its service type (1 iCloud, 2 Google Drive, 4 Dropbox, 8 RCloud,
// 16 OneDrive). It owns the drive's client (a Google Drive client for 2, a
// Dropbox client for 4, none for the others; tests may lend one instead,
// never released by the page) and shows the client's local mirror folder as
// rows of a detail list: folders with their counts, maps with the details
// the shared reader pool reads (result command 500) and a status line that
// tells the file's sync state. While the drive is not signed in it offers
// the connect page through which the user signs in. The breadcrumb, the
// item, sort and recover menus, the file commands (names, copies, moves,
// deletions, imports) and the account and disconnect questions all come
// back as command ids to OnCommand. A page without a client is inert:
// every command answers false and does nothing.
//
// Paths: mirror paths are full paths below the client's mirror folder,
// cloud paths are relative to it; "/" separates components.
//
// Threads: main thread only, except the sync engine below, SetPendingAlert
// (any thread; the notice has its own lock and the tick shows it while the
// page is on screen) and the work queues. Failures are results, notices and
// action-bar messages; a refused command leaves the page as it was.
//
// The sync engine: while the client has a saved session, one sync thread
// keeps the client's mirror and the drive in step (full passes at most
// every 30 s, a round of the work queues after every 1 s wait) and does the
// page's slow file work. It never touches a control: what a control must do
// (status texts, conflicts, navigation) is posted to the page and done on
// the main thread. Every wait and pause of the thread ends at once on the
// stop signal, so StopSyncThread returns after at most the client request
// in flight. Times come from an injectable monotonic millisecond clock.
//
// Sources by concern:
//   RGUICloudFileList.cpp          construction and destruction, the parts,
//                                  connect page, skin, layout, drawing, tick,
//                                  the interface's answers
//   RGUICloudFileListCommands.cpp  OnCommand and its tables, details results
//   RGUICloudFileListItems.cpp     rebuild, rows, navigation, breadcrumb,
//                                  item, sort and recover menus
//   RGUICloudFileListStatus.cpp    path conversions, status lines, the
//                                  pending notice, connect texts, New Map
//   RGUICloudFileListInput.cpp     input (Escape, the children)
//   RGUICloudFileListFiles.cpp     file commands: names, selection modes,
//                                  copies, moves, opening, disconnect,
//                                  resync, the account panel
//   RGUICloudFileListImport.cpp    the import of a map file
//   RGUICloudFileListSync.cpp      the sync thread
//   RGUICloudFileListQueues.cpp    the work queues and their round
//   RGUICloudFileListDelete.cpp    deletion and the Trash
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "foundation/RMutex.h"
#include "library/RCloudSyncRecords.h"
#include "library/RFolderWatch.h"

#include "library/RGUIBaseFileList.h"

class RCloudDriveBaseAPI;
class RGUIBusy;
class RGUIButton;
class RGUIDetailList;
class RGUIDetailListItem;
class RGUIEditTextSingleline;
class RGUIFileListManager;
class RGUIInputDialog;
class RGUIShape;
class RGUIVevoMapEditor;
class RGUIVevoMapWizard;
class RSpritePath;
struct RMapDetailsResult;

class RGUICloudFileList : public RGUIBaseFileList {
 public:
  static constexpr int kType = 78;
  static constexpr int kICloud = 1;
  static constexpr int kGoogleDrive = 2;
  static constexpr int kDropBox = 4;
  static constexpr int kRCloud = 8;
  static constexpr int kOneDrive = 16;

  // ---- Command ids ----
  // Connect page and sign-in.
  static constexpr int kConnect = 100;
  static constexpr int kRemove = 101;
  static constexpr int kCancelSignIn = 102;
  static constexpr int kRetry = 103;
  static constexpr int kCancelQuery = 104;
  static constexpr int kRestartQuery = 105;
  static constexpr int kSignInStarted = 106;
  static constexpr int kCodeQuery = 107;
  static constexpr int kCodeActivated = 108;
  static constexpr int kCodeDeactivated = 109;
  static constexpr int kCodeSubmit = 110;
  static constexpr int kOtherWay = 111;
  static constexpr int kCodeOther = 112;
  static constexpr int kCodeEntry = 113;
  static constexpr int kSignInNeeded = 114;
  static constexpr int kSignInNow = 115;
  static constexpr int kNotNow = 116;
  static constexpr int kSignedIn = 300;
  static constexpr int kSignInFailed = 301;
  static constexpr int kEnumerated = 302;
  static constexpr int kEnumerationFailed = 303;
  // Account and disconnect.
  static constexpr int kOpenAccount = 449;
  static constexpr int kDisconnectRequest = 450;
  static constexpr int kDisconnect = 451;
  static constexpr int kDisconnectCancel = 452;
  // Rows, menus and bars.
  static constexpr int kRowActivated = 120;
  static constexpr int kRowCheckChanged = 121;
  static constexpr int kAddButton = 123;
  static constexpr int kDragBegun = 124;
  static constexpr int kDroppedOnRow = 125;
  static constexpr int kDroppedOnCrumb = 126;
  static constexpr int kNewFolder = 127;
  static constexpr int kFolderNamed = 128;
  static constexpr int kFolderCreated = 130;
  static constexpr int kFolderCreateFailed = 131;
  static constexpr int kCrumbBack = 154;
  static constexpr int kExportRequest = 156;
  static constexpr int kExportBarExport = 157;
  static constexpr int kExportBarCancel = 158;
  static constexpr int kDeleteRequest = 159;
  static constexpr int kDeleteBarDelete = 160;
  static constexpr int kDeleteBarCancel = 161;
  static constexpr int kRowMenu = 170;
  static constexpr int kMapEdit = 171;
  static constexpr int kMapView = 172;
  static constexpr int kMapRename = 173;
  static constexpr int kMapNameConfirm = 174;
  static constexpr int kMapNameCancel = 175;
  static constexpr int kMapRenamed = 176;
  static constexpr int kMapRenameFailed = 177;
  static constexpr int kMapMove = 178;
  static constexpr int kMapMoved = 179;
  static constexpr int kMapMoveFailed = 180;
  static constexpr int kMapCopy = 181;
  static constexpr int kMapCopied = 182;
  static constexpr int kMapCopyFailed = 183;
  static constexpr int kMapShare = 184;
  static constexpr int kMapDelete = 186;
  static constexpr int kMapDetails = 187;
  static constexpr int kDownloadAgain = 188;
  static constexpr int kCopyNameConfirm = 189;
  static constexpr int kCopyNameDiscard = 190;
  static constexpr int kMoveTargetChosen = 191;
  static constexpr int kMoveTargetCancelled = 192;
  static constexpr int kFolderOpen = 200;
  static constexpr int kFolderRename = 201;
  static constexpr int kFolderNameConfirm = 202;
  static constexpr int kFolderNameCancel = 203;
  static constexpr int kFolderRenamed = 204;
  static constexpr int kFolderRenameFailed = 205;
  static constexpr int kFolderMove = 206;
  static constexpr int kFolderMoved = 207;
  static constexpr int kFolderMoveFailed = 208;
  static constexpr int kFolderCopy = 209;
  static constexpr int kFolderCopied = 210;
  static constexpr int kFolderCopyFailed = 211;
  static constexpr int kFolderDelete = 213;
  static constexpr int kNewMapButton = 99;
  static constexpr int kNewMapNamed = 80;
  static constexpr int kSaveAnswered = 90;
  static constexpr int kSaveCancelled = 91;
  static constexpr int kEditorLeft = 92;
  static constexpr int kEditorSaving = 93;
  static constexpr int kEditorSaved = 94;
  static constexpr int kNewMapAfterSave = 84;
  static constexpr int kCrumbBase = 10000;
  static constexpr int kRecoverBase = 20000;
  static constexpr int kCopyToBase = 30000;
  // The connection probe of the account panel answers on the main thread
  // (int: 1 online).
  static constexpr int kAccountProbe = 4010;
  static constexpr int kFrameClockRetryMs = 6000;
  static constexpr int64_t kResyncIntervalMs = 10000;
  static constexpr int64_t kNoticeDrawnWithinMs = 500;

  // manager, editor and wizard may be null.
  RGUICloudFileList(int serviceType, RGUIFileListManager* manager, RGUIVevoMapEditor* editor,
                    RGUIVevoMapWizard* wizard, bool bUseDPI);
  // Stops the sync thread, releases the owned client once it is idle, and
  // drops the name dialog.
  ~RGUICloudFileList() override;

  int GetServiceType() const { return iServiceType; }
  RCloudDriveBaseAPI* GetCloudClient() const { return pClient; }
  // Lends the page a drive client (null: no client at all); the page never
  // releases a lent client. Its own client, if any, is released now.
  void SetCloudClient(RCloudDriveBaseAPI* client);

  // The account panel, sign-in, resync and the removal of the drive.
  virtual void OpenAccountPanel();
  virtual void PostConnectCommand();
  virtual void RequestResync();
  virtual void ConfirmDisconnect();

  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  bool GetBoolValue(int id) override;
  std::u16string GetWStringValue(int id) override;

  // ---- The file-list interface ----
  std::u16string GetDriveIcon() const override;
  std::u16string GetDriveDisplayName() const override;
  bool IsCloudList() const override { return true; }
  std::u16string GetDriveTypeName() const override;
  std::u16string GetRootPath() override;
  void ReceiveFileFromOtherList(const std::u16string& source,
                                const std::u16string& target) override;
  void ReceiveFolderFromOtherList(const std::u16string& source,
                                  const std::u16string& target) override;
  void NavigateTo(const std::u16string& path, bool force) override;
  std::u16string GetCurrentFullPath() override;
  std::u16string GetCurrentPath() const override { return sCurrentFolder; }
  int GetFileCount() const override;
  void LoadListSettings() override;
  RGUIControl* AddOrRefreshItem(const std::u16string& path) override;
  void RequestReload() override;
  void ScrollToTop() override;
  void ScrollToBottom() override;
  void ShowRecoverableItems(RGUIControl* anchor) override;
  bool OpenMap(const std::u16string& path) override;
  bool ShowOpenFileDialog() override;
  bool AutoSaveOpenMap(int reason) override;
  void OpenFromCache(const std::u16string& cacheFolder) override;
  void CreateNewMap() override;
  void CreateNewFolder() override;
  void RenameItem(RGUIControl* row, const std::u16string& title,
                  const std::u16string& confirm) override;
  void DeleteItems(RGUIControl* row) override;
  void ExportItems(RGUIControl* row) override;

  // ---- Rows, navigation and menus (RGUICloudFileListItems.cpp) ----
  RGUIDetailListItem* MakeItem(const std::u16string& path, bool isFolder);
  void OnItemPressed(RGUIControl* item, bool view, bool variant);
  void ShowItemMenu(RGUIControl* item);
  const std::map<std::u16string, int64_t>& GetRecoverableItems() const { return recoverable; }

  // ---- Status and notices (RGUICloudFileListStatus.cpp) ----
  std::u16string ToLocalPath(const std::u16string& cloudPath) const;
  std::u16string ToCloudPath(const std::u16string& mirrorPath) const;
  void SetItemStatus(const std::u16string& cloudPath);
  void SetItemStatusText(const std::u16string& cloudPath, const std::u16string& text, int code);
  struct PendingAlert {
    std::u16string message;
    std::u16string firstText;
    int firstId = 0;
    std::u16string secondText;
    int secondId = 0;
    std::u16string icon;
    RColorRGBA colour{255, 255, 255, 255};
  };
  // Any thread.
  void SetPendingAlert(const std::u16string& message, const std::u16string& firstText = u"",
                       int firstId = 0, const std::u16string& secondText = u"", int secondId = 0,
                       const std::u16string& icon = u"",
                       const RColorRGBA& colour = RColorRGBA{255, 255, 255, 255});
  void ClearPendingAlert();
  // Empties the notice, handing its fields over; false when it was empty.
  bool TakePendingAlert(PendingAlert& alert);
  static const RColorRGBA kAlertColour;
  PendingAlert GetPendingAlert() const;
  void SetConnectPageTexts();
  void UpdateNewMapButton();
  bool AddFolderEntries(const std::map<std::u16string, bool>& entries);
  void ShowFolderConflict();

  // ---- File commands (RGUICloudFileListFiles.cpp) ----
  void RenameFolder(RGUIControl* row, const std::u16string& title, const std::u16string& confirm);
  bool FinishRename(const std::u16string& newName);
  void CreateFolderNamed(const std::u16string& name);
  void DeleteCheckedItems();
  void ShareCheckedItems();
  bool DuplicateItem(RGUIControl* row);
  bool MoveInto(const std::u16string& targetFolder);
  bool PromptNameDuplicate(RGUIControl* row, const std::u16string& title,
                           const std::u16string& confirm);
  void ShowMoveSelection(RGUIControl* row, bool folder);
  // Copies the menu item to other list i and shows that list's page.
  void CopyToOtherList(size_t index);

  // ---- State for the tests ----
  bool IsConnectPageShown() const { return bConnectPageShown.load(); }
  bool IsCodeVariant() const { return bCodeVariant.load(); }
  RGUIDetailList* GetDetailListControl() const { return pDetailList; }
  RGUIButton* GetConnectButton() const { return pConnectButton; }
  RGUIButton* GetRemoveButton() const { return pRemoveButton; }
  RGUIButton* GetNewMapButton() const { return pNewMapButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUIButton* GetRetryButton() const { return pRetryButton; }
  RGUIButton* GetOtherWayButton() const { return pOtherWayButton; }
  RGUIButton* GetCodeButton() const { return pCodeButton; }
  RGUIEditTextSingleline* GetCodeField() const { return pCodeField; }
  RGUIBusy* GetConnectingLabel() const { return pConnectingLabel; }
  RGUIInputDialog* GetNameDialog() const { return pNameDialog; }
  const std::u16string& GetRenameSource() const { return sRenameSource; }
  const std::u16string& GetImportSource() const { return sImportSource; }
  const std::u16string& GetPendingOpenPath() const { return sPendingOpenPath; }
  void SetOtherLists(const std::vector<RGUIBaseFileList*>& lists) { otherLists = lists; }
  bool IsResyncRequested() const { return bResyncRequested.load(); }
  bool IsSignInCancelled() const { return bSignInCancelled.load(); }
  size_t CountOpenRequests();
  size_t CountRestoreRequests();
  size_t CountCopyRequests();

  // ---- RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void OnEnabledChanged() override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  // The breadcrumb bar's colours; with `own`, its own skin first (as the
  // list's skin gives it).
  void ApplySkinToBar(bool own);
  void SetVisible(bool bShow) override;
  bool IsShown() const override;

  // ---- The sync engine (RGUICloudFileListSync.cpp) ----
  // Ids the client and the engine post to the page.
  static constexpr int kDownloaded = 2000;
  static constexpr int kDownloadFailed = 2002;
  static constexpr int kDownloadStatus = 2003;
  static constexpr int kUploaded = 3000;
  static constexpr int kUploadFailed = 3002;
  static constexpr int kUploadStatus = 3003;
  static constexpr int kUploadConflict = 3004;
  static constexpr int kItemStatus = 4000;
  // A conflict to show (text: cloud path, second text: cloud time); the
  // first opens the map when resolved, the second does not.
  static constexpr int kShowConflictOpen = 4001;
  static constexpr int kShowConflict = 4002;
  // The folder to show after a restore or a copy (text: its full path).
  static constexpr int kNavigateTo = 4003;
  // A map made in the mirror (text: its full path), or, without a text, the
  // details the reader pool left in the page's mailbox.
  static constexpr int kItemAdded = 500;
  // The map shown in the editor now lives under another name (text: its
  // full path).
  static constexpr int kEditorPathMoved = 4005;
  static constexpr int kPressedWhileModified = 503;
  static constexpr int kOpenMap = 504;
  static constexpr int kOpenMapVariant = 505;
  static constexpr int kStartLimit = 20;
  static constexpr int64_t kPassInterval = 30000;

  // Main thread.
  void StartSyncThread();
  void StopSyncThread();
  bool IsSyncRunning() const { return bSyncRunning.load(); }
  // Set once the stop signal is given, until the thread has ended.
  bool IsSyncStopping() const { return bSyncStopping.load(); }
  bool StartDownload(const std::u16string& path, bool ignored, bool open);
  bool StartUpload(const std::u16string& path, bool resume, bool open);
  bool QueueUpload(const std::u16string& path);
  // After the editor saved a map of this page (command 94): a worker puts
  // the map's pending copy into the Uploading folder, so that the next
  // full pass uploads it. Until the copy is there the sync thread downloads
  // no cloud version over the map: call it before the map is let go.
  void UploadAfterSave(const std::u16string& path);
  bool IsCopyForUploadPending(const std::u16string& path);
  // The "cancelled" answer of the sign-in: no background sign-in while set.
  void SetSignInCancelled(bool cancelled) { bSignInCancelled.store(cancelled); }
  bool IsReloadRequested() const { return bReloadRequested.load(); }
  void ClearReloadRequest() { bReloadRequested.store(false); }

  // The work queues: any thread, but for the restores, which go into the
  // folder shown when they are asked for (main thread).
  void AddResolutionTask(const RCloudResolutionTask& task);
  void AddOpenRequest(const RCloudOpenRequest& request);
  void AddRestoreRequest(const std::u16string& trashEntry);
  void AddCopyRequest(const RCloudCopyRequest& request);
  void AddDownloadRequest(const RCloudDownloadRequest& request);
  size_t CountDownloadRequests();
  std::vector<RCloudResolutionTask> PeekResolutionTasks();
  // Full path of what was made in the mirror, "" with `error` on failure.
  std::u16string CopyOrMoveItems(const std::u16string& source, const std::u16string& target,
                                 std::u16string& error);
  // The shown or waiting conflicts, one per path and client ("RInput::mtx"
  // is not needed: the registry has its own lock).
  static bool IsConflictDialogOpen(const RCloudDriveBaseAPI* client, const std::u16string& path);
  static bool RegisterConflictDialog(const RCloudDriveBaseAPI* client, const std::u16string& path);
  static void UnregisterConflictDialog(const RCloudDriveBaseAPI* client,
                                       const std::u16string& path);

  // The engine's clock (monotonic milliseconds); null restores the real one.
  // The resync pacing reads it too.
  using SyncClock = int64_t (*)();
  static void SetSyncClock(SyncClock clock);
  static int64_t SyncNow();
  // Makes the thread look at the clock and its flags again (tests that
  // moved the clock).
  void WakeSyncThread();
  // Waits and pauses the thread entered so far, and what each asked for.
  int64_t CountSyncWaits() const { return iSyncWaits.load(); }
  std::vector<int64_t> GetSyncWaitLog();
  int64_t CountFullPasses() const { return iFullPasses.load(); }
  // Whether the thread is in its wait between two rounds.
  bool IsBetweenRounds() const { return bBetweenRounds.load(); }

  // ---- Deletion and the Trash (RGUICloudFileListDelete.cpp) ----
  // Posted when the delete worker has ended: the selection mode ends.
  static constexpr int kDeleteFinished = 4004;
  static constexpr int64_t kTrashRetention = 7776000;
  // Main thread. The service test and the deletions run in a background
  // job with the modal progress display; signed out, a notice only.
  void DeleteItemsAsync(const std::vector<std::u16string>& mirrorPaths);
  // One sweep of the Trash folder (any thread): entries without a marker
  // get one holding now; entries 90 days old or older go with theirs.
  static void PurgeTrashTask(const std::u16string& trashFolder);

 protected:
  RGUIDetailList* GetDetailList() const override { return pDetailList; }
  DragIds GetDragIds() const override { return {kDragBegun, kDroppedOnRow, kDroppedOnCrumb}; }
  void SaveSortKey() override;
  void ShowImportDialog() override;

  void BuildParts();
  void SetConnectPageState(bool shown, bool secondRow, bool codeVariant);
  void PlaceParts();
  void BuildBreadcrumb();
  // The command tables, by concern; false when the id is not theirs
  // (answer then unset).
  bool OnSignInCommand(int id, void* data1, bool& answer);
  bool OnTransferCommand(int id, void* data1, void* data2, bool& answer);
  bool OnEditorCommand(int id, RGUIControl* sender, void* data1, void* data2, bool& answer);
  bool OnItemCommand(int id, RGUIControl* sender, void* data1, void* data2, bool& answer);
  bool OnImportCommand(int id, void* data1, bool& answer);
  void ApplyDetailsResult(std::unique_ptr<RMapDetailsResult> result);
  void ShowNamePrompt(const std::u16string& title, const std::u16string& initial,
                      const std::u16string& okText, int okId, const std::u16string& cancelText,
                      int cancelId);
  void Disconnect();
  // The delete or export selection mode with the row checked; its bar.
  void EnterSelection(bool deleting, RGUIControl* row);
  void ShowSelectionBar(const std::u16string& kind);
  std::vector<std::u16string> CheckedPaths() const;
  // The account panel itself, once the connection probe said online.
  void OpenAccountPanelNow();
  // False, with the notice saying why, while the drive has no client or no
  // saved session.
  bool MayCreateItems();
  // The cloud path the editor's open map has in this drive ("" for none).
  std::u16string EditorCloudPath() const;
  bool EditorAlive() const;
  void ShowConflictDialog(const std::u16string& cloudPath, const std::u16string& cloudTime,
                          bool open);

  int iServiceType = 0;
  RGUIFileListManager* pManager = nullptr;
  RGUIVevoMapEditor* pEditor = nullptr;
  RGUIVevoMapWizard* pWizard = nullptr;
  RCloudDriveBaseAPI* pClient = nullptr;
  // The client the page made (released when idle); null when lent or none.
  RCloudDriveBaseAPI* pOwnClient = nullptr;
  RGUIInputDialog* pNameDialog = nullptr;
  std::u16string sSuccessPage;
  std::u16string sSecondSignInText;
  std::u16string sCurrentFolder;
  std::u16string sEnteredName;
  std::u16string sImportSource;
  std::u16string sPendingOpenPath;
  std::u16string sSharedMapPath;
  RGUIDetailList* pDetailList = nullptr;
  RGUIButton* pConnectButton = nullptr;
  RGUIButton* pRemoveButton = nullptr;
  RGUIButton* pNewMapButton = nullptr;
  RGUIButton* pCancelButton = nullptr;
  RGUIButton* pRetryButton = nullptr;
  RGUIButton* pOtherWayButton = nullptr;
  RGUIButton* pCodeButton = nullptr;
  RGUIEditTextSingleline* pCodeField = nullptr;
  RGUIBusy* pConnectingLabel = nullptr;
  std::unique_ptr<RGUIShape> pConnectBackground;
  std::unique_ptr<RSpritePath> pConnectLine;
  RGUIControl* pAccountPanel = nullptr;
  std::atomic<bool> bSignInCancelled{false};
  std::atomic<bool> bRetryRequested{false};
  std::atomic<bool> bCodeSubmitted{false};
  int64_t tLastRetry = 0;
  RGUIControl* pItemAwaitingSave = nullptr;
  std::atomic<bool> bConnectPageShown{false};
  std::atomic<bool> bCodeVariant{false};
  std::atomic<bool> bSecondRow{false};
  std::u16string sRenameSource;
  RGUIControl* pMenuItem = nullptr;
  std::map<std::u16string, int64_t> recoverable;
  std::vector<RGUIBaseFileList*> otherLists;
  std::atomic<int64_t> tLastDraw{INT64_MIN / 2};
  int64_t tLastResync = 0;
  bool bResyncedOnce = false;
  float fPlacedWidth = -1;
  float fPlacedHeight = -1;
  bool bWasShownSized = false;
  mutable std::mutex mtxAlert;
  PendingAlert pendingAlert;
  // The folder the rows were built for, and the modified time of each map
  // whose details were asked for since: a rebuild of the same folder keeps
  // its rows and reads only what changed.
  std::u16string sFolderAtRebuild;
  std::unordered_map<std::u16string, int64_t> detailsAsked;
  void OnRowDropped(const std::u16string& path) override { detailsAsked.erase(path); }
  // The status line's side folders (the watch's order); the live row of a
  // cloud path in the shown folder (and its mirror path); the watch brought
  // up to date; whether a side folder holds the path's file.
  static constexpr size_t kConflictsSide = 0;
  static constexpr size_t kUploadingSide = 1;
  static constexpr size_t kDownloadingSide = 2;
  RGUIDetailListItem* StatusRowOf(const std::u16string& cloudPath,
                                  std::u16string* mirrorPath = nullptr);
  void WatchSideFolders();
  bool SideFileExists(size_t side, const std::u16string& cloudPath);
  RFolderWatch sideFolders;
  // The skin the page last took whole.
  std::u16string sSkinAtRebuild;
  const RCloudDriveBaseAPI* pWatchedClient = nullptr;
  std::u16string sWatchedFolder;

 private:
  void SyncThreadLoop();
  // Whether the editor is alive and shown, and has changes, read under the
  // application lock; false on the stop signal.
  bool ReadEditorState(bool& shown, bool& modified);
  // Waits until `ms` of the clock passed, the stop signal or (when
  // `wakeOnResync`) a resync request; false on the stop signal.
  bool SyncWait(int64_t ms, bool wakeOnResync);
  bool StopRequested() const { return bStopSignal.load(); }
  void TryBackgroundSignIn();
  bool IsMappedOrMapNow();
  bool Poll();
  void RestartTransfers(bool uploads);
  void RestartDownloadsStep() { RestartTransfers(false); }
  void ResumeUploadsStep() { RestartTransfers(true); }
  void FetchNewCloudFilesStep();
  void ApplyCloudDeletionsStep();
  void FetchChangedCloudFilesStep();
  void ShowConflict(const std::u16string& path, const std::u16string& cloudTime, bool open);
  // The round (RGUICloudFileListQueues.cpp).
  void ResolutionTasksStep();
  void OpenRequestsStep();
  void RestoreRequestsStep();
  void CopyRequestsStep();
  void DownloadRequestsStep();
  void UploadFolderTree(const std::u16string& folder);
  std::u16string MirrorPath(const std::u16string& cloudPath) const;
  std::u16string CloudPathOf(const std::u16string& mirrorPath) const;

  std::mutex mtxSync;
  std::condition_variable cvSync;
  std::thread thSync;
  std::atomic<bool> bStopSignal{false};
  std::atomic<bool> bSyncRunning{false};
  std::atomic<bool> bSyncStopping{false};
  std::atomic<bool> bResyncRequested{false};
  std::atomic<bool> bReloadRequested{false};
  std::atomic<int64_t> iSyncWaits{0};
  std::atomic<int64_t> iFullPasses{0};
  std::atomic<bool> bBetweenRounds{false};
  std::vector<int64_t> vSyncWaitLog;
  // Saved maps whose copy into the Uploading folder is still being made.
  std::multiset<std::u16string> setCopiesPending;
  std::u16string sLastEditingConflict;
  std::u16string sLastEditingConflictTime;
  // "RCloudFileList::mtxTasks" and the five queues behind it.
  RMutex mtxTasks{"RCloudFileList::mtxTasks"};
  std::deque<RCloudResolutionTask> qResolutions;
  std::deque<RCloudOpenRequest> qOpenRequests;
  // Trash entries with the cloud folder shown when each was asked for.
  std::deque<std::pair<std::u16string, std::u16string>> qRestores;
  std::deque<RCloudCopyRequest> qCopies;
  std::deque<RCloudDownloadRequest> qDownloads;
};
