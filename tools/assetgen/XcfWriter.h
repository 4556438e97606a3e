#pragma once
// A minimal GIMP image file: one RGBA layer of 8-bit (gamma) pixels, stored
// in RLE-compressed 64 x 64 tiles, format version 11 (64-bit offsets).
#include <cstdint>
#include <string>
#include <vector>

#include "AssetImage.h"

namespace XcfWriter {
std::vector<uint8_t> Encode(const AssetImage& layer, const std::string& layerName);
// The RLE of one channel of one tile, as GIMP reads it.
std::vector<uint8_t> RleChannel(const std::vector<uint8_t>& bytes);
}  // namespace XcfWriter
