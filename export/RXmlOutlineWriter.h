#pragma once
// RXmlOutlineWriter: the XML outline of a map ("xml"): the declaration,
// the maker's signature comment, then "Root" holding "Content" holding one
// "Node" per node (attribute "Title" when the node has a title text;
// children "Text" per body text, "Notes" when notes are on and present,
// then the sub-nodes' "Node" elements), in the program's XML form with the
// full escaping. The elements are streamed to the file as they are made,
// never held as a tree. Owned by the export menu; main thread. Fails
// (false) for a refused target, a dead editor or a failed write, leaving
// the old file as it was.
#include <string>

class RGUIControl;
class RGUIVevoMapNode;
class RXMLOut;
class RXMLTag;

class RXmlOutlineWriter {
 public:
  bool Write(const std::u16string& path, RGUIControl* editor);
  // The node's "Node" element with its branch: a new tag owned by the
  // caller, null for a null node.
  RXMLTag* MakeOutline(RGUIVevoMapNode* node);
  // The same element written to `out`.
  static void WriteOutline(RXMLOut& out, RGUIVevoMapNode* node);
};
