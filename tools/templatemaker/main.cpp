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
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RFile.h"
#include "foundation/RunSevenZip.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RTexture.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenRender.h"
#include "render/RJpegWriter.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "styles/RColorSchemaList.h"
#include "styles/RThemeStyles.h"
#include "styles/RThemeTables.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapXml.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapThemes.h"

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

bool OpenContext() {
  if (!std::getenv("DISPLAY") || !glfwInit()) return false;
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(kThumbW, kThumbH, "themethumbs", nullptr, nullptr);
  if (!window) return false;
  glfwMakeContextCurrent(window);
  RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
  const int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
  const int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
  RGLCaps::SetFeatureLevel(float(major) + float(minor) / 10.0f);
  InstallGuiCoreHooks();
  InstallTextEditing();
  InstallGuiWidgets();
  ClearGuiRegistriesAtStart();
  SetDpi(150, 150);
  SetScreenRect({0, 0, kSceneH, kSceneW});
  GetSavedScreenRect(true);
  RAppClock::SetFrameTime(100000);
  if (!Main_CreateShaderPrograms() || !RShaderPrograms::CreateDefaultTexCoordBuffer())
    return false;
  RAnimation::EnumerateAnimations(u"");
  RAnimation::LoadAnimations({u"GUI/Misc"});
  RFont::EnumerateFonts(u"");
  RFont::InitFallbackRanges();
  return RFont::EnsureFamilyLoaded(u"LiberationSans");
}

// The title measured and the node sized around it, as the first frames
// after a title is set do.
void Fit(RGUIVevoMapNode* node) {
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* item = node->GetChild(i);
      if (item->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(item)->GetContent();
      if (!content) continue;
      if (k == 0 && content->ctControlType == 42)
        static_cast<RGUIEditTextMultiline*>(content)->SetSizeLimits(true, 4044, 0, 500, 0, 500,
                                                                    500, false);
      content->Update();
      item->FitToContent();
      item->Update();
    }
  }
  node->LayoutContent(false, false);
}

std::vector<RGUIVevoMapNode*> Branch(RGUIVevoMapNode* top) {
  std::vector<RGUIVevoMapNode*> all{top};
  for (size_t i = 0; i < all.size(); ++i)
    for (const auto& [index, sub] : all[i]->subNodes) all.push_back(sub);
  return all;
}

void Frames(RGUIVevoMapEditor* editor, int n) {
  for (int f = 0; f < n; ++f) {
    RInput::DeliverQueuedMessages();
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    RGUIPanel* canvas = editor->GetCanvas();
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      canvas->GetChild(i)->Update();
      canvas->GetChild(i)->Tick();
    }
    canvas->OnLayoutInvalidated();
    canvas->Update();
  }
}

