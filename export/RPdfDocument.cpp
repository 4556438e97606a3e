#include "export/RPdfDocument.h"

#include <hpdf.h>

#include <atomic>
#include <memory>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RFont.h"
#include "render/RFontDownloadManager.h"

namespace {

// Helvetica has the metrics of LiberationSans (Arial): a text height spans
// ascent + descent = 2288 of its 2048 units per em.
constexpr float kHelveticaSizeFactor = 2048.0f / 2288.0f;

std::string Utf8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

const char16_t* StyleSuffix(bool bold, bool italic) {
  if (bold && italic) return u"BoldItalic";
  if (bold) return u"Bold";
  if (italic) return u"Italic";
  return u"Regular";
}

std::u16string TemporaryFontPath() {
  static std::atomic<uint64_t> counter{0};
  return RFile::GetAppDataFolder() + u"/.TEMP/PDFExport/Fonts/" +
         RStringUtils::UInt64ToString(++counter) + u".ttf";
}

}  // namespace

RPdfDocument::RPdfDocument() {
  m_doc = HPDF_New(nullptr, nullptr);
  if (m_doc) {
    HPDF_SetCompressionMode(m_doc, HPDF_COMP_ALL);
    HPDF_UseUTFEncodings(m_doc);
  }
  RPdfFontSource::Register(&m_images, this);
}

RPdfDocument::~RPdfDocument() {
  RPdfFontSource::Unregister(&m_images, this);
  if (m_doc) HPDF_Free(m_doc);
  DeleteTemporaryFiles();
}

bool RPdfDocument::AddPage(float width, float height) {
  if (!m_doc) return false;
  HPDF_Page page = HPDF_AddPage(m_doc);
  if (!page) {
    HPDF_ResetError(m_doc);
    return false;
  }
  HPDF_Page_SetWidth(page, width);
  HPDF_Page_SetHeight(page, height);
  m_page = page;
  return true;
}

_HPDF_Dict_Rec* RPdfDocument::GetFont(const std::u16string& name, bool bold, bool italic,
                                      float& sizeFactor) {
  RPdfTextFont font;
  if (!GetTextFont(name, bold, italic, font)) return nullptr;
  sizeFactor = font.sizeFactor;
  return font.font;
}

bool RPdfDocument::GetTextFont(const std::u16string& name, bool bold, bool italic,
                               RPdfTextFont& out) {
  if (!m_doc) return false;
  std::u16string family = name;
  if (StartsWith(family, u"FNT/") || StartsWith(family, u"TTF/")) family.erase(0, 4);
  StripFontStyleSuffix(family);
  if (family.empty()) family = RFont::kDefaultFamily;
  const std::u16string key = family + u"|" + StyleSuffix(bold, italic);
  auto cached = m_fonts.find(key);
  if (cached == m_fonts.end()) {
    RPdfTextFont font;
    bool loaded = false;
    if (family.find(u"CJK") != std::u16string::npos) {
      // The CJK font is downloaded, never embedded; only its TrueType form
      // can go into a PDF.
      const std::u16string path =
          RFontDownloadManager::GetDownloadedFontPath(RFontDownloadManager::kCjkFontTrueType);
      loaded = RFile::FileExists(path) && LoadTrueType(path, font);
    } else {
      loaded = LoadAssetTrueType(family, bold, italic, font);
    }
    if (!loaded) font = Base14Font(bold, italic);
    cached = m_fonts.emplace(key, font).first;
  }
  out = cached->second;
  return out.font != nullptr;
}

bool RPdfDocument::LoadAssetTrueType(const std::u16string& family, bool bold, bool italic,
                                     RPdfTextFont& out) {
  // A style without a file of its own is drawn from the regular face.
  for (const char16_t* style : {StyleSuffix(bold, italic), u"Regular"}) {
    const std::u16string asset = u"Fonts/FNT/" + family + style + u".ttf";
    std::unique_ptr<uint8_t[]> data;
    uint64_t size = 0;
    if (!RFile::ReadAssetData(asset, data, size) || !data || size == 0) continue;
    // libharu reads TrueType faces from files only.
    std::u16string& path = m_assetFiles[asset];
    if (path.empty()) {
      const std::u16string file = TemporaryFontPath();
      if (!RFile::CreateParentFolder(file) || !RFile::WriteFileData(file, data.get(), size)) {
        continue;
      }
      m_temporaryFiles.push_back(file);
      path = file;
    }
    if (LoadTrueType(path, out)) return true;
  }
  return false;
}

bool RPdfDocument::LoadTrueType(const std::u16string& path, RPdfTextFont& out) {
  std::string fontName;
  auto loaded = m_loadedFiles.find(path);
  if (loaded != m_loadedFiles.end()) {
    fontName = loaded->second;
  } else {
    const char* name = HPDF_LoadTTFontFromFile(m_doc, Utf8(path).c_str(), HPDF_TRUE);
    if (!name) {
      HPDF_ResetError(m_doc);
      return false;
    }
    fontName = name;
    m_loadedFiles[path] = fontName;
  }
  HPDF_Font font = HPDF_GetFont(m_doc, fontName.c_str(), "UTF-8");
  if (!font) {
    HPDF_ResetError(m_doc);
    return false;
  }
  const int ascent = HPDF_Font_GetAscent(font);
  const int descent = HPDF_Font_GetDescent(font);
  out.font = font;
  out.utf8 = true;
  // Text heights span the face's ascent + descent; PDF sizes are ems.
  out.sizeFactor = ascent - descent > 0 ? 1000.0f / static_cast<float>(ascent - descent)
                                        : kHelveticaSizeFactor;
  return true;
}

RPdfTextFont RPdfDocument::Base14Font(bool bold, bool italic) {
  const char* name = bold && italic ? "Helvetica-BoldOblique"
                     : bold         ? "Helvetica-Bold"
                     : italic       ? "Helvetica-Oblique"
                                    : "Helvetica";
  RPdfTextFont font;
  font.font = HPDF_GetFont(m_doc, name, "WinAnsiEncoding");
  if (!font.font) HPDF_ResetError(m_doc);
  font.sizeFactor = kHelveticaSizeFactor;
  font.utf8 = false;
  return font;
}

bool RPdfDocument::SaveToFile(const std::u16string& path) {
  if (!m_doc || path.empty()) return false;
  const std::u16string partial = path + u".part";
  bool saved = HPDF_SaveToFile(m_doc, Utf8(partial).c_str()) == HPDF_OK;
  if (!saved) HPDF_ResetError(m_doc);
  saved = saved && RFile::Move(partial, path, true, true);
  if (!saved) RFile::DeleteFile(partial);
  // libharu has read the embedded faces by now.
  if (saved) DeleteTemporaryFiles();
  return saved;
}

void RPdfDocument::DeleteTemporaryFiles() {
  for (const std::u16string& file : m_temporaryFiles) RFile::DeleteFile(file);
  m_temporaryFiles.clear();
}
