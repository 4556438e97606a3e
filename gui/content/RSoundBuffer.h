#pragma once
// RSoundBuffer: one WAV file's sample data held whole in memory and played
// through a PCM voice of the audio output. The wave reader of the loaded
// file stays open until the sound is unloaded.
//
// Units: positions and lengths in milliseconds, computed from the play
// cursor (bytes) and the format's average bytes per second; volume 0..1,
// set as hundredths of a decibel (-10000 at 0, 0 at 1, else
// (int)(-2000 × log10(1 / x))) and read back as 0 at -9600 or below, else
// 10^(v / 2000). Stop rewinds to 0. The file is untrusted: only the sample
// bytes it really holds are read and kept.
//
// Owned by one RAudioFile; used under the engine lock. Every operation
// answers false or 0 while nothing is loaded.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/content/RWaveFile.h"
#include "platform/PlatformAudio.h"

class RSoundBuffer {
 public:
  explicit RSoundBuffer(PlatformAudioOutput* output);
  ~RSoundBuffer();
  RSoundBuffer(const RSoundBuffer&) = delete;
  RSoundBuffer& operator=(const RSoundBuffer&) = delete;

  bool Load(const std::u16string& path);
  bool Unload();
  bool IsLoaded() const { return m_loaded; }

  bool Play(bool loop, bool restart);
  bool Stop();
  bool SetPosition(uint64_t ms);
  uint64_t GetPosition();
  uint64_t GetLength() const;
  bool SetVolume(float volume);
  float GetVolume();
  bool IsPlaying();
  bool IsLooping();

  // The volume mappings (hundredths of a decibel).
  static int32_t VolumeToHundredthsDb(float volume);
  static float HundredthsDbToVolume(int32_t hundredthsDb);

 private:
  PlatformAudioOutput* m_output;
  std::unique_ptr<PlatformAudioPcmVoice> m_voice;
  RWaveFile::Format m_format;
  uint32_t m_dataBytes = 0;
  std::unique_ptr<RWaveFile> m_reader;
  bool m_loaded = false;
};
