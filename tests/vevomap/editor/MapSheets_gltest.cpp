// Picture sheets of whole maps as the editor lays them out and draws them,
// in Day and Night: the eleven layout types growing right, the six
// directions of a tree and of a list, the ten line styles with the eight
// end shapes, a grouped branch under three themes, and maps made under the
// light theme switched to dark ones. Each sheet is probed
// (where the sub-nodes went, that nothing overlaps, that lines, ends and
// group frames show) and saved to test-artifacts for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "render/RSpritePathAdvance.h"
#include "styles/RColorSchemaList.h"
#include "styles/RThemeStyles.h"
#include "styles/RThemeTables.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RColorSchema.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

using Picture = ImageProbe::Picture;

constexpr int kRight = 4;
const RColorRGBA kLineColour(200, 40, 40, 255);

bool Overlap(const RRectF& a, const RRectF& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Show(const RRectF& r) {
  return "(" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) + ", " +
         std::to_string(int(r.right)) + ", " + std::to_string(int(r.bottom)) + ")";
}

class MapSheetsTest : public SheetHarness {
 protected:
  MapSheetsTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    ASSERT_TRUE(InstallColorSchemaList());
    ASSERT_TRUE(FindColorPalette(rainbow, u"rainbow"));
    // Run() drives layout, geometry and paths frame by frame; the editor's
    // own frame step would run its deferred relayout in between.
    RVevoMapEditorUi::Table all = RVevoMapEditorUi::Get();
    all.editorTick = nullptr;
    RVevoMapEditorUi::Reset();
    RVevoMapEditorUi::Install(all);
  }
  void TearDown() override {
    editors.clear();
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // A new sheet with one editor per column (columns of equal width), each
  // under its theme, its canvas showing the sheet's background at zoom.
  void NewSheet(const char16_t* skin, float zoom, const std::vector<int>& themes = {0}) {
    this->zoom = zoom;
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editors.clear();
    const float w = float(sheetWidth) / float(themes.size());
    for (size_t i = 0; i < themes.size(); ++i) {
      auto* editor = new RGUIVevoMapEditor(nullptr, false, true);
      root->AddChild(editor);
      editor->SetPosition(w * float(i), 0);
      editor->SetSize(w, float(sheetHeight));
      editor->mapTheme = themes[i];
      editor->themeStyle = FindThemeStyle(themes[i]);
      RGUIPanel* canvas = editor->GetCanvas();
      canvas->SetPosition(0, 0);
      canvas->SetSize(w, float(sheetHeight));
      // The map's own background (its theme's, else the editor's white),
      // in either skin, as the editor draws it: bare nodes show it through.
      const RColorRGBA themed = editor->themeStyle.cBackground;
      canvas->SetShowBackground(true);
      canvas->SetBackgroundColor(themed.a == 0 ? RColorRGBA(255, 255, 255, 255) : themed);
      // Content units from the sheet's corner: no scroll margin.
      canvas->SetContentMargins(0, 0);
      canvas->SetZoomEnabled(true);
      canvas->SetMinimumZoom(0.01f);
      canvas->SetZoom(zoom);
      editor->EnterEditMode();
      editors.push_back(editor);
    }
  }
  RGUIVevoMapEditor* Editor(size_t i = 0) const { return editors.at(i); }

  // A root with three sub-nodes, the middle one with two of its own, laid
  // out by type and direction with the root's top-left at (x, y) in
  // content units and coloured by the rainbow palette.
  RGUIVevoMapNode* Tree(RGUIVevoMapEditor* editor, float x, float y, int type, int direction,
                        const std::u16string& name) {
    RGUIVevoMapNode* top = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    top->SetTitleText(name, nullptr);
    std::vector<RGUIVevoMapNode*> subs;
    for (const char16_t* title : {u"One", u"Two", u"Three"}) {
      RGUIVevoMapNode* sub = editor->AddNode(top, new RGUIVevoMapNode(true), true, false, -1);
      sub->SetTitleText(title, nullptr);
      subs.push_back(sub);
    }
    for (const char16_t* title : {u"A", u"B"}) {
      RGUIVevoMapNode* leaf = editor->AddNode(subs[1], new RGUIVevoMapNode(true), true, false, -1);
      leaf->SetTitleText(title, nullptr);
    }
    RColorSchema schema;
    schema.paletteName = u"rainbow";
    schema.groups = rainbow.groups;
    schema.type = 3;
    schema.con = 1;
    RVevoMapColorSchemas::ApplyColorSchema(top, schema, true, true, false, true);
    for (RGUIVevoMapNode* node : Branch(top)) Fit(node);
    RVevoMapLayout::SetSubNodeLayout(top, type, direction, true, false);
    top->SetPosition(x, y);
    if (type == 0) {
      // Free-form keeps the places it is given.
      float at = y;
      for (RGUIVevoMapNode* sub : subs) {
        sub->SetPosition(x + 130, at);
        at += 70;
      }
      int k = 0;
      for (const auto& [index, leaf] : subs[1]->subNodes) leaf->SetPosition(x + 230, y + 40 + 50 * k++);
    }
    RVevoMapLayout::RelayoutFromTop(top);
    return top;
  }
  // The node's title measured and the node sized around it, as the first
  // frames after a title is set do.
  static void Fit(RGUIVevoMapNode* node) {
    for (int k = 0; k < 2; ++k) {
      for (int i = 0; i < node->GetChildCount(); ++i) {
        RGUIControl* item = node->GetChild(i);
        if (item->ctControlType != RGUIVevoMapNodeChild::kType) continue;
        RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(item)->GetContent();
        if (!content) continue;
        // Grown to its text as a title read from a file is.
        if (k == 0 && content->ctControlType == 42)
          static_cast<RGUIEditTextMultiline*>(content)->SetSizeLimits(true, 4044, 0, 500, 0, 500,
                                                                      500, false);
        content->Update();
        item->FitToContent();
        item->Update();
      }
    }
    node->LayoutContent(false, false);
  }
  // The updates and ticks of a few frames on every canvas: node geometry,
  // content, line paths.
  void Run(int frames = 4) {
    for (int f = 0; f < frames; ++f) {
      for (RGUIVevoMapEditor* editor : editors) {
        RGUIPanel* canvas = editor->GetCanvas();
        for (int i = 0; i < canvas->GetChildCount(); ++i) {
          canvas->GetChild(i)->Update();
          canvas->GetChild(i)->Tick();
        }
        canvas->OnLayoutInvalidated();
        canvas->Update();
      }
    }
    // Fades run to their end.
    Settle(60);
  }
  // Drawn over enough frames for every fade-in to end.
  Picture Draw() { return DrawSheet({}, 25); }
  // Every node of the branch, the root first.
  static std::vector<RGUIVevoMapNode*> Branch(RGUIVevoMapNode* top) {
    std::vector<RGUIVevoMapNode*> all{top};
    for (size_t i = 0; i < all.size(); ++i)
      for (const auto& [index, sub] : all[i]->subNodes) all.push_back(sub);
    return all;
  }
  static RRectF RectOf(const RGUIVevoMapNode* node) {
    return {node->iRelativeY, node->iRelativeX, node->iRelativeY + node->iHeight,
            node->iRelativeX + node->iWidth};
  }
  RColorRGBA MapBackground(size_t editor) const {
    return Editor(editor)->GetCanvas()->GetBackgroundColor();
  }
  // A content point of an editor's canvas on the sheet.
  RPointF OnSheet(size_t editor, RPointF p) const {
    const RGUIPanel* canvas = Editor(editor)->GetCanvas();
    return {Editor(editor)->iRelativeX + canvas->GetContentOffsetX() + p.x / zoom,
            canvas->GetContentOffsetY() + p.y / zoom};
  }
  // No two nodes of the branch overlap, and each lies on the sheet with
  // its middle drawn (something other than the sheet shows there).
  void ExpectLaidOutAndDrawn(const Picture& p, size_t editor, RGUIVevoMapNode* top) {
    const std::vector<RGUIVevoMapNode*> nodes = Branch(top);
    for (size_t i = 0; i < nodes.size(); ++i) {
      const RRectF r = RectOf(nodes[i]);
      EXPECT_GT(r.right - r.left, 10) << i;
      for (size_t k = i + 1; k < nodes.size(); ++k)
        EXPECT_FALSE(Overlap(r, RectOf(nodes[k]))) << i << " " << Show(r) << " and " << k << " "
                                                   << Show(RectOf(nodes[k]));
      const RPointF a = OnSheet(editor, {r.left, r.top}), b = OnSheet(editor, {r.right, r.bottom});
      ASSERT_TRUE(a.x >= 0 && a.y >= 0 && b.x <= sheetWidth && b.y <= sheetHeight)
          << i << " " << Show(r);
      // Its frame, fill or title (a node of a simple layout shows only its
      // title): some of it is not the sheet.
      const RRectF onSheet{a.y, a.x, b.y, b.x};
      const int all = CountNear(p, onSheet, MapBackground(editor), 1000);
      EXPECT_LT(CountNear(p, onSheet, MapBackground(editor), 12), all - 4) << i << " " << Show(r);
    }
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  std::vector<RGUIVevoMapEditor*> editors;
  RColorPalette rainbow;
  // Content units per screen unit of the sheet.
  float zoom = 1;
};

TEST_F(MapSheetsTest, ElevenLayoutTypesGrowingRight) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewSheet(skin, 2.0f);
    // Two rows of four trees in cells of 600 by 530, then the three lists,
    // which run wider, in cells of 800.
    const int order[11] = {0, 1, 2, 4, 5, 6, 8, 9, 3, 7, 10};
    std::vector<RGUIVevoMapNode*> trees(11);
    for (int k = 0; k < 11; ++k) {
      const int type = order[k];
      const float x = k < 8 ? 30 + float(k % 4) * 600 : 30 + float(k - 8) * 800;
      const float y = 120 + float(k / 4) * 530;
      trees[type] = Tree(Editor(), x, y, type, kRight,
                         u"Type " + RStringUtils::ToUTF16(std::to_string(type)));
    }
    Run();
    const Picture p = Draw();
    Save(p, "LayoutTypes_" + Name(skin));
    for (int type = 0; type <= 10; ++type) {
      SCOPED_TRACE(type);
      RGUIVevoMapNode* top = trees[type];
      ExpectLaidOutAndDrawn(p, 0, top);
      // Every sub-node right of its parent.
      for (RGUIVevoMapNode* node : Branch(top))
        for (const auto& [index, sub] : node->subNodes)
          EXPECT_GE(sub->iRelativeX, node->iRelativeX + node->iWidth) << index;
    }
  }
}

