// Content added to a node (each kind inside and attached, selected or not,
// its size, place, undo step and what the editor hears), titles, the
// choice where a body text goes, and new nodes with their undo steps, on a
// small map and on the 10,000-node map.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "bench/BenchMaps.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRegistry.h"
#include "styles/RColorSchemaList.h"
#include "text/RGUIEditTextMultiline.h"
#include "tests/gui/content/AudioTestSupport.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RUndoRedoEntry.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

using CI = RVevoMapContentInsertion;

// The commands the editor's slot heard (the dispatcher stands in).
std::vector<int>& Heard() {
  // One list serves the whole test program, so entries outlive the test that caused them. SetUp
  // empties it, and tests that count commands empty it again just before the action they measure.
  static std::vector<int> ids;
  return ids;
}

// The map's Content part in a form that undo and redo must give back: the
// writer numbers nodes in canvas order, which a re-inserted branch may
// change, and a line's rectangle is derived from its path, which is built
// when it is next drawn; so identities and line rectangles are left out and
// the elements (each node with its content, each line) are compared as a
// sorted list.
// Drops the named attributes from one element's line.
std::string WithoutAttributes(std::string line, std::initializer_list<const char*> names) {
  // A name the line does not hold is skipped, so one list of names can serve both nodes and
  // connections. Only the first match of each name is removed.
  for (const char* name : names) {
    // The leading space and the trailing equals sign and quote make the key match a whole
    // attribute name, so a longer name that merely ends the same way is not cut.
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos) continue;
    // The search starts behind the opening quote and so finds the closing one. The erased range
    // runs from the leading space through that quote: a="1" iNodeID="7" b="2" becomes a="1" b="2".
    // A value with no closing quote leaves the line as it is.
    const size_t end = line.find('"', at + key.size());
    if (end != std::string::npos) line.erase(at, end + 1 - at);
  }
  return line;
}

// Works line by line: a line that opens a node or a connection starts a new element, and any other
// line is appended to the element before it, so a node's content travels with it through the sort.
// Both sides of a comparison must have gone through here, as the result is no longer valid XML.
std::string Canonical(const std::string& xml) {
  std::vector<std::string> elements;
  std::istringstream lines(xml);
  std::string line;
  while (std::getline(lines, line)) {
    // rfind with position 0 tests for a prefix. Kept, the closing tag would stick to whichever
    // element happens to be written last and make equal maps differ when their order differs.
    if (line.rfind("</Content>", 0) == 0) continue;
    const bool node = line.rfind("<VevoMapNode ", 0) == 0;
    const bool connection = line.rfind("<VevoMapConnection ", 0) == 0;
    if (node || connection)
      line = WithoutAttributes(line, {"iNodeID", "iParentID", "iOriginNodeID", "iTargetNodeID"});
    // Only connections lose their rectangle. Any such attributes on a node stay, so a node that
    // comes back at another place or size still fails the comparison.
    if (connection) line = WithoutAttributes(line, {"iRelativeX", "iRelativeY", "iWidth", "iHeight"});
    // The test for an empty list covers what stands before the first node: the first line starts
    // an element of its own, since there is no earlier one to append to.
    if (node || connection || elements.empty())
      elements.push_back(line);
    else
      elements.back() += "\n" + line;
  }
  // Sorting happens after the content lines are joined to their elements. Equal elements are all
  // kept, so a lost or doubled node still shows.
  std::sort(elements.begin(), elements.end());
  std::string out;
  for (const std::string& e : elements) out += e + "\n";
  return out;
}

