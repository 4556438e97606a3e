// The map zoomed far out, in Day and Night: nodes of a few pixels still
// show their fill colour where they are, without the sprites' vertex data,
// and lines their colour, with or without their sprites made,
// and the map back at zoom 1 looks exactly as it did before zooming out,
// with the far shortcut on or off. Probed by pixels; the sheets are saved
// to test-artifacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapFarView.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kLine(220, 30, 30, 255);
const RColorRGBA kFills[] = {
    {40, 90, 220, 255}, {250, 150, 40, 255}, {60, 200, 90, 255}, {160, 60, 200, 255},
    {30, 190, 200, 255}, {230, 210, 40, 255}, {120, 120, 120, 255},
};
constexpr float kNodeW = 140;
constexpr float kNodeH = 50;
constexpr int kSettled = 12;

class FarViewTest : public SheetHarness {
 protected:
  FarViewTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallHandPlacedDrawing();
    RVevoMapFarView::SetEnabled(true);
  }
  void TearDown() override {
    RVevoMapFarView::SetEnabled(true);
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // A root and its sub-nodes on a grid, a straight line to each.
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
    canvas->SetContentMargins(0, 0);
    editor->EnterEditMode();
    nodes.clear();
    RGUIVevoMapNode* top = Place(nullptr, 520, 40, kFills[0]);
    for (int i = 1; i < 7; ++i) {
      const float x = 60 + float((i - 1) % 3) * 420;
      const float y = 300 + float((i - 1) / 3) * 260;
      RGUIVevoMapNode* sub = Place(top, x, y, kFills[i]);
      RGUIVevoMapConnection* line = top->GetConnectionByIndex(i - 1);
      line->SetPosition(0, 0);
      line->SetSize(float(sheetWidth), float(sheetHeight));
      line->cColor = kLine;
      const RPointF from{520 + kNodeW / 2, 40 + kNodeH};
      const RPointF to{x + kNodeW / 2, y};
      GivePath(line, 1, 0, 4, {from, to}, {from, to});
      (void)sub;
    }
    canvas->OnLayoutInvalidated();
    canvas->Update();
    Settle(2);
  }
  RGUIVevoMapNode* Place(RGUIVevoMapNode* parent, float x, float y, const RColorRGBA& fill) {
    auto* node = new RGUIVevoMapNode(true);
    node = parent ? editor->AddNode(parent, node, true, false, -1)
                  : editor->AddTopLevelNode(node, false);
    GiveShape(node, x, y, kNodeW, kNodeH, fill, kFrame);
    nodes.push_back(node);
    return node;
  }
  void Zoom(float z) {
    canvas->SetZoomEnabled(true);
    canvas->SetMinimumZoom(0.01f);
    canvas->SetZoom(z);
    canvas->OnLayoutInvalidated();
    canvas->Update();
  }
  // A node's centre on the sheet, through the canvas's visible rectangle.
  RPointF CentreOnSheet(const RGUIVevoMapNode* node) const {
    const RRectF v = canvas->GetVisibleRect();
    const float k = float(sheetWidth) / (v.right - v.left);
    return {(node->iRelativeX + kNodeW / 2 - v.left) * k,
            (node->iRelativeY + kNodeH / 2 - v.top) * k};
  }
  static int Differences(const Picture& a, const Picture& b) {
    int count = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) count += a.rgba[i] != b.rgba[i];
    return count + int(a.rgba.size() != b.rgba.size());
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  std::vector<RGUIVevoMapNode*> nodes;
};

TEST_F(FarViewTest, FarNodesShowTheirFillWhereTheyAreWithoutVertexData) {
  struct FarCase {
    float zoom;
    const char* name;
  };
  // Nodes 2.5 and 1 pixels tall.
  const FarCase cases[] = {{20, "Zoom20"}, {50, "Zoom50"}};
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    for (const FarCase& c : cases) {
      SCOPED_TRACE(c.name);
      NewMap(skin);
      Zoom(c.zoom);
      const Picture p = DrawSheet();
      Save(p, std::string("FarView_") + c.name + "_" + Name(skin));
      for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        const RPointF at = CentreOnSheet(nodes[i]);
        ASSERT_GE(at.x, 0);
        ASSERT_LT(at.x, sheetWidth);
        EXPECT_LE(Distance(p.At(int(at.x), int(at.y)), kFills[i]), 10);
        // Drawn as a bare rectangle: the shape sprites built no strip.
        for (int s : {RVevoMapDrawing::kFillSprite, RVevoMapDrawing::kFrameSprite}) {
          EXPECT_TRUE(nodes[i]->frameSprites[s]->GetStripVertices().empty());
        }
      }
      // The lines show as thin red paths between the nodes.
      const RPointF a = CentreOnSheet(nodes[0]);
      const RPointF b = CentreOnSheet(nodes[5]);
      const RRectF between{std::min(a.y, b.y), std::min(a.x, b.x), std::max(a.y, b.y),
                           std::max(a.x, b.x)};
      EXPECT_GT(CountNear(p, between, kLine, 40), 0);
    }
  }
}

