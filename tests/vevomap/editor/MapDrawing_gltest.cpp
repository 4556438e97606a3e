// The map on screen, in Day and Night: group frames under every line and
// node (and gone while their node is collapsed), a hidden line faint in
// edit mode and absent in view mode while its label shows in both, and the
// selected node over its neighbour; nodes wholly under a later opaque node
// left out with the picture unchanged, and so lines, and a pile of nodes at
// one place drawn a few times. Probed by pixels; the sheets are saved to
// test-artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeOcclusion.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kGroupFill(60, 200, 90, 255);
const RColorRGBA kLineRed(220, 30, 30, 255);
const RColorRGBA kBlue(40, 90, 220, 255);
const RColorRGBA kOrange(250, 150, 40, 255);
const RColorRGBA kFrame(20, 20, 20, 255);

class MapDrawingTest : public SheetHarness {
 protected:
  MapDrawingTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallHandPlacedDrawing();
  }
  void TearDown() override {
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // A new sheet with an editor whose canvas covers it and shows the
  // sheet's background.
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(editor);
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->cBackgroundColor = SkinBackground();
    // Probed in canvas units: no zoom and no room beyond the map, so the
    // view starts at the canvas's origin.
    canvas->SetZoomEnabled(false);
    canvas->SetContentMargins(0, 0);
    editor->EnterEditMode();
  }
  RGUIVevoMapNode* Node(RGUIVevoMapNode* parent, float x, float y, float w, float h,
                        const RColorRGBA& fill) {
    auto* node = new RGUIVevoMapNode(true);
    node = parent ? editor->AddNode(parent, node, true, false, -1)
                  : editor->AddTopLevelNode(node, false);
    GiveShape(node, x, y, w, h, fill, kFrame);
    // Placed by hand: the canvas's culling learns of the move as it does
    // from the layout.
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  // The line to a sub-node as a straight path through the points, in
  // canvas units.
  RGUIVevoMapConnection* Line(RGUIVevoMapNode* parent, int index, RPointF from, RPointF to) {
    RGUIVevoMapConnection* line = parent->GetConnectionByIndex(index);
    line->SetPosition(0, 0);
    line->SetSize(float(sheetWidth), float(sheetHeight));
    line->cColor = kLineRed;
    GivePath(line, 1, 0, 10, {from, to}, {from, to});
    return line;
  }
  // A node with a title whose box is given in the node's units.
  RGUIVevoMapNode* Titled(const RRectF& r, const RRectF& box, const RColorRGBA& fill) {
    RGUIVevoMapNode* node =
        Node(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, fill);
    RSpriteTextFormat format;
    format.cDefaultTextColor = kFrame;
    node->SetTitleText(u"Title of the node", &format);
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* item = node->GetChild(i);
      if (item->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      auto* child = static_cast<RGUIVevoMapNodeChild*>(item);
      RVevoMapNodeGeometry::SetChildLayoutPosition(child, box.left, box.top);
      RVevoMapNodeGeometry::SetChildLayoutSize(child, box.right - box.left,
                                               box.bottom - box.top);
      RVevoMapNodeGeometry::UpdateChild(child);
    }
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  // Drawn at least once: its text has made its GPU record.
  static bool TitleDrawn(RGUIVevoMapNode* node) {
    auto* title = static_cast<RGUIEditTextMultiline*>(node->GetNodeTitleControl());
    return title && title->GetContent()->layout.gpuCache.Find() != nullptr;
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }
  static int Differences(const Picture& a, const Picture& b) {
    int count = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) count += a.rgba[i] != b.rgba[i];
    return count + int(a.rgba.size() != b.rgba.size());
  }

  // The picture drawing every child gives (the sprites' fades run to
  // their end first), then the one the occlusion gives.
  std::pair<Picture, Picture> DrawAllThenOccluded() {
    RVevoMapNodeOcclusion::SetEnabled(false);
    DrawSheet({}, 12);
    Picture all = DrawSheet();
    RVevoMapNodeOcclusion::SetEnabled(true);
    return {std::move(all), DrawSheet()};
  }

  // Drawn without the occlusion, then with it: it leaves out `hidden`
  // children and the picture is the same.
  void ExpectLeftOutUnchanged(const std::string& allName, const std::string& name, int hidden) {
    RVevoMapNodeOcclusion::SetEnabled(false);
    // The sprites' fades run to their end first.
    DrawSheet({}, 12);
    const Picture all = DrawSheet();
    Save(all, allName);
    const size_t drawnAll = canvas->GetLastDrawnChildCount();
    RVevoMapNodeOcclusion::SetEnabled(true);
    const Picture p = DrawSheet();
    Save(p, name);
    EXPECT_EQ(drawnAll - canvas->GetLastDrawnChildCount(), size_t(hidden));
    EXPECT_EQ(Differences(p, all), 0);
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(MapDrawingTest, GroupFramesLieUnderLinesAndNodes) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* top = Node(nullptr, 100, 100, 200, 80, kBlue);
    Node(top, 150, 420, 200, 80, kOrange);
    Line(top, 0, {200, 180}, {250, 420});
    top->CreateGroupFrame();
    RSpritePathAdvance& frame = *top->groupFrame;
    frame.SetFade(false);
    // Around both nodes, relative to the grouped node.
    frame.AddRectFromPoints({-60, -60}, {320, 460});
    frame.bFill = true;
    frame.cFillColor = kGroupFill;
    frame.SetLineColor(RColorRGBA(30, 120, 50, 255));
    frame.SetLineWidth(2);
    editor->RebuildGroupedNodeIndex();
    ASSERT_EQ(editor->groupedNodePositions.size(), 1u);

    Settle(2);
    const Picture expanded = DrawSheet();
    Save(expanded, "Expanded_" + Name(skin));
    // The line crosses the frame: line over frame.
    EXPECT_LE(Distance(expanded.At(225, 300), kLineRed), 30);
    // Frame alone, and the nodes over it.
    EXPECT_LE(Distance(expanded.At(80, 300), kGroupFill), 10);
    EXPECT_LE(Distance(expanded.At(150, 140), kBlue), 10);
    EXPECT_LE(Distance(expanded.At(320, 460), kOrange), 10);
    // Outside the frame: the sheet.
    EXPECT_LE(Distance(expanded.At(600, 300), SkinBackground()), 10);

    top->bSubNodesExpanded = false;
    const Picture collapsed = DrawSheet();
    Save(collapsed, "Collapsed_" + Name(skin));
    EXPECT_LE(Distance(collapsed.At(80, 300), SkinBackground()), 10);
  }
}

