// The node style panel of bulk editing with the real editor, its undo
// history and input: presets and shapes on three nodes, commit and cancel
// in every way they come, the option boxes, the colour picker's new
// preset, and a node deleted while the panel is open.
#include <string>
#include <vector>

#include "MultiSelectTestSupport.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUISlideInDock.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RGUINodeStyleSlideIn.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"

namespace {

constexpr int kPresetCount = 3;
// Each preset differs from the others in back, frame and text, so a check can tell which one was
// applied last.
const RColorRGBA kPresetBack[kPresetCount] = {{200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}};
const RColorRGBA kPresetFrame[kPresetCount] = {{90, 0, 0, 255}, {0, 90, 0, 255}, {0, 0, 90, 255}};
const RColorRGBA kPresetText[kPresetCount] = {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};

class NodeStyleTest : public MultiSelectTest {
 public:
  void SetUp() override {
    MultiSelectTest::SetUp();
    // As the application's view routes input: the top layer (the colour
    // picker has no parent), then the docked slide-ins over the whole
    // screen, then the page.
    app.onEvent = [this](const RInputEvent& event) {
      // A copy, since handling an event may change the layer. It is walked from the back, so the
      // last control in the order is asked first; controls with a parent are left to that parent.
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it)
        if (IsControlAlive(*it) && (*it)->bVisible && !(*it)->GetParent() &&
            (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      for (RGUIControl* slideIn : GetDockedSlideIns())
        if (IsControlAlive(slideIn) && slideIn->HandleInput(::GetScreenRect(), 1.0f, &event, false))
          return;
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
    panel = dynamic_cast<RGUINodeStyleSlideIn*>(editor->pNodeStyleSlideIn);
    ASSERT_NE(panel, nullptr);
    if (!editor->colorPresets[0]) editor->colorPresets[0] = std::make_unique<RXMLTag>(u"NodeColorPresets");
    editor->colorPresets[0]->ClearChildren();
    // The last flag is the shadow: only preset 1 goes without it, which lets a test see that a
    // preset carries more than colours.
    for (int i = 0; i < kPresetCount; ++i)
      editor->colorPresets[0]->AddChild(
          MakeColorPresetXml(kPresetBack[i], kPresetFrame[i], kPresetText[i], true, true, true, i != 1));
    // Three nodes of their own colours and shapes, apart from each other.
    const RColorRGBA backs[3] = {{250, 240, 230, 255}, {220, 240, 250, 255}, {240, 250, 220, 255}};
    // The nodes stand at (100, 100), (350, 160) and (600, 220). Their colours and flags differ, so
    // a restore that mixed up the nodes would show.
    for (int i = 0; i < 3; ++i) {
      RGUIVevoMapNode* node = Titled(u"Node " + std::u16string(1, u'A' + i), nullptr);
      node->SetPosition(100 + 250.0f * i, 100 + 60.0f * i);
      const RColorRGBA frame(10, 10, static_cast<uint8_t>(10 + i * 40), 255);
      RVevoMapNodeAppearance::SetNodeColors(node, backs[i], frame, {0, 0, 0, 255}, false, i != 2,
                                            i != 1, false);
      // Takes the shadow and frame flags from the node, so it has to follow SetNodeColors.
      node->BuildFrameSprites(i == 0 ? 5 : 4, 0.0f, node->bShowShadow, node->bShowFrame, false,
                              false, false);
      nodes.push_back(node);
    }
    Settle();
  }

  // Bulk editing with the three nodes collected, the panel opened from the
  // bar and docked.
  void OpenForThree() {
    Enter();
    for (RGUIVevoMapNode* node : nodes) Tap(NodeEdge(node));
    ASSERT_EQ(editor->multiSelection.size(), 3u);
    // The baseline is taken after collecting and before the panel opens, so later differences in
    // map text or history count come from the panel alone.
    atOpen = Map();
    historyAtOpen = editor->GetCount();
    PressBarButton(108);
    ASSERT_TRUE(panel->IsOpen());
    Docked();
  }
  // Frames as the application runs them: the top layer's newcomers taken
  // in and laid out as drawing lays them out, the docked slide-ins ticked,
  // and stepped on their slides as a drawn frame steps them.
  void Frames(int n) {
    // The queue goes first so that a control shown by the last event is already in the layer when
    // it is updated below. Hides the base version, which is run once in each round.
    for (int i = 0; i < n; ++i) {
      ProcessTopLayerQueue();
      MultiSelectTest::Frames(1);
      for (RGUIControl* control : GetTopLayerOrder())
        if (IsControlAlive(control) && control->bVisible && !control->GetParent()) control->Update();
      for (RGUIControl* slideIn : GetDockedSlideIns()) {
        if (!IsControlAlive(slideIn)) continue;
        slideIn->Tick();
        slideIn->UpdateAnimation();
      }
    }
  }
  // Frames until the panel stands where the dock puts it.
  void Docked() {
    // The slide takes a varying number of frames, so its position is polled. The limit turns a
    // panel that never arrives into a failure instead of an endless loop.
    for (int i = 0; i < 3750 && (panel->iRelativeY != panel->GetTargetY()); ++i) Frames(1);
    ASSERT_EQ(panel->iRelativeY, panel->GetTargetY());
    Frames(2);
  }
  // The null check matters for ShapeButton, which returns null when no button carries the wanted
  // shape.
  void TapControl(RGUIControl* control) {
    ASSERT_TRUE(control != nullptr);
    Tap(Centre(control));
    Frames(1);
  }
  // Child 0 opens the colour picker, so preset 0 is child 1, preset 1 is child 2 and so on.
  void TapPreset(int index) { TapControl(panel->GetPresetPanel()->GetChild(1 + index)); }
  // Finds the button by its command id, kFirstShapeId plus the shape, not by its place in the
  // list; children that are no buttons are skipped.
  RGUIControl* ShapeButton(int shape) {
    for (int i = 0; i < panel->GetShapePanel()->GetChildCount(); ++i) {
      auto* button = dynamic_cast<RGUIButton*>(panel->GetShapePanel()->GetChild(i));
      if (button && button->iCommandId == RGUINodeStyleSlideIn::kFirstShapeId + shape) return button;
    }
    return nullptr;
  }
  static std::u16string Title(RGUIVevoMapNode* node) {
    RGUIControl* title = node->GetNodeTitleControl();
    return title ? title->GetText() : u"";
  }
  static RColorRGBA TitleColor(RGUIVevoMapNode* node) {
    RGUIControl* title = node->GetNodeTitleControl();
    return title ? title->GetTextColor() : RColorRGBA{};
  }
  // The newest entry of the history.
  const RUndoRedoEntry* Last() { return editor->GetEntry(editor->GetCount() - 1); }
  // Data that is null or no RXMLTag counts as 0, because the loop then never starts; an entry
  // without the attribute counts as unmarked.
  static int CountMarked(const RUndoRedoData* data, const char16_t* mark) {
    auto* list = dynamic_cast<const RXMLTag*>(data);
    int n = 0;
    for (uint32_t i = 0; list && i < list->GetChildCount(); ++i)
      if (list->GetChildAt(i)->GetAttributeBool(mark, false)) ++n;
    return n;
  }

  RGUINodeStyleSlideIn* panel = nullptr;
  std::vector<RGUIVevoMapNode*> nodes;
  std::string atOpen;
  int historyAtOpen = 0;
};

// Follows one edit through the whole chain: live changes on the nodes, a single history entry on
// Done, then undo and redo compared as map text.
TEST_F(NodeStyleTest, TwoPresetsAndAShapeAreOneStepUndoneAndRedoneAtOnce) {
  OpenForThree();
  TapPreset(0);
  for (RGUIVevoMapNode* node : nodes) EXPECT_EQ(node->cBackgroundColor, kPresetBack[0]);
  TapPreset(1);
  TapControl(ShapeButton(13));
  // The second preset has replaced the first completely, and the shape came on top without
  // touching the colours. The shadow is off because preset 1 is the one without it.
  for (RGUIVevoMapNode* node : nodes) {
    EXPECT_EQ(node->cBackgroundColor, kPresetBack[1]);
    EXPECT_EQ(node->cFrameColor, kPresetFrame[1]);
    EXPECT_EQ(TitleColor(node), kPresetText[1]);
    EXPECT_FALSE(node->bShowShadow);
    EXPECT_TRUE(node->bShowFrame);
    EXPECT_EQ(node->nsNodeShape, 13);
  }
  EXPECT_EQ(editor->GetCount(), historyAtOpen);  // nothing recorded while open
  TapControl(panel->GetDoneButton());
  EXPECT_FALSE(panel->IsOpen());
  // Three choices were made, yet the count grows by one.
  ASSERT_EQ(editor->GetCount(), historyAtOpen + 1);
  const RUndoRedoEntry* entry = Last();
  EXPECT_EQ(entry->changeCode, 7056);
  EXPECT_EQ(entry->object, static_cast<RUndoRedoObject*>(editor));
  // Undo and redo data have the same form: one colour and one shape entry for each of the three
  // nodes, 6 in all. The replaced first preset leaves no entry of its own.
  for (const RUndoRedoData* data : {entry->undoData, entry->redoData}) {
    auto* list = dynamic_cast<const RXMLTag*>(data);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetChildCount(), 6u);
    EXPECT_EQ(CountMarked(data, u"ApplyingNodeColor"), 3);
    EXPECT_EQ(CountMarked(data, u"ApplyingNodeShape"), 3);
    for (uint32_t i = 0; i < list->GetChildCount(); ++i) {
      // A missing index reads as -1 and so fails the range check instead of passing as child 0.
      const int index = list->GetChildAt(i)->GetAttributeInt(u"ControlIndex", -1);
      EXPECT_TRUE(index >= 0 && index < canvas->GetChildCount());
    }
  }
  // The editor heard the done command: the bar is back and counts it.
  EXPECT_TRUE(editor->pMultiSelectToolBar->bEnabled);
  EXPECT_EQ(editor->iMultiSelectChanges, 1);
  Settle();
  const std::string afterDone = Map();
  EXPECT_NE(afterDone, atOpen);

  ASSERT_TRUE(editor->Undo());
  Settle();
  // Undo steps the current index back to where it was at opening, and Redo moves it forward again
  // onto the same entry.
  EXPECT_EQ(editor->GetCurrentIndex(), historyAtOpen);
  EXPECT_EQ(Map(), atOpen);
  ASSERT_TRUE(editor->Redo());
  Settle();
  EXPECT_EQ(editor->GetCurrentIndex(), historyAtOpen + 1);
  EXPECT_EQ(Map(), afterDone);
}

// Each way an edit ends: whether it is recorded, what the editor hears,
// and whether the map keeps the change.
enum class End { kDone, kEscape, kOtherSlideIn, kCancel, kDoneWithoutChoice };
struct EndCase {
  const char* name;
  End end;
  bool records;
  int changes;     // the mode's count of applied edits after the end
  bool mapAsOpen;  // the map as it was at opening
};
// The last row is the odd one: Done without a choice records nothing and leaves the map alone, yet
// the mode's count still rises to 1, because it follows the done command and not the history.
// Cancel leaves both at 0.
const EndCase kEndCases[] = {
    {"Done", End::kDone, true, 1, false},
    {"Escape", End::kEscape, true, 1, false},
    {"OtherSlideIn", End::kOtherSlideIn, true, 1, false},
    {"Cancel", End::kCancel, false, 0, true},
    {"DoneWithoutChoice", End::kDoneWithoutChoice, false, 1, true},
};

class NodeStyleEndTest : public NodeStyleTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(NodeStyleEndTest, EveryEndCommitsExceptCancel) {
  const EndCase& c = GetParam();
  OpenForThree();
  // Preset 2 is replaced by preset 0 before the end, so the recording cases again have several
  // choices to fold into one entry.
  if (c.end != End::kDoneWithoutChoice) {
    TapPreset(2);
    TapPreset(0);
    TapControl(ShapeButton(14));
  }
  RGUIControl* other = nullptr;
  switch (c.end) {
    case End::kDone:
    case End::kDoneWithoutChoice:
      TapControl(panel->GetDoneButton());
      break;
    case End::kCancel:
      TapControl(panel->GetCancelButton());
      break;
    case End::kEscape:
      Escape();
      Frames(1);
      break;
    case End::kOtherSlideIn:
      // Sliding in another panel from the bottom has to end the edit by itself, with no tap on the
      // node style panel.
      other = new RGUIPanel(true);
      root->AddChild(other);
      other->ShowSlideInFromBottom(100, false, false);
      Frames(1);
      break;
  }
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(editor->GetCount(), historyAtOpen + (c.records ? 1 : 0));
  if (c.records) {
    EXPECT_EQ(Last()->changeCode, 7056);
  }
  EXPECT_EQ(editor->iMultiSelectChanges, c.changes);
  EXPECT_TRUE(editor->pMultiSelectToolBar->bEnabled);
  Settle();
  // Compared as truth values, so the recording cases must differ from the opening map just as
  // surely as the others must equal it.
  EXPECT_EQ(Map() == atOpen, c.mapAsOpen);
  if (other) {
    // The dock's list is reached through a free function and not through the fixture, so the extra
    // panel is taken out again before the test ends.
    other->HideSlideIn();
    UndockSlideIn(other);
  }
}

// The names become part of the test names, so they have to be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ends, NodeStyleEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls OpenForNodes directly, without entering bulk editing. One request is reused and only its
// selection changes: null, empty, a set without a node, then three nodes.
TEST_F(NodeStyleTest, OpeningIsRefusedWithoutNodesAndWhileOpen) {
  std::set<RGUIControl*> empty;
  std::set<RGUIControl*> lineOnly;
  RGUIStyleSlideIn::SelectionRequest request;
  request.doneId = 109;
  request.cancelId = 110;
  request.receiver = editor;
  request.changeCode = 7056;
  request.selection = nullptr;
  EXPECT_FALSE(panel->OpenForNodes(request));
  request.selection = &empty;
  EXPECT_FALSE(panel->OpenForNodes(request));
  lineOnly.insert(canvas);  // a live control, not a node
  request.selection = &lineOnly;
  EXPECT_FALSE(panel->OpenForNodes(request));
  EXPECT_FALSE(panel->IsOpen());

  std::set<RGUIControl*> three(nodes.begin(), nodes.end());
  request.selection = &three;
  EXPECT_TRUE(panel->OpenForNodes(request));
  // The same valid request is refused the second time only because the panel is already open, and
  // the refusal must not close it.
  EXPECT_FALSE(panel->OpenForNodes(request));
  EXPECT_TRUE(panel->IsOpen());
  panel->EndEditing(true);
  EXPECT_FALSE(panel->IsOpen());
}

TEST_F(NodeStyleTest, KeepAspectReappliesThePresentShapesAtOnce) {
  OpenForThree();
  TapControl(ShapeButton(8));
  // Without the box the shape gets a ratio of 0; checking it below has to turn this into 1 on the
  // nodes with no second tap on a shape.
  for (RGUIVevoMapNode* node : nodes) EXPECT_EQ(node->fNodeShapeAspectRatio, 0.0f);
  TapControl(panel->GetKeepAspectBox());
  ASSERT_TRUE(panel->GetKeepAspectBox()->IsChecked());
  for (RGUIVevoMapNode* node : nodes) {
    EXPECT_EQ(node->nsNodeShape, 8);
    EXPECT_EQ(node->fNodeShapeAspectRatio, 1.0f);
  }
  // The shape and the ratio were both applied live, so Cancel has to take back both for the map
  // text to match.
  TapControl(panel->GetCancelButton());
  Settle();
  EXPECT_EQ(Map(), atOpen);
}

TEST_F(NodeStyleTest, ApplyTextColorDecidesTheTitleColourAndThePresetsShowIt) {
  OpenForThree();
  RGUIPanel* presets = panel->GetPresetPanel();
  ASSERT_EQ(presets->GetChildCount(), 1 + kPresetCount);
  ASSERT_TRUE(panel->GetApplyTextBox()->IsChecked());
  // Kept from before any preset, as both the unchecked box and Cancel are measured against the
  // titles' own colours.
  const RColorRGBA titles[3] = {TitleColor(nodes[0]), TitleColor(nodes[1]), TitleColor(nodes[2])};
  // The box starts checked, so the first tap clears it. Three taps leave it unchecked, which the
  // next step relies on.
  for (const bool checked : {false, true, false}) {
    SCOPED_TRACE(checked);
    TapControl(panel->GetApplyTextBox());
    ASSERT_EQ(panel->GetApplyTextBox()->IsChecked(), checked);
    // Starts at 1 because child 0 is no preset and the cast below is unchecked.
    for (int i = 1; i < presets->GetChildCount(); ++i)
      EXPECT_EQ(static_cast<RGUIColorPreset*>(presets->GetChild(i))->bShowText, checked);
  }
  // With the box off, the preset still changes the background but has to leave each title as it
  // was.
  TapPreset(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(nodes[i]->cBackgroundColor, kPresetBack[2]);
    EXPECT_EQ(TitleColor(nodes[i]), titles[i]);
  }
  // The fourth tap checks the box again, so the next preset brings its text colour along.
  TapControl(panel->GetApplyTextBox());
  TapPreset(0);
  for (RGUIVevoMapNode* node : nodes) EXPECT_EQ(TitleColor(node), kPresetText[0]);
  TapControl(panel->GetCancelButton());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TitleColor(nodes[i]), titles[i]);
}

TEST_F(NodeStyleTest, AColourPickedInThePickerBecomesTheFirstPresetAndReachesTheNodes) {
  OpenForThree();
  TapControl(panel->GetPresetPanel()->GetChild(0));
  RGUIColorPicker* picker = nullptr;
  // The type passed to IsControlAlive is what makes the static_cast valid; the top layer may hold
  // other controls too.
  for (RGUIControl* c : GetTopLayerOrder())
    if (IsControlAlive(c, RGUIColorPicker::kType)) picker = static_cast<RGUIColorPicker*>(c);
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsOpen());
  EXPECT_EQ(picker->GetTargetCount(), 4);
  const RColorRGBA back{12, 34, 56, 255};
  const RColorRGBA frame{78, 90, 12, 255};
  picker->SetFillTargetColor(back);
  picker->SetFrameTargetColor(frame);
  // The OK button may take some frames to show. After 60 the loop gives up, and the checks that
  // follow then decide.
  for (int i = 0; i < 60 && !picker->GetOkButton()->IsShown(); ++i) Frames(1);
  TapControl(picker->GetOkButton());
  Frames(2);
  RGUIPanel* presets = panel->GetPresetPanel();
  // The child that opens the picker, the three old presets and the new one make 5; the new one
  // stands at child 1, before the old ones.
  ASSERT_EQ(presets->GetChildCount(), 2 + kPresetCount);
  auto* first = static_cast<RGUIColorPreset*>(presets->GetChild(1));
  EXPECT_EQ(first->GetBackColor(), back);
  EXPECT_EQ(first->GetFrameColor(), frame);
  for (RGUIVevoMapNode* node : nodes) {
    EXPECT_EQ(node->cBackgroundColor, back);
    EXPECT_EQ(node->cFrameColor, frame);
  }
  TapControl(panel->GetDoneButton());
  // The picked colour is part of the running edit, so it too ends up in a single history entry.
  EXPECT_EQ(editor->GetCount(), historyAtOpen + 1);
}

