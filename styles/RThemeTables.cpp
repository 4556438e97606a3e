/*
 * Builds the constant theme, layout and shape tables during static initialisation and looks up
 * themes by id. Small helpers turn colour numbers and digit strings into the values the theme rows
 * take. The tables are linked only by their integer keys, so an id must mean the same in each. For
 * lines, an empty list prescribes nothing; otherwise entry level - 1 applies and the last entry
 * repeats: theme 25's widths 16, 13, 10, 7, 4, 1 give 16 at level 1 and 1 from level 6 on. Static
 * initialisers in other files cannot count on these tables being built yet.
 */
#include "styles/RThemeTables.h"

#include <cstdint>

namespace {

// A theme colour from 0xRRGGBB.
RColorRGBA C(uint32_t rgb) {
  // Only a place for MakeThemeColor to write to. The reference it returns is copied into the
  // result before this local goes out of scope.
  RColorRGBA out;
  // Each cast keeps the low eight bits, so the shifted values need no mask: 0x0A0A78 gives r 10, g
  // 10 and b 120. The 255 does not survive, because MakeThemeColor sets its own alpha.
  return MakeThemeColor(RColorRGBA(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                   static_cast<uint8_t>(rgb), 255),
                        out);
}

// The background that leaves the map's own one in place.
RColorRGBA None() { return RColorRGBA(0, 0, 0, 0); }

// Each channel moved a fifth of the way to 255, truncated.
RColorRGBA Lightened(uint32_t rgb) {
  // Starting from C gives the result the theme alpha, which the loop leaves alone. 0x0A0A78
  // becomes 59, 59, 147, since 10 + 245 * 0.2 is 59 and 120 + 135 * 0.2 is 147.
  RColorRGBA c = C(rgb);
  // The list holds pointers so that the loop changes c itself; a list of the values would only
  // change copies.
  for (uint8_t* channel : {&c.r, &c.g, &c.b}) {
    // The step is a share of the distance left to 255, so the result cannot leave the channel's
    // range: 0 becomes 51 and 255 stays 255.
    const float v = static_cast<float>(*channel);
    *channel = static_cast<uint8_t>(static_cast<int>(v + (255.0f - v) * 0.2f));
  }
  return c;
}

// One flag per level from a digit string, "110": levels 0 and 1 set.
std::vector<bool> Bits(const char* digits) {
  // The list is as long as the string, so the string also decides how many levels get a flag of
  // their own: "1010" gives four entries, with levels 0 and 2 set.
  std::vector<bool> bits;
  // Stops at the terminating zero, so digits must be a terminated string and not null. A character
  // other than 1 counts as unset and raises no error.
  for (const char* d = digits; *d; ++d) bits.push_back(*d == '1');
  return bits;
}

// Keys each thumbnail path by theme id, which is also the index into kStems: id 14 gives
// Themes/Nautical2?Diffuse=0xFFFFFFFF.
std::map<int, std::u16string> Thumbnails() {
  // The order must follow the theme ids. The stems are separate from the names in mapThemeNames
  // (Nautical2 here, Nautical there), so renaming a theme there does not touch its path. One stem
  // too many does not compile, but one too few leaves a null pointer at the end, which the loop
  // below would append to a string.
  static const char16_t* const kStems[kThemeCount] = {
      u"Standard",    u"Dark",        u"Pastel",       u"Flat",         u"FlatDark",
      u"Trace",       u"TraceDark",   u"UnderWater",   u"NightVision",  u"GoldenGlow",
      u"Engineer",    u"Picnic",      u"Beehive",      u"Explore",      u"Nautical2",
      u"SimpleLight", u"SimpleDark",  u"Minty",        u"Office1",      u"Office2",
      u"TRON1",       u"TRON2",       u"BlackOnWhite", u"WhiteOnBlack", u"SimpleTree",
      u"SimpleTree2"};
  std::map<int, std::u16string> thumbnails;
  // The prefix is made a std::u16string first because two plain character pointers cannot be
  // joined with +.
  for (int id = 0; id < kThemeCount; ++id)
    thumbnails[id] = std::u16string(u"Themes/") + kStems[id] + u"?Diffuse=0xFFFFFFFF";
  return thumbnails;
}

// Gives every shape id from 0 to 36 an entry, then fills in the paths of the few that have a named
// icon.
std::map<int, std::u16string> ShapeIcons() {
  std::map<int, std::u16string> icons;
  // This has to run before the named icons are set; run afterwards, it would wipe their paths.
  for (int id = 0; id <= 36; ++id) icons[id] = u"";
  // Ids listed here should lie within 0 to 36; a higher one would add a key beyond the range
  // filled above.
  const std::pair<int, const char16_t*> kNamed[] = {
      {28, u"Triangle"}, {29, u"Star"}, {30, u"Heart"}, {31, u"QuoteRect"}};
  // Assigning through the key replaces the entry made above, so the map keeps 37 entries. Id 28
  // becomes Icons/Simple/64x64/Triangle?Diffuse=0x646464.
  for (const auto& [id, word] : kNamed)
    icons[id] = std::u16string(u"Icons/Simple/64x64/") + word + u"?Diffuse=0x646464";
  return icons;
}

}  // namespace

