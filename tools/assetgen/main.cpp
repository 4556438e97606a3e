// tarlen_assetgen <stage-dir>: writes the procedural assets and the font
// copies into the stage folder, then the list of written files. Silent on
// success; a message on stderr and a non-zero exit on any failure.
#include <cstdio>
#include <string>

#include "FontPack.h"
#include "GuiImages.h"
#include "LanguagePictures.h"
#include "OutputSet.h"
#include "XcfFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarlen_assetgen <stage-dir>\n");
        return 2;
    }
    std::string stage = argv[1];
    OutputSet out(stage);
    bool ok = FontPack::CopyFonts(out) && FontPack::WritePreviews(out, stage) &&
              LanguagePictures::Write(out) && GuiImages::Write(out) && XcfFiles::Write(out) && out.WriteList();
    return ok ? 0 : 1;
}
