// Texts laid out while no font had some of their characters are listed,
// and only they are laid out again when a font comes into place: the CJK
// font arriving in the data folder (a link to the system's Noto CJK file,
// which the default download location serves) after Chinese, Japanese and
// Korean text was laid out with missing-glyph marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RTextLayoutTestFixture.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"
#include "render/RMissingGlyphTexts.h"

namespace {

namespace fs = std::filesystem;
using Manager = RFontDownloadManager;

std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// The file the default location serves, or "" when it is not installed.
std::u16string SystemCjkFile() {
  const Manager::Source system = Manager::SystemFontSource();
  const std::u16string file =
      RFontFileDownloader::PathFromFileUrl(system.baseUrl + system.files[0].remotePath);
  return RFile::FileExists(file) ? file : std::u16string();
}

bool AllMarks(const RTextLayoutBase& layout, uint32_t first, uint32_t last) {
  const uint32_t question = RFont::GetDefaultFontFace()->GetGlyphIndex(u'?');
  for (uint32_t p = first; p <= last; ++p) {
    auto run = layout.FindRunAt(p);
    if (run == layout.mpRuns.end()) return false;
    for (const RTextRunGlyph& e : run->second.glyphs) {
      if (e.first <= int32_t(p) && int32_t(p) <= e.last && e.glyph != question) return false;
    }
  }
  return true;
}

std::vector<void*> g_told;
void Tell(void* owner) { g_told.push_back(owner); }

class RMissingGlyphTextsTest : public TextLayoutTest {
 protected:
  void TearDown() override {
    std::error_code ignored;
    fs::remove(N(Manager::GetDownloadedFontPath(Manager::kCjkFont)), ignored);
    Manager::GetInstance().ClearQueuedRequests();
    g_told.clear();
  }
};

// Run first in the suite's process: the CJK face loads once and stays.
TEST_F(RMissingGlyphTextsTest, OnlyTextsWithMarksAreLaidOutAgainWhenTheFontArrives) {
  const std::u16string system = SystemCjkFile();
  if (system.empty()) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  ASSERT_EQ(RMissingGlyphTexts::Count(), 0u);
  const std::u16string chinese = u"\u4E2D\u6587 map";
  RTextLayoutMLineMFormat title;
  LayOut(title, chinese);
  RTextLayout1Line1Format label;
  label.SetText(u"\u65E5\u672C\u8A9E");
  label.Update(false);
  auto korean = std::make_unique<RTextLayoutMLineMFormat>();
  LayOut(*korean, u"\uD55C\uAD6D\uC5B4");
  // Texts every font draws, a thousand of them: none is listed or touched.
  std::vector<RTextLayout1Line1Format> plain(1000);
  for (size_t i = 0; i < plain.size(); ++i) {
    plain[i].SetText(u"Node " + RStringUtils::ToUTF16(std::to_string(i)));
    plain[i].Update(false);
  }
  EXPECT_TRUE(AllMarks(title, 0, 1));
  EXPECT_TRUE(AllMarks(label, 0, 2));
  const float markedWidth = title.GetWidth();
  EXPECT_EQ(RMissingGlyphTexts::Count(), 3u);
  for (const RTextLayoutBase* layout : {static_cast<RTextLayoutBase*>(&title),
                                        static_cast<RTextLayoutBase*>(&label),
                                        static_cast<RTextLayoutBase*>(korean.get())}) {
    EXPECT_TRUE(layout->HasMissingGlyph());
    EXPECT_TRUE(RMissingGlyphTexts::Contains(layout));
  }
  EXPECT_FALSE(RMissingGlyphTexts::Contains(&plain[0]));
  // A copy is listed on its own; a destroyed layout leaves the list.
  RTextLayoutMLineMFormat copy(title);
  EXPECT_TRUE(RMissingGlyphTexts::Contains(&copy));
  korean.reset();
  EXPECT_EQ(RMissingGlyphTexts::Count(), 3u);
  RMissingGlyphTexts::SetOwner(&title, &title, &Tell);

  // Nothing new: looking up again changes nothing.
  EXPECT_EQ(RMissingGlyphTexts::RelayoutAll(), 3u);
  title.Update(false);
  EXPECT_TRUE(AllMarks(title, 0, 1));
  EXPECT_EQ(g_told, std::vector<void*>{&title});
  g_told.clear();

  // The font comes into place.
  const std::u16string path = Manager::GetDownloadedFontPath(Manager::kCjkFont);
  ASSERT_TRUE(RFile::CreateParentFolder(path));
  fs::create_symlink(N(system), N(path));
  EXPECT_EQ(RMissingGlyphTexts::RelayoutAll(), 3u);
  EXPECT_EQ(g_told, std::vector<void*>{&title});  // told once, only its owner
  EXPECT_NE(title.iDirty, 0);
  EXPECT_NE(label.iDirty, 0);
  for (const auto& layout : plain) EXPECT_EQ(layout.iDirty, 0);

  for (RTextLayoutBase* layout : {static_cast<RTextLayoutBase*>(&title),
                                  static_cast<RTextLayoutBase*>(&label),
                                  static_cast<RTextLayoutBase*>(&copy)}) {
    layout->Update(false);
    EXPECT_FALSE(layout->HasMissingGlyph());
    EXPECT_EQ(FamilyOf(layout->FindRunAt(0)->second), u"NotoSansCJKsc");
    EXPECT_FALSE(AllMarks(*layout, 0, 0));
  }
  EXPECT_EQ(title.GetFontNameAt(0), u"NotoSansCJKsc");
  EXPECT_EQ(title.GetFontNameAt(3), u"LiberationSans");
  EXPECT_GT(title.GetWidth(), markedWidth);  // ideographs are wider than '?'
  EXPECT_EQ(RMissingGlyphTexts::Count(), 0u);
  EXPECT_EQ(RMissingGlyphTexts::RelayoutAll(), 0u);
}

// A relayout that keeps old runs cannot tell that their marks are gone:
// the layout stays listed until one rebuilds every run.
TEST_F(RMissingGlyphTextsTest, ALayoutStaysListedUntilARelayoutOfAllItsRunsFindsNoMark) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"\u1234 alpha\nbeta");
  ASSERT_TRUE(layout.HasMissingGlyph());
  layout.InsertText(u"x", 12);
  layout.Update(false);
  EXPECT_TRUE(layout.HasMissingGlyph());
  EXPECT_TRUE(RMissingGlyphTexts::Contains(&layout));
  layout.SetText(u"alpha\nbeta");
  layout.Update(false);
  EXPECT_FALSE(layout.HasMissingGlyph());
  EXPECT_FALSE(RMissingGlyphTexts::Contains(&layout));
  // Assigning a listed layout lists the target; an unlisted one drops it.
  RTextLayoutMLineMFormat marked;
  LayOut(marked, u"\u1234");
  layout = marked;
  EXPECT_TRUE(RMissingGlyphTexts::Contains(&layout));
  LayOut(marked, u"ok");
  layout = marked;
  EXPECT_FALSE(RMissingGlyphTexts::Contains(&layout));
  EXPECT_EQ(RMissingGlyphTexts::Count(), 0u);
}

}  // namespace
