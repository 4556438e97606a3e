// The first session of a fresh data folder: a map with Chinese, Japanese
// and Korean titles is opened from the local list before the CJK font is in
// place, so its titles first show missing-glyph marks; the font is fetched
// from the system's folder (the default location) while the map stays
// open, and the same titles then show their ideographs. A title of one
// emoji, which no font has, shows one mark, as a title of one '?' does.
// The fetch is held until the map has been drawn with its marks, as a slow
// copy would; everything else runs as the program runs it, with real
// frames and the application update's queue step. Pictures in Day and
// Night for a person to look at.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "library/HeldDownloader.h"
#include "library/LocalListSheet.h"

#include "foundation/RFile.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"
#include "render/RMissingGlyphTexts.h"
#include "render/RTextLayoutBase.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapXml.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"

namespace {

using Manager = RFontDownloadManager;

const std::u16string kChinese = u"\u4E2D\u6587\u6807\u9898";         // 中文标题
const std::u16string kJapanese = u"\u65E5\u672C\u8A9E\u306E\u984C";  // 日本語の題
const std::u16string kKorean = u"\uD55C\uAD6D\uC5B4 \uC81C\uBAA9";   // 한국어 제목
const std::u16string kEmoji = u"\U0001F600";
const std::u16string kQuestion = u"?";

class CjkTitlesFirstSession : public LocalListSheet {
 protected:
  void SetUp() override {
    LocalListSheet::SetUp();
    Manager::SetDownloader(&downloader);
    Manager::SetDownloadSource(Manager::SystemFontSource());
  }
  void TearDown() override {
    if (VevoMapView* shown = testApp->GetView()) FramesUntil([&] { return EditorJobsEnded(shown); });
    Manager::SetDownloader(nullptr);
    LocalListSheet::TearDown();
  }
  static std::u16string SystemCjkFile() {
    const Manager::Source system = Manager::SystemFontSource();
    return RFontFileDownloader::PathFromFileUrl(system.baseUrl + system.files[0].remotePath);
  }
  // Frames as the program runs them: the application update's queue step
  // (font requests, downloads, moves), then the view.
  void Frames(int count) override {
    for (int i = 0; i < count; ++i) {
      Manager::GetInstance().ProcessQueuedDownloads();
      LocalListSheet::Frames(1);
    }
  }
  // A map in the Maps folder, written by the program's own writers: a root
  // and one sub-node per title.
  void PutTitledMap(const std::string& path, const std::vector<std::u16string>& titles) {
    NewRoot();
    auto* maker = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(maker);
    maker->SetSize(float(sheetWidth), float(sheetHeight));
    RGUIVevoMapNode* top = maker->CreateNode(u"Map", 100, 300, false);
    ASSERT_NE(top, nullptr);
    for (const std::u16string& title : titles)
      RVevoMapContentInsertion::CreateChildNode(maker, top, title, true, false, -1, false);
    const std::string parts = TestEnv::MakeTempDir("parts");
    ASSERT_TRUE(WriteMapHeader(maker, W(parts + "/Header.xml")));
    ASSERT_TRUE(WriteMapContent(maker, W(parts + "/Content.xml"), nullptr));
    ASSERT_TRUE(ArchiveAddStored({W(parts + "/Header.xml"), W(parts + "/Content.xml")}, W(path)));
    DropRoot();
    NewRoot();
  }
  bool EditorReady() const {
    if (!Editor()->IsShown() || Editor()->IsBusy()) return false;
    for (RGUIControl* c : GetTopLayerOrder())
      if (IsControlAlive(c) && c->IsProcessDialog() && c->IsShown()) return false;
    return true;
  }
  // Each sub-node's title control, by its text.
  std::map<std::u16string, RGUIControl*> Titles() const {
    std::map<std::u16string, RGUIControl*> titles;
    for (RGUIVevoMapNode* top : Editor()->GetTopLevelNodesInOrder()) {
      for (const auto& [index, node] : top->subNodes) {
        RGUIControl* title = node->GetNodeTitleControl();
        if (title != nullptr && title->GetText() != nullptr) titles[title->GetText()] = title;
      }
    }
    return titles;
  }
  // Pixels of the title's box that stand out from the colour at its
  // top-left corner (the node's fill): the ink of its glyphs.
  static int Ink(const ImageProbe::Picture& p, RGUIControl* title) {
    const RRectF r = title->GetScreenRect(true, false);
    const int left = std::max(0, int(r.left)), top = std::max(0, int(r.top));
    const uint8_t* fill = p.At(left + 1, top + 1);
    const RColorRGBA back(fill[0], fill[1], fill[2], 255);
    int ink = 0;
    for (int y = top; y < std::min(p.height, int(r.bottom)); ++y) {
      for (int x = left; x < std::min(p.width, int(r.right)); ++x)
        ink += Distance(p.At(x, y), back) > 60;
    }
    return ink;
  }
  static bool ShowsMarks(RGUIControl* title) {
    const RTextLayoutBase* layout = title->GetTextLayout();
    return layout != nullptr && layout->HasMissingGlyph();
  }

