/*
 * Builds the process-wide map from family name to font family, and answers lookups in it by name
 * and style. Start-up enumerates candidate files, cuts each name down to its family and creates
 * that family's faces; their data is loaded later, on request. Lookups compare with the cached
 * default family first, then search the map. That cached pointer is borrowed from the map, so
 * whatever empties the map must null it first and whatever fills it must find it again.
 */
#include "render/RFont.h"

#include <algorithm>
#include <cstring>

#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "render/RFontDownloadManager.h"

namespace {

using FontMap = std::map<std::u16string, std::unique_ptr<RFont>>;

// Written only at start-up and shut-down, read without a lock.
FontMap& Families() {
  static FontMap families;
  return families;
}

// The default family, found once per change of the map: every character
// laid out asks for it.
RFont* g_defaultFamily = nullptr;

constexpr char16_t kFontAssetFolder[] = u"Fonts/FNT/";

bool NeedsShaping(const std::u16string& name) {
  return name == u"NotoSansSouthAsian" || name == u"NotoNaskhArabic" || name == u"NotoSansKhmer";
}

bool EndsWith(const std::u16string& text, const std::u16string& suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  // compare clamps the range to the text's length, so a text shorter than the prefix is simply
  // unequal.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The embedded font files and the downloadable ones, in ordinal order, so
// that a family's ".otf" file comes before its ".ttf" one.
std::vector<std::u16string> CandidateFontNames() {
  std::vector<std::u16string> names;
  std::vector<std::u16string> assets;
  RFile::GetAssetFileList(assets);
  for (const std::u16string& asset : assets) {
    if (StartsWith(asset, kFontAssetFolder)) names.push_back(asset);
  }
  for (const auto& [font, localPath] : RFontDownloadManager::CopyLocalPathTable()) {
    names.push_back(font);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// BoldItalic has to be tried before Italic: otherwise "LiberationSansBoldItalic" would become
// "LiberationSansBold" and not "LiberationSans". The loop returns at the first match, so one
// suffix at most is removed.
bool StripFontStyleSuffix(std::u16string& name) {
  for (const char16_t* suffix : {u"Regular", u"BoldItalic", u"Bold", u"Italic"}) {
    if (EndsWith(name, suffix)) {
      name.resize(name.size() - std::char_traits<char16_t>::length(suffix));
      return true;
    }
  }
  return false;
}

RFont::RFont(const std::u16string& name, const std::u16string& folder,
             const std::u16string& extension)
    : m_name(name) {
  const bool shaping = NeedsShaping(name);
  const bool rightToLeft = name == u"NotoNaskhArabic";
  const float resolution = RSettings::GetFloat(u"Graphics", u"UI", u"fFontResolution", 128.0f);
  const std::u16string base = folder + u"/" + name;
  // The regular face is made first because the three others receive its raw pointer.
  m_regular = std::make_unique<RFontTTF>(base + u"Regular." + extension, false, false, nullptr,
                                         shaping, rightToLeft, resolution);
  RFontTTF* regular = m_regular.get();
  m_bold = std::make_unique<RFontTTF>(base + u"Bold." + extension, true, false, regular,
                                      shaping, rightToLeft, resolution);
  m_italic = std::make_unique<RFontTTF>(base + u"Italic." + extension, false, true, regular,
                                        shaping, rightToLeft, resolution);
  m_boldItalic = std::make_unique<RFontTTF>(base + u"BoldItalic." + extension, true, true,
                                            regular, shaping, rightToLeft, resolution);
}

RFont::~RFont() = default;

RFont::RFontTTF* RFont::GetFace(bool bold, bool italic) const {
  if (bold && italic) return m_boldItalic.get();
  if (bold) return m_bold.get();
  if (italic) return m_italic.get();
  return m_regular.get();
}

// Regular goes first, since a synthetic face borrows its data. The result of _LoadInfo is not
// kept: a face that stays unloaded is tried again at the next call.
void RFont::LoadFaces() {
  for (RFontTTF* face : {m_regular.get(), m_bold.get(), m_italic.get(), m_boldItalic.get()}) {
    if (!face->IsLoaded()) face->_LoadInfo();
  }
}

void RFont::ReleaseTextures() {
  for (RFontTTF* face : {m_boldItalic.get(), m_italic.get(), m_bold.get(), m_regular.get()}) {
    face->ReleaseTextures();
  }
}

bool RFont::EnumerateFonts(const std::u16string& rootFolder) {
  LogMessage("RAnimation::EnumerateFonts sRootFolder:%s",
             RStringUtils::ToUTF8(rootFolder).c_str());
  FontMap& families = Families();
  // Cleared before the families go, so that Find cannot compare against a destroyed one.
  g_defaultFamily = nullptr;
  families.clear();
  for (const std::u16string& file : CandidateFontNames()) {
    const std::u16string extension = RFile::GetExtension(file);
    std::u16string upper = extension;
    // Only ASCII letters are raised, and only in this copy: the constructor gets the extension as
    // the file spells it, since it becomes part of the face paths.
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (upper != u"TTF" && upper != u"OTF") continue;
    std::u16string family = RFile::GetFileName(file, false);
    StripFontStyleSuffix(family);
    // The first file in sorted order decides the folder and extension for all four faces. With
    // "LiberationSansBold.ttf" and "LiberationSansRegular.ttf", the Bold file creates the family
    // and the Regular one is skipped here.
    if (families.count(family) != 0) continue;
    families[family] = std::make_unique<RFont>(family, RFile::GetFolderPath(file), extension);
  }
  // The pointer is still null at this point, so Find searches the map; it stays null when the
  // default family was not among the candidates.
  g_defaultFamily = Find(kDefaultFamily);
  return true;
}

RFont* RFont::Find(const std::u16string& name) {
  // Most texts are set in the default family: no search of the map.
  if (g_defaultFamily != nullptr) {
    const std::u16string& own = g_defaultFamily->GetName();
    // Equal sizes are checked first, so memcmp stays within both strings.
    if (name.size() == own.size() &&
        std::memcmp(name.data(), own.data(), name.size() * sizeof(char16_t)) == 0) {
      return g_defaultFamily;
    }
  }
  FontMap& families = Families();
  auto it = families.find(name);
  return it == families.end() ? nullptr : it->second.get();
}

RFont::RFontTTF* RFont::GetFontFace(const std::u16string& name, bool bold, bool italic) {
  RFont* family = Find(name);
  // An unknown name falls back to the default family, which may itself be null.
  if (family == nullptr) family = g_defaultFamily;
  return family ? family->GetFace(bold, italic) : nullptr;
}

RFont::RFontTTF* RFont::GetDefaultFontFace() {
  return g_defaultFamily ? g_defaultFamily->GetFace(false, false) : nullptr;
}

RFont* RFont::GetDefaultFamily() { return g_defaultFamily; }

bool RFont::EnsureFamilyLoaded(const std::u16string& name) {
  std::u16string family = name;
  // Both prefixes are four characters long: "FNT/LiberationSansBold" becomes "LiberationSansBold"
  // here and "LiberationSans" after the suffix is stripped.
  if (StartsWith(family, u"FNT/") || StartsWith(family, u"TTF/")) family.erase(0, 4);
  StripFontStyleSuffix(family);
  RFont* font = Find(family);
  if (font == nullptr) return false;
  font->LoadFaces();
  // True says that the family exists, not that its faces loaded; AreAllFacesLoaded answers that.
  return true;
}

bool RFont::AreAllFacesLoaded(const std::u16string& name) {
  std::u16string family = name;
  if (StartsWith(family, u"FNT/") || StartsWith(family, u"TTF/")) family.erase(0, 4);
  StripFontStyleSuffix(family);
  const RFont* font = Find(family);
  if (font == nullptr) return false;
  for (const bool bold : {false, true}) {
    for (const bool italic : {false, true}) {
      const RFontTTF* face = font->GetFace(bold, italic);
      if (face == nullptr || !face->IsLoaded()) return false;
    }
  }
  return true;
}

bool RFont::DeleteAllFamilies() {
  FontMap& families = Families();
  g_defaultFamily = nullptr;
  for (auto& [name, family] : families) {
    // Textures are released while the faces that own the pages still exist.
    family->ReleaseTextures();
    family.reset();
  }
  families.clear();
  return true;
}

const std::map<std::u16string, std::unique_ptr<RFont>>& RFont::GetFamilies() { return Families(); }

// Only the font name is moved. The base is built from an lvalue, and the remaining fields are
// copied, so the source keeps their values.
RFont::RFontStyleInfo::RFontStyleInfo(RFontStyleInfo&& other) noexcept
    : RUndoRedoData(other),
      fontName(std::move(other.fontName)),
      bold(other.bold),
      italic(other.italic),
      underline(other.underline),
      strikeOut(other.strikeOut),
      color(other.color),
      alignment(other.alignment),
      height(other.height) {}
