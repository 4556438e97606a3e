#include "export/RXmlOutlineWriter.h"

#include "export/RExportFile.h"
#include "export/RExportNodeWalk.h"
#include "foundation/RXMLFileSink.h"
#include "foundation/RXMLStreamOut.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

void RXmlOutlineWriter::WriteOutline(RXMLOut& out, RGUIVevoMapNode* node) {
  RExportNodeWalk::Branch(
      node, 0,
      [&](RGUIVevoMapNode* n, int) {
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
  RXMLFileSink sink;
  if (!RExportFile::Open(sink, path)) return false;
  RExportFile::AppendXmlHead(sink.Buffer());
  // The whole text stays in the buffer until the commit: the stream keeps
  // positions in it while elements are open.
  RXMLStreamOut out(sink.Buffer());
  out.Begin(u"Root");
  out.Begin(u"Content");
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) WriteOutline(out, top);
  out.End();
  out.End();
  if (out.Failed()) return false;
  return sink.Commit();
}
