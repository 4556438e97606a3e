#include "foundation/RXMLFileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "foundation/RStringUtils.h"

namespace {

// The file now at `path` when it is a regular file of at least `bytes`,
// open for reading (-1 otherwise): held, it outlives its name.
int HoldLargeFile(const std::string& path, int64_t bytes) {
  // Not blocking, so that a pipe put in its place cannot hang the commit.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= bytes) return fd;
  close(fd);
  return -1;
}

// The last hold of a replaced file goes on a thread of its own: the file
// system frees the file's blocks there.
void ReleaseInBackground(int fd) {
  if (fd < 0) return;
  try {
    std::thread([fd] { close(fd); }).detach();
  } catch (const std::system_error&) {
    close(fd);  // no thread: freed here, as without the hold
  }
}

}  // namespace

bool RXMLFileSink::Open(const std::u16string& path) {
  Discard();
  // The system path as RFile forms it: UTF-8, '\\' read as a separator.
  std::string target = RStringUtils::ToUTF8(path);
  for (char& c : target) {
    if (c == '\\') c = '/';
  }
  // The rules of a replacing write: never over a folder or a read-only
  // file; the old file stays until the new one is complete.
  Platform::FileInfo info;
  if (Platform::GetFileInfo(target, info) && (info.isFolder || info.readOnly)) return false;
  m_unsynced = 0;
  m_target = target;
  m_ok = m_file.Open(target);
  if (m_ok) m_buffer.reserve(kBlock);
  return m_ok;
}

bool RXMLFileSink::Flush() {
  if (m_ok && !m_buffer.empty()) {
    m_ok = m_file.Write(m_buffer.data(), m_buffer.size());
    NoteWritten(m_buffer.size());
  }
  m_buffer.clear();
  return m_ok;
}

void RXMLFileSink::NoteWritten(uint64_t bytes) {
  // The disk writes while the rest is made; the commit's flush waits for
  // the tail only.
  m_unsynced += bytes;
  if (m_ok && m_unsynced >= kWriteBackBytes) {
    m_file.StartWriteBack();
    m_unsynced = 0;
  }
}

bool RXMLFileSink::AppendFile(int source, uint64_t offset, uint64_t size) {
  if (!Flush()) return false;
  m_ok = m_file.WriteFrom(source, offset, size);
  NoteWritten(size);
  return m_ok;
}

bool RXMLFileSink::Commit() {
  const bool written = Flush();
  const int replaced = written ? HoldLargeFile(m_target, kReleasedBytes) : -1;
  const bool committed = written && m_file.Commit(true);
  ReleaseInBackground(replaced);
  m_ok = false;
  if (!committed) m_file.Discard();
  return committed;
}

void RXMLFileSink::Discard() {
  m_file.Discard();
  m_buffer.clear();
  m_ok = false;
}
