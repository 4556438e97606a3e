/*
 * Carries a colour schema down a tree of map nodes and rebuilds the editor's colour preset lists
 * from the theme and the palettes in use. A walk starts at one node with its own copy of the
 * schema, colours each node it enters before that node's sub-nodes, and colours the lines to the
 * sub-nodes once these are done. Nodes keep a schema with their own level, and the level 0 node
 * holds the colour groups that later lookups climb to. ApplyColorSchema starts a walk with a given
 * schema, while ApplyColorSchemaDeferred first climbs to find the schema that governs the node.
 * The preset half deletes the generated entries, keeps the user's, and adds new ones for the theme
 * and for one palette after another.
 */
#include "vevomap/editor/RVevoMapColorSchemas.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIPanel.h"
#include "render/RSpritePathAdvance.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/ThemeLevelStyle.h"

namespace {

constexpr RColorRGBA kNoColour{0, 0, 0, 0};
// An absent colour in a preset element.
constexpr RColorRGBA kPresetNone{0, 0, 0, 1};
// Both carry the generated alpha, so they compare equal to colours made by WithAlpha(...,
// kGenerated) and a preset built from them is recognised as generated.
constexpr RColorRGBA kBlack{0, 0, 0, 254};
constexpr RColorRGBA kWhite{255, 255, 255, 254};
// The alpha that marks a colour as generated. IsUserColorPreset tells presets apart by it, so a
// generated preset written with alpha 255 would survive the next rebuild as if the user had made
// it.
constexpr uint8_t kGenerated = 254;

// The node's shape sprites as the shape builder fills them.
constexpr int kFillSprite = 0;
constexpr int kShadowSprite = 1;
constexpr int kFrameSprite = 2;

constexpr uint64_t kTextColourChange = 0x100;
constexpr int kMultilineText = 42;
constexpr int kSpreadSheet = 92;
constexpr int kTitleSignificance = 1;
constexpr int kBodySignificance = 3;
constexpr int kPlainTextSignificance = 0;

// Runs from 0 to 765 and ignores alpha; the thresholds 256, 384, 512 and 576 used below are on
// this scale.
int Brightness(const RColorRGBA& c) { return c.r + c.g + c.b; }

RColorRGBA WithAlpha(RColorRGBA c, uint8_t alpha) {
  c.a = alpha;
  return c;
}

// Without an editor the style of theme 0 stands in, matching ThemeIdOf, so the preset code also
// works for a null editor.
const ThemeLevelStyle& ThemeOf(const RGUIVevoMapEditor* editor) {
  return editor ? editor->themeStyle : FindThemeStyle(0);
}

int ThemeIdOf(const RGUIVevoMapEditor* editor) { return editor ? editor->mapTheme : 0; }

// The entry of a per-level list for a level; the last one for deeper
// levels. The list is not empty.
template <typename T>
const T& LevelEntry(const std::vector<T>& list, int level) {
  // A negative level counts as 0. With three entries, level 1 gives entry 1 and level 5 gives
  // min(5, 2), the last one.
  const size_t at = static_cast<size_t>(std::max(level, 0));
  return list[std::min(at, list.size() - 1)];
}

// ---- Text colours of a node's contents ----

RGUIControl* ContentOf(RGUIControl* child) {
  // Children of other kinds hold no content item here; callers take null as nothing to colour.
  if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) return nullptr;
  return child->GetChild(0);
}

bool IsText(const RGUIControl* content, int significance) {
  return content && content->ctControlType == kMultilineText &&
         content->GetSignificance() == significance;
}

RGUIControl* FindTitle(const RGUIVevoMapNode* node) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* content = ContentOf(node->GetChild(i));
    if (IsText(content, kTitleSignificance)) return content;
  }
  return nullptr;
}

RGUIControl* FindBodyText(const RGUIVevoMapNode* node) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* content = ContentOf(node->GetChild(i));
    if (IsText(content, kPlainTextSignificance) || IsText(content, kBodySignificance))
      return content;
  }
  return nullptr;
}

// A text colour the user chose stays, unless forced: force also forgets
// that the user chose it.
void RecolourText(RGUIControl* text, const RColorRGBA& colour, bool force) {
  const uint64_t changes = text->GetUserChanges();
  if (changes & kTextColourChange) {
    if (!force) return;
    // Clears the text colour bit alone; the user's other changes to this text stay marked.
    text->SetUserChanges(changes & ~kTextColourChange);
  }
  text->SetTextColor(colour);
  text->Invalidate();
}

// The title takes the parent's title colour, every other content but a
// table the parent's body colour (its first plain or body text's, else its
// title's).
void InheritTextColours(RGUIVevoMapNode* node, const RGUIVevoMapNode* parent, bool force) {
  // Either title may be null. Without a parent title the node's title is left as it is, and the
  // body texts still follow if the parent has a body text.
  const RGUIControl* parentTitle = FindTitle(parent);
  RGUIControl* title = FindTitle(node);
  if (title && parentTitle) RecolourText(title, parentTitle->GetTextColor(), force);
  const RGUIControl* bodySource = FindBodyText(parent);
  if (!bodySource) bodySource = parentTitle;
  if (!bodySource) return;
  const RColorRGBA body = bodySource->GetTextColor();
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* content = ContentOf(node->GetChild(i));
    if (!content || content == title || content->ctControlType == kSpreadSheet) continue;
    RecolourText(content, body, force);
  }
}

