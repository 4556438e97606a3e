// The rich-text editor in PDF and SVG exports, checked with the tools that
// read them: pdftotext finds the words written as text, pdfimages the
// pictures of text PDF fonts cannot write, pdftoppm renders the pages;
// xmllint validates the SVG sheet and rsvg-convert renders it. The
// rendered pages go to build/test-artifacts/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "export/RPdfDocument.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGuiCoreSetup.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSvgDocument.h"
#include "support/GLHarness.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

// One rectangle serves as the screen, the PDF page and the SVG sheet, so an editor's position
// means the same in each of them.
const RRectF kPage{0, 0, 500, 600};

// Runs a command and returns what it wrote to standard output. The redirections apply from left to
// right, so error messages go to the test's own output and not into the file that is read back. A
// non-zero exit code fails the test unless the caller asks for the status. Paths are put in single
// quotes by the callers and must not contain one.
std::string Shell(const std::string& command, int* status = nullptr) {
  const std::string out = TestEnv::MakeTempDir("run") + "/out.txt";
  const int rc = std::system((command + " 2>&1 > '" + out + "'").c_str());
  if (status) {
    *status = rc;
  } else {
    EXPECT_EQ(rc, 0) << command;
  }
  return TestEnv::ReadBytes(out);
}

// Counts overlapping matches too, because the search goes on one character after each hit: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs the editors with a real GL context, loaded fonts and skin pictures, since text that cannot
// be written as text is rendered into a picture. Tests fill the list through Make(), and
// WritePdf() exports whatever the list holds, so a test that writes several files empties it in
// between.
class EditorExportTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    // Skins belong to a singleton that outlives the test, so the current one is remembered before
    // a test switches it.
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallTextEditing();
    ClearGuiRegistriesAtStart();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kPage);
    GetSavedScreenRect(true);
    // A fixed frame time keeps anything that depends on the clock the same in every run.
    RAppClock::SetFrameTime(100000);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(
        RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Edits/Default", u"GUI/Panels/Default"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
    ReRegisterSharedControls();
    // The frame's blending, as the main loop sets it before drawing.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override {
    glDisable(GL_BLEND);
    // The editors go first, while the fonts and animations they use are still loaded. What they
    // leave in the queues is handled next, before the harness takes down its GL state.
    for (RGUIEditTextMultiline* e : editors) delete e;
    editors.clear();
    RInput::DeliverQueuedMessages();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  // The colours are taken from the skin that is current at this moment, so a test has to set the
  // skin before it makes its editors.
  RGUIEditTextMultiline* Make(const std::u16string& text, float x, float y, float w, float h) {
    auto* e = new RGUIEditTextMultiline(true);
    editors.push_back(e);
    e->SetPosition(x, y);
    e->SetSize(w, h);
    e->SetBackgroundColor(RGUIColorManager::GetInstance().GetColor(2));
    e->SetTextColor(RGUIColorManager::GetInstance().GetColor(7));
    e->SetText(text.c_str());
    // A new layout starts at alpha 0 and would be exported while still invisible. Fading is
    // switched off for the editor and for its content.
    e->SetFade(false);
    e->GetContent()->SetFade(false);
    // Several rounds, as a running program would make frames, so what one round changes is taken
    // up by the next before anything is exported.
    for (int i = 0; i < 3; ++i) {
      e->Update();
      e->GetContent()->Update();
    }
    return e;
  }

  // Every editor written into one page; the file's path.
  // The document's fonts, asked for a family the asset pack lacks: the
  // document's own base-14 fallback answers.
  class PackLacksFonts : public RPdfFontSource {
   public:
    // Registered under the document's image cache, the same handle that ExportPdf receives, so
    // this source answers when an editor asks for a font.
    explicit PackLacksFonts(RPdfDocument& pdf) : m_pdf(pdf) {
      Register(pdf.GetImageCache(), this);
    }
    // Uses the document once more, so this object must be destroyed before it.
    ~PackLacksFonts() override { Unregister(m_pdf.GetImageCache(), this); }
    bool GetTextFont(const std::u16string&, bool bold, bool italic, RPdfTextFont& out) override {
      // The requested family is ignored and only bold and italic are passed on, so each request
      // ends in the document's fallback.
      return m_pdf.GetTextFont(u"FontThePackLacks", bold, italic, out);
    }

   private:
    RPdfDocument& m_pdf;
  };

  // trueType false: every font is one the pack lacks.
  std::string WritePdf(const std::string& name, bool trueType) {
    RPdfDocument pdf;
    EXPECT_TRUE(pdf.IsValid());
    // Declared after the document and therefore destroyed before it, as the destructor above
    // needs.
    std::unique_ptr<PackLacksFonts> lacking;
    if (!trueType) lacking = std::make_unique<PackLacksFonts>(pdf);
    EXPECT_TRUE(pdf.AddPage(kPage.right, kPage.bottom));
    for (RGUIEditTextMultiline* e : editors) {
      // A fresh copy for each editor, so nothing an export does to its rectangle can reach the
      // next one.
      RRectF rect = kPage;
      e->ExportPdf(rect, 1.0f, pdf.GetImageCache(), pdf.GetDocHandle(), pdf.GetPageHandle());
    }
    const std::string path = TestEnv::ArtifactDir() + "/" + name + ".pdf";
    EXPECT_TRUE(pdf.SaveToFile(RStringUtils::ToUTF16(path)));
    return path;
  }

  // Counts the files in the folder for pictures on their way into a PDF. The tests expect none
  // once WritePdf() has returned and its document is gone.
  static size_t TemporaryImages() {
    std::vector<std::u16string> files;
    RFile::ListFolder(RFile::GetAppDataFolder() + u"/.TEMP/PDFExport/InternalImages", files,
                      false, false, true);
    return files.size();
  }

  // The page rendered to PNG beside the PDF; its size in bytes.
  static size_t RenderPage(const std::string& pdf) {
    // Cuts off the four characters of ".pdf". With -singlefile, pdftoppm appends ".png" to the
    // base name without a page number.
    const std::string base = pdf.substr(0, pdf.size() - 4);
    Shell("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + base + "'");
    return TestEnv::ReadBytes(base + ".png").size();
  }

  FakeApp app;
  std::u16string previousSkin;
  // Owned by the fixture. Whatever a test leaves here, also when an ASSERT ends it early, is
  // deleted in TearDown.
  std::vector<RGUIEditTextMultiline*> editors;
};

// Images in the list bigger than the panels' 32-pixel background pieces:
// the pictures of whole editors.
std::vector<std::pair<int, int>> PictureSizes(const std::string& list) {
  std::vector<std::pair<int, int>> sizes;
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, num, type;
    int width = 0, height = 0;
    // The heading and the dashed line fail here because their fourth field is no number.
    // Transparency masks are listed with the type "smask", so a picture with alpha counts once.
    if (fields >> page >> num >> type >> width >> height && type == "image" && width > 32) {
      sizes.emplace_back(width, height);
    }
  }
  return sizes;
}
size_t EditorPictures(const std::string& list) { return PictureSizes(list).size(); }

