/*
 * Keeps what a drive client knows about its mirror in maps keyed by mirror path, and derives every
 * folder and record path from the service name. A path is claimed for work by a conditional state
 * change, whose test and write share one hold of the lock. Time texts live in memory and in small
 * record files, read on demand and written on change. ResetPathMaps empties the maps for a new
 * pass but keeps the last states for comparison. Background work runs on detached threads whose
 * scopes hold off the client's deletion until they end.
 */
#include "cloud/RCloudDriveBaseAPI.h"

#include <fstream>
#include <memory>
#include <system_error>
#include <thread>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RThreadScope.h"
#include "foundation/RTime.h"

namespace {
constexpr char16_t kMirrorFolder[] = u"Tarlen";
constexpr char16_t kDocumentExtension[] = u"nodl";

// Takes no lock itself: the caller holds mtxCloud while the map is walked.
int32_t CountInState(const std::map<std::u16string, int32_t>& map, int32_t state) {
  int32_t count = 0;
  for (const auto& entry : map) count += entry.second == state ? 1 : 0;
  return count;
}
}  // namespace

RCloudDriveBaseAPI::RCloudDriveBaseAPI(const std::u16string& serviceName,
                                       const std::u16string& clientKey,
                                       const std::u16string& clientSecret,
                                       const std::u16string& authEndpoint,
                                       const std::u16string& tokenEndpoint,
                                       const std::u16string& redirectUri,
                                       const std::u16string& altRedirectUri, bool useAltRedirect)
    : ROAuth2Session(serviceName, clientKey, clientSecret, authEndpoint, tokenEndpoint,
                     redirectUri, altRedirectUri, useAltRedirect) {
  // A new client creates no folder: the drive's page shows only while its
  // service folder exists.
  const std::u16string serviceFolder = GetServiceFolder();
  if (!serviceFolder.empty() && RFile::IsFolder(serviceFolder)) {
    RFile::WriteTextFile(GetHasChangesFile(), u"true");
  }
  // IsSyncedExtension reads an empty set as "every kind", so the set is filled here for the filter
  // to work from the start.
  SetFileExtensions(kDocumentExtension);
}

RCloudDriveBaseAPI::~RCloudDriveBaseAPI() = default;

bool RCloudDriveBaseAPI::Authenticate(const ROAuth2SignInRequest& request) {
  const ROAuth2SignInRequest copy = request;
  return ROAuth2Session::Authenticate(copy);
}

int32_t RCloudDriveBaseAPI::StateOr0Of(const std::map<std::u16string, int32_t>& states,
                                       const std::u16string& path) {
  // Looked up with find, not [], which would add the path and make HasCloudPath answer true after
  // a mere question.
  auto it = states.find(path);
  return it == states.end() ? 0 : it->second;
}

bool RCloudDriveBaseAPI::IsAlive(const void* client) {
  return ROAuth2Session::IsAliveSession(client);
}

bool RCloudDriveBaseAPI::IsUsableCloudName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c < 0x20 || c == 0x7f || c == u'/' || c == u'\\') return false;
    // A high surrogate must be followed by a low one. D83D DE00 passes as a pair and the extra
    // step skips its second half; D83D at the end of the name or before a plain letter is refused.
    if (c >= 0xd800 && c <= 0xdbff) {
      if (i + 1 >= name.size() || name[i + 1] < 0xdc00 || name[i + 1] > 0xdfff) return false;
      ++i;
    } else if (c >= 0xdc00 && c <= 0xdfff) {
      // A low surrogate met here had no high one before it, since a valid pair is stepped over
      // whole.
      return false;
    }
  }
  return true;
}

// ---- Folders ----

std::u16string RCloudDriveBaseAPI::GetServiceFolder() const {
  const std::u16string name = GetServiceFolderName();
  // Without a name every folder below would be the data folder's own.
  if (name.empty()) return {};
  return RFile::GetAppDataFolder() + u"/" + name;
}

std::u16string RCloudDriveBaseAPI::ServiceSubfolder(const char16_t* name) const {
  const std::u16string service = GetServiceFolder();
  // The empty text is passed on; joined with a name it would become a path such as "/Trash" at the
  // top of the disk.
  if (service.empty()) return {};
  return service + u"/" + name;
}

