#pragma once
// What the audio player's tests share: WAV files of a given length, the
// sound engine started on its silent back end (positions follow the
// application clock), and the volume controls that plays made dropped.
#include <string>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIVolumeControl.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RLiveTable.h"
#include "platform/PlatformAudio.h"
#include "support/TestEnv.h"
#include "tests/gui/content/WaveFixtures.h"

namespace AudioTestSupport {

// A mono 8-bit WAV of 8000 bytes a second, ms long.
inline std::string WavOf(uint32_t ms) {
  WaveFixtures::Fmt f;
  f.channels = 1;
  f.rate = 8000;
  f.byteRate = 8000;
  f.blockAlign = 1;
  f.bits = 8;
  return WaveFixtures::Riff({WaveFixtures::PcmFmt(f), {"data", WaveFixtures::Samples(ms * 8, 3)}});
}

// Writes the file into the folder; its full path.
inline std::u16string WriteWav(const std::string& folder, const std::string& name, uint32_t ms) {
  const std::string path = folder + "/" + name;
  if (!TestEnv::WriteBytes(path, WavOf(ms))) return {};
  return RStringUtils::ToUTF16(path);
}

inline bool StartSilentEngine() {
  PlatformAudio::ChooseBackend(PlatformAudio::Backend::kNull);
  return InitSoundEngine(nullptr, RStringUtils::ToUTF16(TestEnv::MakeTempDir("soundassets")));
}

inline void StopEngine() {
  ShutdownSoundEngine();
  PlatformAudio::ChooseBackend(PlatformAudio::Backend::kSystem);
}

// Every volume control without a parent (the top layer's, or one that was
// detached and never drawn to its end) is deleted.
inline void DropVolumeControls() {
  std::vector<RGUIControl*> found;
  {
    RMutexLock lock(GetAppLock());
    RLiveTable::Get().ForEach([&found](const RLiveTable::Slot& slot) {
      if (slot.Has(RLiveTable::kControl) && !slot.Has(RLiveTable::kPending)) {
        found.push_back(static_cast<RGUIControl*>(const_cast<void*>(slot.Key())));
      }
    });
  }
  for (RGUIControl* c : found) {
    if (IsControlAlive(c, RGUIVolumeControl::kType) && c->GetParent() == nullptr) {
      RemoveFromTopLayer(c);
      c->DeleteLater();
    }
  }
  for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
}

}  // namespace AudioTestSupport