TEST_F(EditorExportTest, PdfWritesLatinAsTextAndOtherScriptsAsPictures) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    const std::string tag = RStringUtils::ToUTF8(skin);
    RGUIEditTextMultiline* latin =
        Make(u"Bold words and red words\nsecond line underlined", 20, 20, 420, 110);
    latin->SetBoldRange(true, 0, 4);
    // Offsets 15 to 23 are "red words".
    latin->SetTextColorRange(RColorRGBA(210, 20, 20, 255), 15, 9);
    latin->SetUnderlineRange(true, 37, 10);  // "underlined"
    // Offsets 10 to 12 are the space and "an", so the font changes inside a word. The words looked
    // for below each lie within one font.
    latin->SetFontRange(u"LiberationSerif", 10, 3);
    Make(u"\u0645\u0631\u062d\u0628\u0627", 20, 150, 300, 60);
    // The formats were set after the rounds in Make(), so the editors are updated again before the
    // export.
    for (RGUIEditTextMultiline* e : editors) e->Update();

    const std::string path = WritePdf("EditorExport_" + tag, true);
    const std::string text = Shell("pdftotext '" + path + "' -");
    for (const char* word : {"Bold", "words", "red", "second", "underlined"}) {
      EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
    }
    // Right-to-left text is a picture rendered at scale 4.
    const std::string images = Shell("pdfimages -list '" + path + "'");
    // Just one picture for two editors: the Latin one must not have become a picture as well.
    EXPECT_EQ(EditorPictures(images), 1u) << images;
    // The whole editor is rendered, not only its words: 300 x 60 at scale 4 is 1200 x 240.
    EXPECT_EQ(PictureSizes(images), (std::vector<std::pair<int, int>>{{1200, 240}})) << images;
    EXPECT_EQ(TemporaryImages(), 0u);
    EXPECT_GT(RenderPage(path), 1000u);
    // The next skin makes its own pair, and WritePdf() would otherwise write the old editors into
    // that page too.
    for (RGUIEditTextMultiline* e : editors) delete e;
    editors.clear();
  }
}

