/*
 * Turns an XML tree of NODE elements into the nodes, connection lines, notes and pictures of a map
 * editor. RFreeVevoImport::Task drives the work through an RImportJob: it loads the document,
 * collects the named styles, walks the tree, then sets the map's direction. For each NODE,
 * ConvertOne creates the map node and lets the Apply helpers add frame, line, rich text and
 * picture. What can only be settled once the tree is complete, the left and right nodes and the
 * line types, is gathered in a shared Context that ApplyDirection reads at the end. Picture
 * references go through ResolvePicture, which accepts only existing files inside the map's own
 * folder.
 */
#include "newmap/RFreeVevoImport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "newmap/RImportJob.h"
#include "render/RHtmlRichText.h"
#include "render/RSpriteTextFormat.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

constexpr int kTopShape = 13;
constexpr int kFilledShape = 5;
constexpr int kCloudShape = 16;
constexpr int kContinuousTree = 9;
constexpr int kDirectionLeft = 3;
constexpr int kDirectionRight = 4;
constexpr int kDirectionLeftRight = 6;
constexpr int kEditTextType = 42;
// Stands for "no colour given": ParseColor's callers pass it as the start value for backgrounds,
// and the helpers compare against it to decide whether a background is set.
const RColorRGBA kNoColor(0, 0, 0, 0);

using Styles = std::map<std::u16string, std::unique_ptr<RXMLTag>>;

// Lives for one import, inside Task. The frame and the styles are borrowed, so both must outlive
// it; the node and line pointers are not owned either.
struct Context {
  RImportJob& frame;
  const Styles& styles;
  std::u16string folder;
  std::vector<RGUIVevoMapNode*> left;
  std::vector<RGUIVevoMapNode*> right;
  // The line types the edges asked for: the map's layout, set after the
  // walk, gives every line its own shape, which would lose them.
  std::vector<std::pair<RGUIVevoMapConnection*, int32_t>> lineTypes;
};

// A null tag is allowed and reads like a missing attribute. An attribute that is present but empty
// returns the empty text, not the fallback.
std::u16string AttributeOr(const RXMLTag* tag, std::u16string_view name,
                           const std::u16string& fallback = u"") {
  const std::u16string* value = tag != nullptr ? tag->GetAttribute(name) : nullptr;
  return value != nullptr ? *value : fallback;
}

// A missing attribute does not skip the parsing: the fallback text is parsed in its place, so
// `start` matters only for what FromHexString leaves unchanged.
RColorRGBA ParseColor(const RXMLTag* tag, std::u16string_view name, const RColorRGBA& start,
                      const char16_t* fallback) {
  RColorRGBA colour = start;
  colour.FromHexString(AttributeOr(tag, name, fallback).c_str());
  return colour;
}

// The node's title text box, or null.
RGUIEditTextMultiline* TitleText(RGUIVevoMapNode* node) {
  RGUIVevoMapNodeChild* item = node->FindTitleItem();
  RGUIControl* content = item != nullptr ? item->GetContent() : nullptr;
  // The static_cast checks nothing itself, so the control type has to be compared first. Callers
  // must be ready for null, as a title item may be absent or hold another kind of control.
  return content != nullptr && content->ctControlType == kEditTextType
             ? static_cast<RGUIEditTextMultiline*>(content)
             : nullptr;
}

// The extension is lowered first, so "PNG" matches "png". Only HOOK elements are filtered this
// way; IMG sources in rich content go straight to AddPicture.
bool IsPictureExtension(const std::u16string& path) {
  static const char16_t* const kExtensions[] = {u"jpg", u"jpeg", u"jfif", u"jpe",
                                                u"png", u"bmp",  u"dib",  u"tga"};
  const std::u16string extension = RStringUtils::ToLower(RFile::GetExtension(path));
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char16_t* e) { return extension == e; });
}

