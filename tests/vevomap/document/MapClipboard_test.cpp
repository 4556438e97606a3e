// The node clipboard and the delete of a node, driven as the editor's
// commands drive them: the tree, the layout around the changed branch and
// the undo history after each operation, after its undo and after its
// redo; the clipboard's media folders; a whole map copied from another
// editor; and a copy made while the previous copy's job still reads its
// tree. Jobs are kept by a recording job starter and run when the test
// says so (one on a thread of its own).
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIRegistry.h"
#include "support/TestEnv.h"
#include "tests/gui/content/AudioTestSupport.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/document/RVevoMapXml.h"

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// A file that can't be opened yields an empty string rather than an error. The test of the pasted
// player relies on this: it compares the bytes of a map copy that isn't there with "".
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every node's place follows from the whole tree (depth across, the order
// of a walk down), so a branch that leaves or comes back moves nodes all
// over the map.
void LayOutWholeMap(RGUIVevoMapNode* node) {
  // The node serves just to find its editor, so any node of the map leads to the same layout. A
  // null node, a node without an editor or an editor that is no longer alive leaves everything
  // where it is.
  RGUIVevoMapEditor* editor = node ? node->GetEditor() : nullptr;
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) return;
  // The row runs on across the roots. For the map of BuildMap this gives A 0,0; A0 150,60; A1
  // 150,120; A2 150,180; B 0,240; B0 150,300; B00 300,360. Taking A1 out pulls A2 up to 120 and B
  // up to 180, so a wrong undo shows in the places of both roots' branches.
  int row = 0;
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
    std::vector<std::pair<RGUIVevoMapNode*, int>> stack{{top, 0}};
    while (!stack.empty()) {
      auto [n, depth] = stack.back();
      stack.pop_back();
      n->AnimateToPosition(150.0f * depth, 60.0f * row++);
      // Pushed in reverse because the stack hands back the last entry first: the sub-node with the
      // lowest index is then placed first, and its whole branch before its next sibling.
      for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it)
        stack.push_back({it->second, depth + 1});
    }
  }
}
// For tests that look at the place an operation itself gives a node, which a layout of the whole
// map would overwrite.
void NoLayout(RGUIVevoMapNode*) {}

// Notes the size of each deleted step's layout record.
class RecordingEditor : public RGUIVevoMapEditor {
 public:
  RecordingEditor() : RGUIVevoMapEditor(nullptr, false, true) {}
  void AddDeleted(RUndoRedoObject* object, int value, int code, RUndoRedoData* undoData,
                  RUndoRedoData* redoData, bool grouped) override {
    // The cast yields null for a step without undo data as well as for data of another kind. Both
    // are noted as -1, which can't be mistaken for a record that holds zero nodes.
    auto* layout = dynamic_cast<RVevoMapBranchLayoutInfo*>(undoData);
    deletedRecordNodes.push_back(layout ? static_cast<int>(layout->GetNodeCount()) : -1);
    // The count is taken before the data is handed on, and the call to the base class is what puts
    // the step into the history; without it there would be nothing to undo.
    RGUIVevoMapEditor::AddDeleted(object, value, code, undoData, redoData, grouped);
  }
  // One entry for each delete step, in the order of the steps. Tests clear it before the operation
  // and compare it with a list of one entry, which proves the number of steps along with the
  // record's size.
  std::vector<int> deletedRecordNodes;
};

