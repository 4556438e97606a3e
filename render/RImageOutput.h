#pragma once
// Where the image writers put their bytes: a file they open themselves, a
// stream the caller opened (so that the caller can write a temporary file
// and rename it), or memory. Writes are buffered; the first failed write,
// flush or close is remembered, and Finish reports it, so a full disk or an
// unwritable target never passes for success.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class RImageOutput {
 public:
  RImageOutput() = default;
  virtual ~RImageOutput() = default;
  RImageOutput(const RImageOutput&) = delete;
  RImageOutput& operator=(const RImageOutput&) = delete;

  void PutByte(uint8_t byte) {
    if (m_used == kBufferSize) FlushBuffer();
    m_buffer[m_used++] = byte;
  }
  void Write(const void* data, size_t size);
  void PutU16LE(uint32_t value);
  void PutU32LE(uint32_t value);
  void PutU16BE(uint32_t value);
  void PutU32BE(uint32_t value);

  // Flushes the buffer and closes (or, for a borrowed stream, flushes) the
  // target; false when any write so far, or this step, failed. Further
  // writes after Finish are ignored.
  bool Finish();
  bool Failed() const { return m_failed; }

 protected:
  // Hands buffered bytes on; false on failure.
  virtual bool Emit(const uint8_t* data, size_t size) = 0;
  // Makes the bytes durable at the target (close or flush); false on failure.
  virtual bool Close() { return true; }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  void FlushBuffer();

  uint8_t m_buffer[kBufferSize];
  size_t m_used = 0;
  bool m_failed = false;
  bool m_finished = false;
};

// A file target: either opened by Open (and closed by Finish or the
// destructor) or a stream the caller owns (flushed by Finish, never closed).
class RImageFileOutput : public RImageOutput {
 public:
  RImageFileOutput() = default;
  explicit RImageFileOutput(FILE* borrowed) : m_file(borrowed) {}
  ~RImageFileOutput() override;

  // Creates or truncates the file for binary writing; false when it cannot.
  bool Open(const std::u16string& path);
  bool IsOpen() const { return m_file != nullptr; }

 protected:
  bool Emit(const uint8_t* data, size_t size) override;
  bool Close() override;

 private:
  FILE* m_file = nullptr;
  bool m_owned = false;
};

// Collects the bytes in memory.
class RImageMemoryOutput : public RImageOutput {
 public:
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 protected:
  bool Emit(const uint8_t* data, size_t size) override;

 private:
  std::vector<uint8_t> m_bytes;
};
