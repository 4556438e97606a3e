#pragma once
// RCloudDriveBaseAPI: what the Dropbox and Google Drive clients share on
// top of their OAuth 2.0 session: the local mirror of the drive's "/Tarlen"
// folder with its side folders and state files, the in-memory path maps
// (cloud id, folder flag, file state, cloud and local modification time),
// the synchronised file kinds, the local scan and the sync lists, the trash,
// and the one request sender of the services.
//
// Mirror paths are relative to the mirror folder: "/" between components,
// none leading or trailing, the root the empty text, compared code unit by
// code unit. File states: 0 in the cloud only (also any unknown path), 1
// idle, 2 uploading or creating a folder, 3 downloading, 4 moving, 5
// copying, 6 renaming, 7 deleting, 8 open for editing.
//
// Threads: any thread may call any member. Maps and flags are guarded by
// the session's recursive lock "ROAuth2Session::mtxCloud", which no member
// holds across a request, a wait or a folder scan. Workers hold an
// RThreadScope for their client, made before their thread starts, and the
// services delete a client only once no scope names it (DeleteWhenIdle);
// workers ask IsAlive before they touch a client. Failures are false
// results with a failure text where the member has one; accessors cannot
// fail (unknown paths read 0, "" or false). The cpprest types in the
// request members are only declared here: their definitions stay in
// cloud/'s sources.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cloud/ROAuth2Session.h"

class RInput;
namespace web {
class uri;
namespace http {
class http_request;
class http_response;
namespace client {
class http_client_config;
}  // namespace client
}  // namespace http
}  // namespace web

class RCloudDriveBaseAPI : public ROAuth2Session {
 public:
  RCloudDriveBaseAPI(const std::u16string& serviceName, const std::u16string& clientKey,
                     const std::u16string& clientSecret, const std::u16string& authEndpoint,
                     const std::u16string& tokenEndpoint, const std::u16string& redirectUri,
                     const std::u16string& altRedirectUri, bool useAltRedirect);
  ~RCloudDriveBaseAPI() override;

