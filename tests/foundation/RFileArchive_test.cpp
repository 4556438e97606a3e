// The archive of removed maps under an injected clock: the purge pass, the
// listing, the days left and the restore copy into ".TEMP".
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/RCrypt.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "support/FakeShell.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// The tests count from this fixed second. The period used throughout is 7776000 seconds, which is
// 90 days of 86400.
constexpr int64_t kNow = 1700000000;
// Tests move the clock by storing here; being atomic, it may also be read from another thread.
std::atomic<int64_t> g_now{kNow};
int64_t TestNow() { return g_now.load(); }

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// Gives each test an empty archive, an empty ".TEMP" and a folder for maps, with the clock at
// kNow. The archive lies at a fixed place under the program's own folders, so entries left by one
// test would show up in the next one's purge or listing.
class RFileArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RTime::SetNowFunction(&TestNow);
    g_now = kNow;
    archive = N(RFile::GetArchiveFolder());
    fs::remove_all(archive);
    fs::remove_all(N(RFile::GetAppDataFolder()) + "/.TEMP");
    maps = TestEnv::MakeTempDir("maps");
  }
  void TearDown() override {
    // Takes the test clock out again, so that later tests in the same process do not run at kNow.
    RTime::SetNowFunction(nullptr);
    fs::remove_all(archive);
  }
  // An entry with the given files ("" content writes an empty file; null
  // leaves it out).
  std::string Entry(const std::string& name, const char* mapPath, const char* stamp) {
    const std::string entry = archive + "/" + name;
    fs::create_directories(entry);
    if (mapPath) TestEnv::WriteBytes(entry + "/path.txt", mapPath);
    if (stamp) TestEnv::WriteBytes(entry + "/timestamp.txt", stamp);
    return entry;
  }
  // Makes a map file that exists, so that an entry whose path.txt names it counts as live.
  std::string ExistingMap(const std::string& name) {
    const std::string path = maps + "/" + name;
    TestEnv::WriteBytes(path, "map");
    return path;
  }
  std::string archive;
  std::string maps;
};

TEST_F(RFileArchiveTest, ThePurgeKeepsNinetyDaysAfterTheMapWasLastSeen) {
  const std::string live = ExistingMap("live.nodl");
  const std::string gone = maps + "/gone.nodl";
  struct Case {
    const char* name;
    std::string mapPath;  // "-" for no path.txt
    std::string stamp;    // "-" for no timestamp.txt
    bool kept;
    std::string stampAfter;  // "" when unchanged
  };
  const std::string now = std::to_string(kNow);
  // The limit itself is still kept: an age of exactly 7776000 seconds stays and 7776001 goes. An
  // entry without path.txt goes whatever its stamp, and a live map renews even the ancient stamp
  // "5".
  const Case cases[] = {
      {"exact_nodl", gone, std::to_string(kNow - 7776000), true, ""},
      {"over_nodl", gone, std::to_string(kNow - 7776001), false, ""},
      {"live_nodl", live, "5", true, now},  // renewed, never expires
      {"nostamp_nodl", gone, "-", true, now},
      {"badstamp_nodl", gone, "yesterday", true, now},  // rewritten, not read as 1970
      {"nopath_nodl", "-", "5", false, ""},
      {"other_suffix", gone, "5", true, ""},  // not this pass's suffix
  };
  // All entries are in place before the single pass, so a case also shows that its neighbours'
  // removal does not touch it.
  for (const Case& c : cases) {
    Entry(c.name, c.mapPath == "-" ? nullptr : c.mapPath.c_str(),
          c.stamp == "-" ? nullptr : c.stamp.c_str());
  }
  RFile::PurgeArchive(u"_nodl");
  for (const Case& c : cases) {
    const std::string entry = archive + "/" + c.name;
    EXPECT_EQ(fs::exists(entry), c.kept) << c.name;
    if (c.kept) {
      // An empty stampAfter means that the pass must leave the stamp as written, as with
      // "exact_nodl", whose age sits right on the limit.
      const std::string expected = c.stampAfter.empty() ? c.stamp : c.stampAfter;
      EXPECT_EQ(TestEnv::ReadBytes(entry + "/timestamp.txt"), expected) << c.name;
    }
  }
  // The rewritten stamps count from now: a pass 90 days on keeps them, one
  // second more deletes them (the map is still gone).
  g_now = kNow + 7776000;
  RFile::PurgeArchive(u"_nodl");
  EXPECT_TRUE(fs::exists(archive + "/badstamp_nodl"));
  g_now = kNow + 7776001;
  RFile::PurgeArchive(u"_nodl");
  EXPECT_FALSE(fs::exists(archive + "/badstamp_nodl"));
  EXPECT_FALSE(fs::exists(archive + "/nostamp_nodl"));
  // Its map exists, so each pass renews the stamp and the age never builds up.
  EXPECT_TRUE(fs::exists(archive + "/live_nodl"));
}

