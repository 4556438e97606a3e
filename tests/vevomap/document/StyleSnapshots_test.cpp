// Style snapshots of nodes and lines: every kind taken, the branch changed
// and the snapshot put back, with and without sub-nodes; the apply-root
// rule in its two forms; the readers' defaults and name checks; the names
// written, against the stored form's table; and the heap a layout snapshot
// of a large map holds.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RTextChangeInfo.h"
#include "text/RGUIEditTextMultiline.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator answers for the heap in these builds (its
// header is not installed here).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using Tag = std::unique_ptr<RXMLTag>;

std::string Text(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// The channels go through std::to_string, so they read as numbers: opaque black is "0,0,0,255".
// The tests on missing attributes spell out expected strings in this form, so changing it means
// changing them too.
std::string ColorText(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

// A colour that differs per seed and per use.
RColorRGBA SeedColor(int seed, int salt) {
  // The casts wrap each sum modulo 256, so large seeds still give valid channels. Seed 1 with salt
  // 40 gives 60, 10, 149; seed 20 with salt 90 gives 490 wrapped to 234, then 143, then -110
  // wrapped to 146. Green ignores the salt and steps by 7, which is odd, so two different seeds
  // below 256 cannot share a colour.
  return RColorRGBA(static_cast<uint8_t>(20 * seed + salt), static_cast<uint8_t>(7 * seed + 3),
                    static_cast<uint8_t>(200 - 11 * seed - salt), 254);
}

// The text style a font snapshot covers, per character for a text box.
std::string DescribeText(const RGUIControl* control) {
  std::ostringstream out;
  // The font name can be null here and below; it is printed as nothing, because building a
  // std::u16string from a null pointer is undefined.
  const char16_t* font = control->GetFontName();
  out << control->GetBold() << control->GetItalic() << control->GetUnderline()
      << control->GetStrikeOut() << " " << ColorText(control->GetTextColor()) << " "
      << control->GetTextHeight() << " " << (font ? Text(font) : "") << ";";
  // Control type 42 is the text box, which can hold different styles along its text. Its values
  // are listed once per character after the whole-text part, so a snapshot that lost a run would
  // show in the comparison. Tests that look at the whole-text part alone compare a prefix up to
  // the semicolon.
  if (control->ctControlType == 42) {
    for (int i = 0; i < control->GetTextLength(); ++i) {
      const char16_t* at = control->GetFontNameAt(i);
      out << " [" << i << " " << control->GetBoldAt(i) << control->GetItalicAt(i)
          << control->GetUnderlineAt(i) << control->GetStrikeOutAt(i) << " "
          << ColorText(control->GetTextColorAt(i)) << " " << control->GetTextHeightAt(i) << " "
          << (at ? Text(at) : "") << "]";
    }
  }
  return out.str();
}

// Gives a text control a style that differs per seed: whole-text values
// and, for a text box, runs over part of the text.
void StyleText(RGUIControl* control, int seed) {
  // Seed 1 gives bold and italic, height 17 and the serif face; seed 2 gives underline and
  // strike-out, height 20 and the mono face. Neighbouring seeds thus differ in many values at
  // once, which the callers rely on when they restyle and expect the description to change.
  control->SetBold(seed % 2 == 1);
  control->SetItalic(seed % 3 == 1);
  control->SetUnderline(seed % 2 == 0);
  control->SetStrikeOut(seed % 3 == 2);
  control->SetTextColor(SeedColor(seed, 40));
  control->SetTextHeight(14.0f + 3.0f * seed);
  control->SetFont(seed % 2 ? u"LiberationSerif" : u"LiberationMono");
  if (control->ctControlType == 42) {
    // The run's bold is the opposite of the whole text's: an odd seed makes the text bold and the
    // run plain, an even seed the reverse. The runs come after the whole-text setters so that they
    // are laid over the finished base style.
    control->SetBoldRange(seed % 2 == 0, seed % 3, 2);
    control->SetItalicRange(true, 1 + seed % 2, 3);
    control->SetTextColorRange(SeedColor(seed, 90), 2, 2 + seed % 3);
  }
}

// The children of a node are wrappers, and the content sits in each wrapper as its first child; a
// wrapper without one is skipped. The result follows the child order, so an index into it depends
// on the order in which the contents were added.
std::vector<RGUIControl*> ContentControls(const RGUIVevoMapNode* node) {
  std::vector<RGUIControl*> contents;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    if (RGUIControl* content = node->GetChild(i)->GetChild(0)) contents.push_back(content);
  }
  return contents;
}

// Prints the eleven values that a line's style snapshot stores, in the order in which the
// stored-form test lists them. A top-level node has no line from a parent, so null gets a text of
// its own and callers need not treat the top apart.
std::string DescribeLine(const RGUIVevoMapConnection* line) {
  if (!line) return "no line";
  std::ostringstream out;
  out << "line " << line->bConnectionVisible << " " << line->type << " " << line->style << " "
      << line->epParent << " " << line->epChild << " " << line->eShapeOrigin << " "
      << line->eShapeTarget << " " << ColorText(line->cColor) << " " << line->fLineWidth << " "
      << line->eLayoutType << " " << line->bUserSet;
  return out.str();
}

// A null line is skipped, so a loop over a branch can pass the top's missing line. Seed 3 gives a
// visible line, type 3, end values 4 and 5, width 5.5 and user-set off; seed 2 gives a hidden one,
// type 2, width 4.5 and user-set on. The test of left-out defaults is built on these two seeds.
void StyleLine(RGUIVevoMapConnection* line, int seed) {
  if (!line) return;
  line->bConnectionVisible = seed % 2 == 1;
  line->type = seed % 4;
  line->style = seed % 10;
  line->epParent = seed + 1;
  line->epChild = seed + 2;
  line->eShapeOrigin = seed % 5;
  line->eShapeTarget = (seed + 1) % 5;
  line->cColor = SeedColor(seed, 60);
  line->fLineWidth = 2.5f + seed;
  line->eLayoutType = seed % 11;
  line->bUserSet = seed % 2 == 0;
}

// One snapshot kind: how it is taken and put back, the node fields it
// covers (described and set per seed) and whether it covers the line from
// the parent and follows the apply-root rule.
struct Kind {
  const char* name;
  // Returns a new tag that the caller owns; the tests take it into a Tag at once. Kinds whose
  // function has no apply-root parameter ignore that argument.
  std::function<RXMLTag*(RGUIVevoMapNode*, bool withSubNodes, bool applyRoot)> store;
  std::function<void(RGUIVevoMapNode*, const RXMLTag*, bool applyRoot)> restore;
  std::function<std::string(const RGUIVevoMapNode*)> describe;
  std::function<void(RGUIVevoMapNode*, int seed)> style;
  // When set, Describe adds the line's values and Style changes them too, so both must agree with
  // what the kind's snapshot really holds. A line that is styled but not restored would fail the
  // restore test.
  bool coversLine;
  // When set, the kind is run through the apply-root test in both forms; the spacing and font
  // kinds have no such parameter and leave it off.
  bool applyRootRule;
};

// The schema's groups enter by their number, not by their colours. Seeds 1 and 20 give two and
// three groups, so the count changes along with the palette name and the type.
std::string DescribeColors(const RGUIVevoMapNode* n) {
  std::ostringstream out;
  out << ColorText(n->cBackgroundColor) << " " << ColorText(n->cFrameColor) << " "
      << Text(n->colorSchema->paletteName) << " " << n->colorSchema->type << " "
      << n->colorSchema->con << " " << n->colorSchema->groups.size();
  return out.str();
}

// The table is built on the first call and shared by the tests. The order matters: the layout kind
// is fetched as Kinds()[1], so a new kind belongs after it. The names matter as well, since the
// test of missing attributes picks its expected text by them.
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"colour",
       [](RGUIVevoMapNode* n, bool subNodes, bool applyRoot) {
         return RGUIVevoMapNode::StoreColorSnapshot(n, subNodes, applyRoot);
       },
       RGUIVevoMapNode::RestoreColorSnapshot,
       DescribeColors,
       [](RGUIVevoMapNode* n, int seed) {
         n->SetBackgroundColor(SeedColor(seed, 1));
         n->cFrameColor = SeedColor(seed, 2);
         // Nodes with equal schemas share one instance, so the change goes through Edit, which
         // gives this node its own copy first. Writing into the shared instance would restyle the
         // other nodes that hold it and blur which node a restore has reached.
         n->colorSchema.Edit().paletteName = u"Palette " + RStringUtils::ToUTF16(std::to_string(seed));
         n->colorSchema.Edit().type = seed;
         n->colorSchema.Edit().con = seed % 3;
         n->colorSchema.Edit().groups.assign(
             static_cast<size_t>(seed % 3 + 1),
             ColorGroup{SeedColor(seed, 3), SeedColor(seed, 4), SeedColor(seed, 5),
                        SeedColor(seed, 6)});
       },
       true, true},
      {"layout", RGUIVevoMapNode::StoreLayoutSnapshot, RGUIVevoMapNode::RestoreLayoutSnapshot,
       [](const RGUIVevoMapNode* n) {
         std::ostringstream out;
         // The position is read as the target, which is what AnimateToPosition sets below. The
         // comparison therefore does not depend on how far a movement has come.
         out << n->eSubNodeLayout << " " << n->eSubNodeLayoutDirection << " "
             << n->fSubNodeLayoutSpacing << " " << n->bLayoutSchemaRoot << " " << n->GetTargetX()
             << "," << n->GetTargetY() << " " << n->fFrameThickness << " " << n->bForceShape;
         return out.str();
       },
       [](RGUIVevoMapNode* n, int seed) {
         // Seed 1 gives layout 1, direction 1, spacing 31 and target 100, 15.5; seed 20 gives 9,
         // 6, 50 and 2000, 310. Spacing, position and thickness grow with the seed without
         // wrapping, so two seeds cannot describe alike even where the remainders meet.
         n->eSubNodeLayout = seed % 11;
         n->eSubNodeLayoutDirection = seed % 7;
         n->fSubNodeLayoutSpacing = 30.0f + seed;
         n->bLayoutSchemaRoot = seed % 2 == 1;
         n->AnimateToPosition(100.0f * seed, 15.5f * seed);
         n->fFrameThickness = 1.5f + seed;
         n->bForceShape = seed % 2 == 0;
       },
       true, true},
      {"spacing",
       [](RGUIVevoMapNode* n, bool withSubNodes, bool) {
         return RGUIVevoMapNode::StoreSpacingSnapshot(n, withSubNodes);
       },
       [](RGUIVevoMapNode* n, const RXMLTag* tag, bool) {
         RGUIVevoMapNode::RestoreSpacingSnapshot(n, tag);
       },
       [](const RGUIVevoMapNode* n) { return std::to_string(n->fSubNodeLayoutSpacing); },
       [](RGUIVevoMapNode* n, int seed) { n->fSubNodeLayoutSpacing = 12.0f * seed; }, false,
       false},
      {"frame", RGUIVevoMapNode::StoreFrameSnapshot, RGUIVevoMapNode::RestoreFrameSnapshot,
       [](const RGUIVevoMapNode* n) {
         std::ostringstream out;
         // The title's text colour belongs to this snapshot, though the title is a control of its
         // own. The description therefore needs a node with a title, which BuildTree provides.
         out << ColorText(n->cBackgroundColor) << " " << ColorText(n->cFrameColor) << " "
             << ColorText(n->GetNodeTitleControl()->GetTextColor()) << " " << n->bShowFrame
             << n->bShowShadow << n->bForceColor;
         return out.str();
       },
       [](RGUIVevoMapNode* n, int seed) {
         n->SetBackgroundColor(SeedColor(seed, 1));
         n->cFrameColor = SeedColor(seed, 2);
         n->GetNodeTitleControl()->SetTextColor(SeedColor(seed, 7));
         // The node's present shape, aspect ratio and forced-shape flag are handed back in, so the
         // rebuild changes the frame and the shadow alone. Those two follow the seed: seed 2 shows
         // a frame without a shadow, seed 3 a shadow without a frame, seed 6 both.
         n->BuildFrameSprites(n->nsNodeShape, n->fNodeShapeAspectRatio, seed % 2 == 0,
                              seed % 3 == 0, false, false, n->bForceShape);
         n->bForceColor = seed % 2 == 1;
       },
       false, true},
      {"shape", RGUIVevoMapNode::StoreShapeSnapshot, RGUIVevoMapNode::RestoreShapeSnapshot,
       [](const RGUIVevoMapNode* n) {
         std::ostringstream out;
         out << n->nsNodeShape << " " << n->fNodeShapeAspectRatio << " " << n->bShowFrame
             << n->bShowShadow << n->bForceShape;
         return out.str();
       },
       [](RGUIVevoMapNode* n, int seed) {
         n->BuildFrameSprites(seed % 9, 0.25f * seed, seed % 2 == 0, seed % 3 == 0, false, false,
                              false);
         // Assigned after the rebuild, so the value described is this one whatever the rebuild
         // does with its own arguments.
         n->bForceShape = seed % 2 == 1;
       },
       false, true},
      {"font",
       [](RGUIVevoMapNode* n, bool withSubNodes, bool) {
         // The five flags choose the text parts: the title, the bodies, the check boxes, the radio
         // buttons and the hyperlinks. All are on here, so every content control that BuildTree
         // adds is covered.
         return RGUIVevoMapNode::StoreFontSnapshot(n, withSubNodes, true, true, true, true, true);
       },
       [](RGUIVevoMapNode* n, const RXMLTag* tag, bool) {
         RGUIVevoMapNode::RestoreFontSnapshot(n, tag);
       },
       [](const RGUIVevoMapNode* n) {
         std::string out;
         for (const RGUIControl* content : ContentControls(n))
           out += std::to_string(content->ctControlType) + ": " + DescribeText(content) + "\n";
         return out;
       },
       [](RGUIVevoMapNode* n, int seed) {
         int salt = 0;
         // The salt moves the seed on by one per control, so the two check boxes of a node get
         // different styles. A restore that mixed up controls of the same kind would show in the
         // description.
         for (RGUIControl* content : ContentControls(n)) StyleText(content, seed + salt++);
       },
       false, false},
      // The theme's restore: the same values, the layout at the next frame.
      {"font laid out later",
       [](RGUIVevoMapNode* n, bool withSubNodes, bool) {
         return RGUIVevoMapNode::StoreFontSnapshot(n, withSubNodes, true, true, true, true, true);
       },
       [](RGUIVevoMapNode* n, const RXMLTag* tag, bool) {
         // The description is taken straight after this call with no frame in between. The style
         // values must therefore be in place when the call returns; the layout alone may wait.
         RGUIVevoMapNode::RestoreFontSnapshotLater(n, tag);
       },
       [](const RGUIVevoMapNode* n) {
         std::string out;
         for (const RGUIControl* content : ContentControls(n))
           out += std::to_string(content->ctControlType) + ": " + DescribeText(content) + "\n";
         return out;
       },
       [](RGUIVevoMapNode* n, int seed) {
         int salt = 0;
         for (RGUIControl* content : ContentControls(n)) StyleText(content, seed + salt++);
       },
       false, false},
  };
  return kinds;
}

