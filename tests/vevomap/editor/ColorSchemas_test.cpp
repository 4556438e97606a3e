// Colour schemas applied to a map's branches and lines, and the editor's six
// colour preset lists, on an off-screen editor with the built-in palette
// list installed in the test run's HOME.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RXMLTag.h"
#include "render/RSpritePathAdvance.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RThemeTables.h"
#include "text/RGUIEditTextMultiline.h"
#include "tests/vevomap/document/MapTestSupport.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/ThemeLevelStyle.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "support/SmallStack.h"

// Failures print colours as (r,g,b,a); gtest finds this through the
// colour's own (global) namespace.
std::ostream& operator<<(std::ostream& out, const RColorRGBA& c) {
  // Each channel goes through int so that it prints as a number; a byte-sized channel would
  // otherwise stream as a character.
  return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

namespace {

using Schemas = RVevoMapColorSchemas;

// The painted colours have small, distinct channels and alpha 255, so a colour that was kept shows
// up in a failure and cannot be mistaken for one made from the palette.
constexpr RColorRGBA kOwnFill{1, 2, 3, 255};
constexpr RColorRGBA kOwnFrame{4, 5, 6, 255};
constexpr RColorRGBA kOwnLine{7, 8, 9, 255};
// kNone and kNoColour differ in alpha alone, 1 against 0, and the preset expectations rely on that
// difference: some lists fill their unused places with one, some with the other.
constexpr RColorRGBA kNone{0, 0, 0, 1};
constexpr RColorRGBA kNoColour{0, 0, 0, 0};
constexpr RColorRGBA kBlack{0, 0, 0, 254};
constexpr RColorRGBA kWhite{255, 255, 255, 254};

// The three colours of one preset row, gathered so that a whole row is compared at once, alpha
// included, and printed as a unit.
struct Preset {
  RColorRGBA back, frame, text;
  bool operator==(const Preset&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Preset& p) {
  // The overload for Preset hides the global one for colours from ordinary lookup here, so the
  // three colours are streamed through argument-dependent lookup.
  return out << "{" << p.back << " " << p.frame << " " << p.text << "}";
}

class ColorSchemasTest : public MapTest {
 protected:
  // The base set-up has to come first because SetTheme writes through editor. A failed ASSERT here
  // keeps the test body from running, so no test works with a palette that was not found.
  void SetUp() override {
    MapTest::SetUp();
    ForgetColorSchemaLists();
    ASSERT_TRUE(InstallColorSchemaList());
    ASSERT_TRUE(FindColorPalette(rainbow, u"rainbow"));
    // Each expectation that wraps with % 7 or counts seven groups rests on this size.
    ASSERT_EQ(rainbow.groups.size(), 7u);
    SetTheme(0);
  }

  // The id and the style must change together: Made passes both to GetLevelColors, and a style
  // left over from another theme would give wrong expected colours.
  void SetTheme(int id) {
    editor->mapTheme = id;
    editor->themeStyle = FindThemeStyle(id);
  }

  // Builds a schema that is ready to apply. As the tests use it, type 1 passes the parent's
  // colours on, type 2 picks the group by level and type 3 by branch; con 1 gives a line the
  // colour of the node it leaves, con 2 that of the sub-node, and con 0 leaves it alone. Level and
  // startsAtRoot stay at the schema's own defaults.
  RColorSchema Palette(const std::u16string& name, int type, int con = 1) {
    RColorPalette palette;
    FindColorPalette(palette, name);
    RColorSchema schema;
    schema.paletteName = name;
    schema.groups = palette.groups;
    schema.cThemeBackColors = palette.cThemeBackColors;
    schema.type = type;
    schema.con = con;
    return schema;
  }

  // The fill and frame the current theme makes of a rainbow group.
  std::pair<RColorRGBA, RColorRGBA> Made(int group, int level) const {
    // These are copies, because GetLevelColors changes fill and frame in place and the rainbow
    // groups must stay as loaded for the next call. The result depends on the theme set at the
    // time of the call, so call SetTheme first.
    RColorRGBA fill = rainbow.groups[group].cColorBackground;
    RColorRGBA frame = rainbow.groups[group].cColorFrame;
    ThemeLevelStyle::GetLevelColors(editor->mapTheme, editor->themeStyle, fill, frame, false,
                                    level, true);
    return {fill, frame};
  }

  // Sets the colours only. bForceColor stays as it was, so a painted node is still open to
  // recolouring, and a test can see whether a walk reached it.
  void Paint(RGUIVevoMapNode* node) {
    node->cBackgroundColor = kOwnFill;
    node->cFrameColor = kOwnFrame;
  }

  // The length counts top itself, so chain[i] lies i steps below top and has level i once a schema
  // is applied to chain[0]. It is built in a loop, which lets the deep-chain tests use it on a
  // small stack.
  std::vector<RGUIVevoMapNode*> Chain(RGUIVevoMapNode* top, int length) {
    std::vector<RGUIVevoMapNode*> chain{top};
    while (static_cast<int>(chain.size()) < length) chain.push_back(AddSub(chain.back()));
    return chain;
  }

  static std::vector<Preset> Presets(const RXMLTag& list) {
    std::vector<Preset> out;
    // Rows come out in list order, which the tests index directly. A missing attribute reads as
    // the empty default given here.
    for (uint32_t i = 0; i < list.GetChildCount(); ++i) {
      const RXMLTag* p = list.GetChildAt(i);
      out.push_back({p->GetAttributeColor(u"cPresetBackColor", {}),
                     p->GetAttributeColor(u"cPresetFrameColor", {}),
                     p->GetAttributeColor(u"cPresetTextColor", {})});
    }
    return out;
  }

  RColorPalette rainbow;
};

// ---- The walk ----

TEST_F(ColorSchemasTest, ByBranchTheRootTakesGroupZeroAndEachBranchTheNextGroup) {
  RGUIVevoMapNode* root = AddTop();
  std::vector<RGUIVevoMapNode*> branches;
  // Seven branches are one more than the groups left after the root takes group 0, so the last
  // branch has to wrap.
  for (int i = 0; i < 7; ++i) branches.push_back(AddSub(root));
  RGUIVevoMapNode* middle = AddSub(branches[2]);
  RGUIVevoMapNode* deep = AddSub(middle);
  // The flags after the schema are force, adopt and theme background, in that order; the tests
  // below switch them on one at a time.
  Schemas::ApplyColorSchema(root, Palette(u"rainbow", 3), false, false, false, false);

  struct Case {
    RGUIVevoMapNode* node;
    int level;
    int group;
  };
  // A branch's group is (its index + 1) % 7: branches[5] gets 6, and branches[6] gets 7 % 7 = 0,
  // the same as the root. Nodes further down keep their branch's group, so middle and deep stay on
  // 3 while their level still grows and goes into the expected colour.
  const Case cases[] = {{root, 0, 0},        {branches[0], 1, 1}, {branches[1], 1, 2},
                        {branches[2], 1, 3}, {branches[3], 1, 4}, {branches[4], 1, 5},
                        {branches[5], 1, 6}, {branches[6], 1, 0}, {middle, 2, 3},
                        {deep, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " group " << c.group);
    EXPECT_EQ(c.node->cBackgroundColor, Made(c.group, c.level).first);
    EXPECT_EQ(c.node->cFrameColor, Made(c.group, c.level).second);
    EXPECT_EQ(c.node->colorSchema->level, c.level);
    EXPECT_EQ(c.node->colorSchema->paletteName, u"rainbow");
  }
  // Of the nodes with sub-nodes only the schema root keeps the groups.
  EXPECT_EQ(root->colorSchema->groups.size(), 7u);
  // An empty group list is normal below the schema root, so code that needs the groups has to go
  // to the root for them.
  EXPECT_TRUE(branches[2]->colorSchema->groups.empty());
  EXPECT_TRUE(middle->colorSchema->groups.empty());
  // If the theme made the same fill of different groups, the loop above would pass whatever group
  // was picked.
  EXPECT_NE(Made(1, 1).first, Made(0, 0).first);
}

TEST_F(ColorSchemasTest, ByLevelTheEighthLevelStartsAgainAtGroupZero) {
  // Nine nodes cover levels 0 to 8, so the wrap is seen twice: level 7 takes group 0 and level 8
  // takes group 1.
  const std::vector<RGUIVevoMapNode*> chain = Chain(AddTop(), 9);
  Schemas::ApplyColorSchema(chain[0], Palette(u"rainbow", 2), false, false, false, false);
  for (int level = 0; level < 9; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(chain[level]->cBackgroundColor, Made(level % 7, level).first);
    EXPECT_EQ(chain[level]->colorSchema->level, level);
  }
  EXPECT_EQ(chain[7]->cFrameColor, Made(0, 7).second);
}

TEST_F(ColorSchemasTest, ASchemaWithoutGroupsChangesNothingEvenForced) {
  const std::vector<RGUIVevoMapNode*> chain = Chain(AddTop(), 2);
  for (RGUIVevoMapNode* n : chain) {
    Paint(n);
    n->bForceColor = true;
    n->bForceShape = true;
  }
  RColorSchema empty = Palette(u"rainbow", 3);
  // The palette name stays set, so the missing groups alone must stop the call. It has to stop
  // before anything is written: the force marks survive and no node receives the name.
  empty.groups.clear();
  Schemas::ApplyColorSchema(chain[0], empty, true, true, true, true);
  for (RGUIVevoMapNode* n : chain) {
    EXPECT_EQ(n->cBackgroundColor, kOwnFill);
    EXPECT_EQ(n->cFrameColor, kOwnFrame);
    EXPECT_TRUE(n->bForceColor);
    EXPECT_TRUE(n->bForceShape);
    EXPECT_TRUE(n->colorSchema->paletteName.empty());
  }
}

TEST_F(ColorSchemasTest, AForcedNodeKeepsItsColoursWhileItsSubNodesAreColoured) {
  const std::vector<RGUIVevoMapNode*> chain = Chain(AddTop(), 3);
  Paint(chain[1]);
  chain[1]->bForceColor = true;
  // By level, the forced node still counts: chain[2] is expected in group 2, not in the group 1
  // that its parent declined.
  Schemas::ApplyColorSchema(chain[0], Palette(u"rainbow", 2), false, false, false, false);
  EXPECT_EQ(chain[1]->cBackgroundColor, kOwnFill);
  EXPECT_EQ(chain[1]->cFrameColor, kOwnFrame);
  EXPECT_TRUE(chain[1]->bForceColor);
  EXPECT_EQ(chain[1]->colorSchema->level, 1);
  // The level still advances through the forced node.
  EXPECT_EQ(chain[2]->cBackgroundColor, Made(2, 2).first);
  EXPECT_EQ(chain[0]->cBackgroundColor, Made(0, 0).first);
  // With force the mark goes and the node takes its group.
  Schemas::ApplyColorSchema(chain[0], Palette(u"rainbow", 2), true, false, false, false);
  EXPECT_FALSE(chain[1]->bForceColor);
  EXPECT_EQ(chain[1]->cBackgroundColor, Made(1, 1).first);
}

// A sub-node that holds a palette of its own acts as a border for the walk. Adopt or force takes
// it over, schema and colours alike. When the root's shape is only just read, its schema is still
// replaced, but the branch keeps its colours.
TEST_F(ColorSchemasTest, ASubNodeRootingAnotherPaletteIsLeftAloneWithoutAdoptOrForce) {
  struct Case {
    bool adopt;
    bool force;
    bool rootJustRead;  // a re-application cannot reach the branch yet
    bool renamed;
    bool coloured;
  };
  const Case cases[] = {{false, false, false, false, false},
                        {true, false, false, true, true},
                        {false, true, false, true, true},
                        {true, false, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "adopt " << c.adopt << " force " << c.force
                                    << " just read " << c.rootJustRead);
    RGUIVevoMapNode* root = AddTop();
    RGUIVevoMapNode* other = AddSub(root);
    RGUIVevoMapNode* below = AddSub(other);
    // This sets up a schema root inside the branch, level 0 with groups, and a node below that
    // follows it, level 1 without groups.
    other->colorSchema.Set(Palette(u"autumn", 3));
    below->colorSchema = other->colorSchema;
    below->colorSchema.Edit().level = 1;
    below->colorSchema.Edit().groups.clear();
    Paint(other);
    Paint(below);
    // The mark is set on the root alone, which is itself still coloured, as the check after the
    // call shows for each case.
    if (c.rootJustRead) root->iBuiltShape = -2;
    Schemas::ApplyColorSchema(root, Palette(u"rainbow", 3), c.force, c.adopt, false, false);
    EXPECT_EQ(root->cBackgroundColor, Made(0, 0).first);
    EXPECT_EQ(other->colorSchema->paletteName, c.renamed ? u"rainbow" : u"autumn");
    // Level 1 means the node now counts from the rainbow root; level 0 means it is still the root
    // of its own palette.
    EXPECT_EQ(other->colorSchema->level, c.renamed ? 1 : 0);
    EXPECT_EQ(below->colorSchema->paletteName, c.coloured ? u"rainbow" : u"autumn");
    if (c.coloured) {
      EXPECT_EQ(other->cBackgroundColor, Made(1, 1).first);
      // An adopted branch is the root's first, so it takes group 1, and below keeps that group at
      // level 2.
      EXPECT_EQ(below->cFrameColor, Made(1, 2).second);
    } else {
      EXPECT_EQ(other->cBackgroundColor, kOwnFill);
      EXPECT_EQ(below->cBackgroundColor, kOwnFill);
    }
    if (!c.renamed) {
      // A branch left alone must keep its groups, since it remains the schema root for the nodes
      // below it.
      EXPECT_EQ(other->colorSchema->groups.size(), 7u);
    }
  }
}

TEST_F(ColorSchemasTest, ARootThatDoesNotStartTheSchemaKeepsItsColours) {
  struct Case {
    int type;
    int subGroup;  // -1: the parent's colours
  };
  // The sub-node is at level 1 and on the first branch, so types 2 and 3 both give it group 1.
  // Type 1 hands down the root's painted colour, which shows that a root left uncoloured still
  // serves as the source. Type 0 gives group 0.
  for (const Case c : {Case{0, 0}, Case{1, -1}, Case{2, 1}, Case{3, 1}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    RGUIVevoMapNode* root = AddTop();
    RGUIVevoMapNode* sub = AddSub(root);
    Paint(root);
    RColorSchema schema = Palette(u"rainbow", c.type);
    schema.startsAtRoot = false;
    Schemas::ApplyColorSchema(root, schema, false, false, false, false);
    EXPECT_EQ(root->cBackgroundColor, kOwnFill);
    EXPECT_EQ(root->cFrameColor, kOwnFrame);
    // The root keeps its colours but still stores the schema, so later walks can start from it.
    EXPECT_EQ(root->colorSchema->paletteName, u"rainbow");
    const RColorRGBA fill = c.subGroup < 0 ? kOwnFill : Made(c.subGroup, 1).first;
    EXPECT_EQ(sub->cBackgroundColor, fill);
  }
}

TEST_F(ColorSchemasTest, LinesFollowConUnlessTheThemeColoursThemOrTheUserSetThem) {
  struct Case {
    int theme;
    int con;
    bool userSet;
    bool force;
    // 'k' kept, 'F' the node's frame, 'f' the node's fill, 'S' the
    // sub-node's frame, 's' the sub-node's fill, 'T' the theme's first
    // line colour.
    char expected;
  };
  // Theme 10 has line colours of its own: an unforced run leaves the line alone, and a forced one
  // sets the theme's first colour whatever con says. Theme 0 takes frames and theme 1 takes fills.
  // A line the user set is kept until force is given, and con 0 keeps the line even then.
  const Case cases[] = {
      {10, 1, false, false, 'k'}, {10, 1, false, true, 'T'}, {10, 2, true, true, 'T'},
      {0, 1, false, false, 'F'},  {0, 2, false, false, 'S'}, {0, 0, false, true, 'k'},
      {0, 1, true, false, 'k'},   {0, 1, true, true, 'F'},   {1, 1, false, false, 'f'},
      {1, 2, false, false, 's'},  {1, 1, true, false, 'k'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "theme " << c.theme << " con " << c.con << " user "
                                    << c.userSet << " force " << c.force);
    SetTheme(c.theme);
    RGUIVevoMapNode* root = AddTop();
    RGUIVevoMapNode* sub = AddSub(root);
    RGUIVevoMapConnection* line = root->connections.at(0);
    line->cColor = kOwnLine;
    line->bUserSet = c.userSet;
    // The expected colours are read from the nodes after this call, because the nodes are
    // recoloured in the same walk.
    Schemas::ApplyColorSchema(root, Palette(u"rainbow", 3, c.con), c.force, false, false, false);
    RColorRGBA expected = kOwnLine;
    switch (c.expected) {
      case 'F': expected = root->cFrameColor; break;
      case 'f': expected = root->cBackgroundColor; break;
      case 'S': expected = sub->cFrameColor; break;
      case 's': expected = sub->cBackgroundColor; break;
      case 'T': expected = FindThemeStyle(c.theme).vecLineColor[0]; break;
      default: break;
    }
    EXPECT_EQ(line->cColor, expected);
    EXPECT_NE(expected, RColorRGBA{}) << "the case compares no colour";
    if (c.force) {
      // Force also takes away the user's mark, so later unforced applications may colour the line
      // again.
      EXPECT_FALSE(line->bUserSet);
    }
  }
}

TEST_F(ColorSchemasTest, TheSchemasBackgroundForTheCurrentThemeBecomesTheCanvasColour) {
  const RColorRGBA kCanvas{90, 91, 92, 255};
  const RColorRGBA pastel = rainbow.cThemeBackColors.at(u"Pastel");
  struct Case {
    int theme;
    bool themeBackground;
    bool set;
  };
  // Theme 2 is "Pastel", the one theme the built-in palettes name.
  for (const Case c : {Case{2, true, true}, Case{2, false, false}, Case{0, true, false}}) {
    SCOPED_TRACE(testing::Message() << "theme " << c.theme << " flag " << c.themeBackground);
    SetTheme(c.theme);
    // Reset for each case, since the first one leaves the pastel colour on the canvas.
    canvas->SetBackgroundColor(kCanvas);
    RGUIVevoMapNode* root = AddTop();
    AddSub(root);
    Schemas::ApplyColorSchema(root, Palette(u"rainbow", 3), false, false, c.themeBackground,
                              false);
    EXPECT_EQ(canvas->GetBackgroundColor(), c.set ? pastel : kCanvas);
  }
}

TEST_F(ColorSchemasTest, InheritedTextColoursSpareWhatTheUserChoseUnlessForced) {
  constexpr RColorRGBA kParentTitle{200, 10, 10, 254};
  constexpr RColorRGBA kUserColour{10, 200, 10, 255};
  struct Case {
    bool markedForText;
    bool userChosen;
    bool force;
    bool recoloured;
  };
  // Text is recoloured only on a marked node whose title the user has not changed. The last case
  // shows that force overrides the user's choice, though the mark is still set there as well.
  const Case cases[] = {{true, false, false, true},
                        {false, false, false, false},
                        {true, true, false, false},
                        {true, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "marked " << c.markedForText << " user " << c.userChosen
                                    << " force " << c.force);
    RGUIVevoMapNode* root = AddTop();
    RGUIVevoMapNode* sub = AddSub(root);
    root->SetTitleText(u"Parent", nullptr);
    sub->SetTitleText(u"Child", nullptr);
    root->GetNodeTitleControl()->SetTextColor(kParentTitle);
    RGUIControl* title = sub->GetNodeTitleControl();
    title->SetTextColor(kUserColour);
    if (c.userChosen) title->SetUserChanges(0x100);
    // Cleared first, so that only MarkForSchemaUpdate on the root can set it, which also checks
    // that marking reaches sub-nodes.
    sub->bDoTextInTheNextColorSchemaApplication = false;
    if (c.markedForText) Schemas::MarkForSchemaUpdate(root, true);
    // Type 1 makes the sub-node inherit, so its fill must equal the root's in each case, even
    // where the title colour is kept.
    Schemas::ApplyColorSchema(root, Palette(u"rainbow", 1), c.force, false, false, false);
    EXPECT_EQ(title->GetTextColor(), c.recoloured ? kParentTitle : kUserColour);
    EXPECT_EQ(sub->cBackgroundColor, root->cBackgroundColor);
    // The mark is used up by one application, also when the user's colour was spared, so a later
    // run does not touch the text unless it is marked again.
    EXPECT_FALSE(sub->bDoTextInTheNextColorSchemaApplication);
    // Force clears the user-change bit along with the colour; otherwise the bit stays, and goes on
    // protecting the text.
    EXPECT_EQ((title->GetUserChanges() & 0x100) != 0, c.userChosen && !c.force);
  }
}

// ---- Re-applying, clearing, sprites ----

TEST_F(ColorSchemasTest, DeferredApplicationTakesTheSchemaRootsPaletteUnlessNotYetDue) {
  // Each value after kNothing breaks one condition of the deferred call, set on the parent, the
  // editor or the schema root and not on the node that is passed in. With any one broken, the node
  // must keep its painted colour.
  enum Spoiler { kNothing, kJustRead, kLoading, kNoName, kNegativeLevel };
  for (const Spoiler spoiler : {kNothing, kJustRead, kLoading, kNoName, kNegativeLevel}) {
    SCOPED_TRACE(spoiler);
    const std::vector<RGUIVevoMapNode*> chain = Chain(AddTop(), 3);
    Schemas::ApplyColorSchema(chain[0], Palette(u"rainbow", 2), false, false, false, false);
    Paint(chain[2]);
    if (spoiler == kJustRead) chain[1]->iBuiltShape = -2;
    if (spoiler == kLoading) editor->SetLoading(true);
    if (spoiler == kNoName) chain[0]->colorSchema.Edit().paletteName.clear();
    if (spoiler == kNegativeLevel) chain[1]->colorSchema.Edit().level = -1;
    Schemas::ApplyColorSchemaDeferred(chain[2], false, false, false, false);
    // Loading is switched off before the check so that the state does not leak into the next case.
    editor->SetLoading(false);
    EXPECT_EQ(chain[2]->cBackgroundColor, spoiler == kNothing ? Made(2, 2).first : kOwnFill);
  }
}

// A re-application after a change below a node walks that node's branch
// only, and leaves the map as a walk from the schema root would.
TEST_F(ColorSchemasTest, DeferredApplicationWalksTheChangedBranchAsTheRootWalkWould) {
  enum Change { kAdded, kAddedFirst, kBranchAdded };
  struct Case {
    const char* name;
    int type;
    int con;
    int theme;
    Change change;
  };
  const Case cases[] = {
      {"by branch, added", 3, 1, 0, kAdded},
      {"by level, added", 2, 2, 0, kAdded},
      {"inherited, added", 1, 2, 0, kAdded},
      {"by branch, added first", 3, 2, 0, kAddedFirst},
      {"dark theme, added", 3, 2, 1, kAdded},
      {"by level, a branch added", 2, 2, 0, kBranchAdded},
      {"dark theme, a branch added", 3, 1, 1, kBranchAdded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTheme(c.theme);
    // root - a, root - c - b - (b0, b1), root - d - e - e0: the change
    // lands under b.
    RGUIVevoMapNode* root = AddTop();
    RGUIVevoMapNode* a = AddSub(root);
    // b sits at level 2 under the second branch, so it is neither a schema root nor on the first
    // branch, and a walk that starts at b has to work out both its level and its group.
    RGUIVevoMapNode* b = AddSub(AddSub(root));
    AddSub(b);
    AddSub(b);
    RGUIVevoMapNode* e = AddSub(AddSub(root));
    AddSub(e);
    Schemas::ApplyColorSchema(root, Palette(u"rainbow", c.type, c.con), false, false, false,
                              false);
    switch (c.change) {
      // Index 1 puts the new node between b's two sub-nodes and index 0 puts it before them. The
      // new nodes are painted, so one the walk misses keeps a colour that the root walk would not
      // give.
      case kAdded: Paint(AddSub(b, 1)); break;
      case kAddedFirst: Paint(AddSub(b, 0)); break;
      case kBranchAdded: {
        RGUIVevoMapNode* added = AddSub(b);
        Paint(added);
        Paint(AddSub(added));
        break;
      }
    }
    // A node outside the changed branch keeps a colour of its own: the
    // walk does not reach it.
    Paint(a);
    // The call names b, the parent of what was added, and not the added node.
    Schemas::ApplyColorSchemaDeferred(b, false, false, false, false);
    EXPECT_EQ(a->cBackgroundColor, kOwnFill);

    struct Colours {
      RColorRGBA fill, frame;
      int level;
      std::vector<RColorRGBA> lines;
      bool operator==(const Colours&) const = default;
    };
    // Takes a picture of the whole tree with an explicit stack. The tree does not change between
    // the two calls, so the same index means the same node in both results.
    auto collect = [&] {
      std::vector<Colours> all;
      std::vector<RGUIVevoMapNode*> stack{root};
      while (!stack.empty()) {
        RGUIVevoMapNode* n = stack.back();
        stack.pop_back();
        Colours one{n->cBackgroundColor, n->cFrameColor, n->colorSchema->level, {}};
        for (const auto& [index, line] : n->connections) one.lines.push_back(line->cColor);
        // Node a is blanked in both pictures: the branch walk leaves its paint, while the root
        // walk recolours it. Its level and the line leading to it are still compared.
        if (n == a) one.fill = one.frame = RColorRGBA{};
        all.push_back(one);
        for (const auto& [index, sub] : n->subNodes) stack.push_back(sub);
      }
      return all;
    };
    const std::vector<Colours> walked = collect();
    // A copy, since the call writes the schema of the very node this one comes from.
    const RColorSchema schema(*root->colorSchema);
    Schemas::ApplyColorSchema(root, schema, false, false, false, false);
    const std::vector<Colours> fromRoot = collect();
    ASSERT_EQ(walked.size(), fromRoot.size());
    for (size_t i = 0; i < walked.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(walked[i].fill, fromRoot[i].fill);
      EXPECT_EQ(walked[i].frame, fromRoot[i].frame);
      EXPECT_EQ(walked[i].level, fromRoot[i].level);
      EXPECT_EQ(walked[i].lines, fromRoot[i].lines);
    }
    // Removes this case's tree so that the next case starts without it.
    editor->DeleteNode(root);
  }
}

TEST_F(ColorSchemasTest, ClearingEmptiesTheSchemaFromItsRootDownAndKeepsTheColours) {
  RGUIVevoMapNode* top = AddTop();
  const std::vector<RGUIVevoMapNode*> chain = Chain(AddSub(top), 3);
  // The node above the chain has a palette of its own, so clearing must stop climbing at the
  // rainbow root, chain[0], and not go on to top.
  top->colorSchema.Set(Palette(u"autumn", 3));
  Schemas::ApplyColorSchema(chain[0], Palette(u"rainbow", 2), false, false, false, false);
  const RColorRGBA fill = chain[2]->cBackgroundColor;
  // The call is made on the last node: it finds the schema root above and empties the whole branch
  // from there, not just the node it was given.
  Schemas::ClearColorSchema(chain[2]);
  for (RGUIVevoMapNode* n : chain) EXPECT_EQ(*n->colorSchema, RColorSchema());
  EXPECT_EQ(chain[2]->cBackgroundColor, fill);
  EXPECT_EQ(top->colorSchema->paletteName, u"autumn");
}

TEST_F(ColorSchemasTest, BranchIndexesCountFromTheSchemaRoot) {
  RGUIVevoMapNode* root = AddTop();
  std::vector<RGUIVevoMapNode*> subs;
  for (int i = 0; i < 8; ++i) subs.push_back(AddSub(root));
  RGUIVevoMapNode* deep = AddSub(AddSub(subs[3]));
  Schemas::ApplyColorSchema(root, Palette(u"rainbow", 3), false, false, false, false);
  // The index is (position + 1) % 7: subs[0] gives 1, subs[6] gives 7 % 7 = 0 and subs[7] gives 8
  // % 7 = 1.
  EXPECT_EQ(Schemas::GetBranchColorIndex(root, subs[0]), 1);
  EXPECT_EQ(Schemas::GetBranchColorIndex(root, subs[6]), 0);
  EXPECT_EQ(Schemas::GetBranchColorIndex(root, subs[7]), 1);
  // Asked through the node itself, the answer is that of its branch, subs[3], so 3 + 1 = 4. Asked
  // through the root, a node that is not its direct sub-node gives 0.
  EXPECT_EQ(Schemas::GetBranchColorIndex(deep, deep), 4);
  EXPECT_EQ(Schemas::GetBranchColorIndex(root, deep), 0);
  // A negative level on the way up breaks the link to the schema root, and the index falls back to
  // 0.
  subs[3]->colorSchema.Edit().level = -1;
  EXPECT_EQ(Schemas::GetBranchColorIndex(deep, deep), 0);
}

TEST_F(ColorSchemasTest, FrameColourReachesTheShapeSprites) {
  SetTheme(1);
  struct Case {
    RColorRGBA fill;
    bool showFrame;
  };
  for (const Case& c : {Case{{20, 30, 40, 254}, true}, Case{{20, 30, 40, 255}, false},
                        Case{kNoColour, true}}) {
    SCOPED_TRACE(testing::Message() << c.fill << " frame shown " << c.showFrame);
    RGUIVevoMapNode* node = AddTop();
    // Fill, shadow, frame, highlight.
    for (auto& sprite : node->frameSprites.Edit()) sprite = std::make_unique<RSpritePathAdvance>();
    node->cBackgroundColor = c.fill;
    node->cFrameColor = kOwnFrame;
    node->bShowFrame = c.showFrame;
    node->SetFrameColor();
    const RSpritePathAdvance& fill = *node->frameSprites[0];
    EXPECT_EQ(fill.cFillColor, c.fill);
    // A fill of kNoColour switches filling off and hides the sprite, while the colour itself is
    // still stored.
    EXPECT_EQ(fill.bFill, c.fill != kNoColour);
    EXPECT_EQ(fill.IsVisible(), c.fill != kNoColour);
    // With the frame hidden, the outline is drawn in the fill colour instead of being left out.
    EXPECT_EQ(node->frameSprites[2]->cLineColor, c.showFrame ? kOwnFrame : c.fill);
    EXPECT_EQ(node->frameSprites[1]->cLineColor, editor->themeStyle.cShadow);
  }
}

TEST_F(ColorSchemasTest, TopLevelNodesThatWereSubNodesTakeTheFirstRootsSchema) {
  for (const bool withRoot : {true, false}) {
    SCOPED_TRACE(withRoot);
    RGUIVevoMapNode* notStarting = AddTop();
    RGUIVevoMapNode* root = AddTop();
    RGUIVevoMapNode* former = AddTop();
    RGUIVevoMapNode* otherRoot = AddTop();
    // The first node has groups and a name but does not start at its root, so it must be passed
    // over, although it comes before the node whose schema is taken.
    notStarting->colorSchema.Set(Palette(u"navy", 3));
    notStarting->colorSchema.Edit().startsAtRoot = false;
    root->colorSchema.Set(Palette(u"autumn", 2, 2));
    otherRoot->colorSchema.Set(Palette(u"navy", 3));
    // Without groups neither node counts as a root, which leaves nothing to copy and brings in the
    // built-in rainbow schema with default settings.
    if (!withRoot) {
      root->colorSchema.Edit().groups.clear();
      otherRoot->colorSchema.Edit().groups.clear();
    }
    former->colorSchema.Set(Palette(u"navy", 3));
    // Level 4 without groups is what a sub-node carries; left on a top-level node, it points to a
    // schema root that is no longer above it.
    former->colorSchema.Edit().level = 4;
    former->colorSchema.Edit().groups.clear();
    // Taken after the groups may have been cleared, so the comparison shows only what the call
    // itself changes.
    const RColorSchema otherBefore = *otherRoot->colorSchema;
    Schemas::EnsureTopLevelColorSchemas(editor);
    if (withRoot) {
      EXPECT_EQ(*former->colorSchema, *root->colorSchema);
    } else {
      RColorSchema expected;
      expected.paletteName = u"rainbow";
      expected.groups = rainbow.groups;
      EXPECT_EQ(*former->colorSchema, expected);
    }
    EXPECT_EQ(*otherRoot->colorSchema, otherBefore);
    for (RGUIVevoMapNode* n : {notStarting, root, former, otherRoot}) editor->DeleteNode(n);
    // The nodes must really be gone before the second round, which depends on the map having no
    // usable schema root.
    DeleteQueuedControls();
  }
}

// ---- A chain far deeper than a small call stack ----

TEST_F(ColorSchemasTest, ADeepChainIsWalkedWithoutRecursion) {
  constexpr int kDepth = SmallStack::kDepth;
  ASSERT_TRUE(SmallStack::Run([&] {
    const std::vector<RGUIVevoMapNode*> chain = Chain(AddTop(), kDepth);
    Schemas::ApplyColorSchema(chain[0], Palette(u"rainbow", 3), false, false, false, false);
    RGUIVevoMapNode* last = chain.back();
    EXPECT_EQ(last->colorSchema->level, kDepth - 1);
    // The whole chain hangs from the root's first branch, so even the last node is in group 1;
    // only its level differs.
    EXPECT_EQ(last->cBackgroundColor, Made(1, kDepth - 1).first);
    Paint(last);
    // From the last node the call has to climb the full depth to find the schema root, so the way
    // up is tested as well as the way down.
    Schemas::ApplyColorSchemaDeferred(last, false, false, false, false);
    EXPECT_EQ(last->cBackgroundColor, Made(1, kDepth - 1).first);
    Schemas::MarkForSchemaUpdate(chain[0], true);
    EXPECT_TRUE(last->bDoTextInTheNextColorSchemaApplication);
    Schemas::ClearColorSchema(last);
    EXPECT_TRUE(chain[0]->colorSchema->paletteName.empty());
    EXPECT_TRUE(last->colorSchema->paletteName.empty());
  }));
}

TEST_F(ColorSchemasTest, ADeepChainOfOtherPalettesIsAdoptedWithoutRecursion) {
  constexpr int kDepth = SmallStack::kDepth;
  ASSERT_TRUE(SmallStack::Run([&] {
    const std::vector<RGUIVevoMapNode*> chain = Chain(AddTop(), kDepth);
    const RColorSchema schemas[2] = {Palette(u"autumn", 2), Palette(u"navy", 2)};
    // Neighbours get different palettes, odd levels navy and even ones autumn, so each step down
    // meets another schema root and adoption starts afresh at each node. A nested call per adopted
    // root would use up the small stack.
    for (int i = 1; i < kDepth; ++i) chain[i]->colorSchema.Set(schemas[i % 2]);
    Schemas::ApplyColorSchema(chain[0], Palette(u"rainbow", 2), false, true, false, false);
    for (const int level : {1, 2, kDepth - 1}) {
      SCOPED_TRACE(level);
      EXPECT_EQ(chain[level]->colorSchema->paletteName, u"rainbow");
      EXPECT_EQ(chain[level]->colorSchema->level, level);
      EXPECT_EQ(chain[level]->cBackgroundColor, Made(level % 7, level).first);
    }
  }));
}

// ---- Presets ----

TEST_F(ColorSchemasTest, PresetListsOfTheDefaultThemeWithRainbow) {
  AddTop()->colorSchema.Set(Palette(u"rainbow", 3));
  Schemas::RefreshColorPresets(editor);
  // The 35 rows of the first list are five for each of the seven rainbow groups.
  const int lengths[6] = {35, 14, 14, 10, 9, 10};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(editor->colorPresets[i]->GetChildCount(), static_cast<uint32_t>(lengths[i])) << i;
  const RColorRGBA fill{235, 164, 176, 254};
  const RColorRGBA frame{207, 35, 65, 254};
  const RColorRGBA first{230, 230, 255, 254};
  // Lists 1 and 2 leave frame and text at kNoColour, while the later lists use kNone, so the two
  // cannot be swapped here.
  const Preset firsts[6] = {{fill, frame, kBlack},
                            {fill, kNoColour, kNoColour},
                            {frame, kNoColour, kNoColour},
                            {first.Lighten(0.5f), kNone, kNone},
                            {kWhite, kNone, kBlack},
                            {first, kNone, kNone}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Presets(*editor->colorPresets[i])[0], firsts[i]) << i;
  // The group's own rows follow: fill over frame, outline only, outline in
  // the darker colour, the frame as text, frame on frame.
  const std::vector<Preset> node = Presets(*editor->colorPresets[0]);
  EXPECT_EQ(node[1], (Preset{kNone, frame, kBlack}));
  EXPECT_EQ(node[2], (Preset{kNone, frame, frame}));
  EXPECT_EQ(node[3], (Preset{fill, frame, frame}));
  EXPECT_EQ(node[4], (Preset{frame, frame, kWhite}));
  const std::vector<Preset> select = Presets(*editor->colorPresets[5]);
  EXPECT_EQ(select[9], (Preset{{255, 0, 255, 254}, kNone, kNone}));
}

TEST_F(ColorSchemasTest, PresetListsOfTheEngineerTheme) {
  SetTheme(10);
  AddTop()->colorSchema.Set(Palette(u"autumn", 3));  // the theme's own lists decide
  std::set<uint32_t> loaded;
  // This call refreshes the preset lists and also collects colours in loaded, packed without
  // alpha.
  editor->ApplyColorSchemaWithPresets(loaded);
  const int lengths[6] = {105, 62, 30, 10, 16, 10};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(editor->colorPresets[i]->GetChildCount(), static_cast<uint32_t>(lengths[i])) << i;
  const RColorRGBA title{230, 230, 255, 254};
  const RColorRGBA navyFill{10, 10, 120, 254};
  const Preset firsts[3] = {{kNone, kBlack, title},
                            {navyFill, kNoColour, kNoColour},
                            {{180, 180, 255, 254}, kNoColour, kNoColour}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Presets(*editor->colorPresets[i])[0], firsts[i]) << i;
  const std::vector<Preset> node = Presets(*editor->colorPresets[0]);
  EXPECT_EQ(node[1], (Preset{kNone, kWhite, title}));
  EXPECT_EQ(node[2], (Preset{navyFill, {100, 100, 221, 254}, {255, 255, 255, 254}}));
  // The palettes' colours, and no absent colour taken for black.
  EXPECT_TRUE(loaded.count(0xEBA4B0));
  EXPECT_FALSE(loaded.count(0));
}

TEST_F(ColorSchemasTest, RefreshKeepsTheUsersPresetsAndDropsGeneratedOnes) {
  struct Case {
    RColorRGBA back, frame, text;
    bool user;
  };
  // The alpha decides: 255 or 2 in any colour marks a preset as the user's, while rows made up
  // only of alphas 0, 1 and 254 count as generated.
  const Case cases[] = {{{10, 20, 30, 255}, kNone, kNone, true},
                        {{10, 20, 30, 254}, kNone, kNoColour, false},
                        {{10, 20, 30, 254}, {1, 1, 1, 2}, kNone, true},
                        {kNone, kNone, kNone, false}};
  RXMLTag* list = editor->colorPresets[0].get();
  for (const Case& c : cases) {
    std::unique_ptr<RXMLTag> preset(MakeColorPresetXmlAll(c.back, c.frame, c.text));
    EXPECT_EQ(Schemas::IsUserColorPreset(*preset), c.user) << c.back << c.frame << c.text;
    // The list takes over ownership, so the preset is checked before it is released.
    list->AddChild(preset.release());
  }
  RXMLTag bare(u"RGUIColorPreset");
  EXPECT_TRUE(Schemas::IsUserColorPreset(bare));  // missing colours read opaque black

  Schemas::RefreshColorPresets(editor);
  // The second refresh has to drop the rows made by the first; otherwise they would pile up behind
  // the user's presets.
  Schemas::RefreshColorPresets(editor);
  const std::vector<Preset> node = Presets(*list);
  // Two user presets remain out of four, followed by the 35 rainbow rows, although this test adds
  // no node with a schema. The ASSERT protects the indexing below.
  ASSERT_EQ(node.size(), 2u + 35u);
  EXPECT_EQ(node[0], (Preset{cases[0].back, kNone, kNone}));
  EXPECT_EQ(node[1], (Preset{cases[2].back, cases[2].frame, kNone}));
}

}  // namespace