// ---- The walk ----

struct Walk {
  RColorSchema schema;  // its level follows the walk
  // Overrides what was set by hand: the forced colour and shape marks of nodes, the user mark of
  // lines and, where colours are inherited, chosen text colours. It also skips the test for a
  // node's own palette.
  bool force;
  // A node that is the root of another palette takes this schema; when false, and without force,
  // the walk stops at that node and its branch stays as it is.
  bool adopt;
  bool themeStyle;
  RGUIVevoMapEditor* editor;
  int themeId;
  const ThemeLevelStyle& theme;
  // The walk starts at the schema's root: a node adopting the schema would
  // re-run this very walk from there.
  bool rooted;
  // Set when a node adopted the schema within this walk, so that ApplyFrom refreshes the outline
  // once at its end.
  bool adoptedHere = false;
};

// A re-application may reach the node now (ApplyColorSchemaDeferred).
bool IsDue(const RGUIVevoMapNode* node) {
  // These are two of the tests ApplyColorSchemaDeferred makes on each node it climbs through, so
  // both places have to change together. Since one failing ancestor stops that call, ApplyFrom
  // gathers this answer along the whole path as pathDue.
  const RGUIVevoMapEditor* editor = node->GetEditor();
  return node->iBuiltShape != -2 && !(editor && editor->IsLoading());
}

// Goes from the theme id to its name and from the name to the schema's background for it; if
// either is not found, the canvas keeps its colour.
void SetThemeBackground(const Walk& w) {
  if (!w.editor) return;
  const auto name = mapThemeNames.find(w.themeId);
  if (name == mapThemeNames.end()) return;
  const auto colour = w.schema.cThemeBackColors.find(name->second);
  if (colour == w.schema.cThemeBackColors.end()) return;
  if (RGUIPanel* canvas = w.editor->GetCanvas()) canvas->SetBackgroundColor(colour->second);
  if (w.editor->outline && w.editor->outline->IsOpen()) w.editor->outline->UpdateItemColors();
}

// The index must already lie within the schema's groups; ColourNode reduces it before calling.
void ColourFromGroup(RGUIVevoMapNode* node, const Walk& w, size_t group) {
  const ColorGroup& g = w.schema.groups[group];
  RColorRGBA fill = g.cColorBackground;
  RColorRGBA frame = g.cColorFrame;
  ThemeLevelStyle::GetLevelColors(w.themeId, w.theme, fill, frame, w.schema.bPaletteChosen,
                                  w.schema.level, true);
  // Comes after the theme's level colours so that it wins over them: with an unfilled theme, a
  // node of this layout takes the canvas colour and blends into the map.
  if (!w.theme.bFilledNodes && node->eSubNodeLayout == 0 && w.editor && w.editor->GetCanvas())
    fill = w.editor->GetCanvas()->GetBackgroundColor();
  node->textFormat.Change([&w](RSpriteTextFormat& format) {
    format.ReplaceTextColors(w.theme.cTitleText, kGenerated, true);
  });
  if (w.theme.cBackground != kNoColour) node->cNotesBackgroundColor = w.theme.cBackground;
  node->cBackgroundColor = fill;
  node->cFrameColor = frame;
  RVevoMapColorSchemas::SetFrameColor(node);
  node->Invalidate();
}

// branch: the node's branch group as GetBranchColorIndex answers it, or -1
// to ask it.
void ColourNode(RGUIVevoMapNode* node, const Walk& w, int branch) {
  // Picks one group by the schema's type. Type 2 goes by level, so level 7 with five groups takes
  // group 2; type 3 goes by the branch below the root; type 1 copies the parent's colours. Level 0
  // takes group 0, and so does a type 1 node without a parent. The groups must not be empty, since
  // the index is taken modulo their count.
  const RColorSchema& s = w.schema;
  const int level = s.level;
  size_t group = 0;
  bool inherit = false;
  if (level > 0) {
    if (s.type == 2) {
      group = static_cast<size_t>(level) % s.groups.size();
    } else if (s.type == 3) {
      group = static_cast<size_t>(
          branch >= 0 ? branch : RVevoMapColorSchemas::GetBranchColorIndex(node, node));
    } else if (s.type == 1) {
      inherit = true;
    }
  }
  // The branch's group counts in its own root's groups, which a damaged
  // map may hold fewer of.
  group %= s.groups.size();
  RGUIVevoMapNode* parent = node->GetParentNode();
  if (inherit && parent) {
    // The parent's colours are final by now: the walk enters a parent before its sub-nodes, and a
    // parent above the walk's start is not touched by it.
    node->cBackgroundColor = parent->cBackgroundColor;
    node->cFrameColor = parent->cFrameColor;
    if (node->bDoTextInTheNextColorSchemaApplication)
      InheritTextColours(node, parent, w.force);
    RVevoMapColorSchemas::SetFrameColor(node);
    node->Invalidate();
  } else if (s.startsAtRoot || level > 0) {
    // Level 0 gets here only if the schema starts at the root; otherwise the root node keeps its
    // colours and colouring begins one level down.
    ColourFromGroup(node, w, group);
  }
}

