// The paged PDF exports of a canvas: vector pages in column order with
// white margin bands, pixel pages from the render job, the progress task,
// and the earlier target kept whole when an export is cancelled or the
// program quits mid-way.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <thread>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/RGUIProcessDialog.h"
#include "app/RJobRunner.h"
#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPagePreview.h"
#include "export/RPanelExport.h"
#include "foundation/RAppClock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIPanel.h"
#include "render/RGLCaps.h"
#include "support/ImageProbe.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

using F = RExportFormats;

// The job runner's modal progress dialog.
constexpr int kProcessDialogType = 35;

// A6 in PDF units (1.33 a point) and a margin of 5 %.
constexpr float kW = 298 * 1.33f;
constexpr float kH = 420 * 1.33f;
constexpr float kMargin = 0.05f;

// The bytes of picture data the document holds in its image streams.
size_t HeldImageBytes(HPDF_Doc pdf) {
  size_t bytes = 0;
  for (HPDF_Xref xref = pdf->xref; xref != nullptr; xref = xref->prev) {
    for (HPDF_UINT i = 0; i < xref->entries->count; ++i) {
      auto* entry = static_cast<HPDF_XrefEntry>(HPDF_List_ItemAt(xref->entries, i));
      auto* header = entry ? static_cast<HPDF_Obj_Header*>(entry->obj) : nullptr;
      if (header == nullptr || (header->obj_class & HPDF_OCLASS_ANY) != HPDF_OCLASS_DICT) continue;
      auto dict = static_cast<HPDF_Dict>(entry->obj);
      auto subtype = static_cast<HPDF_Name>(HPDF_Dict_GetItem(dict, "Subtype", HPDF_OCLASS_NAME));
      if (subtype && std::strcmp(subtype->value, "Image") == 0 && dict->stream) {
        bytes += HPDF_Stream_Size(dict->stream);
      }
    }
  }
  return bytes;
}

// The menu's commands as its handler would hear them.
class Menu : public RGUIExportMenu {
 public:
  Menu() : RGUIExportMenu(true) {}
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override {
    heard.push_back(id);
    if (id == 605) {
      pixelPages = pixelPdf.GetPageCount();
      pixelImageBytes = HeldImageBytes(pixelPdf.pdfDoc);
    }
    return RGUIExportMenu::OnCommand(id, sender, data1, data2);
  }
  std::vector<int> heard;
  // The pixel document when its render job reported it done.
  int pixelPages = 0;
  size_t pixelImageBytes = 0;
};

// Thread bodies of background jobs held until the test lets them run.
struct HeldJobs {
  static std::vector<std::function<void()>>& Bodies() {
    static std::vector<std::function<void()>> bodies;
    return bodies;
  }
  static bool Hold(std::function<void()>& body) {
    Bodies().push_back(std::move(body));
    return true;
  }
  static void Release() {
    for (std::function<void()>& body : Bodies()) std::thread(std::move(body)).detach();
    Bodies().clear();
  }
};

// A view that counts the fades set on it.
class FadeCountingView : public RGUIView {
 public:
  FadeCountingView() : RGUIView(false) {}
  void SetFade(bool fade) override {
    ++fades;
    RGUIView::SetFade(fade);
  }
  int fades = 0;
};

// A view that counts the layout passes it is given.
class UpdateCountingView : public RGUIView {
 public:
  UpdateCountingView() : RGUIView(false) {}
  void Update() override {
    ++updates;
    RGUIView::Update();
  }
  int updates = 0;
};

