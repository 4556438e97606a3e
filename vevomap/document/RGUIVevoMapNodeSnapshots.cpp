// Style snapshots of nodes and lines: in-memory RXMLTag trees that undo
// steps, the style slide-ins and theme changes put back later. A snapshot
// of a branch is written and read with an explicit stack, so a chain of any
// depth costs no recursion.
#include <utility>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RTextLayoutBase.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeFontState.h"
#include "vevomap/document/RVevoMapNodeStyleState.h"

namespace {

const std::u16string kNodeTag = u"RGUIVevoMapNode";
const std::u16string kConnectionTag = u"RGUIVevoMapConnection";
const std::u16string kApplyRoot = u"bWhenRestoringApplyRootToSubnodes";
// A line text's format beside the line style (the font panel's records).
const std::u16string kLabelFormatTag = u"LabelFormat";
// Child names a branch writes once a node: held here, so that no node
// builds and drops a name of its own from a literal.
const std::u16string kColorSchemaTag = u"colorSchema";
const std::u16string kTitleTextTag = u"TitleText";
const std::u16string kBodiesTag = u"Bodies";
const std::u16string kBodyTextTag = u"BodyText";
const std::u16string kCheckBoxesTag = u"CheckBoxes";
const std::u16string kCheckTextTag = u"CheckText";
const std::u16string kRadioButtonsTag = u"RadioButtons";
const std::u16string kRadioTextTag = u"RadioText";
const std::u16string kHyperLinksTag = u"HyperLinks";
const std::u16string kHyperTextTag = u"HyperText";
const std::u16string kSubNodesTag = u"SubNodes";
const std::u16string kTextFormatTag = u"RSpriteTextFormat";

constexpr RColorRGBA kOpaqueBlack{0, 0, 0, 255};
constexpr int kEditTextType = 42;
constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;

// Where a node's sub-node snapshots stand in its tag: the tag holding them
// and the position of the first.
struct SubNodeTags {
  const RXMLTag* container = nullptr;
  uint32_t start = 0;
};

// Writes the node's snapshot and, with sub-nodes, one snapshot per sub-node
// in index order into the container that fill (node, tag, apply root,
// sub-node count) returns; only the top tag carries the apply-root flag.
// A kind puts at most `leading` tags of its own into the node's tag, before
// the sub-nodes' unless fill gives another container: the node's child list
// is sized once.
template <typename Fill>
RXMLTag* StoreBranch(RGUIVevoMapNode* node, bool withSubNodes, bool applyRoot, uint32_t leading,
                     bool subsInNodeTag, Fill fill) {
  if (!node) return nullptr;
  auto* top = new RXMLTag(kNodeTag);
  std::vector<std::pair<RGUIVevoMapNode*, RXMLTag*>> stack{{node, top}};
  while (!stack.empty()) {
    auto [current, tag] = stack.back();
    stack.pop_back();
    const auto subs = withSubNodes ? static_cast<uint32_t>(current->subNodes.size()) : 0u;
    if (const uint32_t own = leading + (subsInNodeTag ? subs : 0); own > 0)
      tag->ReserveChildren(own);
    RXMLTag* container = fill(current, tag, tag == top && applyRoot, subs);
    if (!withSubNodes || !container) continue;
    for (const auto& [index, sub] : current->subNodes) {
      RXMLTag* child = container->AddNewChild(kNodeTag);
      if (sub) stack.emplace_back(sub, child);
    }
  }
  return top;
}

// Reads a snapshot onto the node and its branch. With the apply-root rule
// (the argument when true, otherwise the tag's flag) the whole branch takes
// the one tag; otherwise sub-node k takes the tag at start + k, and a
// sub-node without one is left alone. Without the rule the pairing is the
// plain one. read (node, tag) sets the node's values and tells where its
// sub-node tags stand. Tags of another name change nothing.
template <typename Read>
void RestoreBranch(RGUIVevoMapNode* node, const RXMLTag* tag, bool applyRoot, bool applyRootRule,
                   Read read) {
  if (!node || !tag) return;
  struct Step {
    RGUIVevoMapNode* node;
    const RXMLTag* tag;
    bool applyRoot;
  };
  std::vector<Step> stack{{node, tag, applyRoot}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    if (step.tag->GetName() != kNodeTag) continue;
    const SubNodeTags subTags = read(step.node, step.tag);
    // The rule passes on down the branch, so every level below the top
    // takes the top's values whichever of the two forms asked for it.
    const bool sameTag =
        applyRootRule && (step.applyRoot || step.tag->GetAttributeBool(kApplyRoot, false));
    if (!sameTag && !subTags.container) continue;
    uint32_t k = 0;
    for (const auto& [index, sub] : step.node->subNodes) {
      const RXMLTag* child =
          sameTag ? step.tag : subTags.container->GetChildAt(subTags.start + k++);
      if (!child) break;
      if (sub) stack.push_back({sub, child, sameTag});
    }
  }
}

RGUIVevoMapConnection* ParentLine(const RGUIVevoMapNode* node) {
  const RGUIVevoMapNode* parent = node->GetParentNode();
  if (!parent) return nullptr;
  const auto index = parent->subNodeIndexes.find(const_cast<RGUIVevoMapNode*>(node));
  if (index == parent->subNodeIndexes.end()) return nullptr;
  const auto line = parent->connections.find(index->second);
  return line == parent->connections.end() ? nullptr : line->second;
}

// A line's style as a branch snapshot keeps it: only the values that differ
// from the reader's defaults, which the reader gives the others. A branch
// writes one line per node, and most of a line's values are the defaults.
RXMLTag* LineStyleTag(const RGUIVevoMapConnection& line) {
  auto* tag = new RXMLTag(kConnectionTag);
  const bool visible = !line.bConnectionVisible;
  const bool userSet = !line.bUserSet;
  const bool colour = line.cColor != kOpaqueBlack;
  const bool width = line.fLineWidth != 0.0f;
  tag->ReserveAttributes(visible + userSet + colour + (line.eLayoutType != 0) +
                         (line.eShapeOrigin != 0) + (line.eShapeTarget != 0) +
                         (line.epChild != 0) + (line.epParent != 0) + width +
                         (line.style != 0) + (line.type != 0));
  // In name order.
  if (visible) tag->SetAttributeBool(u"bConnectionVisible", false);
  if (userSet) tag->SetAttributeBool(u"bUserSet", false);
  if (colour) tag->SetAttributeColor(u"cColor", line.cColor);
  if (line.eLayoutType != 0) tag->SetAttributeInt(u"eLayoutType", line.eLayoutType);
  if (line.eShapeOrigin != 0) tag->SetAttributeInt(u"eShapeOrigin", line.eShapeOrigin);
  if (line.eShapeTarget != 0) tag->SetAttributeInt(u"eShapeTarget", line.eShapeTarget);
  if (line.epChild != 0) tag->SetAttributeInt(u"epChild", line.epChild);
  if (line.epParent != 0) tag->SetAttributeInt(u"epParent", line.epParent);
  if (width) tag->SetAttributeFloat(u"fLineWidth", line.fLineWidth);
  if (line.style != 0) tag->SetAttributeInt(u"style", line.style);
  if (line.type != 0) tag->SetAttributeInt(u"type", line.type);
  return tag;
}

// The line from the parent always gets a tag when there is a parent, so
// that the sub-node tags after it stay where the readers look for them.
void AddParentLineTag(RGUIVevoMapNode* node, RXMLTag* tag) {
  if (!node->GetParentNode()) return;
  RGUIVevoMapConnection* line = ParentLine(node);
  tag->AddChild(line ? LineStyleTag(*line) : new RXMLTag(kConnectionTag));
}

// A node tag in the line's place (a branch restored from its top's tag
// whose top had no parent) is no line style: it would reset the line.
void RestoreParentLine(RGUIVevoMapNode* node, const RXMLTag* tag) {
  if (!tag || tag->GetName() != kConnectionTag) return;
  if (RGUIVevoMapConnection* line = ParentLine(node)) line->RestoreStyleSnapshot(tag);
}

// A group frame whose colours the user did not choose follows the node.
void FollowGroupColors(RGUIVevoMapNode* node) {
  if (!node->HasGroupFrame() || node->bOverrideGroupColor) return;
  node->cGroupFrame = node->cFrameColor;
  node->cGroupFill = node->cBackgroundColor.Lighten(0.5f);
}

RGUIPanel* LiveCanvas(const RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) return nullptr;
  return editor->GetCanvas();
}

