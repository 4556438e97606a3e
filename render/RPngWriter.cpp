/*
 * Turns 8-bit pixel rows into a complete PNG, in memory or in an output. Both encoders check the
 * input, put a filter-type byte before each filtered row, compress the rows into one zlib stream
 * and let AssemblePng wrap it in chunks. They differ in effort: one tries five filters a row and
 * reports to a job, the other uses a single filter and zlib's run-length strategy. The path-based
 * writers encode before opening the file, then hand the bytes to WriteEncodedPng.
 */
#include "render/RPngWriter.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include <zlib.h>

#include "foundation/RLang.h"
#include "render/RImageOutput.h"

namespace {

// ---------------------------------------------------------------- PNG

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Table-driven CRC-32, a byte at a time. The inversions before and after cancel between calls, so
// a result can be passed back as crc to continue over more data; 0 starts a new sum.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t n) {
  static const auto table = [] {
    struct Table {
      uint32_t entry[256];
    } t;
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t.entry[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table.entry[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Most significant byte first whatever the host's order, as PNG requires: 258 becomes 0, 0, 1, 2.
void PutU32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Writes a chunk at p: length, type, data, CRC of type and data; returns the
// position after it.
uint8_t* PutChunk(uint8_t* p, const char type[4], const uint8_t* data, uint32_t length) {
  PutU32BE(p, length);
  std::memcpy(p + 4, type, 4);
  // IEND passes null data with length 0, which memcpy must not be given.
  if (length) std::memcpy(p + 8, data, length);
  PutU32BE(p + 8 + length, Crc32(0, p + 4, length + 4));
  return p + 12 + length;
}

// Picks whichever of left (a), up (b) and upper left (c) lies nearest to a + b - c. The order of
// the tests settles ties as a, b, c, which decoders rely on. For 10, 20, 15 the estimate is 15 and
// the distances are 5, 5, 0, so 15 is returned.
inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Filters one row with the given type; prior is all zero on the first row.
void FilterRow(int type, const uint8_t* row, const uint8_t* prior, size_t bytes, int bpp,
               uint8_t* out) {
  for (size_t x = 0; x < bytes; ++x) {
    // Going bpp bytes back reaches the same component of the previous pixel; the first pixel has
    // none and uses 0.
    const int left = x >= static_cast<size_t>(bpp) ? row[x - bpp] : 0;
    const int up = prior[x];
    const int upLeft = x >= static_cast<size_t>(bpp) ? prior[x - bpp] : 0;
    int predicted = 0;
    switch (type) {
      case 1: predicted = left; break;
      case 2: predicted = up; break;
      case 3: predicted = (left + up) / 2; break;
      case 4: predicted = Paeth(left, up, upLeft); break;
      default: break;
    }
    // Wraps modulo 256, which a decoder undoes by adding: 3 less 5 is stored as 254.
    out[x] = static_cast<uint8_t>(row[x] - predicted);
  }
}

// Bytes count by their distance from 0 in either direction, so 255 adds 1 and 128 adds 128; a
// small sum hints at a row that compresses well.
uint64_t SignedSum(const uint8_t* bytes, size_t n) {
  uint64_t sum = 0;
  for (size_t x = 0; x < n; ++x) {
    const int v = static_cast<int8_t>(bytes[x]);
    sum += static_cast<uint64_t>(v < 0 ? -v : v);
  }
  return sum;
}

// Stores the row filtered with the type whose bytes have the smallest sum of
// absolute signed values (the lower type wins ties), preceded by that type.
void FilterBestRow(const uint8_t* row, const uint8_t* prior, size_t bytes, int bpp,
                   uint8_t* trial, uint8_t* out) {
  // Starts above any real sum, so type 0 is stored first and out is filled in each case.
  uint64_t bestSum = UINT64_MAX;
  for (int type = 0; type < 5; ++type) {
    FilterRow(type, row, prior, bytes, bpp, trial);
    const uint64_t sum = SignedSum(trial, bytes);
    if (sum < bestSum) {
      bestSum = sum;
      out[0] = static_cast<uint8_t>(type);
      std::memcpy(out + 1, trial, bytes);
    }
  }
}

}  // namespace

namespace {

// Signature, header, the one data chunk and the end around a zlib stream of
// filtered rows; false (png cleared) when it does not fit.
bool AssemblePng(const std::vector<uint8_t>& zlib, int width, int height, int components,
                 std::vector<uint8_t>& png) {
  if (zlib.size() > UINT32_MAX) return false;  // one chunk cannot hold it
  // Indexed by component count: 1 gives grey (0), 2 grey with alpha (4), 3 RGB (2), 4 RGBA (6).
  // Entry 0 is not reached, because CheckInput refuses that count.
  static constexpr uint8_t kColourType[5] = {0, 0, 4, 2, 6};
  uint8_t header[13];
  PutU32BE(header, static_cast<uint32_t>(width));
  PutU32BE(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;
  header[9] = kColourType[components];
  header[10] = header[11] = header[12] = 0;
  try {
    // 57 = 8 signature bytes + 3 chunks x 12 bytes of length, type and CRC + 13 header bytes.
    png.resize(zlib.size() + 57);
  } catch (const std::bad_alloc&) {
    png.clear();
    return false;
  }
  uint8_t* p = png.data();
  std::memcpy(p, kSignature, 8);
  p = PutChunk(p + 8, "IHDR", header, 13);
  p = PutChunk(p, "IDAT", zlib.data(), static_cast<uint32_t>(zlib.size()));
  PutChunk(p, "IEND", nullptr, 0);
  return true;
}

// The row length in bytes, or 0 when the input is unusable; a stride of 0
// becomes the row length.
size_t CheckInput(const uint8_t* pixels, int& stride, int width, int height, int components) {
  if (!pixels || width <= 0 || height <= 0 || components < 1 || components > 4) return 0;
  const size_t rowBytes = static_cast<size_t>(width) * components;
  // Written back through the reference, so the caller steps rows with the resolved stride: width 5
  // with 3 components gives 15. A larger stride allows padding; 14 would be refused below.
  if (stride == 0) stride = static_cast<int>(rowBytes);
  if (stride < 0 || static_cast<size_t>(stride) < rowBytes) return 0;
  return rowBytes;
}

}  // namespace

bool EncodePngToMemory(const uint8_t* pixels, int stride, int width, int height, int components,
                       std::vector<uint8_t>& png, RProcessInterface::Key job) {
  png.clear();
  const size_t rowBytes = CheckInput(pixels, stride, width, height, components);
  if (rowBytes == 0) return false;

  // One extra byte a row holds the filter type: 4 x 2 RGBA pixels need 2 x (16 + 1) = 34 bytes.
  const size_t filteredSize = static_cast<size_t>(height) * (rowBytes + 1);
  std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[filteredSize]);
  std::unique_ptr<uint8_t[]> trial(new (std::nothrow) uint8_t[rowBytes]);
  std::unique_ptr<uint8_t[]> zeroRow(new (std::nothrow) uint8_t[rowBytes]());
  if (!filtered || !trial || !zeroRow) return false;
  for (int j = 0; j < height; ++j) {
    if (job) {
      RProcessInterface::SetProgress(job, static_cast<int32_t>(100LL * j / height));
      if (RProcessInterface::IsCanceled(job)) return false;
    }
    const uint8_t* row = pixels + static_cast<size_t>(j) * stride;
    // Filters predict from the source pixels above, not from filtered bytes; zeros stand in above
    // the first row.
    const uint8_t* prior = j ? row - stride : zeroRow.get();
    FilterBestRow(row, prior, rowBytes, components, trial.get(),
                  filtered.get() + static_cast<size_t>(j) * (rowBytes + 1));
  }
  trial.reset();
  zeroRow.reset();

  std::vector<uint8_t> zlib;
  if (!DeflateCompress(filtered.get(), filteredSize, zlib, 8, job)) return false;
  filtered.reset();
  return AssemblePng(zlib, width, height, components, png);
}

bool EncodePngQuicklyToMemory(const uint8_t* pixels, int stride, int width, int height,
                              int components, std::vector<uint8_t>& png) {
  png.clear();
  const size_t rowBytes = CheckInput(pixels, stride, width, height, components);
  if (rowBytes == 0) return false;
  const size_t filteredSize = static_cast<size_t>(height) * (rowBytes + 1);
  std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[filteredSize]);
  if (!filtered) return false;
  // Every row less the row above ("up"): a picture of flat fills and lines
  // becomes long runs of zeros, which run-length matching packs at once.
  for (int j = 0; j < height; ++j) {
    const uint8_t* row = pixels + static_cast<size_t>(j) * stride;
    uint8_t* out = filtered.get() + static_cast<size_t>(j) * (rowBytes + 1);
    out[0] = 2;
    // With zeros above the first row, filtering it "up" leaves its bytes unchanged.
    if (j == 0) {
      std::memcpy(out + 1, row, rowBytes);
    } else {
      const uint8_t* prior = row - stride;
      for (size_t x = 0; x < rowBytes; ++x) out[1 + x] = static_cast<uint8_t>(row[x] - prior[x]);
    }
  }
  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
  std::vector<uint8_t> zlib;
  try {
    // Room for the worst case, so one deflate call with Z_FINISH can complete the stream.
    zlib.resize(deflateBound(&stream, static_cast<uLong>(filteredSize)));
  } catch (const std::bad_alloc&) {
    deflateEnd(&stream);
    return false;
  }
  stream.next_in = filtered.get();
  stream.avail_in = static_cast<uInt>(filteredSize);
  stream.next_out = zlib.data();
  stream.avail_out = static_cast<uInt>(zlib.size());
  // avail_in is 32 bits wide, so a larger size was truncated above and must not count as done.
  const bool done = filteredSize <= UINT32_MAX && deflate(&stream, Z_FINISH) == Z_STREAM_END;
  zlib.resize(stream.total_out);
  deflateEnd(&stream);
  filtered.reset();
  return done && AssemblePng(zlib, width, height, components, png);
}

namespace {

// Hands the finished file to the output in one write, showing the job as
// indeterminate meanwhile.
int WriteEncodedPng(RImageOutput& out, const std::vector<uint8_t>& png,
                    RProcessInterface::Key job) {
  // Kept so that a job already indeterminate stays so afterwards.
  const bool wasIndeterminate = job && RProcessInterface::IsIndeterminate(job);
  if (job) {
    RProcessInterface::SetIndeterminate(job, true);
    RProcessInterface::SetMessage(job, RLang::GetInstance().Translate(u"Writing image..."));
  }
  out.Write(png.data(), png.size());
  const bool ok = out.Finish();
  if (job) RProcessInterface::SetIndeterminate(job, wasIndeterminate);
  return ok ? 1 : 0;
}

}  // namespace

int WritePngFile(RImageOutput& out, int width, int height, int components,
                 const uint8_t* pixels, int stride, RProcessInterface::Key job) {
  std::vector<uint8_t> png;
  if (!EncodePngToMemory(pixels, stride, width, height, components, png, job)) {
    // The output is finished on failure too, as callers of this overload are promised.
    out.Finish();
    return 0;
  }
  return WriteEncodedPng(out, png, job);
}

int WritePngFile(const std::u16string& path, int width, int height, int components,
                 const uint8_t* pixels, int stride, RProcessInterface::Key job) {
  std::vector<uint8_t> png;
  // Encoded first, so that a failed or cancelled encoding creates no file.
  if (path.empty() || !EncodePngToMemory(pixels, stride, width, height, components, png, job))
    return 0;
  RImageFileOutput out;
  if (!out.Open(path)) return 0;
  return WriteEncodedPng(out, png, job);
}

int WritePngFileQuickly(const std::u16string& path, int width, int height, int components,
                        const uint8_t* pixels, int stride) {
  std::vector<uint8_t> png;
  if (path.empty() || !EncodePngQuicklyToMemory(pixels, stride, width, height, components, png))
    return 0;
  RImageFileOutput out;
  if (!out.Open(path)) return 0;
  // No job is passed, so no message or indeterminate state is touched.
  return WriteEncodedPng(out, png, nullptr);
}
