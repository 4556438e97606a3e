// Targets over binary files from other people: pictures (with their EXIF
// and XMP metadata), 7z archives and WAV sounds.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/RFile.h"
#include "foundation/RunSevenZip.h"
#include "fuzz/FuzzTarget.h"
#include "gui/content/RWaveFile.h"
#include "render/RBmpTgaWriter.h"
#include "render/RExifReader.h"
#include "render/RImageOutput.h"
#include "render/RImg.h"
#include "render/RImgExifStream.h"
#include "render/RJpegWriter.h"
#include "render/RPngWriter.h"
#include "tests/gui/content/WaveFixtures.h"

namespace {

// ---- Pictures ----

// An EXIF block of the kinds cameras write: text, rationals, the
// orientation, and pointers to the EXIF and GPS sub-blocks.
class ExifBuilder {
 public:
  // Chooses the byte order of the TIFF part: "II" with the low byte first, or "MM" with the high
  // byte first. The JPEG segment around it is big-endian in both cases.
  explicit ExifBuilder(bool littleEndian) : m_little(littleEndian) {}

  // Computes the place of every block first and then appends the blocks in that same order. An
  // entry or value added in between has to change the counts and offsets too, or the pointers lead
  // to the wrong bytes.
  std::string App1(uint16_t orientation) {
    std::string tiff = m_little ? std::string("II\x2a\0", 4) : std::string("MM\0\x2a", 4);
    tiff += U32(8);
    // IFD0 at 8: 7 entries, then the next-IFD link, then the values.
    const uint32_t ifd0 = 8, ifd0Entries = 7;
    // An IFD is a 2-byte count, 12 bytes per entry and a 4-byte link, so IFD0 ends at 8 + 2 + 84 +
    // 4 = 98. The offsets that follow are make 98, model 110, resolution 118, EXIF block 126, GPS
    // block 156, latitude 222, longitude 246 and altitude 270.
    const uint32_t ifd0End = ifd0 + 2 + 12 * ifd0Entries + 4;
    // The lengths 11 and 7 include the closing NUL, as TIFF counts it for text, and agree with the
    // counts in the two entries below.
    const std::string make = std::string("Larkspinel", 11), model = std::string("Fuzz 1", 7);
    const uint32_t makeAt = ifd0End, modelAt = makeAt + 12, resolutionAt = modelAt + 8;
    const uint32_t exifAt = resolutionAt + 8, exifEntries = 2;
    const uint32_t gpsAt = exifAt + 2 + 12 * exifEntries + 4, gpsEntries = 5;
    const uint32_t latitudeAt = gpsAt + 2 + 12 * gpsEntries + 4, longitudeAt = latitudeAt + 24;
    const uint32_t altitudeAt = longitudeAt + 24;
    // The count must equal the number of entries that follow, seven here; a reader finds the
    // next-IFD link by it.
    tiff += U16(ifd0Entries);
    tiff += Entry(0x010f, 2, 11, makeAt);
    tiff += Entry(0x0110, 2, 7, modelAt);
    tiff += ShortEntry(0x0112, orientation);
    tiff += Entry(0x011a, 5, 1, resolutionAt);
    tiff += ShortEntry(0x0128, 2);
    tiff += Entry(0x8769, 4, 1, exifAt);
    tiff += Entry(0x8825, 4, 1, gpsAt);
    tiff += U32(0);
    // Pads the two texts to the 12 and 8 bytes that the offsets above reserve for them.
    tiff += make + std::string(12 - make.size(), '\0');
    tiff += model + std::string(8 - model.size(), '\0');
    tiff += U32(72) + U32(1);
    tiff += U16(exifEntries);
    tiff += Entry(0xa002, 4, 1, 640);
    tiff += Entry(0xa003, 4, 1, 480);
    tiff += U32(0);
    tiff += U16(gpsEntries);
    tiff += Entry(0x0001, 2, 2, 'N');
    tiff += Entry(0x0002, 5, 3, latitudeAt);
    tiff += Entry(0x0003, 2, 2, 'E');
    tiff += Entry(0x0004, 5, 3, longitudeAt);
    tiff += Entry(0x0006, 5, 1, altitudeAt);
    tiff += U32(0);
    // Three fractions of 8 bytes each: 48/1 degrees, 30/1 minutes and 1234/100 = 12.34 seconds.
    // The longitude is 11 degrees 20 minutes, the altitude 3500/10 = 350.
    tiff += U32(48) + U32(1) + U32(30) + U32(1) + U32(1234) + U32(100);
    tiff += U32(11) + U32(1) + U32(20) + U32(1) + U32(0) + U32(1);
    tiff += U32(3500) + U32(10);
    // Offsets count from the byte-order mark, so these six bytes in front do not enter into them.
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    return Segment(0xe1, body);
  }

