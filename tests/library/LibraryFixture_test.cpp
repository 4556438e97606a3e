// The map library generator (bench/BenchLibrary.h): every entry exists with
// the property it was made for, the saved maps read as the document wrote
// them, and the same seed gives the same library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchLibrary.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RunSevenZip.h"
#include "support/TestEnv.h"

namespace {

using BenchLibrary::Entry;
using BenchLibrary::Expect;

// Generates one small library of maps and deliberately odd files per suite, then inspects it from
// the disk with stat calls, archive checks and the header inside each map. Set-up fills the shared
// options, entry list and success flag; the tests find entries by their label and only read them,
// so they can run in any order. ReadHeader unpacks a map into a fresh temporary folder, which the
// checks on good maps, missing previews and repeated seeds build on. The last test generates a
// second library beside the first and compares the two.
std::u16string U(const std::string& path) { return RStringUtils::ToUTF16(path); }

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give how many continuation bytes follow: 0xC3 >> 5 is 6, so one. A
    // byte that cannot start a character, such as 0xA9, gives -1.
    const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence must end inside the text. A lone 0xC3 has i + more = 1 and size 1, so it is
    // refused; plain ASCII adds 1 to the limit and always passes here.
    if (more < 0 || i + more >= text.size() + (more == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// Whether an unprivileged user (nobody when this runs as root) can open the
// path for reading. As nobody the path is taken from its folder, so that the
// run's private folders above it do not decide.
bool UnprivilegedCanOpen(const std::string& path) {
  // Without root the process's own rights give the answer, so no child is needed.
  if (geteuid() != 0) return access(path.c_str(), R_OK) == 0;
  const std::filesystem::path full(path);
  const std::string folder = full.parent_path().string();
  const std::string name = full.filename().string();
  const pid_t child = fork();
  if (child == 0) {
    // The order matters: the folder is entered while still root, and the group is changed before
    // the user, because after setuid the process may no longer change its group.
    if (chdir(folder.c_str()) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    // _exit ends the child without running the exit handlers and buffered output it copied from
    // the test program.
    _exit(access(name.c_str(), R_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Only exit code 0 counts as openable; a child that could not switch user (3) gives false just
  // like a refused file (1).
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What a map's archive says about itself. The defaults mark what was not found: nodes stays -1
// without the attribute, so a map of 0 nodes can be told apart.
struct Header {
  bool read = false;
  int nodes = -1;
  uint64_t created = 0;
  uint64_t modified = 0;
  bool preview = false;
};

// Any failure to unpack or parse returns early with read still false, so callers check read before
// they trust the other fields.
Header ReadHeader(const std::string& map) {
  Header header;
  const std::string folder = TestEnv::MakeTempDir("header");
  if (!ArchiveExtractFiles(U(map), U(folder), {u"Header.xml", u"Preview.jpg"})) return header;
  RXMLDocument document;
  if (!document.LoadFile(U(folder + "/Header.xml"))) return header;
  const RXMLTag& root = document.GetRoot();
  header.read = true;
  header.nodes = root.GetAttributeInt(u"uNodeCount", -1);
  header.created = root.GetAttributeUInt64(u"tCreationTime", 0);
  header.modified = root.GetAttributeUInt64(u"tModificationTime", 0);
  // The preview is judged by the file the extraction left in the folder, which is new for each
  // call, so no earlier map's picture can be mistaken for this one's.
  header.preview = std::filesystem::is_regular_file(folder + "/Preview.jpg");
  return header;
}

class LibraryFixture : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The Maps folder sits below a new temporary one because the
  // generator refuses a folder with something in it. Each test asserts made_ again, so none goes
  // on with a half-made library.
  static void SetUpTestSuite() {
    options_.maps = TestEnv::MakeTempDir("library") + "/Maps";
    options_.count = 8;
    options_.distinct = 3;
    options_.seed = 7;
    std::string error;
    made_ = BenchLibrary::Generate(options_, *entries_, error);
    BenchLibrary::RemoveSaveLeftovers();
    ASSERT_TRUE(made_) << error;
  }
  static void TearDownTestSuite() {
    // Mode 000 entries would outlive the run's clean-up as another user.
    for (const Entry& entry : *entries_)
      if (entry.unreadable) chmod((options_.maps + "/" + entry.path).c_str(), 0700);
  }
  // Returns the first entry whose label matches exactly, or null. The pointer stays good because
  // the list does not change after set-up.
  static const Entry* Find(const std::string& what) {
    for (const Entry& entry : *entries_)
      if (entry.what == what) return &entry;
    return nullptr;
  }
  std::string Path(const Entry& entry) const { return options_.maps + "/" + entry.path; }

  static inline BenchLibrary::Options options_;
  // Never deleted, so the entries last until the process ends.
  static inline std::vector<Entry>* entries_ = new std::vector<Entry>();
  static inline bool made_ = false;
};

TEST_F(LibraryFixture, EveryEntryExistsWithItsKindAndADistinctTime) {
  ASSERT_TRUE(made_);
  std::set<int64_t> times;
  for (const Entry& entry : *entries_) {
    SCOPED_TRACE(entry.what + ": " + entry.path);
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link would fail the kind checks below instead
    // of passing as its target.
    ASSERT_EQ(lstat(Path(entry).c_str(), &info), 0);
    EXPECT_EQ(S_ISDIR(info.st_mode), entry.expect == Expect::kFolder);
    if (entry.expect != Expect::kFolder) {
      EXPECT_TRUE(S_ISREG(info.st_mode));
    }
    // insert reports false when the second is already taken. Times are compared in whole seconds,
    // so two entries within the same second count as shared.
    EXPECT_TRUE(times.insert(info.st_mtim.tv_sec).second) << "time shared";
    EXPECT_LT(info.st_mtim.tv_sec, BenchLibrary::kBaseTime);
  }
  int good = 0;
  // Counts top-level entries whose label starts with "saved, "; the comma keeps "saved without a
  // preview" out.
  for (const Entry& entry : *entries_)
    if (entry.path.find('/') == std::string::npos && entry.what.rfind("saved, ", 0) == 0) ++good;
  EXPECT_EQ(good, options_.distinct);
}

TEST_F(LibraryFixture, GoodMapsReadAsTheDocumentWroteThem) {
  ASSERT_TRUE(made_);
  std::set<uint64_t> modified;
  int maps = 0;
  for (const Entry& entry : *entries_) {
    // The map without a preview is read too, as its header must be as good as the others'; only
    // the preview check below differs for it.
    if (entry.expect != Expect::kMap && entry.what != "saved without a preview") continue;
    SCOPED_TRACE(entry.what + ": " + entry.path);
    ++maps;
    ASSERT_TRUE(ArchiveIsSevenZip(U(Path(entry))));
    const Header header = ReadHeader(Path(entry));
    ASSERT_TRUE(header.read);
    EXPECT_EQ(header.nodes, entry.nodes);
    EXPECT_GT(header.created, 0u);
    EXPECT_GE(header.modified, header.created);
    EXPECT_LT(header.modified, static_cast<uint64_t>(BenchLibrary::kBaseTime));
    EXPECT_EQ(header.preview, entry.expect == Expect::kMap);
    // A set, so maps with the same date count once; its size at the end must equal the number of
    // distinct maps, here 3.
    if (entry.what.rfind("saved, ", 0) == 0) modified.insert(header.modified);
  }
  EXPECT_GE(maps, options_.count);
  // The saved maps differ in their headers' dates, so a date sort orders them.
  EXPECT_EQ(static_cast<int>(modified.size()), options_.distinct);
}

// Each hostile entry, by what it was made for, and the property it holds.
TEST_F(LibraryFixture, HostileEntriesHoldTheirProperty) {
  ASSERT_TRUE(made_);
  struct Case {
    const char* what;
    // A std::function rather than a plain function pointer, since the mode 000 check captures the
    // fixture.
    std::function<void(const std::string& path)> check;
  };
  const std::vector<Case> cases = {
      {"archive cut in half",
       [](const std::string& path) {
         // The signature at the front survives the cut, so only the full archive test notices the
         // loss.
         EXPECT_TRUE(ArchiveIsSevenZip(U(path)));
         EXPECT_FALSE(ArchiveTest(U(path)));
       }},
      {"random bytes",
       [](const std::string& path) {
         EXPECT_FALSE(ArchiveIsSevenZip(U(path)));
         const std::string bytes = TestEnv::ReadBytes(path);
         // Asserted, not expected, because word() below indexes the bytes without a bounds check.
         ASSERT_EQ(bytes.size(), 4096u);
         const auto word = [&](size_t at) {
           uint32_t value = 0;
           // Reads little-endian, highest byte first: 38 04 00 00 gives 0, 0, 4, then 4 << 8 |
           // 0x38 = 1080, which would just fail the check below.
           for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
           return value;
         };
         EXPECT_GT(word(24), 1080u);  // no legacy header either
       }},
      {"20-byte text named .nodl",
       [](const std::string& path) {
         EXPECT_EQ(std::filesystem::path(path).filename().string(), ".nodl");
         EXPECT_EQ(TestEnv::ReadBytes(path).size(), 20u);
       }},
      {"Header.xml is not XML",
       [](const std::string& path) {
         ASSERT_TRUE(ArchiveIsSevenZip(U(path)));
         // The archive itself is whole, so the failure must come from parsing the header and not
         // from unpacking it.
         EXPECT_TRUE(ArchiveTest(U(path)));
         const std::string folder = TestEnv::MakeTempDir("notxml");
         ASSERT_TRUE(ArchiveExtractFiles(U(path), U(folder), {u"Header.xml"}));
         RXMLDocument document;
         EXPECT_FALSE(document.LoadFile(U(folder + "/Header.xml")));
       }},
      {"folder named like a map",
       [](const std::string& path) {
         EXPECT_TRUE(std::filesystem::is_directory(path));
         EXPECT_TRUE(ArchiveIsSevenZip(U(path + "/Inside.nodl")));
       }},
      {"map of mode 000",
       [this](const std::string& path) {
         // The same test passes for a readable map beside it.
         EXPECT_TRUE(UnprivilegedCanOpen(Path(*Find("accented name"))));
         struct stat info {};
         ASSERT_EQ(stat(path.c_str(), &info), 0);
         // The mask drops the file type bits, which st_mode also holds and which are never zero
         // here.
         EXPECT_EQ(info.st_mode & 07777, 0u);
         EXPECT_FALSE(UnprivilegedCanOpen(path));
       }},
      {"folder of mode 000",
       [](const std::string& path) {
         struct stat info {};
         ASSERT_EQ(stat(path.c_str(), &info), 0);
         EXPECT_EQ(info.st_mode & 07777, 0u);
         EXPECT_FALSE(UnprivilegedCanOpen(path));
       }},
      {"backslash in the name",
       [](const std::string& path) {
         // One file whose name holds the byte, not a folder "Back".
         EXPECT_TRUE(std::filesystem::is_regular_file(path));
         EXPECT_NE(std::filesystem::path(path).filename().string().find('\\'), std::string::npos);
         EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path() / "Back"));
       }},
      {"invalid UTF-8 name",
       [](const std::string& path) {
         EXPECT_TRUE(std::filesystem::is_regular_file(path));
         EXPECT_FALSE(IsValidUtf8(std::filesystem::path(path).filename().string()));
       }},
      {"legacy map header",
       [](const std::string& path) {
         const std::string bytes = TestEnv::ReadBytes(path);
         ASSERT_EQ(bytes.size(), 32u);
         EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 42);
         // Built with a length, since a literal would stop at its first zero byte. The word at 24
         // is thus 0, on the other side of the limit the random bytes must exceed.
         EXPECT_EQ(bytes.substr(24), std::string(8, '\0'));
       }},
      {"saved without a preview",
       [](const std::string& path) {
         const Header header = ReadHeader(path);
         EXPECT_TRUE(header.read);
         EXPECT_FALSE(header.preview);
       }},
      {"accented name", [](const std::string& path) { EXPECT_TRUE(IsValidUtf8(path)); }},
      {"CJK name", [](const std::string& path) { EXPECT_TRUE(IsValidUtf8(path)); }},
      {"blanks",
       [](const std::string& path) {
         EXPECT_NE(path.find("  "), std::string::npos);
         EXPECT_NE(path.find(" .nodl"), std::string::npos);
       }},
      {"quotes",
       [](const std::string& path) {
         EXPECT_NE(path.find('\''), std::string::npos);
         EXPECT_NE(path.find('"'), std::string::npos);
       }},
      {"shell characters",
       [](const std::string& path) {
         EXPECT_EQ(std::filesystem::path(path).filename().string(), "#%&;$(x).nodl");
       }},
      {"subfolder", [](const std::string& path) { EXPECT_TRUE(std::filesystem::is_directory(path)); }},
      {"map two folders down",
       [](const std::string& path) { EXPECT_TRUE(ArchiveIsSevenZip(U(path))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Entry* entry = Find(c.what);
    ASSERT_NE(entry, nullptr);
    // A failed ASSERT inside a check leaves only that lambda, so the remaining cases still run; a
    // missing entry above ends the whole test.
    c.check(Path(*entry));
  }
  // The good copies under odd names are whole maps.
  for (const char* what : {"accented name", "CJK name", "blanks", "quotes", "shell characters"})
    EXPECT_TRUE(ArchiveTest(U(Path(*Find(what))))) << what;
}

TEST_F(LibraryFixture, TheSameSeedGivesTheSameLibrary) {
  ASSERT_TRUE(made_);
  BenchLibrary::Options again = options_;
  again.maps = TestEnv::MakeTempDir("again") + "/Maps";
  std::vector<Entry> entries;
  std::string error;
  ASSERT_TRUE(BenchLibrary::Generate(again, entries, error)) << error;
  BenchLibrary::RemoveSaveLeftovers();
  // The manifest carries kind, node count, mode, label and path but no times, so those are
  // compared from the disk below.
  EXPECT_EQ(BenchLibrary::ManifestText(entries), BenchLibrary::ManifestText(*entries_));
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.path);
    struct stat first {}, second {};
    // Entry paths are relative to the Maps folder, so the same entry names its twin in both
    // libraries.
    ASSERT_EQ(lstat(Path(entry).c_str(), &first), 0);
    ASSERT_EQ(lstat((again.maps + "/" + entry.path).c_str(), &second), 0);
    EXPECT_EQ(first.st_mtim.tv_sec, second.st_mtim.tv_sec);
    if (entry.expect == Expect::kMap || entry.expect == Expect::kMapWithoutPreview) {
      const Header a = ReadHeader(Path(entry));
      const Header b = ReadHeader(again.maps + "/" + entry.path);
      EXPECT_EQ(a.created, b.created);
      EXPECT_EQ(a.modified, b.modified);
      EXPECT_EQ(a.nodes, b.nodes);
    }
    // The suite's tear-down restores only the first library, so this one gets its access rights
    // back here.
    if (entry.unreadable) chmod((again.maps + "/" + entry.path).c_str(), 0700);
  }
  // A folder that is not empty is refused: nothing of the user's is mixed in.
  std::vector<Entry> refused;
  // again.maps was filled by the first call above, so the same options must now fail.
  EXPECT_FALSE(BenchLibrary::Generate(again, refused, error));
}

}  // namespace