RGUIControl* TitleText(const RGUIVevoMapNode* node) {
  RGUIControl* title = node->GetNodeTitleControl();
  return title && title->ctControlType == kEditTextType ? title : nullptr;
}

// ---- Colour ----

constexpr uint64_t kTextColourChange = 0x100;
constexpr int kSpreadSheetType = 92;

// The node's content controls in child order that pass the test.
template <typename Test>
std::vector<RGUIControl*> ContentOf(const RGUIVevoMapNode* node, Test test) {
  std::vector<RGUIControl*> found;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const RGUIControl* child = node->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    RGUIControl* content = child->GetChild(0);
    if (content && test(content)) found.push_back(content);
  }
  return found;
}

// The texts a schema application colours besides the title: every other
// content but a table, in child order.
std::vector<RGUIControl*> BodyTextTargets(const RGUIVevoMapNode* node, const RGUIControl* title) {
  return ContentOf(node, [title](const RGUIControl* c) {
    return c != title && c->ctControlType != kSpreadSheetType;
  });
}

char16_t HexDigit(unsigned v) { return static_cast<char16_t>(v < 10 ? u'0' + v : u'A' + v - 10); }

// "RRGGBBAA", then "!" when the user chose the colour.
void AppendTextColour(std::u16string& out, const RGUIControl* text) {
  const RColorRGBA c = text->GetTextColor();
  for (const uint8_t v : {c.r, c.g, c.b, c.a}) {
    out += HexDigit(v >> 4);
    out += HexDigit(v & 15u);
  }
  if (text->GetUserChanges() & kTextColourChange) out += u'!';
}

int HexValue(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  return -1;
}

