/*
 * Serves a stream's reads and writes straight from a file descriptor, finishing the file access
 * before the called method returns. An Open function makes the buffer, and InputOf or OutputOf
 * wraps it for the library. Reads meet in ReadAt, which adds m_start to m_position to find the
 * place in the file; writes meet in _putn. A buffer is opened for one direction, so m_position can
 * serve as the read position or as the count of bytes written. Closing that direction or
 * destroying the buffer gives up the descriptor, and later reads and writes fail.
 */
#include "cloud/RCloudFileBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

using Traits = concurrency::streams::details::streambuf_state_manager<uint8_t>::traits;

// The task comes back already failed, so a method can report an error without throwing; the
// exception appears when the task's result is taken.
template <typename T>
pplx::task<T> Failed(const char* text) {
  return pplx::task_from_exception<T>(std::make_exception_ptr(std::runtime_error(text)));
}

}  // namespace

std::shared_ptr<RCloudFileBuffer> RCloudFileBuffer::OpenForRead(const std::string& systemPath,
                                                                uint64_t offset) {
  const int fd = open(systemPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The constructor is private, so make_shared cannot reach it. The offset is not compared with
  // the file's size: one past the end gives an empty stream.
  return std::shared_ptr<RCloudFileBuffer>(new RCloudFileBuffer(fd, std::ios_base::in, offset));
}

std::shared_ptr<RCloudFileBuffer> RCloudFileBuffer::OpenForAppend(const std::string& systemPath) {
  // O_APPEND makes the kernel put each write at the current end, so no file offset is kept.
  // m_position still starts at 0 when the file has content.
  const int fd = open(systemPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::shared_ptr<RCloudFileBuffer>(new RCloudFileBuffer(fd, std::ios_base::out, 0));
}

concurrency::streams::istream RCloudFileBuffer::InputOf(
    const std::shared_ptr<RCloudFileBuffer>& buffer) {
  return concurrency::streams::istream(concurrency::streams::streambuf<uint8_t>(buffer));
}

concurrency::streams::ostream RCloudFileBuffer::OutputOf(
    const std::shared_ptr<RCloudFileBuffer>& buffer) {
  return concurrency::streams::ostream(concurrency::streams::streambuf<uint8_t>(buffer));
}

RCloudFileBuffer::RCloudFileBuffer(int fd, std::ios_base::openmode mode, uint64_t start)
    : Base(mode), m_fd(fd), m_start(start) {}

RCloudFileBuffer::~RCloudFileBuffer() { CloseFile(); }

void RCloudFileBuffer::CloseFile() {
  if (m_fd >= 0) ::close(m_fd);
  // The destructor calls this again after a close, and by then the old number may belong to
  // another open file.
  m_fd = -1;
}

utility::size64_t RCloudFileBuffer::size() const {
  struct stat info {};
  if (m_fd < 0 || fstat(m_fd, &info) != 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(info.st_size);
  // A file of 1000 bytes opened at 400 has size 600. The comparison keeps the unsigned subtraction
  // from wrapping when the file is shorter than m_start.
  return bytes > m_start ? bytes - m_start : 0;
}

RCloudFileBuffer::pos_type RCloudFileBuffer::getpos(std::ios_base::openmode mode) const {
  if (((mode & std::ios_base::in) && !can_read()) || ((mode & std::ios_base::out) && !can_write())) {
    return static_cast<pos_type>(Traits::eof());
  }
  return static_cast<pos_type>(m_position);
}

RCloudFileBuffer::pos_type RCloudFileBuffer::seekpos(pos_type position,
                                                     std::ios_base::openmode mode) {
  // Only the read position moves: writes always go to the end.
  if (!(mode & std::ios_base::in) || !can_read() || position < 0) {
    return static_cast<pos_type>(Traits::eof());
  }
  // A position past the end is accepted; reads there find no bytes.
  m_position = static_cast<uint64_t>(position);
  return position;
}

RCloudFileBuffer::pos_type RCloudFileBuffer::seekoff(off_type offset, std::ios_base::seekdir way,
                                                     std::ios_base::openmode mode) {
  switch (way) {
    case std::ios_base::beg: return seekpos(static_cast<pos_type>(offset), mode);
    case std::ios_base::cur:
      return seekpos(static_cast<pos_type>(static_cast<off_type>(m_position) + offset), mode);
    case std::ios_base::end:
      // size() already leaves out m_start: with 600 bytes in the stream, an offset of -100 gives
      // position 500.
      return seekpos(static_cast<pos_type>(static_cast<off_type>(size()) + offset), mode);
    default: return static_cast<pos_type>(Traits::eof());
  }
}

bool RCloudFileBuffer::acquire(uint8_t*& ptr, size_t& count) {
  // No block of the file is held in memory: readers take the copying path.
  ptr = nullptr;
  count = 0;
  return false;
}

pplx::task<RCloudFileBuffer::int_type> RCloudFileBuffer::_putc(uint8_t ch) {
  // The parameter's address is enough because _putn is done with it on return; the continuation
  // has its own copy.
  return _putn(&ch, 1).then([ch](size_t written) {
    return written == 1 ? static_cast<int_type>(ch) : Traits::eof();
  });
}

pplx::task<size_t> RCloudFileBuffer::_putn(const uint8_t* ptr, size_t count) {
  if (m_fd < 0 || !can_write()) return Failed<size_t>("The file is not open for writing.");
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(m_fd, ptr + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too, or the loop could spin without progress.
    if (n <= 0) return Failed<size_t>("Failed to write the local file.");
    done += static_cast<size_t>(n);
  }
  m_position += count;
  m_written += count;
  return pplx::task_from_result(count);
}

int64_t RCloudFileBuffer::ReadAt(uint8_t* ptr, size_t count, bool advance) {
  if (m_fd < 0 || !can_read()) return -1;
  size_t done = 0;
  while (done < count) {
    // A short read is continued: with start 1000, position 20 and 10 bytes done, the next pread
    // begins at 1030. The descriptor's own offset is not used.
    const ssize_t n = pread(m_fd, ptr + done, count - done,
                            static_cast<off_t>(m_start + m_position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  // Moves by the bytes really read, which are fewer than asked at the end of the file.
  if (advance) m_position += done;
  return static_cast<int64_t>(done);
}

RCloudFileBuffer::int_type RCloudFileBuffer::_sbumpc() {
  uint8_t ch = 0;
  return ReadAt(&ch, 1, true) == 1 ? static_cast<int_type>(ch) : Traits::eof();
}

RCloudFileBuffer::int_type RCloudFileBuffer::_sgetc() {
  uint8_t ch = 0;
  return ReadAt(&ch, 1, false) == 1 ? static_cast<int_type>(ch) : Traits::eof();
}

pplx::task<RCloudFileBuffer::int_type> RCloudFileBuffer::_nextc() {
  // Steps over the current byte, then peeks: on "abc" at position 0 this returns 'b' and leaves
  // the position at 1.
  _sbumpc();
  return pplx::task_from_result(_sgetc());
}

pplx::task<RCloudFileBuffer::int_type> RCloudFileBuffer::_ungetc() {
  if (m_position == 0 || !can_read()) return pplx::task_from_result(Traits::eof());
  --m_position;
  return pplx::task_from_result(_sgetc());
}

pplx::task<size_t> RCloudFileBuffer::_getn(uint8_t* ptr, size_t count) {
  const int64_t n = ReadAt(ptr, count, true);
  // Only a negative count is an error; 0 goes to the library as the end of the file.
  if (n < 0) return Failed<size_t>("Failed to read the local file.");
  return pplx::task_from_result(static_cast<size_t>(n));
}

size_t RCloudFileBuffer::_scopy(uint8_t* ptr, size_t count) {
  const int64_t n = ReadAt(ptr, count, false);
  // The return type has no room for -1, so a failed peek looks like the end.
  return n < 0 ? 0 : static_cast<size_t>(n);
}

pplx::task<void> RCloudFileBuffer::_close_read() {
  // The descriptor stays open while the other direction still needs it.
  if (!can_write()) CloseFile();
  return Base::_close_read();
}

pplx::task<void> RCloudFileBuffer::_close_write() {
  if (!can_read()) CloseFile();
  return Base::_close_write();
}
