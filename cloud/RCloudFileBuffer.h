#pragma once
// RCloudFileBuffer: a file as the HTTP library's stream buffer, read from
// a given offset (an upload's body; the stream's positions count from that
// offset, so a rewound body starts there again) or appended to (a
// download's sink),
// with every read and write done at once on the calling thread. The
// library's own file streams hand each chunk to its thread pool and back,
// two thread switches per chunk, which bound a transfer's speed far below
// the disk's and the loopback's on a busy machine.
//
// For cloud/'s sources only: it carries the HTTP library's headers. The
// library calls one buffer from one exchange at a time (any of its
// threads, never two at once); the owner makes one per exchange. Failures:
// Open* give nullptr when the file cannot be opened; a failed read or
// write gives the library an exception task (the exchange fails); nothing
// else throws. The buffer never syncs to the disk: a download is checked
// by its digest and fetched again when wrong.
#include <cstdint>
#include <memory>
#include <string>

#include "cloud/CloudHttp.h"

class RCloudFileBuffer : public concurrency::streams::details::streambuf_state_manager<uint8_t> {
 public:
  using Base = concurrency::streams::details::streambuf_state_manager<uint8_t>;

  // The file at `systemPath` for reading from `offset` on.
  static std::shared_ptr<RCloudFileBuffer> OpenForRead(const std::string& systemPath,
                                                       uint64_t offset);
  // The file at `systemPath` for writing at its end (made when missing).
  static std::shared_ptr<RCloudFileBuffer> OpenForAppend(const std::string& systemPath);

  // The library's stream types over the buffer.
  static concurrency::streams::istream InputOf(const std::shared_ptr<RCloudFileBuffer>& buffer);
  static concurrency::streams::ostream OutputOf(const std::shared_ptr<RCloudFileBuffer>& buffer);

  ~RCloudFileBuffer() override;
  RCloudFileBuffer(const RCloudFileBuffer&) = delete;
  RCloudFileBuffer& operator=(const RCloudFileBuffer&) = delete;

  // Bytes written through the buffer so far.
  uint64_t Written() const { return m_written; }

  bool can_seek() const override { return is_open(); }
  bool has_size() const override { return is_open(); }
  utility::size64_t size() const override;
  size_t buffer_size(std::ios_base::openmode) const override { return 0; }
  void set_buffer_size(size_t, std::ios_base::openmode) override {}
  size_t in_avail() const override { return 0; }
  pos_type getpos(std::ios_base::openmode mode) const override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode mode) override;
  bool acquire(uint8_t*& ptr, size_t& count) override;
  void release(uint8_t*, size_t) override {}

 protected:
  pplx::task<int_type> _putc(uint8_t ch) override;
  pplx::task<size_t> _putn(const uint8_t* ptr, size_t count) override;
  pplx::task<int_type> _bumpc() override { return pplx::task_from_result(_sbumpc()); }
  int_type _sbumpc() override;
  pplx::task<int_type> _getc() override { return pplx::task_from_result(_sgetc()); }
  int_type _sgetc() override;
  pplx::task<int_type> _nextc() override;
  pplx::task<int_type> _ungetc() override;
  pplx::task<size_t> _getn(uint8_t* ptr, size_t count) override;
  size_t _scopy(uint8_t* ptr, size_t count) override;
  pplx::task<bool> _sync() override { return pplx::task_from_result(true); }
  uint8_t* _alloc(size_t) override { return nullptr; }
  void _commit(size_t) override {}
  pplx::task<void> _close_read() override;
  pplx::task<void> _close_write() override;

 private:
  RCloudFileBuffer(int fd, std::ios_base::openmode mode, uint64_t start);
  // Bytes read at the read position (advanced when `advance`); -1 on a failure.
  int64_t ReadAt(uint8_t* ptr, size_t count, bool advance);
  void CloseFile();

  int m_fd = -1;
  uint64_t m_start = 0;     // the file offset of the read position 0
  uint64_t m_position = 0;  // the read position, or the bytes written
  uint64_t m_written = 0;
};
