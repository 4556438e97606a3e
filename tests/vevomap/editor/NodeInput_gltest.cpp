// A node lifted by a long press and dragged, on screen in Day and Night:
// the lifted node (shifted 2 units down and right by its lift) with its
// branch, mid-drag, over the white canvas. Driven through the input ring;
// probed by pixels; the sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RAnimation.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kOrange(245, 160, 60, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);

class NodeInputGlTest : public SheetHarness {
 protected:
  NodeInputGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    RVevoMapDragState::Reset();
    app.onEvent = [this](const RInputEvent& event) {
      if (root) root->HandleInput(Sheet(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    CloseAllActionBars();
    RVevoMapDragState::Reset();
    SheetHarness::TearDown();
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
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    background->cFillColor = kWhite;
    editor->EnterEditMode();
    // An open map has its file; the editor takes no input without one.
    editor->SetDocumentPath(
        RStringUtils::ToUTF16(TestEnv::MakeTempDir("input-sheet") + "/Map.nodl"));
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
  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // The colour at the point is the colour (within a small tolerance).
  static bool Near(const Picture& p, float x, float y, const RColorRGBA& c) {
    return Distance(p.At(int(x), int(y)), c) <= 12;
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(NodeInputGlTest, ALiftedNodeMidDragCarriesItsBranch) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(skin));
    NewMap(skin);
    RGUIVevoMapNode* top = Node(nullptr, 200, 300, 240, 110, kBlue);
    top->eSubNodeLayout = 0;
    RGUIVevoMapNode* sub = Node(top, 560, 330, 160, 60, kOrange);
    Settle(4);
    const RPointF start{top->iRelativeX, top->iRelativeY};
    const RPointF subStart{sub->iRelativeX, sub->iRelativeY};

    // A long press on the node lifts it; the pointer stays still.
    Push(513, 320, 355);
    for (int i = 0; i < 60 && !top->bBeingDragged; ++i) Settle(1);
    ASSERT_TRUE(top->bBeingDragged);
    Settle(30);
    // The lift: 2 units down and right.
    EXPECT_FLOAT_EQ(top->iRelativeX, start.x + 2);
    EXPECT_FLOAT_EQ(top->iRelativeY, start.y + 2);
    // Mid-drag: 100 right and 150 down of the press, the branch along.
    for (int i = 1; i <= 10; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      Push(512, 320 + 10 * i, 355 + 15 * i);
    }
    Settle(2);
    EXPECT_FLOAT_EQ(top->iRelativeX, start.x + 100);
    EXPECT_FLOAT_EQ(top->iRelativeY, start.y + 150);
    EXPECT_FLOAT_EQ(sub->iRelativeX, subStart.x + 100);
    EXPECT_FLOAT_EQ(sub->iRelativeY, subStart.y + 150);
    // The sheet without the drop message bar.
    CloseAllActionBars();
    Settle(1);
    const Picture p = DrawSheet({}, 2);
    Save(p, "NodeInput_LiftedDrag_" + RStringUtils::ToUTF8(skin));
    // The node and its sub-node show at their new places; where the node
    // stood is canvas now.
    EXPECT_TRUE(Near(p, start.x + 100 + 120, start.y + 150 + 55, kBlue));
    EXPECT_TRUE(Near(p, subStart.x + 100 + 80, subStart.y + 150 + 30, kOrange));
    EXPECT_TRUE(Near(p, start.x + 40, start.y + 30, kWhite));
    EXPECT_TRUE(Near(p, subStart.x + 80, subStart.y + 10, kWhite));
    Push(514, 420, 505);
    Settle(2);
  }
}

}  // namespace
