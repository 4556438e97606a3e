// The outline PDF: the preview laid out node by node (a title page with
// the date for a top-level node with more than one sub-node, headings,
// Roman and decimal numbers), the export refused while the layout runs,
// and pages written from the preview in order; no pages, no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPagePreview.h"
#include "foundation/RTime.h"
#include "gui/content/RGuiContentSetup.h"
#include "text/RTextSetup.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RFont.h"
#include "support/ImageProbe.h"
#include "tests/export/ExportTestSupport.h"

namespace {

using F = RExportFormats;

class OutlineMenu : public RGUIExportMenu {
 public:
  OutlineMenu() : RGUIExportMenu(true) {}
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override {
    heard.push_back(id);
    return RGUIExportMenu::OnCommand(id, sender, data1, data2);
  }
  std::vector<int> heard;
};

class PdfOutlineTest : public ExportTest {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }
  void SetUp() override {
    ExportTest::SetUp();
    // The clones of the node contents come from the control factory.
    InstallTextEditing();
    InstallGuiContent();
    outline = std::make_unique<OutlineMenu>();
    outline->pSourceEditor = editor;
    outline->pCanvas = canvas;
    preview = new RGUIPagePreview(true);
    root->AddChild(preview);
    outline->pPdfPagePreview = preview;
  }
  void TearDown() override {
    CloseSharedAlert();
    outline.reset();
    ExportTest::TearDown();
  }
  // Frames until the layout and the export are over; false if never.
  bool Run() {
    for (int frame = 0; frame < 5000; ++frame) {
      outline->StepPdfExport();
      if (outline->pOutlineNode == nullptr &&
          outline->pdfState.state == RPdfExportState::kIdle)
        return true;
    }
    return false;
  }
  std::string Text(const std::string& path) {
    std::string out;
    EXPECT_EQ(::Run("pdftotext -layout '" + path + "' -", &out), 0);
    return out;
  }
  std::unique_ptr<OutlineMenu> outline;
  RGUIPagePreview* preview = nullptr;
};

TEST_F(PdfOutlineTest, TitlePageHeadingsAndNumbers) {
  RGUIVevoMapNode* plan = Titled(u"Plan");
  RGUIVevoMapNode* goals = Titled(u"Goals", plan);
  RGUIVevoMapNode* hire = Titled(u"Hire", goals);
  Titled(u"Train", hire);
  Titled(u"Budget", plan);
  ASSERT_TRUE(outline->LoadPdfPageOptions());
  ASSERT_NE(outline->pOutlineNode, nullptr);
  // While the preview is laid out the export waits.
  outline->sTargetPath = U(Target("plan.pdf"));
  EXPECT_FALSE(outline->ExportPdfOutline(false));
  ASSERT_TRUE(IsAlertShown());
  EXPECT_EQ(GetSharedAlert()->shown.message, u"Please wait for the preview to finish.");
  EXPECT_EQ(outline->pdfState.state, RPdfExportState::kIdle);
  ASSERT_TRUE(Run());
  EXPECT_GE(preview->GetPageCount(), 2);

  EXPECT_FALSE(outline->ExportPdfOutline(false));
  ASSERT_TRUE(Run());
  EXPECT_EQ(outline->heard, std::vector<int>{603});
  const std::string text = Text(Target("plan.pdf"));
  const std::string date = N(RTime::FormatNow("%b %d, %Y"));
  std::vector<std::string> order = {"Plan", date, "Goals", "I.", "Hire", "1.", "Train", "Budget"};
  size_t at = 0;
  for (const std::string& word : order) {
    const size_t found = text.find(word, at);
    ASSERT_NE(found, std::string::npos) << word << " in\n" << text;
    at = found + word.size();
  }
  EXPECT_TRUE(ImageProbe::RunTool("qpdf --check '" + Target("plan.pdf") + "' >/dev/null"));
}

TEST_F(PdfOutlineTest, OneSubNodeNoTitlePageAndNoPagesNoFile) {
  RGUIVevoMapNode* plan = Titled(u"Solo");
  Titled(u"Only", plan);
  ASSERT_TRUE(outline->LoadPdfPageOptions());
  ASSERT_TRUE(Run());
  outline->sTargetPath = U(Target("solo.pdf"));
  outline->ExportPdfOutline(false);
  ASSERT_TRUE(Run());
  const std::string text = Text(Target("solo.pdf"));
  EXPECT_EQ(text.find(N(RTime::FormatNow("%b %d, %Y"))), std::string::npos) << text;
  EXPECT_NE(text.find("Solo"), std::string::npos) << text;

  // An empty preview: a failure, and no file.
  outline->heard.clear();
  preview->ClearPages();
  for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
  outline->sTargetPath = U(Target("empty.pdf"));
  outline->ExportPdfOutline(false);
  ASSERT_TRUE(Run());
  EXPECT_EQ(outline->heard, std::vector<int>{604});
  EXPECT_FALSE(RFile::FileExists(U(Target("empty.pdf"))));
}

}  // namespace
