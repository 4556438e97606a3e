#pragma once
// RWaveFile: reads the sample data of a RIFF WAVE file with its own RIFF
// parser. A file on disk is read as the samples are asked for, never held
// whole. A name that is no readable file is looked up in the embedded asset
// table ("WAVE/<name>", then "WAV/<name>") and read from a copy in memory.
//
// Files come from maps and are untrusted: the chunk walk stays inside the
// RIFF chunk and the bytes present (sizes near 2^32 cannot turn it back; an
// odd size is followed by a pad byte), the "data" chunk counts only the
// bytes present, a non-PCM format's extra bytes must lie inside "fmt ", and
// formats with no channels, sample rate, block align or byte rate are
// refused. A failed Open leaves the reader closed.
//
// Results are the platform result codes below (0 success). One reader per
// thread; nothing is shared.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RWaveFile {
 public:
  static constexpr int32_t kOk = 0;
  static constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057);
  static constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
  static constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000E);
  static constexpr int32_t kNotInitialized = static_cast<int32_t>(0x800401F0);

  // The 18-byte wave format header as the file holds it, then the extra
  // bytes (extra size 0 for PCM, tag 1).
  struct Format {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
    std::vector<uint8_t> extra;
    // 18 + cbSize.
    size_t RecordSize() const { return 18u + cbSize; }
  };

  RWaveFile();
  ~RWaveFile();
  RWaveFile(const RWaveFile&) = delete;
  RWaveFile& operator=(const RWaveFile&) = delete;

  int32_t Open(const std::u16string& path);
  int32_t ReadFormat();
  // Back to the first sample byte; the whole data chunk remains.
  int32_t ResetFile();
  // The "data" chunk's size found by Open (the bytes present), 0 before.
  uint32_t GetSize() const;
  // Up to n bytes of the data chunk's rest; 0 bytes with kOk at its end.
  int32_t Read(uint8_t* buffer, uint32_t n, uint32_t* read);
  void Close();
  // Null before a successful Open.
  const Format* GetFormat() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
