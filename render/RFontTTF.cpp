// Faces: loading from the asset pack or the downloaded-fonts folder, glyph
// indices, kerning and shaping.
#include <hb-ot.h>
#include <hb.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "foundation/RAppLock.h"
#include "foundation/RAssetRegistry.h"
#include "foundation/RCrypt.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RFont.h"
#include "render/RFontDownloadManager.h"
#include "render/RKerning.h"
#include "render/RTexture.h"

namespace {

using Manager = RFontDownloadManager;

// The application lock, which guards every face; asked for once.
RMutex& FaceLock() {
  static RMutex& lock = GetAppLock();
  return lock;
}

constexpr uint32_t kIndexBlockSize = 256;
constexpr uint32_t kIndexBlocks = 0x10000 / kIndexBlockSize;

uint32_t ReadU32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The start of face `index` in the file, or -1. stb_truetype trusts the
// file's directory, so the directory and every table it lists must lie
// inside the data before the library looks at it.
int64_t CheckedFontOffset(const uint8_t* data, uint64_t size, int32_t index) {
  if (size < 12 || index < 0) return -1;
  uint64_t start = 0;
  if (data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f') {
    const uint64_t fonts = ReadU32(data + 8);
    if (static_cast<uint64_t>(index) >= fonts || 12 + 4 * (uint64_t{1} + index) > size) return -1;
    start = ReadU32(data + 12 + 4 * index);
  } else if (index != 0) {
    return -1;
  }
  if (start > size || size - start < 12) return -1;
  const uint64_t tables = (uint64_t{data[start + 4]} << 8) | data[start + 5];
  if (tables * 16 > size - start - 12) return -1;
  for (uint64_t i = 0; i < tables; ++i) {
    const uint8_t* record = data + start + 12 + 16 * i;
    const uint64_t offset = ReadU32(record + 8);
    const uint64_t length = ReadU32(record + 12);
    if (offset > size || length > size - offset) return -1;
  }
  const int32_t checked = stbtt_GetFontOffsetForIndex(data, index);
  return checked == static_cast<int32_t>(start) ? checked : -1;
}

}  // namespace

RFont::RFontTTF::RFontTTF(const std::u16string& path, bool bold, bool italic,
                          RFontTTF* regularFace, bool needsShaping, bool rightToLeft,
                          float resolution)
    : m_path(path),
      m_resolution(resolution),
      m_needsShaping(needsShaping),
      m_rightToLeft(rightToLeft) {
  RMutexLock lock(FaceLock());
  if (bold) m_boldStrength = std::round(resolution * 0.0625f);
  if (italic) m_italicShear = std::round(resolution / kItalicShearFactor);
  if ((bold || italic) && regularFace != nullptr && !RFile::AssetExists(path) &&
      Manager::GetDownloadUrl(path).empty()) {
    m_synthetic = true;
    m_regularFace = regularFace;
  }
}

RFont::RFontTTF::~RFontTTF() {
  RMutexLock lock(FaceLock());
  for (auto& [block, page] : m_pages) {
    if (page.texture != kNoTexture) DeleteTexture(page.texture);
  }
  if (m_shapingFont) hb_font_destroy(m_shapingFont);
  m_ownedData.reset();
}

bool RFont::RFontTTF::IsLoaded() const {
  RMutexLock lock(FaceLock());
  return m_loaded;
}

bool RFont::RFontTTF::HasShapingFont() const {
  RMutexLock lock(FaceLock());
  return m_synthetic ? m_regularFace->HasShapingFont() : m_shapingFont != nullptr;
}

float RFont::RFontTTF::GetScale() const {
  RMutexLock lock(FaceLock());
  return m_scale;
}

float RFont::RFontTTF::GetAscent() const {
  RMutexLock lock(FaceLock());
  return m_ascent;
}

