#pragma once
// RExportFormats: the table of export formats (id, name, file extension)
// and the names and defaults of the export options in the settings store.
// A format's options are stored once per format under the format's name
// followed by the option's name ("PNGbClearBackgroundOption"); the plain
// option name holds the current format's values, which the writers read.
// Every reader keeps its own default for a key: the ones that copy or read
// differently from the table below name theirs here too. Pure; any thread.
#include <string>

class RExportFormats {
 public:
  RExportFormats() = delete;

  // Format ids, stored in "iFormat".
  static constexpr int kVevoMap = 0;
  static constexpr int kJpg = 1;
  static constexpr int kPng = 2;
  static constexpr int kBmp = 3;
  static constexpr int kTga = 4;
  static constexpr int kPdf = 5;
  static constexpr int kSvg = 6;
  static constexpr int kXml = 7;
  static constexpr int kTxt = 8;
  static constexpr int kOpml = 9;
  static constexpr int kHtml = 10;
  static constexpr int kWord = 11;
  static constexpr int kExcel = 12;
  static constexpr int kCount = 13;

  // Where every option lives.
  static constexpr const char16_t* kSection = u"App";
  static constexpr const char16_t* kGroup = u"ExportOptions";

  // Options kept per format and copied to the plain key when a format is
  // made current, with the default of that copy.
  static constexpr const char16_t* kDropShadowOption = u"bDropShadowOption";
  static constexpr bool kDropShadowDefault = true;
  static constexpr const char16_t* kIncludeNotesOption = u"bIncludeNotesOption";
  static constexpr bool kIncludeNotesDefault = true;
  static constexpr const char16_t* kOnlySelectedOption = u"bOnlySelectedOption";
  static constexpr bool kOnlySelectedDefault = true;
  static constexpr const char16_t* kClearBackgroundOption = u"bClearBackgroundOption";
  static constexpr bool kClearBackgroundDefault = false;
  static constexpr const char16_t* kOutputTypeOption = u"iOutputType";
  static constexpr int kOutputTypeDefault = 4;
  // An export item reading its own output type.
  static constexpr int kItemOutputTypeDefault = 2;
  // The PDF output type when the export menu dispatches a PDF export.
  static constexpr int kPdfDispatchOutputTypeDefault = 1;
  // Spelled so in every stored settings file.
  static constexpr const char16_t* kEmbedFontsOption = u"bEmbedFontsdOption";
  static constexpr bool kEmbedFontsDefault = true;

  // Options kept per format, never copied to a plain key.
  static constexpr const char16_t* kZoomScaleOption = u"fZoomScale";
  static constexpr const char16_t* kPageMarginsOption = u"fPageMargins";
  static constexpr const char16_t* kPageSizeOption = u"PageSizeDef";
  static constexpr const char16_t* kColumnMajorOption = u"ColumnMajor";
  static constexpr const char16_t* kOriginalOrientationOption = u"OriginalOrientation";

  // Plain keys of the export itself.
  static constexpr const char16_t* kFormatKey = u"iFormat";
  static constexpr const char16_t* kExtensionKey = u"sExtension";
  static constexpr const char16_t* kQualityKey = u"iQuality";
  static constexpr const char16_t* kScaleKey = u"fScale";
  static constexpr float kScaleDefault = 1.0f;
  static constexpr const char16_t* kTargetWidthKey = u"fTargetWidth";
  static constexpr const char16_t* kTargetHeightKey = u"fTargetHeight";
  static constexpr const char16_t* kOpenPanelTitleKey = u"OpenPanelTitle";
  static constexpr const char16_t* kOpenPanelTitleDefault = u"JPEG";

  // Quality levels the export commands pass.
  static constexpr int kQualityPreview = 0;
  static constexpr int kQualityStandard = 1;
  static constexpr int kQualityHigh = 2;
  static constexpr int kQualityPages = 3;
  static constexpr int kQualityDocument = 4;

  // The format's extension without the dot; empty for an unknown id.
  static std::u16string GetExtension(int format);
  // The key of an option of one format.
  static std::u16string Key(int format, const char16_t* option);
};

// The format's name, the prefix of its option keys; empty for an unknown id.
std::u16string GetExportFormatName(int format);
