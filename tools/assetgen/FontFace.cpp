/*
 * Loads one face of a font into both stb_truetype and HarfBuzz, then shapes text with HarfBuzz and
 * measures and draws it with stb_truetype. Both libraries read the same bytes, which Impl holds as
 * long as their handles exist. Load must have succeeded before Covers, Shape, Measure or Draw is
 * used. Shape returns positions in pixels relative to the start of the baseline, with y growing
 * downwards, so Measure and Draw need the same emPixels that Shape was given.
 */
#include "FontFace.h"

#include <hb.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

struct FontFace::Impl {
    // Shared ownership of the font data; info and blob point into it and do not copy it.
    Bytes bytes;
    stbtt_fontinfo info{};
    int unitsPerEm = 1000;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;

    ~Impl() {
        // This body runs before the members are destroyed, so the bytes still exist while the
        // HarfBuzz objects are released. A handle is null when Load failed or was not called.
        if (font) hb_font_destroy(font);
        if (face) hb_face_destroy(face);
        if (blob) hb_blob_destroy(blob);
    }
};

namespace {

int UnitsPerEm(const stbtt_fontinfo& info) {
    // The scale for a one-pixel em is the inverse of the units per em: 0.001 gives 1000.
    float perUnit = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    return perUnit > 0 ? int(std::lround(1.0f / perUnit)) : 1000;
}

// Decodes UTF-8 into code points; bad sequences become U+FFFD.
std::vector<unsigned> CodePoints(const std::string& s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);
            // Moving on by one byte lets decoding pick up again at the next valid lead byte.
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) |
        // 0x29 gives U+00E9.
        unsigned cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}
}  // namespace

FontFace::FontFace() : impl(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

bool FontFace::CanLoad(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return false;
    int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0) return false;
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, bytes.data(), offset)) return false;
    // Glyph 0 means that a character is missing. One hit among the seven probes is enough, so a
    // font for a single script without a Latin A can still pass.
    return stbtt_FindGlyphIndex(&info, 'A') != 0 || stbtt_FindGlyphIndex(&info, 0x0627) != 0 ||
           stbtt_FindGlyphIndex(&info, 0x0915) != 0 || stbtt_FindGlyphIndex(&info, 0x0E01) != 0 ||
           stbtt_FindGlyphIndex(&info, 0x10D0) != 0 || stbtt_FindGlyphIndex(&info, 0x1780) != 0 ||
           stbtt_FindGlyphIndex(&info, 0x2600) != 0;
}

FontFace::Bytes FontFace::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    // An empty file gives null like an unreadable one, so callers have one case to test.
    if (bytes->empty()) return nullptr;
    return bytes;
}

int FontFace::FindFace(const Bytes& bytes, const std::string& family) {
    if (!bytes) return -1;
    int count = stbtt_GetNumberOfFonts(bytes->data());
    for (int i = 0; i < count; ++i) {
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, bytes->data(), stbtt_GetFontOffsetForIndex(bytes->data(), i))) continue;
        int len = 0;
        // Family name (id 1) in the Windows Unicode encoding: UTF-16BE.
        const char* name = stbtt_GetFontNameString(&info, &len, 3, 1, 0x409, 1);
        if (!name) continue;
        std::string ascii;
        // Takes the low byte of each UTF-16 pair, which is enough to compare ASCII names: 00 41
        // becomes 'A'.
        for (int k = 1; k < len; k += 2) ascii += name[k];
        // A partial match counts and the first face wins, so "Sans" also finds a family whose name
        // merely contains it.
        if (ascii.find(family) != std::string::npos) return i;
    }
    return -1;
}

bool FontFace::Load(const std::string& path, int faceIndex) {
    return Load(ReadFile(path), faceIndex);
}

bool FontFace::Load(Bytes bytes, int faceIndex) {
    // Starting from a new Impl releases the previous face, even if this load then fails.
    impl = std::make_unique<Impl>();
    if (!bytes) return false;
    impl->bytes = std::move(bytes);
    const std::vector<unsigned char>& data = *impl->bytes;
    int offset = stbtt_GetFontOffsetForIndex(data.data(), faceIndex);
    if (offset < 0 || !stbtt_InitFont(&impl->info, data.data(), offset)) return false;
    impl->unitsPerEm = UnitsPerEm(impl->info);
    // Read-only mode makes HarfBuzz use the buffer in place, so the bytes must outlive the blob.
    impl->blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), unsigned(data.size()),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    impl->face = hb_face_create(impl->blob, unsigned(faceIndex));
    impl->font = hb_font_create(impl->face);
    // With this scale HarfBuzz reports positions in font units, which Shape turns into pixels.
    hb_font_set_scale(impl->font, impl->unitsPerEm, impl->unitsPerEm);
    return true;
}

