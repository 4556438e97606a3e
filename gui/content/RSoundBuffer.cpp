/*
 * Loads a wave file's samples into memory and drives one voice of the audio output with them. Load
 * checks the format, reads the samples in blocks, hands them to a new voice and fills the members
 * only once that voice exists. m_loaded is set last and guards the other operations, so m_voice is
 * not touched before a successful Load or after Unload. Times are converted to and from byte
 * offsets through the format's average bytes per second.
 */
#include "gui/content/RSoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/RFile.h"

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The extensible record's sub-format identifier starts 6 bytes into its
// extra bytes; its first two bytes are the plain format tag.
constexpr size_t kSubFormatOffset = 6;
// Bytes read at a time, so memory follows what the file really holds, not
// what its header declares.
constexpr uint32_t kReadBlock = 64 * 1024;

// The mixer's view of a wave format; false for compressed formats.
bool ToPlayableFormat(const RWaveFile::Format& wave, PlatformAudioFormat& out) {
  uint16_t tag = wave.wFormatTag;
  // The extensible tag only says that the real one lies in the extra bytes, low byte first at
  // offsets 6 and 7, so at least 8 extra bytes are needed.
  if (tag == kTagExtensible) {
    if (wave.extra.size() < kSubFormatOffset + 2) return false;
    tag = static_cast<uint16_t>(wave.extra[kSubFormatOffset] |
                                (wave.extra[kSubFormatOffset + 1] << 8));
  }
  if (tag != kTagPcm && tag != kTagFloat) return false;
  out.channels = wave.nChannels;
  out.samplesPerSec = wave.nSamplesPerSec;
  out.avgBytesPerSec = wave.nAvgBytesPerSec;
  out.blockAlign = wave.nBlockAlign;
  out.bitsPerSample = wave.wBitsPerSample;
  out.isFloat = tag == kTagFloat;
  return PlatformAudio::IsPlayableFormat(out);
}

}  // namespace

RSoundBuffer::RSoundBuffer(PlatformAudioOutput* output) : m_output(output) {}

RSoundBuffer::~RSoundBuffer() { Unload(); }

bool RSoundBuffer::Load(const std::u16string& path) {
  // The old sound goes first, so a failed load leaves the buffer empty and not on the previous
  // file.
  Unload();
  auto reader = std::make_unique<RWaveFile>();
  const uint32_t size = reader->Open(path) == RWaveFile::kOk ? reader->GetSize() : 0;
  if (size == 0 || m_output == nullptr || reader->GetFormat() == nullptr) return false;
  PlatformAudioFormat format;
  if (!ToPlayableFormat(*reader->GetFormat(), format)) return false;
  if (reader->ResetFile() != RWaveFile::kOk) return false;

  std::vector<uint8_t> data;
  // The reservation is capped by the file's size: a header declaring 4 GB in a 10 KB file reserves
  // 10 KB.
  if (RFile::FileExists(path)) data.reserve(std::min<uint64_t>(size, RFile::GetFileSize64(path)));
  while (data.size() < size) {
    const uint32_t want = std::min<uint32_t>(kReadBlock, size - static_cast<uint32_t>(data.size()));
    const size_t at = data.size();
    data.resize(at + want);
    uint32_t read = 0;
    if (reader->Read(data.data() + at, want, &read) != RWaveFile::kOk) return false;
    // Trims the block to what arrived, so a file shorter than declared keeps its real samples and
    // no zero padding.
    data.resize(at + std::min(read, want));
    if (read == 0) break;
  }
  data.shrink_to_fit();
  // Taken before the move below, which hands the samples to the voice and leaves the vector's size
  // unreliable.
  const uint32_t bytes = static_cast<uint32_t>(data.size());
  auto voice = m_output->CreatePcmVoice(format, std::move(data));
  if (voice == nullptr) return false;
  m_voice = std::move(voice);
  m_format = *reader->GetFormat();
  m_dataBytes = bytes;
  m_reader = std::move(reader);
  m_loaded = true;
  return true;
}

bool RSoundBuffer::Unload() {
  if (!m_loaded) return false;
  m_voice.reset();
  if (m_reader != nullptr) m_reader->Close();
  m_reader.reset();
  m_format = RWaveFile::Format();
  m_dataBytes = 0;
  m_loaded = false;
  return true;
}

bool RSoundBuffer::Play(bool loop, bool restart) {
  if (!m_loaded) return false;
  // Without restart, playback goes on from the voice's current cursor.
  if (restart) m_voice->SetCursor(0);
  return m_voice->Play(loop);
}

bool RSoundBuffer::Stop() {
  if (!m_loaded) return false;
  const bool stopped = m_voice->Stop();
  m_voice->SetCursor(0);
  return stopped;
}

bool RSoundBuffer::SetPosition(uint64_t ms) {
  if (!m_loaded || m_format.nAvgBytesPerSec == 0) return false;
  // At 176400 bytes per second, 250 ms gives byte 44100. The 64-bit product matters: 32 bits would
  // overflow after about 24 seconds. Times past the end are clamped to the data size.
  const uint64_t cursor = uint64_t{m_format.nAvgBytesPerSec} * ms / 1000;
  return m_voice->SetCursor(static_cast<uint32_t>(std::min<uint64_t>(cursor, m_dataBytes)));
}

uint64_t RSoundBuffer::GetPosition() {
  if (!m_loaded || m_format.nAvgBytesPerSec == 0) return 0;
  return uint64_t{m_voice->GetCursor()} * 1000 / m_format.nAvgBytesPerSec;
}

uint64_t RSoundBuffer::GetLength() const {
  if (!m_loaded || m_format.nAvgBytesPerSec == 0) return 0;
  return static_cast<uint64_t>(static_cast<double>(m_dataBytes) * 1000.0 /
                               m_format.nAvgBytesPerSec);
}

int32_t RSoundBuffer::VolumeToHundredthsDb(float volume) {
  if (volume <= 0.0f) return -10000;
  if (volume >= 1.0f) return 0;
  // Half volume gives -2000 × log10(2), cut toward zero to -602; HundredthsDbToVolume turns that
  // back into about 0.5, so a round trip is close but not exact. The early returns keep zero out
  // of the division.
  return static_cast<int32_t>(-2000.0 * std::log10(1.0 / volume));
}

float RSoundBuffer::HundredthsDbToVolume(int32_t hundredthsDb) {
  if (hundredthsDb <= -9600) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

bool RSoundBuffer::SetVolume(float volume) {
  // The m_loaded test comes first because m_voice is null while nothing is loaded.
  return m_loaded && m_voice->SetVolume(VolumeToHundredthsDb(volume));
}

float RSoundBuffer::GetVolume() {
  return m_loaded ? HundredthsDbToVolume(m_voice->GetVolume()) : 0.0f;
}

bool RSoundBuffer::IsPlaying() {
  return m_loaded && (m_voice->GetStatus() & PlatformAudioPcmVoice::kPlaying) != 0;
}

bool RSoundBuffer::IsLooping() {
  return m_loaded && (m_voice->GetStatus() & PlatformAudioPcmVoice::kLooping) != 0;
}
