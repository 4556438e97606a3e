#pragma once
// RColorSchema: the colour schema a map node carries - a copy of one
// palette's colour groups and the rules that spread them over the node's
// branch (type, con, level, startsAtRoot), with the map background per
// theme. Only a schema root (level 0) keeps groups and background colours.
// The record lives here because nodes and the editor hold it by value; the
// palettes and the schema's application belong to the map styles. Its XML
// form is the node's "colorSchema" tag: SaveXml writes into a tag the
// caller made, LoadXml reads one leniently (a missing value takes the
// reader's default, which differs from a new schema's). Any thread that
// owns the record; nothing fails. A damaged tag reads what is valid:
// groups with unreadable colours read as the reader makes them, background
// items without a name or with a colour that is not 6 or 8 hex digits are
// skipped.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"

class RXMLTag;
class RXMLOut;

struct ColorGroup {
  RColorRGBA cColorTitle;
  RColorRGBA cColorText;
  RColorRGBA cColorBackground;
  RColorRGBA cColorFrame;
  bool operator==(const ColorGroup&) const = default;
};

class RColorSchema {
 public:
  RColorSchema() = default;
  RColorSchema(const RColorSchema& other) = default;
  RColorSchema& operator=(const RColorSchema& other) { return Assign(other); }
  ~RColorSchema() = default;

  // Copies every field, the palette-chosen flag included; self-assignment
  // changes nothing.
  RColorSchema& Assign(const RColorSchema& other);
  void SaveXml(RXMLTag* tag) const;
  // The same into the element open in `out`.
  void WriteXml(RXMLOut& out) const;
  void LoadXml(const RXMLTag* tag);
  // The default schema of a new top-level node: the "rainbow" palette's
  // groups (none when the styles cannot find it), spread by branch, lines
  // coloured from the node above, the root coloured too.
  static RColorSchema ConstructRainbow();

  // The readers shared with the palette lists: one group's four colours
  // (a missing one reads opaque black), and the "cThemeBackColors" items
  // "name:#RRGGBB[AA]" joined by ";" into colours (a later name wins).
  static ColorGroup ReadGroup(const RXMLTag& tag);
  static void ReadThemeBackColors(const std::u16string& text,
                                  std::map<std::u16string, RColorRGBA>& colours);
  bool operator==(const RColorSchema&) const = default;

  std::u16string paletteName;
  std::vector<ColorGroup> groups;
  int32_t type = 1;
  int32_t con = 1;
  int32_t level = 0;
  bool startsAtRoot = true;
  std::map<std::u16string, RColorRGBA> cThemeBackColors;
  // Set by the colour-schema panel; never stored.
  bool bPaletteChosen = false;
};
