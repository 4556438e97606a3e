// A node's look: which sprites each shape makes and when a rebuild keeps
// them, the colour setters and the user's title colour, frame thickness by
// depth and sibling, the colour behind a content item, the sub-node count
// texts, the anchors of nodes, and the undo steps of shape, colours and
// grouping against the map's written Content.xml. Branch-wide operations
// run on a 100,000-deep chain.
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RSpritePathAdvance.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RVevoMapXml.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"
#include "support/SmallStack.h"

namespace {

using A = RVevoMapNodeAppearance;
using S = RVevoMapNodeShapes;

// All four channels are zero. As a title colour it means "no title colour given", and as a fill
// colour it makes the backdrop fall through to the canvas.
constexpr RColorRGBA kNone{0, 0, 0, 0};

// The shared fixture adds text editing, readers for a node's title and the written map, and two
// ready-made trees. Tests that compare whole maps call BuildMap; the depth test calls BuildChain.
class NodeAppearanceTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    InstallTextEditing();
  }
  void TearDown() override {
    // Clearing comes before the base teardown, while the base fixture's editor can still be
    // called.
    editor->Clear();
    MapTest::TearDown();
  }

  // The cast is unchecked, so it fits only nodes whose title is a multi-line edit. A null title
  // control stays null through the cast, which lets a test assert that the title exists.
  RGUIEditTextMultiline* Title(RGUIVevoMapNode* node) {
    return static_cast<RGUIEditTextMultiline*>(node->GetNodeTitleControl());
  }

  // Empty when the two texts are equal; otherwise both texts around the
  // first place they differ.
  static std::string Difference(const std::string& x, const std::string& y) {
    if (x == y) return "";
    // When one text is the start of the other, the loop ends at the shorter one's length, and that
    // end counts as the first difference.
    size_t at = 0;
    while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
    // The window opens 120 characters before the difference. The clamp to 0 is needed because
    // size_t would wrap: a difference at 500 shows 380 to 619, one at 50 shows 0 to 239. Since
    // from is at most the length of either text, substr cannot throw.
    const size_t from = at > 120 ? at - 120 : 0;
    return "at " + std::to_string(at) + ":\n" + x.substr(from, 240) + "\n---\n" +
           y.substr(from, 240);
  }

  // The map as the editor writes it.
  std::string ContentXml() {
    const std::string path = TestEnv::MakeTempDir("look") + "/Content.xml";
    // EXPECT is used because ASSERT needs a function returning void. After a failed write the
    // failure is recorded and the read still runs.
    EXPECT_TRUE(WriteMapContent(editor, RStringUtils::ToUTF16(path), nullptr));
    return TestEnv::ReadBytes(path);
  }

  // A root with A (with A0) and B, titled, each with its own shape and
  // colours, built without recording.
  void BuildMap() {
    // The four nodes are kept in the fixture's members so that a test can change the middle node
    // a, which has both a parent and a sub-node, and compare the whole map.
    mapTop = AddTop();
    a = AddSub(mapTop);
    a0 = AddSub(a);
    b = AddSub(mapTop);
    // The shape number also seeds the title and the colours, so no two nodes look alike: mapTop
    // gets 3, a gets 4, a0 gets 5 and b gets 6. Node a is thus titled "Node 4", with background
    // (40, 20, 30, 254), frame (5, 24, 7, 254) and title colour (1, 2, 12, 255).
    int shape = 3;
    for (RGUIVevoMapNode* n : {mapTop, a, a0, b}) {
      n->SetTitleText(u"Node " + RStringUtils::ToUTF16(std::to_string(shape)), nullptr);
      // The parity test gives a and b true and mapTop and a0 false, so the map holds both values
      // of this flag.
      A::BuildFrameSprites(n, shape, 0.0f, shape % 2 == 0, true, false, false, false);
      A::SetNodeColors(n, RColorRGBA(10 * shape, 20, 30, 254), RColorRGBA(5, 6 * shape, 7, 254),
                       RColorRGBA(1, 2, 3 * shape, 255), false, shape % 2 == 0, true, false);
      ++shape;
    }
    editor->OrderCanvasChildren();
  }

  // A chain of n nodes, each the one sub-node of the one before; the last
  // one titled.
  std::vector<RGUIVevoMapNode*> BuildChain(int n) {
    // The top node already counts as one, so n nodes take n - 1 passes. Growing the chain in a
    // loop keeps the depth off the call stack.
    std::vector<RGUIVevoMapNode*> chain{AddTop()};
    while (static_cast<int>(chain.size()) < n) chain.push_back(AddSub(chain.back()));
    // A title on the far end alone lets a test see whether a colour or font change travelled the
    // whole chain.
    chain.back()->SetTitleText(u"Chain", nullptr);
    return chain;
  }

  // These four stay null in a test that does not call BuildMap.
  RGUIVevoMapNode* mapTop = nullptr;
  RGUIVevoMapNode* a = nullptr;
  RGUIVevoMapNode* a0 = nullptr;
  RGUIVevoMapNode* b = nullptr;
};

// ---- Sprites by shape ----

