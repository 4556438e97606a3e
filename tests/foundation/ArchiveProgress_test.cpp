// The archive calls report how far they got to the job set on their thread
// as the archive progress target, and to nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/ArchiveProgressTarget.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "support/TestEnv.h"

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

struct Command {
  const char* name;
  std::function<bool(const std::string& dir)> run;
};

// Each command on a fresh folder holding a two-file archive "m.7z" (and
// its sources).
std::string MakeArchive() {
  const std::string dir = TestEnv::MakeTempDir("progress");
  std::filesystem::create_directories(dir + "/src/Images");
  EXPECT_TRUE(TestEnv::WriteBytes(dir + "/src/Content.xml", std::string(3 << 20, 'c')));
  EXPECT_TRUE(TestEnv::WriteBytes(dir + "/src/Images/a.png", std::string(1 << 20, 'p')));
  EXPECT_TRUE(ArchiveAddStored({W(dir + "/src/Content.xml"), W(dir + "/src/Images")},
                               W(dir + "/m.7z")));
  return dir;
}

const Command kCommands[] = {
    {"add",
     [](const std::string& dir) {
       return ArchiveAddStored({W(dir + "/src/Content.xml"), W(dir + "/src/Images")},
                               W(dir + "/new.7z"));
     }},
    {"extract", [](const std::string& dir) { return ArchiveExtract(W(dir + "/m.7z"), W(dir + "/x")); }},
    {"extract files",
     [](const std::string& dir) {
       return ArchiveExtractFiles(W(dir + "/m.7z"), W(dir + "/y"), {u"Content.xml"});
     }},
    {"test", [](const std::string& dir) { return ArchiveTest(W(dir + "/m.7z")); }},
};

}  // namespace

TEST(ArchiveProgress, EveryCommandReportsToTheJobSetOnItsThreadOnly) {
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    const std::string dir = MakeArchive();
    RProcessInterface watched;
    RProcessInterface::SetIndeterminate(watched.GetKey(), true);
    {
      ArchiveProgressTarget target(watched.GetKey());
      ASSERT_TRUE(command.run(dir));
      EXPECT_EQ(ArchiveProgressTarget::Current(), watched.GetKey());
    }
    EXPECT_EQ(RProcessInterface::GetProgress(watched.GetKey()), 100);
    EXPECT_FALSE(RProcessInterface::IsIndeterminate(watched.GetKey()));

    // Once the scope has ended, the same command reaches no job.
    RProcessInterface::SetIndeterminate(watched.GetKey(), true);
    EXPECT_FALSE(ArchiveProgressTarget::Current());
    ASSERT_TRUE(command.run(MakeArchive()));
    EXPECT_EQ(RProcessInterface::GetProgress(watched.GetKey()), 100);
    EXPECT_TRUE(RProcessInterface::IsIndeterminate(watched.GetKey()));
  }
}
