#include "foundation/RXMLFileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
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

struct RXMLFileSink::Writer {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable written;
  // The block being written; between blocks empty, keeping its room.
  std::string block;
  bool busy = false;
  bool stop = false;
  std::thread thread;

  void Run(RXMLFileSink& sink) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return busy || stop; });
      if (!busy) return;
      lock.unlock();
      sink.WriteBlock(block);
      block.clear();
      lock.lock();
      busy = false;
      written.notify_one();
    }
  }
};

RXMLFileSink::RXMLFileSink() = default;

RXMLFileSink::~RXMLFileSink() { StopWriter(); }

void RXMLFileSink::WriteBlock(const std::string& block) {
  if (m_ok) {
    m_ok = m_file.Write(block.data(), block.size());
    NoteWritten(block.size());
  }
}

void RXMLFileSink::WaitForWriter() {
  if (!m_writer) return;
  std::unique_lock<std::mutex> lock(m_writer->mutex);
  m_writer->written.wait(lock, [this] { return !m_writer->busy; });
}

void RXMLFileSink::StopWriter() {
  if (!m_writer) return;
  {
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    m_writer->stop = true;
  }
  m_writer->wake.notify_one();
  m_writer->thread.join();
  m_writer.reset();
}

void RXMLFileSink::HandOn() {
  WaitForWriter();
  if (!m_ok) {
    m_buffer.clear();
    return;
  }
  if (!m_writer) {
    auto writer = std::make_unique<Writer>();
    writer->block.reserve(kBlock);
    try {
      writer->thread = std::thread([this, raw = writer.get()] { raw->Run(*this); });
    } catch (const std::system_error&) {
      Flush();  // no thread: written here
      return;
    }
    m_writer = std::move(writer);
  }
  const size_t bytes = m_buffer.size();
  {
    std::lock_guard<std::mutex> lock(m_writer->mutex);
    // The buffer stays the object its writers hold, now with the block's
    // spent room.
    m_writer->block.swap(m_buffer);
    m_writer->busy = true;
  }
  m_writer->wake.notify_one();
  m_handed += bytes;
}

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
  m_handed = 0;
  m_target = target;
  m_ok = m_file.Open(target);
  if (m_ok) m_buffer.reserve(kBlock);
  return m_ok;
}

bool RXMLFileSink::Flush() {
  WaitForWriter();
  m_handed += m_buffer.size();
  WriteBlock(m_buffer);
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
  m_handed += size;
  NoteWritten(size);
  return m_ok;
}

bool RXMLFileSink::Commit() {
  const bool written = Flush();
  StopWriter();
  const int replaced = written ? HoldLargeFile(m_target, kReleasedBytes) : -1;
  const bool committed = written && m_file.Commit(true);
  ReleaseInBackground(replaced);
  m_ok = false;
  if (!committed) m_file.Discard();
  return committed;
}

void RXMLFileSink::Discard() {
  StopWriter();
  m_file.Discard();
  m_buffer.clear();
  m_ok = false;
}
