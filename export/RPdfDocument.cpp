/*
 * Builds one libharu document page by page, turns font names into library fonts with size factors,
 * and writes the result to disk on the calling thread or in a background job. A text lookup runs
 * from GetTextFont through GetFont to an asset face, the CJK file or Helvetica, and what it finds
 * is kept for later lookups. Pages and fonts are handles into pdfDoc, so Reset drops them together
 * with it. A libharu error sticks to the document, so failure paths clear it before the next
 * library call.
 */
#include "export/RPdfDocument.h"

#include <hpdf.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RFont.h"
#include "render/RFontDownloadManager.h"
#include "render/RGLCaps.h"

namespace {

// Text height times factor gives the PDF font size: a CJK text 20 high is set at 13.4.
constexpr float kCjkSizeFactor = 0.67f;
constexpr float kEraserSizeFactor = 1.13f;
constexpr float kHelveticaSizeFactor = 0.9f;

struct FamilyFactor {
  const char* family;
  float factor;
};

// Families stand here without a style suffix. Names are compared whole, so "SpinCycle3D" and
// "SpinCycle" cannot be confused whatever their order.
constexpr FamilyFactor kFamilyFactors[] = {
    {"AlexBrush", 0.8f},          {"Capsuula", 0.85f},          {"CrimsonText", 0.78f},
    {"Desyrel", 0.85f},           {"DymaxionScript", 0.95f},    {"Enigmatic", 0.85f},
    {"FortySecondStreet", 0.68f}, {"GotaLight", 1.0f},          {"Gota", 1.0f},
    {"Higher", 0.85f},            {"Jinky", 0.86f},             {"KaushanScript", 0.69f},
    {"SpinCycle3D", 0.98f},       {"LiberationMono", 0.89f},    {"LiberationSans", 0.89f},
    {"LiberationSerif", 0.89f},   {"NotoNaskhArabic", 0.46f},   {"NotoSansGeorgian", 0.75f},
    {"NotoSansKhmer", 0.62f},     {"NotoSansSouthAsian", 0.82f}, {"NotoSansSymbols", 0.85f},
    {"NotoSansThai", 0.72f},      {"Pecita", 0.8f},             {"Sofia", 0.64f},
    {"SouciSans", 0.9f},          {"SpinCycle", 0.98f},
};

std::string Utf8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  // compare cuts the range at the end of the text, so a text shorter than the prefix is simply
  // unequal.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Writes the document beside the path, then moves it over the path when
// `keep` still holds: a failed or dropped write leaves the path as it was.
template <typename Keep>
bool WriteBesideAndReplace(HPDF_Doc doc, const std::u16string& path, Keep keep) {
  const std::u16string partial = path + u".part";
  bool saved = HPDF_SaveToFile(doc, Utf8(partial).c_str()) == HPDF_OK;
  if (!saved) HPDF_ResetError(doc);
  // keep() is asked after the write, which may take long, so a quit during it is still noticed
  // before the old file is replaced.
  saved = saved && keep() && RFile::Move(partial, path, true, true);
  if (!saved) RFile::DeleteFile(partial);
  return saved;
}

// libharu grows a list by a fixed step (its object table by 1,024 entries),
// copying it whole every time: quadratic in the objects of a document of
// thousands of pages. Stepping by what the list holds makes the copies
// linear; the objects, their numbers and their order stay.
void GrowInProportion(HPDF_List list) {
  // The step is only ever raised: a full list of 2,048 entries with a step of 1,024 next grows by
  // 2,048, to 4,096.
  if (list != nullptr && list->items_per_block < list->count) list->items_per_block = list->count;
}

// A library document owned by the job writing it, freed with the job.
struct HeldDocument {
  HPDF_Doc doc = nullptr;
  ~HeldDocument() {
    if (doc) HPDF_Free(doc);
  }
};

// Where the faces are written for the library, which reads them from files.
std::u16string ExportingFolder() { return RFile::GetAppDataFolder() + u"/.TEMP/Exporting"; }

}  // namespace

void PdfErrorHandler(unsigned long errorNumber, unsigned long detailNumber, void* /*userData*/) {
  // The casts match the unsigned int that %X and %u read; the parameters are unsigned long.
  std::printf("ERROR: error_no=%04X, detail_no=%u\n", static_cast<unsigned>(errorNumber),
              static_cast<unsigned>(detailNumber));
}

RPdfDocument::RPdfDocument() {
  CreateDocument();
  // The key is the address of a member, which stays the same through Reset, so registering once is
  // enough.
  RPdfFontSource::Register(&mpImageData, this);
}

