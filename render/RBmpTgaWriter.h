#pragma once
// Uncompressed 24-bit BMP and run-length TGA writers, reporting to an
// optional job record and stopping when it asks to cancel.
#include <cstdint>
#include <string>

#include "foundation/RProcessInterface.h"

class RImageOutput;

// pixels: 8-bit rows top to bottom, no padding, 1 (grey), 2 (grey, alpha),
// 3 (RGB) or 4 (RGBA) components. BMP has no alpha: RGBA is composited over
// magenta. 1 on success; 0 for unusable input (negative sizes, a height of 0
// after the header, sizes the format cannot hold), a file that cannot be
// created or written completely, or a cancelled job (what was written stays).
int WriteBmpFile(const std::u16string& path, int width, int height, int components,
                 const uint8_t* pixels, RProcessInterface::Key job = nullptr);
int WriteBmpFile(RImageOutput& out, int width, int height, int components,
                 const uint8_t* pixels, RProcessInterface::Key job = nullptr);

int WriteTgaFile(const std::u16string& path, int width, int height, int components,
                 const uint8_t* pixels, RProcessInterface::Key job = nullptr);
int WriteTgaFile(RImageOutput& out, int width, int height, int components,
                 const uint8_t* pixels, RProcessInterface::Key job = nullptr);
