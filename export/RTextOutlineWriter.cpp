/*
 * Turns a map's nodes into indented text lines appended to one string. Write tests the target and
 * looks up the live editor before it opens the sink, then lets the lines land in the sink's own
 * buffer and commits at the end. WriteOutline makes the same lines for a single branch in a string
 * of the caller's. Both walk with RExportNodeWalk::Branch and hand one set of labels to WriteNode.
 */
#include "export/RTextOutlineWriter.h"

#include <vector>

#include "export/RExportFile.h"
#include "export/RExportNodeWalk.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLFileSink.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

std::string Label(const char16_t* english) {
  return "> " + RStringUtils::ToUTF8(RLang::GetInstance().Translate(english, u"")) + ": ";
}

// Depth must not be negative, as the cast to size_t would turn it into a huge count; depth 2 gives
// six spaces.
void Line(std::string& out, int depth, const std::string& label, const char16_t* text) {
  out.append(static_cast<size_t>(depth) * 3, ' ');
  out += label;
  RStringUtils::AppendUTF8(text, out);
  out += "\r\n";
}

}  // namespace

RTextOutlineWriter::Labels RTextOutlineWriter::MakeLabels() {
  return {Label(u"Title"), Label(u"Text"), Label(u"Node Notes")};
}

// A null or empty title gives no line, so a node without title, body text or wanted notes leaves
// no trace in the outline.
void RTextOutlineWriter::WriteNode(std::string& out, RGUIVevoMapNode* node, int depth,
                                   const Labels& labels, bool notes) {
  const char16_t* title = RVevoMapNodeGeometry::GetNodeTitleText(node);
  if (title != nullptr && *title != 0) Line(out, depth, labels.title, title);
  RExportNodeWalk::Contents(node, [&](RGUIControl* content) {
    if (RExportNodeWalk::IsBodyText(content)) Line(out, depth, labels.text, content->GetText());
  });
  if (notes && !node->sNotes.empty()) Line(out, depth, labels.notes, node->sNotes.c_str());
}

void RTextOutlineWriter::WriteOutline(std::string& out, RGUIVevoMapNode* node, int depth) {
  const Labels labels = MakeLabels();
  RExportNodeWalk::Branch(
      node, depth,
      [&](RGUIVevoMapNode* n, int d) { WriteNode(out, n, d, labels, RExportFile::IncludeNotes()); },
      [](RGUIVevoMapNode*, int) {});
}

bool RTextOutlineWriter::Write(const std::u16string& path, RGUIControl* source) {
  if (!RExportFile::Prepare(path, u"txt")) return false;
  // Without a map there is nothing to write: the old file stays.
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(source);
  if (editor == nullptr) return false;
  RXMLFileSink sink;
  if (!RExportFile::Open(sink, path)) return false;
  std::string& out = sink.Buffer();
  out += kHeader;
  // Translated once for the whole walk, not again for each node.
  const Labels labels = MakeLabels();
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
    RExportNodeWalk::Branch(
        top, 0,
        [&](RGUIVevoMapNode* n, int d) {
          WriteNode(out, n, d, labels, RExportFile::IncludeNotes());
          // Checked after each node, so a large map need not gather in memory before the commit.
          sink.FlushIfFull();
        },
        [](RGUIVevoMapNode*, int) {});
  }
  return sink.Commit();
}