  // ---- The services' operations ----
  bool Authenticate(const ROAuth2SignInRequest& request) override;
  // Deletes the client once no scope names it (DeleteWhenIdle).
  void ReleaseWhenIdle() override;
  virtual int32_t GetServiceType() const = 0;
  // strftime pattern of the service's time texts.
  virtual std::u16string GetCloudTimeFormat() const = 0;
  virtual void QueryStorageAsync(int32_t successId, int32_t failureId, RInput* receiver) = 0;
  virtual void QueryAccountAsync(int32_t successId, int32_t failureId, RInput* receiver) = 0;
  // Registers a file just put into the mirror (cloud id "", a file, the
  // state, no cloud time, the mirror copy's time as its local time) and
  // queues it with CopyToUploadingFolder.
  virtual bool SetFileRecord(const std::u16string& path, std::u16string& errorText,
                             int32_t state);
  virtual void DownloadAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                             int32_t progressId, RInput* receiver) = 0;
  virtual void DownloadIntoPlaceAsync(const std::u16string& path, int32_t successId,
                                      int32_t failureId, int32_t progressId,
                                      RInput* receiver) = 0;
  virtual void UploadAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                           int32_t progressId, int32_t conflictId, RInput* receiver) = 0;
  virtual void UploadResumable(const std::u16string& path, int32_t successId, int32_t failureId,
                               int32_t progressId, int32_t conflictId, RInput* receiver) = 0;
  // The upload queue's copy rule: the waiting copy under Uploading is
  // refreshed from the mirror copy unless it is at least as new; a failed
  // copy sets state 1 and leaves the failure text.
  virtual bool CopyToUploadingFolder(const std::u16string& path, std::u16string& errorText);
  virtual void CopyAsync(const std::u16string& source, const std::u16string& target,
                         int32_t successId, int32_t failureId, RInput* receiver) = 0;
  // A folder is copied, moved, renamed and deleted as a file is: each
  // Folder slot forwards to the file's own.
  virtual void CopyFolderAsync(const std::u16string& source, const std::u16string& target,
                               int32_t successId, int32_t failureId, RInput* receiver);
  virtual void CreateFolderAsync(const std::u16string& path, int32_t successId,
                                 int32_t failureId, RInput* receiver) = 0;
  virtual bool CreateFolder(const std::u16string& path, std::u16string& errorText) = 0;
  virtual void MoveAsync(const std::u16string& source, const std::u16string& target,
                         int32_t successId, int32_t failureId, RInput* receiver) = 0;
  virtual void MoveFolderAsync(const std::u16string& source, const std::u16string& target,
                               int32_t successId, int32_t failureId, RInput* receiver);
  virtual void RenameAsync(const std::u16string& path, const std::u16string& newPath,
                           int32_t successId, int32_t failureId, RInput* receiver) = 0;
  virtual void RenameFolderAsync(const std::u16string& path, const std::u16string& newPath,
                                 int32_t successId, int32_t failureId, RInput* receiver);
  virtual bool Delete(const std::u16string& path, std::u16string& errorText) = 0;
  virtual void DeleteAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                           RInput* receiver) = 0;
  virtual bool DeleteFolder(const std::u16string& path, std::u16string& errorText);
  virtual void DeleteFolderAsync(const std::u16string& path, int32_t successId,
                                 int32_t failureId, RInput* receiver);
  virtual bool MapAndPollChanges(const std::u16string& folder, bool recursive, bool setStates,
                                 std::u16string& errorText, bool onlyWhenChanged) = 0;
  virtual bool CompareCloudAndLocalTimes(std::u16string& errorText) = 0;
  virtual void DiscardPendingUpload(const std::u16string& path) = 0;

  // Whether the pointer is a live client (the session registry's lock only).
  static bool IsAlive(const void* client);

  // Whether a name the service lists may become one component of a mirror
  // path: not empty, "." or "..", and free of separators ("/", and "\"
  // which the path helpers also read as one), control characters and
  // broken UTF-16. Anything else could put a download, a trash move or a
  // record outside the mirror. Every service's listing asks it.
  static bool IsUsableCloudName(const std::u16string& name);
  // Listed entries refused by IsUsableCloudName since the last listing
  // pass began.
  int32_t CountSkippedNames() const { return iSkippedNames.load(); }

  // ---- Folders ("" while the service name is empty; none is created) ----
  std::u16string GetServiceFolder() const;
  std::u16string GetLocalAppFolder() const;
  std::u16string GetModifiedTimesFolder() const;
  std::u16string GetConflictsFolder() const;
  std::u16string GetDownloadingFolder() const;
  std::u16string GetPreviewsFolder() const;
  std::u16string GetTrashFolder() const;
  std::u16string GetUploadingFolder() const;
  std::u16string GetAppFolderIdFile() const;
  std::u16string GetHasChangesFile() const;

  std::u16string GetAppFolderId() const;
  void SetAppFolderId(const std::u16string& id);

  // ---- Ids and folder flags ----
  bool SetFileId(const std::u16string& path, const std::u16string& id);
  std::u16string GetFileId(const std::u16string& path) const;
  bool HasFileId(const std::u16string& path) const;
  bool HasPath(const std::u16string& path) const;
  void SetIsFolder(const std::u16string& path, bool folder);
  // The flag map once it has any entry (false for a path it lacks), else
  // the mirror.
  bool IsFolder(const std::u16string& path) const;

  // ---- File states ----
  bool SetFileState(const std::u16string& path, int32_t state);
  int32_t GetFileState(const std::u16string& path) const;
  bool ChangeFileState(const std::u16string& path, int32_t newState, int32_t expected);
  bool ChangeFileStateFromEither(const std::u16string& path, int32_t newState, int32_t expected1,
                                 int32_t expected2);
  bool ChangeFileStateUnless(const std::u16string& path, int32_t newState, int32_t refused);
  int32_t GetPreviousFileState(const std::u16string& path) const;
  bool HasCloudPath(const std::u16string& path) const;
  std::vector<std::u16string> ListPathsInState(int32_t state) const;
  std::u16string FindPathInState(int32_t state) const;
  int32_t CountUploading() const;
  int32_t CountDownloading() const;
  bool IsUploading() const;
  bool IsDownloading() const;

  // ---- Time records (<ModifiedTimes>/<path>.cloudtime, .localtime) ----
  // The map's text, else the record's (then cached), else "".
  std::u16string GetCloudTime(const std::u16string& path);
  std::u16string GetLocalTime(const std::u16string& path);
  bool HasLocalTime(const std::u16string& path) const;
  // The record is written only when its text changes, and not synced: it
  // can be rebuilt from the files.
  void SetCloudTime(const std::u16string& path, const std::u16string& text);
  void SetLocalTime(const std::u16string& path, const std::u16string& text);
  // A file's modification time as a local time record: the service's
  // pattern in UTC, as the services send their times.
  std::u16string FormatLocalFileTime(int64_t time) const;

  // ---- Flags and session status ----
  bool IsEnumerated() const { return bEnumerated.load(); }
  bool IsEnumerating() const { return bEnumerating.load(); }
  bool IsEnumerationComplete() const { return bMappingComplete.load(); }
  // Virtual so that the home screen's tests can answer them.
  virtual bool HasSavedSession() const;
  virtual bool IsSignedIn() const;
  virtual bool IsAuthenticating() const;

  // ---- Synchronised file kinds ----
  void SetFileExtensions(const std::u16string& list);
  bool IsSyncedExtension(const std::u16string& extension) const;

  // ---- The upload queue (RCloudDriveBaseAPIQueue.cpp) ----
  // The waiting copy of a mirror path under Uploading.
  std::u16string GetWaitingCopyPath(const std::u16string& path) const;
  // The waiting copy an upload starts from, for a path claimed by the
  // caller: a missing mirror copy is restored from it, else it is
  // refreshed by the copy rule; an empty one is deleted. False with the
  // failure text to post; the state is left to the caller.
  bool PrepareWaitingCopy(const std::u16string& path, std::u16string& errorText);

  // ---- Passes and lifetime ----
  // While set, a listing pass ends before its next request, incomplete:
  // the sync thread's stop waits only for the request in flight, not for
  // the rest of a listing of the whole drive.
  void SetListingStopped(bool stopped) { bListingStopped.store(stopped); }
  bool IsListingStopped() const { return bListingStopped.load(); }
  void ResetPathMaps();
  // Deletes the service folder and forgets the mirror; refused (false)
  // while the service name is empty, which would name the data folder.
  bool Disconnect();

  // ---- The local scan and the sync lists ----
  bool Enumerate(std::u16string& errorText);
  // The scan on a thread; posts successId, or failureId with its text.
  void EnumerateAsync(int32_t successId, int32_t failureId, RInput* receiver);
  bool MapLocalFolder(const std::u16string& folder, bool recursive, bool setStates,
                      std::u16string& errorText);
  void LoadModifiedTimes();
  using EntryMap = std::map<std::u16string, bool>;
  bool ListFolderEntries(const std::u16string& folder, EntryMap& result,
                         std::u16string& errorText, bool keyByMirrorPath, bool recursive);
  bool ListMissingLocally(const std::u16string& folder, EntryMap& result,
                          std::u16string& errorText, bool keyByMirrorPath, bool recursive);
  bool ListMissingInCloud(const std::u16string& folder, EntryMap& result,
                          std::u16string& errorText, bool keyByMirrorPath, bool recursive);
  bool ListChangedInCloud(const std::u16string& folder, EntryMap& result,
                          std::u16string& errorText, bool keyByMirrorPath, bool recursive);
  bool IsInFolder(const std::u16string& folder, const std::u16string& path, bool recursive,
                  bool includeFolders) const;
  bool MoveToTrash(const std::u16string& path, bool intoTrash, std::u16string& errorText);
  void ForgetPath(const std::u16string& path);
  void RenamePathPrefix(const std::u16string& oldPath, const std::u16string& newPath);
  void PruneMaps(const std::set<std::u16string>& keep);
  int32_t CountPendingUploads() const;
  // The last complete listing's counts of a folder (-1 before one).
  int32_t GetFolderFileCount(const std::u16string& folder) const;
  int32_t GetFolderSubfolderCount(const std::u16string& folder) const;

  // ---- Requests ----
  // Sends through SendRequestWithRetry with the session's configuration.
  bool SendRequest(const web::uri& base, web::http::http_request& request,
                   web::http::http_response& response, uint16_t& statusCode,
                   uint64_t retryLimit, std::u16string* failureText = nullptr);
  // True when an answer came (any status); false when no attempt got one,
  // the host is refused or the answer is over kMaxAnswerBytes. A failed
  // exchange leaves the last attempt's ExceptionText in failureText. The
  // session's lock must not be held.
  bool SendRequestWithRetry(web::http::client::http_client_config& config, const web::uri& base,
                            web::http::http_request& request, web::http::http_response& response,
                            uint16_t& statusCode, uint64_t retryLimit,
                            std::u16string* failureText = nullptr);
  // A caught exception's failure text: its message lower-cased; none, or
  // "unknown exception", gives the translated "Check connection".
  static std::u16string ExceptionText(const std::exception* error);
  static std::u16string ExceptionText(const char* message);

  // An answer's "Retry-After" pause in ms, cut to kMaxRetryAfterMs; -1
  // when it has none that reads as whole seconds.
  static int64_t RetryAfterPauseMs(const web::http::http_response& response);

  // Answers read whole are refused above this size.
  static constexpr uint64_t kMaxAnswerBytes = 16ull * 1024 * 1024;
  // A Retry-After pause is cut to this.
  static constexpr int64_t kMaxRetryAfterMs = 60000;
  // A request ends once no byte has moved for this long (tests shorten it).
  static void SetStallLimitMs(int64_t milliseconds);
  static int64_t GetStallLimitMs();
  // One more certificate authority for TLS, PEM (tests' own); "" removes it.
  static void SetExtraTrustedCertificate(const std::string& pem);
  static std::string GetExtraTrustedCertificate();
  // Makes the configuration's TLS trust that certificate too, when set.
  static void TrustExtraCertificate(web::http::client::http_client_config& config);

 protected:
  bool IsReleaseRequested() const { return pReleaseRequested->load(); }
  // Starts a detached worker that holds a scope for this client; the scope
  // is made before the thread starts, so DeleteWhenIdle cannot miss it.
  void StartWorker(std::function<void()> body, bool holdsShutdown = false);
  // For ReleaseWhenIdle: sets the release flag, then deletes the client
  // on a thread of its own once no scope names it.
  void DeleteWhenIdle();
  void NoteSkippedName() { ++iSkippedNames; }
  // A service's listing pass: refused (false) while a scan or pass runs;
  // else mapping complete is cleared and enumerating set, together.
  bool BeginListingPass();
  // Clears enumerating; a complete pass sets enumerated and mapping complete.
  void EndListingPass(bool complete);
  void ClearMappingComplete() { bMappingComplete.store(false); }
  void SetFolderCounts(const std::u16string& folder, int32_t files, int32_t subfolders);

 private:
  // The path of a time record; "" without a service folder.
  std::u16string RecordPath(const std::u16string& path, const char16_t* extension) const;
  std::u16string GetTimeFrom(std::map<std::u16string, std::u16string>& times,
                             const std::u16string& path, const char16_t* extension);
  void SetTimeIn(std::map<std::u16string, std::u16string>& times, const std::u16string& path,
                 const std::u16string& text, const char16_t* extension);
  std::u16string ServiceSubfolder(const char16_t* name) const;
  bool CheckEnumerated(std::u16string& errorText) const;
  std::u16string KeyOf(const std::u16string& path, bool keyByMirrorPath) const;
  // An unknown path reads as state 0.
  static int32_t StateOr0Of(const std::map<std::u16string, int32_t>& states,
                            const std::u16string& path);
  // IsFolder for each path: the flags under the lock, or the mirror without it.
  std::vector<char> FolderFlagsOf(const std::vector<std::u16string>& paths) const;
  // The mapped paths in the folder (by name) with IsFolder and the state
  // of each, in one hold of the lock.
  struct MappedEntry {
    std::u16string path;
    bool isFolder = false;
    int32_t state = 0;
  };
  std::vector<MappedEntry> MappedEntriesIn(const std::u16string& folder, bool recursive) const;

  std::map<std::u16string, int32_t> mapFolderFileCounts;
  std::map<std::u16string, int32_t> mapFolderSubfolderCounts;
  std::atomic<bool> bEnumerated{false};
  std::atomic<bool> bEnumerating{false};
  std::atomic<bool> bMappingComplete{false};
  std::atomic<int32_t> iSkippedNames{0};
  std::atomic<bool> bListingStopped{false};
  std::u16string sAppFolderId;
  std::map<std::u16string, std::u16string> mapFileIds;
  std::map<std::u16string, bool> mapIsFolder;
  std::map<std::u16string, int32_t> mapFileStates;
  std::map<std::u16string, int32_t> mapPreviousFileStates;
  std::map<std::u16string, std::u16string> mapCloudTimes;
  std::map<std::u16string, std::u16string> mapLocalTimes;
  std::set<std::u16string> setExtensions;
  // The folders the last local scan found: until a cloud listing fills the
  // flags, the lists take the scan's word for the mirror instead of asking
  // the disk path by path.
  std::set<std::u16string> setScannedFolders;
};