std::u16string RCloudDriveBaseAPI::GetLocalAppFolder() const {
  return ServiceSubfolder(kMirrorFolder);
}
std::u16string RCloudDriveBaseAPI::GetModifiedTimesFolder() const {
  return ServiceSubfolder(u"ModifiedTimes");
}
std::u16string RCloudDriveBaseAPI::GetConflictsFolder() const {
  return ServiceSubfolder(u"Conflicts");
}
std::u16string RCloudDriveBaseAPI::GetDownloadingFolder() const {
  return ServiceSubfolder(u"Downloading");
}
std::u16string RCloudDriveBaseAPI::GetPreviewsFolder() const {
  return ServiceSubfolder(u"Previews");
}
std::u16string RCloudDriveBaseAPI::GetTrashFolder() const { return ServiceSubfolder(u"Trash"); }
std::u16string RCloudDriveBaseAPI::GetUploadingFolder() const {
  return ServiceSubfolder(u"Uploading");
}
std::u16string RCloudDriveBaseAPI::GetAppFolderIdFile() const {
  // The helper only joins names and creates nothing, so it serves for files as well as folders.
  return ServiceSubfolder(u"CloudAppFolder.txt");
}
std::u16string RCloudDriveBaseAPI::GetHasChangesFile() const {
  return ServiceSubfolder(u"HasChanges.txt");
}

std::u16string RCloudDriveBaseAPI::GetAppFolderId() const {
  RMutexLock lock(mtxCloud);
  // The copy is made while the lock is held, because another thread may be assigning the text.
  return sAppFolderId;
}

void RCloudDriveBaseAPI::SetAppFolderId(const std::u16string& id) {
  RMutexLock lock(mtxCloud);
  sAppFolderId = id;
}

// ---- Ids and folder flags ----

bool RCloudDriveBaseAPI::SetFileId(const std::u16string& path, const std::u16string& id) {
  RMutexLock lock(mtxCloud);
  mapFileIds[path] = id;
  return true;
}

std::u16string RCloudDriveBaseAPI::GetFileId(const std::u16string& path) const {
  RMutexLock lock(mtxCloud);
  auto it = mapFileIds.find(path);
  return it == mapFileIds.end() ? std::u16string() : it->second;
}

bool RCloudDriveBaseAPI::HasFileId(const std::u16string& path) const {
  RMutexLock lock(mtxCloud);
  auto it = mapFileIds.find(path);
  // Stricter than HasPath: a file registered before its first upload is in the map with an empty
  // id, so it has a path but no id yet.
  return it != mapFileIds.end() && !it->second.empty();
}

bool RCloudDriveBaseAPI::HasPath(const std::u16string& path) const {
  RMutexLock lock(mtxCloud);
  return mapFileIds.count(path) != 0;
}

void RCloudDriveBaseAPI::SetIsFolder(const std::u16string& path, bool folder) {
  RMutexLock lock(mtxCloud);
  mapIsFolder[path] = folder;
}

bool RCloudDriveBaseAPI::IsFolder(const std::u16string& path) const {
  {
    RMutexLock lock(mtxCloud);
    if (!mapIsFolder.empty()) {
      auto it = mapIsFolder.find(path);
      return it != mapIsFolder.end() && it->second;
    }
  }
  // The lock was given back with the block above, so a slow disk holds up no other thread. The
  // root's path is empty and stands for the mirror folder itself, without a trailing slash.
  const std::u16string mirror = GetLocalAppFolder();
  if (mirror.empty()) return false;
  return RFile::IsFolder(path.empty() ? mirror : mirror + u"/" + path);
}

// ---- File states ----

bool RCloudDriveBaseAPI::SetFileState(const std::u16string& path, int32_t state) {
  RMutexLock lock(mtxCloud);
  // Overwrites whatever state stands, another thread's claim included; a caller that must first
  // win the path uses the conditional changes below.
  mapFileStates[path] = state;
  return true;
}

int32_t RCloudDriveBaseAPI::GetFileState(const std::u16string& path) const {
  RMutexLock lock(mtxCloud);
  return StateOr0Of(mapFileStates, path);
}

bool RCloudDriveBaseAPI::ChangeFileState(const std::u16string& path, int32_t newState,
                                         int32_t expected) {
  RMutexLock lock(mtxCloud);
  // If two threads both ask to take an idle path from 1 to 2, the first gets true and the second
  // finds 2 and gets false. An unknown path counts as 0, so an expected 0 also claims, and adds, a
  // path the map lacks.
  if (StateOr0Of(mapFileStates, path) != expected) return false;
  mapFileStates[path] = newState;
  return true;
}

bool RCloudDriveBaseAPI::ChangeFileStateFromEither(const std::u16string& path, int32_t newState,
                                                   int32_t expected1, int32_t expected2) {
  RMutexLock lock(mtxCloud);
  const int32_t current = StateOr0Of(mapFileStates, path);
  // Both accepted states are tested against one reading, so no change by another thread can slip
  // in between the two comparisons.
  if (current != expected1 && current != expected2) return false;
  mapFileStates[path] = newState;
  return true;
}

