/*
 * Brings PNG files and the bound framebuffer into one top-row-first RGBA layout, and runs outside
 * commands through the shell.
 */
#include "support/ImageProbe.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>

#include "render/RGLHeaders.h"

namespace ImageProbe {

Picture LoadPng(const std::string& path) {
  Picture picture;
  int channels = 0;
  // The final 4 makes stb_image convert any channel count to RGBA, so the copy below can count
  // four bytes a pixel.
  uint8_t* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
  if (pixels) {
    picture.rgba.assign(pixels, pixels + size_t(picture.width) * picture.height * 4);
    stbi_image_free(pixels);
  }
  return picture;
}

Picture ReadFramebuffer(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  picture.rgba.resize(rows.size());
  for (int y = 0; y < height; ++y) {  // bottom-up to top row first
    // With height 3, picture row 0 comes from GL row 2 and picture row 2 from GL row 0.
    std::copy_n(rows.data() + size_t(height - 1 - y) * width * 4, width * 4,
                picture.rgba.data() + size_t(y) * width * 4);
  }
  return picture;
}

bool RunTool(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace ImageProbe