// A reference that ResolvePicture turns down still leaves something in the node: the warning icon
// takes the picture's place.
void AddPicture(RGUIVevoMapNode* node, const std::u16string& folder, const std::u16string& ref) {
  const std::u16string path = RFreeVevoImport::ResolvePicture(folder, ref);
  if (!path.empty())
    RVevoMapContentInsertion::AddImageFromMapFolder(node, path, true, false);
  else
    RVevoMapContentInsertion::AddImageFromFile(node, RFreeVevoImport::kWarningIcon, true);
}

// The IMG elements below a rich content, in document order.
std::vector<const RXMLTag*> Pictures(const RXMLTag* rich) {
  std::vector<const RXMLTag*> found;
  std::vector<const RXMLTag*> stack;
  // Children are pushed last to first so that the first one is popped first. With children A
  // (holding A1) and B, the stack gives A, A1, B, which is document order.
  for (uint32_t i = rich->GetChildCount(); i-- > 0;) stack.push_back(rich->GetChildAt(i));
  while (!stack.empty()) {
    const RXMLTag* tag = stack.back();
    stack.pop_back();
    if (tag->GetName() == u"IMG") found.push_back(tag);
    for (uint32_t i = tag->GetChildCount(); i-- > 0;) stack.push_back(tag->GetChildAt(i));
  }
  return found;
}

// CLOUD decides before the background does: with sub-nodes it becomes a grouping around them,
// without any it becomes a cloud frame on the node itself. The background arrives already opaque
// or equal to kNoColor.
void ApplyBackground(RGUIVevoMapNode* node, RGUIVevoMapNode* parent, const RXMLTag* element,
                     const RColorRGBA& background) {
  const bool set = background != kNoColor;
  if (element->FindChild(u"CLOUD") != nullptr) {
    if (set) node->SetBackgroundColor(background);
    if (element->FindChild(u"NODE") != nullptr) {
      const RColorRGBA frame(50, 50, 255, 255);
      node->SetGrouping(frame, frame.Lighten(0.75f), false, true);
    } else {
      node->BuildFrameSprites(kCloudShape, 0.0f, true, true, false, false, true);
    }
  } else if (set) {
    node->BuildFrameSprites(kFilledShape, 0.0f, true, true, false, false, true);
    node->SetBackgroundColor(background);
    node->fFrameThickness = 2.0f;
    node->InvalidateAll(true);
  } else if (parent != nullptr) {
    // Only sub-nodes get this plain frame; a top node without a background keeps the kTopShape
    // frame that ConvertOne has just built.
    node->BuildFrameSprites(kFilledShape, 0.0f, true, true, false, false, false);
  }
}

// Colours and shapes the line to the parent. A top node has no such line and is left alone, and
// the background colours the line only when neither the node nor its style has an EDGE.
void ApplyEdge(Context& context, RGUIVevoMapNode* node, RGUIVevoMapNode* parent,
               const RXMLTag* edge, const RColorRGBA& background) {
  RGUIVevoMapConnection* line = parent != nullptr ? node->GetParentConnection() : nullptr;
  if (line == nullptr) return;
  if (edge != nullptr) {
    const RColorRGBA colour = ParseColor(edge, u"COLOR", RColorRGBA(0, 0, 0, 255), u"#000000ff");
    line->cColor = colour;
    node->cFrameColor = colour;
    node->SetFrameColor();
    // The default is scaled as well: no WIDTH gives 1.5 * 1.5 = 2.25, raised to 3. A WIDTH of 4
    // gives 6, and 12 gives 18, cut to 16.
    const float width = edge->GetAttributeFloat(u"WIDTH", 1.5f) * 1.5f;
    line->fLineWidth = std::clamp(width, 3.0f, 16.0f);
    const std::u16string style = AttributeOr(edge, u"STYLE", u"bezier");
    // A missing STYLE counts as "bezier" and gives type 0; a style other than the two named here
    // gives type 1.
    line->type = style == u"bezier" || style == u"sharp_bezier" ? 0 : 1;
    line->Invalidate();
    context.lineTypes.emplace_back(line, line->type);
  } else if (background != kNoColor) {
    line->cColor = background;
  }
}

