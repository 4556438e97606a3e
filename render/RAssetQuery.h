#pragma once
// Asset names with query keys: "Icons/Simple/64x64/Play?FlipH=true&Diffuse=0x646464".
//
// A sprite's SetAnimation splits the name it is given into the animation
// name and its query, then applies the query's items, left to right, to the
// sprite fields they address. Keys are compared in upper case; values are
// taken as they stand. The parser and the application work on plain data so
// that every sprite kind (and tests) can use them without a GL context.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"

class RSprite;

// The sprite fields a query may change. SetAnimation copies them out of the
// sprite, applies the query, and copies them back.
struct RAssetQueryState {
  RColorRGBA diffuse{255, 255, 255, 255};
  uint8_t targetAlpha = 255;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool flipH = false;
  bool flipV = false;
  float rotation = 0;
  bool dirty = false;
};

class RAssetQuery {
 public:
  enum class Key { Diffuse, Alpha, Width, Height, X, Y, FlipH, FlipV, Rotate, Unknown };

  struct Item {
    Key key = Key::Unknown;
    std::u16string keyText;  // upper-cased
    std::u16string value;    // as written
  };

  // The part before the first "?" (the whole text without one).
  std::u16string name;
  // Items of the query in written order; items without "=" and empty items
  // are dropped, unknown keys kept as Key::Unknown.
  std::vector<Item> items;
  bool hasQuery = false;

  // Splits at every "?": the name is the first piece, the query the last one
  // when there are at least two ("A?B?C=1" has the name "A", query "C=1").
  static RAssetQuery Parse(const std::u16string& text);
  static Key KeyOf(const std::u16string& upperKey);

  // Applies the items in order. The nine-piece kind takes only DIFFUSE,
  // ALPHA, WIDTH, HEIGHT, X and Y (flips and rotation make no sense for a
  // frame of nine pieces).
  void Apply(RAssetQueryState& state, bool ninePiece) const;
  // Apply() on the sprite's own fields.
  void ApplyTo(RSprite& sprite, bool ninePiece) const;
  static void ApplyItem(const Item& item, RAssetQueryState& state, bool ninePiece);
};