  HeldDownloader downloader;
};

TEST_F(CjkTitlesFirstSession, TitlesShowTheirIdeographsOnceTheFontArrives) {
  if (!RFile::FileExists(SystemCjkFile())) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  ASSERT_FALSE(RFile::IsFolder(RFile::GetAppDataFolder() + u"/fonts"));
  const std::vector<std::u16string> cjk = {kChinese, kJapanese, kKorean};
  const std::string map = maps + "/Titles.nodl";
  PutTitledMap(map, {kChinese, kJapanese, kKorean, kEmoji, kQuestion});
  ASSERT_FALSE(Manager::IsFontFileAvailable(Manager::kCjkFont));

  RGUIColorManager::GetInstance().SetSkin(u"Day");
  Build();
  ApplySkinToAllViews();
  Click(Row(map));
  ASSERT_TRUE(FramesUntil([&] { return EditorReady() && Titles().size() == 5; }));
  Frames(30);
  // The titles were laid out while the font was being fetched.
  ASSERT_TRUE(Manager::GetInstance().IsDownloading());
  ASSERT_EQ(downloader.held.size(), 1u);
  std::map<std::u16string, RGUIControl*> titles = Titles();
  std::map<std::u16string, int> inkBefore;
  const ImageProbe::Picture before = Picture("CjkTitles_marks_Day");
  for (const std::u16string& text : cjk) {
    EXPECT_TRUE(ShowsMarks(titles[text])) << N(text);
    inkBefore[text] = Ink(before, titles[text]);
    EXPECT_GT(inkBefore[text], 20) << N(text);  // marks are drawn
  }

  // The font is copied into the data folder, checked and moved into place
  // while the map stays open.
  downloader.Release();
  ASSERT_TRUE(downloader.WaitForReports(1));
  // The copy's report starts the check and the move into place.
  ASSERT_TRUE(FramesUntil([] {
    return !Manager::GetInstance().IsDownloading() &&
           Manager::IsFontFileAvailable(Manager::kCjkFont);
  }));
  ASSERT_TRUE(FramesUntil([&] {
    for (const std::u16string& text : cjk) {
      if (ShowsMarks(titles[text]) || titles[text]->GetTextLayout()->iDirty != 0) return false;
    }
    return true;
  }));
  Frames(30);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    ApplySkinToAllViews();
    Frames(30);
    titles = Titles();
    const ImageProbe::Picture after = Picture("CjkTitles_ideographs_" + N(skin));
    for (const std::u16string& text : cjk) {
      SCOPED_TRACE(N(text));
      RGUIControl* title = titles[text];
      const RTextLayoutBase* layout = title->GetTextLayout();
      EXPECT_EQ(layout->FindRunAt(0)->second.family->GetName(), u"NotoSansCJKsc");
      // Ideographs and Hangul syllables carry more ink than a mark each
      // (the lightest, the Korean title, about 1.7 times as much).
      EXPECT_GT(Ink(after, title), inkBefore[text] * 7 / 5) << "before " << inkBefore[text];
    }
    // One emoji: one mark, the ink of one question mark.
    const int emoji = Ink(after, titles[kEmoji]);
    const int question = Ink(after, titles[kQuestion]);
    EXPECT_GT(question, 10);
    EXPECT_NEAR(emoji, question, question / 5);
    EXPECT_TRUE(ShowsMarks(titles[kEmoji]));
  }
}

}  // namespace
