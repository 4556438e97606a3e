#include "render/RImgExifStream.h"

#include "foundation/RFile.h"

namespace RImg {

EXIFStreamFile::EXIFStreamFile(const std::u16string& path) {
  RFile::OpenInputStream(m_file, path);
}

bool EXIFStreamFile::IsOpen() const { return m_file.is_open(); }

const uint8_t* EXIFStreamFile::ReadBytes(uint64_t length) {
  // A length from a damaged file must not make us allocate without bound:
  // a segment is at most 64 KiB, and nothing longer is ever asked for.
  if (!m_file.is_open() || length > (1u << 20)) return nullptr;
  static const uint8_t kNothing = 0;
  if (length == 0) return &kNothing;
  m_buffer.resize(static_cast<size_t>(length));
  m_file.read(reinterpret_cast<char*>(m_buffer.data()), static_cast<std::streamsize>(length));
  if (!m_file || static_cast<uint64_t>(m_file.gcount()) != length) return nullptr;
  return m_buffer.data();
}

bool EXIFStreamFile::SkipBytes(uint64_t length) {
  if (!m_file.is_open()) return false;
  m_file.seekg(static_cast<std::streamoff>(length), std::ios::cur);
  return static_cast<bool>(m_file);
}

uint16_t ReadExifOrientation(const std::u16string& path) {
  EXIFStreamFile stream(path);
  if (!stream.IsOpen()) return 0;
  ExifImageInfo info(stream);
  return info.uFields != 0 ? info.uOrientation : 0;
}

}  // namespace RImg
