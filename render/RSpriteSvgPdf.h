#pragma once
// What the sprites' SVG and PDF output shares with the export: the
// per-document cache of tinted asset pictures and the tinting itself.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/RSprite.h"

// Asset pictures as PNG bytes by key (animation path + diffuse colour as
// "0xRRGGBBAA"), so that one asset tinted one way is decoded and encoded
// once per document. The PDF document wrapper owns one.
struct RPdfImageCache {
  std::map<std::u16string, std::vector<uint8_t>> images;
  // The pictures already loaded into `document`, by the key above or by
  // file path: every sprite showing one draws the same image object, which
  // the document holds once. Forgotten when another document asks; the
  // owner clears them when it makes its document anew.
  std::map<std::u16string, _HPDF_Dict_Rec*> pictures;
  // The graphics states of `document` by kind (fill 0, stroke 1) and
  // alpha: pages share them as they share the pictures.
  std::map<std::pair<int, float>, _HPDF_Dict_Rec*> alphaStates;
  RPdfDoc document = nullptr;
  // Forgets what another document holds when `doc` is not `document`.
  void UseDocument(RPdfDoc doc);
};

// Sets the page's fill or stroke alpha through the document's one graphics
// state of that alpha (made on first use; a new one each time without a
// cache).
void SetPdfAlpha(RPdfImageCache* cache, RPdfDoc doc, RPdfPage page, bool stroke, float alpha);

// The cache key of a sprite's animation picture.
std::u16string PdfImageCacheKey(const RSprite& sprite);

// The data-URL prefix of an image file by its extension (compared in lower
// case): "data:image/png;base64,", "data:image/jpeg;base64," or
// "data:application/octet-stream;base64,".
std::u16string SvgDataUrlPrefix(const std::u16string& path);

// The asset's pixels with red, green and blue multiplied by the colour's,
// encoded as PNG in memory; false when reading, decoding or encoding fails.
bool TintAssetToPng(const std::u16string& assetName, const RColorRGBA& colour,
                    std::vector<uint8_t>& png);

// A sprite point in SVG and PDF page coordinates.
inline float SvgX(float x, const RRectF& origin, float scale) { return x / scale + origin.left; }
inline float SvgY(float y, const RRectF& origin, float scale) { return y / scale + origin.top; }