TEST_F(MapSheetsTest, SixDirectionsOfATreeAndOfAList) {
  struct Direction {
    int id;
    const char* name;
    // Where the root stands in its cell (fractions), in a tree and in a
    // list, which runs wider.
    float fx[2], fy[2];
  };
  const Direction directions[] = {
      {1, "Up", {0.45f, 0.3f}, {0.85f, 0.95f}},
      {2, "Down", {0.45f, 0.3f}, {0.08f, 0.05f}},
      {3, "Left", {0.8f, 0.85f}, {0.45f, 0.3f}},
      {4, "Right", {0.1f, 0.05f}, {0.45f, 0.3f}},
      {5, "Up-Down", {0.45f, 0.3f}, {0.45f, 0.25f}},
      {6, "Left-Right", {0.33f, 0.22f}, {0.45f, 0.3f}},
  };
  struct Family {
    int type;
    const char* name;
    int kind;
    float zoom;
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    for (const Family family : {Family{1, "Tree", 0, 1.5f}, Family{3, "List", 1, 2.0f}}) {
      SCOPED_TRACE(Name(skin) + " " + family.name);
      NewSheet(skin, family.zoom);
      // Three columns by two rows.
      const float cell = 400 * family.zoom;
      std::vector<RGUIVevoMapNode*> trees;
      for (int k = 0; k < 6; ++k) {
        const Direction& d = directions[k];
        const float cellX = float(k % 3) * cell, cellY = float(k / 3) * cell;
        trees.push_back(Tree(Editor(), cellX + d.fx[family.kind] * cell - 35,
                             cellY + d.fy[family.kind] * cell - 15,
                             family.type, d.id, RStringUtils::ToUTF16(d.name)));
      }
      Run();
      const Picture p = Draw();
      Save(p, std::string("Directions_") + family.name + "_" + Name(skin));
      for (int k = 0; k < 6; ++k) {
        const Direction& d = directions[k];
        SCOPED_TRACE(d.name);
        RGUIVevoMapNode* top = trees[k];
        ExpectLaidOutAndDrawn(p, 0, top);
        const RRectF r = RectOf(top);
        int before = 0, after = 0;  // sub-nodes above / left, below / right
        for (const auto& [index, sub] : top->subNodes) {
          const RRectF s = RectOf(sub);
          const bool vertical = d.id == 1 || d.id == 2 || d.id == 5;
          if (vertical ? s.bottom <= r.top : s.right <= r.left) ++before;
          if (vertical ? s.top >= r.bottom : s.left >= r.right) ++after;
        }
        const int n = int(top->subNodes.size());
        if (d.id == 1 || d.id == 3) {
          EXPECT_EQ(before, n);
        }
        if (d.id == 2 || d.id == 4) {
          EXPECT_EQ(after, n);
        }
        if (d.id == 5 || d.id == 6) {
          EXPECT_EQ(before + after, n);
          EXPECT_GT(before, 0);
          EXPECT_GT(after, 0);
        }
      }
    }
  }
}

