#include "foundation/RSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {

class RSettingsTest : public testing::Test {
 protected:
  // Every test starts from an empty settings folder and an empty store.
  void SetUp() override {
    RFile::DeleteFolder(Folder());
    RSettings::Load();
  }

  static std::u16string Folder() {
    return RFile::CombinePath(RFile::GetAppDataFolder(), u"AppSettings");
  }
  static std::string FilePath(const std::string& name) {
    return RStringUtils::ToUTF8(Folder()) + "/" + name;
  }
};

TEST_F(RSettingsTest, ReadersGiveDefaultsAndReadStoredTextsLeniently) {
  EXPECT_EQ(RSettings::GetInt(u"S", u"G", u"k", 42), 42);
  EXPECT_EQ(RSettings::GetString(u"S", u"G", u"k", u"def"), u"def");
  EXPECT_FALSE(RSettings::HasGroup(u"S", u"G"));

  RSettings::SetString(u"S", u"G", u"k", u"12abc");
  EXPECT_EQ(RSettings::GetInt(u"S", u"G", u"k", 42), 12);
  RSettings::SetString(u"S", u"G", u"k", u"-1");
  EXPECT_EQ(RSettings::GetInt64(u"S", u"G", u"k", 0), UINT64_MAX);
  EXPECT_EQ(RSettings::GetUInt(u"S", u"G", u"k", 0), UINT32_MAX);
  RSettings::SetString(u"S", u"G", u"k", u"4294967296");
  EXPECT_EQ(RSettings::GetUInt(u"S", u"G", u"k", 0), UINT32_MAX);
  RSettings::SetString(u"S", u"G", u"k", u"1,5");
  EXPECT_FLOAT_EQ(RSettings::GetFloat(u"S", u"G", u"k", 0), 1.5f);
  // Another key of an existing group is still absent.
  EXPECT_EQ(RSettings::GetInt(u"S", u"G", u"other", 3), 3);
}

TEST_F(RSettingsTest, SettersCreateSectionAndGroup) {
  EXPECT_TRUE(RSettings::SetBool(u"S", u"G", u"b", true));
  EXPECT_TRUE(RSettings::HasGroup(u"S", u"G"));
  EXPECT_TRUE(RSettings::GetBool(u"S", u"G", u"b", false));
  EXPECT_TRUE(RSettings::SetUInt(u"S", u"G", u"u", 4000000000u));
  EXPECT_EQ(RSettings::GetString(u"S", u"G", u"u", u""), u"4000000000");
  EXPECT_TRUE(RSettings::SetInt64(u"S", u"G", u"l", UINT64_MAX));
  EXPECT_EQ(RSettings::GetInt64(u"S", u"G", u"l", 0), UINT64_MAX);
  EXPECT_TRUE(RSettings::SetFloat(u"S", u"G", u"f", 0.25f));
  EXPECT_EQ(RSettings::GetString(u"S", u"G", u"f", u""), u"0.25");
  EXPECT_TRUE(RSettings::SetInt(u"S", u"G", u"i", -5));
  EXPECT_EQ(RSettings::GetInt(u"S", u"G", u"i", 0), -5);

  EXPECT_FALSE(RSettings::RemoveGroup(u"S", u"Missing"));
  EXPECT_FALSE(RSettings::RemoveGroup(u"Missing", u"G"));
  EXPECT_TRUE(RSettings::RemoveGroup(u"S", u"G"));
  EXPECT_FALSE(RSettings::HasGroup(u"S", u"G"));
}

TEST_F(RSettingsTest, TagsAreStoredUnderTheirTagNameAndReplaced) {
  RXMLTag tag(u"X");
  tag.AddNewChildWithValue(u"item", u"one");
  RSettings::SetTag(u"S", u"G", u"Y", tag);
  tag.GetChildAt(0)->SetValue(u"two");
  RSettings::SetTag(u"S", u"G", u"Y", tag);

  const RXMLTag stored = RSettings::GetTag(u"S", u"G", u"Y", RXMLTag(u"default"));
  EXPECT_EQ(stored.GetName(), u"Y");
  ASSERT_EQ(stored.GetChildCount(), 1u);
  EXPECT_EQ(stored.GetChildAt(0)->GetValue(), u"two");
  EXPECT_EQ(stored.GetParent(), nullptr);
  EXPECT_EQ(RSettings::GetTag(u"S", u"G", u"Z", RXMLTag(u"default")).GetName(), u"default");

  RSettings::Save();
  RSettings::Load();
  EXPECT_EQ(RSettings::GetTag(u"S", u"G", u"Y", RXMLTag()).GetChildAt(0)->GetValue(), u"two");
}