// Relies on Task loading the document with RICHCONTENT as the markup element, so that GetValue
// returns the inner markup for ParseHtmlRichText while the child tags remain for Pictures. With
// several NOTE parts the last one replaces the notes of those before.
void ApplyRichContent(Context& context, RGUIVevoMapNode* node, const RXMLTag* element,
                      const std::u16string& title, const RColorRGBA& titleColour,
                      const RXMLTag* font) {
  // FindChild counts matches from 1, and null marks the end of them.
  for (uint32_t i = 1;; ++i) {
    const RXMLTag* rich = element->FindChild(u"RICHCONTENT", i);
    if (rich == nullptr) break;
    const std::u16string type = AttributeOr(rich, u"TYPE");
    if (type == u"NOTE") {
      std::u16string plain;
      RSpriteTextFormat format;
      ParseHtmlRichText(rich->GetValue(), plain, format);
      node->sNotes = plain;
      node->textFormat.Set(format);
      node->cNotesBackgroundColor = RColorRGBA(255, 255, 255, 255);
      node->notesAlignment = 0;
      node->notesAlignmentV = 1;
    } else if (type == u"NODE") {
      for (const RXMLTag* picture : Pictures(rich)) {
        const std::u16string source = AttributeOr(picture, u"SRC");
        if (!source.empty()) AddPicture(node, context.folder, source);
      }
      // A TEXT attribute wins over the rich text. The check comes after the pictures, so those are
      // added either way.
      if (!title.empty()) continue;
      std::u16string plain;
      RSpriteTextFormat format;
      ParseHtmlRichText(rich->GetValue(), plain, format);
      RGUIEditTextMultiline* text = TitleText(node);
      // Without a title box the text goes into a new body text; if that yields no text box, this
      // part's text is skipped and the loop moves on.
      if (text == nullptr) {
        RGUIControl* body = RVevoMapContentInsertion::AddBodyText(node, u"", true, false);
        if (body == nullptr || body->ctControlType != kEditTextType) continue;
        text = static_cast<RGUIEditTextMultiline*>(body);
      }
      text->SetText(plain.c_str());
      text->SetTextFormat(format);
      RColorRGBA colour = titleColour;
      colour.a = 254;
      text->SetTextColor(colour);
      // The font only switches bold and italic on here. Passing a false value would override what
      // the format set just above has brought from the markup.
      if (font != nullptr && font->GetAttributeBool(u"BOLD", false)) text->SetBold(true);
      if (font != nullptr && font->GetAttributeBool(u"ITALIC", false)) text->SetItalic(true);
    }
  }
}

// Uses the first HOOK whose URI has a picture extension and ignores later ones; hooks without a
// URI or with another extension are passed over.
void ApplyHook(Context& context, RGUIVevoMapNode* node, const RXMLTag* element) {
  for (uint32_t i = 1;; ++i) {
    const RXMLTag* hook = element->FindChild(u"HOOK", i);
    if (hook == nullptr) return;
    const std::u16string uri = AttributeOr(hook, u"URI");
    if (uri.empty() || !IsPictureExtension(uri)) continue;
    RGUIEditTextMultiline* title = TitleText(node);
    // An empty title is removed so that the picture does not sit beside a blank text box. Rich
    // text must already be in place by now, otherwise a title about to be filled would look empty.
    if (title != nullptr && (title->GetText() == nullptr || *title->GetText() == 0))
      RImportJob::RemoveTitle(node);
    AddPicture(node, context.folder, uri);
    return;
  }
}

