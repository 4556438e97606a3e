// Multi-select editing on screen, Day and Night: the mode entered from the
// menu command, two nodes collected, and a rubber band dragged through the
// input ring whose upper half lies under the multi-select bar. The editor
// draws the bar and the band itself. Probed by pixels; the sheets are saved
// to test-artifacts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RAnimation.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "MapDrawingSupport.h"
#include "app/AppTestSupport.h"
#include "app/RMain.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kOrange(245, 160, 60, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);
// The band's fill as the screen builds it: (150, 255, 255) at alpha 100.
const RColorRGBA kBandOnWhite(216, 255, 255, 255);

class MultiSelectGlTest : public SheetHarness {
 protected:
  MultiSelectGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/CheckBoxes/Simple"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  void TearDown() override {
    DropProgram();
    app.onEvent = nullptr;
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // An interactive editor over the sheet with a document, so that it draws
  // its screen; its canvas white, canvas units sheet units.
  // The editor in edit mode over the whole sheet, its canvas white,
  // canvas units sheet units.
  void ShowEditor() {
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    editor->sDocumentPath = u"MultiSelect.nodl";
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    background->cFillColor = kWhite;
    editor->EnterEditMode();
    editor->ApplySkin();
  }
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    ShowEditor();
    RGUIVevoMapEditor* e = editor;
    app.onEvent = [e](const RInputEvent& event) {
      RRectF r{0, 0, 800, 1200};
      e->HandleInput(r, 1.0f, &event, true);
    };
  }
  RGUIVevoMapNode* Node(float x, float y, float w, float h, const RColorRGBA& fill) {
    auto* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    GiveShape(node, x, y, w, h, fill, kFrame);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  void Push(uint32_t message, float x, float y) {
    RInputEvent e;
    e.uMessage = message;
    e.fX = e.fRawX = x;
    e.fY = e.fRawY = y;
    e.bHasPosition = true;
    e.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
    Settle(1);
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
  static int Distance(int r, int g, int b, const RColorRGBA& c) {
    const uint8_t q[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
    return SheetHarness::Distance(q, c);
  }
  using SheetHarness::Distance;
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }


  // An editor of the program's own view: records go through the
  // application's routing (top layer, press capture, then the view's
  // editor) and each frame runs the application's update.
  void NewProgramMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    program.reset();
    program = std::make_unique<TestApp>();
    program->MarkStarted();
    program->AttachView();
    // The sheet's application keeps serving the input ring.
    RAppInterface::Register(&app);
    VevoMapView* view = program->GetView();
    ASSERT_NE(view, nullptr);
    editor = view->editor;
    ShowEditor();
    TestApp* routed = program.get();
    app.onEvent = [routed](const RInputEvent& event) { routed->HandleInputEvent(&event); };
  }
  void DropProgram() {
    app.onEvent = nullptr;
    if (!program) return;
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    program->ClearView();
    program.reset();
    RAppInterface::Register(&app);
    editor = nullptr;
  }
  // One frame: the sheet's, or the program's update.
  void Frame() {
    if (!program) {
      Settle(1);
      return;
    }
    ProcessTopLayerQueue();
    RInput::DeliverQueuedMessages();
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    g_programNow = RAppClock::GetFrameTime();
    program->Update();
  }
  Picture Drawn() {
    if (!program) return DrawSheet({}, 1);
    return DrawSheet({program->GetView()}, 1);
  }

  // A band dragged at the pace of a hand: 48 to 80 ms of frames run between
  // the records; the band's target follows every move, the release collects
  // exactly the three nodes it covers and lets go of the pointer: a move
  // after it changes nothing and the next press starts a new band.
  void DragAtAHandsPace(const char16_t* skin, const std::string& sheet) {
    RGUIVevoMapNode* a = Node(150, 250, 160, 80, kBlue);
    RGUIVevoMapNode* b = Node(400, 300, 160, 80, kOrange);
    RGUIVevoMapNode* c = Node(250, 450, 160, 80, kBlue);
    RGUIVevoMapNode* outside = Node(800, 550, 160, 80, kOrange);
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_TRUE(editor->OnCommand(3053, nullptr, nullptr, nullptr));
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_TRUE(editor->bBulkEditMode);
    RGUIButton* band = editor->pRubberBand;
    // No band before a press: the canvas shows in the corner beside the bar.
    const Picture entered = Drawn();
    Save(entered, sheet + "_Entered_" + Name(skin));
    // The canvas's colour in a picture: its empty bottom-left corner.
    const auto canvasOf = [](const Picture& p) {
      const uint8_t* at = p.At(100, 760);
      return RColorRGBA(at[0], at[1], at[2], 255);
    };
    EXPECT_LE(Distance(entered.At(100, 35), canvasOf(entered)), 4);

    int pace = 0;
    const auto send = [&](uint32_t message, float x, float y) {
      RInputEvent e;
      e.uMessage = message;
      e.fX = e.fRawX = x;
      e.fY = e.fRawY = y;
      e.bHasPosition = true;
      e.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(e));
      RInput::DispatchPending(&app);
      for (int i = 0; i < 3 + pace % 3; ++i) Frame();
      ++pace;
    };
    // Where the band is going: its animation's end.
    const auto target = [&] { return band->GetTargetScreenRect(true, false); };
    const auto expectBand = [&](const RPointF& p, const RPointF& q) {
      const RRectF r = target();
      EXPECT_NEAR(r.left, std::min(p.x, q.x), 1);
      EXPECT_NEAR(r.top, std::min(p.y, q.y), 1);
      EXPECT_NEAR(r.right, std::max(p.x, q.x), 1);
      EXPECT_NEAR(r.bottom, std::max(p.y, q.y), 1);
    };
    const RPointF from{120, 220};
    const RPointF to{600, 560};
    send(513, from.x, from.y);
    constexpr int kMoves = 8;
    for (int i = 1; i <= kMoves; ++i) {
      SCOPED_TRACE("move " + std::to_string(i));
      const RPointF at{from.x + (to.x - from.x) * i / kMoves,
                       from.y + (to.y - from.y) * i / kMoves};
      send(512, at.x, at.y);
      ASSERT_TRUE(editor->bRubberBandDrag);
      expectBand(from, at);
    }
    for (int i = 0; i < 30; ++i) Frame();
    const Picture dragging = Drawn();
    Save(dragging, sheet + "_Dragging_" + Name(skin));
    EXPECT_NEAR(band->GetScreenRect(true, false).right, to.x, 1);
    // The band's tint on the canvas between the nodes.
    EXPECT_GT(Distance(dragging.At(200, 400), canvasOf(dragging)), 6);

    send(514, to.x, to.y);
    EXPECT_FALSE(editor->bRubberBandDrag);
    EXPECT_EQ(editor->multiSelection, (std::set<RGUIControl*>{a, b, c}));
    for (RGUIVevoMapNode* node : {a, b, c}) EXPECT_TRUE(node->bHighlighted);
    EXPECT_FALSE(outside->bHighlighted);
    expectBand(to, to);

    // The pointer moves on with the button up: the band stays collapsed.
    send(512, 700, 300);
    send(512, 750, 250);
    expectBand(to, to);
    for (int i = 0; i < 30; ++i) Frame();
    const Picture released = Drawn();
    Save(released, sheet + "_Released_" + Name(skin));
    EXPECT_LE(Distance(released.At(200, 400), canvasOf(released)), 4);

    // A second drag starts a band of its own at its press.
    const RPointF second{780, 520};
    send(513, second.x, second.y);
    expectBand(second, second);
    send(512, 900, 600);
    send(512, 1000, 660);
    expectBand(second, {1000, 660});
    send(514, 1000, 660);
    EXPECT_EQ(editor->multiSelection, (std::set<RGUIControl*>{a, b, c, outside}));
    EXPECT_FALSE(editor->bRubberBandDrag);

    EXPECT_TRUE(editor->OnCommand(120, nullptr, nullptr, nullptr));
    EXPECT_FALSE(editor->bBulkEditMode);
  }

  std::unique_ptr<TestApp> program;
  static inline int64_t g_programNow = 0;

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(MultiSelectGlTest, ARubberBandHalfUnderTheBar) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* a = Node(150, 250, 220, 100, kBlue);
    RGUIVevoMapNode* b = Node(800, 500, 220, 100, kOrange);
    // The screen laid out first, as shown before the menu is used.
    Settle(5);
    ASSERT_TRUE(editor->OnCommand(3053, nullptr, nullptr, nullptr));
    Settle(60);
    RGUIToolBar* bar = editor->pMultiSelectToolBar;
    ASSERT_TRUE(editor->bBulkEditMode);
    const RRectF barRect = bar->GetScreenRect(true, false);
    ASSERT_GT(barRect.right - barRect.left, 200);
    EXPECT_NEAR((barRect.left + barRect.right) / 2, sheetWidth / 2.0f, 1);

    // Two nodes tapped into the collection.
    for (RGUIVevoMapNode* node : {a, b}) {
      const RPointF at = node->GetScreenPosition();
      Push(513, at.x + 30, at.y + 30);
      Push(514, at.x + 30, at.y + 30);
    }
    EXPECT_EQ(editor->multiSelection.size(), 2u);

    // A band from below the bar's left half up into the bar.
    const float left = barRect.left + 20;
    const float right = (barRect.left + barRect.right) / 2;
    const float top = (barRect.top + barRect.bottom) / 2;
    Push(513, left, 420);
    Push(512, (left + right) / 2, 300);
    Push(512, right, top);
    Settle(40);
    ASSERT_TRUE(editor->bRubberBandDrag);
    const RRectF band = editor->pRubberBand->GetScreenRect(true, false);
    EXPECT_NEAR(band.top, top, 1);
    EXPECT_NEAR(band.bottom, 420, 1);

    const Picture p = DrawSheet({}, 4);
    Save(p, "MultiSelect_RubberBand_" + Name(skin));

    // The band's tint below the bar, on the white canvas.
    const RRectF below{barRect.bottom + 20, left + 10, 400, right - 10};
    const int belowArea = int((below.bottom - below.top) * (below.right - below.left));
    EXPECT_GT(CountNear(p, below, kBandOnWhite, 12), belowArea * 8 / 10);
    // The bar covers the canvas where the band does not reach, its icons
    // on its colour; where the band lies over it, the band's tint mixes in.
    const RRectF barOnly{barRect.top + 6, right + 10, barRect.bottom - 6, barRect.right - 10};
    const int barArea = int((barOnly.bottom - barOnly.top) * (barOnly.right - barOnly.left));
    const RColorRGBA barColour = Commonest(p, barOnly);
    EXPECT_GT(Distance(p.At(int(right + 10), int(barRect.top + 8)), kWhite), 20);
    const int plain = CountNear(p, barOnly, barColour, 12);
    EXPECT_GT(plain, barArea / 3);
    EXPECT_GT(barArea - plain, 100) << "no icons on the bar";
    const RRectF underBand{top + 2, left + 2, barRect.bottom - 6, right - 2};
    const RColorRGBA banded = Commonest(p, underBand);
    EXPECT_GT(Distance(banded.r, banded.g, banded.b, barColour), 8) << "the band is not drawn there";
    // The collected nodes carry their selection mark; the canvas between
    // them stays white.
    EXPECT_TRUE(a->bHighlighted);
    EXPECT_TRUE(b->bHighlighted);
    EXPECT_LE(Distance(p.At(600, 700), kWhite), 4);

    Push(514, right, top);
    EXPECT_FALSE(editor->bRubberBandDrag);
    EXPECT_TRUE(editor->OnCommand(120, nullptr, nullptr, nullptr));
    EXPECT_FALSE(editor->bBulkEditMode);
  }
}



TEST_F(MultiSelectGlTest, ABandDraggedAtAHandsPaceCollectsWhatItCovers) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    DragAtAHandsPace(skin, "MultiSelect_HandPaced");
  }
}

// The same drag as the program routes it.
TEST_F(MultiSelectGlTest, ABandDraggedAtAHandsPaceInTheProgramCollectsWhatItCovers) {
  Main_SetClockFunction([] { return g_programNow; });
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewProgramMap(skin);
    DragAtAHandsPace(skin, "MultiSelect_HandPacedProgram");
    DropProgram();
  }
  Main_SetClockFunction(nullptr);
}

}  // namespace
