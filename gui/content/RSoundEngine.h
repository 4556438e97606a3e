#pragma once
// The sound engine's start-up and shut-down steps as the application calls
// them. Kept tiny until the audio widgets arrive: both do nothing yet.
// Main thread.
#include <string>

struct GLFWwindow;

// Prepares the sound assets: called with the window and an empty folder,
// then with the data folder's "SoundAssets".
void ExtractSoundAsset(GLFWwindow* window, const std::u16string& folder);
// Stops every live sound and shuts the audio output down once it was
// initialised.
void ShutdownSoundEngine();
// Every playing sound stops (a map is closed or asked about).
void StopAllSounds();
// Every audio player reads its file again (a map is saved under a path).
void ReloadAllAudioPlayers();