TEST_F(FarViewTest, ZoomOneLooksTheSameBeforeAndAfterAFarZoomWithTheShortcutOnOrOff) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    Zoom(1);
    // Drawn until fades (the drop shadows') have settled.
    const Picture before = DrawSheet({}, kSettled);
    Save(before, std::string("FarView_Zoom1Before_") + Name(skin));
    Zoom(30);
    DrawSheet();
    Zoom(1);
    const Picture after = DrawSheet({}, kSettled);
    Save(after, std::string("FarView_Zoom1After_") + Name(skin));
    EXPECT_EQ(Differences(before, after), 0);
    RVevoMapFarView::SetEnabled(false);
    const Picture without = DrawSheet({}, kSettled);
    RVevoMapFarView::SetEnabled(true);
    EXPECT_EQ(Differences(before, without), 0);
    // The nodes draw as ever: their frames built their strips.
    EXPECT_FALSE(
        nodes[0]->frameSprites[RVevoMapDrawing::kFrameSprite]->GetStripVertices().empty());
  }
}

// Shape sprites not made yet are not made for a far draw: the nodes show
// their colours as with their sprites, and only a near draw makes them.
TEST_F(FarViewTest, FarNodesWithoutTheirSpritesLookTheSameAndMakeNone) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    Zoom(20);
    const Picture given = DrawSheet();
    for (RGUIVevoMapNode* node : nodes) node->ReleaseFrameSprites();
    canvas->OnLayoutInvalidated();
    canvas->Update();
    const Picture pending = DrawSheet();
    Save(pending, std::string("FarView_Pending_") + Name(skin));
    EXPECT_EQ(Differences(given, pending), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
      SCOPED_TRACE(i);
      for (const auto& sprite : nodes[i]->frameSprites) EXPECT_EQ(sprite, nullptr);
    }
    Zoom(1);
    DrawSheet();
    const RSpritePathAdvance* fill = nodes[0]->frameSprites[RVevoMapDrawing::kFillSprite].get();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->cFillColor, kFills[0]);
    // Faded in while drawn far, as a made fill would have: no fade again.
    EXPECT_EQ(fill->uCurrentAlpha, fill->GetAlpha());
  }
}

TEST_F(FarViewTest, ANodeThatIsOnlyTextShowsAsABarOfItsTextColour) {
  const RColorRGBA ink(200, 30, 160, 255);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* text = Place(nodes[0], 520, 620, kFills[0]);
    nodes.pop_back();
    text->nsNodeShape = 0;
    RSpriteTextFormat format;
    format.cDefaultTextColor = ink;
    text->SetTitleText(u"Only words here", &format);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    Settle(2);
    Zoom(20);
    const Picture p = DrawSheet();
    Save(p, std::string("FarView_OnlyText_") + Name(skin));
    const RRectF v = canvas->GetVisibleRect();
    const float k = float(sheetWidth) / (v.right - v.left);
    const RRectF around{(620 - v.top) * k - 2, (520 - v.left) * k - 1,
                        (620 + kNodeH - v.top) * k + 2, (520 + kNodeW - v.left) * k + 1};
    EXPECT_GT(CountNear(p, around, ink, 60), 0);
  }
}

}  // namespace

// Line sprites not made yet are not made for a far draw either: curved
// lines, one of them hidden (faint in edit mode), show the same pixels from
// their kept points as from their sprites, and a near draw makes them,
// already faded in.
TEST_F(FarViewTest, FarLinesWithoutTheirSpritesLookTheSameAndMakeNone) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    std::vector<RGUIVevoMapConnection*> lines;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
      RGUIVevoMapConnection* line = nodes[0]->GetConnectionByIndex(int(i));
      line->type = 0;
      line->epParent = line->epChild = 5;
      line->eShapeTarget = i == 1 ? 3 : 0;
      lines.push_back(line);
    }
    lines[3]->bConnectionVisible = false;
    canvas->OnLayoutInvalidated();
    canvas->Update();
    Zoom(20);
    const Picture given = DrawSheet({}, kSettled);
    for (RGUIVevoMapConnection* line : lines) {
      ASSERT_NE(line->pathState, nullptr);
      ASSERT_GT(RVevoMapConnectionPaths::GetLinePoints(line).size(), 2u);
      line->sprites.Reset();
      ASSERT_TRUE(RVevoMapConnectionPaths::AreLineSpritesPending(line));
    }
    const Picture pending = DrawSheet({}, kSettled);
    Save(pending, std::string("FarView_LinesPending_") + Name(skin));
    EXPECT_EQ(Differences(given, pending), 0);
    for (RGUIVevoMapConnection* line : lines) {
      for (const auto& sprite : line->sprites) EXPECT_EQ(sprite, nullptr);
    }
    Zoom(1);
    DrawSheet();
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      const RSpritePathAdvance* path = lines[i]->sprites[RVevoMapDrawing::kLineSprite].get();
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(path->GetPoints(), RVevoMapConnectionPaths::GetLinePoints(lines[i]));
      // Faded in while drawn far, as a made line would have: no fade again.
      EXPECT_EQ(path->uCurrentAlpha, path->GetAlpha());
      EXPECT_EQ(path->GetAlpha(), i == 3 ? RVevoMapDrawing::kHiddenLineAlpha : 255);
    }
    EXPECT_NE(lines[1]->sprites[RVevoMapDrawing::kTargetEndSprite], nullptr);
  }
}