class StyleSnapshotsTest : public MapTest {
 protected:
  // top - a - (a1 - a1x, a2), top - b; every node has a title and, for
  // the font snapshots, a body text, two check boxes, a radio button and a
  // hyperlink.
  void BuildTree() {
    top = AddTop();
    a = AddSub(top);
    b = AddSub(top);
    a1 = AddSub(a);
    a2 = AddSub(a);
    a1x = AddSub(a1);
    // Contents are added in a second pass over the finished branch. A node added later by a test
    // gets none unless the test calls AddContent for it.
    for (RGUIVevoMapNode* n : Branch(top)) AddContent(n);
  }
  void AddContent(RGUIVevoMapNode* n) {
    n->SetTitleText(u"Title of a node", nullptr);
    auto* body = new RGUIEditTextMultiline(true);
    body->SetText(u"Body text here");
    body->SetSignificance(3);
    std::vector<RGUIControl*> contents{body};
    for (int i = 0; i < 2; ++i) {
      auto* box = new RGUICheckBox(true);
      box->SetText(u"Check");
      contents.push_back(box);
    }
    auto* radio = new RGUIRadioButton(true);
    radio->SetText(u"Radio");
    contents.push_back(radio);
    auto* link = new RGUIHyperLink(true);
    link->SetText(u"Link");
    contents.push_back(link);
    for (RGUIControl* content : contents) {
      // The content goes into a wrapper and the wrapper into the node, which is the shape
      // ContentControls expects when it reads the first child of each child.
      auto* wrapper = new RGUIVevoMapNodeChild(content, editor, true);
      n->AddChild(wrapper);
      wrapper->SetEditor(editor);
    }
  }
  // The node and its branch, parents before children.
  static std::vector<RGUIVevoMapNode*> Branch(RGUIVevoMapNode* node) {
    // The list grows while it is walked, so it is indexed by number; an iterator would be
    // invalidated by push_back. The walk goes level by level: the tree of BuildTree comes out as
    // top, a, b, a1, a2, a1x, and the tests hand out seeds and compare descriptions by these
    // positions.
    std::vector<RGUIVevoMapNode*> nodes{node};
    for (size_t i = 0; i < nodes.size(); ++i) {
      for (const auto& [index, sub] : nodes[i]->subNodes) nodes.push_back(sub);
    }
    return nodes;
  }
  static std::string Describe(const Kind& kind, const RGUIVevoMapNode* n) {
    std::string out = kind.describe(n);
    if (kind.coversLine) out += " | " + DescribeLine(n->GetParentConnection());
    return out;
  }
  static void Style(const Kind& kind, RGUIVevoMapNode* n, int seed) {
    kind.style(n, seed);
    if (kind.coversLine) StyleLine(n->GetParentConnection(), seed);
  }

