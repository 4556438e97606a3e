// The editor's settings menu (switches, radio buttons, items) and main
// menu over a map with a node, in the Day and Night skins, probed by pixels
// and saved to test-artifacts; and the print image rendered from the
// drawn map at twice its size.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "platform/PlatformPrint.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapMainMenus.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapSettingsCommands.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

// GiveShape paints the map's one node with these two colours, and the print test looks for kBlue
// again in the decoded JPEG.
const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);

// The print test's starter puts each job here instead of running it, so the test can run the job
// itself and then look at the file. The list is static and outlives a test, so whoever fills it
// must clear it.
std::vector<RProcessRequest>& Jobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

class MainMenusGlTest : public SheetHarness {
 protected:
  // gtest runs the constructor before SetUp, so these values are already in place when the base
  // class's SetUp begins.
  MainMenusGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/ListViews"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    // The settings are shared by the whole process, so all five keys are set here rather than
    // taken as an earlier test left them.
    RSettings::SetBool(u"App", u"Export", u"bGenWaterMark", true);
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", false);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", false);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", true);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentOutsideNode", false);
  }
  // The starter and the skin are process-wide too: the print test's lambda is taken out and Day
  // put back, so that the next test starts from neither.
  void TearDown() override {
    RBackgroundTasks::SetStarter(nullptr);
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // An interactive editor over the sheet with one node.
  void NewMap(const char16_t* skin, bool editMode) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    RGUIPanel* canvas = editor->GetCanvas();
    // Canvas at the origin, as large as the sheet, without zoom or margins: canvas units are then
    // sheet pixels, and the node placed at (500, 340) is found at that same pixel.
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    // The canvas draws no background of its own, so this white is what shows around the node in
    // the saved sheets.
    background->cFillColor = kWhite;
    if (editMode)
      editor->EnterEditMode();
    else
      editor->EnterViewMode();
    editor->ApplySkin();
    auto* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    GiveShape(node, 500, 340, 200, 80, kBlue, kFrame);
    // GiveShape moves the node directly, without the layout, so the canvas has to be told that
    // places have changed before it draws.
    canvas->OnLayoutInvalidated();
    canvas->Update();
  }
  // Shows a menu with no anchor control, the pointer's position being set beforehand. A function
  // that returns a value cannot use ASSERT, so a missing menu is noted with EXPECT and returned as
  // null, which the callers must check before they go on.
  RGUIContextMenu* Open(void (*show)(RGUIVevoMapEditor*, RGUIControl*), float x, float y) {
    SetLastPointerPosition(x, y);
    show(editor, nullptr);
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr) return nullptr;
    // Without the fade and after 90 settling steps the picture shows the menu's final colours,
    // which the pixel counts rely on.
    menu->SetFade(false);
    Settle(90);
    return menu;
  }
  // Each row: mostly the menu's colour, with ink of the text colour.
  void ExpectRows(const Picture& p, RGUIContextMenu* menu, int rows) {
    RGUIListView* list = menu->GetList();
    // A fatal check, because the loop below fetches items by index up to this count.
    ASSERT_EQ(list->GetItemCount(), rows);
    const RRectF r = list->GetScreenRect(true, false);
    const RColorRGBA menuColour = SkinMenu();
    const RColorRGBA text = SkinText();
    for (int i = 0; i < rows; ++i) {
      SCOPED_TRACE(testing::Message() << "row " << i);
      RGUIControl* item = list->GetItem(i);
      // An item's place is relative to the list's content, so the scroll offset is taken off to
      // get its place on the sheet. RRectF is filled in the order top, left, bottom, right.
      const float top = r.top + item->iRelativeY - list->GetContentOffsetY();
      const RRectF row{top, r.left, top + item->iHeight, r.right};
      // A row reaching below the list's edge is cut off in the picture; it and the rows after it
      // are not probed.
      if (row.bottom > r.bottom) break;
      const float area = (row.right - row.left) * (row.bottom - row.top);
      // A row of 300 by 40 has 12000 pixels and needs more than 3600 near the menu's colour. The
      // text gets the wider tolerance of 60, since the edges of its glyphs are blended with what
      // lies behind them.
      EXPECT_GT(CountNear(p, row, menuColour, 8), 0.3 * area);
      EXPECT_GT(CountNear(p, row, text, 60), 30);
    }
  }

  RGUIVevoMapEditor* editor = nullptr;
};

