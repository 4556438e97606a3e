// SVG and PDF output of the base sprite (an image element or a picture on
// the page) and of the path sprites (a path or polygon element, or a filled
// and stroked path on the page).
#include "render/RSpriteSvgPdf.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <type_traits>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RPngWriter.h"
#include "render/RSpritePath.h"
#include "render/RSvgDocument.h"

#include <stb/stb_image.h>

// The header's handle types are passed straight to libharu, and pointers to them are dereferenced
// as its handles, so a mismatch has to stop the build.
static_assert(std::is_same_v<HPDF_Doc, RPdfDoc>, "RPdfDoc is libharu's document handle");
static_assert(std::is_same_v<HPDF_Page, RPdfPage>, "RPdfPage is libharu's page handle");

namespace {

const RColorRGBA kWhite{255, 255, 255, 255};
const char16_t kPngPrefix[] = u"data:image/png;base64,";

// Lowers ASCII letters alone, independent of the locale, so that "PNG" and "png" compare equal
// below.
std::u16string LowerExtension(const std::u16string& path) {
  std::u16string extension = RFile::GetExtension(path);
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return extension;
}

bool IsJpegExtension(const std::u16string& extension) {
  return extension == u"jpg" || extension == u"jpeg" || extension == u"jfif" ||
         extension == u"jpe";
}

std::string Utf8Path(const std::u16string& path) { return RStringUtils::ToUTF8(path); }

RColorRGBA WithAlpha(RColorRGBA colour, uint8_t alpha) {
  colour.a = alpha;
  return colour;
}

// The embedded picture of the sprite's animation: the whole sheet.
std::u16string AssetNameOf(const RSprite& sprite) {
  // The sequence's own asset path comes first; the sprite's animation path serves when there is no
  // sequence or its path is empty.
  const RAnimationSequence* sequence = sprite.GetAnimation();
  if (sequence && !sequence->assetPath.empty()) return sequence->assetPath;
  return sprite.GetAnimationPath();
}

// The data address of an asset's picture tinted with `colour` (white: as
// it is); false when it cannot be made. A map draws a few icons thousands
// of times, so the last few addresses are kept rather than decoded, tinted
// and encoded again for each.
bool AssetHref(const std::u16string& asset, const RColorRGBA& colour, std::u16string& href) {
  // Failures are kept as well, with made false, so an asset that cannot be tinted is not decoded
  // again for each sprite that uses it.
  struct Entry {
    std::u16string key;
    bool made;
    std::u16string href;
  };
  static std::mutex mutex;
  static std::deque<Entry> recent;
  constexpr size_t kKept = 32;
  // The tint is part of the key because one icon in two colours makes two different pictures.
  const std::u16string key = asset + colour.ToHexString(u"#", true);
  {
    // The lock covers the lookup and is dropped before decoding, so a slow picture does not hold
    // up other threads. Two threads that miss the same key may both build it; the duplicate entry
    // costs a slot, and the lookup takes the first match.
    std::lock_guard<std::mutex> lock(mutex);
    for (const Entry& entry : recent) {
      if (entry.key == key) {
        href = entry.href;
        return entry.made;
      }
    }
  }
  bool made = true;
  std::u16string text = kPngPrefix;
  // White would leave the channels as they are, so the asset's bytes are encoded directly, without
  // a decode and a new PNG.
  if (colour == kWhite) {
    RFile::ReadAssetBase64(asset, text);
  } else {
    std::vector<uint8_t> png;
    made = TintAssetToPng(asset, colour, png);
    std::u16string base64;
    if (made) RStringUtils::Base64EncodeW(png.data(), png.size(), base64);
    text += base64;
  }
  std::lock_guard<std::mutex> lock(mutex);
  // First in, first out: a hit does not move its entry, so when 32 are held the next one pushes
  // out the oldest, however often that was used.
  if (recent.size() == kKept) recent.pop_front();
  recent.push_back({key, made, text});
  // The entry above took a copy of the text; moving it out any earlier would store an empty
  // address.
  href = std::move(text);
  return made;
}

}  // namespace

// ExportPdf looks this key up among the cache's encoded pictures, so the path and tint together
// must identify the bytes. A picture already stored under the key is used without reading the
// asset.
std::u16string PdfImageCacheKey(const RSprite& sprite) {
  return sprite.GetAnimationPath() + sprite.cDiffuse.ToHexString(u"0x", true);
}

