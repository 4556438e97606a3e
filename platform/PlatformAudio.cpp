#include "platform/PlatformAudio.h"

#include <atomic>
#include <cmath>

namespace PlatformAudio {
namespace {
std::atomic<Backend> g_backend{Backend::kSystem};
}  // namespace

void ChooseBackend(Backend backend) { g_backend = backend; }

std::unique_ptr<PlatformAudioOutput> OpenAudioOutput(Clock clock) {
  if (g_backend == Backend::kSystem) {
    if (auto output = OpenSdlOutput()) return output;
  }
  return OpenNullOutput(clock);
}

float GainOf(int32_t hundredthsDb) {
  if (hundredthsDb < -10000) hundredthsDb = -10000;
  if (hundredthsDb > 0) hundredthsDb = 0;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

bool IsPlayableFormat(const PlatformAudioFormat& format) {
  if (format.channels == 0 || format.samplesPerSec == 0 || format.avgBytesPerSec == 0 ||
      format.blockAlign == 0) {
    return false;
  }
  const bool sizeKnown = format.isFloat
                             ? format.bitsPerSample == 32
                             : (format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                                format.bitsPerSample == 24 || format.bitsPerSample == 32);
  return sizeKnown &&
         uint32_t{format.blockAlign} >= uint32_t{format.channels} * (format.bitsPerSample / 8u);
}
}  // namespace PlatformAudio
