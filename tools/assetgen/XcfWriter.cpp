/*
 * Encodes a picture as a GIMP file with a single RGBA layer, built in memory. Encode writes the
 * headers from the outside in: image, layer, hierarchy, level and then the tiles. Each header
 * holds offsets to parts that come later, so Buffer reserves them as zeros and patches them when
 * the part is reached. RleChannel packs one colour channel of one tile at a time. Offsets count
 * from the start of the buffer, so nothing may be put in front of it afterwards.
 */
#include "XcfWriter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPropEnd = 0;
constexpr uint32_t kPropOpacity = 6;
constexpr uint32_t kPropVisible = 8;
constexpr uint32_t kPropOffsets = 15;
constexpr uint32_t kPropCompression = 17;
constexpr uint32_t kPropResolution = 19;
constexpr uint8_t kCompressRle = 1;
constexpr uint32_t kPrecision8BitGamma = 150;
constexpr uint32_t kLayerRgba = 1;
constexpr int kTile = 64;

// Appends numbers with the highest byte first, as the format requires, whatever the byte order of
// the machine.
class Buffer {
public:
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    void U32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(v >> s));
    }
    void U64(uint64_t v) {
        for (int s = 56; s >= 0; s -= 8) bytes.push_back(uint8_t(v >> s));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Raw(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void String(const std::string& s) {
        // The stored length includes the terminating zero: "ab" is written as length 3 and three
        // bytes.
        U32(uint32_t(s.size() + 1));
        bytes.insert(bytes.end(), s.begin(), s.end());
        U8(0);
    }
    // Offsets are written as placeholders and patched once the target is known.
    size_t Placeholder() {
        size_t at = bytes.size();
        U64(0);
        return at;
    }
    // Overwrites eight bytes already reserved by Placeholder and leaves the size unchanged, so
    // other offsets stay valid.
    void Patch(size_t at, uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes[at + i] = uint8_t(v >> (56 - 8 * i));
    }
    uint64_t Here() const { return bytes.size(); }
};

}  // namespace

namespace XcfWriter {

// Alternates between runs of equal bytes and literal stretches. For example 7 7 7 7 1 2 becomes 3
// 7 for the run, then 254 1 2 for the two literals. Empty input gives empty output.
std::vector<uint8_t> RleChannel(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    size_t i = 0, n = in.size();
    auto runAt = [&](size_t at) {
        // The cap of 65535 is the largest length that fits the two length bytes; longer runs are
        // split.
        size_t k = at;
        while (k < n && in[k] == in[at] && k - at < 65535) ++k;
        return k - at;
    };
    while (i < n) {
        size_t run = runAt(i);
        // Runs of one or two stay in the literals, where they cost no extra opcode.
        if (run >= 3) {
            if (run <= 127) {
                out.push_back(uint8_t(run - 1));
            } else {
                // Opcode 127 announces a 16-bit length, so a run of 300 starts 127, 1, 44. Short
                // runs use opcodes up to 126 and cannot be confused with it.
                out.push_back(127);
                out.push_back(uint8_t(run >> 8));
                out.push_back(uint8_t(run & 0xff));
            }
            out.push_back(in[i]);
            i += run;
            continue;
        }
        size_t start = i;
        while (i < n && runAt(i) < 3 && i - start < 65535) ++i;
        size_t count = i - start;
        if (count <= 127) {
            // Short literals use opcodes 129 to 255, which leaves 128 free to mark the 16-bit form
            // below.
            out.push_back(uint8_t(256 - count));
        } else {
            out.push_back(128);
            out.push_back(uint8_t(count >> 8));
            out.push_back(uint8_t(count & 0xff));
        }
        out.insert(out.end(), in.begin() + long(start), in.begin() + long(i));
    }
    return out;
}

std::vector<uint8_t> Encode(const AssetImage& layer, const std::string& layerName) {
    const uint32_t w = uint32_t(layer.Width()), h = uint32_t(layer.Height());
    std::vector<uint8_t> rgba = layer.ToStraightRgba8(Hex(0xFFFFFF));
    Buffer b;
    const char magic[] = "gimp xcf v011";
    b.bytes.insert(b.bytes.end(), magic, magic + sizeof(magic));  // with its terminating zero
    b.U32(w);
    b.U32(h);
    b.U32(0);  // RGB image
    b.U32(kPrecision8BitGamma);
    b.U32(kPropCompression);
    // Each property is its number, the byte length of its data and the data. The length must match
    // what follows, or a reader loses its place.
    b.U32(1);
    b.U8(kCompressRle);
    b.U32(kPropResolution);
    b.U32(8);
    b.F32(72.0f);
    b.F32(72.0f);
    b.U32(kPropEnd);
    b.U32(0);
    size_t layerPtr = b.Placeholder();
    b.U64(0);  // end of layers
    b.U64(0);  // no channels

    b.Patch(layerPtr, b.Here());
    b.U32(w);
    b.U32(h);
    b.U32(kLayerRgba);
    b.String(layerName);
    b.U32(kPropOpacity);
    b.U32(4);
    b.U32(255);
    b.U32(kPropVisible);
    b.U32(4);
    b.U32(1);
    b.U32(kPropOffsets);
    b.U32(8);
    b.U32(0);
    b.U32(0);
    b.U32(kPropEnd);
    b.U32(0);
    size_t hierarchyPtr = b.Placeholder();
    b.U64(0);  // no layer mask

    b.Patch(hierarchyPtr, b.Here());
    b.U32(w);
    b.U32(h);
    b.U32(4);  // bytes per pixel
    size_t levelPtr = b.Placeholder();
    b.U64(0);  // no further levels

    b.Patch(levelPtr, b.Here());
    b.U32(w);
    b.U32(h);
    // Rounded up so that partial tiles count: 440 x 48 gives 7 x 1 tiles, the last 56 wide.
    const uint32_t tilesX = (w + kTile - 1) / kTile, tilesY = (h + kTile - 1) / kTile;
    std::vector<size_t> tilePtrs;
    for (uint32_t t = 0; t < tilesX * tilesY; ++t) tilePtrs.push_back(b.Placeholder());
    // A zero offset ends the tile list, as it does the lists above.
    b.U64(0);

    for (uint32_t ty = 0; ty < tilesY; ++ty) {
        for (uint32_t tx = 0; tx < tilesX; ++tx) {
            b.Patch(tilePtrs[ty * tilesX + tx], b.Here());
            uint32_t x0 = tx * kTile, y0 = ty * kTile;
            uint32_t tw = std::min<uint32_t>(kTile, w - x0), th = std::min<uint32_t>(kTile, h - y0);
            // Channels are packed one after another, not interleaved, and no run crosses from one
            // to the next.
            for (int c = 0; c < 4; ++c) {
                std::vector<uint8_t> plane;
                plane.reserve(size_t(tw) * th);
                for (uint32_t y = 0; y < th; ++y)
                    for (uint32_t x = 0; x < tw; ++x) plane.push_back(rgba[((y0 + y) * size_t(w) + x0 + x) * 4 + c]);
                b.Raw(RleChannel(plane));
            }
        }
    }
    return b.bytes;
}

}  // namespace XcfWriter
