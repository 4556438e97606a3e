/*
 * Turns 8-bit pixel rows into BMP or TGA bytes and sends them to an RImageOutput. The path
 * overloads check the input, open a file output and hand it to the stream overloads, which check
 * again, write the header and then the rows from the bottom one up. Before each row the optional
 * job gets its progress and may stop the writing. The stream overloads call Finish on every way
 * out, so a caller need not do so after them.
 */
#include "render/RBmpTgaWriter.h"

#include <cstring>

#include "render/RImageOutput.h"

namespace {

bool ValidComponents(int components) { return components >= 1 && components <= 4; }

// Sets the progress for row k of height and answers whether the job wants
// to stop.
bool RowCanceled(RProcessInterface::Key job, int k, int height) {
  // Without a job there is nothing to report to and nothing that could cancel.
  if (!job) return false;
  // k counts from 1, so the last row reports 100 just before it is written. The long long factor
  // keeps 100 * k from overflowing int for very tall images.
  RProcessInterface::SetProgress(job, static_cast<int32_t>(100LL * k / height));
  return RProcessInterface::IsCanceled(job);
}

// BMP rows are padded to a multiple of 4 bytes. Since 3 * width + width is such a multiple, width
// % 4 is exactly the padding: a width of 5 gives 15 + 1 = 16.
uint64_t BmpRowBytes(int width) { return 3ull * width + width % 4; }

// The header's 32-bit file size must be able to describe the file.
bool BmpInputUsable(const uint8_t* pixels, int width, int height, int components) {
  // The sum is formed in 64 bits, where even the largest int sizes do not wrap, so the comparison
  // with the 32-bit limit is reliable.
  return pixels && width >= 0 && height >= 0 && ValidComponents(components) &&
         54 + static_cast<uint64_t>(height) * BmpRowBytes(width) <= UINT32_MAX;
}

// The header holds 16-bit sizes; larger images cannot be described.
bool TgaInputUsable(const uint8_t* pixels, int width, int height, int components) {
  return pixels && width >= 0 && height >= 0 && width <= 65535 && height <= 65535 &&
         ValidComponents(components);
}

// Writes a 14-byte file header and a 40-byte info header, hence the pixel offset of 54. The
// positive height declares the rows bottom-up, which the row loop in WriteBmpFile must match.
void WriteBmpHeader(RImageOutput& out, int width, int height) {
  out.Write("BM", 2);
  out.PutU32LE(static_cast<uint32_t>(54 + static_cast<uint64_t>(height) * BmpRowBytes(width)));
  out.PutU32LE(0);  // two reserved 16-bit fields
  out.PutU32LE(54);
  out.PutU32LE(40);
  out.PutU32LE(static_cast<uint32_t>(width));
  out.PutU32LE(static_cast<uint32_t>(height));
  out.PutU16LE(1);
  out.PutU16LE(24);
  for (int i = 0; i < 6; ++i) out.PutU32LE(0);  // compression .. important colours
}

// Composites a colour channel over a background with the pixel's alpha.
inline uint8_t OverBackground(int value, int background, int alpha) {
  // Needs signed arithmetic, as the difference may be negative. Value 100 over background 255 at
  // alpha 128 gives 255 + (-155 * 128) / 255 = 255 - 77 = 178; alpha 0 gives the background and
  // 255 the value itself.
  return static_cast<uint8_t>(background + ((value - background) * alpha) / 255);
}

// BMP stores blue, green, red. Grey is repeated into all three bytes, and the alpha of a
// two-component pixel is dropped without compositing.
void WriteBmpPixel(RImageOutput& out, const uint8_t* p, int components) {
  if (components <= 2) {
    out.PutByte(p[0]);
    out.PutByte(p[0]);
    out.PutByte(p[0]);
  } else if (components == 3) {
    out.PutByte(p[2]);
    out.PutByte(p[1]);
    out.PutByte(p[0]);
  } else {
    out.PutByte(OverBackground(p[2], 255, p[3]));
    out.PutByte(OverBackground(p[1], 0, p[3]));
    out.PutByte(OverBackground(p[0], 255, p[3]));
  }
}

void WriteTgaPixel(RImageOutput& out, const uint8_t* p, int components) {
  switch (components) {
    case 1: out.PutByte(p[0]); break;
    case 2: out.PutByte(p[0]); out.PutByte(p[1]); break;
    case 3: out.PutByte(p[2]); out.PutByte(p[1]); out.PutByte(p[0]); break;
    default:
      out.PutByte(p[2]);
      out.PutByte(p[1]);
      out.PutByte(p[0]);
      out.PutByte(p[3]);
      break;
  }
}

// Image type 11 is run-length grey and 10 run-length true colour. Sizes are stored low byte first,
// so a width of 640 becomes 128, 2. The last byte holds the number of alpha bits and leaves the
// origin flags clear, which means bottom-left and fits the bottom-up row order.
void WriteTgaHeader(RImageOutput& out, int width, int height, int components) {
  const int alphaByte = (components == 2 || components == 4) ? 1 : 0;
  const int colourBytes = components - alphaByte;
  const uint8_t header[18] = {0,
                              0,
                              static_cast<uint8_t>(colourBytes == 1 ? 11 : 10),
                              0, 0, 0, 0, 0,
                              0, 0, 0, 0,
                              static_cast<uint8_t>(width),
                              static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height),
                              static_cast<uint8_t>(height >> 8),
                              static_cast<uint8_t>(8 * (colourBytes + alphaByte)),
                              static_cast<uint8_t>(8 * alphaByte)};
  out.Write(header, sizeof header);
}

