/*
 * Reads the table directory of an OpenType font, redraws its glyphs as quadratic contours and
 * writes a new font file around them. Convert runs the job: Outline fetches a glyph's shape
 * through stb_truetype, with AddCubic splitting the cubics, and EncodeGlyph appends the packed
 * record to glyf while loca notes where it starts. Convert then builds maxp and post, patches head
 * and copies the other tables, apart from a few tags it skips. The checksum of the whole file is
 * written last, because it covers the finished bytes.
 */
#include "CffToTrueType.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

struct Table {
    uint32_t offset = 0, length = 0;
};

// Font files are big-endian: bytes 01 02 read as 258. There is no bounds check here, so the caller
// must know that both bytes exist.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v));
}

void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    Set16(b, at, uint16_t(v >> 16));
    Set16(b, at + 2, uint16_t(v));
}

bool ReadDirectory(const std::vector<uint8_t>& font, std::map<std::string, Table>& tables) {
    if (font.size() < 12) return false;
    uint16_t count = Get16(font, 4);
    // The header takes 12 bytes and each directory record 16: tag, checksum, offset, length.
    if (font.size() < 12 + size_t(count) * 16) return false;
    for (uint16_t i = 0; i < count; ++i) {
        size_t rec = 12 + size_t(i) * 16;
        Table t{Get32(font, rec + 8), Get32(font, rec + 12)};
        // Once this holds, a table's bytes can be copied without another check against the file
        // size. Where size_t has 64 bits, the sum cannot wrap.
        if (size_t(t.offset) + t.length > font.size()) return false;
        tables[std::string(reinterpret_cast<const char*>(&font[rec]), 4)] = t;
    }
    return true;
}

uint32_t Checksum(const std::vector<uint8_t>& b, size_t at, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        // Bytes past the end count as zero, as the padding does. Bytes 00 00 00 01 00 02 add up to
        // 1 + 0x00020000 = 0x00020001.
        for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < length ? b[at + i + k] : 0);
        sum += word;
    }
    return sum;
}

struct Point {
    int x, y;
    // True for a point on the curve, false for a quadratic control point.
    bool on;
};

using Contour = std::vector<Point>;

// Quadratic pieces of a cubic, within about a font unit of it.
void AddCubic(Contour& c, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    float ex = x3 - 3 * x2 + 3 * x1 - x0, ey = y3 - 3 * y2 + 3 * y1 - y0;
    // Estimated distance between the cubic and a single quadratic. It shrinks with the cube of the
    // number of pieces, hence the cube root below.
    float err = std::sqrt(3.0f) / 36.0f * std::hypot(ex, ey);
    // An error of 3 gives 3 / 0.5 = 6, whose cube root is about 1.82, so two pieces. A cubic with
    // no error still needs one piece, and 32 is the upper limit.
    int n = std::clamp(int(std::ceil(std::cbrt(err / 0.5f))), 1, 32);
    auto at = [&](float t, float& x, float& y, float& dx, float& dy) {
        float u = 1 - t;
        x = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
        y = u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
        dx = 3 * (u * u * (x1 - x0) + 2 * u * t * (x2 - x1) + t * t * (x3 - x2));
        dy = 3 * (u * u * (y1 - y0) + 2 * u * t * (y2 - y1) + t * t * (y3 - y2));
    };
    for (int i = 0; i < n; ++i) {
        float t0 = float(i) / n, t1 = float(i + 1) / n, h = (t1 - t0) / 3;
        float ax, ay, adx, ady, bx, by, bdx, bdy;
        at(t0, ax, ay, adx, ady);
        at(t1, bx, by, bdx, bdy);
        // The tangents at both ends, scaled by a third of the parameter span, give the control
        // points of the cubic's part from t0 to t1.
        float c1x = ax + h * adx, c1y = ay + h * ady, c2x = bx - h * bdx, c2y = by - h * bdy;
        // Averages the quadratic control points that the two ends suggest. With ends at 0 and both
        // cubic control points at 2, the result is 12 / 4 = 3.
        float qx = (3 * (c1x + c2x) - ax - bx) / 4, qy = (3 * (c1y + c2y) - ay - by) / 4;
        c.push_back({int(std::lround(qx)), int(std::lround(qy)), false});
        if (i + 1 == n) {
            // The last piece ends on the given end point, not on an evaluated one, so float error
            // cannot shift where the next segment starts.
            c.push_back({int(std::lround(x3)), int(std::lround(y3)), true});
        } else {
            c.push_back({int(std::lround(bx)), int(std::lround(by)), true});
        }
    }
}