  // Static because a JPEG segment does not depend on the TIFF byte order; the XMP packet is
  // wrapped with it too.
  static std::string Segment(uint8_t marker, const std::string& body) {
    std::string out = "\xff";
    out += static_cast<char>(marker);
    // The length counts its own two bytes but not the marker. The EXIF block has 6 + 278 = 284
    // bytes, so 286 is stored, as 01 1E. A body above 65533 bytes would not fit the field.
    const size_t length = body.size() + 2;
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xff);
    return out + body;
  }

 private:
  // For 0x0112 this gives 12 01 in little-endian order and 01 12 in big-endian order.
  std::string U16(uint32_t v) const {
    std::string out(2, '\0');
    out[m_little ? 0 : 1] = static_cast<char>(v & 0xff);
    out[m_little ? 1 : 0] = static_cast<char>((v >> 8) & 0xff);
    return out;
  }
  std::string U32(uint32_t v) const {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[m_little ? i : 3 - i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
  }
  // One 12-byte directory entry: tag, format, count, and a last field that holds the value itself
  // when it fits in 4 bytes and otherwise its offset.
  std::string Entry(uint16_t tag, uint16_t format, uint32_t count, uint32_t value) const {
    // An inline ASCII value ("N", "E") sits in the first bytes.
    if (format == 2 && count <= 4) {
      std::string out = U16(tag) + U16(format) + U32(count);
      std::string inline4(4, '\0');
      // Through U32 a big-endian 'N' would land in the last byte, and a reader would find an empty
      // text.
      inline4[0] = static_cast<char>(value);
      return out + inline4;
    }
    return U16(tag) + U16(format) + U32(count) + U32(value);
  }
  // A short sits in the first two bytes of the value field. Orientation 6 in big-endian order is
  // 00 06 00 00; written with U32 it would be 00 00 00 06 and read as 0.
  std::string ShortEntry(uint16_t tag, uint16_t value) const {
    return U16(tag) + U16(3) + U32(1) + U16(value) + U16(0);
  }

  bool m_little;
};

// Has a NUL between the namespace and the XML. It is an array so that sizeof gives the full
// length; taken as a C string it would end at that NUL.
const char kXmpPacket[] =
    "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
    "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Orientation=\"8\" tiff:Make=\"X\" "
    "exif:GPSLatitude=\"48,30.5N\"/></rdf:RDF></x:xmpmeta>";

// A fixed pattern and not random bytes, so the seeds are the same in each run. The sum is cut to 8
// bits: index 7 gives 259 + 1 = 260, stored as 4.
std::vector<uint8_t> Pixels(int width, int height, int channels) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return pixels;
}

std::string Bytes(const RImageMemoryOutput& out) {
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

// The bytes handed to the EXIF reader as a stream, like a file's.
class MemoryExifStream : public TinyEXIF::EXIFStream {
 public:
  // Keeps a reference, so the data must outlive the stream.
  explicit MemoryExifStream(const FuzzBytes& data) : m_data(data) {}
  bool IsOpen() const override { return true; }
  const uint8_t* ReadBytes(uint64_t length) override {
    // Compares with what is left and does not add to m_at, because a huge length could wrap the
    // sum. With 10 bytes and m_at at 4, a request for 6 passes and one for 7 gives null and leaves
    // the position alone. m_at stays at or below the size, so the subtraction cannot wrap either.
    if (length > m_data.size() - m_at) return nullptr;
    // Points into the input without copying, so reads past the end of a piece stay visible to the
    // sanitizer only at the end of the whole input.
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_data.data()) + m_at;
    m_at += length;
    return bytes;
  }
  bool SkipBytes(uint64_t length) override {
    if (length > m_data.size() - m_at) return false;
    m_at += length;
    return true;
  }

 private:
  const FuzzBytes& m_data;
  size_t m_at = 0;
};

