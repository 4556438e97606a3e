#pragma once
// RDropBoxAPI: the Dropbox client: a cloud drive base whose session signs
// in to Dropbox and whose operations call Dropbox's RPC endpoints under the
// drive's application folder "/Tarlen". It finds or creates that folder,
// lists it into the base's path maps page by page, tells from Dropbox's
// change cursor (Revision.txt) whether a new listing is due, and answers
// the account and storage queries.
//
// Threads: the asynchronous operations check and claim on the calling
// thread and run on a detached worker that holds a scope for the client,
// made before the worker starts; each posts exactly one result to its
// receiver. The synchronous operations block their (worker) thread for
// their requests and never hold the session's lock across one. A client
// is deleted only by ReleaseWhenIdle, once no scope names it. Failures are
// false results or failure posts with the operation's text; nothing
// throws out of a worker. Names the service lists become mirror paths only
// when IsUsableCloudName accepts them.
#include <cstdint>
#include <set>
#include <string>

#include "cloud/RCloudDriveBaseAPI.h"

namespace web::json {
class value;
}  // namespace web::json

class RDropBoxAPI : public RCloudDriveBaseAPI {
 public:
  RDropBoxAPI();
  ~RDropBoxAPI() override;

  // Where clients made afterwards send their calls and sign in ("" keeps a
  // value); Dropbox's own addresses until set. Tests point them at 127.0.0.1.
  static void SetEndpoints(const std::u16string& apiBase, const std::u16string& contentBase,
                           const std::u16string& authorize, const std::u16string& token);
  // The loopback redirect's port for clients made afterwards; 0: 8889.
  static void SetRedirectPort(uint16_t port);
  // Clients made afterwards start with code entry, as under Wine (tests).
  static void SetCodeEntryFirst(bool on);
  static std::u16string GetApiBase();
  static std::u16string GetContentBase();