bool RCloudDriveBaseAPI::ChangeFileStateUnless(const std::u16string& path, int32_t newState,
                                               int32_t refused) {
  RMutexLock lock(mtxCloud);
  // Here every state but one may be overwritten. A refused state of 0 also turns away paths the
  // map does not know.
  if (StateOr0Of(mapFileStates, path) == refused) return false;
  mapFileStates[path] = newState;
  return true;
}

int32_t RCloudDriveBaseAPI::GetPreviousFileState(const std::u16string& path) const {
  RMutexLock lock(mtxCloud);
  return StateOr0Of(mapPreviousFileStates, path);
}

bool RCloudDriveBaseAPI::HasCloudPath(const std::u16string& path) const {
  RMutexLock lock(mtxCloud);
  // Tells a path recorded with state 0 from one that is not in the map; GetFileState reads both as
  // 0.
  return mapFileStates.count(path) != 0;
}

std::vector<std::u16string> RCloudDriveBaseAPI::ListPathsInState(int32_t state) const {
  RMutexLock lock(mtxCloud);
  std::vector<std::u16string> paths;
  for (const auto& [path, s] : mapFileStates) {
    if (s == state) paths.push_back(path);
  }
  return paths;
}

std::u16string RCloudDriveBaseAPI::FindPathInState(int32_t state) const {
  RMutexLock lock(mtxCloud);
  for (const auto& [path, s] : mapFileStates) {
    // With several matches this gives the first in the map's code unit order, not the one that
    // entered the state first.
    if (s == state) return path;
  }
  return {};
}

int32_t RCloudDriveBaseAPI::CountUploading() const {
  RMutexLock lock(mtxCloud);
  // State 2 also stands for a folder being created, so such folders are counted too.
  return CountInState(mapFileStates, 2);
}

int32_t RCloudDriveBaseAPI::CountDownloading() const {
  RMutexLock lock(mtxCloud);
  return CountInState(mapFileStates, 3);
}

bool RCloudDriveBaseAPI::IsUploading() const { return CountUploading() > 0; }

bool RCloudDriveBaseAPI::IsDownloading() const { return CountDownloading() > 0; }

// ---- Time records ----

std::u16string RCloudDriveBaseAPI::RecordPath(const std::u16string& path,
                                              const char16_t* extension) const {
  const std::u16string folder = GetModifiedTimesFolder();
  // The root gets no record: its empty path would give a file named only by the extension.
  if (folder.empty() || path.empty()) return {};
  // The extension is added to the full name: "Work/Plan.nodl" gives "Work/Plan.nodl.cloudtime",
  // beside its ".localtime", in a folder tree that follows the mirror's.
  return folder + u"/" + path + u"." + extension;
}

std::u16string RCloudDriveBaseAPI::GetTimeFrom(std::map<std::u16string, std::u16string>& times,
                                               const std::u16string& path,
                                               const char16_t* extension) {
  {
    RMutexLock lock(mtxCloud);
    auto it = times.find(path);
    if (it != times.end()) return it->second;
  }
  // The record is read without the lock; a writer meanwhile wins.
  const std::u16string record = RecordPath(path, extension);
  // A missing record is not cached as empty, so one written later is still found by the next call.
  if (!RFile::FileExists(record)) return {};
  const std::u16string text = RFile::ReadTextFileString(record);
  RMutexLock lock(mtxCloud);
  // emplace leaves an existing entry alone and returns its text, so a time set during the read is
  // not replaced by the older one from disk.
  return times.emplace(path, text).first->second;
}