class PdfExportTest : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    RSettings::RemoveGroup(F::kSection, F::kGroup);
    RXMLTag size;
    RPageSize(u"A6", u"", 105, 148, 4.13f, 5.83f, 298, 420).ToXml(&size);
    RSettings::SetTag(F::kSection, F::kGroup, F::Key(F::kPdf, F::kPageSizeOption), size);
    RSettings::SetFloat(F::kSection, F::kGroup, F::Key(F::kPdf, F::kPageMarginsOption), kMargin);
    RAppClock::SetFrameTime(1000000);
    NewRoot();
    canvas = new RGUIPanel(false);
    canvas->SetZoomEnabled(true);
    canvas->SetBackgroundColor(RColorRGBA{250, 245, 220, 255});
    canvas->SetContentMargins(0, 0);
    canvas->SetSize(400, 300);
    root->AddChild(canvas);
    // 2.5 printable pages wide and 1.2 high with the content margin of 100.
    Text(u"Alpha", 50, 100, 20);
    Text(u"Beta", 420, 100, 20);
    Text(u"Gamma", 700, 100, 20);
    Text(u"Delta", 50, 461, 8);
    red = new RGUIView(false);
    red->backShape.SetTypeAndCorners(RGUIShape::kRect, 0, 0, 0, 0);
    red->backShape.cBackColor = RColorRGBA{220, 30, 30, 255};
    red->backShape.cFrameColor = RColorRGBA{220, 30, 30, 255};
    red->SetPosition(200, 200);
    red->SetSize(200, 100);
    canvas->AddChild(red);
    // The content's corners.
    auto* origin = new RGUIView(false);
    origin->SetSize(1, 1);
    canvas->AddChild(origin);
    auto* corner = new RGUIView(false);
    corner->SetPosition(2.5f * kW - 200 - 1, 1.2f * kH - 200 - 1);
    corner->SetSize(1, 1);
    canvas->AddChild(corner);
    canvas->Update();
    menu = std::make_unique<Menu>();
    menu->pCanvas = canvas;
    folder = TestEnv::MakeTempDir("pdf");
  }
  void TearDown() override {
    RJobRunner::SetThreadCreator(nullptr);
    HeldJobs::Release();
    menu.reset();
    RSettings::RemoveGroup(F::kSection, F::kGroup);
    RGLCaps::SetQuitting(false);
    SheetHarness::TearDown();
  }
  void Text(const std::u16string& text, float x, float y, float height) {
    auto* e = new RGUIEditTextMultiline(false);
    e->SetPosition(x, y);
    e->SetSize(80, height + 4);
    e->SetTextHeight(height);
    e->SetText(text.c_str());
    e->SetFade(false);
    canvas->AddChild(e);
    for (int i = 0; i < 3; ++i) e->Update();
  }
  // Frames of the menu until the export is over; false when it never is.
  bool RunExport() {
    for (int frame = 0; frame < 5000; ++frame) {
      menu->StepPdfExport();
      if (menu->pdfState.state == RPdfExportState::kIdle) return true;
    }
    return false;
  }
  // Frames, the progress dialog's among them, until the menu has heard
  // the document's save end; false when it never does.
  bool AwaitSaved() {
    sheetHasTopLayer = true;
    return TickUntil([&] {
      Settle(1);
      DeleteQueuedControls();
      return !menu->heard.empty() && (menu->heard.back() == 603 || menu->heard.back() == 604);
    });
  }
  static std::string Tool(const std::string& command) {
    const std::string out = TestEnv::MakeTempDir("tool") + "/out.txt";
    EXPECT_TRUE(ImageProbe::RunTool(command + " > " + ImageProbe::Quoted(out) + " 2>&1"))
        << command;
    return TestEnv::ReadBytes(out);
  }

  RGUIPanel* canvas = nullptr;
  RGUIView* red = nullptr;
  std::unique_ptr<Menu> menu;
  std::string folder;
};

