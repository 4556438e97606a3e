/*
 * Builds small JPEG files byte by byte and checks what ExifImageInfo reads out of them. Tiff lays
 * out an EXIF payload in either byte order, App1 wraps that or an XMP packet as a segment, and
 * Jpeg joins the segments into a file. ReadFile then feeds the file through a MemoryStream and
 * hands back the result code with the filled info. Several tests patch bytes at fixed positions,
 * so a change to the layout the builders produce moves those positions too.
 */
#include "render/RExifReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using namespace std::string_literals;

namespace {

// A stream over bytes in memory. Each read is handed out in a buffer of its
// exact size, so that reading past a segment is caught by the sanitizer.
class MemoryStream : public TinyEXIF::EXIFStream {
 public:
  explicit MemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {}
  bool IsOpen() const override { return true; }
  // The returned pointer is good only until the next read, which replaces the chunk. A read beyond
  // the end gives null and leaves the position where it was. The subtraction cannot wrap, because
  // the position never passes the size.
  const uint8_t* ReadBytes(uint64_t length) override {
    if (length > m_bytes.size() - m_position) return nullptr;
    // A read of 0 bytes still gets a one-byte buffer, so the caller gets a pointer it may form but
    // has no data to use.
    m_chunk.reset(new uint8_t[length ? length : 1]);
    std::memcpy(m_chunk.get(), m_bytes.data() + m_position, length);
    m_position += length;
    return m_chunk.get();
  }
  bool SkipBytes(uint64_t length) override {
    if (length > m_bytes.size() - m_position) return false;
    m_position += length;
    return true;
  }

 private:
  std::string m_bytes;
  size_t m_position = 0;
  std::unique_ptr<uint8_t[]> m_chunk;
};

// Holds a valid JPEG start, so a refusal can only come from IsOpen.
class ClosedStream : public MemoryStream {
 public:
  ClosedStream() : MemoryStream("\xFF\xD8") {}
  bool IsOpen() const override { return false; }
};

// Builds TIFF structures in either byte order.
class Tiff {
 public:
  struct Entry {
    uint16_t tag, format;
    uint32_t count;
    // The bytes are already in the structure's byte order; Segment copies them as they are.
    std::string value;  // up to 4 bytes stored inline, longer ones at an offset
  };

  explicit Tiff(bool littleEndian) : m_le(littleEndian) {}

  // Takes the low 16 bits only, which lets U32 and the size fields pass wider values without a
  // cast.
  std::string U16(uint32_t v) const {
    return m_le ? std::string{char(v & 255), char(v >> 8 & 255)}
                : std::string{char(v >> 8 & 255), char(v & 255)};
  }
  std::string U32(uint32_t v) const {
    return m_le ? U16(v & 0xFFFF) + U16(v >> 16) : U16(v >> 16) + U16(v & 0xFFFF);
  }
  // The number fills the first two of the four value bytes in both byte orders, with the padding
  // behind it: 6 is 06 00 00 00 in little endian and 00 06 00 00 in big endian.
  Entry Short(uint16_t tag, uint16_t v) const { return {tag, 3, 1, U16(v) + std::string(2, '\0')}; }
  Entry Long(uint16_t tag, uint32_t v) const { return {tag, 4, 1, U32(v)}; }
  // The count includes the closing NUL. "S" therefore has count 2 and stays inline, while "Maker"
  // has count 6 and goes to an offset.
  Entry Ascii(uint16_t tag, const std::string& text) const {
    return {tag, 2, uint32_t(text.size() + 1), text + std::string(1, '\0')};
  }
  // The count is the number of fractions, not of bytes. One fraction already takes 8 bytes, so
  // these values are stored at an offset.
  Entry Rationals(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values) const {
    std::string data;
    for (auto [n, d] : values) data += U32(n) + U32(d);
    return {tag, 5, uint32_t(values.size()), data};
  }

