#pragma once
// One font face: stb_truetype rasterises the glyphs that HarfBuzz shapes.
#include <memory>
#include <string>
#include <vector>

#include "AssetImage.h"

struct PlacedGlyph {
    unsigned id = 0;
    float x = 0;  // pen position in pixels, relative to the text origin
    float y = 0;  // offset from the baseline in pixels, y down
};

struct ShapedText {
    std::vector<PlacedGlyph> glyphs;
    float advance = 0;  // pixels
};

struct InkBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // relative to origin and baseline, y down
    bool empty = true;
};

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    using Bytes = std::shared_ptr<const std::vector<unsigned char>>;
    static Bytes ReadFile(const std::string& path);  // null when unreadable

    // Loads a font file; `faceIndex` selects a face of a collection.
    bool Load(const std::string& path, int faceIndex = 0);
    // The same from bytes already read (faces of one collection share them).
    bool Load(Bytes bytes, int faceIndex);
    // The index of the face of a collection whose family name contains
    // `family`, or -1.
    static int FindFace(const Bytes& bytes, const std::string& family);
    // True when stb_truetype accepts the bytes as a font (first face).
    static bool CanLoad(const std::vector<unsigned char>& bytes);

    // Shapes UTF-8 text (direction and script guessed) at an em size in pixels.
    ShapedText Shape(const std::string& utf8, float emPixels) const;
    InkBox Measure(const ShapedText& text, float emPixels) const;
    // Draws the glyphs with the origin at (x, baseline).
    void Draw(AssetImage& image, const ShapedText& text, float emPixels, float x,
              float baseline, const Rgba& colour) const;
    // True when every character of the text has a glyph in this face.
    bool Covers(const std::string& utf8) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