// Six pages down each column in turn, page size in points, every title as
// text on its page, fonts embedded, the margin bands white and the content
// reaching the printable area's edges.
TEST_F(PdfExportTest, VectorPagesGoDownEachColumn) {
  const std::string path = folder + "/map.pdf";
  TestEnv::WriteBytes(path, "the earlier file");
  menu->sTargetPath = RStringUtils::ToUTF16(path);
  ASSERT_TRUE(menu->ExportPdfPaged());
  EXPECT_EQ(menu->pdfState.pageCount, 6);
  ASSERT_TRUE(RunExport());
  ASSERT_TRUE(AwaitSaved());
  EXPECT_EQ(menu->heard, std::vector<int>{603});
  // The canvas as it was.
  EXPECT_EQ(canvas->iWidth, 400);
  EXPECT_EQ(canvas->iHeight, 300);
  EXPECT_TRUE(canvas->GetAllowVerticalScroll());

  EXPECT_TRUE(ImageProbe::RunTool("qpdf --check " + ImageProbe::Quoted(path) + " >/dev/null"));
  const std::string info = Tool("pdfinfo " + ImageProbe::Quoted(path));
  EXPECT_NE(info.find("Pages:           6"), std::string::npos) << info;
  EXPECT_NE(info.find("396.34 x 558.6 pts"), std::string::npos) << info;
  const char* expected[] = {"Alpha", "Delta", "Beta", "", "Gamma", ""};
  for (int page = 1; page <= 6; ++page) {
    const std::string text = Tool("pdftotext -f " + std::to_string(page) + " -l " +
                                  std::to_string(page) + " " + ImageProbe::Quoted(path) + " -");
    if (*expected[page - 1]) {
      EXPECT_NE(text.find(expected[page - 1]), std::string::npos) << "page " << page << ": " << text;
    }
    for (const char* other : {"Alpha", "Beta", "Gamma", "Delta"}) {
      if (std::string(other) != expected[page - 1]) {
        EXPECT_EQ(text.find(other), std::string::npos) << other << " on page " << page;
      }
    }
  }
  const std::string fonts = Tool("pdffonts " + ImageProbe::Quoted(path));
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("yes"), std::string::npos) << fonts;

  // Page 1 at 72 dpi: a point a pixel.
  const std::string base = folder + "/page1";
  ASSERT_TRUE(ImageProbe::RunTool("pdftoppm -r 72 -png -f 1 -l 1 -singlefile " +
                                  ImageProbe::Quoted(path) + " " + ImageProbe::Quoted(base)));
  const ImageProbe::Picture p = ImageProbe::LoadPng(base + ".png");
  ASSERT_GT(p.width, 0);
  SavePng("VectorPage1", p.rgba.data(), p.width, p.height, 4);
  const float mx = kMargin * kW;
  const float my = kMargin * kH;
  // The red view crosses the printable area's right edge: red up to the
  // edge, the white band beyond it.
  int redRows = 0;
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* inside = p.At(static_cast<int>(kW - mx - 2), y);
    if (inside[0] > 180 && inside[1] < 80) {
      ++redRows;
      const uint8_t* band = p.At(static_cast<int>(kW - mx + 3), y);
      EXPECT_GT(band[1], 245) << "row " << y;
    }
  }
  EXPECT_GT(redRows, 50);
  // The top band is white, the page below it the canvas colour.
  EXPECT_GT(p.At(100, 3)[2], 245);
  EXPECT_LT(p.At(100, static_cast<int>(my + 3))[2], 235);
}

// The canvas's fade, which reaches every child, is set when the export
// begins and ends, not around every slice of every page.
TEST_F(PdfExportTest, VectorSlicesLeaveTheChildrenFadesAlone) {
  auto* counted = new FadeCountingView();
  counted->SetPosition(300, 300);
  counted->SetSize(10, 10);
  canvas->AddChild(counted);
  canvas->Update();
  menu->sTargetPath = RStringUtils::ToUTF16(folder + "/fades.pdf");
  ASSERT_TRUE(menu->ExportPdfPaged());
  ASSERT_TRUE(RunExport());
  ASSERT_TRUE(AwaitSaved());
  EXPECT_EQ(menu->heard, std::vector<int>{603});
  EXPECT_LE(counted->fades, 2);
}

