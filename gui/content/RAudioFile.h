#pragma once
// RAudioFile: one playable sound, loaded from a ".mp3" file (the media part:
// a file voice that decodes as it plays) or a ".wav" file (the wave part:
// an RSoundBuffer); at most one part is loaded. The extension is compared
// lower-cased; no other extension loads.
//
// The two parts keep their own behaviours: the media part ignores looping,
// keeps its position when stopped and stops counting as playing at its end;
// the wave part loops and rewinds to 0 when stopped. IsPlaying is false
// unless Play was asked since the last Stop, Unload or Load.
//
// Volumes: the media part sets (int)(x × 10000 - 10000) hundredths of a
// decibel (clamped to -10000..0) and reads (v + 10000) / 10000; the wave
// part maps as RSoundBuffer says. Positions and lengths in milliseconds.
//
// Owned by the engine's sound table, used under the engine lock. With
// neither part loaded every query answers 0, 0.0 or false.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/content/RSoundBuffer.h"
#include "platform/PlatformAudio.h"

class RAudioFile {
 public:
  explicit RAudioFile(PlatformAudioOutput* output);
  ~RAudioFile();
  RAudioFile(const RAudioFile&) = delete;
  RAudioFile& operator=(const RAudioFile&) = delete;

  bool Load(const std::u16string& path);
  bool LoadMedia(const std::u16string& path);
  bool Play(bool loop, bool restart);
  bool Stop();
  bool SetPosition(uint64_t ms);
  uint64_t GetPosition();
  uint64_t GetLength();
  float GetVolume();
  bool SetVolume(float volume);
  bool IsPlaying();
  bool IsLooping();
  bool Unload();
  bool ReleaseMedia();

  static int32_t MediaVolumeToHundredthsDb(float volume);
  static float MediaHundredthsDbToVolume(int32_t hundredthsDb);

 private:
  bool MediaLoaded() const { return m_mediaLoaded; }
  bool BufferLoaded() const { return !m_mediaLoaded && m_buffer.IsLoaded(); }

  PlatformAudioOutput* m_output;
  std::unique_ptr<PlatformAudioFileVoice> m_media;
  bool m_mediaLoaded = false;
  bool m_running = false;
  uint64_t m_durationMs = 0;
  RSoundBuffer m_buffer;
  bool m_playRequested = false;
};
