// The map editor's screen on a 1200 x 800 sheet, in Day and Night: a small
// map in edit mode with the navigation bar along the top and the canvas's
// zoom button, the same in view mode with the main-menu button instead, a
// small landscape screen with the bar along the left edge, a preview
// editor with its map alone, and the five line buttons around a selected
// line, selected as a tap selects it. The relayout is placed by hand here as
// the editor's own would.
// Probed by pixels; the sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapEditorScreen.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kWhite(255, 255, 255, 255);

class ScreenGlTest : public SheetHarness {
 protected:
  ScreenGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Colored", u"GUI/ContextMenu"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  void TearDown() override {
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
    SetDpi(150, 150);
  }

  // A sheet with an editor covering it, showing a map of a root with three
  // sub-nodes, with a document (the screen draws only for one).
  void NewEditor(const char16_t* skin, bool interactive) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, interactive, true);
    root->AddChild(editor);
    editor->SetDocumentPath(u"/nowhere/Plan.nodl");
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    editor->ShowEditor(0, 0, 0, nullptr);
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    top = editor->CreateNode(u"Plan", 350, 300, false);
    ASSERT_NE(top, nullptr);
    for (const char16_t* title : {u"Ideas", u"People", u"Dates"})
      RVevoMapContentInsertion::CreateChildNode(editor, top, title, true, false, -1, false);
    // Laid out again once the frames measured the titles.
    RelayoutFromTop(top);
    Settle(30);
    RelayoutFromTop(top);
    Settle(30);
  }
  // What the relayout does for the controls the picture shows: the
  // navigation bar along the top or the left, the main-menu button in the
  // top-right corner outside edit mode.
  void PlaceAsRelayout() {
    const float t = RVevoMapEditorScreen::NavigationBarThickness(editor);
    const float w = float(sheetWidth);
    const float h = float(sheetHeight);
    const bool leftEdge = !IsLargeScreen(w, h) && w > h;
    editor->pNavigationBar->SetSize(leftEdge ? t : w, leftEdge ? h : t);
    RGUIButton* menu = editor->pMainMenuButton;
    const float s = DpiScaleY(60);
    menu->SetSize(s, s);
    menu->SetIconLimit(DpiScaleX(18), DpiScaleY(18));
    menu->SetPosition(w - s - DpiScaleY(10), DpiScaleY(10));
    menu->SetVisible(!editor->bEditMode);
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }
  // Pixels of the rectangle that are not the canvas's white.
  static int CountNotWhite(const Picture& p, const RRectF& r) {
    int count = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(r.bottom)); ++y) {
      for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(r.right)); ++x)
        count += Distance(p.At(x, y), kWhite) > 6;
    }
    return count;
  }
  // The middle of the sheet, where the map lies.
  static RRectF MapArea() { return RRectF{100, 300, 520, 900}; }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  RGUIVevoMapNode* top = nullptr;
};

TEST_F(ScreenGlTest, EditAndViewModeShowTheirBarsOverTheWhiteMap) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewEditor(skin, true);
    const float t = DpiScaleY(40);
    const RRectF barArea{0, 300, t - 4, 900};
    const RRectF menuArea{DpiScaleY(10), 1200 - DpiScaleY(70), DpiScaleY(70), 1200 - DpiScaleY(10)};
    const RRectF blank{float(t + 20), 20, 120, 200};

    editor->EnterEditMode();
    PlaceAsRelayout();
    RVevoMapEditorScreen::PlaceNavigationBar(editor);
    Settle(120);
    ASSERT_EQ(editor->pNavigationBar->iRelativeY, 0);
    const Picture edit = DrawSheet({}, 15);
    Save(edit, "EditMode_" + Name(skin));
    // The bar covers the top edge; the map beneath stays white.
    EXPECT_GT(CountNotWhite(edit, barArea), int((barArea.right - barArea.left) * 10));
    EXPECT_EQ(CountNotWhite(edit, blank), 0);
    // No main-menu button in edit mode.
    EXPECT_EQ(CountNotWhite(edit, RRectF{t + 10, menuArea.left, menuArea.bottom + t,
                                         menuArea.right}), 0);
    // The zoom button in the canvas's lower right.
    RGUIControl* zoom = canvas->GetZoomButton();
    ASSERT_NE(zoom, nullptr);
    // Attached to the canvas, which covers the sheet from (0, 0).
    const RRectF z{zoom->iRelativeY, zoom->iRelativeX, zoom->iRelativeY + zoom->iHeight,
                   zoom->iRelativeX + zoom->iWidth};
    EXPECT_GT(z.right - z.left, 10);
    EXPECT_GT(CountNotWhite(edit, z), 0);
    // Nodes are drawn.
    EXPECT_GT(CountNotWhite(edit, MapArea()), 500);

    editor->EnterViewMode();
    PlaceAsRelayout();
    // Outside edit mode the bar waits off the top edge.
    RVevoMapEditorScreen::PlaceNavigationBar(editor);
    Settle(30);
    const Picture view = DrawSheet({}, 15);
    Save(view, "ViewMode_" + Name(skin));
    EXPECT_EQ(CountNotWhite(view, barArea), 0);
    EXPECT_GT(CountNotWhite(view, menuArea), 100);
  }
}

