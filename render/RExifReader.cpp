/*
 * Reads image metadata out of a JPEG stream by walking its marker segments and taking values from
 * APP1 segments that hold Exif or XMP. Exif goes through ReadExifApp1 and ParseTiff, which runs
 * ReadIfd over the main directory first, since that one gives the offsets of the Exif and GPS
 * directories. ReadIfd hands each entry, loaded into an IfdEntry, to a reader that picks fields by
 * tag. XMP fills only fields still zero while Exif entries overwrite, so Exif values win in
 * whichever order the segments come. uFields records which kinds were read and turns a later stop
 * into success.
 */
#include "render/RExifReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

// Offsets inside the TIFF data count from the byte after this prefix, so it is added to each one
// to get a position in the segment.
constexpr size_t kTiffHeader = 6;  // after "Exif\0\0"
// Tag (2 bytes), format (2), count (4), then a 4-byte field with the value itself or the offset of
// it.
constexpr size_t kEntrySize = 12;
// The XMP namespace text and its zero byte that open an XMP APP1 segment.
constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/";
constexpr size_t kXmpIdLength = sizeof kXmpId;  // 29, with the zero byte

uint16_t ReadU16(const uint8_t* p, bool littleEndian) {
  return littleEndian ? static_cast<uint16_t>(p[0] | (p[1] << 8))
                      : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Built from two 16-bit halves: bytes 00 00 01 00 give 256 in big-endian order and 65536 in
// little-endian.
uint32_t ReadU32(const uint8_t* p, bool littleEndian) {
  const uint32_t a = ReadU16(p, littleEndian), b = ReadU16(p + 2, littleEndian);
  return littleEndian ? a | (b << 16) : (a << 16) | b;
}

}  // namespace

// ---------------------------------------------------------------- IfdEntry

bool IfdEntry::Load(size_t position) {
  // The position is tested first because the unsigned subtraction would wrap past the end. Success
  // puts all 12 bytes inside the segment, which is what lets the getters read the value field
  // without a check of their own.
  if (position > m_length || m_length - position < kEntrySize) return false;
  m_tag = U16(position);
  m_format = U16(position + 2);
  m_count = U32(position + 4);
  m_position = position + 8;
  return true;
}

uint16_t IfdEntry::U16(size_t at) const { return ReadU16(m_segment + at, m_littleEndian); }
uint32_t IfdEntry::U32(size_t at) const { return ReadU32(m_segment + at, m_littleEndian); }

// Follows the offset in the value field to data stored elsewhere in the segment. With offset 26
// and extra 8 the start is 6 + 26 + 8 = 40. The sum is 64-bit so that it cannot wrap, and position
// is set only when all size bytes fit.
bool IfdEntry::DataAt(uint64_t extra, uint64_t size, size_t& position) const {
  const uint64_t start = kTiffHeader + static_cast<uint64_t>(U32(m_position)) + extra;
  if (start > m_length || m_length - start < size) return false;
  position = static_cast<size_t>(start);
  return true;
}

bool IfdEntry::GetByte(uint8_t& value) const {
  if (m_count == 0 || (m_format != 1 && m_format != 2 && m_format != 6)) return false;
  value = m_segment[m_position];
  return true;
}

// A 16-bit value fills the first two bytes of the value field in either byte order. On a wrong
// format or a zero count the output keeps what it had, which callers rely on.
bool IfdEntry::GetU16(uint16_t& value) const {
  if (m_count == 0 || m_format != 3) return false;
  value = U16(m_position);
  return true;
}

bool IfdEntry::GetU32(uint32_t& value) const {
  if (m_count == 0 || m_format != 4) return false;
  value = U32(m_position);
  return true;
}

bool IfdEntry::GetRational(double& value, uint32_t index) const {
  size_t at = 0;
  // A rational takes 8 bytes, too many for the value field, so it is read through the offset;
  // index 2 starts 16 bytes into the data.
  if (index >= m_count || (m_format != 5 && m_format != 10) ||
      !DataAt(8ull * index, 8, at))
    return false;
  const uint32_t numerator = U32(at), denominator = U32(at + 4);
  // A zero denominator yields 0 and still counts as read.
  if (denominator == 0) {
    value = 0;
  } else if (m_format == 5) {
    value = static_cast<double>(numerator) / denominator;
  } else {
    value = static_cast<double>(static_cast<int32_t>(numerator)) /
            static_cast<int32_t>(denominator);
  }
  return true;
}