// One element: the node it made, null for any other element.
RGUIVevoMapNode* ConvertOne(Context& context, RGUIVevoMapNode* parent, const RXMLTag* element) {
  if (element->GetName() != u"NODE") return nullptr;
  RGUIVevoMapEditor* editor = context.frame.Editor();
  const std::u16string title = AttributeOr(element, u"TEXT");
  RGUIVevoMapNode* node =
      parent != nullptr
          ? RVevoMapContentInsertion::CreateChildNode(editor, parent, title, true, false, -1, false)
          : RVevoMapContentInsertion::CreateNode(editor, title, 0.0f, 0.0f, false);
  if (node == nullptr) return nullptr;
  if (parent == nullptr) node->BuildFrameSprites(kTopShape, 0.0f, true, true, false, false, true);

  // An unknown style name leaves this null, and the node then uses just its own attributes and
  // children.
  const RXMLTag* style = nullptr;
  const std::u16string styleName = AttributeOr(element, u"STYLE_REF");
  if (!styleName.empty()) {
    auto found = context.styles.find(styleName);
    if (found != context.styles.end()) style = found->second.get();
  }
  const std::u16string* link = element->GetAttribute(u"LINK");
  // The link is attached to the title text, so a LINK on a node without TEXT is ignored.
  if (link != nullptr && !title.empty()) RImportJob::ReplaceTitleWithLink(node, title, *link);

  const RColorRGBA titleColour =
      ParseColor(element, u"COLOR", RColorRGBA(0, 0, 0, 255), u"#000000ff");
  if (RGUIEditTextMultiline* text = TitleText(node)) {
    text->SetTextColor(titleColour);
    text->InvalidateAll(true);
  }

  RColorRGBA background = ParseColor(element, u"BACKGROUND_COLOR", kNoColor, u"#00000000");
  // The node's own background comes first; the style is asked only when the node gives none.
  if (background == kNoColor && style != nullptr)
    background = ParseColor(style, u"BACKGROUND_COLOR", kNoColor, u"#00000000");
  // A given colour is made fully opaque. The unset value must stay as it is, because
  // ApplyBackground and ApplyEdge recognise it by comparing with kNoColor.
  if (background != kNoColor) background.a = 255;
  ApplyBackground(node, parent, element, background);

  const RXMLTag* font = element->FindChild(u"FONT");
  // The style's FONT replaces a missing one as a whole. A node with its own FONT takes no single
  // attribute, such as SIZE, from the style.
  if (font == nullptr && style != nullptr) font = style->FindChild(u"FONT");
  if (font != nullptr) {
    // Sizes are tripled: 12 becomes 36, and a FONT without SIZE gives 30. The node keeps the
    // height even when it has no title box to apply it to.
    const float height = font->GetAttributeFloat(u"SIZE", 10.0f) * 3.0f;
    node->iDefaultTitleTextHeight = height;
    RGUIEditTextMultiline* text = TitleText(node);
    if (text != nullptr) {
      text->SetTextHeight(height);
      text->SetBold(font->GetAttributeBool(u"BOLD", false));
      text->SetItalic(font->GetAttributeBool(u"ITALIC", false));
    } else {
      node->Invalidate();
    }
  }

  // The value is upper-cased here so that "left" and "LEFT" count alike. Nodes with neither side
  // go in no list and keep their place in ApplyDirection.
  const std::u16string position = RStringUtils::ToUpper(AttributeOr(element, u"POSITION"));
  if (position == u"LEFT") context.left.push_back(node);
  if (position == u"RIGHT") context.right.push_back(node);

  const RXMLTag* edge = element->FindChild(u"EDGE");
  if (edge == nullptr && style != nullptr) edge = style->FindChild(u"EDGE");
  ApplyEdge(context, node, parent, edge, background);
  // Rich content has to come before the hook, which looks at whether the title is still empty, and
  // the layout comes last so that it covers all the content added.
  ApplyRichContent(context, node, element, title, titleColour, font);
  ApplyHook(context, node, element);
  node->LayoutContent(false, false);
  return node;
}

