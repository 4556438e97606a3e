// The two editable GIMP sources kept in the pack: the maker line picture and
// the template for font preview pictures, each one text layer.
#include "XcfFiles.h"

#include "FontFace.h"
#include "FontPack.h"
#include "TextPicture.h"
#include "XcfWriter.h"

namespace {

bool TextLayer(AssetImage& image, const std::string& text, uint32_t colour, float em) {
    FontFace face;
    std::string path = FontPack::FontRoot() + "/truetype/liberation2/LiberationSans-Regular.ttf";
    if (!face.Load(path)) return Fail("cannot load " + path);
    TextFit fit;
    fit.emPixels = em;
    fit.maxInkWidth = image.Width() - 16.0f;
    fit.maxInkHeight = image.Height() - 8.0f;
    return DrawCentredText(image, face, text, fit, Hex(colour));
}

}  // namespace

namespace XcfFiles {

bool Write(OutputSet& out) {
    // The same maker line as the packed picture App/CopyrightText.png.
    AssetImage copyright(440, 48);
    AssetImage preview(512, 64);
    if (!TextLayer(copyright, "\xC2\xA9 Larkspinel", 0x9E9E9E, 30) ||
        !TextLayer(preview, "FontPreview", 0xFFFFFF, 44)) {
        return Fail("cannot draw the text layers of the GIMP files");
    }
    return out.WriteBytes("App/CopyrightText.xcf", XcfWriter::Encode(copyright, "CopyrightText")) &&
           out.WriteBytes("Icons/Lang/FontPreview.xcf", XcfWriter::Encode(preview, "FontPreview"));
}

}  // namespace XcfFiles
