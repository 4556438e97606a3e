#pragma once
// RPdfDocument: the program's handle on one PDF document being built with
// libharu. It owns the library document (pdfDoc, errors reported through
// PdfErrorHandler), the pages it added in order, the size factor of every
// TrueType font it loaded, and the cache of asset pictures that the
// sprites' PDF output shares (mpImageData). Fonts: the downloaded CJK font,
// "Eraser" drawn as Helvetica, the program's own faces written out to the
// data folder's ".TEMP/Exporting" (which shut-down removes) and embedded,
// and the base-14 Helvetica for everything else; GetFont turns every
// failure into that fallback. Reset makes a fresh document in the same
// object; the export drivers reuse one that way.
//
// Every sprite's ExportPdf receives GetImageCache(), GetDocHandle() and
// GetPageHandle(); the text sprites find this document's fonts through the
// image cache (RPdfFontSource). Main thread only; no lock. A finished
// document can be handed to a background job that writes it
// (StartBackgroundSave): the job then owns the library document alone.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui/core/RGUIPanel.h"
#include "render/RSprite.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSpriteTextSingleline.h"

// libharu's error handler for every document: prints the error and detail
// numbers; the failing call then answers its failure to its caller.
void PdfErrorHandler(unsigned long errorNumber, unsigned long detailNumber, void* userData);

class RPdfDocument : public RPdfFontSource, public RExportSettings {
 public:
  RPdfDocument();
  ~RPdfDocument() override;
  RPdfDocument(const RPdfDocument&) = delete;
  RPdfDocument& operator=(const RPdfDocument&) = delete;

  // False when libharu could not create the document.
  bool IsValid() const { return pdfDoc != nullptr; }
  // A new library document in place of the old: pages, fonts, factors and
  // pictures of the old one are gone.
  void Reset();
  // Appends a page of width x height PDF units and makes it the current
  // page; the page, or null. Sizes outside 3..14400 leave the library's
  // default size.
  _HPDF_Dict_Rec* AddPage(float width, float height);
  // The page at index (below GetPageCount()), else null.
  _HPDF_Dict_Rec* GetPage(int index) const;
  int GetPageCount() const { return static_cast<int>(vecPages.size()); }
  const std::vector<_HPDF_Dict_Rec*>& GetPages() const { return vecPages; }

  RPdfDoc* GetDocHandle() { return &pdfDoc; }
  RPdfPage* GetPageHandle() { return &m_page; }
  RPdfImageCache* GetImageCache() { return &mpImageData; }

  // A library font for the family and style, never null unless even
  // Helvetica fails; *sizeFactor is what text heights are multiplied by to
  // give the PDF font size. A "FNT/" or "TTF/" prefix and a style suffix of
  // the name are dropped, and an empty name is the default family.
  _HPDF_Dict_Rec* GetFont(const std::u16string& familyName, bool bold, bool italic,
                          float* sizeFactor);
  // The same with a reference (the text sprites' form).
  _HPDF_Dict_Rec* GetFont(const std::u16string& familyName, bool bold, bool italic,
                          float& sizeFactor) {
    return GetFont(familyName, bold, italic, &sizeFactor);
  }
  bool GetTextFont(const std::u16string& name, bool bold, bool italic, RPdfTextFont& out) override;
  // Helvetica in the style, with the library's standard encoding; factor 0.9.
  _HPDF_Dict_Rec* GetDefaultFont(bool bold, bool italic, float* sizeFactor);

  // name + "BoldItalic", "Bold", "Italic" or "Regular".
  static std::string StyledFontName(const std::string& name, bool bold, bool italic);
  // The base-14 name of Courier, Helvetica and Times-Roman in the style;
  // any other family unchanged.
  static std::string GetBase14FontName(const std::string& family, bool bold, bool italic);
  // The factor of an embedded family; false for one outside the table.
  static bool FamilySizeFactor(const std::string& family, float& factor);

  // Writes the document: to a temporary file beside the path first, which
  // then replaces the path, so a failed save leaves the path as it was.
  bool SaveToFile(const std::u16string& path);
  // Hands the library document to a background job that writes it as
  // SaveToFile does, under a modal progress dialog titled `title`, and
  // posts savedId to receiver once the file is in place, failedId when the
  // write failed or the program quit meanwhile (no file then). This object
  // holds a fresh document from then on, so nothing on the main thread
  // reaches the one being written. False, the document left here, when no
  // job runner took the job: the caller saves it itself.
  bool StartBackgroundSave(const std::u16string& path, const std::u16string& title,
                           RInput* receiver, int32_t savedId, int32_t failedId);

  // The library document (libharu HPDF_Doc).
  RPdfDoc pdfDoc = nullptr;
  // The pages AddPage made, in order.
  std::vector<_HPDF_Dict_Rec*> vecPages;
  // The size factor by the library's name of each loaded TrueType font.
  std::map<std::string, float> mpFontSizeFactors;
  // PNG bytes of the asset pictures the sprites placed, by key.
  RPdfImageCache mpImageData;

 private:
  void CreateDocument();
  // Loads a TrueType file with embedding; the library's name, or empty.
  std::string LoadTrueTypeFile(const std::u16string& path);
  // GetDefaultFont after a failed library call, its error cleared.
  _HPDF_Dict_Rec* Fallback(bool bold, bool italic, float* sizeFactor);
  // The face's own measure: text heights span its ascent + descent.
  static float MeasuredSizeFactor(_HPDF_Dict_Rec* font);

  RPdfPage m_page = nullptr;
  // The library's name of each face loaded, by styled name.
  std::map<std::string, std::string> m_styledNames;
  // GetTextFont's answers by family and style, for this document.
  std::map<std::u16string, RPdfTextFont> m_textFonts;
};