// The outline's slices write the preview's pages: the map's fade, which
// reaches every node, is not set around each of them.
TEST_F(PdfExportTest, OutlineSlicesLeaveTheMapsFadesAlone) {
  auto* counted = new FadeCountingView();
  canvas->AddChild(counted);
  canvas->SetFade(true);
  counted->fades = 0;
  auto preview = std::make_unique<RGUIPagePreview>(true);
  for (int page = 0; page < 3; ++page) {
    RGUIPanel* content = preview->AddPage(kW, kH, RRectF{20, 20, 20, 20});
    auto* text = new RGUIEditTextMultiline(true);
    text->SetText(u"Heading");
    content->AddChild(text);
  }
  menu->pPdfPagePreview = preview.get();
  menu->sTargetPath = RStringUtils::ToUTF16(folder + "/outline.pdf");
  menu->ExportPdfOutline(false);
  ASSERT_TRUE(RunExport());
  ASSERT_TRUE(AwaitSaved());
  EXPECT_EQ(menu->heard, std::vector<int>{603});
  EXPECT_EQ(counted->fades, 0);
  menu->pPdfPagePreview = nullptr;
}

// The progress dialog of the document's write, if one is up: the topmost,
// over the export's own, which may still be closing.
RGUIControl* WriteDialog() {
  ProcessTopLayerQueue();
  RGUIControl* found = nullptr;
  for (RGUIControl* control : GetTopLayerOrder()) {
    if (IsControlAlive(control, kProcessDialogType)) found = control;
  }
  return found;
}

// The finished document is written by a background job while frames go
// on under its progress dialog: the file, and the result, come only once
// the write has ended. A write that fails, or that ends as the program
// quits, is a failure and leaves the earlier file as it was.
TEST_F(PdfExportTest, FramesGoOnWhileTheDocumentIsWritten) {
  struct Case {
    const char* name;
    const char16_t* skin;
    bool blocked;   // a folder stands where the partial file would go
    bool quitting;  // the program quits while the write is held
    int result;
  };
  const Case cases[] = {{"written", u"Day", false, false, 603},
                        {"written at night", u"Night", false, false, 603},
                        {"cannot be written", u"Day", true, false, 604},
                        {"program quits", u"Day", false, true, 604}};
  sheetHasTopLayer = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(c.skin));
    const std::string path = folder + "/written.pdf";
    TestEnv::WriteBytes(path, "the earlier file");
    std::filesystem::remove_all(path + ".part");
    if (c.blocked) std::filesystem::create_directories(path + ".part");
    menu->heard.clear();
    menu->sTargetPath = RStringUtils::ToUTF16(path);
    ASSERT_TRUE(menu->ExportPdfPaged());
    // Jobs started from now on wait for the test: the write among them.
    RJobRunner::SetThreadCreator(&HeldJobs::Hold);
    ASSERT_TRUE(RunExport());
    // The pages are done, the canvas is back, the write is held: frames
    // run and draw the progress dialog, and nothing is written or heard.
    EXPECT_EQ(canvas->iWidth, 400);
    ASSERT_EQ(HeldJobs::Bodies().size(), 1u);
    Settle(10);
    ASSERT_NE(WriteDialog(), nullptr);
    // Titled from its first frame, though the held job has not begun.
    EXPECT_EQ(static_cast<RGUIProcessDialog*>(WriteDialog())->txtTitle.GetText(),
              u"Generating PDF");
    const ImageProbe::Picture shot = DrawSheet({}, 10);
    if (!c.blocked && !c.quitting) {
      Save(shot, std::string("PdfWriteDialog") + (c.skin[0] == u'D' ? "Day" : "Night"));
    }
    menu->StepPdfExport();
    EXPECT_TRUE(menu->heard.empty());
    EXPECT_EQ(TestEnv::ReadBytes(path), "the earlier file");
    RJobRunner::SetThreadCreator(nullptr);
    if (c.quitting) RGLCaps::SetQuitting(true);
    HeldJobs::Release();
    ASSERT_TRUE(AwaitSaved());
    RGLCaps::SetQuitting(false);
    EXPECT_EQ(menu->heard, std::vector<int>{c.result});
    EXPECT_FALSE(std::filesystem::is_regular_file(path + ".part"));
    if (c.result == 603) {
      EXPECT_TRUE(ImageProbe::RunTool("qpdf --check " + ImageProbe::Quoted(path) + " >/dev/null"));
      const std::string text = Tool("pdftotext " + ImageProbe::Quoted(path) + " -");
      EXPECT_NE(text.find("Gamma"), std::string::npos) << text;
    } else {
      EXPECT_EQ(TestEnv::ReadBytes(path), "the earlier file");
    }
    ASSERT_TRUE(TickUntil([&] {
      Settle(1);
      DeleteQueuedControls();
      return WriteDialog() == nullptr;
    }));
    std::filesystem::remove_all(path + ".part");
  }
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
}