// Steps before the sub-nodes; false when the sub-nodes are not to be
// visited (the node keeps another palette, or has none). pathDue: every
// node of the walk above this one is due (IsDue).
bool EnterNode(RGUIVevoMapNode* node, Walk& w, bool themeBackground, int branch, bool pathDue) {
  // Under force the palette test below is skipped, so the whole branch takes the schema, and
  // clearing bForceColor lets ColourNode run for this node too.
  if (w.force) {
    node->bForceColor = false;
  } else {
    const RColorSchema& own = *node->colorSchema;
    // A level 0 schema with a different palette name marks the root of a palette of its own. An
    // empty name does not count, so such a node simply joins the walk.
    if (!own.paletteName.empty() && own.paletteName != w.schema.paletteName && own.level == 0) {
      if (!w.adopt) return false;
      node->colorSchema.Set(w.schema);
      // The adopting node's re-application would re-run this walk from its
      // root, inside it, once per adopting node (a chain of them nests as
      // deep as it is long); with the walk being the same, it goes on
      // here instead.
      if (!(w.rooted && pathDue && IsDue(node))) {
        // The schema set above carries the walk's level, so below level 0 this call climbs past
        // the node to the root that governs it. It handles the branch itself, which is why the
        // sub-nodes are not visited from here.
        RVevoMapColorSchemas::ApplyColorSchemaDeferred(node, w.adopt, themeBackground, false,
                                                       w.themeStyle);
        return false;
      }
      w.adoptedHere = true;
    }
  }
  // Has to come before ColourNode, which may use the canvas background as the node's fill.
  if (themeBackground) SetThemeBackground(w);
  node->colorSchema.Set(w.schema);
  // A node with a forced colour still takes the schema and its sub-nodes are still visited; with
  // type 1 they inherit the forced colour.
  if (!node->bForceColor) ColourNode(node, w, branch);
  // The request for new text colours holds for one application, whether or not this schema's type
  // made use of it.
  node->bDoTextInTheNextColorSchemaApplication = false;
  if (w.force) {
    node->bForceShape = false;
    if (RGUIVevoMapConnection* line = node->GetParentConnection()) line->bUserSet = false;
  }
  if (w.themeStyle) ApplyThemeLevelStyle(node, w.schema.level, false, true);
  // A leaf answers false as well: it has no lines to colour, so LeaveNode is not run for it.
  return !node->subNodes.empty();
}

// Colours the line from the node to its sub-node at index. A theme with line colours of its own
// decides alone, and then only under force. Otherwise con 1 follows the node and con 2 the
// sub-node, unless the user set the line's colour. A con 2 line whose sub-node is gone keeps its
// colour.
void ColourLine(RGUIVevoMapNode* node, const Walk& w, int index, RGUIVevoMapConnection* line) {
  const RColorSchema& own = *node->colorSchema;
  const ThemeLevelStyle& theme = w.theme;
  const bool themeLines = !theme.vecLineColor.empty();
  // Dark, filled themes need bright lines, unless the palette was chosen explicitly.
  const bool darkRule = theme.bDarkTheme && theme.bFilledNodes && !own.bPaletteChosen;
  if (w.force) line->bUserSet = false;
  const RGUIVevoMapNode* sub = node->GetSubNode(index);
  if (themeLines) {
    if (w.force) line->cColor = LevelEntry(theme.vecLineColor, own.level);
  } else if (!line->bUserSet) {
    if (darkRule) {
      if (own.con == 1) {
        const RColorRGBA& fill = node->cBackgroundColor;
        // Takes the first colour bright enough, starting at 256. A fill of (40, 60, 90) sums to
        // 190 and is passed over for a frame of (200, 120, 30), which sums to 350; if the frame
        // were dark too, the fill would be lightened.
        if (Brightness(fill) >= 256)
          line->cColor = fill;
        else if (Brightness(node->cFrameColor) >= 256)
          line->cColor = node->cFrameColor;
        else
          line->cColor = fill.Lighten(0.3f);
      } else if (own.con == 2 && sub) {
        const RColorRGBA& fill = sub->cBackgroundColor;
        line->cColor = Brightness(fill) >= 256 ? fill : fill.Lighten(0.4f);
      }
    } else if (own.con == 1) {
      line->cColor = node->cFrameColor;
    } else if (own.con == 2 && sub) {
      line->cColor = sub->cFrameColor;
    }
  }
  line->Invalidate();
}

void ColourLines(RGUIVevoMapNode* node, const Walk& w) {
  // With con 0 the lines keep their colours even under force; their user marks are then cleared by
  // EnterNode on the sub-nodes' side alone.
  if (node->colorSchema->con == 0) return;
  for (const auto& [index, line] : node->connections) {
    if (line) ColourLine(node, w, index, line);
  }
}

// Steps after the sub-nodes.
void LeaveNode(RGUIVevoMapNode* node, const Walk& w) {
  // Groups are looked up on the level 0 node (GetBranchColorIndex, ApplyColorSchemaDeferred), so a
  // parent below it can drop its copy once its sub-nodes are done.
  if (node->colorSchema->level != 0 && !node->colorSchema->groups.empty())
    node->colorSchema.Change([](RColorSchema& schema) { schema.groups.clear(); });
  // Must follow the sub-nodes: with con 2 a line takes its sub-node's colour, which is settled
  // only after that node was entered.
  ColourLines(node, w);
}