// The type follows from the file name's extension, not from the bytes; other extensions get the
// generic binary type.
std::u16string SvgDataUrlPrefix(const std::u16string& path) {
  const std::u16string extension = LowerExtension(path);
  if (extension == u"png") return kPngPrefix;
  if (IsJpegExtension(extension)) return u"data:image/jpeg;base64,";
  return u"data:application/octet-stream;base64,";
}

bool TintAssetToPng(const std::u16string& assetName, const RColorRGBA& colour,
                    std::vector<uint8_t>& png) {
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  // stb takes the length as an int, hence the upper bound before the cast.
  if (!RFile::ReadAssetData(assetName, data, size) || size == 0 || size > INT32_MAX) return false;
  int width = 0, height = 0, channels = 0;
  // The final 4 asks for RGBA whatever channels the file has, which the four-byte step of the loop
  // depends on.
  uint8_t* pixels = stbi_load_from_memory(data.get(), static_cast<int>(size), &width, &height,
                                          &channels, 4);
  if (!pixels) return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* pixel = pixels + 4 * i;
    // Each channel is scaled by the tint in whole numbers: 200 under a tint of 128 gives 25600 /
    // 255 = 100. A tint of 255 returns the channel unchanged. The pixel's fourth byte, its alpha,
    // is left alone, so the tint's alpha does not reach the picture.
    pixel[0] = static_cast<uint8_t>(pixel[0] * colour.r / 255);
    pixel[1] = static_cast<uint8_t>(pixel[1] * colour.g / 255);
    pixel[2] = static_cast<uint8_t>(pixel[2] * colour.b / 255);
  }
  const bool encoded = EncodePngToMemory(pixels, 0, width, height, 4, png);
  // stb allocates with malloc by default, so the pixels go back through free, whether or not the
  // encoding succeeded.
  free(pixels);
  return encoded;
}

// ---- Base sprite ----

void RSprite::ExportSvg(const RRectF& origin, float scale, RXMLTag* parent) {
  // The sprite's size is divided by the scale: a width of 64 at scale 2 is written as 32. The
  // element is added even when no picture is found for it, then without a link.
  if (!IsVisible() || !parent) return;
  auto* image = new RXMLTag(u"image");
  image->SetAttribute(u"x", FloatToWString(SvgX(fX, origin, scale)));
  image->SetAttribute(u"y", FloatToWString(SvgY(fY, origin, scale)));
  image->SetAttribute(u"width", FloatToWString(GetWidth() / scale));
  image->SetAttribute(u"height", FloatToWString(GetHeight() / scale));
  // The picture is stretched to the given box, as HPDF_Page_DrawImage does in the PDF output; the
  // SVG default would keep its proportions.
  image->SetAttribute(u"preserveAspectRatio", u"none");

  // The bitmap is asked for its name only after the registry confirms it; an unregistered one
  // falls through to the animation.
  if (pImage && RImg::RBitmap::IsRegistered(pImage)) {
    const std::u16string path = pImage->GetName();
    std::u16string href = SvgDataUrlPrefix(path);
    uint64_t size = 0;
    if (std::unique_ptr<uint8_t[]> bytes = RFile::ReadFileData(path, size)) {
      std::u16string base64;
      RStringUtils::Base64EncodeW(bytes.get(), static_cast<size_t>(size), base64);
      href += base64;
    }
    image->SetAttribute(u"xlink:href", href);
  } else if (pAnimationGroup && pAnimation) {
    std::u16string href;
    if (AssetHref(AssetNameOf(*this), cDiffuse, href)) image->SetAttribute(u"xlink:href", href);
  }
  parent->AddChild(image);
}

// Picture and alpha state handles belong to the document that made them, so a change of document
// drops both. The encoded pictures in images are plain bytes and stay for the next document.
void RPdfImageCache::UseDocument(RPdfDoc doc) {
  if (document == doc) return;
  pictures.clear();
  alphaStates.clear();
  document = doc;
}

void SetPdfAlpha(RPdfImageCache* cache, RPdfDoc doc, RPdfPage page, bool stroke, float alpha) {
  HPDF_ExtGState state = nullptr;
  _HPDF_Dict_Rec** slot = nullptr;
  if (cache != nullptr) {
    cache->UseDocument(doc);
    // The first use of a pair inserts a null slot, filled below. Sprites that fill at alpha 0.5
    // thus share one state object in the document, while a stroke at 0.5 has its own. Without a
    // cache each call creates a new state.
    slot = &cache->alphaStates[{stroke ? 1 : 0, alpha}];
    state = *slot;
  }
  if (state == nullptr) {
    state = HPDF_CreateExtGState(doc);
    if (stroke) {
      HPDF_ExtGState_SetAlphaStroke(state, alpha);
    } else {
      HPDF_ExtGState_SetAlphaFill(state, alpha);
    }
    if (slot != nullptr) *slot = state;
  }
  HPDF_Page_SetExtGState(page, state);
}

