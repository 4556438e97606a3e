/*
 * Drives the 7z archive functions end to end on real files: it packs small trees, tests, unpacks
 * or extends the archives, and compares the bytes and names on disk. Most tests build a source
 * tree in a fresh temporary folder, store it and read it back, while others start from bytes
 * patched or assembled by hand. A failing call is checked twice, by its false result and by what
 * it must leave alone: the archive, the target folder and whatever was there before. Two tests
 * provoke their condition in a child process, so that limits and environment changes do not reach
 * the other tests. Comparisons with the 7z program run where it is installed and are skipped
 * elsewhere.
 */
#include "foundation/RunSevenZip.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "support/ArchiveFixtures.h"
#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;

// The archive functions take UTF-16 names, while the paths built in these tests are UTF-8 strings,
// so each path passes through here on its way in.
std::u16string W(const std::string& utf8) { return RStringUtils::ToUTF16(utf8); }

// Creates the parent folders first, so a test can name a deep path straight away. The ASSERT ends
// only this helper when it fails: the calling test is marked failed but runs on.
void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(TestEnv::WriteBytes(path, bytes)) << path;
}

// A small document-like tree: a file beside a folder with a sub-folder,
// an empty file, an empty folder and a non-ASCII name.
std::string MakeSource() {
  std::string src = TestEnv::MakeTempDir("src");
  Write(src + "/Header.xml", "<Header/>");
  Write(src + "/media/a.bin", std::string("\x00\x01\x02\xff", 4));
  // The literal is split after \x9c because a hex escape takes in every hex digit that follows,
  // and the "be" of "ber" would be read as part of it.
  Write(src + "/media/sub/\xc3\x9c" "ber.txt", "umlaut");
  Write(src + "/media/empty.txt", "");
  fs::create_directories(src + "/media/nothing");
  return src;
}

// The counterpart of MakeSource: the two must change together. It looks only for the expected
// items, so additional files in `out` do not fail it; tests that care use CountEntries or TreeOf
// as well.
void ExpectSourceTree(const std::string& out) {
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Header.xml"), "<Header/>");
  EXPECT_EQ(TestEnv::ReadBytes(out + "/media/a.bin"), std::string("\x00\x01\x02\xff", 4));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/media/sub/\xc3\x9c" "ber.txt"), "umlaut");
  // An empty file and an empty folder have no content to compare, so their kind is what shows that
  // they survived.
  EXPECT_TRUE(fs::is_regular_file(out + "/media/empty.txt"));
  EXPECT_TRUE(fs::is_directory(out + "/media/nothing"));
}

// Passes one file and one folder, which become the top-level entries "Header.xml" and "media",
// without the path of `src` before them. It uses EXPECT because the ASSERT macros cannot be used
// in a function that returns a value.
std::string MakeArchive(const std::string& src) {
  std::string arc = TestEnv::MakeTempDir("arc") + "/Map.nodl";
  EXPECT_TRUE(ArchiveAddStored({W(src + "/Header.xml"), W(src + "/media")}, W(arc)));
  return arc;
}

// Counts files and folders at every depth, so a stray empty folder is noticed too. The folder must
// exist, since the iterator throws for a missing one.
size_t CountEntries(const std::string& folder) {
  size_t n = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    ++n;
  }
  return n;
}

using ArchiveFixtures::RawEntry;
using ArchiveFixtures::SevenZipProgram;
using ArchiveFixtures::WriteRawArchive;

}  // namespace

TEST(RunSevenZip, AddThenExtractRoundTripsATreeIntoAFolderWithBlanks) {
  std::string src = MakeSource();
  std::string arc = MakeArchive(src);
  EXPECT_TRUE(ArchiveIsSevenZip(W(arc)));
  EXPECT_TRUE(ArchiveTest(W(arc)));

  std::string out = TestEnv::MakeTempDir("out") + "/work folder/x";  // created on demand
  ASSERT_TRUE(ArchiveExtract(W(arc), W(out)));
  ExpectSourceTree(out);
}

// A listed name that the archive lacks, here Preview.jpg, is not a failure: the call succeeds with
// what it found. A folder name brings its whole tree, and the list may use backslashes although
// the files land under ordinary sub-folders.
TEST(RunSevenZip, ExtractFilesTakesOnlyTheListedItemsAndFolderTrees) {
  std::string arc = MakeArchive(MakeSource());
  std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtractFiles(W(arc), W(out), {u"Header.xml", u"Preview.jpg"}));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Header.xml"), "<Header/>");
  // One entry means that not even an empty "media" folder was created for the items left out.
  EXPECT_EQ(CountEntries(out), 1u);

  std::string out2 = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtractFiles(W(arc), W(out2), {u"media\\sub"}));
  EXPECT_EQ(TestEnv::ReadBytes(out2 + "/media/sub/\xc3\x9c" "ber.txt"), "umlaut");
  EXPECT_FALSE(fs::exists(out2 + "/media/a.bin"));
}