// The extension a file of these bytes would carry.
const char* ExtensionOf(const FuzzBytes& data) {
  // The length test comes first, so inputs shorter than a signature are not read past their end.
  auto starts = [&data](const char* magic, size_t length) {
    return data.size() >= length && std::memcmp(data.data(), magic, length) == 0;
  };
  if (starts("\xff\xd8", 2)) return "jpg";
  if (starts("\x89PNG", 4)) return "png";
  if (starts("BM", 2)) return "bmp";
  if (starts("GIF8", 4)) return "gif";
  if (starts("8BPS", 4)) return "psd";
  if (data.size() >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7') return "ppm";
  // TGA has no signature at its start, so it takes everything the tests above leave over, empty
  // input included.
  return "tga";
}

uint32_t Be32(const FuzzBytes& data, size_t at) {
  uint32_t value = 0;
  // The cast to uint8_t stops sign extension: a char of 0xff would otherwise set all the higher
  // bits of the value. The caller makes sure that four bytes lie at `at`.
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(data[at + i]);
  return value;
}

void PutBe32(FuzzBytes& data, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

// Sends the same bytes through the file readers, the in-memory reader, the decoder and the
// metadata parsers. Only the decoder's result decides whether the input counts as accepted.
class ImageTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "image"; }
  bool Textual() const override { return false; }
  std::vector<std::string> Tokens() const override {
    // Tokens with a NUL inside are given with their length. The bytes 87 69 and 01 12 are the
    // big-endian forms of the EXIF pointer and orientation tags that ExifBuilder writes.
    return {"\xff\xd8", "\xff\xe1", std::string("Exif\0\0", 6), std::string("II\x2a\0", 4),
            std::string("MM\0\x2a", 4), "\xff\xc4", "\xff\xdb", "\xff\xc0", "\xff\xc2",
            "\xff\xda", "\xff\xd9", "\xff\xdd", "IHDR", "IDAT", "IEND", "PLTE", "tRNS",
            "GIF89a", "BM", "P5\n", "P6\n", "65535\n", "8BPS", std::string("\x87\x69", 2),
            std::string("\x01\x12", 2), "http://ns.adobe.com/xap/1.0/", "tiff:Orientation=\"",
            "<x:xmpmeta", "exif:GPSLatitude=\""};
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    // Neither side is a multiple of 8, so the JPEG ends in partial blocks, and a BMP row of 57
    // bytes needs padding to 60.
    const int w = 19, h = 13;
    const std::vector<uint8_t> rgb = Pixels(w, h, 3), rgba = Pixels(w, h, 4),
                               grey = Pixels(w, h, 1);
    {
      RImageMemoryOutput out;
      if (WriteJpegFile(out, rgb.data(), w, h, 3, 85)) {
        const std::string jpeg = Bytes(out);
        seeds.push_back(jpeg);
        std::string withExif = jpeg;
        // Position 2 is right behind the start marker FF D8, where a JPEG's first segment begins.
        withExif.insert(2, ExifBuilder(true).App1(6));
        seeds.push_back(withExif);
        std::string withBoth = jpeg;
        // The two blocks disagree on purpose in their content: EXIF says orientation 3 and the XMP
        // packet 8, so a reader has to settle on one.
        withBoth.insert(2, ExifBuilder(false).App1(3) +
                               ExifBuilder::Segment(0xe1, std::string(kXmpPacket,
                                                                      sizeof kXmpPacket - 1)));
        seeds.push_back(withBoth);
      }
    }
    {
      RImageMemoryOutput out;
      if (WriteJpegFile(out, grey.data(), w, h, 1, 50)) seeds.push_back(Bytes(out));
    }
    for (int channels : {1, 3, 4}) {
      std::vector<uint8_t> png;
      // The buffer must match the channel count, as each holds exactly width x height x channels
      // bytes.
      const std::vector<uint8_t>& pixels = channels == 1 ? grey : channels == 3 ? rgb : rgba;
      if (EncodePngToMemory(pixels.data(), 0, w, h, channels, png)) {
        seeds.emplace_back(png.begin(), png.end());
      }
    }
    {
      RImageMemoryOutput out;
      if (WriteBmpFile(out, w, h, 3, rgb.data())) seeds.push_back(Bytes(out));
    }
    {
      RImageMemoryOutput out;
      if (WriteTgaFile(out, w, h, 4, rgba.data())) seeds.push_back(Bytes(out));
    }
    // A 1 x 1 GIF, and formats outside the accepted ones (16-bit grey PNM).
    seeds.push_back(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                                "\x00\x00\x02\x02\x44\x01\x00;",
                                43));
    // Six samples of two bytes make the 12 data bytes here; the P6 picture below needs 2 x 2 x 3 =
    // 12 as well.
    seeds.push_back(std::string("P5\n3 2\n65535\n", 13) + std::string(12, '\x7f'));
    seeds.push_back(std::string("P6\n2 2\n255\n", 11) + std::string(12, '\x40'));
    // Small pictures of the asset pack.
    std::vector<std::u16string> names;
    RFile::GetAssetFileList(names);
    size_t taken = 0;
    for (const std::u16string& name : names) {
      if (taken >= 6) break;
      // The ending is compared in lower case only, and a name that is nothing but the ending is
      // passed over.
      const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, u".png") == 0;
      const bool jpg = name.size() > 4 && name.compare(name.size() - 4, 4, u".jpg") == 0;
      if (!png && !jpg) continue;
      std::string bytes;
      // Pictures that are unreadable, empty or above 6000 bytes do not use up one of the six
      // places.
      if (RFile::ReadAssetString(name, bytes) && !bytes.empty() && bytes.size() <= 6000) {
        seeds.push_back(bytes);
        ++taken;
      }
    }
  }

  // PNG chunk checksums, so that a mutated chunk is read as it stands.
  void Fixup(FuzzBytes& data, RFuzzRandom& random) const override {
    // Now and then the checksums stay broken, so the refusal path is tried too. The size test also
    // covers the step to offset 8 below, where the first chunk follows the signature.
    if (data.size() < 8 || data.compare(0, 4, "\x89PNG") != 0 || random.OneIn(4)) return;
    size_t at = 8;
    while (at + 12 <= data.size()) {
      const uint32_t length = Be32(data, at);
      // A mutated length that runs past the end stops the walk, and later chunks keep their
      // checksums. The loop condition guarantees the 12 bytes, so the subtraction cannot wrap.
      if (length > data.size() - at - 12) break;
      // The checksum covers the chunk's type and data but not its length. An IHDR at 8 with 13
      // data bytes is summed over bytes 12 to 28, its checksum goes to 29, and the next chunk
      // starts at 33.
      const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data() + at + 4), length + 4);
      PutBe32(data, at + 8 + length, static_cast<uint32_t>(crc));
      at += 12 + length;
    }
  }

  bool Run(const FuzzBytes& data, const std::string& folder) override {
    // The name follows the bytes as mutated, so the extension agrees with the signature even when
    // a mutation has changed the format.
    const std::string path = folder + "/in." + ExtensionOf(data);
    FuzzWriteFile(path, data);
    const std::u16string widePath = FuzzWide(path);
    int32_t width = 0, height = 0, pixelType = 0;
    // The results of the three header readers are ignored; they run here for crashes and sanitizer
    // reports. The decoder gets the same variables for its output later.
    RImg::LoadImageFileInfo(widePath, width, height, pixelType);
    RImg::ReadExifOrientation(widePath);
    RImg::LoadImageInfoFromMemory(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                  width, height, pixelType);

    // Small limits now and then, so that the resampler runs too.
    const uint32_t maxSide = FuzzHash(data) % 3 == 0 ? 7 : 1024;
    int32_t channels = 0;
    bool reduced = false;
    // The limit comes from a hash of the input, so a replay takes the same path: under 7 a 19 x 13
    // seed has to be reduced, under 1024 it keeps its size. The returned buffer belongs to the
    // caller and goes back with free.
    uint8_t* pixels = RImg::LoadImageFileInfoGraphicMemory(widePath, width, height, channels,
                                                           pixelType, nullptr, reduced, maxSide);
    const bool decoded = pixels != nullptr;
    if (pixels) {
      // The tests for values below 1 come first, so no negative side reaches the cast to unsigned.
      // The buffer size below relies on these bounds.
      if (width < 1 || height < 1 || static_cast<uint32_t>(std::max(width, height)) > maxSide ||
          channels < 1 || channels > 4) {
        FuzzFail("a decoded picture of %d x %d, %d channels, limit %u", width, height, channels,
                 maxSide);
      }
      // Every byte the caller is promised is read.
      const size_t size = static_cast<size_t>(width) * height * channels;
      // Touches the whole promised size, so a buffer that is too short shows up as a sanitizer
      // report. The test after the loop uses the sum so that the reads are not dropped as dead
      // code.
      unsigned sum = 0;
      for (size_t i = 0; i < size; ++i) sum += pixels[i];
      if (sum == 0xffffffffu) std::fputs("", stderr);
      ImageHasTransparency(pixels, width, height, channels);
      free(pixels);
    }

    // Runs whether or not the picture decoded, since metadata can be readable in a file whose
    // pixels are not.
    MemoryExifStream stream(data);
    ExifImageInfo info;
    info.ReadFromStream(stream);
    ExifImageInfo direct;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    // The whole input goes straight to the EXIF and XMP parsers, so they also see bytes that are
    // not wrapped in a valid JPEG.
    direct.ReadExifApp1(bytes, data.size());
    direct.ReadXmpPacket(bytes, data.size());
    return decoded;
  }
};

