// Edit field background and the three text-selection handles. The handles are
// white (tinted with the skin's handle colour) and drawn as 32 x 32 squares
// whose top touches the bottom of the text line: the caret handle points up
// at its centre, the start handle at its top-right corner and the end handle
// at its top-left corner.
#include <cmath>

#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;
using namespace Shapes;

namespace {

AssetImage Field() {
    AssetImage image(200, 50);
    Shape body = RoundRect(0, 0, 200, 50, 8);
    Painter::Fill(image, body, Hex(kWhite));
    Painter::Fill(image, Hairline(body), Hex(kGrey400));
    return image;
}

AssetImage CaretHandle() {
    AssetImage image(64, 64);
    const float r = 21, cx = 32;
    const float k = r / std::sqrt(2.0f);
    const float cy = 4 + r * std::sqrt(2.0f);  // the tip touches the top
    Shape tip = Polygon({{cx, cy}, {cx - k, cy - k}, {cx, cy - 2 * k}, {cx + k, cy - k}});
    Painter::Fill(image, Union(Circle(cx, cy, r), tip), Hex(kWhite));
    return image;
}

// A round handle with one square corner at the top, on the given side.
AssetImage SideHandle(bool cornerRight) {
    AssetImage image(64, 64);
    const float r = 27;
    const float cornerX = cornerRight ? 62 : 2, cornerY = 2;
    const float cx = cornerRight ? cornerX - r : cornerX + r, cy = cornerY + r;
    Shape corner = cornerRight ? RoundRect(cx, cornerY, cornerX, cy, 0) : RoundRect(cornerX, cornerY, cx, cy, 0);
    Painter::Fill(image, Union(Circle(cx, cy, r), corner), Hex(kWhite));
    return image;
}

}  // namespace

namespace GuiImages {

bool WriteEdits(OutputSet& out) {
    return Save(out, "GUI/Edits/Default/Background.png", Field()) &&
           Save(out, "GUI/Edits/Default/HandleCenter.png", CaretHandle()) &&
           Save(out, "GUI/Edits/Default/HandleLeft.png", SideHandle(true)) &&
           Save(out, "GUI/Edits/Default/HandleRight.png", SideHandle(false));
}

}  // namespace GuiImages
