// The image writers against the reference libraries on one 12-megapixel
// photo-like image: JPEG against libjpeg-turbo at the same quality and
// without chroma subsampling, PNG against libpng at its default level.
// Each benchmark encodes with both in every iteration and reports the time
// and size ratios (ours / reference).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "render/RImageOutput.h"
#include "render/RJpegWriter.h"
#include "render/RPngWriter.h"

namespace {

// Encodes one generated RGB image with the project's writers and with the reference libraries, all
// in memory, so no disk time enters the figures. Each encoder takes the same pixel vector and
// returns only the encoded byte count, which lets Compare take any two of them as function
// pointers. Compare times each call through Seconds, sums the times over the iterations and
// publishes the counters.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 90;

// Gradients, soft waves and per-pixel noise.
const std::vector<uint8_t>& PhotoImage() {
  // Built once on the first call and shared afterwards; the fixed seed gives the same pixels in
  // every run, so sizes can be compared between runs.
  static const std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight * 3);
    // Must not be zero: the xorshift steps below would then yield zero forever.
    uint32_t s = 12345;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double wave = 30 * std::sin(x * 0.004 + y * 0.002) * std::cos(y * 0.006);
        for (int c = 0; c < 3; ++c) {
          s ^= s << 13;
          s ^= s >> 17;
          s ^= s << 5;
          const double noise = static_cast<int>(s >> 28) - 8;  // -8 .. 7
          // The terms can add up to nearly 40 + 140 + 50 + 30 + 7 = 267, hence the clamp before
          // the cast to a byte. The vertical gradient differs by channel: at the bottom it adds
          // about 17 to the first and 50 to the third.
          const double v = 40 + 140.0 * x / kWidth + 50.0 * y / kHeight * (c + 1) / 3 + wave + noise;
          p[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
              static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
      }
    }
    return p;
  }();
  return pixels;
}

size_t OurJpeg(const std::vector<uint8_t>& pixels) {
  RImageMemoryOutput out;
  // A failed encode shows up as size 0, and so as a size ratio of 0.
  if (!WriteJpegFile(out, pixels.data(), kWidth, kHeight, 3, kQuality)) return 0;
  return out.Bytes().size();
}

size_t TurboJpeg(const std::vector<uint8_t>& pixels) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer the library allocates and grows the output itself. Pointer and size are
  // final only after jpeg_finish_compress, and the caller frees the buffer.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space already set, and resets quality and sampling, so both are set after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  // The defaults halve the chroma resolution; 1x1 for all three components keeps it full.
  for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[static_cast<size_t>(cinfo.next_scanline) * kWidth * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return size;
}

size_t OurPng(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> png;
  if (!EncodePngToMemory(pixels.data(), 0, kWidth, kHeight, 3, png)) return 0;
  return png.size();
}

// libpng calls this repeatedly with successive pieces of the file, so each is appended.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

size_t LibPng(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, AppendToVector, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * kWidth * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes.size();
}

template <typename F>
double Seconds(F&& f, size_t& size) {
  const auto start = std::chrono::steady_clock::now();
  size = f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(benchmark::State& state, size_t (*ours)(const std::vector<uint8_t>&),
             size_t (*reference)(const std::vector<uint8_t>&)) {
  // Fetched before the loop, so generating the image is never timed.
  const auto& pixels = PhotoImage();
  double ourTime = 0, referenceTime = 0;
  size_t ourSize = 0, referenceSize = 0;
  for (auto _ : state) {
    ourTime += Seconds([&] { return ours(pixels); }, ourSize);
    referenceTime += Seconds([&] { return reference(pixels); }, referenceSize);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1000 * ourTime / n;
  state.counters["ref_ms"] = 1000 * referenceTime / n;
  // A ratio of total times, in which the iteration count cancels out; below 1 means ours is
  // faster.
  state.counters["time_ratio"] = ourTime / referenceTime;
  state.counters["ours_MB"] = ourSize / 1e6;
  state.counters["ref_MB"] = referenceSize / 1e6;
  state.counters["size_ratio"] = static_cast<double>(ourSize) / referenceSize;
}

void BM_JpegVsLibjpegTurbo(benchmark::State& state) { Compare(state, OurJpeg, TurboJpeg); }
BENCHMARK(BM_JpegVsLibjpegTurbo)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PngVsLibpng(benchmark::State& state) { Compare(state, OurPng, LibPng); }
BENCHMARK(BM_PngVsLibpng)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
