#pragma once
// The process-wide sound engine: sounds known by name (a file path), shared
// by every audio player of the same file through a reference count. Two
// tables: the reference table keyed by the name exactly as the caller gives
// it, the sound table keyed by the normalised name (NormalizeSoundName).
// ".mp3" files play through the back end's decoder as they play
// (RAudioFile's media part); ".wav" files are read whole into memory
// (RSoundBuffer). No other extension loads (compared lower-cased).
//
// Units: positions and lengths in milliseconds, volume 0 (silent) to 1.
// The output is platform/PlatformAudio.h: SDL2 where a device opens, else a
// null back end whose sounds play silently with their position following
// the application clock, so maps keep working audio content without sound.
//
// Threads: the players call from the main thread; CollectMapAudioFiles runs
// on the open job's thread and SaveMapAudioFiles on job threads too, so both
// tables are guarded by one engine lock. Failures are false or 0 answers.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "foundation/RProcessInterface.h"

struct GLFWwindow;

// '/' and '\' accepted; an existing file stays as it is; otherwise the last
// component, placed in the sound folder when one is set, with ".wav" added
// when it has no extension.
std::u16string NormalizeSoundName(const std::u16string& name);

namespace RSound {
// Takes a reference to the sound of the name, loading it on the first one.
// False when the engine is not started or the file does not exist; a file
// that exists but cannot be played still counts as loaded.
bool Load(const std::u16string& name);
}  // namespace RSound

bool ReleaseSoundReference(const std::u16string& name);
bool IsSoundLoaded(const std::u16string& name);
bool PlayLoadedSound(const std::u16string& name, bool loop, bool restart);
bool StopSound(const std::u16string& name);
bool SetSoundPosition(const std::u16string& name, uint64_t ms);
bool SetSoundVolume(const std::u16string& name, float volume);
uint64_t GetSoundPosition(const std::u16string& name);
uint64_t GetSoundLength(const std::u16string& name);
float GetSoundVolume(const std::u16string& name);
bool IsSoundPlaying(const std::u16string& name);
bool IsSoundLooping(const std::u16string& name);
// Every playing sound stops (a map is closed or asked about).
bool StopAllSounds();
bool DestroyAllSounds();
// Empties the reference table; with destroySounds every sound goes first.
void ClearMapAudioState(bool destroySounds);

// Called at start-up with the window and an empty folder (does nothing),
// then with the data folder's "SoundAssets"; opens the output.
bool InitSoundEngine(GLFWwindow* window, const std::u16string& folder);
// Stops every live sound and shuts the output down once it was started.
bool ShutdownSoundEngine();
bool IsSoundEngineStarted();

// Moves a map's extracted "Audio" folder to the target folder (which
// becomes the sound folder) and reports each file on the job.
bool CollectMapAudioFiles(const std::u16string& source, const std::u16string& target,
                          RProcessInterface::Key job);
// Copies every referenced sound file into the target folder (only those in
// `used` when given). A second file of an already written file name gets a
// free "name (N).ext"; `renamed`, when given, receives each such source
// name with the path it was written to, so the caller can point the players
// of that source at the copy.
bool SaveMapAudioFiles(const std::u16string& target, RProcessInterface::Key job,
                       const std::set<std::u16string>* used,
                       std::map<std::u16string, std::u16string>* renamed = nullptr);

// Every audio player reads its file again (a map is saved under a path).
// Defined with the players.
void ReloadAllAudioPlayers();
