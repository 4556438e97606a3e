#pragma once
// ROpmlWriter: the OPML 2.0 outline of a map ("opml"): the declaration and
// the maker's signature comment, "opml" (version "2.0") holding "head"
// (title = the map's file name, dateCreated, dateModified, and empty
// ownerName and ownerEmail) and "body" with one "outline" per node. Rich
// text is inline markup (b, i, u, s; RGUIEditTextMultiline::
// GetInlineMarkupText, known to the outline writers as GetContentXmlText)
// kept as an attribute value, which the writer escapes; hyperlinks, lists, check boxes and radio buttons become
// "outline" children of their node, notes an "outline" marked isComment.
// Dates are RFC 822 times in GMT with English names, whatever the locale.
// The elements are streamed to the file as they are made. Owned by the
// export menu; main thread. Fails (false) for a refused target, a dead
// editor or a failed write, leaving the old file as it was.
#include <cstdint>
#include <string>

class RGUIControl;
class RGUIVevoMapNode;
class RXMLOut;
class RXMLTag;

class ROpmlWriter {
 public:
  bool Write(const std::u16string& path, RGUIControl* editor);
  // The node's "outline" element with its branch: a new tag owned by the
  // caller, null for a null node.
  RXMLTag* MakeOutline(RGUIVevoMapNode* node);
  static void WriteOutline(RXMLOut& out, RGUIVevoMapNode* node);
  // "Tue, 03 Mar 2026 14:05:09 GMT"; empty for a time that cannot be
  // broken down.
  static std::u16string FormatDate(int64_t time);

 private:
  static void WriteContent(RXMLOut& out, RGUIControl* content);
};
