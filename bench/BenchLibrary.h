// Generated map libraries for the local map list's benchmark, its tests and
// scripts/local-library.sh: a Maps folder filled with maps that the
// document's own save job wrote (BenchMaps.h), copies of them under
// distinct names and modification times, a subfolder, and, on request, the
// hostile entries a user's folder may hold (damaged archives, foreign bytes,
// unreadable entries, names that do not survive a round trip through UTF-16).
// The same options and seed give the same names, bytes and times.
//
// Generate runs on one thread and uses the data folder of the process for
// the save job's cache folders; RemoveSaveLeftovers clears them afterwards,
// so that a program started on that data folder does not reopen a map from
// its cache. Failures are a false result with a text; nothing is thrown.
// Header-only: each benchmark is its own executable.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchMaps.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RunSevenZip.h"
#include "gui/core/RGUIPanel.h"
#include "render/RBitmap.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

namespace BenchLibrary {

// What a list should make of an entry.
enum class Expect {
  kMap,               // a row with its four entries and its preview
  kMapWithoutPreview,  // entries, no preview (the warning picture)
  kFailed,            // the failure row: no entries
  kFolder,            // a folder row
  kLeftOut,           // no row: the name cannot be addressed
};

inline const char* ExpectName(Expect expect) {
  switch (expect) {
    case Expect::kMap: return "map";
    case Expect::kMapWithoutPreview: return "map-without-preview";
    case Expect::kFailed: return "failed";
    case Expect::kFolder: return "folder";
    case Expect::kLeftOut: return "left-out";
  }
  return "?";
}

struct Entry {
  std::string path;  // relative to the Maps folder, raw bytes, "/" separated
  Expect expect = Expect::kMap;
  std::string what;  // the property the entry was made for
  int nodes = 0;     // node count in the header, 0 when none
  bool unreadable = false;  // mode 000
};

struct Options {
  std::string maps;    // the folder to fill; made when missing, must be empty
  int count = 24;      // maps in the Maps folder itself (saved ones and copies)
  int distinct = 6;    // of those, saved by the save job (sizes and dates differ)
  bool hostile = true;  // the hostile entries and the subfolder
  uint32_t seed = 1;
};

// Times of the generated maps: before 2024-01-01, a week apart or more.
constexpr int64_t kBaseTime = 1704067200;
constexpr int kNodeCounts[] = {3, 12, 40, 120, 400, 1000};
constexpr char kSubfolder[] = "Projects";
constexpr char kNestedFolder[] = "Projects/Older";

namespace detail {

inline std::atomic<int64_t>& ClockValue() {
  static std::atomic<int64_t> value{0};
  return value;
}
inline int64_t FixedNow() { return ClockValue().load(); }

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0;
}

inline bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

inline bool SetTimes(const std::string& path, int64_t seconds) {
  timespec times[2];
  times[0].tv_sec = seconds;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// A picture like a map's thumbnail: a light background, a centre box and
// boxes around it joined by lines; written as the cache folder's
// "Preview.jpg", which the save job stores in the archive.
inline bool WritePreview(const std::u16string& file, std::mt19937& random,
                         const RColorRGBA& background) {
  const int width = 256;
  const int height = 160;
  auto* pixels = static_cast<uint8_t*>(malloc(static_cast<size_t>(width) * height * 4));
  if (!pixels) return false;
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) put(x, y, background.r, background.g, background.b);
  auto box = [&](int cx, int cy, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = cy - h / 2; y < cy + h / 2; ++y)
      for (int x = cx - w / 2; x < cx + w / 2; ++x) put(x, y, r, g, b);
  };
  auto line = [&](int x0, int y0, int x1, int y1) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const int x = x0 + (x1 - x0) * i / std::max(steps, 1);
      const int y = y0 + (y1 - y0) * i / std::max(steps, 1);
      put(x, y, 90, 90, 90);
      put(x, y + 1, 90, 90, 90);
    }
  };
  const int children = 3 + static_cast<int>(random() % 5);
  std::vector<std::pair<int, int>> places;
  for (int i = 0; i < children; ++i) {
    const double angle = 6.2831853 * i / children + (random() % 100) / 200.0;
    places.push_back({width / 2 + static_cast<int>(std::cos(angle) * 90),
                      height / 2 + static_cast<int>(std::sin(angle) * 55)});
  }
  for (const auto& [x, y] : places) line(width / 2, height / 2, x, y);
  box(width / 2, height / 2, 64, 26, 40, 110, 200);
  for (const auto& [x, y] : places) {
    const uint8_t hue = static_cast<uint8_t>(random() % 3);
    box(x, y, 40, 16, hue == 0 ? 230 : 90, hue == 1 ? 180 : 110, hue == 2 ? 220 : 80);
  }
  RImg::RBitmap bitmap;
  if (!bitmap.SetData(pixels, width, height, 3, u"LibraryPreview", false)) {
    free(pixels);
    return false;
  }
  return bitmap.SaveJPG(file, 90, 0, 0, nullptr);
}

