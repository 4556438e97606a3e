/*
 * Wraps Linux file calls in functions that report failure by their result, and builds from them
 * the replacing, copying and moving of whole files. New content goes into a temporary file beside
 * the target, is flushed, and takes the target's path by a rename, so writes and SetAttributes
 * have to come between Open and the commit. Copies and moves share CopyIntoReplacement and part at
 * the end: a copy finishes in RenamePath, a move in PlaceMovedFile, which also removes the source
 * and can undo its rename. The state shared by the whole process is two name counters, the step
 * hook and the simulated folder, held in atomics or under a mutex.
 */
#include "platform/PlatformFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <vector>

namespace Platform {
namespace {
// Single read and write calls stay well below the kernel's 2 GiB cap.
constexpr size_t kMaxIoChunk = size_t{1} << 30;
constexpr size_t kCopyChunk = 256 * 1024;

// Follows links, so a dangling link counts as missing here while LstatPath still finds it.
bool StatPath(const std::string& path, struct stat& st) {
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool LstatPath(const std::string& path, struct stat& st) {
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

// Works on the text alone: "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes a completed rename durable; failures here lose nothing already done.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// One write may take fewer bytes than asked, so the loop goes on from where the last one stopped.
// A size of 0 succeeds without any call.
bool WriteAll(int fd, const void* data, uint64_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    size_t chunk = size < kMaxIoChunk ? static_cast<size_t>(size) : kMaxIoChunk;
    ssize_t n = write(fd, p, chunk);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a failure too; retrying it could loop for ever.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<uint64_t>(n);
  }
  return true;
}

// Reads up to `size` bytes; the count actually read, -1 on an error.
int64_t ReadAll(int fd, void* data, uint64_t size) {
  char* p = static_cast<char*>(data);
  uint64_t done = 0;
  while (done < size) {
    uint64_t left = size - done;
    size_t chunk = left < kMaxIoChunk ? static_cast<size_t>(left) : kMaxIoChunk;
    ssize_t n = read(fd, p + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file. The copy loop and ReadWholeFile rely on this: a count below `size` tells them
    // that nothing is left.
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(done);
}

constexpr char kTempPrefix[] = ".tarlen-";
constexpr char kTempSuffix[] = ".tmp";
constexpr char kAsidePrefix[] = ".tarlen-replaced-";

std::atomic<ReplaceStepHook> g_stepHook{nullptr};

void Step(ReplaceStep step) {
  // Loaded once into a local, so a hook reset to null by another thread cannot slip in between the
  // test and the call.
  if (ReplaceStepHook hook = g_stepHook.load()) hook(step);
}

std::mutex g_simulatedMutex;
std::string g_simulatedFolder;
std::atomic<bool> g_simulating{false};

// The character after the prefix has to end a path component: with folder "/tmp/a", "/tmp/a/x" is
// inside and "/tmp/ab" is not.
bool IsInside(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

bool CrossesSimulatedFileSystem(const std::string& from, const std::string& to) {
  // Ordinary renames stop here and never take the mutex.
  if (!g_simulating.load()) return false;
  std::lock_guard<std::mutex> lock(g_simulatedMutex);
  // Tested again under the lock, because the folder may have been cleared since the flag was read.
  // An empty folder would otherwise count as a prefix of every path.
  return !g_simulatedFolder.empty() &&
         IsInside(from, g_simulatedFolder) != IsInside(to, g_simulatedFolder);
}

// Whether this process may remove entries of the folder (its sticky bit
// aside).
bool MayRemoveFrom(const std::string& folder) {
  // Removing an entry takes write and search permission on the folder, not on the file. AT_EACCESS
  // asks for the effective user, the one the kernel checks when it unlinks.
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Decimal digits as std::to_string writes a positive number (no sign, no
// leading zero), at most 18 of them so that the value fits.
bool ReadPositiveNumber(const std::string& text, size_t begin, size_t end, int64_t& value) {
  if (end <= begin || end - begin > 18 || text[begin] == '0') return false;
  // Can hold a partial number after a failure, which is why ParseWriterName reads into locals and
  // sets `pid` only at the end.
  value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

void VersionOf(const struct stat& st, FileVersion& version) {
  version.device = static_cast<uint64_t>(st.st_dev);
  version.inode = static_cast<uint64_t>(st.st_ino);
  version.size = static_cast<uint64_t>(st.st_size);
  version.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  version.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
}

// For file systems without no-replace renames.
int RenameNoReplaceFallback(const std::string& from, const std::string& to) {
  struct stat st;
  if (LstatPath(to, st)) {
    // Set by hand: the lstat that found the entry succeeded and left no error for RenamePath to
    // read.
    errno = EEXIST;
    return -1;
  }
  // A hard link never replaces anything.
  if (link(from.c_str(), to.c_str()) == 0) {
    // Until this call the file has both names, so a stop in between leaves an extra name and loses
    // no content.
    unlink(from.c_str());
    return 0;
  }
  // These two are final answers: EXDEV has to reach RenamePath as it is to become CrossDevice, and
  // EEXIST means that `to` appeared after the check.
  if (errno == EXDEV || errno == EEXIST) return -1;
  // Folders, and file systems without hard links: a checked plain rename.
  return rename(from.c_str(), to.c_str());
}

// Owns a descriptor and closes it on every way out of a function. It accepts the -1 of a failed
// open, so callers wrap the call directly and test Get() afterwards.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};
}  // namespace

bool GetFileInfo(const std::string& path, FileInfo& info) {
  struct stat st;
  if (!StatPath(path, st)) return false;
  struct stat lst;
  // `st` already describes the link's target, so a second status call is needed to learn about the
  // path itself.
  info.isSymlink = LstatPath(path, lst) && S_ISLNK(lst.st_mode);
  info.isFolder = S_ISDIR(st.st_mode);
  info.readOnly = (st.st_mode & S_IWUSR) == 0;
  info.size = info.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
  info.modifiedTime = static_cast<int64_t>(st.st_mtim.tv_sec);
  return true;
}

bool GetFileVersion(const std::string& path, FileVersion& version) {
  struct stat st;
  if (!StatPath(path, st)) return false;
  VersionOf(st, version);
  return true;
}

bool GetFileVersion(int fd, FileVersion& version) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  VersionOf(st, version);
  return true;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  FileVersion first, second;
  return GetFileVersion(a, first) && GetFileVersion(b, second) && first.IsSameFile(second);
}

namespace {
// "PREFIX" PID "-" N "SUFFIX", both numbers as std::to_string writes them.
bool ParseWriterName(const std::string& name, const std::string& prefix,
                     const std::string& suffix, int64_t& pid) {
  // The length test comes first, so that prefix and suffix cannot overlap and the subtraction
  // below cannot wrap.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  const size_t end = name.size() - suffix.size();
  // In ".tarlen-4321-7.tmp" the prefix ends at index 8, the dash is at 12 and the suffix starts at
  // 14, which gives PID 4321 and counter 7. A further dash would fall into the counter and be
  // refused as no digit.
  const size_t dash = name.find('-', prefix.size());
  int64_t counter = 0;
  int64_t value = 0;
  if (dash == std::string::npos || !ReadPositiveNumber(name, prefix.size(), dash, value) ||
      !ReadPositiveNumber(name, dash + 1, end, counter)) {
    return false;
  }
  pid = value;
  return true;
}
}  // namespace

// With PID 4321 the first name for "/data/a.txt" is "/data/.tarlen-4321-1.tmp". Staying in the
// target's folder keeps the later rename within one file system, and the atomic counter gives
// concurrent threads different names.
std::string TempNameBeside(const std::string& target) {
  static std::atomic<uint64_t> counter{0};
  return ParentOf(target) + "/" + kTempPrefix + std::to_string(getpid()) + "-" +
         std::to_string(++counter) + kTempSuffix;
}

// A name from AsideNameBeside also starts with this prefix, but it lacks the suffix and goes on
// with a letter where the PID is expected, so it is refused.
bool ParseTempFileName(const std::string& name, int64_t& pid) {
  return ParseWriterName(name, kTempPrefix, kTempSuffix, pid);
}

bool ParseAsideFileName(const std::string& name, int64_t& pid) {
  return ParseWriterName(name, kAsidePrefix, "", pid);
}

// The name is free only at the moment of the check, so the caller still has to create it in a way
// that fails on an existing one, as linkat does in PlaceMovedFile. LstatPath makes a dangling link
// count as taken.
std::string AsideNameBeside(const std::string& target) {
  static std::atomic<uint64_t> counter{0};
  for (;;) {
    std::string name = ParentOf(target) + "/" + kAsidePrefix + std::to_string(getpid()) + "-" +
                       std::to_string(++counter);
    struct stat st;
    if (!LstatPath(name, st)) return name;
  }
}

void SetReplaceStepHook(ReplaceStepHook hook) { g_stepHook.store(hook); }

void SetSimulatedFileSystem(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_simulatedMutex);
  g_simulatedFolder = folder;
  g_simulating.store(!folder.empty());
}

bool PathExists(const std::string& path) {
  struct stat st;
  return StatPath(path, st);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool IsSymlink(const std::string& path) {
  struct stat st;
  return LstatPath(path, st) && S_ISLNK(st.st_mode);
}

bool CanOpenForReading(const std::string& path) {
  if (path.empty()) return false;
  // Opened first and checked through the descriptor, so the type tested belongs to the file that
  // was opened, even if the path changes hands meanwhile.
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  return fd.Get() >= 0 && fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st;
  if (!StatPath(path, st)) return false;
  mode_t mode = st.st_mode & 07777;
  // Not a full round trip: 0664 becomes 0444, and clearing read-only then gives 0644, without the
  // group's write bit.
  mode = readOnly ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  return chmod(path.c_str(), mode) == 0;
}

bool SetModifiedTime(const std::string& path, int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; only the second entry, the modification time, is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  return !path.empty() && utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool MakeFolder(const std::string& path) {
  return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool RemoveFolder(const std::string& path) { return !path.empty() && rmdir(path.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

RenameResult RenamePath(const std::string& from, const std::string& to, bool replace) {
  if (from.empty() || to.empty()) return RenameResult::Failed;
  // Answered before any system call, so a simulated crossing leaves both paths untouched, as a
  // real EXDEV does.
  if (CrossesSimulatedFileSystem(from, to)) return RenameResult::CrossDevice;
  int rc;
  if (replace) {
    rc = rename(from.c_str(), to.c_str());
  } else {
    rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // EINVAL comes from file systems that do not know the no-replace flag, ENOSYS from kernels
    // without the call. Other errors, such as EEXIST, stand as they are.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = RenameNoReplaceFallback(from, to);
  }
  if (rc == 0) {
    // The new name is an entry of the folder, so flushing the file alone would not make the rename
    // last.
    SyncFolder(ParentOf(to));
    return RenameResult::Done;
  }
  return errno == EXDEV ? RenameResult::CrossDevice : RenameResult::Failed;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, bool withInfo) {
  if (path.empty()) return false;
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  // Belongs to `dir` and is closed by closedir, so it must not be closed separately. Status calls
  // relative to it need no joined paths.
  int dfd = dirfd(dir);
  std::vector<FolderEntry> found;
  while (struct dirent* de = readdir(dir)) {
    std::string name = de->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name = name;
    // Links and entries of unknown type still need the status call below, even without `withInfo`,
    // since the listing does not tell what they lead to.
    if (!withInfo && (de->d_type == DT_REG || de->d_type == DT_DIR)) {
      entry.isFolder = de->d_type == DT_DIR;
      entry.isFile = !entry.isFolder;
      found.push_back(std::move(entry));
      continue;
    }
    struct stat st;
    if (fstatat(dfd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      entry.isSymlink = true;
      // A dangling link gets an all-zero status: neither folder nor regular file, with size and
      // time 0.
      if (fstatat(dfd, de->d_name, &st, 0) != 0) st = {};
    }
    entry.isFolder = S_ISDIR(st.st_mode);
    entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
    entry.isFile = S_ISREG(st.st_mode);
    entry.modifiedTime = entry.isFolder ? 0 : static_cast<int64_t>(st.st_mtim.tv_sec);
    found.push_back(std::move(entry));
  }
  closedir(dir);
  // Appends: what the caller already had in `entries` stays in front.
  entries.insert(entries.end(), found.begin(), found.end());
  return true;
}

bool CanListFolder(const std::string& path) {
  if (path.empty()) return false;
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  closedir(dir);
  return true;
}

ReplacementFile::~ReplacementFile() { Discard(); }

// Can be called again on the same object: an unfinished temporary file is discarded and the counts
// start from 0.
bool ReplacementFile::Open(const std::string& target, bool privateToUser) {
  Discard();
  m_written = 0;
  m_writtenBack = 0;
  if (target.empty()) return false;
  m_target = target;
  if (IsSymlink(target)) {
    char resolved[PATH_MAX];
    // The temporary file then lands beside the real file, where the rename has to happen. If the
    // link cannot be resolved, as when it dangles, m_target stays the link's own path and the
    // commit acts on the link itself.
    if (realpath(target.c_str(), resolved)) m_target = resolved;
  }
  for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
    m_temp = TempNameBeside(m_target);
    m_fd = open(m_temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                privateToUser ? 0600 : 0666);
    // Only a name already in use is worth another try with the next counter; a missing folder or a
    // lack of permission would fail each time.
    if (m_fd < 0 && errno != EEXIST) break;
  }
  if (m_fd < 0) {
    m_temp.clear();
    return false;
  }
  struct stat st;
  if (privateToUser) {
    fchmod(m_fd, 0600);
  } else if (StatPath(m_target, st)) {
    // fchmod ignores the umask, so an existing target's mode such as 0664 is carried over exactly,
    // where open alone might have given 0644.
    fchmod(m_fd, st.st_mode & 0777);
  }
  return true;
}

bool ReplacementFile::Write(const void* data, uint64_t size) {
  if (m_fd < 0 || !WriteAll(m_fd, data, size)) return false;
  m_written += size;
  return true;
}

bool ReplacementFile::WriteFrom(int source, uint64_t offset, uint64_t size) {
  if (m_fd < 0 || source < 0) return false;
  off_t from = static_cast<off_t>(offset);
  uint64_t left = size;
  while (left > 0) {
    const size_t chunk = left < kMaxIoChunk ? static_cast<size_t>(left) : kMaxIoChunk;
    // Advances `from` but leaves the file position of `source` alone, while the output goes to the
    // current position of m_fd, directly after earlier writes.
    const ssize_t n = copy_file_range(source, &from, m_fd, nullptr, chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      left -= static_cast<uint64_t>(n);
      continue;
    }
    // Not between these two files (other file systems, older kernels):
    // through a buffer.
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                  errno == EOPNOTSUPP)) {
      // Takes over from the current `from` and `left`, so bytes the kernel has already copied are
      // not copied twice. The buffer is at most 1 MiB.
      std::vector<char> block(std::min<uint64_t>(left, 1 << 20));
      while (left > 0) {
        const ssize_t read =
            pread(source, block.data(), std::min<uint64_t>(left, block.size()), from);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0 || !WriteAll(m_fd, block.data(), static_cast<uint64_t>(read))) return false;
        from += static_cast<off_t>(read);
        left -= static_cast<uint64_t>(read);
      }
      break;
    }
    return false;  // a failed write, or the source ended early
  }
  // Counted only once all of `size` is through; after a failure the temporary file may hold a part
  // that m_written leaves out.
  m_written += size;
  return true;
}

void ReplacementFile::StartWriteBack() {
  // With 10 MiB written and 4 MiB handed over before, the range starts at 4 MiB and is 6 MiB long.
  // An empty range must not reach the call, which takes a length of 0 as "up to the end of the
  // file".
  if (m_fd < 0 || m_written <= m_writtenBack) return;
  sync_file_range(m_fd, static_cast<off_t>(m_writtenBack),
                  static_cast<off_t>(m_written - m_writtenBack), SYNC_FILE_RANGE_WRITE);
  m_writtenBack = m_written;
}

// Belongs after the last write, because a later write would set the modification time to now
// again, and before the commit, which closes the descriptor.
bool ReplacementFile::SetAttributes(uint32_t mode, int64_t modifiedSeconds,
                                    int64_t modifiedNanoseconds) {
  if (m_fd < 0) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(modifiedSeconds);
  times[1].tv_nsec = static_cast<long>(modifiedNanoseconds);
  // The mask keeps only the nine permission bits, so set-user-ID, set-group-ID and sticky bits are
  // not carried over.
  bool ok = fchmod(m_fd, static_cast<mode_t>(mode & 0777)) == 0;
  return futimens(m_fd, times) == 0 && ok;
}

bool ReplacementFile::CloseDurably() {
  if (m_fd < 0) return false;
  bool ok = fsync(m_fd) == 0;
  // close stands on the left so that it runs even after a failed fsync.
  ok = close(m_fd) == 0 && ok;
  // Cleared whatever the outcome, so that Discard does not close the same number again after it
  // may have been given to another file.
  m_fd = -1;
  if (!ok) {
    unlink(m_temp.c_str());
    m_temp.clear();
    return false;
  }
  Step(ReplaceStep::Written);
  return true;
}

bool ReplacementFile::Commit(bool replace) {
  if (!CloseDurably()) return false;
  const bool ok = RenamePath(m_temp, m_target, replace) == RenameResult::Done;
  if (!ok) unlink(m_temp.c_str());
  // After the rename the name is no longer this object's, so the destructor must not unlink it.
  m_temp.clear();
  return ok;
}

bool ReplacementFile::CommitMove(bool replace, const std::string& source) {
  if (!CloseDurably()) return false;
  std::string temp;
  // Hands the name over: from here PlaceMovedFile removes or renames the file, and Discard finds
  // nothing to do.
  temp.swap(m_temp);
  return PlaceMovedFile(temp, m_target, replace, source);
}

void ReplacementFile::Discard() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  if (!m_temp.empty()) unlink(m_temp.c_str());
  m_temp.clear();
}

bool WriteFileReplacing(const std::string& path, const void* data, uint64_t size,
                        bool privateToUser) {
  FileInfo info;
  // Has to be checked here, since a rename needs write permission on the folder only and would
  // replace a read-only file.
  if (GetFileInfo(path, info) && (info.isFolder || info.readOnly)) return false;
  ReplacementFile file;
  return file.Open(path, privateToUser) && file.Write(data, size) && file.Commit(true);
}

bool PlaceMovedFile(const std::string& temp, const std::string& target, bool replace,
                    const std::string& source) {
  // The old file gets a second name while it still holds the path, never
  // leaves the path before the new one takes it.
  std::string aside;
  struct stat old;
  // Without `replace` there is no old file to keep, because the rename itself fails on an existing
  // target.
  const bool hadTarget = replace && LstatPath(target, old) && !S_ISDIR(old.st_mode);
  if (hadTarget) {
    for (int attempt = 0; attempt < 100 && aside.empty(); ++attempt) {
      std::string name = AsideNameBeside(target);
      // With flags 0 a target that is a symbolic link gets a second name for the link itself, not
      // for the file it points to.
      if (linkat(AT_FDCWD, target.c_str(), AT_FDCWD, name.c_str(), 0) == 0) {
        aside = std::move(name);
      } else if (errno != EEXIST) {
        break;
      }
    }
    // Without a second name the old file could not be brought back after the rename, so the likely
    // reason for a failing removal of the source is tested while the target is still untouched.
    if (aside.empty() && !MayRemoveFrom(ParentOf(source))) {
      unlink(temp.c_str());
      return false;
    }
    if (!aside.empty()) Step(ReplaceStep::OldKept);
  }
  const auto dropAside = [&] {
    if (!aside.empty()) unlink(aside.c_str());
  };
  if (RenamePath(temp, target, replace) != RenameResult::Done) {
    unlink(temp.c_str());
    dropAside();
    return false;
  }
  Step(ReplaceStep::Placed);
  // A source that is already gone counts as removed, so the move succeeds.
  if (unlink(source.c_str()) != 0 && errno != ENOENT) {
    if (!aside.empty()) {
      // Puts the old file back over the new one in one step and uses up the second name, so
      // dropAside is not needed here.
      RenamePath(aside, target, true);
    } else if (!hadTarget) {
      // The path was empty before the move, so removing the new file restores that state; the
      // content is still in the source.
      unlink(target.c_str());
    }
    return false;
  }
  Step(ReplaceStep::SourceRemoved);
  // Comes only after the source is gone, because until then the second name is what an undo would
  // need.
  dropAside();
  Step(ReplaceStep::Finished);
  return true;
}

namespace {
// Copies the source into `out`: false when it is no regular file, cannot be
// read whole or was written meanwhile.
bool CopyIntoReplacement(const std::string& source, const std::string& target,
                         bool keepAttributes, ReplacementFile& out) {
  if (source.empty()) return false;
  // Non-blocking, so a pipe cannot hang the copy; only regular files copy.
  Fd in(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (in.Get() < 0 || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Taken from the same descriptor before the first read, to be compared with its state after the
  // last one.
  FileVersion before;
  VersionOf(st, before);
  if (!out.Open(target)) return false;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyChunk]);
  if (!buffer) return false;
  for (bool first = true;; first = false) {
    int64_t n = ReadAll(in.Get(), buffer.get(), kCopyChunk);
    if (n < 0 || !out.Write(buffer.get(), static_cast<uint64_t>(n))) return false;
    if (first) Step(ReplaceStep::Copying);
    // A short count ends the copy: 600 KiB arrive as 256, 256 and 88. A source of exactly 512 KiB
    // takes a third read that returns 0, and an empty one still passes through once, so the
    // Copying step is reported for it too.
    if (static_cast<size_t>(n) < kCopyChunk) break;
  }
  // A source written meanwhile gives a copy that matches neither version.
  FileVersion after;
  if (!GetFileVersion(in.Get(), after) || after != before) return false;
  return !keepAttributes || out.SetAttributes(st.st_mode, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}
}  // namespace

bool CopyFileSafely(const std::string& source, const std::string& target, bool replace,
                    bool keepAttributes) {
  // If the copy or the checks fail, the destructor of `out` removes the temporary file, so no
  // branch has to clean up.
  ReplacementFile out;
  return CopyIntoReplacement(source, target, keepAttributes, out) && out.Commit(replace);
}

bool MoveFileByCopy(const std::string& source, const std::string& target, bool replace) {
  ReplacementFile out;
  return CopyIntoReplacement(source, target, true, out) && out.CommitMove(replace, source);
}

bool LinkFileDurably(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty()) return false;
  Fd in(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (in.Get() < 0 || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // What a copy would have: its own time, its data flushed.
  if (futimens(in.Get(), nullptr) != 0 || fsync(in.Get()) != 0) return false;
  if (link(source.c_str(), target.c_str()) != 0) return false;
  SyncFolder(ParentOf(target));
  return true;
}

bool StartWritingToDisk(const std::string& path) {
  if (path.empty()) return false;
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Offset 0 with length 0 means the whole file.
  return sync_file_range(fd.Get(), 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  if (path.empty()) return false;
  // Opened without blocking, then checked: a pipe would hang the open and a
  // device such as /dev/zero never ends, so only regular files are read.
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string data;
  char chunk[64 * 1024];
  // Reads until a short chunk instead of relying on st_size, so files that report size 0 but have
  // content, as many under /proc do, come out whole.
  for (;;) {
    int64_t n = ReadAll(fd.Get(), chunk, sizeof(chunk));
    if (n < 0) return false;
    data.append(chunk, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < sizeof(chunk)) break;
  }
  // `bytes` changes only on success; after a failed read it keeps its former content.
  bytes.swap(data);
  return true;
}

std::unique_ptr<uint8_t[]> ReadFileBuffer(const std::string& path, uint64_t& size) {
  if (path.empty()) return nullptr;
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) return nullptr;
  struct stat st;
  if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    size = 0;
    return nullptr;
  }
  size = static_cast<uint64_t>(st.st_size);
  if (size == 0) return nullptr;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  // A file that shrank since the size was taken gives a short count and null. One that grew gives
  // just its first `size` bytes. `size` keeps its value after a failure here, which tells it from
  // an empty file, where it is 0.
  if (!buffer || ReadAll(fd.Get(), buffer.get(), size) != static_cast<int64_t>(size)) {
    return nullptr;
  }
  return buffer;
}

}  // namespace Platform