  // "Exif\0\0", the TIFF header and IFD0, followed by the EXIF and GPS IFDs
  // when given (IFD0 then points to them), then the values stored at offsets.
  std::string Segment(std::vector<Entry> ifd0, const std::vector<Entry>& exif = {},
                      const std::vector<Entry>& gps = {}) const {
    // A 2-byte entry count, 12 bytes an entry and the 4-byte link to the next IFD.
    auto ifdSize = [](size_t n) { return 2 + 12 * n + 4; };
    // The pointer entries are counted before they are added, since the offsets they carry depend
    // on IFD0's final size. One entry in IFD0 and one in the EXIF IFD give 2 entries here, so the
    // EXIF IFD starts at 8 + 2 + 24 + 4 = 38 and the values at 38 + 18 = 56.
    const size_t ifd0Entries = ifd0.size() + !exif.empty() + !gps.empty();
    const uint32_t exifAt = uint32_t(8 + ifdSize(ifd0Entries));
    const uint32_t gpsAt = uint32_t(exifAt + (exif.empty() ? 0 : ifdSize(exif.size())));
    if (!exif.empty()) ifd0.push_back(Long(0x8769, exifAt));
    if (!gps.empty()) ifd0.push_back(Long(0x8825, gpsAt));
    uint32_t dataAt = uint32_t(gpsAt + (gps.empty() ? 0 : ifdSize(gps.size())));
    std::string data;
    // All IFDs append to the same data string, so each value's offset is where that string ends at
    // the time. The string is written once, after the last IFD.
    auto ifd = [&](const std::vector<Entry>& entries) {
      std::string out = U16(uint32_t(entries.size()));
      for (const Entry& e : entries) {
        out += U16(e.tag) + U16(e.format) + U32(e.count);
        if (e.value.size() <= 4) {
          out += e.value + std::string(4 - e.value.size(), '\0');
        } else {
          out += U32(dataAt + uint32_t(data.size()));
          data += e.value;
        }
      }
      return out + U32(0);
    };
    // Offsets count from this byte order mark, not from the "Exif" identifier 6 bytes before it.
    std::string tiff = (m_le ? "II" : "MM") + U16(42) + U32(8) + ifd(ifd0);
    if (!exif.empty()) tiff += ifd(exif);
    if (!gps.empty()) tiff += ifd(gps);
    return std::string("Exif\0\0", 6) + tiff + data;
  }