  // ---- Session and base operations ----
  bool SetUpAppFolder(std::u16string& errorText) override;
  bool TestService(std::u16string& errorText) override;
  int32_t GetServiceType() const override { return 4; }
  std::u16string GetCloudTimeFormat() const override { return u"%Y-%m-%dT%H:%M:%SZ"; }
  void QueryStorageAsync(int32_t successId, int32_t failureId, RInput* receiver) override;
  void QueryAccountAsync(int32_t successId, int32_t failureId, RInput* receiver) override;
  void DownloadAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                     int32_t progressId, RInput* receiver) override;
  void DownloadIntoPlaceAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                              int32_t progressId, RInput* receiver) override;
  void UploadAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                   int32_t progressId, int32_t conflictId, RInput* receiver) override;
  void UploadResumable(const std::u16string& path, int32_t successId, int32_t failureId,
                       int32_t progressId, int32_t conflictId, RInput* receiver) override;
  void CopyAsync(const std::u16string& source, const std::u16string& target, int32_t successId,
                 int32_t failureId, RInput* receiver) override;
  void CreateFolderAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                         RInput* receiver) override;
  bool CreateFolder(const std::u16string& path, std::u16string& errorText) override;
  void MoveAsync(const std::u16string& source, const std::u16string& target, int32_t successId,
                 int32_t failureId, RInput* receiver) override;
  void RenameAsync(const std::u16string& path, const std::u16string& newPath, int32_t successId,
                   int32_t failureId, RInput* receiver) override;
  bool Delete(const std::u16string& path, std::u16string& errorText) override;
  void DeleteAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                   RInput* receiver) override;
  bool MapAndPollChanges(const std::u16string& folder, bool recursive, bool setStates,
                         std::u16string& errorText, bool onlyWhenChanged) override;
  bool CompareCloudAndLocalTimes(std::u16string& errorText) override;
  void DiscardPendingUpload(const std::u16string& path) override;

  // ---- Listing and change polling ----
  // Lists one folder (and with `recursive` its subfolders, each by its own
  // request) into the maps; every folder and map file seen goes into `keep`.
  bool MapAppFolder(const std::u16string& folder, const std::u16string& folderId, bool recursive,
                    bool setStates, std::u16string& errorText, std::set<std::u16string>* keep);
  // The drive's latest change cursor, "" on failure; `store` writes it
  // (also "") to Revision.txt.
  std::u16string GetLatestCursor(std::u16string& errorText, bool store);
  bool HasCloudChanges(std::u16string& errorText);
  std::u16string GetRevisionFile() const;

  // ---- The request frame ----
  // The reason phrase, then ". " and the body's "error_summary" (quotes
  // removed) or the body text when it is no JSON. Reads the body.
  static std::u16string ParseErrorSummary(web::http::http_response& response);
  // A path made safe for the "Dropbox-API-Arg" header: JSON string escapes,
  // code units below 32 or from 128 as \u and four lower-case hex digits.
  static std::u16string EscapeApiArg(const std::u16string& text);

  // ---- Download ----
  // Brings the file down into its partial file under Downloading, going on
  // from the bytes there; false with the failure text.
  bool DownloadFile(const std::u16string& path, const std::u16string& partialPath,
                    std::u16string& errorText, int32_t progressId, RInput* receiver);
  // The file's "content_hash", lower case; "" on failure.
  std::u16string GetContentHash(const std::u16string& path, std::u16string& errorText);
  bool GetServerModified(const std::u16string& path, std::u16string& timeText,
                         std::u16string& errorText);
  // Both of one get_metadata answer, as the two above give them: false (the
  // hash "" then too) when the time cannot be had; a hash missing from the
  // answer is "".
  bool GetServerModifiedAndHash(const std::u16string& path, std::u16string& timeText,
                                std::u16string& hash, std::u16string& errorText);
  // The "path" Dropbox is asked about: "id:" and the id when known, else
  // the app path ("/Tarlen/" and the mirror path).
  std::u16string PathArgument(const std::u16string& path) const;

  // ---- Uploads ----
  // Deletes the waiting copy under Uploading (unless `keepCopy`) and its
  // bookkeeping files; missing files are no error.
  void ClearPendingUpload(const std::u16string& path, bool keepCopy);
  // Sends the waiting copy through the session its bookkeeping files name,
  // from the confirmed offset, in appends of kAppendPieceBytes (the service
  // refuses appends over 150 MiB), writing the offset after each confirmed
  // piece, then finishes the session. A conflict is checked before every
  // attempt. `restart` is set, with true and no error text, when the
  // service no longer knows the session: the caller starts a fresh one.
  bool UploadFile(const std::u16string& resumeFile, const std::u16string& path,
                  const std::u16string& waitingCopy, const std::u16string& offsetFile,
                  const std::u16string& newFile, const std::u16string& notedFile,
                  std::u16string& errorText, int32_t progressId, int32_t conflictId,
                  RInput* receiver, bool& restart);
  // False, with the server's time and a conflict note under Conflicts, when
  // the file on the drive is newer than the time this upload is based on.
  bool WriteConflictNote(const std::u16string& path, const std::u16string& notedFile,
                         std::u16string& serverTime);
  static constexpr uint64_t kAppendPieceBytes = 8ull << 20;

  // ---- File operations ----
  // The file's current revision id; "" with the failure text.
  std::u16string GetRevision(const std::u16string& path, std::u16string& errorText);

  // Argument records of the workers.
  struct TransferRecord {
    std::u16string source;
    std::u16string target;
    int32_t successId = 0;
    int32_t failureId = 0;
    RInput* receiver = nullptr;
    int32_t progressId = 0;
  };
  struct UploadRecord {
    std::u16string path;
    int32_t successId = 0;
    int32_t failureId = 0;
    int32_t progressId = 0;
    int32_t conflictId = 0;
    RInput* receiver = nullptr;
  };
  struct QueryRecord {
    int32_t successId = 0;
    int32_t failureId = 0;
    RInput* receiver = nullptr;
  };

 private:
  // Steps 1 to 3 of the asynchronous pattern: false when a failure was posted.
  bool CheckAndClaim(const std::u16string& path, int32_t claim, int32_t failureId,
                     RInput* receiver, bool isDelete);
  void CopyTask(const TransferRecord& record);
  void MoveTask(const TransferRecord& record);
  void RenameTask(const TransferRecord& record);
  void DeleteTask(const TransferRecord& record);
  void CreateFolderTask(const TransferRecord& record);
  void DownloadTask(const TransferRecord& record);
  void DownloadIntoPlaceTask(const TransferRecord& record);
  void UploadTask(const UploadRecord& record);
  void ResumeUploadTask(const UploadRecord& record);
  // The upload workers' shared steps: the parent folder on the drive, the
  // transfer and the check after it; false when a failure was posted.
  bool EnsureUploadParent(const UploadRecord& record);
  void TransferAndVerify(const UploadRecord& record, bool resumed);
  void FailUpload(const UploadRecord& record, const std::u16string& text);
  // A new session's id in ".uploadresume" and "0" in ".uploadoffset".
  bool StartUploadSession(const std::u16string& path, std::u16string& errorText);
  bool FinishUploadSession(const std::u16string& path, const std::u16string& sessionId,
                           uint64_t total, bool isNew, const std::u16string& revision,
                           std::u16string& errorText);
  // POST on the content base through the sender, no body, with the
  // "Dropbox-API-Arg" given; true when an answer came.
  bool SendContentCall(const char* call, const std::string& argument,
                       web::http::http_response& response, uint16_t& status);
  // The failure texts of copy, move and rename, in the order of their checks.
  struct TransferTexts {
    const char16_t* unknownId;
    const char16_t* missing;
    const char16_t* unreadableFile;  // nullptr: not checked
    const char16_t* unreadableFolder;
    const char16_t* fileExists;
    const char16_t* folderExists;
    const char16_t* noAnswer;
    const char16_t* prefix;
    const char16_t* parentFailure;  // the local target's folder cannot be made
  };
  // The checks and the call of copy, move and rename, then the local
  // target's folder; false when a failure was posted. `id` is the source's
  // cloud id, `json` the answer.
  bool SendTransfer(const TransferRecord& record, const TransferTexts& texts, const char* call,
                    std::u16string& id, web::json::value* json);
  void FailTransfer(const TransferRecord& record, const std::u16string& text);
  // Delete after the path was claimed (state 7); a failure leaves state 1.
  bool DeleteClaimed(const std::u16string& path, std::u16string& errorText);
  // After a move or rename in the cloud: the maps and time records follow.
  void FollowMove(const TransferRecord& record, const std::u16string& id, bool folder);
  // The download's end: hash check, move over the mirror copy, time records.
  void CompleteDownload(const TransferRecord& record, const std::u16string& partialPath);
  void FailDownload(const TransferRecord& record, const std::u16string& text);
  // One get_metadata answer as JSON text; false with the failure text.
  bool QueryMetadata(const std::u16string& path, std::string& json, std::u16string& errorText);
  void AccountTask(const QueryRecord& record);
  void StorageTask(const QueryRecord& record);
};
