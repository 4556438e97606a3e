#pragma once
// RXMLOut: where a save puts one element and everything below it, so that
// one save routine either builds a tag tree (RXMLTagOut) or writes the
// element's text straight to a file (RXMLStreamOut) with the same bytes.
// Begin opens a child of the element open now (the first Begin opens the
// element itself), End closes it. Attributes and the text go to the
// element open now; the typed setters give the texts RXMLTag's setters
// give. Attributes may be set in any order and after children: they are
// written in name order, of equal names the last set. One thread at a
// time; a name the writer cannot write makes its whole write fail, which
// the writer's owner learns at the end.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/RColorRGBA.h"

class RXMLTag;

class RXMLOut {
 public:
  virtual ~RXMLOut() = default;

  virtual void Begin(std::u16string_view name) = 0;
  virtual void End() = 0;
  virtual void SetValue(std::u16string_view text) = 0;
  virtual void SetAttribute(std::u16string_view name, std::u16string_view text) = 0;
  // A whole element made as a tag, written as RXMLDocument writes it.
  virtual void AddTag(const RXMLTag& tag) = 0;
  // Where the element open now ends so far, and dropping what was written
  // after such a mark: a save that fails half-way leaves nothing.
  virtual size_t Mark() const = 0;
  virtual void DropSince(size_t mark) = 0;
  // Room hints for a tag tree; a writer of text ignores them.
  virtual void ReserveAttributes(uint32_t) {}
  virtual void ReserveChildren(uint32_t) {}

  virtual void SetAttributeBool(std::u16string_view name, bool value);
  virtual void SetAttributeInt(std::u16string_view name, int value);
  virtual void SetAttributeUInt64(std::u16string_view name, uint64_t value);
  virtual void SetAttributeFloat(std::u16string_view name, float value);
  virtual void SetAttributeColor(std::u16string_view name, const RColorRGBA& color);
  virtual void SetAttributePoint(std::u16string_view name, float x, float y);
  virtual void SetAttributeRect(std::u16string_view name, float a, float b, float c, float d);
  // One attribute of many given in strict name order (a run map's): a
  // writer of text writes them as they come, without sorting their names;
  // a tag keeps them packed in one text (RXMLAttributeMap::SetOrdered).
  // An attribute out of that order, or among others set the usual way, is
  // sorted with the rest.
  virtual void SetOrderedAttribute(std::u16string_view name, std::u16string_view text) {
    SetAttribute(name, text);
  }
  // The same with the typed setters' texts.
  virtual void SetOrderedAttributeFloat(std::u16string_view name, float value);
  virtual void SetOrderedAttributeColor(std::u16string_view name, const RColorRGBA& color);

  // A child element holding only a text.
  void AddValueChild(std::u16string_view name, std::u16string_view text) {
    Begin(name);
    SetValue(text);
    End();
  }

 protected:
  // The setters' text under construction, reused.
  std::u16string m_scratch;
};