// Fixture for content and node insertion: it replaces the editor's command slot with one that only
// notes command ids in Heard(), and turns recording on so that each insertion can be checked by
// its undo step.
class ContentInsertionTest : public EditorCommandTest {
 protected:
  void SetUp() override {
    EditorCommandTest::SetUp();
    Heard().clear();
    RVevoMapEditorUi::Table t;
    // Only the id is kept. Every command is answered with true, and none is carried out, so what a
    // test sees afterwards comes from the insertion call itself.
    t.onCommand = [](RGUIVevoMapEditor*, int id, RGUIControl*, void*, void*) {
      Heard().push_back(id);
      return true;
    };
    RVevoMapEditorUi::Install(t);
    editor->Enable();
  }
  void TearDown() override {
    // The settings are reached statically and not through the fixture, so values set by the
    // placement test are put back here before another test runs.
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", false);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentOutsideNode", false);
    EditorCommandTest::TearDown();
  }
  // A node whose content rectangle is its whole size.
  RGUIVevoMapNode* PlainNode(float w, float h) {
    // With the margins at zero the content width equals w, which lets the tests state item widths
    // directly: an inside item in a 300 wide node is expected to be 300 wide.
    RGUIVevoMapNode* node = Node(300, 400, w, h);
    node->nsNodeShape = 2;
    node->margins.Edit().hard = {0, 0, 0, 0};
    return node;
  }
  // Undo gives the map's form before back, redo the form after.
  void ExpectUndoAndRedo(const std::string& before, const std::string& after) {
    // Both arguments must already be in canonical form. The frames let the layout settle before
    // the map is written, and the step ends up redone, so a caller can go on from the state it
    // had.
    ASSERT_TRUE(editor->Undo());
    Frames(40);
    EXPECT_EQ(Canonical(MapXml()), before);
    ASSERT_TRUE(editor->Redo());
    Frames(40);
    EXPECT_EQ(Canonical(MapXml()), after);
  }
  const RUndoRedoEntry* LastEntry() const {
    // The current index stands one past the last step done, hence the minus one. There must be at
    // least one step, and after an undo this is the step before the undone one.
    return editor->GetEntry(editor->GetCurrentIndex() - 1);
  }
  static RGUIVevoMapNodeChild* ItemOf(RGUIControl* content) {
    // The cast is unchecked: the control must sit directly in its item, as the controls returned
    // by the insertion calls do.
    return static_cast<RGUIVevoMapNodeChild*>(content->GetParent());
  }
};

// One kind of content: how it is added, its code and control type, and
// the sizes its item gets inside (height) and attached (width x height);
// 0: the kind's own size.
struct Kind {
  const char* name;
  // The code compared with the undo entry's change code. Body text and title share control type
  // 42, so this is what tells their steps apart.
  int code;
  int type;
  // Zero here turns off the size checks for both placements, so a kind with its own size leaves
  // all three sizes at zero.
  float insideHeight;
  float outsideWidth;
  float outsideHeight;
  // The kinds that make the new item the selected content.
  bool becomesSelected;
  std::function<RGUIControl*(RGUIVevoMapNode*, bool inside, bool select)> add;
};

// The list is built once and shared. The title row adds an item only on an untitled node; on a
// titled one it would just replace the text, so tests must call it on a node without a title.
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"alarm", 7010, 63, 50, 200, 65, true,
       [](RGUIVevoMapNode* n, bool in, bool sel) { return CI::AddAlarm(n, u"Wake", in, sel); }},
      {"calendar event", 7011, 64, 50, 200, 65, true,
       [](RGUIVevoMapNode* n, bool in, bool sel) {
         return CI::AddCalendarEvent(n, u"id-7", u"Meeting", 1700000000, 1700003600, in, sel);
       }},
      {"hyperlink", 7005, 40, 50, 200, 65, true,
       [](RGUIVevoMapNode* n, bool in, bool sel) {
         return CI::AddHyperlinkDialog(n, u"Site", u"https://example.org", in, sel, false);
       }},
      {"check box", 7007, 4, 30, 250, 30, true,
       [](RGUIVevoMapNode* n, bool in, bool sel) {
         return CI::AddCheckBoxDialog(n, u"Done", in, sel, false);
       }},
      {"radio button", 7008, 6, 30, 250, 30, true,
       [](RGUIVevoMapNode* n, bool in, bool sel) {
         return CI::AddRadioButtonDialog(n, u"Pick", in, sel, false);
       }},
      {"list", 7006, 76, 200, 300, 250, true,
       [](RGUIVevoMapNode* n, bool in, bool sel) { return CI::AddList(n, u"Shop", in, sel, false); }},
      {"table", 7012, 92, 0, 0, 0, true,
       [](RGUIVevoMapNode* n, bool in, bool sel) { return CI::AddTable(n, u"Sheet", in, sel); }},
      {"body text", 7002, 42, 0, 0, 0, false,
       [](RGUIVevoMapNode* n, bool in, bool sel) { return CI::AddBodyText(n, u"Body", in, sel); }},
      {"title", 7001, 42, 0, 0, 0, false,
       [](RGUIVevoMapNode* n, bool in, bool sel) { return CI::SetTitle(n, u"Title", in, sel); }},
  };
  return kinds;
}

