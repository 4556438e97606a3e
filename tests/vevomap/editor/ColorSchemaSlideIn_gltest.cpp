// The colour schema slide-in docked over a map, in Day and Night: the
// palette strip along the top of the panel on its own colour, the radios,
// the boxes and the two round buttons below, the map above untouched.
// Probed by pixels; the sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorSchemaSlideIn.h"
#include "styles/RStylesSetup.h"
#include "styles/RThemeStyles.h"
#include "styles/RThemeTables.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "ContentToolBarSupport.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kNodeFill(70, 120, 210, 255);
const RColorRGBA kFrame(20, 20, 20, 255);

// NewMap builds a new root, editor and canvas with one titled node for each skin. The test then
// opens the slide-in for that node, draws the sheet and compares areas of it with the skin's
// colour table.
class ColorSchemaSheet : public SheetHarness {
 protected:
  ColorSchemaSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/CheckBoxes/Simple", u"GUI/CheckBoxes/Default", u"GUI/RadioButtons/Default",
         u"GUI/Buttons/Round", u"GUI/Edits/Default", u"GUI/Panels/Default", u"Icons/Simple"}));
    InstallGuiContent();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    InstallStyles();
    // Lists kept from an earlier test are dropped first, so the installation that follows starts
    // afresh.
    ForgetColorSchemaLists();
    ASSERT_TRUE(InstallColorSchemaList());
  }
  void TearDown() override {
    SheetHarness::TearDown();
    RTextFormatUi::Reset();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    // The theme index and its style are set together, before the editor is shown, so both describe
    // theme 0.
    editor->mapTheme = 0;
    editor->themeStyle = FindThemeStyle(0);
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetBackgroundColor(SkinBackground());
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    editor->SetDocumentPath(u"/maps/Plan.nodl");
    editor->ReshowEditor();
    editor->EnterEditMode();
    auto* title = new RGUIEditTextMultiline(true);
    title->SetText(u"Quarterly plan");
    title->SetTextHeight(DpiScaleY(30));
    title->SetTextColor(RColorRGBA(255, 255, 255, 255));
    // The title's background is transparent, so the node's fill shows through around the letters
    // and can be counted.
    title->SetBackgroundColor(RColorRGBA(0, 0, 0, 0));
    RGUIVevoMapNodeChild* item = AddContentItem(editor, title, 0);
    // The title is wrapped in a content item, and the node is reached as that item's parent. The
    // test keeps this node to select it and to probe its fill.
    node = static_cast<RGUIVevoMapNode*>(item->GetParent());
    // The node ends at 150 + 110 = 260, well above the panel, whose top is at 800 - 180 = 620 when
    // lengths are unscaled.
    GiveShape(node, 420, 150, 360, 110, kNodeFill, kFrame);
    item->SetPosition(30, 25);
    item->SetSize(300, 60);
    // The text and the item that holds it are sized separately, so both get 300 x 60.
    title->SetSize(300, 60);
    canvas->OnLayoutInvalidated();
    canvas->Update();
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  RGUIVevoMapNode* node = nullptr;
};

TEST_F(ColorSchemaSheet, ThePanelDocksAtTheBottomOverTheMap) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    // The editor holds the slide-in under a more general type, so a failed cast is caught here
    // before the panel is used.
    auto* panel = dynamic_cast<RGUIColorSchemaSlideIn*>(editor->pColorSchemaSlideIn);
    ASSERT_NE(panel, nullptr);
    editor->pSelectedNode = node;
    RVevoMapLaunchers::OpenColorSchemaFor(editor);
    ASSERT_TRUE(panel->IsOpen());
    // The panel slides in, so the frames have to pass before its final place is drawn and
    // measured.
    Settle(60);
    // No extra controls are passed: the docked panel is drawn with the sheet itself.
    const Picture p = DrawSheet({}, 10);
    Save(p, "ColorSchemaSlideIn_" + Name(skin));

    const RRectF dock = panel->GetScreenRect(true, false);
    EXPECT_NEAR(dock.bottom, float(sheetHeight), 1);
    EXPECT_NEAR(dock.bottom - dock.top, DpiScaleY(180), 1);
    EXPECT_NEAR(dock.right - dock.left, float(sheetWidth), 1);
    RGUIColorManager& colours = RGUIColorManager::GetInstance();
    // The panel's own colour around the parts, the strip's inside it.
    const RRectF belowStrip{dock.top + DpiScaleY(115), dock.left + 2, dock.top + DpiScaleY(118),
                            dock.left + DpiScaleX(8)};
    // At unscaled lengths this is a patch of 6 x 3 pixels, 18 in all, at the left edge just below
    // the strip. More than 5 of them must have the panel's colour.
    EXPECT_GT(CountNear(p, belowStrip, colours.GetColor(0), 8), 5);
    const RRectF strip = panel->GetPaletteStrip()->GetScreenRect(true, false);
    EXPECT_GT(CountNear(p, strip, colours.GetColor(2), 8), 1000);
    // The confirm button's accent fill, the cancel button's second colour.
    EXPECT_GT(CountNear(p, panel->GetConfirmButton()->GetScreenRect(true, false),
                        colours.GetColor(5), 12),
              500);
    EXPECT_GT(CountNear(p, panel->GetCancelButton()->GetScreenRect(true, false),
                        colours.GetColor(1), 12),
              500);
    // The map above the panel still shows the node.
    const RRectF map = node->GetScreenRect(true, false);
    // If the node reached under the panel, the count below would measure the panel as well, so the
    // test stops here in that case.
    ASSERT_LT(map.bottom, dock.top);
    // The node covers 360 x 110, or 39600 pixels, so about a quarter of it in its fill colour is
    // enough; the title and frame take some of the rest.
    EXPECT_GT(CountNear(p, map, kNodeFill, 8), 10000);
    // The edit is ended before the next skin replaces the root, so the panel does not stay open
    // over a map that is going away.
    panel->EndEditing(true);
  }
}

}  // namespace