// Sets a text's colour and its user mark as stored; an entry that does not
// read as eight hex digits changes nothing.
void RestoreTextColour(RGUIControl* text, std::u16string_view entry) {
  if (entry.size() < 8) return;
  uint8_t v[4];
  for (int i = 0; i < 4; ++i) {
    const int hi = HexValue(entry[static_cast<size_t>(2 * i)]);
    const int lo = HexValue(entry[static_cast<size_t>(2 * i + 1)]);
    if (hi < 0 || lo < 0) return;
    v[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  const RColorRGBA colour{v[0], v[1], v[2], v[3]};
  const bool userSet = entry.size() > 8 && entry[8] == u'!';
  const uint64_t changes = text->GetUserChanges();
  const uint64_t wanted = userSet ? (changes | kTextColourChange) : (changes & ~kTextColourChange);
  if (wanted != changes) text->SetUserChanges(wanted);
  // Only a changed colour costs a new layout of the text.
  if (text->GetTextColor() != colour) {
    text->SetTextColor(colour);
    text->Invalidate();
  }
}

// The node's text colour entries, empty where it has no such text.
void TextColours(const RGUIVevoMapNode* node, std::u16string& title, std::u16string& bodies) {
  const RGUIControl* titleText = TitleText(node);
  if (titleText) AppendTextColour(title, titleText);
  for (const RGUIControl* text : BodyTextTargets(node, titleText)) {
    if (!bodies.empty()) bodies += u';';
    AppendTextColour(bodies, text);
  }
}

void ReadTextColours(RGUIVevoMapNode* node, const RXMLTag* tag) {
  RGUIControl* title = TitleText(node);
  if (const std::u16string* entry = tag->GetAttribute(u"sTitleTextColor"); entry && title)
    RestoreTextColour(title, *entry);
  const std::u16string* bodies = tag->GetAttribute(u"sBodyTextColors");
  if (!bodies) return;
  const std::u16string_view list(*bodies);
  size_t from = 0;
  for (RGUIControl* text : BodyTextTargets(node, title)) {
    if (from >= list.size()) break;
    size_t end = list.find(u';', from);
    if (end == std::u16string_view::npos) end = list.size();
    RestoreTextColour(text, list.substr(from, end - from));
    from = end + 1;
  }
}

RXMLTag* FillColor(RGUIVevoMapNode* node, RXMLTag* tag, bool applyRoot, bool withTextColours) {
  RGUIPanel* canvas = node->GetParentNode() ? nullptr : LiveCanvas(node);
  std::u16string title;
  std::u16string bodies;
  if (withTextColours) TextColours(node, title, bodies);
  // Set in name order into a block of their number: a branch writes one
  // tag per node, so no regrowth and no sort.
  tag->ReserveAttributes(2 + node->bForceColor + applyRoot + (canvas != nullptr) +
                         !title.empty() + !bodies.empty());
  // The reader restores the mark; a schema applied with force clears it.
  if (node->bForceColor) tag->SetAttributeBool(u"bForceColor", true);
  if (applyRoot) tag->SetAttributeBool(kApplyRoot, true);
  tag->SetAttributeColor(u"cBackgroundColor", node->cBackgroundColor);
  tag->SetAttributeColor(u"cFrameColor", node->cFrameColor);
  if (canvas) tag->SetAttributeColor(u"cPanelBackgroundColor", canvas->GetBackgroundColor());
  if (!bodies.empty()) tag->SetAttribute(u"sBodyTextColors", std::move(bodies));
  if (!title.empty()) tag->SetAttribute(u"sTitleTextColor", std::move(title));
  node->colorSchema->SaveXml(tag->AddNewChild(kColorSchemaTag));
  AddParentLineTag(node, tag);
  return tag;
}

SubNodeTags ReadColor(RGUIVevoMapNode* node, const RXMLTag* tag) {
  node->SetBackgroundColor(tag->GetAttributeColor(u"cBackgroundColor", kOpaqueBlack));
  node->cFrameColor = tag->GetAttributeColor(u"cFrameColor", kOpaqueBlack);
  node->SetFrameColor();
  node->bForceColor = tag->GetAttributeBool(u"bForceColor", false);
  FollowGroupColors(node);
  if (!node->GetParentNode() && tag->HasAttribute(u"cPanelBackgroundColor")) {
    if (RGUIPanel* canvas = LiveCanvas(node))
      canvas->SetBackgroundColor(
          tag->GetAttributeColor(u"cPanelBackgroundColor", RColorRGBA(255, 255, 255, 254)));
  }
  ReadTextColours(node, tag);
  node->Invalidate();
  SubNodeTags subTags{tag, 0};
  if (tag->GetChildCount() > 0) {
    const RXMLTag* schema = tag->GetChildAt(0);
    node->colorSchema.Change([schema](RColorSchema& s) { s.LoadXml(schema); });
    subTags.start = 1;
  }
  if (node->GetParentNode() && tag->GetChildCount() > 1) {
    RestoreParentLine(node, tag->GetChildAt(1));
    subTags.start = 2;
  }
  return subTags;
}

// ---- Layout ----

RXMLTag* FillLayout(RGUIVevoMapNode* node, RXMLTag* tag, bool applyRoot, uint32_t /*subs*/) {
  // In name order into a block of their number (so for every writer here).
  tag->ReserveAttributes(8 + applyRoot);
  tag->SetAttributeBool(u"bForceShape", node->bForceShape);
  tag->SetAttributeBool(u"bLayoutSchemaRoot", node->bLayoutSchemaRoot);
  if (applyRoot) tag->SetAttributeBool(kApplyRoot, true);
  tag->SetAttributeInt(u"eSubNodeLayout", node->eSubNodeLayout);
  tag->SetAttributeInt(u"eSubNodeLayoutDirection", node->eSubNodeLayoutDirection);
  tag->SetAttributeFloat(u"fFrameThickness", node->fFrameThickness);
  tag->SetAttributeFloat(u"fSubNodeLayoutSpacing", node->fSubNodeLayoutSpacing);
  tag->SetAttributeFloat(u"x", node->GetTargetX());
  tag->SetAttributeFloat(u"y", node->GetTargetY());
  AddParentLineTag(node, tag);
  return tag;
}

SubNodeTags ReadLayout(RGUIVevoMapNode* node, const RXMLTag* tag) {
  node->eSubNodeLayout = tag->GetAttributeInt(u"eSubNodeLayout", 0);
  node->eSubNodeLayoutDirection = tag->GetAttributeInt(u"eSubNodeLayoutDirection", 0);
  node->fSubNodeLayoutSpacing = tag->GetAttributeFloat(u"fSubNodeLayoutSpacing", 50.0f);
  node->bLayoutSchemaRoot = tag->GetAttributeBool(u"bLayoutSchemaRoot", false);
  node->AnimateToPosition(tag->GetAttributeFloat(u"x", 0.0f), tag->GetAttributeFloat(u"y", 0.0f));
  node->fFrameThickness = tag->GetAttributeFloat(u"fFrameThickness", 2.0f);
  node->bForceShape = tag->GetAttributeBool(u"bForceShape", false);
  node->Invalidate();
  node->InvalidateMeasure();
  SubNodeTags subTags{tag, 0};
  if (node->GetParentNode() && tag->GetChildCount() > 0) {
    RestoreParentLine(node, tag->GetChildAt(0));
    subTags.start = 1;
  }
  return subTags;
}

// ---- Spacing ----

RXMLTag* FillSpacing(RGUIVevoMapNode* node, RXMLTag* tag, bool /*applyRoot*/, uint32_t /*subs*/) {
  tag->SetAttributeFloat(u"fSubNodeLayoutSpacing", node->fSubNodeLayoutSpacing);
  return tag;
}

SubNodeTags ReadSpacing(RGUIVevoMapNode* node, const RXMLTag* tag) {
  node->fSubNodeLayoutSpacing = tag->GetAttributeFloat(u"fSubNodeLayoutSpacing", 0.0f);
  node->Invalidate();
  node->InvalidateMeasure();
  return {tag, 0};
}

// ---- Frame ----

RXMLTag* FillFrame(RGUIVevoMapNode* node, RXMLTag* tag, bool applyRoot, uint32_t /*subs*/) {
  tag->ReserveAttributes(6 + applyRoot);
  tag->SetAttributeBool(u"bForceColor", node->bForceColor);
  tag->SetAttributeBool(u"bShowFrame", node->bShowFrame);
  tag->SetAttributeBool(u"bShowShadow", node->bShowShadow);
  if (applyRoot) tag->SetAttributeBool(kApplyRoot, true);
  tag->SetAttributeColor(u"cBackgroundColor", node->cBackgroundColor);
  tag->SetAttributeColor(u"cFrameColor", node->cFrameColor);
  const RGUIControl* title = TitleText(node);
  tag->SetAttributeColor(u"cTitleColor", title ? title->GetTextColor() : kOpaqueBlack);
  return tag;
}

SubNodeTags ReadFrame(RGUIVevoMapNode* node, const RXMLTag* tag) {
  // The sprites first: a rebuilt frame takes the colours set after it.
  node->BuildFrameSprites(node->nsNodeShape, node->fNodeShapeAspectRatio,
                          tag->GetAttributeBool(u"bShowShadow", false),
                          tag->GetAttributeBool(u"bShowFrame", false), false, false,
                          node->bForceShape);
  node->SetBackgroundColor(tag->GetAttributeColor(u"cBackgroundColor", kOpaqueBlack));
  node->cFrameColor = tag->GetAttributeColor(u"cFrameColor", kOpaqueBlack);
  node->SetFrameColor();
  if (RGUIControl* title = TitleText(node))
    title->SetTextColor(tag->GetAttributeColor(u"cTitleColor", kOpaqueBlack));
  node->bForceColor = tag->GetAttributeBool(u"bForceColor", false);
  // The same lightening as the colour snapshot's: a factor of 50 would
  // turn every group fill white.
  FollowGroupColors(node);
  node->Invalidate();
  return {tag, 0};
}

// ---- Shape ----

RXMLTag* FillShape(RGUIVevoMapNode* node, RXMLTag* tag, bool applyRoot, uint32_t /*subs*/) {
  tag->ReserveAttributes(5 + applyRoot);
  tag->SetAttributeBool(u"bForceShape", node->bForceShape);
  tag->SetAttributeBool(u"bShowFrame", node->bShowFrame);
  tag->SetAttributeBool(u"bShowShadow", node->bShowShadow);
  if (applyRoot) tag->SetAttributeBool(kApplyRoot, true);
  tag->SetAttributeFloat(u"fNodeShapeAspectRatio", node->fNodeShapeAspectRatio);
  tag->SetAttributeInt(u"nsNodeShape", node->nsNodeShape);
  return tag;
}

SubNodeTags ReadShape(RGUIVevoMapNode* node, const RXMLTag* tag) {
  const bool forceShape = tag->GetAttributeBool(u"bForceShape", false);
  node->BuildFrameSprites(tag->GetAttributeInt(u"nsNodeShape", 0),
                          tag->GetAttributeFloat(u"fNodeShapeAspectRatio", 0.0f),
                          tag->GetAttributeBool(u"bShowShadow", false),
                          tag->GetAttributeBool(u"bShowFrame", false), false, false, forceShape);
  node->bForceShape = forceShape;
  node->Invalidate();
  return {tag, 0};
}

// ---- Font ----

// The flags a font snapshot is written with; one set for the whole branch.
struct FontParts {
  bool titles = false;
  bool bodies = false;
  bool subNodes = false;
  bool checkBoxes = false;
  bool radioButtons = false;
  bool hyperLinks = false;
};

bool IsBodyText(const RGUIControl* content) {
  if (!content || content->ctControlType != kEditTextType) return false;
  const int kind = content->GetSignificance();
  return kind == 3 || kind == 0;
}

std::vector<RGUIControl*> ContentOfType(const RGUIVevoMapNode* node, int type) {
  return ContentOf(node, [type](const RGUIControl* c) { return c->ctControlType == type; });
}

void AddFormatTag(RXMLTag* parent, const std::u16string& name, const RGUIControl* text) {
  RXMLTag* tag = parent->AddNewChild(name);
  if (!text) return;
  tag->ReserveChildren(1);
  // Read in place where the control has a layout: a branch's snapshot
  // would otherwise copy every text's whole format once more.
  if (const RTextLayoutBase* layout = text->GetTextLayout())
    tag->AddChild(layout->format.SaveXml());
  else
    tag->AddChild(text->GetTextFormat().SaveXml());
}

// An empty list is left out: the reader finds nothing to restore either
// way, and a branch of plain titles would write four empty tags a node.
void AddStyleTags(RXMLTag* parent, const std::u16string& listName, const std::u16string& name,
                  const std::vector<RGUIControl*>& controls) {
  if (controls.empty()) return;
  RXMLTag* list = parent->AddNewChild(listName);
  list->ReserveChildren(static_cast<uint32_t>(controls.size()));
  for (const RGUIControl* control : controls) {
    RXMLTag* tag = list->AddNewChild(name);
    tag->ReserveAttributes(7);
    tag->SetAttributeBool(u"bBold", control->GetBold());
    tag->SetAttributeBool(u"bItalic", control->GetItalic());
    tag->SetAttributeBool(u"bStrikedOut", control->GetStrikeOut());
    tag->SetAttributeBool(u"bUnderlined", control->GetUnderline());
    tag->SetAttributeColor(u"cColor", control->GetTextColor());
    tag->SetAttributeFloat(u"fHeight", control->GetTextHeight());
    const char16_t* font = control->GetFontName();
    tag->SetAttribute(u"sFont", font ? std::u16string(font) : std::u16string());
  }
}

RXMLTag* FillFont(const FontParts& parts, RGUIVevoMapNode* node, RXMLTag* tag, uint32_t subs) {
  // Room for the two attributes the font panel's records add.
  tag->ReserveAttributes(8);
  tag->SetAttributeBool(u"bGenerateBodies", parts.bodies);
  tag->SetAttributeBool(u"bGenerateCheckBoxes", parts.checkBoxes);
  tag->SetAttributeBool(u"bGenerateHyperLinks", parts.hyperLinks);
  tag->SetAttributeBool(u"bGenerateRadioButtons", parts.radioButtons);
  tag->SetAttributeBool(u"bGenerateSubNodes", parts.subNodes);
  tag->SetAttributeBool(u"bGenerateTitles", parts.titles);
  if (parts.titles) AddFormatTag(tag, kTitleTextTag, TitleText(node));
  if (parts.bodies) {
    const std::vector<RGUIControl*> texts = ContentOf(node, IsBodyText);
    if (!texts.empty()) {
      RXMLTag* bodies = tag->AddNewChild(kBodiesTag);
      bodies->ReserveChildren(static_cast<uint32_t>(texts.size()));
      for (const RGUIControl* body : texts) AddFormatTag(bodies, kBodyTextTag, body);
    }
  }
  if (parts.checkBoxes)
    AddStyleTags(tag, kCheckBoxesTag, kCheckTextTag, ContentOfType(node, kCheckBoxType));
  if (parts.radioButtons)
    AddStyleTags(tag, kRadioButtonsTag, kRadioTextTag, ContentOfType(node, kRadioButtonType));
  if (parts.hyperLinks)
    AddStyleTags(tag, kHyperLinksTag, kHyperTextTag, ContentOfType(node, RGUIHyperLink::kType));
  if (!parts.subNodes) return nullptr;
  RXMLTag* subNodes = tag->AddNewChild(kSubNodesTag);
  if (subs > 0) subNodes->ReserveChildren(subs);
  return subNodes;
}

// The whole text's style from the tag's attributes, then (a text box) the
// format runs of its "RSpriteTextFormat" child on top.
void ApplyTextTag(RGUIControl* control, const RXMLTag* tag, const RColorRGBA& defaultColor) {
  const RXMLTag* saved = tag->FindChild(kTextFormatTag);
  if (control->ctControlType == kEditTextType && saved && !tag->HasAttribute(u"fHeight")) {
    // A text box's whole format as stored: the whole-text setters below
    // would add runs of their defaults that the text never had.
    auto* text = static_cast<RGUIEditTextMultiline*>(control);
    RSpriteTextFormat format;
    format.LoadXml(saved);
    text->SetTextFormat(format);
    control->Invalidate();
    control->Update();
    return;
  }
  control->SetBold(tag->GetAttributeBool(u"bBold", false));
  control->SetItalic(tag->GetAttributeBool(u"bItalic", false));
  control->SetUnderline(tag->GetAttributeBool(u"bUnderlined", false));
  control->SetStrikeOut(tag->GetAttributeBool(u"bStrikedOut", false));
  control->SetTextColor(tag->GetAttributeColor(u"cColor", defaultColor));
  control->SetTextHeight(tag->GetAttributeFloat(u"fHeight", 20.0f));
  const std::u16string* font = tag->GetAttribute(u"sFont");
  control->SetFont(font ? font->c_str() : u"LiberationSans");
  if (control->ctControlType == kEditTextType) {
    if (const RXMLTag* runs = tag->FindChild(kTextFormatTag)) {
      auto* text = static_cast<RGUIEditTextMultiline*>(control);
      RSpriteTextFormat format = text->GetTextFormat();
      format.LoadXml(runs);
      text->SetTextFormat(format);
    }
    control->Invalidate();
    control->Update();
  }
}

// The n-th child named `name` of the first `listName` child to the n-th
// control.
void ApplyTextList(const RXMLTag* tag, const std::u16string& listName, const std::u16string& name,
                   const std::vector<RGUIControl*>& controls, const RColorRGBA& defaultColor) {
  const RXMLTag* list = tag->FindChild(listName);
  if (!list) return;
  for (size_t n = 0; n < controls.size(); ++n) {
    const RXMLTag* child = list->FindChild(name, static_cast<uint32_t>(n + 1));
    if (!child) break;
    ApplyTextTag(controls[n], child, defaultColor);
  }
}

SubNodeTags ReadFont(RGUIVevoMapNode* node, const RXMLTag* tag) {
  RColorRGBA titleColor{0, 0, 0, 254};
  RColorRGBA bodyColor{0, 0, 0, 254};
  if (RGUIVevoMapEditor* editor = node->GetEditor();
      editor && IsControlAlive(editor, RGUIVevoMapEditor::kType)) {
    titleColor = editor->themeStyle.cTitleText;
    bodyColor = editor->themeStyle.cBodyText;
  }
  if (tag->GetAttributeBool(u"bGenerateTitles", false)) {
    RGUIControl* title = TitleText(node);
    const RXMLTag* titleTag = tag->FindChild(kTitleTextTag);
    if (title && titleTag) ApplyTextTag(title, titleTag, titleColor);
  }
  if (tag->GetAttributeBool(u"bGenerateBodies", false))
    ApplyTextList(tag, kBodiesTag, kBodyTextTag, ContentOf(node, IsBodyText), bodyColor);
  if (tag->GetAttributeBool(u"bGenerateCheckBoxes", false))
    ApplyTextList(tag, kCheckBoxesTag, kCheckTextTag, ContentOfType(node, kCheckBoxType),
                  bodyColor);
  if (tag->GetAttributeBool(u"bGenerateRadioButtons", false))
    ApplyTextList(tag, kRadioButtonsTag, kRadioTextTag, ContentOfType(node, kRadioButtonType),
                  bodyColor);
  if (tag->GetAttributeBool(u"bGenerateHyperLinks", false))
    ApplyTextList(tag, kHyperLinksTag, kHyperTextTag, ContentOfType(node, RGUIHyperLink::kType),
                  bodyColor);
  // The node's own content only: a sub-node the snapshot covers is read
  // (and laid out) in its turn, one it does not cover kept its fonts.
  node->LayoutContent(false, false);
  if (!tag->GetAttributeBool(u"bGenerateSubNodes", false)) return {};
  return {tag->FindChild(kSubNodesTag), 0};
}

// ---- Font, laid out later ----

// A bool map of one "off" run reads as one without runs: the stored form
// leaves such a run out, so a format read back from it holds none.
bool SameBoolRuns(const RRunMap<bool>& a, const RRunMap<bool>& b) {
  const auto allOff = [](const RRunMap<bool>& m) {
    return m.empty() || (m.size() == 1 && !m.begin()->second);
  };
  return a == b || (allOff(a) && allOff(b));
}

// Whether two formats draw the same text alike.
bool SameRuns(const RSpriteTextFormat& a, const RSpriteTextFormat& b) {
  return SameBoolRuns(a.mpBold, b.mpBold) && SameBoolRuns(a.mpItalic, b.mpItalic) &&
         SameBoolRuns(a.mpUnderline, b.mpUnderline) &&
         SameBoolRuns(a.mpStrikeOut, b.mpStrikeOut) && a.mpTextHeight == b.mpTextHeight &&
         a.mpTextColor == b.mpTextColor && a.mpSelectionColor == b.mpSelectionColor &&
         a.mpTextFont == b.mpTextFont && a.mpHyperlink == b.mpHyperlink &&
         a.mpParagraph == b.mpParagraph;
}

// A text box's stored format, set only where it reads differently from the
// box's own; the box lays itself out when it is next updated. The user's
// marks come back either way. True when the text's look changed.
bool SetStoredFormat(RGUIControl* control, const RSpriteTextFormat& format) {
  auto* text = static_cast<RGUIEditTextMultiline*>(control);
  const RTextLayoutBase* layout = text->GetTextLayout();
  if (layout && SameRuns(layout->format, format)) {
    if (layout->format.uUserChanges != format.uUserChanges)
      text->SetUserChanges(format.uUserChanges);
    return false;
  }
  text->SetTextFormat(format);
  return true;
}

// As ApplyTextTag, but a text box's whole stored format waits for the next
// update to be laid out. True when the text may have changed.
bool ApplyTextTagLater(RGUIControl* control, const RXMLTag* tag, const RColorRGBA& defaultColor) {
  const RXMLTag* saved = tag->FindChild(u"RSpriteTextFormat");
  if (control->ctControlType == kEditTextType && saved && !tag->HasAttribute(u"fHeight")) {
    RSpriteTextFormat format;
    format.LoadXml(saved);
    return SetStoredFormat(control, format);
  }
  ApplyTextTag(control, tag, defaultColor);
  return true;
}

bool ApplyTextListLater(const RXMLTag* tag, const std::u16string& listName,
                        const std::u16string& name, const std::vector<RGUIControl*>& controls,
                        const RColorRGBA& defaultColor) {
  const RXMLTag* list = tag->FindChild(listName);
  if (!list) return false;
  bool changed = false;
  for (size_t n = 0; n < controls.size(); ++n) {
    const RXMLTag* child = list->FindChild(name, static_cast<uint32_t>(n + 1));
    if (!child) break;
    changed |= ApplyTextTagLater(controls[n], child, defaultColor);
  }
  return changed;
}

// ReadFont's values; a node whose texts changed lays its contents out at
// its next frame, one whose texts read as stored is left alone.
// The text colours a font reader gives a text whose tag names none: the
// theme's, or a near-opaque black outside an editor.
void DefaultTextColours(const RGUIVevoMapNode* node, RColorRGBA& title, RColorRGBA& body) {
  title = {0, 0, 0, 254};
  body = {0, 0, 0, 254};
  if (RGUIVevoMapEditor* editor = node->GetEditor();
      editor && IsControlAlive(editor, RGUIVevoMapEditor::kType)) {
    title = editor->themeStyle.cTitleText;
    body = editor->themeStyle.cBodyText;
  }
}

// A node whose texts changed lays its contents out at its next frame.
void LayOutContentLater(RGUIVevoMapNode* node) {
  node->bContentLayoutPending = true;
  node->InvalidateMeasure();
  node->RequestTick();
}

SubNodeTags ReadFontLater(RGUIVevoMapNode* node, const RXMLTag* tag) {
  RColorRGBA titleColor;
  RColorRGBA bodyColor;
  DefaultTextColours(node, titleColor, bodyColor);
  bool changed = false;
  if (tag->GetAttributeBool(u"bGenerateTitles", false)) {
    RGUIControl* title = TitleText(node);
    const RXMLTag* titleTag = tag->FindChild(u"TitleText");
    if (title && titleTag) changed |= ApplyTextTagLater(title, titleTag, titleColor);
  }
  if (tag->GetAttributeBool(u"bGenerateBodies", false))
    changed |= ApplyTextListLater(tag, u"Bodies", u"BodyText", ContentOf(node, IsBodyText),
                                  bodyColor);
  if (tag->GetAttributeBool(u"bGenerateCheckBoxes", false))
    changed |= ApplyTextListLater(tag, u"CheckBoxes", u"CheckText",
                                  ContentOfType(node, kCheckBoxType), bodyColor);
  if (tag->GetAttributeBool(u"bGenerateRadioButtons", false))
    changed |= ApplyTextListLater(tag, u"RadioButtons", u"RadioText",
                                  ContentOfType(node, kRadioButtonType), bodyColor);
  if (tag->GetAttributeBool(u"bGenerateHyperLinks", false))
    changed |= ApplyTextListLater(tag, u"HyperLinks", u"HyperText",
                                  ContentOfType(node, RGUIHyperLink::kType), bodyColor);
  if (changed) LayOutContentLater(node);
  if (!tag->GetAttributeBool(u"bGenerateSubNodes", false)) return {};
  return {tag->FindChild(u"SubNodes"), 0};
}

// ---- Style states ----

RVevoMapNodeStyleState::Line LineValues(const RGUIVevoMapConnection* line) {
  RVevoMapNodeStyleState::Line values;
  // No line object: the values an empty line tag reads as.
  if (!line) return values;
  values.bConnectionVisible = line->bConnectionVisible;
  values.bUserSet = line->bUserSet;
  values.cColor = line->cColor;
  values.eLayoutType = line->eLayoutType;
  values.eShapeOrigin = line->eShapeOrigin;
  values.eShapeTarget = line->eShapeTarget;
  values.epChild = line->epChild;
  values.epParent = line->epParent;
  values.fLineWidth = line->fLineWidth;
  values.style = line->style;
  values.type = line->type;
  return values;
}

// As RestoreParentLine with the line's style tag: a style tag holds no
// label format, so the label is left alone.
void RestoreParentLine(RGUIVevoMapNode* node, const RVevoMapNodeStyleState& state) {
  if (!state.bHasLine || !node->GetParentNode()) return;
  RGUIVevoMapConnection* line = ParentLine(node);
  if (!line) return;
  const RVevoMapNodeStyleState::Line& v = state.line;
  line->bConnectionVisible = v.bConnectionVisible;
  line->type = v.type;
  line->style = v.style;
  line->epParent = v.epParent;
  line->epChild = v.epChild;
  line->eShapeOrigin = v.eShapeOrigin;
  line->eShapeTarget = v.eShapeTarget;
  line->cColor = v.cColor;
  line->fLineWidth = v.fLineWidth;
  line->eLayoutType = v.eLayoutType;
  line->bUserSet = v.bUserSet;
  line->Invalidate();
}

// The text of the line from the parent as it was (a theme's colours and
// fonts reach it): as a line snapshot with its label's format restores it.
void RestoreLineLabel(RGUIVevoMapNode* node, const RVevoMapNodeStyleState& state) {
  if (!state.bHasLineLabel || !node->GetParentNode()) return;
  RGUIVevoMapConnection* line = ParentLine(node);
  RGUIEditTextMultiline* label = line && line->HasLabel() ? line->GetLabel() : nullptr;
  if (!label) return;
  label->SetTextFormat(state.lineLabelFormat);
  label->SetContentAlignV(state.iLineLabelAlignV);
  label->InvalidateAll(false);
  label->Update();
}

// What the schema's stored form brings back: below a schema root the node
// keeps its own groups and theme backgrounds.
void RestoreSchema(RColorSchema& schema, const RColorSchema& saved) {
  schema.paletteName = saved.paletteName;
  schema.type = saved.type;
  schema.con = saved.con;
  schema.level = saved.level;
  schema.startsAtRoot = saved.startsAtRoot;
  if (saved.level != 0) return;
  schema.groups = saved.groups;
  schema.cThemeBackColors = saved.cThemeBackColors;
}

bool HasOtherTexts(const RGUIVevoMapNode* node) {
  return !ContentOf(node, [](const RGUIControl* c) {
            return IsBodyText(c) || c->ctControlType == kCheckBoxType ||
                   c->ctControlType == kRadioButtonType ||
                   c->ctControlType == RGUIHyperLink::kType;
          }).empty();
}

void StoreStyleState(RGUIVevoMapNode* node, RVevoMapNodeStyleState& state) {
  state.node = node;
  state.cBackgroundColor = node->cBackgroundColor;
  state.cFrameColor = node->cFrameColor;
  state.cNotesBackgroundColor = node->cNotesBackgroundColor;
  state.textFormat = node->textFormat;
  state.bForceColor = node->bForceColor;
  state.bShowFrame = node->bShowFrame;
  state.bShowShadow = node->bShowShadow;
  if (RGUIPanel* canvas = node->GetParentNode() ? nullptr : LiveCanvas(node)) {
    state.bHasPanelBackground = true;
    state.cPanelBackgroundColor = canvas->GetBackgroundColor();
  }
  state.bForceShape = node->bForceShape;
  state.bLayoutSchemaRoot = node->bLayoutSchemaRoot;
  state.nsNodeShape = node->nsNodeShape;
  state.fNodeShapeAspectRatio = node->fNodeShapeAspectRatio;
  state.eSubNodeLayout = node->eSubNodeLayout;
  state.eSubNodeLayoutDirection = node->eSubNodeLayoutDirection;
  state.fFrameThickness = node->fFrameThickness;
  state.fSubNodeLayoutSpacing = node->fSubNodeLayoutSpacing;
  state.x = node->GetTargetX();
  state.y = node->GetTargetY();
  state.iDefaultTitleTextHeight = node->iDefaultTitleTextHeight;
  if (node->GetParentNode()) {
    state.bHasLine = true;
    RGUIVevoMapConnection* line = ParentLine(node);
    state.line = LineValues(line);
    if (const RGUIEditTextMultiline* label =
            line && line->HasLabel() ? line->GetLabel() : nullptr) {
      state.bHasLineLabel = true;
      state.iLineLabelAlignV = label->contentAlignV;
      state.lineLabelFormat = label->GetTextFormat();
    }
  }
  const RColorSchema& schema = *node->colorSchema;
  state.colorSchema.paletteName = schema.paletteName;
  state.colorSchema.type = schema.type;
  state.colorSchema.con = schema.con;
  state.colorSchema.level = schema.level;
  state.colorSchema.startsAtRoot = schema.startsAtRoot;
  if (schema.level == 0) {
    state.colorSchema.groups = schema.groups;
    state.colorSchema.cThemeBackColors = schema.cThemeBackColors;
  }
  const RGUIControl* title = TitleText(node);
  state.cTitleColor = title ? title->GetTextColor() : kOpaqueBlack;
  if (title) {
    state.bHasTitle = true;
    const RTextLayoutBase* layout = title->GetTextLayout();
    state.titleFormat = layout ? layout->format : title->GetTextFormat();
  }
  if (HasOtherTexts(node))
    state.otherFonts.reset(RGUIVevoMapNode::StoreFontSnapshot(node, false, false, true, true,
                                                              true, true));
}

// The text kinds a font state keeps in tag form.
bool HasListTexts(const RGUIVevoMapNode* node) {
  return !ContentOf(node, [](const RGUIControl* c) {
            return c->ctControlType == kCheckBoxType || c->ctControlType == kRadioButtonType ||
                   c->ctControlType == RGUIHyperLink::kType;
          }).empty();
}

// The list texts in the order a font state keeps their alignments.
std::vector<RGUIControl*> ListTexts(RGUIVevoMapNode* node) {
  std::vector<RGUIControl*> texts = ContentOfType(node, kCheckBoxType);
  for (int type : {kRadioButtonType, RGUIHyperLink::kType})
    for (RGUIControl* text : ContentOfType(node, type)) texts.push_back(text);
  return texts;
}

bool SameFormat(const RSpriteTextFormat& a, const RSpriteTextFormat& b) {
  return a.uUserChanges == b.uUserChanges && a.bDpiScaled == b.bDpiScaled &&
         a.cDefaultTextColor == b.cDefaultTextColor &&
         a.fDefaultTextHeight == b.fDefaultTextHeight && a.Equals(b);
}

// last, when given, is the format stored before in the same record: an
// equal one is shared, a different one becomes the new last.
void StoreTextState(const RGUIControl* text, RVevoMapNodeFontState::Text& out,
                    std::shared_ptr<const RSpriteTextFormat>* last) {
  // Read in place where the box has a layout, as the tag form does.
  const RTextLayoutBase* layout = text->GetTextLayout();
  out.iContentAlignV = text->contentAlignV;
  if (!layout) {
    out.format = std::make_shared<const RSpriteTextFormat>(text->GetTextFormat());
  } else if (last && *last && SameFormat(**last, layout->format)) {
    out.format = *last;
  } else {
    out.format = std::make_shared<const RSpriteTextFormat>(layout->format);
  }
  if (last) *last = out.format;
}

// A text box back to its state; true when it had to be set and laid out.
bool RestoreTextState(RGUIControl* control, const RVevoMapNodeFontState::Text& state) {
  auto* text = static_cast<RGUIEditTextMultiline*>(control);
  const RTextLayoutBase* layout = text->GetTextLayout();
  if (!state.format) return false;
  const bool sameFormat = layout && SameFormat(layout->format, *state.format);
  const bool sameAlign = text->contentAlignV == state.iContentAlignV;
  if (sameFormat && sameAlign) return false;
  if (!sameFormat) text->SetTextFormat(*state.format);
  if (!sameAlign) text->SetContentAlignV(state.iContentAlignV);
  control->Invalidate();
  control->Update();
  return true;
}

void RestoreColorState(RGUIVevoMapNode* node, const RVevoMapNodeStyleState& state) {
  node->SetBackgroundColor(state.cBackgroundColor);
  node->cFrameColor = state.cFrameColor;
  node->SetFrameColor();
  node->cNotesBackgroundColor = state.cNotesBackgroundColor;
  node->textFormat = state.textFormat;
  node->bForceColor = state.bForceColor;
  FollowGroupColors(node);
  if (!node->GetParentNode() && state.bHasPanelBackground) {
    if (RGUIPanel* canvas = LiveCanvas(node))
      canvas->SetBackgroundColor(state.cPanelBackgroundColor);
  }
  node->Invalidate();
  node->colorSchema.Change(
      [&state](RColorSchema& schema) { RestoreSchema(schema, state.colorSchema); });
  RestoreParentLine(node, state);
  RestoreLineLabel(node, state);
}

void RestoreFrameState(RGUIVevoMapNode* node, const RVevoMapNodeStyleState& state) {
  // The sprites first: a rebuilt frame takes the colours set after it.
  // Without the forced-shape mark the shape part that follows makes new
  // sprites whatever these are, and colours them from the node's fields
  // set here: sprites built now would only be dropped.
  if (state.bForceShape)
    node->BuildFrameSprites(node->nsNodeShape, node->fNodeShapeAspectRatio, state.bShowShadow,
                            state.bShowFrame, false, false, node->bForceShape);
  node->SetBackgroundColor(state.cBackgroundColor);
  node->cFrameColor = state.cFrameColor;
  node->SetFrameColor();
  if (RGUIControl* title = TitleText(node)) title->SetTextColor(state.cTitleColor);
  node->bForceColor = state.bForceColor;
  FollowGroupColors(node);
  node->Invalidate();
}

void RestoreShapeState(RGUIVevoMapNode* node, const RVevoMapNodeStyleState& state) {
  node->BuildFrameSprites(state.nsNodeShape, state.fNodeShapeAspectRatio, state.bShowShadow,
                          state.bShowFrame, false, false, state.bForceShape);
  node->bForceShape = state.bForceShape;
  node->Invalidate();
}

void RestoreFontStateLater(RGUIVevoMapNode* node, const RVevoMapNodeStyleState& state) {
  bool changed = false;
  if (RGUIControl* title = TitleText(node)) {
    if (state.bHasTitle) {
      changed = SetStoredFormat(title, state.titleFormat);
    } else {
      // A title made since: its tag held no format, so it reads as defaults.
      RColorRGBA titleColor;
      RColorRGBA bodyColor;
      DefaultTextColours(node, titleColor, bodyColor);
      const RXMLTag empty(kTitleTextTag);
      ApplyTextTag(title, &empty, titleColor);
      changed = true;
    }
  }
  if (changed) LayOutContentLater(node);
  // The other texts lay the contents out on their own when they change.
  if (state.otherFonts) ReadFontLater(node, state.otherFonts.get());
}

void RestoreLayoutState(RGUIVevoMapNode* node, const RVevoMapNodeStyleState& state) {
  node->eSubNodeLayout = state.eSubNodeLayout;
  node->eSubNodeLayoutDirection = state.eSubNodeLayoutDirection;
  node->fSubNodeLayoutSpacing = state.fSubNodeLayoutSpacing;
  node->bLayoutSchemaRoot = state.bLayoutSchemaRoot;
  node->AnimateToPosition(state.x, state.y);
  node->fFrameThickness = state.fFrameThickness;
  node->bForceShape = state.bForceShape;
  node->Invalidate();
  node->InvalidateMeasure();
  RestoreParentLine(node, state);
}

}  // namespace

// ---- Node snapshots ----

RXMLTag* RGUIVevoMapNode::StoreColorSnapshot(RGUIVevoMapNode* node, bool withSubNodes,
                                             bool applyRootToSubNodes, bool withTextColors) {
  // The schema and the line from the parent lead the sub-nodes.
  return StoreBranch(node, withSubNodes, applyRootToSubNodes, 2, true,
                     [withTextColors](RGUIVevoMapNode* n, RXMLTag* tag, bool applyRoot, uint32_t) {
                       return FillColor(n, tag, applyRoot, withTextColors);
                     });
}
RXMLTag* RGUIVevoMapNode::StoreLayoutSnapshot(RGUIVevoMapNode* node, bool withSubNodes,
                                              bool applyRootToSubNodes) {
  return StoreBranch(node, withSubNodes, applyRootToSubNodes, 1, true, FillLayout);
}
RXMLTag* RGUIVevoMapNode::StoreFrameSnapshot(RGUIVevoMapNode* node, bool withSubNodes,
                                             bool applyRootToSubNodes) {
  return StoreBranch(node, withSubNodes, applyRootToSubNodes, 0, true, FillFrame);
}
RXMLTag* RGUIVevoMapNode::StoreShapeSnapshot(RGUIVevoMapNode* node, bool withSubNodes,
                                             bool applyRootToSubNodes) {
  return StoreBranch(node, withSubNodes, applyRootToSubNodes, 0, true, FillShape);
}
RXMLTag* RGUIVevoMapNode::StoreSpacingSnapshot(RGUIVevoMapNode* node, bool withSubNodes) {
  return StoreBranch(node, withSubNodes, false, 0, true, FillSpacing);
}
RXMLTag* RGUIVevoMapNode::StoreFontSnapshot(RGUIVevoMapNode* node, bool withSubNodes, bool titles,
                                            bool bodies, bool checkBoxes, bool radioButtons,
                                            bool hyperLinks) {
  const FontParts parts{titles, bodies, withSubNodes, checkBoxes, radioButtons, hyperLinks};
  // Its own tags lead; the sub-nodes' go into "SubNodes".
  const uint32_t leading = withSubNodes + titles + bodies + checkBoxes + radioButtons + hyperLinks;
  return StoreBranch(node, withSubNodes, false, leading, false,
                     [&parts](RGUIVevoMapNode* n, RXMLTag* tag, bool, uint32_t subs) {
                       return FillFont(parts, n, tag, subs);
                     });
}

void RGUIVevoMapNode::RestoreColorSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag,
                                           bool applyRootToSubNodes) {
  RestoreBranch(node, tag, applyRootToSubNodes, true, ReadColor);
}
void RGUIVevoMapNode::RestoreLayoutSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag,
                                            bool applyRootToSubNodes) {
  RestoreBranch(node, tag, applyRootToSubNodes, true, ReadLayout);
}
void RGUIVevoMapNode::RestoreFrameSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag,
                                           bool applyRootToSubNodes) {
  RestoreBranch(node, tag, applyRootToSubNodes, true, ReadFrame);
}
void RGUIVevoMapNode::RestoreShapeSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag,
                                           bool applyRootToSubNodes) {
  RestoreBranch(node, tag, applyRootToSubNodes, true, ReadShape);
}
void RGUIVevoMapNode::RestoreSpacingSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag) {
  RestoreBranch(node, tag, false, false, ReadSpacing);
}
void RGUIVevoMapNode::RestoreFontSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag) {
  RestoreBranch(node, tag, false, false, ReadFont);
}
void RGUIVevoMapNode::RestoreFontSnapshotLater(RGUIVevoMapNode* node, const RXMLTag* tag) {
  RestoreBranch(node, tag, false, false, ReadFontLater);
}

