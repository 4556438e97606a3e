// Miscellaneous skin pictures, all white so that their users tint them:
// the fade gradients (opaque at the named side, linear to transparent), the
// "Loading..." caption shown until the interface font is loaded, the menu
// glyph, the level meters, the recorder's microphone and the white pixel.
#include "FontFace.h"
#include "FontPack.h"
#include "GuiImages.h"
#include "GuiStyle.h"
#include "TextPicture.h"

using namespace GuiStyle;
using namespace Shapes;

namespace {

// Names the opaque end of a gradient, not the direction in which it fades.
enum class Side { Left, Right, Top, Bottom };

AssetImage Gradient(Side opaqueSide) {
    bool horizontal = opaqueSide == Side::Left || opaqueSide == Side::Right;
    // The long side has 256 texels, one for each 8-bit alpha level. The short side is constant and
    // just needs some thickness.
    int w = horizontal ? 256 : 16, h = horizontal ? 16 : 256;
    AssetImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int i = horizontal ? x : y;
            bool fromStart = opaqueSide == Side::Left || opaqueSide == Side::Top;
            // For Left, texel 0 gets level 255 and texel 255 gets 0; for Right it is the reverse.
            // Both ends therefore reach exact opacity and exact transparency.
            int level = fromStart ? 255 - i : i;
            image.Set(x, y, Hex(kWhite, level / 255.0f));
        }
    }
    return image;
}

// Draws into the caller's image and returns false when the font cannot be loaded or the text has
// no ink.
bool Loading(AssetImage& image) {
    FontFace face;
    std::string path = FontPack::FontRoot() + "/truetype/liberation2/LiberationSans-Regular.ttf";
    if (!face.Load(path)) return Fail("cannot load " + path);
    TextFit fit;
    fit.emPixels = 40;
    // The limits leave 4 pixels free on each side of the 256 x 60 picture that WriteMisc passes
    // in. Change them together with that size.
    fit.maxInkWidth = 248;
    fit.maxInkHeight = 52;
    return DrawCentredText(image, face, "Loading...", fit, Hex(kWhite));
}

AssetImage Menu() {
    AssetImage image(64, 64);
    // The lines are 14 apart and centred on y = 32.
    Shape lines = Union(Stroke({{12, 18}, {52, 18}}, kIconStroke),
                        Union(Stroke({{12, 32}, {52, 32}}, kIconStroke), Stroke({{12, 46}, {52, 46}}, kIconStroke)));
    Painter::Fill(image, lines, Hex(kWhite));
    return image;
}

// Sixteen segments along the long side.
AssetImage Meter(bool vertical) {
    int w = vertical ? 32 : 256, h = vertical ? 256 : 32;
    AssetImage image(w, h);
    for (int i = 0; i < 16; ++i) {
        // The pitch is 256 / 16 = 16: a segment of 11 with 2.5 before and after it. The last one
        // spans 242.5 to 253.5, so the margins at both ends match and segments lie 5 apart.
        float a = i * 16.0f + 2.5f, b = a + 11.0f;
        Shape seg = vertical ? RoundRect(4, a, 28, b, 2.5f) : RoundRect(a, 4, b, 28, 2.5f);
        Painter::Fill(image, seg, Hex(kWhite));
    }
    return image;
}

AssetImage Microphone() {
    AssetImage image(192, 256);
    const float s = 11;  // stroke
    // The radius is half the width of 64, which makes both ends full half circles.
    Shape capsule = RoundRect(64, 12, 128, 156, 32);
    // The arc has radius 54 around x = 96, so its ends meet the side strokes at x = 42 and x =
    // 150, and its lowest point, y = 166, is where the stand begins.
    Shape cradle = Union(Arc(96, 112, 54, 0, 3.14159265f, s),
                         Union(Stroke({{42, 90}, {42, 112}}, s), Stroke({{150, 90}, {150, 112}}, s)));
    Shape stand = Union(Stroke({{96, 166}, {96, 218}}, s), Stroke({{58, 226}, {134, 226}}, s));
    Painter::Fill(image, Union(capsule, Union(cradle, stand)), Hex(kWhite));
    return image;
}

AssetImage WhitePixel() {
    // All texels are the same white, so stretching the picture cannot bring in another colour.
    AssetImage image(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.Set(x, y, Hex(kWhite));
    return image;
}

}  // namespace

namespace GuiImages {

bool WriteMisc(OutputSet& out) {
    // The caption is the one picture here whose drawing can fail, so it is made before anything is
    // saved.
    AssetImage loading(256, 60);
    if (!Loading(loading)) return Fail("cannot draw the loading caption");
    return Save(out, "GUI/Misc/GradientFromBottom.png", Gradient(Side::Bottom)) &&
           Save(out, "GUI/Misc/GradientFromLeft.png", Gradient(Side::Left)) &&
           Save(out, "GUI/Misc/GradientFromRight.png", Gradient(Side::Right)) &&
           Save(out, "GUI/Misc/GradientFromTop.png", Gradient(Side::Top)) &&
           Save(out, "GUI/Misc/Loading.png", loading) && Save(out, "GUI/Misc/Menu.png", Menu()) &&
           Save(out, "GUI/Misc/PowerMeter.png", Meter(false)) &&
           Save(out, "GUI/Misc/PowerMeterVertical.png", Meter(true)) &&
           Save(out, "GUI/Misc/RecorderMic.png", Microphone()) && Save(out, "GUI/Misc/WhitePixel.png", WhitePixel());
}

}  // namespace GuiImages
