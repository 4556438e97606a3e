#pragma once
// The PDF document of an export: a libharu document with its current page,
// the per-document cache of asset pictures that the sprites share, and the
// fonts of the text output: TrueType faces of the embedded fonts (and the
// downloaded CJK font), loaded once and written with the UTF-8 encoder, or
// the base-14 "Helvetica" where no TrueType face can be had.
//
// Every sprite's ExportPdf receives GetImageCache(), GetDocHandle() and
// GetPageHandle(); the text sprites find this document's fonts through the
// image cache (RPdfFontSource). Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/RSprite.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSpriteTextSingleline.h"

class RPdfDocument : public RPdfFontSource {
 public:
  RPdfDocument();
  // Frees the document and deletes the temporary font files.
  ~RPdfDocument() override;
  RPdfDocument(const RPdfDocument&) = delete;
  RPdfDocument& operator=(const RPdfDocument&) = delete;

  // False when libharu could not create the document.
  bool IsValid() const { return m_doc != nullptr; }
  // Appends a page of the size in points and makes it the current page.
  bool AddPage(float width, float height);

  RPdfDoc* GetDocHandle() { return &m_doc; }
  RPdfPage* GetPageHandle() { return &m_page; }
  RPdfImageCache* GetImageCache() { return &m_images; }

  // A libharu font (HPDF_Font) for a family and style and the factor by
  // which text heights are multiplied to give the PDF font size; null when
  // none can be given. The name may carry a "FNT/" or "TTF/" prefix and a
  // style suffix.
  _HPDF_Dict_Rec* GetFont(const std::u16string& name, bool bold, bool italic, float& sizeFactor);
  bool GetTextFont(const std::u16string& name, bool bold, bool italic, RPdfTextFont& out) override;

  // Writes the document: to a temporary file beside the path first, which
  // then replaces the path. The temporary font files are deleted once the
  // file is complete.
  bool SaveToFile(const std::u16string& path);

 private:
  bool LoadTrueType(const std::u16string& path, RPdfTextFont& out);
  bool LoadAssetTrueType(const std::u16string& family, bool bold, bool italic, RPdfTextFont& out);
  RPdfTextFont Base14Font(bool bold, bool italic);
  void DeleteTemporaryFiles();

  RPdfDoc m_doc = nullptr;
  RPdfPage m_page = nullptr;
  RPdfImageCache m_images;
  // By family and style; a failed lookup is kept as a null font.
  std::map<std::u16string, RPdfTextFont> m_fonts;
  // libharu's font name by file path, so that one file is loaded once.
  std::map<std::u16string, std::string> m_loadedFiles;
  // The temporary file of each embedded font asset written so far.
  std::map<std::u16string, std::u16string> m_assetFiles;
  std::vector<std::u16string> m_temporaryFiles;
};