// The vector export makes the canvas page-sized and zooms it, and gives it
// its size and zoom back at the end, without a layout pass over the
// children, whose places do not follow the canvas's size (at 10,000 nodes
// each pass cost a frame): not at the set-up, not in the frames between its
// steps, not at the restore nor in the frames after. The canvas looks as it
// did.
TEST_F(PdfExportTest, VectorExportLeavesTheChildrenLaidOut) {
  auto* counted = new UpdateCountingView();
  counted->SetPosition(300, 300);
  counted->SetSize(10, 10);
  canvas->AddChild(counted);
  canvas->Update();
  // Past the fades of the canvas and its children; the canvas's own
  // rectangle (the result bar shows below it after).
  const auto canvasPixels = [&] {
    const ImageProbe::Picture sheet = DrawSheet({}, 30);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 300; ++y) pixels.insert(pixels.end(), sheet.At(0, y), sheet.At(400, y));
    return pixels;
  };
  const std::vector<uint8_t> before = canvasPixels();
  // The frame that lays the added child out.
  Settle(1);
  counted->updates = 0;
  menu->sTargetPath = RStringUtils::ToUTF16(folder + "/setup.pdf");
  ASSERT_TRUE(menu->ExportPdfPaged());
  EXPECT_EQ(counted->updates, 0);
  // A frame after each step, as the program draws them.
  for (int frame = 0; frame < 5000 && menu->pdfState.state != RPdfExportState::kIdle; ++frame) {
    menu->StepPdfExport();
    Settle(1);
  }
  ASSERT_EQ(menu->pdfState.state, RPdfExportState::kIdle);
  EXPECT_EQ(canvas->iWidth, 400);
  ASSERT_TRUE(AwaitSaved());
  EXPECT_EQ(menu->heard, std::vector<int>{603});
  ASSERT_TRUE(TickUntil([&] {
    Settle(1);
    DeleteQueuedControls();
    return WriteDialog() == nullptr;
  }));
  EXPECT_EQ(counted->updates, 0);
  EXPECT_TRUE(before == canvasPixels());
  Save(DrawSheet(), "PdfSetUpCanvasAfter");
}

