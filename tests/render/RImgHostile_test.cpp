// Pictures from other people go through the image loaders: image bombs
// (headers declaring huge sizes), formats the program does not take, JPEG
// Huffman tables larger than stb_image can hold, and files that are not
// regular files all fail at once, without a sanitizer report, while
// ordinary pictures still load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/FakeShell.h"
#include "ImageFixtures.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RBmpTgaWriter.h"
#include "render/RGLCaps.h"
#include "render/RImageOutput.h"
#include "render/RImageResize.h"
#include "render/RImg.h"
#include "render/RImgExifStream.h"
#include "render/RTexture.h"

namespace {

using namespace ImageFixtures;

std::u16string U16(const std::string& path) { return RStringUtils::ToUTF16(path); }

void Be16(std::string& out, uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void Be32(std::string& out, uint32_t v) {
  Be16(out, v >> 16);
  Be16(out, v & 0xFFFF);
}
void Le16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Le32(std::string& out, uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}

// The signature and header chunk of an RGB PNG: enough for its size.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string chunk = "IHDR";
  Be32(chunk, width);
  Be32(chunk, height);
  chunk += std::string("\x08\x02\x00\x00\x00", 5);
  std::string out = "\x89PNG\r\n\x1A\n";
  Be32(out, 13);
  out += chunk;
  Be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()),
                                        static_cast<uInt>(chunk.size()))));
  return out;
}

// A JPEG cut short after its frame header.
std::string JpegHeader(uint32_t width, uint32_t height) {
  std::string out = "\xFF\xD8\xFF\xC0";
  Be16(out, 17);
  out += '\x08';
  Be16(out, height);
  Be16(out, width);
  out += std::string("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
  return out + std::string(300, '\0');
}

std::string GifHeader(uint32_t width, uint32_t height) {
  std::string out = "GIF89a";
  Le16(out, width);
  Le16(out, height);
  out += std::string("\x00\x00\x00", 3);
  return out + "\x2C" + std::string(8, '\0') + std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
}

std::string BmpHeader(uint32_t width, uint32_t height) {
  std::string out = "BM";
  Le32(out, 54);
  Le32(out, 0);
  Le32(out, 54);
  Le32(out, 40);
  Le32(out, width);
  Le32(out, height);
  Le16(out, 1);
  Le16(out, 24);
  out += std::string(24, '\0');
  return out;
}

std::string TgaHeader(uint32_t width, uint32_t height) {
  std::string out = std::string("\x00\x00\x02", 3) + std::string(9, '\0');
  Le16(out, width);
  Le16(out, height);
  out += std::string("\x18\x00", 2);
  return out + std::string(64, '\0');
}

// A one-pixel GIF: a palette of white and black, the pixel white.
std::string TinyGif() {
  return std::string(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
      35);
}

// A Huffman table segment for AC table 3 (no scan uses it) holding
// `symbols` symbols, of 8 bits first, then 9 bits and longer: a valid code
// for 256 and 257 symbols.
std::string HuffmanTable(int symbols) {
  std::string counts(16, '\0');
  int left = symbols;
  for (int length : {8, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7}) {
    const int here = left < 255 ? left : 255;
    counts[length - 1] = static_cast<char>(here);
    left -= here;
  }
  std::string out = "\xFF\xC4";
  Be16(out, 2 + 17 + symbols);
  out += '\x13';
  out += counts;
  for (int i = 0; i < symbols; ++i) out += static_cast<char>(i & 0xFF);
  return out;
}

Rgb Teal(int, int) { return Rgb{20, 160, 160}; }

struct FreeDeleter {
  void operator()(uint8_t* p) const { free(p); }
};
using Pixels = std::unique_ptr<uint8_t, FreeDeleter>;

class RImgHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    RDevice::SetMainThreadId(0);
    RDevice::SetSleepFunction([](int64_t) {});
    FakeShell::Install();
    folder = TestEnv::MakeTempDir("hostile");
  }
  void TearDown() override {
    RDevice::SetSleepFunction(nullptr);
    FakeShell::Uninstall();
  }

  // What every loader says of these bytes, as a file and in memory.
  struct Outcome {
    bool fileInfo = false, memoryInfo = false, fileDecode = false, memoryDecode = false;
    int32_t width = 0, height = 0;
  };
  Outcome Load(const std::string& name, const std::string& bytes) {
    Outcome o;
    const std::string path = WriteFile(folder, name, bytes);
    int32_t w = 0, h = 0, type = 0, channels = 0;
    o.fileInfo = RImg::LoadImageFileInfo(U16(path), w, h, type);
    if (o.fileInfo) {
      o.width = w;
      o.height = h;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    o.memoryInfo = RImg::LoadImageInfoFromMemory(data, bytes.size(), w, h, type);
    bool reduced = false;
    Pixels decoded(RImg::LoadImageFileInfoGraphicMemory(U16(path), w, h, channels, type,
                                                        nullptr, reduced, RImg::kMaxTextureSide));
    o.fileDecode = decoded != nullptr;
    uint8_t* pixels = nullptr;
    uint64_t size = 0;
    uint32_t slot = kNoTexture;
    RGLCaps::SetQuitting(true);  // the upload gives up at once; the pixels come back
    RImg::LoadImageMemoryIntoGraphicMemory(data, bytes.size(), &slot, &w, &h, nullptr, nullptr,
                                           nullptr, &pixels, &size);
    RGLCaps::SetQuitting(false);
    o.memoryDecode = pixels != nullptr;
    free(pixels);
    return o;
  }

  std::string folder;
};