void RSprite::ExportPdf(const RRectF& origin, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                        RPdfPage* page) {
  if (!IsVisible() || !doc || !*doc || !page || !*page) return;
  const float pageHeight = HPDF_Page_GetHeight(*page);
  const float x = SvgX(fX, origin, scale);
  // PDF measures y upwards from the bottom of the page. On a page 842 high, an SVG y of 100
  // becomes 742, and a picture 50 high is drawn from its lower left corner at 692.
  const float top = pageHeight - SvgY(fY, origin, scale);
  const float w = GetWidth() / scale;
  const float h = GetHeight() / scale;

  // Without a cache from the caller, a local one serves this single call, so the code below has
  // one path.
  RPdfImageCache local;
  RPdfImageCache& images = cache ? *cache : local;
  images.UseDocument(*doc);
  HPDF_Image picture = nullptr;
  if (pImage && RImg::RBitmap::IsRegistered(pImage)) {
    const std::u16string path = pImage->GetName();
    const std::u16string extension = LowerExtension(path);
    const bool png = extension == u"png";
    if (!png && !IsJpegExtension(extension)) return;
    // The null goes in before loading, so a file that fails is remembered and not tried again for
    // this document. The prefixes "file:" and "asset:" keep the two kinds of key apart in the one
    // map.
    auto [slot, load] = images.pictures.try_emplace(u"file:" + path, nullptr);
    if (load) {
      slot->second = png ? HPDF_LoadPngImageFromFile(*doc, Utf8Path(path).c_str())
                         : HPDF_LoadJpegImageFromFile(*doc, Utf8Path(path).c_str());
      // libharu holds an error in the document until it is reset, and a standing error would spoil
      // later calls on it.
      if (!slot->second) HPDF_ResetError(*doc);
    }
    picture = slot->second;
  } else if (pAnimationGroup && pAnimation) {
    const std::u16string key = PdfImageCacheKey(*this);
    auto [slot, load] = images.pictures.try_emplace(u"asset:" + key, nullptr);
    if (load) {
      // Two levels: pictures holds the handles of this document, images the bytes they are loaded
      // from. Another document with the same cache therefore loads the picture anew but does not
      // read or tint the asset again.
      auto found = images.images.find(key);
      if (found == images.images.end()) {
        const std::u16string asset = AssetNameOf(*this);
        std::vector<uint8_t> bytes;
        std::unique_ptr<uint8_t[]> data;
        uint64_t size = 0;
        if (RFile::ReadAssetData(asset, data, size) && data) {
          bytes.assign(data.get(), data.get() + size);
        }
        std::vector<uint8_t> tinted;
        // Untinted bytes serve when the tinting fails.
        if (!(cDiffuse == kWhite) && TintAssetToPng(asset, cDiffuse, tinted)) {
          bytes.swap(tinted);
        }
        // Stored even when empty, so an asset that could not be read is not asked for again; the
        // check below then leaves the handle null.
        found = images.images.emplace(key, std::move(bytes)).first;
      }
      const std::vector<uint8_t>& png = found->second;
      if (!png.empty()) {
        slot->second =
            HPDF_LoadPngImageFromMem(*doc, png.data(), static_cast<HPDF_UINT>(png.size()));
        if (!slot->second) HPDF_ResetError(*doc);
      }
    }
    picture = slot->second;
  } else {
    return;
  }
  if (picture) {
    HPDF_Page_DrawImage(*page, picture, x, top - h, w, h);
  } else {
    HPDF_ResetError(*doc);
  }
}

// ---- Path sprite ----

void RSpritePath::AddSvgPaint(RXMLTag* tag, float scale) const {
  // An advance path is stroked whatever bDrawLine says, here as in WriteSvgText and DrawPdfPoints.
  if (bDrawLine || IsPathAdvance()) {
    tag->SetAttribute(u"stroke", WithAlpha(cLineColor, std::min(uTargetAlpha, cLineColor.a))
                                     .ToCSSString(true));
    // Lengths are divided by the scale, like the coordinates.
    tag->SetAttribute(u"stroke-width", FloatToWString(fLineWidth / scale));
  } else {
    tag->SetAttribute(u"stroke", u"none");
  }
  if (bFill) {
    tag->SetAttribute(u"fill", WithAlpha(cFillColor, std::min(uTargetAlpha, cFillColor.a))
                                   .ToCSSString(true));
  } else {
    tag->SetAttribute(u"fill", u"none");
  }
}

