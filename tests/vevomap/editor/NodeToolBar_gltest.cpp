// The node tool bar on screen, Day and Night: a selected node with both
// corner bars (eighteen items, with labels and without), the edit and the
// collapse button; a collapsed node's count on the collapse button and on
// the node's own count button. Probed by pixels; the sheets are saved to
// test-artifacts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RAnimation.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kOrange(245, 160, 60, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);

class NodeToolBarGlTest : public SheetHarness {
 protected:
  NodeToolBarGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  void TearDown() override {
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // An interactive editor over the sheet, its canvas white as the screen
  // makes it.
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    // Shown as the map page shows it: the editor alone, its side editors
    // staying hidden.
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    // Canvas units are sheet units: no scroll margin or zoom moves the
    // map's origin off the sheet's.
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    background->cFillColor = kWhite;
    editor->EnterEditMode();
    editor->ApplySkin();
    // The round buttons' look, as the screen gives it.
    for (auto [button, icon] : {std::pair{editor->pNodeEditButton, u"Icons/Simple/64x64/Pencil1"},
                                {editor->pCollapseButton, u"Icons/Simple/64x64/Minus"}}) {
      button->SetCurrentResource(u"GUI/Buttons/Round");
      button->SetIconWithPosition(icon, 0);
      button->SetText(u"");
    }
  }
  RGUIVevoMapNode* Node(RGUIVevoMapNode* parent, float x, float y, float w, float h,
                        const RColorRGBA& fill) {
    auto* node = new RGUIVevoMapNode(true);
    node = parent ? editor->AddNode(parent, node, true, false, -1)
                  : editor->AddTopLevelNode(node, false);
    GiveShape(node, x, y, w, h, fill, kFrame);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  void Line(RGUIVevoMapNode* parent, int index, RPointF from, RPointF to) {
    RGUIVevoMapConnection* line = parent->GetConnectionByIndex(index);
    line->SetPosition(0, 0);
    line->SetSize(float(sheetWidth), float(sheetHeight));
    line->cColor = kFrame;
    GivePath(line, 1, 0, 3, {from, to}, {from, to});
  }
  // The node selected and its tool bar built and opened; placed again
  // after the frames, as the editor's relayout does.
  void BuildFor(RGUIVevoMapNode* node) {
    editor->pSelectedNode = node;
    node->Select(true, false);
    // The selection mark as the selection gives it.
    node->SetHighlighted(true);
    RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
    Frames(90);
    RVevoMapToolBarPlacement::PlaceNodeToolBar(editor, false);
    Frames(2);
  }
  // Frames as the frame tick runs them; the screen's controls are ticked
  // with the editor's children.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Settle(1);
      canvas->Tick();
      for (RGUIControl* c : ScreenControls()) c->Tick();
    }
  }
  std::vector<RGUIControl*> ScreenControls() const {
    return {editor->pCornerBar1, editor->pCornerBar2, editor->pNodeEditButton,
            editor->pCollapseButton};
  }
  // The colour most pixels of the rectangle have.
  static RColorRGBA Commonest(const Picture& p, const RRectF& r) {
    std::map<uint32_t, int> counts;
    for (int y = int(r.top); y < int(r.bottom); ++y) {
      for (int x = int(r.left); x < int(r.right); ++x) {
        const uint8_t* q = p.At(x, y);
        ++counts[uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2]];
      }
    }
    uint32_t best = 0;
    int most = -1;
    for (const auto& [c, n] : counts) {
      if (n > most) {
        most = n;
        best = c;
      }
    }
    return RColorRGBA(best >> 16 & 255, best >> 8 & 255, best & 255, 255);
  }
  // The editor's drawing covers the map; the screen's controls over it.
  Picture Draw() { return DrawSheetSettled(ScreenControls()); }
  static RRectF RectOf(RGUIControl* c) {
    const RRectF r = c->GetScreenRect(true, false);
    return r;
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(NodeToolBarGlTest, ASelectedNodeWithBothCornerBarsAndItsButtons) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    float armLength[2] = {0, 0};
    for (const bool labels : {true, false}) {
      SCOPED_TRACE(Name(skin) + (labels ? " labels" : " no labels"));
      RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", labels);
      NewMap(skin);
      RGUIVevoMapNode* top = Node(nullptr, 430, 330, 260, 110, kBlue);
      Node(top, 900, 220, 160, 70, kOrange);
      Node(top, 900, 520, 160, 70, kOrange);
      Line(top, 0, {690, 385}, {900, 255});
      Line(top, 1, {690, 385}, {900, 555});
      BuildFor(top);
      const Picture p = Draw();
      Save(p, std::string("NodeToolBar_") + (labels ? "Labels_" : "Icons_") + Name(skin));

      RGUICornerToolBar* bars[2] = {editor->pCornerBar1, editor->pCornerBar2};
      for (RGUICornerToolBar* bar : bars) {
        for (RGUIToolBar* arm : {bar->GetHorizontalBar(), bar->GetVerticalBar()}) {
          const RRectF r = RectOf(arm);
          ASSERT_GT(r.right - r.left, 10);
          ASSERT_GT(r.bottom - r.top, 10);
          // The arm covers the white canvas within its light edge, and
          // shows icons (and labels) on its colour.
          const int area = int((r.right - r.left) * (r.bottom - r.top));
          const RRectF inner{r.top + 6, r.left + 6, r.bottom - 6, r.right - 6};
          EXPECT_LT(CountNear(p, inner, kWhite, 10), area / 20);
          const RColorRGBA back = Commonest(p, r);
          EXPECT_GT(area - CountNear(p, r, back, 40), 60 * (labels ? 8 : 4));
        }
      }
      armLength[labels] = RectOf(bars[0]->GetHorizontalBar()).right -
                          RectOf(bars[0]->GetHorizontalBar()).left;
      // The arms stay off the node: its middle shows its fill.
      EXPECT_LE(Distance(p.At(560, 385), kBlue), 12);
      // Bar 1 over the node's top right, bar 2 under its bottom left.
      const RRectF r1 = RectOf(editor->pCornerBar1->GetHorizontalBar());
      const RRectF r2 = RectOf(editor->pCornerBar2->GetHorizontalBar());
      EXPECT_LE(r1.bottom, 330);
      EXPECT_GE(r2.top, 440);
      // The two round buttons on the node's lower corners.
      for (RGUIButton* b : {editor->pNodeEditButton, editor->pCollapseButton}) {
        const RRectF r = RectOf(b);
        EXPECT_TRUE(b->bVisible);
        EXPECT_NEAR(r.bottom - r.top, DpiScaleY(46), 0.5f);
        EXPECT_NEAR((r.top + r.bottom) / 2, 440, 1);
      }
    }
    // Labels make the items wider.
    EXPECT_GT(armLength[1], armLength[0]);
  }
}

