// The folder watch answers "lacks" only while that is so: every change
// made before a question (the folder made, a file added or removed, a
// folder above moved away and back) is seen at the next Update.
#include "library/RFolderWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "foundation/RStringUtils.h"

namespace {

namespace fs = std::filesystem;

std::u16string W(const fs::path& path) { return RStringUtils::ToUTF16(path.string()); }

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

TEST(RFolderWatch, ALackIsAnsweredOnlyUntilAChangeMakesItUntrue) {
  const fs::path top = fs::temp_directory_path() / ("folder-watch-" + std::to_string(getpid()));
  fs::remove_all(top);
  fs::create_directories(top / "Conflicts");
  const fs::path shown = top / "Conflicts" / "A" / "B";
  struct Step {
    const char* what;
    std::function<void()> change;
    bool lacks;
  } steps[] = {
      {"missing", [] {}, true},
      {"made with the file", [&] { Touch(shown / "Map.nodl"); }, false},
      {"another file", [&] { Touch(shown / "Other.nodl"); }, false},
      {"file removed", [&] { fs::remove(shown / "Map.nodl"); }, true},
      {"a folder of that name", [&] { fs::create_directories(shown / "Map.nodl"); }, false},
      {"folder removed", [&] { fs::remove(shown / "Map.nodl"); }, true},
      {"a folder above moved away", [&] { fs::rename(top / "Conflicts" / "A", top / "Away"); },
       true},
      {"and back holding the file",
       [&] {
         Touch(top / "Away" / "B" / "Map.nodl");
         fs::rename(top / "Away", top / "Conflicts" / "A");
       },
       false},
      {"all removed", [&] { fs::remove_all(top / "Conflicts"); }, true},
      {"made again with the file", [&] { Touch(shown / "Map.nodl"); }, false},
  };
  RFolderWatch watch;
  watch.Set({W(shown)}, W(top));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    watch.Update();
    EXPECT_EQ(watch.Lacks(0, u"Map.nodl"), step.lacks);
    // Asked again without a change: the same answer.
    watch.Update();
    EXPECT_EQ(watch.Lacks(0, u"Map.nodl"), step.lacks);
  }
  EXPECT_FALSE(watch.Lacks(1, u"Map.nodl"));
  fs::remove_all(top);
}

}  // namespace