RPdfDocument::~RPdfDocument() {
  // Withdrawn before the document is freed, so a lookup through the cache cannot reach an object
  // being destroyed.
  RPdfFontSource::Unregister(&mpImageData, this);
  if (pdfDoc) HPDF_Free(pdfDoc);
}

void RPdfDocument::CreateDocument() {
  pdfDoc = HPDF_New(&PdfErrorHandler, nullptr);
  if (pdfDoc) {
    HPDF_SetCompressionMode(pdfDoc, HPDF_COMP_ALL);
    // Needed before GetFont asks for a face in "UTF-8": the library knows that encoding only once
    // it is enabled on the document.
    HPDF_UseUTFEncodings(pdfDoc);
  }
}

void RPdfDocument::Reset() {
  if (pdfDoc) HPDF_Free(pdfDoc);
  pdfDoc = nullptr;
  m_page = nullptr;
  vecPages.clear();
  mpFontSizeFactors.clear();
  mpImageData.images.clear();
  // The old document's pictures went with it; the new one may get its address.
  mpImageData.pictures.clear();
  mpImageData.alphaStates.clear();
  mpImageData.document = nullptr;
  // A styled name left over would make GetFont skip loading a face the new document does not have;
  // the text fonts would point into the freed one.
  m_styledNames.clear();
  m_textFonts.clear();
  CreateDocument();
}

_HPDF_Dict_Rec* RPdfDocument::AddPage(float width, float height) {
  if (!pdfDoc) return nullptr;
  HPDF_Page page = HPDF_AddPage(pdfDoc);
  if (!page) {
    // The error is cleared so that later calls still work; the current page and the page list stay
    // as they were.
    HPDF_ResetError(pdfDoc);
    return nullptr;
  }
  // Refused sizes keep the library's default (the handler reports them).
  if (HPDF_Page_SetHeight(page, height) != HPDF_OK) HPDF_ResetError(pdfDoc);
  if (HPDF_Page_SetWidth(page, width) != HPDF_OK) HPDF_ResetError(pdfDoc);
  vecPages.push_back(page);
  m_page = page;
  if (pdfDoc->xref) GrowInProportion(pdfDoc->xref->entries);
  GrowInProportion(pdfDoc->page_list);
  return page;
}

_HPDF_Dict_Rec* RPdfDocument::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return vecPages[static_cast<size_t>(index)];
}

std::string RPdfDocument::StyledFontName(const std::string& name, bool bold, bool italic) {
  if (bold && italic) return name + "BoldItalic";
  if (bold) return name + "Bold";
  if (italic) return name + "Italic";
  return name + "Regular";
}

std::string RPdfDocument::GetBase14FontName(const std::string& family, bool bold, bool italic) {
  // The index into the tables below: 0 plain, 1 bold, 2 italic, 3 both, so bold italic Courier
  // gives "Courier-BoldOblique". The rows must keep this order.
  const int style = (bold ? 1 : 0) + (italic ? 2 : 0);
  static const char* const kCourier[] = {"Courier", "Courier-Bold", "Courier-Oblique",
                                         "Courier-BoldOblique"};
  static const char* const kHelvetica[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                           "Helvetica-BoldOblique"};
  static const char* const kTimes[] = {"Times-Roman", "Times-Bold", "Times-Italic",
                                       "Times-BoldItalic"};
  if (family == "Courier") return kCourier[style];
  if (family == "Helvetica") return kHelvetica[style];
  if (family == "Times-Roman") return kTimes[style];
  return family;
}

bool RPdfDocument::FamilySizeFactor(const std::string& family, float& factor) {
  for (const FamilyFactor& row : kFamilyFactors) {
    if (family == row.family) {
      factor = row.factor;
      return true;
    }
  }
  return false;
}

_HPDF_Dict_Rec* RPdfDocument::GetDefaultFont(bool bold, bool italic, float* sizeFactor) {
  // Set before the document is checked, so the caller has a usable factor even when the font is
  // null.
  if (sizeFactor) *sizeFactor = kHelveticaSizeFactor;
  if (!pdfDoc) return nullptr;
  return HPDF_GetFont(pdfDoc, GetBase14FontName("Helvetica", bold, italic).c_str(), nullptr);
}

_HPDF_Dict_Rec* RPdfDocument::Fallback(bool bold, bool italic, float* sizeFactor) {
  // A failed call leaves the document refusing every later call.
  if (pdfDoc) HPDF_ResetError(pdfDoc);
  return GetDefaultFont(bold, italic, sizeFactor);
}