struct ShapeCase {
  int shape;
  // The first three stand for shape sprites 0, 1 and 2, highlight for slot 3, and button for the
  // fill and glow kept in the node's rare part.
  bool fill, shadow, frame, highlight, button;
};
// The highlight of every shape is made when the node is first drawn
// highlighted: shape 0, which draws nothing else, starts with no sprite.
const ShapeCase kShapes[] = {
    {0, false, false, false, false, false},  {3, true, true, true, false, false},
    {5, true, true, true, false, false},     {27, true, true, true, false, false},
    {33, true, true, true, false, false},    {36, true, true, true, false, false},
    {1, false, false, false, false, true},   {2, false, false, false, false, false},
    {28, false, false, false, false, false}, {32, false, false, false, false, false},
    {37, false, false, false, false, false}, {-1, false, false, false, false, false},
};

// Each row of kShapes runs as a test of its own with a fresh fixture, so sprites made for one
// shape cannot reach the next.
class SpritesByShape : public NodeAppearanceTest,
                       public ::testing::WithParamInterface<ShapeCase> {};

TEST_F(NodeAppearanceTest, ADamagedFrameThicknessDrawsAtTheDefault) {
  RGUIVevoMapNode* node = AddTop();
  // NaN compares false with every number, so a plain "less than the minimum" test would let it
  // through.
  node->fFrameThickness = std::numeric_limits<float>::quiet_NaN();
  A::BuildFrameSprites(node, 5, std::numeric_limits<float>::infinity(), true, true, false, false,
                       false);
  EXPECT_FLOAT_EQ(RVevoMapNodeShapes::GetShapeSprite(node, 2)->fLineWidth, 4.0f);
  EXPECT_EQ(node->fNodeShapeAspectRatio, 0.0f);
}

TEST_P(SpritesByShape, EachShapeMakesOnlyTheSpritesItDraws) {
  const ShapeCase& c = GetParam();
  RGUIVevoMapNode* node = AddTop();
  // 3.5 differs from the default of 4, so a frame sprite that ignored the node's own thickness
  // would show.
  node->fFrameThickness = 3.5f;
  A::BuildFrameSprites(node, c.shape, 0.0f, true, true, false, false, false);
  // The number is stored as given, even -1, which draws nothing.
  EXPECT_EQ(node->nsNodeShape, c.shape);
  // The fill, shadow and frame are made at their first use.
  for (int i : {0, 1, 2}) EXPECT_EQ(node->frameSprites[i], nullptr) << i;
  // GetShapeSprite makes the sprite it is asked for, so these checks must follow the look at the
  // empty slots above. A null answer means that the shape has no such part.
  EXPECT_EQ(S::GetShapeSprite(node, 0) != nullptr, c.fill);
  EXPECT_EQ(S::GetShapeSprite(node, 1) != nullptr, c.shadow);
  EXPECT_EQ(S::GetShapeSprite(node, 2) != nullptr, c.frame);
  // The slot is read directly here, because the point is what the build alone has made.
  EXPECT_EQ(node->frameSprites[3] != nullptr, c.highlight);
  // The rare part is read for every row, so it must be usable on a node whose shape has no button
  // as well.
  EXPECT_EQ(node->rare->buttonFill != nullptr, c.button);
  EXPECT_EQ(node->rare->buttonGlow != nullptr, c.button);
  if (c.frame) {
    EXPECT_FLOAT_EQ(S::GetShapeSprite(node, 2)->fLineWidth, 3.5f);
  }
  if (c.button) {
    EXPECT_EQ(node->rare->buttonFill->GetAnimationName(), u"Up");
    EXPECT_EQ(node->rare->buttonGlow->GetAlpha(), 200);
  }
}

// Without a name generator the rows are numbered from 0 in table order: a failure in Table/6 is
// the seventh row, shape 1.
INSTANTIATE_TEST_SUITE_P(Table, SpritesByShape, ::testing::ValuesIn(kShapes));

// The last argument of BuildFrameSprites decides. With false, a second call with the same values
// replaces the sprites; with true, the existing ones stay and the node is marked as having a
// forced shape.
TEST_F(NodeAppearanceTest, EqualValuesRebuildTheSpritesUnlessForced) {
  struct Case {
    bool force;
    bool rebuilt;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.force);
    RGUIVevoMapNode* node = AddTop();
    A::BuildFrameSprites(node, 5, 0.5f, true, false, false, false, false);
    // A point marks the sprites built so far: new ones have none.
    for (int i : {0, 1, 2}) S::GetShapeSprite(node, i)->AddPoint({1, 2});
    A::BuildFrameSprites(node, 5, 0.5f, true, false, false, false, c.force);
    for (int i : {0, 1, 2}) {
      ASSERT_NE(S::GetShapeSprite(node, i), nullptr);
      // An empty point list means a new sprite, since the old one was given the point (1, 2).
      EXPECT_EQ(S::GetShapeSprite(node, i)->GetPoints().empty(), c.rebuilt);
    }
    // Slot 3 stays empty through both builds, as neither of them makes the highlight.
    EXPECT_EQ(node->frameSprites[3], nullptr);
    EXPECT_EQ(node->bForceShape, c.force);
  }
}