TEST_F(RSettingsTest, SectionFileFormAndReload) {
  RSettings::SetString(u"Graphics", u"UI", u"Skin", u"Night");
  RSettings::SetBool(u"Graphics", u"UI", u"bUseDefault", true);
  RSettings::SetString(u"Graphics", u"UI", u"sPath", u"(a-b) & \"c\"\r\n");
  RSettings::Save();
  EXPECT_EQ(TestEnv::ReadBytes(FilePath("Graphics.xml")),
            "<>\r\n"
            "<UI Skin=\"Night\" bUseDefault=\"1\" "
            "sPath=\"&#040;a&#045;b&#041; &amp; &quot;c&quot;&#13;&#10;\"></UI>\r\n"
            "</>\r\n");

  RSettings::Load();
  EXPECT_EQ(RSettings::GetString(u"Graphics", u"UI", u"Skin", u""), u"Night");
  EXPECT_TRUE(RSettings::GetBool(u"Graphics", u"UI", u"bUseDefault", false));
  EXPECT_EQ(RSettings::GetString(u"Graphics", u"UI", u"sPath", u""), u"(a-b) & \"c\"\r\n");

  // A section without groups is still saved.
  RSettings::RemoveGroup(u"Graphics", u"UI");
  RSettings::Save();
  EXPECT_EQ(TestEnv::ReadBytes(FilePath("Graphics.xml")), "<></>\r\n");
}

TEST_F(RSettingsTest, OnlyXmlFilesBecomeSections) {
  const std::u16string folder = Folder();
  ASSERT_TRUE(RFile::IsFolder(folder));
  ASSERT_TRUE(TestEnv::WriteBytes(FilePath("Other.txt"), "<><G k=\"1\"></G></>"));
  ASSERT_TRUE(TestEnv::WriteBytes(FilePath("Kept.xml.12.tmp"), "<><G k=\"1\"></G></>"));
  ASSERT_TRUE(TestEnv::WriteBytes(FilePath("Kept.xml"), "<Root><G k=\"2\"/></Root>\r\n"));
  RSettings::Load();
  EXPECT_FALSE(RSettings::HasGroup(u"Other", u"G"));
  EXPECT_FALSE(RSettings::HasGroup(u"Kept.xml.12", u"G"));
  EXPECT_EQ(RSettings::GetInt(u"Kept", u"G", u"k", 0), 2);

  RSettings::Save();
  std::vector<std::u16string> names;
  RFile::ListFolder(folder, names, false, false, true, nullptr, nullptr, true);
  EXPECT_EQ(names.size(), 3u);  // nothing new was written beside Kept.xml
  // A section read from a file keeps its root name.
  EXPECT_EQ(TestEnv::ReadBytes(FilePath("Kept.xml")), "<Root>\r\n<G k=\"2\"></G>\r\n</Root>\r\n");
}

// A file that the reader rejects is never written over with the part that
// was read: it moves aside, the section starts empty, and the next save
// writes a new file.
TEST_F(RSettingsTest, AFileThatDoesNotLoadIsNeverWrittenOver) {
  const std::string rejected[] = {
      "<><G k=\"1\"><![CDATA[x]]></G></>",  // character data
      "<><G k=\"1\"></G><H j=\"2\">",       // cut short
      "<><G k=\"1\"/><H j=2/></>",          // a value without quotes
  };
  for (const std::string& bytes : rejected) {
    RFile::DeleteFolder(Folder());
    RSettings::Load();
    ASSERT_TRUE(TestEnv::WriteBytes(FilePath("Bad.xml"), bytes));
    RSettings::Load();
    EXPECT_FALSE(RSettings::HasGroup(u"Bad", u"G")) << bytes;  // no half-read section
    EXPECT_EQ(TestEnv::ReadBytes(FilePath("Bad.xml.bad")), bytes);
    RSettings::SetInt(u"Bad", u"N", u"k", 5);
    RSettings::Save();
    EXPECT_EQ(TestEnv::ReadBytes(FilePath("Bad.xml")), "<>\r\n<N k=\"5\"></N>\r\n</>\r\n");
    EXPECT_EQ(TestEnv::ReadBytes(FilePath("Bad.xml.bad")), bytes);
  }

  // A second bad file takes the next free name; when none is free the file
  // stays where it is and its section is not saved.
  ASSERT_TRUE(TestEnv::WriteBytes(FilePath("Bad.xml"), "<cut"));
  RSettings::Load();
  EXPECT_EQ(TestEnv::ReadBytes(FilePath("Bad.xml.1.bad")), "<cut");
  for (int n = 2; n < 10; ++n) {
    ASSERT_TRUE(TestEnv::WriteBytes(FilePath("Bad.xml." + std::to_string(n) + ".bad"), "x"));
  }
  ASSERT_TRUE(TestEnv::WriteBytes(FilePath("Bad.xml"), "<again"));
  RSettings::Load();
  RSettings::SetInt(u"Bad", u"N", u"k", 6);
  RSettings::SetInt(u"Good", u"N", u"k", 7);
  RSettings::Save();
  EXPECT_EQ(TestEnv::ReadBytes(FilePath("Bad.xml")), "<again");
  EXPECT_EQ(TestEnv::ReadBytes(FilePath("Good.xml")), "<>\r\n<N k=\"7\"></N>\r\n</>\r\n");
}

