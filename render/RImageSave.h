#pragma once
// Saving bitmaps as image files. The RBitmap save operations are declared
// in RBitmap.h; this is what they share with their job bodies and the hook
// through which the export subsystem provides its one-page PDF writer.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/RProcessInterface.h"

namespace RImg {
class RBitmap;
}

// What one save works on, owned by whoever runs SaveImageTask.
struct RSaveRequest {
  const RImg::RBitmap* source = nullptr;  // for reference only
  std::u16string path;
  // The pixels written: the bitmap's own for a save at once, ownedPixels
  // for a background save (the bitmap may change or go meanwhile).
  const uint8_t* pixels = nullptr;
  std::unique_ptr<uint8_t[]> ownedPixels;
  float width = 0;
  float height = 0;
  int32_t channels = 0;  // 1, 3 or 4
  int32_t quality = 0;   // JPEG quality; 0 means 90
};

// The kinds of file a save can write, by lower-case extension.
enum class RImageFileKind { Unknown, Jpeg, Png, Bmp, Tga, Pdf };
RImageFileKind ImageFileKindOf(const std::u16string& path);

// Writes the request's pixels to its path. The extension is checked before
// anything is touched; the file is written beside the target under a
// temporary name and renamed into place only when complete, so a failed,
// cancelled or refused save leaves an existing file as it was.
bool SaveImageTask(RProcessInterface::Key job, const RSaveRequest& request);

// The one-page PDF writer of the export subsystem: a PDF at pdfPath showing
// the JPEG file at jpegPath. Until one is installed PDF saves fail.
using RJpegAsPdfWriter = bool (*)(const std::u16string& pdfPath, const std::u16string& jpegPath,
                                  int32_t width, int32_t height, RProcessInterface::Key job);
void SetJpegAsPdfWriter(RJpegAsPdfWriter writer);
