// Backgrounds that controls stretch over their whole area and tint with their
// background colour: plain white. The pull-down pictures repeat the look the
// pull-down draws for itself (a framed rounded box and chevrons).
#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;
using namespace Shapes;

namespace {

AssetImage White(int w, int h) {
    AssetImage image(w, h);
    Painter::Fill(image, RoundRect(-1, -1, float(w) + 1, float(h) + 1, 0), Hex(kWhite));
    return image;
}

AssetImage PullDownBox() {
    AssetImage image(200, 50);
    Shape body = RoundRect(0, 0, 200, 50, 10);
    Painter::Fill(image, body, Hex(kWhite));
    Painter::Fill(image, Outline(Offset(body, -1), 2), Hex(kGrey400));
    return image;
}

AssetImage Chevron(bool down) {
    AssetImage image(64, 64);
    Shape s = down ? Stroke({{16, 25}, {32, 41}, {48, 25}}, kIconStroke)
                   : Stroke({{16, 39}, {32, 23}, {48, 39}}, kIconStroke);
    Painter::Fill(image, s, Hex(kWhite));
    return image;
}

}  // namespace

namespace GuiImages {

bool WritePlainBackgrounds(OutputSet& out) {
    return Save(out, "GUI/ListViews/White/Background.png", White(32, 32)) &&
           Save(out, "GUI/Panels/Default/Panel1.png", White(32, 32)) &&
           Save(out, "GUI/PullDowns/Default/Background.png", PullDownBox()) &&
           Save(out, "GUI/PullDowns/Default/Down.png", Chevron(true)) &&
           Save(out, "GUI/PullDowns/Default/Up.png", Chevron(false));
}

}  // namespace GuiImages
