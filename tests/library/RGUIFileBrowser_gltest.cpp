// Pictures of the in-app file browser in the Day and Night skins: a picture
// request on a folder of pictures and subfolders, with the places bar and
// the path bar, for a person to look at; probes of the page colours.
#include <gtest/gtest.h>

#include <string>

#include "FileBrowserTestSupport.h"
#include "gui/content/RGuiContentSetup.h"
#include "support/SheetHarness.h"
#include "text/RTextSetup.h"

namespace filebrowser {
namespace {

class FileBrowserSheet : public SheetHarness {
 protected:
  FileBrowserSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallTextEditing();
    InstallGuiContent();
    InstallLibrary();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default",
                                            u"Icons/Colored", u"Icons/Simple/64x64",
                                            u"GUI/Buttons/FlatWhite"}));
    folders.Make();
  }
  void TearDown() override {
    UserFolders::Forget();
    RFilePickerHooks::Reset();
    SheetHarness::TearDown();
  }
  ImageProbe::Picture Frames(int n) {
    ImageProbe::Picture p;
    for (int i = 0; i < n; ++i) {
      Settle(1);
      p = DrawSheet();
      DeleteQueuedControls();
    }
    return p;
  }
  UserFolders folders;
};

TEST_F(FileBrowserSheet, PicturesPerSkin) {
  const std::string trip = folders.pictures + "/Summer Trip";
  for (const char* name : {"beach.jpg", "Harbour.PNG", "sunset.jpeg", "map.gif"}) {
    Put(trip + "/" + name);
  }
  Put(trip + "/notes.txt");
  Put(trip + "/Day 1/boat.png");
  fs::create_directories(trip + "/Empty");
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string skinName = N(skin);
    SCOPED_TRACE(skinName);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    ASSERT_TRUE(RFile::BrowsePictureFile(5011, 0, root, u"Select Image", W(trip), 0, 0));
    RGUIFileBrowser* browser = RGUIFileBrowser::GetShared();
    ASSERT_NE(browser, nullptr);
    browser->ApplySkin();
    browser->SetFade(false);
    Frames(40);
    const ImageProbe::Picture p = Frames(1);
    Save(p, "FileBrowser_" + skinName);
    // The page in the skin's panel colour below the last row.
    const RColorRGBA panel = RGUIColorManager::GetInstance().GetColor(1);
    EXPECT_GT(CountNear(p, {700, 500, 790, 700}, panel, 12), 150 * 90 / 2);
    // Six rows: the two folders and the four pictures; no text file.
    EXPECT_EQ(browser->GetItemList()->GetItemCount(), 6);
    browser->Close();
    Frames(3);
  }
}

}  // namespace
}  // namespace filebrowser