// Headers declaring more than a side of 32,768 or 150 million pixels are
// refused before anything is decoded, in every accepted format.
TEST_F(RImgHostile, ImageBombsAreRefusedFromTheirHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
  } bombs[] = {
      {"a.jpg", JpegHeader(26000, 26000)},  {"b.png", PngHeader(16384, 16384)},
      {"c.png", PngHeader(12248, 12248)},   {"d.png", PngHeader(15001, 10000)},
      {"e.png", PngHeader(32769, 1)},       {"f.png", PngHeader(1, 40000)},
      {"g.gif", GifHeader(30000, 30000)},   {"h.bmp", BmpHeader(20000, 20000)},
      {"i.tga", TgaHeader(20000, 20000)},   {"j.jpg", JpegHeader(65000, 2)},
      // A GIF canvas costs nine bytes a pixel whatever the file holds.
      {"k.gif", GifHeader(2613, 16448)},    {"l.gif", GifHeader(4097, 4096)},
  };
  for (const Case& c : bombs) {
    SCOPED_TRACE(c.name);
    Outcome o = Load(c.name, c.bytes);
    EXPECT_FALSE(o.fileInfo);
    EXPECT_FALSE(o.memoryInfo);
    EXPECT_FALSE(o.fileDecode);
    EXPECT_FALSE(o.memoryDecode);
  }
  // The limits themselves are sizes a picture may have (headers only: the
  // pixels are not there to decode).
  struct Size {
    uint32_t width, height;
  } allowed[] = {{32768, 1}, {1, 32768}, {12247, 12247}, {15000, 10000}};
  for (const Size& s : allowed) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    int32_t w = 0, h = 0, type = 0;
    const std::string png = PngHeader(s.width, s.height);
    ASSERT_TRUE(RImg::LoadImageFileInfo(U16(WriteFile(folder, "ok.png", png)), w, h, type));
    EXPECT_EQ(w, static_cast<int32_t>(s.width));
    EXPECT_EQ(h, static_cast<int32_t>(s.height));
  }  int32_t w = 0, h = 0, type = 0;
  ASSERT_TRUE(RImg::LoadImageFileInfo(U16(WriteFile(folder, "ok.gif", GifHeader(4096, 4096))), w,
                                      h, type));
  EXPECT_EQ(w, 4096);
}

// The resampler takes no size beyond the image limits: byte counts of such
// sizes could overflow.
TEST_F(RImgHostile, TheResamplerRefusesSizesBeyondTheLimits) {
  const std::vector<uint8_t> source(2 * 2 * 3, 7);
  struct Case {
    int32_t sw, sh, nw, nh;
  } cases[] = {{2, 2, 32769, 1}, {2, 2, 1, 32769}, {2, 2, 15001, 10000},
               {2, 2, INT32_MAX, INT32_MAX}, {32769, 1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ResizeImagePixels(source.data(), c.sw, c.sh, c.nw, c.nh, 3, nullptr), nullptr)
        << c.sw << "x" << c.sh << " to " << c.nw << "x" << c.nh;
  }
  Pixels wide(ResizeImagePixels(source.data(), 2, 2, 32768, 1, 3, nullptr));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide.get()[3 * 32767], 7);
}

