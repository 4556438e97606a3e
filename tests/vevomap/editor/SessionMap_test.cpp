// The 3-node map that scripts/editor-session.sh opens in the running
// program: built through the document's operations, saved as ".nodl" by the
// save job and read back by the open job. The map goes to the path in
// TARLEN_SESSION_MAP when that is set (the script's), else to a folder of
// the test run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchMaps.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"

namespace {

TEST(SessionMap, AThreeNodeMapIsSavedAndReadsBack) {
  BenchMaps::SetUpOnce();
  const char* wanted = std::getenv("TARLEN_SESSION_MAP");
  const std::string path =
      wanted && *wanted ? std::string(wanted) : TestEnv::MakeTempDir("session") + "/Session.nodl";
  {
    BenchMaps::Map map;
    BenchMaps::Build(map, 3);
    ASSERT_EQ(map.nodes.size(), 3u);
    ASSERT_TRUE(BenchMaps::SaveNodl(map.editor, RStringUtils::ToUTF16(path)));
    map.editor->ClearDocument(false);
    BenchMaps::DrainDeletions();
  }
  BenchMaps::DrainDeletions();
  ASSERT_TRUE(std::filesystem::is_regular_file(path));
  std::unique_ptr<BenchMaps::Map> read = BenchMaps::OpenNodl(RStringUtils::ToUTF16(path));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->nodes.size(), 3u);
  read.reset();
  BenchMaps::DrainDeletions();
}

}  // namespace