TEST_F(EditorExportTest, ABase14FontWritesItsOwnEncodingOrSendsThePicture) {
  // For a font the pack lacks the document gives base-14 "Helvetica":
  // "café" is written in its encoding, Greek is not in it and goes in as a
  // picture.
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  Make(u"café crème", 20, 20, 300, 60);
  // The Latin word is there to show that the picture replaces the whole text: pdftotext must not
  // find "Greek" either.
  Make(u"\u03b1\u03b2\u03b3 Greek", 20, 100, 300, 60);
  const std::string path = WritePdf("EditorExport_base14", false);
  const std::string fonts = Shell("pdffonts '" + path + "'");
  EXPECT_NE(fonts.find("Helvetica"), std::string::npos) << fonts;
  // pdffonts lists the encoding beside the font name. "é" is part of WinAnsi, which is why the
  // first text needs no picture.
  EXPECT_NE(fonts.find("WinAnsi"), std::string::npos) << fonts;
  const std::string text = Shell("pdftotext '" + path + "' -");
  EXPECT_NE(text.find("café crème"), std::string::npos) << text;
  EXPECT_EQ(text.find("Greek"), std::string::npos) << text;
  EXPECT_EQ(EditorPictures(Shell("pdfimages -list '" + path + "'")), 1u);
  EXPECT_EQ(TemporaryImages(), 0u);
  EXPECT_GT(RenderPage(path), 1000u);
}

TEST_F(EditorExportTest, EveryPdfTextOutsideTheClipIsLeftOut) {
  // Short texts too: the clip test is not only for long ones.
  RGUIEditTextMultiline* e = Make(u"Near Faraway", 0, 0, 400, 60);
  RPdfDocument pdf;
  ASSERT_TRUE(pdf.AddPage(kPage.right, kPage.bottom));
  // Offsets 5 to 11, "Faraway", get a font of their own and so become a separate run, which the
  // clip can drop while "Near" stays.
  e->GetContent()->layout.SetFontRange(u"LiberationSerif", 5, 7);
  e->Update();
  e->GetContent()->Update();
  RRectF narrow{0, 0, 60, 60};
  // The content is asked directly, so the narrow rectangle is the clip it works with.
  e->GetContent()->ExportPdf(narrow, 1.0f, pdf.GetImageCache(), pdf.GetDocHandle(),
                             pdf.GetPageHandle());
  const std::string path = TestEnv::ArtifactDir() + "/EditorExport_clip.pdf";
  ASSERT_TRUE(pdf.SaveToFile(RStringUtils::ToUTF16(path)));
  const std::string text = Shell("pdftotext '" + path + "' -");
  EXPECT_NE(text.find("Near"), std::string::npos) << text;
  EXPECT_EQ(text.find("Faraway"), std::string::npos) << text;
}

TEST_F(EditorExportTest, SvgSheetIsValidAndRenders) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    const std::string tag = RStringUtils::ToUTF8(skin);
    RGUIEditTextMultiline* formats =
        Make(u"Bold, italic & <marked> words\nstrike and underline", 20, 20, 420, 110);
    formats->SetBoldRange(true, 0, 4);
    formats->SetItalicRange(true, 6, 6);
    // Offsets 15 to 22 are "<marked>" with its brackets, so the characters that need escaping make
    // up a run of their own.
    formats->SetTextColorRange(RColorRGBA(30, 90, 220, 255), 15, 8);
    formats->SetStrikeOutRange(true, 30, 6);
    formats->SetUnderlineRange(true, 41, 9);
    formats->SetSelectionColorRange(RColorRGBA(250, 230, 60, 255), 24, 5);
    Make(u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645", 20, 150, 300, 60);
    Make(u"\u4e2d\u6587\u6587\u672c", 20, 230, 300, 60);
    for (RGUIEditTextMultiline* e : editors) {
      e->Update();
      e->GetContent()->Update();
    }
    RSvgDocument svg(kPage, RGUIColorManager::GetInstance().GetColor(0));
    for (RGUIEditTextMultiline* e : editors) {
      RRectF rect = kPage;
      e->ExportSvg(rect, 1.0f, &svg.GetRoot());
    }
    const std::string path = TestEnv::ArtifactDir() + "/EditorExport_" + tag + ".svg";
    ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(path)));
    // xmllint ends with an error code when the file is not well formed, and Shell() turns that
    // into a failure.
    Shell("xmllint --noout '" + path + "'");
    // The suffix keeps this picture apart from the one rendered from the PDF, which has the same
    // base name for the same skin.
    const std::string png = path.substr(0, path.size() - 4) + "_svg.png";
    Shell("rsvg-convert -o '" + png + "' '" + path + "'");
    EXPECT_GT(TestEnv::ReadBytes(png).size(), 1000u);
    const std::string xml = TestEnv::ReadBytes(path);
    // A lower bound: every change of format starts another element, and the first editor alone has
    // more than six runs.
    EXPECT_GE(Count(xml, "<text "), 6u);
    // The run between the italic and the coloured words is " & ". Its spaces come out as &#160;
    // and the ampersand is escaped.
    EXPECT_NE(xml.find(">&#160;&amp;&#160;</text>"), std::string::npos);
    EXPECT_NE(xml.find(">&lt;marked&gt;</text>"), std::string::npos);
    for (RGUIEditTextMultiline* e : editors) delete e;
    editors.clear();
  }
}