  RGUIVevoMapNode* top = nullptr;
  RGUIVevoMapNode* a = nullptr;
  RGUIVevoMapNode* b = nullptr;
  RGUIVevoMapNode* a1 = nullptr;
  RGUIVevoMapNode* a2 = nullptr;
  RGUIVevoMapNode* a1x = nullptr;
};

// Every kind: take the snapshot of a, change a's whole branch (and b, which
// lies outside it), restore; with sub-nodes the branch is back, without
// only a is, and b never moves.
TEST_F(StyleSnapshotsTest, EveryKindRestoresWhatItTook) {
  // Each kind and each setting of the sub-node flag starts from a fresh tree, so a value left by
  // one round cannot make the next one pass.
  for (const Kind& kind : Kinds()) {
    for (const bool withSubNodes : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (withSubNodes ? " with sub-nodes" : " alone"));
      BuildTree();
      int seed = 1;
      // Every node gets its own seed, 1 to 6 in branch order, so a has seed 2 and a1 seed 4. A
      // value restored onto the wrong node is then seen as wrong, not only one that was not
      // restored.
      for (RGUIVevoMapNode* n : Branch(top)) Style(kind, n, seed++);
      std::vector<std::string> before;
      for (RGUIVevoMapNode* n : Branch(top)) before.push_back(Describe(kind, n));
      Tag tag(kind.store(a, withSubNodes, false));
      ASSERT_TRUE(tag);

      seed = 20;
      for (RGUIVevoMapNode* n : Branch(top)) Style(kind, n, seed++);
      std::vector<std::string> changed;
      for (RGUIVevoMapNode* n : Branch(top)) changed.push_back(Describe(kind, n));
      // Guards the test itself. If a node read the same before and after the change, a restore
      // that did nothing would pass for it. For the spacing kind a goes from 24 (seed 2) to 252
      // (seed 21).
      for (size_t i = 0; i < before.size(); ++i) ASSERT_NE(before[i], changed[i]) << i;

      kind.restore(a, tag.get(), false);
      const std::vector<RGUIVevoMapNode*> nodes = Branch(top);
      for (size_t i = 0; i < nodes.size(); ++i) {
        RGUIVevoMapNode* n = nodes[i];
        // Alone, position 1 (a) is expected back; with sub-nodes also 3, 4 and 5 (a1, a2, a1x).
        // Positions 0 and 2, top and b, must keep the changed values in both cases, so a restore
        // that spilled upwards or sideways fails too.
        const bool inSnapshot = n == a || (withSubNodes && RGUIVevoMapNode::IsAncestorOf(a, n));
        SCOPED_TRACE(i);
        EXPECT_EQ(Describe(kind, n), inSnapshot ? before[i] : changed[i]);
      }
      EXPECT_EQ(CheckTree(), "");
      // Empties the map and deletes the queued controls before the next round. The node pointers
      // of the fixture are stale from here until BuildTree sets them again.
      editor->RemoveAllNodes();
      DeleteQueuedControls();
    }
  }
}