// A cancel from the progress dialog, or the program quitting, ends the
// export without a file: the earlier target stays byte for byte.
TEST_F(PdfExportTest, CancelAndQuitKeepTheEarlierTarget) {
  const std::string path = folder + "/kept.pdf";
  for (const char* how : {"cancel", "quit"}) {
    SCOPED_TRACE(how);
    TestEnv::WriteBytes(path, "the earlier file");
    menu->heard.clear();
    menu->sTargetPath = RStringUtils::ToUTF16(path);
    ASSERT_TRUE(menu->ExportPdfPaged());
    menu->StepPdfExport();
    if (std::string(how) == "cancel") {
      menu->pdfState.cancelRequested = true;
      ASSERT_TRUE(RunExport());
    } else {
      // Shut-down: no frame steps the export again; its task must end.
      RGLCaps::SetQuitting(true);
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (RJobRunner::GetJobCount() > 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_EQ(RJobRunner::GetJobCount(), 0u);
      EXPECT_NE(menu->pdfState.state, RPdfExportState::kIdle);
    }
    EXPECT_TRUE(menu->heard.empty());
    EXPECT_EQ(TestEnv::ReadBytes(path), "the earlier file");
    if (std::string(how) == "quit") {
      RGLCaps::SetQuitting(false);
      menu->RestoreCanvasAfterPdfExport();
    }
    EXPECT_EQ(canvas->iWidth, 400);
  }
}

// Pixel pages: one picture a page, six pages in column order.
TEST_F(PdfExportTest, PixelPagesHoldOnePictureEach) {
  // A folder that does not exist yet (the sharing folder on a first share).
  const std::string path = folder + "/Sharing/pixels.pdf";
  menu->sTargetPath = RStringUtils::ToUTF16(path);
  ASSERT_TRUE(menu->ExportPdfAdvanced());
  int steps = 0;
  for (; steps < 200 && canvas->GetRenderJob(); ++steps) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 250);
    ExportPanelImage(canvas);
  }
  ASSERT_EQ(canvas->GetRenderJob(), nullptr);
  ASSERT_TRUE(AwaitSaved());
  EXPECT_EQ(menu->heard, (std::vector<int>{605, 603}));
  // The pages' pixels are read while the document is saved, not held by
  // it page after page until then.
  EXPECT_EQ(menu->pixelImageBytes, 0u);
  const std::string info = Tool("pdfinfo " + ImageProbe::Quoted(path));
  const std::string list = Tool("pdfimages -list " + ImageProbe::Quoted(path));
  // One picture a page (its alpha mask aside).
  std::vector<int> picturesOnPage(8, 0);
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int page = 0, number = 0;
    std::string type;
    if (fields >> page >> number >> type && type == "image" && page < 8) ++picturesOnPage[page];
  }
  const int pages = menu->pixelPages;
  EXPECT_EQ(pages, 6);
  for (int page = 1; page <= pages; ++page) EXPECT_EQ(picturesOnPage[page], 1) << page;
  EXPECT_NE(info.find("Pages:           " + std::to_string(pages)), std::string::npos) << info;
  EXPECT_TRUE(ImageProbe::RunTool("qpdf --check " + ImageProbe::Quoted(path) + " >/dev/null"));

  // Page 1 at 72 dpi: the picture inside white margin bands, the red view
  // in its colour on the canvas colour, as far from the picture's left
  // edge as from its top (both start at the content's origin, less the
  // same margin).
  const std::string base = folder + "/pixels1";
  ASSERT_TRUE(ImageProbe::RunTool("pdftoppm -r 72 -png -f 1 -l 1 -singlefile " +
                                  ImageProbe::Quoted(path) + " " + ImageProbe::Quoted(base)));
  const ImageProbe::Picture p = ImageProbe::LoadPng(base + ".png");
  ASSERT_GT(p.width, 0);
  SavePng("PixelPage1", p.rgba.data(), p.width, p.height, 4);
  int left = p.width, top = p.height, right = -1, bottom = -1;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = p.At(x, y);
      if (q[0] > 180 && q[1] < 80 && q[2] < 80) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GT(right, left) << "no red on page 1";
  // The view runs on past the page's right edge: its height gives the
  // scale.
  const float w = float(right - left + 1), h = float(bottom - top + 1);
  const float scale = h / 100;
  EXPECT_LE(w, 200 * scale + 2);
  const uint8_t* middle = p.At((left + right) / 2, (top + bottom) / 2);
  EXPECT_NEAR(middle[0], 220, 10);
  EXPECT_NEAR(middle[1], 30, 10);
  EXPECT_NEAR(middle[2], 30, 10);
  const uint8_t* paper = p.At(std::max(0, left - 6), (top + bottom) / 2);
  EXPECT_NEAR(paper[0], 250, 10);
  EXPECT_NEAR(paper[1], 245, 10);
  EXPECT_NEAR(paper[2], 220, 10);
  const float pictureLeft = kMargin * p.width, pictureTop = kMargin * p.height;
  EXPECT_NEAR(left - pictureLeft, top - pictureTop, 3.0f);
  EXPECT_GE(left - pictureLeft, 200 * scale - 2) << "the content's origin lies left of the view";
  for (const int x : {p.width / 2}) {
    const uint8_t* band = p.At(x, 2);
    EXPECT_GT(band[0] + band[1] + band[2], 3 * 245) << "the top margin band";
  }
}

