// The SVG file of the canvas, the start of picture exports (options, the
// sharing folder, the render job's flags) and the page margins.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RPanelExport.h"
#include "foundation/RSettings.h"
#include "support/ImageProbe.h"
#include "tests/export/ExportTestSupport.h"
#include "vevomap/editor/RVevoMapDrawing.h"

namespace {

using F = RExportFormats;

// Runs exports through the menu and checks what they leave behind: the file on disk, the stored
// options, the render job, and the state of canvas and editor. A round stores its options, selects
// the format and then calls the export. The menu, canvas and editor belong to the fixture, so a
// target path or option set by one step still holds in later steps of the same test. Options and
// the shadow switch are reached through static calls rather than through those objects.
class SvgAndPicturesTest : public ExportTest {};

TEST_F(SvgAndPicturesTest, TheCanvasBecomesAnSvgFileAndItsViewComesBack) {
  RGUIVevoMapNode* plan = Titled(u"Plan");
  plan->SetBackgroundColor(RColorRGBA{200, 30, 30, 255});
  canvas->SetBackgroundColor(RColorRGBA{240, 240, 255, 255});
  canvas->SetZoomEnabled(true);
  canvas->Update();
  // A zoom other than 1 makes two later checks meaningful: the export must put 1.5 back, and the
  // picture must still have its size at zoom 1.
  canvas->SetZoom(1.5f);
  canvas->Update();
  const float zoom = canvas->GetZoomValue();
  const RPointF scroll = canvas->GetScrollPosition();

  const std::string path = Target("map.svg");
  menu->sTargetPath = U(path);
  menu->SelectExportFormat(F::kSvg, F::kQualityDocument);
  ASSERT_TRUE(menu->ExportSvgFile());
  EXPECT_FLOAT_EQ(canvas->GetZoomValue(), zoom);
  EXPECT_FLOAT_EQ(canvas->GetScrollPosition().x, scroll.x);
  EXPECT_FLOAT_EQ(canvas->GetScrollPosition().y, scroll.y);
  EXPECT_TRUE(canvas->GetShowBackground());
  ASSERT_TRUE(XmlLintPasses(path));
  // The text of the file is searched first; colours and positions are then checked on pixels,
  // after rsvg-convert has drawn it.
  const std::string svg = TestEnv::ReadBytes(path);
  EXPECT_NE(svg.find("<polygon"), std::string::npos);
  EXPECT_NE(svg.find("background-color"), std::string::npos);

  const std::string png = Target("map.png");
  ASSERT_TRUE(ImageProbe::RunTool("rsvg-convert -o " + ImageProbe::Quoted(png) + " " +
                                  ImageProbe::Quoted(path)));
  const ImageProbe::Picture p = ImageProbe::LoadPng(png);
  // The view box: the canvas content's extent at zoom 1.
  EXPECT_EQ(p.width, 1200);
  EXPECT_EQ(p.height, 800);
  EXPECT_NE(svg.find("background-color:rgba(240,240,255,1.0)"), std::string::npos);
  // The node in its fill colour where it stands, clear of its title, and
  // no fill beside it. The view box maps the canvas onto the picture.
  float vx = 0, vy = 0, vw = 0, vh = 0;
  const size_t box = svg.find("viewBox=\"");
  ASSERT_NE(box, std::string::npos);
  // The 9 skips the characters of viewBox=" so that scanning starts at the first number. All four
  // must be read, because the mapping below divides by vw and vh.
  ASSERT_EQ(std::sscanf(svg.c_str() + box + 9, "%f %f %f %f", &vx, &vy, &vw, &vh), 4);
  // Turns a canvas position into a picture pixel: the distance from the view box's corner, as a
  // share of its extent, times the picture's size. A point halfway across the view box lands on
  // column 600 of 1200.
  auto at = [&](float x, float y) {
    return p.At(int((x - vx) / vw * p.width), int((y - vy) / vh * p.height));
  };
  const uint8_t* fill = at(plan->iRelativeX + 12, plan->iRelativeY + plan->iHeight / 2);
  // The tolerance of 8 leaves room for small differences in how the renderer rounds colours.
  EXPECT_NEAR(fill[0], 200, 8);
  EXPECT_NEAR(fill[1], 30, 8);
  EXPECT_NEAR(fill[2], 30, 8);
  const uint8_t* beside = at(plan->iRelativeX - 20, plan->iRelativeY + plan->iHeight / 2);
  // Fails only for a visible, strongly red pixel. The canvas background with its green of 240
  // passes, and so does a transparent pixel.
  EXPECT_FALSE(beside[3] > 0 && beside[0] > 150 && beside[1] < 80) << "fill beside the node";

  // Without its background: no background in the file, and the canvas
  // shows its own again.
  SetOption(F::kSvg, F::kClearBackgroundOption, true);
  menu->SelectExportFormat(F::kSvg, F::kQualityDocument);
  ASSERT_TRUE(menu->ExportSvgFile());
  // The target path is still the one of the first export, whose file did contain this text, so its
  // absence also shows that the file was written anew.
  EXPECT_EQ(TestEnv::ReadBytes(path).find("background-color"), std::string::npos);
  EXPECT_TRUE(canvas->GetShowBackground());
  ASSERT_TRUE(XmlLintPasses(path));

  // Refused targets change nothing.
  menu->sTargetPath = U(Target("map.png"));
  // SVG is still the selected format here, while the target now ends in .png.
  EXPECT_FALSE(menu->ExportSvgFile());
  menu->sTargetPath = u"";
  EXPECT_FALSE(menu->ExportSvgFile());
}

TEST_F(SvgAndPicturesTest, PictureOptionsAndMargins) {
  RGUIVevoMapNode* a = Node(0, 0, 200, 100);
  RGUIVevoMapNode* b = Node(800, 400, 200, 100);
  (void)a;
  (void)b;
  canvas->Update();
  menu->StoreImageExportOptions(2);
  // The nodes span 1000 by 500. The expected size is (1000 + 200) * 2 = 2400 by (500 + 200) * 2 =
  // 1400, so 200 units are added on each axis before scaling.
  EXPECT_FLOAT_EQ(RSettings::GetFloat(F::kSection, F::kGroup, F::kTargetWidthKey, 0), 2400);
  EXPECT_FLOAT_EQ(RSettings::GetFloat(F::kSection, F::kGroup, F::kTargetHeightKey, 0), 1400);
  EXPECT_FLOAT_EQ(RSettings::GetFloat(F::kSection, F::kGroup, F::kScaleKey, 0), 2);
  // The fallback of 7 differs from the expected 0, so a key that was never stored fails the check.
  EXPECT_EQ(RSettings::GetInt(F::kSection, F::kGroup, F::kQualityKey, 7), 0);

  struct Case {
    float fraction;
    RRectF margins;
  };
  // The margin is a fraction of the page: 0.05 of 800 and 600 gives 40 and 30. For 0.005 the
  // products would be 4 and 3, yet no margin is expected.
  for (const Case& c : {Case{0.005f, {0, 0, 0, 0}}, Case{0.05f, {40, 30, 40, 30}}}) {
    RSettings::SetFloat(F::kSection, F::kGroup, F::Key(F::kPdf, F::kPageMarginsOption),
                        c.fraction);
    const RRectF m = RGUIExportMenu::GetExportPageMargins(F::kPdf, 600, 800);
    EXPECT_FLOAT_EQ(m.top, c.margins.top);
    EXPECT_FLOAT_EQ(m.left, c.margins.left);
    EXPECT_FLOAT_EQ(m.bottom, c.margins.bottom);
    EXPECT_FLOAT_EQ(m.right, c.margins.right);
  }

  // Nothing to restore: false, twice.
  EXPECT_FALSE(menu->RestoreCanvasAfterPdfExport());
  EXPECT_FALSE(menu->RestoreCanvasAfterPdfExport());
  for (int id : {0, 6, 10}) {
    EXPECT_FALSE(menu->ExportImage(id)) << id;
    EXPECT_FALSE(menu->ExportForSharing(id)) << id;
  }
}

// Sharing starts the canvas's render job into the sharing folder, with the
// background unless it is cleared for a format that keeps transparency.
TEST_F(SvgAndPicturesTest, SharingStartsTheRenderJob) {
  Titled(u"Plan");
  menu->sFileName = u"Garden.nodl";
  // The first two fields are the input; opaque is the expected outcome. Clearing the background
  // takes effect for PNG, while JPG and BMP stay opaque despite it.
  struct Case {
    int format;
    bool clear;
    bool opaque;
  };
  const Case cases[] = {{F::kPng, true, false}, {F::kJpg, true, true}, {F::kBmp, true, true},
                        {F::kPng, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Options are kept per format, so each round sets them for its own format before selecting it.
    SetOption(c.format, F::kClearBackgroundOption, c.clear);
    SetOption(c.format, F::kDropShadowOption, false);
    menu->SelectExportFormat(c.format, F::kQualityStandard);
    ASSERT_TRUE(menu->ExportForSharing(c.format));
    ASSERT_NE(canvas->GetRenderJob(), nullptr);
    // A first flag of 0 stands for a picture with its background, so the comparison must equal
    // opaque in both directions.
    EXPECT_EQ(canvas->GetRenderJob()->uFlags[0] == 0, c.opaque);
    EXPECT_EQ(canvas->GetRenderJob()->iDoneId, 2011);
    EXPECT_EQ(canvas->GetRenderJob()->iFailedId, 2012);
    // The name comes from the document: Garden.nodl loses its ending and gets that of the format.
    EXPECT_EQ(N(menu->sTargetPath),
              N(RFile::GetAppDataFolder()) + "/.TEMP/Sharing/Garden." +
                  N(F::GetExtension(c.format)));
    EXPECT_TRUE(RFile::IsFolder(RFile::GetAppDataFolder() + u"/.TEMP/Sharing"));
    EXPECT_FALSE(RVevoMapDrawing::AreShadowsEnabled());
    // While the job exists the editor carries the export mark and is out of edit mode; both must
    // be undone by the restore call below.
    EXPECT_TRUE(editor->HasExportMark());
    EXPECT_FALSE(editor->IsEditMode());
    canvas->ReleaseSnapshotJob();
    menu->RestoreEditorAfterExport();
    EXPECT_FALSE(editor->HasExportMark());
    // The shadow switch is static and was turned off by this round's option, so it is set back
    // here for whatever draws next.
    RVevoMapDrawing::SetShadowsEnabled(true);
  }
  EXPECT_TRUE(editor->IsEditMode());
}

}  // namespace