// Both forms of the rule give a's whole branch a's values, down to a1x,
// whatever the branch looks like by then (a new sub-node included); the
// tag carries the flag only when asked to.
TEST_F(StyleSnapshotsTest, TheApplyRootRuleGivesTheWholeBranchTheTopsValues) {
  for (const Kind& kind : Kinds()) {
    if (!kind.applyRootRule) continue;
    for (const bool inTag : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (inTag ? " flag in the tag" : " argument"));
      BuildTree();
      int seed = 1;
      for (RGUIVevoMapNode* n : Branch(top)) Style(kind, n, seed++);
      // Taken before the change, this is the text every node of the branch must show at the end,
      // its line included for kinds that cover one. So a1x ends up with the line style of a, not
      // with its own earlier one.
      const std::string topOfBranch = Describe(kind, a);
      const std::string outside = Describe(kind, b);
      Tag tag(kind.store(a, true, inTag));
      EXPECT_EQ(tag->HasAttribute(u"bWhenRestoringApplyRootToSubnodes"), inTag);

      // Added after the snapshot, so the tag holds nothing for this node. It can get the values of
      // a through the rule alone, which is what tells the rule from an ordinary restore with
      // sub-nodes.
      RGUIVevoMapNode* added = AddSub(a2);
      AddContent(added);
      seed = 20;
      for (RGUIVevoMapNode* n : Branch(top)) Style(kind, n, seed++);
      const std::string outsideChanged = Describe(kind, b);

      // Exactly one form is active per round: either the tag carries the flag and the argument is
      // false, or the tag lacks it and the argument is true.
      kind.restore(a, tag.get(), !inTag);
      for (RGUIVevoMapNode* n : Branch(a)) EXPECT_EQ(Describe(kind, n), topOfBranch);
      EXPECT_EQ(Describe(kind, b), outsideChanged);
      // Makes sure that b was really restyled. Otherwise the check above could not tell an
      // untouched b from one put back to its old values.
      EXPECT_NE(outside, outsideChanged);
      editor->RemoveAllNodes();
      DeleteQueuedControls();
    }
  }
}

// A top-level node's snapshot restored on its whole branch from the one
// tag: its sub-node tags do not stand where a line's tag would, so the
// lines keep their style.
TEST_F(StyleSnapshotsTest, TheTopsSubNodeTagsNeverRestyleTheLinesBelowIt) {
  for (const Kind& kind : Kinds()) {
    if (!kind.coversLine) continue;
    SCOPED_TRACE(kind.name);
    BuildTree();
    // The top has no line, so in its tag a sub-node's tag stands at the place where a sub-node's
    // snapshot has its line tag. A reader that went by position would take it for line values and,
    // under the apply-root rule, spread them over every line below.
    Tag tag(kind.store(top, true, true));
    int seed = 5;
    // The top's line is null and is skipped, but the seed still moves on: a's line gets seed 6,
    // b's seed 7. The styles are set after the snapshot, so a line restored from the tag by
    // mistake would differ from the list taken next.
    for (RGUIVevoMapNode* n : Branch(top)) StyleLine(n->GetParentConnection(), seed++);
    std::vector<std::string> lines;
    for (RGUIVevoMapNode* n : Branch(top)) lines.push_back(DescribeLine(n->GetParentConnection()));
    kind.restore(top, tag.get(), false);
    const std::vector<RGUIVevoMapNode*> nodes = Branch(top);
    for (size_t i = 0; i < nodes.size(); ++i)
      EXPECT_EQ(DescribeLine(nodes[i]->GetParentConnection()), lines[i]) << i;
    editor->RemoveAllNodes();
    DeleteQueuedControls();
  }
}

// Without the apply-root rule a restore reaches the sub-nodes that have a tag in the snapshot. One
// added later has none and must keep its own layout and line, instead of falling to the reader's
// defaults or to the values of a sibling.
TEST_F(StyleSnapshotsTest, ALayoutSnapshotLeavesSubNodesAddedAfterItAlone) {
  const Kind& layout = Kinds()[1];
  ASSERT_STREQ(layout.name, "layout");
  BuildTree();
  Style(layout, a, 1);
  Style(layout, a1, 2);
  Style(layout, a2, 3);
  const std::string a1Before = Describe(layout, a1);
  const std::string a2Before = Describe(layout, a2);
  Tag tag(RGUIVevoMapNode::StoreLayoutSnapshot(a, true, false));
  RGUIVevoMapNode* late = AddSub(a);
  // The late node gets its own seed, with target 400, 62, which differs from the seeds of a, a1
  // and a2. Values taken from one of them would be noticed.
  Style(layout, late, 4);
  const std::string lateBefore = Describe(layout, late);
  // The late node is left out of this change on purpose: it must still read as it did before the
  // restore, while a1 and a2 must go back from seed 9 to seeds 2 and 3.
  for (RGUIVevoMapNode* n : {a1, a2}) Style(layout, n, 9);
  RGUIVevoMapNode::RestoreLayoutSnapshot(a, tag.get(), false);
  EXPECT_EQ(Describe(layout, a1), a1Before);
  EXPECT_EQ(Describe(layout, a2), a2Before);
  EXPECT_EQ(Describe(layout, late), lateBefore);
}