TEST_F(MapDrawingTest, AHiddenLineIsFaintInEditModeAndGoneInViewModeButItsLabelShows) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* top = Node(nullptr, 100, 100, 200, 80, kBlue);
    Node(top, 700, 100, 200, 80, kOrange);
    RGUIVevoMapConnection* line = Line(top, 0, {300, 140}, {700, 140});
    line->bConnectionVisible = false;
    RGUIEditTextMultiline* label = line->GetLabel();
    label->SetPosition(420, 220);
    label->SetSize(160, 60);
    label->SetBackgroundColor(RGUIColorManager::GetInstance().GetColor(2));
    label->SetTextColor(RGUIColorManager::GetInstance().GetColor(7));
    label->SetText(u"Label text");
    // Shown at once rather than faded in.
    label->SetFade(false);
    label->GetContent()->SetFade(false);
    for (int i = 0; i < 3; ++i) {
      label->Update();
      label->GetContent()->Update();
    }
    Settle(2);
    label->Update();
    const RRectF labelRect{225, 425, 275, 575};
    const RColorRGBA back = SkinBackground();

    struct ModeCase {
      bool edit;
      const char* name;
    };
    for (const ModeCase mode : {ModeCase{true, "Edit"}, ModeCase{false, "View"}}) {
      SCOPED_TRACE(mode.name);
      if (mode.edit) {
        editor->EnterEditMode();
      } else {
        editor->EnterViewMode();
      }
      // Later frames: the label's glyphs are uploaded by then.
      const Picture p = DrawSheet({}, 4);
      Save(p, std::string("HiddenLine_") + mode.name + "_" + Name(skin));
      const uint8_t* onLine = p.At(500, 140);
      if (mode.edit) {
        // Red at alpha 50 over the background: between the two.
        const int fromBack = Distance(onLine, back);
        EXPECT_GE(fromBack, 20);
        EXPECT_GE(Distance(onLine, kLineRed), 60);
        EXPECT_EQ(line->sprites[RVevoMapDrawing::kLineSprite]->GetAlpha(),
                  RVevoMapDrawing::kHiddenLineAlpha);
      } else {
        EXPECT_LE(Distance(onLine, back), 6);
      }
      // The label differs from the sheet somewhere (its text, its box).
      const int plain = CountNear(p, labelRect, back, 6);
      const int all = int((labelRect.bottom - labelRect.top) * (labelRect.right - labelRect.left));
      EXPECT_LT(plain, all - 50);
    }
    // Shown again: full alpha in either mode.
    line->bConnectionVisible = true;
    const Picture shown = DrawSheet();
    EXPECT_LE(Distance(shown.At(500, 140), kLineRed), 30);
  }
}

TEST_F(MapDrawingTest, TheSelectedNodeCoversItsNeighbour) {
  struct SelectCase {
    int selected;  // -1 none, else the node's index
    RColorRGBA overlap;
    const char* name;
  };
  const SelectCase cases[] = {
      {-1, kOrange, "None"},
      {0, kBlue, "First"},
      {1, kOrange, "Second"},
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* nodes[2] = {Node(nullptr, 500, 300, 240, 120, kBlue),
                                 Node(nullptr, 620, 360, 240, 120, kOrange)};
    Settle(2);
    for (const SelectCase& c : cases) {
      SCOPED_TRACE(c.name);
      editor->pSelectedNode = c.selected < 0 ? nullptr : nodes[c.selected];
      const Picture p = DrawSheet();
      Save(p, std::string("Selected_") + c.name + "_" + Name(skin));
      EXPECT_LE(Distance(p.At(680, 390), c.overlap), 10);
      // Outside the overlap each node shows itself.
      EXPECT_LE(Distance(p.At(530, 320), kBlue), 10);
      EXPECT_LE(Distance(p.At(840, 460), kOrange), 10);
    }
  }
}

