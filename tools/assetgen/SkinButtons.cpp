// Button backgrounds. A button stretches its "Up" or "Down" picture over its
// whole rectangle and tints it with the skin colour, so the pictures are light
// neutral shapes drawn at the default button size (200 x 70) or, for the
// round skin, as a circle.
#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;

namespace {

struct Look {
    uint32_t top, bottom;  // fill gradient
    uint32_t hairline;
    bool withHairline;
};

AssetImage Rounded(const Look& look, float tl, float tr, float br, float bl, bool leftEdgeLine) {
    AssetImage image(200, 70);
    Shape body = Shapes::RoundRect4(0, 0, 200, 70, tl, tr, br, bl);
    Painter::FillPaint(image, body, Painter::Linear({0, 0}, {0, 70}, Hex(look.top), Hex(look.bottom)));
    if (look.withHairline) {
        Shape line = Hairline(body);
        // A tab joins what lies at its left: no line there.
        if (!leftEdgeLine) line = Shapes::Subtract(line, Shapes::RoundRect(-10, -10, 1.5f, 80, 0));
        Painter::Fill(image, line, Hex(look.hairline));
    }
    return image;
}

AssetImage Round(const Look& look) {
    AssetImage image(128, 128);
    Shape disc = Shapes::Circle(64, 64, 63);
    Painter::FillPaint(image, disc, Painter::Linear({0, 0}, {0, 128}, Hex(look.top), Hex(look.bottom)));
    if (look.withHairline) Painter::Fill(image, Hairline(disc), Hex(look.hairline));
    return image;
}

const Look kUp{kWhite, 0xF4F4F4, kGrey300, true};
const Look kDown{0xE6E6E6, 0xDFDFDF, 0xC4C4C4, true};
const Look kWhiteUp{kWhite, kWhite, 0, false};
const Look kWhiteDown{0xEBEBEB, 0xEBEBEB, 0, false};

}  // namespace

namespace GuiImages {

bool WriteButtons(OutputSet& out) {
    const float r = 14;  // a fifth of the default height
    // "Default" is the look of a node drawn as a button (shape 1): the flat
    // pictures again under the name the node asks for.
    return Save(out, "GUI/Buttons/Flat/Up.png", Rounded(kUp, r, r, r, r, true)) &&
           Save(out, "GUI/Buttons/Default/Up.png", Rounded(kUp, r, r, r, r, true)) &&
           Save(out, "GUI/Buttons/Default/Down.png", Rounded(kDown, r, r, r, r, true)) &&
           Save(out, "GUI/Buttons/Flat/Down.png", Rounded(kDown, r, r, r, r, true)) &&
           Save(out, "GUI/Buttons/FlatWhite/Up.png", Rounded(kWhiteUp, r, r, r, r, true)) &&
           Save(out, "GUI/Buttons/FlatWhite/Down.png", Rounded(kWhiteDown, r, r, r, r, true)) &&
           Save(out, "GUI/Buttons/Round/Up.png", Round(kUp)) &&
           Save(out, "GUI/Buttons/Round/Down.png", Round(kDown)) &&
           Save(out, "GUI/Buttons/TabRight/Up.png", Rounded(kUp, 0, 24, 24, 0, false)) &&
           Save(out, "GUI/Buttons/TabRight/Down.png", Rounded(kDown, 0, 24, 24, 0, false));
}

}  // namespace GuiImages