TEST_F(MapSheetsTest, TenLineStylesWithTheEightEndShapes) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewSheet(skin, 1.5f);
    std::vector<RGUIVevoMapConnection*> lines;
    for (int style = 0; style <= 9; ++style) {
      // One row of 120 per style.
      RGUIVevoMapNode* from = Editor()->AddTopLevelNode(new RGUIVevoMapNode(true), false);
      from->SetTitleText(u"Style " + RStringUtils::ToUTF16(std::to_string(style)), nullptr);
      RGUIVevoMapNode* to = Editor()->AddNode(from, new RGUIVevoMapNode(true), true, false, -1);
      to->SetTitleText(u"End", nullptr);
      Fit(from);
      Fit(to);
      RVevoMapLayout::SetSubNodeLayout(from, 2, kRight, false, false);
      from->SetPosition(40, 20 + float(style) * 120);
      RVevoMapLayout::RelayoutFromTop(from);
      // Pulled apart: a long line shows its dashes.
      to->SetPosition(1550, 20 + float(style) * 120);
      RGUIVevoMapConnection* line = from->connections.at(0);
      line->style = style;
      line->eShapeOrigin = 1 + style % 8;
      line->eShapeTarget = 1 + (style + 4) % 8;
      line->cColor = kLineColour;
      line->fLineWidth = 8;
      line->bUserSet = true;
      line->InvalidateAll(false);
      lines.push_back(line);
    }
    Run();
    const Picture p = Draw();
    Save(p, "LineStyles_" + Name(skin));
    for (int style = 0; style <= 9; ++style) {
      SCOPED_TRACE(style);
      RGUIVevoMapConnection* line = lines[style];
      // Both titles read against what lies under them: inside each node
      // (its middle, the frame left out) the title's pixels stand far from
      // the fill under them.
      for (RGUIVevoMapNode* node : {line->origin, line->target}) {
        const RRectF r = RectOf(node);
        const RPointF a = OnSheet(0, {r.left, r.top}), b = OnSheet(0, {r.right, r.bottom});
        int lo = 255 * 3, hi = 0;
        const int iy = int((b.y - a.y) / 4), ix = int((b.x - a.x) / 4);
        for (int y = int(a.y) + iy; y < int(b.y) - iy; ++y)
          for (int x = int(a.x) + ix; x < int(b.x) - ix; ++x) {
            const uint8_t* px = p.At(x, y);
            const int sum = px[0] + px[1] + px[2];
            lo = std::min(lo, sum);
            hi = std::max(hi, sum);
          }
        EXPECT_GE(hi - lo, 3 * 110) << (node == line->origin ? "origin" : "target");
      }
      ASSERT_GE(line->pathPoints.size(), 2u);
      const RPointF a = line->pathPoints.front(), b = line->pathPoints.back();
      // Along the middle half of the line: how many samples show the line.
      int onLine = 0, samples = 0;
      for (float t = 0.25f; t <= 0.75f; t += 0.005f, ++samples) {
        const RPointF q = OnSheet(0, {line->iRelativeX + a.x + (b.x - a.x) * t,
                                      line->iRelativeY + a.y + (b.y - a.y) * t});
        // Across the line: a double line is hollow along its middle.
        bool hit = false;
        for (int dy = -5; dy <= 5 && !hit; ++dy)
          hit = Distance(p.At(int(q.x), int(q.y) + dy), kLineColour) < 90;
        onLine += hit ? 1 : 0;
      }
      const bool dashed = style >= 2 && style <= 5;
      if (dashed) {
        EXPECT_GT(onLine, samples / 5);
        EXPECT_LT(onLine, samples * 9 / 10);
      } else {
        EXPECT_GT(onLine, samples * 9 / 10);
      }
      // Each end shape is drawn where its line ends.
      for (int end : {1, 2}) {
        RSpritePathAdvance* shape = line->sprites[end].get();
        ASSERT_NE(shape, nullptr) << end;
        EXPECT_FALSE(shape->GetPoints().empty()) << end;
      }
    }
  }
}

