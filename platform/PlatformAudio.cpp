#include "platform/PlatformAudio.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PlatformAudio {
namespace {
std::atomic<Backend> g_backend{Backend::kSystem};

// The system's device opened when the first voice asks for it: opening it
// loads the sound server's libraries and may wait for a server that is not
// there (a tenth of a second and more at every start-up), while most
// sessions never play a sound. Where no device opens, the null back end
// takes over, as it would have at start.
class FirstUseOutput : public PlatformAudioOutput {
 public:
  explicit FirstUseOutput(Clock clock) : m_clock(clock) {}

  std::unique_ptr<PlatformAudioPcmVoice> CreatePcmVoice(const PlatformAudioFormat& format,
                                                        std::vector<uint8_t> data) override {
    return Output().CreatePcmVoice(format, std::move(data));
  }
  std::unique_ptr<PlatformAudioFileVoice> OpenFileVoice(const std::string& path) override {
    return Output().OpenFileVoice(path);
  }
  // Asked before any voice, it opens the device to answer.
  bool IsNull() const override { return Output().IsNull(); }

 private:
  PlatformAudioOutput& Output() const {
    if (!m_output) m_output = OpenSdlOutput();
    if (!m_output) m_output = OpenNullOutput(m_clock);
    return *m_output;
  }

  Clock m_clock;
  mutable std::unique_ptr<PlatformAudioOutput> m_output;
};
}  // namespace

void ChooseBackend(Backend backend) { g_backend = backend; }

std::unique_ptr<PlatformAudioOutput> OpenAudioOutput(Clock clock) {
  if (g_backend == Backend::kSystem) return std::make_unique<FirstUseOutput>(clock);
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
