/*
 * Sizes, centres and draws a line of text by its measured ink. The text is shaped and measured
 * again after each change of size, because placement relies on the final ink box. An exact ink
 * height is applied first and the maximum limits second, so the limits win.
 */
#include "TextPicture.h"

#include <algorithm>

bool DrawCentredText(AssetImage& image, const FontFace& face, const std::string& text, const TextFit& fit,
                     const Rgba& colour) {
    float em = fit.emPixels;
    bool hasReference = !fit.reference.empty() && face.Covers(fit.reference);
    ShapedText shaped = face.Shape(text, em);
    InkBox ink = face.Measure(shaped, em);
    if (ink.empty) return false;
    if (fit.inkHeight > 0) {
        em *= fit.inkHeight / (ink.y1 - ink.y0);
        shaped = face.Shape(text, em);
        ink = face.Measure(shaped, em);
    }
    // Both limits must be positive: a limit of 0 would shrink the text to nothing.
    float shrink = std::min({1.0f, fit.maxInkWidth / (ink.x1 - ink.x0), fit.maxInkHeight / (ink.y1 - ink.y0)});
    if (shrink < 1.0f) {
        em *= shrink;
        shaped = face.Shape(text, em);
        ink = face.Measure(shaped, em);
    }
    float top = ink.y0, bottom = ink.y1;
    if (hasReference) {
        InkBox ref = face.Measure(face.Shape(fit.reference, em), em);
        // Ink reaching over a quarter em beyond the reference, 10 pixels at em 40, is centred on
        // itself.
        if (!ref.empty && ink.y0 >= ref.y0 - 0.25f * em && ink.y1 <= ref.y1 + 0.25f * em) {
            top = ref.y0;
            bottom = ref.y1;
        }
    }
    float x = image.Width() / 2.0f - (ink.x0 + ink.x1) / 2.0f;
    float baseline = image.Height() / 2.0f - (top + bottom) / 2.0f;
    face.Draw(image, shaped, em, x, baseline, colour);
    return true;
}