// Visits the node itself and then everything below it, parents before their sub-nodes. The stack
// is a vector, so a very deep map does not use up the call stack. The node must not be null.
template <typename Visit>
void ForBranch(RGUIVevoMapNode* node, Visit visit) {
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    visit(n);
    for (const auto& [index, sub] : n->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

// ---- Presets ----

void AddPreset(RXMLTag* list, const RColorRGBA& back, const RColorRGBA& frame,
               const RColorRGBA& text) {
  // A missing list is skipped, so callers can leave places of PresetLists empty.
  if (list) list->AddChild(MakeColorPresetXmlAll(back, frame, text));
}

// The colour goes in as the back colour. The other two have alpha 0, so the swatch's own alpha
// alone decides whether it counts as the user's.
void AddSwatch(RXMLTag* list, const RColorRGBA& colour) {
  AddPreset(list, colour, kNoColour, kNoColour);
}

void RemoveGeneratedPresets(RXMLTag* list) {
  if (!list) return;
  // Runs from the end, because deleting an entry moves the later ones down; an empty list ends the
  // loop at once.
  for (uint32_t i = list->GetChildCount(); i-- > 0;) {
    const RXMLTag* preset = list->GetChildAt(i);
    if (!preset || !RVevoMapColorSchemas::IsUserColorPreset(*preset)) list->DeleteChildAt(i);
  }
}

// The reader compares node colours in their opaque form: a colour that no
// node can carry (absent, transparent) must not enter the set as black.
void AddLoadColour(std::set<uint32_t>* colours, const RColorRGBA& c) {
  if (!colours || (c.a != kGenerated && c.a != 255)) return;
  // Packs the colour as 0xRRGGBB, so (230, 230, 255) becomes 0xE6E6FF. Alpha is dropped, and the
  // 254 and 255 forms of a colour share one entry.
  colours->insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
}

bool IsWhite(const RColorRGBA& c) { return c.r == 255 && c.g == 255 && c.b == 255; }

// Adds one node preset per level of the theme, skipping a level that looks like the one before.
// The longest of the three colour lists sets the number of levels and shorter ones repeat their
// last entry: two fills and four text colours give four levels, the last two with the second fill.
void AddLevelPresets(const ThemeLevelStyle& theme, const RVevoMapColorSchemas::PresetLists& lists) {
  const size_t n = std::max(
      {theme.vecFillColor.size(), theme.vecFrameColor.size(), theme.vecTextColor.size()});
  // Starts as a level with no fill, no frame and the title's text colour, so a first level that
  // shows nothing special adds no preset.
  RColorRGBA previous[3] = {kPresetNone, kPresetNone, theme.cTitleText};
  RColorRGBA previousFrame = kPresetNone;
  for (size_t i = 0; i < n; ++i) {
    const int level = static_cast<int>(i);
    RColorRGBA fill =
        theme.vecFillColor.empty() ? kPresetNone : LevelEntry(theme.vecFillColor, level);
    if (i < theme.vecShowFill.size() && !theme.vecShowFill[i]) fill = kPresetNone;
    RColorRGBA frame =
        theme.vecFrameColor.empty() ? previousFrame : LevelEntry(theme.vecFrameColor, level);
    // A level that hides its frame takes the fill as its frame colour; a theme without frame
    // colours hands that on to the next level through previousFrame.
    if (i < theme.vecShowFrame.size() && !theme.vecShowFrame[i]) frame = fill;
    const RColorRGBA text =
        theme.vecTextColor.empty() ? theme.cTitleText : LevelEntry(theme.vecTextColor, level);
    if (fill != previous[0] || frame != previous[1] || text != previous[2]) {
      AddPreset(lists.node, fill, frame, text);
      AddSwatch(lists.draw, fill);
      AddSwatch(lists.draw, frame);
      // A filled level is also offered with fill and frame exchanged. An absent fill is left out,
      // as it would become the frame.
      if (fill != frame && fill != kPresetNone) AddPreset(lists.node, frame, fill, text);
    }
    previous[0] = fill;
    previous[1] = frame;
    previous[2] = text;
    previousFrame = frame;
  }
  for (const RColorRGBA& c : theme.vecLineColor) AddSwatch(lists.line, c);
}

}  // namespace

// ---- Nodes ----

namespace {

// The walk over the node's branch with the schema at the node's level;
// branch: the node's branch group, or -1 to ask it. rooted: the schema is
// that of the root the walk belongs to.
void ApplyFrom(RGUIVevoMapNode* node, const RColorSchema& schema, int branch, bool rooted,
               bool force, bool adopt, bool themeBackground, bool themeStyle) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  const int rootLevel = schema.level;
  // The walk works on a copy, for it changes the level as it goes, and the schema passed in may
  // belong to a node whose schema EnterNode replaces.
  Walk w{schema, force, adopt, themeStyle, editor, ThemeIdOf(editor), ThemeOf(editor), rooted};
  if (!EnterNode(node, w, themeBackground, branch, true)) return;

  // Each frame: a node whose sub-nodes are being visited, the next one, the
  // schema level at the node and its branch group. The branch group passes
  // down the walk: asking each node's ancestors would cost the depth per
  // node.
  struct Frame {
    RGUIVevoMapNode* node;
    decltype(RGUIVevoMapNode::subNodes)::const_iterator next;
    int level;
    int branch;
    bool pathDue;  // the node and every node of the walk above it
  };
  const int rootBranch =
      rootLevel > 0 ? (branch >= 0 ? branch : RVevoMapColorSchemas::GetBranchColorIndex(node, node))
                    : 0;
  std::vector<Frame> stack{{node, node->subNodes.cbegin(), rootLevel, rootBranch, IsDue(node)}};
  while (!stack.empty()) {
    // Sub-nodes are entered on the way down and LeaveNode runs when a node has none left. The
    // frames hold iterators into subNodes, so nothing called during the walk may change a node's
    // sub-nodes.
    Frame& top = stack.back();
    if (top.next == top.node->subNodes.cend()) {
      w.schema.level = top.level;
      LeaveNode(top.node, w);
      stack.pop_back();
      continue;
    }
    const auto [index, sub] = *top.next++;
    if (!sub) continue;
    int subBranch = 0;
    // At the root each sub-node opens a branch with its own group: with six groups, index 0 gives
    // 1 and index 5 wraps to 0. Deeper nodes keep the branch they are in. The formula must match
    // GetBranchColorIndex, or full and partial walks would colour a branch differently.
    if (top.level > 0) {
      subBranch = top.branch;
    } else if (top.level == 0) {
      const size_t count = top.node->colorSchema->groups.size();
      subBranch = count ? static_cast<int>(static_cast<size_t>(index + 1) % count) : 0;
    }
    const int level = top.level + 1;
    const bool pathDue = top.pathDue;
    w.schema.level = level;
    // The push may move the frames: top is not used after it.
    if (EnterNode(sub, w, false, subBranch, pathDue))
      stack.push_back({sub, sub->subNodes.cbegin(), level, subBranch, pathDue && IsDue(sub)});
  }
  // Stands in for the refresh that each adopting node's own deferred application would have made.
  if (w.adoptedHere && editor && editor->outline && editor->outline->IsOpen())
    editor->outline->UpdateItemColors();
}

}  // namespace

