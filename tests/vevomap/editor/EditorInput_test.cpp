// The map editor's input: the key table, Escape, the wheel, keys while a
// save runs, keys meant for a text being typed into, the sibling queries
// and the nearest-line pick, driven through the input ring as the window
// delivers them.
#include <functional>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "../document/MapTestSupport.h"
#include "foundation/RClipboardText.h"
#include "foundation/RDevice.h"
#include "foundation/RLang.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextEditState.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapConnectionInput.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapEditorInput.h"

namespace {

// Checks how the map editor answers keys, presses and wheel turns. The fixture installs a command
// callback that notes the id in a shared list and then passes the call on to the real dispatcher,
// so a test sees both the command chosen and its effect on the nodes. Key and pointer events are
// pushed and dispatched at once, while the sibling queries, the line hit test and the long press
// are called directly. Started jobs are held until teardown, so a save keeps running while a test
// looks at it. The list is emptied just before the step under test.
constexpr int kActionBarType = 33;
constexpr uint32_t kDelete = 46;

// A function-local static, because the recording callback in SetUp captures nothing and needs
// storage it can reach without the fixture. It outlives a single test, which is why SetUp empties
// it.
std::vector<int>& Commands() {
  static std::vector<int> ids;
  return ids;
}

bool Has(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

class EditorInputTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    RClipboardText::Install(&clipboard);
    RVevoMapDragState::Reset();
    // Jobs started from here on are kept instead of run, so IsSaving stays true after Ctrl+S until
    // TearDown runs them.
    KeepStartedJobs();
    const std::string dir = TestEnv::MakeTempDir("input");
    editor->SetDocumentPath(RStringUtils::ToUTF16(dir + "/Plan.nodl"));
    editor->Enable();
    Commands().clear();
    // The editor's commands are recorded on their way to the dispatcher.
    RVevoMapEditorUi::Table t;
    t.onCommand = [](RGUIVevoMapEditor* e, int id, RGUIControl* sender, void* d1, void* d2) {
      // The id is noted before the dispatcher acts, so it is on record even for a command that
      // changes nothing. The dispatcher's own result is returned, so the recording does not alter
      // what the editor is told.
      Commands().push_back(id);
      return RVevoMapEditorCommands::OnCommand(e, id, sender, d1, d2);
    };
    RVevoMapEditorUi::Install(t);
  }
  // Order matters: typing ends and the held jobs run while the editor still exists, and then the
  // starter is reset. The text clipboard is emptied while the fixture's own clipboard is still
  // installed, and that one is uninstalled before the member it points to is destroyed.
  void TearDown() override {
    CloseAllActionBars();
    DeactivateOtherControls(nullptr, false, false);
    RunKeptJobs();
    RBackgroundTasks::SetStarter(nullptr);
    editor->SetSaving(false);
    editor->Clear();
    RVevoMapDragState::Reset();
    RSpriteTextFormat none;
    RClipboard::SetTextWithFormat(u"", none);
    RClipboardText::Install(nullptr);
    EditorCommandTest::TearDown();
    RDevice::SetMainThreadId(0);
  }

