#pragma once
// The program's own deflate: zlib streams for PNG files.
#include <cstdint>
#include <vector>

#include "foundation/RProcessInterface.h"

// A zlib stream of the data; false (zlib cleared) when cancelled or out of
// memory. quality is the hash chain depth control (at least 5; PNG uses 8).
bool DeflateCompress(const uint8_t* data, uint64_t length, std::vector<uint8_t>& zlib,
                     int quality, RProcessInterface::Key job = nullptr);