bool IfdEntry::GetText(std::string& text) const {
  if (m_count == 0 || m_format != 2) return false;
  // Up to four characters sit in the value field itself; longer text is reached through the
  // offset.
  if (m_count <= 4) {
    text.assign(reinterpret_cast<const char*>(m_segment + m_position), m_count);
    if (!text.empty() && text.back() == '\0') text.pop_back();
  } else {
    size_t at = 0;
    if (!DataAt(0, m_count, at)) return false;
    text.assign(reinterpret_cast<const char*>(m_segment + at), m_count);
  }
  text.resize(std::strlen(text.c_str()));  // cut at the first zero byte
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return true;
}

// Gives a pointer into the segment, not a copy, so it is valid only as long as the segment bytes
// are.
bool IfdEntry::GetData(const uint8_t*& data, uint32_t& length) const {
  size_t at = 0;
  if (m_count <= 4 || m_format != 7 || !DataAt(0, m_count, at)) return false;
  data = m_segment + at;
  length = m_count;
  return true;
}

// ---------------------------------------------------------------- ExifImageInfo

ExifImageInfo::ExifImageInfo(TinyEXIF::EXIFStream& stream) { ReadFromStream(stream); }

void ExifImageInfo::Clear() { *this = ExifImageInfo(); }

int ExifImageInfo::ReadFromStream(TinyEXIF::EXIFStream& stream) {
  Clear();
  if (!stream.IsOpen()) return kNotJpeg;
  const uint8_t* start = stream.ReadBytes(2);
  if (!start || start[0] != 0xFF || start[1] != 0xD8) return kNotJpeg;
  // Running out of data is an error only if nothing was found before; after one good segment the
  // result is kOk.
  auto end = [this](int code) { return uFields ? kOk : code; };
  for (;;) {
    const uint8_t* position = stream.ReadBytes(2);
    if (!position) return end(kNoMetadata);
    if (position[0] != 0xFF) return end(kNoMetadata);
    uint8_t marker = position[1];
    // Any number of 0xFF fill bytes may stand before the marker code.
    while (marker == 0xFF) {
      const uint8_t* next = stream.ReadBytes(1);
      if (!next) return end(kNoMetadata);
      marker = next[0];
    }
    // These markers have no length field, so the next marker follows directly.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    // End of image or start of scan: the walk does not go on into compressed data.
    if (marker == 0xD9 || marker == 0xDA) return end(kNoMetadata);
    const uint8_t* lengthBytes = stream.ReadBytes(2);
    if (!lengthBytes) return end(kNotJpeg);
    // Big-endian whatever the byte order of the Exif data, and it counts its own two bytes, hence
    // the length - 2 below.
    const uint32_t length = (static_cast<uint32_t>(lengthBytes[0]) << 8) | lengthBytes[1];
    if (length <= 2) return end(kNotJpeg);
    if (marker != 0xE1) {
      if (!stream.SkipBytes(length - 2)) return end(kNotJpeg);
      continue;
    }
    const uint8_t* segment = stream.ReadBytes(length - 2);
    if (!segment) return end(kNotJpeg);
    const size_t size = length - 2;
    int result = ReadExifApp1(segment, size);
    if (result == kOk) {
      uFields |= kFoundExif;
    } else if (result == kUnknownByteOrder || result == kCorrupt) {
      // A damaged Exif segment ends the walk, while kNoMetadata only means the segment is not Exif
      // and may still be XMP.
      return end(result);
    } else if (size >= kXmpIdLength && std::memcmp(segment, kXmpId, kXmpIdLength) == 0) {
      if (size == kXmpIdLength) return end(kCorrupt);
      result = ReadXmpPacket(segment + kXmpIdLength, size - kXmpIdLength);
      if (result == kOk) uFields |= kFoundXmp;
      else if (result != kNoMetadata) return end(result);
    }
    if (uFields == (kFoundExif | kFoundXmp)) return kOk;
  }
}

int ExifImageInfo::ReadExifApp1(const uint8_t* bytes, size_t length) {
  if (!bytes || length < 6 || std::memcmp(bytes, "Exif\0\0", 6) != 0) return kNoMetadata;
  // A damaged segment must not leave half-read values behind, the
  // orientation least of all: restore what an earlier segment gave.
  const uint16_t orientation = uOrientation;
  const int result = ParseTiff(bytes, length);
  if (result != kOk) uOrientation = orientation;
  return result;
}

