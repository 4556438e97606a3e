// Node geometry: the size a node takes around its content, where the
// content goes inside it, content dragged out of and back into its node,
// the node's update and per-frame step, inserting content with its undo
// step, and the sub-node lookups.
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIRegistry.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "tests/vevomap/document/MapTestSupport.h"
#include "vevomap/document/RVevoMapXml.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class NodeGeometryTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    KeepStartedJobs();
  }
  void TearDown() override {
    editor->Clear();
    // A kept auto-save left unrun keeps its editor busy, and a busy editor
    // holds up every later deletion step.
    RunKeptJobs();
    RBackgroundTasks::SetStarter(nullptr);
    MapTest::TearDown();
  }

  // A content item of the size at the place, inside (relationship 0) or
  // attached to the node.
  RGUIVevoMapNodeChild* AddItem(RGUIVevoMapNode* node, float w, float h, float x = 0,
                                float y = 0, int relationship = 0) {
    auto* item = new RGUIVevoMapNodeChild(new TestControl(), editor, true);
    item->parentRelationship = relationship;
    item->SetSize(w, h);
    item->SetPosition(x, y);
    node->AddChild(item);
    return item;
  }

  // The Content part of the map as the writer makes it.
  std::string MapXml() {
    const std::string path = TestEnv::MakeTempDir("geometry") + "/Content.xml";
    EXPECT_TRUE(WriteMapContent(editor, RStringUtils::ToUTF16(path), nullptr));
    return ReadFile(path);
  }

  // Everything the per-frame step could change on a node and its items.
  static std::string State(RGUIVevoMapNode* node) {
    std::ostringstream out;
    out << node->iRelativeX << "," << node->iRelativeY << " " << node->iWidth << "x"
        << node->iHeight << " target " << node->GetTargetX() << "," << node->GetTargetY() << " "
        << node->GetPreferredWidth() << "x" << node->GetPreferredHeight() << " pending "
        << node->bContentLayoutPending << " dirty " << node->bGroupDirty << " measured "
        << node->bMeasureValid << " children " << node->GetChildCount();
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* c = node->GetChild(i);
      out << " [" << c->iRelativeX << "," << c->iRelativeY << " " << c->iWidth << "x"
          << c->iHeight << " r" << c->parentRelationship << "]";
    }
    return out.str();
  }
};

// ---- The size around the content ----

struct SizeCase {
  const char* name;
  int shape;
  RRectF margins;  // top, left, bottom, right
  float aspect;
  float contentW;
  float contentH;
  bool forceSize;
  RPointF userSize;
  int builtShape;
  // The node's size and the content item's place after the layout.
  float w;
  float h;
  float itemX;
  float itemY;
};

const RRectF kNoMargins{0, 0, 0, 0};

const SizeCase kSizeCases[] = {
    {"SmallContentGetsTheLeastSize", 3, kNoMargins, 0, 10, 10, false, {}, -1, 25, 25, 0, 0},
    {"WideContentStopsAt8000", 3, kNoMargins, 0, 9000, 10, false, {}, -1, 8000, 25, 0, 0},
    {"EllipseInsetGrowsTheNode", 13, kNoMargins, 0, 72, 36, false, {}, -1, 100, 50, 14, 7},
    {"MarginsAddToTheContent", 3, {1, 2, 3, 4}, 0, 100, 40, false, {}, -1, 106, 44, 2, 1},
    // Any ratio but 0 squares the node; the content is centred across.
    {"AspectSquaresTheNode", 3, kNoMargins, 1.5f, 100, 40, false, {}, -1, 100, 100, 0, 30},
    {"AspectSquaresATallNode", 3, kNoMargins, -0.2f, 40, 100, false, {}, -1, 100, 100, 30, 0},
    // 0.95 would grow 190 x 95 by 10 and 5: both sides take the smaller.
    {"SquareInsetGrowsBothByTheLess", 5, kNoMargins, 0, 190, 95, false, {}, -1, 195, 100, 2.5f,
     2.5f},
    {"UnsquareInsetGrowsEachSide", 15, kNoMargins, 0, 100, 50, false, {}, -1, 200, 100, 50, 25},
    {"UserSizeWins", 3, kNoMargins, 0, 100, 40, true, {300, 200}, -1, 300, 200, 37, 11},
    {"UserSizeStaysInTheLimits", 3, kNoMargins, 0, 100, 40, true, {9000, 3}, -1, 8000, 25, 37,
     11},
    // Damaged values count as their defaults: margins 5, user size 0, ratio 0.
    {"NonFiniteMarginsCountAsFive", 3, {kNaN, kInf, 1, -kInf}, 0, 100, 40, false, {}, -1, 110,
     46, 5, 5},
    {"NonFiniteAspectDoesNotSquare", 3, kNoMargins, kNaN, 100, 40, false, {}, -1, 100, 40, 0, 0},
    {"NonFiniteUserSizeCountsAsNone", 3, kNoMargins, 0, 100, 40, true, {kNaN, kInf}, -1, 25, 25,
     37, 11},
    // Read from a file and not built since: as read.
    {"ReadNodeKeepsItsSize", 3, kNoMargins, 0, 10, 10, false, {}, -2, 100, 50, 37, 11},
};

