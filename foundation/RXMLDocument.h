#pragma once
// An XML file in the program's own text form: the root element, the
// declaration line, a comment block and the source text it was parsed from.
//
// The writer's form: no indentation, attributes sorted by name, CR LF after
// every end tag and after a start tag that is followed by children, the
// declaration only on request. The reader is tolerant rather than
// validating: it reads what the writer produces and the usual subset of
// foreign XML (see RXMLReader.cpp), in time linear in the text. Whatever
// the writer writes reads back as it was. A document is used by one thread
// at a time (often a job's); failures are false results.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/RProcessInterface.h"
#include "foundation/RXMLTag.h"

class RXMLDocument {
 public:
  using JobKey = RProcessInterface::Key;

  // Files are read and written with this many tries, this far apart.
  static constexpr int kFileTries = 20;
  static constexpr uint32_t kFileRetryPauseMs = 20;
  // Deeper input fails to parse instead of exhausting the stack.
  static constexpr uint32_t kMaxDepth = 512;

  RXMLDocument();
  RXMLDocument(const RXMLDocument& other);
  RXMLDocument& operator=(const RXMLDocument& other);
  ~RXMLDocument() = default;

  // Every tree operation on a document is an operation of its root.
  RXMLTag& GetRoot() { return m_root; }
  const RXMLTag& GetRoot() const { return m_root; }

  const std::u16string& GetDeclaration() const { return m_declaration; }
  void SetDeclaration(const std::u16string& declaration) { m_declaration = declaration; }
  const std::u16string& GetComment() const { return m_comment; }
  // Appends the text and CR LF to the comment block.
  void AddCommentLine(const std::u16string& text);
  // The text last parsed; element content positions index into it.
  const std::u16string& GetSource() const { return m_source; }
  // Whether the last load or parse succeeded.
  bool IsLoaded() const { return m_loaded; }

  // Reads a UTF-8 file and parses it. False when the file cannot be read
  // (the tree is then untouched) or the parse fails.
  bool LoadFile(const std::u16string& path, JobKey job = nullptr, bool findDeclaration = false,
                bool unescape = true);
  // Replaces the tree and the source. With findDeclaration the text must
  // begin with an "<?xml ...?>" declaration. A job whose cancel is
  // requested makes the parse fail; progress is reported to it. Element and
  // attribute names holding a character that no XML name has (quotes, '=',
  // '<', '>', '/', white space) make the parse fail.
  bool Parse(const std::u16string& text, JobKey job = nullptr, bool findDeclaration = false,
             bool unescape = true);
  // The same, keeping the text itself as the source instead of a copy.
  bool Parse(std::u16string&& text, JobKey job = nullptr, bool findDeclaration = false,
             bool unescape = true);
  // Writes the document (root tags included) as a UTF-8 file, streamed
  // into a temporary file that replaces the old one when complete (never a
  // folder or a read-only file). The old file stays when the job is
  // cancelled or Write fails.
  bool SaveFile(const std::u16string& path, JobKey job = nullptr, bool writeDeclaration = false,
                bool escape = true, const std::u16string& escapeList = u"");
  // Serialises into `output` (cleared first); false when the job was
  // cancelled or a name could not be read back (a character that the reader
  // refuses, an element name beginning with '!' or '?'). Trims the stored
  // comment and removes comment markers in it.
  bool Write(std::u16string& output, JobKey job, bool writeDeclaration, bool escape,
             const std::u16string& escapeList, bool writeRootTags);
  // The root plus every descendant.
  uint32_t CountTags() const;

  static bool EscapeText(std::u16string& text, const std::u16string& escapeList,
                         bool escapeLineBreaks);

 private:
  void Adopt();
  // Write into a wide text or into UTF-8 bytes.
  template <typename Out>
  bool WriteTo(Out& output, JobKey job, bool writeDeclaration, bool escape,
               const std::u16string& escapeList, bool writeRootTags);

  RXMLTag m_root;
  std::u16string m_declaration;
  std::u16string m_comment;
  std::u16string m_source;
  bool m_loaded = false;
};

// True when every character is tab, LF, CR or space (also for no characters).
bool IsXMLWhitespace(const char16_t* chars, size_t count);
// True when the name holds a quote, '=', '<', '>', '/' or white space: no
// XML name has them, and the reader cannot read them back.
bool IsXMLNameRefused(std::u16string_view name);
