// The image view's pictures in SVG, HTML and PDF output.
#include <hpdf.h>

#include <cmath>
#include <memory>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIImageView.h"
#include "render/RBitmap.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteSvgPdf.h"

namespace {

// %g keeps six significant digits and drops trailing zeros: 12.5 gives "12.5" and 640 gives "640".
// Even a long result such as "-1.17549e-38" fits the buffer.
std::u16string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return RStringUtils::ToUTF16(text);
}

// Folds only ASCII A to Z, so "JPG" and "jpg" compare equal in ExportPdf; other characters pass
// through unchanged.
std::u16string LowerExtension(const std::u16string& path) {
  std::u16string extension = RFile::GetExtension(path);
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return extension;
}

bool IsJpeg(const std::u16string& extension) {
  return extension == u"jpg" || extension == u"jpeg" || extension == u"jfif" ||
         extension == u"jpe";
}

// Where a re-encoded picture is written on its way into an export.
std::u16string ExportingPath(const std::u16string& file) {
  const std::u16string folder =
      RFile::CombinePath(RFile::GetAppDataFolder(), u".TEMP/Exporting", u'/');
  // Made on each call, so callers can hand the returned path straight to the encoder.
  RFile::CreateFolderTree(folder);
  return RFile::CombinePath(folder, RFile::GetFileNameWithExtension(file), u'/');
}

}  // namespace

// True when the file's own bytes would not look like the picture on screen, so MakeExportElement
// and ExportPdf must render a new copy. Both colours are compared with alpha 255, so a translucent
// but untinted picture still counts as unchanged.
bool RGUIImageView::NeedsReencoding() const {
  return bFlipH || bFlipV || std::fabs(fRotation) > 1e-6f || !(rCropping == RRectF()) ||
         !(RColorRGBA(sprImage.cDiffuse.r, sprImage.cDiffuse.g, sprImage.cDiffuse.b, 255) ==
           RColorRGBA(255, 255, 255, 255));
}

namespace {

// The file loaded again, cropped, turned, mirrored and tinted as shown;
// null when it cannot be read.
std::unique_ptr<RImg::RBitmap> Reencoded(const std::u16string& file, const RRectF& crop,
                                         float rotation, bool flipV, bool flipH,
                                         const RColorRGBA& tint) {
  RImg::RBitmap source;
  if (!source.Load1(file, nullptr) || source.GetPixels() == nullptr) return nullptr;
  const float w = static_cast<float>(source.GetWidth());
  const float h = static_cast<float>(source.GetHeight());
  // Cropping holds the fraction cut from each edge, while the copy wants pixel edges. A 200 by 100
  // picture with top 0.1, left 0.25, bottom 0.2 and right 0.25 gives {10, 50, 80, 150}.
  const float rect[4] = {crop.top * h, crop.left * w, h - crop.bottom * h, w - crop.right * w};
  RColorRGBA colour = tint;
  // Only the tint's colour is baked in, in line with NeedsReencoding, which ignores alpha.
  colour.a = 255;
  return std::unique_ptr<RImg::RBitmap>(
      source.CopyCropRotate(rect, rotation, flipV, flipH, colour));
}

}  // namespace

// Embeds the picture as a data URL, so the output needs no file beside it. The caller must place
// or delete the returned tag, which has no attributes when no image is ready.
RXMLTag* RGUIImageView::MakeExportElement(const std::u16string& element,
                                          const std::u16string& attribute) {
  auto* tag = new RXMLTag(element);
  if (!IsImageReady()) return tag;
  tag->SetAttribute(u"width", Number(sprImage.GetWidth()));
  tag->SetAttribute(u"height", Number(sprImage.GetHeight()));
  if (ShowsBitmap()) {
    // LoadImageTask frees the decoded pixels, so the picture is read again from the file that the
    // bitmap's name gives.
    const std::u16string file = pBitmap->GetName();
    std::u16string data;
    if (NeedsReencoding()) {
      if (auto copy = Reencoded(file, rCropping, fRotation, bFlipV, bFlipH, sprImage.cDiffuse)) {
        copy->ToBase64(ExportingPath(file), nullptr, data);
      }
    } else {
      uint64_t size = 0;
      if (std::unique_ptr<uint8_t[]> bytes = RFile::ReadFileData(file, size)) {
        RStringUtils::Base64EncodeW(bytes.get(), static_cast<size_t>(size), data);
      }
    }
    // Set even when nothing could be read: data is then empty and only the prefix remains.
    tag->SetAttribute(attribute, SvgDataUrlPrefix(file) + data);
  } else if (sprImage.pAnimation) {
    std::u16string data = u"data:image/png;base64,";
    RFile::ReadAssetBase64(sprImage.GetAnimationPath(), data);
    tag->SetAttribute(attribute, data);
  }
  return tag;
}

