// The node commands on screen, Day and Night: a subtree grouped by its
// tool bar item (the group frame around the branch in the colours the
// canvas brightness chose), and the cross-link pick bar asking for the
// target node. Probed by pixels; the sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RUserMessages.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kOrange(245, 160, 60, 255);
const RColorRGBA kFrame(20, 20, 20, 255);

class NodeCommandsGlTest : public SheetHarness {
 protected:
  NodeCommandsGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  void TearDown() override {
    CloseAllActionBars();
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // An interactive editor over the sheet in edit mode; the canvas of the
  // given colour, canvas units as sheet units.
  void NewMap(const char16_t* skin, const RColorRGBA& canvasColour) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    canvas->SetBackgroundColor(canvasColour);
    background->cFillColor = canvasColour;
    editor->EnterEditMode();
    editor->ApplySkin();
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
  // A root and two sub-nodes, the root selected.
  RGUIVevoMapNode* Branch() {
    RGUIVevoMapNode* top = Node(nullptr, 300, 330, 240, 100, kBlue);
    Node(top, 760, 200, 160, 70, kOrange);
    Node(top, 760, 530, 160, 70, kOrange);
    Line(top, 0, {540, 380}, {760, 235});
    Line(top, 1, {540, 380}, {760, 565});
    editor->pSelectedNode = top;
    top->Select(true, false);
    return top;
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(NodeCommandsGlTest, AGroupedBranchInTheColoursTheCanvasChose) {
  struct Row {
    const char16_t* skin;
    RColorRGBA canvas;
  };
  for (const Row& row : {Row{u"Day", {255, 255, 255, 255}}, Row{u"Night", {40, 40, 50, 255}}}) {
    SCOPED_TRACE(Name(row.skin));
    NewMap(row.skin, row.canvas);
    RGUIVevoMapNode* top = Branch();
    ASSERT_TRUE(editor->OnCommand(6027, nullptr, nullptr, nullptr));
    ASSERT_TRUE(top->HasGroupFrame());
    const RColorRGBA fill = top->cGroupFill;
    RVevoMapNodeShapes::UpdateGroupFrame(top);
    // The frame's update keeps the colours the grouping chose.
    EXPECT_EQ(top->cGroupFill, fill);
    Settle(3);
    const Picture p = DrawSheet({}, 4);
    Save(p, "NodeCommands_Grouped_" + Name(row.skin));
    // Between the branch's nodes, off the lines, the group's fill shows,
    // laid over the canvas at its alpha; outside the frame the canvas.
    const RColorRGBA over = top->groupFrame->cFillColor;
    auto blend = [&over](uint8_t canvasChannel, uint8_t fillChannel) {
      return static_cast<uint8_t>((fillChannel * over.a + canvasChannel * (255 - over.a)) / 255);
    };
    const RColorRGBA shown(blend(row.canvas.r, over.r), blend(row.canvas.g, over.g),
                           blend(row.canvas.b, over.b));
    EXPECT_LE(Distance(p.At(650, 470), shown), 4);
    EXPECT_GT(Distance(p.At(650, 470), row.canvas), 10);
    EXPECT_LE(Distance(p.At(60, 60), row.canvas), 12);
    // The group fill follows the canvas: lighter than the node's own
    // colours on a light canvas, darker on a dark one.
    if (row.canvas.r > 128)
      EXPECT_GT(fill.r + fill.g + fill.b, kBlue.r + kBlue.g + kBlue.b);
    else
      EXPECT_LT(fill.r + fill.g + fill.b, kBlue.r + kBlue.g + kBlue.b);
  }
}

TEST_F(NodeCommandsGlTest, TheCrossLinkPickBarAsksForTheTarget) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin, {255, 255, 255, 255});
    Branch();
    ASSERT_TRUE(editor->OnCommand(6047, nullptr, nullptr, nullptr));
    EXPECT_TRUE(editor->bCrossLinkPickMode);
    Settle(60);
    const Picture p = DrawSheet({}, 4);
    Save(p, "NodeCommands_CrossLinkPick_" + Name(skin));
    // The floating bar stands centred on the bottom edge, over the white
    // canvas, which shows beside it.
    const RColorRGBA white(255, 255, 255, 255);
    int covered = 0;
    for (int x = 460; x < 740; x += 10)
      if (Distance(p.At(x, sheetHeight - 25), white) > 30) ++covered;
    EXPECT_GT(covered, 25);
    EXPECT_LE(Distance(p.At(200, sheetHeight - 25), white), 12);
    CloseAllActionBars();
  }
}

}  // namespace
