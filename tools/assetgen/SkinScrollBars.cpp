// Scroll bar pieces. A bar is 0.7 times as thick as its thumb body picture is
// wide (high, for the horizontal bar); the caps keep their aspect and the body
// and track stretch along the bar. The thumb is a pill inset from the track's
// sides; the caps hold its round ends. "Mobile" thumbs are thinner, darker and
// translucent, for bars shown only while scrolling.
#include <string>

#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;
using namespace Shapes;

namespace {

struct ThumbStyle {
    float thickness;  // picture side across the bar
    float inset;      // transparent margin on each side of the pill
    float body;       // picture length of the stretched body piece
    Rgba colour;
};

// Piece kinds along the bar.
enum class Part { Start, Body, End };

// Draws a vertical thumb piece; horizontal pieces are the same, transposed.
AssetImage ThumbPiece(const ThumbStyle& st, Part part, bool horizontal) {
    float radius = st.thickness / 2 - st.inset;
    float len = part == Part::Body ? st.body : st.inset + radius;
    int w = int(horizontal ? len : st.thickness), h = int(horizontal ? st.thickness : len);
    AssetImage image(w, h);
    float x0 = st.inset, x1 = st.thickness - st.inset;
    Shape pill;
    if (part == Part::Body) {
        pill = RoundRect(x0, -1, x1, len + 1, 0);
    } else if (part == Part::Start) {
        pill = RoundRect(x0, st.inset, x1, len + 2 * radius, radius);
    } else {
        pill = RoundRect(x0, -2 * radius, x1, len - st.inset, radius);
    }
    Shape shape = horizontal ? Shape([pill](float x, float y) { return pill(y, x); }) : pill;
    Painter::Fill(image, shape, st.colour);
    return image;
}

AssetImage Track(int w, int h) {
    AssetImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.Set(x, y, Hex(kGrey100));
    return image;
}

// Arrow buttons for skins that give the bar arrows: a chevron on the track colour.
AssetImage Arrow(int direction, bool pressed) {  // 0 up, 1 right, 2 down, 3 left
    AssetImage image(20, 20);
    Painter::Fill(image, RoundRect(-1, -1, 21, 21, 0), Hex(pressed ? kGrey300 : kGrey100));
    Pt pts[3] = {{6, 12}, {10, 8}, {14, 12}};
    for (Pt& p : pts) {
        float x = p.x - 10, y = p.y - 10;
        for (int k = 0; k < direction; ++k) {  // quarter turns clockwise
            float t = x;
            x = -y;
            y = t;
        }
        p = {x + 10, y + 10};
    }
    Painter::Fill(image, Stroke({pts[0], pts[1], pts[2]}, 2.0f), Hex(pressed ? kGrey700 : 0x8A8A8A));
    return image;
}

bool WriteThumbs(OutputSet& out, const std::string& folder, const ThumbStyle& st) {
    return Save(out, folder + "/BarTop.png", ThumbPiece(st, Part::Start, false)) &&
           Save(out, folder + "/BarVertical.png", ThumbPiece(st, Part::Body, false)) &&
           Save(out, folder + "/BarBottom.png", ThumbPiece(st, Part::End, false)) &&
           Save(out, folder + "/BarLeft.png", ThumbPiece(st, Part::Start, true)) &&
           Save(out, folder + "/BarHorizontal.png", ThumbPiece(st, Part::Body, true)) &&
           Save(out, folder + "/BarRight.png", ThumbPiece(st, Part::End, true));
}

}  // namespace

namespace GuiImages {

bool WriteScrollBars(OutputSet& out) {
    const std::string d = "GUI/ScrollBars/Default";
    const char* names[] = {"ArrowUp", "ArrowRight", "ArrowDown", "ArrowLeft"};
    for (int dir = 0; dir < 4; ++dir) {
        if (!Save(out, d + "/" + names[dir] + ".png", Arrow(dir, false)) ||
            !Save(out, d + "/" + names[dir] + "Pressed.png", Arrow(dir, true))) {
            return false;
        }
    }
    return Save(out, d + "/BackgroundCorner.png", Track(20, 20)) &&
           Save(out, d + "/BackgroundHorizontal.png", Track(8, 20)) &&
           Save(out, d + "/BackgroundVertical.png", Track(20, 8)) &&
           WriteThumbs(out, d, {20, 4, 8, Hex(0x9A9A9A, 0.9f)}) &&
           WriteThumbs(out, "GUI/ScrollBars/Mobile", {12, 3, 8, Hex(0x000000, 0.45f)});
}

}  // namespace GuiImages
