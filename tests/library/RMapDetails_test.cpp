// The details reader on maps in a temporary folder: archives saved by the
// program and made entry by entry, damaged and foreign files, the legacy
// header and its limits, the sort keys, and the details kept while a map
// is unchanged.
#include "library/RMapDetails.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "bench/BenchMaps.h"
#include "foundation/RFile.h"
#include "foundation/RTime.h"
#include "foundation/RXMLDocument.h"
#include "library/RMapDetailsCache.h"
#include "MapDetailsTestSupport.h"

namespace fs = std::filesystem;
using namespace MapDetailsTest;

namespace {

// Each test gets a fresh temporary folder and an empty details cache. Work() and Read() derive the
// work folder from the same previews root, so a test can look at the very files the reader
// extracted for a map.
class MapDetailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts are fixed UTC times: a creation time of 0 must read "Jan 01, 1970
    // 12:00AM", and a local time zone would shift it.
    UseUtc();
    // The cache is one instance shared by the tests, so what an earlier test kept would otherwise
    // upset the open counts and GetCount() checked below.
    RMapDetailsCache::GetInstance().Clear();
    dir = TestEnv::MakeTempDir("details");
    previews = dir + "/Previews";
  }
  std::string Work(const std::string& mapPath) {
    return N(RMapDetailsCache::WorkFolderFor(U(previews), U(mapPath)));
  }
  // The builder hands back a raw pointer that the caller owns; wrapping it here frees the result
  // at the end of the caller's scope. Repeated calls for one path go through the cache, which the
  // later tests rely on.
  std::unique_ptr<RMapDetailsResult> Read(const std::string& mapPath) {
    return std::unique_ptr<RMapDetailsResult>(BuildMapDetailsResult(Task(mapPath, Work(mapPath))));
  }
  std::string dir;
  std::string previews;
};

// Texts keep the order of the entries: created, modified, node count, file size. The tests index
// them by that position, so they first assert that there are four.
std::vector<std::string> Texts(const RMapDetailsResult& result) {
  std::vector<std::string> texts;
  for (const RDetailItem& item : result.entries) texts.push_back(N(item.sText));
  return texts;
}

// Sort keys in the same order as Texts(), so index 2 is the node count and index 3 the file size.
std::vector<std::string> Keys(const RMapDetailsResult& result) {
  std::vector<std::string> keys;
  for (const RDetailItem& item : result.entries) keys.push_back(N(item.sSortKey));
  return keys;
}

// A failure: the row's own fields, the default colour, nothing else, and no
// work folder left behind.
void ExpectFailure(const RMapDetailsResult& result, const std::string& mapPath,
                   const std::string& work) {
  EXPECT_TRUE(result.entries.empty());
  EXPECT_EQ(N(result.mapPath), mapPath);
  EXPECT_TRUE(result.picture.empty());
  EXPECT_EQ(result.fileTime, 0);
  EXPECT_EQ(result.background, (RColorRGBA{255, 255, 255, 255}));
  EXPECT_FALSE(fs::exists(work)) << work;
}

