#pragma once
// RForeignXmlLoader: reads the XML files of other programs (outlines and
// maps to import) into an RXMLDocument through libxml2, which the program's
// own reader (a strict subset, for its own files) is not meant to replace.
//
// What it accepts: the encodings a file declares or its byte-order mark
// shows (UTF-8, UTF-16, ISO-8859-1, windows-1252), a DOCTYPE with its
// internal subset (skipped: references to the entities declared there give
// nothing), character data as text, attributes over several lines, and the
// HTML named entities ("&nbsp;") as their characters. Comments and
// processing instructions are dropped; namespace prefixes stay part of the
// names. An element's value is its direct text; whitespace between child
// elements is dropped. The element named by `markupElement` (compared
// without case) keeps its inner markup as its value, as UTF-8 XML text
// turned UTF-16, besides its children.
//
// What it refuses: text that is not well-formed, nesting beyond libxml2's
// depth limit (256) and entity expansion beyond its bounds. Nothing is
// fetched from the network and no external entity or DTD is read.
//
// Any thread; a document is used by one thread at a time. Failures are
// false results, with libxml2's message and line in `error`; the document
// is untouched then.
#include <cstddef>
#include <string>

class RXMLDocument;

class RForeignXmlLoader {
 public:
  RForeignXmlLoader() = delete;

  // Reads the file with the document reader's tries and pauses, then
  // parses it.
  static bool LoadFile(const std::u16string& path, RXMLDocument& document,
                       const std::u16string& markupElement = u"",
                       std::u16string* error = nullptr);
  static bool Parse(const char* data, size_t size, RXMLDocument& document,
                    const std::u16string& markupElement = u"", std::u16string* error = nullptr);
};
