#include "gui/content/RWaveFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "foundation/RFile.h"

namespace {

// Where the bytes come from: a file on disk, read as it is needed (a map's
// recording can be large), or an asset's bytes copied into memory.
class WaveSource {
 public:
  virtual ~WaveSource() = default;
  // The bytes present; every walk and read stays below it.
  virtual uint64_t Size() const = 0;
  // Up to n bytes from offset `at`; the count copied.
  virtual size_t ReadAt(uint64_t at, uint8_t* out, size_t n) = 0;
};

class FileSource : public WaveSource {
 public:
  bool Open(const std::u16string& path) {
    if (!RFile::OpenInputStream(m_stream, path)) return false;
    m_stream.seekg(0, std::ios::end);
    const std::streamoff end = m_stream.tellg();
    if (!m_stream || end < 0) return false;
    m_size = static_cast<uint64_t>(end);
    m_position = UINT64_MAX;  // the next read seeks
    return true;
  }
  uint64_t Size() const override { return m_size; }
  size_t ReadAt(uint64_t at, uint8_t* out, size_t n) override {
    if (at >= m_size || n == 0) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, m_size - at));
    // Sequential reads of the samples keep the stream's buffer.
    if (at != m_position) {
      m_stream.clear();
      m_stream.seekg(static_cast<std::streamoff>(at));
      if (!m_stream) {
        m_position = UINT64_MAX;
        return 0;
      }
    }
    m_stream.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    const size_t got = static_cast<size_t>(m_stream.gcount());
    m_position = m_stream ? at + got : UINT64_MAX;
    return got;
  }

 private:
  std::ifstream m_stream;
  uint64_t m_size = 0;
  uint64_t m_position = UINT64_MAX;
};

class MemorySource : public WaveSource {
 public:
  MemorySource(std::unique_ptr<uint8_t[]> bytes, uint64_t size)
      : m_bytes(std::move(bytes)), m_size(size) {}
  uint64_t Size() const override { return m_size; }
  size_t ReadAt(uint64_t at, uint8_t* out, size_t n) override {
    if (at >= m_size) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, m_size - at));
    std::memcpy(out, m_bytes.get() + at, n);
    return n;
  }

 private:
  std::unique_ptr<uint8_t[]> m_bytes;
  uint64_t m_size;
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The outer chunk's header: "RIFF", its size, the form type.
constexpr uint64_t kRiffHeader = 12;
constexpr uint64_t kChunkHeader = 8;

}  // namespace

struct RWaveFile::State {
  std::unique_ptr<WaveSource> source;
  std::unique_ptr<Format> format;
  // End of the RIFF chunk's body, never beyond the bytes present.
  uint64_t riffEnd = 0;
  // The next sample byte of the "data" chunk, and the rest to read.
  uint64_t position = 0;
  uint32_t remaining = 0;
  uint32_t size = 0;

  bool ReadExact(uint64_t at, uint8_t* out, size_t n) {
    return source->ReadAt(at, out, n) == n;
  }

  // The first chunk `id` inside the RIFF chunk, behind the form type: the
  // offset of its body and its declared size. Sizes are added in 64 bits and
  // every header must lie below the end, so no size can turn the walk back
  // or past the bytes present.
  bool FindChunk(const char* id, uint64_t& body, uint32_t& declared) {
    uint64_t at = kRiffHeader;
    while (at + kChunkHeader <= riffEnd) {
      uint8_t header[kChunkHeader];
      if (!ReadExact(at, header, sizeof header)) return false;
      const uint32_t chunkSize = Le32(header + 4);
      if (std::memcmp(header, id, 4) == 0) {
        body = at + kChunkHeader;
        declared = chunkSize;
        return true;
      }
      at += kChunkHeader + chunkSize + (chunkSize & 1u);  // the pad byte of an odd size
    }
    return false;
  }
};

RWaveFile::RWaveFile() : m_state(std::make_unique<State>()) {}

RWaveFile::~RWaveFile() { Close(); }

