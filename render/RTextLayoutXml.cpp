// The layout read from the XML element of the control that shows it.
#include <string>

#include "foundation/RXMLTag.h"
#include "render/RTextLayoutBase.h"

namespace {

// The child names, made once: a map's read asks every text box for them,
// and a literal would make a string (of the longer name, on the heap) at
// each ask.
const std::u16string& TextName() {
  static const std::u16string name = u"Text";
  return name;
}

const std::u16string& FormatName() {
  static const std::u16string name = u"RSpriteTextFormat";
  return name;
}

}  // namespace

bool RTextLayoutBase::LoadXml(const RXMLTag* tag) {
  if (!tag) return false;
  NoteWholeChange();
  if (const RXMLTag* text = tag->FindChild(TextName())) {
    sText = text->GetValue();
  } else if (const std::u16string* value = tag->GetAttribute(u"sText")) {
    sText = *value;
  } else if (!tag->GetValue().empty()) {
    sText = tag->GetValue();
  }
  if (const RXMLTag* child = tag->FindChild(FormatName())) format.LoadXml(child);
  const uint32_t length = static_cast<uint32_t>(sText.size());
  RebuildRuns(0, length);
  format.DetectRtl(0, length, sText);
  MarkDirty(kDirtyAll);
  return true;
}
