/*
 * Turns a map node into an XML element and restores a node from one. Writing sets the node's
 * fields as attributes, then adds its wrappers, connections, cross links, colour schema, notes and
 * text format as child elements. Reading takes the attributes first, then walks the child elements
 * and sorts each control it makes into a kept wrapper, a line held for later linking, or a
 * discard. A write context supplies the node numbers; a read context gathers place, lines, fonts
 * and selection, and is marked repaired when the read changed or dropped something. Without a
 * current write context a write uses its own, while a read without one skips that bookkeeping and
 * keeps no lines.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "foundation/RXMLAttributePick.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlXmlOut.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapReadContext.h"
#include "vevomap/document/RVevoMapWriteContext.h"

// Keys as views of known length: a read asks for every key of every
// element, a write names each.
using namespace std::string_view_literals;

namespace {

// Values of ctControlType told apart below. The static_cast to the multiline class rests on
// kMultilineTextType alone, so a wrong number here would cast to the wrong class.
constexpr int kStaticTextType = 1;
constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kEditTextType = 13;
constexpr int kHyperLinkType = 40;
constexpr int kMultilineTextType = 42;
// The smallest side of a content wrapper.
constexpr float kMinWrapperSide = 20;

// Decides whether a margin is written at all. Leaving out four zeros loses nothing, because
// ReadRect falls back to the same four zeros; one non-zero side is enough to have the whole
// rectangle written.
bool IsZero(const RRectF& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

// The sides go out as top, left, bottom, right and ReadRect takes them back purely by position, so
// the order must change in both or in neither.
void WriteRect(RXMLOut& out, std::u16string_view key, const RRectF& r) {
  out.SetAttributeRect(key, r.top, r.left, r.bottom, r.right);
}

RRectF ReadRect(const std::u16string* text) {
  const RXMLTag::Rect r = RXMLTag::ReadRectText(text, RXMLTag::Rect{0, 0, 0, 0});
  return RRectF{r[0], r[1], r[2], r[3]};
}

// Alpha 253 was an older mark of a colour the user chose; 254 is today's.
RColorRGBA ReadMarkedColour(const std::u16string* text, RVevoMapReadContext* context) {
  // The fallback is opaque black. Its alpha of 255 misses the test below, so falling back does not
  // mark the map repaired; a stored alpha of 253 comes back as 254 and does.
  RColorRGBA colour = RXMLTag::ReadColorText(text, RColorRGBA(0, 0, 0, 255));
  if (colour.a == 253) {
    colour.a = 254;
    if (context) context->repaired = true;
  }
  return colour;
}

// The node element's own attributes, found in one pass over them: a map's
// read asks for over thirty names of every node, and a look-up apiece
// cost several times the pass.
enum NodeKey : size_t {
  // Each enumerator is the index of its text in NodeTexts and of its name in NodePick. A key added
  // or moved in one list only would still compile, and fields would then read one another's text.
  kNodeShape,
  kAspectRatio,
  kSubNodeLayout,
  kSubNodeLayoutDirection,
  kSubNodeLayoutSpacing,
  kLayoutSchemaRoot,
  kTitleTextHeight,
  kBodyTextHeight,
  kFrameThickness,
  kBackgroundColor,
  kFrameColor,
  kNotesBackgroundColor,
  kNotesAlignment,
  kNotesAlignmentV,
  kShowFrame,
  kShowShadow,
  kForceShape,
  kForceColor,
  kForceSize,
  kTextInNextSchema,
  kUserSize,
  kHardMargins,
  kPercentMargins,
  kGroupingSet,
  kGroupFrame,
  kGroupFill,
  kOverrideGroupColor,
  kSubNodesExpanded,
  kNodeSelected,
  kNodeId,
  kControlType,
  kParentId,
  kIndex,
  // Has to stay last: its value is the number of keys before it, 33, and it sizes both the pick
  // and the array of texts.
  kNodeKeyCount
};
using NodeTexts = RXMLAttributePick<kNodeKeyCount>::Texts;

const RXMLAttributePick<kNodeKeyCount>& NodePick() {
  // In NodeKey's order.
  static const RXMLAttributePick<kNodeKeyCount> pick({
      u"nsNodeShape"sv,
      u"fNodeShapeAspectRatio"sv,
      u"eSubNodeLayout"sv,
      u"eSubNodeLayoutDirection"sv,
      u"fSubNodeLayoutSpacing"sv,
      u"bLayoutSchemaRoot"sv,
      u"iDefaultTitleTextHeight"sv,
      u"iDefaultBodyTextHeight"sv,
      u"fFrameThickness"sv,
      u"cBackgroundColor"sv,
      u"cFrameColor"sv,
      u"cNotesBackgroundColor"sv,
      u"notesAlignment"sv,
      u"notesAlignmentV"sv,
      u"bShowFrame"sv,
      u"bShowShadow"sv,
      u"bForceShape"sv,
      u"bForceColor"sv,
      u"bForceSize"sv,
      u"bDoTextInTheNextColorSchemaApplication"sv,
      u"ptUserSize"sv,
      u"rHardMargins"sv,
      u"rPercentMargins"sv,
      u"bGroupingSet"sv,
      u"cGroupFrame"sv,
      u"cGroupFill"sv,
      u"bOverrideGroupColor"sv,
      u"bSubNodesExpanded"sv,
      u"bNodeSelected"sv,
      u"iNodeID"sv,
      u"ctControlType"sv,
      u"iParentID"sv,
      u"iIndex"sv,
  });
  // Built at the first call, even if several threads arrive together, and shared unchanged by
  // later reads.
  return pick;
}

// The size limits of a node text box: as its element gave them, otherwise
// the node's defaults.
struct TextLimits {
  float minWidth = 50, maxWidth = 801, minHeight = 20, maxHeight = 801, maxVisible = 500;
};

// The element only says whether the box's own limits count; the numbers come from the box's
// layout, which must therefore have been read already. With the flag false or absent the defaults
// win, whatever the layout holds.
TextLimits LimitsOf(const RXMLTag& element, RGUIEditTextMultiline* text) {
  TextLimits limits;
  if (!element.GetAttributeBool(u"bGrowControlWithText"sv, false)) return limits;
  const auto& layout = text->GetContent()->layout;
  limits.minWidth = layout.fMinContentWidth;
  limits.maxWidth = layout.fWrapWidth;
  limits.minHeight = layout.fMinHeight;
  limits.maxHeight = layout.fMaxHeight;
  limits.maxVisible = layout.fMaxVisibleLines;
  return limits;
}

// A single-line box of an older file becomes a node text box.
RGUIEditTextMultiline* UpgradeEditText(RGUIVevoMapNodeChild* wrapper,
                                       RGUIEditTextMultiline* old) {
  // The settings follow the copy so that they hold whatever the old box brought along. The old box
  // leaves the wrapper before the new one enters, so the two are never its content together.
  // Callers must go on with the returned pointer, since the old box has been handed to
  // DeleteLater.
  auto* text = new RGUIEditTextMultiline(false);
  text->CopyFrom(old);
  RGUIVevoMapNodeChild::SetTextNotifications(text, RGUIVevoMapNodeChild::kTextIds, wrapper);
  text->SetAllowScroll(false);
  text->RequestSnapshot(1.0f, 500);
  text->SetMarginsAll(2);
  text->GetContent()->SetMarginsAll(2);
  wrapper->RemoveChild(old);
  old->DeleteLater();
  wrapper->AddChild(text);
  return text;
}

// Adds the font names a wrapper's content uses. Control types outside the list leave the set
// untouched, and a null or empty name is skipped. A multiline box adds its own font and also those
// named in its format.
void CollectFonts(RGUIControl* content, std::set<std::u16string>& fonts) {
  switch (content->ctControlType) {
    case kStaticTextType:
    case kCheckBoxType:
    case kRadioButtonType:
    case kEditTextType:
    case kHyperLinkType:
    case kMultilineTextType:
      break;
    default:
      return;
  }
  const char16_t* name = content->GetFontName();
  if (name && *name) {
    // Mostly a name the map's boxes share, already held: asked through a
    // string kept per thread, without a heap copy made and freed each time.
    thread_local std::u16string asked;
    asked.assign(name);
    if (fonts.find(asked) == fonts.end()) fonts.insert(asked);
  }
  if (content->ctControlType == kMultilineTextType) {
    static_cast<RGUIEditTextMultiline*>(content)->GetContent()->layout.format.CollectFontNames(
        fonts, false);
  }
}

// A control read from the node's element that the node does not keep: it
// never joined a child list.
void Discard(RGUIControl* control) {
  // CreateFromXml was given the node as parent, so the pointer is cleared first; otherwise the
  // control would go to its deletion naming a parent whose child list does not hold it.
  control->parent = nullptr;
  control->DeleteLater();
}

}  // namespace

// SaveXml and WriteXml both pass BeginNodeXml on, so the tag tree and the direct output get their
// content from the same code.
RXMLTag* RGUIVevoMapNode::SaveXml() { return SaveXmlThrough(this, &RGUIVevoMapNode::BeginNodeXml); }

void RGUIVevoMapNode::WriteXml(RXMLOut& out) { WriteXmlThrough(this, &RGUIVevoMapNode::BeginNodeXml, out); }

// The only element closed in here is colorSchema; the node's own is left for the caller to end. A
// new attribute belongs before the first child element and needs its key in NodeKey and NodePick
// to be read back.
void RGUIVevoMapNode::BeginNodeXml(RXMLOut& out) {
  BeginControlXml(out);
  // A node written alone numbers within a context of its own, which its
  // lines share, so that they name it as their origin.
  RVevoMapWriteContext own;
  // Declared after the context it refers to, so it is destroyed first. It stays empty when a
  // context is already current, and the node then takes its number from that one.
  std::optional<RVevoMapWriteContext::Scope> ownScope;
  RVevoMapWriteContext* ids = RVevoMapWriteContext::Current();
  if (!ids) {
    ids = &own;
    ownScope.emplace(&own);
  }

  out.SetAttributeInt(u"nsNodeShape"sv, nsNodeShape);
  out.SetAttributeFloat(u"fNodeShapeAspectRatio"sv, fNodeShapeAspectRatio);
  out.SetAttributeInt(u"eSubNodeLayout"sv, eSubNodeLayout);
  out.SetAttributeInt(u"eSubNodeLayoutDirection"sv, eSubNodeLayoutDirection);
  out.SetAttributeFloat(u"fSubNodeLayoutSpacing"sv, fSubNodeLayoutSpacing);
  out.SetAttributeBool(u"bLayoutSchemaRoot"sv, bLayoutSchemaRoot);
  out.SetAttributeFloat(u"iDefaultTitleTextHeight"sv, iDefaultTitleTextHeight);
  out.SetAttributeFloat(u"iDefaultBodyTextHeight"sv, iDefaultBodyTextHeight);
  out.SetAttributeFloat(u"fFrameThickness"sv, fFrameThickness);
  out.SetAttributeColor(u"cBackgroundColor"sv, cBackgroundColor);
  out.SetAttributeColor(u"cFrameColor"sv, cFrameColor);
  out.SetAttributeColor(u"cNotesBackgroundColor"sv, cNotesBackgroundColor);
  out.SetAttributeInt(u"notesAlignment"sv, notesAlignment);
  out.SetAttributeInt(u"notesAlignmentV"sv, notesAlignmentV);
  out.SetAttributeBool(u"bShowFrame"sv, bShowFrame);
  out.SetAttributeBool(u"bShowShadow"sv, bShowShadow);
  out.SetAttributeBool(u"bForceShape"sv, bForceShape);
  out.SetAttributeBool(u"bForceColor"sv, bForceColor);
  out.SetAttributeBool(u"bForceSize"sv, bForceSize);
  out.SetAttributeBool(u"bDoTextInTheNextColorSchemaApplication"sv,
                        bDoTextInTheNextColorSchemaApplication);
  out.SetAttributePoint(u"ptUserSize"sv, ptUserSize.x, ptUserSize.y);
  if (!IsZero(margins->hard)) WriteRect(out, u"rHardMargins"sv, margins->hard);
  if (!IsZero(margins->percent)) WriteRect(out, u"rPercentMargins"sv, margins->percent);
  out.SetAttributeBool(u"bGroupingSet"sv, HasGroupFrame());
  out.SetAttributeColor(u"cGroupFrame"sv, cGroupFrame);
  out.SetAttributeColor(u"cGroupFill"sv, cGroupFill);
  out.SetAttributeBool(u"bOverrideGroupColor"sv, bOverrideGroupColor);
  out.SetAttributeBool(u"bSubNodesExpanded"sv, bSubNodesExpanded);
  // Written only for the selected node, as absence reads back as false. The editor is checked to
  // be alive before its selection is looked at.
  if (pEditor && IsControlAlive(pEditor) && pEditor->pSelectedNode == this)
    out.SetAttributeBool(u"bNodeSelected"sv, true);
  out.SetAttributeUInt64(u"iNodeID"sv, ids->IdOf(this));
  out.SetAttributeUInt64(u"iParentID"sv, ids->IdOf(pParentNode));
  // A node without a parent, or one its parent does not list, gets 0. The read falls back to -1,
  // which is never written here, so a missing index can be told from a first place.
  out.SetAttributeInt(u"iIndex"sv, pParentNode ? std::max(GetIndexInParent(), 0) : 0);

  // Wrappers go out in child order, which the read restores by adding them as it meets them. Null
  // children and children of other types are passed over.
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    WriteControlXml(out, child);
  }
  for (const auto& [index, line] : connections) {
    if (line) WriteControlXml(out, line);
  }
  for (const auto& [number, link] : *crossLinks) {
    if (link) WriteControlXml(out, link);
  }
  out.Begin(u"colorSchema"sv);
  colorSchema->WriteXml(out);
  out.End();
  // An element, not an attribute: the read turns to the sNotes attribute only when it meets no
  // such element.
  out.AddValueChild(u"sNotes"sv, sNotes);
  textFormat->WriteXml(out);
}

// With no context the fields and wrappers are restored, but each line found is discarded.
bool RGUIVevoMapNode::LoadXml(RXMLTag* tag) { return LoadXmlFields(tag, nullptr); }

// A null tag returns false and leaves the node untouched. After that the result is true whatever
// the element held: missing attributes take their defaults and unusable controls are dropped.
bool RGUIVevoMapNode::LoadXmlFields(RXMLTag* tag, RVevoMapReadContext* context) {
  if (!tag) return false;
  // The wrappers and lines below report to this read only (none: nothing).
  RVevoMapReadContext::Scope scope(context);
  if (context) context->nodePlace = {};
  RGUIControl::LoadXml(tag);
  loadedConnections.Reset();
  // Holds the lines of one node at a time: the next node read through the same context empties it,
  // so the lines must be taken out before then.
  if (context) context->nodeLines.clear();

  NodeTexts texts;
  NodePick().Find(*tag, texts);
  nsNodeShape = RXMLTag::ReadIntText(texts[kNodeShape], 0);
  fNodeShapeAspectRatio = RXMLTag::ReadFloatText(texts[kAspectRatio], 0);
  eSubNodeLayout = RXMLTag::ReadIntText(texts[kSubNodeLayout], 0);
  eSubNodeLayoutDirection = RXMLTag::ReadIntText(texts[kSubNodeLayoutDirection], 0);
  fSubNodeLayoutSpacing = RXMLTag::ReadFloatText(texts[kSubNodeLayoutSpacing], 50.0f);
  bLayoutSchemaRoot = RXMLTag::ReadBoolText(texts[kLayoutSchemaRoot], false);
  iDefaultTitleTextHeight = RXMLTag::ReadFloatText(texts[kTitleTextHeight], 0);
  iDefaultBodyTextHeight = RXMLTag::ReadFloatText(texts[kBodyTextHeight], 0);
  fFrameThickness = RXMLTag::ReadFloatText(texts[kFrameThickness], 4.0f);
  cBackgroundColor = ReadMarkedColour(texts[kBackgroundColor], context);
  cFrameColor = ReadMarkedColour(texts[kFrameColor], context);
  // Notes and group colours are read as stored; the change from alpha 253 to 254 applies only to
  // the background and frame colours.
  cNotesBackgroundColor =
      RXMLTag::ReadColorText(texts[kNotesBackgroundColor], RColorRGBA(255, 255, 200, 254));
  notesAlignment = RXMLTag::ReadIntText(texts[kNotesAlignment], 1);
  notesAlignmentV = RXMLTag::ReadIntText(texts[kNotesAlignmentV], 1);
  bShowFrame = RXMLTag::ReadBoolText(texts[kShowFrame], true);
  bShowShadow = RXMLTag::ReadBoolText(texts[kShowShadow], true);
  bForceShape = RXMLTag::ReadBoolText(texts[kForceShape], false);
  bForceColor = RXMLTag::ReadBoolText(texts[kForceColor], false);
  bForceSize = RXMLTag::ReadBoolText(texts[kForceSize], false);
  bDoTextInTheNextColorSchemaApplication =
      RXMLTag::ReadBoolText(texts[kTextInNextSchema], false);
  const RXMLTag::Point userSize =
      RXMLTag::ReadPointText(texts[kUserSize], RXMLTag::Point{0, 0});
  ptUserSize = RPointF{userSize[0], userSize[1]};
  margins.Set(Margins{ReadRect(texts[kHardMargins]), ReadRect(texts[kPercentMargins])});
  const bool grouping = RXMLTag::ReadBoolText(texts[kGroupingSet], false);
  const RColorRGBA groupFrameColour =
      RXMLTag::ReadColorText(texts[kGroupFrame], RColorRGBA(0, 0, 0, 255));
  const RColorRGBA groupFillColour =
      RXMLTag::ReadColorText(texts[kGroupFill], RColorRGBA(0, 0, 0, 255));
  const bool overrideGroupColour = RXMLTag::ReadBoolText(texts[kOverrideGroupColor], false);
  bSubNodesExpanded = RXMLTag::ReadBoolText(texts[kSubNodesExpanded], true);
  if (context && RXMLTag::ReadBoolText(texts[kNodeSelected], false)) context->selectedNode = this;
  // Kept for the test of each line's origin below. Both fall back to 0, so a line that names no
  // origin passes only for a node whose own id is 0.
  const uint64_t nodeId = RXMLTag::ReadUInt64Text(texts[kNodeId], 0);
  if (context) {
    context->nodePlace = {RXMLTag::ReadIntText(texts[kControlType], 0), nodeId,
                          RXMLTag::ReadUInt64Text(texts[kParentId], 0),
                          RXMLTag::ReadIntText(texts[kIndex], -1)};
  }

  if (grouping) {
    // The frame is made before the colours are assigned, so the values from the element stand
    // whatever its creation sets. Without grouping, any stored group colours are ignored and both
    // become fully transparent.
    if (!HasGroupFrame()) CreateGroupFrame();
    cGroupFrame = groupFrameColour;
    cGroupFill = groupFillColour;
    bOverrideGroupColor = overrideGroupColour;
  } else {
    DeleteGroupFrame();
    bOverrideGroupColor = false;
    cGroupFrame = RColorRGBA(0, 0, 0, 0);
    cGroupFill = RColorRGBA(0, 0, 0, 0);
  }
  Invalidate();

  // Empties the child list before the loop adds the wrappers read, which would otherwise join the
  // ones already there.
  RemoveAllChildren();

  bool notesRead = false;
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    RXMLTag* element = tag->GetChildAt(i);
    const std::u16string& name = element->GetName();
    if (name == u"sNotes"sv) {
      sNotes = element->GetValue();
      notesRead = true;
      continue;
    }
    if (name == u"RSpriteTextFormat"sv) {
      textFormat.Change([element](RSpriteTextFormat& f) { f.LoadXml(element); });
      continue;
    }
    // Read below; as a control it would only be made to be thrown away.
    if (name == u"colorSchema"sv) continue;
    // The new control knows the node as parent but is not yet in its child list. Each path below
    // must add it, hand it on or discard it, or nothing would own it. An element that yields no
    // control is skipped without marking a repair.
    RGUIControl* control = CreateFromXml(element, this, false);
    if (!control) continue;
    if (control->ctControlType == RGUIVevoMapNodeChild::kType) {
      auto* wrapper = static_cast<RGUIVevoMapNodeChild*>(control);
      RGUIControl* content = wrapper->GetContent();
      // A wrapper without content is dropped, unless pUnreadContent is set. One kept that way has
      // a null content, hence the checks on content further down.
      if (!content && !wrapper->rare->pUnreadContent) {
        // The context may already name this wrapper as selected; the pointer is cleared before the
        // wrapper is deleted, or it would dangle.
        if (context && context->selectedChild == wrapper) context->selectedChild = nullptr;
        if (context) context->repaired = true;
        Discard(wrapper);
        continue;
      }
      if (content && content->ctControlType == kEditTextType) {
        // The type number alone does not prove the class here, so the cast is checked; content of
        // another class stays as it is.
        if (auto* old = dynamic_cast<RGUIEditTextMultiline*>(content)) {
          content = UpgradeEditText(wrapper, old);
          if (context) context->repaired = true;
        }
      }
      if (content && content->ctControlType == kMultilineTextType) {
        auto* text = static_cast<RGUIEditTextMultiline*>(content);
        const RXMLTag* contentElement = element->GetChildAt(0);
        // The first child element is the wrapper's content as stored. If it is named EditText, the
        // box gets the defaults, 50 to 801 wide and 20 to 801 high; under another name it keeps
        // its own limits when bGrowControlWithText is true.
        const TextLimits limits =
            contentElement && contentElement->GetName() != u"EditText"sv
                ? LimitsOf(*contentElement, text)
                : TextLimits{};
        text->SetSizeLimits(true, 4044, limits.minWidth, limits.maxWidth, limits.minHeight,
                            limits.maxHeight, limits.maxVisible, false);
        // Only a significance of 0 is replaced; other values are kept.
        if (text->GetSignificance() == 0) text->SetSignificance(3);
      } else if (content) {
        content->FitToContent();
      }
      // Comes after the upgrade, so the fonts are those of the box that stays.
      if (context && content) CollectFonts(content, context->fonts);
      const float width = wrapper->GetPreferredWidth();
      const float height = wrapper->GetPreferredHeight();
      // Each side is raised on its own: 12 x 30 becomes 20 x 30, set on wrapper and content alike,
      // and marks a repair. 0 x 30 does too, while 0 x 0 becomes 20 x 20 without the mark.
      if (width < kMinWrapperSide || height < kMinWrapperSide) {
        const float w = std::max(width, kMinWrapperSide);
        const float h = std::max(height, kMinWrapperSide);
        wrapper->SetSize(w, h);
        if (content) content->SetSize(w, h);
        // A wrapper stored 0 x 0 was never laid out: its content sizes it
        // at the first layout whatever it is read as.
        if (context && (width != 0 || height != 0)) context->repaired = true;
      }
      AddChild(wrapper);
      if (content && content->ctControlType == kMultilineTextType)
        static_cast<RGUIEditTextMultiline*>(content)->RequestSnapshot(1.0f, 500);
    } else if (control->ctControlType == RGUIVevoMapConnection::kType) {
      auto* line = static_cast<RGUIVevoMapConnection*>(control);
      // Lines lie on the canvas, never under a node.
      line->parent = nullptr;
      // Read alone, a node has no identity maps to link its lines by: none
      // would ever own them.
      if (context && element->GetAttributeUInt64(u"iOriginNodeID"sv, 0) == nodeId) {
        // Both lists name the same line object. The pair of ids lets it be linked once the nodes
        // are known; nothing in this read puts it into connections.
        context->nodeLines.push_back(
            {line, {nodeId, element->GetAttributeUInt64(u"iTargetNodeID"sv, 0)}});
        loadedConnections.Edit().push_back(line);
      } else {
        // Reached without a context or when the line names another origin. As with wrappers, a
        // selection pointing at the line is cleared before it goes.
        if (context && context->selectedConnection == line) context->selectedConnection = nullptr;
        if (context) context->repaired = true;
        Discard(line);
      }
    } else {
      if (context) context->repaired = true;
      Discard(control);
    }
  }
  // Tests whether the element was met, not whether the notes are empty, so an empty element is not
  // taken for the older form. With neither element nor attribute the notes become empty and the
  // repair is still marked.
  if (!notesRead) {
    const std::u16string* notes = tag->GetAttribute(u"sNotes"sv);
    sNotes = notes ? *notes : std::u16string();
    // The older attribute is written back as an element.
    if (context) context->repaired = true;
  }
  // Made once: a name this long would cost a heap copy at every read.
  static const std::u16string kSchemaElement = u"colorSchema";
  // Without this element the schema is left as it was, unlike the attributes, which fall back to
  // defaults.
  if (const RXMLTag* schema = tag->FindChild(kSchemaElement))
    colorSchema.Change([schema](RColorSchema& s) { s.LoadXml(schema); });
  // Waits for the end of the loop because the format's element may stand anywhere among the
  // children.
  if (context) textFormat->CollectFontNames(context->fonts, false);
  Invalidate();
  return true;
}