// ---- 7z archives ----

uint32_t Le32(const FuzzBytes& data, size_t at) {
  uint32_t value = 0;
  // The double cast first removes the sign and then widens, so a byte of 0x80 or more can be
  // shifted into the top bits without touching a sign bit.
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(data[at + i])) << (8 * i);
  return value;
}

uint64_t Le64(const FuzzBytes& data, size_t at) {
  // The low half comes first. The high half is widened before the shift, since shifting a 32-bit
  // value by 32 is undefined.
  return Le32(data, at) | static_cast<uint64_t>(Le32(data, at + 4)) << 32;
}

void PutLe32(FuzzBytes& data, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Does no range check of its own; callers pass a range that lies within the data.
uint32_t Crc(const FuzzBytes& data, size_t at, size_t length) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data() + at),
                                     static_cast<uInt>(length)));
}

// Sets the start header's checksums (of the next header and of itself),
// when the next header lies within the data.
void FixSevenZipChecksums(FuzzBytes& data) {
  // The start header is 32 bytes: its own checksum at 8, then the next header's offset at 12, size
  // at 20 and checksum at 28. The offset counts from byte 32.
  if (data.size() < 32) return;
  const uint64_t offset = Le64(data, 12), size = Le64(data, 20);
  // Two comparisons instead of one sum, because mutated 64-bit values could wrap it. In 100 bytes,
  // offset 60 with size 8 just fits, and size 9 does not.
  if (offset <= data.size() - 32 && size <= data.size() - 32 - offset) {
    PutLe32(data, 28, Crc(data, static_cast<size_t>(32 + offset), static_cast<size_t>(size)));
  }
  // Has to come last: the range from 12 to 31 includes the checksum at 28 that was just written.
  PutLe32(data, 8, Crc(data, 12, 20));
}