// The result refers to the caller's own out, so it is valid only as long as that object is. The
// source's alpha is ignored.
RColorRGBA& MakeThemeColor(const RColorRGBA& source, RColorRGBA& out) {
  // The new colour is complete before out is written, so source and out may be the same object.
  // None does not come through here and keeps alpha 0, so it does not carry the mark.
  out = RColorRGBA(source.r, source.g, source.b, 254);
  return out;
}

// Down and Right have no image of their own: they are the Up image flipped vertically and the Left
// image flipped horizontally. A change to either image therefore shows in two directions.
const std::map<int, std::u16string> mapLayoutDirIcons = {
    {0, u"ZeraVur/DirFree"},          {1, u"ZeraVur/DirUp"},
    {2, u"ZeraVur/DirUp?FlipV=true"}, {3, u"ZeraVur/DirLeft"},
    {4, u"ZeraVur/DirLeft?FlipH=true"}, {5, u"ZeraVur/DirUpDown"},
    {6, u"ZeraVur/DirLeftRight"}};

// Uses the same keys 0 to 6 as mapLayoutDirIcons, for example 4 for Right in both, so a new
// direction needs an entry in each map.
const std::map<int, std::u16string> mapLayoutDirNames = {
    {0, u"Free-form"}, {1, u"Up"},      {2, u"Down"},      {3, u"Left"},
    {4, u"Right"},     {5, u"Up-Down"}, {6, u"Left-Right"}};