// Nine kinds, two placements and with or without selection give 36 passes, each checking the
// item's place in the node, its undo step, its size and what became selected.
TEST_F(ContentInsertionTest, EachKindInsideAndAttachedSelectedOrNot) {
  for (const Kind& kind : Kinds()) {
    for (const bool inside : {true, false}) {
      for (const bool select : {true, false}) {
        SCOPED_TRACE(std::string(kind.name) + (inside ? " inside" : " attached") +
                     (select ? " selected" : ""));
        // A new node for each pass: a title left by an earlier pass would keep SetTitle from
        // adding an item, and an earlier attached item would shift the next one.
        RGUIVevoMapNode* node = PlainNode(300, 100);
        // Cleared so that the later check of the selected child can only be met by this pass's
        // insertion.
        editor->pSelectedChild = nullptr;
        Heard().clear();
        // The count before the insertion is also the index the new item must get, as it is
        // appended. The same number is expected as the value of the undo entry.
        const int children = node->GetChildCount();
        const int steps = editor->GetCurrentIndex();
        RGUIControl* content = kind.add(node, inside, select);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->ctControlType, kind.type);
        RGUIVevoMapNodeChild* item = ItemOf(content);
        ASSERT_EQ(node->GetChildCount(), children + 1);
        EXPECT_EQ(node->GetChild(children), item);
        EXPECT_EQ(item->parentRelationship, inside ? 0 : 1);

        // One created step of the kind's code, at the item's index.
        ASSERT_EQ(editor->GetCurrentIndex(), steps + 1);
        const RUndoRedoEntry* entry = LastEntry();
        EXPECT_EQ(entry->kind, RUndoRedoEntry::kCreated);
        EXPECT_EQ(entry->changeCode, kind.code);
        EXPECT_EQ(entry->value, children);
        // The cast turns the item into the base the entry is compared by. With several bases, that
        // pointer need not hold the same address as the item itself.
        EXPECT_EQ(entry->object, static_cast<RUndoRedoObject*>(item));

        if (kind.insideHeight > 0) {
          const RRectF r = item->GetTargetRect();
          if (inside) {
            // The node's 300 lies between the limits of 200 and 400, so the item takes it
            // unchanged. Attached items ignore the node's width and use the kind's own.
            EXPECT_FLOAT_EQ(r.right - r.left, 300);
            EXPECT_FLOAT_EQ(r.bottom - r.top, kind.insideHeight);
          } else {
            EXPECT_FLOAT_EQ(r.right - r.left, kind.outsideWidth);
            EXPECT_FLOAT_EQ(r.bottom - r.top, kind.outsideHeight);
          }
        }
        // Checked in every pass, even without select: these kinds become the editor's selected
        // child either way, while the highlight and command 4008 depend on select alone.
        if (kind.becomesSelected) {
          EXPECT_EQ(editor->pSelectedChild, item);
        }
        // The table, type 92, is left out, so nothing is claimed about its highlight or command
        // when selected. Without select it is held to the same rule as the others.
        if (select && kind.type != 92) {
          EXPECT_TRUE(item->bHighlighted);
          EXPECT_EQ(std::count(Heard().begin(), Heard().end(), 4008), 1);
        }
        if (!select) {
          EXPECT_FALSE(item->bHighlighted);
          EXPECT_EQ(std::count(Heard().begin(), Heard().end(), 4008), 0);
        }
        // Only the two text kinds are expected to start editing at once when they are added
        // selected.
        if (select && kind.type == 42) {
          EXPECT_TRUE(content->bActivated);
        }
        // Ends the editing begun by this pass, so that no active text is carried into the next
        // one.
        if (content->bActivated) content->SetActivated(false, nullptr, true, true);
      }
    }
  }
}

// The item takes the node's content width, raised to 200 or cut to 400 where needed: 150 gives
// 200, 300 stays and 500 gives 400. The height stays at the check box's 30.
TEST_F(ContentInsertionTest, SizedItemsTakeTheContentWidthWithin200And400) {
  const struct {
    float nodeWidth;
    float width;
  } cases[] = {{150, 200}, {300, 300}, {500, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodeWidth);
    RGUIVevoMapNode* node = PlainNode(c.nodeWidth, 100);
    RGUIControl* box = CI::AddCheckBoxDialog(node, u"Task", true, false, false);
    const RRectF r = ItemOf(box)->GetTargetRect();
    EXPECT_FLOAT_EQ(r.right - r.left, c.width);
    EXPECT_FLOAT_EQ(r.bottom - r.top, 30);
  }
}

