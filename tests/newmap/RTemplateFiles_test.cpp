// The template gallery's files: the web base and its test setter, the
// gate for index names, revision files, and a download checked before it
// replaces the working copy.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "newmap/RTemplateFiles.h"
#include "render/RJpegWriter.h"
#include "support/ArchiveFixtures.h"
#include "support/TestEnv.h"

namespace {

std::u16string U16(const std::string& text) { return RStringUtils::ToUTF16(text); }

// SetWebHost is static and its value outlives the call, so the test checks the default first, then
// swaps the host, then puts the default back. A local host left set would carry over into later
// tests of the same process.
TEST(TemplateFiles, WebBaseAndTemplateAddresses) {
  EXPECT_EQ(RTemplateFiles::GetWebBase(),
            u"https://www.larkspinel.com/resources/templates/vevomaps/");
  // Only the scheme, host and port are replaced. The path below them stays, and the space in a
  // template name becomes %20.
  RTemplateFiles::SetWebHost(u"https://127.0.0.1:4443");
  EXPECT_EQ(RTemplateFiles::GetTemplateUrl(u"Simple", u"Tron Green"),
            u"https://127.0.0.1:4443/resources/templates/vevomaps/Simple/Tron%20Green");
  RTemplateFiles::SetWebHost(u"");
  EXPECT_EQ(RTemplateFiles::GetWebBase(),
            u"https://www.larkspinel.com/resources/templates/vevomaps/");
  // The download folder lies inside the template folder, so the name gate below must refuse
  // ".incoming" as an index name.
  EXPECT_EQ(RTemplateFiles::GetIncomingFolder(), RTemplateFiles::GetLocalFolder() + u"/.incoming");
}

TEST(TemplateFiles, IndexNamesThatWouldLeaveTheirFolderAreRefused) {
  struct Case {
    const char16_t* name;
    bool usable;
  };
  // Two dots matter only as the whole name, so "a..b" passes. Both kinds of slash are refused, as
  // are control characters such as tab and newline.
  const Case cases[] = {
      {u"Simple", true},     {u"Tron Green", true}, {u"Über", true},     {u"a..b", true},
      {u"", false},          {u".", false},         {u"..", false},      {u".incoming", false},
      {u"a/b", false},       {u"..\\x", false},     {u"a\\b", false},    {u"tab\there", false},
      {u"line\nbreak", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.name));
    EXPECT_EQ(RTemplateFiles::IsUsableName(c.name), c.usable);
  }
  // The explicit length of 5 keeps the embedded null and the x after it. As a plain pointer in the
  // table the name would end at "nul".
  EXPECT_FALSE(RTemplateFiles::IsUsableName(std::u16string(u"nul\0x", 5)));
}

TEST(TemplateFiles, RevisionsReadTheirLeadingDigits) {
  const std::u16string path = U16(TestEnv::MakeTempDir("rev") + "/revision.txt");
  struct Case {
    const char* text;
    uint64_t value;
  };
  // A leading plus is accepted and reading stops at the first other character, so "+42\n" gives
  // 42. Text without leading digits, or with a minus, gives 0. 18446744073709551615 is the largest
  // 64-bit value; the last case has one digit more and must give that value too.
  const Case cases[] = {{"17", 17},          {"+42\n", 42},    {"7 apples", 7},
                        {"none", 0},         {"", 0},          {"-3", 0},
                        {"18446744073709551615", UINT64_MAX}, {"184467440737095516159", UINT64_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(TestEnv::WriteBytes(RStringUtils::ToUTF8(path), c.text));
    EXPECT_EQ(RTemplateFiles::ReadRevision(path), c.value);
  }
  // A missing file reads as 0, so callers cannot tell it from a stored 0.
  EXPECT_EQ(RTemplateFiles::ReadRevision(path + u".missing"), 0u);
  ASSERT_TRUE(RTemplateFiles::WriteRevision(path, 123456789012345ull));
  // The file holds the bare digits with no newline, and the value is too large for 32 bits.
  EXPECT_EQ(TestEnv::ReadBytes(RStringUtils::ToUTF8(path)), "123456789012345");
}

TEST(TemplateFiles, ADownloadReplacesTheWorkingCopyOnlyWhenItChecks) {
  const std::string dir = TestEnv::MakeTempDir("place");
  const std::string incoming = dir + "/.incoming";
  RFile::CreateFolderTree(U16(incoming));
  // Good files of each kind.
  const std::string goodMap = dir + "/good.nodl";
  ArchiveFixtures::WriteRawArchive(goodMap, {{"Content.xml", "<Map/>"}});
  // 8 by 8 pixels of 3 bytes each, 192 bytes in all.
  std::vector<uint8_t> pixels(8 * 8 * 3, 200);
  const std::string goodJpeg = dir + "/good.jpg";
  ASSERT_TRUE(WriteJpegFile(U16(goodJpeg), pixels.data(), 8, 8, 3, 90));
  const std::string jpegBytes = TestEnv::ReadBytes(goodJpeg);
  struct Case {
    const char* name;
    const char* target;  // below dir/Simple/T
    std::string bytes;
    bool placed;
  };
  // Each kind of file has its own check. The broken map begins with the "7z" of a real archive, so
  // a look at the first two letters is not enough. An empty revision is refused here although
  // ReadRevision would take it as 0.
  const std::vector<Case> cases = {
      {"index", "index.xml", "<Templates><Simple name=\"Simple\"/></Templates>", true},
      {"broken index", "index.xml", "<Templates><Simple", false},
      {"header", "Header.xml", "<Header/>", true},
      {"map", "T.nodl", TestEnv::ReadBytes(goodMap), true},
      {"broken map", "T.nodl", "7z but not really", false},
      {"picture", "Preview.jpg", jpegBytes, true},
      {"broken picture", "Preview.jpg", "not a jpeg", false},
      {"revision", "revision.txt", "12", true},
      {"empty revision", "revision.txt", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string target = U16(dir + "/Simple/T/" + c.target);
    // The old text names its target, so a refused download can be seen to have left exactly this
    // file untouched.
    const std::string before = "working copy of " + std::string(c.target);
    RFile::CreateFolderTree(RFile::GetFolderPath(target));
    ASSERT_TRUE(TestEnv::WriteBytes(RStringUtils::ToUTF8(target), before));
    const std::u16string downloaded = U16(incoming + "/" + c.target);
    ASSERT_TRUE(TestEnv::WriteBytes(RStringUtils::ToUTF8(downloaded), c.bytes));
    EXPECT_EQ(RTemplateFiles::PlaceDownloaded(downloaded, target), c.placed);
    // The download is gone on refusal as well. Left behind, it would be taken for a partial file
    // and continued by the next download.
    EXPECT_FALSE(RFile::FileExists(downloaded));
    // Comparing inside EXPECT_TRUE keeps the raw archive and picture bytes out of a failure
    // message.
    EXPECT_TRUE(TestEnv::ReadBytes(RStringUtils::ToUTF8(target)) == (c.placed ? c.bytes : before));
  }
  EXPECT_FALSE(RTemplateFiles::PlaceDownloaded(U16(incoming + "/gone.xml"), U16(dir + "/x.xml")));
}

}  // namespace
