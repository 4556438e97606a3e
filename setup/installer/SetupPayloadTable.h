#pragma once
// The payloads the installer carries (the program, the uninstaller, the two
// icons), read from the block that tools/setuppack packs into the program:
// a 16-byte mark "TarlenPayloads01", the entry count and a reserved word
// (8 bytes each), then per payload 64 bytes (id, offset from the block's
// start and size, 8 bytes each little-endian, then a zero-padded name of 40
// bytes), then the bytes. The block is read-only; any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SetupPayloadTable {
 public:
  // The ids of the payloads.
  static constexpr uint64_t kProgram = 100;
  static constexpr uint64_t kUninstaller = 200;
  static constexpr uint64_t kProgramIcon = 400;
  static constexpr uint64_t kDocumentIcon = 401;

  struct Payload {
    uint64_t id = 0;
    std::string name;
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
  };

  // The block linked into this program.
  static const SetupPayloadTable& Linked();
  // A block at `block`, of at most `available` bytes (as read from a file);
  // entries that do not fit are left out, a block without the mark is empty.
  static SetupPayloadTable Read(const uint8_t* block, size_t available);

  const std::vector<Payload>& Payloads() const { return m_payloads; }
  // Null when the block has no payload with this id.
  const Payload* Find(uint64_t id) const;

 private:
  std::vector<Payload> m_payloads;
};