// An empty target means the current folder. That folder belongs to the whole process, so the
// result is kept in `ok` and the old folder restored before any ASSERT can leave the test;
// otherwise later tests would run in the temporary folder.
TEST(RunSevenZip, ExtractWithoutFolderUsesTheCurrentFolder) {
  std::string arc = MakeArchive(MakeSource());
  std::string out = TestEnv::MakeTempDir("cwd");
  fs::path previous = fs::current_path();
  fs::current_path(out);
  bool ok = ArchiveExtract(W(arc), u"");
  fs::current_path(previous);
  ASSERT_TRUE(ok);
  ExpectSourceTree(out);
}

// The replacement is longer than the old text (14 bytes against 3), so the stored size and
// position must change along with the bytes. The count of 2 rules out a second Header.xml.
TEST(RunSevenZip, AddToAnExistingArchiveReplacesSameNamesAndKeepsTheRest) {
  std::string one = TestEnv::MakeTempDir("one");
  Write(one + "/Header.xml", "old");
  Write(one + "/Content.xml", "content");
  std::string arc = TestEnv::MakeTempDir("arc") + "/Map.nodl";
  ASSERT_TRUE(ArchiveAddStored({W(one + "/Header.xml"), W(one + "/Content.xml")}, W(arc)));

  std::string two = TestEnv::MakeTempDir("two");
  Write(two + "/Header.xml", "new and longer");
  ASSERT_TRUE(ArchiveAddStored({W(two + "/Header.xml")}, W(arc)));
  EXPECT_TRUE(ArchiveTest(W(arc)));

  std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtract(W(arc), W(out)));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Header.xml"), "new and longer");
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Content.xml"), "content");
  EXPECT_EQ(CountEntries(out), 2u);
}

// In both failing lists the first item is valid, so an add that wrote as it went would already
// have changed the archive when it met the second one.
TEST(RunSevenZip, FailedAddLeavesTheExistingArchiveUntouched) {
  std::string src = MakeSource();
  std::string arc = MakeArchive(src);
  std::string before = TestEnv::ReadBytes(arc);

  // A missing file, and two items with one name, are failures that write nothing.
  EXPECT_FALSE(ArchiveAddStored({W(src + "/Header.xml"), W(src + "/missing.txt")}, W(arc)));
  EXPECT_FALSE(ArchiveAddStored({W(src + "/Header.xml"), W(src + "/Header.xml")}, W(arc)));
  EXPECT_EQ(TestEnv::ReadBytes(arc), before);
  // This count must come before notes.txt is written below, because that file goes into the same
  // folder.
  EXPECT_EQ(CountEntries(fs::path(arc).parent_path()), 1u);  // no temporary left behind

  // Adding to something that is not a 7z archive fails and keeps it.
  std::string other = fs::path(arc).parent_path() / "notes.txt";
  Write(other, "plain text");
  EXPECT_FALSE(ArchiveAddStored({W(src + "/Header.xml")}, W(other)));
  EXPECT_EQ(TestEnv::ReadBytes(other), "plain text");
}

// The second call opens the empty archive just written and adds nothing to it, so an archive
// without entries must be readable as an existing one too.
TEST(RunSevenZip, AddWithEmptyListWritesAnEmptyArchive) {
  std::string arc = TestEnv::MakeTempDir("arc") + "/Empty.7z";
  ASSERT_TRUE(ArchiveAddStored({}, W(arc)));
  EXPECT_TRUE(ArchiveIsSevenZip(W(arc)));
  EXPECT_TRUE(ArchiveTest(W(arc)));
  EXPECT_TRUE(ArchiveAddStored({}, W(arc)));
}

TEST(RunSevenZip, TestRejectsDamagedTruncatedAndForeignArchives) {
  std::string src = TestEnv::MakeTempDir("src");
  const std::string payload(3000, 'p');
  Write(src + "/data.bin", payload);
  std::string arc = TestEnv::MakeTempDir("arc") + "/Map.nodl";
  ASSERT_TRUE(ArchiveAddStored({W(src + "/data.bin")}, W(arc)));
  std::string good = TestEnv::ReadBytes(arc);
  ASSERT_TRUE(ArchiveTest(W(arc)));

  // The payload is 3000 bytes long, so offset 1000 lies well inside it. Changing that byte leaves
  // all the headers intact, and only the check of the content's CRC can notice the damage.
  std::string flipped = good;
  size_t at = flipped.find(payload);
  ASSERT_NE(at, std::string::npos);  // stored: the bytes are there as they were
  flipped[at + 1000] = 'q';
  std::string dir = fs::path(arc).parent_path();
  // "truncated" loses the header at the archive's end, and "header only" keeps just the 32 bytes
  // of the signature header, which then point to nothing. Each case must fail both when tested and
  // when extracted.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"flipped", flipped},
      {"truncated", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 32)},
      {"not 7z", "PK\x03\x04 this is no 7z archive"},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/" + c.name + ".7z";
    Write(path, c.bytes);
    EXPECT_FALSE(ArchiveTest(W(path))) << c.name;
    std::string out = TestEnv::MakeTempDir("out");
    EXPECT_FALSE(ArchiveExtract(W(path), W(out))) << c.name;
  }
  EXPECT_FALSE(ArchiveTest(W(dir + "/missing.7z")));
}

