// tarlen_themethumbs: draws the theme list's thumbnails, one PNG per
// built-in theme: the same small map (a root with four sub-nodes, two of
// them with two of their own, coloured by the "rainbow" palette) under
// each theme, laid out as the theme lays a map out (a theme without a
// layout of its own: a curved tree to both sides), zoomed to fit and drawn
// off-screen by the program's own drawing at twice the list's item size at
// 150 dpi (370 x 233: 185 wide, 0.63 of that high), its bottom quarter
// left to the theme's name, which the list writes there: the strip is
// darkened so that a light name reads on every theme.
//
// Usage: tarlen_themethumbs <output folder>   (needs a display: run it
// under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1). The PNGs it writes are
// committed under assets/png/Themes/ and copied into the asset pack; rerun
// it after a theme's look changed. Exit code 0 when all 26 were written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/RStringUtils.h"
#include "render/RPngWriter.h"
#include "styles/RColorSchemaList.h"
#include "styles/RThemeStyles.h"
#include "styles/RThemeTables.h"
#include "tools/common/SampleMapPicture.h"

namespace {

constexpr int kThumbW = 370;
constexpr int kThumbH = 233;
// The map is laid out at this size and zoomed down to the thumbnail.
constexpr float kSceneW = 1110;
constexpr float kSceneH = 699;
// The theme list writes the theme's name over the picture's bottom edge:
// the map keeps out of that strip, which is darkened.
constexpr float kNameStrip = 0.25f;

bool DrawTheme(int id, const RColorPalette& rainbow, const std::string& file) {
  // A little above the strip, so that no frame touches it.
  const float mapH = kSceneH * (0.97f - kNameStrip);
  RGUIVevoMapEditor* editor =
      SampleMapPicture::Make(id, rainbow, u"Ideas", kSceneW, kSceneH, mapH);
  // The canvas keeps its scroll within its content: the picture itself is
  // drawn higher, the map's middle in the middle of what lies above the
  // strip.
  const float lift = (kSceneH - mapH) / 2 * kThumbH / kSceneH;
  ROffscreenSize size;
  uint8_t* pixels = SampleMapPicture::Draw(editor, kThumbW, kThumbH, kSceneW, kSceneH, lift, size);
  bool written = false;
  if (pixels) {
    for (int i = 3; i < size.width * size.height * 4; i += 4) pixels[i] = 255;
    // The name's strip darkened, so that the list's light caption reads on
    // every theme's background.
    const int strip = static_cast<int>(static_cast<float>(size.height) * (1 - kNameStrip));
    for (int y = strip; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x)
        for (int c = 0; c < 3; ++c) {
          uint8_t& v = pixels[(static_cast<size_t>(y) * size.width + x) * 4 + c];
          v = static_cast<uint8_t>(v * 45 / 100);
        }
    written = WritePngFile(RStringUtils::ToUTF16(file), size.width, size.height, 4, pixels, 0) != 0;
    free(pixels);
  }
  SampleMapPicture::Release(editor);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  RColorPalette rainbow;
  if (const int failed = SampleMapPicture::Start(argc, argv, "themethumbs", kThumbW, kThumbH, kSceneW,
                                                 kSceneH, rainbow)) {
    return failed;
  }
  int failures = 0;
  for (int id = 0; id < kThemeCount; ++id) {
    std::u16string name = mapThemeThumbnails.at(id);
    name = name.substr(0, name.find(u'?'));
    const std::string file = std::string(argv[1]) + "/" +
                             RStringUtils::ToUTF8(name.substr(name.find(u'/') + 1)) + ".png";
    if (!DrawTheme(id, rainbow, file)) {
      std::fprintf(stderr, "themethumbs: theme %d not written to %s\n", id, file.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
