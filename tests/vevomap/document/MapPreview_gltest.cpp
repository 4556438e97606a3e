// The preview of a saved map: a picture drawn with OpenGL (the map's
// editor among coloured patches, standing for the canvas's render job)
// left as the canvas's render result, taken by the save job, scaled to 256
// on its longer side, written as Preview.jpg into the cache folder and
// stored in the archive. Probed against the drawn picture; both are saved
// to test-artifacts.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "gui/core/RPanelSnapshots.h"
#include "render/RBitmap.h"
#include "styles/RThemeStyles.h"
#include "support/ColourPatch.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapJobs.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"

namespace {

std::vector<RProcessRequest>& Jobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

const RColorRGBA kRed(210, 40, 40, 255);
const RColorRGBA kBlue(40, 80, 210, 255);

class MapPreviewTest : public SheetHarness {
 protected:
  MapPreviewTest() {
    sheetWidth = 600;
    sheetHeight = 300;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    RBackgroundTasks::SetStarter([](RProcessRequest& job) {
      Jobs().push_back(std::move(job));
      return true;
    });
  }
  void TearDown() override {
    RBackgroundTasks::SetStarter(nullptr);
    SheetHarness::TearDown();
  }
  void AddPatch(float x, float w, const RColorRGBA& colour) {
    root->AddChild(new ColourPatch(x, 0, w, float(sheetHeight), colour));
  }
};

}  // namespace

TEST_F(MapPreviewTest, TheSavedPreviewIsTheRenderScaledTo256) {
  NewRoot();
  auto* editor = new RGUIVevoMapEditor(nullptr, false, true);
  root->AddChild(editor);
  RGUIVevoMapNode* top = editor->CreateNode(u"Plan", 10, 10, false);
  editor->AddNode(top, new RGUIVevoMapNode(true), true, false, -1);
  // The left third red, the right third blue, the map between them.
  AddPatch(0, 200, kRed);
  AddPatch(400, 200, kBlue);
  Settle(2);
  const ImageProbe::Picture drawn = DrawSheet();
  Save(drawn, "Render");
  ASSERT_EQ(drawn.width, 600);

  // The render job has finished: its picture waits on the canvas.
  auto* pixels = static_cast<uint8_t*>(malloc(drawn.rgba.size()));
  std::memcpy(pixels, drawn.rgba.data(), drawn.rgba.size());
  auto* render = new RImg::RBitmap();
  ASSERT_TRUE(render->SetData(pixels, drawn.width, drawn.height, 3, u"render", false));
  SetRenderJobResult(editor->GetCanvas(), render);

  const std::string target = TestEnv::MakeTempDir("preview") + "/Plan.nodl";
  editor->SetDocumentPath(RStringUtils::ToUTF16(target));
  editor->SetModified(true);
  ASSERT_TRUE(editor->StartSave(RStringUtils::ToUTF16(target), false, 0, 0));
  ASSERT_EQ(Jobs().size(), 1u);
  RProcessInterface record;
  Jobs()[0].procedure(record.GetKey(), Jobs()[0].argument);
  Jobs().clear();
  ASSERT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished)
      << RStringUtils::ToUTF8(RProcessInterface::GetResultText(record.GetKey()));
  const std::string cache = RStringUtils::ToUTF8(GetDocumentCacheFolder(RStringUtils::ToUTF16(target)));
  const std::string jpeg = TestEnv::ReadBytes(cache + "/Preview.jpg");
  ASSERT_FALSE(jpeg.empty());
  int w = 0, h = 0, channels = 0;
  stbi_uc* preview = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(jpeg.data()),
                                           static_cast<int>(jpeg.size()), &w, &h, &channels, 4);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 128);
  SavePng("Preview", preview, w, h, 4);
  // Probes well inside each third, against the drawn picture at the same
  // place (JPEG at quality 100 keeps flat colours within a few steps).
  for (const int x : {40, 128, 215}) {
    SCOPED_TRACE(x);
    const uint8_t* got = preview + (size_t(64) * w + x) * 4;
    const uint8_t* want = drawn.At(x * 600 / 256, 150);
    EXPECT_LE(SheetHarness::Distance(got, RColorRGBA(want[0], want[1], want[2], 255)), 12);
  }
  EXPECT_LE(SheetHarness::Distance(preview + (size_t(64) * w + 40) * 4, kRed), 12);
  EXPECT_LE(SheetHarness::Distance(preview + (size_t(64) * w + 215) * 4, kBlue), 12);
  stbi_image_free(preview);
  const std::string out = TestEnv::MakeTempDir("out");
  ASSERT_TRUE(ArchiveExtract(RStringUtils::ToUTF16(target), RStringUtils::ToUTF16(out)));
  EXPECT_EQ(TestEnv::ReadBytes(out + "/Preview.jpg"), jpeg);
}