bool FontFace::Covers(const std::string& utf8) const {
    for (unsigned cp : CodePoints(utf8)) {
        // Spaces are skipped, so a font without a space glyph can still cover a text.
        if (cp == ' ') continue;
        if (stbtt_FindGlyphIndex(&impl->info, int(cp)) == 0) return false;
    }
    return true;
}

ShapedText FontFace::Shape(const std::string& utf8, float emPixels) const {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.c_str(), int(utf8.size()), 0, int(utf8.size()));
    // Derives script and direction from the text itself, as neither is passed in.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(impl->font, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // At 20 pixels and 1000 units per em, k is 0.02. A y_offset of 100 becomes -2, because font y
    // grows upwards and image y downwards.
    float k = emPixels / float(impl->unitsPerEm);
    ShapedText out;
    float pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        // HarfBuzz gives glyphs in visual order, also for right-to-left text.
        out.glyphs.push_back({infos[i].codepoint, pen + pos[i].x_offset * k, -pos[i].y_offset * k});
        pen += pos[i].x_advance * k;
    }
    hb_buffer_destroy(buffer);
    out.advance = pen;
    return out;
}

InkBox FontFace::Measure(const ShapedText& text, float emPixels) const {
    float scale = emPixels / float(impl->unitsPerEm);
    InkBox box;
    for (const PlacedGlyph& g : text.glyphs) {
        int x0, y0, x1, y1;
        if (!stbtt_GetGlyphBox(&impl->info, int(g.id), &x0, &y0, &x1, &y1)) continue;
        // Glyphs without ink, such as spaces, must not stretch the box.
        if (x0 == x1 || y0 == y1) continue;
        float bx0 = g.x + x0 * scale, bx1 = g.x + x1 * scale;
        // The flip swaps top and bottom: at scale 0.02, a glyph from -200 to 700 on the baseline
        // spans -14 to 4.
        float by0 = g.y - y1 * scale, by1 = g.y - y0 * scale;
        if (box.empty) {
            box = {bx0, by0, bx1, by1, false};
        } else {
            box.x0 = std::min(box.x0, bx0);
            box.y0 = std::min(box.y0, by0);
            box.x1 = std::max(box.x1, bx1);
            box.y1 = std::max(box.y1, by1);
        }
    }
    return box;
}

void FontFace::Draw(AssetImage& image, const ShapedText& text, float emPixels, float x,
                    float baseline, const Rgba& colour) const {
    float scale = emPixels / float(impl->unitsPerEm);
    // Coverage of the whole text is gathered first and blended once, so a translucent colour does
    // not get darker where glyphs overlap.
    std::vector<float> mask(size_t(image.Width()) * image.Height(), 0.0f);
    for (const PlacedGlyph& g : text.glyphs) {
        float gx = x + g.x, gy = baseline + g.y;
        float ix = std::floor(gx), iy = std::floor(gy);
        // The whole pixels place the bitmap and the fraction goes to the rasteriser. Since floor
        // rounds down, -0.3 gives pixel -1 and fraction 0.7, still within 0 to 1.
        float sx = gx - ix, sy = gy - iy;
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBoxSubpixel(&impl->info, int(g.id), scale, scale, sx, sy, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0) continue;
        std::vector<unsigned char> bitmap(size_t(w) * h);
        stbtt_MakeGlyphBitmapSubpixel(&impl->info, bitmap.data(), w, h, w, scale, scale, sx, sy, int(g.id));
        for (int by = 0; by < h; ++by) {
            for (int bx = 0; bx < w; ++bx) {
                int px = int(ix) + x0 + bx, py = int(iy) + y0 + by;
                if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) continue;
                float a = bitmap[size_t(by) * w + bx] / 255.0f;
                float& m = mask[size_t(py) * image.Width() + px];
                // Two half-covered layers give 1 - 0.5 * 0.5 = 0.75, so the sum cannot exceed 1.
                m = 1.0f - (1.0f - m) * (1.0f - a);  // overlapping glyphs join without seams
            }
        }
    }
    for (int py = 0; py < image.Height(); ++py) {
        for (int px = 0; px < image.Width(); ++px) {
            float m = mask[size_t(py) * image.Width() + px];
            if (m > 0) image.Blend(px, py, colour, m);
        }
    }
}
