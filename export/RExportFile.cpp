/*
 * Checks export targets and frames the XML files written to them. StreamXml opens the sink, puts
 * the head into its buffer, lets the callback add elements through a stream over that same buffer,
 * and commits last. A return before the commit leaves the target untouched.
 */
#include "export/RExportFile.h"

#include "export/RExportFormats.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RSignature.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLFileSink.h"
#include "foundation/RXMLStreamOut.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

bool RExportFile::Prepare(const std::u16string& path, const std::u16string& extension) {
  if (path.empty()) return false;
  std::u16string own = RFile::GetExtension(path);
  // Only the path's side is lowered, so `extension` has to arrive in lower case.
  RStringUtils::MakeLower(own);
  if (own != extension) return false;
  // Only the folders: no empty file stands in for the target before the
  // complete one replaces it.
  return RFile::CreateParentFolder(path);
}

RGUIVevoMapEditor* RExportFile::LiveEditor(RGUIControl* editor) {
  // The liveness and type test must precede the cast, which checks nothing itself.
  if (editor == nullptr || !IsControlAlive(editor, RGUIVevoMapEditor::kType)) return nullptr;
  return static_cast<RGUIVevoMapEditor*>(editor);
}

bool RExportFile::Open(RXMLFileSink& sink, const std::u16string& path) {
  for (int i = 0; i < RXMLDocument::kFileTries; ++i) {
    if (sink.Open(path)) return true;
    // Blocks the calling thread, and also after the last failed try: a full failure costs
    // kFileTries pauses.
    RDevice::Sleep(RXMLDocument::kFileRetryPauseMs);
  }
  return false;
}

void RExportFile::AppendXmlHead(std::string& out) {
  // The document gets no root element, so only the head is written.
  RXMLDocument document;
  document.AddCommentLine(RSignature::Comment());
  std::u16string head;
  document.Write(head, nullptr, true, true, u"", false);
  RStringUtils::AppendUTF8(head, out);
}

bool RExportFile::StreamXml(const std::u16string& path,
                            const std::function<void(RXMLOut&)>& write) {
  RXMLFileSink sink;
  if (!Open(sink, path)) return false;
  AppendXmlHead(sink.Buffer());
  // The whole text stays in the buffer until the commit: the stream keeps
  // positions in it while elements are open.
  RXMLStreamOut out(sink.Buffer());
  write(out);
  if (out.Failed() || !out.Idle()) return false;
  return sink.Commit();
}

bool RExportFile::IncludeNotes() {
  return RSettings::GetBool(RExportFormats::kSection, RExportFormats::kGroup,
                            RExportFormats::kIncludeNotesOption,
                            RExportFormats::kIncludeNotesDefault);
}