// The snapshots go back onto the nodes they were taken of, though the
// deletion moved the others' places on the canvas.
TEST_F(NodeStyleTest, CancelAfterANodeWasDeletedRestoresTheOthersOntoThemselves) {
  // Plain copies of the values, so they stay comparable while the nodes themselves change.
  struct Before {
    RColorRGBA back, frame;
    int shape;
    bool shadow, frameShown;
  };
  OpenForThree();
  std::vector<Before> before;
  for (RGUIVevoMapNode* node : nodes)
    before.push_back({node->cBackgroundColor, node->cFrameColor, node->nsNodeShape,
                      node->bShowShadow, node->bShowFrame});
  TapPreset(0);
  TapControl(ShapeButton(15));
  // The first node goes: every later control moves down a place.
  RGUIVevoMapNode* gone = nodes[0];
  // Guards the premise of the test: only if the deleted node lies before the others does its
  // removal shift their indices, which would mislead a restore that went by index.
  const int goneIndex = canvas->GetChildIndex(gone);
  ASSERT_LT(goneIndex, canvas->GetChildIndex(nodes[1]));
  // Taken out of the selection before the deletion, so the set keeps no pointer to a deleted node.
  editor->multiSelection.erase(gone);
  editor->DeleteNode(gone);
  Frames(2);
  TapControl(panel->GetCancelButton());
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(editor->iMultiSelectChanges, 0);
  // Starts at 1 because nodes[0] was deleted and must not be read any more.
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nodes[i]->cBackgroundColor, before[i].back);
    EXPECT_EQ(nodes[i]->cFrameColor, before[i].frame);
    EXPECT_EQ(nodes[i]->nsNodeShape, before[i].shape);
    EXPECT_EQ(nodes[i]->bShowShadow, before[i].shadow);
    EXPECT_EQ(nodes[i]->bShowFrame, before[i].frameShown);
  }
}

}  // namespace