// Positions are relative to the node. With a preferred width of 400 the first box starts at (400 -
// 250) / 2 = 75 and at -130, which is the gap of 100 plus its height of 30; the next two follow at
// 125, -80 and 175, -30.
TEST_F(ContentInsertionTest, AttachedItemsStartCentred100AboveAndStepDownRight) {
  RGUIVevoMapNode* node = PlainNode(400, 100);
  const float nodeWidth = node->GetPreferredWidth();
  RGUIControl* first = CI::AddCheckBoxDialog(node, u"One", false, false, false);
  const RRectF a = ItemOf(first)->GetTargetRect();
  EXPECT_FLOAT_EQ(a.left, (nodeWidth - 250) * 0.5f);
  EXPECT_FLOAT_EQ(a.top, -130);
  // Another kind on purpose: an alarm is 200 wide and not 250, yet it steps from the left edge of
  // the item before it and is not centred anew.
  RGUIControl* second = CI::AddAlarm(node, u"Two", false, false);
  const RRectF b = ItemOf(second)->GetTargetRect();
  EXPECT_FLOAT_EQ(b.left, a.left + 50);
  EXPECT_FLOAT_EQ(b.top, a.top + 50);
  // An inside item between them does not count.
  CI::AddBodyText(node, u"Inside", true, false);
  RGUIControl* third = CI::AddHyperlinkDialog(node, u"Three", u"", false, false, false);
  const RRectF c = ItemOf(third)->GetTargetRect();
  EXPECT_FLOAT_EQ(c.left, b.left + 50);
  EXPECT_FLOAT_EQ(c.top, b.top + 50);
}

TEST_F(ContentInsertionTest, InsideItemsGoBelowTheInsideContent) {
  RGUIVevoMapNode* node = PlainNode(300, 100);
  RGUIControl* first = CI::AddCheckBoxDialog(node, u"One", true, false, false);
  // The first item's rectangle is read only after the layout has run, because the second is
  // expected relative to where the first finally stands.
  Frames(30);
  const RRectF a = ItemOf(first)->GetTargetRect();
  RGUIControl* second = CI::AddCheckBoxDialog(node, u"Two", true, false, false);
  Frames(30);
  const RRectF b = ItemOf(second)->GetTargetRect();
  EXPECT_FLOAT_EQ(b.left, a.left);
  // Inside items are stacked with a gap of 5. The tolerance of half a unit allows for rounding in
  // the layout.
  EXPECT_NEAR(b.top, a.bottom + 5, 0.5f);
}

TEST_F(ContentInsertionTest, SetTitleOnATitledNodeOnlySetsTheText) {
  RGUIVevoMapNode* node = PlainNode(300, 100);
  RGUIControl* title = CI::SetTitle(node, u"First", true, false);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(static_cast<RGUIEditTextMultiline*>(title)->GetSignificance(), 1);
  EXPECT_EQ(LastEntry()->changeCode, 7001);
  const int children = node->GetChildCount();
  const int steps = editor->GetCurrentIndex();
  // Placement and selection differ from the first call, yet the same control comes back: no item
  // is added or moved to the outside, and no undo step is made.
  EXPECT_EQ(CI::SetTitle(node, u"Second", false, true), title);
  EXPECT_EQ(std::u16string(title->GetText()), u"Second");
  EXPECT_EQ(node->GetChildCount(), children);
  EXPECT_EQ(editor->GetCurrentIndex(), steps);
}

TEST_F(ContentInsertionTest, AudioThatDoesNotLoadAddsNothing) {
  ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
  RGUIVevoMapNode* node = PlainNode(300, 100);
  const int children = node->GetChildCount();
  const int steps = editor->GetCurrentIndex();
  EXPECT_EQ(CI::AddAudio(node, u"/nowhere/missing.wav", true, true), nullptr);
  EXPECT_EQ(node->GetChildCount(), children);
  EXPECT_EQ(editor->GetCurrentIndex(), steps);
  // This can hold only because making the plain node does not mark the map modified; the
  // successful insertion below must then do so.
  EXPECT_FALSE(editor->IsModified());

  const std::string dir = TestEnv::MakeTempDir("insert-audio");
  RGUIControl* player = CI::AddAudio(node, AudioTestSupport::WriteWav(dir, "a.wav", 100), false, false);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->ctControlType, 32);
  EXPECT_EQ(LastEntry()->changeCode, 7004);
  const RRectF r = ItemOf(player)->GetTargetRect();
  EXPECT_FLOAT_EQ(r.right - r.left, 200);
  EXPECT_FLOAT_EQ(r.bottom - r.top, 180);
  EXPECT_TRUE(editor->IsModified());
  AudioTestSupport::DropVolumeControls();
  AudioTestSupport::StopEngine();
}

