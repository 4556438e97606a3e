// The editor's colour pickers and a line label on screen, Day and Night:
// the node colour popup at the node tool bar, the grouping picker (popup
// and full, with its two previews), and a line label being typed into.
// Probed by pixels; the sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RTextFormatBars.h"
#include "render/RAnimation.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RStylesSetup.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapColorPickers.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kOrange(245, 160, 60, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);
const RColorRGBA kGroupFill(120, 200, 120, 255);

// The frame's top-layer pass as the application runs it: an edited text
// is drawn there only, in its parent's place.
class TopLayerPass : public TestControl {
 public:
  // Both parameters are ignored: each control gets its parent's target screen rectangle and scale
  // instead. The top-layer flag is raised before the loop and lowered after it, so whatever is
  // drawn next is not taken for part of this pass.
  void Draw(RRectF&, float) override {
    SetDrawingTopLayer(true);
    for (RGUIControl* control : GetTopLayerOrder()) {
      RGUIControl* parent = control->GetParent();
      // A control without a living parent has no rectangle to be drawn in, so it is skipped before
      // parent is dereferenced.
      if (!IsControlAlive(control) || !parent || !IsControlLive(parent)) continue;
      RRectF rect = parent->GetTargetScreenRect(true, false);
      control->Draw(rect, parent->fScreenScale);
    }
    SetDrawingTopLayer(false);
  }
};

