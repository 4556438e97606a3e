// The theme carried onto a map: a node's colours, shape, line, title
// height, text colours and title fonts per level, with and without force;
// one line by its level; and the tapering of lines above a node.
#include "styles/RThemeLevelStyle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/core/RTextChangeInfo.h"
#include "styles/RThemeTables.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/MapTestSupport.h"
#include "vevomap/document/ThemeLevelStyle.h"

namespace {

std::string Text(const RColorRGBA& c) {
  char out[40];
  std::snprintf(out, sizeof out, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
  return out;
}

RColorRGBA Rgb(uint32_t rgb, uint8_t a = 254) {
  return RColorRGBA(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                    static_cast<uint8_t>(rgb), a);
}

const RColorRGBA kRed(200, 10, 10, 255);
const RColorRGBA kGreen(10, 200, 10, 255);

class ThemeLevelStyleTest : public MapTest {
 protected:
  void SetTheme(int id) {
    editor->mapTheme = id;
    editor->themeStyle = FindThemeStyle(id);
  }
  // top; a and b below it; a1 and a2 below a. Every node has a title and a
  // body text.
  void BuildTree() {
    top = AddTop();
    a = AddSub(top);
    b = AddSub(top);
    a1 = AddSub(a);
    a2 = AddSub(a);
    for (RGUIVevoMapNode* n : All()) AddContent(n);
  }
  std::vector<RGUIVevoMapNode*> All() const { return {top, a, b, a1, a2}; }
  void AddContent(RGUIVevoMapNode* n) {
    n->SetTitleText(u"Title", nullptr);
    auto* body = new RGUIEditTextMultiline(true);
    body->SetText(u"Body");
    body->SetSignificance(3);
    auto* wrapper = new RGUIVevoMapNodeChild(body, editor, true);
    n->AddChild(wrapper);
    wrapper->SetEditor(editor);
  }
  static RGUIControl* Title(const RGUIVevoMapNode* n) { return n->GetNodeTitleControl(); }
  static RGUIControl* Body(const RGUIVevoMapNode* n) {
    RGUIVevoMapNodeChild* item = n->FindBodyTextItem();
    return item ? item->GetContent() : nullptr;
  }
  // What a user does: own shape and colours, own text colours and bold
  // title, a styled line.
  void MarkUserChanges(RGUIVevoMapNode* n) {
    n->bForceShape = true;
    n->bForceColor = true;
    n->nsNodeShape = 20;
    n->cBackgroundColor = kGreen;
    n->cFrameColor = kGreen;
    for (RGUIControl* text : {Title(n), Body(n)}) {
      text->SetTextColor(kRed);
      text->OrUserChanges(kChangeTextColor);
    }
    Title(n)->SetBold(true);
    Title(n)->OrUserChanges(kChangeBold);
  }
  static int Level(const RGUIVevoMapNode* n) { return n->GetDepth(); }

  RGUIVevoMapNode* top = nullptr;
  RGUIVevoMapNode* a = nullptr;
  RGUIVevoMapNode* b = nullptr;
  RGUIVevoMapNode* a1 = nullptr;
  RGUIVevoMapNode* a2 = nullptr;
};

// What one node shows after the theme, per level (0, 1, 2).
struct LevelLook {
  int shape;         // -1: the node's own (20) stays
  RColorRGBA fill;   // alpha 0: the node's own stays
  RColorRGBA text;   // title and body
  float titleHeight;
  bool bold;
  // Line into the node (levels 1 and 2).
  int lineType;
  RColorRGBA lineColour;  // alpha 0: the line's own stays
  float lineWidth;
  int lineStyle;
};

struct ForceCase {
  int theme;
  LevelLook level[3];
  // Line widths into a (one level below it), b and a1 (leaves) where the
  // theme's width list and the taper differ per node.
  float widthA, widthB, widthA1;
};

TEST_F(ThemeLevelStyleTest, ForceOverridesTheUsersShapeColoursAndTextsPerLevel) {
  const RColorRGBA own(0, 0, 0, 0);
  const RColorRGBA black = Rgb(0x000000);
  const RColorRGBA white = Rgb(0xFFFFFF);
  const ThemeLevelStyle& t10 = FindThemeStyle(10);
  const RColorRGBA fill10a = MultiplyColors(Rgb(0x0A0A78), t10.cFrameTint);
  const ForceCase cases[] = {
      {10,
       {{6, fill10a, white, 50, true, 0, own, 0, 0},
        {3, fill10a, white, 35, false, 3, Rgb(0xB4B4FF), 4, 0},
        {0, fill10a, white, 35, false, 3, Rgb(0xE6E6FF), 2, 0}},
       4, 4, 2},
      {24,
       {{-1, own, black, 50, true, 0, own, 0, 9},
        {-1, own, black, 40, false, 0, own, 0, 9},
        {-1, own, black, 30, false, 0, own, 0, 9}},
       6, 3, 3},
      {25,
       {{-1, own, black, 50, true, 0, own, 0, 9},
        {-1, own, black, 40, false, 0, own, 0, 9},
        {-1, own, black, 30, false, 0, own, 0, 9}},
       16, 16, 13},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE("theme " + std::to_string(c.theme));
    // A fresh tree per theme; the trees before it stay aside.
    SetTheme(c.theme);
    BuildTree();
    for (RGUIVevoMapNode* n : All()) {
      MarkUserChanges(n);
      if (RGUIVevoMapConnection* line = n->GetParentConnection()) {
        line->type = 1;
        line->style = 4;
        line->cColor = kGreen;
        line->fLineWidth = 11;
      }
    }
    RThemeLevelStyle::ApplyThemeLevelStyle(top, -1, true, true);
    for (RGUIVevoMapNode* n : All()) {
      const LevelLook& want = c.level[Level(n)];
      SCOPED_TRACE("level " + std::to_string(Level(n)));
      EXPECT_FALSE(n->bForceShape);
      EXPECT_FALSE(n->bForceColor);
      EXPECT_EQ(n->nsNodeShape, want.shape < 0 ? 20 : want.shape);
      EXPECT_EQ(Text(n->cBackgroundColor), Text(want.fill.a ? want.fill : kGreen));
      EXPECT_EQ(Text(Title(n)->GetTextColor()), Text(want.text));
      EXPECT_EQ(Text(Body(n)->GetTextColor()), Text(want.text));
      EXPECT_EQ(Title(n)->GetUserChanges() & kChangeTextColor, 0u);
      EXPECT_EQ(Body(n)->GetUserChanges() & kChangeTextColor, 0u);
      EXPECT_FLOAT_EQ(Title(n)->GetTextHeight(), want.titleHeight);
      EXPECT_FLOAT_EQ(n->iDefaultTitleTextHeight, want.titleHeight);
      if (c.theme != 10) {
        // Theme 10 has no bold list: the user's bold and its mark stay.
        EXPECT_EQ(Title(n)->GetBold(), want.bold);
        EXPECT_EQ(Title(n)->GetUserChanges() & kChangeBold, 0u);
      } else {
        EXPECT_TRUE(Title(n)->GetBold());
      }
      RGUIVevoMapConnection* line = n->GetParentConnection();
      if (!line) continue;
      EXPECT_EQ(line->type, c.theme == 10 ? want.lineType : 0);
      EXPECT_EQ(Text(line->cColor), Text(want.lineColour.a ? want.lineColour : kGreen));
      EXPECT_EQ(line->style, c.theme == 10 ? 4 : want.lineStyle);
    }
    EXPECT_FLOAT_EQ(a->GetParentConnection()->fLineWidth, c.widthA);
    EXPECT_FLOAT_EQ(b->GetParentConnection()->fLineWidth, c.widthB);
    EXPECT_FLOAT_EQ(a1->GetParentConnection()->fLineWidth, c.widthA1);
    EXPECT_FLOAT_EQ(a2->GetParentConnection()->fLineWidth, c.widthA1);
  }
}

TEST_F(ThemeLevelStyleTest, WithoutForceTheUsersColoursShapeAndTextsStay) {
  SetTheme(10);
  BuildTree();
  // a: own colours only; b: own shape and colours; a1: a title colour the
  // user chose, no own colours.
  MarkUserChanges(a);
  a->bForceShape = false;
  MarkUserChanges(b);
  Title(a1)->SetTextColor(kRed);
  Title(a1)->OrUserChanges(kChangeTextColor);
  RThemeLevelStyle::ApplyThemeLevelStyle(top, -1, true, false);

  const RColorRGBA white = Rgb(0xFFFFFF);
  EXPECT_TRUE(a->bForceColor);
  EXPECT_EQ(Text(a->cBackgroundColor), Text(kGreen));
  EXPECT_EQ(Text(a->cFrameColor), Text(kGreen));
  EXPECT_EQ(Text(Title(a)->GetTextColor()), Text(kRed));
  EXPECT_EQ(Text(Body(a)->GetTextColor()), Text(kRed));
  EXPECT_EQ(a->nsNodeShape, 3);
  EXPECT_EQ(a->GetParentConnection()->type, 3);
  EXPECT_FLOAT_EQ(a->GetParentConnection()->fLineWidth, 4);
  EXPECT_FLOAT_EQ(Title(a)->GetTextHeight(), 35);

  EXPECT_TRUE(b->bForceShape);
  EXPECT_EQ(b->nsNodeShape, 20);
  EXPECT_EQ(Text(b->cBackgroundColor), Text(kGreen));

  EXPECT_EQ(Text(Title(a1)->GetTextColor()), Text(kRed));
  EXPECT_EQ(Text(Body(a1)->GetTextColor()), Text(white));
  EXPECT_NE(Title(a1)->GetUserChanges() & kChangeTextColor, 0u);
  EXPECT_EQ(Text(Title(a2)->GetTextColor()), Text(white));
}

TEST_F(ThemeLevelStyleTest, LevelZeroChangesNoLine) {
  SetTheme(10);
  BuildTree();
  RGUIVevoMapConnection* line = a->GetParentConnection();
  line->type = 1;
  line->cColor = kGreen;
  line->fLineWidth = 11;
  line->style = 4;
  RThemeLevelStyle::ApplyThemeLevelStyle(a, 0, false, true);
  EXPECT_EQ(line->type, 1);
  EXPECT_EQ(Text(line->cColor), Text(kGreen));
  EXPECT_FLOAT_EQ(line->fLineWidth, 11);
  EXPECT_EQ(line->style, 4);
  // Level 0 is a top-level node's: its shape.
  EXPECT_EQ(a->nsNodeShape, 6);
  RThemeLevelStyle::ApplyThemeLevelStyle(a, 1, false, true);
  EXPECT_EQ(line->type, 3);
  EXPECT_FLOAT_EQ(line->fLineWidth, 4);
}

TEST_F(ThemeLevelStyleTest, WithoutLineListsASiblingCopiesTheLineAndTitleOfTheOneBefore) {
  SetTheme(0);
  BuildTree();
  RGUIVevoMapConnection* first = a->GetParentConnection();
  first->type = 2;
  first->fLineWidth = 7;
  Title(a)->SetTextHeight(44);
  Title(a)->SetItalic(true);
  RGUIVevoMapConnection* second = b->GetParentConnection();
  second->type = 0;
  second->fLineWidth = 3;
  // The width copy does not ask whether the user styled the line.
  second->bUserSet = true;
  RThemeLevelStyle::ApplyThemeLevelStyle(b, -1, false, false);
  EXPECT_EQ(second->type, 2);
  EXPECT_FLOAT_EQ(second->fLineWidth, 7);
  EXPECT_FLOAT_EQ(Title(b)->GetTextHeight(), 44);
  EXPECT_TRUE(Title(b)->GetItalic());
  // The first sub-node has no sibling before it: its line stays.
  first->type = 1;
  RThemeLevelStyle::ApplyThemeLevelStyle(a, -1, false, false);
  EXPECT_EQ(first->type, 1);
  EXPECT_FLOAT_EQ(first->fLineWidth, 7);
}

TEST_F(ThemeLevelStyleTest, ThemeLineStyleLeavesAUserSetLineAlone) {
  SetTheme(10);
  BuildTree();
  RGUIVevoMapConnection* line = a1->GetParentConnection();
  const struct {
    bool userSet;
    int level;
    int type;
    RColorRGBA colour;
    float width;
  } cases[] = {
      {true, -1, 1, kGreen, 11},
      {false, 0, 1, kGreen, 11},
      {false, -1, 3, Rgb(0xE6E6FF), 2},
      {false, 1, 3, Rgb(0xB4B4FF), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.userSet) + " level " + std::to_string(c.level));
    line->bUserSet = c.userSet;
    line->type = 1;
    line->cColor = kGreen;
    line->fLineWidth = 11;
    RThemeLevelStyle::ApplyThemeLineStyle(line, c.level);
    EXPECT_EQ(line->type, c.type);
    EXPECT_EQ(Text(line->cColor), Text(c.colour));
    EXPECT_FLOAT_EQ(line->fLineWidth, c.width);
  }
}

TEST_F(ThemeLevelStyleTest, DeletingALeafRetapersUpwardsPastAUserSetLine) {
  SetTheme(24);
  top = AddTop();
  std::vector<RGUIVevoMapNode*> chain{top};
  for (int i = 0; i < 8; ++i) chain.push_back(AddSub(chain.back()));
  auto widths = [&chain] {
    std::vector<float> w;
    for (size_t i = 1; i < chain.size(); ++i)
      w.push_back(chain[i]->GetParentConnection()->fLineWidth);
    return w;
  };
  RThemeLevelStyle::ApplyThemeLevelStyle(top, -1, true, true);
  EXPECT_EQ(widths(), (std::vector<float>{16, 16, 16, 15, 12, 9, 6, 3}));

  // The walk stops at the first line already right: the one into chain[2]
  // is, so the wrong one above it stays wrong.
  chain[1]->GetParentConnection()->fLineWidth = 2;
  RGUIVevoMapConnection* styled = chain[4]->GetParentConnection();
  styled->bUserSet = true;
  styled->fLineWidth = 5;
  RGUIVevoMapNode* leaf = chain.back();
  chain.pop_back();
  editor->DeleteNode(leaf);
  EXPECT_EQ(widths(), (std::vector<float>{2, 16, 15, 5, 9, 6, 3}));
}

TEST_F(ThemeLevelStyleTest, TitleSettersKeepWhatTheUserSetUnlessForced) {
  SetTheme(0);
  BuildTree();
  struct Case {
    bool userSet, onlyIfNotUserSet, force;
    bool changes;
    bool markAfter;
  } cases[] = {
      {false, true, false, true, false},  {true, true, false, false, true},
      {true, false, false, true, true},   {true, true, true, true, false},
      {false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.userSet) + std::to_string(c.onlyIfNotUserSet) +
                 std::to_string(c.force));
    RGUIControl* title = Title(a);
    title->SetBold(false);
    title->SetItalic(false);
    title->SetTextHeight(30);
    title->SetFont(u"LiberationSans");
    title->SetUserChanges(c.userSet ? (kChangeBold | kChangeItalic | kChangeTextHeight | kChangeFont) : 0);
    RThemeLevelStyle::SetTitleBold(a, true, c.onlyIfNotUserSet, c.force);
    RThemeLevelStyle::SetTitleItalic(a, true, c.onlyIfNotUserSet, c.force);
    RThemeLevelStyle::SetTitleTextHeight(a, 41, c.onlyIfNotUserSet, c.force);
    RThemeLevelStyle::SetTitleFont(a, u"LiberationSerif", c.onlyIfNotUserSet, c.force);
    EXPECT_EQ(title->GetBold(), c.changes);
    EXPECT_EQ(title->GetItalic(), c.changes);
    EXPECT_FLOAT_EQ(title->GetTextHeight(), c.changes ? 41 : 30);
    EXPECT_EQ(std::u16string(title->GetFontName()), c.changes ? u"LiberationSerif" : u"LiberationSans");
    // The default title height follows in any case.
    EXPECT_FLOAT_EQ(a->iDefaultTitleTextHeight, 41);
    for (uint64_t bit : {kChangeBold, kChangeItalic, kChangeTextHeight, kChangeFont})
      EXPECT_EQ((title->GetUserChanges() & bit) != 0, c.markAfter);
  }
}