// With both settings on, inside wins and 5005 is sent. With neither, no command is sent and the
// chooser opens at the selected node.
TEST_F(ContentInsertionTest, BodyTextPlacementAnswersFromTheSettingsOrOffersTheChoice) {
  const struct {
    bool insideSetting;
    bool outsideSetting;
    int answer;  // 0: the choice is offered
  } cases[] = {{true, false, 5005}, {false, true, 5006}, {true, true, 5005}, {false, false, 0}};
  RGUIVevoMapNode* node = PlainNode(300, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", c.insideSetting);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentOutsideNode", c.outsideSetting);
    Select(node);
    // Emptied after the selection, so that only what the placement call sends is compared.
    Heard().clear();
    CI::ChooseBodyTextPlacement(editor);
    RGUIPeanutButton* chooser = editor->pPeanutButton;
    if (c.answer) {
      // Comparing the whole list also demands that the command is sent once and nothing else with
      // it.
      EXPECT_EQ(Heard(), std::vector<int>{c.answer});
      EXPECT_FALSE(chooser->IsActive());
    } else {
      EXPECT_TRUE(Heard().empty());
      ASSERT_TRUE(chooser->IsActive());
      EXPECT_EQ(chooser->GetAnchor(), node);
      chooser->Close();
    }
  }
  // Without a live selected node: nothing.
  editor->pSelectedNode = nullptr;
  Heard().clear();
  // The inside setting would send 5005 at once if a node were selected, so silence here shows that
  // the missing node is what stops the call.
  RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", true);
  CI::ChooseBodyTextPlacement(editor);
  EXPECT_TRUE(Heard().empty());
}

// ---- Undo and redo ----

TEST_F(ContentInsertionTest, UndoAndRedoOfEachAddedKind) {
  for (const Kind& kind : Kinds()) {
    for (const bool inside : {true, false}) {
      SCOPED_TRACE(std::string(kind.name) + (inside ? " inside" : " attached"));
      RGUIVevoMapNode* node = PlainNode(300, 100);
      // The other kinds are added to a titled node. The title kind needs an untitled one, or
      // SetTitle would only change the text and leave no step to undo.
      if (kind.code != 7001) CI::SetTitle(node, u"Node", true, false);
      // The node is laid out before the first text is taken. Otherwise the layout done during undo
      // could differ from an unsettled start.
      RVevoMapNodeGeometry::LayoutContent(node, false, false);
      Frames(2);
      const std::string before = MapXml();
      RGUIControl* content = kind.add(node, inside, false);
      ASSERT_NE(content, nullptr);
      Frames(40);
      // Undo and redo leave nothing selected.
      editor->DeselectAll(true, true, true, false);
      const std::string after = MapXml();
      // Makes sure the insertion shows in the written map; if it did not, the comparisons after
      // undo and redo would prove nothing.
      EXPECT_NE(after, before);
      ASSERT_TRUE(editor->Undo());
      Frames(40);
      // The text is compared as written and not in canonical form: adding content must leave even
      // the node numbers unchanged.
      EXPECT_EQ(MapXml(), before);
      ASSERT_TRUE(editor->Redo());
      Frames(40);
      EXPECT_EQ(MapXml(), after);
      // The node goes away so that the map texts of the next pass do not carry it along.
      editor->DeleteNode(node);
      editor->Clear();
      Frames(2);
    }
  }
}

// ---- New nodes ----

