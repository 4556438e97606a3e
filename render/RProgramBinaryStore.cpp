/*
 * Keeps linked GL programs on disk and hands them back through glProgramBinary. Load and Store
 * build the same key from the driver strings and both sources, hash it into a file name, and share
 * one layout: magic at byte 0, binary format at 4, key length at 8, the key from 12, then the
 * binary to the end of the file. Load returns 0 at the first check that fails, and Store returns
 * false, so a caller can fall back to compiling. Both query the driver, so a GL context must be
 * current.
 */
#include "render/RProgramBinaryStore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/RFile.h"
#include "platform/PlatformFolders.h"
#include "render/RGLHeaders.h"

namespace {

constexpr char kMagic[4] = {'T', 'P', 'B', '1'};
// Magic, binary format, length of the key.
constexpr size_t kHeaderSize = 12;

std::string DriverString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// What a kept binary must have been made for, compared whole when read.
std::string KeyOf(const std::string& vertexSource, const std::string& fragmentSource) {
  std::string key = DriverString(GL_VENDOR);
  key += '\0';
  key += DriverString(GL_RENDERER);
  key += '\0';
  key += DriverString(GL_VERSION);
  // The zero bytes keep neighbouring parts apart: without them the sources "ab" and "c" would give
  // the same key as "a" and "bc".
  key += '\0';
  key += vertexSource;
  key += '\0';
  key += fragmentSource;
  return key;
}

// Names the file only; the key inside decides.
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::u16string FileOfKey(const std::string& key) {
  const std::string cache = Platform::CacheHomeFolder();
  // An empty path makes both Load and Store give up before touching any file.
  if (cache.empty()) return {};
  static const char kDigits[] = "0123456789abcdef";
  std::string name(16, '0');
  uint64_t hash = Fnv1a(key);
  // Fills the digits from the right, four bits a step, so leading zeros stay: a hash of 0x1f ends
  // in "1f" after fourteen zeros.
  for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<size_t>(i)] = kDigits[hash & 15];
  return RFile::PathFromSystem(cache) + RFile::GetAppFolderSuffix() + u"/Programs/" +
         RFile::PathFromSystem(name) + u".bin";
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  // Copied in the machine's own byte order, which GetU32 reads back the same way; memcpy needs no
  // alignment.
  std::memcpy(out.data() + at, &value, sizeof(value));
}

uint32_t GetU32(const uint8_t* data) {
  uint32_t value = 0;
  std::memcpy(&value, data, sizeof(value));
  return value;
}

}  // namespace

std::u16string RProgramBinaryStore::FileOf(const std::string& vertexSource,
                                           const std::string& fragmentSource) {
  return FileOfKey(KeyOf(vertexSource, fragmentSource));
}

uint32_t RProgramBinaryStore::Load(const std::string& vertexSource,
                                   const std::string& fragmentSource) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) return 0;
  const std::string key = KeyOf(vertexSource, fragmentSource);
  const std::u16string path = FileOfKey(key);
  if (path.empty()) return 0;
  uint64_t size = 0;
  const std::unique_ptr<uint8_t[]> data = RFile::ReadFileData(path, size);
  if (!data || size < kHeaderSize || std::memcmp(data.get(), kMagic, sizeof(kMagic)) != 0) {
    return 0;
  }
  const uint32_t format = GetU32(data.get() + 4);
  const uint64_t keySize = GetU32(data.get() + 8);
  // The size test must come before the key comparison, which would otherwise read past the data.
  // It also demands at least one byte of binary: a 1000-byte key needs a file of 1013 bytes or
  // more.
  if (keySize != key.size() || size <= kHeaderSize + keySize ||
      std::memcmp(data.get() + kHeaderSize, key.data(), key.size()) != 0) {
    return 0;
  }
  // A format the driver does not take would leave an error behind.
  std::vector<GLint> taken(static_cast<size_t>(formats));
  glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, taken.data());
  if (std::find(taken.begin(), taken.end(), static_cast<GLint>(format)) == taken.end()) return 0;
  const GLuint program = glCreateProgram();
  if (program == 0) return 0;
  glProgramBinary(program, format, data.get() + kHeaderSize + keySize,
                  static_cast<GLsizei>(size - kHeaderSize - keySize));
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    // A refused binary still leaves a program object, which has to be deleted here.
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool RProgramBinaryStore::Store(uint32_t program, const std::string& vertexSource,
                                const std::string& fragmentSource) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0 || program == 0) return false;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return false;
  const std::string key = KeyOf(vertexSource, fragmentSource);
  const std::u16string path = FileOfKey(key);
  if (path.empty()) return false;
  std::vector<uint8_t> file(kHeaderSize + key.size() + static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format,
                     file.data() + kHeaderSize + key.size());
  // If the driver call fails, written keeps its initial 0 and no file is made.
  if (written <= 0 || written > length) return false;
  std::memcpy(file.data(), kMagic, sizeof(kMagic));
  PutU32(file, 4, format);
  PutU32(file, 8, static_cast<uint32_t>(key.size()));
  std::memcpy(file.data() + kHeaderSize, key.data(), key.size());
  // Cut to what the driver really wrote, since Load takes the binary's length from the file size.
  file.resize(kHeaderSize + key.size() + static_cast<size_t>(written));
  if (!RFile::CreateParentFolder(path)) return false;
  return RFile::WriteFileData(path, file.data(), file.size());
}