TEST_F(RFileArchiveTest, TheDaysLeftAreWholeDaysTruncated) {
  const std::string entry = Entry("days_nodl", "", std::to_string(kNow).c_str());
  struct Case {
    int64_t now;
    int64_t days;
  };
  // The result is the remaining seconds divided by 86400 without rounding up. One second after the
  // stamp 7775999 are left, giving 89; 86401 left give 1 and 86399 give 0. Past the end the result
  // stays 0 rather than turning negative.
  const Case cases[] = {
      {kNow, 90},
      {kNow + 1, 89},
      {kNow + 7776000 - 86401, 1},
      {kNow + 7776000 - 86399, 0},
      {kNow + 7776000, 0},
      {kNow + 7776000 + 5, 0},
  };
  for (const Case& c : cases) {
    g_now = c.now;
    EXPECT_EQ(RFile::GetArchiveTimeLeft(W(entry), 7776000), c.days) << c.now - kNow;
  }
  // Without a stamp the query writes now first.
  g_now = kNow;
  const std::string fresh = Entry("fresh_nodl", "", nullptr);
  EXPECT_EQ(RFile::GetArchiveTimeLeft(W(fresh), 7776000), 90);
  EXPECT_EQ(TestEnv::ReadBytes(fresh + "/timestamp.txt"), std::to_string(kNow));
}

TEST_F(RFileArchiveTest, TheListingHoldsTheEntriesWhoseMapIsGone) {
  const std::string live = ExistingMap("here.nodl");
  const std::string data = N(RFile::GetAppDataFolder());
  fs::create_directories(data);
  // The placeholder in path.txt stands for the application data folder, so entry e finds this file
  // and counts as live. SetUp does not clear that folder, which is why the test removes the file
  // itself at the end.
  TestEnv::WriteBytes(data + "/placed.nodl", "map");
  Entry("a_nodl", (maps + "/lost.nodl").c_str(), "1");
  Entry("b_nodl", live.c_str(), "1");
  Entry("c_nodl", "", "1");
  Entry("d_nodl", nullptr, "1");
  Entry("e_nodl", "___APPFOLDER_PLACEHOLDER___/placed.nodl", "1");
  Entry("f_nodl", "___APPFOLDER_PLACEHOLDER___/lost.nodl", "1");
  TestEnv::WriteBytes(archive + "/loose.txt", "ignored");
  // The entry put in beforehand must be gone afterwards: the listing replaces the map's content
  // rather than adding to it.
  std::map<std::u16string, std::u16string> listed{{u"stale", u"entry"}};
  RFile::ListArchive(listed);
  // Keys are entry folders and values are map paths with the placeholder resolved. An empty
  // path.txt is listed with an empty path (c), while a missing one leaves the entry out (d); b and
  // e are left out because their maps exist.
  const std::map<std::u16string, std::u16string> expected{
      {W(archive + "/a_nodl"), W(maps + "/lost.nodl")},
      {W(archive + "/c_nodl"), u""},
      {W(archive + "/f_nodl"), W(data + "/lost.nodl")},
  };
  EXPECT_EQ(listed, expected);
  fs::remove(data + "/placed.nodl");
}