bool RFont::RFontTTF::_LoadInfo() {
  RMutexLock lock(FaceLock());
  if (m_loaded) return true;
  if (m_synthetic) return LoadSynthetic();
  std::unique_ptr<uint8_t[]> owned;
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  if (!ReadFontData(owned, data, size)) return false;
  const int32_t faceIndex = RFile::AssetExists(m_path) ? 0 : Manager::GetFaceIndex(m_path);
  const int64_t offset = CheckedFontOffset(data, size, faceIndex);
  auto info = std::make_unique<stbtt_fontinfo>();
  // stb_truetype only reads the bytes; its pointer is not const.
  if (offset < 0 ||
      !stbtt_InitFont(info.get(), const_cast<uint8_t*>(data), static_cast<int>(offset))) {
    return false;
  }
  m_ownedData = std::move(owned);
  m_fontData = data;
  m_fontSize = size;
  m_info = std::move(info);
  m_glyphLookup.assign(static_cast<size_t>(std::max(m_info->numGlyphs, 0)), nullptr);
  if (m_needsShaping) CreateShapingFont(faceIndex);
  m_scale = stbtt_ScaleForPixelHeight(m_info.get(), m_resolution);
  int ascent = 0;
  stbtt_GetFontVMetrics(m_info.get(), &ascent, nullptr, nullptr);
  m_ascent = std::round(m_scale * static_cast<float>(ascent));
  std::map<uint32_t, float> kerning;
  ReadKerningTable({m_fontData, m_fontSize, static_cast<uint32_t>(offset)}, kerning, m_scale);
  StoreKerning(kerning);
  m_loaded = true;
  return true;
}

bool RFont::RFontTTF::LoadSynthetic() {
  RFontTTF* regular = m_regularFace;
  if (!regular->_LoadInfo()) return false;
  m_info = std::make_unique<stbtt_fontinfo>(*regular->m_info);
  m_glyphLookup.assign(static_cast<size_t>(std::max(m_info->numGlyphs, 0)), nullptr);
  m_fontData = regular->m_fontData;
  m_fontSize = regular->m_fontSize;
  m_scale = regular->m_scale;
  m_ascent = regular->m_ascent;
  m_loaded = true;
  return true;
}

bool RFont::RFontTTF::ReadFontData(std::unique_ptr<uint8_t[]>& owned, const uint8_t*& data,
                                   uint64_t& size) {
  data = nullptr;
  size = 0;
  if (RFile::AssetExists(m_path)) {
    // Embedded bytes live as long as the program: a copy would only double
    // the memory of every face in use.
    const std::u16string base = RFile::RemoveExtension(m_path);
    const int32_t id = base.empty() ? 0 : RAssetRegistry::GetResourceId(base);
    if (id == 0 || !RAssetRegistry::FindResource(id, data, size)) data = nullptr;
  } else if (ReadDownloadedFont(owned, size)) {
    data = owned.get();
  } else {
    return false;
  }
  if (!data || size == 0) {
    LogMessage("RFont::RFontTTF::_LoadInfo failed to load ttf file %s",
               RStringUtils::ToUTF8(m_path).c_str());
    owned.reset();
    data = nullptr;
    return false;
  }
  return true;
}

// A downloaded file is used only when its MD5 is the one the download
// location lists; any other file there is deleted. The file is read once and
// its bytes checked: a file checked and then read again could change in
// between, and the fonts are megabytes.
bool RFont::RFontTTF::ReadDownloadedFont(std::unique_ptr<uint8_t[]>& data, uint64_t& size) {
  if (Manager::GetLocalPath(m_path).empty()) return false;
  const std::u16string fullPath = Manager::GetDownloadedFontPath(m_path);
  const std::u16string folder = RFile::GetFolderPath(fullPath);
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  std::unique_ptr<uint8_t[]> read;
  uint64_t readSize = 0;
  if (RFile::FileExists(fullPath)) {
    read = RFile::ReadFileData(fullPath, readSize);
    if (RCrypt::MD5Hex(read.get(), static_cast<size_t>(readSize)) !=
        RStringUtils::ToUTF8(Manager::GetChecksum(m_path))) {
      read.reset();
      RFile::DeleteFile(fullPath);
    }
  }
  if (!read) {
    // After a failed download only the user starts another one, so that a
    // location serving a bad file is not asked again and again.
    Manager& manager = Manager::GetInstance();
    if (!Manager::GetDownloadUrl(m_path).empty() && !manager.IsFontMissing(m_path)) {
      manager.RequestDownload(m_path, 0, 0, 0, nullptr);
    }
    return false;
  }
  data = std::move(read);
  size = readSize;
  return true;
}

void RFont::RFontTTF::CreateShapingFont(int32_t faceIndex) {
  // What another font said is no answer of this one.
  m_shapeCache.reset();
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(m_fontData),
                                   static_cast<unsigned int>(m_fontSize),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned int>(faceIndex));
  hb_blob_destroy(blob);
  if (hb_face_get_glyph_count(face) == 0) {
    hb_face_destroy(face);
    return;
  }
  hb_font_t* font = hb_font_create(face);
  hb_face_destroy(face);
  if (font == hb_font_get_empty()) return;
  hb_ot_font_set_funcs(font);
  m_shapingFont = font;
}