TEST_F(ScreenGlTest, OnASmallLandscapeScreenTheBarStandsAtTheLeft) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    // 1200 x 800 at 250 dpi is a small screen.
    SetDpi(250, 250);
    NewEditor(skin, true);
    ASSERT_FALSE(IsLargeScreen(1200, 800));
    const float t = DpiScaleY(40);
    EXPECT_EQ(editor->pNavigationBar->iRelativeX, -t);
    editor->EnterEditMode();
    PlaceAsRelayout();
    RVevoMapEditorScreen::PlaceNavigationBar(editor);
    Settle(120);
    ASSERT_EQ(editor->pNavigationBar->iRelativeX, 0);
    const Picture p = DrawSheet({}, 15);
    Save(p, "SmallLandscape_" + Name(skin));
    EXPECT_GT(CountNotWhite(p, RRectF{200, 2, 600, t - 4}), 100);
    EXPECT_EQ(CountNotWhite(p, RRectF{2, t + 20, 40, 600}), 0);
    SetDpi(150, 150);
  }
}

TEST_F(ScreenGlTest, APreviewShowsItsMapAlone) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewEditor(skin, false);
    editor->EnterEditMode();
    Settle(10);
    const Picture p = DrawSheet({}, 15);
    Save(p, "Preview_" + Name(skin));
    // White everywhere but the map: no bar, no zoom button.
    EXPECT_EQ(CountNotWhite(p, RRectF{0, 0, 60, 1200}), 0);
    EXPECT_EQ(CountNotWhite(p, RRectF{650, 1050, 800, 1200}), 0);
    EXPECT_GT(CountNotWhite(p, MapArea()), 500);
  }
}

// Nodes fade in when made; their fill must arrive with them. On this
// free-form map the lines run to the nodes' centres and lie under them, so
// the fill is also what keeps the lines off the titles.
TEST_F(ScreenGlTest, NewNodesShowTheirFillOverTheirLines) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewEditor(skin, true);
    editor->EnterEditMode();
    Settle(30);
    const Picture p = DrawSheet({}, 15);
    Save(p, "Fills_" + Name(skin));
    for (RGUIVevoMapNode* node : {top, top->GetSubNode(0), top->GetSubNode(2)}) {
      SCOPED_TRACE(node->GetIndexInParent());
      const RRectF r = node->GetScreenRect(true, false);
      const float w = r.right - r.left;
      const float h = r.bottom - r.top;
      ASSERT_GT(w, 20);
      // The band above the title, inside the frame: one fill colour, not the
      // canvas's white, and no line across it.
      RRectF band;
      band.left = r.left + w * 0.3f;
      band.right = r.right - w * 0.3f;
      band.top = r.top + h * 0.22f;
      band.bottom = r.top + h * 0.3f;
      const uint8_t* centre = p.At(int((band.left + band.right) / 2), int(band.top));
      const RColorRGBA colour(centre[0], centre[1], centre[2], 255);
      EXPECT_GT(Distance(centre, kWhite), 12);
      int fill = 0;
      int total = 0;
      for (int y = int(band.top); y <= int(band.bottom); ++y) {
        for (int x = int(band.left); x <= int(band.right); ++x) {
          ++total;
          fill += Distance(p.At(x, y), colour) <= 6;
        }
      }
      EXPECT_GT(fill, total * 3 / 4);
    }
  }
}

TEST_F(ScreenGlTest, TheFiveLineButtonsGatherAroundASelectedLine) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewEditor(skin, true);
    editor->EnterEditMode();
    PlaceAsRelayout();
    RVevoMapEditorScreen::PlaceNavigationBar(editor);
    RGUIVevoMapConnection* line = top->connections.at(1);
    ASSERT_NE(line->pathState, nullptr);
    // What a tap on the line does: the line's command, then its panel.
    ASSERT_TRUE(editor->OnCommand(6068, line, nullptr, nullptr));
    RVevoMapLaunchers::ShowConnectionToolBar(editor);
    ASSERT_EQ(editor->pSelectedConnection, line);
    Settle(120);
    const Picture p = DrawSheet({}, 15);
    Save(p, "LineButtons_" + Name(skin));
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      RGUIButton* button = editor->pConnectionButtons[i];
      const RRectF r = button->GetScreenRect(true, false);
      EXPECT_GT(r.right - r.left, 10);
      // Each button shows over the map.
      EXPECT_GT(CountNotWhite(p, r), int((r.right - r.left) * (r.bottom - r.top) / 4));
    }
    // Without a selected line they are not drawn.
    editor->pSelectedConnection = nullptr;
    const Picture none = DrawSheet({}, 15);
    const RRectF r = editor->pConnectionButtons[1]->GetScreenRect(true, false);
    EXPECT_LT(CountNotWhite(none, r), CountNotWhite(p, r));
  }
}

}  // namespace
