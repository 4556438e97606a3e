#pragma once
// RXMLStreamOut: an RXMLOut that writes each element as UTF-8 text to the
// end of a narrow text (RXMLStreamWriter's file buffer), in RXMLDocument's
// form, without building tags. An element's attributes and text wait in a
// frame of their own until it ends (attributes may follow its children);
// its children's text waits in that frame too, so the element reaches the
// output whole, and a dropped one (DropSince) never does. Values are kept
// escaped and numbers formatted straight into UTF-8; the name order of a
// list of attribute names is worked out once and kept for the next element
// with the same list. Frames are kept for reuse. A name that the reader
// could not read back makes Failed() true; what was written is then not to
// be used. One thread at a time.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLOut.h"

class RXMLStreamOut : public RXMLOut {
 public:
  explicit RXMLStreamOut(std::string& out);
  ~RXMLStreamOut() override;

  bool Failed() const { return m_failed; }
  // No element open.
  bool Idle() const { return m_depth == 0; }

  void Begin(std::u16string_view name) override;
  void End() override;
  void SetValue(std::u16string_view text) override;
  void SetAttribute(std::u16string_view name, std::u16string_view text) override;
  void AddTag(const RXMLTag& tag) override;
  size_t Mark() const override;
  void DropSince(size_t mark) override;

  void SetAttributeBool(std::u16string_view name, bool value) override;
  void SetAttributeInt(std::u16string_view name, int value) override;
  void SetAttributeUInt64(std::u16string_view name, uint64_t value) override;
  void SetAttributeFloat(std::u16string_view name, float value) override;
  void SetAttributeColor(std::u16string_view name, const RColorRGBA& color) override;
  void SetAttributePoint(std::u16string_view name, float x, float y) override;
  void SetAttributeRect(std::u16string_view name, float a, float b, float c, float d) override;

 private:
  struct Frame {
    std::u16string name;
    // Each attribute name, after one unit that holds its length: the key
    // of the list's layout.
    std::u16string names;
    // A quick hash of the list (lengths and end units of the names): the
    // layouts are found by it and told apart by `names`.
    uint64_t namesHash = 0;
    // Where each name starts in `names`, and each escaped value in `values`
    // (one past the end: the next one's start).
    std::vector<uint32_t> nameStarts;
    std::vector<uint32_t> valueStarts;
    std::string values;
    std::u16string value;
    // The finished children, as written.
    std::string children;
  };
  // How a list of attribute names is written: the attributes in name order
  // (of equal names only the last set), each with its ` name="`.
  struct Layout {
    std::u16string names;
    std::vector<uint32_t> order;
    std::string openings;
    std::vector<uint32_t> openingEnds;
    bool refused = false;
  };

  // Where the element open now goes when it ends, and where its own
  // children go (the output itself when none is open).
  std::string& Outer() { return m_depth > 1 ? m_frames[m_depth - 2].children : m_out; }
  std::string& Inner() { return m_depth > 0 ? m_frames[m_depth - 1].children : m_out; }
  // The open frame, after its attribute's name was added; null when no
  // element is open.
  Frame* StartAttribute(std::u16string_view name);
  void EndAttribute(Frame& frame);
  const Layout& LayoutOf(const Frame& frame);
  void WriteStartTag(const Frame& frame, std::string& out);

  std::string& m_out;
  std::vector<Frame> m_frames;
  size_t m_depth = 0;
  RStringUtils::XMLEscapeSet m_attributeSet;
  RStringUtils::XMLEscapeSet m_textSet;
  std::unordered_multimap<uint64_t, Layout> m_layouts;
  bool m_failed = false;
};
