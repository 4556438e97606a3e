/*
 * Runs tables of path texts through RFile's string functions and compares each result with an
 * exact expected text. Windows and POSIX spellings stand side by side, since one build has to
 * handle both separators. Each test stands alone and passes nothing to the next. Most rows pin
 * edge cases, such as roots, empty texts, names without a folder and folder names that merely
 * share a prefix, so a changed expectation here means changed behaviour for callers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {
std::string U8(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

struct Case {
  std::u16string in;
  std::u16string out;
};

// 300 characters exceed the 260 of Windows' MAX_PATH, the length at which a long-path prefix could
// be expected; the text must still come back unchanged.
TEST(RFilePaths, ToLongPathLeavesEveryPathAlone) {
  std::u16string longPath(300, u'a');
  EXPECT_EQ(RFile::ToLongPath(longPath), longPath);
  EXPECT_EQ(RFile::ToLongPath(u"/a/b"), u"/a/b");
}

// The cut falls at the last separator of either kind. The slash root survives as a folder ("/home"
// gives "/"), while a leading backslash does not ("\b.txt" gives an empty text), and a root has no
// parent.
TEST(RFilePaths, GetFolderPath) {
  const std::vector<Case> cases = {
      {u"C:\\a\\b.txt", u"C:\\a"}, {u"C:/a/b", u"C:/a"}, {u"C:\\a\\", u"C:\\a"},
      {u"C:\\", u"C:"},            {u"b.txt", u""},      {u"\\b.txt", u""},
      {u"/home/u/f.txt", u"/home/u"}, {u"/home", u"/"},  {u"/", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(RFile::GetFolderPath(c.in)), U8(c.out)) << U8(c.in);
}

// Percent decoding depends on a folder part: "C:\a\b%20c.txt" gives "b c.txt", but the bare
// "b%20c.txt" stays as it is. The query goes unless the second argument keeps it.
TEST(RFilePaths, GetFileNameWithExtension) {
  EXPECT_EQ(RFile::GetFileNameWithExtension(u"C:\\a\\b%20c.txt"), u"b c.txt");
  EXPECT_EQ(RFile::GetFileNameWithExtension(u"C:\\a\\b.png?w=10"), u"b.png");
  EXPECT_EQ(RFile::GetFileNameWithExtension(u"C:\\a\\b.png?w=10", true), u"b.png?w=10");
  EXPECT_EQ(RFile::GetFileNameWithExtension(u"C:\\a\\"), u"");
  EXPECT_EQ(RFile::GetFileNameWithExtension(u"b%20c.txt"), u"b%20c.txt");
  EXPECT_EQ(RFile::GetFileNameWithExtension(u"/x.txt"), u"x.txt");
  EXPECT_EQ(RFile::GetFileNameWithExtension(u""), u"");
  // Decomposed e + U+0301 comes back composed.
  EXPECT_EQ(RFile::GetFileNameWithExtension(u"/a/e\u0301.txt"), u"\u00e9.txt");
  // A path that is all query has no name; the scan stays inside the text.
  EXPECT_EQ(RFile::GetFileNameWithExtension(u"?q"), u"?q");
}

// Just the last extension goes, so "b.c.txt" gives "b.c". A dot name behind a folder gives an
// empty text, while the bare ".profile" stays whole.
TEST(RFilePaths, GetFileName) {
  const std::vector<Case> cases = {
      {u"C:\\a\\b.c.txt", u"b.c"}, {u"C:\\a\\b", u"b"},     {u"b.txt", u"b"},
      {u"noext", u"noext"},        {u"C:\\a\\.hidden", u""}, {u"\\b.txt", u"\\b"},
      {u"/a/b%20c.png?w=1", u"b c"}, {u"/tmp", u"tmp"},     {u"/b.txt", u"b"},
      {u".profile", u".profile"},  {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(RFile::GetFileName(c.in)), U8(c.out)) << U8(c.in);
  // With both flags set the extension stays and the query still goes.
  EXPECT_EQ(RFile::GetFileName(u"/a/b.png?w=1", true, true), u"b.png");
}

TEST(RFilePaths, GetExtension) {
  // This folder really exists on disk. Its name ends in ".y", which by text alone would read as an
  // extension, so the empty result expected below rests on the folder being there.
  std::u16string folder = RStringUtils::ToUTF16(TestEnv::MakeTempDir("ext") + "/x.y");
  ASSERT_TRUE(RFile::CreateFolder(folder));
  const std::vector<Case> cases = {
      {u"C:\\a\\b.txt", u"txt"}, {u"B.TXT", u"TXT"}, {u"C:\\a.d\\b", u""},
      {u"C:\\a\\b.", u""},       {u"/a.d/b", u""},   {u"C:/a.d/b", u""},
      {u"noext", u""},           {folder, u""},      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(RFile::GetExtension(c.in)), U8(c.out)) << U8(c.in);
}

TEST(RFilePaths, GetDriveAndChangeExtension) {
  EXPECT_EQ(RFile::GetDrive(u"C:\\a"), u"C:");
  EXPECT_EQ(RFile::GetDrive(u"/a/b"), u"");
  EXPECT_EQ(RFile::ChangeExtension(u"/a/b.txt", u"png"), u"/a/b.png");
  // The folder and the new name are joined with '/', even when the rest of the path uses
  // backslashes.
  EXPECT_EQ(RFile::ChangeExtension(u"C:\\a\\b.txt", u"png"), u"C:\\a/b.png");
  // The function adds its own dot, so an extension passed with one ends up with two.
  EXPECT_EQ(RFile::ChangeExtension(u"b.txt", u".png"), u"b..png");
  EXPECT_EQ(RFile::ChangeExtension(u"/b.txt", u"png"), u"/b.png");
  EXPECT_EQ(RFile::ChangeExtensionSep(u"Icons/a/b.png", u"jpg", u"/"), u"Icons/a/b.jpg");
}

// Separators in both parts are converted to the requested one, and one separator at the joint is
// dropped: a name starting with two keeps the second. With '|' the slash inside the folder stays,
// giving "/a|b".
TEST(RFilePaths, CombinePath) {
  struct Combine {
    std::u16string folder, name;
    char16_t sep;
    std::u16string out;
  };
  const std::vector<Combine> cases = {
      {u"C:\\a\\", u"\\b", u'\\', u"C:\\a\\b"}, {u"C:/a", u"b/c", u'\\', u"C:\\a\\b\\c"},
      {u"C:\\a\\", u"", u'\\', u"C:\\a"},       {u"", u"\\b", u'\\', u"b"},
      {u"C:\\a", u"\\\\b", u'\\', u"C:\\a\\\\b"}, {u"/a\\b", u"c\\d", u'/', u"/a/b/c/d"},
      {u"/a/", u"/b", u'/', u"/a/b"},           {u"/a", u"b", u'|', u"/a|b"},
      {u"", u"", u'/', u""},
  };
  for (const Combine& c : cases) {
    EXPECT_EQ(U8(RFile::CombinePath(c.folder, c.name, c.sep)), U8(c.out)) << U8(c.folder);
  }
  EXPECT_EQ(RFile::CombinePath(u"/a", u"b"), u"/a/b");
}

TEST(RFilePaths, CombinePathAndExtension) {
  EXPECT_EQ(RFile::CombinePathAndExtension(u"C:\\a", u"b", u".txt", u'\\'), u"C:\\a\\b.txt");
  // A dot that ends the name is not doubled, whereas an empty extension still leaves the dot
  // behind, as the next line shows.
  EXPECT_EQ(RFile::CombinePathAndExtension(u"C:\\a", u"b.", u"txt", u'\\'), u"C:\\a\\b.txt");
  EXPECT_EQ(RFile::CombinePathAndExtension(u"C:\\a", u"b", u"", u'\\'), u"C:\\a\\b.");
  EXPECT_EQ(RFile::CombinePathAndExtension(u"/a", u"b", u"nodl"), u"/a/b.nodl");
}

TEST(RFilePaths, GetRelativePathNeedsASeparatorAfterTheBase) {
  struct Rel {
    std::u16string path, base, out;
  };
  const std::vector<Rel> cases = {
      {u"C:\\a\\b\\c", u"C:\\a", u"b\\c"}, {u"D:\\x", u"C:\\a", u"D:\\x"},
      {u"C:\\a", u"C:\\a", u""},           {u"/a/b/c", u"/a/", u"b/c"},
      {u"/a/b", u"/", u"a/b"},             {u"/a/b", u"", u"/a/b"},
      // Not inside: a longer folder name that shares the base's text.
      {u"C:\\ab\\c", u"C:\\a", u"C:\\ab\\c"}, {u"/a/bc", u"/a/b", u"/a/bc"},
  };
  for (const Rel& c : cases) {
    EXPECT_EQ(U8(RFile::GetRelativePath(c.path, c.base)), U8(c.out)) << U8(c.path);
  }
  // The list is changed in place; an entry outside the base keeps both its position and its full
  // text.
  std::vector<std::u16string> list = {u"/a/x", u"/b/y", u"/a/z/w"};
  RFile::MakePathsRelative(list, u"/a");
  EXPECT_EQ(list, (std::vector<std::u16string>{u"x", u"/b/y", u"z/w"}));
}

// The result is the full path cut after the first component below the base, so "/a/b/c/d.txt"
// under "/a" gives "/a/b". The base itself and paths outside it give an empty text.
TEST(RFilePaths, GetTopFolderBelow) {
  struct Top {
    std::u16string path, base, out;
  };
  const std::vector<Top> cases = {
      {u"C:\\a\\b\\c\\d.txt", u"C:\\a", u"C:\\a\\b"}, {u"C:\\ab\\c", u"C:\\a", u""},
      {u"/a/b/c/d.txt", u"/a", u"/a/b"},            {u"/a/b/c", u"/a/", u"/a/b"},
      {u"/a/b", u"/a", u"/a/b"},                    {u"/a", u"/a", u""},
      {u"/x/y", u"/", u"/x"},                       {u"/a/bc/d", u"/a/b", u""},
  };
  for (const Top& c : cases) {
    EXPECT_EQ(U8(RFile::GetTopFolderBelow(c.path, c.base)), U8(c.out)) << U8(c.path);
  }
}

// Units step by 1000 and end at GB, so a million million bytes read "1000.00 GB". 999999 bytes
// show as 999.99 KB, not as 1000.00 KB.
TEST(RFilePaths, FormatFileSize) {
  struct Size {
    uint64_t bytes;
    std::u16string text;
  };
  const std::vector<Size> cases = {
      {0, u"0 Bytes"},           {999, u"999 Bytes"},          {1000, u"1.00 KB"},
      {999999, u"999.99 KB"},    {1234567, u"1.23 MB"},        {1500000, u"1.50 MB"},
      {1999999999, u"2.00 GB"},  {5000000000ull, u"5.00 GB"},  {1000000000000ull, u"1000.00 GB"},
  };
  for (const Size& c : cases) EXPECT_EQ(U8(RFile::FormatFileSize(c.bytes)), U8(c.text));
}
}  // namespace
