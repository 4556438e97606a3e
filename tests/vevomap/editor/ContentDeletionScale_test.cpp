// Deleting a content item on a map of a thousand nodes, with its undo and
// redo: each step lays out again the node that changed and moves what its
// new size pushes, but rebuilds no other node's shape or content.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <random>
#include <vector>

#include "CommandTestSupport.h"
#include "bench/BenchMaps.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"

namespace {

class ContentDeletionScaleTest : public EditorCommandTest {
 protected:
  // A titled tree of `count` nodes, four sub-nodes a node, laid out as a
  // curved tree left and right of its root, settled.
  void Build(int count) {
    std::mt19937 random(1);
    auto* top = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    top->SetTitleText(BenchMaps::MakeTitle(random), nullptr);
    nodes = {top};
    std::deque<RGUIVevoMapNode*> open{top};
    while (static_cast<int>(nodes.size()) < count) {
      RGUIVevoMapNode* parent = open.front();
      open.pop_front();
      for (int i = 0; i < 4 && static_cast<int>(nodes.size()) < count; ++i) {
        auto* node = editor->AddNode(parent, new RGUIVevoMapNode(true), true, false, -1);
        node->SetTitleText(BenchMaps::MakeTitle(random), nullptr);
        nodes.push_back(node);
        open.push_back(node);
      }
    }
    RVevoMapLayout::SetSubNodeLayout(top, 1, 6, true, false);
    RVevoMapLayout::RelayoutFromTop(top);
    Frames(60);
  }
  // Shown nodes whose shape and content are to be built again (a hidden
  // node builds nothing until it is shown).
  int Rebuilding() const {
    int count = 0;
    for (const RGUIVevoMapNode* n : nodes) count += n->bVisible && n->bNeedsRebuild ? 1 : 0;
    return count;
  }
  int Shown() const {
    int count = 0;
    for (const RGUIVevoMapNode* n : nodes) count += n->bVisible ? 1 : 0;
    return count;
  }
  std::vector<RGUIVevoMapNode*> nodes;
};

TEST_F(ContentDeletionScaleTest, DeleteUndoAndRedoRebuildOnlyTheChangedNode) {
  Build(1000);
  editor->Enable();
  RGUIVevoMapNode* node = nodes[nodes.size() / 2];
  auto* body = new RGUIEditTextMultiline(true);
  body->SetText(u"Body text");
  ASSERT_NE(RVevoMapNodeGeometry::InsertContentChild(node, body, true), nullptr);
  auto* note = new RGUIEditTextMultiline(true);
  note->SetText(u"Outside");
  ASSERT_NE(RVevoMapNodeGeometry::InsertContentChild(node, note, false), nullptr);
  Frames(60);
  struct Case {
    const char* name;
    RGUIControl* content;
  } cases[] = {{"title", RVevoMapNodeGeometry::GetNodeTitleControl(node)},
               {"body text", body},
               {"attached outside", note}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.content, nullptr);
    auto* item = static_cast<RGUIVevoMapNodeChild*>(c.content->GetParent());
    const int index = node->GetChildIndex(item);
    ASSERT_GE(index, 0);
    ASSERT_EQ(Rebuilding(), 0) << "not settled; shown " << Shown();
    struct Step {
      const char* name;
      std::function<void()> run;
      int index;
    } steps[] = {
        {"deleted", [&] { RVevoMapStructuralEdits::DeleteContentChild(editor, item, false); }, -1},
        {"undone", [&] { ASSERT_TRUE(editor->Undo()); }, index},
        {"redone", [&] { ASSERT_TRUE(editor->Redo()); }, -1},
        {"undone again", [&] { ASSERT_TRUE(editor->Undo()); }, index},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.run();
      EXPECT_EQ(node->GetChildIndex(item), step.index);
      // The changed node at most; a walk over the map marks hundreds.
      EXPECT_LE(Rebuilding(), 1);
      Frames(60);
      EXPECT_LE(Rebuilding(), 1);
    }
  }
}

}  // namespace
