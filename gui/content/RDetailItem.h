#pragma once
// RDetailItem: one info text of a detail-list item - what it shows, the key
// sorting compares, its colour, whether it starts a new line of the item's
// info block, and a visible flag that is stored, copied and persisted (the
// item's own layout shows every entry whatever it says). A plain value,
// copied freely; it persists as an "RDetailItem" element with the
// attributes "visible", "text", "sort" and "color" (the line break is not
// persisted). Any thread; nothing fails: absent attributes take their
// defaults.
#include <string>

#include "foundation/RColorRGBA.h"

class RXMLTag;

class RDetailItem {
 public:
  static constexpr char16_t kElement[] = u"RDetailItem";

  RDetailItem() = default;
  RDetailItem(const std::u16string& text, const std::u16string& sortKey,
              const RColorRGBA& colour, bool lineBreak = false, bool visible = true);

  // A new "RDetailItem" element owned by the caller.
  RXMLTag* SaveXml() const;
  // Reads the four attributes; the line break is left alone.
  void LoadXml(const RXMLTag* tag);

  bool operator==(const RDetailItem& other) const = default;

  bool bVisible = true;
  bool bLineBreak = false;
  std::u16string sText;
  std::u16string sSortKey;
  RColorRGBA cColor{0, 0, 0, 255};
};
