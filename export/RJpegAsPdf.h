#pragma once
// WriteJpegAsPdf: the one-page PDF around one JPEG file, written without
// the PDF library, byte for byte in the program's fixed layout (seven
// cross-reference entries). The picture fills a page of width x height
// units, one pixel a unit. The image saver installs it for the "pdf"
// extension (SetJpegAsPdfWriter) and writes to a temporary file that it
// renames, so this writes straight to its path. Any thread; touches
// nothing shared. False for a missing or empty JPEG file, an output file
// that cannot be made or a JPEG file that cannot be read; what a failure
// leaves at the path is the caller's to remove.
#include <cstdint>
#include <string>

#include "foundation/RProcessInterface.h"

bool WriteJpegAsPdf(const std::u16string& pdfPath, const std::u16string& jpegPath, int width,
                    int height);
// The image saver's form (the job is not reported to).
bool WriteJpegAsPdfForSave(const std::u16string& pdfPath, const std::u16string& jpegPath,
                           int32_t width, int32_t height, RProcessInterface::Key job);