// Every STYLENODE of the tree, by its TEXT; a later one replaces an earlier.
bool CollectStyles(RImportJob& frame, const RXMLTag& top, Styles& styles) {
  std::vector<const RXMLTag*> stack{&top};
  while (!stack.empty()) {
    if (!frame.CheckCancel()) return false;
    const RXMLTag* tag = stack.back();
    stack.pop_back();
    if (tag->GetName() == u"STYLENODE") {
      const std::u16string text = AttributeOr(tag, u"TEXT");
      // The map owns a copy of the tag, so ConvertOne's style pointers depend on the map, not on
      // the document.
      if (!text.empty()) styles[text] = std::make_unique<RXMLTag>(*tag);
    }
    // Reverse pushing gives document order, which is what makes "later" in the rule above mean
    // later in the file.
    for (uint32_t i = tag->GetChildCount(); i-- > 0;) stack.push_back(tag->GetChildAt(i));
  }
  return true;
}

// The walk starts with a null parent, so a NODE at the head of the branch becomes a top node. The
// first callback makes a node from an element, the second runs on it once its sub-nodes exist.
bool ConvertBranch(Context& context, RXMLTag* element) {
  return context.frame.WalkBranch(
      nullptr, element,
      [&](RGUIVevoMapNode* under, RXMLTag* tag) { return ConvertOne(context, under, tag); },
      // Folding waits for the sub-nodes; a cancelled import folds nothing.
      [&](RGUIVevoMapNode* node, RXMLTag* tag) {
        if (tag->GetAttributeBool(u"FOLDED", false) && !context.frame.CancelRequested() &&
            node->bSubNodesExpanded)
          node->Collapse();
      });
}

// The map's direction from the first-level positions: right-hand nodes
// after those without one, left-hand ones last.
void ApplyDirection(RGUIVevoMapEditor* editor, Context& context) {
  RGUIVevoMapNode* first = editor->GetFirstTopLevelNode();
  if (first == nullptr) return;
  if (!context.left.empty() && context.right.empty()) {
    RVevoMapLayout::SetSubNodeLayout(first, kContinuousTree, kDirectionLeft, true, false);
  } else if (context.left.empty() && !context.right.empty()) {
    // With positions on one side only, no node has to move; the layout's direction is enough.
    RVevoMapLayout::SetSubNodeLayout(first, kContinuousTree, kDirectionRight, true, false);
  } else {
    // All listed nodes are taken out before any goes back, and each is put back at the end.
    // Sub-nodes A (left), B (right), C (no position) end up as C, B, A. The pointers are used
    // again after DeleteNodeSubtree, so that call must leave the nodes alive. With both lists
    // empty, only the layout is set.
    std::vector<RGUIVevoMapNode*> moved;
    for (RGUIVevoMapNode* node : context.left) moved.push_back(node);
    for (RGUIVevoMapNode* node : context.right) moved.push_back(node);
    for (RGUIVevoMapNode* node : moved) editor->DeleteNodeSubtree(node, true);
    for (RGUIVevoMapNode* node : context.right) editor->ReinsertNode(first, node, true, -1);
    for (RGUIVevoMapNode* node : context.left) editor->ReinsertNode(first, node, true, -1);
    RVevoMapLayout::SetSubNodeLayout(first, kContinuousTree, kDirectionLeftRight, true, false);
  }
  first->InvalidateAll(true);
  for (const auto& [line, type] : context.lineTypes) {
    // Moving nodes and setting the layout may have done away with a recorded line, so it is
    // checked for life before its type is read; the order of the two tests matters.
    if (!IsControlAlive(line, RGUIVevoMapConnection::kType) || line->type == type) continue;
    line->type = type;
    line->InvalidateAll(false);
  }
}

}  // namespace

