/*
 * Writes a branch of nodes as nested elements to an RXMLOut, which may be the stream to a file or
 * the builder of a tag tree. WriteOutline is the shared part: Write calls it for each top-level
 * node, MakeOutline for one node. The walk's first callback opens an element and its second closes
 * it.
 */
#include "export/RXmlOutlineWriter.h"

#include "export/RExportFile.h"
#include "export/RExportNodeWalk.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

void RXmlOutlineWriter::WriteOutline(RXMLOut& out, RGUIVevoMapNode* node) {
  RExportNodeWalk::Branch(
      node, 0,
      [&](RGUIVevoMapNode* n, int) {
        // Left open here, so that the sub-nodes land inside; the leaving callback ends it. The
        // title comes before the children because an attribute belongs to the start tag.
        out.Begin(u"Node");
        const char16_t* title = RVevoMapNodeGeometry::GetNodeTitleText(n);
        if (title != nullptr && *title != 0) out.SetAttribute(u"Title", title);
        RExportNodeWalk::Contents(n, [&](RGUIControl* content) {
          if (RExportNodeWalk::IsBodyText(content)) out.AddValueChild(u"Text", content->GetText());
        });
        if (RExportFile::IncludeNotes() && !n->sNotes.empty())
          out.AddValueChild(u"Notes", n->sNotes);
      },
      [&](RGUIVevoMapNode*, int) { out.End(); });
}

RXMLTag* RXmlOutlineWriter::MakeOutline(RGUIVevoMapNode* node) {
  if (node == nullptr) return nullptr;
  RXMLTagOut out;
  WriteOutline(out, node);
  return out.Release();
}

bool RXmlOutlineWriter::Write(const std::u16string& path, RGUIControl* source) {
  if (!RExportFile::Prepare(path, u"xml")) return false;
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(source);
  if (editor == nullptr) return false;
  return RExportFile::StreamXml(path, [&](RXMLOut& out) {
    out.Begin(u"Root");
    out.Begin(u"Content");
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) WriteOutline(out, top);
    // Closes Content, then Root on the next line.
    out.End();
    out.End();
  });
}
