// The program's real start-up under a display: its window, its first frame
// (the loading screen), its hooks, the home screen, its end (refused while a
// map has unsaved changes). One process opens one program window, so these
// steps form a single test.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../AppHooksCheck.h"
#include "../KeepGlDriverLoaded.h"
#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/VevoMapView.h"
#include "foundation/RDevice.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUILoadingScreen.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "render/RGLCaps.h"
#include "render/RFont.h"
#include "render/RGLHeaders.h"
#include "render/RPngWriter.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

// The back buffer, top row first.
std::vector<uint8_t> ReadFrame(int width, int height) {
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  std::vector<uint8_t> flipped(rows.size());
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::copy_n(rows.data() + (height - 1 - y) * stride, stride, flipped.data() + y * stride);
  }
  return flipped;
}

std::atomic<uint64_t> g_raisedOn{0};
void RecordRaise() { g_raisedOn.store(RDevice::GetCurrentThreadId()); }

// Around the loading screen's icon: one even grey, the backdrop's (20, 20,
// 20) at alpha 200 over the clear grey (0.1, 0.1, 0.1), neither black nor
// blank.
bool IsBackdropGrey(const uint8_t* p, const uint8_t* reference) {
  return p[0] == reference[0] && p[1] == p[0] && p[2] == p[0] && p[0] >= 19 && p[0] <= 24;
}

// A drive page that records the maps it is asked to open.
class RecordingPage : public RGUILocalFileList {
 public:
  RecordingPage() : RGUILocalFileList(nullptr, nullptr, nullptr, u"Maps", u"MapEnumeration", true) {}
  bool OpenMap(const std::u16string& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::u16string> opened;
};

class RecordingLibrary : public RGUIFileListManager {
 public:
  RecordingLibrary() : RGUIFileListManager(true) { AddChild(page = new RecordingPage()); }
  RGUIBaseFileList* GetCurrentPage() const override { return page; }
  RecordingPage* page = nullptr;
};

TEST(RMainProgram, StartsWithItsWindowShowsTheLoadingScreenAndEnds) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
  // A glyph resolution stored by an earlier run, as a new process finds it:
  // in the file, not yet in the store. The faces are made only once the
  // settings are read, whatever start-up does beside the window's opening.
  RSettings::SetFloat(u"Graphics", u"UI", u"fFontResolution", 120.0f);
  RSettings::Save();
  ASSERT_TRUE(RSettings::RemoveGroup(u"Graphics", u"UI"));
  char name[] = "tarlen";
  char* argv[] = {name, nullptr};
  ASSERT_EQ(Main_Start(1, argv), -1);
  KeepGlDriverLoaded();
  ASSERT_NE(RFont::GetDefaultFontFace(), nullptr);
  EXPECT_EQ(RFont::GetDefaultFontFace()->GetResolution(), 120.0f);
  GLFWwindow* window = GetMainWindow();
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  EXPECT_EQ(width, 1200);  // the display is 1600 x 1200
  EXPECT_EQ(height, 800);
  EXPECT_TRUE(Main_IsInitialized());
  EXPECT_GT(RGLCaps::GetFeatureLevel(), 0.0f);
  ASSERT_NE(RApp::Get(), nullptr);
  EXPECT_TRUE(RApp::Get()->IsAppStarted());
  ExpectAllHooksInstalled();

