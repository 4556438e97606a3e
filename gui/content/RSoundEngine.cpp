#include "gui/content/RSoundEngine.h"

// Stand-in until the engine arrives: nothing loads or plays.
std::u16string NormalizeSoundName(const std::u16string& name) { return name; }
bool RSound::Load(const std::u16string&) { return false; }
bool ReleaseSoundReference(const std::u16string&) { return false; }
bool IsSoundLoaded(const std::u16string&) { return false; }
bool PlayLoadedSound(const std::u16string&, bool, bool) { return false; }
bool StopSound(const std::u16string&) { return false; }
bool SetSoundPosition(const std::u16string&, uint64_t) { return false; }
bool SetSoundVolume(const std::u16string&, float) { return false; }
uint64_t GetSoundPosition(const std::u16string&) { return 0; }
uint64_t GetSoundLength(const std::u16string&) { return 0; }
float GetSoundVolume(const std::u16string&) { return 0; }
bool IsSoundPlaying(const std::u16string&) { return false; }
bool IsSoundLooping(const std::u16string&) { return false; }
bool StopAllSounds() { return false; }
bool DestroyAllSounds() { return true; }
void ClearMapAudioState(bool) {}
bool InitSoundEngine(GLFWwindow*, const std::u16string&) { return false; }
bool ShutdownSoundEngine() { return false; }
bool IsSoundEngineStarted() { return false; }
bool CollectMapAudioFiles(const std::u16string&, const std::u16string&, RProcessInterface::Key) {
  return false;
}
bool SaveMapAudioFiles(const std::u16string&, RProcessInterface::Key, const std::set<std::u16string>*,
                       std::map<std::u16string, std::u16string>*) {
  return false;
}