// Each test runs its body once per skin. NewMap builds a new root, editor and canvas, Node adds
// shaped nodes, BuildFor opens the tool bar the pickers anchor to, and Draw renders the sheet that
// the pixel probes read. The editor and canvas pointers are replaced by each NewMap, so a node,
// picker or label from one skin must not be used in the next.
class ColorPickersGlTest : public SheetHarness {
 protected:
  // These are set in the constructor because googletest runs it before SetUp, where the harness
  // base does its own setup.
  ColorPickersGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/ColorPicker",
                                            u"GUI/Panels/Default", u"GUI/Edits/Default"}));
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallStyles();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  // The base class tears down first and the installed editor hooks are reset after it, so the next
  // test starts without them. The tool bar text setting is written back to true whatever the test
  // did.
  void TearDown() override {
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
    SheetHarness::TearDown();
    RTextFormatBars::ResetColorPickerUi();
    RTextFormatUi::Reset();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  // The canvas lies at 0,0 with no margins and no zoom, so node coordinates can be used directly
  // as sheet pixels. A node at 430,200 of 260 x 110, for example, has its centre at pixel 560,255,
  // which is where the popup test probes it.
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
    // The canvas background is hidden above, so this white is what shows around the nodes and what
    // the label test counts as empty.
    background->cFillColor = kWhite;
    editor->EnterEditMode();
    editor->ApplySkin();
    // Recent node colours for the popup.
    const RColorRGBA fills[] = {{250, 220, 120, 255}, {140, 210, 160, 255},
                                {150, 190, 240, 255}, {240, 160, 170, 255}};
    // The fills go into preset list 0, which the node and grouping pickers open. The popup test
    // later looks for the first of them, 250,220,120, inside the popup.
    for (const RColorRGBA& f : fills)
      editor->colorPresets[0]->AddChild(MakeColorPresetXmlAll(f, kFrame, kFrame));
  }
  RGUIVevoMapNode* Node(RGUIVevoMapNode* parent, float x, float y, float w, float h,
                        const RColorRGBA& fill) {
    // The pointer handed back by the editor replaces the allocated one and is the one shaped and
    // returned. Without a parent the node becomes a top-level one.
    auto* node = new RGUIVevoMapNode(true);
    node = parent ? editor->AddNode(parent, node, true, false, -1)
                  : editor->AddTopLevelNode(node, false);
    GiveShape(node, x, y, w, h, fill, kFrame);
    // The layout is brought up to date before returning, so the caller can build on the new node's
    // geometry at once.
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  // The node selected with its tool bar open, placed as the relayout does.
  void BuildFor(RGUIVevoMapNode* node) {
    // The editor's selection pointer and the node's own selected and highlighted states are
    // separate, so all three are set before the bar is built.
    editor->pSelectedNode = node;
    node->Select(true, false);
    node->SetHighlighted(true);
    RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
    // The bar runs for 90 frames before it is placed, and two more follow the placement, so Anchor
    // reads the bar where it finally stands.
    Frames(90);
    RVevoMapToolBarPlacement::PlaceNodeToolBar(editor, false);
    Frames(2);
  }
  // Settle advances the harness by one frame; the canvas and the two corner bars are ticked by
  // hand in the same step.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Settle(1);
      canvas->Tick();
      for (RGUIControl* c : ScreenControls()) c->Tick();
    }
  }
  std::vector<RGUIControl*> ScreenControls() const {
    return {editor->pCornerBar1, editor->pCornerBar2};
  }
  Picture Draw() { return DrawSheetSettled(ScreenControls()); }
  // Turning the fade off lets the picker's pixels be compared at full strength. The check is not
  // fatal and a null picker is returned as it is, so callers assert on the result before using it.
  RGUIColorPicker* Picker() {
    RGUIColorPicker* picker = editor->pColorPicker;
    EXPECT_TRUE(picker && IsControlAlive(picker, RGUIColorPicker::kType));
    if (picker) picker->SetFade(false);
    return picker;
  }
  // The anchor the pickers open at: the node tool bar's arm, three bars
  // tall and 265 wide.
  RRectF Anchor() {
    const RRectF r =
        editor->pCornerBar2->GetHorizontalBar()->GetTargetScreenRect(true, false);
    // RRectF is filled in the order top, left, bottom, right. A bar from 500 to 550 gives a bottom
    // of 550 + 2 * 50 = 650, which is three bar heights from the top.
    return {r.top, r.left, r.bottom + 2 * (r.bottom - r.top), r.left + DpiScaleY(265)};
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(ColorPickersGlTest, TheNodeColourPopupOpensAtTheNodeToolBar) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* top = Node(nullptr, 430, 200, 260, 110, kBlue);
    BuildFor(top);
    // The expected rectangle is taken from the bar before the picker opens, so it does not depend
    // on anything the picker does.
    const RRectF anchor = Anchor();
    RVevoMapColorPickers::ShowNodeColorPicker(editor, top);
    RGUIColorPicker* picker = Picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->IsPresetMode());
    Frames(3);
    const Picture p = Draw();
    Save(p, "ColorPickers_NodePopup_" + Name(skin));
    // The popup covers the anchor: the bar's place and two bar heights
    // below it, 265 wide.
    const RRectF r = picker->GetScreenRect(true, false);
    EXPECT_NEAR(r.left, anchor.left, 1);
    EXPECT_NEAR(r.top, anchor.top, 1);
    // The width is compared with a plain 265 while Anchor scales it with DpiScaleY, so the check
    // holds as long as the sheet's DPI leaves lengths unscaled.
    EXPECT_NEAR(r.right - r.left, 265, 1);
    EXPECT_NEAR(r.bottom - r.top, anchor.bottom - anchor.top, 1);
    // Its presets show: the first swatch's fill is inside it.
    EXPECT_GT(CountNear(p, r, RColorRGBA(250, 220, 120, 255), 12), 100);
    // The node itself stays visible above it.
    EXPECT_LE(Distance(p.At(560, 255), kBlue), 12);
    // The picker is closed before the next skin's NewMap replaces the root and the editor.
    picker->Close();
  }
}

TEST_F(ColorPickersGlTest, TheGroupingPickerShowsItsTwoPreviews) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* top = Node(nullptr, 430, 200, 260, 110, kBlue);
    Node(top, 850, 150, 160, 70, kOrange);
    Node(top, 850, 350, 160, 70, kOrange);
    // A grouping fill has to be present before the picker opens, because with a transparent one
    // the fill preview is not filled. The preview still starts with the node's own blue and not
    // with this green.
    top->cGroupFill = kGroupFill;
    top->cGroupFrame = kFrame;
    BuildFor(top);
    RVevoMapColorPickers::ShowGroupingColorPicker(editor, top);
    RGUIColorPicker* picker = Picker();
    ASSERT_NE(picker, nullptr);
    Frames(3);
    const Picture popup = Draw();
    Save(popup, "ColorPickers_GroupingPopup_" + Name(skin));
    EXPECT_NEAR(picker->GetScreenRect(true, false).left, Anchor().left, 1);

    // More colours: the whole picker with the grouping's fill and frame.
    picker->OnCommand(RGUIColorPicker::kMoreColorsId, picker->GetMoreColorsButton(), nullptr,
                      nullptr);
    Frames(3);
    const Picture full = Draw();
    Save(full, "ColorPickers_GroupingFull_" + Name(skin));
    ASSERT_FALSE(picker->IsPresetMode());
    const RRectF r = picker->GetScreenRect(true, false);
    // The fill preview, right of the target buttons, shows the node's
    // blue background (the grouping fill being set), not the canvas.
    const RRectF preview{r.top + 50, r.left + 250, r.top + 140, r.left + 420};
    // The probed area is 170 x 90, or 15300 pixels, so the threshold of 5000 asks for about a
    // third of it to be blue.
    int blue = 0;
    for (int y = int(preview.top); y < int(preview.bottom); ++y) {
      for (int x = int(preview.left); x < int(preview.right); ++x) {
        const uint8_t* q = full.At(x, y);
        // Blue has to lead red by more than 40 and green by more than 20. The node's 70,120,210
        // passes, as 210 > 110 and 210 > 140; white fails, as 255 is not above 295. The comparison
        // adds 0 or 1 per pixel.
        blue += q[2] > q[0] + 40 && q[2] > q[1] + 20;
      }
    }
    EXPECT_GT(blue, 5000);
    picker->Close();
  }
}