// A node wholly under a later node's opaque fill, with room for its shadow
// and frame, is left out and the picture stays what drawing it gives;
// a node that shows anywhere (past the edge, in a rounded corner left
// open, under a fill that is not opaque) is drawn.
TEST_F(MapDrawingTest, ANodeWhollyUnderALaterOpaqueNodeIsLeftOutWithTheSamePicture) {
  struct CoverCase {
    const char* name;
    RRectF under;  // top, left, bottom, right
    int overShape;
    uint8_t overAlpha;
    int hidden;
  };
  const RRectF over{300, 400, 500, 700};
  const CoverCase cases[] = {
      {"InsideWithRoom", {350, 450, 400, 560}, 3, 255, 1},
      {"PastTheEdge", {350, 380, 400, 560}, 3, 255, 0},
      {"UnderATranslucentFill", {350, 450, 400, 560}, 3, 128, 0},
      {"InAnOpenCorner", {301, 401, 321, 421}, 6, 255, 0},
      {"InsideARoundedNode", {360, 470, 400, 560}, 6, 255, 1},
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    for (const CoverCase& c : cases) {
      SCOPED_TRACE(c.name);
      NewMap(skin);
      const RRectF& u = c.under;
      Node(nullptr, u.left, u.top, u.right - u.left, u.bottom - u.top, kBlue);
      RGUIVevoMapNode* top = Node(nullptr, over.left, over.top, over.right - over.left,
                                  over.bottom - over.top,
                                  RColorRGBA(kOrange.r, kOrange.g, kOrange.b, c.overAlpha));
      top->nsNodeShape = c.overShape;
      top->Invalidate();
      Settle(2);
      ExpectLeftOutUnchanged(std::string("TranslucentPileAll_") + c.name + "_" + Name(skin),
                             std::string("Covered_") + c.name + "_" + Name(skin), c.hidden);
    }
  }
}

// Nodes piled at one place (a map read without positions) are drawn a few
// times, not once each: those of the top node's size and those narrower
// than it lie under it; the top shows as it does.
TEST_F(MapDrawingTest, NodesPiledAtOnePlaceAreDrawnAFewTimes) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    constexpr int kPile = 300;
    for (int i = 0; i < kPile; ++i) {
      const float width = 120 + float(i % 5) * 40;
      Node(nullptr, 200, 200, width, 60, i % 2 ? kBlue : kOrange);
    }
    RGUIVevoMapNode* top = Node(nullptr, 200, 200, 400, 60, kGroupFill);
    Settle(2);
    const Picture p = DrawSheet();
    Save(p, "Pile_" + Name(skin));
    EXPECT_LE(canvas->GetLastDrawnChildCount(), 8u);
    EXPECT_LE(Distance(p.At(400, 230), kGroupFill), 10);
    EXPECT_LE(Distance(p.At(210, 250), kGroupFill), 10);
    EXPECT_LE(Distance(p.At(590, 210), kGroupFill), 10);
    (void)top;
  }
}

// A rounded node of a pile under a wider or taller one with the same
// corners, on one side of the cover's corner and moved inward along it,
// lies within the cover's curve: it is left out, as a node on the very
// corner is. Only its shadow and frame past the cover's outline go, as on
// the shared side: the fill's inside is the same to the pixel.
TEST_F(MapDrawingTest, ANodeOnOneSideOfARoundedCornerIsLeftOut) {
  struct SideCase {
    const char* name;
    RRectF under, over;  // top, left, bottom, right
    int shape;           // of both
  };
  const SideCase cases[] = {
      {"AlongTheTopAndBottom", {200, 200, 260, 580}, {200, 200, 260, 600}, 6},
      {"AlongTheLeftAndRight", {200, 200, 262, 600}, {200, 200, 280, 600}, 4},
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    for (const SideCase& c : cases) {
      SCOPED_TRACE(c.name);
      NewMap(skin);
      for (const RRectF* r : {&c.under, &c.over}) {
        RGUIVevoMapNode* node = Node(nullptr, r->left, r->top, r->right - r->left,
                                     r->bottom - r->top, r == &c.under ? kBlue : kOrange);
        node->nsNodeShape = c.shape;
        node->Invalidate();
      }
      Settle(2);
      const auto [all, p] = DrawAllThenOccluded();
      Save(p, std::string("OneSideOfACorner_") + c.name + "_" + Name(skin));
      EXPECT_EQ(canvas->GetLastDrawnChildCount(), 1u);
      // Within the top's fill, 4 pixels from its outline (its corners
      // rounded by at most 30).
      const RRectF& o = c.over;
      constexpr float kRound = 30, kRoom = 4;
      int inside = 0;
      for (int y = int(o.top + kRoom); y < int(o.bottom - kRoom); ++y) {
        for (int x = int(o.left + kRoom); x < int(o.right - kRoom); ++x) {
          const float dx = std::max({o.left + kRound - x, x - (o.right - kRound), 0.0f});
          const float dy = std::max({o.top + kRound - y, y - (o.bottom - kRound), 0.0f});
          if (dx * dx + dy * dy > (kRound - kRoom) * (kRound - kRoom)) continue;
          inside += !std::equal(p.At(x, y), p.At(x, y) + 4, all.At(x, y));
        }
      }
      EXPECT_EQ(inside, 0);
    }
  }
}

