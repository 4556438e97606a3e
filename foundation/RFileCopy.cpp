// RFile's background copy and move: the start operations, the job bodies
// and the workers they share with the synchronous copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RFileJobs.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr size_t kChunk = 4096;
constexpr int kOpenTries = 10;
constexpr int64_t kOpenPauseMs = 200;

std::u16string T(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

// The last component as the user reads it (percent-decoded) for messages.
std::u16string ShownName(const std::u16string& path) {
  return RFile::GetFileNameWithExtension(path);
}

void Note(bool show, const std::u16string& text) {
  if (show) RReceiverHooks::QueueActionBarMessage(text, 0);
}

std::u16string CannotOpenText(const std::u16string& verb, const std::u16string& path) {
  return T(verb) + u". " + T(u"Unable to open file") + u": " + ShownName(path);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  void Reset(int fd) {
    Close();
    m_fd = fd;
  }
  // False when the close reports a write that did not reach the file.
  bool Close() {
    if (m_fd < 0) return true;
    const bool ok = close(m_fd) == 0;
    m_fd = -1;
    return ok;
  }

 private:
  int m_fd;
};

// Named as every writer's temporary file, so that what a killed job left
// is removed at the next start.
std::string TempBeside(const std::string& target) { return Platform::TempNameBeside(target); }

// Opens the source for reading; a file that exists but does not open (locked
// against reading) is tried again, 10 times 200 ms apart. -1 on failure.
int OpenSource(const std::string& path) {
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
      close(fd);
      return -1;  // not a regular file: trying again changes nothing
    }
    if (errno == ENOENT || errno == ENOTDIR) return -1;
    if (attempt + 1 < kOpenTries) RDevice::Sleep(kOpenPauseMs);
  }
  return -1;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

enum class ChunkResult { Done, Cancelled, ReadFailed, WriteFailed };

// The chunk loop of CopyChunks.
ChunkResult CopyChunksOf(RProcessInterface::Key job, int from, int to, uint64_t size) {
  char buffer[kChunk];
  bool inKernel = true;
  uint64_t copied = 0;
  int32_t shown = -1;
  for (;;) {
    if (job && RProcessInterface::IsCanceled(job)) return ChunkResult::Cancelled;
    const uint64_t left = size - copied;
    if (left == 0) return ChunkResult::Done;
    const size_t want = left < kChunk ? static_cast<size_t>(left) : kChunk;
    ssize_t n = -1;
    if (inKernel) {
      // The same chunk copied by the kernel: one call instead of a read
      // and a write.
      n = copy_file_range(from, nullptr, to, nullptr, want, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                    errno == EOPNOTSUPP)) {
        inKernel = false;
        continue;
      }
      // Which side failed is unknown here; a full disk or size limit is
      // the target's.
      if (n < 0) return errno == EIO ? ChunkResult::ReadFailed : ChunkResult::WriteFailed;
      if (n == 0) return ChunkResult::ReadFailed;  // the source shrank
    } else {
      n = read(from, buffer, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ChunkResult::ReadFailed;
      if (n == 0) return ChunkResult::ReadFailed;  // the source shrank
      if (!WriteAll(to, buffer, static_cast<size_t>(n))) return ChunkResult::WriteFailed;
    }
    copied += static_cast<uint64_t>(n);
    if (job) {
      const auto percent = static_cast<int32_t>(static_cast<float>(copied) /
                                                static_cast<float>(size) * 100.0f);
      if (percent != shown) {
        RProcessInterface::SetProgress(job, percent);
        shown = percent;
      }
    }
  }
}

// Copies the whole source in 4096-byte chunks, asking for a cancel before
// each chunk and reporting whole percents of the file as they change. A
// source that shrank, grew or was written meanwhile (its size or time
// differs at the end) fails as unreadable: the copy would match neither
// version.
ChunkResult CopyChunks(RProcessInterface::Key job, int from, int to) {
  Platform::FileVersion before;
  if (!Platform::GetFileVersion(from, before)) return ChunkResult::ReadFailed;
  const ChunkResult result = CopyChunksOf(job, from, to, before.size);
  Platform::FileVersion after;
  if (result == ChunkResult::Done && (!Platform::GetFileVersion(from, after) || after != before)) {
    return ChunkResult::ReadFailed;
  }
  return result;
}

// Lexically normal absolute form, with the existing part's links resolved.
std::filesystem::path Resolved(const std::string& path) {
  std::error_code error;
  std::filesystem::path p = std::filesystem::weakly_canonical(path, error);
  if (error) p = std::filesystem::absolute(path, error).lexically_normal();
  return p;
}