// Pages of one colour throughout share one picture; they still show the
// canvas's colour. A page that a view reaches by a few pixels at its edge
// is not one of them.
TEST_F(PdfExportTest, PixelPagesOfOneColourShareOnePicture) {
  // The objects of the pages' pictures (pdfimages' object column), page 1 first.
  auto pictures = [&](const std::string& path) {
    std::vector<int> objects;
    std::istringstream lines(Tool("pdfimages -list " + ImageProbe::Quoted(path)));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
      if (f.size() > 10 && f[2] == "image") objects.push_back(std::stoi(f[10]));
    }
    return objects;
  };
  // Page n at 144 dpi (about a pixel of the picture a pixel).
  auto page = [&](const std::string& path, int n) {
    const std::string base = folder + "/page" + std::to_string(n);
    EXPECT_TRUE(ImageProbe::RunTool("pdftoppm -r 144 -png -singlefile -f " + std::to_string(n) +
                                    " -l " + std::to_string(n) + " " + ImageProbe::Quoted(path) +
                                    " " + ImageProbe::Quoted(base)));
    return ImageProbe::LoadPng(base + ".png");
  };
  // Rows [from, to) of the picture inside the margin bands: whether a red
  // pixel is there, and whether every pixel is the canvas's colour.
  auto inside = [](const ImageProbe::Picture& p, float from, float to, bool& red, bool& plain) {
    red = false;
    plain = true;
    const int left = int(kMargin * p.width) + 2, right = p.width - left;
    const int top = int(kMargin * p.height) + 2, height = p.height - 2 * top;
    for (int y = top + int(from * height); y < top + int(to * height); ++y) {
      for (int x = left; x < right; ++x) {
        const uint8_t* q = p.At(x, y);
        red = red || (q[0] > 150 && q[1] < 140);
        plain = plain && std::abs(q[0] - 250) <= 2 && std::abs(q[1] - 245) <= 2 &&
                std::abs(q[2] - 220) <= 2;
      }
    }
  };
  // The export, noting the page's height in content units on the way.
  float pageRows = 0, contentTop = 0;
  auto run = [&](const std::string& path) {
    menu->heard.clear();
    menu->sTargetPath = RStringUtils::ToUTF16(path);
    EXPECT_TRUE(menu->ExportPdfAdvanced());
    for (int steps = 0; steps < 200 && canvas->GetRenderJob(); ++steps) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 250);
      ExportPanelImage(canvas);
      RRenderJob* job = canvas->GetRenderJob();
      if (job && job->bRunning && pageRows == 0) {
        pageRows = canvas->iHeight * canvas->GetZoomValue();
        contentTop = canvas->GetContentMin().y * canvas->GetZoomValue();
      }
    }
    EXPECT_EQ(canvas->GetRenderJob(), nullptr);
    EXPECT_TRUE(AwaitSaved());
    EXPECT_EQ(menu->heard, (std::vector<int>{605, 603}));
    EXPECT_TRUE(ImageProbe::RunTool("qpdf --check " + ImageProbe::Quoted(path) + " >/dev/null"));
  };

  // Column order: pages 2, 4 and 6 are the lower row, below the content.
  const std::string plainPath = folder + "/plain.pdf";
  run(plainPath);
  std::vector<int> objects = pictures(plainPath);
  ASSERT_EQ(objects.size(), 6u);
  EXPECT_EQ(std::set<int>(objects.begin(), objects.end()).size(), 4u);
  EXPECT_EQ(objects[1], objects[3]);
  EXPECT_EQ(objects[1], objects[5]);
  for (int n : {2, 4, 6}) {
    bool red = false, plain = false;
    inside(page(plainPath, n), 0, 1, red, plain);
    EXPECT_TRUE(plain) << "page " << n;
  }

  // A view from above the rows' edge to four pixels below it.
  ASSERT_GT(pageRows, 0);
  const float edge = contentTop + pageRows;
  auto* strip = new RGUIView(false);
  strip->backShape.SetTypeAndCorners(RGUIShape::kRect, 0, 0, 0, 0);
  strip->backShape.cBackColor = RColorRGBA{220, 30, 30, 255};
  strip->backShape.cFrameColor = RColorRGBA{220, 30, 30, 255};
  strip->SetPosition(20, edge - 10);
  strip->SetSize(100, 12);
  canvas->AddChild(strip);
  canvas->Update();
  const std::string edgePath = folder + "/edge.pdf";
  run(edgePath);
  objects = pictures(edgePath);
  ASSERT_EQ(objects.size(), 6u);
  EXPECT_EQ(std::set<int>(objects.begin(), objects.end()).size(), 5u);
  EXPECT_NE(objects[1], objects[3]);
  EXPECT_EQ(objects[3], objects[5]);
  bool red = false, plain = false;
  inside(page(edgePath, 1), 0.97f, 1, red, plain);
  EXPECT_TRUE(red) << "the view above the edge, on page 1";
  inside(page(edgePath, 2), 0, 0.03f, red, plain);
  EXPECT_TRUE(red) << "the view below the edge, on page 2";
  inside(page(edgePath, 2), 0.05f, 1, red, plain);
  EXPECT_TRUE(plain) << "page 2 below the view";
}