// Themes 0 to 9 prescribe nothing per level; 10 to 25 bring their lists in
// the order shape, aspect ratio, fill, frame, shadow, frame thickness, fill,
// frame and text colours, fonts, bold, italic, title height, line type,
// colour, width and style.
// clang-format off
const std::map<int, ThemeLevelStyle> mapThemes = {
      {0, ThemeLevelStyle(false, C(0xFFFFFF), C(0x000000), C(0x000000), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, -1, -1, true, false, {})},
      {1, ThemeLevelStyle(true, C(0x141414), C(0xFFFFFF), C(0xFFFFFF), C(0xFFFFFF), C(0xFFFFFF), C(0xFFFFFF), true, true, true, -1, -1, true, false, {})},
      {2, ThemeLevelStyle(false, C(0xFFFFFF), C(0x000000), C(0x000000), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), true, false, true, -1, -1, true, false, {})},
      {3, ThemeLevelStyle(false, C(0xFFFFFF), C(0x000000), C(0x000000), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, false, false, -1, -1, true, false, {})},
      {4, ThemeLevelStyle(true, C(0x141414), C(0xFFFFFF), C(0xFFFFFF), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, false, false, -1, -1, true, false, {})},
      {5, ThemeLevelStyle(false, C(0xFFFFFF), C(0x000000), C(0x000000), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), false, true, false, -1, -1, true, false, {})},
      {6, ThemeLevelStyle(true, C(0x141414), C(0xFFFFFF), C(0xFFFFFF), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), false, true, false, -1, -1, true, false, {})},
      {7, ThemeLevelStyle(false, C(0xC8C8FF), C(0x0A0A78), C(0x0A0A78), C(0xFFFFFF), C(0xC8C8FF), C(0xC8C8FF), true, true, true, -1, -1, true, false, {u"navy"})},
      {8, ThemeLevelStyle(true, C(0x000000), C(0x96FF96), C(0x96FF96), C(0xFFFFFF), C(0x009600), C(0x96FF96), true, true, true, -1, -1, true, false, {u"rainforest"})},
      {9, ThemeLevelStyle(false, C(0xFFFFC8), C(0x1C160D), C(0x1C160D), C(0x1C160D), C(0xFFFF00), C(0xFFFF00), true, true, true, -1, -1, true, false, {u"summer"})},
      {10, ThemeLevelStyle(true, C(0x030620), C(0xE6E6FF), C(0xE6E6FF), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {u"navy"},
                           {6, 3, 0}, {}, Bits("110"), {}, Bits("000"), {2.0f}, {C(0x0A0A78), C(0x0A0A78)}, {C(0x6464DD), Lightened(0x0A0A78)}, {C(0xFFFFFF), C(0xFFFFFF), C(0xFFFFFF)}, {}, {}, {}, {50.0f, 35.0f, 35.0f}, {3, 3}, {C(0xB4B4FF), C(0xE6E6FF)}, {4.0f, 2.0f}, {})},
      {11, ThemeLevelStyle(false, C(0xDDD5FB), C(0x141414), C(0x141414), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {u"stars"},
                           {6, 5, 0}, {}, Bits("110"), {}, {}, {}, {C(0x64DD64), C(0xEC4847)}, {C(0x64DD64), C(0xEC4847)}, {C(0xFFFFFF), C(0xFFFFFF), C(0x141414)}, {}, Bits("100"), Bits("000"), {50.0f, 35.0f, 35.0f}, {0, 0}, {C(0xAAAAAA), C(0xAAAAAA)}, {4.0f, 2.0f}, {})},
      {12, ThemeLevelStyle(true, C(0x333032), C(0xFFFFFF), C(0xFFFFFF), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {u"sweet"},
                           {21, 21, 5, 0}, {1.0f, 1.0f, 0.0f, 0.0f}, Bits("1100"), {}, Bits("0000"), {}, {C(0x2C2416), C(0xFFFF00)}, {C(0xFFFF00), C(0x1C160D), C(0xFFD700)}, {C(0xFFFFFF), C(0x1C160D), C(0xFFD700)}, {}, Bits("110"), Bits("000"), {50.0f, 35.0f, 35.0f}, {3, 3}, {C(0xFFD700), C(0xFFD700)}, {4.0f, 4.0f}, {})},
      {13, ThemeLevelStyle(true, C(0x152642), C(0x000000), C(0x000000), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {u"navy"},
                           {5, 13, 0}, {0.0f, 1.0f, 0.0f}, Bits("110"), {}, {}, {}, {C(0x0A0A78), C(0xDCDCDC)}, {C(0xE6E6FF), C(0xDCDCDC)}, {C(0xFFFFFF), C(0x000000), C(0xFFFFFF)}, {}, Bits("100"), Bits("000"), {50.0f, 35.0f, 35.0f}, {3, 0}, {C(0xDCDCDC), C(0x646464)}, {5.0f, 3.0f}, {})},
      {14, ThemeLevelStyle(false, C(0xF3EFD5), C(0x1C160D), C(0x1C160D), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {u"navy"},
                           {5, 4, 0}, {}, Bits("110"), Bits("110"), Bits("110"), {5.0f}, {C(0x152642), C(0x084575)}, {C(0x152642), C(0x084575)}, {C(0xFFFFFF), C(0xFFFFFF), C(0x152642)}, {}, Bits("110"), Bits("001"), {50.0f, 40.0f, 30.0f}, {0, 0}, {}, {4.0f, 4.0f}, {})},
      {15, ThemeLevelStyle(false, C(0xFFFFFF), C(0x000000), C(0x000000), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), false, false, false, 1, -1, false, true, {},
                           {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, Bits("110"), Bits("001"), {50.0f, 35.0f, 25.0f}, {}, {C(0x000000)}, {5.0f, 4.0f, 3.0f, 2.0f}, {0})},
      {16, ThemeLevelStyle(true, C(0x141414), C(0xFFFFFF), C(0xFFFFFF), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), false, false, false, 1, -1, false, true, {},
                           {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, Bits("110"), Bits("001"), {50.0f, 35.0f, 25.0f}, {}, {C(0xFFFFFF)}, {5.0f, 4.0f, 3.0f, 2.0f}, {0})},
      {17, ThemeLevelStyle(true, C(0x22223B), C(0xFFFFFF), C(0xFFFFFF), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 9, -1, false, true, {u"rainforest"},
                           {6, 0}, {}, Bits("100"), Bits("100"), Bits("100"), {3.0f}, {C(0x215B63)}, {C(0x5FCC9C)}, {C(0xB4FFCD), C(0x3EECAC), C(0xFFFFFF)}, {}, Bits("110"), Bits("000"), {50.0f, 40.0f, 30.0f}, {0, 0}, {C(0x3EECAC), C(0x4C8270)}, {5.0f, 4.0f, 3.0f, 2.0f}, {})},
      {18, ThemeLevelStyle(false, C(0xFFFDF1), C(0x1C160D), C(0x1C160D), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {u"beach", u"sandy"},
                           {4, 3, 0}, {0.0f, 1.0f, 0.0f}, {}, {}, {}, {5.0f}, {C(0xB64F49), C(0xFFFF96)}, {C(0xB64F49), C(0xFFFF96)}, {C(0xFFFFFF), C(0x2C2416), C(0x2C2416)}, {}, Bits("100"), Bits("011"), {60.0f, 35.0f, 35.0f}, {3, 0}, {C(0x34888C), C(0x646464)}, {4.0f, 2.0f}, {})},
      {19, ThemeLevelStyle(false, C(0xFFFDF1), C(0x1C160D), C(0x1C160D), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {u"beach", u"sandy"},
                           {4, 4, 3}, {0.0f, 0.0f, 1.0f}, {}, {}, {}, {5.0f}, {C(0x324376), C(0xB64F49), C(0xFFFF96)}, {C(0x324376), C(0xB64F49), C(0xFFFF96)}, {C(0xFFFFFF), C(0xFFFFFF), C(0x2C2416)}, {}, Bits("110"), Bits("001"), {60.0f, 45.0f, 35.0f}, {3, 0}, {C(0x34888C), C(0x646464)}, {4.0f, 2.0f}, {})},
      {20, ThemeLevelStyle(true, C(0x030620), C(0xFFFFFF), C(0xFFFFFF), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {},
                           {13, 6, 13, 0}, {1.0f, 0.0f, 1.0f}, Bits("1010"), {}, Bits("1000"), {5.0f, 5.0f, 2.0f}, {C(0x00FFFF), C(0x000000)}, {C(0x00FFFF), C(0x00FFFF), C(0xE6E6FF)}, {C(0x000000), C(0xFFFFFF), C(0xE6E6FF)}, {}, Bits("100"), Bits("001"), {50.0f, 35.0f, 25.0f}, {3, 3, 0}, {C(0x00FFFF), C(0xFFFFFF), C(0xFFFFFF)}, {4.0f, 2.0f}, {})},
      {21, ThemeLevelStyle(true, C(0x030620), C(0xFFFFFF), C(0xFFFFFF), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 1, -1, false, true, {},
                           {21, 6, 15, 0}, {0.0f, 0.0f, 1.0f}, Bits("1000"), {}, Bits("1000"), {5.0f, 5.0f, 2.0f}, {C(0xFF2E00), C(0x00FFFF), C(0x000000)}, {C(0x3EECAC), C(0x3EECAC), C(0xFF5500)}, {C(0x000000), C(0xFFFFFF), C(0xFF5500)}, {}, Bits("100"), Bits("001"), {50.0f, 35.0f, 25.0f}, {3, 3, 0}, {C(0x00FFFF), C(0xFF5500), C(0xFF5500)}, {4.0f, 2.0f}, {})},
      {22, ThemeLevelStyle(false, C(0xFFFFFF), C(0x000000), C(0x000000), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), false, true, false, 1, -1, false, true, {},
                           {}, {}, {}, {}, {}, {}, {}, {C(0x000000)}, {}, {}, Bits("110"), Bits("000"), {50.0f, 40.0f, 30.0f}, {}, {C(0x000000)}, {4.0f, 3.0f, 2.0f}, {})},
      {23, ThemeLevelStyle(true, C(0x000000), C(0xFFFFFF), C(0xFFFFFF), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), false, true, false, 1, -1, false, true, {},
                           {}, {}, {}, {}, {}, {}, {}, {C(0xFFFFFF)}, {}, {}, Bits("110"), Bits("000"), {50.0f, 40.0f, 30.0f}, {}, {C(0xFFFFFF)}, {4.0f, 3.0f, 2.0f}, {})},
      {24, ThemeLevelStyle(false, None(), C(0x000000), C(0x000000), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 9, -1, false, true, {},
                           {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, Bits("100"), Bits("000"), {50.0f, 40.0f, 30.0f}, {0, 0, 0}, {}, {}, {9})},
      {25, ThemeLevelStyle(false, None(), C(0x000000), C(0x000000), C(0x141414), C(0xFFFFFF), C(0xFFFFFF), true, true, true, 9, -1, false, true, {},
                           {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, Bits("100"), Bits("000"), {50.0f, 40.0f, 30.0f}, {0, 0, 0}, {}, {16.0f, 13.0f, 10.0f, 7.0f, 4.0f, 1.0f}, {9})},
};
// clang-format on

const std::map<int, std::u16string> mapThemeNames = {
    {0, u"Standard Light"}, {1, u"Standard Dark"},  {2, u"Pastel"},          {3, u"Flat Light"},
    {4, u"Flat Dark"},      {5, u"Trace Light"},    {6, u"Trace Dark"},      {7, u"Under Water"},
    {8, u"Night Vision"},   {9, u"Golden Glow"},    {10, u"Engineer"},       {11, u"Picnic"},
    {12, u"Beehive"},       {13, u"Explore"},       {14, u"Nautical"},       {15, u"Simple Light"},
    {16, u"Simple Dark"},   {17, u"Minty"},         {18, u"Office 1"},       {19, u"Office 2"},
    {20, u"TRON 1"},        {21, u"TRON 2"},        {22, u"Black on White"}, {23, u"White on Black"},
    {24, u"Simple Tree"},   {25, u"Simple Tree2"}};

// Initialised by a call that reads only its own constant array, so its place among the other
// tables does not matter.
const std::map<int, std::u16string> mapThemeThumbnails = Thumbnails();

// Holds each id from 0 to 25 once. A position is not an id: index 7 holds theme 10, and themes 7
// to 9 come last. A new theme must be added here too, or this order leaves it out.
const std::vector<int> vecThemeOrder = {0,  1,  2,  3,  4,  5,  6,  10, 24, 25, 11, 12, 13,
                                        14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 7,  8,  9};

// Lists 30 of the 37 shape ids that have an icon entry; 1, 2 and 28 to 32 are left out. Shape 0
// comes last.
const std::vector<int> vecNodeShapeOrder = {3,  4,  5,  6,  13, 14, 15, 16, 18, 19,
                                            20, 21, 22, 23, 33, 34, 35, 36, 7,  8,
                                            9,  10, 11, 12, 24, 25, 26, 27, 17, 0};

// Covers ids 0 to 36, so each id in vecNodeShapeOrder has an entry here.
const std::map<int, std::u16string> mapNodeShapeIcons = ShapeIcons();

// Holds a word to show, not an icon path, under the same key 0 that ends vecNodeShapeOrder.
const std::map<int, std::u16string> mapNodeShapeNone = {{0, u"None"}};

// Returns a reference into the table, so nothing is copied and it stays valid while the table
// exists. The caller cannot tell a fallback from a real theme 0: ids 26 and -1 both give that
// record.
const ThemeLevelStyle& FindThemeStyle(int themeId) {
  // Searching with find leaves a missing id to the fallback, where at would throw. The fallback
  // itself uses at(0), so theme 0 must stay in the table.
  const auto found = mapThemes.find(themeId);
  return found != mapThemes.end() ? found->second : mapThemes.at(0);
}
