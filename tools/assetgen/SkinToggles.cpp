// Check boxes and radio buttons. "Default" pictures carry their own colours;
// "Simple" ones are white marks that the drawing code tints (the simple check
// mark also serves as the confirm icon of dialogs).
#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;

namespace {

// Scale acts on the points about the origin, and dx and dy then shift them in picture pixels. The
// stroke width is not scaled, so a caller that changes the scale must choose a matching width.
Shape Tick(float scale, float dx, float dy, float width) {
    return Shapes::Stroke({{dx + 18 * scale, dy + 33 * scale},
                           {dx + 28 * scale, dy + 43 * scale},
                           {dx + 46 * scale, dy + 23 * scale}},
                          width);
}

AssetImage DefaultBox(bool checked) {
    AssetImage image(64, 64);
    Shape box = Shapes::RoundRect(6, 6, 58, 58, 10);
    if (checked) {
        Painter::Fill(image, box, Hex(kAccent));
        Painter::Fill(image, Tick(1, 0, 0, 6), Hex(kWhite));
    } else {
        Painter::Fill(image, box, Hex(kWhite));
        // The outline's path is moved inwards by 2, half the stroke of 4, so the rim stays within
        // the box and the unchecked box is as large as the checked one.
        Painter::Fill(image, Shapes::Outline(Shapes::Offset(box, -2), 4), Hex(kGrey400));
    }
    return image;
}

AssetImage SimpleBox(bool checked) {
    AssetImage image(64, 64);
    if (checked) {
        // The checked picture is the bare mark without a box, with a stroke one unit heavier than
        // the empty box's.
        Painter::Fill(image, Shapes::Stroke({{12, 33}, {26, 47}, {52, 19}}, kIconStroke + 1), Hex(kWhite));
    } else {
        Painter::Fill(image, Shapes::Outline(Shapes::RoundRect(10, 10, 54, 54, 9), kIconStroke), Hex(kWhite));
    }
    return image;
}

AssetImage Radio(bool checked) {
    AssetImage image(64, 64);
    Shape disc = Shapes::Circle(32, 32, 26);
    Painter::Fill(image, disc, Hex(kWhite));
    // The rim is inset by half its stroke, as for the check box, and takes the accent colour when
    // checked.
    Painter::Fill(image, Shapes::Outline(Shapes::Offset(disc, -2), 4), Hex(checked ? kAccent : kGrey400));
    // The dot is half the disc's radius and must come after the white disc, which would cover it.
    if (checked) Painter::Fill(image, Shapes::Circle(32, 32, 13), Hex(kAccent));
    return image;
}

}  // namespace

namespace GuiImages {

bool WriteToggles(OutputSet& out) {
    // Saving stops at the first failure, and the result tells the caller whether all six pictures
    // were written.
    return Save(out, "GUI/CheckBoxes/Default/Checked.png", DefaultBox(true)) &&
           Save(out, "GUI/CheckBoxes/Default/Unchecked.png", DefaultBox(false)) &&
           Save(out, "GUI/CheckBoxes/Simple/Checked.png", SimpleBox(true)) &&
           Save(out, "GUI/CheckBoxes/Simple/Unchecked.png", SimpleBox(false)) &&
           Save(out, "GUI/RadioButtons/Default/Checked.png", Radio(true)) &&
           Save(out, "GUI/RadioButtons/Default/Unchecked.png", Radio(false));
}

}  // namespace GuiImages
