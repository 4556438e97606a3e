// A line's path edited by hand on screen, Day and Night: the line tapped,
// its path button, a bend handle held down and dragged: the four handles
// on the ends and bends, the guides of the curve, the bend followed by the
// line, and the one offer to reset the line at the bottom edge. Probed by
// pixels; the sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RAnimation.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapPathHandles.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;
using Handles = RVevoMapPathHandles;

const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kOrange(245, 160, 60, 255);
const RColorRGBA kFrame(20, 20, 20, 255);

class LineInputGlTest : public SheetHarness {
 protected:
  LineInputGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    RVevoMapDragState::Reset();
  }
  void TearDown() override {
    app.onEvent = nullptr;
    CloseAllActionBars();
    if (Handles::Exist()) Handles::Release(Handles::GetOwner());
    RVevoMapDragState::Reset();
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // An interactive editor over the sheet in edit mode, canvas units as
  // sheet units, the pointer's records going to it.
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
    // An open map has its file; the editor takes no input without one.
    editor->SetDocumentPath(
        RStringUtils::ToUTF16(TestEnv::MakeTempDir("input-sheet") + "/Map.nodl"));
    editor->ApplySkin();
    editor->Enable();
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(Sheet(), 1.0f, &event, true);
    };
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
  void Push(uint32_t message, RPointF at) {
    SetLastPointerPosition(at.x, at.y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = at.x;
    event.fY = event.fRawY = at.y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // A tap on the line; the press made the pressed line as the editor's
  // nearest-line pick makes it, when the pick did not.
  void Tap(RGUIVevoMapConnection* line, RPointF at) {
    Push(513, at);
    RVevoMapDragState& s = RVevoMapDragState::Get();
    if (!s.pressedConnection) {
      s.pressedConnection = line;
      s.connectionPressPoint = at;
      line->SetPressed(true);
      ReleaseMouseCapture();
      StopScrollDragsExcept(nullptr);
    }
    Push(514, at);
    s.pressedConnection = nullptr;
  }
  static RPointF Screen(const RGUIVevoMapConnection* line, RPointF q) {
    return {line->iRelativeX + q.x, line->iRelativeY + q.y};
  }
  static RPointF HandleCentre(const RGUIVevoMapConnection* line, int h) {
    const RRectF r = Handles::GetHandle(h)->GetRect();
    return Screen(line, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(LineInputGlTest, ABendHandleHeldAndDraggedWithTheResetOffer) {
  struct Row {
    const char16_t* skin;
    RColorRGBA canvas;
  };
  for (const Row& row : {Row{u"Day", {255, 255, 255, 255}}, Row{u"Night", {40, 40, 50, 255}}}) {
    SCOPED_TRACE(Name(row.skin));
    NewMap(row.skin, row.canvas);
    RGUIVevoMapNode* top = Node(nullptr, 150, 250, 240, 100, kBlue);
    top->eSubNodeLayout = 0;
    Node(top, 800, 480, 200, 90, kOrange);
    RGUIVevoMapConnection* line = top->connections.at(0);
    line->type = 0;
    line->epParent = 4;
    line->epChild = 3;
    line->cColor = row.canvas.r > 128 ? kFrame : RColorRGBA(230, 230, 230, 255);
    line->bUserSet = true;
    line->InvalidateAll(false);
    line->Update();
    ASSERT_NE(line->pathState, nullptr);

    Tap(line, Screen(line, line->pathState->ptMiddle));
    ASSERT_EQ(editor->pSelectedConnection, line);
    ASSERT_TRUE(editor->OnCommand(6076, editor->pConnectionButtons[4], nullptr, nullptr));
    line->Update();
    line->Tick();
    ASSERT_TRUE(line->bPathEditMode);

    // Drawn once before, so that what shows has faded in.
    Settle(4);
    DrawSheet({}, 8);

    // The first bend held down and dragged up and right.
    const RPointF bend = HandleCentre(line, Handles::kFirstBend);
    const RPointF by{60, -80};
    Push(513, bend);
    ASSERT_TRUE(Handles::IsDragging(Handles::kFirstBend));
    Push(512, {bend.x + by.x / 2, bend.y + by.y / 2});
    Push(512, {bend.x + by.x, bend.y + by.y});
    line->Update();
    line->Tick();
    Settle(40);
    const Picture held = DrawSheet({}, 4);
    Save(held, "LineInput_BendHeld_" + Name(row.skin));

    // Every handle shows on its point, tinted (150, 255, 255): green and
    // blue well over red on either canvas.
    auto cyan = [](const uint8_t* px) { return px[1] - px[0] > 25 && px[2] - px[0] > 25; };
    for (int h = 0; h < Handles::kHandleCount; ++h) {
      const RPointF q = HandleCentre(line, h);
      EXPECT_TRUE(cyan(held.At(int(q.x), int(q.y)))) << h << " at " << q.x << ", " << q.y;
    }
    // The held handle looks pressed: darker than the other bend.
    const RPointF heldAt = HandleCentre(line, Handles::kFirstBend);
    const RPointF restAt = HandleCentre(line, Handles::kSecondBend);
    const uint8_t* pressedPx = held.At(int(heldAt.x), int(heldAt.y));
    const RColorRGBA pressedColour(pressedPx[0], pressedPx[1], pressedPx[2], 255);
    EXPECT_GT(Distance(held.At(int(restAt.x), int(restAt.y)), pressedColour), 10);
    // The held handle went with the pointer.
    const RPointF now = HandleCentre(line, Handles::kFirstBend);
    EXPECT_NEAR(now.x, bend.x + by.x, 0.5f);
    EXPECT_NEAR(now.y, bend.y + by.y, 0.5f);
    // The offer to reset stands on the bottom edge, once.
    const RRectF bar{float(sheetHeight - 50), 470, float(sheetHeight - 5), 730};
    const int area = int((bar.right - bar.left) * (bar.bottom - bar.top));
    EXPECT_GT(area - CountNear(held, bar, row.canvas, 30), 400);
    const RRectF beside{float(sheetHeight - 50), 40, float(sheetHeight - 5), 300};
    EXPECT_EQ(CountNear(held, beside, row.canvas, 12), int(260 * 45));

    Push(514, {bend.x + by.x, bend.y + by.y});
    EXPECT_FALSE(Handles::IsAnyDragging());
    EXPECT_EQ(editor->LastChangeCode(), 7050);
    line->Update();
    line->Tick();
    Settle(4);
    const Picture released = DrawSheet({}, 4);
    Save(released, "LineInput_BendReleased_" + Name(row.skin));
    for (int h = 0; h < Handles::kHandleCount; ++h) {
      const RPointF q = HandleCentre(line, h);
      EXPECT_TRUE(cyan(released.At(int(q.x), int(q.y)))) << h;
    }
    // Let go, it looks like the other bend again.
    const RPointF a = HandleCentre(line, Handles::kFirstBend);
    const uint8_t* upPx = released.At(int(a.x), int(a.y));
    EXPECT_LE(Distance(released.At(int(restAt.x), int(restAt.y)),
                       RColorRGBA(upPx[0], upPx[1], upPx[2], 255)),
              4);
    CloseAllActionBars();
    RVevoMapDragState::Reset();
    if (Handles::Exist()) Handles::Release(Handles::GetOwner());
  }
}

}  // namespace
