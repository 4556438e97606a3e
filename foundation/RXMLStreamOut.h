#pragma once
// RXMLStreamOut: an RXMLOut that writes each element as UTF-8 text to the
// end of a narrow text (RXMLStreamWriter's file buffer), in RXMLDocument's
// form, without building tags. An element's attributes and text wait in a
// frame of their own until its first child begins (or it ends); its start
// tag then goes to the output, and its children follow it there, so that
// nothing is copied once per level. Attributes or a text set after the
// first child rewrite the start tag in place at the end; a dropped child
// (DropSince) is cut off the output. Values are kept escaped and numbers
// formatted straight into UTF-8. Element names are narrowed once; the lists
// of attribute names are followed as a tree of the lists seen before, each
// name compared with the one that came next last time, so that an element
// with a known list costs no copy of its names and no sort; the names are
// kept side by side in one text, which the comparisons walk in order.
// Plain ASCII texts are escaped eight units at a time. One thread at
// a time. A name that the reader could not read back makes Failed() true;
// what was written is then not to be used.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLOut.h"

template <typename Out>
class RXMLElementWriter;

class RXMLStreamOut : public RXMLOut {
 public:
  // The escape list as RXMLDocument::SaveFile takes it (empty: the full
  // set, which RXMLStreamWriter uses).
  explicit RXMLStreamOut(std::string& out, const std::u16string& escapeList = u"");
  ~RXMLStreamOut() override;

  bool Failed() const { return m_failed; }
  // No element open.
  bool Idle() const { return m_depth == 0; }

  void Begin(std::u16string_view name) override;
  void End() override;
  void SetValue(std::u16string_view text) override;
  void SetAttribute(std::u16string_view name, std::u16string_view text) override;
  void SetOrderedAttribute(std::u16string_view name, std::u16string_view text) override;
  void SetOrderedAttributeFloat(std::u16string_view name, float value) override;
  void SetOrderedAttributeColor(std::u16string_view name, const RColorRGBA& color) override;
  void AddTag(const RXMLTag& tag) override;
  // AddTag with another escape list than the stream's.
  void AddTagEscaped(const RXMLTag& tag, const std::u16string& escapeList);
  // Text already in the writer's form (UTF-8 markup, escaped as its maker
  // chose), written as it stands as the next child of the open element.
  void AddMarkup(std::string_view utf8);
  size_t Mark() const override;
  void DropSince(size_t mark) override;
  // The first `count` bytes of the output are about to be taken from its
  // front (written to a file), so that a long document is held a block at
  // a time: positions count on from there. A start tag among them is final;
  // changing it (an attribute or text set after its first child) or cutting
  // back into them makes Failed() true.
  void Release(size_t count) { m_released += count; }

  void SetAttributeBool(std::u16string_view name, bool value) override;
  void SetAttributeInt(std::u16string_view name, int value) override;
  void SetAttributeUInt64(std::u16string_view name, uint64_t value) override;
  void SetAttributeFloat(std::u16string_view name, float value) override;
  void SetAttributeColor(std::u16string_view name, const RColorRGBA& color) override;
  void SetAttributePoint(std::u16string_view name, float x, float y) override;
  void SetAttributeRect(std::u16string_view name, float a, float b, float c, float d) override;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The element that came at one place last time, and the one before
  // that (most often the first again).
  struct Guess {
    uint32_t first = kNone;
    uint32_t second = kNone;
  };
  // An element name met before: its tags, whether the reader refuses
  // it, the state its attribute lists start from, and the elements that
  // came first inside it and next after it.
  struct Element {
    uint32_t nameStart = 0;
    uint32_t nameLength = 0;
    // Its start tag's beginning ("<" and the name as written), its end
    // tag with the line break after it; each followed by a block of
    // zeros for the copies to overrun.
    std::string opening;
    std::string closing;
    uint32_t openingLength = 0;
    uint32_t closingLength = 0;
    bool refused = false;
    uint32_t root = kNone;
    Guess firstChild;
    Guess nextSibling;
  };
  // A list of attribute names, reached from the list one shorter by its
  // last name; `next` is the list entered from this one last.
  struct State {
    uint32_t nameStart = 0;
    uint32_t nameLength = 0;
    uint32_t from = kNone;
    uint32_t next = kNone;
    uint32_t layout = kNone;
  };
  // How a list of attribute names is written: the attributes in name order
  // (of equal names only the last set), each with its ` name="` (after the
  // first, `" name="`: the quote that ends the value before).
  struct Layout {
    struct Item {
      uint32_t index;  // in the order set
      uint32_t openingStart;
      uint32_t openingLength;
    };
    std::vector<Item> items;
    std::string openings;
    bool refused = false;
  };
  // A narrow text grown by hand: a writer asks for room, fills it and
  // sets the end, with no zero fill and no check per character. At least
  // kSlack bytes past the end are always allocated, so that short copies
  // may move whole blocks.
  class Bytes {
   public:
    static constexpr size_t kSlack = 16;  // a value's copy block
    char* Room(size_t count) {
      if (m_size + count + kSlack > m_capacity) Grow(count);
      return m_data.get() + m_size;
    }
    void SetEnd(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }
    void Append(const char* data, size_t count) {
      char* to = Room(count);
      std::memcpy(to, data, count);
      SetEnd(to + count);
    }
    void Clear() { m_size = 0; }
    const char* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }

   private:
    // Out of the setters' way: they are called a hundred times a node.
    [[gnu::noinline]] void Grow(size_t count);
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
  };
  // Where each value starts, grown by hand as Bytes is; the first start
  // (0) is always there.
  class Starts {
   public:
    void Reset() {
      if (m_capacity == 0) Grow();
      m_data[0] = 0;
      m_size = 1;
    }
    void Add(uint32_t start) {
      if (m_size == m_capacity) Grow();
      m_data[m_size++] = start;
    }
    size_t size() const { return m_size; }
    const uint32_t* data() const { return m_data.get(); }
    uint32_t operator[](size_t i) const { return m_data[i]; }

   private:
    [[gnu::noinline]] void Grow();
    std::unique_ptr<uint32_t[]> m_data;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
  };
  struct Frame {
    uint32_t element = kNone;
    // The child begun last inside it.
    uint32_t lastChild = kNone;
    // The list of names so far; the element's root while `ordered`.
    uint32_t state = kNone;
    // Every attribute so far came through SetOrderedAttribute in strict
    // name order: they are written as they came, their names kept here
    // (each one's end in `orderedEnds`), and as written in
    // `orderedOpenings` (as a layout's, each one's start in
    // `orderedOpeningStarts`); `orderedRefused` when the reader could not
    // read one back. Cleared by the first attribute, not by Begin.
    bool ordered = false;
    bool orderedRefused = false;
    std::u16string orderedNames;
    std::vector<uint32_t> orderedEnds;
    Bytes orderedOpenings;
    Starts orderedOpeningStarts;
    // Where each escaped value starts in `values` (one past the end: the
    // next one's start).
    Starts valueStarts;
    Bytes values;
    // The escaped text, whether it is written at all (whitespace is not)
    // and whether it ends a line.
    Bytes text;
    bool textWritten = false;
    bool textEndsLine = false;
    // Where the start tag stands in the output once written (`sealed`),
    // and where it ends, counted with the released bytes; `stale` when
    // attributes or the text changed after.
    size_t tagStart = 0;
    size_t headEnd = 0;
    bool sealed = false;
    bool stale = false;
  };

  // The element named so, the one that followed the same one last time
  // looked at first.
  uint32_t ElementOf(std::u16string_view name);
  uint32_t FindOrAddElement(std::u16string_view name);
  uint32_t NewState(std::u16string_view name, uint32_t from);
  // A name kept in m_names, and whether it is `name`.
  uint32_t KeepName(std::u16string_view name);
  bool IsName(uint32_t start, uint32_t length, std::u16string_view name) const;
  std::u16string_view NameAt(uint32_t start, uint32_t length) const {
    return std::u16string_view(m_names).substr(start, length);
  }
  // The list `from` with `name` added, when it is not the one that came
  // next last time.
  [[gnu::noinline]] uint32_t Step(uint32_t from, std::u16string_view name);
  const Layout& LayoutOf(uint32_t state);
  // The open frame, after its attribute's name was taken; null when no
  // element is open.
  Frame* StartAttribute(std::u16string_view name);
  void EndAttribute(Frame& frame);
  // A text escaped and appended: plain ASCII eight units at a time, the
  // rest (from the first block that holds anything else) by RStringUtils.
  void AppendEscaped(Bytes& out, std::u16string_view text, const RStringUtils::XMLEscapeSet& set,
                     bool fast);
  // Moves the ordered names of a frame into the tree of lists.
  [[gnu::noinline]] void Unorder(Frame& frame);
  // The open frame when `name` may follow its attributes in strict name
  // order (its name then kept among them), or null.
  Frame* StartOrderedAttribute(std::u16string_view name);
  // The start tag, the text and (`beforeChildren`) the line break that
  // precedes the children, or (`closing`) the end tag after them.
  void WriteHead(const Frame& frame, bool beforeChildren, bool closing, std::string& out);
  void Seal(Frame& frame);
  void Reset();

  std::string& m_out;
  std::u16string m_escapeList;
  // AddTag's writer, made at its first tag: its escape sets are made once.
  std::unique_ptr<RXMLElementWriter<std::string>> m_tagWriter;
  std::vector<Frame> m_frames;
  size_t m_depth = 0;
  // The frame of the element open now (m_frames[m_depth - 1]), or null.
  Frame* m_top = nullptr;
  RStringUtils::XMLEscapeSet m_attributeSet;
  RStringUtils::XMLEscapeSet m_textSet;
  // Whether the eight-unit test of plain units agrees with each set.
  bool m_fastAttributes = false;
  bool m_fastText = false;
  // The names of the elements and of the states, side by side.
  std::u16string m_names;
  std::vector<Element> m_elements;
  std::unordered_multimap<uint64_t, uint32_t> m_elementIndex;
  // The outermost element begun last, and the first one ever.
  uint32_t m_lastTop = kNone;
  Guess m_firstTop;
  std::vector<State> m_states;
  std::unordered_multimap<uint64_t, uint32_t> m_transitions;
  std::vector<Layout> m_layouts;
  // Escaped text on its way to a frame's values.
  std::string m_escaped;
  // Bytes taken from the output's front (Release): a frame's positions
  // count from the output's first byte ever, the output holds what follows.
  size_t m_released = 0;
  bool m_failed = false;
};