bool IsInside(const std::string& inner, const std::string& outer) {
  const std::filesystem::path a = Resolved(inner);
  const std::filesystem::path b = Resolved(outer);
  auto ia = a.begin();
  for (auto ib = b.begin(); ib != b.end(); ++ib, ++ia) {
    if (ib->empty()) continue;  // a trailing separator
    if (ia == a.end() || *ia != *ib) return false;
  }
  return true;
}

bool DefaultMove(const std::u16string& source, const std::u16string& target) {
  return RFile::Move(source, target, true, false);
}

std::atomic<RFilePlatformMove> g_platformMove{&DefaultMove};

// One end of a job: its state, then the post with both paths.
void Report(RProcessInterface::Key job, bool ok, int32_t finishedId, int32_t cancelledId,
            int32_t failedId, RInput* receiver, const RFileJobReport& report,
            const std::u16string& source, const std::u16string& target) {
  int32_t id = finishedId;
  if (ok) {
    RProcessInterface::SetState(job, RProcessInterface::kFinished);
  } else if (job && RProcessInterface::IsCanceled(job)) {
    RProcessInterface::SetState(job, RProcessInterface::kCancelled);
    id = cancelledId;
  } else {
    RProcessInterface::SetState(job, RProcessInterface::kFailed);
    id = failedId;
  }
  if (report) {
    report(id, source, target);
  } else {
    RReceiverHooks::PostMessageStrStr(receiver, id, source, target);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Copy.

bool RFile::StartCopy(const std::u16string& source, const std::u16string& target, bool overwrite,
                      bool showMessages, int32_t finishedId, int32_t cancelledId,
                      int32_t failedId, RInput* receiver) {
  auto* request = new RFileCopyRequest();
  request->source = source;
  request->target = target;
  request->overwrite = overwrite;
  request->showMessages = showMessages;
  request->finishedId = finishedId;
  request->cancelledId = cancelledId;
  request->failedId = failedId;
  request->receiver = receiver;
  return StartCopyRequest(request);
}

bool RFile::StartCopyRequest(RFileCopyRequest* request) {
  std::shared_ptr<RFileCopyRequest> owned(request);
  RProcessRequest job;
  job.procedure = [owned](RProcessInterface::Key key, void*) mutable {
    CopyTask(key, new RFileCopyRequest(std::move(*owned)));
  };
  job.cancellable = true;
  job.displayKind = 1;
  if (StartBackgroundTask(job)) return true;
  // No job runner: the copy runs now and reports as the job would.
  CopyTask(RProcessInterface::Key(), new RFileCopyRequest(std::move(*owned)));
  return true;
}

void RFile::CopyTask(RProcessInterface::Key job, RFileCopyRequest* request) {
  std::unique_ptr<RFileCopyRequest> owned(request);
  RProcessInterface::SetTitle(job, T(u"Copying Folder") + u"...");
  const bool ok = CopyFolderRecursive(job, request->source, request->target, *request);
  if (!ok && job && RProcessInterface::IsCanceled(job)) Note(request->showMessages, T(u"Copy canceled"));
  Report(job, ok, request->finishedId, request->cancelledId, request->failedId,
         request->receiver, request->report, request->source, request->target);
}

bool RFile::CopyFolder(const std::u16string& source, const std::u16string& target,
                       bool overwrite, bool showMessages) {
  RFileCopyRequest request;
  request.source = source;
  request.target = target;
  request.overwrite = overwrite;
  request.showMessages = showMessages;
  return CopyFolderRecursive(RProcessInterface::Key(), source, target, request);
}

bool RFile::CopyFolderRecursive(RProcessInterface::Key job, const std::u16string& source,
                                const std::u16string& target, const RFileCopyRequest& request) {
  const bool show = request.showMessages;
  const std::string from = ToSystemPath(source);
  const std::string to = ToSystemPath(target);
  if (!request.overwrite && Platform::IsFolder(to)) {
    Note(show, T(u"Copy failed") + u". " + T(u"The folder already exists") + u": " + target);
    return false;
  }
  const std::u16string cannotCreate =
      T(u"Copy failed") + u". " + T(u"Unable to create") + u": " + ShownName(target);
  // Listing a level before copying into it would not stop a copy into its
  // own source from growing down without end.
  if (source.empty() || target.empty() || IsInside(to, from)) {
    Note(show, cannotCreate);
    return false;
  }
  if (!CreateFolderTree(target)) {
    Note(show, cannotCreate);
    return false;
  }
  std::vector<Platform::FolderEntry> entries;
  if (!Platform::ListFolder(from, entries)) {
    Note(show, CannotOpenText(u"Copy failed", target));
    return false;
  }
  for (const Platform::FolderEntry& entry : entries) {
    // The name exactly as stored: decoding 'a%20b.txt' could land on a
    // real 'a b.txt'.
    const std::u16string name = FromSystemName(entry.name);
    const std::u16string entrySource = CombinePath(source, name);
    const std::u16string entryTarget = CombinePath(target, name);
    bool ok = false;
    if (entry.isSymlink) {
      // Made again as a link, never followed (no copying or recursing
      // through it).
      char link[4096];
      const ssize_t n = readlink((from + "/" + entry.name).c_str(), link, sizeof(link) - 1);
      const std::string linkTarget = to + "/" + entry.name;
      if (n >= 0) {
        link[n] = 0;
        struct stat st;
        const bool exists = lstat(linkTarget.c_str(), &st) == 0;
        if (exists && !request.overwrite) {
          Note(show, T(u"Copy failed") + u". " + ShownName(entryTarget) + u" " +
                         T(u"File already exists."));
        } else {
          const std::string temp = TempBeside(linkTarget);
          ok = symlink(link, temp.c_str()) == 0 && rename(temp.c_str(), linkTarget.c_str()) == 0;
          if (!ok) unlink(temp.c_str());
        }
      }
      if (!ok && n < 0) Note(show, CannotOpenText(u"Copy failed", entrySource));
    } else if (entry.isFolder) {
      ok = CopyFolderRecursive(job, entrySource, entryTarget, request);
    } else {
      ok = CopyFileWithProgress(job, entrySource, entryTarget, request);
    }
    if (!ok) return false;  // what was copied before stays
  }
  return true;
}

bool RFile::CopyFileWithProgress(RProcessInterface::Key job, const std::u16string& source,
                                 const std::u16string& target, const RFileCopyRequest& request) {
  const bool show = request.showMessages;
  RProcessInterface::SetMessage(job, T(u"Copying") + u" " + ShownName(target));
  const std::string from = ToSystemPath(source);
  const std::string to = ToSystemPath(target);
  struct stat existing;
  if (!request.overwrite && lstat(to.c_str(), &existing) == 0) {
    Note(show, T(u"Copy failed") + u". " + ShownName(target) + u" " + T(u"File already exists."));
    return false;
  }
  // Copied onto itself (another name of the same file): already there.
  if (Platform::IsSameFile(from, to)) return true;
  Fd in(OpenSource(from));
  if (in.Get() < 0) {
    Note(show, CannotOpenText(u"Copy failed", source));
    return false;
  }
  struct stat st;
  if (fstat(in.Get(), &st) != 0) return false;
  // The copy grows under a temporary name beside the target; an existing
  // target (read-only ones too) is replaced only by the complete copy.
  const std::string temp = TempBeside(to);
  Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
  if (out.Get() < 0) {
    Note(show, CannotOpenText(u"Copy failed", target));
    return false;
  }
  const ChunkResult result = CopyChunks(job, in.Get(), out.Get());
  const bool closed = out.Close();
  if (result != ChunkResult::Done || !closed || rename(temp.c_str(), to.c_str()) != 0) {
    unlink(temp.c_str());
    if (result == ChunkResult::Cancelled) return false;  // the task tells of the cancel
    Note(show, CannotOpenText(u"Copy failed", result == ChunkResult::ReadFailed ? source : target));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Move.

void SetFilePlatformMove(RFilePlatformMove move) {
  g_platformMove.store(move ? move : &DefaultMove);
}

bool RFile::StartMove(const std::u16string& source, const std::u16string& target, bool replace,
                      int32_t finishedId, int32_t cancelledId, int32_t failedId,
                      RInput* receiver, bool cancellable, bool deleteSourceWhenTargetKept,
                      bool copyWhenMoveFails, bool showMessages, const std::u16string& title,
                      const std::u16string& subText) {
  auto* request = new RFileMoveRequest();
  request->source = source;
  request->target = target;
  request->replace = replace;
  request->finishedId = finishedId;
  request->cancelledId = cancelledId;
  request->failedId = failedId;
  request->receiver = receiver;
  request->deleteSourceWhenTargetKept = deleteSourceWhenTargetKept;
  request->copyWhenMoveFails = copyWhenMoveFails;
  request->showMessages = showMessages;
  request->title = title;
  request->subText = subText;
  return StartMoveRequest(request, cancellable);
}

bool RFile::StartMoveRequest(RFileMoveRequest* request, bool cancellable) {
  std::shared_ptr<RFileMoveRequest> owned(request);
  RProcessRequest job;
  job.procedure = [owned](RProcessInterface::Key key, void*) mutable {
    MoveTask(key, new RFileMoveRequest(std::move(*owned)));
  };
  job.cancellable = cancellable;
  job.displayKind = 1;
  if (StartBackgroundTask(job)) return true;
  MoveTask(RProcessInterface::Key(), new RFileMoveRequest(std::move(*owned)));
  return true;
}

void RFile::MoveTask(RProcessInterface::Key job, RFileMoveRequest* request) {
  std::unique_ptr<RFileMoveRequest> owned(request);
  RProcessInterface::SetTitle(job, request->title.empty() ? T(u"Moving File") + u"..."
                                                          : request->title);
  if (!request->subText.empty()) RProcessInterface::SetMessage(job, request->subText);
  const bool ok = MoveFileWithProgress(job, request->source, request->target, *request);
  Report(job, ok, request->finishedId, request->cancelledId, request->failedId,
         request->receiver, request->report, request->source, request->target);
}

bool RFile::HaveSameContent(const std::u16string& a, const std::u16string& b) {
  Fd fa(open(ToSystemPath(a).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  Fd fb(open(ToSystemPath(b).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat sa, sb;
  if (fa.Get() < 0 || fb.Get() < 0 || fstat(fa.Get(), &sa) != 0 || fstat(fb.Get(), &sb) != 0) {
    return false;
  }
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
  char ba[kChunk], bb[kChunk];
  for (;;) {
    const ssize_t na = read(fa.Get(), ba, sizeof(ba));
    if (na < 0) return false;
    if (na == 0) return true;
    ssize_t got = 0;
    while (got < na) {
      const ssize_t nb = read(fb.Get(), bb + got, static_cast<size_t>(na - got));
      if (nb <= 0) return false;
      got += nb;
    }
    if (std::memcmp(ba, bb, static_cast<size_t>(na)) != 0) return false;
  }
}

bool RFile::MoveFileWithProgress(RProcessInterface::Key job, const std::u16string& source,
                                 const std::u16string& target, const RFileMoveRequest& request) {
  const bool show = request.showMessages;
  if (request.subText.empty()) {
    RProcessInterface::SetMessage(job, T(u"Moving") + u" " + ShownName(target));
  }
  // Source and target are one file under two names: it is in place, and
  // deleting "the source" or copying over "the target" would lose it.
  if (Platform::IsSameFile(ToSystemPath(source), ToSystemPath(target))) return true;
  if (FileExists(target) && !request.replace) {
    // Nothing is moved; the source goes only when the target holds the
    // very same bytes, or it would be lost.
    if (request.deleteSourceWhenTargetKept && FileExists(source) &&
        HaveSameContent(source, target)) {
      DeleteFile(source);
    }
    return true;
  }
  // With replace the existing target is replaced by the rename (or by the
  // complete copy below), never deleted before.
  if (g_platformMove.load()(source, target)) return true;
  if (!request.copyWhenMoveFails) {
    Note(show, T(u"Move failed") + u". " + ShownName(source) + u" " + T(u"File already exists."));
    return false;
  }
  const std::string from = ToSystemPath(source);
  const std::string to = ToSystemPath(target);
  Fd in(OpenSource(from));
  if (in.Get() < 0) {
    Note(show, CannotOpenText(u"Move failed", source));
    return false;
  }
  struct stat st;
  if (fstat(in.Get(), &st) != 0) return false;
  CreateParentFolder(target);
  const std::string temp = TempBeside(to);
  Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
  if (out.Get() < 0) {
    Note(show, CannotOpenText(u"Move failed", target));
    return false;
  }
  const ChunkResult result = CopyChunks(job, in.Get(), out.Get());
  // The source goes only once its copy is on disk: one sync of the
  // target's file system, not one per file.
  const bool durable = result == ChunkResult::Done && syncfs(out.Get()) == 0;
  const bool closed = out.Close();
  if (!durable || !closed) {
    unlink(temp.c_str());
    if (result == ChunkResult::Cancelled) {
      Note(show, T(u"Move canceled"));
    } else {
      Note(show, CannotOpenText(u"Move failed", result == ChunkResult::ReadFailed ? source : target));
    }
    return false;
  }
  // The old target holds its path until the copy takes it, and comes back
  // when the source cannot be removed.
  if (!Platform::PlaceMovedFile(temp, to, true, from)) {
    Note(show, CannotOpenText(u"Move failed", FileExists(target) ? source : target));
    return false;
  }
  return true;
}