// One map built with BenchMaps::Build and written by the save job, its
// header's times and background chosen; preview adds a "Preview.jpg".
inline bool SaveMap(const std::string& path, int nodes, uint32_t seed, int64_t created,
                    int64_t modified, bool preview, const RColorRGBA& background,
                    std::string& error) {
  const std::u16string target = RStringUtils::ToUTF16(path);
  std::mt19937 random(seed);
  const std::u16string cache = GetDocumentCacheFolder(target, true, nullptr);
  const std::u16string picture = cache + u"/Preview.jpg";
  if (RFile::FileExists(picture)) RFile::DeleteFile(picture);
  if (preview && !WritePreview(picture, random, background)) {
    error = "the preview of " + path + " was not written";
    return false;
  }
  bool saved = false;
  {
    BenchMaps::Map map;
    BenchMaps::Build(map, nodes, true, seed);
    if (RGUIPanel* canvas = map.editor->GetCanvas()) canvas->SetBackgroundColor(background);
    // The header's modification time is the clock's at the save.
    ClockValue().store(modified);
    RTime::SetNowFunction(&FixedNow);
    BenchMaps::KeepJobs();
    map.editor->SetModified(true);
    saved = map.editor->StartSave(target, false, created, modified) &&
            BenchMaps::RunStartedJob() == RProcessInterface::kFinished;
    RTime::SetNowFunction(nullptr);
    map.editor->ClearDocument(false);
    BenchMaps::DrainDeletions();
  }
  BenchMaps::DrainDeletions();
  if (!saved) error = "the save job did not write " + path;
  return saved;
}

inline std::string MapName(std::mt19937& random, int index) {
  static const char* const kWords[] = {"Project", "Plan",     "Review",  "Budget", "Team",
                                       "Goals",   "Launch",   "Research", "Design", "Notes",
                                       "Ideas",   "Overview", "Tasks",   "Kickoff", "Marketing",
                                       "Study",   "Trip",     "Garden",  "Recipes", "Reading"};
  std::string name = kWords[random() % std::size(kWords)];
  name += ' ';
  name += kWords[random() % std::size(kWords)];
  char number[16];
  snprintf(number, sizeof number, " %04d", index);
  return name + number;
}

// A 7z archive of the given files (name -> bytes), made in a scratch folder
// with the foundation's writer.
inline bool WriteArchive(const std::string& path, const std::string& scratch,
                         const std::vector<std::pair<std::string, std::string>>& files) {
  std::error_code ec;
  std::filesystem::create_directories(scratch, ec);
  std::vector<std::u16string> paths;
  for (const auto& [name, bytes] : files) {
    if (!WriteFile(scratch + "/" + name, bytes)) return false;
    paths.push_back(RStringUtils::ToUTF16(scratch + "/" + name));
  }
  return ArchiveAddStored(paths, RStringUtils::ToUTF16(path));
}

// 32-byte legacy header, little-endian: node count, creation, modification,
// an unused field, preview width and height; no pixels.
inline std::string LegacyHeader(uint32_t nodes, int64_t created, int64_t modified,
                                uint32_t width, uint32_t height) {
  std::string bytes;
  auto put = [&bytes](uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(nodes, 4);
  put(static_cast<uint64_t>(created), 8);
  put(static_cast<uint64_t>(modified), 8);
  put(0, 4);
  put(width, 4);
  put(height, 4);
  return bytes;
}

}  // namespace detail

