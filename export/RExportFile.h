#pragma once
// RExportFile: what every outline writer does before it writes and the
// pieces they share. A target is checked (a path, the writer's extension
// compared lower-cased) and its missing folders are made; it is never
// deleted first: the writers stream into a temporary file beside the target
// (RXMLFileSink), which replaces it only once complete, so a failed export
// leaves the user's file as it was and no temporary file behind. Main
// thread (the writers run inside the export menu's command); failures are
// false results.
#include <functional>
#include <string>

class RGUIControl;
class RXMLOut;
class RGUIVevoMapEditor;
class RXMLFileSink;

class RExportFile {
 public:
  RExportFile() = delete;

  // A non-empty path whose extension, lower-cased, is `extension`, with
  // its folders made.
  static bool Prepare(const std::u16string& path, const std::u16string& extension);
  // The editor when it is a live map editor, else null.
  static RGUIVevoMapEditor* LiveEditor(RGUIControl* editor);
  // Opens the temporary file of the target, with the document writer's
  // tries; refused for a folder or a read-only target.
  static bool Open(RXMLFileSink& sink, const std::u16string& path);
  // The declaration and the comment block with the maker's signature, as
  // RXMLDocument writes them before the root, as UTF-8.
  static void AppendXmlHead(std::string& out);
  // An XML file of the program's form: that head, then the elements that
  // `write` puts into the stream (full escaping), in place of the target
  // once complete.
  static bool StreamXml(const std::u16string& path, const std::function<void(RXMLOut&)>& write);
  // The current format's notes option.
  static bool IncludeNotes();
};