namespace {

// A path's points as SVG text: each point's x and y after `lead` (the
// first point's after `firstLead`), x and y apart by `between`. Appended in
// place: a node's outline has hundreds of points, and a map thousands of
// nodes.
void AppendSvgPoints(std::u16string& out, const std::vector<RPointF>& points,
                     const RRectF& origin, float scale, std::u16string_view firstLead,
                     std::u16string_view lead, char16_t between) {
  // About twenty units a point.
  out.reserve(out.size() + (points.size() + 1) * 24);
  // The first point is written twice, once after firstLead and once by the loop: (0, 0) and (10,
  // 5) give "M0 0 L0 0 L10 5". WriteSvgText repeats it too, and the two must agree. The list must
  // not be empty, which the callers ensure by asking for two points.
  const auto point = [&](const RPointF& p) {
    RXMLTag::AppendFloatText(out, SvgX(p.x, origin, scale));
    out += between;
    RXMLTag::AppendFloatText(out, SvgY(p.y, origin, scale));
  };
  out += firstLead;
  point(points.front());
  for (const RPointF& p : points) {
    out += lead;
    point(p);
  }
}

}  // namespace

// With fewer than two points the bare element is returned rather than null, so ExportSvg can add
// the result without a check. The caller takes over the new tag.
RXMLTag* RSpritePath::BuildSvgPath(const RRectF& origin, float scale) const {
  auto* tag = new RXMLTag(u"path");
  if (vecPoints.size() < 2) return tag;
  std::u16string d;
  AppendSvgPoints(d, vecPoints, origin, scale, u"M", u" L", u' ');
  tag->SetAttribute(u"d", std::move(d));
  AddSvgPaint(tag, scale);
  return tag;
}

RXMLTag* RSpritePath::BuildSvgPolygon(const RRectF& origin, float scale) const {
  auto* tag = new RXMLTag(u"polygon");
  if (vecPoints.size() < 2) return tag;
  std::u16string points;
  AppendSvgPoints(points, vecPoints, origin, scale, u"", u" ", u',');
  tag->SetAttribute(u"points", std::move(points));
  AddSvgPaint(tag, scale);
  return tag;
}

void RSpritePath::ExportSvg(const RRectF& origin, float scale, RXMLTag* parent) {
  if (!IsVisible() || !parent) return;
  // Closed means that the last point equals the first; such an outline becomes a polygon, others a
  // path.
  const bool closed = vecPoints.size() >= 2 && vecPoints.front() == vecPoints.back();
  parent->AddChild(closed ? BuildSvgPolygon(origin, scale) : BuildSvgPath(origin, scale));
}

// Writes the element as text without building a tag. A hidden sprite returns true, since there is
// nothing to write; false means too few points, and then nothing has been written.
bool RSpritePath::WriteSvgText(const RRectF& origin, float scale, RSvgDocument& svg,
                               const char16_t* filter) const {
  if (!IsVisible()) return true;
  if (vecPoints.size() < 2) return false;
  // The same attributes as BuildSvgPolygon / BuildSvgPath and AddSvgPaint,
  // in the order of their names, as the stream's writer puts them.
  const bool closed = vecPoints.front() == vecPoints.back();
  const bool stroked = bDrawLine || IsPathAdvance();
  std::string& out = svg.DirectText();
  // One buffer serves all numbers in turn: put appends its text before the next conversion
  // overwrites it.
  char number[RStringUtils::kDoubleTextMax];
  const auto put = [&](float value) {
    svg.AppendEscapedAscii(
        std::string_view(number, RStringUtils::DoubleToChars(static_cast<double>(value), number)));
  };
  const auto points = [&](std::string_view firstLead, std::string_view lead,
                          std::string_view between) {
    out.reserve(out.size() + (vecPoints.size() + 1) * 24);
    const auto point = [&](const RPointF& p) {
      put(SvgX(p.x, origin, scale));
      svg.AppendEscapedAscii(between);
      put(SvgY(p.y, origin, scale));
    };
    svg.AppendEscapedAscii(firstLead);
    point(vecPoints.front());
    for (const RPointF& p : vecPoints) {
      svg.AppendEscapedAscii(lead);
      point(p);
    }
  };
  const auto paint = [&](const RColorRGBA& colour, bool on) {
    if (on) {
      svg.AppendEscaped(WithAlpha(colour, std::min(uTargetAlpha, colour.a)).ToCSSString(true));
    } else {
      svg.AppendEscapedAscii("none");
    }
  };
  // Name order puts "d" before "fill" but "points" after "fill" and "filter", so the points are
  // written at different places for the two elements. Each literal closes the quote of the
  // attribute before it and opens the next, so a piece cannot be moved or dropped alone.
  if (closed) {
    out += "<polygon fill=\"";
    paint(cFillColor, bFill);
  } else {
    out += "<path d=\"";
    points("M", " L", " ");
    out += "\" fill=\"";
    paint(cFillColor, bFill);
  }
  if (filter != nullptr) {
    out += "\" filter=\"";
    svg.AppendEscaped(filter);
  }
  if (closed) {
    out += "\" points=\"";
    points("", " ", ",");
  }
  out += "\" stroke=\"";
  paint(cLineColor, stroked);
  // An unstroked path gets stroke "none" and no width, matching AddSvgPaint.
  if (stroked) {
    out += "\" stroke-width=\"";
    put(fLineWidth / scale);
  }
  out += closed ? "\"></polygon>\r\n" : "\"></path>\r\n";
  svg.DirectElementDone();
  return true;
}

