#pragma once
// Reads the orientation (and a few other values) that cameras and phones
// store in a JPEG's EXIF segment or XMP packet. The data comes from users'
// files: every offset and count is checked against the segment before use,
// and a damaged segment never yields its values.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace TinyEXIF {

// The reader's input: the file's bytes in order.
class EXIFStream {
 public:
  virtual ~EXIFStream() = default;
  virtual bool IsOpen() const = 0;
  // The next `length` bytes (valid until the next call), or null when fewer
  // are left.
  virtual const uint8_t* ReadBytes(uint64_t length) = 0;
  virtual bool SkipBytes(uint64_t length) = 0;
};

}  // namespace TinyEXIF

// A cursor over one 12-byte IFD entry of an EXIF segment. The segment starts
// with "Exif\0\0"; offsets in entries count from the TIFF header at byte 6.
class IfdEntry {
 public:
  IfdEntry(const uint8_t* segment, size_t length, bool littleEndian)
      : m_segment(segment), m_length(length), m_littleEndian(littleEndian) {}

  // Loads the entry at `position`; false when it does not lie in the segment.
  bool Load(size_t position);

  uint16_t Tag() const { return m_tag; }
  uint16_t Format() const { return m_format; }
  uint32_t Count() const { return m_count; }

  // Each getter reads nothing (false) when the format does not match, the
  // count is 0 or the value lies outside the segment.
  bool GetByte(uint8_t& value) const;                      // formats 1, 2, 6
  bool GetU16(uint16_t& value) const;                      // format 3
  bool GetU32(uint32_t& value) const;                      // format 4
  bool GetRational(double& value, uint32_t index = 0) const;  // formats 5, 10
  bool GetText(std::string& text) const;                   // format 2
  // The bytes of an undefined-format (7) value stored at an offset.
  bool GetData(const uint8_t*& data, uint32_t& length) const;

 private:
  uint16_t U16(size_t at) const;
  uint32_t U32(size_t at) const;
  // The absolute position of `size` bytes at the value's offset, or false
  // when they do not fit in the segment.
  bool DataAt(uint64_t extra, uint64_t size, size_t& position) const;

  const uint8_t* m_segment;
  size_t m_length;
  bool m_littleEndian;
  size_t m_position = 0;  // of the entry's value field
  uint16_t m_tag = 0;
  uint16_t m_format = 0;
  uint32_t m_count = 0;
};

// Spelled EXIFImageInfo by some callers.
class ExifImageInfo {
 public:
  // Result codes of the readers.
  static constexpr int kOk = 0;
  static constexpr int kNotJpeg = 1;
  static constexpr int kUnknownByteOrder = 2;
  static constexpr int kNoMetadata = 3;
  static constexpr int kCorrupt = 4;
  // Bits of uFields.
  static constexpr uint32_t kFoundExif = 1;
  static constexpr uint32_t kFoundXmp = 2;

  ExifImageInfo() = default;
  explicit ExifImageInfo(TinyEXIF::EXIFStream& stream);

  // Clears every field, then walks the JPEG's segments.
  int ReadFromStream(TinyEXIF::EXIFStream& stream);
  // One APP1 EXIF segment ("Exif\0\0" and a TIFF structure). A damaged
  // segment returns kCorrupt and leaves the orientation as it was.
  int ReadExifApp1(const uint8_t* bytes, size_t length);
  // One XMP packet (XML text); fills only values still missing.
  int ReadXmpPacket(const uint8_t* bytes, size_t length);

  void ReadMainIfdEntry(const IfdEntry& entry);
  void ReadExifIfdEntry(const IfdEntry& entry);
  void ReadGpsIfdEntry(const IfdEntry& entry);

  // What was found: kFoundExif and/or kFoundXmp. Callers use the values
  // below only when this is not 0.
  uint32_t uFields = 0;
  uint16_t uOrientation = 0;  // 0: not given; 1-8 as EXIF defines them
  uint32_t uImageWidth = 0;
  uint32_t uImageHeight = 0;
  double dXResolution = 0;
  double dYResolution = 0;
  uint16_t uResolutionUnit = 0;
  std::string sMake;
  std::string sModel;
  // Absent values hold the largest double.
  double dLatitude = std::numeric_limits<double>::max();
  double dLongitude = std::numeric_limits<double>::max();
  double dAltitude = std::numeric_limits<double>::max();

 private:
  struct GpsCoordinate {
    double degrees = 0, minutes = 0, seconds = 0;
    bool found = false;
  };
  struct GpsData {
    char latitudeRef = 0, longitudeRef = 0;
    uint8_t altitudeRef = 0;
    GpsCoordinate latitude, longitude;
    double altitude = 0;
    bool altitudeFound = false;
  };

  void Clear();
  int ParseTiff(const uint8_t* bytes, size_t length);
  // Reads the IFD at `offset` with `read`; kCorrupt when its entries do not fit.
  int ReadIfd(const uint8_t* bytes, size_t length, bool littleEndian, uint64_t offset,
              uint64_t trailer, void (ExifImageInfo::*read)(const IfdEntry&));
  void ApplyGps();

  uint64_t m_exifIfdOffset = 0;
  uint64_t m_gpsIfdOffset = 0;
  GpsData m_gps;
};