TEST_F(ContentInsertionTest, NewTopLevelNodeAndSubNodeUndoAndRedo) {
  RGUIVevoMapNode* root = CI::CreateNode(editor, u"Root", 100, 100, false);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(editor->GetTopLevelNodes().count(root));
  Frames(40);
  struct Step {
    const char* name;
    int code;
    std::function<RGUIVevoMapNode*()> make;
  };
  // The steps build on one another in the same map. Index -1 appends and 0 puts the node in front
  // of the sub-node made by the first step; a null parent makes a top-level node, recorded with
  // 7033 in place of 7034.
  const Step steps[] = {
      {"sub-node", 7034, [&] { return CI::CreateChildNode(editor, root, u"Sub", true, false, -1, true); }},
      {"first sub-node", 7034, [&] { return CI::CreateChildNode(editor, root, u"Front", true, false, 0, true); }},
      {"top-level node", 7033, [&] { return CI::CreateChildNode(editor, nullptr, u"Top", true, false, -1, true); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string before = Canonical(MapXml());
    const uint32_t count = editor->uNodeCount;
    RGUIVevoMapNode* node = step.make();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(editor->uNodeCount, count + 1);
    EXPECT_EQ(LastEntry()->changeCode, step.code);
    // Creating a node with its record must leave recording on, or the steps that follow would be
    // lost.
    EXPECT_TRUE(editor->IsEnabled());
    Frames(40);
    const std::string after = Canonical(MapXml());
    ExpectUndoAndRedo(before, after);
  }
}

// With the palettes installed (as in the program) a sibling takes its colour
// group from its index: taking the new first sub-node back gives the others
// the colours they had.
TEST_F(ContentInsertionTest, UndoingAFrontSubNodeGivesItsSiblingsTheirColoursBack) {
  // Starts from no lists, so that the installation below is the one in force.
  ForgetColorSchemaLists();
  ASSERT_TRUE(InstallColorSchemaList());
  RGUIVevoMapNode* root = CI::CreateNode(editor, u"Root", 100, 100, false);
  ASSERT_NE(root, nullptr);
  // This node has index 0, moves to 1 when the front node is inserted and returns to 0 on undo.
  // Its colours must follow it both ways.
  ASSERT_NE(CI::CreateChildNode(editor, root, u"Sub", true, false, -1, true), nullptr);
  Frames(40);
  const std::string before = Canonical(MapXml());
  ASSERT_NE(CI::CreateChildNode(editor, root, u"Front", true, false, 0, true), nullptr);
  Frames(40);
  const std::string after = Canonical(MapXml());
  EXPECT_NE(after, before);
  ExpectUndoAndRedo(before, after);
  // Forgotten again so that later tests run without palettes, as they expect.
  ForgetColorSchemaLists();
}

TEST_F(ContentInsertionTest, CreateChildNodeWithRecordLeavesRecordingAsItFoundIt) {
  RGUIVevoMapNode* root = CI::CreateNode(editor, u"Root", 100, 100, false);
  for (const bool recording : {true, false}) {
    SCOPED_TRACE(recording);
    if (recording)
      editor->Enable();
    else
      editor->Disable();
    const int count = editor->GetCount();
    // The record argument is true in both passes; whether a step appears depends on the editor's
    // recording state alone.
    ASSERT_NE(CI::CreateChildNode(editor, root, u"Sub", true, false, -1, true), nullptr);
    EXPECT_EQ(editor->IsEnabled(), recording);
    // Recording off: the caller wants no step.
    EXPECT_EQ(editor->GetCount(), recording ? count + 1 : count);
  }
}

TEST_F(ContentInsertionTest, CreateChildNodeWithRecordExpandsACollapsedParent) {
  RGUIVevoMapNode* root = CI::CreateNode(editor, u"Root", 100, 100, false);
  for (const bool record : {true, false}) {
    SCOPED_TRACE(record);
    RGUIVevoMapNode* parent = CI::CreateChildNode(editor, root, u"Parent", true, false, -1, false);
    // Gives the parent a sub-node, so that there is something to collapse before the new one is
    // added.
    CI::CreateChildNode(editor, parent, u"Old", true, false, -1, false);
    RVevoMapLayout::Collapse(parent);
    ASSERT_FALSE(parent->bSubNodesExpanded);
    CI::CreateChildNode(editor, parent, u"New", true, false, -1, record);
    // With a record the parent is opened to show the new node; without one it stays collapsed.
    EXPECT_EQ(parent->bSubNodesExpanded, record);
  }
}

TEST_F(ContentInsertionTest, NewSubNodeLineTakesItsStyleInOrder) {
  RGUIVevoMapNode* root = CI::CreateNode(editor, u"Root", 100, 100, false);
  RGUIVevoMapNode* parent = CI::CreateChildNode(editor, root, u"Parent", true, false, -1, false);
  RGUIVevoMapConnection* parentLine = parent->GetParentConnection();
  // Style and width differ at each source in this test, so the values on a new line tell which
  // source it was taken from.
  parentLine->style = 9;
  parentLine->fLineWidth = 4;
  parentLine->cColor = {10, 20, 30, 255};
  // No earlier sibling: the parent's own tapering line, 3 thinner, never
  // below 2.
  RGUIVevoMapNode* first = CI::CreateChildNode(editor, parent, u"A", true, false, -1, false);
  EXPECT_EQ(first->GetParentConnection()->style, 9);
  // The parent's 4 less 3 would be 1, which is raised to the lower limit of 2.
  EXPECT_FLOAT_EQ(first->GetParentConnection()->fLineWidth, 2);
  // An earlier sibling: its line.
  first->GetParentConnection()->style = 2;
  first->GetParentConnection()->fLineWidth = 7;
  RGUIVevoMapNode* second = CI::CreateChildNode(editor, parent, u"B", true, false, -1, false);
  EXPECT_EQ(second->GetParentConnection()->style, 2);
  EXPECT_FLOAT_EQ(second->GetParentConnection()->fLineWidth, 7);
  // The default line style when it is marked set.
  editor->defaultConnection->style = 5;
  editor->defaultConnection->fLineWidth = 11;
  // The highlight flag is what marks the default line as set. Before this call the default was
  // passed over in favour of the parent's or the sibling's line.
  editor->defaultConnection->SetHighlighted(true);
  // Its width then follows the sibling before it, as the map's theme (with
  // no widths of its own) keeps the lines of siblings alike.
  RGUIVevoMapNode* third = CI::CreateChildNode(editor, parent, u"C", true, false, -1, false);
  EXPECT_EQ(third->GetParentConnection()->style, 5);
  // The style is the default's 5, but the width is the sibling's 7 and not the default's 11.
  EXPECT_FLOAT_EQ(third->GetParentConnection()->fLineWidth, 7);
}

// Every node's place, size and layout values, in tree order, positions
// relative to the tree's root.
struct LayoutState {
  struct Values {
    float x, y, w, h;
    int layout, direction;
    float spacing, frame;
    bool schemaRoot, forceShape, expanded;
    // Compares every field exactly, floats included, so two trees count as equal only when they
    // are laid out to identical values.
    bool operator==(const Values&) const = default;
  };
  std::vector<Values> nodes;
  // Walks the tree with its own stack in place of recursion and does not skip collapsed branches.
  // The root's own entry always has position 0, 0, which is why trees at different heights can be
  // compared.
  static LayoutState Of(RGUIVevoMapNode* root) {
    LayoutState state;
    std::vector<RGUIVevoMapNode*> stack{root};
    while (!stack.empty()) {
      RGUIVevoMapNode* n = stack.back();
      stack.pop_back();
      const RRectF r = n->GetTargetRect();
      const RRectF o = root->GetTargetRect();
      state.nodes.push_back({r.left - o.left, r.top - o.top, r.right - r.left, r.bottom - r.top,
                             n->eSubNodeLayout, n->eSubNodeLayoutDirection,
                             n->fSubNodeLayoutSpacing, n->fFrameThickness, n->bLayoutSchemaRoot,
                             n->bForceShape, n->bSubNodesExpanded});
      // Pushed last to first, so that the first sub-node is taken off the stack first and the list
      // follows the order of the siblings.
      for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) stack.push_back(it->second);
    }
    return state;
  }
};

// A tree laid out to the right, with a free-form branch whose sub-nodes
// stand where the user put them and a list branch.
RGUIVevoMapNode* BuildMixedTree(RGUIVevoMapEditor* editor, float y, RGUIVevoMapNode** target) {
  // The free-form branch becomes sub-node 0 and the list branch sub-node 1; the caller gets the
  // list through target and finds the other by its index.
  RGUIVevoMapNode* root = CI::CreateNode(editor, u"Root", 100, y, false);
  RVevoMapLayout::SetSubNodeLayout(root, 1, 4, false, true);
  RGUIVevoMapNode* free = CI::CreateChildNode(editor, root, u"Free", true, false, -1, false);
  RVevoMapLayout::SetSubNodeLayout(free, 0, 0, false, true);
  for (int i = 0; i < 3; ++i) {
    RGUIVevoMapNode* sub = CI::CreateChildNode(editor, free, u"Loose", true, false, -1, false);
    // The places move with y, so two trees built at different heights have the same shape. The
    // three nodes stand at x 600, 690 and 780, and at 300, 260 and 220 below y.
    sub->SetUserPosition(600 + 90 * i, y + 300 - 40 * i, false, false);
  }
  RGUIVevoMapNode* list = CI::CreateChildNode(editor, root, u"List", true, false, -1, false);
  RVevoMapLayout::SetSubNodeLayout(list, 3, 2, false, true);
  for (int i = 0; i < 3; ++i) CI::CreateChildNode(editor, list, u"Item", true, false, -1, false);
  *target = list;
  RVevoMapLayout::RelayoutFromTop(root);
  return root;
}

// Two equal trees get the same edit, one with the short record and one with a snapshot of the
// whole tree. Equal layouts after the edit, the undo and the redo show that the short record
// restores as much as the full one.
TEST_F(ContentInsertionTest, SubNodeUndoRecordHoldsTheParentAloneAndRestoresAsAFullSnapshot) {
  // Building the trees leaves no steps, so the history holds only the edits compared below.
  editor->Disable();
  RGUIVevoMapNode* listA = nullptr;
  RGUIVevoMapNode* listB = nullptr;
  RGUIVevoMapNode* treeA = BuildMixedTree(editor, 100, &listA);
  RGUIVevoMapNode* treeB = BuildMixedTree(editor, 3000, &listB);
  Frames(60);
  editor->Enable();
  // The comparisons below mean something only if the two trees start out equal.
  ASSERT_EQ(LayoutState::Of(treeA).nodes, LayoutState::Of(treeB).nodes);

  for (RGUIVevoMapNode* parent : {listA, treeA->GetSubNode(0)}) {
    RGUIVevoMapNode* other = parent == listA ? listB : treeB->GetSubNode(0);
    SCOPED_TRACE(parent == listA ? "list branch" : "free-form branch");
    // The edit as recorded here.
    ASSERT_NE(CI::CreateChildNode(editor, parent, u"New", true, false, -1, true), nullptr);
    const auto* layout = dynamic_cast<const RVevoMapBranchLayoutInfo*>(LastEntry()->undoData);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetNodeCount(), 1u);
    // The same edit with the whole tree's layout snapshot as its record.
    RXMLTag* full = RGUIVevoMapNode::StoreLayoutSnapshot(treeB, true, false);
    // The snapshot had to be taken before the node exists. Recording is off while the twin is
    // made, so its only step is the one added by hand below with that snapshot.
    editor->Disable();
    RGUIVevoMapNode* twin = CI::CreateChildNode(editor, other, u"New", true, false, -1, false);
    editor->Enable();
    editor->AddCreated(twin, twin->GetIndexInParent(), 7034, nullptr, full, false);
    Frames(60);
    EXPECT_EQ(LayoutState::Of(treeA).nodes, LayoutState::Of(treeB).nodes);

    // Undo the full-snapshot step, then this one; then redo both.
    ASSERT_TRUE(editor->Undo());
    // Steps come back newest first: the first call undid the twin in the second tree, this one the
    // node in the first tree. Both trees are compared only when both are undone.
    ASSERT_TRUE(editor->Undo());
    Frames(60);
    EXPECT_EQ(LayoutState::Of(treeA).nodes, LayoutState::Of(treeB).nodes);
    ASSERT_TRUE(editor->Redo());
    ASSERT_TRUE(editor->Redo());
    Frames(60);
    EXPECT_EQ(LayoutState::Of(treeA).nodes, LayoutState::Of(treeB).nodes);
  }
}