TEST_F(MainMenusGlTest, TheSettingsAndMainMenusPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    NewMap(skin, true);

    RGUIContextMenu* menu = Open(&RVevoMapMainMenus::ShowSettingsMenu, 900, 60);
    ASSERT_NE(menu, nullptr);
    Picture p = DrawSheet({}, 2);
    Save(p, "MainMenus_settings_" + name);
    // Two item rows, four switches, three radio buttons and Reset Defaults make ten. A missing
    // font would add an eleventh, Download Fonts.
    ExpectRows(p, menu, 10);
    // The Mode switch's track: the accent colour in Day (on), the skin's
    // seventh colour in Night (off).
    auto* mode = dynamic_cast<RGUISwitchWithText*>(menu->GetList()->GetItem(2));
    ASSERT_NE(mode, nullptr);
    const RRectF track = mode->GetSwitch()->GetScreenRect(true, false);
    const RColorRGBA want = name == "Day" ? RColorRGBA(60, 160, 235, 255)
                                          : RColorRGBA(180, 30, 30, 255);
    EXPECT_GT(CountNear(p, track, want, 30), 40);
    menu->Close(false);
    Settle(30);

    editor->EnterViewMode();
    menu = Open(&RVevoMapMainMenus::ShowMainMenu, 1100, 60);
    ASSERT_NE(menu, nullptr);
    p = DrawSheet({}, 2);
    Save(p, "MainMenus_main_" + name);
    ExpectRows(p, menu, 5);
    menu->Close(false);
    Settle(30);
  }
}

TEST_F(MainMenusGlTest, ThePrintImageIsTheMapAtTwiceItsSize) {
  // The lambda captures nothing and reaches the list through Jobs(). Returning true tells the
  // caller that the job was taken.
  RBackgroundTasks::SetStarter([](RProcessRequest& job) {
    Jobs().push_back(std::move(job));
    return true;
  });
  Platform::ClearPrintRequests();
  NewMap(u"Day", true);
  Settle(30);
  ASSERT_TRUE(editor->OnCommand(3032, nullptr, nullptr, nullptr));
  RGUIPanel* canvas = editor->GetCanvas();
  ASSERT_NE(canvas->GetRenderJob(), nullptr);
  const float scale = canvas->GetRenderJob()->fScale;
  ASSERT_FLOAT_EQ(scale, 2.0f);
  // The application's job step: the canvas drawn into a bitmap at the
  // job's scale, left with the panel, the done id posted.
  RImg::RBitmap* render = canvas->RenderToBitmap(scale, kWhite, u"print", false);
  ASSERT_NE(render, nullptr);
  // The bitmap may have been drawn on the GPU with no pixels in memory yet; they are read back
  // before the result is handed over.
  if (render->GetPixels() == nullptr) {
    ASSERT_TRUE(render->ReadPixelsFromTexture());
  }
  SetRenderJobResult(canvas, render);
  ASSERT_TRUE(editor->OnCommand(3033, nullptr, nullptr, nullptr));
  EXPECT_TRUE(editor->IsEditMode());
  ASSERT_EQ(Jobs().size(), 1u);
  RProcessInterface record;
  // Runs the queued job here and now, so its state can be checked on the next lines and the JPEG
  // is complete before it is read.
  Jobs()[0].procedure(record.GetKey(), Jobs()[0].argument);
  Jobs().clear();
  ASSERT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished);

  const std::string path = RStringUtils::ToUTF8(RVevoMapSettingsCommands::PrintImagePath());
  const std::string jpeg = TestEnv::ReadBytes(path);
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels gives four bytes a pixel whatever the JPEG holds, which the offsets
  // below count on.
  stbi_uc* image = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(jpeg.data()),
                                         int(jpeg.size()), &w, &h, &channels, 4);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(w, 2 * sheetWidth);
  EXPECT_EQ(h, 2 * sheetHeight);
  SavePng("MainMenus_print", image, w, h, 4);
  // The node's fill at twice its place; white beside it.
  EXPECT_LE(SheetHarness::Distance(image + (size_t(2 * 380) * w + 2 * 600) * 4, kBlue), 24);
  // Sheet point (100, 100) is far from the node, which spans 500 to 700 by 340 to 420. At scale 2
  // its offset is (200 * 2400 + 200) * 4 = 1920800 bytes. The tolerance of 24 leaves room for
  // JPEG's losses.
  EXPECT_LE(SheetHarness::Distance(image + (size_t(2 * 100) * w + 2 * 100) * 4, kWhite), 24);
  stbi_image_free(image);
}

}  // namespace