void RVevoMapColorSchemas::ApplyColorSchema(RGUIVevoMapNode* node, const RColorSchema& schema,
                                            bool force, bool adopt, bool themeBackground,
                                            bool themeStyle) {
  // Empty groups are refused here because ColourNode takes its index modulo their count.
  if (!node || schema.groups.empty()) return;
  ApplyFrom(node, schema, -1, schema.level == 0 && !schema.paletteName.empty(), force, adopt,
            themeBackground, themeStyle);
}

void RVevoMapColorSchemas::ApplyColorSchemaDeferred(RGUIVevoMapNode* node, bool adopt,
                                                    bool themeBackground, bool force,
                                                    bool themeStyle) {
  // What lies outside the node's branch keeps its colours (they follow from
  // the levels, groups and colours above each node), so a plain
  // re-application walks that branch alone, with the level and branch group
  // the walk from the root would bring, and recolours the line into it.
  // The other kinds reach more than the branch and walk from the root.
  const bool branchOnly = !adopt && !themeBackground && !force && !themeStyle;
  // Steps climbed so far, which at the root is the node's true level, whatever level its stored
  // schema gives.
  int depth = 0;
  RGUIVevoMapNode* below = nullptr;  // the node under n on the way up
  for (RGUIVevoMapNode* n = node; n; below = n, n = n->GetParentNode(), ++depth) {
    RGUIVevoMapEditor* editor = n->GetEditor();
    // A node on the way up that fails one of these ends the call before any colour has changed;
    // nothing is queued for later.
    if (n->iBuiltShape == -2 || (editor && editor->IsLoading()) ||
        n->colorSchema->paletteName.empty() || n->colorSchema->level < 0)
      return;
    if (n->colorSchema->level > 0) continue;
    if (!branchOnly || n == node) {
      // Copied because the walk sets the schema of this same node.
      const RColorSchema copy(*n->colorSchema);
      ApplyColorSchema(n, copy, force, adopt, themeBackground, themeStyle);
    } else {
      // ApplyFrom is called directly here, past the check in ApplyColorSchema, and the count below
      // divides.
      if (n->colorSchema->groups.empty()) return;
      RColorSchema copy(*n->colorSchema);
      copy.level = depth;
      const size_t count = copy.groups.size();
      // The child of the root that the climb came through names the branch. With three groups,
      // index 4 gives (4 + 1) % 3 = 2, the same group a walk from the root would hand down.
      const int index = n->GetSubNodeIndex(below);
      const int branch = index < 0 ? 0 : static_cast<int>(static_cast<size_t>(index + 1) % count);
      ApplyFrom(node, copy, branch, !copy.paletteName.empty(), false, false, false, false);
      RGUIVevoMapNode* parent = node->GetParentNode();
      // The line into the node belongs to its parent, which this walk does not visit; with con 2
      // it would otherwise keep the node's former frame colour.
      if (parent && parent->colorSchema->con != 0) {
        const int at = parent->GetSubNodeIndex(node);
        const auto line = parent->connections.find(at);
        if (line != parent->connections.end() && line->second) {
          Walk w{copy,  false, false, false, editor, ThemeIdOf(editor), ThemeOf(editor),
                 false};
          ColourLine(parent, w, at, line->second);
        }
      }
    }
    if (editor && editor->outline && editor->outline->IsOpen())
      editor->outline->UpdateItemColors();
    return;
  }
}

