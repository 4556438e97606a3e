/*
 * Stages the font files of the pack and draws a preview picture for each family in the menu.
 * CopyFonts walks a table of asset and source names, reads each source whole, converts it where
 * needed, checks that it loads and hands the bytes to the OutputSet. WritePreviews reads the
 * staged copies back, so CopyFonts has to succeed first and stageDir must be the folder the
 * OutputSet writes into. Both stop at the first failure, and files staged before that point stay
 * where they are.
 */
#include "FontPack.h"

#include <vector>

#include "CffToTrueType.h"
#include "FontFace.h"
#include "TextPicture.h"

namespace {

// One staged file and where its bytes come from. The extension of the asset, not that of the
// source, decides whether a conversion is considered, so one source can feed two entries:
// KaushanScript-Regular.otf is copied for the .otf asset and goes through the outline check for
// the .ttf asset.
struct FontFile {
    const char* asset;   // file name under Fonts/FNT
    const char* source;  // path under the font root
};

// Decorative families are stand-ins of the same spirit (see SOURCES.md). A
// ".ttf" whose source has PostScript outlines is converted to TrueType
// outlines; a ".otf" is copied as it is.
const FontFile kFonts[] = {
    {"AlexBrushRegular.ttf", "truetype/kristi/Kristi.ttf"},
    {"CapsuulaRegular.ttf", "truetype/eurofurence/eurof55.ttf"},
    {"CrimsonTextRegular.ttf", "truetype/ebgaramond/EBGaramond12-Regular.ttf"},
    {"DesyrelRegular.ttf", "truetype/breip/Breip.ttf"},
    {"DymaxionScriptRegular.ttf", "opentype/havana/Havana-Regular.otf"},
    {"EnigmaticRegular.ttf", "truetype/klaudia-berenika/Klaudia.ttf"},
    {"EraserRegular.ttf", "truetype/humor-sans/Humor-Sans.ttf"},
    {"FortySecondStreetRegular.ttf", "truetype/klaudia-berenika/Berenika.ttf"},
    {"GotaLightRegular.otf", "truetype/comfortaa/Comfortaa-Light.ttf"},
    {"GotaLightRegular.ttf", "truetype/comfortaa/Comfortaa-Light.ttf"},
    {"GotaRegular.otf", "truetype/comfortaa/Comfortaa-Regular.ttf"},
    {"GotaRegular.ttf", "truetype/comfortaa/Comfortaa-Regular.ttf"},
    {"HigherRegular.ttf", "opentype/yanone-kaffeesatz/YanoneKaffeesatz-Regular.otf"},
    {"JinkyRegular.ttf", "opentype/comic-neue/ComicNeue-Regular.otf"},
    {"KaushanScriptRegular.otf", "opentype/kaushanscript/KaushanScript-Regular.otf"},
    {"KaushanScriptRegular.ttf", "opentype/kaushanscript/KaushanScript-Regular.otf"},
    {"LiberationMonoBold.ttf", "truetype/liberation2/LiberationMono-Bold.ttf"},
    {"LiberationMonoBoldItalic.ttf", "truetype/liberation2/LiberationMono-BoldItalic.ttf"},
    {"LiberationMonoItalic.ttf", "truetype/liberation2/LiberationMono-Italic.ttf"},
    {"LiberationMonoRegular.ttf", "truetype/liberation2/LiberationMono-Regular.ttf"},
    {"LiberationSansBold.ttf", "truetype/liberation2/LiberationSans-Bold.ttf"},
    {"LiberationSansBoldItalic.ttf", "truetype/liberation2/LiberationSans-BoldItalic.ttf"},
    {"LiberationSansItalic.ttf", "truetype/liberation2/LiberationSans-Italic.ttf"},
    {"LiberationSansRegular.ttf", "truetype/liberation2/LiberationSans-Regular.ttf"},
    {"LiberationSerifBold.ttf", "truetype/liberation2/LiberationSerif-Bold.ttf"},
    {"LiberationSerifBoldItalic.ttf", "truetype/liberation2/LiberationSerif-BoldItalic.ttf"},
    {"LiberationSerifItalic.ttf", "truetype/liberation2/LiberationSerif-Italic.ttf"},
    {"LiberationSerifRegular.ttf", "truetype/liberation2/LiberationSerif-Regular.ttf"},
    {"NotoNaskhArabicRegular.ttf", "truetype/noto/NotoNaskhArabic-Regular.ttf"},
    {"NotoSansGeorgianRegular.ttf", "truetype/noto/NotoSansGeorgian-Regular.ttf"},
    {"NotoSansKhmerRegular.ttf", "truetype/noto/NotoSansKhmer-Regular.ttf"},
    {"NotoSansSouthAsianRegular.ttf", "truetype/noto/NotoSansDevanagari-Regular.ttf"},
    {"NotoSansSymbolsRegular.ttf", "truetype/noto/NotoSansSymbols-Regular.ttf"},
    {"NotoSansThaiRegular.ttf", "truetype/noto/NotoSansThai-Regular.ttf"},
    {"PecitaRegular.otf", "truetype/rufscript/Rufscript010.ttf"},
    {"PecitaRegular.ttf", "truetype/rufscript/Rufscript010.ttf"},
    {"SofiaRegular.otf", "opentype/dancingscript/DancingScript-Regular.otf"},
    {"SofiaRegular.ttf", "opentype/dancingscript/DancingScript-Regular.otf"},
    {"SouciSansRegular.ttf", "truetype/okolaks/okolaksRegular.ttf"},
    {"SpinCycle3DRegular.otf", "truetype/aenigma/gyneric3.ttf"},
    {"SpinCycle3DRegular.ttf", "truetype/aenigma/gyneric3.ttf"},
    {"SpinCycleRegular.otf", "truetype/aenigma/gyneric.ttf"},
    {"SpinCycleRegular.ttf", "truetype/aenigma/gyneric.ttf"},
};

// The families the font menu offers, each shown by its regular face.
const char* const kPreviewFamilies[] = {
    "AlexBrush", "Capsuula",      "CrimsonText",     "Desyrel",        "DymaxionScript", "Enigmatic", "Eraser",
    "FortySecondStreet", "Gota",  "GotaLight",       "Higher",         "Jinky",          "KaushanScript",
    "LiberationMono", "LiberationSans", "LiberationSerif", "Pecita",   "Sofia",          "SouciSans",
    "SpinCycle",     "SpinCycle3D",
};

}  // namespace

