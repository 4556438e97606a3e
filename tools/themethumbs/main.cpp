// tarlen_themethumbs: draws the theme list's thumbnails, one PNG per
// built-in theme: the same small map (a root with four sub-nodes, two of
// them with two of their own, coloured by the "rainbow" palette) under
// each theme, laid out as the theme lays a map out (a theme without a
// layout of its own: a curved tree to both sides), zoomed to fit and drawn
// off-screen by the program's own drawing at twice the list's item size at
// 150 dpi (370 x 233: 185 wide, 0.63 of that high), its bottom quarter
// left to the theme's name, which the list writes there: the strip is
// darkened so that a light name reads on every theme.
//
// Usage: tarlen_themethumbs <output folder>   (needs a display: run it
// under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1). The PNGs it writes are
// committed under assets/png/Themes/ and copied into the asset pack; rerun
// it after a theme's look changed. Exit code 0 when all 26 were written.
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
#include "render/RPngWriter.h"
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
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

constexpr int kThumbW = 370;
constexpr int kThumbH = 233;
// The map is laid out at this size and zoomed down to the thumbnail.
constexpr float kSceneW = 1110;
constexpr float kSceneH = 699;
// The theme list writes the theme's name over the picture's bottom edge:
// the map keeps out of that strip, which is darkened.
constexpr float kNameStrip = 0.25f;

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

bool DrawTheme(int id, const RColorPalette& rainbow, const std::string& file) {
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
  top->SetTitleText(u"Ideas", nullptr);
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
  // A little above the strip, so that no frame touches it.
  const float mapH = kSceneH * (0.97f - kNameStrip);
  const float zoom = std::max(w / kSceneW, h / mapH);
  canvas->SetZoom(zoom);
  const float cx = (bounds.left + bounds.right) / 2;
  const float cy = (bounds.top + bounds.bottom) / 2;
  canvas->SetScrollPosition(cx - kSceneW * zoom / 2, cy - kSceneH * zoom / 2);
  // The canvas keeps its scroll within its content: the picture itself is
  // drawn higher, the map's middle in the middle of what lies above the
  // strip.
  const float lift = (kSceneH - mapH) / 2 * kThumbH / kSceneH;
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
    for (int i = 3; i < size.width * size.height * 4; i += 4) pixels[i] = 255;
    // The name's strip darkened, so that the list's light caption reads on
    // every theme's background.
    const int strip = static_cast<int>(static_cast<float>(size.height) * (1 - kNameStrip));
    for (int y = strip; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x)
        for (int c = 0; c < 3; ++c) {
          uint8_t& v = pixels[(static_cast<size_t>(y) * size.width + x) * 4 + c];
          v = static_cast<uint8_t>(v * 45 / 100);
        }
    written = WritePngFile(RStringUtils::ToUTF16(file), size.width, size.height, 4, pixels, 0) != 0;
    free(pixels);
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
    std::fprintf(stderr, "themethumbs: no display or OpenGL context\n");
    return 1;
  }
  InstallVevoMapDocument();
  InstallVevoMapEditor();
  InstallThemeStyles();
  RColorPalette rainbow;
  if (!InstallColorSchemaList() || !FindColorPalette(rainbow, u"rainbow")) {
    std::fprintf(stderr, "themethumbs: the colour palettes are missing\n");
    return 1;
  }
  int failures = 0;
  for (int id = 0; id < kThemeCount; ++id) {
    std::u16string name = mapThemeThumbnails.at(id);
    name = name.substr(0, name.find(u'?'));
    const std::string file = std::string(argv[1]) + "/" +
                             RStringUtils::ToUTF8(name.substr(name.find(u'/') + 1)) + ".png";
    if (!DrawTheme(id, rainbow, file)) {
      std::fprintf(stderr, "themethumbs: theme %d not written to %s\n", id, file.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