// A node drawn under a later opaque node because it reaches past it does
// not draw the title that lies under that node's fill, nor asks for its
// picture; a title that reaches past the fill is drawn. What counts is the
// title's ink, not its box: a box near the fill's edge, or in its rounded
// end, whose text lies within the fill is left out. The picture is the one
// drawing every node whole gives.
TEST_F(MapDrawingTest, ATitleUnderALaterOpaqueNodeIsLeftOutWithTheSamePicture) {
  struct TitleCase {
    const char* name;
    RRectF under;  // the node below, in canvas units
    RRectF title;  // its title's box, in the node's units
    int shape;     // of both nodes
    bool drawn;
  };
  const RRectF over{200, 200, 260, 600};
  const TitleCase cases[] = {
      {"UnderTheFill", {180, 150, 280, 650}, {35, 70, 65, 270}, 3, false},
      {"PastTheFillsLeft", {180, 150, 280, 650}, {35, 10, 65, 210}, 3, true},
      {"PastTheFillsTop", {180, 150, 280, 650}, {18, 70, 48, 270}, 3, true},
      {"ItsBoxNearTheFillsEdge", {180, 150, 280, 650}, {26, 60, 74, 300}, 3, false},
      // A pile's nodes of one height: the end of the one below shows.
      {"ItsBoxInTheRoundedEnds", {200, 200, 260, 590}, {8, 30, 52, 330}, 6, false},
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    for (const TitleCase& c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<Picture> pictures;
      for (const bool occlusion : {true, false}) {
        NewMap(skin);
        RGUIVevoMapNode* under = Titled(c.under, c.title, kBlue);
        RGUIVevoMapNode* top = Titled(over, {15, 20, 45, 380}, kGroupFill);
        if (c.shape != 3) {
          for (RGUIVevoMapNode* node : {under, top}) {
            node->nsNodeShape = c.shape;
            node->Invalidate();
          }
        }
        Settle(2);
        RVevoMapNodeOcclusion::SetEnabled(occlusion);
        // The fades run to their end.
        DrawSheet({}, 12);
        pictures.push_back(DrawSheet());
        RVevoMapNodeOcclusion::SetEnabled(true);
        Save(pictures.back(), std::string(occlusion ? "TitleCovered_" : "TitleCoveredAll_") +
                                  c.name + "_" + Name(skin));
        EXPECT_EQ(canvas->GetLastDrawnChildCount(), 2u);
        EXPECT_TRUE(TitleDrawn(top));
        EXPECT_EQ(TitleDrawn(under), occlusion ? c.drawn : true);
        if (!TitleDrawn(under)) {
          const auto* title = static_cast<RGUIPanel*>(under->GetNodeTitleControl());
          EXPECT_FALSE(title->IsSnapshotPending() || title->IsSnapshotShown());
        }
      }
      EXPECT_EQ(Differences(pictures[0], pictures[1]), 0);
      // The titles' ink shows: the top's, and the one below where it
      // reaches past the top.
      int ink = 0;
      for (int y = 215; y < 245; ++y) {
        for (int x = 220; x < 580; ++x) ink += Distance(pictures[0].At(x, y), kGroupFill) > 60;
      }
      EXPECT_GT(ink, 20);
    }
  }
}