// A page whose picture cannot be written fails the export (606): no
// document with a page left out is reported as done.
TEST_F(PdfExportTest, APixelPageThatCannotBeWrittenFailsTheExport) {
  menu->sTargetPath = RStringUtils::ToUTF16(folder + "/broken.pdf");
  ASSERT_TRUE(menu->ExportPdfAdvanced());
  // The pages' folder is a file now: no picture can be written there.
  const std::u16string pages = RFile::GetAppDataFolder() + u"/.TEMP/PDFExport";
  RFile::DeleteFolder(pages);
  TestEnv::WriteBytes(RStringUtils::ToUTF8(pages), "in the way");
  for (int steps = 0; steps < 200 && canvas->GetRenderJob(); ++steps) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 250);
    ExportPanelImage(canvas);
  }
  ASSERT_EQ(canvas->GetRenderJob(), nullptr);
  ASSERT_TRUE(TickUntil([&] { return !menu->heard.empty(); }));
  EXPECT_EQ(menu->heard, std::vector<int>{606});
  EXPECT_EQ(canvas->iWidth, 400);
  RFile::DeleteFile(pages);
}

// The progress task of a render job ends when the program quits, though
// no frame steps the job any more.
TEST_F(PdfExportTest, TheRenderProgressTaskEndsOnQuitting) {
  StartPanelRenderJob(canvas, 4, 31, 32, nullptr, 0, true, false, nullptr, true);
  RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 250);
  ASSERT_FALSE(ExportPanelImage(canvas));
  ASSERT_TRUE(canvas->GetRenderJob()->bRunning);
  ASSERT_EQ(RJobRunner::GetJobCount(), 1u);
  RGLCaps::SetQuitting(true);
  // The panel and its job stay; the task ends all the same.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (RJobRunner::GetJobCount() > 0 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(RJobRunner::GetJobCount(), 0u);
  EXPECT_NE(canvas->GetRenderJob(), nullptr);
}

}  // namespace
