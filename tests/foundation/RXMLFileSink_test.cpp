// The sink's file-to-file append: a range of another open file lands
// between the buffered texts, byte for byte; a source that cannot be read
// fails the sink and the earlier file stays as it was, without a
// temporary file beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLFileSink.h"
#include "support/TestEnv.h"

namespace {

TEST(RXMLFileSinkTest, AFileRangeIsAppendedBetweenTheTextsOrTheOldFileStays) {
  const std::string folder = TestEnv::MakeTempDir("sink");
  const std::string target = folder + "/page.html";
  const std::string source = folder + "/picture.part";
  // Larger than a block of the sink and than one copy step of a slow path.
  std::string picture(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>('a' + i % 23);
  ASSERT_TRUE(TestEnv::WriteBytes(source, picture));
  ASSERT_TRUE(TestEnv::WriteBytes(target, "old"));
  const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);

  RXMLFileSink sink;
  ASSERT_TRUE(sink.Open(RStringUtils::ToUTF16(target)));
  sink.Buffer() += "<head/>";
  ASSERT_TRUE(sink.AppendFile(fd, 5, picture.size() - 5));
  sink.Buffer() += "</html>";
  ASSERT_TRUE(sink.Commit());
  EXPECT_EQ(TestEnv::ReadBytes(target), "<head/>" + picture.substr(5) + "</html>");

  // Past the source's end, and a closed source: false, the file as it was.
  for (int bad : {fd, -1}) {
    RXMLFileSink failing;
    ASSERT_TRUE(failing.Open(RStringUtils::ToUTF16(target)));
    failing.Buffer() += "<head/>";
    EXPECT_FALSE(failing.AppendFile(bad, picture.size() - 3, bad < 0 ? 1 : 10));
    EXPECT_FALSE(failing.Commit());
  }
  close(fd);
  EXPECT_EQ(TestEnv::ReadBytes(target), "<head/>" + picture.substr(5) + "</html>");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += !entry.is_directory();
  EXPECT_EQ(files, 2u);
}

}  // namespace
