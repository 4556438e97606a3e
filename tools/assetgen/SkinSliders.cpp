// Slider pieces, drawn at their size on a 150 dpi screen: a 6 px track with
// round ends (grey, untinted), the filler of the same shape in white (tinted
// with the accent colour) and a round knob (tinted with the skin background)
// with a hairline rim and a soft shadow; the pressed knob adds a halo.
#include <string>

#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;
using namespace Shapes;

namespace {

constexpr float kTrack = 6;

enum class Part { Start, Middle, End };

AssetImage TrackPiece(Part part, bool vertical, uint32_t colour) {
    float len = part == Part::Middle ? 4 : 6;
    int w = int(vertical ? kTrack : len), h = int(vertical ? len : kTrack);
    AssetImage image(w, h);
    float r = kTrack / 2;
    Shape bar = part == Part::Middle ? RoundRect(-1, 0, len + 1, kTrack, 0)
                : part == Part::Start ? RoundRect(0, 0, len + 2 * r, kTrack, r)
                                      : RoundRect(-2 * r, 0, len, kTrack, r);
    Shape shape = vertical ? Shape([bar](float x, float y) { return bar(y, x); }) : bar;
    Painter::Fill(image, shape, Hex(colour));
    return image;
}

AssetImage Knob(bool pressed) {
    AssetImage image(64, 64);
    Shape disc = Circle(32, 32, 14.5f);
    if (pressed) Painter::Fill(image, Circle(32, 32, 26), Hex(kWhite, 0.32f));
    Painter::Shadow(image, disc, 2.5f, Hex(0x000000, 0.28f), 0, 1.5f);
    Painter::Fill(image, disc, Hex(kWhite));
    Painter::Fill(image, Hairline(disc), Hex(0xC8C8C8));
    return image;
}

bool WritePieces(OutputSet& out, const std::string& prefix, bool vertical) {
    const std::string d = "GUI/Sliders/Default/" + prefix;
    return Save(out, d + "BackgroundStart.png", TrackPiece(Part::Start, vertical, 0xD9D9D9)) &&
           Save(out, d + "BackgroundMiddle.png", TrackPiece(Part::Middle, vertical, 0xD9D9D9)) &&
           Save(out, d + "BackgroundEnd.png", TrackPiece(Part::End, vertical, 0xD9D9D9)) &&
           Save(out, d + "FillerStart.png", TrackPiece(Part::Start, vertical, kWhite)) &&
           Save(out, d + "FillerMiddle.png", TrackPiece(Part::Middle, vertical, kWhite)) &&
           Save(out, d + "FillerEnd.png", TrackPiece(Part::End, vertical, kWhite));
}

}  // namespace

namespace GuiImages {

bool WriteSliders(OutputSet& out) {
    return WritePieces(out, "H", false) && WritePieces(out, "V", true) &&
           Save(out, "GUI/Sliders/Default/KnobDown.png", Knob(true)) &&
           Save(out, "GUI/Sliders/Default/KnobUp.png", Knob(false));
}

}  // namespace GuiImages