// The canvas background goes with a top-level node's colour snapshot only;
// a sub-node's never touches it, even from a tag that carries one.
TEST_F(StyleSnapshotsTest, OnlyATopLevelColourSnapshotRestoresTheCanvasBackground) {
  BuildTree();
  const RColorRGBA taken(10, 20, 30, 255);
  const RColorRGBA later(90, 80, 70, 255);
  struct Row {
    RGUIVevoMapNode* node;
    bool canvasRestored;
  };
  for (const Row& row : {Row{top, true}, Row{a, false}}) {
    canvas->SetBackgroundColor(taken);
    Tag tag(RGUIVevoMapNode::StoreColorSnapshot(row.node, false, false));
    EXPECT_EQ(tag->HasAttribute(u"cPanelBackgroundColor"), row.canvasRestored);
    // The writer gives the attribute to the top's tag alone, so it is put into both tags by hand.
    // For a sub-node this shows that the reader itself passes over it, and not merely that it was
    // missing.
    tag->SetAttributeColor(u"cPanelBackgroundColor", taken);
    canvas->SetBackgroundColor(later);
    RGUIVevoMapNode::RestoreColorSnapshot(row.node, tag.get(), false);
    EXPECT_EQ(canvas->GetBackgroundColor(), row.canvasRestored ? taken : later);
  }
}

// The reader goes by the flag attribute, not by the presence of the part. The same tag, with its
// TitleText child in place throughout, is restored once with the flag off and once with it on.
TEST_F(StyleSnapshotsTest, AFontSnapshotWithoutTheTitleFlagLeavesTheTitleAlone) {
  BuildTree();
  RGUIControl* title = a->GetNodeTitleControl();
  StyleText(title, 1);
  Tag tag(RGUIVevoMapNode::StoreFontSnapshot(a, false, true, false, false, false, false));
  ASSERT_TRUE(tag->FindChild(u"TitleText"));
  StyleText(title, 2);
  const std::string changed = DescribeText(title);
  tag->SetAttributeBool(u"bGenerateTitles", false);
  RGUIVevoMapNode::RestoreFontSnapshot(a, tag.get());
  EXPECT_EQ(DescribeText(title), changed);
  tag->SetAttributeBool(u"bGenerateTitles", true);
  RGUIVevoMapNode::RestoreFontSnapshot(a, tag.get());
  // The counterpart to the check above: with the flag on, the title takes its stored style again.
  // Without this step a tag that could not restore anything would pass.
  EXPECT_NE(DescribeText(title), changed);
}

// The later restore sets only what reads differently from the snapshot:
// a title as it was (an "off" run the stored form leaves out included)
// asks for no new layout, its user marks come back all the same, and a
// changed title gets its format back and lays out at the next frame.
TEST_F(StyleSnapshotsTest, AFontRestoredLaterLeavesTitlesThatReadAsStoredAlone) {
  struct Case {
    const char* name;
    std::function<void(RGUIControl*)> change;
    // Whether the restore must leave the node's content layout pending. It is true where the
    // change made the title read differently from the snapshot.
    bool laidOut;
  };
  const Case cases[] = {
      {"unchanged", [](RGUIControl*) {}, false},
      {"an off run", [](RGUIControl* t) { t->SetBoldRange(false, 0, 3); }, false},
      {"marks cleared", [](RGUIControl* t) { t->SetUserChanges(0); }, false},
      {"height", [](RGUIControl* t) { t->SetTextHeight(31.0f); }, true},
      {"restyled", [](RGUIControl* t) { StyleText(t, 2); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildTree();
    RGUIControl* title = a->GetNodeTitleControl();
    ASSERT_NE(title, nullptr);
    title->SetItalic(true);
    // The marks are set before the snapshot so that it has some to carry. The case that clears
    // them then shows that they are put back even though the text reads the same and no layout is
    // asked for.
    title->OrUserChanges(kChangeItalic | kChangeTextHeight);
    // Lays the content out now, so that no layout is still owed from building the tree when the
    // cases begin.
    a->LayoutContent(false, false);
    const std::string before = DescribeText(title);
    const uint64_t marks = title->GetUserChanges();
    // Titles and bodies, the text boxes a theme restyles.
    Tag tag(RGUIVevoMapNode::StoreFontSnapshot(a, false, true, true, false, false, false));
    c.change(title);
    // The change may itself have asked for a layout. Clearing the flag here makes its later value
    // the answer of the restore alone.
    a->bContentLayoutPending = false;
    RGUIVevoMapNode::RestoreFontSnapshotLater(a, tag.get());
    EXPECT_EQ(DescribeText(title), before);
    EXPECT_EQ(title->GetUserChanges(), marks);
    EXPECT_EQ(a->bContentLayoutPending, c.laidOut);
    editor->RemoveAllNodes();
    DeleteQueuedControls();
  }
}

// The reader overwrites all eleven values, using a default for each attribute that is missing.
// Most defaults are zero, but the visible and user-set flags default to on, so an empty tag does
// not hide the line.
TEST_F(StyleSnapshotsTest, ALineSnapshotWithoutAttributesGivesAVisibleUserSetBlackLine) {
  BuildTree();
  RGUIVevoMapConnection* line = a->GetParentConnection();
  StyleLine(line, 3);
  // Seed 3 leaves the line visible, which is already the default. Both flags are set to off here
  // so that the restore has to turn them on.
  line->bConnectionVisible = false;
  line->bUserSet = false;
  // The line's reader takes a tag of any name, unlike the node readers, which ignore a tag that is
  // not named for a node.
  RXMLTag empty(u"AnyName");
  EXPECT_TRUE(line->RestoreStyleSnapshot(&empty));
  EXPECT_EQ(DescribeLine(line), "line 1 0 0 0 0 0 0 0,0,0,255 0 0 1");
  // A null tag also counts as success and gives the defaults, where the node readers would change
  // nothing.
  EXPECT_TRUE(line->RestoreStyleSnapshot(nullptr));
  EXPECT_EQ(DescribeLine(line), "line 1 0 0 0 0 0 0 0,0,0,255 0 0 1");
}

// What a node tag without attributes gives, per kind (the node keeps its
// line: an empty tag has no line tag).
TEST_F(StyleSnapshotsTest, MissingAttributesTakeTheReadersDefaults) {
  BuildTree();
  // Distinct theme colours, so that a text colour that falls back to the theme can be told from
  // one that falls back to plain black.
  editor->themeStyle.cTitleText = RColorRGBA(1, 2, 3, 254);
  editor->themeStyle.cBodyText = RColorRGBA(1, 2, 3, 254);
  const std::string black = "0,0,0,255";
  // Each text is the start of a description in the field order of its kind. For layout it reads:
  // layout 0, direction 0, spacing 50, not a schema root, target 0,0, frame thickness 2, shape not
  // forced. Spacing has two defaults: 50 in the layout reader and 0 in the spacing reader.
  const std::vector<std::pair<const char*, std::string>> expected = {
      {"colour", black + " " + black},
      {"layout", "0 0 50 0 0,0 2 0"},
      {"spacing", std::to_string(0.0f)},
      {"frame", black + " " + black + " " + black + " 000"},
      {"shape", "0 0 000"},
  };
  for (const Kind& kind : Kinds()) {
    for (const auto& [name, text] : expected) {
      // Kinds without a row, the two font kinds, match nothing and are passed over; they are
      // checked by hand below.
      if (std::string(kind.name) != name) continue;
      SCOPED_TRACE(name);
      Style(kind, a, 3);
      RXMLTag empty(u"RGUIVevoMapNode");
      kind.restore(a, &empty, false);
      // A prefix is compared because the rest is not covered by the table: the schema's values for
      // the colour kind and the line's values for both kinds that cover one.
      EXPECT_EQ(Describe(kind, a).substr(0, text.size()), text);
    }
  }
  // Text parts: whole text plain, the theme's text colour, height 20, the
  // default face.
  RXMLTag font(u"RGUIVevoMapNode");
  // The parts are read when their flag is on, so an empty part needs its flag as well as its tag;
  // without the flag the title and the check box would keep the style set below.
  for (const char16_t* flag : {u"bGenerateTitles", u"bGenerateCheckBoxes"})
    font.SetAttributeBool(flag, true);
  font.AddNewChild(u"TitleText");
  font.AddNewChild(u"CheckBoxes")->AddNewChild(u"CheckText");
  RGUIControl* title = a->GetNodeTitleControl();
  // Index 2 depends on the order in which AddContent adds the controls. The type check that
  // follows stops the test if that order changes.
  RGUIControl* check = ContentControls(a)[2];
  ASSERT_EQ(check->ctControlType, 4);
  for (RGUIControl* control : {title, check}) StyleText(control, 1);
  RGUIVevoMapNode::RestoreFontSnapshot(a, &font);
  // Reads as bold, italic, underline and strike-out off, the theme's colour, height 20 and the
  // default face. For the title, which may list its characters after the semicolon, the prefix is
  // enough.
  const std::string plain = "0000 1,2,3,254 20 LiberationSans;";
  for (RGUIControl* control : {title, check})
    EXPECT_EQ(DescribeText(control).substr(0, plain.size()), plain);
}

// A tag of another name (or none) changes nothing, in every node reader.
TEST_F(StyleSnapshotsTest, NodeReadersIgnoreATagOfAnotherName) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    BuildTree();
    Style(kind, a, 1);
    Tag tag(kind.store(a, true, false));
    // The content stays that of a valid snapshot and just the name is changed, to the one a line's
    // tag has. If the reader did not check the name, a would go back to seed 1.
    tag->SetName(u"RGUIVevoMapConnection");
    Style(kind, a, 2);
    const std::string changed = Describe(kind, a);
    kind.restore(a, tag.get(), false);
    EXPECT_EQ(Describe(kind, a), changed);
    kind.restore(a, nullptr, false);
    EXPECT_EQ(Describe(kind, a), changed);
    editor->RemoveAllNodes();
    DeleteQueuedControls();
  }
}

