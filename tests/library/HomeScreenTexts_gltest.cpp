// The home screen's texts in English and two other languages, per skin,
// with real frames: a map tile's details after the language changes, and
// the language dialog, whose title follows the loaded language and whose
// button shows a name in its own script once that script's font has come
// (fetched from the system's folder, held until the dialog has drawn the
// name without it). Pictures for a person to look at.
#include <string>
#include <utility>
#include <vector>

#include "library/HeldDownloader.h"
#include "library/LocalListSheet.h"

#include "foundation/RLang.h"
#include "foundation/RTime.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUILangSelectionDlg.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"
#include "render/RSpriteTextSingleline.h"

namespace {

using Manager = RFontDownloadManager;

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

const char16_t* const kLanguages[] = {u"en", u"de", u"ru"};

class HomeScreenTexts : public LocalListSheet {
 protected:
  void SetUp() override {
    LocalListSheet::SetUp();
    Manager::SetDownloader(&downloader);
    Manager::SetDownloadSource(Manager::SystemFontSource());
  }
  void TearDown() override {
    Manager::SetDownloader(nullptr);
    RLang::GetInstance().LoadLanguage(u"en");
    NotifyLanguageChanged();
    LocalListSheet::TearDown();
  }
  // The program's update: input and posts, the top layer's queue, then the
  // frame tick (font requests, downloads and moves, the views' and the top
  // layer's ticks, each control laid out only when it asked for it).
  void Frames(int count) override {
    for (int i = 0; i < count; ++i) {
      RInput::DispatchPending(&app);
      ProcessTopLayerQueue();
      testApp->Update();
    }
  }
  static std::u16string SystemCjkFile() {
    const Manager::Source system = Manager::SystemFontSource();
    return RFontFileDownloader::PathFromFileUrl(system.baseUrl + system.files[0].remotePath);
  }
  // Pixels of the control's box that stand out from the colour at its
  // top-left corner: the ink of its text.
  static int Ink(const ImageProbe::Picture& p, RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    const int left = std::max(0, int(r.left) + 2), top = std::max(0, int(r.top) + 2);
    const uint8_t* fill = p.At(left + 6, top + 6);
    const RColorRGBA back(fill[0], fill[1], fill[2], 255);
    int ink = 0;
    for (int y = top; y < std::min(p.height, int(r.bottom) - 2); ++y) {
      for (int x = left; x < std::min(p.width, int(r.right) - 2); ++x)
        ink += Distance(p.At(x, y), back) > 60;
    }
    return ink;
  }

  HeldDownloader downloader;
};

// A map whose header gives its times and node count.
void PutMapWithHeader(const std::string& path, int64_t created, int64_t modified, int nodes) {
  const std::string work = path + ".parts";
  Put(work + "/Header.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Header tCreationTime=\"" +
                                std::to_string(created) + "\" tModificationTime=\"" +
                                std::to_string(modified) + "\" uNodeCount=\"" +
                                std::to_string(nodes) + "\"/>");
  Put(work + "/Content.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content>\n<VevoMapNode "
      "ctControlType=\"28\" iNodeID=\"1\" iParentID=\"0\" iIndex=\"0\"/>\n</Content>\n");
  ArchiveAddStored({W(work + "/Header.xml"), W(work + "/Content.xml")}, W(path));
  fs::remove_all(work);
}

TEST_F(HomeScreenTexts, ATilesDetailsFollowTheLanguage) {
  const int64_t created = 1700000000, modified = 1700090000;
  const std::string map = maps + "/Plans.nodl";
  PutMapWithHeader(map, created, modified, 12);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"en"));
    NotifyLanguageChanged();
    BuildAtRoot(skin);
    ASSERT_TRUE(FramesUntil([&] { return Row(map) && Row(map)->GetInfoTexts().size() == 4; }));
    for (const char16_t* code : kLanguages) {
      const std::string name = N(code) + "_" + N(skin);
      SCOPED_TRACE(name);
      // As the language dialog's OK changes it.
      ASSERT_TRUE(RLang::GetInstance().LoadLanguage(code));
      NotifyLanguageChanged();
      const std::u16string pattern = Tr(u"%b %d, %Y %I:%M%p");
      const std::u16string wanted = Tr(u"Created") + u": " + RTime::FormatTime(created, pattern) +
                                    u"  " + Tr(u"Modified") + u": " +
                                    RTime::FormatTime(modified, pattern);
      RGUIDetailListItem* row = Row(map);
      ASSERT_NE(row, nullptr);
      EXPECT_TRUE(FramesUntil([&] {
        return row->GetShownInfo().find(Tr(u"Created") + u": ") != std::u16string::npos &&
               row->GetShownInfo().find(Tr(u"Nodes") + u": 12") != std::u16string::npos &&
               row->GetShownInfo().find(RTime::FormatTime(modified, pattern)) !=
                   std::u16string::npos;
      })) << N(row->GetShownInfo());
      // Another language's dates carry no English month.
      if (N(code) != "en") {
        EXPECT_EQ(N(row->GetShownInfo()).find("Nov"), std::string::npos);
      }
      Picture("Tile_" + name);
    }
    testApp->ClearView();
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
  }
}