int32_t RFont::RFontTTF::GetGlyphIndex(uint32_t code) {
  RMutexLock lock(FaceLock());
  return GlyphIndexLocked(code);
}

int32_t RFont::RFontTTF::GlyphIndexLocked(uint32_t code) {
  if (code == 0 || !m_loaded) return 0;
  if (m_synthetic) return m_regularFace->GlyphIndexLocked(code);
  if (code >= kIndexBlocks * kIndexBlockSize) {
    auto it = m_glyphIndexCache.find(code);
    if (it != m_glyphIndexCache.end()) return it->second;
    const int32_t index = stbtt_FindGlyphIndex(m_info.get(), static_cast<int>(code));
    m_glyphIndexCache.emplace(code, index);
    return index;
  }
  if (m_glyphIndexBlocks.empty()) m_glyphIndexBlocks.resize(kIndexBlocks);
  std::unique_ptr<int32_t[]>& block = m_glyphIndexBlocks[code / kIndexBlockSize];
  if (!block) {
    block = std::make_unique<int32_t[]>(kIndexBlockSize);
    std::fill_n(block.get(), kIndexBlockSize, -1);
  }
  int32_t& index = block[code % kIndexBlockSize];
  if (index < 0) index = stbtt_FindGlyphIndex(m_info.get(), static_cast<int>(code));
  return index;
}

const RFontGlyph* RFont::RFontTTF::CharGlyphSlow(uint32_t code) {
  RMutexLock lock(FaceLock());
  const RFontGlyph* glyph = GetGlyphForChar(code);
  if (glyph == nullptr || code >= kIndexBlocks * kIndexBlockSize) return glyph;
  if (m_charGlyphBlocks.empty()) m_charGlyphBlocks.resize(kIndexBlocks);
  auto& block = m_charGlyphBlocks[code / kIndexBlockSize];
  if (!block) block = std::make_unique<const RFontGlyph*[]>(kIndexBlockSize);
  block[code % kIndexBlockSize] = glyph;
  return glyph;
}

float RFont::RFontTTF::GetKerning(int32_t left, int32_t right) {
  RMutexLock lock(FaceLock());
  if (!m_loaded) return 0.0f;
  if (m_synthetic) return m_regularFace->GetKerning(left, right);
  return KerningHeld(left, right);
}

void RFont::RFontTTF::StoreKerning(const std::map<uint32_t, float>& pairs) {
  m_kernSlots.clear();
  m_kernSides.clear();
  m_kernHalves = 0;
  m_kernShift = 32;
  // Key 0 is the pair (0, 0), which no lookup asks for.
  const size_t count = pairs.size() - pairs.count(0);
  if (count == 0) return;
  uint32_t bits = 1;
  while ((size_t{1} << bits) < 2 * count) ++bits;
  m_kernShift = 32 - bits;
  m_kernSlots.assign(size_t{1} << bits, KernSlot{0, 0.0f});
  const uint32_t mask = (1u << bits) - 1;
  // As many bits for either side as the greatest half needs, whole words.
  uint32_t greatest = 0;
  for (const auto& [key, value] : pairs) greatest = std::max({greatest, key >> 16, key & 0xffffu});
  m_kernHalves = (greatest / 64 + 1) * 64;
  m_kernSides.assign(2 * m_kernHalves / 64, 0);
  for (const auto& [key, value] : pairs) {
    if (key == 0) continue;
    const uint32_t leftHalf = key >> 16;
    const uint32_t rightBit = (key & 0xffffu) + m_kernHalves;
    m_kernSides[leftHalf >> 6] |= uint64_t{1} << (leftHalf & 63);
    m_kernSides[rightBit >> 6] |= uint64_t{1} << (rightBit & 63);
    uint32_t i = KernHash(key, m_kernShift);
    while (m_kernSlots[i].key != 0) i = (i + 1) & mask;
    m_kernSlots[i] = KernSlot{key, value};
  }
}