// Runs the whole way from a real save to the details. The save sets the times itself, so the
// expected figures are taken from the header it wrote rather than from constants.
TEST_F(MapDetailsTest, AMapSavedByTheProgramGivesItsFourEntries) {
  BenchMaps::SetUpOnce();
  const std::string path = dir + "/Saved Map.nodl";
  {
    BenchMaps::Map map;
    BenchMaps::Build(map, 12);
    ASSERT_TRUE(BenchMaps::SaveNodl(map.editor, U(path)));
    map.editor->ClearDocument(false);
    BenchMaps::DrainDeletions();
  }
  BenchMaps::DrainDeletions();
  RMapDetailsTask task = Task(path, Work(path));
  // A made-up address that stands for a list row. It is only compared afterwards; the reader has
  // to carry it into the result without following it.
  task.row = reinterpret_cast<RGUIDetailListItem*>(0x10);
  std::unique_ptr<RMapDetailsResult> result(BuildMapDetailsResult(task));
  ASSERT_EQ(result->entries.size(), 4u);
  EXPECT_EQ(result->row, task.row);
  EXPECT_EQ(N(result->title), "Saved Map");

  // The figures are those of the header the save wrote.
  RXMLDocument header;
  // The header is read from the work folder, where the call above has left it, so this also proves
  // that a successful read keeps its extracted files.
  ASSERT_TRUE(header.LoadFile(U(Work(path) + "/Header.xml")));
  const uint64_t created = header.GetRoot().GetAttributeUInt64(u"tCreationTime", 0);
  const uint64_t modified = header.GetRoot().GetAttributeUInt64(u"tModificationTime", 0);
  const uint64_t size = fs::file_size(path);
  EXPECT_EQ(Texts(*result)[0], "Created: " + N(RTime::FormatTime(created, u"%b %d, %Y %I:%M%p")));
  EXPECT_EQ(Texts(*result)[1], "Modified: " + N(RTime::FormatTime(modified, u"%b %d, %Y %I:%M%p")));
  EXPECT_EQ(Texts(*result)[2], "Nodes: 12");
  EXPECT_EQ(Texts(*result)[3], N(RFile::FormatFileSize(size)));
  char key[32];
  // The key is the plain byte count padded with zeros to twelve digits, made here independently of
  // FormatMapDetailsKey so that the two check each other.
  std::snprintf(key, sizeof key, "%012llu", static_cast<unsigned long long>(size));
  EXPECT_EQ(Keys(*result)[2], "000000000012");
  EXPECT_EQ(Keys(*result)[3], key);
  // Only the node count starts a new line.
  EXPECT_FALSE(result->entries[0].bLineBreak);
  EXPECT_FALSE(result->entries[1].bLineBreak);
  EXPECT_TRUE(result->entries[2].bLineBreak);
  EXPECT_FALSE(result->entries[3].bLineBreak);
  for (const RDetailItem& item : result->entries) EXPECT_TRUE(item.bVisible);
  EXPECT_EQ(result->background,
            header.GetRoot().GetAttributeColor(u"cBackgroundColor", {255, 255, 255, 255}));
  EXPECT_EQ(N(result->picture), Work(path) + "/Preview.jpg");
  EXPECT_EQ(result->fileTime, RFile::GetModifiedTime(U(path)));
  // Only the two entries asked for were extracted.
  std::set<std::string> extracted;
  for (const auto& entry : fs::directory_iterator(Work(path)))
    extracted.insert(entry.path().filename().string());
  // Any other name in the work folder would mean that the reader unpacked more of the archive than
  // it needs.
  for (const std::string& name : extracted) EXPECT_TRUE(name == "Header.xml" || name == "Preview.jpg");
}

struct ArchiveCase {
  const char* name;
  std::string header;
  bool picture;
  std::vector<std::string> texts;  // empty: a failure
  // Empty keys are what the loop takes as an expected failure. Empty texts alone only skip the
  // comparison of texts, as the LargeKeys case does. Neither list holds the fourth entry, the file
  // size, because it depends on the archive written.
  std::vector<std::string> keys;
  RColorRGBA background;
};

TEST_F(MapDetailsTest, ArchivesGiveTheirEntriesOrAFailure) {
  // Missing attributes are no failure: times and node count fall back to 0 and the colour to
  // opaque white. A header that is empty or cannot be parsed is one. For the padding, 90000
  // seconds is one day and one hour, giving "Jan 02, 1970 01:00AM" and the key "000000090000",
  // while 1000000000000 already has thirteen digits and must not be cut.
  const std::vector<ArchiveCase> cases = {
      {"NoCreationTime",
       Header("tModificationTime=\"90000\" uNodeCount=\"7\" cBackgroundColor=\"10,20,30,40\""),
       true,
       {"Created: Jan 01, 1970 12:00AM", "Modified: Jan 02, 1970 01:00AM", "Nodes: 7"},
       {"000000000000", "000000090000", "000000000007"},
       {10, 20, 30, 40}},
      {"NoPreview", Header("tCreationTime=\"0\" tModificationTime=\"0\" uNodeCount=\"3\""), false,
       {"Created: Jan 01, 1970 12:00AM", "Modified: Jan 01, 1970 12:00AM", "Nodes: 3"},
       {"000000000000", "000000000000", "000000000003"},
       {255, 255, 255, 255}},
      {"NoAttributes", Header(""), true,
       {"Created: Jan 01, 1970 12:00AM", "Modified: Jan 01, 1970 12:00AM", "Nodes: 0"},
       {"000000000000", "000000000000", "000000000000"},
       {255, 255, 255, 255}},
      {"LargeKeys", Header("tCreationTime=\"999999999999\" tModificationTime=\"1000000000000\""),
       true,
       {},  // texts not compared
       {"999999999999", "1000000000000", "000000000000"},
       {255, 255, 255, 255}},
      {"NotXml", "this is \x01 no <xml at all", true, {}, {}, {255, 255, 255, 255}},
      {"EmptyHeader", "", true, {}, {}, {255, 255, 255, 255}},
  };
  for (const ArchiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".nodl";
    WriteMapArchive(path, c.header, c.picture);
    std::unique_ptr<RMapDetailsResult> result = Read(path);
    if (c.keys.empty()) {
      ExpectFailure(*result, path, Work(path));
      continue;
    }
    // Stops the test here if entries are missing, since the loops below index up to the third one.
    ASSERT_EQ(result->entries.size(), 4u);
    if (!c.texts.empty()) {
      for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(Texts(*result)[i], c.texts[i]);
    }
    for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(Keys(*result)[i], c.keys[i]);
    EXPECT_EQ(result->background, c.background);
    // The picture path is set even when the archive has no preview; whether the file exists is a
    // separate matter, checked next.
    EXPECT_EQ(N(result->picture), Work(path) + "/Preview.jpg");
    // Without a preview the row shows its warning picture: the file is absent.
    EXPECT_EQ(fs::exists(Work(path) + "/Preview.jpg"), c.picture);
  }
}

