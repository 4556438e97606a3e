// Devices, pipes and sockets are not files to read: every reader refuses
// them at once (a pipe would block the open for ever, /dev/zero never ends),
// while they can still be deleted like any other entry.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

// A bound Unix socket at `path`; the descriptor is closed again, the entry stays.
bool MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return bound;
}

class RFileNonRegular : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestEnv::MakeTempDir("nonregular");
    ASSERT_TRUE(TestEnv::WriteBytes(dir + "/plain.txt", "plain"));
    fs::create_symlink(dir + "/plain.txt", dir + "/link.txt");
    fs::create_directories(dir + "/folder");
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    // Socket paths are short; the test folder may not be.
    socketPath = dir + "/s";
    ASSERT_TRUE(MakeSocket(socketPath));
    fs::create_symlink(dir + "/pipe", dir + "/link-to-pipe");
  }
  std::string dir;
  std::string socketPath;
};

TEST_F(RFileNonRegular, OnlyRegularFilesAreFilesToRead) {
  struct Case {
    std::string path;
    bool file;
  } cases[] = {
      {dir + "/plain.txt", true}, {dir + "/link.txt", true},     {dir + "/folder", false},
      {dir + "/pipe", false},     {dir + "/link-to-pipe", false}, {socketPath, false},
      {"/dev/zero", false},       {"/dev/null", false},           {dir + "/missing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RFile::FileExists(W(c.path)), c.file);
    EXPECT_EQ(RFile::IsReadable(W(c.path)), c.file);

    std::u16string text = u"untouched";
    std::string bytes = "untouched";
    EXPECT_EQ(RFile::ReadTextFile(W(c.path), text), c.file);
    EXPECT_EQ(RFile::ReadTextFileA(W(c.path), bytes), c.file);
    EXPECT_EQ(text, c.file ? u"plain" : u"untouched");
    EXPECT_EQ(bytes, c.file ? "plain" : "untouched");

    uint64_t size = 99;
    std::unique_ptr<uint8_t[]> data = RFile::ReadFileData(W(c.path), size);
    EXPECT_EQ(data != nullptr, c.file);
    std::u16string base64;
    EXPECT_EQ(RFile::ReadFileBase64(W(c.path), base64), c.file);

    std::ifstream stream;
    EXPECT_EQ(RFile::OpenInputStream(stream, W(c.path)), c.file);
    if (c.file) {
      std::string read((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
      EXPECT_EQ(read, "plain");
    }
    // A document loader reading /dev/zero grew until memory ran out.
    RXMLDocument document;
    EXPECT_FALSE(document.LoadFile(W(c.path)));
  }
}

TEST_F(RFileNonRegular, PipesAndSocketsAreStillDeleted) {
  EXPECT_TRUE(RFile::DeleteFile(W(dir + "/pipe")));
  EXPECT_TRUE(RFile::DeleteFile(W(socketPath)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/pipe")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(socketPath)));

  ASSERT_EQ(mkfifo((dir + "/folder/pipe").c_str(), 0600), 0);
  ASSERT_TRUE(MakeSocket(dir + "/folder/s"));
  EXPECT_TRUE(RFile::DeleteFolder(W(dir + "/folder")));
  EXPECT_FALSE(fs::exists(dir + "/folder"));
}

}  // namespace