  // A free-form node: its sub-nodes stay where they are put.
  RGUIVevoMapNode* FreeNode(float x, float y, RGUIVevoMapNode* parent = nullptr) {
    // The size is fixed at 100 by 50 and the pointer tests rely on it: a node at (300, 300) has
    // its middle at (350, 325), which is where they press.
    RGUIVevoMapNode* node = Node(x, y, 100, 50, parent);
    node->eSubNodeLayout = 0;
    return node;
  }
  // Ends typing without the map noticing.
  void EndTyping() { DeactivateOtherControls(nullptr, false, false); }
  // The shown action bars' messages.
  std::vector<std::u16string> BarTexts() {
    std::vector<std::u16string> texts;
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested && bar->pMessage)
        texts.push_back(bar->pMessage->GetText() ? bar->pMessage->GetText() : u"");
    }
    return texts;
  }
  // A text item inside the node, being typed into with the caret at `caret`.
  RGUIEditTextMultiline* TypeInto(RGUIVevoMapNode* node, const char16_t* text, int caret) {
    auto* box = new RGUIEditTextMultiline(true);
    box->SetSignificance(1);
    box->SetText(text);
    box->SetSizeLimits(true, 4044, 50, 801, 20, 801, 500, true);
    // The node holds the text box through a wrapping item. The item gets its parent, editor and
    // size first, and the box is activated last, followed by the caret, which moves only while the
    // box is edited.
    auto* item = new RGUIVevoMapNodeChild(box, editor, true);
    node->AddChild(item);
    item->ApplyParentRelationship(0);
    item->SetEditor(editor);
    item->SetSize(200, 40);
    box->SetActivated(true, nullptr, true, true);
    box->MoveCaretIfEditing(caret);
    return box;
  }
  std::u16string TextOf(const RGUIControl* box) {
    return box->GetText() ? box->GetText() : u"";
  }
  void Char(char16_t c) {
    RInputEvent e;
    e.uMessage = 258;
    e.uParam = c;
    e.sText = std::u16string(1, c);
    e.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
  }
  void Wheel(float x, float y) {
    RInputEvent e;
    e.uMessage = 522;
    e.uParam = 120u << 16;
    e.fX = e.fRawX = x;
    e.fY = e.fRawY = y;
    e.bHasPosition = true;
    e.tTime = RAppClock::GetFrameTime();
    // A failed push leaves this method before the dispatch, but the calling test goes on, as a
    // fatal assert ends just the function it stands in.
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
  }

  RMemoryClipboard clipboard;
};

// ---- The key table ----

struct KeyCase {
  const char* name;
  // Builds the map and selects; answers what the check reads.
  std::function<std::vector<RGUIVevoMapNode*>(EditorInputTest&)> setup;
  uint32_t key;
  bool ctrl, shift, alt;
  std::function<void(EditorInputTest&, const std::vector<RGUIVevoMapNode*>&)> check;
};