// A group frame whose colours the user did not choose takes the frame
// colour and the background lightened halfway to white; a chosen one keeps
// its colours.
TEST_F(StyleSnapshotsTest, GroupFillIsTheBackgroundLightenedByHalf) {
  using Restore = void (*)(RGUIVevoMapNode*, const RXMLTag*, bool);
  const Restore readers[] = {RGUIVevoMapNode::RestoreColorSnapshot,
                             RGUIVevoMapNode::RestoreFrameSnapshot};
  BuildTree();
  RXMLTag tag(u"RGUIVevoMapNode");
  tag.SetAttributeColor(u"cBackgroundColor", RColorRGBA(100, 50, 200, 254));
  tag.SetAttributeColor(u"cFrameColor", RColorRGBA(1, 2, 3, 255));
  // Halfway to white: 100 -> 177.5, never 255.
  const RColorRGBA halfway = RColorRGBA(100, 50, 200, 254).Lighten(0.5f);
  ASSERT_NEAR(halfway.r, 177.5, 1.0);
  ASSERT_NEAR(halfway.b, 227.5, 1.0);
  for (const Restore restore : readers) {
    for (const bool chosen : {false, true}) {
      SCOPED_TRACE(chosen);
      // Set anew in each round, because a restore overwrites group colours that were not chosen.
      // The last argument says whether the user chose them, and it alone decides which pair is
      // expected.
      a->SetGrouping(RColorRGBA(9, 9, 9), RColorRGBA(8, 8, 8), false, chosen);
      restore(a, &tag, false);
      EXPECT_EQ(a->cGroupFrame, chosen ? RColorRGBA(9, 9, 9) : RColorRGBA(1, 2, 3, 255));
      EXPECT_EQ(a->cGroupFill, chosen ? RColorRGBA(8, 8, 8) : halfway);
    }
  }
}

// The names written, against the stored form's table. Attributes come back
// sorted by name (the tag keeps them so), hence compared as sorted lists;
// child tags in their order.
std::vector<std::string> AttributeNames(const RXMLTag* tag) {
  std::vector<std::string> names;
  for (const auto& entry : tag->GetAttributes()) names.push_back(Text(entry.second.name));
  return names;
}
// Sorts by UTF-16 code units, the form in which the tag holds its names, so the rows below can
// list the attributes in any order. A name comes before a longer one that starts with it:
// eSubNodeLayout before eSubNodeLayoutDirection.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
    return RStringUtils::ToUTF16(x) < RStringUtils::ToUTF16(y);
  });
  return names;
}
std::vector<std::string> ChildNames(const RXMLTag* tag) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i)
    names.push_back(Text(tag->GetChildAt(i)->GetName()));
  return names;
}

