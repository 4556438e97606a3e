// The home screen's local list on a generated, hostile Maps folder
// (bench/BenchLibrary.h): once every details read has come back, each good
// map's row shows its four entries, its node count and its preview; each
// damaged one the failure row (no entries, the warning picture);
// folders are folder rows; names that cannot be addressed have no row; and
// the subfolder shows its own rows. The rows of the whole folder are
// photographed per skin. As root the map of mode 000 is readable, so it
// counts as a good map there (scripts/local-library.sh runs the program
// unprivileged for it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/RJobRunner.h"
#include "app/RMain.h"
#include "app/VevoMapView.h"
#include "bench/BenchLibrary.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "library/RMapDetailsPool.h"
#include "support/SheetHarness.h"

namespace {

using BenchLibrary::Entry;
using BenchLibrary::Expect;

std::vector<Entry>& Entries() {
  static auto& entries = *new std::vector<Entry>();
  return entries;
}

bool EndsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class LocalLibrarySheet : public SheetHarness {
 protected:
  LocalLibrarySheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  // The library is made in a child process, which hands its manifest back
  // through a pipe: the save job's set-up stays out of this process, which
  // builds the home screen.
  static void SetUpTestSuite() {
    BenchLibrary::Options options;
    options.maps = RStringUtils::ToUTF8(RFile::GetAppDataFolder()) + "/Maps";
    options.count = 12;
    options.distinct = 4;
    options.seed = 58;
    int ends[2];
    if (pipe(ends) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
      close(ends[0]);
      std::vector<Entry> entries;
      std::string error;
      const bool made = BenchLibrary::Generate(options, entries, error);
      BenchLibrary::RemoveSaveLeftovers();
      if (!made) fprintf(stderr, "%s\n", error.c_str());
      const std::string text = BenchLibrary::ManifestText(entries);
      size_t done = 0;
      while (made && done < text.size()) {
        const ssize_t n = write(ends[1], text.data() + done, text.size() - done);
        if (n <= 0) _exit(1);
        done += static_cast<size_t>(n);
      }
      _exit(made ? 0 : 1);
    }
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    made = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (made) ParseManifest(text);
  }
  static void TearDownTestSuite() {
    const std::string maps = RStringUtils::ToUTF8(RFile::GetAppDataFolder()) + "/Maps";
    for (const Entry& entry : Entries())
      if (entry.unreadable) chmod((maps + "/" + entry.path).c_str(), 0700);
  }
  // The manifest's lines back into entries (paths un-escaped).
  static void ParseManifest(const std::string& text) {
    Entries().clear();
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      std::vector<std::string> fields;
      size_t from = 0;
      for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
      fields.push_back(line.substr(from));
      if (fields.size() != 5) continue;
      Entry entry;
      for (Expect e : {Expect::kMap, Expect::kMapWithoutPreview, Expect::kFailed, Expect::kFolder,
                       Expect::kLeftOut})
        if (fields[0] == BenchLibrary::ExpectName(e)) entry.expect = e;
      entry.nodes = std::stoi(fields[1]);
      entry.unreadable = fields[2] == "000";
      entry.what = fields[3];
      for (size_t i = 0; i < fields[4].size(); ++i) {
        if (fields[4][i] == '%' && i + 2 < fields[4].size()) {
          entry.path += static_cast<char>(std::stoi(fields[4].substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          entry.path += fields[4][i];
        }
      }
      Entries().push_back(entry);
    }
  }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallAllHooks();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default",
                                            u"Icons/Colored", u"Icons/Simple/64x64",
                                            u"GUI/ContextMenu"}));
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"SpinCycle"));
    NewRoot();
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
  }
  void TearDown() override {
    RMapDetailsPool::GetInstance().CancelFor(list);
    // The previews' loads wait for this thread to take their uploads.
    TickUntil([] { return RJobRunner::GetJobCount() == 0; });
    RGUIContextMenu::CloseAllContextMenus();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    testApp->ClearView();
    testApp.reset();
    SheetHarness::TearDown();
  }
  // Frames (GPU queues, posted messages, the view's tick) until the reader
  // pool is idle, its results applied and the previews' uploads taken; a
  // bound only a failure reaches.
  void SettleDetails(VevoMapView* view) {
    int quiet = 0;
    TickUntil([&] {
      ProcessTopLayerQueue();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      view->Tick();
      RInput::DeliverQueuedMessages();
      // Results a tick's budget left waiting count too: under load they
      // are shown over more frames than the quiet count.
      const bool busy = RMapDetailsPool::GetInstance().GetPendingCount() > 0 ||
                        RJobRunner::GetJobCount() > 0 ||
                        (list != nullptr && list->GetDetailsWaiting() > 0);
      quiet = busy ? 0 : quiet + 1;
      return quiet > 10;
    });
  }
  RGUILocalFileList* Build() {
    testApp->AttachView();
    VevoMapView* view = testApp->GetView();
    if (view == nullptr || view->library == nullptr) return nullptr;
    RGUIBaseFileList* page = view->library->GetCurrentPage();
    if (page == nullptr || !IsControlAlive(page, RGUILocalFileList::kType)) return nullptr;
    list = static_cast<RGUILocalFileList*>(page);
    SettleDetails(view);
    return list;
  }
  // What a row of this entry must be, with the mode-000 map readable as root.
  static Expect Expected(const Entry& entry) {
    if (entry.unreadable && entry.expect == Expect::kFailed && geteuid() == 0) return Expect::kMap;
    return entry.expect;
  }
  // Checks the rows of one folder (relative, "" = root) against the entries
  // directly in it.
  void CheckRows(const std::string& folder) {
    RGUIDetailList* rows = list->GetDetailListControl();
    ASSERT_NE(rows, nullptr);
    const std::u16string root = list->GetRootPath();
    std::set<std::u16string> expected;
    for (const Entry& entry : Entries()) {
      const size_t slash = entry.path.rfind('/');
      const std::string parent = slash == std::string::npos ? "" : entry.path.substr(0, slash);
      if (parent != folder) continue;
      SCOPED_TRACE(entry.what + ": " + entry.path);
      const std::u16string path = root + u"/" + RStringUtils::ToUTF16(entry.path);
      RGUIDetailListItem* row = rows->FindItemByHiddenInfo(path);
      const Expect expect = Expected(entry);
      if (expect == Expect::kLeftOut) {
        EXPECT_EQ(row, nullptr);
        continue;
      }
      ASSERT_NE(row, nullptr);
      expected.insert(path);
      const std::vector<RDetailItem>& info = row->GetInfoTexts();
      const std::u16string image = row->GetImagePath();
      switch (expect) {
        case Expect::kMap:
        case Expect::kMapWithoutPreview:
          ASSERT_EQ(info.size(), 4u);
          EXPECT_NE(info[0].sText.find(u": "), std::u16string::npos);
          EXPECT_TRUE(EndsWith(info[2].sText, u": " + RStringUtils::ToUTF16(std::to_string(entry.nodes))))
              << RStringUtils::ToUTF8(info[2].sText);
          EXPECT_EQ(info[2].sSortKey.size(), 12u);
          if (expect == Expect::kMap) {
            EXPECT_TRUE(EndsWith(image, u"Preview.jpg")) << RStringUtils::ToUTF8(image);
            EXPECT_NE(row->GetBackgroundColor(), RColorRGBA(255, 255, 255, 255));
          } else {
            EXPECT_NE(image.find(u"CautionGrey"), std::u16string::npos);
          }
          break;
        case Expect::kFailed:
          EXPECT_TRUE(info.empty());
          EXPECT_NE(image.find(u"CautionGrey"), std::u16string::npos) << RStringUtils::ToUTF8(image);
          break;
        case Expect::kFolder:
          EXPECT_TRUE(RFile::IsFolder(path));
          break;
        case Expect::kLeftOut:
          break;
      }
    }
    // No row beyond those: nothing unaddressable, nothing twice.
    std::set<std::u16string> shown;
    for (int i = 0; i < rows->GetItemCount(); ++i)
      if (RGUIDetailListItem* row = rows->GetItem(i)) shown.insert(row->GetHiddenInfo());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(rows->GetItemCount(), static_cast<int>(expected.size()));
  }

  static inline bool made = false;
  std::unique_ptr<TestApp> testApp;
  RGUILocalFileList* list = nullptr;
};

TEST_F(LocalLibrarySheet, EveryEntryGetsTheRowItsContentAllows) {
  ASSERT_TRUE(made);
  ASSERT_GT(Entries().size(), 20u);
  ASSERT_NE(Build(), nullptr);
  {
    SCOPED_TRACE("root");
    CheckRows("");
  }
  list->NavigateTo(list->GetRootPath() + u"/" + RStringUtils::ToUTF16(BenchLibrary::kSubfolder),
                   false);
  SettleDetails(testApp->GetView());
  EXPECT_EQ(list->GetCurrentPath(), RStringUtils::ToUTF16(BenchLibrary::kSubfolder));
  {
    SCOPED_TRACE("subfolder");
    CheckRows(BenchLibrary::kSubfolder);
  }
}

TEST_F(LocalLibrarySheet, TheListDrawsPerSkin) {
  ASSERT_TRUE(made);
  ASSERT_NE(Build(), nullptr);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    ApplySkinToAllViews();
    SettleDetails(testApp->GetView());
    const ImageProbe::Picture picture = DrawSheet({testApp->GetView()}, 15);
    Save(picture, "LocalLibraryFixture_" + RStringUtils::ToUTF8(skin));
  }
}

}  // namespace