// Whatever a value holds, the saved section reads back whole.
TEST_F(RSettingsTest, AnyValueSurvivesSaveAndLoad) {
  const std::u16string values[] = {std::u16string(u"a\0b", 3),          u"\x01\x1B[0m",   u"\uFFFF",
                                   std::u16string(1, char16_t(0xD834)), u"<![CDATA[x]]>", u"&#0;"};
  for (size_t i = 0; i < std::size(values); ++i) {
    RSettings::SetString(u"S", u"G", u"k" + RStringUtils::Int64ToString(i), values[i]);
  }
  RSettings::SetString(u"S", u"Later", u"k", u"kept");
  RSettings::Save();
  RSettings::Load();
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(RSettings::GetString(u"S", u"G", u"k" + RStringUtils::Int64ToString(i), u"?"),
              values[i]);
  }
  EXPECT_EQ(RSettings::GetString(u"S", u"Later", u"k", u""), u"kept");
}

// A name no file can hold (a web category "My Stuff" used as a key) is
// refused alone; the section's other settings still reach the disk.
TEST_F(RSettingsTest, ANameAFileCannotHoldIsRefusedAndTheSectionStillSaves) {
  struct Case {
    std::u16string group, key;
  } cases[] = {{u"G", u"My Stuff"}, {u"G", u"a\"b"}, {u"G", u"<k>"}, {u"My Group", u"k"}};
  RSettings::SetString(u"S", u"G", u"kept", u"yes");
  for (const Case& c : cases) {
    EXPECT_FALSE(RSettings::SetBool(u"S", c.group, c.key, true)) << RStringUtils::ToUTF8(c.key);
    EXPECT_FALSE(RSettings::SetTag(u"S", c.group, c.key, RXMLTag(u"t")));
  }
  RSettings::Save();
  RSettings::Load();
  EXPECT_EQ(RSettings::GetString(u"S", u"G", u"kept", u""), u"yes");
  for (const Case& c : cases) EXPECT_TRUE(RSettings::GetBool(u"S", c.group, c.key, true));
}

TEST_F(RSettingsTest, SaveRecreatesAMissingFolder) {
  RSettings::SetInt(u"S", u"G", u"k", 7);
  ASSERT_TRUE(RFile::DeleteFolder(Folder()));
  RSettings::Save();
  RSettings::Load();
  EXPECT_EQ(RSettings::GetInt(u"S", u"G", u"k", 0), 7);
}

// The file's identity: a replacing write makes a new one.
ino_t FileIdentity(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(RSettingsTest, ASaveWritesOnlyTheSectionsWhoseTextChanged) {
  RSettings::SetInt(u"A", u"G", u"k", 1);
  RSettings::SetInt(u"B", u"G", u"k", 1);
  RSettings::Save();
  const ino_t a = FileIdentity(FilePath("A.xml"));
  const ino_t b = FileIdentity(FilePath("B.xml"));
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  // Nothing changed, or a value set to what it was: no write.
  RSettings::Save();
  RSettings::SetInt(u"A", u"G", u"k", 1);
  RSettings::Save();
  EXPECT_EQ(FileIdentity(FilePath("A.xml")), a);
  EXPECT_EQ(FileIdentity(FilePath("B.xml")), b);
  // A changed section is written, the other is not.
  RSettings::SetInt(u"A", u"G", u"k", 2);
  RSettings::Save();
  const ino_t a2 = FileIdentity(FilePath("A.xml"));
  EXPECT_NE(a2, a);
  EXPECT_EQ(FileIdentity(FilePath("B.xml")), b);
  // A file removed meanwhile comes back.
  ASSERT_TRUE(RFile::DeleteFile(RStringUtils::ToUTF16(FilePath("B.xml"))));
  RSettings::Save();
  EXPECT_EQ(FileIdentity(FilePath("A.xml")), a2);
  EXPECT_NE(FileIdentity(FilePath("B.xml")), 0u);
  // The first save after a load writes the files in the store's form; the
  // next one finds nothing changed.
  RSettings::Load();
  RSettings::Save();
  const ino_t a3 = FileIdentity(FilePath("A.xml"));
  EXPECT_NE(a3, a2);
  RSettings::Save();
  EXPECT_EQ(FileIdentity(FilePath("A.xml")), a3);
  RSettings::Load();
  EXPECT_EQ(RSettings::GetInt(u"A", u"G", u"k", 0), 2);
  EXPECT_EQ(RSettings::GetInt(u"B", u"G", u"k", 0), 1);
}

TEST_F(RSettingsTest, ConcurrentUseIsSerialised) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      const std::u16string group = u"G" + RStringUtils::Int64ToString(t);
      for (int i = 0; i < 50; ++i) {
        RSettings::SetInt(u"S", group, u"k", i);
        EXPECT_EQ(RSettings::GetInt(u"S", group, u"k", -1), i);
        if (i % 25 == 0) RSettings::Save();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  RSettings::Save();
  RSettings::Load();
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(RSettings::GetInt(u"S", u"G" + RStringUtils::Int64ToString(t), u"k", -1), 49);
  }
}

}  // namespace