// A title under two wider fills of a colour schema's alpha (254), met only
// after more opaque fills than the occlusion keeps, is left out: of opaque
// fills nested in one another the outer one is kept, which makes room. The
// nodes drawn stay those drawing everything gives, and so the picture.
TEST_F(MapDrawingTest, ATitleUnderFillsMetAfterManyNestedOnesIsLeftOut) {
  const RColorRGBA schema(kOrange.r, kOrange.g, kOrange.b, 254);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    std::vector<Picture> pictures;
    std::vector<size_t> drawn;
    for (const bool occlusion : {true, false}) {
      NewMap(skin);
      RGUIVevoMapNode* under = Titled({500, 300, 560, 800}, {15, 20, 45, 380}, kBlue);
      for (float grow : {40.0f, 20.0f}) {
        Node(nullptr, 300 - grow, 500 - grow, 500 + 2 * grow, 60 + 2 * grow, schema);
      }
      // Opaque fills nested in one another, more than the occlusion keeps,
      // the smallest on top: each is taken in when it is met.
      const int nested = int(RVevoMapNodeOcclusion::kMaxCovers) + 4;
      // Steps sized so that the largest stays clear of the nodes above.
      for (int i = nested; i > 0; --i) {
        const float half = 200.0f * float(i) / float(nested);
        Node(nullptr, 200 - half, 200 - half, 2 * half, 2 * half, i % 2 ? kBlue : kGroupFill);
      }
      Settle(2);
      RVevoMapNodeOcclusion::SetEnabled(occlusion);
      DrawSheet({}, 12);
      pictures.push_back(DrawSheet());
      drawn.push_back(canvas->GetLastDrawnChildCount());
      RVevoMapNodeOcclusion::SetEnabled(true);
      Save(pictures.back(), std::string(occlusion ? "TitleUnderNested_" : "TitleUnderNestedAll_") +
                                Name(skin));
      EXPECT_EQ(TitleDrawn(under), !occlusion);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(Differences(pictures[0], pictures[1]), 0);
  }
}

// A pile of rounded nodes of one height at one place, their fills of a
// colour schema's alpha (254), whose wider nodes are met only after the
// occlusion keeps as many covers as it can (narrower nodes on top, each
// opaque over the one below): a node whose end lies under the fill of a
// wider one, with enough nodes of its outline at least as wide drawn over
// it, is left out too. Its fill, frame and shadow then change no pixel
// but the outermost rows of the pile's shadow, by a few steps, where the
// shadows' faintest edges are blended over each other hundreds of times.
TEST_F(MapDrawingTest, APileUnderItsWiderEndsIsDrawnOnceItsOutlineNoLongerMoves) {
  constexpr int kWide = 700;
  const int narrow = int(RVevoMapNodeOcclusion::kMaxCovers) + 4;
  const RRectF pile{200, 200, 260, 700};
  const RColorRGBA schema(kOrange.r, kOrange.g, kOrange.b, 254);
  auto pileNode = [&](float width) {
    RGUIVevoMapNode* node =
        Node(nullptr, pile.left, pile.top, width, pile.bottom - pile.top, schema);
    node->nsNodeShape = 6;
    node->Invalidate();
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    uint32_t seed = 7;
    for (int i = 0; i < kWide; ++i) {
      seed = seed * 1664525u + 1013904223u;
      pileNode(400 + float(seed >> 8) / float(1 << 24) * 100);
    }
    // All narrower than the narrowest wide one, however many covers are kept.
    for (int i = narrow; i > 0; --i) pileNode(300 + 90 * float(i) / float(narrow));
    // Other nodes over the map, each of its own outline, met first.
    for (int i = 0; i < 6; ++i) Node(nullptr, 100 + 150 * float(i), 500, 100, 40, kBlue);
    Settle(2);
    const auto [all, p] = DrawAllThenOccluded();
    Save(p, "PileUnderWiderEnds_" + Name(skin));
    // Before, every node past the kept covers was drawn; the narrow ones and
    // the others are drawn either way.
    EXPECT_LE(canvas->GetLastDrawnChildCount(), size_t(kWide) * 4 / 5 + size_t(narrow) + 6);
    int inside = 0, most = 0;
    for (int y = 0; y < int(sheetHeight); ++y) {
      for (int x = 0; x < int(sheetWidth); ++x) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(p.At(x, y)[k] - all.At(x, y)[k]));
        most = std::max(most, d);
        // Within the shapes, their frames and the shadows but their
        // outermost rows.
        inside += d > 0 && y > pile.top - 6 && y < pile.bottom + 6;
      }
    }
    EXPECT_EQ(inside, 0);
    EXPECT_LE(most, 4);
  }
}