// Every element named `name` below tag, depth first.
void CollectTags(const RXMLTag& tag, const std::u16string& name, std::vector<const RXMLTag*>& out) {
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) {
    const RXMLTag* child = tag.GetChildAt(i);
    if (child == nullptr) continue;
    if (child->GetName() == name) out.push_back(child);
    CollectTags(*child, name, out);
  }
}

// The SVG underline lies under its words: it starts where their text run
// starts and ends where it ends, in the middle of a line, at its end and on
// a second line.
TEST_F(EditorExportTest, SvgUnderlineSpansItsWordsRun) {
  struct Case {
    const char* name;
    std::u16string text;
    uint32_t start, count;
    std::u16string word;
  };
  // Start and count pick out the word: in the last case "Bold words" and its line feed take 11
  // characters and "second " takes 7, so "line" starts at 18.
  const Case cases[] = {
      {"mid-line", u"second line underlined", 7, 4, u"line"},
      {"line end", u"second line underlined", 12, 10, u"underlined"},
      {"second line", u"Bold words\nsecond line underlined", 18, 4, u"line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIEditTextMultiline* e = Make(c.text, 20, 20, 420, 110);
    e->SetUnderlineRange(true, c.start, c.count);
    e->Update();
    e->GetContent()->Update();
    RSvgDocument svg(kPage, RGUIColorManager::GetInstance().GetColor(0));
    RRectF rect = kPage;
    e->ExportSvg(rect, 1.0f, &svg.GetRoot());

    std::vector<const RXMLTag*> texts, paths;
    CollectTags(svg.GetRoot(), u"text", texts);
    CollectTags(svg.GetRoot(), u"path", paths);
    const RXMLTag* run = nullptr;
    for (const RXMLTag* t : texts) {
      // The underline makes the word a run of its own, so its element holds exactly this word and
      // no neighbouring spaces.
      if (t->GetValue() == c.word) run = t;
    }
    ASSERT_NE(run, nullptr);
    const float left = run->GetAttributeFloat(u"x", -1);
    // A missing textLength reads as -1 and puts the right end left of the start, so the comparison
    // below fails instead of passing by chance.
    const float right = left + run->GetAttributeFloat(u"textLength", -1);
    const float baseline = run->GetAttributeFloat(u"y", -1);
    // The one horizontal path ("M x y L x y L ..."): its left end, right
    // end and height.
    std::vector<std::array<float, 3>> lines;
    for (const RXMLTag* path : paths) {
      const std::u16string* d = path->GetAttribute(u"d");
      if (d == nullptr) continue;
      std::string numbers = RStringUtils::ToUTF8(*d);
      // With the letters blanked, only pairs of numbers remain: "M 1 5 L 9 5" gives the x values 1
      // and 9 and the y values 5 and 5. Reading stops at the first thing that is no number.
      std::replace_if(numbers.begin(), numbers.end(), [](char ch) { return ch == 'M' || ch == 'L'; },
                      ' ');
      std::istringstream in(numbers);
      std::vector<float> xs, ys;
      float x = 0, y = 0;
      while (in >> x >> y) {
        xs.push_back(x);
        ys.push_back(y);
      }
      // Drops paths with fewer than two points and those whose points differ in height, such as
      // outlines. The size is tested first because ys[0] needs an entry.
      if (xs.size() < 2 || std::count(ys.begin(), ys.end(), ys[0]) != std::ssize(ys)) continue;
      lines.push_back({*std::min_element(xs.begin(), xs.end()),
                       *std::max_element(xs.begin(), xs.end()), ys[0]});
    }
    // Stops the test unless exactly one line is left, because the checks below read the first
    // entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0][0], left, 0.5f);
    EXPECT_NEAR(lines[0][1], right, 0.5f);
    // In SVG y grows downwards, so a larger value lies below the baseline.
    EXPECT_GT(lines[0][2], baseline);
    EXPECT_LT(lines[0][2], baseline + 10);
    for (RGUIEditTextMultiline* editor : editors) delete editor;
    editors.clear();
  }
}

}  // namespace