// Every archive starts with the harmless ok.txt, so its absence afterwards shows that a bad entry
// stops the extraction before earlier entries are left on disk.
TEST(RunSevenZip, HostileArchivesFailAndWriteNothing) {
  std::string base = TestEnv::MakeTempDir("hostile");
  std::string outside = base + "/outside";
  fs::create_directories(outside);
  // The output folders lie directly in `base`, so "../evil" and "sub/../../evil" would both land
  // at base/evil, which is checked below. The last archive first makes a link to `outside` and
  // then names a file beneath that link.
  const std::vector<std::vector<RawEntry>> archives = {
      {{"ok.txt", "fine"}, {"../evil", "x"}},
      {{"ok.txt", "fine"}, {base + "/abs", "x"}},
      {{"ok.txt", "fine"}, {"..\\evil", "x"}},
      {{"ok.txt", "fine"}, {"sub/../../evil", "x"}},
      {{"ok.txt", "fine"}, {"C:\\evil", "x"}},
      {{"link", "", AE_IFLNK, outside}, {"link/evil", "x"}},
  };
  for (size_t i = 0; i < archives.size(); ++i) {
    std::string arc = base + "/h" + std::to_string(i) + ".7z";
    WriteRawArchive(arc, archives[i]);
    std::string out = base + "/out" + std::to_string(i);
    EXPECT_FALSE(ArchiveExtract(W(arc), W(out))) << i;
    EXPECT_FALSE(fs::exists(out + "/ok.txt")) << i;
  }
  EXPECT_FALSE(fs::exists(base + "/evil"));
  EXPECT_FALSE(fs::exists(base + "/abs"));
  EXPECT_TRUE(fs::is_empty(outside));
}

