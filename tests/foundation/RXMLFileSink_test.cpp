// The sink's file-to-file append: a range of another open file lands
// between the buffered texts, byte for byte; a source that cannot be read
// fails the sink and the earlier file stays as it was, without a
// temporary file beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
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

size_t FilesIn(const std::string& folder) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += !entry.is_directory();
  return files;
}

// Blocks go to the disk on the sink's own thread while the next is made:
// whatever the pieces' sizes, the file holds them in order, the size counts
// every byte, and a Flush leaves the file readable up to it.
TEST(RXMLFileSinkTest, TextWrittenBlockByBlockArrivesWholeAndInOrder) {
  const std::string folder = TestEnv::MakeTempDir("sink-blocks");
  const std::string target = folder + "/content.xml";
  const size_t kBlock = 256 * 1024;
  struct Case {
    size_t piece;
    size_t total;
  };
  for (const Case& c : {Case{1, 10}, Case{kBlock, kBlock}, Case{kBlock - 1, 3 * kBlock + 5},
                        Case{7919, 9 * kBlock + 123}, Case{5 * kBlock + 3, 11 * kBlock}}) {
    SCOPED_TRACE(testing::Message() << c.piece << " " << c.total);
    std::string expected;
    RXMLFileSink sink;
    ASSERT_TRUE(sink.Open(RStringUtils::ToUTF16(target)));
    for (size_t made = 0; made < c.total;) {
      const size_t n = std::min(c.piece, c.total - made);
      for (size_t i = 0; i < n; ++i) sink.Buffer() += static_cast<char>('a' + (made + i) % 26);
      expected.append(sink.Buffer().end() - static_cast<std::ptrdiff_t>(n), sink.Buffer().end());
      made += n;
      sink.FlushIfFull();
      ASSERT_EQ(sink.Size(), made);
    }
    ASSERT_TRUE(sink.Flush());
    std::string onDisk(expected.size(), '\0');
    ASSERT_EQ(pread(sink.Descriptor(), onDisk.data(), onDisk.size(), 0),
              static_cast<ssize_t>(onDisk.size()));
    EXPECT_TRUE(onDisk == expected);
    sink.Buffer() += "</end>";
    ASSERT_TRUE(sink.Commit());
    EXPECT_TRUE(TestEnv::ReadBytes(target) == expected + "</end>");
    EXPECT_EQ(FilesIn(folder), 1u);
  }
}

// A block that the disk refuses on the sink's thread fails the commit, and
// the old file stays without a temporary file beside it.
TEST(RXMLFileSinkTest, ABlockRefusedOnTheWritingThreadFailsTheCommit) {
  const std::string folder = TestEnv::MakeTempDir("sink-refused");
  const std::string target = folder + "/content.xml";
  ASSERT_TRUE(TestEnv::WriteBytes(target, "old"));
  // Files may grow to 1 MB only: the write past it fails (EFBIG) rather
  // than stopping the process.
  struct sigaction ignore = {};
  struct sigaction before = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  struct rlimit limit = {};
  getrlimit(RLIMIT_FSIZE, &limit);
  const struct rlimit small = {1024 * 1024, limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool committed = true;
  {
    RXMLFileSink sink;
    if (sink.Open(RStringUtils::ToUTF16(target))) {
      for (int i = 0; i < 3 * 1024; ++i) {
        sink.Buffer().append(1024, 'x');
        sink.FlushIfFull();
      }
      committed = sink.Commit();
    }
  }
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_FALSE(committed);
  EXPECT_EQ(TestEnv::ReadBytes(target), "old");
  EXPECT_EQ(FilesIn(folder), 1u);
}

}  // namespace
