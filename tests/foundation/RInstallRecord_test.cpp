/*
 * Checks that an install record keeps its values when it is turned into XML, saved and loaded
 * again, and that input which is no record fails to load and leaves the values empty. The texts go
 * through files in temporary folders, since Load takes a path. A number can be set as any text and
 * is judged only when GetDword reads it.
 */
#include "foundation/RInstallRecord.h"

#include <gtest/gtest.h>

#include "support/TestEnv.h"

namespace {

TEST(RInstallRecord, ValuesAreElementsNamedByTheValue) {
  RInstallRecord record;
  // The blanks, the letter outside ASCII and the markup characters must all come back unchanged
  // after the trip through XML.
  record.SetString(RInstallRecord::kInstallFolder, "/home/u/My Apps/Tärlen <&>");
  record.SetDword(RInstallRecord::kEstimatedSize, 4294967295u);
  // The same value is set a second time; it must still read back as one path.
  record.SetString(RInstallRecord::kInstallFolder, "/home/u/My Apps/Tärlen <&>");
  const std::string bytes = record.ToBytes();
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
  EXPECT_NE(bytes.find("<InstallRecord>"), std::string::npos);
  EXPECT_NE(bytes.find("<EstimatedSize>4294967295</EstimatedSize>"), std::string::npos);

  const std::string path = TestEnv::MakeTempDir("record") + "/install.xml";
  ASSERT_TRUE(TestEnv::WriteBytes(path, bytes));
  RInstallRecord read;
  ASSERT_TRUE(read.Load(path));
  EXPECT_EQ(read.GetString(RInstallRecord::kInstallFolder), "/home/u/My Apps/Tärlen <&>");
  uint32_t size = 0;
  EXPECT_TRUE(read.GetDword(RInstallRecord::kEstimatedSize, size));
  EXPECT_EQ(size, 4294967295u);
  EXPECT_FALSE(read.Has(RInstallRecord::kNoRepair));
}

TEST(RInstallRecord, WhatIsNoRecordReadsAsNone) {
  const std::string folder = TestEnv::MakeTempDir("records");
  const struct {
    const char* name;
    const char* text;
  } rows[] = {
      {"another root", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Other><InstallFolder>/x</InstallFolder></Other>"},
      {"no declaration", "<InstallRecord><InstallFolder>/x</InstallFolder></InstallRecord>"},
      {"cut short", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<InstallRecord><InstallFolder>/x"},
  };
  for (const auto& row : rows) {
    const std::string path = folder + "/" + row.name;
    ASSERT_TRUE(TestEnv::WriteBytes(path, row.text));
    RInstallRecord record;
    EXPECT_FALSE(record.Load(path)) << row.name;
    EXPECT_EQ(record.GetString(RInstallRecord::kInstallFolder), "") << row.name;
  }
  RInstallRecord missing;
  EXPECT_FALSE(missing.Load(folder + "/none"));

  RInstallRecord numbers;
  // GetDword must leave its output alone when it fails, so 7 has to survive all five texts;
  // 4294967296 is one more than 32 bits can hold.
  uint32_t value = 7;
  for (const char* text : {"", "-1", "4294967296", "12a", " 1"}) {
    numbers.SetString(RInstallRecord::kEstimatedSize, text);
    EXPECT_FALSE(numbers.GetDword(RInstallRecord::kEstimatedSize, value)) << text;
  }
  EXPECT_EQ(value, 7u);
}

}  // namespace
