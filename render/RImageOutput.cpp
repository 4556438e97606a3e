/*
 * Gathers small writes in a 64 KB buffer and passes it on through the virtual Emit, which a
 * derived class sends to a stdio stream or a vector. A failure sets m_failed for good, and later
 * bytes are dropped. Finish must come last, since it hands on the final partial buffer and then
 * calls Close.
 */
#include "render/RImageOutput.h"

#include <cstring>
#include <new>

#include "foundation/RStringUtils.h"

void RImageOutput::Write(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (size >= kBufferSize) {
    FlushBuffer();
    if (!m_failed && !m_finished && !Emit(bytes, size)) m_failed = true;
    return;
  }
  // With 65,000 bytes held and 1,000 coming, 66,000 exceeds 65,536, so the buffer is emptied first
  // and the new bytes start at 0.
  if (m_used + size > kBufferSize) FlushBuffer();
  std::memcpy(m_buffer + m_used, bytes, size);
  m_used += size;
}

void RImageOutput::PutU16LE(uint32_t value) {
  PutByte(static_cast<uint8_t>(value));
  PutByte(static_cast<uint8_t>(value >> 8));
}

void RImageOutput::PutU32LE(uint32_t value) {
  PutU16LE(value & 0xFFFF);
  PutU16LE(value >> 16);
}

void RImageOutput::PutU16BE(uint32_t value) {
  PutByte(static_cast<uint8_t>(value >> 8));
  PutByte(static_cast<uint8_t>(value));
}

void RImageOutput::PutU32BE(uint32_t value) {
  PutU16BE(value >> 16);
  PutU16BE(value & 0xFFFF);
}

void RImageOutput::FlushBuffer() {
  // After a failure or Finish the bytes are dropped: nothing can be saved.
  if (m_used > 0 && !m_failed && !m_finished && !Emit(m_buffer, m_used)) m_failed = true;
  m_used = 0;
}

bool RImageOutput::Finish() {
  if (m_finished) return !m_failed;
  FlushBuffer();
  // Set after the flush, because FlushBuffer drops its bytes once this is true.
  m_finished = true;
  if (!Close()) m_failed = true;
  return !m_failed;
}

RImageFileOutput::~RImageFileOutput() {
  if (m_owned && m_file) std::fclose(m_file);
}

bool RImageFileOutput::Open(const std::u16string& path) {
  if (m_file || path.empty()) return false;
  m_file = std::fopen(RStringUtils::ToUTF8(path).c_str(), "wb");
  m_owned = m_file != nullptr;
  return m_owned;
}

bool RImageFileOutput::Emit(const uint8_t* data, size_t size) {
  return m_file && std::fwrite(data, 1, size, m_file) == size;
}

bool RImageFileOutput::Close() {
  if (!m_file) return false;
  bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
  if (m_owned) {
    // fclose stands before && so that the stream is released even when the flush failed.
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    m_owned = false;
  }
  return ok;
}

bool RImageMemoryOutput::Emit(const uint8_t* data, size_t size) {
  try {
    m_bytes.insert(m_bytes.end(), data, data + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
