// tarlen_templatemaker: makes the eight built-in templates of the template
// gallery. Each is a small map (a root with four sub-nodes, two of them
// with two of their own, coloured by the "rainbow" palette) in the theme
// its name stands for, laid out as the theme lays a map out, written as
// the gallery's three files in <output folder>/<name>/: "<name>.nodl" (the
// native document: Header.xml and Content.xml in a 7z archive),
// "Header.xml" (the same header part) and "Preview.jpg" (the map drawn
// off-screen by the program's own drawing, 440 x 440, zoomed to fit).
// Both times of the header are fixed, so that a rerun changes nothing a
// tile compares.
//
// Usage: tarlen_templatemaker <output folder>   (needs a display: run it
// under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1). Its output is committed
// under assets/png/Templates/Simple/ and copied into the asset pack.
// Exit code 0 when all eight were written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "render/RJpegWriter.h"
#include "styles/RColorSchemaList.h"
#include "styles/RThemeStyles.h"
#include "tools/common/SampleMapPicture.h"
#include "vevomap/document/RVevoMapXml.h"

namespace {

constexpr int kThumbW = 440;
constexpr int kThumbH = 440;
// The map is laid out at this size and zoomed down to the picture.
constexpr float kSceneW = 880;
constexpr float kSceneH = 880;
// 2026-01-01: both header times.
constexpr int64_t kTemplateTime = 1767225600;

struct Template {
  const char* name;
  int theme;
};
// The gallery's built-in templates and the themes their names stand for.
constexpr Template kTemplates[] = {
    {"Tarlen", 0},     {"Tarlen Dark", 1}, {"Engineer", 10},   {"Explore", 13},
    {"Minty", 17},     {"Pastel", 2},      {"Tron Green", 20}, {"Tron Orange", 21},
};

bool MakeTemplate(int id, const RColorPalette& rainbow, const std::string& folder,
                  const std::string& name) {
  RGUIVevoMapEditor* editor = SampleMapPicture::Make(id, rainbow, RStringUtils::ToUTF16(name),
                                                     kSceneW, kSceneH, kSceneH);
  ROffscreenSize size;
  uint8_t* pixels = SampleMapPicture::Draw(editor, kThumbW, kThumbH, kSceneW, kSceneH, 0, size);
  bool written = false;
  if (pixels) {
    std::vector<uint8_t> rgb(static_cast<size_t>(size.width) * size.height * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i)
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = pixels[i * 4 + c];
    free(pixels);
    const std::u16string out = RStringUtils::ToUTF16(folder + "/" + name);
    RFile::CreateFolderTree(out);
    written = WriteJpegFile(out + u"/Preview.jpg", rgb.data(), size.width, size.height, 3, 85);
    // The two parts, then the archive of them, as a save writes them.
    editor->tCreationTime = kTemplateTime;
    editor->tModificationTime = kTemplateTime;
    editor->SetModified(false);
    const std::u16string work = out + u"/.parts";
    RFile::CreateFolderTree(work);
    const std::u16string header = work + u"/Header.xml";
    const std::u16string content = work + u"/Content.xml";
    const std::u16string archive = out + u"/" + RStringUtils::ToUTF16(name) + u".nodl";
    RFile::DeleteFile(archive);
    written = written && WriteMapHeader(editor, header) &&
              WriteMapContent(editor, content, RProcessInterface::Key()) &&
              ArchiveAddStored({header, content}, archive) && ArchiveTest(archive) &&
              RFile::CopyFile(header, out + u"/Header.xml", false);
    RFile::DeleteFolder(work);
  }
  SampleMapPicture::Release(editor);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  RColorPalette rainbow;
  if (const int failed = SampleMapPicture::Start(argc, argv, "templatemaker", kThumbW, kThumbH, kSceneW,
                                                 kSceneH, rainbow)) {
    return failed;
  }
  int failures = 0;
  for (const Template& t : kTemplates) {
    if (!MakeTemplate(t.theme, rainbow, argv[1], t.name)) {
      std::fprintf(stderr, "templatemaker: %s not written\n", t.name);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