namespace {

// What the shaper answers for a text: each glyph's index and cluster, in
// its order.
using ShapedGlyphs = std::vector<std::pair<uint32_t, uint32_t>>;

// Records in the shaper's cluster order; `ascending` is that order.
void AppendRecords(const ShapedGlyphs& shaped, bool ascending, int32_t runStart, int32_t runEnd,
                   std::vector<RTextRunGlyph>& records) {
  const size_t count = shaped.size();
  for (size_t i = 0; i < count; ++i) {
    const auto cluster = static_cast<int32_t>(shaped[i].second);
    RTextRunGlyph record{shaped[i].first, runStart + cluster, runEnd};
    if (ascending) {
      for (size_t j = i + 1; j < count; ++j) {
        if (shaped[j].second != shaped[i].second) {
          record.last = runStart + static_cast<int32_t>(shaped[j].second) - 1;
          break;
        }
      }
    } else if (i > 0) {
      record.last = shaped[i].second == shaped[i - 1].second
                        ? records.back().last
                        : runStart + static_cast<int32_t>(shaped[i - 1].second) - 1;
    }
    records.push_back(record);
  }
}

// A map's titles repeat their words and phrases, and the shaper is the
// dearest step of laying out a complex script: a face keeps what it said
// for short texts. Bounded: when full, it starts again empty.
constexpr size_t kShapeCacheTextLength = 64;
constexpr size_t kShapeCacheTexts = 512;
std::atomic<bool> g_shapeCacheEnabled{true};

}  // namespace

// The shaper's buffer is kept too: making one per text cost an allocation
// large enough that the allocator sorted out its small free chunks first,
// about a tenth of laying out a map's titles. A text longer than this gets
// a buffer of its own, so that a face does not keep a large one.
constexpr size_t kKeptBufferTextLength = 1024;

struct RFont::RFontTTF::ShapeCache {
  ShapeCache() = default;
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;
  ~ShapeCache() {
    if (buffer != nullptr) hb_buffer_destroy(buffer);
  }
  std::unordered_map<std::u16string, ShapedGlyphs> texts;
  hb_buffer_t* buffer = nullptr;
};

void RFont::RFontTTF::SetShapeCacheEnabled(bool enabled) { g_shapeCacheEnabled = enabled; }

void RFont::RFontTTF::ShapeText(const std::u16string& text, std::vector<RTextRunGlyph>& records,
                                int32_t runStart, int32_t runEnd, bool descending) {
  RMutexLock lock(FaceLock());
  if (m_synthetic) {
    m_regularFace->ShapeText(text, records, runStart, runEnd, descending);
    return;
  }
  if (m_shapingFont == nullptr || text.empty() || text[0] == 0) return;
  const bool cacheable = text.size() <= kShapeCacheTextLength && g_shapeCacheEnabled;
  const ShapedGlyphs* shaped = nullptr;
  if (cacheable && m_shapeCache) {
    auto it = m_shapeCache->texts.find(text);
    if (it != m_shapeCache->texts.end()) shaped = &it->second;
  }
  ShapedGlyphs fresh;
  if (shaped == nullptr) {
    if (!m_shapeCache) m_shapeCache = std::make_unique<ShapeCache>();
    const bool kept = text.size() <= kKeptBufferTextLength;
    hb_buffer_t* buffer = nullptr;
    if (kept && m_shapeCache->buffer != nullptr) {
      buffer = m_shapeCache->buffer;
      hb_buffer_clear_contents(buffer);
    } else {
      buffer = hb_buffer_create();
      if (kept) m_shapeCache->buffer = buffer;
    }
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.c_str()), -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_shapingFont, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    fresh.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
      fresh.emplace_back(infos[i].codepoint, infos[i].cluster);
    }
    if (!kept) hb_buffer_destroy(buffer);
    shaped = &fresh;
    if (cacheable) {
      if (m_shapeCache->texts.size() >= kShapeCacheTexts) m_shapeCache->texts.clear();
      shaped = &m_shapeCache->texts.emplace(text, std::move(fresh)).first->second;
    }
  }
  bool clustersDescend = m_rightToLeft;
  for (size_t i = 1; i < shaped->size(); ++i) {
    if ((*shaped)[i].second != (*shaped)[i - 1].second) {
      clustersDescend = (*shaped)[i].second < (*shaped)[i - 1].second;
      break;
    }
  }
  const size_t firstNew = records.size();
  AppendRecords(*shaped, !clustersDescend, runStart, runEnd, records);
  // Only this call's records turn round, whatever the list held before.
  if (clustersDescend != descending) std::reverse(records.begin() + firstNew, records.end());
}
