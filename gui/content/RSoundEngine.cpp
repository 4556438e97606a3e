#include "gui/content/RSoundEngine.h"

// No audio output exists yet, so there is nothing to prepare or stop.
void ExtractSoundAsset(GLFWwindow* /*window*/, const std::u16string& /*folder*/) {}

void ShutdownSoundEngine() {}

// No sound plays and no audio player exists yet.
void StopAllSounds() {}

void ReloadAllAudioPlayers() {}
