// Screenshots of image views the size of a map node, per skin (Day and
// Night): fit, zoom and stretch; turned by 90 degrees; cropped; and a
// picture that failed to load. Probed by the picture's coloured corners,
// then written as SVG (xmllint) and PDF (pdfimages).
#include <gtest/gtest.h>

#include <hpdf.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSvgDocument.h"
#include "support/TestEnv.h"
#include "tests/render/ImageFixtures.h"

#include "ContentSheetHarness.h"

namespace {

using ImageFixtures::Corners;
using ImageProbe::Picture;

constexpr float kW = 200;
constexpr float kH = 130;

class ImageViewSheetTest : public ContentSheetHarness {
 protected:
  ImageViewSheetTest() : ContentSheetHarness(true, false) {}
  RGUIImageView* View(float x, float y, const std::string& path) {
    auto* view = new RGUIImageView(false);
    view->SetPosition(x, y);
    view->SetSize(kW, kH);
    view->SetShowBackground(true);
    view->SetBackgroundColor(RGUIColorManager::GetInstance().GetMenuColor());
    view->SetShowFrame(true);
    view->SetFade(false);
    root->AddChild(view);
    view->LoadImage(RStringUtils::ToUTF16(path), u"", false, false, 0, 0);
    return view;
  }
  static bool Near(const Picture& p, float x, float y, ImageFixtures::Rgb c) {
    return ImageFixtures::Near(p.At(int(x), int(y)), c, 50);
  }
};

}  // namespace

