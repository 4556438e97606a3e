#pragma once
// RXMLReader: the tolerant parser of the program's XML files, over a window
// of text. RXMLDocument parses a whole text in one window; RXMLStreamReader
// parses a file through a window that a Source refills as the parser
// reaches its end, dropping text before a kept position, so that an element
// larger than the window grows it instead of being parsed again.
//
// It reads what the writer produces and a practical subset of foreign XML.
// Outside it: document type declarations and character-data sections (a
// "<!" token always runs to the next "-->"), and mixed content, of which
// only the text before the first child is kept. Processing instructions are
// skipped; comments are skipped wherever an element or an end tag may
// stand. Positions are counted from the start of the whole text. Only for
// the XML readers' sources: not meant for wide inclusion.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

class RXMLReader {
 public:
  class Source {
   public:
    virtual ~Source() = default;
    // Appends more text to `window`, whose first character stands at
    // `base` in the whole text; it may first drop the characters before
    // `keep` (moving `base` up). False at the end of the text or on a
    // failure.
    virtual bool More(std::u16string& window, size_t& base, size_t keep) = 0;
    // True when the text after the window certainly runs blank (tab, LF,
    // CR, space) up to a '<': such text may go as it is read. A look ahead
    // that costs a pass over that run; false when unsure.
    virtual bool BlankToBracket() { return false; }
  };

  // Without a source the window is the whole text. With keepPositions each
  // tag records where its content stands in the text (RXMLDocument's
  // source); a tag read from a stream has no source to point into.
  RXMLReader(std::u16string& window, RXMLDocument::JobKey job, bool unescape,
             Source* source = nullptr, bool keepPositions = true)
      : m_text(window), m_job(job), m_unescape(unescape), m_source(source),
        m_keepPositions(keepPositions) {}

  bool ReadDeclaration(std::u16string& declaration);
  bool ReadElement(RXMLTag& tag, uint32_t depth);

  // ---- An element a child at a time ----
  // Reads an element's start tag and its text: 1 when content follows
  // (`startTag` gets the start tag's text), 0 for an element that ended
  // there ("<name/>"), -1 for malformed text or the text's end.
  int ReadElementStart(RXMLTag& tag, std::u16string& startTag);
  // Then each call reads what comes next inside it: 1 a child element
  // (into `child`, at `depth`), 0 the element's end tag, -1 malformed text
  // or the text's end.
  int ReadElementChild(const std::u16string& startTag, RXMLTag& child, uint32_t depth);
  // Text before the position where the next read starts may be dropped.
  void KeepFromHere() { m_keep = m_pos; }
  // Empties a tag that this reader filled, keeping its descendants, their
  // strings and attribute entries for the next elements: a file of many
  // alike elements is then read with almost no allocation or copying.
  void Recycle(RXMLTag& tag);

  RXMLReader(const RXMLReader&) = delete;
  RXMLReader& operator=(const RXMLReader&) = delete;
  ~RXMLReader();

 private:
  struct Token {
    size_t start = 0;
    size_t end = 0;  // index of the closing '>'
    size_t Length() const { return end - start + 1; }
  };

  size_t End() const { return m_base + m_text.size(); }
  char16_t At(size_t i) const { return m_text[i - m_base]; }
  std::u16string_view View(size_t from, size_t count) const {
    return std::u16string_view(m_text).substr(from - m_base, count);
  }
  // Asks the source for more text; false when none came.
  bool More();
  // True when position i is in the window (refilling it as needed).
  bool Ensure(size_t i);
  // The position of the next `c` at or after `from` in the window, or npos.
  size_t FindInWindow(char16_t c, size_t from) const;
  // The position of the next `c` at or after `from`; npos at the text's end.
  // With `dropPassed` nothing before `from` is needed, nor what the search
  // passes over: the window does not grow with it.
  size_t Find(char16_t c, size_t from, bool dropPassed = false);
  // Find(u'<', m_pos) for the root's text in a stream: a blank run that
  // the source finds blank up to the '<' goes as it is read, the read
  // position moving along with it.
  size_t FindPastBlankRun();