int32_t RWaveFile::Open(const std::u16string& path) {
  if (path.empty()) return kInvalidArg;
  Close();
  auto file = std::make_unique<FileSource>();
  if (file->Open(path)) {
    m_state->source = std::move(file);
  } else {
    // A name that is no readable file may name an embedded sound.
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t size = 0;
    if (!RFile::ReadAssetData(u"WAVE/" + path, bytes, size) &&
        !RFile::ReadAssetData(u"WAV/" + path, bytes, size)) {
      return kFail;
    }
    if (!bytes || size == 0) return kFail;
    m_state->source = std::make_unique<MemorySource>(std::move(bytes), size);
  }
  int32_t result = ReadFormat();
  if (result == kOk) result = ResetFile();
  if (result != kOk) {
    Close();
    return result;
  }
  m_state->size = m_state->remaining;
  return kOk;
}

int32_t RWaveFile::ReadFormat() {
  State& s = *m_state;
  if (!s.source) return kNotInitialized;
  s.format.reset();
  uint8_t riff[kRiffHeader];
  if (!s.ReadExact(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0 || Le32(riff + 4) < 4) {
    return kFail;
  }
  s.riffEnd = std::min<uint64_t>(kChunkHeader + Le32(riff + 4), s.source->Size());

  uint64_t body = 0;
  uint32_t chunkSize = 0;
  if (!s.FindChunk("fmt ", body, chunkSize) || chunkSize < 16) return kFail;
  // Nothing of the chunk is read beyond its own size or the RIFF chunk.
  const uint64_t chunkEnd = std::min<uint64_t>(body + chunkSize, s.riffEnd);
  uint8_t head[18];
  if (body + 16 > chunkEnd || !s.ReadExact(body, head, 16)) return kFail;

  auto format = std::make_unique<Format>();
  format->wFormatTag = Le16(head);
  format->nChannels = Le16(head + 2);
  format->nSamplesPerSec = Le32(head + 4);
  format->nAvgBytesPerSec = Le32(head + 8);
  format->nBlockAlign = Le16(head + 12);
  format->wBitsPerSample = Le16(head + 14);
  // The engine divides by these when it maps positions and lengths.
  if (format->nChannels == 0 || format->nSamplesPerSec == 0 || format->nAvgBytesPerSec == 0 ||
      format->nBlockAlign == 0) {
    return kFail;
  }
  if (format->wFormatTag != 1) {
    if (body + 18 > chunkEnd || !s.ReadExact(body + 16, head + 16, 2)) return kFail;
    format->cbSize = Le16(head + 16);
    if (body + 18 + format->cbSize > chunkEnd) return kFail;
    format->extra.resize(format->cbSize);
    if (!s.ReadExact(body + 18, format->extra.data(), format->cbSize)) return kFail;
  }
  s.format = std::move(format);
  return kOk;
}

int32_t RWaveFile::ResetFile() {
  State& s = *m_state;
  if (!s.source) return kNotInitialized;
  uint64_t body = 0;
  uint32_t declared = 0;
  if (!s.FindChunk("data", body, declared)) return kFail;
  // Only the samples present count, whatever the header declares.
  s.position = body;
  s.remaining = static_cast<uint32_t>(std::min<uint64_t>(declared, s.riffEnd - body));
  return kOk;
}

uint32_t RWaveFile::GetSize() const { return m_state->size; }

int32_t RWaveFile::Read(uint8_t* buffer, uint32_t n, uint32_t* read) {
  State& s = *m_state;
  if (!s.source) return kNotInitialized;
  if (!buffer || !read) return kInvalidArg;
  *read = 0;
  const uint32_t m = std::min(n, s.remaining);
  if (m == 0) return kOk;
  s.remaining -= m;
  const size_t got = s.source->ReadAt(s.position, buffer, m);
  s.position += m;
  // The file shrank since it was opened.
  if (got != m) return kFail;
  *read = m;
  return kOk;
}

void RWaveFile::Close() { *m_state = State(); }

const RWaveFile::Format* RWaveFile::GetFormat() const { return m_state->format.get(); }