// Swaps the base fixture's editor for a recording one and keeps started jobs until a test runs
// them. Tests that go through a table of cases build the map anew in each case and empty the
// editor at the end, since editor, canvas, clipboard and job list are shared by all cases of a
// test.
class MapClipboardTest : public MapTest {
 protected:
  // Marks the node and makes it the editor's selected node, as the editor
  // does when told that a node was selected.
  void Choose(RGUIVevoMapNode* node) {
    node->Select();
    // The node must already be on an editor, as the result of GetEditor is used without a test for
    // null.
    node->GetEditor()->pSelectedNode = node;
  }
  void SetUp() override {
    MapTest::SetUp();
    // Content is cloned through the control factory.
    InstallGuiContent();
    InstallTextEditing();
    UseLayout(&LayOutWholeMap);
    KeepStartedJobs();
    // The fixture's editor is replaced by one that notes its records.
    editor->DeleteLater();
    // recording and editor name the same object. The typed pointer gives access to the noted
    // records, while the inherited one is what the shared helpers and most test lines use.
    recording = new RecordingEditor();
    root->AddChild(recording);
    editor = recording;
    // The canvas has to follow the editor: the inherited pointer still names the canvas of the
    // editor just queued for deletion.
    canvas = editor->GetCanvas();
    // The map editor's canvas zooms.
    canvas->SetZoomEnabled(true);
    editor->Enable();
    dir = TestEnv::MakeTempDir("clipboard");
    // This folder lies below the application's data folder and not in the test's own temporary
    // folder, so media copied by an earlier test would still be there. Removing a folder that
    // doesn't exist is no error.
    clipboardFolder = N(RFile::GetAppDataFolder()) + "/.Clipboard";
    fs::remove_all(clipboardFolder);
  }
  void TearDown() override {
    // Kept jobs run while the starter and the clipboard still exist. A copy job holds on to the
    // tree it was started for, so dropping the job unrun would leave that tree held.
    RunKeptJobs();
    RBackgroundTasks::SetStarter(nullptr);
    ReleaseClipboardNode();
    // The history goes first, because its steps refer to nodes that were taken out of the map and
    // that an undo or redo would put back.
    editor->Clear();
    editor->RemoveAllNodes();
    DeleteQueued();
    // Stopped after the queued controls were deleted, so that players among them are gone before
    // the engine is.
    if (engineStarted) {
      AudioTestSupport::DropVolumeControls();
      AudioTestSupport::StopEngine();
    }
    MapTest::TearDown();
  }
  // Fills in the relayout entry alone; the table's other entries keep their default values. A test
  // may call this again to replace the layout chosen in SetUp.
  static void UseLayout(void (*layout)(RGUIVevoMapNode*)) {
    RVevoMapEditorUi::Table t;
    t.relayoutFromTop = layout;
    RVevoMapEditorUi::Install(t);
  }
  static void DeleteQueued() {
    // Deleting a control can queue further ones, so a single pass may not be enough. The limit of
    // eight passes keeps a queue that refills itself from hanging the test.
    for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  }

