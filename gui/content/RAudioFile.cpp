/*
 * Routes playback calls to one of two back ends: a file voice opened from the output, or the
 * RSoundBuffer member. Load picks the back end by extension, and the other calls test MediaLoaded
 * before BufferLoaded, which is false while media is loaded, so one back end answers at a time.
 * m_playRequested holds what the caller asked for and m_running what the voice answered; for
 * media, IsPlaying needs both.
 */
#include "gui/content/RAudioFile.h"

#include <algorithm>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

RAudioFile::RAudioFile(PlatformAudioOutput* output) : m_output(output), m_buffer(output) {}

RAudioFile::~RAudioFile() { Unload(); }

bool RAudioFile::Load(const std::u16string& path) {
  // The old sound is dropped before the extension is examined, so a failed load leaves nothing
  // loaded.
  m_playRequested = false;
  if (m_mediaLoaded) ReleaseMedia();
  m_buffer.Unload();
  std::u16string extension = RFile::GetExtension(path);
  // Character by character: file names are case-sensitive here, extensions
  // are not.
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  if (extension == u"mp3") return LoadMedia(path);
  if (extension == u"wav") return m_buffer.Load(path);
  return false;
}

bool RAudioFile::LoadMedia(const std::u16string& path) {
  ReleaseMedia();
  if (m_output == nullptr) return false;
  m_media = m_output->OpenFileVoice(RStringUtils::ToUTF8(path));
  if (m_media == nullptr) return false;
  m_mediaLoaded = true;
  // The length is read once here; GetLength and the clamp in SetPosition use this copy.
  m_durationMs = m_media->GetLengthMs();
  return true;
}

bool RAudioFile::Play(bool loop, bool restart) {
  m_playRequested = true;
  if (MediaLoaded()) {
    // Without restart the voice runs on from the position it kept when stopped.
    if (restart) m_media->SetPositionMs(0);
    m_running = m_media->Run();
    return m_running;
  }
  if (BufferLoaded()) return m_buffer.Play(loop, restart);
  return false;
}

bool RAudioFile::Stop() {
  m_playRequested = false;
  if (MediaLoaded()) {
    m_running = false;
    return m_media->Stop();
  }
  if (BufferLoaded()) return m_buffer.Stop();
  return false;
}

bool RAudioFile::SetPosition(uint64_t ms) {
  if (MediaLoaded()) {
    // A request past the end lands on the end: 70000 in a 60000 ms file becomes 60000.
    m_media->SetPositionMs(std::min(ms, m_durationMs));
    return true;
  }
  if (BufferLoaded()) return m_buffer.SetPosition(ms);
  return false;
}

uint64_t RAudioFile::GetPosition() {
  if (MediaLoaded()) return m_media->GetPositionMs();
  if (BufferLoaded()) return m_buffer.GetPosition();
  return 0;
}

uint64_t RAudioFile::GetLength() {
  if (MediaLoaded()) return m_durationMs;
  if (BufferLoaded()) return m_buffer.GetLength();
  return 0;
}

int32_t RAudioFile::MediaVolumeToHundredthsDb(float volume) {
  // 0.5 gives 5000 - 10000 = -5000 and 1.0 gives 0; 1.5 would give 5000 and is clamped to 0.
  return std::clamp(static_cast<int32_t>(volume * 10000.0f - 10000.0f), -10000, 0);
}

float RAudioFile::MediaHundredthsDbToVolume(int32_t hundredthsDb) {
  return static_cast<float>(hundredthsDb + 10000) / 10000.0f;
}

float RAudioFile::GetVolume() {
  if (MediaLoaded()) return MediaHundredthsDbToVolume(m_media->GetVolume());
  if (BufferLoaded()) return m_buffer.GetVolume();
  return 0.0f;
}

bool RAudioFile::SetVolume(float volume) {
  if (MediaLoaded()) return m_media->SetVolume(MediaVolumeToHundredthsDb(volume));
  if (BufferLoaded()) return m_buffer.SetVolume(volume);
  return false;
}

bool RAudioFile::IsPlaying() {
  if (!m_playRequested) return false;
  // m_running stays true when the voice reaches its end by itself, so completion has to be asked
  // of the voice.
  if (MediaLoaded()) return m_running && !m_media->IsComplete();
  if (BufferLoaded()) return m_buffer.IsPlaying();
  return false;
}

bool RAudioFile::IsLooping() {
  if (MediaLoaded()) return false;
  if (BufferLoaded()) return m_buffer.IsLooping();
  return false;
}

bool RAudioFile::Unload() {
  m_playRequested = false;
  if (MediaLoaded()) return ReleaseMedia();
  return m_buffer.Unload();
}

bool RAudioFile::ReleaseMedia() {
  if (m_media != nullptr) m_media->Stop();
  m_media.reset();
  m_mediaLoaded = false;
  m_running = false;
  m_durationMs = 0;
  return true;
}
