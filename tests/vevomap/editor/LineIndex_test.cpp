// The nearest-line pick asks only the lines its index finds near the
// press. Random maps go through random edits (nodes dragged through the
// input ring or moved with their branches, sub-nodes added and deleted,
// cross-links, line types and bends changed, undo and redo) and after each
// the pick must answer what a test of every line of the canvas answers,
// at several zooms and scroll offsets, for points on, beside and away from
// the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "StructureTestSupport.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapEditorInput.h"
#include "vevomap/editor/RVevoMapLineIndex.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

class LineIndexTest : public StructureTest {
 public:
  void SetUp() override {
    StructureTest::SetUp();
    RVevoMapDragState::Reset();
    editor->bAnimateLayout = false;
  }
  void TearDown() override {
    RVevoMapDragState::Reset();
    StructureTest::TearDown();
  }

  std::vector<RGUIVevoMapNode*> Nodes() const {
    std::vector<RGUIVevoMapNode*> nodes;
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (IsControlAlive(child, RGUIVevoMapNode::kType) && !IsControlPendingDeletion(child))
        nodes.push_back(static_cast<RGUIVevoMapNode*>(child));
    }
    return nodes;
  }
  std::vector<RGUIVevoMapConnection*> Lines() const {
    std::vector<RGUIVevoMapConnection*> lines;
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (IsControlAlive(child, RGUIVevoMapConnection::kType) && child->bVisible &&
          static_cast<RGUIVevoMapConnection*>(child)->pathState)
        lines.push_back(static_cast<RGUIVevoMapConnection*>(child));
    }
    return lines;
  }
};

// Every pick by the index equals the pick by the scan; answers how many of
// the probes found a line.
int ComparePicks(RGUIVevoMapEditor* editor, const std::vector<RGUIVevoMapConnection*>& lines,
                 std::mt19937& rng, int round) {
  std::uniform_real_distribution<float> unit(0, 1);
  int found = 0;
  const float scales[] = {1.0f, 0.5f, 2.25f};
  for (float scale : scales) {
    // The content frame as a scrolled canvas hands it on.
    const RRectF content{-37.5f * scale, 12.25f / scale, 800, 1200};
    for (int probe = 0; probe < 24; ++probe) {
      RPointF canvasPoint{unit(rng) * 1400 - 100, unit(rng) * 1000 - 100};
      if (!lines.empty() && probe % 3 != 0) {
        // On or beside a point of a line's path.
        const RGUIVevoMapConnection* line = lines[rng() % lines.size()];
        const std::vector<RPointF>& points = line->pathPoints;
        if (!points.empty()) {
          const RPointF p = points[rng() % points.size()];
          const float spread = probe % 3 == 1 ? 2.0f : 12.0f;
          canvasPoint = {line->iRelativeX + p.x + (unit(rng) - 0.5f) * 2 * spread,
                         line->iRelativeY + p.y + (unit(rng) - 0.5f) * 2 * spread};
        }
      }
      const RPointF screen{content.left + canvasPoint.x / scale,
                           content.top + canvasPoint.y / scale};
      RGUIVevoMapConnection* byIndex =
          RVevoMapEditorInput::PickNearestLine(editor, content, scale, screen);
      RGUIVevoMapConnection* byScan =
          RVevoMapEditorInput::PickNearestLineByScan(editor, content, scale, screen);
      EXPECT_EQ(byIndex, byScan) << "round " << round << ", scale " << scale << ", point "
                                 << canvasPoint.x << ", " << canvasPoint.y;
      if (byScan) ++found;
    }
  }
  return found;
}