// A pile whose fills are not quite opaque (a colour schema's alpha of 254)
// or still fading in is drawn far fewer times than it has nodes: under
// enough fills what lies below no longer shows. With the schema's alpha
// the picture stays within a step of every channel of the one the whole
// pile gives. Fills fading in cover as they will once faded, so the fade's
// frames draw no more than the settled pile; the picture the fade ends on
// is the one the whole pile gives.
TEST_F(MapDrawingTest, APileOfTranslucentFillsIsDrawnAFewTimes) {
  struct PileCase {
    const char* name;
    bool fading;
    uint8_t alpha;  // the fills' alpha before the frame
    size_t mostDrawn;
    int mostDifference;  // per channel, inside the fills, once settled
  };
  constexpr int kPile = 300;
  const PileCase cases[] = {
      {"SchemaAlpha", false, 254, 4, 1},
      {"FadingIn", true, 25, 4, 1},
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    for (const PileCase& c : cases) {
      SCOPED_TRACE(c.name);
      NewMap(skin);
      std::vector<RGUIVevoMapNode*> pile;
      for (int i = 0; i < kPile; ++i) {
        const float width = 120 + float(i % 5) * 40;
        pile.push_back(Node(nullptr, 200, 200, width, 60, i % 2 ? kBlue : kOrange));
      }
      pile.push_back(Node(nullptr, 200, 200, 400, 60, kGroupFill));
      Settle(2);
      // The shadows and frames faded in; each draw below starts from the
      // same fills.
      DrawSheet({}, 12);
      // The frame drawn from the fills as set, and with fading fills the
      // frames of the fade to its end, each drawing no more than the
      // settled pile.
      auto draw = [&](bool occlusion) {
        for (RGUIVevoMapNode* node : pile) {
          RSpritePathAdvance& fill = *node->frameSprites[RVevoMapDrawing::kFillSprite];
          fill.cFillColor.a = c.fading ? 255 : c.alpha;
          fill.SetFade(c.fading);
          fill.SetAlphaNow(c.alpha, c.fading ? 254 : c.alpha);
          fill.tFadeTime = 0;
        }
        RVevoMapNodeOcclusion::SetEnabled(occlusion);
        Picture p = DrawSheet();
        size_t mostDrawn = canvas->GetLastDrawnChildCount();
        RSpritePathAdvance& top = *pile.back()->frameSprites[RVevoMapDrawing::kFillSprite];
        for (int frame = 0; c.fading && top.uCurrentAlpha != top.uTargetAlpha && frame < 40;
             ++frame) {
          RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 40);
          p = DrawSheet();
          mostDrawn = std::max(mostDrawn, canvas->GetLastDrawnChildCount());
        }
        EXPECT_EQ(top.uCurrentAlpha, top.uTargetAlpha);
        RVevoMapNodeOcclusion::SetEnabled(true);
        return std::make_pair(p, mostDrawn);
      };
      const auto [all, drawnAll] = draw(false);
      const auto [p, drawn] = draw(true);
      Save(p, std::string("TranslucentPile_") + c.name + "_" + Name(skin));
      EXPECT_EQ(drawnAll, pile.size());
      EXPECT_LE(drawn, c.mostDrawn);
      // Inside the pile's fills; its edges blend as the pile of nodes
      // with one outline does.
      int most = 0;
      for (int y = 208; y < 252; ++y) {
        for (int x = 208; x < 592; ++x) {
          for (int k = 0; k < 3; ++k)
            most = std::max(most, std::abs(p.At(x, y)[k] - all.At(x, y)[k]));
        }
      }
      EXPECT_LE(most, c.mostDifference);
    }
  }
}

// A pile of nodes of many widths with a colour schema's alpha of 254 (a
// map read without positions): going down from its top, each wider node is
// drawn, and what lies under two of its fills no longer shows. The covers
// kept must hold the wide fills it meets, not only the first few it met.
TEST_F(MapDrawingTest, APileOfManyWidthsIsDrawnAFewTimes) {
  constexpr int kPile = 400;
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    std::vector<RGUIVevoMapNode*> pile;
    uint32_t seed = 12345;
    for (int i = 0; i < kPile; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const float width = 120 + float((seed >> 8) % 440);
      pile.push_back(Node(nullptr, 200, 200, width, 60, i % 2 ? kBlue : kOrange));
    }
    Settle(2);
    DrawSheet({}, 12);
    for (RGUIVevoMapNode* node : pile) {
      RSpritePathAdvance& fill = *node->frameSprites[RVevoMapDrawing::kFillSprite];
      fill.cFillColor.a = 254;
      fill.SetAlphaNow(254, 254);
    }
    RVevoMapNodeOcclusion::SetEnabled(false);
    const Picture all = DrawSheet();
    const size_t drawnAll = canvas->GetLastDrawnChildCount();
    RVevoMapNodeOcclusion::SetEnabled(true);
    const Picture p = DrawSheet();
    Save(p, "ManyWidthsPile_" + Name(skin));
    EXPECT_EQ(drawnAll, size_t(kPile));
    EXPECT_LE(canvas->GetLastDrawnChildCount(), 40u);
    // Inside the fills, within a step of every channel of the whole pile.
    int most = 0;
    for (int y = 208; y < 252; ++y) {
      for (int x = 208; x < 312; ++x) {
        for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(p.At(x, y)[k] - all.At(x, y)[k]));
      }
    }
    EXPECT_LE(most, 1);
  }
}