  // With a parent the new node goes in as the last sub-node (index -1), without one it becomes a
  // root. When the parent is on another editor than the fixture's, that editor has to be passed
  // too, since it isn't taken from the parent.
  RGUIVevoMapNode* Named(RGUIVevoMapNode* parent, const std::u16string& title,
                         RGUIVevoMapEditor* into = nullptr) {
    if (!into) into = editor;
    RGUIVevoMapNode* node = parent ? into->AddNode(parent, new RGUIVevoMapNode(true), true, false, -1)
                                   : into->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    node->SetTitleText(title, nullptr);
    return node;
  }
  // A map of two roots: A with three sub-nodes A0, A1, A2; B with B0, which
  // has B00.
  void BuildMap() {
    // Sets the node pointers of the fixture afresh. They are stale once RemoveAllNodes has run, so
    // a case has to call this before it reads a, a0, a1, b or b0.
    a = Named(nullptr, u"A");
    a0 = Named(a, u"A0");
    a1 = Named(a, u"A1");
    Named(a, u"A2");
    b = Named(nullptr, u"B");
    b0 = Named(b, u"B0");
    Named(b0, u"B00");
    // Layout() lists nodes in canvas order, so the order is settled before the first snapshot;
    // otherwise a later reordering by Check() would look like a change of layout.
    editor->OrderCanvasChildren();
    LayOutWholeMap(a);
  }
  static std::string Title(const RGUIVevoMapNode* node) {
    // A null node, a node without a title control and a title without text all become "?", so a
    // damaged branch appears as a readable difference in the compared text instead of crashing the
    // test.
    const RGUIControl* title = node ? node->GetNodeTitleControl() : nullptr;
    return title && title->GetText() ? N(title->GetText()) : "?";
  }
  // A branch as text: titles with their sub-nodes in index order.
  static std::string Branch(RGUIVevoMapNode* top) {
    // Depth counts from the node handed in, not from the map's root. The branch of B0 therefore
    // reads "B0\n B00\n", although B0 itself is a sub-node of B, and a clipboard tree can be
    // compared in the same form.
    std::ostringstream out;
    std::vector<std::pair<RGUIVevoMapNode*, int>> stack{{top, 0}};
    while (!stack.empty()) {
      auto [n, depth] = stack.back();
      stack.pop_back();
      out << std::string(depth, ' ') << Title(n) << "\n";
      for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it)
        stack.push_back({it->second, depth + 1});
    }
    return out.str();
  }
  // The map as text, roots in canvas order.
  std::string Tree(RGUIVevoMapEditor* of = nullptr) const {
    std::string text;
    for (RGUIVevoMapNode* top : (of ? of : editor)->GetTopLevelNodesInOrder()) text += Branch(top);
    return text;
  }
  // Every node's place, in canvas order.
  std::string Layout() const {
    std::ostringstream out;
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      // The canvas holds connections and other controls besides nodes, so the type is tested
      // before the cast.
      if (child->ctControlType != RGUIVevoMapNode::kType) continue;
      auto* n = static_cast<RGUIVevoMapNode*>(child);
      // Compares the places the nodes are heading for. The layout moves them with
      // AnimateToPosition, so their present positions may still be on the way.
      out << Title(n) << " " << n->GetTargetX() << "," << n->GetTargetY() << "\n";
    }
    return out.str();
  }
  std::string Check() {
    // The children are put in order before the tree is checked. An empty result means that the
    // check found nothing to report.
    editor->OrderCanvasChildren();
    return CheckTree();
  }
  // Every node of a branch.
  static std::vector<RGUIVevoMapNode*> Nodes(RGUIVevoMapNode* top) {
    std::vector<RGUIVevoMapNode*> nodes;
    std::vector<RGUIVevoMapNode*> stack{top};
    while (!stack.empty()) {
      RGUIVevoMapNode* n = stack.back();
      stack.pop_back();
      nodes.push_back(n);
      // Sub-nodes go on the stack in index order and come off in reverse, so the branch of A is
      // listed as A, A2, A1, A0. An unchanged branch gives the same list again, which lets two
      // lists be compared node by node.
      for (const auto& [index, sub] : n->subNodes) stack.push_back(sub);
    }
    return nodes;
  }
  static size_t LiveCount(const std::vector<RGUIVevoMapNode*>& nodes) {
    size_t live = 0;
    // The list may hold pointers to nodes that were deleted meanwhile. They are merely handed to
    // IsControlAlive and not followed here.
    for (RGUIVevoMapNode* n : nodes) live += IsControlAlive(n, RGUIVevoMapNode::kType) ? 1 : 0;
    return live;
  }
  void AddContent(RGUIVevoMapNode* node, RGUIControl* content) {
    // Content sits in a node inside a wrapper control. The wrapper is tied to the fixture's
    // editor, so this helper is for nodes of that editor; tests with a second editor build the
    // wrapper themselves.
    auto* wrapper = new RGUIVevoMapNodeChild(content, editor, true);
    node->AddChild(wrapper);
    wrapper->SetEditor(editor);
  }
  static RGUIAudioPlayer* PlayerOf(RGUIVevoMapNode* top) {
    // Looks at content wrapped directly below a node and returns the first player it meets, or
    // null when the branch has none. The branches searched here hold a single player, so the order
    // of the walk doesn't matter.
    for (RGUIVevoMapNode* n : Nodes(top)) {
      for (int i = 0; i < n->GetChildCount(); ++i) {
        RGUIControl* child = n->GetChild(i);
        if (child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
        RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(child)->GetContent();
        if (content && content->ctControlType == RGUIAudioPlayer::kType)
          return static_cast<RGUIAudioPlayer*>(content);
      }
    }
    return nullptr;
  }

 public:
  RecordingEditor* recording = nullptr;
  // Set by BuildMap and valid until the nodes are removed. Case tables refer to them by pointer to
  // member, because a plain pointer stored in the table would be read before the case has built
  // its map.
  RGUIVevoMapNode* a = nullptr;
  RGUIVevoMapNode* a0 = nullptr;
  RGUIVevoMapNode* a1 = nullptr;
  RGUIVevoMapNode* b = nullptr;
  RGUIVevoMapNode* b0 = nullptr;
  std::string dir;
  std::string clipboardFolder;
  // Set by a test right after the engine has started, so that TearDown stops it even when a later
  // assertion ends the test early.
  bool engineStarted = false;
};

// What Tree() gives right after BuildMap, with one leading space for each level.
const char* const kTreeBefore = "A\n A0\n A1\n A2\nB\n B0\n  B00\n";