class NodeSize : public NodeGeometryTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(NodeSize, FollowsTheContent) {
  const SizeCase& c = GetParam();
  RGUIVevoMapNode* node = AddTop();
  node->nsNodeShape = c.shape;
  node->margins.Edit().hard = c.margins;
  node->fNodeShapeAspectRatio = c.aspect;
  node->bForceSize = c.forceSize;
  node->ptUserSize = c.userSize;
  node->iBuiltShape = c.builtShape;
  node->SetSize(100, 50);
  RGUIVevoMapNodeChild* item = AddItem(node, c.contentW, c.contentH, 37, 11);

  node->LayoutContent(false, false);

  EXPECT_FLOAT_EQ(node->GetPreferredWidth(), c.w);
  EXPECT_FLOAT_EQ(node->GetPreferredHeight(), c.h);
  EXPECT_FLOAT_EQ(item->GetTargetX(), c.itemX);
  EXPECT_FLOAT_EQ(item->GetTargetY(), c.itemY);
  EXPECT_GE(node->iWidth, 25.0f);
  EXPECT_LE(node->iWidth, 8000.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeSize, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeGeometryTest, ContentRectLeavesTheShapeInsetAndTheMargins) {
  struct Case {
    int shape;
    float w;
    float h;
    RRectF expected;
  };
  const Case cases[] = {
      {3, 200, 100, {5, 5, 95, 195}},
      // 0.72: 28 and 14 inset, not squared.
      {13, 200, 100, {19, 33, 81, 167}},
      // 0.875: 12.5 and 6.25, squared to the smaller.
      {6, 200, 100, {11.25f, 11.25f, 88.75f, 188.75f}},
  };
  RGUIVevoMapNode* node = AddTop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    node->nsNodeShape = c.shape;
    node->SetSize(c.w, c.h);
    const RRectF r = node->GetContentRect();
    EXPECT_NEAR(r.top, c.expected.top, 1e-4);
    EXPECT_NEAR(r.left, c.expected.left, 1e-4);
    EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-4);
    EXPECT_NEAR(r.right, c.expected.right, 1e-4);
  }
}

// ---- Content dragged out and back ----

