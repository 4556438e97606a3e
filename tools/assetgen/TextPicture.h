#pragma once
// Text set into a picture: one line, centred, as large as a given size allows.
#include <string>

#include "AssetImage.h"
#include "FontFace.h"

struct TextFit {
    float emPixels = 40;      // preferred size
    // When set, the size is chosen so that the text's own ink is this high
    // (faces differ in how much of the em their letters fill).
    float inkHeight = 0;
    float maxInkWidth = 0;    // the text shrinks to fit these
    float maxInkHeight = 0;
    // Text whose face covers this reference is centred on the reference's ink
    // box, so that faces and names share one baseline; other text on its own ink.
    std::string reference = "Hg";
};

// Draws the text centred in the image; false when the text has no ink.
bool DrawCentredText(AssetImage& image, const FontFace& face, const std::string& text, const TextFit& fit,
                     const Rgba& colour);