// A resize job handed a bomb fails cleanly: its target hears the failed id.
TEST_F(RImgHostile, AResizeOfABombPostsTheFailedId) {
  const std::string bomb = WriteFile(folder, "bomb.jpg", JpegHeader(26000, 26000));
  const std::u16string destination = U16(folder + "/small.jpg");
  EXPECT_FALSE(ResizeImageFile(U16(bomb), destination, 1024, nullptr, 1, 2));
  ASSERT_TRUE(ResizeImageFile(U16(bomb), destination, 1024, FakeShell::Receiver(), 41, 42));
  EXPECT_EQ(FakeShell::RunJobs(), std::vector<int32_t>{RProcessInterface::kFailed});
  const auto posts = FakeShell::Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].id, 42);
  EXPECT_FALSE(RFile::FileExists(destination));
}

// Only the formats of the picture picker (JPEG, PNG, BMP, TGA, GIF) are
// decoded; stb_image's others are not built, whatever the file is called.
TEST_F(RImgHostile, OnlyTheAcceptedFormatsDecode) {
  std::string pgm16 = "P5\n2 2\n65535\n" + std::string(8, '\x7F');  // stb over-read these
  const std::string others[] = {
      "P6\n24 16222222\n255\n" + std::string(64, '\x10'),
      pgm16,
      pgm16.substr(0, pgm16.size() - 3),
      "P3\n1 1\n255\n1 2 3\n",
      std::string("8BPS\x00\x01", 6) + std::string(6, '\0') + std::string("\x00\x03", 2) +
          std::string("\x00\x02\x00\x00\x00\xFF\x00\x02\x00\x08\x00\x03", 12) +
          std::string(16, '\0'),
      "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x80",
  };
  for (size_t i = 0; i < sizeof(others) / sizeof(others[0]); ++i) {
    SCOPED_TRACE(i);
    Outcome o = Load("other" + std::to_string(i) + ".png", others[i]);
    EXPECT_FALSE(o.fileInfo);
    EXPECT_FALSE(o.memoryInfo);
    EXPECT_FALSE(o.fileDecode);
    EXPECT_FALSE(o.memoryDecode);
  }

  // Each accepted format still loads.
  const std::vector<uint8_t> rgb = Corners(8, 6, 3);
  RImageMemoryOutput bmp, tga;
  ASSERT_TRUE(WriteBmpFile(bmp, 8, 6, 3, rgb.data(), nullptr));
  ASSERT_TRUE(WriteTgaFile(tga, 8, 6, 3, rgb.data(), nullptr));
  const std::string accepted[][2] = {
      {"p.jpg", Jpeg(rgb, 8, 6)},
      {"p.png", Png(rgb, 8, 6, 3)},
      {"p.bmp", std::string(bmp.Bytes().begin(), bmp.Bytes().end())},
      {"p.tga", std::string(tga.Bytes().begin(), tga.Bytes().end())},
  };
  for (const auto& a : accepted) {
    SCOPED_TRACE(a[0]);
    Outcome o = Load(a[0], a[1]);
    EXPECT_TRUE(o.fileInfo && o.memoryInfo && o.fileDecode && o.memoryDecode);
    EXPECT_EQ(o.width, 8);
    EXPECT_EQ(o.height, 6);
  }
  Outcome gif = Load("p.gif", TinyGif());
  EXPECT_TRUE(gif.fileInfo && gif.memoryInfo && gif.fileDecode && gif.memoryDecode);
  EXPECT_EQ(gif.width, 1);
}

