/*
 * Parses a packed block into a list of payloads whose bytes point into the block, so the block
 * must outlive the table. Names are copied. Find searches the list in block order and returns the
 * first match.
 */
#include "setup/installer/SetupPayloadTable.h"

#include <cstring>
#include <limits>

// Defined by the assembly that tools/setuppack writes for each program;
// absent (null) where the library is linked without one, as in tests.
extern "C" __attribute__((weak)) const uint8_t tarlen_setup_payloads[];

namespace {
constexpr char kMark[] = "TarlenPayloads01";
constexpr size_t kHeaderSize = 32;
constexpr size_t kEntrySize = 64;
constexpr size_t kNameSize = 40;

uint64_t ReadWord(const uint8_t* at) {
  uint64_t value = 0;
  // Starts at the highest byte: 0x10, 0x27 and six zeros give 0x2710, which is 10000.
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}
}  // namespace

const SetupPayloadTable& SetupPayloadTable::Linked() {
  static const SetupPayloadTable table =
      tarlen_setup_payloads ? Read(tarlen_setup_payloads, std::numeric_limits<size_t>::max())
                            : SetupPayloadTable();
  return table;
}

SetupPayloadTable SetupPayloadTable::Read(const uint8_t* block, size_t available) {
  SetupPayloadTable table;
  if (available < kHeaderSize || std::memcmp(block, kMark, 16) != 0) return table;
  const uint64_t count = ReadWord(block + 16);
  for (uint64_t i = 0; i < count; ++i) {
    // Counts the entries that fit: 160 available bytes hold (160 - 32) / 64 = 2, so the loop stops
    // at i = 2.
    if ((available - kHeaderSize) / kEntrySize <= i) break;
    const uint8_t* entry = block + kHeaderSize + i * kEntrySize;
    Payload payload;
    payload.id = ReadWord(entry);
    const uint64_t offset = ReadWord(entry + 8);
    payload.size = ReadWord(entry + 16);
    // Subtracting avoids the sum offset + size, which could wrap around.
    if (offset > available || payload.size > available - offset) continue;
    const char* name = reinterpret_cast<const char*>(entry + 24);
    // A name that fills all 40 bytes has no terminating zero.
    payload.name.assign(name, strnlen(name, kNameSize));
    payload.bytes = block + offset;
    table.m_payloads.push_back(payload);
  }
  return table;
}

const SetupPayloadTable::Payload* SetupPayloadTable::Find(uint64_t id) const {
  for (const Payload& payload : m_payloads) {
    if (payload.id == id) return &payload;
  }
  return nullptr;
}
