#pragma once
// PNG encoder with its own filter choice and its own deflate compressor
// (Huffman codes fitted to each block), reporting to an optional job record.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RProcessInterface.h"
#include "render/RDeflate.h"

class RImageOutput;

// pixels: 8-bit rows top to bottom with 1 (grey), 2 (grey, alpha), 3 (RGB)
// or 4 (RGBA) components; stride is the distance between rows in bytes
// (0 = width x components). 1 on success; 0 when the input is unusable,
// encoding fails or is cancelled (no file is created then), or the file
// cannot be created or written completely.
int WritePngFile(const std::u16string& path, int width, int height, int components,
                 const uint8_t* pixels, int stride, RProcessInterface::Key job = nullptr);
// The same into an output the caller provides; the output is finished
// (flushed, and closed when it owns its file) before this returns.
int WritePngFile(RImageOutput& out, int width, int height, int components,
                 const uint8_t* pixels, int stride, RProcessInterface::Key job = nullptr);

// The whole PNG file in memory; false (png cleared) when the input is
// unusable, memory runs out or the job is cancelled.
bool EncodePngToMemory(const uint8_t* pixels, int stride, int width, int height, int components,
                       std::vector<uint8_t>& png, RProcessInterface::Key job = nullptr);


// The same picture encoded for speed rather than size, for pictures made
// and read again at once (a document's pages): every row filtered "up",
// then run-length deflate (zlib). The pixels are those of WritePngFile.
bool EncodePngQuicklyToMemory(const uint8_t* pixels, int stride, int width, int height,
                              int components, std::vector<uint8_t>& png);
int WritePngFileQuickly(const std::u16string& path, int width, int height, int components,
                        const uint8_t* pixels, int stride);
