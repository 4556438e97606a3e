#pragma once
// RGUICloudFileList (control type 78): the drive page of one cloud drive,
// named by its service type (1 iCloud, 2 Google Drive, 4 Dropbox, 8 RCloud,
// 16 OneDrive). A stand-in until the cloud library arrives: it knows its
// drive's icon, names and service type, has no drive client of its own (a
// caller may lend one, not owned), so its root is "" and it lists nothing;
// its page operations are the base's "Not available yet" and its account
// operations only count their calls. Main thread only, except the sync
// engine below.
//
// The sync engine: while the lent client has a saved session, one sync
// thread keeps the client's mirror and the drive in step (full passes at
// most every 30 s, a round of the work queues after every 1 s wait) and
// does the page's slow file work. It never touches a control: what a
// control must do (status texts, conflicts, navigation) is posted to the
// page and done on the main thread. Every wait and pause of the thread
// ends at once on the stop signal, so StopSyncThread returns after at most
// the client request in flight. Times come from an injectable monotonic
// millisecond clock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/RMutex.h"
#include "library/RCloudSyncRecords.h"

#include "library/RGUIBaseFileList.h"

class RCloudDriveBaseAPI;
class RGUIFileListManager;
class RGUIVevoMapEditor;
class RGUIVevoMapWizard;

class RGUICloudFileList : public RGUIBaseFileList {
 public:
  static constexpr int kType = 78;
  static constexpr int kICloud = 1;
  static constexpr int kGoogleDrive = 2;
  static constexpr int kDropBox = 4;
  static constexpr int kRCloud = 8;
  static constexpr int kOneDrive = 16;

  // manager, editor and wizard may be null.
  RGUICloudFileList(int serviceType, RGUIFileListManager* manager, RGUIVevoMapEditor* editor,
                    RGUIVevoMapWizard* wizard, bool bUseDPI);
  // Stops the sync thread first.
  ~RGUICloudFileList() override;

  int GetServiceType() const { return iServiceType; }
  RCloudDriveBaseAPI* GetCloudClient() const { return pClient; }
  // Lends the page a drive client (null takes it back).
  void SetCloudClient(RCloudDriveBaseAPI* client) { pClient = client; }

  // The account panel, sign-in, resync and the confirmed removal of the
  // drive.
  virtual void OpenAccountPanel() { ++iAccountPanels; }
  virtual void PostConnectCommand() { ++iConnects; }
  virtual void RequestResync();
  virtual void ConfirmDisconnect() { ++iDisconnects; }

  // The engine's posts that need the main thread (conflicts to show).
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;

  std::u16string GetDriveIcon() const override;
  std::u16string GetDriveDisplayName() const override;
  bool IsCloudList() const override { return true; }
  std::u16string GetDriveTypeName() const override;
  // No mirror folder without a client of its own.
  std::u16string GetRootPath() override { return std::u16string(); }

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
  // A map made in the mirror by a resolution (text: its full path).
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
  // full pass uploads it.
  void UploadAfterSave(const std::u16string& path);
  // The "cancelled" answer of the sign-in: no background sign-in while set.
  void SetSignInCancelled(bool cancelled) { bSignInCancelled.store(cancelled); }
  bool IsReloadRequested() const { return bReloadRequested.load(); }
  void ClearReloadRequest() { bReloadRequested.store(false); }

  // The work queues: any thread.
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

  int iAccountPanels = 0;
  int iConnects = 0;
  int iResyncs = 0;
  int iDisconnects = 0;

 protected:
  int iServiceType = 0;
  RGUIFileListManager* pManager = nullptr;
  RGUIVevoMapEditor* pEditor = nullptr;
  RGUIVevoMapWizard* pWizard = nullptr;
  RCloudDriveBaseAPI* pClient = nullptr;

 private:
  void SyncThreadLoop();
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
  std::atomic<bool> bSignInCancelled{false};
  std::atomic<int64_t> iSyncWaits{0};
  std::atomic<int64_t> iFullPasses{0};
  std::atomic<bool> bBetweenRounds{false};
  std::vector<int64_t> vSyncWaitLog;
  std::u16string sLastEditingConflict;
  std::u16string sLastEditingConflictTime;
  // "RCloudFileList::mtxTasks" and the five queues behind it.
  RMutex mtxTasks{"RCloudFileList::mtxTasks"};
  std::deque<RCloudResolutionTask> qResolutions;
  std::deque<RCloudOpenRequest> qOpenRequests;
  std::deque<std::u16string> qRestores;
  std::deque<RCloudCopyRequest> qCopies;
  std::deque<RCloudDownloadRequest> qDownloads;
};