TEST_F(MapDetailsTest, DamagedAndForeignFilesGiveAFailure) {
  // A map cut in half.
  const std::string whole = dir + "/Whole.nodl";
  WriteMapArchive(whole, Header("tCreationTime=\"5\" uNodeCount=\"2\""), true);
  std::string bytes = TestEnv::ReadBytes(whole);
  const std::string cut = dir + "/Cut.nodl";
  // The first half keeps the true beginning of an archive, so a reader that judged by the opening
  // bytes alone would be misled.
  ASSERT_TRUE(TestEnv::WriteBytes(cut, bytes.substr(0, bytes.size() / 2)));
  // An archive under another extension reads as a map; foreign bytes do not.
  const std::string text = dir + "/Twenty.nodl";
  ASSERT_TRUE(TestEnv::WriteBytes(text, "twenty bytes of text"));
  const std::string other = dir + "/Other.txt";
  // Long enough to hold a legacy header of 32 bytes, unlike the twenty bytes above, so this file
  // has to be refused for its contents and not for its length.
  ASSERT_TRUE(TestEnv::WriteBytes(other, std::string(4096, 'x')));
  const std::string random = dir + "/Random.nodl";
  std::string noise;
  // A fixed formula instead of a random source gives the same bytes on every run, so a failure can
  // be repeated.
  for (int i = 0; i < 5000; ++i) noise.push_back(static_cast<char>((i * 7919) % 251));
  ASSERT_TRUE(TestEnv::WriteBytes(random, noise));
  const std::string missing = dir + "/Missing.nodl";
  fs::create_directories(dir + "/Folder.nodl");
  for (const std::string& path : {cut, text, other, random, missing, dir + "/Folder.nodl"}) {
    SCOPED_TRACE(path);
    // A work folder left from an earlier read goes too.
    fs::create_directories(Work(path));
    // With a file inside, the old work folder can't be removed as an empty directory; the reader
    // has to delete its contents as well, or the stale preview would outlive the failed read.
    TestEnv::WriteBytes(Work(path) + "/Preview.jpg", "old");
    ExpectFailure(*Read(path), path, Work(path));
  }
}

// When read is false the last three fields are not looked at. The pixels field counts bytes, four
// to a pixel, and not pixels.
struct LegacyCase {
  const char* name;
  std::string bytes;
  bool read;
  float width;
  float height;
  size_t pixels;
};

