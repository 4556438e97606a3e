// The colour schema slide-in over a real interactive map editor: palettes
// chosen in the strip preview on the node's branch, OK records one undo
// step, Cancel and the other ways an edit ends, text colours, and a node
// that goes away while the panel is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorPicker.h"
#include "text/RGUIEditTextSingleline.h"
#include "styles/RGUIColorSchemaSlideIn.h"
#include "styles/RStylesSetup.h"
#include "styles/RThemeTables.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RUndoRedoEntry.h"
#include "CommandTestSupport.h"

namespace {

namespace fs = std::filesystem;

// This bit in a control's user changes marks its text colour as set by the user. The text colour
// tests set it by hand and check that snapshots carry it.
constexpr uint64_t kTextColourChange = 0x100;

// SetUp and TearDown delete this whole folder, so it must stay inside the application data folder
// of the test run.
std::string SchemaFolder() {
  return RStringUtils::ToUTF8(RFile::GetAppDataFolder()) + "/Schema";
}

// The user's palette list with the named palettes of three groups each.
void WriteUserPalettes(const std::vector<std::string>& names) {
  std::string xml = "<Schema>";
  for (const std::string& name : names) {
    xml += "<Palette name=\"" + name + "\">";
    for (int g = 1; g <= 3; ++g) {
      // The groups differ in their first colour component: 40, 80 and 120 for groups 1 to 3.
      const std::string v = std::to_string(40 * g);
      xml += "<ColorGroup cColorBackground=\"" + v + ",200,90,254\" cColorFrame=\"" + v +
             ",20,20,254\" cColorTitle=\"0,0,0,254\" cColorText=\"0,0,0,254\"/>";
    }
    xml += "</Palette>";
  }
  xml += "</Schema>";
  // The folder was removed in SetUp, so it has to be made before the file can be written.
  fs::create_directories(SchemaFolder());
  ASSERT_TRUE(TestEnv::WriteBytes(SchemaFolder() + "/UserColorSchemaList.xml", xml));
  // Lists already read would hide the new file, so they are forgotten and the next use reads the
  // palettes just written.
  ForgetColorSchemaLists();
}

// What a schema choice changes, over a set of nodes.
struct Look {
  // The vectors follow the order of the nodes asked for, so two looks can be compared only when
  // taken over the same nodes. The lines vector can be shorter than the others, since a node
  // without a parent connection adds none.
  std::vector<RColorRGBA> fills, frames, lines;
  std::vector<std::u16string> palettes;
  bool operator==(const Look&) const = default;
};

// The tests drive the panel as a user does: OpenFor sends the menu command, TapPalette and Tap
// send presses through the input queue, and the handler in SetUp routes them to the panel or the
// map. Branch takes the colours of the main tree before and after, and Entries counts the undo
// steps left behind.
class ColorSchemaSlideInTest : public EditorCommandTest {
 protected:
  void SetUp() override {
    EditorCommandTest::SetUp();
    InstallStyles();
    ForgetColorSchemaLists();
    std::error_code ignored;
    // The error code overload keeps a folder that cannot be removed from throwing out of SetUp.
    // The folder goes before the list is installed, so no user palettes from another run are
    // found.
    fs::remove_all(SchemaFolder(), ignored);
    ASSERT_TRUE(InstallColorSchemaList());
    editor->mapTheme = 0;
    editor->themeStyle = FindThemeStyle(0);
    panel = dynamic_cast<RGUIColorSchemaSlideIn*>(editor->pColorSchemaSlideIn);
    ASSERT_NE(panel, nullptr);
    // As the application's view delivers a record: the top layer, the
    // docked slide-ins, then the screen's controls.
    app.onEvent = [this](const RInputEvent& event) {
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      // The order is walked from its end, so the control on top is offered the event first. The
      // first one that handles it ends the delivery, which keeps a tap on a popup from also
      // reaching the panel or the map below.
      for (auto it = layer.rbegin(); it != layer.rend(); ++it)
        if (IsControlAlive(*it) && (*it)->bVisible &&
            (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      for (RGUIControl* slideIn : GetDockedSlideIns())
        if (IsControlAlive(slideIn) && slideIn->HandleInput(::GetScreenRect(), 1.0f, &event, false))
          return;
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
    // A root with two sub-nodes, one of them with a sub-node of its own.
    top = Node(100, 100, 160, 60);
    // The parent is the last argument: a and b hang under top, c hangs under b, and other is a
    // tree of its own that should not change along with top's branch.
    a = Node(400, 60, 120, 50, top);
    b = Node(400, 200, 120, 50, top);
    c = Node(650, 200, 120, 50, b);
    other = Node(100, 400, 160, 60);
    // Each node gets a title because the text colour tests read and set the colour of the title
    // control.
    for (RGUIVevoMapNode* n : {top, a, b, c, other}) n->SetTitleText(u"Title", nullptr);
    editor->Enable();
  }
  // The palette files are removed and the loaded lists forgotten, so user palettes written by one
  // test do not appear in the next.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(SchemaFolder(), ignored);
    ForgetColorSchemaLists();
    EditorCommandTest::TearDown();
  }

  // Through the schema menu's command, for the selected node.
  void OpenFor(RGUIVevoMapNode* node) {
    // The command acts on the selected node, so the selection has to come first.
    Select(node);
    Send(6019);
    ASSERT_TRUE(panel->IsOpen());
    // The panel slides in; taps aim at where it comes to rest.
    Frames(60);
  }
  // A press and release at the control's centre, through the input ring.
  void Tap(RGUIControl* control) {
    // The frames before the measurement let pending layout and movement finish, so the centre is
    // taken from the control's present place. A frame between press and release lets the press be
    // handled on its own first.
    Frames(2);
    const RRectF r = control->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    Press(x, y);
    Frames(1);
    Release(x, y);
    Frames(3);
  }
  // The strip's card of a palette command (1000 + i built-in, 2000 + i
  // user), tapped.
  void TapPalette(int command) {
    // The card is found by its command id, as its index depends on the add button and on how many
    // user palettes there are. Children that are not content buttons are passed over.
    RGUIPanel* strip = panel->GetPaletteStrip();
    for (int i = 0; i < strip->GetChildCount(); ++i) {
      auto* card = dynamic_cast<RGUIContentButton*>(strip->GetChild(i));
      if (!card || card->iCommandId != command) continue;
      // A tap lands at a screen position, so a card scrolled out of view would send it to
      // something else.
      ASSERT_TRUE(strip->IsChildInView(card));
      Tap(card);
      return;
    }
    FAIL() << "no card " << command;
  }
  Look LookOf(const std::vector<RGUIVevoMapNode*>& nodes) const {
    Look look;
    for (RGUIVevoMapNode* n : nodes) {
      look.fills.push_back(n->cBackgroundColor);
      look.frames.push_back(n->cFrameColor);
      look.palettes.push_back(n->colorSchema->paletteName);
      // A root node has no parent connection and adds no line colour, so Branch yields three lines
      // for its four nodes.
      if (RGUIVevoMapConnection* line = n->GetParentConnection()) look.lines.push_back(line->cColor);
    }
    return look;
  }
  Look Branch() const { return LookOf({top, a, b, c}); }
  // Only entries with the given change code are counted, so steps of other kinds, such as a
  // deletion, do not disturb the result.
  int Entries(int code) const {
    int n = 0;
    for (int i = 0; i < editor->GetCount(); ++i) {
      if (editor->GetEntry(i)->changeCode == code) ++n;
    }
    return n;
  }
  static RGUIControl* Title(RGUIVevoMapNode* n) { return n->GetNodeTitleControl(); }

  RGUIColorSchemaSlideIn* panel = nullptr;
  RGUIVevoMapNode* top = nullptr;
  RGUIVevoMapNode* a = nullptr;
  RGUIVevoMapNode* b = nullptr;
  RGUIVevoMapNode* c = nullptr;
  RGUIVevoMapNode* other = nullptr;
};

// Each case first records what the second palette looks like on its own and cancels. It then opens
// again, taps both palettes and expects that same look, so nothing of the first preview may
// remain.
TEST_F(ColorSchemaSlideInTest, TwoPalettesInARowPreviewOnlyTheSecond) {
  struct Case {
    int first, second;
  };
  // The last case taps the same palette twice, which must give the same look as tapping it once.
  for (const Case& k : {Case{1, 2}, Case{3, 0}, Case{2, 2}}) {
    SCOPED_TRACE(testing::Message() << k.first << " then " << k.second);
    const Look opening = Branch();
    OpenFor(top);
    TapPalette(1000 + k.second);
    const Look alone = Branch();
    // If the palette changed nothing, the comparisons that follow would pass without proving
    // anything.
    EXPECT_NE(alone, opening);
    Tap(panel->GetCancelButton());
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(Branch(), opening);

    OpenFor(top);
    TapPalette(1000 + k.first);
    TapPalette(1000 + k.second);
    EXPECT_EQ(Branch(), alone);
    EXPECT_EQ(top->colorSchema->paletteName, panel->GetBuiltInNames()[k.second]);
    Tap(panel->GetCancelButton());
    EXPECT_EQ(Branch(), opening);
  }
  // All the edits were cancelled, so six openings leave no undo step at all.
  EXPECT_EQ(editor->GetCount(), 0);
}

TEST_F(ColorSchemaSlideInTest, OkRecordsOneStepThatUndoAndRedoTakeWhole) {
  const Look opening = Branch();
  const Look untouched = LookOf({other});
  // Building the nodes may have marked the map as changed. Both marks are cleared here so that
  // finding them set later can be put down to the OK button.
  editor->SetModified(false);
  editor->ClearAutoSavePending();
  OpenFor(top);
  // The confirm button reads "Done" once the strip was built at the first
  // opening.
  EXPECT_EQ(std::u16string(panel->GetConfirmButton()->GetText()), u"Done");
  TapPalette(1001);
  Tap(panel->GetRadio(RGUIColorSchemaSlideIn::kLevelColorsId));
  const Look chosen = Branch();
  // The level radio was tapped after the palette, and its choice is stored in the node's schema as
  // type 2.
  EXPECT_EQ(top->colorSchema->type, 2);
  Tap(panel->GetConfirmButton());
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(CountShownSlideIns(false), 0);
  // OK must leave the branch exactly as the preview showed it, with no further change of colours.
  EXPECT_EQ(Branch(), chosen);
  EXPECT_EQ(LookOf({other}), untouched);
  ASSERT_EQ(editor->GetCount(), 1);
  EXPECT_EQ(editor->GetEntry(0)->changeCode, 3008);
  // The entry stores the object through its undo base type, so the node is converted to that type
  // before the pointers are compared.
  EXPECT_EQ(editor->GetEntry(0)->object, static_cast<RUndoRedoObject*>(top));
  EXPECT_TRUE(editor->IsModified());
  EXPECT_TRUE(editor->IsAutoSavePending());

  ASSERT_TRUE(editor->Undo());
  // The palette and the level choice were two taps but one step, so a single undo has to take back
  // both.
  EXPECT_EQ(Branch(), opening);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(Branch(), chosen);

  // The next opening reads "OK".
  OpenFor(top);
  EXPECT_EQ(std::u16string(panel->GetConfirmButton()->GetText()), u"OK");
  Tap(panel->GetConfirmButton());
  // Nothing chosen: nothing recorded.
  EXPECT_EQ(editor->GetCount(), 1);
}

TEST_F(ColorSchemaSlideInTest, SkipThisNodeKeepsTheNodesOwnColours) {
  // These colours are set before the opening, so that they are the node's own when the panel takes
  // over.
  top->cBackgroundColor = {11, 22, 33, 255};
  top->cFrameColor = {44, 55, 66, 255};
  OpenFor(top);
  // The box is ticked before the palette is chosen, so the preview already has to respect it.
  Tap(panel->GetSkipNodeBox());
  ASSERT_TRUE(panel->GetSkipNodeBox()->IsChecked());
  TapPalette(1002);
  EXPECT_EQ(top->cBackgroundColor, RColorRGBA(11, 22, 33, 255));
  EXPECT_EQ(top->cFrameColor, RColorRGBA(44, 55, 66, 255));
  EXPECT_FALSE(top->colorSchema->startsAtRoot);
  RColorPalette palette;
  ASSERT_TRUE(FindColorPalette(palette, panel->GetBuiltInNames()[2]));
  EXPECT_NE(a->cFrameColor, RColorRGBA(44, 55, 66, 255));
  // The colours are checked again after OK, because the commit must not apply the palette to the
  // node that the preview skipped.
  Tap(panel->GetConfirmButton());
  EXPECT_EQ(top->cBackgroundColor, RColorRGBA(11, 22, 33, 255));
  EXPECT_EQ(Entries(3008), 1);
}

TEST_F(ColorSchemaSlideInTest, TextColoursFollowTheBoxAndComeBackWithUndo) {
  struct Case {
    const char* name;
    bool box;
    int palette;
  };
  for (const Case& k : {Case{"box off", false, 1003}, Case{"box on", true, 1001}}) {
    SCOPED_TRACE(k.name);
    // The undo list is emptied for each case, so entry 0 below is the step this case records.
    editor->Clear();
    ASSERT_NE(Title(a), nullptr);
    Title(a)->SetTextColor({200, 10, 10, 255});
    // Only a's title is marked as coloured by the user. The title of c gets a colour without the
    // mark, so both kinds are covered.
    Title(a)->SetUserChanges(Title(a)->GetUserChanges() | kTextColourChange);
    Title(c)->SetTextColor({10, 200, 10, 254});
    const RColorRGBA aBefore = Title(a)->GetTextColor();
    const RColorRGBA cBefore = Title(c)->GetTextColor();
    OpenFor(top);
    // The box is tapped only in the second case, and the next line checks its state in both, so
    // the first also confirms that it starts unticked at this opening.
    if (k.box) Tap(panel->GetApplyTextBox());
    EXPECT_EQ(panel->GetApplyTextBox()->IsChecked(), k.box);
    TapPalette(k.palette);
    // With the box on, the new colours are not compared with fixed values; what the preview gives
    // is kept and used as the measure for the commit and for redo.
    const RColorRGBA aPreview = Title(a)->GetTextColor();
    const RColorRGBA cPreview = Title(c)->GetTextColor();
    Tap(panel->GetConfirmButton());
    // The commit is what the preview showed.
    EXPECT_EQ(Title(a)->GetTextColor(), aPreview);
    EXPECT_EQ(Title(c)->GetTextColor(), cPreview);
    if (!k.box) {
      EXPECT_EQ(Title(a)->GetTextColor(), aBefore);
      EXPECT_EQ(Title(c)->GetTextColor(), cBefore);
    }
    ASSERT_EQ(Entries(3008), 1);
    // The record holds every node's text colours, the user's mark with them.
    const auto* before = dynamic_cast<const RXMLTag*>(editor->GetEntry(0)->undoData);
    const auto* after = dynamic_cast<const RXMLTag*>(editor->GetEntry(0)->redoData);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    // The undo and the redo record must have the same shape, since each has to restore a complete
    // state without the other.
    for (const RXMLTag* tag : {before, after}) {
      EXPECT_EQ(tag->GetName(), u"RGUIVevoMapNode");
      for (const char16_t* key :
           {u"cBackgroundColor", u"cFrameColor", u"sTitleTextColor"})
        EXPECT_TRUE(tag->HasAttribute(key)) << RStringUtils::ToUTF8(key);
      EXPECT_NE(tag->FindChild(u"colorSchema"), nullptr);
    }

    // Whatever changed the texts since, undo and redo bring back exactly
    // the two recorded states.
    Title(a)->SetTextColor({1, 2, 3, 255});
    Title(c)->SetTextColor({4, 5, 6, 255});
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(Title(a)->GetTextColor(), aBefore);
    EXPECT_EQ(Title(c)->GetTextColor(), cBefore);
    EXPECT_TRUE(Title(a)->GetUserChanges() & kTextColourChange);
    // The colour is disturbed again after the undo, so that redo has to write the value itself and
    // cannot pass because nothing had changed.
    Title(a)->SetTextColor({1, 2, 3, 255});
    ASSERT_TRUE(editor->Redo());
    EXPECT_EQ(Title(a)->GetTextColor(), aPreview);
    EXPECT_EQ(Title(c)->GetTextColor(), cPreview);
  }
}

TEST_F(ColorSchemaSlideInTest, TappingAnotherNodeCommitsAndFollowsIt) {
  OpenFor(top);
  TapPalette(1001);
  // This is the look that has to survive: it is compared at the end, after the second edit was
  // made on other.
  const Look rootChosen = Branch();
  // other is above the docked panel.
  Tap(other);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(CountShownSlideIns(false), 1);
  EXPECT_EQ(panel->GetTargetNode(), other);
  // The tap ended the first edit as a commit, so its step is already recorded while the panel
  // stays open on the new target.
  EXPECT_EQ(Entries(3008), 1);
  TapPalette(1002);
  Tap(panel->GetConfirmButton());
  EXPECT_EQ(Entries(3008), 2);
  EXPECT_EQ(Branch(), rootChosen);
  // The steps are stored in the order they were made, so index 1 belongs to other.
  EXPECT_EQ(editor->GetEntry(1)->object, static_cast<RUndoRedoObject*>(other));
}

TEST_F(ColorSchemaSlideInTest, EveryWayAnEditEndsButCancelCommits) {
  struct Case {
    const char* name;
    bool recorded;
  };
  // Cancel is the one case that expects no entry and the opening look; the other three expect one
  // entry and the chosen look.
  const Case cases[] = {{"OK", true}, {"Escape", true}, {"another slide-in", true},
                        {"Cancel", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    editor->Clear();
    const Look opening = Branch();
    OpenFor(top);
    TapPalette(1001);
    const Look chosen = Branch();
    const std::string name = k.name;
    // The dock is created in one case only and stays null otherwise, which decides the clean-up
    // further down.
    TestControl* dock = nullptr;
    if (name == "OK") {
      Tap(panel->GetConfirmButton());
    } else if (name == "Escape") {
      Escape();
      Frames(2);
    } else if (name == "another slide-in") {
      dock = new TestControl();
      editor->AddChild(dock);
      // Showing a second slide-in makes the first one give way, and the panel has to commit as it
      // closes.
      dock->ShowSlideInFromBottom(100, false, false);
      Frames(2);
    } else {
      Tap(panel->GetCancelButton());
    }
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(Entries(3008), k.recorded ? 1 : 0);
    EXPECT_EQ(Branch(), k.recorded ? chosen : opening);
    // The foreign slide-in is hidden and deleted before the next case, which has to open the panel
    // again in the same place.
    if (dock) {
      dock->HideSlideIn();
      dock->DeleteLater();
      Frames(1);
    }
    if (k.recorded) {
      ASSERT_TRUE(editor->Undo());
      // Undoing the recorded step puts the branch back, so the next case starts from the same
      // colours as this one did.
      EXPECT_EQ(Branch(), opening);
    }
  }
}

TEST_F(ColorSchemaSlideInTest, ANodeDeletedWhileOpenMakesNoEntry) {
  struct Case {
    const char* name;
    bool cancel;
  };
  for (const Case& k : {Case{"OK", false}, Case{"Cancel", true}}) {
    SCOPED_TRACE(k.name);
    RGUIVevoMapNode* doomed = Node(700, 400, 120, 50);
    doomed->SetTitleText(u"Doomed", nullptr);
    const Look others = LookOf({top, a, b, c, other});
    Select(doomed);
    // The panel is opened directly here and given its own ids, 77 for OK and 78 for Cancel, and a
    // receiver that records what it is sent.
    panel->OpenFor(doomed, 77, 78, receiver, 0);
    ASSERT_TRUE(panel->IsOpen());
    TapPalette(1002);
    editor->DeleteSelectedNode(doomed);
    // The count is taken after the deletion, because deleting may add a step of its own; the test
    // is about what closing the panel adds on top.
    const int entries = editor->GetCount();
    // Commands received while opening and previewing are dropped, so that the comparison at the
    // end sees just the one sent on closing.
    receiver->received.clear();
    Tap(k.cancel ? panel->GetCancelButton() : panel->GetConfirmButton());
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(editor->GetCount(), entries);
    EXPECT_EQ(Entries(3008), 0);
    // Nothing of the deleted node's snapshot lands on another node.
    EXPECT_EQ(LookOf({top, a, b, c, other}), others);
    // The opener is told exactly once how the panel ended, even though the node it was opened for
    // has gone.
    EXPECT_EQ(receiver->received,
              (std::vector<RecordedCommand>{{k.cancel ? 78 : 77, 0}}));
  }
}

TEST_F(ColorSchemaSlideInTest, CancelRestoresTheNodeItWasOpenedFor) {
  // A node added while the panel is open shifts canvas indexes; the cancel
  // still restores its own node and only that.
  b->bForceColor = true;
  const Look opening = Branch();
  OpenFor(top);
  TapPalette(1002);
  // Choosing a palette for the branch clears the forced mark on b, so the cancel has more than
  // colours to bring back.
  EXPECT_FALSE(b->bForceColor);
  RGUIVevoMapNode* fresh = Node(700, 400, 120, 50);
  // The look of the new node is kept to show that the cancel does not write the stored colours of
  // another node to it.
  const Look freshLook = LookOf({fresh});
  Tap(panel->GetCancelButton());
  EXPECT_EQ(Branch(), opening);
  EXPECT_TRUE(b->bForceColor);
  EXPECT_EQ(LookOf({fresh}), freshLook);
  EXPECT_EQ(Entries(3008), 0);

  // The forced mark also comes back with undo.
  OpenFor(top);
  TapPalette(1002);
  Tap(panel->GetConfirmButton());
  EXPECT_FALSE(b->bForceColor);
  ASSERT_TRUE(editor->Undo());
  EXPECT_TRUE(b->bForceColor);
}

TEST_F(ColorSchemaSlideInTest, InvertedColoursNoteOnlyForAUserPaletteOnADarkTheme) {
  WriteUserPalettes({"Mine"});
  // The palette name from before the first case is kept, as each Cancel must return to it.
  const std::u16string own = top->colorSchema->paletteName;
  struct Case {
    const char* name;
    bool user;
    bool dark;
  };
  // The case that shows the note comes last. The bar is not closed here, so an earlier one could
  // still be up when a case expects none.
  const Case cases[] = {{"user, light", true, false},
                        {"built-in, dark", false, true},
                        {"built-in, light", false, false},
                        {"user, dark", true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The theme flag is changed in the editor's style before the opening, so the panel meets it
    // already set.
    editor->themeStyle.bDarkTheme = k.dark;
    OpenFor(top);
    // The user palette stands before the built-in ones.
    ASSERT_EQ(panel->GetUserNames(), std::vector<std::u16string>{u"Mine"});
    // The numbers are 2000 + 0 for the first user palette and 1000 + 0 for the first built-in one.
    TapPalette(k.user ? 2000 : 1000);
    EXPECT_EQ(top->colorSchema->paletteName, k.user ? u"Mine" : panel->GetBuiltInNames()[0]);
    EXPECT_EQ(IsAnyActionBarShown(), k.user && k.dark);
    Tap(panel->GetCancelButton());
    EXPECT_EQ(top->colorSchema->paletteName, own);
  }
}

TEST_F(ColorSchemaSlideInTest, ANewPaletteSavedInThePickerIsListedAtOnce) {
  OpenFor(top);
  ASSERT_TRUE(panel->GetUserNames().empty());
  // The strip's first child is the button that adds a palette, so the user's cards begin at index
  // 1.
  RGUIControl* add = panel->GetPaletteStrip()->GetChild(0);
  ASSERT_NE(add, nullptr);
  Tap(add);
  // The picker opened by the tap waits in the top-layer queue, so the queue is processed before
  // the order is searched.
  ProcessTopLayerQueue();
  RGUIColorPicker* picker = nullptr;
  // The picker belongs to the panel's edit and is not reached through the editor, so it is looked
  // for among the living, open layers.
  for (RGUIControl* layer : GetTopLayerOrder()) {
    if (auto* p = dynamic_cast<RGUIColorPicker*>(layer); p && IsControlAlive(p) && p->IsOpen())
      picker = p;
  }
  ASSERT_NE(picker, nullptr);
  // The picker is handed the press and the release directly, without the input queue. It is
  // updated first so that the control's rectangle is current, and the raw position is filled in
  // along with the normal one.
  const auto tapInPicker = [&](RGUIControl* control) {
    picker->Update();
    const RRectF r = control->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    for (uint32_t m : {513u, 514u}) {
      RInputEvent e;
      e.uMessage = m;
      e.fX = e.fRawX = x;
      e.fY = e.fRawY = y;
      e.bHasPosition = true;
      e.iPointerCount = 1;
      e.tTime = RAppClock::GetFrameTime();
      picker->HandleInput(::GetScreenRect(), 1.0f, &e, false);
    }
    Frames(2);
  };
  // A colour is added before the name is set and OK is tapped, so the saved palette has something
  // in it.
  tapInPicker(picker->GetAddColorButton());
  picker->GetTitleField()->SetText(u"Fresh");
  tapInPicker(picker->GetOkButton());
  Frames(3);
  // The panel was not closed in between, so the list had to be refreshed while it was open.
  EXPECT_EQ(panel->GetUserNames(), std::vector<std::u16string>{u"Fresh"});
  RGUIPanel* strip = panel->GetPaletteStrip();
  auto* card = dynamic_cast<RGUIContentButton*>(strip->GetChild(1));
  ASSERT_NE(card, nullptr);
  // User cards count from 2000, so the only user palette has exactly this id, and TapPalette can
  // find it below.
  EXPECT_EQ(card->iCommandId, 2000);
  EXPECT_EQ(card->txtHeader->GetText(), u"Fresh");
  EXPECT_NE(card->GetEditButton(), nullptr);
  TapPalette(2000);
  EXPECT_EQ(top->colorSchema->paletteName, u"Fresh");
  Tap(panel->GetConfirmButton());
  EXPECT_EQ(Entries(3008), 1);
}

TEST_F(ColorSchemaSlideInTest, TheColourSnapshotCarriesTextColoursOnlyWhenAsked) {
  Title(a)->SetTextColor({9, 8, 7, 255});
  // The caller owns the returned snapshot, so it is held in a unique_ptr. The fourth argument,
  // left out here, asks for the text colours.
  std::unique_ptr<RXMLTag> plain(RGUIVevoMapNode::StoreColorSnapshot(a, false, false));
  EXPECT_FALSE(plain->HasAttribute(u"sTitleTextColor"));
  EXPECT_FALSE(plain->HasAttribute(u"sBodyTextColors"));
  std::unique_ptr<RXMLTag> full(RGUIVevoMapNode::StoreColorSnapshot(a, false, false, true));
  ASSERT_NE(full->GetAttribute(u"sTitleTextColor"), nullptr);
  // The colour is written as two hex digits per component, alpha last: 9, 8, 7 and 255 become 09,
  // 08, 07 and FF.
  EXPECT_EQ(*full->GetAttribute(u"sTitleTextColor"), u"090807FF");
  Title(a)->SetTextColor({1, 1, 1, 255});
  // The mark is set after both snapshots were taken, so the full one describes a title without it.
  Title(a)->SetUserChanges(Title(a)->GetUserChanges() | kTextColourChange);
  // The plain one leaves the text alone.
  RGUIVevoMapNode::RestoreColorSnapshot(a, plain.get(), false);
  EXPECT_EQ(Title(a)->GetTextColor(), RColorRGBA(1, 1, 1, 255));
  RGUIVevoMapNode::RestoreColorSnapshot(a, full.get(), false);
  EXPECT_EQ(Title(a)->GetTextColor(), RColorRGBA(9, 8, 7, 255));
  // Restoring the full snapshot takes the user's mark back as well as the colour, so it clears the
  // one set above.
  EXPECT_FALSE(Title(a)->GetUserChanges() & kTextColourChange);
}

}  // namespace
