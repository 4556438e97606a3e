// The check of a 7z archive's headers before libarchive reads it.
//
// libarchive 3.6.2 trusts the counts in a 7z header: a header of a few
// bytes declaring ten million folders makes it allocate and walk a
// gigabyte, for many seconds, before it fails. So the signature header is
// checked (signature, version, CRCs, the next header inside the file), the
// header itself is read here (decoded first when it is stored compressed,
// as 7-Zip writes it), and every count in it must be one that the header's
// own bytes can describe. Archives that fail are refused at once.
#include <lzma.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/SevenZipDetail.h"

namespace SevenZipDetail {
namespace {

constexpr uint64_t kStartHeaderSize = 32;
// No header of a map comes near these: a megabyte of header describes tens
// of thousands of items.
constexpr uint64_t kMaxHeaderBytes = uint64_t{64} << 20;
constexpr uint64_t kMaxItems = uint64_t{1} << 20;
// 7-Zip's own limits for one folder.
constexpr uint64_t kMaxCoders = 64;
constexpr uint64_t kMaxCoderStreams = 64;

enum : uint8_t {
  kEnd = 0x00, kHeader = 0x01, kArchiveProperties = 0x02, kAdditionalStreamsInfo = 0x03,
  kMainStreamsInfo = 0x04, kFilesInfo = 0x05, kPackInfo = 0x06, kUnpackInfo = 0x07,
  kSubStreamsInfo = 0x08, kSize = 0x09, kCrc = 0x0A, kFolder = 0x0B, kCodersUnpackSize = 0x0C,
  kNumUnpackStream = 0x0D, kEncodedHeader = 0x17
};

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Le64(const unsigned char* p) {
  return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

bool ReadAt(int fd, unsigned char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t got = pread(fd, data, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// Reads header bytes; every read fails past the end, and so does the parse.
class HeaderReader {
 public:
  HeaderReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

  bool Byte(uint8_t& value) {
    if (m_at >= m_size) return false;
    value = m_data[m_at++];
    return true;
  }
  // 7z's variable-length number.
  bool Number(uint64_t& value) {
    uint8_t first = 0;
    if (!Byte(first)) return false;
    int extra = 0;
    while (extra < 8 && (first & (0x80u >> extra))) ++extra;
    if (Left() < static_cast<size_t>(extra)) return false;
    value = 0;
    for (int i = 0; i < extra; ++i) value |= static_cast<uint64_t>(m_data[m_at++]) << (8 * i);
    if (extra < 8) value |= static_cast<uint64_t>(first & ((0x80u >> extra) - 1)) << (8 * extra);
    return true;
  }
  // A count of things that each take at least one byte of the header (or
  // that a caller bounds otherwise): never more than the header could hold.
  bool Count(uint64_t& value, uint64_t limit = kMaxItems) {
    return Number(value) && value <= limit && value <= m_size;
  }
  bool Skip(uint64_t count) {
    if (count > Left()) return false;
    m_at += static_cast<size_t>(count);
    return true;
  }
  // A bit field of `count` bits; `set` receives how many are set.
  bool Bits(uint64_t count, uint64_t& set) {
    set = 0;
    uint8_t byte = 0;
    for (uint64_t i = 0; i < count; ++i) {
      if (i % 8 == 0 && !Byte(byte)) return false;
      if (byte & (0x80u >> (i % 8))) ++set;
    }
    return true;
  }
  // Digests of `count` streams; `first` receives the first stream's CRC
  // when it has one.
  bool Digests(uint64_t count, std::optional<uint32_t>* first = nullptr) {
    uint8_t all = 0;
    if (!Byte(all)) return false;
    uint64_t defined = count;
    bool firstDefined = count > 0;
    if (!all) {
      firstDefined = count > 0 && m_at < m_size && (m_data[m_at] & 0x80) != 0;
      if (!Bits(count, defined)) return false;
    }
    if (defined > Left() / 4) return false;
    if (first && firstDefined) *first = Le32(m_data + m_at);
    return Skip(4 * defined);
  }
  size_t Left() const { return m_size - m_at; }
  size_t Position() const { return m_at; }

 private:
  const unsigned char* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// What the streams of a header describe, as far as the checks need it.
struct Folder {
  uint64_t outStreams = 0;
  size_t start = 0;   // where the folder's description begins in the header
  size_t length = 0;  // and its length
};

struct Streams {
  uint64_t packPosition = 0;
  std::vector<uint64_t> packSizes;
  std::vector<Folder> folders;
  std::vector<uint64_t> unpackSizes;  // every folder's out streams, in order
  std::optional<uint32_t> firstFolderCrc;
};

bool ReadFolder(HeaderReader& in, Folder& folder) {
  uint64_t coders = 0;
  if (!in.Count(coders, kMaxCoders) || coders == 0) return false;
  uint64_t inStreams = 0;
  for (uint64_t c = 0; c < coders; ++c) {
    uint8_t flags = 0;
    if (!in.Byte(flags) || (flags & 0xC0) != 0) return false;  // alternatives: never written
    if (!in.Skip(flags & 0x0F)) return false;
    uint64_t coderIn = 1, coderOut = 1;
    if ((flags & 0x10) &&
        (!in.Count(coderIn, kMaxCoderStreams) || !in.Count(coderOut, kMaxCoderStreams))) {
      return false;
    }
    inStreams += coderIn;
    folder.outStreams += coderOut;
    uint64_t propertiesSize = 0;
    if ((flags & 0x20) && (!in.Number(propertiesSize) || !in.Skip(propertiesSize))) return false;
  }
  if (folder.outStreams == 0 || inStreams == 0 || folder.outStreams > kMaxCoderStreams ||
      inStreams > kMaxCoderStreams) {
    return false;
  }
  const uint64_t bindPairs = folder.outStreams - 1;
  for (uint64_t i = 0; i < 2 * bindPairs; ++i) {
    uint64_t index = 0;
    if (!in.Number(index)) return false;
  }
  if (inStreams < bindPairs) return false;
  const uint64_t packed = inStreams - bindPairs;
  if (packed > 1) {
    for (uint64_t i = 0; i < packed; ++i) {
      uint64_t index = 0;
      if (!in.Number(index)) return false;
    }
  }
  return true;
}

// The id and properties of a folder's single coder, read again for the
// decoding of a compressed header.
bool SingleCoder(const unsigned char* data, size_t size, std::vector<unsigned char>& id,
                 std::vector<unsigned char>& properties) {
  HeaderReader in(data, size);
  uint64_t coders = 0;
  uint8_t flags = 0;
  if (!in.Number(coders) || coders != 1 || !in.Byte(flags) || (flags & 0xD0) != 0) return false;
  const size_t idAt = in.Position();
  if (!in.Skip(flags & 0x0F)) return false;
  id.assign(data + idAt, data + idAt + (flags & 0x0F));
  properties.clear();
  if (flags & 0x20) {
    uint64_t length = 0;
    if (!in.Number(length)) return false;
    const size_t at = in.Position();
    if (!in.Skip(length)) return false;
    properties.assign(data + at, data + at + length);
  }
  return true;
}

bool ReadPackInfo(HeaderReader& in, Streams& streams) {
  uint64_t count = 0;
  if (!in.Number(streams.packPosition) || !in.Count(count)) return false;
  for (;;) {
    uint8_t type = 0;
    if (!in.Byte(type)) return false;
    if (type == kEnd) return true;
    if (type == kSize) {
      streams.packSizes.resize(count);
      for (uint64_t& size : streams.packSizes) {
        if (!in.Number(size)) return false;
      }
    } else if (type == kCrc) {
      if (!in.Digests(count)) return false;
    } else {
      uint64_t length = 0;
      if (!in.Number(length) || !in.Skip(length)) return false;
    }
  }
}

bool ReadUnpackInfo(HeaderReader& in, Streams& streams) {
  uint8_t type = 0;
  uint64_t count = 0;
  uint8_t external = 0;
  if (!in.Byte(type) || type != kFolder || !in.Count(count) || !in.Byte(external) || external) {
    return false;
  }
  streams.folders.resize(count);
  uint64_t outStreams = 0;
  for (Folder& folder : streams.folders) {
    folder.start = in.Position();
    if (!ReadFolder(in, folder)) return false;
    folder.length = in.Position() - folder.start;
    outStreams += folder.outStreams;
  }
  if (!in.Byte(type) || type != kCodersUnpackSize || outStreams > in.Left()) return false;
  streams.unpackSizes.resize(outStreams);
  for (uint64_t& size : streams.unpackSizes) {
    if (!in.Number(size)) return false;
  }
  for (;;) {
    if (!in.Byte(type)) return false;
    if (type == kEnd) return true;
    if (type == kCrc) {
      if (!in.Digests(count, &streams.firstFolderCrc)) return false;
    } else {
      uint64_t length = 0;
      if (!in.Number(length) || !in.Skip(length)) return false;
    }
  }
}

bool ReadSubStreamsInfo(HeaderReader& in, const Streams& streams) {
  std::vector<uint64_t> perFolder(streams.folders.size(), 1);
  uint64_t total = streams.folders.size();
  uint8_t type = 0;
  for (;;) {
    if (!in.Byte(type)) return false;
    if (type == kNumUnpackStream) {
      total = 0;
      for (uint64_t& n : perFolder) {
        if (!in.Count(n) || n > kMaxItems - total) return false;
        total += n;
      }
      continue;
    }
    if (type == kCrc || type == kSize || type == kEnd) break;
    uint64_t length = 0;
    if (!in.Number(length) || !in.Skip(length)) return false;
  }
  if (type == kSize) {
    for (uint64_t n : perFolder) {
      for (uint64_t i = 1; i < n; ++i) {
        uint64_t size = 0;
        if (!in.Number(size)) return false;
      }
    }
    if (!in.Byte(type)) return false;
  }
  for (;;) {
    if (type == kEnd) return true;
    if (type == kCrc) {
      if (!in.Digests(total)) return false;
    } else {
      uint64_t length = 0;
      if (!in.Number(length) || !in.Skip(length)) return false;
    }
    if (!in.Byte(type)) return false;
  }
}

bool ReadStreamsInfo(HeaderReader& in, Streams& streams) {
  uint8_t type = 0;
  if (!in.Byte(type)) return false;
  if (type == kPackInfo) {
    if (!ReadPackInfo(in, streams) || !in.Byte(type)) return false;
  }
  if (type == kUnpackInfo) {
    if (!ReadUnpackInfo(in, streams) || !in.Byte(type)) return false;
  }
  if (type == kSubStreamsInfo) {
    if (!ReadSubStreamsInfo(in, streams) || !in.Byte(type)) return false;
  }
  return type == kEnd;
}

bool ReadFilesInfo(HeaderReader& in) {
  uint64_t files = 0;
  if (!in.Count(files)) return false;
  for (;;) {
    uint8_t type = 0;
    uint64_t length = 0;
    if (!in.Byte(type)) return false;
    if (type == kEnd) return true;
    if (!in.Number(length) || !in.Skip(length)) return false;
  }
}

bool PlainHeaderIsSound(const unsigned char* data, size_t size) {
  HeaderReader in(data, size);
  uint8_t type = 0;
  if (!in.Byte(type) || type != kHeader || !in.Byte(type)) return false;
  if (type == kArchiveProperties) {
    for (;;) {
      uint8_t property = 0;
      uint64_t length = 0;
      if (!in.Byte(property)) return false;
      if (property == kEnd) break;
      if (!in.Number(length) || !in.Skip(length)) return false;
    }
    if (!in.Byte(type)) return false;
  }
  if (type == kAdditionalStreamsInfo) {
    Streams streams;
    if (!ReadStreamsInfo(in, streams) || !in.Byte(type)) return false;
  }
  if (type == kMainStreamsInfo) {
    Streams streams;
    if (!ReadStreamsInfo(in, streams) || !in.Byte(type)) return false;
  }
  if (type == kFilesInfo) {
    if (!ReadFilesInfo(in) || !in.Byte(type)) return false;
  }
  return type == kEnd;
}

// Decodes a header that 7-Zip stored compressed: one folder of one coder,
// LZMA (as 7-Zip writes headers), LZMA2 or copy, into at most
// kMaxHeaderBytes; its CRC must match when given.
bool DecodeHeader(int fd, uint64_t fileSize, const unsigned char* data, size_t size,
                  std::vector<unsigned char>& header) {
  HeaderReader in(data, size);
  uint8_t type = 0;
  Streams streams;
  if (!in.Byte(type) || type != kEncodedHeader || !ReadStreamsInfo(in, streams)) return false;
  if (streams.folders.size() != 1 || streams.packSizes.size() != 1 ||
      streams.unpackSizes.size() != 1) {
    return false;
  }
  std::vector<unsigned char> id, properties;
  const Folder& folder = streams.folders[0];
  if (!SingleCoder(data + folder.start, folder.length, id, properties)) return false;
  const uint64_t packSize = streams.packSizes[0];
  const uint64_t unpackSize = streams.unpackSizes[0];
  const uint64_t room = fileSize - kStartHeaderSize;
  if (unpackSize == 0 || unpackSize > kMaxHeaderBytes || packSize > kMaxHeaderBytes ||
      streams.packPosition > room || packSize > room - streams.packPosition) {
    return false;
  }
  std::vector<unsigned char> packed(static_cast<size_t>(packSize));
  if (!ReadAt(fd, packed.data(), packed.size(), kStartHeaderSize + streams.packPosition)) {
    return false;
  }
  header.assign(static_cast<size_t>(unpackSize), 0);
  static const unsigned char kCopy[] = {0x00};
  static const unsigned char kLzma[] = {0x03, 0x01, 0x01};
  static const unsigned char kLzma2[] = {0x21};
  auto is = [&id](const unsigned char* method, size_t length) {
    return id.size() == length && std::memcmp(id.data(), method, length) == 0;
  };
  if (is(kCopy, sizeof(kCopy))) {
    if (packSize < unpackSize) return false;
    std::memcpy(header.data(), packed.data(), header.size());
  } else if (is(kLzma, sizeof(kLzma)) || is(kLzma2, sizeof(kLzma2))) {
    lzma_filter filters[2] = {{is(kLzma2, sizeof(kLzma2)) ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1,
                               nullptr},
                              {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, properties.data(), properties.size()) !=
        LZMA_OK) {
      return false;
    }
    // The dictionary is allocated up front: a header needs a small one.
    const uint32_t dictionary = static_cast<lzma_options_lzma*>(filters[0].options)->dict_size;
    lzma_stream stream = LZMA_STREAM_INIT;
    bool ok = dictionary <= kMaxHeaderBytes && lzma_raw_decoder(&stream, filters) == LZMA_OK;
    free(filters[0].options);
    if (ok) {
      stream.next_in = packed.data();
      stream.avail_in = packed.size();
      stream.next_out = header.data();
      stream.avail_out = header.size();
      lzma_ret result = LZMA_OK;
      while (result == LZMA_OK && stream.avail_out > 0) {
        result = lzma_code(&stream, stream.avail_in > 0 ? LZMA_RUN : LZMA_FINISH);
      }
      ok = stream.avail_out == 0 && (result == LZMA_OK || result == LZMA_STREAM_END);
    }
    lzma_end(&stream);
    if (!ok) return false;
  } else {
    return false;  // filters, ciphers and other methods are never used for headers
  }
  return !streams.firstFolderCrc ||
         Crc32(0, header.data(), header.size()) == *streams.firstFolderCrc;
}

}  // namespace

bool StartHeaderIsSound(int fd, uint64_t size) {
  static const unsigned char kSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  unsigned char head[kStartHeaderSize];
  if (size < kStartHeaderSize || !ReadAt(fd, head, sizeof(head), 0)) return false;
  if (std::memcmp(head, kSignature, sizeof(kSignature)) != 0 || head[6] != 0) return false;
  if (Crc32(0, head + 12, 20) != Le32(head + 8)) return false;
  const uint64_t offset = Le64(head + 12);
  const uint64_t length = Le64(head + 20);
  const uint32_t crc = Le32(head + 28);
  if (length == 0) return offset == 0 && crc == 0;  // an archive without items
  const uint64_t room = size - kStartHeaderSize;
  if (offset > room || length > room - offset || length > kMaxHeaderBytes) return false;
  std::vector<unsigned char> next(static_cast<size_t>(length));
  if (!ReadAt(fd, next.data(), next.size(), kStartHeaderSize + offset)) return false;
  if (Crc32(0, next.data(), next.size()) != crc) return false;
  if (next[0] == kHeader) return PlainHeaderIsSound(next.data(), next.size());
  std::vector<unsigned char> decoded;
  return next[0] == kEncodedHeader && DecodeHeader(fd, size, next.data(), next.size(), decoded) &&
         PlainHeaderIsSound(decoded.data(), decoded.size());
}

}  // namespace SevenZipDetail