int ExifImageInfo::ParseTiff(const uint8_t* bytes, size_t length) {
  // The prefix and the 8-byte TIFF header (byte order, 42, first directory offset) need 14 bytes.
  if (length <= 13) return kCorrupt;
  bool littleEndian;
  if (bytes[6] == 'I' && bytes[7] == 'I') littleEndian = true;
  else if (bytes[6] == 'M' && bytes[7] == 'M') littleEndian = false;
  else return kUnknownByteOrder;
  if (ReadU16(bytes + 8, littleEndian) != 42) return kCorrupt;

  m_exifIfdOffset = m_gpsIfdOffset = UINT64_MAX;  // absent until an entry names them
  m_gps = GpsData();
  // The usual offset 8 gives position 14, right behind the header.
  const uint64_t ifd0 = static_cast<uint64_t>(ReadU32(bytes + 10, littleEndian)) + kTiffHeader;
  // IFD0 is followed by the 4-byte offset of the next IFD.
  int result = ReadIfd(bytes, length, littleEndian, ifd0, 4, &ExifImageInfo::ReadMainIfdEntry);
  if (result != kOk) return result;
  // The absent value UINT64_MAX fails the first comparison, so a directory that was not named is
  // skipped, not reported as corrupt.
  if (m_exifIfdOffset <= length && length - m_exifIfdOffset >= 4) {
    result = ReadIfd(bytes, length, littleEndian, m_exifIfdOffset, 0,
                     &ExifImageInfo::ReadExifIfdEntry);
    if (result != kOk) return result;
  }
  if (m_gpsIfdOffset <= length && length - m_gpsIfdOffset >= 4) {
    result = ReadIfd(bytes, length, littleEndian, m_gpsIfdOffset, 0,
                     &ExifImageInfo::ReadGpsIfdEntry);
    if (result != kOk) return result;
  }
  // Applied only after the whole GPS directory, because a hemisphere or altitude reference may
  // come after the number it belongs to.
  ApplyGps();
  return kOk;
}

int ExifImageInfo::ReadIfd(const uint8_t* bytes, size_t length, bool littleEndian,
                           uint64_t offset, uint64_t trailer,
                           void (ExifImageInfo::*read)(const IfdEntry&)) {
  if (offset > length || length - offset < 2) return kCorrupt;
  // The directory is a 16-bit count, the entries, then the trailer: two entries with a trailer of
  // 4 need 2 + 24 + 4 = 30 bytes from offset.
  const uint64_t count = ReadU16(bytes + offset, littleEndian);
  // 64-bit arithmetic: no count or offset can wrap this test.
  if (offset + 2 + kEntrySize * count + trailer > length) return kCorrupt;
  IfdEntry entry(bytes, length, littleEndian);
  for (uint64_t k = 0; k < count; ++k) {
    if (!entry.Load(static_cast<size_t>(offset + 2 + kEntrySize * k))) return kCorrupt;
    (this->*read)(entry);
  }
  return kOk;
}

void ExifImageInfo::ReadMainIfdEntry(const IfdEntry& entry) {
  uint32_t offset = 0;
  switch (entry.Tag()) {
    case 0x0112: entry.GetU16(uOrientation); break;
    case 0x010F: entry.GetText(sMake); break;
    case 0x0110: entry.GetText(sModel); break;
    case 0x011A: entry.GetRational(dXResolution); break;
    case 0x011B: entry.GetRational(dYResolution); break;
    case 0x0128: entry.GetU16(uResolutionUnit); break;
    case 0x8769:
      if (entry.GetU32(offset)) m_exifIfdOffset = static_cast<uint64_t>(offset) + kTiffHeader;
      break;
    case 0x8825:
      if (entry.GetU32(offset)) m_gpsIfdOffset = static_cast<uint64_t>(offset) + kTiffHeader;
      break;
    // Tags of the Exif directory are accepted in the main one too.
    default: ReadExifIfdEntry(entry); break;
  }
}

void ExifImageInfo::ReadExifIfdEntry(const IfdEntry& entry) {
  uint16_t small = 0;
  switch (entry.Tag()) {
    case 0xA002:
      // The size may be stored as 32 or 16 bits; the 16-bit form is tried when the first getter
      // refuses the format.
      if (!entry.GetU32(uImageWidth) && entry.GetU16(small)) uImageWidth = small;
      break;
    case 0xA003:
      if (!entry.GetU32(uImageHeight) && entry.GetU16(small)) uImageHeight = small;
      break;
    case 0x02BC: {
      const uint8_t* data = nullptr;
      uint32_t size = 0;
      // The result is dropped: an unreadable packet does not fail the directory, and kFoundXmp is
      // set only for XMP in its own APP1 segment.
      if (entry.GetData(data, size)) ReadXmpPacket(data, size);
      break;
    }
    default: break;
  }
}