TEST_F(MapClipboardTest, DeleteTakesTheNodeAsOneStepThatUndoAndRedoTake) {
  struct Case {
    const char* name;
    // The node handed over (null: the selected one) and the node selected.
    RGUIVevoMapNode* MapClipboardTest::*given;
    RGUIVevoMapNode* MapClipboardTest::*selected;
    const char* treeAfter;
    // Nodes in the step's layout record: the parent and the branch.
    int recordNodes;
  };
  // The record counts are worked out from the map: B0 is recorded with its parent B and its
  // sub-node B00, which makes 3; A1 with A makes 2; the root B has no parent and counts itself, B0
  // and B00, again 3. A count of -1 stands for no step at all.
  const Case cases[] = {
      {"a branch handed over", &MapClipboardTest::b0, nullptr, "A\n A0\n A1\n A2\nB\n", 3},
      {"the selected node", nullptr, &MapClipboardTest::a1, "A\n A0\n A2\nB\n B0\n  B00\n", 2},
      {"a selected root", nullptr, &MapClipboardTest::b, "A\n A0\n A1\n A2\n", 3},
      {"nothing selected", nullptr, nullptr, kTreeBefore, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildMap();
    ASSERT_EQ(Tree(), kTreeBefore);
    const std::string layoutBefore = Layout();
    if (c.selected) Choose(this->*c.selected);
    recording->deletedRecordNodes.clear();

    // A node handed over is deleted whether or not it is selected; null falls back to the selected
    // node, and with neither the map has to stay as it is.
    editor->DeleteSelectedNode(c.given ? this->*c.given : nullptr);
    EXPECT_EQ(Tree(), c.treeAfter);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(editor->pSelectedNode, nullptr);
    if (c.recordNodes < 0) {
      EXPECT_EQ(editor->GetCount(), 0);
      EXPECT_TRUE(recording->deletedRecordNodes.empty());
    } else {
      EXPECT_EQ(editor->LastChangeCode(), 7035);
      EXPECT_EQ(recording->deletedRecordNodes, std::vector<int>{c.recordNodes});
      // Taken once after the delete itself, so that both redos are measured against the first
      // result and not against each other.
      const std::string layoutAfter = Layout();
      // The second round undoes what a redo has done, which proves that a step can still be used
      // after having gone through both directions.
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(editor->Undo());
        EXPECT_EQ(Tree(), kTreeBefore);
        EXPECT_EQ(Layout(), layoutBefore);
        EXPECT_EQ(Check(), "");
        ASSERT_TRUE(editor->Redo());
        EXPECT_EQ(Tree(), c.treeAfter);
        EXPECT_EQ(Layout(), layoutAfter);
        EXPECT_EQ(Check(), "");
      }
    }
    editor->Clear();
    editor->RemoveAllNodes();
  }
}

TEST_F(MapClipboardTest, APasteAddsOneNodeOrTheBranchAsOneStepThatUndoAndRedoTake) {
  struct Case {
    const char* name;
    bool withSubNodes;
    const char* treeAfter;
    uint32_t nodesAdded;
  };
  // The sub-nodes are left out at the paste and not at the copy: the clipboard holds the whole
  // branch of four in both cases, and the flag decides whether one node or all four are added.
  const Case cases[] = {
      {"without sub-nodes", false, "A\n A0\n A1\n A2\nB\n B0\n  B00\n A\n", 1},
      {"with sub-nodes", true, "A\n A0\n A1\n A2\nB\n B0\n  B00\n A\n  A0\n  A1\n  A2\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildMap();
    Choose(a);
    editor->CopySelectedNode();
    // A copy records nothing and leaves the map as it was, deselected.
    EXPECT_EQ(editor->GetCount(), 0);
    EXPECT_EQ(editor->pSelectedNode, nullptr);
    ASSERT_EQ(Branch(RClipboardNode::Get()), "A\n A0\n A1\n A2\n");
    EXPECT_EQ(KeptJobs().size(), 1u);
    RunKeptJobs();
    const std::string layoutBefore = Layout();
    // Seven nodes before the paste, so the map holds 8 or 11 after it.
    const uint32_t countBefore = editor->uNodeCount;

    // The node selected at the paste becomes the parent. B already has B0 at index 0, so the
    // pasted node gets index 1.
    Choose(b);
    RGUIVevoMapNode* pasted = editor->PasteNode(c.withSubNodes);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(Tree(), c.treeAfter);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(pasted->GetParentNode(), b);
    EXPECT_EQ(pasted->GetIndexInParent(), 1);
    EXPECT_EQ(editor->uNodeCount, countBefore + c.nodesAdded);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(editor->GetCount(), 1);
    EXPECT_EQ(editor->LastChangeCode(), 7036);
    // The clipboard is unchanged: it pastes again.
    EXPECT_EQ(Branch(RClipboardNode::Get()), "A\n A0\n A1\n A2\n");
    // Kept as pointers, not as titles: a redo has to bring back these very nodes, and a fresh
    // clone with the same titles would fail.
    const std::vector<RGUIVevoMapNode*> pastedNodes = Nodes(pasted);
    const std::string layoutAfter = Layout();

    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(editor->Undo());
      EXPECT_EQ(Tree(), kTreeBefore);
      EXPECT_EQ(Layout(), layoutBefore);
      EXPECT_EQ(editor->uNodeCount, countBefore);
      EXPECT_EQ(Check(), "");
      ASSERT_TRUE(editor->Redo());
      EXPECT_EQ(Tree(), c.treeAfter);
      EXPECT_EQ(Layout(), layoutAfter);
      EXPECT_EQ(editor->uNodeCount, countBefore + c.nodesAdded);
      EXPECT_EQ(Check(), "");
      // The same nodes came back.
      EXPECT_EQ(b->GetSubNode(1), pasted);
      EXPECT_EQ(Nodes(pasted), pastedNodes);
    }
    editor->Clear();
    editor->RemoveAllNodes();
  }
}