void RGUIImageView::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  const RRectF own = OwnRect(rect, scale);
  // SVG paints in document order, so the background goes in first, then the picture, then the
  // frame on top.
  if (bShowBackground) sprBackground.ExportSvg(own, scale, tag);
  if (IsImageReady()) {
    RXMLTag* image = MakeExportElement(u"image", u"xlink:href");
    image->SetAttribute(u"x", Number((fOffsetX + own.left) / scale));
    image->SetAttribute(u"y", Number((fOffsetY + own.top) / scale));
    // MakeExportElement gave the unscaled size; the drawing needs it divided by the scale, so a
    // sprite 300 wide at scale 2 becomes 150.
    image->SetAttribute(u"width", Number(sprImage.GetWidth() / scale));
    image->SetAttribute(u"height", Number(sprImage.GetHeight() / scale));
    // By default SVG keeps the picture's proportions inside its box, which would leave gaps when
    // the sprite is stretched.
    image->SetAttribute(u"preserveAspectRatio", u"none");
    tag->AddChild(image);
  }
  if (bShowFrame) sprFrame.ExportSvg(own, scale, tag);
}

void RGUIImageView::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                              RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible || !doc || !*doc || !page || !*page) return;
  const RRectF own = OwnRect(rect, scale);
  if (bShowBackground) sprBackground.ExportPdf(own, scale, pdfDocument, doc, page);
  if (IsImageReady() && ShowsBitmap()) {
    const std::u16string file = pBitmap->GetName();
    const std::u16string extension = LowerExtension(file);
    const bool png = extension == u"png";
    // Bitmaps of other types are left out of the PDF, while the background and frame are still
    // drawn.
    if (png || IsJpeg(extension)) {
      HPDF_Image picture = nullptr;
      if (NeedsReencoding()) {
        if (auto copy = Reencoded(file, rCropping, fRotation, bFlipV, bFlipH, sprImage.cDiffuse)) {
          std::unique_ptr<uint8_t[]> bytes;
          uint64_t size = 0;
          if (copy->ToImageFileBytes(ExportingPath(file), nullptr, bytes, size) && bytes) {
            RPdfImageCache local;
            RPdfImageCache& cache = pdfDocument ? *pdfDocument : local;
            std::vector<uint8_t>& kept = cache.images[file];
            // The encoder's buffer ends with this block; the copy in the caller's cache lasts as
            // long as that cache.
            kept.assign(bytes.get(), bytes.get() + size);
            picture = png ? HPDF_LoadPngImageFromMem(*doc, kept.data(),
                                                     static_cast<HPDF_UINT>(kept.size()))
                          : HPDF_LoadJpegImageFromMem(*doc, kept.data(),
                                                      static_cast<HPDF_UINT>(kept.size()));
          }
        }
      } else {
        const std::string path = RStringUtils::ToUTF8(file);
        picture = png ? HPDF_LoadPngImageFromFile(*doc, path.c_str())
                      : HPDF_LoadJpegImageFromFile(*doc, path.c_str());
      }
      if (picture) {
        const float w = sprImage.GetWidth() / scale;
        const float h = sprImage.GetHeight() / scale;
        const float x = fOffsetX / scale + own.left;
        // PDF measures y upwards from the bottom of the page and places the picture by its lower
        // edge. On a page 842 high, a picture 200 high whose top is at 100 gets y = 842 - 100 -
        // 200 = 542.
        const float y = HPDF_Page_GetHeight(*page) - (fOffsetY / scale + own.top) - h;
        HPDF_Page_DrawImage(*page, picture, x, y, w, h);
      } else {
        // libharu keeps an error in the document until it is reset, so one unreadable picture
        // would otherwise make later calls fail too.
        HPDF_ResetError(*doc);
      }
    }
  } else if (IsImageReady() && sprImage.pAnimation) {
    sprImage.ExportPdf(own, scale, pdfDocument, doc, page);
  }
  if (bShowFrame) sprFrame.ExportPdf(own, scale, pdfDocument, doc, page);
}