TEST_F(NodeGeometryTest, ContentDraggedOutIsAttachedAndBackInIsInsideWithoutAJump) {
  RGUIVevoMapNode* node = AddTop();
  node->nsNodeShape = 3;
  node->SetPosition(300, 200);
  RGUIVevoMapNodeChild* a = AddItem(node, 100, 30);
  RGUIVevoMapNodeChild* b = AddItem(node, 100, 30, 0, 40);
  node->LayoutContent(false, false);
  ASSERT_FLOAT_EQ(node->iHeight, 80);
  auto& drag = RVevoMapNodeGeometry::GetContentDrag();
  drag = {};
  RVevoMapDragState::Reset();
  b->bPressed = true;

  // Out: the node stays where it is on screen and shrinks around a.
  RVevoMapNodeGeometry::MoveWithinNode(b, 300, 45);
  EXPECT_EQ(b->parentRelationship, 1);
  EXPECT_TRUE(node->GetAttachedControls().count(b));
  EXPECT_FLOAT_EQ(node->GetTargetX(), 300);
  EXPECT_FLOAT_EQ(node->GetTargetY(), 200);
  EXPECT_FLOAT_EQ(node->iHeight, 40);
  EXPECT_FLOAT_EQ(b->GetTargetX(), 300);
  EXPECT_FLOAT_EQ(b->GetTargetY(), 45);
  EXPECT_FLOAT_EQ(a->GetTargetX(), 5);
  // Moved about outside, it still counts in the node's extent.
  node->bMeasureValid = true;
  RVevoMapNodeGeometry::MoveWithinNode(b, 310, 45);
  EXPECT_FALSE(node->bMeasureValid);
  RVevoMapNodeGeometry::MoveWithinNode(b, 300, 45);

  // Back in: below the inside content, the node shifted the other way, so
  // the item stays where the pointer put it.
  RVevoMapNodeGeometry::MoveWithinNode(b, 20, 10);
  EXPECT_EQ(b->parentRelationship, 0);
  EXPECT_FALSE(node->GetAttachedControls().count(b));
  EXPECT_FLOAT_EQ(node->GetTargetX() + b->GetTargetX(), 300 + 20);
  EXPECT_FLOAT_EQ(node->GetTargetY() + b->GetTargetY(), 200 + 10);
  EXPECT_FLOAT_EQ(b->GetTargetX(), node->GetContentRect().left);
  EXPECT_FLOAT_EQ(drag.position.x, 20);
  EXPECT_FLOAT_EQ(drag.position.y, 10);

  // Out once more: the node goes back to where it stood.
  RVevoMapNodeGeometry::MoveWithinNode(b, 500, 10);
  EXPECT_EQ(b->parentRelationship, 1);
  EXPECT_FLOAT_EQ(node->GetTargetX(), 300);
  EXPECT_FLOAT_EQ(node->GetTargetY(), 200);
  EXPECT_FLOAT_EQ(RVevoMapDragState::Get().contentOffset.x, 0);
  EXPECT_FLOAT_EQ(RVevoMapDragState::Get().contentOffset.y, 0);
  b->bPressed = false;
}

// ---- Update ----

TEST_F(NodeGeometryTest, AnUpdateForgetsAParentWhoseMapLostTheNode) {
  struct Case {
    const char* name;
    bool dropFromMap;
    bool keepsParent;
  };
  const Case cases[] = {{"InTheMap", false, true}, {"GoneFromTheMap", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* mid = AddSub(top);
    RGUIVevoMapNode* leaf = AddSub(mid);
    if (c.dropFromMap) {
      mid->subNodeIndexes.erase(leaf);
      mid->subNodes.erase(0);
      mid->connections.erase(0);
    }
    leaf->Update();
    EXPECT_EQ(leaf->GetParentNode() == mid, c.keepsParent);
    leaf->Update();
    EXPECT_EQ(leaf->iDepth, c.keepsParent ? 2 : 0);
  }
}

TEST_F(NodeGeometryTest, DepthOfADeepChainIsCountedWithoutWalkingItAll) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* node = top;
  std::vector<RGUIVevoMapNode*> chain{top};
  for (int i = 0; i < 300; ++i) chain.push_back(node = AddSub(node));
  for (RGUIVevoMapNode* n : chain) n->Update();
  for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(chain[i]->iDepth, static_cast<int>(i));
}