TEST_F(NodeAppearanceTest, ForcingNeverClearsTheForceMark) {
  RGUIVevoMapNode* node = AddTop();
  // The mark is set by hand and the build then passes false as its last argument. That argument
  // can raise the mark, as the test above shows, but passing false does not lower it.
  node->bForceShape = true;
  A::BuildFrameSprites(node, 7, 0.0f, true, true, false, false, false);
  EXPECT_TRUE(node->bForceShape);
}

// The limit keeps rounding noise from marking a shape as changed. From 1.0 to 1.0000005 is about
// half a millionth and is ignored; to 1.00001 is ten millionths and counts.
TEST_F(NodeAppearanceTest, OnlyARatioChangeOfAMillionthOrMoreMarksTheShape) {
  struct Case {
    float to;
    bool marked;
  };
  for (const Case& c : {Case{1.0000005f, false}, Case{1.00001f, true}, Case{2.0f, true}}) {
    SCOPED_TRACE(c.to);
    RGUIVevoMapNode* node = AddTop();
    A::BuildFrameSprites(node, 5, 1.0f, true, true, false, false, false);
    // The first build may have set the mark itself, so it is cleared to leave only the effect of
    // the second.
    node->bShapeChanged = false;
    A::BuildFrameSprites(node, 5, c.to, true, true, false, false, false);
    EXPECT_EQ(node->bShapeChanged, c.marked);
  }
}

// ---- Colours ----

TEST_F(NodeAppearanceTest, TheNoColourTitleKeepsTheUsersTitleColour) {
  // In the first row the title keeps (200, 10, 10) and stays marked as the user's choice. In the
  // second, a real colour replaces it and the mark goes too, so later colour changes no longer
  // treat it as chosen by the user.
  const RColorRGBA user{200, 10, 10, 255};
  const RColorRGBA given{0, 0, 200, 255};
  struct Case {
    RColorRGBA title;
    RColorRGBA expected;
    bool userMarkAfter;
  };
  for (const Case& c : {Case{kNone, user, true}, Case{given, given, false}}) {
    RGUIVevoMapNode* node = AddTop();
    node->SetTitleText(u"Title", nullptr);
    Title(node)->SetTextColor(user);
    // Bit 0x100 of the user changes records that the title's colour was picked by the user.
    Title(node)->OrUserChanges(0x100);
    A::SetNodeColors(node, RColorRGBA(1, 2, 3, 254), kNone, c.title, false, true, true, false);
    EXPECT_EQ(Title(node)->GetTextColor(), c.expected);
    EXPECT_EQ((Title(node)->GetUserChanges() & 0x100) != 0, c.userMarkAfter);
    // The background is taken in both rows; the missing title colour holds back only the title.
    EXPECT_EQ(node->cBackgroundColor, RColorRGBA(1, 2, 3, 254));
    EXPECT_TRUE(node->bForceColor);
  }
}

TEST_F(NodeAppearanceTest, TitleColourKeptOnlyWhenAskedAndTheUserChoseIt) {
  struct Case {
    bool userChose, keep;
    bool changed;
  };
  // The old colour survives only in the first row, where the user chose it and the caller asks to
  // keep it. Either condition alone lets the new colour in.
  const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    RGUIVevoMapNode* node = AddTop();
    node->SetTitleText(u"Title", nullptr);
    Title(node)->SetTextColor(RColorRGBA(9, 9, 9, 255));
    if (c.userChose) Title(node)->OrUserChanges(0x100);
    A::SetTitleTextColor(node, RColorRGBA(50, 60, 70, 255), c.keep, false);
    EXPECT_EQ(Title(node)->GetTextColor() == RColorRGBA(50, 60, 70, 255), c.changed);
    // Even when the chosen colour is replaced, as in the second row, this setter leaves the mark
    // in place. SetNodeColors with a real title colour clears it.
    EXPECT_EQ((Title(node)->GetUserChanges() & 0x100) != 0, c.userChose);
  }
}

// An edit box counts as following the node when its background equals the node's old one. The
// setter therefore has to compare the children against the old colour, not the one it is about to
// store.
TEST_F(NodeAppearanceTest, AnEditBoxOnTheOldBackgroundFollowsTheNewOne) {
  RGUIVevoMapNode* node = AddTop();
  // The field is written directly, so the starting colour is in place without the setter touching
  // any children.
  node->cBackgroundColor = RColorRGBA(10, 10, 10, 254);
  auto* same = new RGUIEditTextSingleline(true);
  auto* other = new RGUIEditTextSingleline(true);
  node->AddChild(same);
  node->AddChild(other);
  same->SetBackgroundColor(RColorRGBA(10, 10, 10, 254));
  other->SetBackgroundColor(RColorRGBA(99, 99, 99, 255));
  A::SetNodeBackgroundColor(node, RColorRGBA(1, 200, 1, 254));
  EXPECT_EQ(same->GetBackgroundColor(), RColorRGBA(1, 200, 1, 254));
  EXPECT_EQ(other->GetBackgroundColor(), RColorRGBA(99, 99, 99, 255));
  EXPECT_EQ(node->cBackgroundColor, RColorRGBA(1, 200, 1, 254));
}

// ---- Frame thickness ----