TEST_F(HomeScreenTexts, TheLanguageDialogsTitleFollowsTheLoadedLanguage) {
  for (const char16_t* code : kLanguages) {
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(code));
    NotifyLanguageChanged();
    for (const char16_t* skin : {u"Day", u"Night"}) {
      const std::string name = N(code) + "_" + N(skin);
      SCOPED_TRACE(name);
      BuildAtRoot(skin);
      RGUILangSelectionDlg* dialog = ShowLanguageSelection();
      ASSERT_TRUE(FramesUntil([&] { return IsInTopLayer(dialog) && dialog->IsOpen(); }));
      EXPECT_EQ(N(dialog->GetTitle()->GetText()), N(Tr(u"Select Language")));
      if (N(code) != "en") {
        EXPECT_NE(N(dialog->GetTitle()->GetText()), "Select Language");
      }
      Picture("LanguageDialog_" + name);
      Click(dialog->GetCancelButton());
      testApp->ClearView();
      for (int i = 0; i < 4; ++i) DeleteQueuedControls();
    }
  }
}

TEST_F(HomeScreenTexts, TheLanguageButtonShowsAJapaneseNameOnceItsFontArrives) {
  if (!RFile::FileExists(SystemCjkFile())) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  // A first session: no font fetched yet (an earlier test of this process
  // may have fetched one), and none left behind for the next.
  const std::u16string fonts = RFile::GetAppDataFolder() + u"/fonts";
  RFile::DeleteFolder(fonts);
  struct Cleanup {
    std::u16string folder;
    ~Cleanup() { RFile::DeleteFolder(folder); }
  } cleanup{fonts};
  ASSERT_FALSE(Manager::IsFontFileAvailable(Manager::kCjkFont));
  BuildAtRoot(u"Day");
  RGUILangSelectionDlg* dialog = ShowLanguageSelection();
  ASSERT_TRUE(FramesUntil([&] { return IsInTopLayer(dialog) && dialog->IsOpen(); }));
  int japanese = -1;
  for (size_t i = 0; i < dialog->GetLanguages().size(); ++i)
    if (dialog->GetLanguages()[i].code == u"ja") japanese = int(i);
  ASSERT_GE(japanese, 0);
  // The name chosen from the menu, whose entries are pictures, as its list
  // reports a choice.
  Click(dialog->GetLanguageButton());
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  menu->GetList()->SelectItem(uint32_t(japanese));
  menu->OnCommand(RGUIContextMenu::kListSelectId, menu->GetList(), nullptr, nullptr);
  RGUIButton* button = dialog->GetLanguageButton();
  ASSERT_EQ(N(button->GetText()), N(dialog->GetLanguages()[size_t(japanese)].label));
  ASSERT_TRUE(FramesUntil([&] { return downloader.held.size() == 1; }));
  const RTextLayoutBase& caption = button->Caption().layout;
  EXPECT_TRUE(caption.HasMissingGlyph());
  const int marks = Ink(Picture("LanguageButton_marks_Day"), button);

  downloader.Release();
  ASSERT_TRUE(downloader.WaitForReports(1));
  ASSERT_TRUE(FramesUntil([] {
    return !Manager::GetInstance().IsDownloading() &&
           Manager::IsFontFileAvailable(Manager::kCjkFont);
  }));
  EXPECT_TRUE(FramesUntil([&] { return !caption.HasMissingGlyph(); }));
  const ImageProbe::Picture day = Picture("LanguageButton_name_Day");
  EXPECT_EQ(N(button->GetText()), N(dialog->GetLanguages()[size_t(japanese)].label));
  // Three ideographs carry more ink than three marks.
  EXPECT_GT(Ink(day, button), marks * 6 / 5) << marks;
  Click(dialog->GetCancelButton());
  testApp->ClearView();
  for (int i = 0; i < 4; ++i) DeleteQueuedControls();

  // With the font in place, the name shows at once.
  BuildAtRoot(u"Night");
  dialog = ShowLanguageSelection();
  ASSERT_TRUE(FramesUntil([&] { return IsInTopLayer(dialog) && dialog->IsOpen(); }));
  Click(dialog->GetLanguageButton());
  menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  menu->GetList()->SelectItem(uint32_t(japanese));
  menu->OnCommand(RGUIContextMenu::kListSelectId, menu->GetList(), nullptr, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return dialog->GetLanguageButton()->HasCaption(); }));
  Picture("LanguageButton_name_Night");
  EXPECT_FALSE(dialog->GetLanguageButton()->Caption().layout.HasMissingGlyph());
  Click(dialog->GetCancelButton());
}

}  // namespace
