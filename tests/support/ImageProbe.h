#pragma once
// Pictures the GL tests probe: the screen read back, and PNG files that
// outside tools (rsvg-convert, pdftoppm) render from the exports.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ImageProbe {

// An RGBA picture, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

// A PNG file as RGBA; an empty picture when it cannot be read.
Picture LoadPng(const std::string& path);

// The bound framebuffer's width x height pixels from its bottom-left
// corner, turned top row first.
Picture ReadFramebuffer(int width, int height);

// Runs a command line; true when it exits with 0.
bool RunTool(const std::string& command);
// A path in single quotes for a command line.
std::string Quoted(const std::string& path);

}  // namespace ImageProbe
