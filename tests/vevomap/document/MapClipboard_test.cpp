// The node clipboard and the delete of a node, driven as the editor's
// commands drive them: the tree, the layout around the changed branch and
// the undo history after each operation, after its undo and after its redo.
#include <sstream>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"

namespace {

// Every node's place follows from the whole tree (depth across, the order
// of a walk down), so a branch that leaves or comes back moves nodes all
// over the map.
void LayOutWholeMap(RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = node ? node->GetEditor() : nullptr;
  if (!editor) return;
  int row = 0;
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
    std::vector<std::pair<RGUIVevoMapNode*, int>> stack{{top, 0}};
    while (!stack.empty()) {
      auto [n, depth] = stack.back();
      stack.pop_back();
      n->AnimateToPosition(150.0f * depth, 60.0f * row++);
      for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it)
        stack.push_back({it->second, depth + 1});
    }
  }
}

// Notes the size of each deleted step's layout record.
class RecordingEditor : public RGUIVevoMapEditor {
 public:
  RecordingEditor() : RGUIVevoMapEditor(nullptr, false, true) {}
  void AddDeleted(RUndoRedoObject* object, int value, int code, RUndoRedoData* undoData,
                  RUndoRedoData* redoData, bool grouped) override {
    auto* layout = dynamic_cast<RVevoMapBranchLayoutInfo*>(undoData);
    deletedRecordNodes.push_back(layout ? static_cast<int>(layout->GetNodeCount()) : -1);
    RGUIVevoMapEditor::AddDeleted(object, value, code, undoData, redoData, grouped);
  }
  std::vector<int> deletedRecordNodes;
};

class MapClipboardTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    RVevoMapEditorUi::Table t;
    t.relayoutFromTop = &LayOutWholeMap;
    RVevoMapEditorUi::Install(t);
    // The fixture's editor is replaced by one that notes its records.
    editor->DeleteLater();
    recording = new RecordingEditor();
    root->AddChild(recording);
    editor = recording;
    canvas = editor->GetCanvas();
    editor->Enable();
  }
  void TearDown() override {
    editor->Clear();
    MapTest::TearDown();
  }

  RGUIVevoMapNode* Named(RGUIVevoMapNode* parent, const std::u16string& title) {
    RGUIVevoMapNode* node = parent ? AddSub(parent) : AddTop();
    node->SetTitleText(title, nullptr);
    return node;
  }
  // A map of two roots: A with sub-nodes A0 (with A00, A01), A1, A2; B
  // with B0.
  void BuildMap() {
    a = Named(nullptr, u"A");
    a0 = Named(a, u"A0");
    Named(a0, u"A00");
    Named(a0, u"A01");
    a1 = Named(a, u"A1");
    Named(a, u"A2");
    b = Named(nullptr, u"B");
    Named(b, u"B0");
    editor->OrderCanvasChildren();
    LayOutWholeMap(a);
  }
  static std::string Title(const RGUIVevoMapNode* node) {
    const RGUIControl* title = node->GetNodeTitleControl();
    if (!title) return "?";
    std::string text;
    for (const char16_t* c = title->GetText(); c && *c; ++c) text += static_cast<char>(*c);
    return text;
  }
  // The tree as text: titles with their sub-nodes in index order, roots in
  // canvas order.
  std::string Tree() const {
    std::ostringstream out;
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
      std::vector<std::pair<RGUIVevoMapNode*, int>> stack{{top, 0}};
      while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        out << std::string(depth, ' ') << Title(n) << "\n";
        for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it)
          stack.push_back({it->second, depth + 1});
      }
    }
    return out.str();
  }
  // Every node's place, in canvas order.
  std::string Layout() const {
    std::ostringstream out;
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (child->ctControlType != RGUIVevoMapNode::kType) continue;
      auto* n = static_cast<RGUIVevoMapNode*>(child);
      out << Title(n) << " " << n->GetTargetX() << "," << n->GetTargetY() << "\n";
    }
    return out.str();
  }
  std::string Check() {
    editor->OrderCanvasChildren();
    return CheckTree();
  }


 public:
  RecordingEditor* recording = nullptr;
  RGUIVevoMapNode* a = nullptr;
  RGUIVevoMapNode* a0 = nullptr;
  RGUIVevoMapNode* a1 = nullptr;
  RGUIVevoMapNode* b = nullptr;
};

const char* const kTreeBefore = "A\n A0\n  A00\n  A01\n A1\n A2\nB\n B0\n";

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
  const Case cases[] = {
      {"a branch handed over", &MapClipboardTest::a0, nullptr, "A\n A1\n A2\nB\n B0\n", 4},
      {"the selected node", nullptr, &MapClipboardTest::a1, "A\n A0\n  A00\n  A01\n A2\nB\n B0\n",
       2},
      {"a selected root", nullptr, &MapClipboardTest::b, "A\n A0\n  A00\n  A01\n A1\n A2\n", 2},
      {"nothing selected", nullptr, nullptr, kTreeBefore, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildMap();
    ASSERT_EQ(Tree(), kTreeBefore);
    const std::string layoutBefore = Layout();
    if (c.selected) (this->*c.selected)->Select();
    recording->deletedRecordNodes.clear();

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
      const std::string layoutAfter = Layout();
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

}  // namespace
