/*
 * Formats typed values into one shared scratch string and hands the result to the virtual text
 * setters, so a writer has to supply only the text form.
 */
#include "foundation/RXMLOut.h"

#include "foundation/RXMLTag.h"

// The same texts as RXMLTag's typed setters, from the same formatters.
void RXMLOut::SetAttributeBool(std::u16string_view name, bool value) {
  SetAttribute(name, value ? u"1" : u"0");
}

void RXMLOut::SetAttributeInt(std::u16string_view name, int value) {
  // The formatters append, so text left by the setter before would otherwise lead this value.
  m_scratch.clear();
  RXMLTag::AppendIntegerText(m_scratch, value);
  // The view points into the scratch string: an override must write or copy it before the next
  // typed setter reuses that string.
  SetAttribute(name, m_scratch);
}

void RXMLOut::SetAttributeUInt64(std::u16string_view name, uint64_t value) {
  m_scratch.clear();
  RXMLTag::AppendUnsignedText(m_scratch, value);
  SetAttribute(name, m_scratch);
}

void RXMLOut::SetAttributeFloat(std::u16string_view name, float value) {
  m_scratch.clear();
  RXMLTag::AppendFloatText(m_scratch, value);
  SetAttribute(name, m_scratch);
}

void RXMLOut::SetAttributeColor(std::u16string_view name, const RColorRGBA& color) {
  m_scratch.clear();
  RXMLTag::AppendColorText(m_scratch, color);
  SetAttribute(name, m_scratch);
}

void RXMLOut::SetAttributePoint(std::u16string_view name, float x, float y) {
  m_scratch.clear();
  RXMLTag::AppendFloatText(m_scratch, x);
  // Both numbers share one string, parted by a comma without a blank.
  m_scratch += u',';
  RXMLTag::AppendFloatText(m_scratch, y);
  SetAttribute(name, m_scratch);
}

void RXMLOut::SetAttributeRect(std::u16string_view name, float a, float b, float c, float d) {
  m_scratch.clear();
  const float values[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    // Skipping index 0 gives four values three commas, none leading or trailing.
    if (i > 0) m_scratch += u',';
    RXMLTag::AppendFloatText(m_scratch, values[i]);
  }
  SetAttribute(name, m_scratch);
}

void RXMLOut::SetOrderedAttributeFloat(std::u16string_view name, float value) {
  m_scratch.clear();
  RXMLTag::AppendFloatText(m_scratch, value);
  // Unless a writer overrides it, this ends in SetAttribute.
  SetOrderedAttribute(name, m_scratch);
}

void RXMLOut::SetOrderedAttributeColor(std::u16string_view name, const RColorRGBA& color) {
  m_scratch.clear();
  RXMLTag::AppendColorText(m_scratch, color);
  SetOrderedAttribute(name, m_scratch);
}
