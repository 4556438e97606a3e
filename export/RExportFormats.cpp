/*
 * Maps format ids to names and file extensions and builds the per-format option keys from the
 * names.
 */
#include "export/RExportFormats.h"

namespace {

struct Format {
  const char16_t* name;
  const char16_t* extension;
};

// A row's position is its format id, so the order must match the constants.
constexpr Format kFormats[RExportFormats::kCount] = {
    {u"VEVOMAP", u"nodl"}, {u"JPG", u"jpg"},   {u"PNG", u"png"},   {u"BMP", u"bmp"},
    {u"TGA", u"tga"},      {u"PDF", u"pdf"},   {u"SVG", u"svg"},   {u"XML", u"xml"},
    {u"TXT", u"txt"},      {u"OPML", u"opml"}, {u"HTML", u"html"}, {u"WORD", u"docx"},
    {u"EXCEL", u"xlsx"}};

bool Known(int format) { return format >= 0 && format < RExportFormats::kCount; }

}  // namespace

std::u16string GetExportFormatName(int format) {
  return Known(format) ? kFormats[format].name : u"";
}

std::u16string RExportFormats::GetExtension(int format) {
  return Known(format) ? kFormats[format].extension : u"";
}

// Format 2 with "iOutputType" gives "PNGiOutputType"; an unknown id gives the plain key.
std::u16string RExportFormats::Key(int format, const char16_t* option) {
  return GetExportFormatName(format) + option;
}