TEST_F(NodeGeometryTest, AnItemThatMovedAskesForAContentLayout) {
  struct Case {
    const char* name;
    int relationship;
    float dx;
    float dw;
    bool pending;
  };
  const Case cases[] = {
      {"InsideMovedFar", 0, 5, 0, true},
      {"InsideResized", 0, 0, 3, true},
      {"InsideMovedALittle", 0, 0.5f, 0.5f, false},
      {"AttachedMoved", 1, 50, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = AddTop();
    RGUIVevoMapNodeChild* item = AddItem(node, 80, 20, 10, 10, c.relationship);
    node->Update();
    node->bContentLayoutPending = false;
    item->SetPosition(10 + c.dx, 10);
    item->SetSize(80 + c.dw, 20);
    item->Update();
    EXPECT_EQ(node->bContentLayoutPending, c.pending);
    // The content control fills its item.
    EXPECT_FLOAT_EQ(item->GetContent()->iWidth, 80 + c.dw);
    EXPECT_FLOAT_EQ(item->GetContent()->iRelativeX, 0);
  }
}

// ---- The per-frame step ----

TEST_F(NodeGeometryTest, TickWithNothingPendingChangesNothing) {
  RGUIVevoMapNode* node = AddTop();
  node->SetPosition(40, 60);
  AddItem(node, 100, 30);
  AddItem(node, 60, 30, 0, 40, 1);
  node->LayoutContent(false, false);
  node->Update();
  for (int i = 0; i < node->GetChildCount(); ++i) node->GetChild(i)->Update();
  node->bContentLayoutPending = false;
  node->Tick();
  const std::string before = State(node);
  for (int i = 0; i < 5; ++i) node->Tick();
  EXPECT_EQ(State(node), before);
}

TEST_F(NodeGeometryTest, TickRunsWhatIsPending) {
  struct Case {
    const char* name;
    bool pending;
    bool dragged;
    float x;
    float height;
  };
  const Case cases[] = {
      {"ContentLayout", true, false, 40, 40},
      {"LiftedWhileDragged", false, true, 42, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = AddTop();
    node->nsNodeShape = 3;
    node->SetPosition(40, 60);
    node->SetSize(100, 80);
    AddItem(node, 100, 30);
    node->Update();
    node->bContentLayoutPending = c.pending;
    node->bBeingDragged = c.dragged;
    node->Tick();
    EXPECT_FLOAT_EQ(node->GetTargetX(), c.x);
    EXPECT_FLOAT_EQ(node->iHeight, c.height);
    // Set down again when the drag ends.
    node->bBeingDragged = false;
    node->Tick();
    EXPECT_FLOAT_EQ(node->GetTargetX(), 40);
  }
}

// ---- Positions ----

TEST_F(NodeGeometryTest, UserPositionMovesTheBranchByTheSameOffset) {
  struct Case {
    const char* name;
    bool recursive;
    bool animated;
    float subX;
  };
  const Case cases[] = {
      {"Alone", false, false, 500},
      {"WithTheBranch", true, false, 530},
      {"AnimatedWithTheBranch", true, true, 530},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* sub = AddSub(top);
    RGUIVevoMapNode* leaf = AddSub(sub);
    top->SetPosition(100, 100);
    sub->SetPosition(500, 100);
    leaf->SetPosition(700, 100);
    top->SetUserPosition(130, 90, c.recursive, c.animated);
    EXPECT_FLOAT_EQ(top->GetTargetX(), 130);
    EXPECT_FLOAT_EQ(top->iRelativeX, c.animated ? 100 : 130);
    EXPECT_FLOAT_EQ(sub->GetTargetX(), c.subX);
    EXPECT_FLOAT_EQ(leaf->GetTargetX(), c.subX + 200);
    EXPECT_FLOAT_EQ(leaf->GetTargetY(), c.recursive ? 90 : 100);
    EXPECT_EQ(sub->bGroupDirty, c.recursive);
  }
}

// ---- Inserting content ----

TEST_F(NodeGeometryTest, InsertedContentIsOneUndoStepThatUndoAndRedoRestore) {
  RGUIVevoMapNode* node = AddTop();
  node->SetPosition(100, 100);
  node->SetTitleText(u"Title", nullptr);
  node->LayoutContent(false, false);
  editor->Enable();
  const std::string before = MapXml();

  auto* view = new RGUIImageView(false);
  view->SetResourceImage(u"Icons/Simple/64x64/Notes");
  RGUIVevoMapNodeChild* item = RVevoMapNodeGeometry::InsertContentChild(node, view, true);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetParent(), node);
  EXPECT_EQ(item->parentRelationship, 0);
  EXPECT_EQ(editor->LastChangeCode(), 7003);
  EXPECT_EQ(editor->GetCount(), 1);
  EXPECT_TRUE(item->bHighlighted);
  EXPECT_TRUE(editor->IsModified());
  // As wide as the content rectangle allows within 200 .. 400, below the
  // title.
  EXPECT_FLOAT_EQ(item->iWidth, 200);
  EXPECT_GT(item->GetTargetY(), node->GetChild(0)->GetTargetY());
  EXPECT_GE(node->iHeight, item->GetTargetY() + item->iHeight);
  // Undo and redo leave nothing selected, and selection marks are written.
  editor->DeselectAll(true, true, true, false);
  const std::string after = MapXml();
  ASSERT_NE(after, before);

  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(MapXml(), before);
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(MapXml(), after);
}

TEST_F(NodeGeometryTest, ContentInsertedOutsideGoesAboveTheNodeThenBesideTheLast) {
  RGUIVevoMapNode* node = AddTop();
  node->SetSize(300, 100);
  RGUIVevoMapNodeChild* first =
      RVevoMapNodeGeometry::InsertContentChild(node, new TestControl(), false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parentRelationship, 1);
  EXPECT_TRUE(node->GetAttachedControls().count(first));
  EXPECT_FLOAT_EQ(first->GetTargetY(), -(first->iHeight + 100));
  RGUIVevoMapNodeChild* second =
      RVevoMapNodeGeometry::InsertContentChild(node, new TestControl(), false);
  EXPECT_FLOAT_EQ(second->GetTargetX(), first->GetTargetX() + 50);
  EXPECT_FLOAT_EQ(second->GetTargetY(), first->GetTargetY() + 50);
}

// ---- Nodes read from a file ----

// An item made as a read makes it (its content added after) holds no
// shadow until its first update, which gives it the one its content asks
// for: a title inside its node none, a picture or an attached title one.
TEST_F(NodeGeometryTest, AnItemReadFromAFileTakesItsShadowAtItsFirstUpdate) {
  struct Case {
    const char* name;
    bool text;
    int relationship;
    bool shadow;
  };
  const Case cases[] = {
      {"TitleInside", true, 0, false},
      {"TitleAttached", true, 1, true},
      {"PictureInside", false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = AddTop();
    auto* item = static_cast<RGUIVevoMapNodeChild*>(RGUIVevoMapNodeChild::CreateForFactory(true));
    EXPECT_EQ(item->dropShadow, nullptr);
    item->AddChild(c.text ? static_cast<RGUIControl*>(new RGUIEditTextMultiline(true))
                          : static_cast<RGUIControl*>(new RGUIImageView(true)));
    item->parentRelationship = c.relationship;
    item->SetSize(80, 40);
    node->AddChild(item);
    item->Update();
    EXPECT_EQ(item->dropShadow != nullptr, c.shadow);
    // A copy made the same way takes what its source had.
    auto* copy = static_cast<RGUIVevoMapNodeChild*>(RGUIVevoMapNodeChild::CreateForFactory(true));
    RGUIVevoMapNodeChild::CopyNodeChild(*copy, *item);
    EXPECT_FALSE(copy->bShadowDue);
    delete copy;
  }
}

TEST_F(NodeGeometryTest, ANodeReadFromAFileKeepsItsSizeUntilItsShapeIsBuilt) {
  RGUIVevoMapNode* node = AddTop();
  node->SetSize(333, 222);
  AddItem(node, 10, 10, 37, 11);
  const std::string path = TestEnv::MakeTempDir("geometry") + "/Content.xml";
  ASSERT_TRUE(WriteMapContent(editor, RStringUtils::ToUTF16(path), nullptr));
  editor->RemoveAllNodes();
  editor->SetLoading(true);
  ASSERT_TRUE(ReadMapContent(editor, RStringUtils::ToUTF16(path), nullptr, false));
  editor->SetLoading(false);
  ASSERT_EQ(editor->GetTopLevelNodes().size(), 1u);
  RGUIVevoMapNode* read = *editor->GetTopLevelNodes().begin();
  EXPECT_EQ(read->iBuiltShape, -2);
  read->LayoutContent(true, true);
  EXPECT_FLOAT_EQ(read->iWidth, 333);
  EXPECT_FLOAT_EQ(read->iHeight, 222);
  // Once built, the node takes the size of its content.
  read->iBuiltShape = read->nsNodeShape;
  read->LayoutContent(false, false);
  EXPECT_LT(read->iWidth, 333);
}

// In an editor that animates its layout, a node read from a file takes the
// size of its content at once when its shape is first built (a map opens
// as it stands, not growing from the sizes its file gave); later changes,
// and nodes made in the editor, animate.
TEST_F(NodeGeometryTest, ANodeReadFromAFileTakesItsSizeAtOnceThenAnimates) {
  editor->bAnimateLayout = true;
  for (const bool read : {true, false}) {
    SCOPED_TRACE(read ? "read" : "made");
    RGUIVevoMapNode* node = AddTop();
    node->SetSize(333, 222);
    AddItem(node, 10, 10, 37, 11);
    if (read) {
      const std::string path = TestEnv::MakeTempDir("geometry") + "/Content.xml";
      ASSERT_TRUE(WriteMapContent(editor, RStringUtils::ToUTF16(path), nullptr));
      editor->RemoveAllNodes();
      editor->SetLoading(true);
      ASSERT_TRUE(ReadMapContent(editor, RStringUtils::ToUTF16(path), nullptr, false));
      editor->SetLoading(false);
      ASSERT_EQ(editor->GetTopLevelNodes().size(), 1u);
      node = *editor->GetTopLevelNodes().begin();
    }
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    node->LayoutContent(false, false);
    EXPECT_EQ(node->iWidth < 333, read);
    EXPECT_EQ(IsTargetSet(node->RawTargetWidth()), !read);
    // A later change of the content animates.
    const float before = node->iWidth;
    AddItem(node, 300, 10, 37, 11);
    node->LayoutContent(false, false);
    EXPECT_FLOAT_EQ(node->iWidth, before);
    EXPECT_TRUE(IsTargetSet(node->RawTargetWidth()));
    editor->RemoveAllNodes();
  }
  editor->bAnimateLayout = false;
}

// ---- Lookups ----

TEST_F(NodeGeometryTest, SubNodeLookupsNeverChangeTheMaps) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* first = AddSub(top);
  RGUIVevoMapNode* second = AddSub(top);
  RGUIVevoMapNode* stranger = AddTop();
  struct Case {
    int index;
    RGUIVevoMapNode* expected;
  };
  const Case cases[] = {{0, first}, {1, second}, {2, nullptr}, {-1, nullptr}, {7, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(RVevoMapNodeGeometry::SubNodeAt(top, c.index), c.expected);
    EXPECT_EQ(top->subNodes.size(), 2u);
    EXPECT_EQ(top->GetSubNodeCount(), 2);
  }
  EXPECT_EQ(RVevoMapNodeGeometry::FindSubNodeIndex(top, second), 1);
  EXPECT_EQ(RVevoMapNodeGeometry::FindSubNodeIndex(top, stranger), -1);
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(NodeGeometryTest, TitleAndNotesComeFromTheNode) {
  RGUIVevoMapNode* node = AddTop();
  EXPECT_EQ(RVevoMapNodeGeometry::GetNodeTitleText(node), nullptr);
  EXPECT_FALSE(RVevoMapNodeGeometry::FocusNodeText(editor, node));
  node->SetTitleText(u"Hello", nullptr);
  node->sNotes = u"notes";
  ASSERT_NE(RVevoMapNodeGeometry::GetNodeTitleText(node), nullptr);
  EXPECT_EQ(std::u16string(RVevoMapNodeGeometry::GetNodeTitleText(node)), u"Hello");
  EXPECT_EQ(node->GetNodeTitleControl(), RVevoMapNodeGeometry::GetNodeTitleControl(node));
  EXPECT_EQ(RVevoMapNodeGeometry::GetNotes(node), u"notes");
  EXPECT_TRUE(RVevoMapNodeGeometry::FocusNodeText(editor, node));
  EXPECT_TRUE(node->GetNodeTitleControl()->GetParent()->bHighlighted);
}

// A text inside its node never draws a shadow, so a title keeps none; the
// same item moved outside gets one (drawn under a text with a background),
// and gives it back when it comes in again. Other content keeps its shadow
// inside the node.
TEST_F(NodeGeometryTest, AShadowIsHeldOnlyByContentThatCanDrawOne) {
  RGUIVevoMapNode* node = AddTop();
  node->SetTitleText(u"Quarterly plan", nullptr);
  RGUIControl* text = node->GetNodeTitleControl();
  ASSERT_NE(text, nullptr);
  auto* title = static_cast<RGUIVevoMapNodeChild*>(text->GetParent());
  ASSERT_EQ(title->ctControlType, RGUIVevoMapNodeChild::kType);
  EXPECT_EQ(title->dropShadow, nullptr);
  RGUIVevoMapNodeChild* other = AddItem(node, 100, 30, 0, 40);
  EXPECT_NE(other->dropShadow, nullptr);

  struct Row {
    int relationship;
    bool titleShadow;
  };
  for (const Row& row : {Row{0, false}, Row{1, true}, Row{0, false}, Row{1, true}}) {
    SCOPED_TRACE(row.relationship);
    title->parentRelationship = row.relationship;
    title->SetSize(120, 40);
    title->Update();
    other->Update();
    EXPECT_EQ(title->dropShadow != nullptr, row.titleShadow);
    if (row.titleShadow) {
      EXPECT_TRUE(title->dropShadow->bOn);
    }
    ASSERT_NE(other->dropShadow, nullptr);
    EXPECT_TRUE(other->dropShadow->bOn);
  }
}

}  // namespace