// Lets the next application pass the parent's text colours on to the node. This takes effect with
// a type 1 schema; any application that enters the node clears the mark again.
void RVevoMapColorSchemas::MarkForSchemaUpdate(RGUIVevoMapNode* node, bool recursive) {
  if (!node) return;
  if (!recursive) {
    node->bDoTextInTheNextColorSchemaApplication = true;
    return;
  }
  ForBranch(node, [](RGUIVevoMapNode* n) { n->bDoTextInTheNextColorSchemaApplication = true; });
}

// Climbs to the level 0 node and empties the schema of the whole tree under it, not just of the
// given node's branch. Node colours stay as they are. If a node on the way up has no palette or a
// negative level, nothing is cleared.
void RVevoMapColorSchemas::ClearColorSchema(RGUIVevoMapNode* node) {
  RGUIVevoMapNode* root = node;
  while (root) {
    const RColorSchema& s = *root->colorSchema;
    if (s.paletteName.empty() || s.level < 0) return;
    if (s.level == 0) break;
    root = root->GetParentNode();
  }
  if (!root) return;
  const RColorSchema empty;
  ForBranch(root, [&empty](RGUIVevoMapNode* n) { n->colorSchema.Set(empty); });
}

// Climbs to the level 0 node, keeping in child the node it came from, and turns that child's index
// into a group. Callers may pass the same node twice, since the first step up sets child
// correctly. It costs one step per level, so ApplyFrom asks at most once and passes the answer
// down.
int RVevoMapColorSchemas::GetBranchColorIndex(const RGUIVevoMapNode* node,
                                              const RGUIVevoMapNode* child) {
  while (node) {
    const RColorSchema& s = *node->colorSchema;
    if (s.level < 0) return 0;
    if (s.level == 0) {
      const int index = node->GetSubNodeIndex(child);
      if (s.groups.empty() || index < 0) return 0;
      return static_cast<int>(static_cast<size_t>(index + 1) % s.groups.size());
    }
    child = node;
    node = node->GetParentNode();
  }
  return 0;
}

// Copies the node's colour fields into its shape sprites, so it has to be called after those
// fields change, as ColourNode and ColourFromGroup do.
void RVevoMapColorSchemas::SetFrameColor(RGUIVevoMapNode* node) {
  // Without sprites the node's colours stay in its fields, which drawing
  // reads; the base control's background would recolour the contents.
  if (RSpritePathAdvance* fill = node->frameSprites[kFillSprite].get()) {
    const RColorRGBA& c = node->cBackgroundColor;
    fill->cFillColor = c;
    fill->bFill = c != kNoColour;
    fill->SetAlpha(c.a);
    fill->SetVisible(c != kNoColour);
  }
  if (RSpritePathAdvance* frame = node->frameSprites[kFrameSprite].get()) {
    // A node without its frame shown draws the outline in its fill.
    frame->SetLineColor(node->bShowFrame ? node->cFrameColor : node->cBackgroundColor);
  }
  if (RSpritePathAdvance* shadow = node->frameSprites[kShadowSprite].get()) {
    if (const RGUIVevoMapEditor* editor = node->GetEditor())
      shadow->SetLineColor(editor->themeStyle.cShadow);
  } else if (node->GetEditor()) {
    // Sprites not made yet take the theme's shadow when they are.
    node->bShadowThemed = true;
  }
}

// ---- Editor ----

void RVevoMapColorSchemas::EnsureTopLevelColorSchemas(RGUIVevoMapEditor* editor) {
  // Gives top-level nodes that are not at level 0 the schema of the first usable root, or the
  // rainbow palette if there is none. Tops already at level 0 keep theirs, even with a different
  // palette. It sets schemas only; colouring takes a separate application.
  if (!editor) return;
  const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
  RColorSchema chosen;
  const auto root = std::find_if(tops.begin(), tops.end(), [](const RGUIVevoMapNode* top) {
    const RColorSchema& s = *top->colorSchema;
    return s.level == 0 && s.startsAtRoot && !s.groups.empty();
  });
  if (root != tops.end()) {
    chosen.Assign(*(*root)->colorSchema);
  } else {
    RColorPalette rainbow;
    FindColorPalette(rainbow, u"rainbow");
    chosen.startsAtRoot = true;
    chosen.level = 0;
    chosen.paletteName = rainbow.name;
    chosen.groups = rainbow.groups;
  }
  for (RGUIVevoMapNode* top : tops) {
    if (top->colorSchema->level != 0) top->colorSchema.Set(chosen);
  }
}

// The lists stay owned by the editor, and the pointers are borrowed. The places follow the order
// of colorPresets, so the two must change together.
RVevoMapColorSchemas::PresetLists RVevoMapColorSchemas::EditorPresetLists(
    RGUIVevoMapEditor* editor) {
  PresetLists lists;
  if (!editor) return lists;
  lists.node = editor->colorPresets[0].get();
  lists.draw = editor->colorPresets[1].get();
  lists.line = editor->colorPresets[2].get();
  lists.back = editor->colorPresets[3].get();
  lists.text = editor->colorPresets[4].get();
  lists.select = editor->colorPresets[5].get();
  return lists;
}

