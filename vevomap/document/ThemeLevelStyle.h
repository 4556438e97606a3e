#pragma once
// ThemeLevelStyle: one map theme's definition as the document reads it -
// the notes colour, the text settings new node text takes, and the theme's
// first two colours (the outline's). The map styles own the theme table and
// complete the record; the document holds it by value. Assignment copies
// every member. Any thread that owns the record.
#include <string>

#include "foundation/RColorRGBA.h"

struct ThemeTextSettings {
  std::u16string sFontName;
  float fTextHeight = 25.0f;
  RColorRGBA cTextColor{0, 0, 0, 254};
  bool operator==(const ThemeTextSettings&) const = default;
};

struct ThemeLevelStyle {
  RColorRGBA cNotesColor{255, 255, 255, 254};
  ThemeTextSettings textSettings;
  RColorRGBA cColor1{255, 255, 255, 254};
  RColorRGBA cColor2{0, 0, 0, 254};
  bool operator==(const ThemeLevelStyle&) const = default;
};