std::vector<Contour> Outline(const stbtt_fontinfo& info, int glyph) {
    stbtt_vertex* v = nullptr;
    int n = stbtt_GetGlyphShape(&info, glyph, &v);
    std::vector<Contour> contours;
    float cx = 0, cy = 0;
    for (int i = 0; i < n; ++i) {
        switch (v[i].type) {
            case STBTT_vmove:
                contours.emplace_back();
                contours.back().push_back({v[i].x, v[i].y, true});
                break;
            case STBTT_vline:
                if (!contours.empty()) contours.back().push_back({v[i].x, v[i].y, true});
                break;
            case STBTT_vcurve:
                if (!contours.empty()) {
                    contours.back().push_back({v[i].cx, v[i].cy, false});
                    contours.back().push_back({v[i].x, v[i].y, true});
                }
                break;
            case STBTT_vcubic:
                if (!contours.empty())
                    AddCubic(contours.back(), cx, cy, v[i].cx, v[i].cy, v[i].cx1, v[i].cy1, v[i].x, v[i].y);
                break;
        }
        // A vertex holds only its end point, so the current position is kept as the start of a
        // following cubic.
        cx = v[i].x;
        cy = v[i].y;
    }
    stbtt_FreeShape(&info, v);
    for (Contour& c : contours) {
        // Drop the closing point and on-curve repeats, then turn PostScript's
        // counter-clockwise outer contours into TrueType's clockwise ones.
        if (c.size() > 1 && c.back().on && c.back().x == c.front().x && c.back().y == c.front().y) c.pop_back();
        Contour clean;
        for (const Point& p : c) {
            // Control points are kept even when they coincide with a neighbour, since dropping one
            // would change the segment's kind.
            if (!clean.empty() && p.on && clean.back().on && p.x == clean.back().x && p.y == clean.back().y) continue;
            clean.push_back(p);
        }
        // The first point stays in place, so the contour still starts on the curve: A B C D
        // becomes A D C B.
        std::reverse(clean.begin() + 1, clean.end());
        c.swap(clean);
    }
    // One or two points enclose no area, so such contours are dropped.
    contours.erase(std::remove_if(contours.begin(), contours.end(), [](const Contour& c) { return c.size() < 3; }),
                   contours.end());
    return contours;
}

void EncodeGlyph(const std::vector<Contour>& contours, std::vector<uint8_t>& out, int& points) {
    points = 0;
    // A glyph without contours, such as a space, adds no bytes. Its loca offset then equals the
    // next one, which marks it as empty.
    if (contours.empty()) return;
    int xmin = 1 << 30, ymin = 1 << 30, xmax = -(1 << 30), ymax = -(1 << 30);
    for (const Contour& c : contours) {
        for (const Point& p : c) {
            xmin = std::min(xmin, p.x);
            ymin = std::min(ymin, p.y);
            xmax = std::max(xmax, p.x);
            ymax = std::max(ymax, p.y);
        }
    }
    Put16(out, uint16_t(contours.size()));
    Put16(out, uint16_t(int16_t(xmin)));
    Put16(out, uint16_t(int16_t(ymin)));
    Put16(out, uint16_t(int16_t(xmax)));
    Put16(out, uint16_t(int16_t(ymax)));
    for (const Contour& c : contours) {
        points += int(c.size());
        // Stores the index of the contour's last point, counted through the whole glyph: contours
        // of 4 and 3 points give 3 and 6.
        Put16(out, uint16_t(points - 1));
    }
    Put16(out, 0);  // no instructions
    std::vector<uint8_t> flags, xs, ys;
    // Coordinates are stored as steps from the previous point, and the position carries on from
    // one contour to the next.
    int px = 0, py = 0;
    for (const Contour& c : contours) {
        for (const Point& p : c) {
            int dx = p.x - px, dy = p.y - py;
            uint8_t f = p.on ? 1 : 0;
            if (dx == 0) {
                // Bit 0x10 has two meanings. Without 0x02 it says that x is unchanged and has no
                // bytes; with 0x02 it says that the one-byte step is positive. A step of -5 sets
                // 0x02 and stores 5, while 300 sets neither bit and stores two bytes.
                f |= 0x10;
            } else if (std::abs(dx) < 256) {
                f |= 0x02 | (dx > 0 ? 0x10 : 0);
                xs.push_back(uint8_t(std::abs(dx)));
            } else {
                Put16(xs, uint16_t(int16_t(dx)));
            }
            if (dy == 0) {
                // The same scheme for y, with 0x04 for a one-byte step and 0x20 for unchanged or
                // positive.
                f |= 0x20;
            } else if (std::abs(dy) < 256) {
                f |= 0x04 | (dy > 0 ? 0x20 : 0);
                ys.push_back(uint8_t(std::abs(dy)));
            } else {
                Put16(ys, uint16_t(int16_t(dy)));
            }
            flags.push_back(f);
            px = p.x;
            py = p.y;
        }
    }
    // The format wants all flags first, then all x steps, then all y steps, which is why they were
    // gathered separately.
    out.insert(out.end(), flags.begin(), flags.end());
    out.insert(out.end(), xs.begin(), xs.end());
    out.insert(out.end(), ys.begin(), ys.end());
    while (out.size() % 4) out.push_back(0);
}

}  // namespace