TEST_F(StyleSnapshotsTest, WrittenNamesFollowTheStoredForm) {
  BuildTree();
  const std::string root = "bWhenRestoringApplyRootToSubnodes";
  const std::string node = "RGUIVevoMapNode";
  const std::string line = "RGUIVevoMapConnection";
  struct Row {
    const char* name;
    // A plain pointer, filled while the table is built; the loop takes ownership when it wraps it
    // in a Tag. Each row must therefore be visited once, and an early exit from the loop would
    // leak the tags of the remaining rows.
    RXMLTag* tag;
    std::vector<std::string> attributes;
    std::vector<std::string> children;
  };
  const std::vector<Row> rows = {
      {"colour of a sub-node", RGUIVevoMapNode::StoreColorSnapshot(a, true, true),
       {"cBackgroundColor", "cFrameColor", root},
       {"colorSchema", line, node, node}},
      {"colour of a top-level node", RGUIVevoMapNode::StoreColorSnapshot(top, true, false),
       {"cBackgroundColor", "cFrameColor", "cPanelBackgroundColor"},
       {"colorSchema", node, node}},
      {"layout", RGUIVevoMapNode::StoreLayoutSnapshot(a, true, true),
       {"eSubNodeLayout", "eSubNodeLayoutDirection", "fSubNodeLayoutSpacing", "bLayoutSchemaRoot",
        "x", "y", "fFrameThickness", "bForceShape", root},
       {line, node, node}},
      {"layout of a top-level node", RGUIVevoMapNode::StoreLayoutSnapshot(top, true, false),
       {"eSubNodeLayout", "eSubNodeLayoutDirection", "fSubNodeLayoutSpacing", "bLayoutSchemaRoot",
        "x", "y", "fFrameThickness", "bForceShape"},
       {node, node}},
      {"spacing", RGUIVevoMapNode::StoreSpacingSnapshot(a, true),
       {"fSubNodeLayoutSpacing"},
       {node, node}},
      {"frame", RGUIVevoMapNode::StoreFrameSnapshot(a, true, true),
       {"cBackgroundColor", "cFrameColor", "cTitleColor", "bShowFrame", "bShowShadow",
        "bForceColor", root},
       {node, node}},
      {"shape", RGUIVevoMapNode::StoreShapeSnapshot(a, false, true),
       {"nsNodeShape", "fNodeShapeAspectRatio", "bShowFrame", "bShowShadow", "bForceShape", root},
       {}},
      {"font", RGUIVevoMapNode::StoreFontSnapshot(a, true, true, true, true, true, true),
       {"bGenerateTitles", "bGenerateBodies", "bGenerateSubNodes", "bGenerateCheckBoxes",
        "bGenerateRadioButtons", "bGenerateHyperLinks"},
       {"TitleText", "Bodies", "CheckBoxes", "RadioButtons", "HyperLinks", "SubNodes"}},
      {"font, titles only", RGUIVevoMapNode::StoreFontSnapshot(a, false, true, false, false,
                                                               false, false),
       {"bGenerateTitles", "bGenerateBodies", "bGenerateSubNodes", "bGenerateCheckBoxes",
        "bGenerateRadioButtons", "bGenerateHyperLinks"},
       {"TitleText"}},
      {"line", a->GetParentConnection()->StoreStyleSnapshot(),
       {"bConnectionVisible", "type", "style", "epParent", "epChild", "eShapeOrigin",
        "eShapeTarget", "cColor", "fLineWidth", "eLayoutType", "bUserSet"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tag tag(row.tag);
    // The last row is the line's own snapshot and the one row expected to carry the line's name. A
    // new row for a node has to go before it.
    EXPECT_EQ(Text(tag->GetName()), row.tag == rows.back().tag ? line : node);
    EXPECT_EQ(AttributeNames(tag.get()), Sorted(row.attributes));
    EXPECT_EQ(ChildNames(tag.get()), row.children);
    // A sub-node's tag carries no apply-root flag.
    for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
      // Looks at the direct children, where the non-font kinds keep their sub-node tags. Font
      // snapshots keep theirs one level down, inside SubNodes.
      if (Text(tag->GetChildAt(i)->GetName()) == node) {
        EXPECT_FALSE(tag->GetChildAt(i)->HasAttribute(u"bWhenRestoringApplyRootToSubnodes"));
      }
    }
    if (std::string(row.name) == "font") {
      const RXMLTag* check = tag->FindChild(u"CheckBoxes");
      // One CheckText per check box, hence two. Check boxes, like the other single-style controls,
      // store their style as plain attributes, while the title and the bodies hold an
      // RSpriteTextFormat child, which can describe runs over part of the text.
      EXPECT_EQ(ChildNames(check), std::vector<std::string>({"CheckText", "CheckText"}));
      EXPECT_EQ(AttributeNames(check->GetChildAt(0)),
                Sorted({"bBold", "bItalic", "bUnderlined", "bStrikedOut", "cColor", "fHeight",
                        "sFont"}));
      EXPECT_EQ(ChildNames(tag->FindChild(u"RadioButtons")),
                std::vector<std::string>({"RadioText"}));
      EXPECT_EQ(ChildNames(tag->FindChild(u"HyperLinks")),
                std::vector<std::string>({"HyperText"}));
      EXPECT_EQ(ChildNames(tag->FindChild(u"Bodies")), std::vector<std::string>({"BodyText"}));
      EXPECT_EQ(ChildNames(tag->FindChild(u"Bodies")->GetChildAt(0)),
                std::vector<std::string>({"RSpriteTextFormat"}));
      EXPECT_EQ(ChildNames(tag->FindChild(u"TitleText")),
                std::vector<std::string>({"RSpriteTextFormat"}));
      EXPECT_EQ(ChildNames(tag->FindChild(u"SubNodes")), std::vector<std::string>({node, node}));
    }
  }
}

// Two readings around an allocation give its size by subtraction. The sanitizer replaces malloc,
// so glibc's own statistics would not see the blocks in such a build and its counter is asked
// instead.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The heap a layout snapshot of a whole 10,000-node map holds (printed);
// the snapshot has one node tag and one line tag per sub-node and puts an
// unchanged map back as it was.
TEST_F(StyleSnapshotsTest, LayoutSnapshotOfALargeMapHeapPerNode) {
  constexpr int kCount = 10000;
  RGUIVevoMapNode* first = AddTop();
  std::vector<RGUIVevoMapNode*> nodes{first};
  // Fills the map level by level: open walks the nodes already made and gives them 3, 4, 5, 6, 7,
  // then again 3 sub-nodes and so on. Both loops test the count, so the map stops at exactly
  // 10,000 nodes even in the middle of a parent's sub-nodes.
  for (size_t open = 0; static_cast<int>(nodes.size()) < kCount; ++open) {
    const int children = 3 + static_cast<int>(open % 5);
    for (int i = 0; i < children && static_cast<int>(nodes.size()) < kCount; ++i) {
      RGUIVevoMapNode* sub = AddSub(nodes[open]);
      sub->AnimateToPosition(static_cast<float>(nodes.size()), 0.5f * i);
      nodes.push_back(sub);
    }
  }
  // Both readings stand directly around the snapshot. Anything else allocated between them, such
  // as the walk's stack below, would be counted as part of it.
  const size_t before = HeapInUse();
  Tag tag(RGUIVevoMapNode::StoreLayoutSnapshot(first, true, false));
  const size_t bytes = HeapInUse() - before;
  size_t attributes = 0;
  // An explicit stack visits every tag of the snapshot, so the depth of the tree does not use up
  // the call stack. The sum of attributes is needed for the printed average only.
  std::vector<const RXMLTag*> stack{tag.get()};
  while (!stack.empty()) {
    const RXMLTag* t = stack.back();
    stack.pop_back();
    attributes += t->GetAttributes().size();
    for (uint32_t i = 0; i < t->GetChildCount(); ++i) stack.push_back(t->GetChildAt(i));
  }
  // 10,000 node tags and 9,999 line tags, as the top has no line: 19,999 in all.
  EXPECT_EQ(tag->CountTagsRecursive(), 2u * kCount - 1);
  std::printf("layout snapshot of %d nodes: %zu bytes, %.0f bytes per node, %.1f per attribute "
              "(%zu attributes)\n",
              kCount, bytes, static_cast<double>(bytes) / kCount,
              static_cast<double>(bytes) / static_cast<double>(attributes), attributes);
  // The figures are printed and recorded with the test result; no limit is checked, so a growth in
  // size does not fail the test.
  RecordProperty("layout_snapshot_bytes_per_node", std::to_string(bytes / kCount));

  const Kind& layout = Kinds()[1];
  std::vector<std::string> described;
  for (RGUIVevoMapNode* n : nodes) described.push_back(Describe(layout, n));
  RGUIVevoMapNode::RestoreLayoutSnapshot(first, tag.get(), false);
  // Stops at the first node that differs; with EXPECT a faulty restore could print thousands of
  // failures.
  for (size_t i = 0; i < nodes.size(); ++i) ASSERT_EQ(Describe(layout, nodes[i]), described[i]);
}

// Inside a branch snapshot the line from the parent is written without
// the values that are the line reader's defaults, and still comes back
// whole: per line state, the names written into a's line tag of the
// colour and the layout snapshots of the top, and the line restored.
TEST_F(StyleSnapshotsTest, ABranchsLineTagsLeaveOutTheReadersDefaults) {
  BuildTree();
  RGUIVevoMapConnection* line = a->GetParentConnection();
  ASSERT_NE(line, nullptr);
  // The nine values that seeds 2 and 3 move away from their defaults. A seed that makes one of
  // them zero, such as 4 for the type, would drop that name from the tag and break the expected
  // list.
  const std::vector<std::string> styled = {"type", "style", "epParent", "epChild",
                                           "eShapeOrigin", "eShapeTarget", "cColor",
                                           "fLineWidth", "eLayoutType"};
  std::vector<std::string> seed3 = styled;
  // Seed 3 keeps the line visible, which is the default and left out, and turns user-set off,
  // which is not the default and so is written. Seed 2 below is the reverse.
  seed3.push_back("bUserSet");
  std::vector<std::string> seed2 = styled;
  seed2.push_back("bConnectionVisible");
  struct Row {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> names;
  };
  const std::vector<Row> rows = {
      {"every value the default",
       [line] {
         // The reader itself supplies the defaults here, so the test does not repeat them and
         // still holds if one of them changes in reader and writer together.
         RXMLTag empty(u"RGUIVevoMapConnection");
         line->RestoreStyleSnapshot(&empty);
       },
       {}},
      {"styled, user-set off", [line] { StyleLine(line, 3); }, seed3},
      {"styled, hidden", [line] { StyleLine(line, 2); }, seed2},
  };
  struct Snapshot {
    const char* name;
    std::function<RXMLTag*()> store;
    std::function<void(const RXMLTag*)> restore;
    // Where a's tag stands among the top's children, and below it where the line tag stands within
    // a's. A colour snapshot begins with the schema at both levels, so both are 1; a layout
    // snapshot has none, so both are 0.
    uint32_t aAt;
    uint32_t lineAt;
  };
  const std::vector<Snapshot> snapshots = {
      {"colour", [this] { return RGUIVevoMapNode::StoreColorSnapshot(top, true, false); },
       [this](const RXMLTag* tag) { RGUIVevoMapNode::RestoreColorSnapshot(top, tag, false); }, 1,
       1},
      {"layout", [this] { return RGUIVevoMapNode::StoreLayoutSnapshot(top, true, false); },
       [this](const RXMLTag* tag) { RGUIVevoMapNode::RestoreLayoutSnapshot(top, tag, false); }, 0,
       0},
  };
  for (const Snapshot& snapshot : snapshots) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(snapshot.name) + ", " + row.name);
      row.set();
      const std::string before = DescribeLine(line);
      Tag tag(snapshot.store());
      const RXMLTag* aTag = tag->GetChildAt(snapshot.aAt);
      ASSERT_NE(aTag, nullptr);
      const RXMLTag* lineTag = aTag->GetChildAt(snapshot.lineAt);
      ASSERT_NE(lineTag, nullptr);
      EXPECT_EQ(Text(lineTag->GetName()), "RGUIVevoMapConnection");
      EXPECT_EQ(AttributeNames(lineTag), Sorted(row.names));
      // Moves the line away from every row's state, so that the values compared after the restore
      // must come from the tag, the left-out defaults included.
      StyleLine(line, 7);
      snapshot.restore(tag.get());
      EXPECT_EQ(DescribeLine(line), before);
    }
  }
  // The line's own snapshot keeps writing every value.
  Tag own(line->StoreStyleSnapshot());
  // The nine styled values and the two flags. The line is now back at seed 2, whose user-set flag
  // equals the default, and it is still written here.
  EXPECT_EQ(own->GetAttributes().size(), 11u);
}