std::string RPdfDocument::LoadTrueTypeFile(const std::u16string& path) {
  // The name belongs to the library and is copied. On failure the document's error is still set,
  // and the caller has to clear it.
  const char* name = HPDF_LoadTTFontFromFile(pdfDoc, Utf8(path).c_str(), HPDF_TRUE);
  return name ? std::string(name) : std::string();
}

float RPdfDocument::MeasuredSizeFactor(_HPDF_Dict_Rec* font) {
  // Both are in thousandths of the font size, the descent normally negative: 900 and -250 span
  // 1,150, a factor of about 0.87. A span of zero or less takes Helvetica's factor.
  const int ascent = HPDF_Font_GetAscent(font);
  const int descent = HPDF_Font_GetDescent(font);
  return ascent - descent > 0 ? 1000.0f / static_cast<float>(ascent - descent)
                              : kHelveticaSizeFactor;
}

_HPDF_Dict_Rec* RPdfDocument::GetFont(const std::u16string& familyName, bool bold, bool italic,
                                      float* sizeFactor) {
  if (!pdfDoc) return nullptr;
  float unused = 0;
  // The code below writes through the pointer without checking it.
  if (!sizeFactor) sizeFactor = &unused;
  // Text formats name faces as the font table does ("FNT/...Regular").
  std::u16string family = familyName;
  // Both prefixes are four characters long. "FNT/SouciSansRegular" becomes "SouciSans", and the
  // style asked for is added again further down.
  if (StartsWith(family, u"FNT/") || StartsWith(family, u"TTF/")) family.erase(0, 4);
  StripFontStyleSuffix(family);
  if (family.empty()) family = RFont::kDefaultFamily;
  const std::string name8 = Utf8(family);

  // One face serves every CJK style: bold and italic count only when Helvetica stands in because
  // the file is absent or does not load.
  if (name8.find("CJK") != std::string::npos) {
    const std::u16string path =
        RFontDownloadManager::GetDownloadedFontPath(RFontDownloadManager::kCjkFontTrueType);
    const std::string loaded = RFile::FileExists(path) ? LoadTrueTypeFile(path) : std::string();
    if (loaded.empty()) {
      HPDF_ResetError(pdfDoc);
      return GetDefaultFont(bold, italic, sizeFactor);
    }
    HPDF_Font font = HPDF_GetFont(pdfDoc, loaded.c_str(), "UTF-8");
    if (!font) return Fallback(bold, italic, sizeFactor);
    *sizeFactor = kCjkSizeFactor;
    mpFontSizeFactors[loaded] = kCjkSizeFactor;
    return font;
  }

  if (family == u"Eraser") {
    // This call stores Helvetica's factor, so the eraser's own has to be stored after it.
    HPDF_Font font = GetDefaultFont(bold, italic, sizeFactor);
    *sizeFactor = kEraserSizeFactor;
    return font;
  }

  std::string styled = StyledFontName(name8, bold, italic);
  std::u16string asset = u"Fonts/FNT/" + RStringUtils::ToUTF16(styled) + u".ttf";
  if (!RFile::AssetExists(asset)) {
    // A family without the wanted style uses its regular face. The styled name changes too, so
    // bold and regular then share one loaded face and one cache entry.
    styled = name8 + "Regular";
    asset = u"Fonts/FNT/" + RStringUtils::ToUTF16(styled) + u".ttf";
    if (!RFile::AssetExists(asset)) return GetDefaultFont(bold, italic, sizeFactor);
  }
  // Loaded before in this document: the library knows the face by its own
  // name, under which its factor is kept.
  if (auto known = m_styledNames.find(styled); known != m_styledNames.end()) {
    HPDF_Font font = HPDF_GetFont(pdfDoc, known->second.c_str(), "UTF-8");
    if (!font) return Fallback(bold, italic, sizeFactor);
    *sizeFactor = mpFontSizeFactors[known->second];
    return font;
  }
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  if (!RFile::ReadAssetData(asset, data, size) || !data || size == 0) {
    return Fallback(bold, italic, sizeFactor);
  }
  const std::u16string folder = ExportingFolder();
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  const std::u16string file = folder + u"/" + RStringUtils::ToUTF16(styled) + u".ttf";
  if (!RFile::WriteFileData(file, data.get(), size)) return Fallback(bold, italic, sizeFactor);
  // The bytes are on disk now; freeing them first avoids holding them while the library reads the
  // same face.
  data.reset();
  const std::string loaded = LoadTrueTypeFile(file);
  if (loaded.empty()) {
    RFile::DeleteFile(file);
    HPDF_ResetError(pdfDoc);
    return GetDefaultFont(bold, italic, sizeFactor);
  }
  HPDF_Font font = HPDF_GetFont(pdfDoc, loaded.c_str(), "UTF-8");
  if (!font) return Fallback(bold, italic, sizeFactor);
  // A family outside the table takes the factor its face measures.
  float factor = 0;
  if (!FamilySizeFactor(name8, factor)) factor = MeasuredSizeFactor(font);
  *sizeFactor = factor;
  // A later lookup goes from styled name to library name to factor, so both maps are filled
  // together, and only once the font exists. A face that failed is tried again on the next call.
  mpFontSizeFactors[loaded] = factor;
  m_styledNames[styled] = loaded;
  return font;
}