// A plain line whose whole strip lies under a later opaque node is left
// out as the nodes there are (a pile of nodes at one place has a line per
// node under it); one that reaches past the fill, or lies under a
// translucent one, is drawn. A level line may lie closer to the fill's
// edge than its width's mitres would reach. The picture is the same
// either way.
TEST_F(MapDrawingTest, ALineWhollyUnderALaterOpaqueNodeIsLeftOutWithTheSamePicture) {
  struct LineCase {
    const char* name;
    RRectF parent, child;  // top, left, bottom, right
    uint8_t overAlpha;
    int hidden;  // of the two nodes and the line between them
  };
  const RRectF over{300, 400, 500, 700};
  const LineCase cases[] = {
      {"BetweenNodesUnderTheFill", {380, 450, 410, 510}, {420, 600, 450, 640}, 255, 3},
      {"FromANodeOutside", {380, 100, 420, 180}, {420, 600, 450, 640}, 255, 1},
      {"UnderATranslucentFill", {380, 450, 410, 510}, {420, 600, 450, 640}, 128, 0},
      {"LevelNearTheEdge", {306, 450, 326, 510}, {306, 600, 326, 640}, 255, 1},
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    for (const LineCase& c : cases) {
      SCOPED_TRACE(c.name);
      NewMap(skin);
      auto at = [&](RGUIVevoMapNode* parent, const RRectF& r) {
        return Node(parent, r.left, r.top, r.right - r.left, r.bottom - r.top, kBlue);
      };
      RGUIVevoMapNode* parent = at(nullptr, c.parent);
      at(parent, c.child);
      RGUIVevoMapConnection* line = parent->GetConnectionByIndex(0);
      line->cColor = kLineRed;
      line->fLineWidth = 10;
      Node(nullptr, over.left, over.top, over.right - over.left, over.bottom - over.top,
           RColorRGBA(kOrange.r, kOrange.g, kOrange.b, c.overAlpha));
      Settle(2);
      ASSERT_NE(line->pathState, nullptr);
      ExpectLeftOutUnchanged(std::string("LineUnderFillAll_") + c.name + "_" + Name(skin),
                             std::string("LineUnderFill_") + c.name + "_" + Name(skin), c.hidden);
    }
  }
}

// A timed copy runs beside the user's editing once a minute; the map must
// not vanish meanwhile. Loading, saving and importing hide it.
TEST_F(MapDrawingTest, TheMapShowsWhileATimedCopyRunsAndNotWhileAJobRewritesIt) {
  struct BusyCase {
    const char* name;
    void (*set)(RGUIVevoMapEditor*, bool);
    bool drawn;
  };
  const BusyCase cases[] = {
      {"AutoSaving", [](RGUIVevoMapEditor* e, bool on) { e->bAutoSaving.exchange(on ? 1 : 0); },
       true},
      {"Loading", [](RGUIVevoMapEditor* e, bool on) { e->SetLoading(on); }, false},
      {"Saving", [](RGUIVevoMapEditor* e, bool on) { e->SetSaving(on); }, false},
      {"Importing", [](RGUIVevoMapEditor* e, bool on) { e->SetImporting(on); }, false},
  };
  NewMap(u"Day");
  Node(nullptr, 500, 300, 240, 120, kBlue);
  Settle(2);
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(editor, true);
    const Picture p = DrawSheet();
    c.set(editor, false);
    EXPECT_EQ(Distance(p.At(620, 360), kBlue) <= 10, c.drawn);
  }
}

// While a map is read, rewritten by an import or built after its read, no
// frame draws its nodes, but each draws its canvas's background, so that
// the background's fade has ended (or run on) by the time the map shows:
// the map's first frames draw it over its background as it stands.
// The states in which a map is read or built, each under a skin.
struct ReadCase {
  const char* name;
  const char16_t* skin;
  void (*set)(RGUIVevoMapEditor*, bool);
};
const ReadCase kReadCases[] = {
    {"Loading", u"Day", [](RGUIVevoMapEditor* e, bool on) { e->SetLoading(on); }},
    {"Loading", u"Night", [](RGUIVevoMapEditor* e, bool on) { e->SetLoading(on); }},
    {"Importing", u"Day", [](RGUIVevoMapEditor* e, bool on) { e->SetImporting(on); }},
    {"Settling", u"Night", [](RGUIVevoMapEditor* e, bool on) { e->bSettlingLoadedMap = on; }},
};
const RColorRGBA kCanvas(250, 235, 200, 255);

TEST_F(MapDrawingTest, WhileAMapIsReadItsBackgroundFadesInWithoutIt) {
  for (const ReadCase& c : kReadCases) {
    const std::string name = std::string(c.name) + "_" + Name(c.skin);
    SCOPED_TRACE(name);
    NewMap(c.skin);
    Node(nullptr, 500, 300, 240, 120, kBlue);
    Settle(2);
    c.set(editor, true);
    // A background of its own, new: it fades in from nothing.
    canvas->SetBackgroundColor(kCanvas);
    canvas->Update();
    const auto alpha = [this] { return canvas->BackgroundSprite().uCurrentAlpha; };
    ASSERT_EQ(alpha(), 0);
    // Each sheet is drawn 40 ms of frame time after the last: a step of the
    // fade each.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Picture reading;
    int nodeFrames = 0;
    bool stepped = true;
    while (stepped && alpha() < 255 && std::chrono::steady_clock::now() < until) {
      const uint8_t before = alpha();
      reading = DrawSheet();
      stepped = alpha() != before;
      nodeFrames += Distance(reading.At(620, 360), kBlue) <= 10;
    }
    ASSERT_EQ(alpha(), 255) << "the background did not fade in while the map was read";
    EXPECT_EQ(nodeFrames, 0) << "frames drew the node while the map was read";
    Save(reading, "Reading_" + name);
    EXPECT_LE(Distance(reading.At(620, 360), kCanvas), 2);
    EXPECT_LE(Distance(reading.At(100, 700), kCanvas), 2);

    c.set(editor, false);
    const Picture shown = DrawSheet();
    Save(shown, "ReadShown_" + name);
    EXPECT_LE(Distance(shown.At(620, 360), kBlue), 10);
    EXPECT_LE(Distance(shown.At(100, 700), kCanvas), 2);
  }
}

