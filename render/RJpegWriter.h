#pragma once
// Baseline JPEG encoder: one pass, three components without chroma
// subsampling, the standard quantisation and Huffman tables. Progress and
// cancel go through the job-state registry.
#include <cstdint>
#include <string>

#include "foundation/RProcessInterface.h"

class RImageOutput;

// pixels: 8-bit interleaved rows, top to bottom, no padding; components 1
// (grey), 3 (RGB) or 4 (RGBA, alpha ignored). Quality 0 means 90, values are
// clamped to 1..100. False for missing input, a bad size or component count,
// a file that cannot be created or written completely, or a cancelled job
// (the part already written stays).
bool WriteJpegFile(const std::u16string& path, const uint8_t* pixels, int width, int height,
                   int components, int quality, RProcessInterface::Key job = nullptr);
// The same into an output the caller provides; the output is finished
// (flushed, and closed when it owns its file) before this returns.
bool WriteJpegFile(RImageOutput& out, const uint8_t* pixels, int width, int height,
                   int components, int quality, RProcessInterface::Key job = nullptr);

// A Huffman code: bits (right-aligned) and length.
struct JpegCode {
  uint16_t bits = 0;
  uint16_t length = 0;
};

// Appends a code of up to 16 bits to the entropy-coded data, stuffing a zero
// byte after every 0xFF.
void JpegWriteBits(RImageOutput& out, uint32_t& bitBuffer, int& bitCount, JpegCode code);

// Transforms, quantises and writes one 8 x 8 block of one component (the
// block is overwritten); returns its quantised DC value for the next block.
int JpegEncodeBlock(RImageOutput& out, uint32_t& bitBuffer, int& bitCount, float block[64],
                    const float divisors[64], int previousDc, const JpegCode dcTable[256],
                    const JpegCode acTable[256]);
