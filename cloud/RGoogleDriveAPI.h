#pragma once
// RGoogleDriveAPI: the Google Drive client (Drive API v3, JSON over HTTPS)
// on the shared drive base: the app folder "Tarlen" found or made in the
// drive's root, the paged listing into the base's maps with the change feed
// token in "Revision.txt", move, rename, copy, delete and folder creation
// by cloud ids, the account and storage queries, resumable uploads whose
// bookkeeping files beside the upload copy survive a restart, and
// downloads resumed into the Downloading folder and checked by MD5.
//
// Threads: the asynchronous members return at once; their workers run on
// detached threads holding a scope for the client, one per operation, and
// report by posts to the receiver. The synchronous members block their
// caller on requests (never hold the session lock across one). Failures
// are false or empty results with a failure text; nothing throws out of a
// member. Every value put into a request's path or query is
// percent-encoded; a response's JSON values are read with every ' and "
// removed.
#include <cstdint>
#include <set>
#include <string>

#include "cloud/RCloudDriveBaseAPI.h"

namespace web {
namespace http {
namespace client {
class http_client;
}  // namespace client
}  // namespace http
}  // namespace web

class RGoogleDriveAPI : public RCloudDriveBaseAPI {
 public:
  RGoogleDriveAPI();
  ~RGoogleDriveAPI() override;

  // The API base, authorization and token addresses of clients made later
  // (tests point them at fakes on 127.0.0.1); "" keeps a value.
  static void SetEndpoints(const std::u16string& apiBase, const std::u16string& authEndpoint,
                           const std::u16string& tokenEndpoint);
  static std::u16string GetApiBase();
  // The loopback redirect's port for clients made afterwards; 0: 8080, the
  // one the service expects (tests take a free one).
  static void SetRedirectPort(uint16_t port);

  static constexpr const char16_t* kFolderMimeType = u"application/vnd.google-apps.folder";
  static constexpr const char16_t* kAppFolderName = u"Tarlen";

  // ---- Frame ----
  bool SetUpAppFolder(std::u16string& errorText) override;
  bool TestService(std::u16string& errorText) override;
  int32_t GetServiceType() const override { return 2; }
  std::u16string GetCloudTimeFormat() const override { return u"%Y-%m-%dT%H:%M:%S"; }
  bool MapAndPollChanges(const std::u16string& folder, bool recursive, bool setStates,
                         std::u16string& errorText, bool onlyWhenChanged) override;
  bool CompareCloudAndLocalTimes(std::u16string& errorText) override;

  // ---- File operations ----
  void QueryStorageAsync(int32_t successId, int32_t failureId, RInput* receiver) override;
  void QueryAccountAsync(int32_t successId, int32_t failureId, RInput* receiver) override;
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