TEST_F(MapClipboardTest, ATopLevelPasteGoesToThePressPointOrIntoAnEmptyMapAtTheOrigin) {
  // The layout of the whole map puts roots at x 0, which would hide the place that the paste
  // chose.
  UseLayout(&NoLayout);
  struct Case {
    const char* name;
    bool emptyMap;
    float targetX, targetY;
    bool zoomToFit;
  };
  const Case cases[] = {
      {"a map with a root", false, 300, 400, false},
      {"an empty map", true, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildMap();
    Choose(a);
    editor->CopySelectedNode();
    RunKeptJobs();
    // Emptied after the copy, which shows that the clipboard's tree lives apart from the map it
    // was copied from.
    if (c.emptyMap) editor->RemoveAllNodes();
    // The canvas serves both cases, so a request left over from elsewhere would spoil the check.
    canvas->bZoomToFitRequest = false;
    // Given in the empty map as well, where the expected place 0,0 shows that the press point is
    // not used.
    canvas->SetPressContent(RPointF{300, 400});

    // The copy has dropped the selection and nothing was chosen since, so there is no parent and
    // the branch becomes a root.
    RGUIVevoMapNode* pasted = editor->PasteNode(true);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetParentNode(), nullptr);
    EXPECT_TRUE(editor->GetTopLevelNodes().count(pasted));
    EXPECT_TRUE(pasted->bLayoutSchemaRoot);
    EXPECT_EQ(pasted->GetTargetX(), c.targetX);
    EXPECT_EQ(pasted->GetTargetY(), c.targetY);
    EXPECT_EQ(canvas->bZoomToFitRequest, c.zoomToFit);
    EXPECT_EQ(Check(), "");
    editor->Clear();
    editor->RemoveAllNodes();
  }
}

TEST_F(MapClipboardTest, CutThenUndoPutsTheNodeBackAtItsIndexAndTheClipboardKeepsIt) {
  struct Case {
    const char* name;
    RGUIVevoMapNode* MapClipboardTest::*cut;
    const char* treeAfter;
    const char* clipboard;
    int recordNodes;
  };
  const Case cases[] = {
      {"a middle sub-node", &MapClipboardTest::a1, "A\n A0\n A2\nB\n B0\n  B00\n", "A1\n", 2},
      {"a branch", &MapClipboardTest::b0, "A\n A0\n A1\n A2\nB\n", "B0\n B00\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildMap();
    const std::string layoutBefore = Layout();
    RGUIVevoMapNode* node = this->*c.cut;
    // Parent and index are noted while the node is still in the map, for comparison after the
    // undo. The node pointer stays valid over the cut, as the undo brings back the same object.
    RGUIVevoMapNode* parent = node->GetParentNode();
    const int index = node->GetIndexInParent();
    recording->deletedRecordNodes.clear();
    Choose(node);

    editor->CutSelectedNode();
    EXPECT_EQ(Tree(), c.treeAfter);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(editor->LastChangeCode(), 7035);
    // The record holds the parent and the branch, not the root's tree.
    EXPECT_EQ(recording->deletedRecordNodes, std::vector<int>{c.recordNodes});
    EXPECT_EQ(Branch(RClipboardNode::Get()), c.clipboard);

    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(Tree(), kTreeBefore);
    EXPECT_EQ(node->GetParentNode(), parent);
    EXPECT_EQ(node->GetIndexInParent(), index);
    EXPECT_EQ(Layout(), layoutBefore);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Branch(RClipboardNode::Get()), c.clipboard);
    // The clipboard holds a clone. If it held the cut node itself, the undo would put one node
    // into the map and the clipboard at once.
    EXPECT_NE(RClipboardNode::Get(), node);
    RunKeptJobs();
    editor->Clear();
    editor->RemoveAllNodes();
  }
}