// A read quicker than the background's fade (its last step, building the
// map, draws no frame) leaves the fade short of its end: it ends as the map
// shows, so the finished map's next frames do not each draw every node
// again for one step of it. A fade that starts with the map shown steps as
// before.
TEST_F(MapDrawingTest, ABackgroundFadeLeftByAQuickReadEndsAsTheMapShows) {
  const auto alpha = [this] { return canvas->BackgroundSprite().uCurrentAlpha; };
  for (const ReadCase& c : kReadCases) {
    for (const bool read : {true, false}) {
      const std::string name =
          std::string(read ? "QuickRead" : "Shown") + "_" + c.name + "_" + Name(c.skin);
      SCOPED_TRACE(name);
      NewMap(c.skin);
      Node(nullptr, 500, 300, 240, 120, kBlue);
      Settle(2);
      if (read) c.set(editor, true);
      // A background of its own, new: it fades in from nothing.
      canvas->SetBackgroundColor(kCanvas);
      canvas->Update();
      ASSERT_EQ(alpha(), 0);
      if (read) {
        // Two steps of the fade under the job.
        DrawSheet({}, 2);
        ASSERT_GT(alpha(), 0);
        ASSERT_LT(alpha(), 255);
        c.set(editor, false);
      }
      const Picture shown = DrawSheet();
      Save(shown, "FadeAsShown_" + name);
      EXPECT_LE(Distance(shown.At(620, 360), kBlue), 10);
      if (read) {
        EXPECT_EQ(alpha(), 255) << "the fade went on over the map";
        EXPECT_LE(Distance(shown.At(100, 700), kCanvas), 2);
        EXPECT_LE(Distance(shown.At(1100, 100), kCanvas), 2);
      } else {
        EXPECT_LT(alpha(), 255) << "a fade over the shown map was cut short";
        EXPECT_GT(Distance(shown.At(100, 700), kCanvas), 2);
      }
    }
  }
}

// The editor covers its rectangle (what lies under it, the view's own
// background, shows nowhere) only while its canvas fills it with one opaque
// colour at the end of its fade: the probe's pixel under the editor shows
// the sheet's magenta wherever the answer is no.
TEST_F(MapDrawingTest, TheEditorCoversItsRectOnlyWithAnOpaqueCanvasFillingIt) {
  struct CoverCase {
    const char* name;
    void (*set)(RGUIVevoMapEditor*, RGUIPanel*);
    bool covers;
  };
  const CoverCase cases[] = {
      {"Opaque", [](RGUIVevoMapEditor*, RGUIPanel*) {}, true},
      {"Translucent",
       [](RGUIVevoMapEditor*, RGUIPanel* c) {
         c->SetBackgroundColor(RColorRGBA(250, 235, 200, 200));
       },
       false},
      {"NoBackground",
       [](RGUIVevoMapEditor*, RGUIPanel* c) { c->SetShowBackground(false); }, false},
      {"Narrower",
       [](RGUIVevoMapEditor*, RGUIPanel* c) { c->SetSize(c->iWidth - 100, c->iHeight); }, false},
      {"Lower", [](RGUIVevoMapEditor*, RGUIPanel* c) { c->SetPosition(0, 50); }, false},
      {"Saving", [](RGUIVevoMapEditor* e, RGUIPanel*) { e->SetSaving(true); }, false},
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    for (const CoverCase& c : cases) {
      const std::string name = std::string(c.name) + "_" + Name(skin);
      SCOPED_TRACE(name);
      NewMap(skin);
      Node(nullptr, 500, 300, 240, 120, kBlue);
      canvas->SetShowBackground(true);
      canvas->SetBackgroundColor(kCanvas);
      // Mid-fade it covers nothing yet.
      canvas->Update();
      DrawSheet();
      EXPECT_FALSE(RVevoMapDrawing::CoversItsRect(editor)) << "mid-fade";
      c.set(editor, canvas);
      canvas->Update();
      // Drawn over the sheet's magenta until the fades end.
      const Picture p = DrawSheetSettled();
      Save(p, "Covers_" + name);
      EXPECT_EQ(RVevoMapDrawing::CoversItsRect(editor), c.covers);
      if (c.covers) {
        for (const RPointF at : {RPointF{2, 2}, RPointF{1197, 797}, RPointF{100, 700}})
          EXPECT_LE(Distance(p.At(int(at.x), int(at.y)), kCanvas), 2);
      }
      editor->SetSaving(false);
    }
  }
}

}  // namespace