TEST_F(RFileArchiveTest, ARestoreCopiesTheEntryIntoTempByteForByte) {
  FakeShell::Install();
  RInput* receiver = FakeShell::Receiver();
  const std::string entry = Entry("restore_nodl", (maps + "/lost.nodl").c_str(), "1");
  TestEnv::WriteBytes(entry + "/Content.xml", std::string(9000, 'c'));
  fs::create_directories(entry + "/images");
  std::string binary;
  // Since 7 and 256 share no factor, the bytes run through all 256 values, zero bytes and line
  // ends included, so a copy that treats the data as text would show.
  for (int i = 0; i < 5000; ++i) binary.push_back(static_cast<char>(i * 7));
  // The "%20" has to survive as it is; a copy that decoded names would produce "a b.png" and the
  // trees would differ.
  TestEnv::WriteBytes(entry + "/images/a%20b.png", binary);

  // A map that exists again starts nothing.
  const std::string back = ExistingMap("back.nodl");
  EXPECT_EQ(RFile::CopyToTempAsync(W(entry), W(back), 1, 2, 3, receiver), u"");
  EXPECT_EQ(RFile::CopyToTempAsync(W(archive + "/missing_nodl"), u"", 1, 2, 3, receiver), u"");
  EXPECT_EQ(FakeShell::JobCount(), 0u);

  // The target path is returned at once, but the files arrive only when RunJobs below runs the
  // queued job.
  const std::u16string target = RFile::CopyToTempAsync(W(entry), W(maps + "/lost.nodl"), 1, 2, 3,
                                                       receiver);
  EXPECT_EQ(target, RFile::GetAppDataFolder() + u"/.TEMP/restore_nodl");
  EXPECT_EQ(FakeShell::RunJobs(), (std::vector<int32_t>{1}));
  // Maps each file's path relative to the folder to its MD5, so two trees are equal only if names
  // and contents both match.
  const auto digests = [](const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& file : fs::recursive_directory_iterator(folder)) {
      if (!file.is_regular_file()) continue;
      tree[fs::relative(file.path(), folder).string()] =
          RCrypt::FileMD5Hex(W(file.path().string()));
    }
    return tree;
  };
  EXPECT_EQ(digests(N(target)), digests(entry));
  // path.txt, timestamp.txt, Content.xml and the image. The count keeps two empty trees from
  // passing as equal.
  EXPECT_EQ(digests(N(target)).size(), 4u);
  ASSERT_EQ(FakeShell::Posts().size(), 1u);
  EXPECT_EQ(FakeShell::Posts()[0].text2, target);
  FakeShell::Uninstall();
}

// A stamp this program never writes (not the plain digits of a time after
// 1970 and not after now) counts as now: its removed map is kept for the
// full 90 days. Read as a number, such stamps deleted the entry at once or
// overflowed the time arithmetic.
TEST_F(RFileArchiveTest, StampsThisProgramNeverWritesCountAsNow) {
  const std::string gone = maps + "/gone.nodl";
  // Among them are the ends of the signed 64-bit range, where adding or subtracting 90 days would
  // overflow, and a number too long for 64 bits. The last one is 100 seconds after kNow.
  const char* const stamps[] = {
      "0",    "12abc", "1e30", " 5", "+5", "-5", "", "9223372036854775807", "-9223372036854775808",
      "99999999999999999999", "1700000100",  // after now
  };
  int index = 0;
  for (const char* stamp : stamps) {
    // Two entries for each stamp, because the purge rewrites the stamp it meets and the query
    // would then see a good one. The "_left" suffix keeps the second entry out of the purge, so
    // GetArchiveTimeLeft meets the raw text itself.
    const std::string purged = Entry("p" + std::to_string(++index) + "_nodl", gone.c_str(), stamp);
    const std::string asked = Entry("q" + std::to_string(index) + "_left", gone.c_str(), stamp);
    RFile::PurgeArchive(u"_nodl");
    EXPECT_TRUE(fs::exists(purged)) << '"' << stamp << '"';
    EXPECT_EQ(TestEnv::ReadBytes(purged + "/timestamp.txt"), std::to_string(kNow)) << stamp;
    EXPECT_EQ(RFile::GetArchiveTimeLeft(W(asked), 7776000), 90) << '"' << stamp << '"';
    EXPECT_EQ(TestEnv::ReadBytes(asked + "/timestamp.txt"), std::to_string(kNow)) << stamp;
  }
}

}  // namespace