void RVevoMapColorSchemas::RefreshColorPresets(RGUIVevoMapEditor* editor) {
  if (editor) RebuildColorPresets(editor, EditorPresetLists(editor), nullptr);
}

// One colour with an alpha other than 0, 1 or 254 makes the preset the user's. A missing attribute
// reads as alpha 255 and so counts as the user's too, which keeps incomplete entries from being
// deleted.
bool RVevoMapColorSchemas::IsUserColorPreset(const RXMLTag& preset) {
  constexpr RColorRGBA kMissing{0, 0, 0, 255};
  for (const char16_t* key : {u"cPresetBackColor", u"cPresetFrameColor", u"cPresetTextColor"}) {
    const uint8_t alpha = preset.GetAttributeColor(key, kMissing).a;
    if (alpha != kGenerated && alpha > 1) return true;
  }
  return false;
}

void RVevoMapColorSchemas::RebuildColorPresets(RGUIVevoMapEditor* editor,
                                               const PresetLists& lists,
                                               std::set<uint32_t>* loadColours) {
  // Generated entries go first, so that repeated rebuilds do not pile them up.
  for (RXMLTag* list : {lists.node, lists.draw, lists.line, lists.back, lists.text, lists.select})
    RemoveGeneratedPresets(list);
  AddPreset(lists.text, kWhite, kPresetNone, kBlack);
  AddPreset(lists.text, kBlack, kPresetNone, kWhite);

  const ThemeLevelStyle& theme = ThemeOf(editor);
  std::vector<std::u16string> names;
  auto addName = [&names](const std::u16string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  };
  for (const std::u16string& name : theme.vecPaletteNames) addName(name);
  // A theme without fill and frame colours leaves the look to the nodes' palettes, so those of the
  // top-level nodes are offered as well.
  if (editor && theme.vecFillColor.empty() && theme.vecFrameColor.empty()) {
    for (const RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder())
      addName(top->colorSchema->paletteName);
  }
  // Added last and at most once; it also makes sure there is a first palette, on which the level
  // presets depend.
  addName(u"rainbow");

  // An empty vecShowFill passes all_of, so a filled theme without such a list counts as filled
  // everywhere.
  const bool filledEverywhere =
      theme.bFilledNodes &&
      std::all_of(theme.vecShowFill.begin(), theme.vecShowFill.end(), [](bool b) { return b; });
  const bool tinted = !IsWhite(theme.cFillTint) || !IsWhite(theme.cFrameTint);
  // Each palette goes through two passes, or three when tinted: frames alone or bare text, then
  // tinted fills and frames, then the full set. Presets that belong to the theme rather than to a
  // palette are added with k == 0 only, so they appear once.
  for (size_t k = 0; k < names.size(); ++k) {
    RColorPalette palette;
    FindColorPalette(palette, names[k]);
    if (!filledEverywhere && k == 0) {
      AddPreset(lists.node, kPresetNone, kBlack, theme.cTitleText);
      AddPreset(lists.node, kPresetNone, kWhite, theme.cTitleText);
    }
    PaletteSwitches outlines;
    outlines.showFrame = !filledEverywhere;
    outlines.levelPresets = k == 0;
    AddPaletteColorPresets(editor, lists, palette.groups, loadColours, outlines);
    // Multiplying by white changes nothing, so the pass is skipped when both tints are white.
    if (tinted) {
      PaletteSwitches tints;
      tints.showFrame = tints.showFill = tints.tint = true;
      AddPaletteColorPresets(editor, lists, palette.groups, loadColours, tints);
    }
    // Text and line presets are asked for in this pass alone, so that each palette adds them once.
    PaletteSwitches full;
    full.showFrame = full.showFill = full.textPresets = full.linePresets = true;
    AddPaletteColorPresets(editor, lists, palette.groups, loadColours, full);
  }

  static constexpr uint32_t kSelectColours[10] = {0xE6E6FF, 0x0000FF, 0xFFFF96, 0xFFFF00,
                                                  0x96FF96, 0x00FF00, 0xFF9696, 0xFF0000,
                                                  0x00FFFF, 0xFF00FF};
  for (const uint32_t rgb : kSelectColours) {
    // Takes the colour apart byte by byte: 0xFFFF96 becomes (255, 255, 150) with the generated
    // alpha.
    const RColorRGBA c(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                       static_cast<uint8_t>(rgb), kGenerated);
    AddPreset(lists.select, c, kPresetNone, kPresetNone);
    AddPreset(lists.back, c.Lighten(0.5f), kPresetNone, kPresetNone);
  }
}

