// The layout read from the XML element of the control that shows it.
#include "foundation/RXMLTag.h"
#include "render/RTextLayoutBase.h"

bool RTextLayoutBase::LoadXml(const RXMLTag* tag) {
  if (!tag) return false;
  NoteWholeChange();
  if (const RXMLTag* text = tag->FindChild(u"Text")) {
    sText = text->GetValue();
  } else if (const std::u16string* value = tag->GetAttribute(u"sText")) {
    sText = *value;
  } else if (!tag->GetValue().empty()) {
    sText = tag->GetValue();
  }
  if (const RXMLTag* child = tag->FindChild(u"RSpriteTextFormat")) format.LoadXml(child);
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RebuildRuns(0, length);
  format.DetectRtl(0, length, sText);
  MarkDirty(kDirtyAll);
  return true;
}