TEST_F(NodeAppearanceTest, ThicknessByDepthThenThePreviousSibling) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* s0 = AddSub(top);
  RGUIVevoMapNode* s1 = AddSub(top);
  RGUIVevoMapNode* s2 = AddSub(top);
  RGUIVevoMapNode* deep = AddSub(s0);
  // The second argument is the depth of the node passed in, and the walk counts on from there: 4
  // at depth 0, 3 at depth 1, 2 at depth 2. s1 and s2 reach 3 through the sibling before them.
  A::ApplyThemeFrameThickness(top, 0);
  EXPECT_FLOAT_EQ(top->fFrameThickness, 4.0f);
  EXPECT_FLOAT_EQ(s0->fFrameThickness, 3.0f);
  EXPECT_FLOAT_EQ(s1->fFrameThickness, 3.0f);
  EXPECT_FLOAT_EQ(s2->fFrameThickness, 3.0f);
  EXPECT_FLOAT_EQ(deep->fFrameThickness, 2.0f);

  // A later sibling takes the one before it, whatever its depth says.
  s1->fFrameThickness = 7.0f;
  // Depth 1 alone would give 3; the 7 of s1 wins because s2 is not the first sub-node.
  A::ApplyThemeFrameThickness(s2, 1);
  EXPECT_FLOAT_EQ(s2->fFrameThickness, 7.0f);
  // The first sub-node goes by its depth.
  A::ApplyThemeFrameThickness(s0, 1);
  EXPECT_FLOAT_EQ(s0->fFrameThickness, 3.0f);
}

TEST_F(NodeAppearanceTest, ThicknessFromTheThemeListOrByDepthAlone) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* s0 = AddSub(top);
  RGUIVevoMapNode* s1 = AddSub(top);
  RGUIVevoMapNode* deep = AddSub(s1);
  // The list is indexed by depth and its last entry serves all deeper levels: depth 0 takes 6,
  // depth 1 takes 5, and depth 2, past the end, takes 5 again.
  editor->themeStyle.vecFrameThickness = {6.0f, 5.0f};
  // A stale 9 on the first sibling must be replaced and must not spread to s1.
  s0->fFrameThickness = 9.0f;
  A::ApplyThemeFrameThickness(top, 0);
  EXPECT_FLOAT_EQ(top->fFrameThickness, 6.0f);
  EXPECT_FLOAT_EQ(s0->fFrameThickness, 5.0f);
  EXPECT_FLOAT_EQ(s1->fFrameThickness, 5.0f);
  EXPECT_FLOAT_EQ(deep->fFrameThickness, 5.0f);

  // A node read from a file and not built yet is left with its branch.
  editor->themeStyle.vecFrameThickness.clear();
  // With the list cleared, the depth rule would give s1 3 and deep 2. Both staying at 5 shows that
  // the walk stopped at s1 and did not go on below it.
  s1->iBuiltShape = -2;
  A::ApplyThemeFrameThickness(top, 0);
  EXPECT_FLOAT_EQ(s1->fFrameThickness, 5.0f);
  EXPECT_FLOAT_EQ(deep->fFrameThickness, 5.0f);

  // Nothing while the map is being read.
  editor->SetLoading(true);
  // Depth 2 would bring top down to 2. It keeps the 4 that the call before gave it.
  A::ApplyThemeFrameThickness(top, 2);
  EXPECT_FLOAT_EQ(top->fFrameThickness, 4.0f);
  editor->SetLoading(false);
}

// ---- Backdrop ----