TEST_F(LineIndexTest, ThePickThroughTheIndexEqualsTheScanOverEveryLine) {
  std::mt19937 rng(53);
  std::uniform_real_distribution<float> unit(0, 1);
  int found = 0;
  int edits[9] = {};
  for (int map = 0; map < 3; ++map) {
    // Free-form trees (nodes stay where they are put) and one laid out.
    RGUIVevoMapNode* a = Tree(60, 60, 3, 0, 0);
    RGUIVevoMapNode* b = Tree(600, 300, 2, map == 1 ? 1 : 0, 0);
    Node(300, 600, 80, 40, a->GetSubNode(0));
    Settle();
    for (int edit = 0; edit < 14; ++edit) {
      const std::vector<RGUIVevoMapNode*> nodes = Nodes();
      ASSERT_FALSE(nodes.empty());
      RGUIVevoMapNode* node = nodes[rng() % nodes.size()];
      const int kind = static_cast<int>(rng() % 9);
      ++edits[kind];
      switch (kind) {
        case 0: {
          // Dragged as the user drags it: selected, pressed, moved, let go.
          editor->DeselectAll(true, true, true, false);
          Select(node);
          const RRectF r = node->GetScreenRect(true, false);
          const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
          const float dx = unit(rng) * 160 - 80, dy = unit(rng) * 160 - 80;
          Press(x, y);
          for (int step = 1; step <= 4; ++step) {
            AdvanceClock(16);
            Move(x + dx * step / 4, y + dy * step / 4);
          }
          AdvanceClock(16);
          Release(x + dx, y + dy);
          editor->DeselectAll(true, true, true, false);
          break;
        }
        case 1:
          RVevoMapNodeGeometry::SetUserPosition(node, unit(rng) * 1000, unit(rng) * 700, true,
                                                false);
          break;
        case 2:
          editor->DeselectAll(true, true, true, false);
          Select(node);
          Send(6008);
          editor->DeselectAll(true, true, true, false);
          break;
        case 3:
          if (nodes.size() > 3 && node != a && node != b) {
            editor->DeselectAll(true, true, true, false);
            Select(node);
            Send(6043);
            editor->DeselectAll(true, true, true, false);
          }
          break;
        case 4:
          editor->Undo();
          break;
        case 5:
          editor->Redo();
          break;
        case 6: {
          RGUIVevoMapNode* other = nodes[rng() % nodes.size()];
          if (other != node) RVevoMapConnectionPaths::CreateCrossLink(editor, node, other, false);
          break;
        }
        case 7:
          if (RGUIVevoMapConnection* line = node->GetParentConnection()) {
            line->type = static_cast<int32_t>(rng() % 4);
            line->InvalidateAll(false);
          }
          break;
        default:
          if (RGUIVevoMapConnection* line = node->GetParentConnection()) {
            line->vecUserAdjustedMidPts.Assign({{unit(rng) * 200 - 100, unit(rng) * 200 - 100},
                                                {unit(rng) * 200 - 100, unit(rng) * 200 - 100}});
            line->InvalidateAll(false);
          }
          break;
      }
      Frames(2);
      found += ComparePicks(editor, Lines(), rng, map * 100 + edit);
      if (HasFailure()) return;
    }
    editor->DeselectAll(true, true, true, false);
    editor->RemoveAllNodes();
    Frames(2);
    // The lines of the cleared map are gone from the pick.
    EXPECT_EQ(RVevoMapEditorInput::PickNearestLine(editor, {0, 0, 800, 1200}, 1.0f, {200, 200}),
              nullptr);
  }
  // The probes met lines, and every kind of edit ran.
  EXPECT_GT(found, 100);
  for (int kind = 0; kind < 9; ++kind) EXPECT_GT(edits[kind], 0) << "edit kind " << kind;
}

// A line moved with its nodes is found where it now lies and no longer
// where it was; one that was deleted is found nowhere, and its entry goes.
TEST_F(LineIndexTest, AMovedLineIsFoundWhereItLiesAndADeletedOneNowhere) {
  RGUIVevoMapNode* left = Node(0, 100, 100, 50);
  left->eSubNodeLayout = 0;
  RGUIVevoMapNode* right = Node(600, 100, 100, 50, left);
  RGUIVevoMapConnection* line = right->GetParentConnection();
  ASSERT_NE(line, nullptr);
  line->type = 1;
  line->epParent = 4;
  line->epChild = 3;
  line->Update();
  ASSERT_GE(line->pathPoints.size(), 2u);
  const RRectF content{0, 0, 800, 1200};
  const float y = line->iRelativeY + line->pathPoints.front().y;
  EXPECT_EQ(RVevoMapEditorInput::PickNearestLine(editor, content, 1.0f, {300, y}), line);
  // Both nodes 400 units down, far beyond the cell the line was in.
  RVevoMapNodeGeometry::SetUserPosition(left, 0, 500, true, false);
  Frames(2);
  // The move is listed when a press asks, not in the frames that moved it.
  EXPECT_GE(RVevoMapLineIndex::GetWaitingCount(editor), 1u);
  EXPECT_EQ(RVevoMapEditorInput::PickNearestLine(editor, content, 1.0f, {300, y}), nullptr);
  EXPECT_EQ(RVevoMapLineIndex::GetWaitingCount(editor), 0u);
  EXPECT_EQ(RVevoMapEditorInput::PickNearestLine(editor, content, 1.0f, {300, y + 400}), line);
  const size_t entries = RVevoMapLineIndex::GetEntryCount(editor);
  EXPECT_GE(entries, 1u);
  editor->DeselectAll(true, true, true, false);
  Select(right);
  Send(6043);
  Frames(2);
  DeleteQueuedControls();
  EXPECT_EQ(RVevoMapEditorInput::PickNearestLine(editor, content, 1.0f, {300, y + 400}), nullptr);
  // Kept for undo or gone: never more entries than before.
  EXPECT_LE(RVevoMapLineIndex::GetEntryCount(editor), entries);
}

}  // namespace