TEST_F(ImageViewSheetTest, NodeSizedViewsPerSkin) {
  const std::string folder = TestEnv::MakeTempDir("sheet");
  const std::string png =
      ImageFixtures::WriteFile(folder, "corners.png", ImageFixtures::Png(Corners(160, 80, 3), 160, 80, 3));
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    RGUIImageView* fit = View(40, 60, png);
    RGUIImageView* zoom = View(300, 60, png);
    zoom->SetZoomImage(true);
    RGUIImageView* stretch = View(560, 60, png);
    stretch->SetStretchImage(true);
    RGUIImageView* turned = View(40, 300, png);
    RGUIImageView* cropped = View(300, 300, png);
    RGUIImageView* failed = View(560, 300, folder + "/missing.png");
    RunJobs();
    Settle(3);
    turned->RotateClockwise();
    cropped->SetCropping({0.5f, 0.5f, 0, 0});
    for (RGUIImageView* v : {fit, zoom, stretch, turned, cropped, failed}) v->SetFade(false);
    Settle(3);
    ASSERT_TRUE(failed->HasFailed());
    const Picture p = DrawSheet();
    Save(p, "ImageViews_" + name);

    // The frame: all four sides, black.
    for (const auto& [x, y] : {std::pair{40, 120}, std::pair{40 + int(kW) - 1, 120},
                               std::pair{140, 60}, std::pair{140, 60 + int(kH) - 1}}) {
      // A one-pixel line on a pixel edge lands on either side of it.
      int nearest = 255;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          nearest = std::min(nearest, SheetHarness::Distance(p.At(x + dx, y + dy),
                                                             RColorRGBA(0, 0, 0, 255)));
        }
      }
      EXPECT_LT(nearest, 60) << x << "," << y;
    }
    // Fit: 160 x 80 centred, not enlarged; red block at its top-left.
    EXPECT_TRUE(Near(p, 40 + 20 + 10, 60 + 25 + 5, ImageFixtures::kRed));
    EXPECT_FALSE(Near(p, 40 + 10, 60 + 10, ImageFixtures::kRed));
    // Zoom: 260 x 130, clipped to the view; red reaches its left edge.
    EXPECT_TRUE(Near(p, 300 + 3, 60 + 5, ImageFixtures::kRed));
    EXPECT_FALSE(Near(p, 300 - 3, 60 + 5, ImageFixtures::kRed));
    EXPECT_TRUE(Near(p, 300 + kW - 4, 60 + kH - 4, ImageFixtures::kYellow));
    // Stretch: the whole view; yellow in its bottom-right corner.
    EXPECT_TRUE(Near(p, 560 + kW - 8, 60 + kH - 8, ImageFixtures::kYellow));
    // Turned clockwise: the view is 130 x 200, red at the top right.
    EXPECT_FLOAT_EQ(turned->iWidth, kH);
    EXPECT_TRUE(Near(p, 40 + 25 + 80 - 8, 300 + 20 + 8, ImageFixtures::kRed));
    EXPECT_TRUE(Near(p, 40 + 25 + 8, 300 + 20 + 8, ImageFixtures::kBlue));
    // Cropped to the bottom-right quarter: yellow at its bottom right, no
    // red anywhere in the view.
    EXPECT_EQ(CountNear(p, {300, 300, 300 + kH, 300 + kW}, RColorRGBA(230, 20, 20, 255), 40), 0);
    EXPECT_GT(CountNear(p, {300, 300, 300 + kH, 300 + kW}, RColorRGBA(230, 230, 20, 255), 40), 500);
    // Failed: the caution icon inside the view, off its background.
    EXPECT_GT(SheetHarness::Distance(p.At(560 + int(kW / 2), 300 + int(kH / 2)),
                                     RGUIColorManager::GetInstance().GetMenuColor()),
              30);

    // ---- SVG: one "image" element per picture, each with its data URI ----
    const std::string dir = TestEnv::ArtifactDir() + "/";
    const std::string svgPath = dir + "ImageViews_" + name + ".svg";
    {
      RSvgDocument svg(Sheet(), SkinBackground());
      for (int i = 0; i < root->GetChildCount(); ++i) {
        RRectF rect = Sheet();
        root->GetChild(i)->ExportSvg(rect, 1.0f, &svg.GetRoot());
      }
      ASSERT_TRUE(svg.SaveToFile(RStringUtils::ToUTF16(svgPath)));
    }
    EXPECT_TRUE(ImageProbe::RunTool("xmllint --noout " + ImageProbe::Quoted(svgPath)));
    const std::string images = dir + "ImageViews_" + name + ".count";
    ASSERT_TRUE(ImageProbe::RunTool(
        "xmllint --xpath \"count(//*[local-name()='image' and "
        "starts-with(@*[local-name()='href'], 'data:image/png;base64,iVBOR')])\" " +
        ImageProbe::Quoted(svgPath) + " > " + ImageProbe::Quoted(images)));
    // Five pictures from the file and the failed icon.
    EXPECT_EQ(TestEnv::ReadBytes(images), "6\n");

    // ---- PDF: each file picture placed once, the cropped one cropped ----
    const std::string pdfPath = dir + "ImageViews_" + name + ".pdf";
    {
      HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
      ASSERT_NE(pdf, nullptr);
      HPDF_Page page = HPDF_AddPage(pdf);
      HPDF_Page_SetWidth(page, float(sheetWidth));
      HPDF_Page_SetHeight(page, float(sheetHeight));
      RPdfImageCache cache;
      for (int i = 0; i < root->GetChildCount(); ++i) {
        RRectF rect = Sheet();
        root->GetChild(i)->ExportPdf(rect, 1.0f, &cache, &pdf, &page);
      }
      ASSERT_EQ(HPDF_SaveToFile(pdf, pdfPath.c_str()), HPDF_OK);
      HPDF_Free(pdf);
    }
    const std::string list = pdfPath + ".list";
    ASSERT_TRUE(ImageProbe::RunTool("pdfimages -list " + ImageProbe::Quoted(pdfPath) + " > " +
                                    ImageProbe::Quoted(list)));
    const std::string listed = TestEnv::ReadBytes(list);
    // Header lines, then one line per placed image: width and height are
    // the 3rd and 4th fields.
    std::vector<std::pair<int, int>> sizes;
    std::istringstream lines(listed);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
      if (++lineNumber <= 2) continue;
      std::istringstream fields(line);
      std::string page, num, type;
      int width = 0, height = 0;
      fields >> page >> num >> type >> width >> height;
      if (type == "image") sizes.push_back({width, height});
    }
    // fit, zoom, stretch: the file; turned: re-encoded 80 x 160; cropped:
    // 80 x 40; the failed icon is an asset picture.
    int whole = 0, turnedCount = 0, croppedCount = 0;
    for (const auto& [w, h] : sizes) {
      whole += w == 160 && h == 80;
      turnedCount += w == 80 && h == 160;
      croppedCount += w == 80 && h == 40;
    }
    EXPECT_EQ(whole, 3) << listed;
    EXPECT_EQ(turnedCount, 1) << listed;
    EXPECT_EQ(croppedCount, 1) << listed;
    EXPECT_EQ(sizes.size(), 6u) << listed;
  }
}