  // ---- Uploads and downloads ----
  void UploadAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                   int32_t progressId, int32_t conflictId, RInput* receiver) override;
  void UploadResumable(const std::u16string& path, int32_t successId, int32_t failureId,
                       int32_t progressId, int32_t conflictId, RInput* receiver) override;
  void DiscardPendingUpload(const std::u16string& path) override;
  void DownloadAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                     int32_t progressId, RInput* receiver) override;
  void DownloadIntoPlaceAsync(const std::u16string& path, int32_t successId, int32_t failureId,
                              int32_t progressId, RInput* receiver) override;

  // ---- Requests of the drive ----
  std::u16string GenerateFileId(std::u16string& errorText);
  bool FindAppFolder();
  std::u16string GetFileMd5(const std::u16string& path, std::u16string& errorText);
  bool GetModifiedTime(const std::u16string& path, std::u16string& time,
                       std::u16string& errorText);
  // The drive's time of the key recorded as its cloud and local time;
  // false with the failure text.
  bool TakeCloudTime(const std::u16string& path, std::u16string& errorText);
  bool ListFolderTree(const std::u16string& folder, const std::u16string& folderId,
                      bool recursive, bool setStates, std::u16string& errorText,
                      std::set<std::u16string>* seen);
  std::u16string GetStartPageToken(std::u16string& errorText, bool save);
  bool ReadChanges(std::u16string& errorText);
  bool DownloadFileChecked(const std::u16string& fileId, const std::u16string& path,
                           const std::u16string& localPath, std::u16string& errorText,
                           int32_t progressId, RInput* receiver);
  // Sends a session's bytes from `offset`; true when the drive has them
  // all. `sessionLost`: the drive forgot the session (404 or 410).
  bool UploadFile(const std::u16string& uploadId, const std::u16string& path,
                  const std::u16string& localPath, const std::u16string& notedTimeFile,
                  std::u16string& errorText, uint64_t size, uint64_t& offset, int32_t progressId,
                  int32_t conflictId, RInput* receiver, bool& sessionLost);
  bool WriteConflictNote(const std::u16string& path, const std::u16string& notedTimeFile,
                         std::u16string& cloudTime);
  bool MoveNewFileToFolder(const std::u16string& fileId, const std::u16string& folderId,
                           const std::u16string& path, std::u16string& errorText);
  void RemovePendingUpload(const std::u16string& path, bool keepCopy);

  // GET of `pathAndQuery` below the API base, answer read whole.
  bool Get(const std::u16string& pathAndQuery, web::http::http_response& response,
           uint16_t& status, std::u16string* failure = nullptr);
  bool Send(web::http::http_request& request, web::http::http_response& response,
            uint16_t& status);

  // The failure text of an error answer: its reason phrase, then ". " and
  // "error"."errors"[0]."message" (or the body when it is not JSON).
  static std::u16string ParseErrorJson(web::http::http_response& response);
  // The same from a reason phrase and a body already read.
  static std::u16string ParseErrorText(const std::u16string& reason, const std::string& body);
  // A JSON value as the drive's texts are read: quotes and apostrophes gone.
  static std::u16string CleanValue(const std::u16string& text);

 protected:
  // The file's pending-upload paths: the copy and its bookkeeping files.
  struct PendingUpload {
    std::u16string copy, resume, id, isNew, notedTime;
  };
  PendingUpload PendingUploadOf(const std::u16string& path) const;
  std::u16string LocalPathOf(const std::u16string& path) const;
  // The mapped id of the key's parent folder (the app folder for a key at
  // the top); false when the parent is not mapped.
  bool ParentIdOf(const std::u16string& path, std::u16string& id) const;
  // A client on the API base with the session's configuration, for the
  // transfers that stream their bodies.
  web::http::client::http_client MakeDirectClient();
  // Whether the wrappers may start work: enumerated and complete.
  bool IsMapped() const { return IsEnumerated() && IsEnumerationComplete(); }
  // An operation's claim: mapped, and the state moved to `state` from 1
  // (or also from 0 unless `idleOnly`); false after posting the refusal.
  bool ClaimPath(const std::u16string& path, int32_t state, int32_t failureId, RInput* receiver,
                 bool idleOnly = false);

  static void MoveTask(RGoogleDriveAPI* api, std::u16string source, std::u16string target,
                       int32_t successId, int32_t failureId, RInput* receiver);
  static void RenameTask(RGoogleDriveAPI* api, std::u16string source, std::u16string target,
                         int32_t successId, int32_t failureId, RInput* receiver);
  static void CopyTask(RGoogleDriveAPI* api, std::u16string source, std::u16string target,
                       int32_t successId, int32_t failureId, RInput* receiver);
  static void DeleteTask(RGoogleDriveAPI* api, std::u16string path, std::u16string localPath,
                         int32_t successId, int32_t failureId, RInput* receiver);
  static void AccountTask(RGoogleDriveAPI* api, int32_t successId, int32_t failureId,
                          RInput* receiver);
  static void StorageTask(RGoogleDriveAPI* api, int32_t successId, int32_t failureId,
                          RInput* receiver);
  static void UploadTask(RGoogleDriveAPI* api, std::u16string path, int32_t successId,
                         int32_t failureId, int32_t progressId, int32_t conflictId,
                         RInput* receiver);
  static void ResumeUploadTask(RGoogleDriveAPI* api, std::u16string fileId,
                               std::u16string uploadId, std::u16string path, int32_t successId,
                               int32_t failureId, int32_t progressId, int32_t conflictId,
                               RInput* receiver);
  static void DownloadTask(RGoogleDriveAPI* api, std::u16string path, int32_t successId,
                           int32_t failureId, int32_t progressId, RInput* receiver);
  static void DownloadIntoPlaceTask(RGoogleDriveAPI* api, std::u16string path,
                                    std::u16string downloadPath, std::u16string finalPath,
                                    int32_t successId, int32_t failureId, int32_t progressId,
                                    RInput* receiver);

 private:
  // The deletion shared by Delete and the delete task, after the claim.
  bool DeleteClaimed(const std::u16string& path, const std::u16string& localPath,
                     std::u16string& errorText);
  // Steps after the bytes are in: the move of a new file, maps, times and
  // the MD5 check; posts the outcome.
  void FinishUpload(const std::u16string& path, const std::u16string& fileId, bool isNew,
                    const std::u16string& parentId, int32_t successId, int32_t failureId,
                    RInput* receiver);
  // The download's checks and the move into place; posts the outcome.
  void FinishDownload(const std::u16string& path, const std::u16string& downloadPath,
                      const std::u16string& finalPath, int32_t successId, int32_t failureId,
                      RInput* receiver);
  // The drive's MD5 of `path` and that of `localFile`: the local digest
  // is worked out on a second thread while the drive is asked.
  std::pair<std::u16string, std::u16string> CloudAndLocalMd5(const std::u16string& path,
                                                             const std::u16string& localFile);
  // Opens a resumable session; "" with errorText on failure.
  std::u16string OpenUploadSession(const std::u16string& path, const std::u16string& fileId,
                                   bool isNew, uint64_t size, std::u16string& errorText);
};