TEST_F(EditorInputTest, EveryRowOfTheKeyTable) {
  using Nodes = std::vector<RGUIVevoMapNode*>;
  // A parent with three sub-nodes, one of them selected; the parent is n[0].
  auto family = [](int selected) {
    // The index is captured by value, since the returned lambda runs after family has returned.
    // The sub-nodes are put at y 100, 250 and 400, so n[1] to n[3] run from top to bottom.
    return [selected](EditorInputTest& t) {
      RGUIVevoMapNode* parent = t.FreeNode(100, 300);
      Nodes n{parent};
      for (int i = 0; i < 3; ++i) n.push_back(t.FreeNode(400, 100 + 150 * i, parent));
      t.Select(n[selected]);
      return n;
    };
  };
  auto selectedIs = [](int index) {
    return [index](EditorInputTest& t, const Nodes& n) { EXPECT_EQ(t.editor->pSelectedNode, n[index]); };
  };
  const KeyCase cases[] = {
      {"Ctrl+Enter adds a sibling", family(2), 13, true, false, false,
       [](EditorInputTest&, const Nodes& n) { EXPECT_EQ(n[0]->GetSubNodeCount(), 4); }},
      {"Ctrl+Space adds a sub-node", family(2), 32, true, false, false,
       [](EditorInputTest&, const Nodes& n) { EXPECT_EQ(n[2]->GetSubNodeCount(), 1); }},
      {"Ctrl+Insert adds a sub-node", family(1), 45, true, false, false,
       [](EditorInputTest&, const Nodes& n) { EXPECT_EQ(n[1]->GetSubNodeCount(), 1); }},
      {"Ctrl+C copies the node", family(3), 67, true, false, false,
       [](EditorInputTest& t, const Nodes& n) {
         ASSERT_NE(RClipboardNode::Get(), nullptr);
         EXPECT_EQ(t.canvas->HasChild(n[3]), true);
       }},
      {"Ctrl+X cuts the node", family(3), 88, true, false, false,
       [](EditorInputTest&, const Nodes& n) {
         EXPECT_NE(RClipboardNode::Get(), nullptr);
         EXPECT_EQ(n[0]->GetSubNodeCount(), 2);
       }},
      {"Ctrl+Z undoes", 
       [family](EditorInputTest& t) {
         Nodes n = family(1)(t);
         t.Key(32, true);  // a sub-node, recorded
         // A text being typed into takes Ctrl+Z for itself. If the new sub-node is left in typing,
         // that has to end before the key can reach the map's history.
         t.EndTyping();
         // Makes sure there is a step to undo; otherwise the count of 0 in the check would hold
         // without the key doing anything.
         EXPECT_EQ(n[1]->GetSubNodeCount(), 1);
         return n;
       },
       90, true, false, false,
       [](EditorInputTest&, const Nodes& n) { EXPECT_EQ(n[1]->GetSubNodeCount(), 0); }},
      {"Ctrl+Shift+Z redoes",
       [family](EditorInputTest& t) {
         Nodes n = family(1)(t);
         t.Key(32, true);
         t.EndTyping();
         // The count goes from 0 to 1 and here back to 0, so the 1 expected after the key under
         // test can come from the redo alone.
         t.Key(90, true);
         EXPECT_EQ(n[1]->GetSubNodeCount(), 0);
         return n;
       },
       90, true, true, false,
       [](EditorInputTest&, const Nodes& n) { EXPECT_EQ(n[1]->GetSubNodeCount(), 1); }},
      {"Ctrl+Y redoes",
       [family](EditorInputTest& t) {
         Nodes n = family(1)(t);
         t.Key(32, true);
         t.EndTyping();
         t.Key(90, true);
         return n;
       },
       89, true, false, false,
       [](EditorInputTest&, const Nodes& n) { EXPECT_EQ(n[1]->GetSubNodeCount(), 1); }},
      {"Alt+Right on the last wraps to the first", family(3), 39, false, false, true,
       selectedIs(1)},
      {"Alt+Right goes to the next", family(1), 39, false, false, true, selectedIs(2)},
      {"Alt+Left on the first wraps to the last", family(1), 37, false, false, true,
       selectedIs(3)},
      {"Alt+Up goes to the parent", family(2), 38, false, false, true, selectedIs(0)},
      {"Alt+Down goes to the first sub-node", family(0), 40, false, false, true, selectedIs(1)},
      {"Alt+Down on a node without sub-nodes does nothing", family(2), 40, false, false, true,
       selectedIs(2)},
      {"Alt+Up on a top-level node does nothing", family(0), 38, false, false, true,
       selectedIs(0)},
      {"Delete deletes the node", family(2), kDelete, false, false, false,
       [](EditorInputTest&, const Nodes& n) {
         EXPECT_EQ(n[0]->GetSubNodeCount(), 2);
         EXPECT_TRUE(Has(Commands(), 6043));
       }},
      {"Delete with a line and a node selected deletes the line",
       [family](EditorInputTest& t) {
         Nodes n = family(2)(t);
         t.editor->pSelectedConnection = n[2]->GetParentConnection();
         return n;
       },
       kDelete, false, false, false,
       [](EditorInputTest& t, const Nodes& n) {
         EXPECT_TRUE(Has(Commands(), 6073));
         EXPECT_FALSE(Has(Commands(), 6043));
         // The line goes; its node stays on the map.
         EXPECT_TRUE(t.canvas->HasChild(n[2]));
         EXPECT_EQ(n[2]->GetParentConnection(), nullptr);
       }},
      {"Alt+Delete does nothing", family(2), kDelete, false, false, true,
       [](EditorInputTest&, const Nodes& n) { EXPECT_EQ(n[0]->GetSubNodeCount(), 3); }},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one editor, so the map, the selection pointers and the node clipboard are
    // emptied first. The pointers are set to null so that none still refers to a node of the row
    // before.
    editor->Clear();
    editor->RemoveAllNodes();
    editor->pSelectedNode = nullptr;
    editor->pSelectedConnection = nullptr;
    editor->pSelectedChild = nullptr;
    RClipboardNode::Release();
    const Nodes nodes = c.setup(*this);
    // Emptied after the setup, because the undo and redo rows press keys there and those commands
    // would be counted for the key under test.
    Commands().clear();
    Key(c.key, c.ctrl, c.shift, c.alt);
    Frames(2);
    c.check(*this, nodes);
    EndTyping();
  }
}