// stb_image 2.27 writes past its tables for a JPEG Huffman table of more
// than 256 symbols (reported by UBSan). Such files are refused before
// stb_image sees them, wherever the table stands; 256 symbols still load.
TEST_F(RImgHostile, JpegHuffmanTablesBeyond256SymbolsAreRefused) {
  const std::string base = FlatBlockJpeg(32, 16, Teal);
  ASSERT_FALSE(base.empty());
  const size_t end = base.size() - 2;  // before the end-of-image marker
  auto before = [&base](const std::string& segment) {
    return base.substr(0, 2) + segment + base.substr(2);
  };
  auto after = [&base, end](const std::string& segment) {
    return base.substr(0, end) + segment + base.substr(end);
  };
  // A table whose counts are cut off by the end of the file: stb_image
  // reads zeros past the end, the counts before it already overflow.
  const std::string cut = base.substr(0, 2) + "\xFF\xC4\x03\x02\x13" + std::string(7, '\x50');

  struct Case {
    const char* name;
    std::string bytes;
    bool header;  // the header still reads (the table comes after it)
    bool loads;
  } cases[] = {
      {"256 first", before(HuffmanTable(256)), true, true},
      {"256 last", after(HuffmanTable(256)), true, true},
      {"257 first", before(HuffmanTable(257)), false, false},
      {"257 last", after(HuffmanTable(257)), true, false},
      {"4080 first", before(HuffmanTable(16 * 255)), false, false},
      {"cut counts", cut, false, false},
      {"after padding", base.substr(0, 2) + std::string("\xFF\xFE\x00\x02", 4) + "\x00\x00" +
                            HuffmanTable(300) + base.substr(2),
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = Load("t.jpg", c.bytes);
    EXPECT_EQ(o.fileInfo, c.header);
    EXPECT_EQ(o.memoryInfo, c.header);
    EXPECT_EQ(o.fileDecode, c.loads);
    EXPECT_EQ(o.memoryDecode, c.loads);
  }
  int32_t w = 0, h = 0, type = 0, channels = 0;
  bool reduced = false;
  Pixels teal(RImg::LoadImageFileInfoGraphicMemory(
      U16(WriteFile(folder, "teal.jpg", after(HuffmanTable(256)))), w, h, channels, type, nullptr,
      reduced, RImg::kMaxTextureSide));
  ASSERT_TRUE(teal);
  EXPECT_TRUE(Near(At(teal.get(), w, channels, 5, 5), Rgb{20, 160, 160}));
}

// stb_image 2.27 copied an empty image-data chunk that comes before any
// image data to a null pointer (UBSan). Such chunks hold nothing: the PNG
// loads as it would without them.
TEST_F(RImgHostile, EmptyLeadingPngDataChunksAreHarmless) {
  const std::vector<uint8_t> rgb = Corners(8, 6, 3);
  const std::string png = Png(rgb, 8, 6, 3);
  const size_t data = png.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  const std::string empty = std::string(4, '\0') + "IDAT" + std::string("\x35\xAF\x06\x1E", 4);
  const std::string twice = png.substr(0, data - 4) + empty + empty + png.substr(data - 4);
  Outcome o = Load("empty.png", twice);
  EXPECT_TRUE(o.fileInfo && o.memoryInfo && o.fileDecode && o.memoryDecode);
  int32_t w = 0, h = 0, type = 0, channels = 0;
  bool reduced = false;
  Pixels plain(RImg::LoadImageFileInfoGraphicMemory(U16(WriteFile(folder, "plain.png", png)), w, h,
                                                    channels, type, nullptr, reduced, 1024));
  Pixels withEmpty(RImg::LoadImageFileInfoGraphicMemory(U16(WriteFile(folder, "e.png", twice)), w,
                                                        h, channels, type, nullptr, reduced, 1024));
  ASSERT_TRUE(plain && withEmpty);
  EXPECT_EQ(std::memcmp(plain.get(), withEmpty.get(), 8 * 6 * 3), 0);
}

// A chunk length running past the end of a PNG made stb_image allocate
// what it declared (up to 2 GB for a few bytes) before the read failed; a
// PNG that ends before its end chunk cannot decode either. Both are refused
// before stb_image decodes; their headers still read.
TEST_F(RImgHostile, PngChunksRunningPastTheEndAreRefused) {
  const std::string png = Png(Corners(8, 6, 3), 8, 6, 3);
  const size_t data = png.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  std::string huge = png;
  huge.replace(data - 4, 4, std::string("\x7F\x00\x28\x0D", 4));
  const std::string noEnd = png.substr(0, png.find("IEND") - 4);
  for (const std::string& bytes : {huge, noEnd}) {
    Outcome o = Load("cut.png", bytes);
    EXPECT_TRUE(o.fileInfo);
    EXPECT_TRUE(o.memoryInfo);
    EXPECT_FALSE(o.fileDecode);
    EXPECT_FALSE(o.memoryDecode);
  }
  // Bytes after the end chunk do not matter.
  Outcome trailing = Load("trailing.png", png + "trailing bytes");
  EXPECT_TRUE(trailing.fileDecode && trailing.memoryDecode);
}

// A picture read from a pipe blocked for ever; devices never end.
TEST_F(RImgHostile, OnlyRegularFilesAreRead) {
  const std::string pipe = folder + "/pipe.jpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {pipe, std::string("/dev/zero"), folder}) {
    SCOPED_TRACE(path);
    int32_t w = 0, h = 0, type = 0, channels = 0;
    bool reduced = false;
    EXPECT_FALSE(RImg::LoadImageFileInfo(U16(path), w, h, type));
    EXPECT_EQ(RImg::LoadImageFileInfoGraphicMemory(U16(path), w, h, channels, type, nullptr,
                                                   reduced, RImg::kMaxTextureSide),
              nullptr);
    EXPECT_EQ(RImg::ReadExifOrientation(U16(path)), 0);
    EXPECT_FALSE(ResizeImageFile(U16(path), U16(folder + "/out.png"), 64, nullptr, 1, 2));
  }
}

}  // namespace
