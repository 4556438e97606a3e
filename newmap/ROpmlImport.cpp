/*
 * Turns the outlines of an OPML body into map nodes, one element at a time, inside the frame of
 * RImportJob. Task loads the file, checks the root, prepares the editor, then walks each child of
 * the body and finishes; a false from Load, PrepareEditor or the walk means the job has already
 * ended, so Task just returns. During the walk ConvertOne runs before an element's children and
 * the layout step after them, and the node ConvertOne answers is the parent its children are made
 * under.
 */
#include "newmap/ROpmlImport.h"

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "newmap/RImportJob.h"
#include "render/RHtmlRichText.h"
#include "render/RSpriteTextFormat.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

constexpr int kSimpleTreeTheme = 24;
constexpr int kCurvedLineTree = 1;
constexpr int kDirectionRight = 4;
constexpr int32_t kTitleSignificance = 1;
constexpr int32_t kNotesSignificance = 4;

std::u16string AttributeOr(const RXMLTag* tag, std::u16string_view name) {
  const std::u16string* value = tag->GetAttribute(name);
  return value != nullptr ? *value : std::u16string();
}

bool HasChildElements(const RXMLTag* tag) { return tag->GetChildCount() != 0; }

void ApplyTheme(RGUIVevoMapEditor* editor) {
  RVevoMapThemes::SetTheme(editor, kSimpleTreeTheme, false, true, true, nullptr);
}

// A comment's text joins the parent's notes after a blank line.
void AddNotes(RGUIVevoMapNode* parent, const std::u16string& plain,
              const RSpriteTextFormat& format) {
  if (!parent->sNotes.empty()) {
    // The two added characters are the blank line's breaks: after notes of 5 characters they take
    // positions 5 and 6, so the new comment's format starts at 7.
    const uint32_t start = static_cast<uint32_t>(parent->sNotes.size()) + 2;
    RSpriteTextFormat notes = *parent->textFormat;
    notes.ApplyRange(&format, start, static_cast<uint32_t>(plain.size()), false);
    parent->sNotes = parent->sNotes.Get() + u"\n\n" + plain;
    parent->textFormat.Set(notes);
    return;
  }
  // The first comment brings its own format for the whole notes and sets background and alignment;
  // later ones leave those alone.
  RSpriteTextFormat notes = format;
  notes.SetSignificance(kNotesSignificance);
  parent->sNotes = plain;
  parent->textFormat.Set(notes);
  parent->cNotesBackgroundColor = RColorRGBA(255, 255, 255, 255);
  parent->notesAlignment = 0;
  parent->notesAlignmentV = 1;
}

// One element: the node it made, or null (a comment that became notes, or
// an element that is not an outline).
RGUIVevoMapNode* ConvertOne(RGUIVevoMapEditor* editor, RGUIVevoMapNode* parent,
                            const RXMLTag* element) {
  if (element->GetName() != u"outline") return nullptr;
  const std::u16string source = AttributeOr(element, u"text");
  std::u16string plain;
  RSpriteTextFormat format;
  // Text that does not parse as rich text is kept literally as the title.
  if (!ParseHtmlRichText(source, plain, format)) plain = source;
  if (format.mpParagraph.find(0) == format.mpParagraph.end())
    format.SetSignificance(kTitleSignificance);

  const bool comment = RStringUtils::ToBool(AttributeOr(element, u"iscomment"));
  // A comment with children needs a node of its own, since null here would leave the children
  // without a parent; one without a parent node has no notes to join.
  if (comment && parent != nullptr && !HasChildElements(element)) {
    AddNotes(parent, plain, format);
    return nullptr;
  }
  RGUIVevoMapNode* node =
      parent != nullptr
          ? RVevoMapContentInsertion::CreateChildNode(editor, parent, plain, true, false, -1, false)
          : RVevoMapContentInsertion::CreateNode(editor, plain, 0.0f, 0.0f, false);
  if (node == nullptr) return nullptr;
  // Creation took the bare text, so the title is set again with its formatting.
  RVevoMapNodeAppearance::SetTitleText(node, plain, &format);

  const std::u16string url = AttributeOr(element, u"url");
  // The type is compared lower-cased, so "Link" counts too; without a target the title stays
  // ordinary text.
  if (RStringUtils::ToLower(AttributeOr(element, u"type")) == u"link" && !url.empty()) {
    RImportJob::ReplaceTitleWithLink(node, plain, url);
  }
  // Last, so that the layout sees the hyperlink where one replaced the title.
  node->LayoutContent(false, false);
  return node;
}

}  // namespace

bool ROpmlImport::ConvertOutline(RImportJob& frame, RGUIVevoMapNode* parent, RXMLTag* element) {
  return frame.WalkBranch(
      parent, element,
      [&](RGUIVevoMapNode* under, RXMLTag* tag) { return ConvertOne(frame.Editor(), under, tag); },
      // Each node of the branch sets its own layout, so none needs to reach
      // below its sub-nodes again.
      [](RGUIVevoMapNode* node, RXMLTag*) {
        RVevoMapLayout::SetSubNodeLayout(node, kCurvedLineTree, kDirectionRight, false, true);
      });
}

void ROpmlImport::Task(RProcessInterface::Key job, ImportTaskArgs* args) {
  RImportJob frame(job, args);
  RXMLDocument document;
  if (!frame.Load(document, u"", u"Failed to load opml xml")) return;
  RXMLTag& root = document.GetRoot();
  // Checked before PrepareEditor, which clears the editor: a file of another kind leaves the open
  // map alone. The root's name is lowered here because LowerCaseNames runs later.
  if (RStringUtils::ToLower(root.GetName()) != u"opml") {
    frame.Fail(u"Failed to load opml xml");
    return;
  }
  if (!frame.PrepareEditor()) return;
  // Must come before FindChild and the walk, which look names up in lower case.
  root.LowerCaseNames();
  RXMLTag* body = root.FindChild(u"body");
  if (body == nullptr) {
    frame.Fail(u"Failed to load opml xml, body tag missing.");
    return;
  }
  frame.BeginWalk(document.CountTags());
  for (uint32_t i = 0; i < body->GetChildCount(); ++i) {
    // A cancel leaves the loop for Finish, which writes the cancelled end state; a false from
    // ConvertOutline returns instead, as the end state is already written.
    if (frame.CancelRequested()) break;
    if (!ConvertOutline(frame, nullptr, body->GetChildAt(i))) return;
  }
  // The theme is set once, after the walk, and not at all when cancelled.
  frame.Finish(&ApplyTheme);
}

bool ImportOpmlFile(const std::u16string& path, RGUIVevoMapEditor* editor, int finishedId,
                    int failedId, int cancelledId, RInput* caller) {
  return RImportJob::Start(path, editor, finishedId, failedId, cancelledId, caller,
                           &ROpmlImport::Task);
}