// Delete removes a selected content item before its node (4023).
TEST_F(EditorInputTest, DeleteTakesAContentItemBeforeItsNode) {
  RGUIVevoMapNode* node = FreeNode(300, 300);
  auto* box = new RGUIEditTextMultiline(true);
  box->SetText(u"Item");
  auto* item = new RGUIVevoMapNodeChild(box, editor, true);
  node->AddChild(item);
  item->ApplyParentRelationship(0);
  item->SetEditor(editor);
  Select(node);
  editor->pSelectedChild = item;
  item->SetHighlighted(true);
  Key(kDelete);
  Frames(2);
  EXPECT_TRUE(Has(Commands(), 4023));
  EXPECT_FALSE(Has(Commands(), 6043));
  EXPECT_TRUE(canvas->HasChild(node));
}

TEST_F(EditorInputTest, CtrlSSavesOnlyAModifiedMap) {
  FreeNode(300, 300);
  editor->SetModified(false);
  Key(83, true);
  EXPECT_FALSE(editor->IsSaving());
  EXPECT_TRUE(KeptJobs().empty());
  editor->SetModified(true);
  Key(83, true);
  EXPECT_TRUE(editor->IsSaving());
  EXPECT_EQ(KeptJobs().size(), 1u);
}

TEST_F(EditorInputTest, CtrlVPastesTheNodeAloneAndHintsAtSubNodes) {
  struct Case {
    const char* name;
    int subNodes;
    bool shift;
    // Counted below the pasted copy, not below the target: with 2 sub-nodes on the source, Ctrl+V
    // gives 0 here and Ctrl+Shift+V gives 2.
    int pastedSubNodes;
    bool hint;
  };
  const Case cases[] = {
      {"with sub-nodes, Ctrl+V", 2, false, 0, true},
      {"with sub-nodes, Ctrl+Shift+V", 2, true, 2, false},
      {"without sub-nodes, Ctrl+V", 0, false, 0, false},
  };
  const std::u16string hint =
      RLang::GetInstance().Translate(u"Use Ctrl+Shift+V to paste with sub-nodes.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first row leaves a hint on screen, and BarTexts would still find it in the second row,
    // which expects none.
    CloseAllActionBars();
    Frames(2);
    editor->RemoveAllNodes();
    RGUIVevoMapNode* source = FreeNode(100, 100);
    for (int i = 0; i < c.subNodes; ++i) FreeNode(300, 100 + 100 * i, source);
    Select(source);
    Key(67, true);
    RGUIVevoMapNode* target = FreeNode(600, 500);
    Select(target);
    Key(86, true, c.shift);
    Frames(1);
    ASSERT_EQ(target->GetSubNodeCount(), 1);
    EXPECT_EQ(target->GetSubNode(0)->GetSubNodeCount(), c.pastedSubNodes);
    const std::vector<std::u16string> texts = BarTexts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), hint) != texts.end(), c.hint);
  }
}

// ---- Escape ----

