#include "gui/content/RWaveFile.h"

// Stand-in until the reader arrives: nothing opens.
struct RWaveFile::State {};
RWaveFile::RWaveFile() = default;
RWaveFile::~RWaveFile() = default;
int32_t RWaveFile::Open(const std::u16string&) { return kFail; }
int32_t RWaveFile::ReadFormat() { return kNotInitialized; }
int32_t RWaveFile::ResetFile() { return kNotInitialized; }
uint32_t RWaveFile::GetSize() const { return 0; }
int32_t RWaveFile::Read(uint8_t*, uint32_t, uint32_t*) { return kNotInitialized; }
void RWaveFile::Close() {}
const RWaveFile::Format* RWaveFile::GetFormat() const { return nullptr; }