TEST_F(MapSheetsTest, AGroupedBranchUnderThreeThemes) {
  const std::vector<int> themes = {0, 1, 10};
  const RColorRGBA groupFill(90, 200, 120, 255);
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewSheet(skin, 1.5f, themes);
    std::vector<RGUIVevoMapNode*> grouped, tops;
    for (size_t i = 0; i < themes.size(); ++i) {
      RGUIVevoMapNode* top =
          Tree(Editor(i), 40, 450, 1, kRight,
               u"Theme " + RStringUtils::ToUTF16(std::to_string(themes[i])));
      tops.push_back(top);
      RGUIVevoMapNode* branch = top->subNodes.at(1);
      branch->SetGrouping({30, 110, 60, 255}, groupFill, false, true);
      Editor(i)->RebuildGroupedNodeIndex();
      grouped.push_back(branch);
    }
    Run();
    const Picture p = Draw();
    Save(p, "GroupedThemes_" + Name(skin));
    for (size_t i = 0; i < themes.size(); ++i) {
      SCOPED_TRACE(themes[i]);
      ExpectLaidOutAndDrawn(p, i, tops[i]);
      RGUIVevoMapNode* branch = grouped[i];
      ASSERT_NE(branch->groupFrame, nullptr);
      EXPECT_FALSE(branch->groupFrame->GetPoints().empty());
      // Just left of the grouped node, above its line, inside the frame: the
      // group's green fill (blended as the theme shows it).
      const RRectF r = RectOf(branch);
      const RPointF q = OnSheet(i, {r.left - 8, r.top + 3});
      const uint8_t* px = p.At(int(q.x), int(q.y));
      EXPECT_GT(px[1] - px[0], 30) << q.x << ", " << q.y;
      EXPECT_GT(px[1] - px[2], 20) << q.x << ", " << q.y;
    }
    // A collapsed branch shows no group frame.
    for (RGUIVevoMapNode* branch : grouped) branch->bSubNodesExpanded = false;
    const Picture collapsed = Draw();
    for (size_t i = 0; i < themes.size(); ++i) {
      const RRectF r = RectOf(grouped[i]);
      const RPointF q = OnSheet(i, {r.left - 8, r.top + 3});
      EXPECT_LE(Distance(collapsed.At(int(q.x), int(q.y)), MapBackground(i)), 12) << themes[i];
    }
  }
}