bool RPdfDocument::GetTextFont(const std::u16string& name, bool bold, bool italic,
                               RPdfTextFont& out) {
  if (!pdfDoc) return false;
  // The bar keeps name and style apart: "Sofia" gives "Sofia|", "Sofia|b", "Sofia|i" or
  // "Sofia|bi".
  const std::u16string key = name + (bold ? u"|b" : u"|") + (italic ? u"i" : u"");
  auto cached = m_textFonts.find(key);
  if (cached == m_textFonts.end()) {
    RPdfTextFont font;
    float factor = kHelveticaSizeFactor;
    font.font = GetFont(name, bold, italic, &factor);
    font.sizeFactor = factor;
    // The font's real encoding decides, not the name asked for, since GetFont may have answered
    // with Helvetica, which takes single-byte text.
    const char* encoding = font.font ? HPDF_Font_GetEncodingName(font.font) : nullptr;
    font.utf8 = encoding != nullptr && std::strcmp(encoding, "UTF-8") == 0;
    if (font.font && !font.utf8) {
      // The text output writes single-byte text in WinAnsi, which keeps
      // Latin-1 letters as text where the standard encoding has none.
      HPDF_Font ansi = HPDF_GetFont(pdfDoc, HPDF_Font_GetFontName(font.font), "WinAnsiEncoding");
      if (ansi) {
        font.font = ansi;
      } else {
        // The font with the standard encoding stays in use.
        HPDF_ResetError(pdfDoc);
      }
    }
    if (!font.font) HPDF_ResetError(pdfDoc);
    // Failures are kept as well: a null font answers false from here on, without another attempt,
    // until Reset.
    cached = m_textFonts.emplace(key, font).first;
  }
  out = cached->second;
  return out.font != nullptr;
}

bool RPdfDocument::SaveToFile(const std::u16string& path) {
  if (!pdfDoc || path.empty()) return false;
  return WriteBesideAndReplace(pdfDoc, path, [] { return true; });
}

bool RPdfDocument::StartBackgroundSave(const std::u16string& path, const std::u16string& title,
                                       RInput* receiver, int32_t savedId, int32_t failedId) {
  if (!pdfDoc || path.empty()) return false;
  auto held = std::make_shared<HeldDocument>();
  // Until the job is accepted, this object and the holder both point to the document; exactly one
  // of them must let go below.
  held->doc = pdfDoc;
  RProcessRequest request;
  // The procedure shares the holder, so the document lives as long as the procedure does and is
  // freed with its last copy.
  request.procedure = [held, path](RProcessInterface::Key job, void*) {
    RProcessInterface::SetIndeterminate(job, true);
    // Shut-down drops the export: no file of it is left.
    const bool saved =
        WriteBesideAndReplace(held->doc, path, [] { return !RGLCaps::IsQuitting(); });
    RProcessInterface::SetState(job, saved ? RProcessInterface::kFinished
                                           : RProcessInterface::kFailed);
  };
  request.displayKind = 1;
  // Titled when shown: the job may start a while after.
  request.title = title;
  request.receiver = receiver;
  request.finishedId = savedId;
  request.failedId = failedId;
  if (!StartBackgroundTask(request)) {
    // Cleared so that the holder's destructor does not free the document this object keeps.
    held->doc = nullptr;
    return false;
  }
  // The job's own now.
  pdfDoc = nullptr;
  // With pdfDoc null nothing is freed here; the old page and font handles are dropped and a fresh
  // document is made.
  Reset();
  return true;
}