void ExifImageInfo::ReadGpsIfdEntry(const IfdEntry& entry) {
  std::string ref;
  GpsCoordinate* coordinate = nullptr;
  switch (entry.Tag()) {
    case 1:
      if (entry.GetText(ref) && !ref.empty()) m_gps.latitudeRef = ref[0];
      break;
    case 3:
      if (entry.GetText(ref) && !ref.empty()) m_gps.longitudeRef = ref[0];
      break;
    case 2: coordinate = &m_gps.latitude; break;
    case 4: coordinate = &m_gps.longitude; break;
    case 5: entry.GetByte(m_gps.altitudeRef); break;
    case 6: m_gps.altitudeFound = entry.GetRational(m_gps.altitude); break;
    default: break;
  }
  // A coordinate needs all three rationals; if one fails, found stays false and ApplyGps leaves
  // the field alone.
  if (coordinate && entry.Count() >= 3) {
    coordinate->found = entry.GetRational(coordinate->degrees, 0) &&
                        entry.GetRational(coordinate->minutes, 1) &&
                        entry.GetRational(coordinate->seconds, 2);
  }
}

void ExifImageInfo::ApplyGps() {
  auto degrees = [](const GpsCoordinate& c) {
    return c.degrees + c.minutes / 60 + c.seconds / 3600;
  };
  if (m_gps.latitude.found) {
    dLatitude = degrees(m_gps.latitude);
    if (m_gps.latitudeRef == 'S') dLatitude = -dLatitude;
  }
  if (m_gps.longitude.found) {
    dLongitude = degrees(m_gps.longitude);
    if (m_gps.longitudeRef == 'W') dLongitude = -dLongitude;
  }
  if (m_gps.altitudeFound) dAltitude = m_gps.altitudeRef == 1 ? -m_gps.altitude : m_gps.altitude;
}

int ExifImageInfo::ReadXmpPacket(const uint8_t* bytes, size_t length) {
  if (!bytes) return kNoMetadata;
  std::string_view text(reinterpret_cast<const char*>(bytes), length);
  const size_t end = text.find("<?xpacket end=");
  // Cuts off the closing packet instruction and whatever follows it, so the parser sees only what
  // comes before.
  if (end != std::string_view::npos) text = text.substr(0, end);
  tinyxml2::XMLDocument document;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return kNoMetadata;
  const tinyxml2::XMLElement* meta = document.FirstChildElement("x:xmpmeta");
  if (!meta) meta = document.FirstChildElement("xmp:xmpmeta");
  if (!meta) return kNoMetadata;
  const tinyxml2::XMLElement* rdf = meta->FirstChildElement("rdf:RDF");
  const tinyxml2::XMLElement* description =
      rdf ? rdf->FirstChildElement("rdf:Description") : nullptr;
  // From here on the packet counts as read, even if none of the properties below is present.
  if (!description) return kNoMetadata;

  auto readUnsigned = [description](const char* name, auto& value) {
    const tinyxml2::XMLElement* element = description->FirstChildElement(name);
    unsigned number = 0;
    if (!element || element->QueryUnsignedText(&number) != tinyxml2::XML_SUCCESS) return false;
    using T = std::remove_reference_t<decltype(value)>;
    // A number too large for the field is refused, not truncated: 70000 leaves a 16-bit field as
    // it was.
    if (number > std::numeric_limits<T>::max()) return false;
    value = static_cast<T>(number);
    return true;
  };
  auto readDouble = [description](const char* name, double& value) {
    const tinyxml2::XMLElement* element = description->FirstChildElement(name);
    if (element) element->QueryDoubleText(&value);
  };
  if (uOrientation == 0) readUnsigned("tiff:Orientation", uOrientation);
  // Width and height are taken together, so an XMP number is not paired with one from Exif; the
  // resolution group below works the same way.
  if (uImageWidth == 0 && uImageHeight == 0) {
    readUnsigned("tiff:ImageWidth", uImageWidth);
    if (!readUnsigned("tiff:ImageHeight", uImageHeight))
      readUnsigned("tiff:ImageLength", uImageHeight);
  }
  if (dXResolution == 0 && dYResolution == 0 && uResolutionUnit == 0) {
    readDouble("tiff:XResolution", dXResolution);
    readDouble("tiff:YResolution", dYResolution);
    readUnsigned("tiff:ResolutionUnit", uResolutionUnit);
  }
  return kOk;
}