bool MakeTemplate(int id, const RColorPalette& rainbow, const std::string& folder,
                  const std::string& name) {
  auto* editor = new RGUIVevoMapEditor(nullptr, false, true);
  editor->SetSize(kSceneW, kSceneH);
  RGUIPanel* canvas = editor->GetCanvas();
  canvas->SetPosition(0, 0);
  canvas->SetSize(kSceneW, kSceneH);
  canvas->SetContentMargins(0, 0);
  canvas->SetZoomEnabled(true);
  canvas->SetMinimumZoom(0.01f);

  // New text takes the theme's text colour.
  editor->mapTheme = id;
  editor->themeStyle = FindThemeStyle(id);
  RGUIVevoMapNode* top = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  top->SetTitleText(RStringUtils::ToUTF16(name).c_str(), nullptr);
  const char16_t* subs[] = {u"Plan", u"Goals", u"Team", u"Notes"};
  std::vector<RGUIVevoMapNode*> level1;
  for (const char16_t* title : subs) {
    RGUIVevoMapNode* sub = editor->AddNode(top, new RGUIVevoMapNode(true), true, false, -1);
    sub->SetTitleText(title, nullptr);
    level1.push_back(sub);
  }
  for (int k : {0, 2}) {
    for (const char16_t* title : {u"One", u"Two"}) {
      RGUIVevoMapNode* leaf =
          editor->AddNode(level1[k], new RGUIVevoMapNode(true), true, false, -1);
      leaf->SetTitleText(title, nullptr);
    }
  }
  editor->OrderCanvasChildren();
  RColorSchema schema;
  schema.paletteName = u"rainbow";
  schema.groups = rainbow.groups;
  schema.cThemeBackColors = rainbow.cThemeBackColors;
  schema.type = 3;
  schema.con = 1;
  RVevoMapColorSchemas::MarkForSchemaUpdate(top, true);
  RVevoMapColorSchemas::ApplyColorSchema(top, schema, true, true, false, true);
  RVevoMapThemes::SetTheme(editor, id, false, true, true, nullptr);
  const ThemeLevelStyle& theme = FindThemeStyle(id);
  const int layout = theme.eRootSubNodeLayout != -1 ? theme.eRootSubNodeLayout : 1;
  const int direction = theme.eRootLayoutDirection != -1 ? theme.eRootLayoutDirection : 6;
  for (RGUIVevoMapNode* node : Branch(top)) Fit(node);
  RVevoMapLayout::SetSubNodeLayout(top, layout, direction, true, false);
  top->bLayoutSchemaRoot = true;
  top->SetPosition(kSceneW / 2, kSceneH / 2);
  RVevoMapLayout::RelayoutFromTop(top);
  Frames(editor, 6);

  // The map's bounds, centred with a margin.
  RRectF bounds{1e9f, 1e9f, -1e9f, -1e9f};
  for (RGUIVevoMapNode* node : Branch(top)) {
    bounds.left = std::min(bounds.left, node->iRelativeX);
    bounds.top = std::min(bounds.top, node->iRelativeY);
    bounds.right = std::max(bounds.right, node->iRelativeX + node->iWidth);
    bounds.bottom = std::max(bounds.bottom, node->iRelativeY + node->iHeight);
  }
  const float margin = 30;
  const float w = bounds.right - bounds.left + 2 * margin;
  const float h = bounds.bottom - bounds.top + 2 * margin;
  const float zoom = std::max(w / kSceneW, h / kSceneH);
  canvas->SetZoom(zoom);
  const float cx = (bounds.left + bounds.right) / 2;
  const float cy = (bounds.top + bounds.bottom) / 2;
  canvas->SetScrollPosition(cx - kSceneW * zoom / 2, cy - kSceneH * zoom / 2);
  const float lift = 0;
  Frames(editor, 6);

  const RColorRGBA back = canvas->GetBackgroundColor();
  ROffscreenSize size;
  if (!ComputeOffscreenSize(kThumbW, kThumbH, size)) return false;
  uint8_t* pixels = nullptr;
  // Fades run to their end over a few passes.
  for (int pass = 0; pass < 12; ++pass) {
    if (pixels) free(pixels);
    // Sprites count their fades from the monotonic clock they were made
    // at: the frame time runs on from it.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    RAppClock::SetFrameTime(std::max(RAppClock::GetFrameTime(), now) + 100);
    // The frame's texture uploads the drawing asked for.
    for (int step = 0; step < 8; ++step) {
      RMutexLock lock(GetAppLock());
      UploadOnePendingTexture();
      RInput::DeliverQueuedMessages();
    }
    pixels = RenderOffscreenPixels(kThumbW, kThumbH, size, back, [&](const RRectF&) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      const float scale = kSceneW / kThumbW;
      RRectF rect{-lift, 0, kSceneH - lift, kSceneW};
      editor->Draw(rect, scale);
    });
  }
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
  delete editor;
  for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  if (!OpenContext()) {
    std::fprintf(stderr, "templatemaker: no display or OpenGL context\n");
    return 1;
  }
  InstallVevoMapDocument();
  InstallVevoMapEditor();
  InstallThemeStyles();
  RColorPalette rainbow;
  if (!InstallColorSchemaList() || !FindColorPalette(rainbow, u"rainbow")) {
    std::fprintf(stderr, "templatemaker: the colour palettes are missing\n");
    return 1;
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