// Unlike the case where the archive brings its own link, the links here are on disk beforehand:
// "media" points to an outside folder and Header.xml to an outside file. A link in place of a
// folder makes the extraction fail; a link in place of a file is not followed.
TEST(RunSevenZip, ExtractNeverWritesThroughALinkAlreadyInTheTarget) {
  std::string base = TestEnv::MakeTempDir("link");
  std::string outside = base + "/outside";
  std::string out = base + "/out";
  fs::create_directories(outside);
  fs::create_directories(out);
  fs::create_directory_symlink(outside, out + "/media");
  Write(outside + "/victim.txt", "keep");
  fs::create_symlink(outside + "/victim.txt", out + "/Header.xml");

  std::string arc = base + "/a.7z";
  // Header.xml comes first, so it has its turn before media/x.txt meets the folder link and ends
  // the extraction.
  WriteRawArchive(arc, {{"Header.xml", "new"}, {"media/x.txt", "x"}});
  EXPECT_FALSE(ArchiveExtract(W(arc), W(out)));
  EXPECT_EQ(TestEnv::ReadBytes(outside + "/victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(outside + "/x.txt"));
  // The link itself was replaced; the failed extraction then took its own
  // file away again.
  EXPECT_FALSE(fs::exists(fs::symlink_status(out + "/Header.xml")));
}

// Backslashes in stored names separate folders here, where the file system would accept them as
// ordinary characters. A leading ".\" adds no level, so the second entry lands directly in the
// target.
TEST(RunSevenZip, BackslashNamesAreFolders) {
  std::string base = TestEnv::MakeTempDir("bs");
  std::string arc = base + "/a.7z";
  WriteRawArchive(arc, {{"media\\img\\a.png", "png"}, {".\\top.txt", "top"}});
  ASSERT_TRUE(ArchiveExtract(W(arc), W(base + "/out")));
  EXPECT_EQ(TestEnv::ReadBytes(base + "/out/media/img/a.png"), "png");
  EXPECT_EQ(TestEnv::ReadBytes(base + "/out/top.txt"), "top");
}

TEST(RunSevenZip, UnknownCommandsAndSwitchesFail) {
  std::string arc = MakeArchive(MakeSource());
  std::string out = TestEnv::MakeTempDir("out");
  // In order: no arguments, no archive, an unknown command, an unknown switch, -o without a
  // folder, an item list after "t", and -o together with "a". The valid call at the end shows that
  // these refusals do not come from the archive or the folder.
  const std::vector<std::vector<std::u16string>> bad = {
      {},
      {u"x"},
      {u"d", W(arc)},
      {u"x", u"-y", W(arc)},
      {u"x", u"-o", W(arc)},
      {u"t", W(arc), u"Header.xml"},
      {u"a", u"-o" + W(out), W(arc)},
  };
  for (const auto& args : bad) EXPECT_FALSE(RunSevenZip(args)) << args.size();
  EXPECT_TRUE(RunSevenZip({u"x", u"-o" + W(out), W(arc)}));
}

// The answer depends on the first six bytes alone: five of them are too few, a different last byte
// is refused, and anything may follow. Folders, missing files and an empty path give false instead
// of an error.
TEST(RunSevenZip, SignatureCheck) {
  std::string dir = TestEnv::MakeTempDir("sig");
  const std::string sig("\x37\x7a\xbc\xaf\x27\x1c", 6);
  struct Case {
    const char* name;
    const char* bytes;
    size_t size;
    bool expected;
  } cases[] = {
      {"empty", "", 0, false},
      {"five", sig.data(), 5, false},
      {"six", sig.data(), 6, true},
      {"wrong", "7z\xbc\xaf\x27\x1d", 6, false},
  };
  for (const Case& c : cases) {
    Write(dir + "/" + c.name, std::string(c.bytes, c.size));
    EXPECT_EQ(ArchiveIsSevenZip(W(dir + "/" + c.name)), c.expected) << c.name;
  }
  Write(dir + "/longer", sig + "anything follows");
  EXPECT_TRUE(ArchiveIsSevenZip(W(dir + "/longer")));
  EXPECT_FALSE(ArchiveIsSevenZip(W(dir)));
  EXPECT_FALSE(ArchiveIsSevenZip(W(dir + "/missing")));
  EXPECT_FALSE(ArchiveIsSevenZip(u""));
}

// Checks the format in both directions, since a writer and reader that shared one misunderstanding
// would still agree with each other.
TEST(RunSevenZip, InteroperatesWithThe7zProgram) {
  std::string program = SevenZipProgram();
  if (program.empty()) GTEST_SKIP() << "no 7z program installed";
  std::string src = MakeSource();

  // What we write, 7z tests and extracts.
  std::string ours = MakeArchive(src);
  EXPECT_TRUE(TestEnv::RunQuietly({program, "t", ours}));
  std::string out = TestEnv::MakeTempDir("by7z");
  ASSERT_TRUE(TestEnv::RunQuietly({program, "x", "-o" + out, ours}));
  ExpectSourceTree(out);

  // What 7z writes stored, we test and extract.
  std::string theirs = TestEnv::MakeTempDir("arc") + "/theirs.7z";
  // -mx0 makes 7z store without compressing.
  ASSERT_TRUE(TestEnv::RunQuietly({program, "a", theirs, src + "/Header.xml", src + "/media", "-mx0"}));
  EXPECT_TRUE(ArchiveIsSevenZip(W(theirs)));
  EXPECT_TRUE(ArchiveTest(W(theirs)));
  std::string mine = TestEnv::MakeTempDir("byus");
  ASSERT_TRUE(ArchiveExtract(W(theirs), W(mine)));
  ExpectSourceTree(mine);

  // Adding to 7z's archive keeps it readable by 7z.
  Write(src + "/Preview.jpg", "jpeg");
  // Only the new file is listed, so the items that 7z wrote must be carried over for the check of
  // the whole tree to pass.
  ASSERT_TRUE(ArchiveAddStored({W(src + "/Preview.jpg")}, W(theirs)));
  std::string again = TestEnv::MakeTempDir("again");
  ASSERT_TRUE(TestEnv::RunQuietly({program, "x", "-o" + again, theirs}));
  ExpectSourceTree(again);
  EXPECT_EQ(TestEnv::ReadBytes(again + "/Preview.jpg"), "jpeg");
}

namespace {

using ArchiveFixtures::HandMadeArchive;
using ArchiveFixtures::Number;
using ArchiveFixtures::PutLe;
using ArchiveFixtures::SignatureHeader;
using ArchiveFixtures::Crc32;

// Gives the folder's whole content as one comparable string, such as
// "Link.nodl;real;real/Map.nodl;". Names are sorted because directory iteration has no fixed
// order. A missing folder gives "(none)", which differs from the empty string of an empty folder.
std::string TreeOf(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return "(none)";
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    names.push_back(it->path().lexically_relative(folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += n + ";";
  return out;
}

}  // namespace

// Damage in the signature header is refused before libarchive reads
// anything (a crafted header there made it spend seconds and gigabytes).
TEST(RunSevenZip, DamagedSignatureHeadersFailAtOnce) {
  std::string src = TestEnv::MakeTempDir("src");
  Write(src + "/data.bin", std::string(2000, 'd'));
  std::string dir = TestEnv::MakeTempDir("sig");
  std::string arc = dir + "/good.7z";
  ASSERT_TRUE(ArchiveAddStored({W(src + "/data.bin")}, W(arc)));
  const std::string good = TestEnv::ReadBytes(arc);
  ASSERT_GT(good.size(), 32u);

  // Each case changes the start header (offset 12: next header offset,
  // 20: its size, 28: its CRC) and, unless said, repairs the start CRC.
  auto patched = [&good](size_t at, uint64_t value, int bytes, bool fixStartCrc = true) {
    // Works on a copy, so each case carries one change to the good archive. The value goes in with
    // its lowest byte first: 0x12345678 at offset 28 becomes 78 56 34 12.
    std::string b = good;
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    // The start CRC sits at offset 8 and covers the 20 bytes from offset 12 to 31, so it has to be
    // computed after the patch. With it repaired, a case gets past that check and reaches the one
    // it is meant for.
    if (fixStartCrc) {
      uint32_t crc = Crc32(b.substr(12, 20));
      for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    return b;
  };
  // The bytes that follow the 32-byte signature header; the next header's offset and size must fit
  // within them together.
  const uint64_t room = good.size() - 32;
  std::string wrongFirst = good;
  wrongFirst[good.size() - 1] ^= 0x01;  // the next header no longer matches its CRC
  // For "size past end" the size alone would just fit in `room`, and only adding the offset goes
  // beyond it. In the wrapping case the offset is 2^64 - 4, so adding a header size of, say, 100
  // gives 96 in 64 bits, which looks harmless unless the sum is checked for overflow.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"start crc", patched(12, 1, 1, false)},
      {"offset past end", patched(12, room + 1, 8)},
      {"size past end", patched(20, room, 8)},
      {"offset plus size wraps", patched(12, UINT64_MAX - 3, 8)},
      {"huge size", patched(20, uint64_t{1} << 62, 8)},
      {"header crc", patched(28, 0x12345678, 4)},
      {"header bytes", wrongFirst},
      {"version", patched(6, 1, 1, true)},
      {"no header but an offset", patched(20, 0, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share this file and the "out" folder, so an extraction that wrongly created the
    // folder would make the following cases fail as well.
    std::string path = dir + "/case.7z";
    Write(path, c.bytes);
    EXPECT_TRUE(ArchiveIsSevenZip(W(path)));  // the quick signature check still passes
    EXPECT_FALSE(ArchiveTest(W(path)));
    std::string out = dir + "/out";
    EXPECT_FALSE(ArchiveExtract(W(path), W(out)));
    EXPECT_FALSE(fs::exists(out));
    // Adding has to read the existing archive first, so the same damage must stop it and leave the
    // file byte for byte as it was.
    EXPECT_FALSE(ArchiveAddStored({W(src + "/data.bin")}, W(path)));
    EXPECT_EQ(TestEnv::ReadBytes(path), c.bytes);
  }
}

// Sizes the archive declares must fit in the target's free space before
// anything is written: a small archive cannot fill the disk.
TEST(RunSevenZip, ExtractRefusesDeclaredSizesBeyondTheFreeSpace) {
  std::string dir = TestEnv::MakeTempDir("bomb");
  // The third argument is the size the header declares, independent of the five bytes really
  // present. Here they agree, which shows that an archive built this way extracts when its size is
  // plausible.
  const std::string fits = HandMadeArchive("small.bin", "12345", 5);
  Write(dir + "/fits.7z", fits);
  ASSERT_TRUE(ArchiveExtract(W(dir + "/fits.7z"), W(dir + "/ok")));
  EXPECT_EQ(TestEnv::ReadBytes(dir + "/ok/small.bin"), "12345");

  // 2^50 bytes (a petabyte) fits on no test machine.
  Write(dir + "/bomb.7z", HandMadeArchive("huge.bin", "12345", uint64_t{1} << 50));
  // Reads the archive with libarchive directly to show that its header is well formed and does
  // declare 2^50 bytes. The refusals below are then due to that size and not to a mistake in the
  // hand-made bytes.
  archive* a = archive_read_new();
  archive_read_support_format_7zip(a);
  ASSERT_EQ(archive_read_open_filename(a, (dir + "/bomb.7z").c_str(), 4096), ARCHIVE_OK);
  archive_entry* entry = nullptr;
  ASSERT_EQ(archive_read_next_header(a, &entry), ARCHIVE_OK);  // what libarchive would trust
  EXPECT_EQ(archive_entry_size(entry), int64_t{1} << 50);
  archive_read_free(a);

  // Neither "out" nor "new" exists yet, so the free space has to be found out for a target that is
  // still missing.
  EXPECT_FALSE(ArchiveExtract(W(dir + "/bomb.7z"), W(dir + "/out/new")));
  EXPECT_FALSE(fs::exists(dir + "/out"));  // not even the folder was made
  EXPECT_FALSE(ArchiveExtractFiles(W(dir + "/bomb.7z"), W(dir + "/out"), {u"huge.bin"}));
  EXPECT_FALSE(fs::exists(dir + "/out"));
  // Items not asked for do not count.
  EXPECT_TRUE(ArchiveExtractFiles(W(dir + "/bomb.7z"), W(dir + "/out"), {u"other.bin"}));
}

// A write that fails half-way (here: a file-size limit standing in for a
// full disk) takes away every file and folder the extraction made, and
// leaves what was there before.
TEST(RunSevenZip, FailedExtractionRemovesWhatItWrote) {
  // Only large.bin, at 300 KiB, exceeds the child's limit of 100 KiB; the small files can be
  // written, so there is something to clean up.
  std::string src = TestEnv::MakeTempDir("src");
  Write(src + "/a/first.txt", "first");
  Write(src + "/a/b/second.txt", "second");
  Write(src + "/z/large.bin", std::string(300 * 1024, 'L'));
  std::string arc = TestEnv::MakeTempDir("arc") + "/Map.nodl";
  ASSERT_TRUE(ArchiveAddStored({W(src + "/a"), W(src + "/z")}, W(arc)));

  std::string base = TestEnv::MakeTempDir("full");
  Write(base + "/work/kept.txt", "kept");
  fs::create_directories(base + "/work/a");  // an existing folder stays
  // Taken over the whole of `base`, so that a leftover "fresh" folder, two levels above the files,
  // would show as well.
  const std::string before = TreeOf(base);

  // The child works on this process's files (the fast, forking style).
  for (const std::string& target : {base + "/work", base + "/fresh/deep"}) {
    SCOPED_TRACE(target);
    auto extractWithLimit = [&arc, &target] {
      // By default this signal kills the process when a write goes over the limit. Ignored, it
      // lets the write fail with an error, so the extraction can return and clean up.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = 100 * 1024;
      setrlimit(RLIMIT_FSIZE, &limit);
      // Exit code 0 stands for a failed extraction, the expected result. _exit ends the child
      // without running the test program's own exit handlers.
      _exit(ArchiveExtract(W(arc), W(target)) ? 1 : 0);
    };
    EXPECT_EXIT(extractWithLimit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(TreeOf(base), before);
  }
  EXPECT_EQ(TestEnv::ReadBytes(base + "/work/kept.txt"), "kept");
  // Without the limit the same extraction succeeds.
  ASSERT_TRUE(ArchiveExtract(W(arc), W(base + "/work")));
  EXPECT_EQ(TestEnv::ReadBytes(base + "/work/z/large.bin"), std::string(300 * 1024, 'L'));
}

// Saving follows the rules of every file replacement: through a symbolic
// link the link's target is replaced (the link stays a link), and a
// read-only archive is kept as it is.
TEST(RunSevenZip, AddFollowsLinksAndKeepsReadOnlyArchives) {
  std::string src = TestEnv::MakeTempDir("src");
  Write(src + "/Header.xml", "one");
  Write(src + "/Content.xml", "two");
  std::string dir = TestEnv::MakeTempDir("link");
  fs::create_directories(dir + "/real");
  std::string real = dir + "/real/Map.nodl";
  ASSERT_TRUE(ArchiveAddStored({W(src + "/Header.xml")}, W(real)));
  // The link's target is relative and so resolves from the link's own folder, not from the current
  // one.
  fs::create_symlink("real/Map.nodl", dir + "/Link.nodl");

  ASSERT_TRUE(ArchiveAddStored({W(src + "/Content.xml")}, W(dir + "/Link.nodl")));
  EXPECT_TRUE(fs::is_symlink(dir + "/Link.nodl"));
  std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtract(W(real), W(out)));
  EXPECT_EQ(TreeOf(out), "Content.xml;Header.xml;");
  EXPECT_EQ(TreeOf(dir + "/real"), "Map.nodl;");  // the temporary file was beside the target

  // Replacing a file by renaming another over it needs write permission on the folder, not on the
  // file. The file's read-only state therefore has to be respected explicitly, whether it is
  // reached directly or through the link.
  fs::permissions(real, fs::perms::owner_read | fs::perms::group_read);
  const std::string before = TestEnv::ReadBytes(real);
  Write(src + "/Preview.jpg", "jpeg");
  EXPECT_FALSE(ArchiveAddStored({W(src + "/Preview.jpg")}, W(real)));
  EXPECT_FALSE(ArchiveAddStored({W(src + "/Preview.jpg")}, W(dir + "/Link.nodl")));
  EXPECT_EQ(TestEnv::ReadBytes(real), before);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::owner_write, fs::perms::none);
  // The whole listing shows that the refused saves left no temporary file beside the link or
  // beside the archive.
  EXPECT_EQ(TreeOf(dir), "Link.nodl;real;real/Map.nodl;");
}

// Nothing is staged outside the target's folder: saving works with no
// usable temporary folder at all (as with a /tmp smaller than the map).
TEST(RunSevenZip, AddNeedsNoTemporaryFolder) {
  std::string src = TestEnv::MakeTempDir("src");
  Write(src + "/media/big.bin", std::string(3 * 1024 * 1024 + 17, 'b'));
  Write(src + "/Header.xml", "<Header/>");
  // The child's exit code names the step that failed: 1 for adding, 2 for extracting and 3 for
  // content that differs. TMPDIR is changed inside the child only.
  std::string arc = TestEnv::MakeTempDir("arc") + "/Map.nodl";
  // The child checks what it wrote itself: a death test's child may be the
  // executable run afresh, with folders of its own.
  EXPECT_EXIT(
      {
        setenv("TMPDIR", "/nonexistent/no-temporary-folder", 1);
        if (!ArchiveAddStored({W(src + "/Header.xml"), W(src + "/media")}, W(arc))) _exit(1);
        std::string out = TestEnv::MakeTempDir("out");
        if (!ArchiveExtract(W(arc), W(out))) _exit(2);
        _exit(TestEnv::ReadBytes(out + "/media/big.bin") == std::string(3 * 1024 * 1024 + 17, 'b')
                  ? 0
                  : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// What the writer stores comes back exactly, through libarchive and
// through 7-Zip: sizes across the number encoding's steps and the write
// buffer's edge, empty files and folders, non-ASCII names, modification
// times and read-only files.
TEST(RunSevenZip, WrittenArchivesRoundTripExactly) {
  std::string src = TestEnv::MakeTempDir("src");
  // The encoding gains a byte at each factor of 128: 127 takes one byte and 128 two, 16383 two and
  // 16384 three, and 2097152 + 5 needs four.
  const size_t sizes[] = {1, 127, 128, 16383, 16384, 1 << 20, (1 << 20) + 1, 2097152 + 5};
  std::string expected;
  for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
    std::string bytes(sizes[i], '\0');
    // 131 is odd, so the values run through all 256 bytes before repeating, and `i` shifts the
    // start: f0 begins with 0 and f1 with 1. Swapped files or misplaced blocks therefore show up.
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 131 + i) & 0xFF);
    Write(src + "/t/f" + std::to_string(i), bytes);
  }
  Write(src + "/t/empty", "");
  Write(src + "/t/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt", "emoji");
  fs::create_directories(src + "/t/hollow");
  fs::permissions(src + "/t/f0", fs::perms::owner_read);
  // UTIME_OMIT leaves the access time alone. The nanoseconds are a multiple of 100, the step of
  // the times in a 7z archive, so they can come back exactly. The time is set after the file is
  // written, as writing would renew it.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123456700}};
  utimensat(AT_FDCWD, (src + "/t/f1").c_str(), times, 0);

  std::string arc = TestEnv::MakeTempDir("arc") + "/t.7z";
  ASSERT_TRUE(ArchiveAddStored({W(src + "/t")}, W(arc)));
  ASSERT_TRUE(ArchiveTest(W(arc)));
  std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtract(W(arc), W(out)));
  EXPECT_EQ(TreeOf(out + "/t"), TreeOf(src + "/t"));
  for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
    const std::string name = "/t/f" + std::to_string(i);
    EXPECT_EQ(TestEnv::ReadBytes(out + name), TestEnv::ReadBytes(src + name)) << name;
  }
  struct stat info;
  ASSERT_EQ(stat((out + "/t/f1").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 123456700);
  EXPECT_TRUE(fs::is_directory(out + "/t/hollow"));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/t/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt"), "emoji");

  std::string program = SevenZipProgram();
  if (program.empty()) GTEST_SKIP() << "no 7z program installed";
  EXPECT_TRUE(TestEnv::RunQuietly({program, "t", arc}));
  std::string by7z = TestEnv::MakeTempDir("by7z");
  ASSERT_TRUE(TestEnv::RunQuietly({program, "x", "-o" + by7z, arc}));
  EXPECT_EQ(TreeOf(by7z + "/t"), TreeOf(src + "/t"));
  // f7 is the largest file, at 2097157 bytes, and the one whose size needs the longest encoding.
  EXPECT_EQ(TestEnv::ReadBytes(by7z + "/t/f7"), TestEnv::ReadBytes(src + "/t/f7"));
  ASSERT_EQ(stat((by7z + "/t/f0").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0400u);  // the mode travels in the attributes
}

// Archives are read from regular files only: a pipe would block the reader.
TEST(RunSevenZip, PipesAreNoArchives) {
  std::string dir = TestEnv::MakeTempDir("pipe");
  // Nobody opens the pipe for writing, so a plain open for reading would wait forever; the kind of
  // file has to be known before that.
  ASSERT_EQ(mkfifo((dir + "/pipe.7z").c_str(), 0600), 0);
  EXPECT_FALSE(ArchiveIsSevenZip(W(dir + "/pipe.7z")));
  EXPECT_FALSE(ArchiveTest(W(dir + "/pipe.7z")));
  EXPECT_FALSE(ArchiveExtract(W(dir + "/pipe.7z"), W(dir + "/out")));
  // A device that delivers zeros without end, so reading it to its end would not finish.
  EXPECT_FALSE(ArchiveExtract(W("/dev/zero"), W(dir + "/out")));
  EXPECT_FALSE(fs::exists(dir + "/out"));
}

namespace {

// `header` stored as 7-Zip stores headers: LZMA-compressed, described by an
// encoded header that follows the packed bytes. `crcOffset` spoils the CRC.
std::string WithEncodedHeader(const std::string& data, const std::string& header,
                              const std::string& method = std::string("\x03\x01\x01", 3),
                              uint32_t crcOffset = 0) {
  // The raw encoder writes no container around the data, so the decoder learns the settings solely
  // from the properties that are placed in the encoded header below.
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 1);
  options.dict_size = 1 << 16;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
  // Short input can grow when compressed, hence the 1024 bytes to spare. The loop ends at the end
  // of the stream or at an error, and what is left in avail_out is then cut off.
  std::string packed(header.size() + 1024, '\0');
  stream.next_in = reinterpret_cast<const uint8_t*>(header.data());
  stream.avail_in = header.size();
  stream.next_out = reinterpret_cast<uint8_t*>(packed.data());
  stream.avail_out = packed.size();
  while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK) {
  }
  packed.resize(packed.size() - stream.avail_out);
  lzma_end(&stream);
  lzma_filter encoded = {LZMA_FILTER_LZMA1, &options};
  uint32_t propertiesSize = 0;
  lzma_properties_size(&propertiesSize, &encoded);
  std::string props(propertiesSize, '\0');
  lzma_properties_encode(&encoded, reinterpret_cast<uint8_t*>(props.data()));

  // The packed header starts right after `data`, so its position is data.size(): 5 for "hello".
  // `data` stays in front because OneFileHeader places its own stream at position 0.
  std::string h = "\x17\x06" + Number(data.size()) + Number(1) + "\x09" + Number(packed.size()) +
                  std::string(1, '\0');
  h += "\x07\x0B" + Number(1) + std::string(1, '\0') + Number(1);
  // The low bits hold the length of the method's id, and the properties follow it: the default id
  // of three bytes gives 0x23, one of four bytes 0x24.
  h += static_cast<char>(0x20 | method.size());
  h += method + Number(props.size()) + props;
  // Size and CRC describe the header after unpacking, not the packed bytes. A crcOffset of 1 thus
  // leaves everything decodable and spoils only the final comparison.
  h += "\x0C" + Number(header.size()) + "\x0A\x01";
  PutLe(h, Crc32(header) + crcOffset, 4);
  h += std::string(2, '\0');
  return SignatureHeader(data + packed, h);
}

// A plain header of one stored file "a.txt" holding `data`.
std::string OneFileHeader(const std::string& data) {
  std::string h = "\x01\x04\x06" + Number(0) + Number(1) + "\x09" + Number(data.size());
  // Zero bytes are added as counted strings throughout, because a plain literal ends at its first
  // zero when it becomes a std::string.
  h += std::string(1, '\0');
  h += "\x07\x0B" + Number(1) + std::string(1, '\0') + Number(1) + std::string("\x01\x00", 2);
  // The file is stored as it is, so the unpacked size equals the packed one and the CRC is that of
  // `data` itself.
  h += "\x0C" + Number(data.size()) + std::string(1, '\0');
  h += "\x08\x0A\x01";
  PutLe(h, Crc32(data), 4);
  h += std::string(2, '\0');
  // Five UTF-16 units and a terminating zero unit make 12 bytes. With the zero byte in front the
  // block is 13 bytes long, and that is the length written before it.
  const std::string names = std::string(1, '\0') + std::string("a\0.\0t\0x\0t\0\0\0", 12);
  h += "\x05" + Number(1) + "\x11" + Number(names.size()) + names + std::string(2, '\0');
  return h;
}

}  // namespace

// libarchive trusts the counts in a header: a few bytes declaring ten
// million folders cost it seconds and a gigabyte. Headers are read first,
// compressed ones decoded, and counts that the header's bytes cannot
// describe are refused at once; sound headers of either kind still read.
TEST(RunSevenZip, HeadersWithImpossibleCountsAreRefused) {
  const std::string data = "hello";
  // Ten million folders are declared, but only one is described before the header ends. The two
  // headers below do the same with fifty million files and a hundred million pack streams.
  const std::string folders = "\x01\x04\x06" + Number(0) + Number(1) + "\x09" + Number(5) +
                              std::string(1, '\0') + "\x07\x0B" + Number(10000000) +
                              std::string(1, '\0') + Number(1) + std::string("\x01\x00", 2) +
                              std::string(4, '\0');
  const std::string files = "\x01\x05" + Number(50000000) + std::string(2, '\0');
  const std::string streams = "\x01\x04\x06" + Number(0) + Number(100000000) +
                              std::string(3, '\0');
  std::string dir = TestEnv::MakeTempDir("counts");
  // The two sound cases show that the hand-made bytes are readable in both forms, so a refusal
  // comes from the one thing changed. "encrypted" alters only the method's id; the packed bytes
  // are the same as in "encoded".
  struct Case {
    const char* name;
    std::string bytes;
    bool sound;
  } cases[] = {
      {"plain", SignatureHeader(data, OneFileHeader(data)), true},
      {"encoded", WithEncodedHeader(data, OneFileHeader(data)), true},
      {"folders", SignatureHeader(data, folders), false},
      {"files", SignatureHeader(data, files), false},
      {"pack streams", SignatureHeader(data, streams), false},
      {"encoded folders", WithEncodedHeader(data, folders), false},
      {"encoded files", WithEncodedHeader(data, files), false},
      {"encoded crc", WithEncodedHeader(data, OneFileHeader(data), "\x03\x01\x01", 1), false},
      {"encrypted", WithEncodedHeader(data, OneFileHeader(data), "\x06\xF1\x07\x01"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".7z";
    Write(path, c.bytes);
    EXPECT_EQ(ArchiveTest(W(path)), c.sound);
    std::string out = dir + "/out";
    EXPECT_EQ(ArchiveExtract(W(path), W(out)), c.sound);
    if (c.sound) {
      EXPECT_EQ(TestEnv::ReadBytes(out + "/a.txt"), data);
    }
    // Without this the a.txt of a sound case would still be there for the next one and could hide
    // an extraction that wrote nothing.
    fs::remove_all(out);
  }
}