 private:
  bool m_le;
};

// The length is big endian whatever the TIFF byte order, and counts its own two bytes but not the
// marker. It has 16 bits, so a payload may be at most 65533 bytes.
std::string App1(const std::string& payload) {
  const size_t length = payload.size() + 2;
  return std::string{'\xFF', '\xE1', char(length >> 8), char(length & 255)} + payload;
}

// The explicit length of 29 keeps the NUL that ends the 28-character identifier; a plain literal
// would stop before it.
std::string Xmp(const std::string& description) {
  return std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
         "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">" +
         description + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// SOI and APP0 take 2 + 18 bytes, so the first given segment starts at byte 20. The file ends with
// an empty start-of-scan segment and the end marker, with no image data.
std::string Jpeg(const std::vector<std::string>& segments) {
  std::string file = "\xFF\xD8";
  file += "\xFF\xE0" + std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
  for (const auto& s : segments) file += s;
  return file + "\xFF\xDA\x00\x02\xFF\xD9"s;
}

struct Read {
  int result;
  ExifImageInfo info;
};

// The stream and its buffers are gone when the caller looks at the info, so texts such as sMake
// are compared after the bytes they came from were freed.
Read ReadFile(const std::string& file) {
  MemoryStream stream(file);
  Read r;
  r.result = r.info.ReadFromStream(stream);
  return r;
}

// The maker's name lies at an offset and the orientation inline, so both ways of storing a value
// are read.
std::string Orientation(bool le, uint16_t value) {
  Tiff t(le);
  return App1(t.Segment({t.Ascii(0x010F, "Maker"), t.Short(0x0112, value)}));
}

}  // namespace

TEST(RExifReader, OrientationInBothByteOrders) {
  for (bool le : {true, false}) {
    for (uint16_t value : {3, 6, 8}) {
      SCOPED_TRACE(testing::Message() << le << " " << value);
      const Read r = ReadFile(Jpeg({Orientation(le, value)}));
      EXPECT_EQ(r.result, ExifImageInfo::kOk);
      EXPECT_EQ(r.info.uFields, ExifImageInfo::kFoundExif);
      EXPECT_EQ(r.info.uOrientation, value);
      EXPECT_EQ(r.info.sMake, "Maker");
    }
  }
}

TEST(RExifReader, SubIfdsTextsAndGps) {
  Tiff t(false);
  // The width is a 32-bit entry and the height a 16-bit one; both have to be accepted. The
  // altitude reference is a single byte of 1, which makes the altitude negative.
  const std::string segment = t.Segment(
      {t.Short(0x0112, 6), t.Ascii(0x0110, "Model X   "), t.Rationals(0x011A, {{300, 1}})},
      {t.Long(0xA002, 4000), t.Short(0xA003, 3000)},
      {t.Ascii(1, "S"), t.Rationals(2, {{12, 1}, {30, 1}, {36, 1}}), t.Ascii(3, "W"),
       t.Rationals(4, {{45, 1}, {0, 1}, {0, 0}}), {5, 1, 1, std::string(1, '\1')},
       t.Rationals(6, {{1005, 10}})});
  const Read r = ReadFile(Jpeg({App1(segment)}));
  ASSERT_EQ(r.result, ExifImageInfo::kOk);
  EXPECT_EQ(r.info.uOrientation, 6);
  EXPECT_EQ(r.info.sModel, "Model X");  // trailing spaces removed
  EXPECT_DOUBLE_EQ(r.info.dXResolution, 300);
  EXPECT_EQ(r.info.uImageWidth, 4000u);
  EXPECT_EQ(r.info.uImageHeight, 3000u);
  // South and west are negative: 12 degrees, 30 minutes and 36 seconds south is -12.51.
  EXPECT_DOUBLE_EQ(r.info.dLatitude, -(12 + 30 / 60.0 + 36 / 3600.0));
  EXPECT_DOUBLE_EQ(r.info.dLongitude, -45);  // a zero denominator reads as 0
  EXPECT_DOUBLE_EQ(r.info.dAltitude, -100.5);
}

TEST(RExifReader, XmpOnlyAndXmpFillsOnlyWhatIsMissing) {
  const std::string xmp6 = App1(Xmp("<tiff:Orientation>6</tiff:Orientation>"
                                    "<tiff:ImageWidth>640</tiff:ImageWidth>"
                                    "<tiff:ImageLength>480</tiff:ImageLength>"));
  Read r = ReadFile(Jpeg({xmp6}));
  EXPECT_EQ(r.result, ExifImageInfo::kOk);
  EXPECT_EQ(r.info.uFields, ExifImageInfo::kFoundXmp);
  EXPECT_EQ(r.info.uOrientation, 6);
  EXPECT_EQ(r.info.uImageHeight, 480u);

  // EXIF says 3 and XMP says 6. Both are reported as found, but the EXIF value stays.
  r = ReadFile(Jpeg({Orientation(true, 3), xmp6}));
  EXPECT_EQ(r.info.uFields, ExifImageInfo::kFoundExif | ExifImageInfo::kFoundXmp);
  EXPECT_EQ(r.info.uOrientation, 3);

  // Broken XML or a packet without the expected elements is no metadata.
  r = ReadFile(Jpeg({App1(Xmp("<tiff:Orientation>6</tiff:Orient")), App1("other")}));
  EXPECT_EQ(r.result, ExifImageInfo::kNoMetadata);
  EXPECT_EQ(r.info.uFields, 0u);
  // An identifier with nothing after it is corrupt.
  r = ReadFile(Jpeg({App1(std::string("http://ns.adobe.com/xap/1.0/\0", 29))}));
  EXPECT_EQ(r.result, ExifImageInfo::kCorrupt);
}

TEST(RExifReader, ResultCodes) {
  ClosedStream closed;
  EXPECT_EQ(ExifImageInfo().ReadFromStream(closed), ExifImageInfo::kNotJpeg);
  const Read png = ReadFile("\x89PNG\r\n\x1A\n....");
  EXPECT_EQ(png.result, ExifImageInfo::kNotJpeg);
  EXPECT_EQ(png.info.uFields, 0u);
  EXPECT_EQ(ReadFile(Jpeg({})).result, ExifImageInfo::kNoMetadata);
  // A file that ends right after the start marker is still a JPEG, only one without metadata.
  EXPECT_EQ(ReadFile("\xFF\xD8").result, ExifImageInfo::kNoMetadata);
  EXPECT_EQ(ReadFile("\xFF\xD8\xFF\xE1\x00\x02"s).result, ExifImageInfo::kNotJpeg);  // length 2
  // The segment claims 0x40 = 64 bytes, of which 62 should follow the length, but only 4 do. The
  // literal is split because the E of "Exif" would otherwise be read as another hex digit.
  EXPECT_EQ(ReadFile("\xFF\xD8\xFF\xE1\x00\x40" "Exif"s).result, ExifImageInfo::kNotJpeg);
  std::string unknownOrder = Orientation(true, 6);
  // Marker and length take 4 bytes and the identifier 6, so bytes 10 and 11 are the byte order
  // mark.
  unknownOrder[10] = unknownOrder[11] = 'X';
  EXPECT_EQ(ReadFile(Jpeg({unknownOrder})).result, ExifImageInfo::kUnknownByteOrder);
}

TEST(RExifReader, CorruptSegmentsGiveNoOrientation) {
  Tiff t(true);
  // 5000 IFD0 entries claimed in a 100-byte segment.
  std::string segment = t.Segment({t.Short(0x0112, 6)});
  segment.resize(100, '\0');
  // Without the marker and length, the IFD0 entry count is at 6 + 8 = 14, low byte first. The 5000
  // entries would need 60000 bytes.
  segment[14] = char(5000 & 255);
  segment[15] = char(5000 >> 8);
  ExifImageInfo info;
  EXPECT_EQ(info.ReadExifApp1(reinterpret_cast<const uint8_t*>(segment.data()), segment.size()),
            ExifImageInfo::kCorrupt);
  EXPECT_EQ(info.uOrientation, 0);
  Read r = ReadFile(Jpeg({App1(segment)}));
  EXPECT_EQ(r.result, ExifImageInfo::kCorrupt);
  EXPECT_EQ(r.info.uFields, 0u);

  // IFD0 gives 3 but its EXIF IFD does not fit: the 3 is not kept, and the
  // XMP packet read before still decides.
  std::string broken = t.Segment({t.Short(0x0112, 3)}, {t.Long(0xA002, 1)});
  // Takes the 4-byte link and the last 2 bytes of the only entry off the EXIF IFD, which ends the
  // segment because both values are inline.
  broken.resize(broken.size() - 6);
  r = ReadFile(Jpeg({App1(Xmp("<tiff:Orientation>6</tiff:Orientation>")), App1(broken)}));
  EXPECT_EQ(r.result, ExifImageInfo::kOk);
  EXPECT_EQ(r.info.uFields, ExifImageInfo::kFoundXmp);
  EXPECT_EQ(r.info.uOrientation, 6);

  // A 32-bit orientation is ignored; an IFD0 offset near 4 GiB does not wrap.
  r = ReadFile(Jpeg({App1(t.Segment({t.Long(0x0112, 6)}))}));
  EXPECT_EQ(r.info.uOrientation, 0);
  std::string far = t.Segment({t.Short(0x0112, 6)});
  // Byte 10 is the IFD0 offset, behind the identifier, the byte order mark and the number 42.
  far.replace(10, 4, t.U32(0xFFFFFFFF));
  EXPECT_EQ(ReadFile(Jpeg({App1(far)})).result, ExifImageInfo::kCorrupt);
  // Values at offsets outside the segment are not read; sub-IFDs pointing
  // back to IFD0 are read once.
  std::string outside = t.Segment({t.Ascii(0x010F, "Long make name")});
  // Skips the identifier, the TIFF header, the entry count and the first entry's tag, format and
  // count, to reach its value offset.
  outside.replace(6 + 8 + 2 + 8, 4, t.U32(0xFFFFFFF0));
  r = ReadFile(Jpeg({App1(outside)}));
  EXPECT_EQ(r.result, ExifImageInfo::kOk);
  EXPECT_EQ(r.info.sMake, "");
  // Offset 8 is IFD0 itself. The pointer is given by hand, as Segment adds one only for a
  // non-empty EXIF list.
  r = ReadFile(Jpeg({App1(t.Segment({t.Short(0x0112, 8), t.Long(0x8769, 8)}))}));
  EXPECT_EQ(r.result, ExifImageInfo::kOk);
  EXPECT_EQ(r.info.uOrientation, 8);
}

TEST(RExifReader, MutatedFilesNeverCrash) {
  Tiff le(true), be(false);
  const std::vector<std::string> fixtures = {
      Jpeg({App1(le.Segment({le.Short(0x0112, 6), le.Ascii(0x010F, "Camera maker")},
                            {le.Long(0xA002, 100), le.Rationals(0x829A, {{1, 100}})},
                            {le.Ascii(1, "N"), le.Rationals(2, {{1, 1}, {2, 1}, {3, 1}})}))}),
      Jpeg({App1(be.Segment({be.Short(0x0112, 8), be.Rationals(0x011A, {{72, 1}})},
                            {be.Short(0xA003, 50)}))}),
      Jpeg({App1(Xmp("<tiff:Orientation>3</tiff:Orientation>")), Orientation(false, 3)}),
  };
  // The fixed seed makes each run try the same files, so a failure can be repeated.
  std::mt19937 random(20240611);
  int withOrientation = 0;
  for (int iteration = 0; iteration < 3000; ++iteration) {
    std::string file = fixtures[iteration % fixtures.size()];
    const int changes = 1 + random() % 6;
    for (int c = 0; c < changes; ++c) {
      const size_t at = 20 + random() % (file.size() - 20);  // keep SOI and APP0 mostly
      const uint32_t kind = random() % 4;
      file[at] = kind == 0 ? '\xFF' : kind == 1 ? '\0' : char(random() & (kind == 2 ? 0x0F : 0xFF));
    }
    // About one file in eight is also cut short, possibly to nothing.
    if (random() % 8 == 0) file.resize(random() % file.size());
    const Read r = ReadFile(file);
    ASSERT_GE(r.result, 0);
    ASSERT_LE(r.result, 4);
    if (r.result != ExifImageInfo::kOk) {
      EXPECT_EQ(r.info.uFields, 0u);
    }
    if (r.info.uFields && r.info.uOrientation) ++withOrientation;

    // The segment alone, in a buffer of its exact size.
    const size_t start = file.find("Exif");
    if (start == std::string::npos) continue;
    const size_t size = file.size() - start;
    std::unique_ptr<uint8_t[]> segment(new uint8_t[size]);
    std::memcpy(segment.get(), file.data() + start, size);
    ExifImageInfo info;
    const int result = info.ReadExifApp1(segment.get(), size);
    if (result != ExifImageInfo::kOk) {
      EXPECT_EQ(info.uOrientation, 0);
    }
  }
  EXPECT_GT(withOrientation, 0);  // the mutations do not all break the files
}