TEST_F(ThemeLevelStyleTest, NodeQueriesWithAndWithoutContents) {
  SetTheme(0);
  top = AddTop();
  a = AddSub(top);
  b = AddSub(top);
  // No contents: black, the default title height, indexes.
  EXPECT_EQ(Text(RThemeLevelStyle::GetNodeTitleTextColor(a)), Text(RColorRGBA(0, 0, 0, 255)));
  EXPECT_EQ(Text(RThemeLevelStyle::GetNodeBodyTextColor(a)), Text(RColorRGBA(0, 0, 0, 255)));
  a->iDefaultTitleTextHeight = 27;
  EXPECT_FLOAT_EQ(RThemeLevelStyle::GetNodeTitleTextHeight(a), 27);
  EXPECT_EQ(RThemeLevelStyle::GetSubNodeIndex(top), -1);
  EXPECT_EQ(RThemeLevelStyle::GetSubNodeIndex(a), 0);
  EXPECT_EQ(RThemeLevelStyle::GetSubNodeIndex(b), 1);
  // A title only: the body colour is the title's.
  a->SetTitleText(u"Title", nullptr);
  Title(a)->SetTextColor(kRed);
  Title(a)->SetTextHeight(33);
  EXPECT_EQ(Text(RThemeLevelStyle::GetNodeTitleTextColor(a)), Text(kRed));
  EXPECT_EQ(Text(RThemeLevelStyle::GetNodeBodyTextColor(a)), Text(kRed));
  EXPECT_FLOAT_EQ(RThemeLevelStyle::GetNodeTitleTextHeight(a), 33);
  AddContent(b);
  Body(b)->SetTextColor(kGreen);
  EXPECT_EQ(Text(RThemeLevelStyle::GetNodeBodyTextColor(b)), Text(kGreen));
  // A node without a title takes a text height as its default only.
  RThemeLevelStyle::SetTitleTextHeight(top, 48, false, false);
  EXPECT_FLOAT_EQ(top->iDefaultTitleTextHeight, 48);
  RThemeLevelStyle::SetTitleBold(top, true, false, true);
  EXPECT_EQ(Title(top), nullptr);
}

