/*
 * Builds an RXMLTag tree from a run of Begin, End and setter calls. m_open is a stack of pointers
 * into that tree: Begin pushes, End pops, and the setters write to the innermost entry through
 * Top. Top reads the back of the vector unchecked, so a Begin has to come before any setter,
 * AddTag or Reserve call.
 */
#include "foundation/RXMLTagOut.h"

#include <string>
#include <utility>

#include "foundation/RXMLTag.h"

RXMLTagOut::RXMLTagOut() = default;
RXMLTagOut::RXMLTagOut(RXMLTag* target) : m_target(target) {}
RXMLTagOut::~RXMLTagOut() = default;

// Clears the stack first because its pointers lead into the tree that now passes to the caller,
// who must delete it.
RXMLTag* RXMLTagOut::Release() {
  m_open.clear();
  return m_made.release();
}

void RXMLTagOut::Begin(std::u16string_view name) {
  if (m_open.empty()) {
    RXMLTag* root = m_target;
    if (!root) {
      m_made = std::make_unique<RXMLTag>(std::u16string(name));
      root = m_made.get();
    } else {
      root->SetName(std::u16string(name));
    }
    m_open.push_back(root);
    return;
  }
  // End keeps the root on the stack, so a Begin after the root's own End also lands here and adds
  // a child to it.
  m_open.push_back(Top()->AddNewChild(std::u16string(name)));
}

void RXMLTagOut::End() {
  // The outermost element stays reachable for Release.
  if (m_open.size() > 1) m_open.pop_back();
}

void RXMLTagOut::SetValue(std::u16string_view text) { Top()->SetValue(std::u16string(text)); }

void RXMLTagOut::SetAttribute(std::u16string_view name, std::u16string_view text) {
  Top()->SetAttribute(name, std::u16string(text));
}

void RXMLTagOut::SetOrderedAttribute(std::u16string_view name, std::u16string_view text) {
  Top()->SetOrderedAttribute(name, text);
}

void RXMLTagOut::AddTag(const RXMLTag& tag) { Top()->AddChild(new RXMLTag(tag)); }

size_t RXMLTagOut::Mark() const { return m_open.empty() ? 0 : Top()->GetChildCount(); }

// Deletes from the back: with mark 2 and five children, indexes 4, 3 and 2 go. The same element
// must be innermost as at Mark.
void RXMLTagOut::DropSince(size_t mark) {
  if (m_open.empty()) {
    m_made.reset();
    return;
  }
  while (Top()->GetChildCount() > mark) Top()->DeleteChildAt(Top()->GetChildCount() - 1);
}

void RXMLTagOut::ReserveAttributes(uint32_t count) { Top()->ReserveAttributes(count); }
void RXMLTagOut::ReserveChildren(uint32_t count) { Top()->ReserveChildren(count); }

void RXMLTagOut::SetAttributeBool(std::u16string_view name, bool value) {
  Top()->SetAttributeBool(name, value);
}
void RXMLTagOut::SetAttributeInt(std::u16string_view name, int value) {
  Top()->SetAttributeInt(name, value);
}
void RXMLTagOut::SetAttributeUInt64(std::u16string_view name, uint64_t value) {
  Top()->SetAttributeUInt64(name, value);
}
void RXMLTagOut::SetAttributeFloat(std::u16string_view name, float value) {
  Top()->SetAttributeFloat(name, value);
}
void RXMLTagOut::SetAttributeColor(std::u16string_view name, const RColorRGBA& color) {
  Top()->SetAttributeColor(name, color);
}
void RXMLTagOut::SetAttributePoint(std::u16string_view name, float x, float y) {
  Top()->SetAttributePoint(name, x, y);
}

void RXMLTagOut::SetAttributeRect(std::u16string_view name, float a, float b, float c, float d) {
  Top()->SetAttributeRect(name, a, b, c, d);
}