  int ReadOpening(Token& open, RXMLTag& tag);
  int ReadOpeningTag(Token& open, RXMLTag& tag);
  // Steps over what stands before the next bracket when it is no text:
  // nothing, or the writer's line break. False when it may be text.
  bool SkipNoText();
  void ReadText(RXMLTag& tag, bool rootOfStream = false);
  // After the start of an element whose start tag is the token `open` in
  // the window or else the text `openText`: 1 when a child starts at the
  // read position, 0 after the element's end tag (its start in
  // `closeStart`), -1 for malformed text or the text's end. `name`, when
  // known, is the element's name as read from `open`.
  int ReadInside(const Token* open, const std::u16string* openText, const std::u16string* name,
                 size_t& closeStart);
  // ReadInside's usual answers, where the read stands on a '<' (or the
  // writer's line break and one) whose token the window holds: 1 a child
  // starts there, 0 the element's own end tag as the writer makes it
  // ("</name>"); kNotInPlace for anything else, having changed nothing.
  int ReadInsideInPlace(const std::u16string& name, size_t& closeStart);
  bool ReadToken(Token& token, bool skipInstructions);
  bool IsComment(const Token& token) const;
  bool ReadNonComment(Token& token);
  bool ReadStartTag(const Token& token, RXMLTag& tag);
  // A start tag at the read position in the writer's form, read in one
  // pass without first finding its end: 1 content follows, 0 it ended
  // ("<name .../>"), -1 malformed; kNotInPlace when it is not in that form
  // or not whole in the window, having changed nothing.
  static constexpr int kNotInPlace = 2;
  int ReadStartTagInPlace(Token& open, RXMLTag& tag);
  // The attributes in [from, to). With `open` (whose start is the tag's
  // '<'), `to` is unknown: the list runs to the '>' that ends the tag,
  // which goes into `open` (the token is read the usual way when the list
  // is not in the writer's form).
  bool ReadAttributes(size_t from, size_t to, RXMLTag& tag, Token* open = nullptr);
  // Fills `entries` from its start, reusing the entries it holds, and
  // counts those read; `namesKept` is cleared unless every one read went
  // into an entry that already had its name. The first `accepted` entries
  // hold names this reader accepted. 1 read, 0 malformed. With `close`,
  // `to` is the window's end and the list ends at the first '>' (or "/>")
  // where a name could start, whose '>' goes into `close`; kNotInPlace when
  // a unit outside the writer's form or the window's end comes first.
  int ReadAttributeList(size_t from, size_t to, std::vector<RXMLAttribute>& entries,
                        size_t& count, bool& namesKept, size_t accepted,
                        size_t* close = nullptr);
  RXMLTag* NewTag();
  bool Closes(std::u16string_view open, const Token& close) const;
  bool ReportProgress() const;

  void AdoptPending(RXMLTag& tag, size_t first);

  std::u16string& m_text;
  RXMLDocument::JobKey m_job;
  bool m_unescape;
  Source* m_source;
  bool m_keepPositions;
  size_t m_base = 0;
  size_t m_keep = 0;
  size_t m_pos = 0;
  // Between the top elements of a stream: the text before the next '<' is
  // skipped, and the opening element is held as a copy, so the window keeps
  // nothing of what the token search passes over.
  bool m_betweenTop = false;
  // Children read but not yet handed to their parent.
  std::vector<RXMLTag*> m_pending;
  // The attributes of the start tag being read.
  std::vector<RXMLAttribute> m_attributes;
  // What Recycle kept for reuse: tags (with their attribute blocks) and
  // the block of the tag it emptied.
  std::vector<RXMLTag*> m_spareTags;
  std::vector<RXMLAttribute> m_spareAttributes;
  std::vector<RXMLAttribute> m_topEntries;
  RXMLAttributeMap::NameIndex m_topNames;
  // The block of the tag whose start tag is being read.
  std::vector<RXMLAttribute> m_kept;
  RXMLAttributeMap::NameIndex m_keptNames;
  std::vector<RXMLTag*> m_recycleWalk;
  std::vector<RXMLTag*> m_recycleOrder;
  // The attribute blocks of recycled tags, by the name of the element that
  // held them: an element of that name mostly has the same attributes, so
  // its block is refilled with every name in place, whichever tag reads it.
  struct SpareBlock {
    std::vector<RXMLAttribute> entries;
    RXMLAttributeMap::NameIndex names;
  };
  struct NamedBlocks {
    std::u16string name;
    // Stacked in reverse document order: the first element takes the block
    // of the first element of its name before.
    std::vector<SpareBlock> blocks;
  };
  // Searched by name at each element: a file of more names than this
  // keeps no blocks for the names past it.
  static constexpr size_t kNamedBlockNames = 32;
  std::vector<NamedBlocks> m_blocksByName;
  // The blocks of the named elements, for the index of this name.
  NamedBlocks* BlocksNamed(std::u16string_view name);
};