TEST_F(NodeAppearanceTest, TheBackdropOfAContentItem) {
  const RColorRGBA canvasColour{30, 40, 50, 255};
  const RColorRGBA fill{200, 100, 0, 254};
  struct Case {
    const char* name;
    std::function<void(RGUIVevoMapNode* parent, RGUIVevoMapNode* node,
                       RGUIVevoMapNodeChild* item)>
        arrange;
    RColorRGBA expected;
  };
  // The node's fill lies behind an item only if the item is inside, the shape has a fill sprite
  // with a colour, and neither the simple-tree pair nor an unboxed theme with a tree layout leaves
  // the node unfilled. Otherwise the canvas colour shows.
  const Case cases[] = {
      {"filled node", [](auto*, auto*, auto*) {}, fill},
      {"simple tree under simple tree",
       [](auto* p, auto* n, auto*) { p->eSubNodeLayout = n->eSubNodeLayout = 5; }, canvasColour},
      {"simple tree under simple tree, forced shape",
       [](auto* p, auto* n, auto*) {
         p->eSubNodeLayout = n->eSubNodeLayout = 5;
         // A forced shape outweighs the simple-tree rule, so the same layouts as in the row before
         // now give the fill.
         n->bForceShape = true;
       },
       fill},
      {"item outside", [](auto*, auto*, auto* i) { i->parentRelationship = 1; }, canvasColour},
      {"shape 0", [](auto*, auto* n, auto*) { n->nsNodeShape = 0; }, canvasColour},
      // A path shape's fill is made when asked for: a shape without one.
      {"no fill sprite", [](auto*, auto* n, auto*) { n->nsNodeShape = 2; n->ReleaseFrameSprites(); },
       canvasColour},
      {"unboxed theme, tree layout",
       [this](auto*, auto* n, auto*) {
         // An unboxed theme is not enough by itself: with layout 1 the canvas shows, while the
         // next row leaves the layout alone and still gets the fill.
         editor->themeStyle.bFilledNodes = false;
         n->eSubNodeLayout = 1;
       },
       canvasColour},
      {"unboxed theme, free-form", [this](auto*, auto*, auto*) {
         editor->themeStyle.bFilledNodes = false;
       },
       fill},
      {"no colour in the fill",
       [](auto*, auto* n, auto*) { n->frameSprites[0]->cFillColor = kNone; }, canvasColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Some rows switch filled nodes off on the shared editor, so the flag is set again for each
    // row. The nodes need no reset, as each row makes its own pair.
    editor->themeStyle.bFilledNodes = true;
    canvas->SetBackgroundColor(canvasColour);
    RGUIVevoMapNode* parent = AddTop();
    RGUIVevoMapNode* node = AddSub(parent);
    A::BuildFrameSprites(node, 5, 0.0f, true, true, false, false, false);
    // This call also makes the fill sprite. The row that clears the fill's colour reads slot 0
    // directly and would meet a null pointer without it.
    S::GetShapeSprite(node, 0)->cFillColor = fill;
    node->SetTitleText(u"Text", nullptr);
    // The title is the node's first child and is reached through its wrapping item, which is what
    // the backdrop is asked for.
    auto* item = static_cast<RGUIVevoMapNodeChild*>(node->GetChild(0));
    c.arrange(parent, node, item);
    EXPECT_EQ(A::GetBackdropColor(item), c.expected);
  }
}

TEST_F(NodeAppearanceTest, TheBackdropWithoutALiveEditorIsWhite) {
  RGUIVevoMapNode* node = AddTop();
  node->SetTitleText(u"Text", nullptr);
  auto* item = static_cast<RGUIVevoMapNodeChild*>(node->GetChild(0));
  // Only the item's pointer is cleared; its node stays on the canvas. White is the answer when
  // there is no editor to ask for a theme or a canvas.
  item->pEditor = nullptr;
  EXPECT_EQ(A::GetBackdropColor(item), RColorRGBA(255, 255, 255, 255));
}

// ---- Count texts and anchors ----

TEST(NodeAppearanceCount, CountTextsAndTheirHeights) {
  struct Case {
    int count;
    const char16_t* text;
    float height;
  };
  // Below 100 the count has a plus sign, below 1000 it stands bare, and from 1000 on it is divided
  // by 1000 with the rest cut off, so 12345 shows 12K. The height follows the digits shown: 20 for
  // one, 18 for two, 16 for three and 12 for four.
  const Case cases[] = {{0, u"+0", 20},     {5, u"+5", 20},       {9, u"+9", 20},
                        {10, u"+10", 18},   {99, u"+99", 18},     {100, u"100", 16},
                        {123, u"123", 16},  {999, u"999", 16},    {1000, u"1K", 20},
                        {1234, u"1K", 20},  {12345, u"12K", 18},  {123456, u"123K", 16},
                        {1234567, u"1234K", 12}};
  for (const Case& c : cases) {
    float height = 0;
    EXPECT_EQ(RVevoMapNodeAppearance::SubNodeCountText(c.count, &height), c.text) << c.count;
    EXPECT_FLOAT_EQ(height, c.height) << c.count;
  }
}

TEST_F(NodeAppearanceTest, TheCountButtonLosesItsIconAndShowsTheText) {
  auto* button = new RGUIButton(101, nullptr, nullptr, false);
  root->AddChild(button);
  button->SetIcon(u"Icons/Simple/64x64/Notes");
  A::SetSubNodeCountText(button, false, 42);
  EXPECT_EQ(std::u16string(button->GetText()), u"+42");
  // 42 shows two digits, hence 18.
  EXPECT_FLOAT_EQ(button->GetTextHeight(), 18.0f);
}

TEST_F(NodeAppearanceTest, NineAnchorsOfEveryNodeOnTheCanvas) {
  RGUIVevoMapNode* first = AddTop();
  RGUIVevoMapNode* second = AddSub(first);
  first->SetPosition(10, 20);
  first->SetSize(100, 40);
  second->SetPosition(200, 300);
  // Anchors are taken where a moving node is heading. The second node's start at (200, 300)
  // appears nowhere below; its centre is (400 + 30, 500 + 40) = (430, 540).
  second->AnimateToPosition(400, 500);
  second->SetSize(60, 80);
  first->SetTitleText(u"Text", nullptr);
  auto* item = static_cast<RGUIVevoMapNodeChild*>(first->GetChild(0));
  // The point already in the list must be gone afterwards: collecting replaces the contents and
  // does not append.
  std::vector<RPointF> anchors{{1, 1}};
  A::CollectNodeAnchors(item, anchors);
  std::vector<RPointF> expected;
  // The nodes come in canvas order, so the expected list is built by the same walk. Each gives its
  // centre, then top left, top right, top middle, left middle, right middle, bottom left, bottom
  // right and bottom middle.
  for (RGUIControl* c : CanvasOrder()) {
    if (c == first)
      expected.insert(expected.end(), {{60, 40}, {10, 20}, {110, 20}, {60, 20}, {10, 40},
                                       {110, 40}, {10, 60}, {110, 60}, {60, 60}});
    if (c == second)
      expected.insert(expected.end(), {{430, 540}, {400, 500}, {460, 500}, {430, 500},
                                       {400, 540}, {460, 540}, {400, 580}, {460, 580},
                                       {430, 580}});
  }
  EXPECT_EQ(anchors, expected);
}

// ---- Title text ----

TEST_F(NodeAppearanceTest, AGivenFormatKeepsTheTextTheNodesTitle) {
  RSpriteTextFormat format;
  format.SetBold(true, 0, 1);
  // Both ways in are tried, a node without a title and one that has one. The single child at the
  // end shows that the old title was not left beside a second one.
  for (bool existing : {false, true}) {
    RGUIVevoMapNode* node = AddTop();
    if (existing) A::SetTitleText(node, u"Old", nullptr);
    A::SetTitleText(node, u"New", &format);
    ASSERT_NE(Title(node), nullptr) << existing;
    EXPECT_EQ(std::u16string(Title(node)->GetText()), u"New");
    EXPECT_TRUE(Title(node)->GetBold());
    EXPECT_EQ(node->GetChildCount(), 1);
  }
}

// ---- Visibility, fade, modes, buttons ----

TEST_F(NodeAppearanceTest, ACrossLinkShowsOnlyWithBothItsNodes) {
  RGUIVevoMapNode* from = AddTop();
  RGUIVevoMapNode* to = AddTop();
  A::BuildFrameSprites(from, 5, 0.0f, true, true, false, false, false);
  RGUIVevoMapConnection* link = AddCrossLink(from, to);
  // The link gets a sprite by hand so that there is something in slot 0 to follow its visibility.
  link->sprites.Edit()[0] = std::make_unique<RSpritePathAdvance>();
  struct Step {
    RGUIVevoMapNode* node;
    bool show;
    bool linkShown;
  };
  // Only the origin passes its visibility on; the target is asked when it
  // does.
  const Step steps[] = {{from, false, false}, {from, true, true}, {to, false, true},
                        {from, true, false},  {to, true, false},  {from, true, true}};
  // The steps build on each other. Hiding the target in step 3 leaves the link shown until the
  // origin is set again in step 4; showing the target in step 5 likewise has no effect until step
  // 6.
  for (const Step& step : steps) {
    step.node->SetVisible(step.show);
    EXPECT_EQ(link->bVisible, step.linkShown);
    EXPECT_EQ(link->sprites[0]->IsVisible(), step.linkShown);
  }
  from->SetVisible(false);
  // A shape sprite may be made only at this call, so one first made while its node is hidden must
  // come out hidden too.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(S::GetShapeSprite(from, i)->IsVisible()) << i;
  // Asking the link itself does not get round the rule: with its origin hidden it stays hidden.
  link->SetVisible(true);
  EXPECT_FALSE(link->bVisible);
}

TEST_F(NodeAppearanceTest, FadeReachesTheShapeAndLineSprites) {
  RGUIVevoMapNode* node = AddTop();
  RGUIVevoMapNode* sub = AddSub(node);
  A::BuildFrameSprites(node, 5, 0.0f, true, true, false, false, false);
  // AddSub made this line along with the sub-node, which is needed for nothing else here.
  RGUIVevoMapConnection* line = node->connections.at(0);
  line->sprites.Edit()[0] = std::make_unique<RSpritePathAdvance>();
  for (bool on : {false, true}) {
    node->SetFade(on);
    line->SetFade(on);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(S::GetShapeSprite(node, i)->bFade, on);
    EXPECT_EQ(line->sprites[0]->bFade, on);
  }
  (void)sub;
}

TEST_F(NodeAppearanceTest, ViewModeAndEditMode) {
  RGUIVevoMapNode* node = AddTop();
  editor->bEditMode = true;
  // The node is selected so that entering view mode has a selection to drop.
  node->Select();
  editor->EnterViewMode();
  // This question takes no editor, so the mode is not tied to one. The test ends in edit mode and
  // leaves view mode off for whatever runs next.
  EXPECT_TRUE(A::IsViewModeOn());
  EXPECT_TRUE(editor->IsViewMode());
  EXPECT_EQ(editor->pSelectedNode, nullptr);
  // The two calls differ when the mode is already on: entering view mode again returns false,
  // entering edit mode again returns true.
  EXPECT_FALSE(A::EnterViewMode(editor));
  editor->EnterEditMode();
  EXPECT_FALSE(A::IsViewModeOn());
  EXPECT_TRUE(editor->IsEditMode());
  EXPECT_TRUE(A::EnterEditMode(editor));
}

TEST_F(NodeAppearanceTest, ContentButtonsEditAndDeleteEachItemInside) {
  struct Case {
    int insideItems;
    bool withOutside;
    std::vector<int> commands;
  };
  // A lone item gets only 7027. As soon as the node holds a second item, even one outside, each
  // inside item gets both 7026 and 7027, and the outside item gets none.
  const Case cases[] = {{1, false, {7027}},
                        {1, true, {7026, 7027}},
                        {2, false, {7026, 7027, 7026, 7027}}};
  for (const Case& c : cases) {
    RGUIVevoMapNode* node = AddTop();
    for (int i = 0; i < c.insideItems; ++i) {
      auto* item = new RGUIVevoMapNodeChild(new RGUIEditTextMultiline(true), editor, true);
      node->AddChild(item);
    }
    if (c.withOutside) {
      auto* item = new RGUIVevoMapNodeChild(new RGUIEditTextMultiline(true), editor, true);
      node->AddChild(item);
      item->parentRelationship = 1;
    }
    const int children = node->GetChildCount();
    A::AddContentButtons(node);
    ASSERT_NE(node->rare->contentButtons, nullptr);
    // A multiset is compared because the order in which the container yields its buttons is not
    // part of the rule, while repeated commands are.
    std::multiset<int> commands;
    for (const auto& [button, item] : *node->rare->contentButtons) {
      commands.insert(static_cast<RGUIButton*>(button)->iCommandId);
      EXPECT_EQ(button->parent, node);
      EXPECT_EQ(button->parentRelationship, 1);
      EXPECT_EQ(item->parentRelationship, 0);
    }
    EXPECT_EQ(commands, std::multiset<int>(c.commands.begin(), c.commands.end()));
    // The buttons have the node as their parent but are not counted among its children, so code
    // that walks the content does not meet them.
    EXPECT_EQ(node->GetChildCount(), children);
    EXPECT_TRUE(node->bContentButtonsShown);
    // Hiding the node drops the whole button list and the mark with it, so no button stays behind
    // for a node that is not shown.
    node->SetVisible(false);
    EXPECT_EQ(node->rare->contentButtons, nullptr);
    EXPECT_FALSE(node->bContentButtonsShown);
  }
}

TEST_F(NodeAppearanceTest, ActivationGlowsInTheThemesColour) {
  struct Case {
    bool highlighted, dark;
    RColorRGBA line;
    bool mark;
  };
  const RColorRGBA grey{1, 1, 1, 255};
  // A highlighted node glows bright in a light theme and darker in a dark one. Without the
  // highlight, Activate changes neither the colour nor the mark.
  const Case cases[] = {{true, false, {150, 255, 255, 255}, true},
                        {true, true, {50, 150, 150, 255}, true},
                        {false, false, grey, false}};
  for (const Case& c : cases) {
    editor->themeStyle.bDarkTheme = c.dark;
    RGUIVevoMapNode* node = AddTop();
    // The shadow must exist first, since its sprite's line colour is what the test reads.
    node->AddDropShadow();
    A::SetSelectionColor(node, grey);
    node->bHighlighted = c.highlighted;
    A::Activate(node, true);
    EXPECT_EQ(node->dropShadow->sprite->cLineColor, c.line);
    EXPECT_EQ(node->bActivatedSelection, c.mark);
  }
}

TEST_F(NodeAppearanceTest, AFittedItemTakesItsContentsSizeAndDropsItsTargets) {
  RGUIVevoMapNode* node = AddTop();
  node->SetTitleText(u"A title that needs some width", nullptr);
  auto* item = static_cast<RGUIVevoMapNodeChild*>(node->GetChild(0));
  item->GetContent()->SetSize(120, 40);
  // Both animations leave targets pending. If FitToContent kept them, the item would go on towards
  // 900 by 900 after it had been fitted.
  item->AnimateToPosition(300, 300);
  item->AnimateToSize(900, 900);
  item->FitToContent();
  EXPECT_FALSE(IsTargetSet(item->RawTargetX()));
  EXPECT_FALSE(IsTargetSet(item->RawTargetWidth()));
  EXPECT_LT(item->iWidth, 900.0f);
  EXPECT_FLOAT_EQ(item->iWidth, item->GetContent()->iWidth);
  EXPECT_FLOAT_EQ(item->iHeight, item->GetContent()->iHeight);
}

// ---- Undo and redo against the written map ----

struct UndoCase {
  const char* name;
  int code;
  std::function<void(RGUIVevoMapNode* node)> change;
  // Done before the step, unrecorded.
  std::function<void(RGUIVevoMapNode* node)> setup = [](RGUIVevoMapNode*) {};
};
// Each change is applied to node a of BuildMap, which has the sub-node a0, so the branch rows
// alter two nodes where the plain ones alter one.
const UndoCase kUndoCases[] = {
    {"shape", 7039,
     [](RGUIVevoMapNode* n) { A::BuildFrameSprites(n, 20, 1.5f, true, false, false, true, true); }},
    {"shape of the branch", 7039,
     [](RGUIVevoMapNode* n) { A::BuildFrameSprites(n, 20, 1.5f, true, false, true, true, true); }},
    {"colours", 7042,
     [](RGUIVevoMapNode* n) {
       A::SetNodeColors(n, RColorRGBA(1, 2, 3, 255), RColorRGBA(4, 5, 6, 255),
                        RColorRGBA(7, 8, 9, 255), false, false, false, true);
     }},
    {"colours of the branch", 7042,
     [](RGUIVevoMapNode* n) {
       A::SetNodeColors(n, RColorRGBA(1, 2, 3, 255), RColorRGBA(4, 5, 6, 255),
                        RColorRGBA(7, 8, 9, 255), true, false, false, true);
     }},
    {"grouping", 7043,
     [](RGUIVevoMapNode* n) {
       A::SetGrouping(n, RColorRGBA(9, 9, 9, 255), RColorRGBA(8, 8, 8, 255), true, true);
     }},
    {"grouping again", 7043,
     [](RGUIVevoMapNode* n) {
       A::SetGrouping(n, RColorRGBA(9, 9, 9, 255), RColorRGBA(8, 8, 8, 255), true, true);
     },
     [](RGUIVevoMapNode* n) {
       // The node already has a grouping here, so undo has to bring back these earlier values and
       // not merely remove the grouping.
       n->SetGrouping(RColorRGBA(1, 1, 1, 255), RColorRGBA(2, 2, 2, 255), false, false);
     }},
};

class UndoSteps : public NodeAppearanceTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoSteps, UndoAndRedoWriteTheMapAsBeforeAndAfter) {
  BuildMap();
  const UndoCase& c = GetParam();
  c.setup(a);
  // What a frame does after each step: the outline, then the content laid
  // out in it (a restored shape lays the content out at once).
  const auto settled = [&] {
    for (RGUIVevoMapNode* n : {mapTop, a, a0, b}) {
      RVevoMapNodeShapes::BuildShapeGeometry(n);
      RVevoMapNodeGeometry::LayoutContent(n, false, true);
    }
    return ContentXml();
  };
  // The history is switched on only after the map and the setup are done, so the change under test
  // is the one step it holds.
  editor->Enable();
  const std::string before = settled();
  c.change(a);
  // A change to a whole branch must also count as a single step, or one undo would restore only
  // part of it.
  ASSERT_EQ(editor->GetCount(), 1);
  EXPECT_EQ(editor->LastChangeCode(), c.code);
  const std::string after = settled();
  // Without this check a change that wrote nothing to the map would pass all the comparisons
  // below.
  ASSERT_NE(Difference(after, before), "");
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Difference(settled(), before), "");
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(Difference(settled(), after), "");
  // The second undo shows that redo left the step fit to be undone again.
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Difference(settled(), before), "");
}