// An archive with the item name `from` renamed to `to` (UTF-16 units of the
// same count), checksums made right; empty when the name is not there.
FuzzBytes Renamed(const FuzzBytes& archive, const std::u16string& from, const std::u16string& to) {
  // Names stand in the archive as UTF-16 with the low byte first.
  auto units = [](const std::u16string& text) {
    FuzzBytes bytes;
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xff);
      bytes += static_cast<char>(c >> 8);
    }
    return bytes;
  };
  FuzzBytes renamed = archive;
  // Searches from the back because the headers with the names follow the stored file contents.
  const size_t at = renamed.rfind(units(from));
  // With equal lengths every offset and size in the headers stays right, so repairing the
  // checksums is enough.
  if (at == FuzzBytes::npos || from.size() != to.size()) return FuzzBytes();
  renamed.replace(at, 2 * from.size(), units(to));
  FixSevenZipChecksums(renamed);
  return renamed;
}

namespace fs = std::filesystem;

// Whether `path`, taken lexically, lies inside `folder`.
bool Inside(const fs::path& folder, const fs::path& path) {
  // Normalising folds "..": for the folder /t/out, the path /t/out/a/../../x becomes /t/x and is
  // outside. Links on disk are not followed.
  const fs::path a = folder.lexically_normal(), b = path.lexically_normal();
  auto ia = a.begin(), ib = b.begin();
  for (; ia != a.end(); ++ia, ++ib) {
    if (ia->empty() && std::next(ia) == a.end()) break;  // a trailing '/'
    // Compares whole components, so /t/out2 is not taken as lying in /t/out, as a comparison of
    // string beginnings would have it. The folder itself counts as inside.
    if (ib == b.end() || *ia != *ib) return false;
  }
  return true;
}