// Fills options.maps; entries lists what was made (good maps first).
inline bool Generate(const Options& options, std::vector<Entry>& entries, std::string& error) {
  namespace fs = std::filesystem;
  using namespace detail;
  entries.clear();
  if (options.maps.empty() || options.count < 0 || options.distinct < 1) {
    error = "no Maps folder, or a count below zero";
    return false;
  }
  std::error_code ec;
  fs::create_directories(options.maps, ec);
  if (!fs::is_directory(options.maps) || !fs::is_empty(options.maps, ec)) {
    error = options.maps + " is not an empty folder";
    return false;
  }
  BenchMaps::SetUpOnce();
  std::mt19937 random(options.seed);
  const std::string root = options.maps;
  std::string scratch = (fs::temp_directory_path() / "tarlen-library-XXXXXX").string();
  if (!mkdtemp(scratch.data())) {
    error = "no scratch folder";
    return false;
  }
  struct RemoveScratch {
    std::string path;
    ~RemoveScratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeScratch{scratch};

  // The maps the save job writes: sizes and dates differ.
  struct Saved {
    std::string bytes;
    int nodes;
  };
  std::vector<Saved> saved;
  int64_t fileTime = kBaseTime;
  const int distinct = std::min(options.distinct, std::max(options.count, 1));
  for (int i = 0; i < distinct; ++i) {
    const int nodes = kNodeCounts[i % std::size(kNodeCounts)];
    const int64_t created = kBaseTime - (i + 1) * 7 * 86400 - static_cast<int64_t>(random() % 86400);
    const int64_t modified = created + static_cast<int64_t>(random() % (6 * 86400));
    const RColorRGBA background(static_cast<uint8_t>(200 + random() % 56),
                                static_cast<uint8_t>(200 + random() % 56),
                                static_cast<uint8_t>(200 + random() % 56), 255);
    const std::string name = MapName(random, i + 1) + ".nodl";
    if (!SaveMap(root + "/" + name, nodes, options.seed * 1000 + i, created, modified, true,
                 background, error)) {
      return false;
    }
    Saved one;
    if (!ReadFile(root + "/" + name, one.bytes)) {
      error = "cannot read back " + name;
      return false;
    }
    one.nodes = nodes;
    saved.push_back(one);
    entries.push_back({name, Expect::kMap, "saved, " + std::to_string(nodes) + " nodes", nodes});
  }
  // Copies under distinct names.
  for (int i = distinct; i < options.count; ++i) {
    const Saved& from = saved[i % saved.size()];
    const std::string name = MapName(random, i + 1) + ".nodl";
    if (!WriteFile(root + "/" + name, from.bytes)) {
      error = "cannot write " + name;
      return false;
    }
    entries.push_back({name, Expect::kMap, "copy", from.nodes});
  }

  auto copy = [&](const std::string& name, const std::string& what, int from) {
    entries.push_back({name, Expect::kMap, what, saved[from % saved.size()].nodes});
    return WriteFile(root + "/" + name, saved[from % saved.size()].bytes);
  };
  if (options.hostile) {
    // The subfolder, with a folder of its own.
    fs::create_directories(root + "/" + kNestedFolder, ec);
    entries.push_back({kSubfolder, Expect::kFolder, "subfolder"});
    entries.push_back({kNestedFolder, Expect::kFolder, "folder in the subfolder"});
    bool written = true;
    for (int i = 0; i < 3; ++i)
      written &= copy(std::string(kSubfolder) + "/" + MapName(random, 100 + i) + ".nodl",
                      "map in the subfolder", i + 1);
    written &= copy(std::string(kNestedFolder) + "/" + MapName(random, 200) + ".nodl",
                    "map two folders down", 0);

    // A map without "Preview.jpg", saved by the save job.
    const RColorRGBA plain(235, 240, 250, 255);
    if (!SaveMap(root + "/No preview.nodl", 7, options.seed * 1000 + 999,
                 kBaseTime - 400 * 86400, kBaseTime - 300 * 86400, false, plain, error)) {
      return false;
    }
    entries.push_back({"No preview.nodl", Expect::kMapWithoutPreview, "saved without a preview", 7});

    // Names: accents, CJK, blanks, quotes, shell characters.
    written &= copy("Café déjà vu.nodl", "accented name", 1);
    written &= copy("会议计划 项目.nodl", "CJK name", 2);
    written &= copy("  Blanks   between and after  .nodl", "blanks", 3);
    written &= copy("Quote's \"double\" `back`.nodl", "quotes", 4);
    written &= copy("#%&;$(x).nodl", "shell characters", 5);

    // Names that do not survive UTF-16: a backslash, invalid UTF-8.
    written &= WriteFile(root + "/Back\\slash.nodl", saved[0].bytes);
    entries.push_back({"Back\\slash.nodl", Expect::kLeftOut, "backslash in the name"});
    const std::string invalid = std::string("Bad \xFF\xFE name") + ".nodl";
    written &= WriteFile(root + "/" + invalid, saved[0].bytes);
    entries.push_back({invalid, Expect::kLeftOut, "invalid UTF-8 name"});

    // Damaged content.
    const std::string& whole = saved[saved.size() > 1 ? 1 : 0].bytes;
    written &= WriteFile(root + "/Cut in half.nodl", whole.substr(0, whole.size() / 2));
    entries.push_back({"Cut in half.nodl", Expect::kFailed, "archive cut in half"});
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    // The first bytes are no 7z signature and the preview side is above
    // any legacy limit, so no reader can take it for a map.
    noise[0] = 'R';
    noise[27] = static_cast<char>(0x7F);
    written &= WriteFile(root + "/Random bytes.nodl", noise);
    entries.push_back({"Random bytes.nodl", Expect::kFailed, "random bytes"});
    written &= WriteFile(root + "/.nodl", "Just twenty bytes.\r\n");
    entries.push_back({".nodl", Expect::kFailed, "20-byte text named .nodl"});
    const std::string header = "This header is <not XML";
    if (!WriteArchive(root + "/Header not XML.nodl", scratch + "/archive",
                      {{"Header.xml", header}, {"Content.xml", "<Content/>"}})) {
      error = "the archive with a non-XML header was not written";
      return false;
    }
    entries.push_back({"Header not XML.nodl", Expect::kFailed, "Header.xml is not XML"});

    // A folder with the map extension, holding a map.
    fs::create_directories(root + "/X.nodl", ec);
    entries.push_back({"X.nodl", Expect::kFolder, "folder named like a map"});
    written &= copy("X.nodl/Inside.nodl", "map in X.nodl", 2);

    // A legacy map: the fixed header, no preview pixels.
    written &= WriteFile(root + "/Legacy header.nodl",
                         LegacyHeader(42, kBaseTime - 900 * 86400, kBaseTime - 800 * 86400, 0, 0));
    entries.push_back({"Legacy header.nodl", Expect::kMapWithoutPreview, "legacy map header", 42});

    // Unreadable entries (mode 000); their content is written first.
    written &= WriteFile(root + "/Locked.nodl", saved[0].bytes);
    entries.push_back({"Locked.nodl", Expect::kFailed, "map of mode 000", saved[0].nodes, true});
    fs::create_directories(root + "/Locked folder", ec);
    written &= WriteFile(root + "/Locked folder/Hidden.nodl", saved[0].bytes);
    entries.push_back({"Locked folder", Expect::kFolder, "folder of mode 000", 0, true});
    if (!written) {
      error = "a hostile entry was not written";
      return false;
    }
  }

  // Distinct modification times, newest first in the order made; folders
  // after their content. Mode 000 comes last: the times need the entries.
  for (const Entry& entry : entries) {
    fileTime -= 3600 + static_cast<int64_t>(random() % 3600);
    if (!SetTimes(root + "/" + entry.path, fileTime)) {
      error = "cannot set the time of " + entry.path;
      return false;
    }
  }
  for (const Entry& entry : entries) {
    if (entry.unreadable && chmod((root + "/" + entry.path).c_str(), 0) != 0) {
      error = "cannot make " + entry.path + " unreadable";
      return false;
    }
  }
  return true;
}

// The save job's cache folders and backups of the generated maps, gone.
inline void RemoveSaveLeftovers() {
  std::error_code ec;
  const std::string data = RStringUtils::ToUTF8(RFile::GetAppDataFolder());
  std::filesystem::remove_all(data + "/.TEMP", ec);
  std::filesystem::remove_all(RStringUtils::ToUTF8(RFile::GetArchiveFolder()), ec);
}

// One line per entry: expectation, node count, mode-000 mark, what it is,
// then the path with every byte outside printable ASCII, "%" and "\" as %XX.
inline std::string ManifestText(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& entry : entries) {
    std::string path;
    for (unsigned char c : entry.path) {
      if (c < 0x20 || c >= 0x7F || c == '%' || c == '\\' || c == '\t') {
        char code[4];
        snprintf(code, sizeof code, "%%%02X", c);
        path += code;
      } else {
        path += static_cast<char>(c);
      }
    }
    text += std::string(ExpectName(entry.expect)) + "\t" + std::to_string(entry.nodes) + "\t" +
            (entry.unreadable ? "000" : "-") + "\t" + entry.what + "\t" + path + "\n";
  }
  return text;
}

}  // namespace BenchLibrary
