#pragma once
// A PNG file placed in a PDF document as an image whose compressed rows are
// copied from the file when the document is saved. PDF's deflate filter
// with PNG predictors reads a PNG's data as it stands, so the pixels are
// neither decoded nor compressed again, and the document holds nothing of
// them until it is saved (the file is read then, on the saving thread, and
// its bytes let go once written). Only 8-bit RGB pictures without
// interlacing, the form of the paged exports' pictures, are taken; the file
// must stay until the document is saved. A file that is gone or changed
// by then fails the save. The document's own objects are touched only by
// its owner's thread.
#include <string>

struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;

// The image of width x height pixels in the file at path (UTF-8), checked
// now; null when the file is not such a PNG or the document refuses the
// object.
_HPDF_Dict_Rec* LoadPngImagePassThrough(_HPDF_Doc_Rec* doc, const std::string& path);