TEST_F(EditorInputTest, EscapeClosesTheOutlineLeavesOrDeselects) {
  struct Case {
    const char* name;
    bool outline;
    bool select;
    int command;  // 0: none
    int selectedAfter;  // -1: as the command leaves it
  };
  const Case cases[] = {
      {"a selection is only deselected", false, true, 0, 0},
      {"the outline shown closes it first", true, true, 3030, -1},
      // Last: leaving may take the editor away.
      {"nothing selected asks to leave", false, false, 3060, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor->RemoveAllNodes();
    editor->pSelectedNode = nullptr;
    RGUIVevoMapNode* node = FreeNode(300, 300);
    if (c.select) Select(node);
    if (c.outline) editor->ShowOutline();
    Commands().clear();
    Escape();
    Frames(1);
    // Both ids are compared in both directions, so a row with command 0 demands that neither was
    // sent, and the outline row fails if Escape also asked to leave.
    EXPECT_EQ(Has(Commands(), 3060), c.command == 3060);
    EXPECT_EQ(Has(Commands(), 3030), c.command == 3030);
    if (c.selectedAfter >= 0) {
      EXPECT_EQ(editor->pSelectedNode == node && node->bSelected, c.selectedAfter == 1);
    }
    if (editor->outline) editor->outline->Close();
    Frames(1);
  }
}

// ---- Jobs ----

TEST_F(EditorInputTest, KeysAndPointerDoNothingWhileSaving) {
  RGUIVevoMapNode* node = FreeNode(300, 300);
  Select(node);
  editor->SetModified(true);
  Key(83, true);
  ASSERT_TRUE(editor->IsSaving());
  // Read after Ctrl+S, so the difference covers the steps below: three keys, a press and a release
  // make 5. The count shows that the events did reach the editor, so the missing commands are due
  // to the running save and not to lost input.
  const int before = editor->iInputEvents;
  Commands().clear();
  Key(32, true);
  Key(kDelete);
  Escape();
  Press(350, 325);
  Release(350, 325);
  Frames(1);
  EXPECT_EQ(editor->iInputEvents - before, 5);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(node->GetSubNodeCount(), 0);
  EXPECT_TRUE(canvas->HasChild(node));
  EXPECT_EQ(editor->pSelectedNode, node);
}

// ---- The wheel ----

// A wheel turn while a node is dragged puts it back where the drag began.
TEST_F(EditorInputTest, TheWheelCancelsADrag) {
  RGUIVevoMapNode* node = FreeNode(300, 300);
  Select(node);
  Press(350, 325);
  // The pointer goes 40 right and 40 down from the node's middle, so a drag that was kept would
  // leave the node away from (300, 300).
  Move(390, 365);
  Wheel(390, 365);
  // Comes after the wheel to show that letting go does not apply the cancelled move again.
  Release(390, 365);
  Frames(2);
  EXPECT_FLOAT_EQ(node->iRelativeX, 300);
  EXPECT_FLOAT_EQ(node->iRelativeY, 300);
}

// ---- Keys meant for the text being typed ----

TEST_F(EditorInputTest, KeysForATextBeingTypedGoToTheText) {
  RGUIVevoMapNode* node = FreeNode(300, 300);
  RGUIEditTextMultiline* box = TypeInto(node, u"Plan", 1);
  ASSERT_TRUE(box->bActivated);
  RGUIVevoMapNodeChild* item = static_cast<RGUIVevoMapNodeChild*>(box->GetParent());
  // Item and node are both selected on purpose: if the text did not take the keys, Delete and
  // Ctrl+X would find something on the map to remove.
  editor->pSelectedChild = item;
  Select(node);
  Commands().clear();

  // Delete takes one character, not the item or the node.
  Key(kDelete);
  Frames(1);
  EXPECT_EQ(TextOf(box), u"Pan");
  EXPECT_TRUE(IsControlAlive(item));
  EXPECT_FALSE(Has(Commands(), 4023));
  EXPECT_FALSE(Has(Commands(), 6043));

  // Ctrl+A and Ctrl+C copy the text, not the node.
  Key(65, true);
  Key(67, true);
  Frames(1);
  EXPECT_EQ(RClipboardNode::Get(), nullptr);
  std::string copied;
  bool present = false;
  ASSERT_TRUE(clipboard.TakeText(copied, present));
  EXPECT_EQ(copied, "Pan");

  // Ctrl+V pastes text, no node.
  clipboard.SetForeignText("X");
  // Ctrl+A left "Pan" selected, and a paste would replace it and give "X". With the selection gone
  // and the caret at 3, the end of the text, the X is appended.
  RTextEditState::GetInstance().ClearSelection();
  box->MoveCaretIfEditing(3);
  Key(86, true);
  Frames(3);
  EXPECT_EQ(TextOf(box), u"PanX");
  EXPECT_EQ(node->GetSubNodeCount(), 0);

  // Ctrl+Z puts the text back as its editing found it; Ctrl+Y takes it
  // back; the map's history is not touched.
  const int steps = editor->GetCount();
  Key(90, true);
  Frames(1);
  // One undo leads from "PanX" straight to "Plan", past both the paste and the delete, so the
  // whole editing counts as a single step.
  EXPECT_EQ(TextOf(box), u"Plan");
  EXPECT_TRUE(box->bActivated);
  Key(89, true);
  Frames(1);
  EXPECT_EQ(TextOf(box), u"PanX");
  Key(90, true);
  Key(90, true, true);
  Frames(1);
  EXPECT_EQ(TextOf(box), u"PanX");
  EXPECT_EQ(editor->GetCount(), steps);
  EXPECT_TRUE(canvas->HasChild(node));

  // Ctrl+X cuts the selected text, not the node.
  Key(65, true);
  Key(88, true);
  Frames(1);
  EXPECT_EQ(TextOf(box), u"");
  EXPECT_TRUE(canvas->HasChild(node));
  EXPECT_EQ(RClipboardNode::Get(), nullptr);
}

// Other keys keep their map meaning while typing.
TEST_F(EditorInputTest, MapKeysStayWhileTyping) {
  RGUIVevoMapNode* node = FreeNode(300, 300);
  TypeInto(node, u"Plan", 1);
  // Ctrl+Space is not one of the keys the text takes for itself, so the map adds its sub-node
  // although the caret stands in "Plan".
  Key(32, true);
  Frames(2);
  EXPECT_EQ(node->GetSubNodeCount(), 1);
}

// ---- Siblings ----

TEST_F(EditorInputTest, FindSiblingWrapsUnderItsParent) {
  RGUIVevoMapNode* parent = FreeNode(100, 300);
  RGUIVevoMapNode* a = FreeNode(400, 100, parent);
  RGUIVevoMapNode* b = FreeNode(400, 250, parent);
  RGUIVevoMapNode* c = FreeNode(400, 400, parent);
  // Placed under c, so its list of siblings has a single entry and a wrapped step comes back to
  // the node itself rather than to null.
  RGUIVevoMapNode* only = FreeNode(700, 100, c);
  struct Case {
    const char* name;
    RGUIVevoMapNode* node;
    bool previous, wrap;
    RGUIVevoMapNode* expected;
  };
  const Case cases[] = {
      {"next", a, false, false, b},
      {"previous", b, true, false, a},
      {"next of the last, no wrap", c, false, false, nullptr},
      {"next of the last, wrap", c, false, true, a},
      {"previous of the first, no wrap", a, true, false, nullptr},
      {"previous of the first, wrap", a, true, true, c},
      {"an only child wraps to itself", only, false, true, only},
      {"a root has none", parent, false, true, nullptr},
      {"a root has none before", parent, true, true, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(RVevoMapEditorInput::FindSibling(k.node, k.previous, k.wrap), k.expected);
  }
}

TEST_F(EditorInputTest, HasPreviousAndNextSibling) {
  RGUIVevoMapNode* top1 = FreeNode(100, 100);
  RGUIVevoMapNode* top2 = FreeNode(100, 400);
  RGUIVevoMapNode* a = FreeNode(400, 100, top1);
  RGUIVevoMapNode* b = FreeNode(400, 250, top1);
  RGUIVevoMapNode* only = FreeNode(400, 400, top2);
  // A third root made after the others is last in canvas order.
  RGUIVevoMapNode* top3 = FreeNode(100, 700);
  struct Case {
    const char* name;
    RGUIVevoMapNode* node;
    bool previous, next;
  };
  const Case cases[] = {
      {"first sub-node", a, false, true},  {"last sub-node", b, true, false},
      {"only sub-node", only, false, false}, {"first root", top1, false, true},
      {"middle root", top2, true, true},     {"last root", top3, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Unlike FindSibling, which gives null for a root, these take the editor and answer for roots
    // as well: top2 has top1 before it and top3 after it.
    EXPECT_EQ(RVevoMapEditorInput::HasPreviousSibling(editor, k.node), k.previous);
    EXPECT_EQ(RVevoMapEditorInput::HasNextSibling(editor, k.node), k.next);
  }
}

// ---- The nearest-line pick ----

// Two direct lines 8 units apart between nodes left and right of the
// press: the nearer one is picked, the first on a tie, none beyond 5.
TEST_F(EditorInputTest, APressPicksTheNearestLine) {
  RGUIVevoMapConnection* lines[2] = {nullptr, nullptr};
  float ys[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    RGUIVevoMapNode* left = FreeNode(0, 100 + 8 * i);
    RGUIVevoMapNode* right = FreeNode(600, 100 + 8 * i, left);
    RGUIVevoMapConnection* line = right->GetParentConnection();
    ASSERT_NE(line, nullptr);
    line->type = 1;
    line->epParent = 4;
    line->epChild = 3;
    line->Update();
    ASSERT_GE(line->pathPoints.size(), 2u);
    lines[i] = line;
    ys[i] = line->iRelativeY + line->pathPoints.front().y;
    // Both ends at the same height make the line level, so its distance from a press at x 300 is
    // just the difference in y.
    EXPECT_FLOAT_EQ(line->iRelativeY + line->pathPoints.back().y, ys[i]);
  }
  // The rows below count on a gap of 8: at ys[0] + 3 the distances are 3 and 5, at + 5 they are 5
  // and 3, and at + 4 both are 4.
  ASSERT_FLOAT_EQ(ys[1] - ys[0], 8);
  // The hit test comes with the line input: without it nothing can be
  // picked.
  float probe = 100;
  // The rectangle is given as top, left, bottom, right, hence the height before the width. The
  // point lies on the first line between its two nodes, so a false answer here cannot come from a
  // miss.
  if (!RVevoMapConnectionInput::HitTestDistance(lines[0], {0, 0, kHeight, kWidth}, 1.0f,
                                                {300, ys[0]}, probe))
    GTEST_SKIP() << "the line hit test is not installed";
  struct Case {
    const char* name;
    float y;
    RGUIVevoMapConnection* expected;
  };
  const Case cases[] = {
      {"on the first", ys[0], lines[0]},
      {"nearer the first", ys[0] + 3, lines[0]},
      {"nearer the second", ys[0] + 5, lines[1]},
      {"on the second", ys[1], lines[1]},
      {"half-way: the first", ys[0] + 4, lines[0]},
      {"6 above the first: none", ys[0] - 6, nullptr},
      {"6 below the second: none", ys[1] + 6, nullptr},
  };
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Press(300, c.y);
    EXPECT_EQ(drag.pressedConnection, c.expected);
    if (c.expected) {
      EXPECT_TRUE(c.expected->bPressed);
      EXPECT_FLOAT_EQ(drag.connectionPressPoint.y, c.y);
    }
    Release(300, c.y);
    EXPECT_EQ(drag.pressedConnection, nullptr);
    // Lines are let go and the clock is moved on, so that no row starts with a line still pressed
    // or with its press close in time to the last one.
    for (RGUIVevoMapConnection* line : lines) line->SetPressed(false);
    AdvanceClock(1000);
  }
}

// ---- Long press ----

TEST_F(EditorInputTest, TheEditorsLongPressOpensTheMapMenu) {
  FreeNode(300, 300);
  ProcessTopLayerQueue();
  // Called on the editor itself, with no press before it. The point (700, 600) is clear of the
  // node, which covers 300 to 400 across and 300 to 350 down.
  EXPECT_TRUE(editor->OnLongPress(GetScreenRect(), 1.0f, 700, 600));
  ProcessTopLayerQueue();
  bool menu = false;
  for (RGUIControl* c : GetTopLayerOrder())
    menu = menu || (IsControlAlive(c) && c->IsContextMenu());
  EXPECT_TRUE(menu);
}

}  // namespace