// Runs one input through the test, the extraction and an addition. The addition is last because it
// may rewrite the archive the others read.
class SevenZipTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "sevenzip"; }
  bool Textual() const override { return false; }
  std::vector<std::string> Tokens() const override {
    return {std::string("7z\xbc\xaf\x27\x1c\0\x04", 8), std::string("\x01\x04\x06\x00", 4),
            std::string("\x0b\x01\x00", 3), std::string("\x0c\x01", 2), "\x17", "\x19", "\x11",
            std::string("\0\0\0\0\0\0\0\x80", 8), std::string("\xff\xff\xff\xff", 4),
            std::string("\x0e\x00", 2), "../", "/etc/passwd", "a/../../b"};
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string& scratch) override {
    const std::string source = scratch + "/source";
    fs::create_directories(source + "/tree/sub");
    FuzzWriteFile(source + "/a.txt", "hello, archive\n");
    // Every byte value once, including NUL and line ends, so stored contents cannot be mistaken
    // for text.
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    FuzzWriteFile(source + "/tree/b.bin", binary);
    // An empty file has no data stream of its own in a 7z archive, so the headers describe it in
    // another way.
    FuzzWriteFile(source + "/tree/empty", "");
    FuzzWriteFile(source + "/tree/sub/c \xc3\xa9.txt", "nested");
    const std::u16string a = FuzzWide(source + "/a.txt"), tree = FuzzWide(source + "/tree");
    const std::string one = scratch + "/one.7z", folder = scratch + "/tree.7z",
                      both = scratch + "/both.7z";
    ArchiveAddStored({a}, FuzzWide(one));
    ArchiveAddStored({tree}, FuzzWide(folder));
    ArchiveAddStored({a}, FuzzWide(both));
    ArchiveAddStored({tree}, FuzzWide(both));  // the update of an existing archive
    for (const std::string& path : {one, folder, both}) {
      FuzzBytes bytes;
      if (FuzzReadFile(path, bytes) && !bytes.empty()) seeds.push_back(bytes);
    }
    // Names that must not be written where they point: the writer never
    // makes them, so they are put in by hand, length for length.
    if (seeds.empty()) return;
    // A copy, because the push_back calls below can move the vector's elements and leave a
    // reference dangling.
    const FuzzBytes plain = seeds.front();
    // Each name has five UTF-16 units, like "a.txt". Among them are climbing and absolute paths,
    // both kinds of separator, a drive letter, a NUL that would cut a C string after "a", and a
    // right-to-left override.
    const std::u16string names[] = {u"../ab", u"/tmpx", u"..\\ab", u"a/../", u"./../",
                                    u"C:\\ab", std::u16string(u"a\0bcd", 5), u"../..",
                                    u"\u202e..ab"};
    for (const std::u16string& to : names) {
      const FuzzBytes hostile = Renamed(plain, u"a.txt", to);
      if (!hostile.empty()) seeds.push_back(hostile);
    }
  }

  // The start header's checksums, so that mutations reach the headers.
  void Fixup(FuzzBytes& data, RFuzzRandom& random) const override {
    if (data.size() < 32 || data.compare(0, 6, "7z\xbc\xaf\x27\x1c") != 0 || random.OneIn(4)) {
      return;
    }
    const uint64_t offset = Le64(data, 12), size = Le64(data, 20);
    // Most changes belong in the headers themselves.
    if (offset <= data.size() - 32 && size <= data.size() - 32 - offset && size > 0 &&
        random.OneIn(2)) {
      // The XOR value lies between 1 and 255, never 0, so the chosen byte does change. This comes
      // before the checksum repair, which then covers the new byte.
      data[static_cast<size_t>(32 + offset + random.Below(size))] ^=
          static_cast<char>(1 + random.Below(255));
    }
    FixSevenZipChecksums(data);
  }

  bool Run(const FuzzBytes& data, const std::string& folder) override {
    const std::string archive = folder + "/a.7z", target = folder + "/out";
    FuzzWriteFile(archive, data);
    fs::create_directories(target);
    const std::u16string wideArchive = FuzzWide(archive);
    // Both results are ignored; an archive may be refused here, and the extraction is tried all
    // the same.
    ArchiveIsSevenZip(wideArchive);
    ArchiveTest(wideArchive);
    const bool extracted = ArchiveExtract(wideArchive, FuzzWide(target));

    // Nothing beside the archive and the target folder; inside it, no link
    // that leads out and no file shared with another place.
    std::error_code error;
    // The error_code forms do not throw, and an error ends the walk. Linked folders are listed as
    // entries but not entered, which is the iterator's default.
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      const fs::path path = it->path();
      if (path == archive || path == target) continue;
      const std::string shown = path.lexically_relative(folder).string();
      if (!Inside(target, path)) FuzzFail("extraction wrote %s", shown.c_str());
      // lstat describes a link itself, where stat would describe what it leads to.
      struct stat info;
      if (lstat(path.c_str(), &info) != 0) continue;
      if (S_ISLNK(info.st_mode)) {
        const fs::path to = fs::read_symlink(path, error);
        // A relative target starts from the folder that holds the link: out/a/l leading to ../../x
        // ends beside `out` and is reported, while ../b stays inside. An absolute target is a
        // finding wherever it leads.
        if (to.is_absolute() || !Inside(target, path.parent_path() / to)) {
          FuzzFail("extraction made a link %s to %s", shown.c_str(), to.c_str());
        }
      } else if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
        // A freshly extracted file should have one name; a count above 1 means that its contents
        // are shared with another entry.
        FuzzFail("extraction made a hard link %s", shown.c_str());
      } else if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        FuzzFail("extraction made a special file %s", shown.c_str());
      }
      // Applies to empty folders as well: after a refused archive the target folder has to be as
      // empty as before.
      if (!extracted) FuzzFail("a failed extraction left %s", shown.c_str());
    }

    // Adding to a damaged archive keeps it as it was when it fails.
    const std::string added = folder + "/added.txt";
    // Created after the walk, which would otherwise report it as a file written beside the target
    // folder.
    FuzzWriteFile(added, "new");
    if (!ArchiveAddStored({FuzzWide(added)}, wideArchive)) {
      FuzzBytes now;
      // An archive that can no longer be read is a finding just like one with other bytes. After a
      // successful addition nothing is compared, since the file is meant to change.
      if (!FuzzReadFile(archive, now) || now != data) {
        FuzzFail("a failed addition changed the archive (%zu bytes, now %zu)", data.size(),
                 now.size());
      }
    }
    return extracted;
  }
};

