// The placement chooser on screen, Day and Night: a list asked for on a
// selected node shows the two halves at the node's top-right corner with
// the node tool bar put away; a click on the chooser's close button takes
// it away and brings the bar back. Probed by pixels; the sheets are saved
// to test-artifacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapDrawingSupport.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "render/RAnimation.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"

namespace {

using Picture = ImageProbe::Picture;

// The pixel check counts everything near kBlue or kWhite as node or canvas, so the node's fill and
// the background must keep exactly these two colours.
const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);

class InsertCommandsGlTest : public SheetHarness {
 protected:
  // gtest runs the constructor before SetUp, so the size and the top layer flag are already in
  // place when SheetHarness::SetUp runs.
  InsertCommandsGlTest() {
    sheetWidth = 1000;
    sheetHeight = 700;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/Buttons/Round"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    // Both settings must be off: with either one on, the command is answered at once and no
    // chooser opens.
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", false);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentOutsideNode", false);
  }
  void TearDown() override {
    SheetHarness::TearDown();
    // Reset comes after the harness has torn down, so the teardown still runs with the installed
    // editor table.
    RVevoMapEditorUi::Reset();
  }
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    canvas = editor->GetCanvas();
    // With the canvas at the origin, no margins and zoom off, node coordinates can be compared
    // directly with sheet pixels. The node at x 380, y 330, width 240 then has its top-right
    // corner at (620, 330), the point the test measures from.
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    background->cFillColor = kWhite;
    editor->EnterEditMode();
    editor->ApplySkin();
    node = new RGUIVevoMapNode(true);
    editor->AddTopLevelNode(node, false);
    GiveShape(node, 380, 330, 240, 100, kBlue, kFrame);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    // The selection is set in both the editor's field and the node, and the tool bar is then built
    // by hand. The 60 frames let the bar finish opening before a test looks at it.
    editor->pSelectedNode = node;
    node->Select(true, false);
    RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
    Frames(60);
  }
  // Besides settling the sheet, each step ticks the canvas and both corner bars by hand, so n
  // counts whole steps of all of them.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Settle(1);
      canvas->Tick();
      for (RGUIControl* c : {static_cast<RGUIControl*>(editor->pCornerBar1),
                             static_cast<RGUIControl*>(editor->pCornerBar2)})
        c->Tick();
    }
  }
  // A click as the window delivers it, to the top layer first.
  void Click(float x, float y) {
    for (const uint32_t message : {513u, 514u}) {
      RInputEvent e;
      e.uMessage = message;
      e.fX = x;
      e.fY = y;
      e.bHasPosition = true;
      // Controls are asked in top layer order, and the first one that handles the message ends the
      // pass. Liveness is tested before bVisible is read, so a control that has gone is never
      // touched. Nothing below the top layer receives the click.
      for (RGUIControl* top : GetTopLayerOrder()) {
        RRectF rect = Sheet();
        if (IsControlAlive(top) && top->bVisible && top->HandleInput(rect, 1.0f, &e, false))
          break;
      }
      Frames(1);
    }
  }
  static RPointF Centre(RGUIControl* c) {
    const RRectF r = c->GetScreenRect(true, false);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  RGUIVevoMapNode* node = nullptr;
};

TEST_F(InsertCommandsGlTest, TheChooserStandsAtTheNodeAndItsCloseBringsTheBarBack) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(skin));
    NewMap(skin);
    // The bar has to be open beforehand, or finding it closed later would prove nothing.
    ASSERT_TRUE(editor->pCornerBar1->IsExpanded());
    editor->OnCommand(5039, nullptr, nullptr, nullptr);
    Frames(40);
    RGUIPeanutButton* chooser = editor->pPeanutButton;
    ASSERT_TRUE(chooser->IsActive());
    const Picture p = DrawSheet({}, 4);
    Save(p, "InsertChooser_" + RStringUtils::ToUTF8(skin));
    EXPECT_FALSE(editor->pCornerBar1->IsExpanded());
    // Both halves drawn near the node's top-right corner (620, 330), on
    // the white canvas or the node, in colours of their own.
    for (RGUIButton* half : {chooser->GetInsideHalf(), chooser->GetOutsideHalf()}) {
      const RRectF r = half->GetScreenRect(true, false);
      // A half that was never laid out would have an almost empty rectangle and make the area
      // check below meaningless, so this one is fatal.
      ASSERT_GT(r.right - r.left, 20);
      EXPECT_LT(std::abs((r.left + r.right) / 2 - 620), 120);
      EXPECT_LT(std::abs((r.top + r.bottom) / 2 - 330), 120);
      const int area = int((r.right - r.left) * (r.bottom - r.top));
      // At least a quarter of the half must be in other colours. For a half of 40 by 40 the area
      // is 1600 and the limit 1200, so white and blue together may cover at most 1199 pixels.
      EXPECT_LT(CountNear(p, r, kWhite, 6) + CountNear(p, r, kBlue, 6), area * 3 / 4);
    }
    // The button's centre is taken while the chooser is still open, after the 40 frames have let
    // it come to rest.
    const RPointF close = Centre(chooser->GetCloseButton());
    Click(close.x, close.y);
    Frames(60);
    EXPECT_FALSE(chooser->IsActive());
    EXPECT_TRUE(editor->pCornerBar1->IsExpanded());
    const Picture after = DrawSheet({}, 4);
    Save(after, "InsertChooserClosed_" + RStringUtils::ToUTF8(skin));
  }
}

}  // namespace