void RSpritePath::ExportPdf(const RRectF& origin, float scale, RPdfImageCache* cache,
                            RPdfDoc* doc, RPdfPage* page) {
  if (!IsVisible()) return;
  DrawPdf(origin, scale, cache, doc, page, false);
}

void RSpritePath::DrawPdf(const RRectF& origin, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                          RPdfPage* page, bool fillWithLineColour) {
  DrawPdfPoints(origin, scale, cache, doc, page, vecPoints, fillWithLineColour);
}

// Paints the given points with this sprite's colours and width, so a caller can pass points other
// than vecPoints.
void RSpritePath::DrawPdfPoints(const RRectF& origin, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                                RPdfPage* page, const std::vector<RPointF>& points,
                                bool fillWithLineColour) {
  if (points.size() < 2 || !doc || !*doc || !page || !*page) return;
  HPDF_Page target = *page;
  const float pageHeight = HPDF_Page_GetHeight(target);
  // Run once for the fill and once for the stroke, because painting a path in PDF also uses it up.
  // Colour, width and alpha are set before each call, since PDF does not allow graphics state
  // changes between building a path and painting it.
  auto trace = [&] {
    HPDF_Page_MoveTo(target, SvgX(points.front().x, origin, scale),
                     pageHeight - SvgY(points.front().y, origin, scale));
    for (const RPointF& p : points) {
      HPDF_Page_LineTo(target, SvgX(p.x, origin, scale), pageHeight - SvgY(p.y, origin, scale));
    }
  };

  if (fillWithLineColour || bFill) {
    // With fillWithLineColour the area is filled even when bFill is off, and the line colour's
    // alpha counts instead of the fill's.
    const RColorRGBA& colour = fillWithLineColour ? cLineColor : cFillColor;
    // Save and restore confine the colour and alpha to this fill, so that they do not carry over
    // to the stroke or to whatever is drawn next on the page.
    HPDF_Page_GSave(target);
    HPDF_Page_SetRGBFill(target, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
    SetPdfAlpha(cache, *doc, target, false, std::min(uTargetAlpha, colour.a) / 255.0f);
    trace();
    HPDF_Page_Fill(target);
    HPDF_Page_GRestore(target);
  }

  if (bDrawLine || IsPathAdvance()) {
    HPDF_Page_GSave(target);
    HPDF_Page_SetLineWidth(target, fLineWidth / scale);
    HPDF_Page_SetLineJoin(target, HPDF_ROUND_JOIN);
    HPDF_Page_SetRGBStroke(target, cLineColor.r / 255.0f, cLineColor.g / 255.0f,
                           cLineColor.b / 255.0f);
    SetPdfAlpha(cache, *doc, target, true, std::min(uTargetAlpha, cLineColor.a) / 255.0f);
    trace();
    // Closing gives the start point a round join like the other corners; without it the line would
    // have two loose ends there.
    if (points.front() == points.back()) HPDF_Page_ClosePath(target);
    HPDF_Page_Stroke(target);
    HPDF_Page_GRestore(target);
  }
}