// ---- WAV sounds ----

class WaveTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "wave"; }
  bool Textual() const override { return false; }
  std::vector<std::string> Tokens() const override {
    // Sizes are little-endian: f0 ff ff ff is 0xFFFFFFF0, close enough to the top that adding a
    // header size wraps 32 bits. The last two are 16, the length of a plain PCM format, and 22,
    // the extra bytes of the extensible one.
    return {"RIFF", "WAVE", "fmt ", "data", "LIST", "fact", "INFO",
            std::string("\x01\x00", 2), std::string("\xfe\xff", 2), std::string("\0\0", 2),
            std::string("\xff\xff\xff\xff", 4), std::string("\xf0\xff\xff\xff", 4),
            std::string("\x10\0\0\0", 4), std::string("\x16\0", 2)};
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    using namespace WaveFixtures;
    // The LIST body has 5 bytes; RIFF puts a pad byte after a chunk of odd length, so a reader has
    // to step over it to find the next one.
    seeds.push_back(Riff({PcmFmt(), {"LIST", "INFOx"}, {"fact", U32(5)},
                          {"data", Samples(40, 1)}}));
    // The extensible format: the 22 in front of the extra bytes agrees with their number, which
    // Run checks after opening.
    seeds.push_back(Riff({{"fmt ", FmtBody({.tag = 0xFFFE, .channels = 1, .byteRate = 88200,
                                             .blockAlign = 2}) +
                                       U16(22) + Samples(22, 2)},
                          {"data", Samples(64, 3)}}));
    // The samples come before the format that describes them, in a chunk of odd length.
    seeds.push_back(Riff({{"data", Samples(17, 4)}, PcmFmt({.channels = 1, .byteRate = 44100,
                                                           .blockAlign = 1, .bits = 8})}));
    // A header that declares far more samples than follow.
    seeds.push_back(Riff({PcmFmt()}, "WAVE", 0xFFFFFFFFu) + "data" + U32(0xFFFFFFF0u) +
                    Samples(56, 5));
  }

  // The RIFF size made right now and then, so that the walk reaches the
  // end of the file rather than a mutated bound.
  void Fixup(FuzzBytes& data, RFuzzRandom& random) const override {
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || random.OneIn(3)) return;
    // The field counts what follows it, so it leaves out the first 8 bytes: a file of 100 bytes
    // stores 92.
    PutLe32(data, 4, static_cast<uint32_t>(data.size() - 8));
  }

  bool Run(const FuzzBytes& data, const std::string& folder) override {
    const std::string path = folder + "/in.wav";
    FuzzWriteFile(path, data);
    RWaveFile wave;
    if (wave.Open(FuzzWide(path)) != RWaveFile::kOk) {
      // After a refusal the reader must look unopened, with no format and size 0, so that a caller
      // cannot go on with half-read values.
      if (wave.GetFormat() || wave.GetSize() != 0) FuzzFail("a failed open kept its format");
      return false;
    }
    const RWaveFile::Format* format = wave.GetFormat();
    if (!format) FuzzFail("an open reader without a format");
    // Code that turns bytes into blocks or time divides by these fields, so a reader that accepts
    // a file must not hand out a zero.
    if (format->nChannels == 0 || format->nSamplesPerSec == 0 || format->nBlockAlign == 0 ||
        format->nAvgBytesPerSec == 0) {
      FuzzFail("a format with a zero divisor was accepted");
    }
    // The stored extra bytes must match their declared count, and tag 1, plain PCM, must have
    // none.
    if (format->extra.size() != format->cbSize || (format->wFormatTag == 1 && format->cbSize)) {
      FuzzFail("extra size %u with %zu extra bytes, tag %u", format->cbSize,
               format->extra.size(), format->wFormatTag);
    }
    const uint32_t size = wave.GetSize();
    // A declared length cannot be passed on unchecked: the last seed claims 0xFFFFFFF0 bytes and
    // holds 56.
    if (size > data.size()) FuzzFail("%u sample bytes in a file of %zu", size, data.size());

    // In pieces of a size the input picks: every byte once, then the end;
    // the samples are one run of the file's bytes; a rewind reads them again.
    std::string samples, again;
    // From 1 to 97 bytes, the same for the same input. At least 1 is needed, since a read of
    // nothing would look like the end.
    std::vector<uint8_t> piece(1 + FuzzHash(data) % 97);
    // The rewind at the end of the first pass is what the second pass depends on.
    for (std::string* out : {&samples, &again}) {
      uint32_t read = 0;
      do {
        if (wave.Read(piece.data(), static_cast<uint32_t>(piece.size()), &read) !=
            RWaveFile::kOk) {
          FuzzFail("a read of an unchanged file failed");
        }
        out->append(piece.begin(), piece.begin() + read);
        // Inside the loop, so a reader that goes on giving data is stopped here and does not run
        // into the memory limit.
        if (out->size() > size) FuzzFail("more than %u sample bytes read", size);
      } while (read > 0);
      if (out->size() != size) FuzzFail("%zu of %u sample bytes read", out->size(), size);
      if (wave.ResetFile() != RWaveFile::kOk) FuzzFail("no rewind after a good open");
    }
    if (samples != again) FuzzFail("a rewind read other samples");
    // One search covers order and position, as the samples must be a single run of the input. An
    // empty result is found at 0 and passes.
    if (data.find(samples) == FuzzBytes::npos) FuzzFail("samples that the file does not hold");
    return true;
  }
};

}  // namespace

// None of the three classes has fields, so one object can make the seeds and then run any number
// of cases.
std::vector<std::unique_ptr<RFuzzTarget>> MakeMediaFuzzTargets() {
  std::vector<std::unique_ptr<RFuzzTarget>> targets;
  targets.push_back(std::make_unique<ImageTarget>());
  targets.push_back(std::make_unique<SevenZipTarget>());
  targets.push_back(std::make_unique<WaveTarget>());
  return targets;
}