void RVevoMapColorSchemas::AddPaletteColorPresets(const RGUIVevoMapEditor* editor,
                                                  const PresetLists& lists,
                                                  const std::vector<ColorGroup>& groups,
                                                  std::set<uint32_t>* loadColours,
                                                  const PaletteSwitches& sw) {
  const ThemeLevelStyle& theme = ThemeOf(editor);
  const int themeId = ThemeIdOf(editor);
  const bool dark = theme.bDarkTheme;
  if (sw.levelPresets) AddLevelPresets(theme, lists);

  const bool both = sw.showFill && sw.showFrame;
  for (const ColorGroup& group : groups) {
    // rf and rb stay the palette's raw colours, while k and b below are adapted to the theme; both
    // pairs are used for presets.
    const RColorRGBA& rf = group.cColorBackground;
    const RColorRGBA& rb = group.cColorFrame;
    if (sw.showFill || sw.showFrame) {
      RColorRGBA k = WithAlpha(rf, kGenerated);
      RColorRGBA b = WithAlpha(rb, kGenerated);
      if (themeId != 0) ThemeLevelStyle::GetLevelColors(themeId, theme, k, b, false, -1, false);
      if (!sw.showFill) k = kPresetNone;
      if (!sw.showFrame) b = kPresetNone;
      // On a fill the text goes by the theme's darkness; without one it has to stand out from the
      // theme's background, where a sum above 384 counts as bright.
      const RColorRGBA t = sw.showFill ? (dark ? kWhite : kBlack)
                                       : (Brightness(theme.cBackground) > 384 ? kBlack : kWhite);
      if (sw.tint) {
        k = MultiplyColors(k, theme.cFillTint);
        b = MultiplyColors(b, theme.cFrameTint);
      }
      if (both) {
        RColorRGBA back = k;
        RColorRGBA frame = b;
        // Exchanges fill and frame when text and fill are both bright or both dark but the frame
        // is not. White text (765) on (255, 255, 150), a sum of 660, with a frame of (200, 80, 0),
        // a sum of 280, ends up on the 280 colour instead.
        if ((Brightness(t) > 512 && Brightness(k) > 512 && Brightness(b) <= 512) ||
            (Brightness(t) < 256 && Brightness(k) < 256 && Brightness(b) >= 256))
          std::swap(back, frame);
        AddPreset(lists.node, back, frame, t);
        AddPreset(lists.node, kPresetNone, frame, t);
        // Picks a text colour for the preset without fill: the brighter one in a dark theme, the
        // darker one otherwise. With equal brightness both names refer to b.
        const RColorRGBA& darker = Brightness(k) < Brightness(b) ? k : b;
        const RColorRGBA& brighter = Brightness(k) > Brightness(b) ? k : b;
        AddPreset(lists.node, kPresetNone, darker, dark ? brighter : darker);
      } else {
        AddPreset(lists.node, k, b, t);
      }
      // Text for the preset with fill k and raw frame rb. It starts as b and becomes rf where that
      // contrasts more: in a light theme an rf of sum 120 beats a b of 360. If rf is the fill
      // itself, white (black in a dark theme) is used. The last branch covers k equal to b, where
      // the text would vanish into the fill.
      RColorRGBA t2 = b;
      if (dark ? Brightness(rf) > Brightness(b) : Brightness(rf) < Brightness(b)) {
        t2 = rf == k ? (dark ? kBlack : kWhite) : rf;
      } else if (both && k == b) {
        if (b == rf)
          t2 = rb;
        else if (k == rb)
          t2 = rf;
      }
      AddPreset(lists.node, k, rb, t2);
      if (both) {
        if (dark)
          AddPreset(lists.node, rf, rf, kBlack);
        else
          AddPreset(lists.node, rb, rb, kWhite);
      }
      AddSwatch(lists.draw, rf);
      AddSwatch(lists.draw, rb);
      // Both raw and adapted colours are collected, as a node may carry either; absent ones are
      // dropped by AddLoadColour.
      for (const RColorRGBA& c : {k, rf, b, rb}) AddLoadColour(loadColours, c);
    }
    if (sw.linePresets) {
      AddSwatch(lists.line, WithAlpha(rb, kGenerated));
      AddSwatch(lists.line, WithAlpha(rf, kGenerated));
    }
    if (sw.textPresets) {
      const RColorRGBA title = WithAlpha(group.cColorTitle, kGenerated);
      // Black and white titles are skipped, since RebuildColorPresets adds those two at the start
      // of the text list.
      if (title != kBlack && title != kWhite)
        AddPreset(lists.text, Brightness(title) > 576 ? kBlack : kWhite, kPresetNone, title);
      // The frame colour also serves as a text colour, pushed away from its background: above 576
      // it is lightened on black, otherwise darkened on white.
      const bool light = Brightness(rb) > 576;
      AddPreset(lists.text, light ? kBlack : kWhite, kPresetNone,
                light ? rb.Lighten(0.3f) : rb.Darken(0.3f));
    }
  }
}

// ---- Table ----

void RVevoMapColorSchemas::Install(RVevoMapEditorUi::Table& t) {
  // The plain form: it neither forces nor adopts, so hand-set colours and branches with a palette
  // of their own are kept.
  t.applyColorSchema = [](RGUIVevoMapNode* node, const RColorSchema& schema) {
    ApplyColorSchema(node, schema, false, false, false, false);
  };
  t.applyColorSchemaWithFlags = &ApplyColorSchema;
  t.markForSchemaUpdate = &MarkForSchemaUpdate;
  t.applyColorSchemaDeferred = &ApplyColorSchemaDeferred;
  t.setFrameColor = &SetFrameColor;
  t.resetColorSchemaToDefault = &EnsureTopLevelColorSchemas;
  t.applyColorSchemaWithPresets = [](RGUIVevoMapEditor* editor,
                                     std::set<uint32_t>& automaticColours) {
    // The same rebuild as RefreshColorPresets, which in addition reports the generated node
    // colours to the caller through the set.
    RebuildColorPresets(editor, EditorPresetLists(editor), &automaticColours);
  };
}