TEST_F(ColorPickersGlTest, ALineLabelBeingTyped) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* top = Node(nullptr, 100, 300, 220, 90, kBlue);
    Node(top, 800, 300, 220, 90, kOrange);
    // Adding a sub-node gave the top node its first connection, and the label under test belongs
    // to that connection.
    RGUIVevoMapConnection* line = top->GetConnectionByIndex(0);
    // The connection covers the whole sheet from 0,0, so its path points and the label's position
    // can be given in sheet coordinates.
    line->SetPosition(0, 0);
    line->SetSize(float(sheetWidth), float(sheetHeight));
    line->cColor = kFrame;
    // The path runs from the right edge of the first node, 100 + 220 = 320, to the left edge of
    // the second at 800, at half height: 300 + 45 = 345.
    GivePath(line, 1, 0, 3, {{320, 345}, {800, 345}}, {{320, 345}, {800, 345}});
    RGUIEditTextMultiline* label = line->GetLabel();
    label->SetPosition(480, 370);
    // The label and its content fade separately, so both fades are switched off.
    label->SetFade(false);
    label->GetContent()->SetFade(false);
    label->SetActivated(true, nullptr, true, false);
    Frames(2);
    // Input goes straight to this skin's label. The handler captures the label pointer, so it is
    // set anew for each map. The rectangle is the 1200 x 800 sheet in top, left, bottom, right
    // order.
    app.onEvent = [label](const RInputEvent& event) {
      RRectF r{0, 0, 800, 1200};
      label->HandleInput(r, 1.0f, &event, true);
    };
    // Each character is one event, pushed into the queue, dispatched through the handler above and
    // followed by a frame. The character travels both as the parameter and as a one-character
    // string.
    for (char16_t c : std::u16string(u"depends on")) {
      RInputEvent e;
      e.uMessage = 258;
      e.uParam = c;
      e.sText = std::u16string(1, c);
      e.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(e));
      RInput::DispatchPending(&app);
      Frames(1);
    }
    EXPECT_EQ(std::u16string(label->GetText()), u"depends on");
    EXPECT_TRUE(editor->IsModified());
    label->Update();
    // Draw passes only the corner bars, so this test draws the sheet itself with the top-layer
    // pass added last; the text being edited shows through that pass.
    auto* topLayer = new TopLayerPass();
    const Picture p = DrawSheet({editor->pCornerBar1, editor->pCornerBar2, topLayer}, 4);
    topLayer->DeleteLater();
    Save(p, "ColorPickers_LineLabelTyping_" + Name(skin));
    // The label grew with its text and shows it over the sheet.
    const RRectF r = label->GetScreenRect(true, false);
    EXPECT_GT(r.right - r.left, 60);
    const int area = int((r.bottom - r.top) * (r.right - r.left));
    // More than 50 pixels of the label must differ from white. For a label of 100 x 20 that means
    // fewer than 1950 of its 2000 pixels may be near white.
    EXPECT_LT(CountNear(p, r, kWhite, 6), area - 50);
    // Editing ends before the next skin builds a new map, so this label is no longer the active
    // edit by then.
    label->SetActivated(false, nullptr, true, true);
    Frames(2);
  }
}

}  // namespace