// Hidden, the bars shrink their arms to nothing: no edge or shadow of an
// arm stays behind where the bars stood.
TEST_F(NodeToolBarGlTest, ClosedBarsLeaveNothingWhereTheyStood) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* top = Node(nullptr, 430, 330, 260, 110, kBlue);
    BuildFor(top);
    RRectF stood[2];
    for (int i = 0; i < 2; ++i) {
      RGUICornerToolBar* bar = i == 0 ? editor->pCornerBar1 : editor->pCornerBar2;
      stood[i] = RectOf(bar);
      ASSERT_TRUE(bar->IsExpanded());
    }
    RVevoMapSelection::HideNodeToolBar(editor);
    editor->pSelectedNode = nullptr;
    top->Select(false, false);
    top->SetHighlighted(false);
    Frames(90);
    const Picture p = Draw();
    Save(p, "ClosedBars_" + Name(skin));
    const uint8_t* corner = p.At(20, 20);
    const RColorRGBA back(corner[0], corner[1], corner[2], 255);
    // The node with a margin for its frame's shadow.
    RRectF node;
    node.left = 420;
    node.top = 320;
    node.right = 700;
    node.bottom = 450;
    for (const RRectF& r : stood) {
      int marked = 0;
      for (int y = int(r.top) - 8; y < int(r.bottom) + 8; ++y) {
        for (int x = int(r.left) - 8; x < int(r.right) + 8; ++x) {
          if (x >= node.left && x < node.right && y >= node.top && y < node.bottom) continue;
          if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
          if (Distance(p.At(x, y), back) > 10) ++marked;
        }
      }
      EXPECT_EQ(marked, 0) << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    }
  }
}

TEST_F(NodeToolBarGlTest, ACollapsedNodeShowsItsCount) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* top = Node(nullptr, 430, 330, 260, 110, kBlue);
    for (int i = 0; i < 3; ++i) Node(top, 900, 120 + 200 * i, 160, 70, kOrange);
    RGUIVevoMapNode* other = Node(nullptr, 120, 600, 200, 90, kOrange);
    for (int i = 0; i < 12; ++i) Node(other, 400, 650, 60, 30, kBlue);
    top->Collapse();
    other->Collapse();
    // The other node's layout pass places its own count button.
    other->Update();
    BuildFor(top);
    const Picture p = Draw();
    Save(p, "CollapsedCount_" + Name(skin));
    EXPECT_EQ(std::u16string(editor->pCollapseButton->GetText()), u"+3");
    EXPECT_EQ(std::u16string(other->FindSecondButton()->GetText()), u"+12");
    // The count's glyphs on each round button.
    const RRectF collapse = RectOf(editor->pCollapseButton);
    EXPECT_GT(CountNear(p, collapse, SkinText(), 60), 10);
    RRectF own = RectOf(other->FindSecondButton());
    EXPECT_NEAR(own.left, 120 + 200 - 50 / 3.0f, 1);
    EXPECT_GT(CountNear(p, own, SkinText(), 60) + CountNear(p, own, kFrame, 60), 10);
  }
}

}  // namespace