INSTANTIATE_TEST_SUITE_P(Table, UndoSteps, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "shape
                           // of the branch" becomes shape_of_the_branch. Names must also stay
                           // distinct after the replacement. The cast keeps a negative char from
                           // reaching isalnum, where it is undefined.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(NodeAppearanceTest, NothingIsRecordedWhileTheHistoryIsOff) {
  BuildMap();
  // The history is switched off although the sprite and colour calls ask to be recorded, so the
  // history's own state has the last word.
  editor->Disable();
  A::BuildFrameSprites(a, 9, 0.0f, true, true, true, true, false);
  A::SetNodeColors(a, RColorRGBA(1, 2, 3, 255), kNone, kNone, true, true, true, true);
  A::SetGrouping(a, RColorRGBA(1, 2, 3, 255), RColorRGBA(1, 2, 3, 255), true, false);
  EXPECT_EQ(editor->GetCount(), 0);
}

// ---- Branches of any depth ----

TEST_F(NodeAppearanceTest, BranchWideOperationsReachTheEndOfADeepChain) {
  // Everything from building the chain to removing it happens inside this call. A walk that called
  // itself once per level would use up the stack at such a depth, so the branch-wide operations
  // have to loop.
  ASSERT_TRUE(SmallStack::Run([&] {
    const std::vector<RGUIVevoMapNode*> chain = BuildChain(SmallStack::kDepth);
    RGUIVevoMapNode* top = chain.front();
    RGUIVevoMapNode* last = chain.back();

    A::BuildFrameSprites(top, 9, 0.0f, false, true, true, false, false);
    EXPECT_EQ(last->nsNodeShape, 9);
    EXPECT_NE(S::GetShapeSprite(last, 0), nullptr);

    A::SetNodeColors(top, RColorRGBA(1, 2, 3, 255), RColorRGBA(4, 5, 6, 255),
                     RColorRGBA(7, 8, 9, 255), true, false, false, false);
    EXPECT_EQ(last->cFrameColor, RColorRGBA(4, 5, 6, 255));
    EXPECT_EQ(Title(last)->GetTextColor(), RColorRGBA(7, 8, 9, 255));

    A::ApplyThemeFrameThickness(top, 0);
    EXPECT_FLOAT_EQ(chain[1]->fFrameThickness, 3.0f);
    // The depth rule goes 4, 3, 2 and then stays at 2, so the thickness does not reach zero
    // however deep the node lies.
    EXPECT_FLOAT_EQ(last->fFrameThickness, 2.0f);

    RSpriteTextFormat format;
    format.SetBold(true, 0, 1);
    RTextChangeInfo change(u"", format);
    A::SetContentFonts(top, change, false, true, true, false, false, false, false, false, 0x1, -1);
    EXPECT_TRUE(Title(last)->GetBold());

    A::SetSubNodeSpacing(top, 75.0f, true);
    EXPECT_FLOAT_EQ(last->fSubNodeLayoutSpacing, 75.0f);
    // The nodes are removed here and not left to TearDown, so that taking the deep chain apart is
    // put to the same test.
    editor->RemoveAllNodes();
  }));
}

}  // namespace