  // The first frame, with no resize since the start-up's own: the loading
  // screen dims the whole window and shows the application's icon at 1 %.
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  Main_OnTick();
  const std::vector<uint8_t> frame = ReadFrame(width, height);
  const uint8_t* backdrop = &frame[0];
  const int corners[][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
  for (const auto& p : corners) {
    EXPECT_TRUE(IsBackdropGrey(&frame[(static_cast<size_t>(p[1]) * width + p[0]) * 4], backdrop))
        << p[0] << "," << p[1] << " " << int(backdrop[0]);
  }
  int iconPixels = 0;
  for (int y = height / 2 - 50; y < height / 2 + 50; ++y) {
    for (int x = width / 2 - 50; x < width / 2 + 50; ++x) {
      if (!IsBackdropGrey(&frame[(static_cast<size_t>(y) * width + x) * 4], backdrop)) ++iconPixels;
    }
  }
  EXPECT_GT(iconPixels, 5000);
  ASSERT_NE(app->GetLoadingScreen(), nullptr);
  EXPECT_FLOAT_EQ(app->GetLoadingScreen()->GetProgress(), 1);
  const RScreenPixel pixel = ReadScreenPixel(0, 0);
  EXPECT_TRUE(IsBackdropGrey(&pixel.r, backdrop));
  const std::string shot = TestEnv::ArtifactDir() + "/RMainProgram_first_frame.png";
  EXPECT_EQ(WritePngFile(RStringUtils::ToUTF16(shot), width, height, 4, frame.data(), 0), 1);

  // A hand-over from another thread reaches the current drive page at an
  // update and raises the window from the loop, on the main thread.
  ASSERT_NE(app->GetView(), nullptr);
  auto* library = new RecordingLibrary();
  app->GetView()->AddChild(library);
  app->GetView()->library = library;
  RDevice::SetBringToFrontFunction(&RecordRaise);
  std::thread receiver([] { Main_OnCopyData(u"/home/u/handed.nodl"); });
  receiver.join();
  for (int i = 0; i < 200 && library->page->opened.empty(); ++i) {
    ASSERT_TRUE(Main_LoopIteration());
  }
  EXPECT_EQ(library->page->opened, std::vector<std::u16string>{u"/home/u/handed.nodl"});
  EXPECT_EQ(app->GetPendingPath(), u"");
  EXPECT_EQ(g_raisedOn.load(), RDevice::GetCurrentThreadId());
  InstallAppHooks();

  // Once the asset groups have loaded, the home screen: the app bar along
  // the top over the (Night) background the empty library leaves.
  app->GetView()->library = nullptr;
  library->DeleteLater();
  for (int i = 0; i < 400 && app->IsLoadingAssets(); ++i) ASSERT_TRUE(Main_LoopIteration());
  ASSERT_FALSE(app->IsLoadingAssets());
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(Main_LoopIteration());  // fades end
  Main_OnTick();
  const std::vector<uint8_t> home = ReadFrame(width, height);
  const auto at = [&](int x, int y) { return &home[(static_cast<size_t>(y) * width + x) * 4]; };
  for (const auto& p : {std::pair{600, 400}, std::pair{10, height - 10}}) {
    EXPECT_EQ(at(p.first, p.second)[0], 10);
    EXPECT_EQ(at(p.first, p.second)[2], 10);
  }
  EXPECT_GT(at(600, 20)[2], 100);  // the blue bar
  const std::string homeShot = TestEnv::ArtifactDir() + "/RMainProgram_home_screen.png";
  EXPECT_EQ(WritePngFile(RStringUtils::ToUTF16(homeShot), width, height, 4, home.data(), 0), 1);

  // The loop runs until the window is asked to close and the application
  // lets it. A shown map with unsaved changes keeps the window: the save
  // prompt comes instead, the request is withdrawn and the loop goes on;
  // once saved, the next request ends it.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Main_LoopIteration());
  RGUIVevoMapEditor* editor = app->GetView()->editor;
  ASSERT_NE(editor, nullptr);
  const std::string map = TestEnv::MakeTempDir("close") + "/Plan.nodl";
  ASSERT_TRUE(TestEnv::WriteBytes(map, "x"));
  editor->SetDocumentPath(RStringUtils::ToUTF16(map));
  editor->bVisible = true;
  editor->SetModified(true);
  RequestWindowClose();
  EXPECT_TRUE(Main_LoopIteration());
  EXPECT_FALSE(glfwWindowShouldClose(window));
  ASSERT_NE(GetSharedAlert(), nullptr);
  EXPECT_EQ(GetSharedAlert()->shown.message, u"  Save Changes?");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Main_LoopIteration());
  EXPECT_TRUE(IsAlertShown());
  EXPECT_EQ(GetWaitingAlertCount(), 0u);
  editor->SetModified(false);
  RequestWindowClose();
  EXPECT_FALSE(Main_LoopIteration());
  EXPECT_EQ(Main_Finish(), 0);
  EXPECT_EQ(RApp::Get(), nullptr);
  EXPECT_EQ(GetMainWindow(), nullptr);
}

}  // namespace