TEST_F(MapClipboardTest, WithoutSelectionCopyTakesTheFirstRootAndCutDoesNothing) {
  struct Case {
    const char* name;
    bool cut;
    bool emptyMap;
    const char* clipboard;  // empty: no clipboard node
  };
  const Case cases[] = {
      {"copy", false, false, "A\n A0\n A1\n A2\n"},
      {"cut", true, false, ""},
      {"copy in an empty map", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the clipboard of the copy case would still be there for the cut case and be
    // taken for its result.
    ReleaseClipboardNode();
    if (!c.emptyMap) BuildMap();
    const std::string before = Tree();
    if (c.cut)
      editor->CutSelectedNode();
    else
      editor->CopySelectedNode();
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(editor->GetCount(), 0);
    RGUIVevoMapNode* clipboard = RClipboardNode::Get();
    EXPECT_EQ(clipboard ? Branch(clipboard) : "", c.clipboard);
    // The job that fills the media folders goes with a clipboard node; where nothing was copied,
    // none may be started.
    EXPECT_EQ(KeptJobs().size(), clipboard ? 1u : 0u);
    // An empty clipboard pastes nothing.
    if (!clipboard) {
      EXPECT_EQ(editor->PasteNode(true), nullptr);
    }
    EXPECT_EQ(Tree(), before);
    RunKeptJobs();
    editor->RemoveAllNodes();
  }
}

TEST_F(MapClipboardTest, TheClipboardHoldsNoCrossLinksAndPastesWithout) {
  BuildMap();
  // Two kinds of link: this one has both ends in the copied branch, the next one leads from the
  // branch to the other root. Neither may reach the clipboard.
  RGUIVevoMapConnection* inside = AddCrossLink(a0, a1);
  AddCrossLink(a1, b);
  editor->OrderCanvasChildren();
  Choose(a);
  editor->CopySelectedNode();
  for (RGUIVevoMapNode* n : Nodes(RClipboardNode::Get())) {
    EXPECT_TRUE(n->crossLinks.empty()) << Title(n);
    EXPECT_TRUE(n->incomingCrossLinks.empty()) << Title(n);
  }
  Choose(b);
  RGUIVevoMapNode* pasted = editor->PasteNode(true);
  ASSERT_NE(pasted, nullptr);
  for (RGUIVevoMapNode* n : Nodes(pasted)) EXPECT_TRUE(n->crossLinks.empty()) << Title(n);
  EXPECT_EQ(Check(), "");
  // The source keeps its own.
  EXPECT_EQ(a0->crossLinks.size(), 1u);
  EXPECT_TRUE(canvas->HasChild(inside));
}

TEST_F(MapClipboardTest, APasteGoesOntoThePastingEditorWhicheverEditorCopied) {
  BuildMap();
  auto* other = new RGUIVevoMapEditor(nullptr, false, true);
  root->AddChild(other);
  other->Enable();
  RGUIVevoMapNode* target = Named(nullptr, u"T", other);
  Choose(a);
  editor->CopySelectedNode();
  RunKeptJobs();
  // The copying editor's canvas must not gain a single control when the other editor pastes.
  const size_t canvasBefore = canvas->GetChildCount();

  Choose(target);
  RGUIVevoMapNode* pasted = other->PasteNode(true);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(Tree(other), "T\n A\n  A0\n  A1\n  A2\n");
  EXPECT_EQ(pasted->GetParent(), other->GetCanvas());
  EXPECT_EQ(pasted->GetEditor(), other);
  EXPECT_EQ(other->uNodeCount, 5u);
  EXPECT_EQ(other->LastChangeCode(), 7036);
  EXPECT_EQ(canvas->GetChildCount(), canvasBefore);
  EXPECT_EQ(Tree(), kTreeBefore);
  EXPECT_EQ(editor->GetCount(), 0);
  // The clipboard now belongs to the pasting editor: its end releases it.
  other->Clear();
  // DeleteLater only queues the editor. The clipboard is released once DeleteQueued has really
  // ended it.
  other->DeleteLater();
  DeleteQueued();
  EXPECT_EQ(RClipboardNode::Get(), nullptr);
}

TEST_F(MapClipboardTest, TheCopyJobFillsTheClipboardFoldersAtOnceInsideTheNewMapWizard) {
  ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
  engineStarted = true;
  struct Case {
    const char* name;
    bool insideWizard;
  };
  const Case cases[] = {{"in the map editor", false}, {"inside the wizard", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(clipboardFolder);
    // A plain control stands for the wizard. It is made in both cases, and the cases differ just
    // in whether the map hangs below it or directly below the root.
    auto* wizard = new TestControl(70);
    root->AddChild(wizard);
    auto* map = new RGUIVevoMapEditor(nullptr, false, true);
    (c.insideWizard ? static_cast<RGUIControl*>(wizard) : root)->AddChild(map);
    RGUIVevoMapNode* top = Named(nullptr, u"Top", map);
    RGUIVevoMapNode* sub = Named(top, u"Sub", map);
    auto* player = new RGUIAudioPlayer(true);
    ASSERT_TRUE(player->LoadAudioFile(AudioTestSupport::WriteWav(dir, "song.wav", 100)));
    auto* wrapper = new RGUIVevoMapNodeChild(player, map, true);
    sub->AddChild(wrapper);
    wrapper->SetEditor(map);
    Choose(top);

    map->CopySelectedNode();
    // Inside the wizard the copy fills the folders before it returns and hands no job to the
    // starter. Elsewhere the song appears only after RunKeptJobs.
    EXPECT_EQ(KeptJobs().size(), c.insideWizard ? 0u : 1u);
    EXPECT_EQ(fs::exists(clipboardFolder + "/Audio/song.wav"), c.insideWizard);
    const auto ends = RunKeptJobs();
    if (!c.insideWizard) {
      EXPECT_EQ(ends, (decltype(ends){{RProcessInterface::kFinished, u""}}));
    }
    // The folder for images is made although this map holds no image.
    EXPECT_TRUE(fs::is_directory(clipboardFolder + "/Images"));
    EXPECT_EQ(ReadFile(clipboardFolder + "/Audio/song.wav"), ReadFile(dir + "/song.wav"));
    ReleaseClipboardNode();
    map->RemoveAllNodes();
    wizard->DeleteLater();
    DeleteQueued();
  }
}

TEST_F(MapClipboardTest, APastedPlayerWhoseFileIsGoneTakesTheClipboardsCopy) {
  ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
  engineStarted = true;
  struct Case {
    const char* name;
    bool sourceDeleted;
    bool mapHasTheName;
    // Where the pasted player's file is: "source", "map" or "none".
    const char* pastedFile;
    const char* mapCopy;  // the bytes of the map's copy; "" when none
  };
  // With the source gone, the clipboard's file is copied into the map's Audio folder and the
  // pasted player is pointed at it. With the source still in place nothing is copied. A file of
  // that name already in the map is neither overwritten nor taken over.
  const Case cases[] = {
      {"the file is gone", true, false, "map", "clip"},
      {"the file is still there", false, false, "source", ""},
      // Left as it is: the player keeps the path it had.
      {"the map has a file of the name", true, true, "source", "own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(clipboardFolder);
    editor->SetDocumentPath(W(dir + "/Plan.nodl"));
    // The cache folder follows from the document's path, which is the same in all cases, so what
    // an earlier case left there is removed.
    const std::string mapAudio = N(editor->GetCacheFolder()) + "/Audio";
    fs::remove_all(mapAudio);
    BuildMap();
    fs::create_directories(dir + "/src");
    const std::string source = dir + "/src/voice.wav";
    auto* player = new RGUIAudioPlayer(true);
    ASSERT_TRUE(player->LoadAudioFile(AudioTestSupport::WriteWav(dir + "/src", "voice.wav", 100)));
    AddContent(a0, player);
    Choose(a);
    editor->CopySelectedNode();
    RunKeptJobs();
    ASSERT_TRUE(fs::exists(clipboardFolder + "/Audio/voice.wav"));
    // Tells the copies apart.
    ASSERT_TRUE(TestEnv::WriteBytes(clipboardFolder + "/Audio/voice.wav",
                                    AudioTestSupport::WavOf(200)));
    // Three lengths keep the files apart: the source has 100, the clipboard's copy 200 and the
    // map's own file 300. The bytes found at the end thus tell where they came from.
    if (c.mapHasTheName) {
      fs::create_directories(mapAudio);
      ASSERT_TRUE(TestEnv::WriteBytes(mapAudio + "/voice.wav", AudioTestSupport::WavOf(300)));
    }
    if (c.sourceDeleted) fs::remove(source);

    Choose(b);
    RGUIVevoMapNode* pasted = editor->PasteNode(true);
    ASSERT_NE(pasted, nullptr);
    RGUIAudioPlayer* copy = PlayerOf(pasted);
    ASSERT_NE(copy, nullptr);
    const std::string file = N(copy->GetAudioFile());
    // Any path other than the two expected ones becomes "none", and the message then shows the
    // path itself.
    const std::string where = file == source ? "source" : file == mapAudio + "/voice.wav" ? "map" : "none";
    EXPECT_EQ(where, c.pastedFile) << file;
    const std::string mapBytes = ReadFile(mapAudio + "/voice.wav");
    const std::string expected = std::string(c.mapCopy) == "clip"  ? AudioTestSupport::WavOf(200)
                                 : std::string(c.mapCopy) == "own" ? AudioTestSupport::WavOf(300)
                                                                   : "";
    EXPECT_EQ(mapBytes, expected);
    // The source's player is untouched.
    EXPECT_EQ(N(player->GetAudioFile()), source);
    ReleaseClipboardNode();
    editor->Clear();
    editor->RemoveAllNodes();
    DeleteQueued();
  }
}

TEST_F(MapClipboardTest, AMapLoadedFromAnotherEditorWritesTheSameContent) {
  UseLayout(&NoLayout);
  BuildMap();
  // The fields set here cover nodes, a connection and its label, so a value that the load leaves
  // out shows as a difference between the two written files.
  a->eSubNodeLayout = 3;
  b0->fSubNodeLayoutSpacing = 70.0f;
  b->bLayoutSchemaRoot = true;
  a1->sNotes = u"notes";
  a0->GetParentConnection()->style = 4;
  a0->GetParentConnection()->GetLabel()->SetText(u"label");
  float y = 0;
  // y runs on over both loops. With the order of Nodes() this gives A 60, A2 120, A1 180, A0 240,
  // then B 300, B0 360 and B00 420, so no two nodes share a place.
  for (RGUIVevoMapNode* n : Nodes(a)) n->SetPosition(10, y += 60);
  for (RGUIVevoMapNode* n : Nodes(b)) n->SetPosition(400, y += 60);
  for (RGUIVevoMapNode* n : Nodes(a)) ApplyThemeLevelStyle(n, -1, true, false);
  for (RGUIVevoMapNode* n : Nodes(b)) ApplyThemeLevelStyle(n, -1, true, false);
  editor->OrderCanvasChildren();

  auto* copy = new RGUIVevoMapEditor(nullptr, false, true);
  root->AddChild(copy);
  copy->GetCanvas()->SetZoomEnabled(true);
  copy->Enable();
  // The target starts with a node and a recorded step; both have to be gone after the load, which
  // replaces the map and its history.
  RGUIVevoMapNode* old = Named(nullptr, u"old", copy);
  copy->AddCreated(old, 0, 7033, nullptr, nullptr, false);

  copy->LoadFromEditor(editor);
  EXPECT_EQ(Tree(copy), kTreeBefore);
  EXPECT_EQ(copy->uNodeCount, editor->uNodeCount);
  EXPECT_EQ(copy->GetCount(), 0);
  EXPECT_TRUE(copy->IsModified());
  EXPECT_TRUE(copy->GetCanvas()->bZoomToFitRequest);
  for (RGUIVevoMapNode* top : copy->GetTopLevelNodes()) {
    for (RGUIVevoMapNode* n : Nodes(top)) EXPECT_EQ(n->GetEditor(), copy);
  }
  const std::string original = dir + "/original.xml";
  const std::string copied = dir + "/copied.xml";
  ASSERT_TRUE(WriteMapContent(editor, W(original), nullptr));
  ASSERT_TRUE(WriteMapContent(copy, W(copied), nullptr));
  // Identities number the nodes in canvas order: equal maps write equal
  // identities, but they are not what is compared.
  const std::regex identity("i(Node|Parent|OriginNode|TargetNode)ID=\"[0-9]+\"");
  const std::string expected = std::regex_replace(ReadFile(original), identity, "ID");
  // Two files that both lack the content would also be equal, so the label is looked for first.
  EXPECT_NE(expected.find("label"), std::string::npos);
  EXPECT_EQ(std::regex_replace(ReadFile(copied), identity, "ID"), expected);
  copy->RemoveAllNodes();
}

TEST_F(MapClipboardTest, ACopyWhileTheCopyJobReadsTheOldTreeKeepsItUntilTheJobEnded) {
  BuildMap();
  Choose(a);
  editor->CopySelectedNode();
  ASSERT_EQ(KeptJobs().size(), 1u);
  // Moved out of the list, and the list cleared, so that the job runs on the thread below and not
  // a second time in TearDown.
  RProcessRequest first = std::move(KeptJobs()[0]);
  KeptJobs().clear();
  const std::vector<RGUIVevoMapNode*> oldTree = Nodes(RClipboardNode::Get());
  ASSERT_EQ(oldTree.size(), 4u);

  RProcessInterface record;
  std::atomic<bool> ended{false};
  // An optional, so that the lock can be let go in the middle of the test by reset(). It is taken
  // before the thread starts, which makes sure that the job can't read the tree first.
  std::optional<RMutexLock> hold;
  hold.emplace(GetAppLock());
  std::thread job([&] {
    first.procedure(record.GetKey(), first.argument);
    ended = true;
  });
  // The job holds its tree and waits for the lock to read it.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The title shows that the job has begun, and the waiter that it stands at the lock. The time
  // bound ends the loop if that never happens, and the check after the loop tells the two endings
  // apart.
  while ((RProcessInterface::GetTitle(record.GetKey()) != u"Copy to Clipboard" ||
          !GetAppLock().HasWaiters()) &&
         std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(GetAppLock().HasWaiters());

  Choose(b);
  editor->CopySelectedNode();
  // Runs the deletions queued by the second copy. The old tree would go here if the waiting job
  // didn't hold it.
  DeleteQueued();
  EXPECT_EQ(Branch(RClipboardNode::Get()), "B\n B0\n  B00\n");
  EXPECT_EQ(LiveCount(oldTree), oldTree.size());
  hold.reset();

  while (!ended && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(ended) << "the copy job did not end";
  job.join();
  EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished);
  // The tree is let go on the job's thread, but its controls are deleted from the queue, which
  // this thread empties.
  DeleteQueued();
  // The job's end let the old tree go.
  EXPECT_EQ(LiveCount(oldTree), 0u);
  EXPECT_EQ(Branch(RClipboardNode::Get()), "B\n B0\n  B00\n");
}

}  // namespace