// Cuts one row into run-length packets from the left: runs of equal pixels
// (up to 128), and raw packets that end before a pixel equal to its
// successor so that the pair can start a run.
void WriteTgaRow(RImageOutput& out, const uint8_t* row, int width, int components) {
  // Pixels are compared over all components, so a difference in alpha alone also ends a run.
  // Working one row at a time keeps packets from crossing rows. The row A A A B C C becomes a run
  // of 3 A, a raw packet with B and a run of 2 C.
  const size_t size = static_cast<size_t>(components);
  auto pixel = [&](int i) { return row + static_cast<size_t>(i) * size; };
  auto same = [&](int a, int b) { return std::memcmp(pixel(a), pixel(b), size) == 0; };
  int length = 1;
  for (int i = 0; i < width; i += length) {
    length = 1;
    bool run = false;
    if (i < width - 1) {
      length = 2;
      // The first two pixels settle the kind of packet; the loop below only extends it. The last
      // pixel of a row, having no successor, becomes a raw packet of length 1.
      run = same(i, i + 1);
      for (int k = i + 2; k < width && length < 128; ++k) {
        if (run) {
          if (!same(i, k)) break;
          ++length;
        } else {
          if (same(k - 1, k)) {
            // Pixel k - 1 was already counted as raw; it is given back so that it can start the
            // run with pixel k.
            --length;
            break;
          }
          ++length;
        }
      }
    }
    if (run) {
      // The high bit marks a run and the low seven bits hold length - 1: a run of 3 gives 130, the
      // longest of 128 gives 255. Raw packets below use 0 to 127.
      out.PutByte(static_cast<uint8_t>(length + 127));
      WriteTgaPixel(out, pixel(i), components);
    } else {
      out.PutByte(static_cast<uint8_t>(length - 1));
      for (int k = 0; k < length; ++k) WriteTgaPixel(out, pixel(i + k), components);
    }
  }
}

}  // namespace

int WriteBmpFile(RImageOutput& out, int width, int height, int components,
                 const uint8_t* pixels, RProcessInterface::Key job) {
  if (!BmpInputUsable(pixels, width, height, components)) {
    out.Finish();
    return 0;
  }
  WriteBmpHeader(out, width, height);
  // The header has already been written at this point, but an image without rows still counts as a
  // failure.
  if (height == 0) {
    out.Finish();
    return 0;
  }
  static constexpr uint8_t kPad[3] = {0, 0, 0};
  const int pad = width % 4;
  const size_t rowBytes = static_cast<size_t>(width) * components;
  for (int j = height - 1, k = 1; j >= 0; --j, ++k) {
    if (RowCanceled(job, k, height)) {
      out.Finish();
      return 0;
    }
    const uint8_t* row = pixels + static_cast<size_t>(j) * rowBytes;
    for (int x = 0; x < width; ++x) WriteBmpPixel(out, row + static_cast<size_t>(x) * components, components);
    // Must add the same number of bytes as BmpRowBytes assumes, or the file size in the header
    // would be wrong.
    out.Write(kPad, pad);
    if (out.Failed()) break;
  }
  // Rows written without an error are not enough: the result is 1 only if Finish succeeds too.
  return out.Finish() ? 1 : 0;
}

int WriteBmpFile(const std::u16string& path, int width, int height, int components,
                 const uint8_t* pixels, RProcessInterface::Key job) {
  // Checked before opening, so unusable input never touches the path.
  if (!BmpInputUsable(pixels, width, height, components)) return 0;
  RImageFileOutput out;
  if (!out.Open(path)) return 0;
  return WriteBmpFile(out, width, height, components, pixels, job);
}

int WriteTgaFile(RImageOutput& out, int width, int height, int components,
                 const uint8_t* pixels, RProcessInterface::Key job) {
  if (!TgaInputUsable(pixels, width, height, components)) {
    out.Finish();
    return 0;
  }
  WriteTgaHeader(out, width, height, components);
  const size_t rowBytes = static_cast<size_t>(width) * components;
  // j walks the source rows from the bottom up, while k counts the rows handled for the progress.
  for (int j = height - 1, k = 1; j >= 0; --j, ++k) {
    if (RowCanceled(job, k, height)) {
      out.Finish();
      return 0;
    }
    WriteTgaRow(out, pixels + static_cast<size_t>(j) * rowBytes, width, components);
    if (out.Failed()) break;
  }
  return out.Finish() ? 1 : 0;
}

int WriteTgaFile(const std::u16string& path, int width, int height, int components,
                 const uint8_t* pixels, RProcessInterface::Key job) {
  if (!TgaInputUsable(pixels, width, height, components)) return 0;
  RImageFileOutput out;
  if (!out.Open(path)) return 0;
  return WriteTgaFile(out, width, height, components, pixels, job);
}
