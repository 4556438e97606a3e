// Loading a camera photo as a texture-sized image: decode a 4000 x 3000
// JPEG, turn it upright by its EXIF orientation and reduce it to 1024 on
// its longer side (what opening a picture in a map costs before upload).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "render/RImageOutput.h"
#include "render/RImg.h"
#include "render/RJpegWriter.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth gradients with fine detail, so the decoder works as on a photo.
std::vector<uint8_t> PhotoLikePixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double wave = 40 * std::sin(x * 0.013) * std::cos(y * 0.009);
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
      for (int c = 0; c < 3; ++c) {
        const double v = 50 + 100.0 * x / kWidth + 60.0 * y / kHeight * (c + 1) / 3 + wave +
                         static_cast<int>(noise >> 28) - 8;
        p[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
  }
  return pixels;
}

// The JPEG files, made once in a temporary folder that goes at exit; with
// orientation 6 an EXIF block says "turn clockwise".
class PhotoFiles {
 public:
  PhotoFiles()
      : m_folder(std::filesystem::temp_directory_path() /
                 ("tarlen-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_folder);
  }
  ~PhotoFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  std::string Get(uint16_t orientation) {
    const std::string name = "photo-" + std::to_string(orientation) + ".jpg";
    const std::string path = (m_folder / name).string();
    if (std::filesystem::exists(path)) return path;
    static const std::vector<uint8_t> pixels = PhotoLikePixels();
    RImageMemoryOutput out;
    WriteJpegFile(out, pixels.data(), kWidth, kHeight, 3, 90);
    std::string bytes(out.Bytes().begin(), out.Bytes().end());
    if (orientation != 0) {
      const uint8_t app1[] = {0xFF, 0xE1, 0,    42, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0,
                              8,    0,    0,    0,  1,   0,   0x12, 1,  3, 0, 1,   0,   0,  0,
                              static_cast<uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0,
                              0,    0,    0,    0,  0,   0,   0,    0};
      bytes.insert(2, reinterpret_cast<const char*>(app1), sizeof(app1));
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  std::filesystem::path m_folder;
};

std::string PhotoFile(uint16_t orientation) {
  static PhotoFiles files;
  return files.Get(orientation);
}

void LoadAndReduce(benchmark::State& state, uint16_t orientation) {
  const std::u16string path = RStringUtils::ToUTF16(PhotoFile(orientation));
  for (auto _ : state) {
    int32_t width = 0, height = 0, channels = 0, pixelType = 0;
    bool reduced = false;
    uint8_t* pixels = RImg::LoadImageFileInfoGraphicMemory(path, width, height, channels,
                                                           pixelType, nullptr, reduced, 1024);
    if (!pixels || !reduced) state.SkipWithError("the photo did not load");
    benchmark::DoNotOptimize(pixels);
    free(pixels);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetLabel("4000x3000 JPEG -> 1024");
}

void BM_LoadAndReducePhoto(benchmark::State& state) { LoadAndReduce(state, 0); }
void BM_LoadAndReducePhotoOrientation6(benchmark::State& state) { LoadAndReduce(state, 6); }

}  // namespace

BENCHMARK(BM_LoadAndReducePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndReducePhotoOrientation6)->Unit(benchmark::kMillisecond);