// The limits seen from both sides: a side of 1080 is accepted and 1081 refused, even with all its
// pixels present. A zero side needs no pixel data, and 32 bytes make the shortest valid file. A 2
// by 2 picture needs 2 * 2 * 4 = 16 bytes, so 15 fail. Bytes beyond the pixels are allowed:
// Height1080 has nine extra, yet gives back just 3 * 1080 * 4 = 12960.
TEST(LegacyMapHeader, ChecksItsSidesAndItsLength) {
  const std::string dir = TestEnv::MakeTempDir("legacy");
  const std::vector<LegacyCase> cases = {
      {"Side1080", Legacy(42, 86400, 172800, 1080, 2, 1080 * 2 * 4), true, 1080, 2, 1080 * 2 * 4},
      {"Height1080", Legacy(42, 86400, 172800, 3, 1080, 3 * 1080 * 4 + 9), true, 3, 1080,
       3 * 1080 * 4},
      {"Width1081", Legacy(42, 86400, 172800, 1081, 1, 1081 * 4), false, 0, 0, 0},
      {"Height1081", Legacy(42, 86400, 172800, 1, 1081, 1081 * 4), false, 0, 0, 0},
      {"ZeroWidth", Legacy(42, 86400, 172800, 0, 1080, 0), true, 0, 1080, 0},
      {"ZeroHeight", Legacy(42, 86400, 172800, 17, 0, 0), true, 17, 0, 0},
      {"HeaderOnly", Legacy(42, 86400, 172800, 0, 0, 0), true, 0, 0, 0},
      {"PixelsMissing", Legacy(42, 86400, 172800, 2, 2, 15), false, 0, 0, 0},
      {"TwentyBytes", Legacy(42, 86400, 172800, 0, 0, 0).substr(0, 20), false, 0, 0, 0},
      {"ThirtyOneBytes", Legacy(42, 86400, 172800, 0, 0, 0).substr(0, 31), false, 0, 0, 0},
      {"Empty", "", false, 0, 0, 0},
  };
  for (const LegacyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".nodl";
    ASSERT_TRUE(TestEnv::WriteBytes(path, c.bytes));
    // Starting values that no case expects from a successful read, so an output that was left
    // alone can be told from one that was written.
    uint64_t created = 1, modified = 1, size = 1;
    uint32_t nodes = 1;
    float width = -1, height = -1;
    std::vector<uint8_t> pixels;
    ASSERT_EQ(ReadLegacyMapHeader(U(path), created, modified, nodes, size, width, height, pixels),
              c.read);
    if (!c.read) {
      // Outputs untouched.
      EXPECT_EQ(created, 1u);
      EXPECT_EQ(nodes, 1u);
      EXPECT_EQ(size, 1u);
      EXPECT_TRUE(pixels.empty());
      continue;
    }
    EXPECT_EQ(nodes, 42u);
    EXPECT_EQ(created, 86400u);
    EXPECT_EQ(modified, 172800u);
    // The size reported is that of the whole file, including any bytes after the pixels.
    EXPECT_EQ(size, c.bytes.size());
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(pixels.size(), c.pixels);
  }
  uint64_t a = 0, b = 0, s = 0;
  uint32_t n = 0;
  float w = 0, h = 0;
  std::vector<uint8_t> p;
  // A path with no file and a path to a folder both return false like a damaged file; the caller
  // needs no check of its own first.
  EXPECT_FALSE(ReadLegacyMapHeader(U(dir + "/Absent.nodl"), a, b, n, s, w, h, p));
  EXPECT_FALSE(ReadLegacyMapHeader(U(dir), a, b, n, s, w, h, p));
}

TEST_F(MapDetailsTest, LegacyMapsGiveEntriesWithoutAPicture) {
  const std::string good = dir + "/Old.nodl";
  // A width of 0 means no pixel bytes follow, so the file is the bare 32-byte header, which is
  // where the size key "000000000032" below comes from.
  ASSERT_TRUE(TestEnv::WriteBytes(good, Legacy(42, 86400, 172800, 0, 5, 0)));
  std::unique_ptr<RMapDetailsResult> result = Read(good);
  ASSERT_EQ(result->entries.size(), 4u);
  EXPECT_EQ(Texts(*result)[0], "Created: Jan 02, 1970 12:00AM");
  EXPECT_EQ(Texts(*result)[1], "Modified: Jan 03, 1970 12:00AM");
  EXPECT_EQ(Texts(*result)[2], "Nodes: 42");
  EXPECT_EQ(Keys(*result)[3], "000000000032");
  EXPECT_FALSE(fs::exists(N(result->picture)));

  const std::string wide = dir + "/Wide.nodl";
  // All 1081 * 4 pixel bytes are there, so the width alone causes the failure.
  ASSERT_TRUE(TestEnv::WriteBytes(wide, Legacy(42, 86400, 172800, 1081, 1, 1081 * 4)));
  ExpectFailure(*Read(wide), wide, Work(wide));
}