namespace CffToTrueType {

bool HasCffOutlines(const std::vector<uint8_t>& font) {
    std::map<std::string, Table> tables;
    return ReadDirectory(font, tables) && tables.count("CFF ") && !tables.count("glyf");
}

bool Convert(const std::vector<uint8_t>& otf, std::vector<uint8_t>& ttf, std::string& error) {
    std::map<std::string, Table> tables;
    // The comma operator sets the message and then returns false.
    if (!ReadDirectory(otf, tables)) return error = "bad table directory", false;
    for (const char* need : {"CFF ", "head", "maxp", "hhea", "hmtx", "cmap"}) {
        if (!tables.count(need)) return error = std::string("missing table ") + need, false;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, otf.data(), 0)) return error = "stb_truetype cannot read the font", false;
    const uint16_t glyphs = Get16(otf, tables["maxp"].offset + 4);

    std::map<std::string, std::vector<uint8_t>> out;
    // References into a std::map stay valid while other tables are added.
    std::vector<uint8_t>& glyf = out["glyf"];
    std::vector<uint8_t>& loca = out["loca"];
    int maxPoints = 0, maxContours = 0;
    for (int g = 0; g < glyphs; ++g) {
        // The offset is taken before the glyph is written. With the closing entry after the loop,
        // three glyphs give four offsets, and a glyph's length is the difference between two
        // neighbours.
        Put32(loca, uint32_t(glyf.size()));
        std::vector<Contour> contours = Outline(info, g);
        int points = 0;
        EncodeGlyph(contours, glyf, points);
        maxPoints = std::max(maxPoints, points);
        maxContours = std::max(maxContours, int(contours.size()));
    }
    Put32(loca, uint32_t(glyf.size()));

    std::vector<uint8_t>& maxp = out["maxp"];
    // TrueType outlines need the longer version 1.0 of this table, so it is built anew with the
    // largest counts seen in the loop.
    Put32(maxp, 0x00010000);
    Put16(maxp, glyphs);
    Put16(maxp, uint16_t(maxPoints));
    Put16(maxp, uint16_t(maxContours));
    Put16(maxp, 0);  // composite points
    Put16(maxp, 0);  // composite contours
    Put16(maxp, 2);  // zones
    for (int i = 0; i < 9; ++i) Put16(maxp, 0);

    const Table& h = tables["head"];
    // The copy is capped at 54 bytes, and a shorter table is refused below, before the fixed
    // positions 8, 50 and 52 are written.
    out["head"].assign(otf.begin() + h.offset, otf.begin() + h.offset + std::min<uint32_t>(h.length, 54));
    if (out["head"].size() < 54) return error = "short head table", false;
    Set32(out["head"], 8, 0);   // checksum adjustment, set below
    Set16(out["head"], 50, 1);  // long loca offsets
    Set16(out["head"], 52, 0);

    std::vector<uint8_t>& post = out["post"];
    Put32(post, 0x00030000);  // no glyph names
    if (tables.count("post") && tables["post"].length >= 32) {
        // Keeps the 28 header bytes after the version, so post is 32 bytes long in both branches.
        post.insert(post.end(), otf.begin() + tables["post"].offset + 4, otf.begin() + tables["post"].offset + 32);
    } else {
        post.resize(32, 0);
    }

    for (const auto& [tag, t] : tables) {
        // Tables already built above must not be overwritten by the old ones. The CFF tags and
        // VORG belong to the old outlines, and a DSIG signature would not match the changed bytes.
        if (out.count(tag) || tag == "CFF " || tag == "CFF2" || tag == "VORG" || tag == "DSIG") continue;
        out[tag].assign(otf.begin() + t.offset, otf.begin() + t.offset + t.length);
    }

    // Assemble: directory sorted by tag, tables 4-byte aligned.
    const uint16_t count = uint16_t(out.size());
    uint16_t power = 1, log2 = 0;
    // Finds the largest power of two within the table count for the directory's search fields. Ten
    // tables give power 8 and log2 3, so the fields hold 128, 3 and 160 - 128 = 32.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    ttf.clear();
    Put32(ttf, 0x00010000);
    Put16(ttf, count);
    Put16(ttf, uint16_t(power * 16));
    Put16(ttf, log2);
    Put16(ttf, uint16_t(count * 16 - power * 16));
    size_t dir = ttf.size();
    // Space for the directory is reserved first, so that the file size at each step is the offset
    // of the next table.
    ttf.resize(dir + size_t(count) * 16, 0);
    size_t headAt = 0, i = 0;
    for (const auto& [tag, bytes] : out) {
        size_t at = ttf.size();
        if (tag == "head") headAt = at;
        ttf.insert(ttf.end(), bytes.begin(), bytes.end());
        while (ttf.size() % 4) ttf.push_back(0);
        size_t rec = dir + i++ * 16;
        std::memcpy(&ttf[rec], tag.data(), 4);
        // Checksum and length use the size without padding. For head, the sum is taken while its
        // adjustment field is still zero.
        Set32(ttf, rec + 4, Checksum(ttf, at, bytes.size()));
        Set32(ttf, rec + 8, uint32_t(at));
        Set32(ttf, rec + 12, uint32_t(bytes.size()));
    }
    // Must stay the last write: the field is zero while the file is summed, and a later change to
    // any byte would make the value stale.
    Set32(ttf, headAt + 8, 0xB1B0AFBAu - Checksum(ttf, 0, ttf.size()));
    return true;
}

}  // namespace CffToTrueType
