// The node style panel docked over a map, Day and Night, on a wide screen
// (three columns) and a narrow one (two columns, twice as high): opened
// from bulk editing for two nodes, a preset applied. Probed by pixels; the
// sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/core/RGUISlideInDock.h"
#include "render/RAnimation.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RGUINodeStyleSlideIn.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

// Pixel probes compare against these with a tolerance of 12 to 60, so the colours have to stay
// well apart. kAccent is one value for both skins: the Done button is held to it under Day and
// under Night.
const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kOrange(245, 160, 60, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);
const RColorRGBA kAccent(60, 160, 235, 255);
const RColorRGBA kPresetBack(200, 40, 90, 255);

// One sheet size with the layout expected on it: wide selects both the panel height and the place
// of the option boxes in the checks.
struct Screen {
  const char* name;
  int width;
  int height;
  bool wide;
};

const Screen kWide{"Wide", 1200, 800, true};
const Screen kNarrow{"Narrow", 700, 800, false};

class NodeStyleGlTest : public SheetHarness {
 protected:
  // The sheet size is set in the constructor because googletest runs SetUp only after it, so the
  // harness already finds the right size there. Inside the body, screen is the parameter, not the
  // member of the same name.
  explicit NodeStyleGlTest(const Screen& screen = kWide) : screen(screen) {
    sheetWidth = screen.width;
    sheetHeight = screen.height;
  }
  void DockedOverTheMap();
  const Screen screen;
  void SetUp() override {
    SheetHarness::SetUp();
    // A fatal failure here makes googletest skip the test body, while TearDown still runs.
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/CheckBoxes/Simple", u"GUI/Misc",
                                            u"GUI/Panels/Default"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  // The input handler holds a raw editor pointer, so it is dropped first and no event can reach
  // the editor while the harness takes things down.
  void TearDown() override {
    app.onEvent = nullptr;
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // Called once for each skin. The skin is set before the root and the editor are built, and
  // editor, canvas and the input handler are replaced, so nothing of the previous skin's map is
  // used afterwards.
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    editor->sDocumentPath = u"NodeStyle.nodl";
    canvas = editor->GetCanvas();
    // The canvas fills the sheet from its origin, without margins or zoom, so that node
    // coordinates can be chosen in sheet pixels.
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    background->cFillColor = kWhite;
    editor->EnterEditMode();
    editor->ApplySkin();
    // The handler outlives this call, so it captures copies of the pointer and the sizes instead
    // of references to locals.
    RGUIVevoMapEditor* e = editor;
    const float w = float(sheetWidth), h = float(sheetHeight);
    // As the application's view routes input: the docked slide-ins first.
    app.onEvent = [e, w, h](const RInputEvent& event) {
      // RRectF is ordered top, left, bottom, right, so height comes before width: the wide sheet
      // gives {0, 0, 800, 1200}.
      RRectF r{0, 0, h, w};
      for (RGUIControl* slideIn : GetDockedSlideIns())
        if (IsControlAlive(slideIn) && slideIn->HandleInput(r, 1.0f, &event, false)) return;
      e->HandleInput(r, 1.0f, &event, true);
    };
    // A reference to the editor's own slot: it is filled only if empty, then cleared, so exactly
    // the four presets below exist and kPresetBack is the first of them.
    auto& presets = editor->colorPresets[0];
    if (!presets) presets = std::make_unique<RXMLTag>(u"NodeColorPresets");
    presets->ClearChildren();
    const RColorRGBA backs[4] = {kPresetBack, {250, 220, 90, 255}, {90, 200, 120, 255},
                                 {40, 40, 40, 255}};
    for (const RColorRGBA& back : backs)
      presets->AddChild(MakeColorPresetXmlAll(back, kFrame, kWhite));
  }
  RGUIVevoMapNode* Node(float x, float y, float w, float h, const RColorRGBA& fill) {
    auto* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    GiveShape(node, x, y, w, h, fill, kFrame);
    // Layout is brought up to date at once, so the node's screen position is right before anything
    // taps it.
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  // Sends one event through the real queue and runs one frame after it. A failed ASSERT leaves
  // only this function; the caller goes on with the failure recorded.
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
  // Both messages go to the same point in this order, and Push runs a frame after each, so the
  // press is handled before the release arrives.
  void Tap(float x, float y) {
    Push(513, x, y);
    Push(514, x, y);
  }
  void TapControl(RGUIControl* control) {
    const RPointF at = control->GetScreenPosition();
    Tap(at.x + control->iWidth / 2, at.y + control->iHeight / 2);
  }
  // As the frame tick runs them, and the docked slide-ins ticked and
  // stepped on their slides as the application's frame does.
  void Settle(int frames = 120) {
    // Harness frames are run singly so that each is followed by a step of the slide-ins; running
    // them all first would leave the slides behind. This hides the base version, so Push comes
    // through here as well.
    for (int i = 0; i < frames; ++i) {
      SheetHarness::Settle(1);
      for (RGUIControl* slideIn : GetDockedSlideIns()) {
        if (!IsControlAlive(slideIn)) continue;
        slideIn->Tick();
        slideIn->UpdateAnimation();
      }
    }
  }
  // Shrinks the rect on every side to keep borders out of a colour count: 200 by 90 with an inset
  // of 12 leaves 176 by 66.
  static RRectF Inside(RGUIControl* control, float inset) {
    const RRectF r = control->GetScreenRect(true, false);
    return {r.top + inset, r.left + inset, r.bottom - inset, r.right - inset};
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

// TEST_F default-constructs its fixture, so the narrow screen needs a class of its own to pass a
// different size.
class NodeStyleNarrowGlTest : public NodeStyleGlTest {
 protected:
  NodeStyleNarrowGlTest() : NodeStyleGlTest(kNarrow) {}
};

// The shared body of both tests. Each skin gets a fresh map; a fatal failure under Day returns
// from here and so skips Night too.
void NodeStyleGlTest::DockedOverTheMap() {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* a = Node(60, 150, 200, 90, kBlue);
    // Its right edge stays 80 from the sheet's: it starts at 920 on the wide sheet and at 420 on
    // the narrow one, clear of the first node, which ends at 260.
    RGUIVevoMapNode* b = Node(float(sheetWidth) - 280, 100, 200, 90, kOrange);
    Settle(5);
    // This command has to come before the taps: it is in this mode that tapping a node collects it
    // into multiSelection.
    ASSERT_TRUE(editor->OnCommand(3053, nullptr, nullptr, nullptr));
    Settle(60);
    for (RGUIVevoMapNode* node : {a, b}) {
      const RPointF at = node->GetScreenPosition();
      Tap(at.x + 20, at.y + 20);
    }
    ASSERT_EQ(editor->multiSelection.size(), 2u);
    ASSERT_TRUE(editor->OnCommand(108, nullptr, nullptr, nullptr));
    Settle(60);
    auto* panel = dynamic_cast<RGUINodeStyleSlideIn*>(editor->pNodeStyleSlideIn);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsOpen());
    // Docked at the bottom over the full width, as high as its columns ask.
    const float b35 = DpiScaleY(35), m10 = DpiScaleY(10);
    // At a scale of 1 this is 3 * 35 + 4 * 10 = 145 for the wide screen and 6 * 35 + 5 * 10 = 260
    // for the narrow one.
    const float height = screen.wide ? 3 * b35 + 4 * m10 : 6 * b35 + 5 * m10;
    const RRectF docked = panel->GetScreenRect(true, false);
    EXPECT_NEAR(docked.bottom, sheetHeight, 1);
    EXPECT_NEAR(docked.bottom - docked.top, height, 1);
    EXPECT_NEAR(docked.right - docked.left, sheetWidth, 1);
    // Both lists side by side; the boxes beside them (wide) or below them.
    const RRectF presets = panel->GetPresetPanel()->GetScreenRect(true, false);
    const RRectF shapes = panel->GetShapePanel()->GetScreenRect(true, false);
    EXPECT_NEAR(presets.top, shapes.top, 1);
    EXPECT_LT(presets.right, shapes.left);
    const RRectF box = panel->GetApplyTextBox()->GetScreenRect(true, false);
    if (screen.wide)
      EXPECT_GT(box.left, shapes.right);
    else
      EXPECT_GT(box.top, presets.bottom);

    // Child 0 of the list is not a preset, so the first preset is child 1. It has to reach both
    // nodes right away, before Done.
    TapControl(panel->GetPresetPanel()->GetChild(1));
    Settle(30);
    EXPECT_EQ(a->cBackgroundColor, kPresetBack);
    EXPECT_EQ(b->cBackgroundColor, kPresetBack);

    // Drawn while the panel is still open with the preset applied; all pixel checks below read
    // this one picture.
    const Picture p = DrawSheet({panel}, 25);
    Save(p, std::string("NodeStyle_") + screen.name + "_" + Name(skin));

    const RColorRGBA first = RGUIColorManager::GetInstance().GetColor(RSkinColors::kBackground);
    const RColorRGBA third = RGUIColorManager::GetInstance().GetColor(RSkinColors::kContent);
    // The done button in the accent colour, the shape list on the third.
    const RRectF done = Inside(panel->GetDoneButton(), 4);
    // Text and icon cover part of the button, so a third of its area in the accent colour is
    // enough.
    const int doneArea = int((done.bottom - done.top) * (done.right - done.left));
    EXPECT_GT(CountNear(p, done, kAccent, 16), doneArea / 3);
    // A strip 4 high just above the list's lower edge, stopping 24 short of the right side; a
    // single matching pixel passes.
    const RRectF shapeFloor{shapes.bottom - 6, shapes.left + 4, shapes.bottom - 2, shapes.right - 24};
    EXPECT_GT(CountNear(p, shapeFloor, third, 12), 0) << "shape list background";
    // The preset list on the first colour below its presets.
    EXPECT_LE(Distance(p.At(int((presets.left + presets.right) / 2), int(presets.bottom - 10)), first), 16);
    // Cancel and Done carry their icons beside their texts, at least 20
    // high and drawn there in the text colour.
    for (RGUIButton* button : {panel->GetCancelButton(), panel->GetDoneButton()}) {
      EXPECT_EQ(button->GetIconPosition(), 1);
      EXPECT_GE(button->GetIconHeight(), DpiScaleY(20));
      const RRectF at = button->GetScreenRect(true, false);
      RSprite& icon = button->Icon();
      // The sprite's position is relative to its button, so the button's corner is added to get
      // sheet coordinates.
      const RRectF drawn{at.top + icon.GetY(), at.left + icon.GetX(),
                         at.top + icon.GetY() + icon.GetHeight(), at.left + icon.GetX() + icon.GetWidth()};
      EXPECT_GT(CountNear(p, drawn, button->GetTextColor(), 60), 20);
    }
    // The nodes above the panel show the preset.
    const RRectF nodeA = Inside(a, 12);
    // The node ends at 240, far above the panel's top at 655 or 540, so the panel cannot cover the
    // counted area.
    const int nodeArea = int((nodeA.bottom - nodeA.top) * (nodeA.right - nodeA.left));
    EXPECT_GT(CountNear(p, nodeA, kPresetBack, 16), nodeArea / 3);

    TapControl(panel->GetDoneButton());
    Settle(30);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(editor->OnCommand(120, nullptr, nullptr, nullptr));
  }
}

TEST_F(NodeStyleGlTest, DockedOverTheMapWide) { DockedOverTheMap(); }
TEST_F(NodeStyleNarrowGlTest, DockedOverTheMapNarrow) { DockedOverTheMap(); }

}  // namespace