TEST_F(MapDetailsTest, SizesAboveFourGibibytesKeepAllTheirBits) {
  const std::string path = dir + "/Huge.nodl";
  ASSERT_TRUE(TestEnv::WriteBytes(path, Legacy(1, 0, 0, 0, 0, 0)));
  // 5 * 2^30 + 7 = 5368709127. Cut to 32 bits it would become 1073741831, so the key below shows
  // whether the full size came through.
  const uint64_t size = (5ull << 30) + 7;
  std::error_code error;
  // The header stays at the front and the file merely grows behind it, which the legacy reader
  // accepts as extra bytes.
  fs::resize_file(path, size, error);  // sparse: takes no room
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  std::unique_ptr<RMapDetailsResult> result = Read(path);
  // Removed before the checks, so the huge file goes even when the assertion below ends the test.
  fs::remove(path);
  ASSERT_EQ(result->entries.size(), 4u);
  EXPECT_EQ(Keys(*result)[3], "005368709127");
  EXPECT_EQ(result->entries[3].sText, RFile::FormatFileSize(size));
}

// Keys are compared as text, so the padding does the work: "000000000009" sorts before
// "000000000010", whereas "9" would sort after "10". From 10^12 on a key grows to thirteen digits
// or more and the order breaks, as "1000000000000" sorts before "999999999999". The ordered list
// therefore stops just below that.
TEST(MapDetailsKeys, KeysKeepNumericOrderBelowTenToTheTwelfth) {
  const std::vector<std::pair<uint64_t, std::string>> cases = {
      {0, "000000000000"},
      {1, "000000000001"},
      {999999999999ull, "999999999999"},
      {1000000000000ull, "1000000000000"},
      {18446744073709551615ull, "18446744073709551615"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(N(FormatMapDetailsKey(value)), text);
  const std::vector<uint64_t> ordered = {0, 9, 10, 4096, 1700000000, 999999999999ull};
  for (size_t i = 1; i < ordered.size(); ++i)
    EXPECT_LT(FormatMapDetailsKey(ordered[i - 1]), FormatMapDetailsKey(ordered[i]));
}

// ---- Details kept while a map is unchanged.

void SetTime(const std::string& path, fs::file_time_type time) { fs::last_write_time(path, time); }

// A map counts as unchanged by its size and modification time, not by its bytes. The test shows
// this by spoiling the contents while keeping both.
TEST_F(MapDetailsTest, AnUnchangedMapIsNotOpenedAgain) {
  const std::string path = dir + "/Kept.nodl";
  WriteMapArchive(path, Header("tCreationTime=\"86400\" uNodeCount=\"9\""), true);
  std::unique_ptr<RMapDetailsResult> first = Read(path);
  ASSERT_EQ(first->entries.size(), 4u);
  // The open count keeps running across reads and tests, so checks compare with a value noted
  // beforehand and not with a fixed number.
  const uint64_t opened = GetMapDetailsOpenCount();

  // Same size, same time, other bytes: a second read answers from what was
  // kept, without opening the map.
  const fs::file_time_type time = fs::last_write_time(path);
  const std::string bytes = TestEnv::ReadBytes(path);
  ASSERT_TRUE(TestEnv::WriteBytes(path, std::string(bytes.size(), 'x')));
  // Writing the file gave it a new time; without putting the old one back the next read would open
  // the map.
  SetTime(path, time);
  std::unique_ptr<RMapDetailsResult> second = Read(path);
  EXPECT_EQ(GetMapDetailsOpenCount(), opened);
  EXPECT_EQ(second->entries, first->entries);
  EXPECT_EQ(second->picture, first->picture);
  EXPECT_EQ(second->fileTime, first->fileTime);

  // A new time reads the map again (now neither archive nor legacy map).
  SetTime(path, time + std::chrono::seconds(10));
  ExpectFailure(*Read(path), path, Work(path));
  EXPECT_EQ(GetMapDetailsOpenCount(), opened + 1);
  // The failed read also dropped the details kept from the earlier good one, so they can't be
  // served again for this path.
  EXPECT_EQ(RMapDetailsCache::GetInstance().GetCount(), 0u);
}

// Kept details are used only while the extracted preview is still in place and the size matches;
// losing either one leads to a new read.
TEST_F(MapDetailsTest, AMissingPreviewOrANewSizeReadsAgain) {
  const std::string path = dir + "/Again.nodl";
  WriteMapArchive(path, Header("uNodeCount=\"4\""), true);
  ASSERT_EQ(Read(path)->entries.size(), 4u);
  uint64_t opened = GetMapDetailsOpenCount();
  fs::remove(Work(path) + "/Preview.jpg");
  ASSERT_EQ(Read(path)->entries.size(), 4u);
  // The increment raises the expected count itself, so the check after the next change starts from
  // the new figure.
  EXPECT_EQ(GetMapDetailsOpenCount(), ++opened);
  EXPECT_TRUE(fs::exists(Work(path) + "/Preview.jpg"));

  const fs::file_time_type time = fs::last_write_time(path);
  WriteMapArchive(path, Header("uNodeCount=\"400\""), true);
  // With the old time restored, only the size can give the change away; the longer node count
  // "400" in place of "4" provides it.
  SetTime(path, time);
  std::unique_ptr<RMapDetailsResult> result = Read(path);
  EXPECT_EQ(GetMapDetailsOpenCount(), ++opened);
  EXPECT_EQ(Texts(*result)[2], "Nodes: 400");
}

// A rename changes neither the size nor the time of a map, so its details still hold once the
// cache has been told the new path. Rename() returns how many kept maps it moved: one for a single
// file, two for folder A, which includes the map in its subfolder.
TEST_F(MapDetailsTest, RenamedMapsAndFoldersKeepTheirDetails) {
  fs::create_directories(dir + "/A/Sub");
  const std::vector<std::string> maps = {dir + "/One.nodl", dir + "/A/Two.nodl",
                                         dir + "/A/Sub/Three.nodl"};
  for (const std::string& path : maps) {
    WriteMapArchive(path, Header("uNodeCount=\"5\""), true);
    ASSERT_EQ(Read(path)->entries.size(), 4u);
  }
  RMapDetailsCache& cache = RMapDetailsCache::GetInstance();
  const uint64_t opened = GetMapDetailsOpenCount();

  fs::rename(dir + "/One.nodl", dir + "/Uno.nodl");
  EXPECT_EQ(cache.Rename(U(dir + "/One.nodl"), U(dir + "/Uno.nodl")), 1u);
  fs::rename(dir + "/A", dir + "/B");
  EXPECT_EQ(cache.Rename(U(dir + "/A"), U(dir + "/B")), 2u);
  // A folder whose name only begins like the renamed one is not touched.
  EXPECT_EQ(cache.Rename(U(dir + "/B/Su"), U(dir + "/B/Xu")), 0u);

  for (const std::string& path : {dir + "/Uno.nodl", dir + "/B/Two.nodl", dir + "/B/Sub/Three.nodl"}) {
    SCOPED_TRACE(path);
    std::unique_ptr<RMapDetailsResult> result = Read(path);
    ASSERT_EQ(result->entries.size(), 4u);
    // The work folder took the new path's name, picture and all.
    EXPECT_EQ(N(result->picture), Work(path) + "/Preview.jpg");
    EXPECT_TRUE(fs::exists(N(result->picture)));
  }
  // The three reads above were answered from the cache alone.
  EXPECT_EQ(GetMapDetailsOpenCount(), opened);
  // The work folders were moved and not copied, so nothing remains under the old names.
  for (const std::string& path : maps) EXPECT_FALSE(fs::exists(Work(path)));
}

// Gone.nodl still exists on disk; what decides is the list of maps given to Sweep(), not whether
// the file is there.
TEST_F(MapDetailsTest, SweepRemovesWorkFoldersOfMapsNoLongerListed) {
  const std::string kept = dir + "/Kept.nodl";
  const std::string gone = dir + "/Gone.nodl";
  for (const std::string& path : {kept, gone}) {
    WriteMapArchive(path, Header("uNodeCount=\"1\""), true);
    ASSERT_EQ(Read(path)->entries.size(), 4u);
  }
  fs::create_directories(previews + "/Left_1234_5678");  // an older naming's leftover
  TestEnv::WriteBytes(previews + "/stray.txt", "a file is left alone");
  RMapDetailsCache& cache = RMapDetailsCache::GetInstance();
  // The count of 2 is made up of the work folder of Gone.nodl and the leftover folder. The stray
  // file is not counted.
  EXPECT_EQ(cache.Sweep(U(previews), {U(kept)}), 2u);
  EXPECT_TRUE(fs::exists(Work(kept) + "/Preview.jpg"));
  EXPECT_FALSE(fs::exists(Work(gone)));
  EXPECT_FALSE(fs::exists(previews + "/Left_1234_5678"));
  EXPECT_TRUE(fs::exists(previews + "/stray.txt"));
  // The sweep forgets the details of the removed map too, leaving the one for Kept.nodl.
  EXPECT_EQ(cache.GetCount(), 1u);
  // Distinct maps of one name get distinct folders.
  EXPECT_NE(RMapDetailsCache::WorkFolderFor(u"/p", u"/a/X.nodl"),
            RMapDetailsCache::WorkFolderFor(u"/p", u"/b/X.nodl"));
}

}  // namespace