// Titles written under the light theme (black) turn light with a dark
// theme, as a map made under it shows them: filled nodes, a frame-only
// theme and one with a coloured text. The map's colours are its theme's
// alone, so one skin shows them.
TEST_F(MapSheetsTest, TitlesMadeUnderALightThemeReadUnderADarkOne) {
  const std::vector<int> themes = {1, 4, 6, 8};
  for (const char16_t* skin : {u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewSheet(skin, 1.6f, std::vector<int>(themes.size(), 0));
    std::vector<RGUIVevoMapNode*> tops;
    for (size_t i = 0; i < themes.size(); ++i)
      tops.push_back(Tree(Editor(i), 10, 500, 1, kRight, u"Theme"));
    Run();
    for (size_t i = 0; i < themes.size(); ++i) {
      // As the theme list accepts a theme.
      ASSERT_TRUE(RVevoMapThemes::SetTheme(Editor(i), themes[i], true, false, true, nullptr));
      for (RGUIVevoMapNode* node : Branch(tops[i])) Fit(node);
      RVevoMapLayout::RelayoutFromTop(tops[i]);
    }
    Run();
    const Picture p = Draw();
    Save(p, "DarkThemeTitles_" + Name(skin));
    for (size_t i = 0; i < themes.size(); ++i) {
      SCOPED_TRACE(themes[i]);
      const ThemeLevelStyle& theme = FindThemeStyle(themes[i]);
      ExpectLaidOutAndDrawn(p, i, tops[i]);
      for (RGUIVevoMapNode* node : Branch(tops[i])) {
        RGUIControl* title = node->GetNodeTitleControl();
        ASSERT_NE(title, nullptr);
        const char16_t* text = title->GetText();
        SCOPED_TRACE(RStringUtils::ToUTF8(text ? text : u""));
        const RColorRGBA c = title->GetTextColor();
        EXPECT_EQ(c, theme.cTitleText);
        // The middle of the title, inside the frame: some of its strokes
        // stand out light against the dark fill.
        const RRectF r = RectOf(node);
        const float w = r.right - r.left;
        const float h = r.bottom - r.top;
        const RPointF a = OnSheet(i, {r.left + 0.3f * w, r.top + 0.3f * h});
        const RPointF b = OnSheet(i, {r.right - 0.3f * w, r.bottom - 0.3f * h});
        int light = 0;
        for (int y = int(a.y); y <= int(b.y); ++y)
          for (int x = int(a.x); x <= int(b.x); ++x) {
            const uint8_t* px = p.At(x, y);
            light += px[0] + px[1] + px[2] > 300;
          }
        EXPECT_GE(light, 4);
      }
    }
  }
}

TEST_F(MapSheetsTest, TheSelectedLineShowsItsPathHandlesWhileItsPathIsEdited) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewSheet(skin, 1.5f);
    RGUIVevoMapNode* top = Tree(Editor(), 100, 250, 1, kRight, u"Curves");
    // The lowest sub-node far down: its curve bends well off the line.
    RGUIVevoMapNode* sub = top->subNodes.at(2);
    sub->SetPosition(1100, 1000);
    RGUIVevoMapConnection* line = top->connections.at(2);
    line->InvalidateAll(false);
    Run();
    Editor()->pSelectedConnection = line;
    line->SetHighlighted(true);
    RVevoMapConnectionPaths::SetPathEditMode(line, true, false);
    Run();
    ASSERT_EQ(line->type, 0);
    ASSERT_EQ(line->pathPoints.size(), 4u);
    auto at = [&](size_t i) {
      return OnSheet(0, {line->iRelativeX + line->pathPoints[i].x,
                         line->iRelativeY + line->pathPoints[i].y});
    };
    // The handles are tinted (150, 255, 255): green and blue over red.
    auto cyan = [](const uint8_t* px) { return px[1] - px[0] > 25 && px[2] - px[0] > 25; };
    const Picture editing = Draw();
    Save(editing, "PathHandles_" + Name(skin));
    // Around each bend point (the line itself runs through its middle).
    for (size_t i = 0; i < 4; ++i) {
      const RPointF q = at(i);
      int tinted = 0;
      for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) tinted += cyan(editing.At(int(q.x) + dx, int(q.y) + dy));
      EXPECT_GE(tinted, 13 * 13 / 2) << i << " at " << q.x << ", " << q.y;
    }
    RVevoMapConnectionPaths::SetPathEditMode(line, false, false);
    Run();
    const Picture done = Draw();
    Save(done, "PathHandlesOff_" + Name(skin));
    // The bend controls lie off the curve: the sheet shows there again.
    for (size_t i : {1, 2}) {
      const RPointF q = at(i);
      EXPECT_LE(Distance(done.At(int(q.x), int(q.y)), MapBackground(0)), 12) << i;
    }
  }
}

}  // namespace