void RCloudDriveBaseAPI::SetTimeIn(std::map<std::u16string, std::u16string>& times,
                                   const std::u16string& path, const std::u16string& text,
                                   const char16_t* extension) {
  // Held through the file write, so that two threads setting the same path cannot leave the map
  // with one text and the record with the other.
  RMutexLock lock(mtxCloud);
  auto it = times.find(path);
  // Compares with the map only: the first set of a path not yet loaded writes its record even when
  // the file already holds the same text.
  if (it != times.end() && it->second == text) return;
  // The map is changed before the file, so the new time holds for this run even when the record
  // cannot be written.
  times[path] = text;
  const std::u16string record = RecordPath(path, extension);
  if (record.empty()) return;
  const std::u16string folder = RFile::GetFolderPath(record);
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  // A plain write, not synced: the record can be rebuilt from the files.
  std::ofstream out;
  if (!RFile::OpenOutputStream(out, record, false)) return;
  const std::string bytes = RStringUtils::ToUTF8(text);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::u16string RCloudDriveBaseAPI::GetCloudTime(const std::u16string& path) {
  return GetTimeFrom(mapCloudTimes, path, u"cloudtime");
}

std::u16string RCloudDriveBaseAPI::GetLocalTime(const std::u16string& path) {
  return GetTimeFrom(mapLocalTimes, path, u"localtime");
}

bool RCloudDriveBaseAPI::HasLocalTime(const std::u16string& path) const {
  RMutexLock lock(mtxCloud);
  // Looks at the map alone: a time that so far exists only as a record on disk gives false until
  // it has been loaded.
  return mapLocalTimes.count(path) != 0;
}

void RCloudDriveBaseAPI::SetCloudTime(const std::u16string& path, const std::u16string& text) {
  SetTimeIn(mapCloudTimes, path, text, u"cloudtime");
}

void RCloudDriveBaseAPI::SetLocalTime(const std::u16string& path, const std::u16string& text) {
  SetTimeIn(mapLocalTimes, path, text, u"localtime");
}

std::u16string RCloudDriveBaseAPI::FormatLocalFileTime(int64_t time) const {
  return RTime::FormatTimeUtc(time, GetCloudTimeFormat());
}

// ---- Session status ----

bool RCloudDriveBaseAPI::HasSavedSession() const {
  return RFile::FileExists(GetSessionFilePath());
}

bool RCloudDriveBaseAPI::IsSignedIn() const {
  RMutexLock lock(mtxCloud);
  // A saved session is not enough: the app folder's id must be known too, and while a sign-in runs
  // the answer is false even with both in place.
  return HasSavedSession() && !sAppFolderId.empty() && !bBusy.load();
}

bool RCloudDriveBaseAPI::IsAuthenticating() const { return bBusy.load(); }

// ---- Synchronised file kinds ----

void RCloudDriveBaseAPI::SetFileExtensions(const std::u16string& list) {
  RMutexLock lock(mtxCloud);
  // An empty list lifts the filter. Any other list adds its kinds to those already set.
  if (list.empty()) {
    setExtensions.clear();
    return;
  }
  std::vector<std::u16string> pieces;
  RStringUtils::Split(list, u",", pieces, true);
  // For " .NODL ; , txt" the first piece goes from ".NODL ;" to "NODL " and then "NODL", so the
  // set receives "nodl" and "txt".
  for (std::u16string& piece : pieces) {
    RStringUtils::Trim(piece);
    RStringUtils::RemoveChars(piece, u".,;/\\'\"");
    // Blanks inside the removed characters (".map ;") go too.
    RStringUtils::Trim(piece);
    // A piece such as "." has nothing left by now. Stored, it would make the set non-empty, and so
    // switch the filter on, while matching no file.
    if (!piece.empty()) setExtensions.insert(RStringUtils::ToLower(piece));
  }
}

bool RCloudDriveBaseAPI::IsSyncedExtension(const std::u16string& extension) const {
  RMutexLock lock(mtxCloud);
  // Without a filter even a file with no extension is accepted; with one it is refused. Extensions
  // are stored without their dot, so callers must pass "nodl", not ".nodl".
  if (setExtensions.empty()) return true;
  if (extension.empty()) return false;
  return setExtensions.count(RStringUtils::ToLower(extension)) != 0;
}

// ---- Passes and lifetime ----

void RCloudDriveBaseAPI::ResetPathMaps() {
  // The old entries are freed after the lock is given back: at library
  // scale that takes longer than anyone should wait for a status line.
  std::map<std::u16string, std::u16string> oldIds;
  std::map<std::u16string, bool> oldFlags;
  std::map<std::u16string, int32_t> oldPrevious;
  std::map<std::u16string, int32_t> oldFileCounts;
  std::map<std::u16string, int32_t> oldFolderCounts;
  std::set<std::u16string> oldScanned;
  // Declared after the old maps on purpose: locals are destroyed in reverse order, so the lock is
  // released before the maps are freed.
  RMutexLock lock(mtxCloud);
  // These two swaps must keep their order. The first empties the previous states, the second moves
  // the current ones there and leaves the current map empty. A path now at 1 that was at 3 in the
  // pass before then reads 1 as previous and 0 as current.
  oldPrevious.swap(mapPreviousFileStates);
  mapPreviousFileStates.swap(mapFileStates);
  // The time maps are not part of the reset; cached times stay valid across passes.
  oldIds.swap(mapFileIds);
  oldFlags.swap(mapIsFolder);
  oldFileCounts.swap(mapFolderFileCounts);
  oldFolderCounts.swap(mapFolderSubfolderCounts);
  oldScanned.swap(setScannedFolders);
}

bool RCloudDriveBaseAPI::Disconnect() {
  const std::u16string serviceFolder = GetServiceFolder();
  if (serviceFolder.empty()) return false;
  // Done before the lock is taken, since deleting a whole mirror can take long.
  RFile::DeleteFolder(serviceFolder);
  RMutexLock lock(mtxCloud);
  mapFolderFileCounts.clear();
  mapFolderSubfolderCounts.clear();
  bEnumerated.store(false);
  bEnumerating.store(false);
  bMappingComplete.store(false);
  sAppFolderId.clear();
  mapPreviousFileStates.clear();
  // The time records lay in the deleted folder; without this the getters would go on answering
  // from memory.
  mapCloudTimes.clear();
  mapLocalTimes.clear();
  setExtensions.clear();
  return true;
}

int32_t RCloudDriveBaseAPI::GetFolderFileCount(const std::u16string& folder) const {
  RMutexLock lock(mtxCloud);
  auto it = mapFolderFileCounts.find(folder);
  // 0 is a real count, a folder listed with no files in it, so a missing entry needs a value of
  // its own.
  return it == mapFolderFileCounts.end() ? -1 : it->second;
}

int32_t RCloudDriveBaseAPI::GetFolderSubfolderCount(const std::u16string& folder) const {
  RMutexLock lock(mtxCloud);
  auto it = mapFolderSubfolderCounts.find(folder);
  return it == mapFolderSubfolderCounts.end() ? -1 : it->second;
}

void RCloudDriveBaseAPI::StartWorker(std::function<void()> body, bool holdsShutdown) {
  auto scope = std::make_unique<RThreadScope>(this, holdsShutdown, true);
  try {
    // The scope is moved in because a unique_ptr cannot be copied; the lambda is mutable so that
    // it can reset the scope at its end.
    std::thread([scope = std::move(scope), body = std::move(body)]() mutable {
      try {
        body();
      } catch (...) {
        // Workers report their own failures; nothing may end the process.
      }
      // From here on the client may be deleted at any moment, so nothing after this may touch it.
      // The captures of the body are destroyed later still, so their destructors must not use the
      // client either.
      scope.reset();
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the scope went with the lambda, nothing runs.
  }
}

void RCloudDriveBaseAPI::DeleteWhenIdle() {
  // exchange lets only the first caller through; a second one going on would delete the client
  // twice.
  if (pReleaseRequested->exchange(true)) return;  // already on its way
  try {
    // Waiting on a thread of its own lets the caller return at once, even when the caller is a
    // worker whose own scope still has to end.
    std::thread([this]() {
      while (RThreadScope::IsOwnerInUse(this)) RDevice::Sleep(100);
      // The client must have been made with new. The destructor is virtual, so the service's part
      // is destroyed as well.
      delete this;
    }).detach();
  } catch (const std::system_error&) {
    while (RThreadScope::IsOwnerInUse(this)) RDevice::Sleep(100);
    // Without a thread the caller does the waiting, and the client is gone when the call returns.
    // Either way the caller must not use the pointer afterwards.
    delete this;
  }
}

void RCloudDriveBaseAPI::ReleaseWhenIdle() { DeleteWhenIdle(); }

void RCloudDriveBaseAPI::CopyFolderAsync(const std::u16string& source,
                                         const std::u16string& target, int32_t successId,
                                         int32_t failureId, RInput* receiver) {
  // The call reaches the service's own CopyAsync, which must therefore accept a folder's path as
  // well as a file's. The same holds for the move and rename below.
  CopyAsync(source, target, successId, failureId, receiver);
}

void RCloudDriveBaseAPI::MoveFolderAsync(const std::u16string& source,
                                         const std::u16string& target, int32_t successId,
                                         int32_t failureId, RInput* receiver) {
  MoveAsync(source, target, successId, failureId, receiver);
}

void RCloudDriveBaseAPI::RenameFolderAsync(const std::u16string& path,
                                           const std::u16string& newPath, int32_t successId,
                                           int32_t failureId, RInput* receiver) {
  RenameAsync(path, newPath, successId, failureId, receiver);
}

bool RCloudDriveBaseAPI::DeleteFolder(const std::u16string& path, std::u16string& errorText) {
  // The result and the failure text are those of the service's Delete, passed on unchanged.
  return Delete(path, errorText);
}

void RCloudDriveBaseAPI::DeleteFolderAsync(const std::u16string& path, int32_t successId,
                                           int32_t failureId, RInput* receiver) {
  DeleteAsync(path, successId, failureId, receiver);
}