namespace FontPack {

// Returned without a trailing slash; CopyFonts and LoadFaces in LanguagePictures.cpp add one
// before appending the paths of their tables.
std::string FontRoot() {
    return "/usr/share/fonts";
}

// No entry is optional: a source that is missing, cannot be converted or does not load ends the
// loop with false, so true means that the whole table was staged.
bool CopyFonts(OutputSet& out) {
    std::string root = FontRoot() + "/";
    for (const FontFile& f : kFonts) {
        std::string source = root + f.source;
        FontFace::Bytes bytes = FontFace::ReadFile(source);
        if (!bytes) return Fail("missing font " + source + " (run scripts/setup-deps.sh)");
        // ReadFile hands out shared, read-only bytes, while a conversion has to replace them, so
        // the work goes on in a private copy.
        std::vector<uint8_t> font(bytes->begin(), bytes->end());
        std::string asset = f.asset;
        if (asset.ends_with(".ttf") && CffToTrueType::HasCffOutlines(font)) {
            std::vector<uint8_t> converted;
            std::string error;
            if (!CffToTrueType::Convert(font, converted, error)) return Fail("cannot convert " + source + ": " + error);
            font.swap(converted);
        }
        // Checked after the conversion and before the write, so a bad conversion is caught as well
        // as a bad source, and bytes that stb_truetype rejects do not reach the stage.
        if (!FontFace::CanLoad(std::vector<unsigned char>(font.begin(), font.end()))) {
            return Fail("not a usable font: " + source);
        }
        if (!out.WriteBytes("Fonts/FNT/" + asset, font)) return false;
    }
    return true;
}

// Each name in kPreviewFamilies needs a kFonts asset called the name plus "Regular.ttf": "Gota"
// loads Fonts/FNT/GotaRegular.ttf and gives Fonts/FNT/Previews/Gota.png. The name is also the text
// that is drawn.
bool WritePreviews(OutputSet& out, const std::string& stageDir) {
    for (const char* family : kPreviewFamilies) {
        std::string name = family;
        FontFace face;
        std::string path = stageDir + "/Fonts/FNT/" + name + "Regular.ttf";
        if (!face.Load(path)) return Fail("cannot load staged font " + path);
        // White: the menus tint preview pictures with the skin's text colour.
        AssetImage image(512, 64);
        TextFit fit;
        fit.emPixels = 44;
        fit.inkHeight = 40;
        // In the 512 x 64 picture, 496 leaves 8 pixels on either side of centred ink, and the 58
        // below leaves 3 above and under it.
        fit.maxInkWidth = 496;
        fit.maxInkHeight = 58;
        if (!DrawCentredText(image, face, name, fit, Hex(0xFFFFFF))) return Fail("no ink for preview " + name);
        // The matte equals the text colour, so transparent pixels carry white too and soft glyph
        // edges pick up no dark fringe when the picture is scaled with filtering.
        if (!out.WritePng("Fonts/FNT/Previews/" + name + ".png", image, Hex(0xFFFFFF))) return false;
    }
    return true;
}

}  // namespace FontPack
