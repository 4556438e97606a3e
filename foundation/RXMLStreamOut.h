#pragma once
// RXMLStreamOut: an RXMLOut that writes each element as UTF-8 text to the
// end of a narrow text (RXMLStreamWriter's file buffer), in RXMLDocument's
// form, without building tags. An element's attributes and text wait in a
// frame of their own until it ends (attributes may follow its children);
// its children's text waits in that frame too, so the element reaches the
// output whole, and a dropped one (DropSince) never does. Frames are kept
// for reuse. A name that the reader could not read back makes Failed()
// true; what was written is then not to be used. One thread at a time.
#include <cstdint>
#include <string>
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

 private:
  // Offsets and lengths in the frame's `text`.
  struct Attribute {
    uint32_t name;
    uint32_t nameLength;
    uint32_t value;
    uint32_t valueLength;
  };
  struct Frame {
    // The element's name first, then the attributes' names and values.
    std::u16string text;
    uint32_t nameLength = 0;
    std::vector<Attribute> attributes;
    std::u16string value;
    // The finished children, as written.
    std::string children;
  };

  // Where the element open now goes when it ends, and where its own
  // children go (the output itself when none is open).
  std::string& Outer() { return m_depth > 1 ? m_frames[m_depth - 2].children : m_out; }
  std::string& Inner() { return m_depth > 0 ? m_frames[m_depth - 1].children : m_out; }
  void WriteStartTag(const Frame& frame, std::string& out);

  std::string& m_out;
  std::vector<Frame> m_frames;
  size_t m_depth = 0;
  RStringUtils::XMLEscapeSet m_attributeSet;
  RStringUtils::XMLEscapeSet m_textSet;
  struct Position {
    uint64_t prefix;
    uint32_t index;
  };
  std::vector<Position> m_order;
  bool m_failed = false;
};
