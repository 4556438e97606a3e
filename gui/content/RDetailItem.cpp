/*
 * Converts a detail entry to and from its XML element, with SaveXml and LoadXml sharing the same
 * four attribute names, which must stay in step.
 */
#include "gui/content/RDetailItem.h"

#include "foundation/RXMLTag.h"

RDetailItem::RDetailItem(const std::u16string& text, const std::u16string& sortKey,
                         const RColorRGBA& colour, bool lineBreak, bool visible)
    : bVisible(visible), bLineBreak(lineBreak), sText(text), sSortKey(sortKey), cColor(colour) {}

RXMLTag* RDetailItem::SaveXml() const {
  auto* tag = new RXMLTag(kElement);
  tag->SetAttributeBool(u"visible", bVisible);
  tag->SetAttribute(u"text", sText);
  tag->SetAttribute(u"sort", sSortKey);
  tag->SetAttributeColor(u"color", cColor);
  return tag;
}

void RDetailItem::LoadXml(const RXMLTag* tag) {
  // A null tag leaves the entry as it was, whereas a tag without attributes resets the four
  // persisted fields to their defaults.
  if (tag == nullptr) return;
  bVisible = tag->GetAttributeBool(u"visible", true);
  const std::u16string* text = tag->GetAttribute(u"text");
  sText = text != nullptr ? *text : std::u16string();
  const std::u16string* sort = tag->GetAttribute(u"sort");
  sSortKey = sort != nullptr ? *sort : std::u16string();
  cColor = tag->GetAttributeColor(u"color", RColorRGBA{0, 0, 0, 255});
}
