// The one place where stb_truetype is compiled. Faces only hand it files
// whose table directory has been checked against the data (RFontTTF.cpp).

// Rasterising glyph pages is a hot loop; keep it optimised in debug builds.
#pragma GCC optimize("O2")

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#pragma GCC diagnostic pop
