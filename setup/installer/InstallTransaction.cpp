/*
 * Journals file system changes so that they can be undone in reverse. A write fills a temporary
 * file, keeps the old target under a second name through a hard link, and then renames the new
 * file into place. The journal of changes, the list of made folders and the undo hooks are emptied
 * together by Commit or Rollback, which also close the transaction.
 */
#include "setup/installer/InstallTransaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/PlatformFiles.h"

namespace {
bool WriteAll(int fd, const uint8_t* data, uint64_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<uint64_t>(n);
  }
  return true;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives an empty string.
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}
}  // namespace

InstallTransaction::~InstallTransaction() {
  if (m_open) Rollback();
}

bool InstallTransaction::MakeFolderTree(const std::string& folder) {
  if (folder.empty()) return false;
  if (Platform::IsFolder(folder)) return true;
  const std::string parent = ParentOf(folder);
  if (!parent.empty() && parent != folder && !MakeFolderTree(parent)) return false;
  return MakeFolder(folder);
}

bool InstallTransaction::MakeFolder(const std::string& folder) {
  if (folder.empty()) return false;
  if (Platform::IsFolder(folder)) return true;
  // A folder that appeared in the meantime counts as success, but it is not recorded, so a
  // rollback leaves it alone.
  if (mkdir(folder.c_str(), 0755) != 0) return Platform::IsFolder(folder);
  m_createdFolders.push_back(folder);
  return true;
}

const InstallTransaction::Change* InstallTransaction::Find(const std::string& path) const {
  for (const Change& change : m_changes) {
    if (change.path == path) return &change;
  }
  return nullptr;
}

bool InstallTransaction::Keep(const std::string& path) {
  if (Find(path)) return true;  // its earlier state is kept already
  Change change{path, std::string()};
  struct stat info {};
  // lstat looks at a symbolic link itself, not at what it points to.
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return false;
    change.aside = Platform::AsideNameBeside(path);
    if (link(path.c_str(), change.aside.c_str()) != 0) return false;
  }
  m_changes.push_back(change);
  return true;
}

bool InstallTransaction::WriteFile(const std::string& target, const void* data, uint64_t size,
                                   mode_t mode, uint64_t chunk, const ChunkHandler& onChunk) {
  if (Platform::IsFolder(target)) return false;
  const std::string temporary = Platform::TempNameBeside(target);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  bool ok = true;
  uint64_t written = 0;
  const uint64_t step = chunk == 0 ? size : chunk;
  while (ok && written < size) {
    // With size 10 and chunk 4 the writes are 4, 4 and 2 bytes, and the handler sees 4, 8 and 10.
    const uint64_t n = std::min(step, size - written);
    ok = WriteAll(fd, bytes + written, n);
    written += ok ? n : 0;
    if (ok && onChunk) ok = onChunk(written);
  }
  // The data is synced before the rename, so the target's name is not given to a file still
  // waiting to be written out.
  ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  // close stands first so that it runs even when ok is already false.
  ok = close(fd) == 0 && ok;
  if (ok) ok = Keep(target);
  if (ok) ok = rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool InstallTransaction::Preserve(const std::string& path) { return Keep(path); }

void InstallTransaction::OnRollback(std::function<void()> undo) {
  m_undo.push_back(std::move(undo));
}

void InstallTransaction::Commit() {
  for (const Change& change : m_changes) {
    if (!change.aside.empty()) unlink(change.aside.c_str());
  }
  m_changes.clear();
  m_createdFolders.clear();
  m_undo.clear();
  m_open = false;
}

void InstallTransaction::Rollback() {
  for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
    if (it->aside.empty()) {
      unlink(it->path.c_str());
    } else {
      rename(it->aside.c_str(), it->path.c_str());
    }
  }
  // Everything inside a folder this run made was made by this run too.
  for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it) {
    std::error_code ec;
    std::filesystem::remove_all(*it, ec);
  }
  // The hooks run after the files and folders are back, so they see the restored state.
  for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) (*it)();
  m_changes.clear();
  m_createdFolders.clear();
  m_undo.clear();
  m_open = false;
}
