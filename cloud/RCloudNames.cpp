/*
 * Walks the name's UTF-16 units once and refuses it at the first separator, control character or
 * unpaired surrogate.
 */
#include "cloud/RCloudNames.h"

bool RCloudNames::IsUsableName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7f) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      // Skips the low half just checked, which would otherwise be refused as unpaired.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}
