// A map with Chinese text and no CJK font file: the vector and outline PDF
// exports first ask for the font's download, and go on when it ends: with
// the delivered file embedded when it arrived, with the default font when
// it failed. The downloader is the test's own; nothing leaves the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPagePreview.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RCrypt.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RInput.h"
#include "render/RFont.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"
#include "tests/export/ExportTestSupport.h"
#include "text/RTextSetup.h"

namespace {

using Manager = RFontDownloadManager;
const std::u16string kTtf = Manager::kCjkFontTrueType;
// A TrueType face stands in for the CJK font file the location serves.
const char kServedFace[] = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";

// Takes each request; the test ends it.
class TestDownloader : public RFontDownloader {
 public:
  bool StartDownload(const RFontDownloadRequest& request, Report report) override {
    requests.push_back(request);
    this->report = std::move(report);
    return true;
  }
  std::vector<RFontDownloadRequest> requests;
  Report report;
};

bool InlineStarter(RProcessRequest& task) {
  auto body = std::move(task.procedure);
  body(RProcessInterface::Key(), task.argument);
  return true;
}

class PdfCjkFontTest : public ExportTest {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }
  void SetUp() override {
    ExportTest::SetUp();
    InstallTextEditing();
    InstallGuiContent();
    // The screen's CJK font is in place (the system's, as the default
    // location serves it); the PDF's TrueType variant is not.
    const Manager::Source system = Manager::SystemFontSource();
    const std::u16string screenFont = Manager::GetDownloadedFontPath(Manager::kCjkFont);
    RFile::DeleteFile(screenFont);
    ASSERT_TRUE(RFile::CreateParentFolder(screenFont));
    std::error_code error;
    std::filesystem::create_symlink(
        N(RFontFileDownloader::PathFromFileUrl(system.baseUrl + system.files[0].remotePath)),
        N(screenFont), error);
    ASSERT_FALSE(error) << error.message();
    RFile::DeleteFile(Manager::GetDownloadedFontPath(kTtf));
    ASSERT_FALSE(Manager::IsFontFileAvailable(kTtf));
    Manager::SetDownloader(&downloader);
    Manager::Source source = system;
    source.files.push_back(
        {kTtf, u"/cjk.ttf", RStringUtils::ToUTF16(RCrypt::FileMD5Hex(U(kServedFace))), 0});
    Manager::SetDownloadSource(source);
    previousStarter = RBackgroundTasks::GetStarter();
    RGUIVevoMapNode* node = Titled(u"\u4e2d\u6587\u8ba1\u5212");
    for (int i = 0; i < 3; ++i) TitleOf(node)->Update();
    canvas->Update();
    ASSERT_TRUE(canvas->UsesCjkFont());
    preview = new RGUIPagePreview(true);
    root->AddChild(preview);
    menu->pPdfPagePreview = preview;
  }
  void TearDown() override {
    Manager& manager = Manager::GetInstance();
    manager.ProcessQueuedDownloads();
    manager.ClearQueuedRequests();
    manager.OnCommand(Manager::kMoveFinished, Manager::GetDownloadedFontPath(kTtf).c_str(),
                      nullptr);
    manager.RemoveDownloadInfo(Manager::GetDownloadUrl(kTtf));
    RFile::DeleteFile(Manager::GetDownloadedFontPath(kTtf));
    RFile::DeleteFile(Manager::GetDownloadedFontPath(Manager::kCjkFont));
    Manager::SetDownloader(nullptr);
    Manager::SetDownloadSource(Manager::SystemFontSource());
    RBackgroundTasks::SetStarter(previousStarter);
    ExportTest::TearDown();
  }
  // Frames until the layout and the export are over; false if never.
  bool RunFrames() {
    for (int frame = 0; frame < 5000; ++frame) {
      RInput::DeliverQueuedMessages();
      Manager::GetInstance().ProcessQueuedDownloads();
      menu->StepPdfExport();
      if (menu->pOutlineNode == nullptr && menu->pdfState.state == RPdfExportState::kIdle &&
          !Manager::GetInstance().IsDownloading())
        return true;
    }
    return false;
  }
  std::string Fonts(const std::string& path) {
    std::string out;
    EXPECT_EQ(::Run("pdffonts '" + path + "'", &out), 0) << out;
    return out;
  }

  TestDownloader downloader;
  RBackgroundTasks::Starter previousStarter = nullptr;
  RGUIPagePreview* preview = nullptr;
};

TEST_F(PdfCjkFontTest, TheExportWaitsForTheFontDownloadThenGoesOn) {
  struct Case {
    const char* name;
    int outputType;  // 1 vector pages, 3 the outline
    bool delivered;
  };
  const Case cases[] = {
      {"vector, delivered", 1, true},
      {"vector, failed", 1, false},
      {"outline, delivered", 3, true},
      {"outline, failed", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    downloader.requests.clear();
    RFile::DeleteFile(Manager::GetDownloadedFontPath(kTtf));
    const std::string path = Target(std::string("cjk") + std::to_string(&c - cases) + ".pdf");
    menu->sTargetPath = U(path);
    if (c.outputType == 3) {
      ASSERT_TRUE(menu->LoadPdfPageOptions());
      ASSERT_TRUE(RunFrames());
      ASSERT_GT(preview->GetPageCount(), 0);
      EXPECT_TRUE(menu->ExportPdfOutline(true)) << "asks for the font";
    } else {
      EXPECT_TRUE(menu->ExportPdfPages());
    }
    // Nothing is written before the font's download ends.
    EXPECT_EQ(menu->pdfState.state.load(), RPdfExportState::kIdle);
    Manager::GetInstance().ProcessQueuedDownloads();
    ASSERT_EQ(downloader.requests.size(), 1u);
    EXPECT_EQ(downloader.requests[0].address, Manager::GetDownloadUrl(kTtf));
    EXPECT_FALSE(RFile::FileExists(U(path)));
    // The download ends (the real one reports from its own thread); the
    // move into place runs inline.
    RBackgroundTasks::SetStarter(&InlineStarter);
    if (c.delivered) {
      const std::u16string file = downloader.requests[0].destinationFolder + u"/cjk.ttf";
      ASSERT_TRUE(RFile::CreateFolderTree(downloader.requests[0].destinationFolder));
      ASSERT_TRUE(TestEnv::WriteBytes(N(file), TestEnv::ReadBytes(kServedFace)));
      downloader.report(Manager::kDownloadFinished, downloader.requests[0].address, file);
    } else {
      downloader.report(Manager::kDownloadFailed, downloader.requests[0].address, u"");
    }
    Manager::GetInstance().ProcessQueuedDownloads();
    RBackgroundTasks::SetStarter(previousStarter);
    ASSERT_TRUE(RunFrames());
    EXPECT_EQ(Manager::IsFontFileAvailable(kTtf), c.delivered);
    ASSERT_TRUE(RFile::FileExists(U(path))) << "the export did not go on";
    EXPECT_TRUE(::Run("qpdf --check '" + path + "' > /dev/null") == 0);
    if (c.outputType == 3) {
      // The delivered file is the face the Chinese title is written in.
      const std::string fonts = Fonts(path);
      EXPECT_EQ(fonts.find("LiberationSerif") != std::string::npos, c.delivered) << fonts;
    }
  }
}

}  // namespace