// ---- Style states ----

void RGUIVevoMapNode::StoreStyleStates(RGUIVevoMapNode* node,
                                       std::vector<RVevoMapNodeStyleState>& states) {
  if (!node) return;
  // The order RestoreBranch walks a branch in.
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* current = stack.back();
    stack.pop_back();
    StoreStyleState(current, states.emplace_back());
    for (const auto& [index, sub] : current->subNodes)
      if (sub) stack.push_back(sub);
  }
}

void RGUIVevoMapNode::RestoreStyleStates(const std::vector<RVevoMapNodeStyleState>& states,
                                         StylePart part, const RGUIVevoMapEditor* editor) {
  for (const RVevoMapNodeStyleState& state : states) {
    RGUIVevoMapNode* node = state.node;
    if (!node || !IsControlAlive(node, kType) || node->GetEditor() != editor) continue;
    switch (part) {
      case StylePart::kColor:
        RestoreColorState(node, state);
        break;
      case StylePart::kFrame:
        RestoreFrameState(node, state);
        break;
      case StylePart::kShape:
        RestoreShapeState(node, state);
        break;
      case StylePart::kFontLater:
        RestoreFontStateLater(node, state);
        break;
      case StylePart::kTitleHeight:
        node->iDefaultTitleTextHeight = state.iDefaultTitleTextHeight;
        break;
      case StylePart::kLayout:
        RestoreLayoutState(node, state);
        break;
    }
  }
}