// The Content part of a map that is not the fixture's.
std::string MapXmlOf(RGUIVevoMapEditor* map) {
  const std::string path = TestEnv::MakeTempDir("insert-large") + "/Content.xml";
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(WriteMapContent(map, RStringUtils::ToUTF16(path), nullptr));
  return TestEnv::ReadBytes(path);
}

TEST_F(ContentInsertionTest, SubNodeOnALargeMapUndoesAndRedoesWithARecordOfOneNode) {
  // Large enough that a record of the whole map could not pass for one of
  // a node.
  BenchMaps::Map map;
  BenchMaps::Build(map, 1000);
  RGUIVevoMapEditor* large = map.editor;
  large->Enable();
  RGUIVevoMapNode* parent = map.nodes[map.nodes.size() / 2];
  const std::string before = Canonical(MapXmlOf(large));
  RGUIVevoMapNode* node = CI::CreateChildNode(large, parent, u"New", true, false, -1, true);
  ASSERT_NE(node, nullptr);
  // LastEntry reads the fixture's editor, so the entry of this separate map is fetched here in the
  // same way.
  const RUndoRedoEntry* entry = large->GetEntry(large->GetCurrentIndex() - 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->changeCode, 7034);
  const auto* layout = dynamic_cast<const RVevoMapBranchLayoutInfo*>(entry->undoData);
  ASSERT_NE(layout, nullptr);
  // One node, the parent, out of a thousand: the size of the record must not grow with the map.
  EXPECT_EQ(layout->GetNodeCount(), 1u);
  const std::string after = Canonical(MapXmlOf(large));
  ASSERT_TRUE(large->Undo());
  // No frames are run on this map before it is written. The canonical form leaves out the line
  // rectangles, which are only brought up to date by drawing.
  EXPECT_EQ(Canonical(MapXmlOf(large)), before);
  ASSERT_TRUE(large->Redo());
  EXPECT_EQ(Canonical(MapXmlOf(large)), after);
  large->Clear();
  BenchMaps::DrainDeletions();
}

// Titles made in the program (as the map's own commands make them) fit
// their boxes: laid out, none holds scroll bars or the panel's side record,
// as titles read from a file hold none.
TEST_F(ContentInsertionTest, MadeTitlesLaidOutHoldNoScrollBars) {
  BenchMaps::Map map;
  BenchMaps::Build(map, 40);
  BenchMaps::LayOut(map);
  int titles = 0;
  for (RGUIVevoMapNode* node : map.nodes) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      auto* item = dynamic_cast<RGUIVevoMapNodeChild*>(node->GetChild(i));
      auto* box = item ? dynamic_cast<RGUIEditTextMultiline*>(item->GetContent()) : nullptr;
      // Children that are not content items, and items whose content is not a text box, are passed
      // over.
      if (!box) continue;
      ++titles;
      SCOPED_TRACE(RStringUtils::ToUTF8(box->GetText()));
      EXPECT_FALSE(box->HasScrollBars());
      EXPECT_FALSE(box->HasPanelExtras());
    }
  }
  // One title for each of the 40 nodes. Without this count the test would also pass if the loop
  // had found no box to check.
  EXPECT_EQ(titles, 40);
  map.editor->Clear();
  BenchMaps::DrainDeletions();
}

}  // namespace
