// The clipboard and navigation pictograms of the context menus: white line
// drawings on 64 x 64, tinted by the menus like the simple icons.
#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;
using namespace Shapes;

namespace {

constexpr float w = kIconStroke;

// Each pictogram passes through here as one combined shape filled once, so overlapping strokes
// merge into an even white and leave no darker or doubled edges where they cross.
AssetImage Draw(const Shape& shape) {
    AssetImage image(64, 64);
    Painter::Fill(image, shape, Hex(kWhite));
    return image;
}

Shape Copy() {
    // The front sheet grown by 1.25 strokes is cut out of the back sheet's outline. The back sheet
    // therefore stops short of the front one and does not show through its hollow middle.
    Shape front = RoundRect(22, 20, 54, 58, 5);
    Shape back = Outline(RoundRect(10, 6, 42, 44, 5), w);
    return Union(Outline(front, w), Subtract(back, Offset(front, w * 1.25f)));
}

Shape Cut() {
    Shape rings = Union(Outline(Circle(19, 47, 8), w), Outline(Circle(45, 47, 8), w));
    // The blades mirror each other about x = 32 and cross there. Each lower end, such as (24, 40),
    // lies about 8.6 from its ring's centre, just outside the radius of 8, so the stroke meets the
    // ring without filling it.
    Shape blades = Union(Stroke({{24, 40}, {45, 7}}, w), Stroke({{40, 40}, {19, 7}}, w));
    return Union(rings, blades);
}

Shape Delete() {
    Shape lid = Stroke({{10, 15}, {54, 15}}, w);
    Shape handle = Stroke({{25, 15}, {25, 8}, {39, 8}, {39, 15}}, w);
    Shape body = Stroke({{16, 15}, {19, 56}, {45, 56}, {48, 15}}, w);
    Shape ribs = Union(Stroke({{27, 25}, {27, 46}}, w), Stroke({{37, 25}, {37, 46}}, w));
    return Union(Union(lid, handle), Union(body, ribs));
}

Shape GoBack() {
    return Union(Stroke({{11, 32}, {53, 32}}, w), Stroke({{27, 16}, {11, 32}, {27, 48}}, w));
}

Shape Paste() {
    Shape board = Outline(RoundRect(12, 11, 52, 58, 5), w);
    Shape clip = RoundRect(22, 5, 42, 17, 3);
    Shape lines = Union(Stroke({{22, 32}, {42, 32}}, w), Stroke({{22, 43}, {35, 43}}, w));
    // The clip is solid. The board loses the clip's area plus a margin of 2, and then the clip is
    // added back uncut, which leaves a thin gap around it.
    return Union(Union(Subtract(board, Offset(clip, 2)), clip), lines);
}

Shape SelectAll() {
    // A dashed frame around a solid one.
    auto corner = [](float x, float y, float dx, float dy) {
        // dx and dy are signs pointing into the picture: corner(55, 9, -1, 1) runs (55, 16), (55,
        // 9), (48, 9). With the middle dashes at 27 to 37, the gaps between stroke ends are 11 on
        // both sides.
        return Stroke({{x, y + dy * 7}, {x, y}, {x + dx * 7, y}}, w);
    };
    Shape frame = Union(Union(corner(9, 9, 1, 1), corner(55, 9, -1, 1)), Union(corner(55, 55, -1, -1), corner(9, 55, 1, -1)));
    frame = Union(frame, Union(Stroke({{27, 9}, {37, 9}}, w), Stroke({{27, 55}, {37, 55}}, w)));
    frame = Union(frame, Union(Stroke({{9, 27}, {9, 37}}, w), Stroke({{55, 27}, {55, 37}}, w)));
    return Union(frame, Outline(RoundRect(21, 21, 43, 43, 3), w));
}

Shape Share() {
    Shape a = Circle(46, 14, 7), b = Circle(18, 32, 7), c = Circle(46, 50, 7);
    Shape links = Union(Stroke({{18, 32}, {46, 14}}, w), Stroke({{18, 32}, {46, 50}}, w));
    Shape holes = Union(Union(a, b), c);
    // The links run from centre to centre, so the discs are cut from them before the rings are
    // added; otherwise the lines would show inside the rings.
    return Union(Subtract(links, holes), Union(Union(Outline(a, w), Outline(b, w)), Outline(c, w)));
}

}  // namespace

namespace GuiImages {

bool WriteContextMenu(OutputSet& out) {
    // The chain stops at the first failed save, and the pictures after it are not drawn.
    return Save(out, "GUI/ContextMenu/Copy.png", Draw(Copy())) && Save(out, "GUI/ContextMenu/Cut.png", Draw(Cut())) &&
           Save(out, "GUI/ContextMenu/Delete.png", Draw(Delete())) &&
           Save(out, "GUI/ContextMenu/GoBack.png", Draw(GoBack())) &&
           Save(out, "GUI/ContextMenu/Paste.png", Draw(Paste())) &&
           Save(out, "GUI/ContextMenu/SelectAll.png", Draw(SelectAll())) &&
           Save(out, "GUI/ContextMenu/Share.png", Draw(Share()));
}

}  // namespace GuiImages
