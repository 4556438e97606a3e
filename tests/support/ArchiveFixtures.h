#pragma once
// Archives made for the tests: exactly the entries asked for (hostile
// names, links and types included) through libarchive, or a 7z file made
// byte by byte whose header may lie about its sizes. Also the path of an
// installed 7-Zip program, "" when there is none.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ArchiveFixtures {

struct RawEntry {
  RawEntry(std::string name_, std::string data_, mode_t type_ = 0100000 /* regular */,
           std::string link_ = "")
      : name(std::move(name_)), data(std::move(data_)), type(type_), link(std::move(link_)) {}
  std::string name;
  std::string data;
  mode_t type;
  std::string link;  // a link's target
};

// A stored 7z archive with exactly these entries; a failure is a test
// failure.
void WriteRawArchive(const std::string& path, const std::vector<RawEntry>& entries);

// A file's bytes as runs of a text repeated, written piece by piece: an
// entry of gigabytes is never held whole.
struct Run {
  std::string text;
  uint64_t times = 1;
};
struct RunEntry {
  std::string name;
  std::vector<Run> runs;
};
// A 7z archive of regular files, compressed (deflate), made from runs.
void WriteCompressedArchive(const std::string& path, const std::vector<RunEntry>& entries);

// "/usr/bin/7z", "/usr/bin/7zz" or "/usr/bin/7za", the first installed.
std::string SevenZipProgram();

uint32_t Crc32(const std::string& bytes);
void PutLe(std::string& out, uint64_t value, int bytes);
// 7z's variable-length number, written the slow and obvious way.
std::string Number(uint64_t value);
// The signature header in front of `data` and `header`.
std::string SignatureHeader(const std::string& data, const std::string& header);
// One stored item named `name` whose bytes are `data` but whose header
// declares `declared` bytes.
std::string HandMadeArchive(const std::string& name, const std::string& data, uint64_t declared);

}  // namespace ArchiveFixtures