// A font snapshot leaves out the list of a kind the node has none of; the
// title it holds still comes back.
TEST_F(StyleSnapshotsTest, AFontSnapshotLeavesOutTheListsOfKindsTheNodeLacks) {
  BuildTree();
  RGUIVevoMapNode* plain = AddSub(b);
  plain->SetTitleText(u"Only a title", nullptr);
  // All five flags are on although the node has a title and nothing else. The flags are written as
  // asked; it is the empty lists that are left out.
  Tag tag(RGUIVevoMapNode::StoreFontSnapshot(plain, false, true, true, true, true, true));
  EXPECT_EQ(ChildNames(tag.get()), std::vector<std::string>({"TitleText"}));
  EXPECT_EQ(AttributeNames(tag.get()),
            Sorted({"bGenerateTitles", "bGenerateBodies", "bGenerateSubNodes",
                    "bGenerateCheckBoxes", "bGenerateRadioButtons", "bGenerateHyperLinks"}));
  RGUIControl* title = plain->GetNodeTitleControl();
  const std::string before = DescribeText(title);
  StyleText(title, 4);
  // Makes sure that the restyling changed the title, so that the match after the restore means
  // something.
  ASSERT_NE(DescribeText(title), before);
  RGUIVevoMapNode::RestoreFontSnapshot(plain, tag.get());
  EXPECT_EQ(DescribeText(title), before);
}

}  // namespace