// Decodes the reference, makes it a full path and returns the real path of the file, or an empty
// text for whatever does not name an existing file below `folder`.
std::u16string RFreeVevoImport::ResolvePicture(const std::u16string& folder,
                                               const std::u16string& ref) {
  std::u16string path = RStringUtils::URLDecodeW(ref);
  // A decoded "%00" would end the text early at the c_str() calls below, so the path checked would
  // not be the path given. An empty folder offers nothing to compare with.
  if (path.find(u'\0') != std::u16string::npos || folder.empty()) return {};
  const std::u16string lower = RStringUtils::ToLower(path.substr(0, 16));
  if (lower.rfind(u"file://localhost/", 0) == 0) {
    path.erase(0, 16);
  } else if (lower.rfind(u"file://", 0) == 0) {
    path.erase(0, 7);
  } else if (lower.rfind(u"file:", 0) == 0) {
    path.erase(0, 5);
  }
  // Done before the test for a leading slash, so that "\pics\a.png" counts as absolute and
  // "pics\a.png" as relative to the folder.
  std::replace(path.begin(), path.end(), u'\\', u'/');
  if (path.empty()) return {};
  if (path.front() != u'/') path = folder + u"/" + path;
  // The real places of both, links followed, so that neither ".." nor a
  // link leads out of the folder.
  std::string utf8Folder, utf8Path;
  RStringUtils::UTF16ToUTF8(folder.c_str(), utf8Folder);
  RStringUtils::UTF16ToUTF8(path.c_str(), utf8Path);
  // With a null buffer realpath allocates its result, which must be freed here, and it returns
  // null when the path does not exist; a missing picture therefore ends as an empty result.
  char* realFolder = realpath(utf8Folder.c_str(), nullptr);
  char* realPath = realpath(utf8Path.c_str(), nullptr);
  std::u16string result;
  if (realFolder != nullptr && realPath != nullptr) {
    std::string base(realFolder);
    // The closing slash keeps a sibling with the same beginning out: "/maps/" is no prefix of
    // "/maps2/a.png", while "/maps" would be.
    if (base.empty() || base.back() != '/') base += '/';
    const std::string found(realPath);
    if (found.rfind(base, 0) == 0 && found.size() > base.size()) {
      std::u16string wide;
      RStringUtils::UTF8ToUTF16(found.c_str(), wide);
      if (RFile::FileExists(wide) && !RFile::IsFolder(wide)) result = wide;
    }
  }
  // Reached on success and failure alike; free accepts the null of a failed realpath.
  free(realFolder);
  free(realPath);
  return result;
}

void RFreeVevoImport::Task(RProcessInterface::Key job, ImportTaskArgs* args) {
  RImportJob frame(job, args);
  RXMLDocument document;
  if (!frame.Load(document, u"RICHCONTENT", u"Failed to load FreeVevo xml")) return;
  RXMLTag& root = document.GetRoot();
  // Must run before any lookup, since element and attribute names are compared in upper case
  // everywhere here.
  root.UpperCaseNames();
  if (!frame.PrepareEditor()) return;
  frame.BeginWalk(document.CountTags());
  Styles styles;
  // Styles are gathered in a pass of their own, so a node can refer to a style that stands later
  // in the file.
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    if (frame.CancelRequested()) break;
    if (!CollectStyles(frame, *root.GetChildAt(i), styles)) return;
  }
  // The folder as the path names it (RFile's helpers would decode it).
  const size_t cut = frame.Path().find_last_of(u"/\\");
  // "/maps/plan.mm" gives "/maps"; a bare file name gives ".", the current folder, which
  // ResolvePicture can still turn into a real path.
  const std::u16string folder =
      cut == std::u16string::npos ? std::u16string(u".") : frame.Path().substr(0, cut);
  Context context{frame, styles, folder, {}, {}, {}};
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    if (frame.CancelRequested()) break;
    if (!ConvertBranch(context, root.GetChildAt(i))) return;
  }
  // A cancelled walk leaves the tree partial, so the nodes are not rearranged then, but Finish is
  // still called.
  if (!frame.CancelRequested()) ApplyDirection(frame.Editor(), context);
  frame.Finish(nullptr);
}

// Hands everything on to RImportJob::Start with Task as the work to run; the result is what Start
// returns.
bool ImportFreeVevoFile(const std::u16string& path, RGUIVevoMapEditor* editor, int finishedId,
                        int failedId, int cancelledId, RInput* caller) {
  return RImportJob::Start(path, editor, finishedId, failedId, cancelledId, caller,
                           &RFreeVevoImport::Task);
}
