#pragma once
// Maps for the details tests: archives with chosen "Header.xml" and
// "Preview.jpg" entries, legacy headers byte by byte, a map saved by the
// document's own save job, and tasks that read them into a work folder.
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "library/RMapDetails.h"
#include "support/ArchiveFixtures.h"
#include "support/TestEnv.h"

namespace MapDetailsTest {

inline std::u16string U(const std::string& text) { return RStringUtils::ToUTF16(text); }
inline std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// Local time is UTC for these tests, so time texts are fixed.
inline void UseUtc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

// A map archive holding a header with these attributes (raw XML text) and,
// when picture is set, a "Preview.jpg".
inline void WriteMapArchive(const std::string& path, const std::string& header, bool picture) {
  std::vector<ArchiveFixtures::RawEntry> entries;
  entries.emplace_back("Header.xml", header);
  entries.emplace_back("Content.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Content/>\r\n");
  if (picture) entries.emplace_back("Preview.jpg", std::string("\xFF\xD8\xFF\xE0 not a real jpeg", 20));
  ArchiveFixtures::WriteRawArchive(path, entries);
}

inline std::string Header(const std::string& attributes) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<VevoMap " + attributes + "/>\r\n";
}

// The legacy header: node count, times, the unused field, sides; then
// `pixelBytes` bytes.
inline std::string Legacy(uint32_t nodes, uint64_t created, uint64_t modified, uint32_t width,
                          uint32_t height, size_t pixelBytes) {
  std::string out;
  ArchiveFixtures::PutLe(out, nodes, 4);
  ArchiveFixtures::PutLe(out, created, 8);
  ArchiveFixtures::PutLe(out, modified, 8);
  ArchiveFixtures::PutLe(out, 7, 4);
  ArchiveFixtures::PutLe(out, width, 4);
  ArchiveFixtures::PutLe(out, height, 4);
  out.append(pixelBytes, '\x5A');
  return out;
}

inline RMapDetailsTask Task(const std::string& mapPath, const std::string& workFolder) {
  RMapDetailsTask task;
  task.mapPath = U(mapPath);
  task.fileToRead = task.mapPath;
  task.workFolder = U(workFolder);
  const size_t slash = mapPath.rfind('/');
  const size_t dot = mapPath.rfind('.');
  const std::string name = mapPath.substr(slash + 1);
  task.title = U(dot != std::string::npos && dot > slash ? mapPath.substr(slash + 1, dot - slash - 1)
                                                          : name);
  task.extension = U(dot != std::string::npos && dot > slash ? mapPath.substr(dot + 1) : "");
  task.extension = RStringUtils::ToLower(task.extension);
  return task;
}

}  // namespace MapDetailsTest