// ---- Font states ----

void RGUIVevoMapNode::StoreFontState(RGUIVevoMapNode* node, RVevoMapNodeFontState& state,
                                     RVevoMapFontStateSharing* sharing) {
  if (!node) return;
  state.bForceColor = node->bForceColor;
  if (const RGUIControl* title = TitleText(node)) {
    state.bHasTitle = true;
    StoreTextState(title, state.title, sharing ? &sharing->title : nullptr);
  }
  const std::vector<RGUIControl*> bodies = ContentOf(node, IsBodyText);
  state.bodies.resize(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i)
    StoreTextState(bodies[i], state.bodies[i], sharing ? &sharing->body : nullptr);
  if (HasListTexts(node)) {
    state.otherFonts.reset(StoreFontSnapshot(node, false, false, false, true, true, true));
    for (const RGUIControl* text : ListTexts(node))
      state.listAligns.push_back({text->GetAlignment(), text->contentAlignV});
  }
}

void RGUIVevoMapNode::RestoreFontState(RGUIVevoMapNode* node, const RVevoMapNodeFontState& state) {
  if (!node) return;
  bool changed = false;
  RGUIControl* title = TitleText(node);
  if (title && state.bHasTitle) changed |= RestoreTextState(title, state.title);
  const std::vector<RGUIControl*> bodies = ContentOf(node, IsBodyText);
  for (size_t i = 0; i < bodies.size() && i < state.bodies.size(); ++i)
    changed |= RestoreTextState(bodies[i], state.bodies[i]);
  node->bForceColor = state.bForceColor;
  // The tag form lays the contents out itself.
  if (state.otherFonts) {
    const std::vector<RGUIControl*> texts = ListTexts(node);
    for (size_t i = 0; i < texts.size() && i < state.listAligns.size(); ++i) {
      texts[i]->SetAlignment(state.listAligns[i].iAlignment);
      texts[i]->SetContentAlignV(state.listAligns[i].iContentAlignV);
    }
    RestoreFontSnapshot(node, state.otherFonts.get());
  } else if (changed)
    node->LayoutContent(false, false);
}