TEST_F(ThemeLevelStyleTest, GoneOrEditorlessControlsAreLeftAlone) {
  SetTheme(10);
  auto* gone = new RGUIVevoMapNode(true);
  auto* goneLine = new RGUIVevoMapConnection(true);
  delete gone;
  delete goneLine;
  RThemeLevelStyle::ApplyThemeLevelStyle(gone, -1, true, true);
  RThemeLevelStyle::ApplyThemeLineStyle(goneLine, -1);
  RThemeLevelStyle::ApplyDepthLineWidths(gone);
  RThemeLevelStyle::ApplyThemeLevelStyle(nullptr, 0, true, true);
  RThemeLevelStyle::ApplyThemeLineStyle(nullptr, 1);
  RThemeLevelStyle::ApplyDepthLineWidths(nullptr);
  // A node on no editor has no theme.
  RGUIVevoMapNode loose(true);
  loose.nsNodeShape = 20;
  RThemeLevelStyle::ApplyThemeLevelStyle(&loose, 0, false, true);
  EXPECT_EQ(loose.nsNodeShape, 20);
}

TEST_F(ThemeLevelStyleTest, ATitleOfTheRightHeightKeepsTheDefaultTitleHeight) {
  SetTheme(0);
  BuildTree();
  for (RGUIVevoMapNode* n : {a, b}) Title(n)->SetTextHeight(23);
  b->iDefaultTitleTextHeight = 30;
  RThemeLevelStyle::ApplyThemeLevelStyle(b, -1, false, false);
  EXPECT_FLOAT_EQ(b->iDefaultTitleTextHeight, 30);
  // A height that differs is set, the default with it.
  Title(a)->SetTextHeight(27);
  RThemeLevelStyle::ApplyThemeLevelStyle(b, -1, false, false);
  EXPECT_FLOAT_EQ(Title(b)->GetTextHeight(), 27);
  EXPECT_FLOAT_EQ(b->iDefaultTitleTextHeight, 27);
  // Force forgets the user's mark even where the height is right.
  Title(b)->OrUserChanges(kChangeTextHeight);
  RThemeLevelStyle::ApplyThemeLevelStyle(b, -1, false, true);
  EXPECT_EQ(Title(b)->GetUserChanges() & kChangeTextHeight, 0u);
}

}  // namespace
