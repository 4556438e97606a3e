// The nine pieces of the soft drop shadow frame ("DropShadow" in
// GUI/Effects/Shadows). The frame stretches the edges and keeps the corners;
// each piece is 24 x 24 and the shadow's edge lies at the middle of the
// pieces, blurred with a Gaussian, so the shadow fades out over the outer half
// and reaches full strength at the inner edge. Black, tinted by the owner.
#include <cmath>
#include <string>

#include "GuiImages.h"
#include "GuiStyle.h"

using namespace GuiStyle;

namespace {

constexpr int kPiece = 24;
constexpr float kEdge = 12.0f;
constexpr float kSigma = 4.0f;
constexpr float kStrength = 0.5f;

// Share of the shadow at a distance from the frame's outer side.
float Profile(float inward) {
    return 0.5f * std::erfc((kEdge - inward) / (kSigma * std::sqrt(2.0f)));
}

// column and row: -1 outer left/top side, 0 middle (stretched), 1 outer right/bottom side.
AssetImage Piece(int column, int row) {
    AssetImage image(kPiece, kPiece);
    for (int y = 0; y < kPiece; ++y) {
        for (int x = 0; x < kPiece; ++x) {
            float cx = x + 0.5f, cy = y + 0.5f;
            float fx = column < 0 ? Profile(cx) : column > 0 ? Profile(kPiece - cx) : 1.0f;
            float fy = row < 0 ? Profile(cy) : row > 0 ? Profile(kPiece - cy) : 1.0f;
            image.Set(x, y, Hex(0x000000, kStrength * fx * fy));
        }
    }
    return image;
}

}  // namespace

namespace GuiImages {

bool WriteShadows(OutputSet& out) {
    const char* rows[] = {"Top", "Middle", "Bottom"};
    const char* columns[] = {"Left", "Center", "Right"};
    for (int row = -1; row <= 1; ++row) {
        for (int column = -1; column <= 1; ++column) {
            std::string name = std::string("DropShadow") + rows[row + 1] + columns[column + 1];
            if (!Save(out, "GUI/Effects/Shadows/" + name + ".png", Piece(column, row), 0x000000)) return false;
        }
    }
    return true;
}

}  // namespace GuiImages