// ---- Line snapshot ----

RXMLTag* RGUIVevoMapConnection::StoreStyleSnapshot() {
  auto* tag = new RXMLTag(kConnectionTag);
  // In name order into a block of the right size: no regrowth, no sort.
  tag->ReserveAttributes(11);
  tag->SetAttributeBool(u"bConnectionVisible", bConnectionVisible);
  tag->SetAttributeBool(u"bUserSet", bUserSet);
  tag->SetAttributeColor(u"cColor", cColor);
  tag->SetAttributeInt(u"eLayoutType", eLayoutType);
  tag->SetAttributeInt(u"eShapeOrigin", eShapeOrigin);
  tag->SetAttributeInt(u"eShapeTarget", eShapeTarget);
  tag->SetAttributeInt(u"epChild", epChild);
  tag->SetAttributeInt(u"epParent", epParent);
  tag->SetAttributeFloat(u"fLineWidth", fLineWidth);
  tag->SetAttributeInt(u"style", style);
  tag->SetAttributeInt(u"type", type);
  return tag;
}

bool RGUIVevoMapConnection::RestoreStyleSnapshot(const RXMLTag* tag) {
  if (!tag) return true;
  bConnectionVisible = tag->GetAttributeBool(u"bConnectionVisible", true);
  type = tag->GetAttributeInt(u"type", 0);
  style = tag->GetAttributeInt(u"style", 0);
  epParent = tag->GetAttributeInt(u"epParent", 0);
  epChild = tag->GetAttributeInt(u"epChild", 0);
  eShapeOrigin = tag->GetAttributeInt(u"eShapeOrigin", 0);
  eShapeTarget = tag->GetAttributeInt(u"eShapeTarget", 0);
  cColor = tag->GetAttributeColor(u"cColor", kOpaqueBlack);
  fLineWidth = tag->GetAttributeFloat(u"fLineWidth", 0.0f);
  eLayoutType = tag->GetAttributeInt(u"eLayoutType", 0);
  bUserSet = tag->GetAttributeBool(u"bUserSet", true);
  RestoreLabelFormat(tag);
  Invalidate();
  return true;
}

RXMLTag* RGUIVevoMapConnection::StoreStyleAndLabelSnapshot() {
  RXMLTag* tag = StoreStyleSnapshot();
  if (RGUIEditTextMultiline* label = LiveLabel()) {
    RXMLTag* format = tag->AddNewChild(kLabelFormatTag);
    format->SetAttributeInt(u"iContentAlignV", label->contentAlignV);
    format->AddChild(label->GetTextFormat().SaveXml());
  }
  return tag;
}

void RGUIVevoMapConnection::RestoreLabelFormat(const RXMLTag* tag) {
  const RXMLTag* saved = tag ? tag->FindChild(kLabelFormatTag) : nullptr;
  RGUIEditTextMultiline* label = saved ? LiveLabel() : nullptr;
  if (!label) return;
  if (const RXMLTag* runs = saved->FindChild(u"RSpriteTextFormat")) {
    RSpriteTextFormat format;
    format.LoadXml(runs);
    label->SetTextFormat(format);
  }
  label->SetContentAlignV(saved->GetAttributeInt(u"iContentAlignV", label->contentAlignV));
  label->InvalidateAll(false);
  label->Update();
}
