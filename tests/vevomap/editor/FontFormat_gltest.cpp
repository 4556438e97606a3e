// The font format panel on screen in Day and Night, landscape (1200 x 800)
// and portrait (700 x 1000), for one text and for a selection: docked at
// the bottom at its height, its parts inside it, the vertical alignment bar
// beside the horizontal one. Probed by pixels; the sheets are saved to
// test-artifacts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUIFontFormatSlideIn.h"
#include "styles/RThemeStyles.h"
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
#include "ContentToolBarSupport.h"

namespace {

using Picture = ImageProbe::Picture;

// Holds everything but the sheet size, which each derived class sets. DrawBoth drives a test: for
// every skin and form it builds a map, opens the panel, runs frames until it has docked, draws,
// and passes the picture to Check.
class FontFormatSheet : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    // A fatal failure here leaves SetUp at once, and gtest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/CheckBoxes/Simple", u"GUI/CheckBoxes/Default",
                                            u"GUI/Edits/Default", u"GUI/Panels/Default",
                                            u"GUI/Switches/Default", u"Icons/Colored"}));
    InstallGuiContent();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  // The harness is torn down first, so its work still runs before the three resets below.
  void TearDown() override {
    SheetHarness::TearDown();
    RTextFormatUi::Reset();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  // Builds a fresh root and editor holding one titled node, then fetches the editor's own format
  // panel. The skin is chosen before any control is created.
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    RGUIPanel* canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    editor->SetDocumentPath(u"/maps/Plan.nodl");
    editor->ReshowEditor();
    editor->EnterEditMode();
    title = new RGUIEditTextMultiline(true);
    title->SetText(u"Quarterly plan");
    title->SetSignificance(1);
    title->SetTextHeight(DpiScaleY(30));
    item = AddContentItem(editor, title, 0);
    node = static_cast<RGUIVevoMapNode*>(item->GetParent());
    node->SetPosition(100, 80);
    node->SetSize(360, 110);
    // The item fits inside its node: 30 + 300 is within the width of 360, and 25 + 60 within the
    // height of 110.
    item->SetPosition(30, 25);
    item->SetSize(300, 60);
    title->SetSize(300, 60);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    // The cast gives null if the editor holds no panel or one of another class, and the assertion
    // below reports it.
    panel = dynamic_cast<RGUIFontFormatSlideIn*>(editor->pFontFormatSlideIn);
    ASSERT_NE(panel, nullptr);
  }

  // Compares the laid-out rectangles with the sheet, allowing a pixel for rounding, and then
  // counts coloured pixels in the picture. The selection flag only decides which mode button is
  // expected.
  void Check(const Picture& p, bool selection) {
    const RRectF strip = panel->GetScreenRect(true, false);
    EXPECT_NEAR(strip.bottom, float(sheetHeight), 1);
    const float u = DpiScaleY(50);
    const bool landscape = sheetHeight <= sheetWidth;
    // At a scale of 1 this is 150 pixels in landscape and 4 * 50 + 10 = 210 in portrait. A square
    // sheet would count as landscape.
    EXPECT_NEAR(strip.bottom - strip.top, landscape ? 3 * u : 4 * u + DpiScaleY(10), 1);
    EXPECT_NEAR(strip.right - strip.left, float(sheetWidth), 1);
    // The panel stands in the menu colour.
    const RColorRGBA menu = RGUIColorManager::GetInstance().GetColor(1);
    // A low floor on purpose: the parts cover some of the strip, so only a clear presence of the
    // colour is asked for.
    EXPECT_GT(CountNear(p, strip, menu, 10), 2000);
    // Every part lies inside the strip; the vertical bar beside the
    // horizontal one.
    for (RGUIControl* part : std::initializer_list<RGUIControl*>{
             panel->GetSizeSlider(), panel->GetAlignBar(), panel->GetVAlignBar(),
             panel->GetStyleBar(), panel->GetFontButton(), panel->GetDoneButton(),
             panel->GetSwitchPanel()}) {
      const RRectF r = part->GetScreenRect(true, false);
      EXPECT_GE(r.top, strip.top - 1);
      EXPECT_LE(r.bottom, strip.bottom + 1);
      // A part collapsed to no width could pass both checks above, so a minimum width is required
      // too.
      EXPECT_GT(r.right - r.left, 20);
    }
    const RRectF h = panel->GetAlignBar()->GetScreenRect(true, false);
    const RRectF v = panel->GetVAlignBar()->GetScreenRect(true, false);
    EXPECT_NEAR(h.top, v.top, 1);
    EXPECT_LE(h.right, v.left + 1);
    // One text offers a scope to choose, while a selection offers Cancel in its place.
    RGUIButton* mode = selection ? panel->GetCancelButton() : panel->GetScopeButton();
    EXPECT_TRUE(mode->bVisible);
    EXPECT_GT((mode->GetScreenRect(true, false)).right, strip.left);
    // Done stands on the accent shape.
    const RColorRGBA accent = RGUIColorManager::GetInstance().GetColor(5);
    EXPECT_GT(CountNear(p, panel->GetDoneButton()->GetScreenRect(true, false), accent, 12), 200);
  }

  // Saves four sheets, two skins by two forms, each from a new map so that no change carries over.
  // The traces name the failing combination.
  void DrawBoth(const std::string& name) {
    for (const char16_t* skin : {u"Day", u"Night"}) {
      const std::string skinName = RStringUtils::ToUTF8(skin);
      SCOPED_TRACE(skinName);
      for (bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "selection" : "one text");
        NewMap(skin);
        if (selection) {
          // The panel is given the address of this set, so it must be filled before opening. 106
          // and 107 are the commands posted for Done and Cancel, and 7055 is the change code of
          // the undo step.
          editor->multiSelection = {node};
          ASSERT_TRUE(panel->OpenForNodes(editor, &editor->multiSelection, 106, 107, editor,
                                          nullptr, 0, 7055));
        } else {
          // A failed assertion here or above returns from DrawBoth, so the remaining combinations
          // are not drawn.
          ASSERT_TRUE(panel->OpenFor(editor, title, 4047, 0, editor, nullptr, 1, 7052));
        }
        // Docked slide-ins are laid out, ticked and drawn by the
        // application's view, over the screen's controls.
        for (int i = 0; i < 60; ++i) {
          // Settle alone does not advance the docked panel, hence the explicit update and tick.
          // Sixty rounds let it come to rest, since Check wants its bottom edge within a pixel of
          // the sheet's.
          Settle(1);
          panel->Update();
          panel->Tick();
        }
        const Picture p = DrawSheet({panel}, 16);
        Save(p, "FontFormat" + name + (selection ? "Selection_" : "Text_") + skinName);
        Check(p, selection);
        // Ends the edit while this round's editor and title still exist, because the next NewMap
        // replaces them.
        panel->EndEditing(true);
      }
    }
  }

  // NewMap assigns all five again, so a pointer from one round must not be used in the next. The
  // title sits in the item, and the item in the node.
  RGUIVevoMapEditor* editor = nullptr;
  RGUIVevoMapNode* node = nullptr;
  RGUIVevoMapNodeChild* item = nullptr;
  RGUIEditTextMultiline* title = nullptr;
  RGUIFontFormatSlideIn* panel = nullptr;
};

class FontFormatLandscape : public FontFormatSheet {
 protected:
  // The size is set in the constructor because gtest runs it before SetUp, and NewMap and Check
  // both read it later.
  FontFormatLandscape() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
};

class FontFormatPortrait : public FontFormatSheet {
 protected:
  // Being taller than wide makes Check expect the four-row height.
  FontFormatPortrait() {
    sheetWidth = 700;
    sheetHeight = 1000;
  }
};

TEST_F(FontFormatLandscape, DocksThreeRowsAtTheBottom) { DrawBoth("Landscape"); }

TEST_F(FontFormatPortrait, DocksFourRowsAtTheBottom) { DrawBoth("Portrait"); }

}  // namespace
