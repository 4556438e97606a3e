#pragma once
// The EXIF reader's view of an image file, so that a photo's orientation
// can be read without loading the whole file. Used by one thread at a time.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "render/RExifReader.h"

namespace RImg {

class EXIFStreamFile : public TinyEXIF::EXIFStream {
 public:
  explicit EXIFStreamFile(const std::u16string& path);
  bool IsOpen() const override;
  // The next `length` bytes (valid until the next call); null at the end.
  const uint8_t* ReadBytes(uint64_t length) override;
  bool SkipBytes(uint64_t length) override;

 private:
  std::ifstream m_file;
  std::vector<uint8_t> m_buffer;
};

// The EXIF orientation of an image file (1 to 8), 0 when it has none.
uint16_t ReadExifOrientation(const std::u16string& path);

}  // namespace RImg
