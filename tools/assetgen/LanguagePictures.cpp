/*
 * Draws each language's own name twice, in black and in white, and saves the pictures by language
 * code. LoadFaces first opens every face in kFaces and files it under a short key. Write then
 * looks up the face each language asks for, checks that it has the glyphs, and draws both
 * variants. A failure ends the run with false and leaves the pictures already written in place.
 */
#include "LanguagePictures.h"

#include <map>
#include <memory>

#include "FontFace.h"
#include "FontPack.h"
#include "TextPicture.h"

namespace {

struct Language {
    const char* code;
    const char* display;  // the language's own name
    const char* face;     // key into the faces below
};

const Language kLanguages[] = {
    {"af", "Afrikaans", "sans"},
    {"ar", "العربية", "arabic"},
    {"cs", "Čeština", "sans"},
    {"da", "Dansk", "sans"},
    {"de", "Deutsch", "sans"},
    {"en", "English", "sans"},
    {"es", "Español", "sans"},
    {"fr", "Français", "sans"},
    {"he", "עברית", "hebrew"},
    {"hi", "हिन्दी", "devanagari"},
    {"hu", "Magyar", "sans"},
    {"it", "Italiano", "sans"},
    {"ja", "日本語", "cjk-jp"},
    {"ko", "한국어", "cjk-kr"},
    {"nl", "Vlaams", "sans"},
    {"no", "Norsk", "sans"},
    {"pl", "Polski", "sans"},
    {"pt", "Português", "sans"},
    {"ro", "Română", "sans"},
    {"ru", "Русский", "sans"},
    {"sl", "Slovenski", "sans"},
    {"sv", "Svenska", "sans"},
    {"sw", "Swahili", "sans"},
    {"th", "ไทย", "thai"},
    {"tr", "Türkçe", "sans"},
    {"uk", "Українська", "sans"},
    {"vi", "Tiếng Việt", "sans"},
    {"zh", "中文", "cjk-sc"},
};

struct FaceSource {
    const char* key;
    const char* path;    // under the font root
    const char* family;  // face of a collection, or nullptr
    float size;          // em size in pixels; scripts differ in how much of the em they fill
};

const FaceSource kFaces[] = {
    {"sans", "truetype/noto/NotoSans-Regular.ttf", nullptr, 34},
    {"arabic", "truetype/noto/NotoSansArabic-Regular.ttf", nullptr, 42},
    {"hebrew", "truetype/noto/NotoSansHebrew-Regular.ttf", nullptr, 37},
    {"devanagari", "truetype/noto/NotoSansDevanagari-Regular.ttf", nullptr, 36},
    {"thai", "truetype/noto/NotoSansThai-Regular.ttf", nullptr, 40},
    {"cjk-jp", "opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK JP", 32},
    {"cjk-kr", "opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK KR", 32},
    {"cjk-sc", "opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC", 32},
};

// FontFace can be neither copied nor moved, so the map holds it through a pointer.
struct LoadedFace {
    std::unique_ptr<FontFace> face;
    float size = 34;
};

bool LoadFaces(std::map<std::string, LoadedFace>& faces) {
    std::string root = FontPack::FontRoot() + "/";
    std::map<std::string, FontFace::Bytes> files;  // the CJK collection is read once
    for (const FaceSource& s : kFaces) {
        std::string path = root + s.path;
        // A reference into the map, so bytes read on the next line are kept for later rows. The
        // cjk-jp row reads the collection; cjk-kr and cjk-sc find the pointer set and skip the
        // read.
        FontFace::Bytes& bytes = files[path];
        if (!bytes) bytes = FontFace::ReadFile(path);
        if (!bytes) return Fail("cannot read font " + path);
        int index = 0;
        if (s.family) {
            // The face is picked by family name, so the table does not depend on the order of
            // faces in the collection. Rows without a family keep index 0.
            index = FontFace::FindFace(bytes, s.family);
            if (index < 0) return Fail("no face \"" + std::string(s.family) + "\" in " + path);
        }
        auto face = std::make_unique<FontFace>();
        if (!face->Load(bytes, index)) return Fail("cannot load font " + path);
        faces[s.key] = {std::move(face), s.size};
    }
    return true;
}

}  // namespace

namespace LanguagePictures {

bool Write(OutputSet& out) {
    std::map<std::string, LoadedFace> faces;
    if (!LoadFaces(faces)) return false;
    for (const Language& lang : kLanguages) {
        // For an unknown key, operator[] would insert an entry with a null face and the next line
        // would dereference it, so each face name in kLanguages has to be a key in kFaces.
        const LoadedFace& loaded = faces[lang.face];
        const FontFace& face = *loaded.face;
        // Tested before either variant is drawn, so a face that lacks a character stops the run
        // instead of giving a picture with a gap in the name.
        if (!face.Covers(lang.display)) return Fail(std::string("font lacks glyphs for ") + lang.code);
        const struct {
            const char* folder;
            uint32_t colour;
        } variants[] = {{"black", 0x000000}, {"white", 0xFFFFFF}};
        for (const auto& v : variants) {
            AssetImage image(300, 64);
            TextFit fit;
            fit.emPixels = loaded.size;
            fit.maxInkWidth = 284;
            fit.maxInkHeight = 56;
            if (!DrawCentredText(image, face, lang.display, fit, Hex(v.colour))) {
                return Fail(std::string("no ink for language ") + lang.code);
            }
            std::string path = std::string("Icons/Lang/") + v.folder + "/" + lang.code + ".png";
            // The matte follows the variant, black with black text and white with white, so the
            // transparent surroundings match the glyph edges.
            if (!out.WritePng(path, image, Hex(v.colour))) return false;
        }
    }
    return true;
}

}  // namespace LanguagePictures
