#pragma once
// SampleMapPicture: what the theme thumbnails' and the built-in templates'
// generators share: a hidden window with the program's drawing set up (as
// the benches' BenchGlWindow makes it, plus the widgets and the default
// font), the same small map (a root with four sub-nodes, two of them with
// two of their own, coloured by the "rainbow" palette) under a theme and
// laid out as the theme lays a map out (without a layout of its own: a
// curved tree to both sides), zoomed to fit a part of the scene, and drawn
// off-screen with its fades run to their end.
//
// Header only, for the generators' single sources; main thread, with the
// window's context current. Open answers false without a display or a
// context; Draw answers null when no off-screen target can be made.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchGlWindow.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "render/RFont.h"
#include "render/ROffscreenRender.h"
#include "render/RTexture.h"
#include "styles/RColorSchemaList.h"
#include "styles/RThemeStyles.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace SampleMapPicture {

// The window, its drawing and the default font; the screen is the scene.
inline bool Open(int width, int height, float sceneW, float sceneH, const char* title) {
  if (!BenchGlWindow::Open(width, height, title, {u"GUI/Misc"})) return false;
  InstallGuiWidgets();
  SetScreenRect({0, 0, sceneH, sceneW});
  GetSavedScreenRect(true);
  return RFont::EnsureFamilyLoaded(u"LiberationSans");
}

// A generator's start: its one argument (the output folder), the window,
// the map's and themes' tables and the "rainbow" palette; the exit code
// to end with when it fails (said on stderr), else 0.
inline int Start(int argc, char** argv, const char* tool, int width, int height, float sceneW,
                 float sceneH, RColorPalette& rainbow) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  if (!Open(width, height, sceneW, sceneH, tool)) {
    std::fprintf(stderr, "%s: no display or OpenGL context\n", tool);
    return 1;
  }
  InstallVevoMapDocument();
  InstallVevoMapEditor();
  InstallThemeStyles();
  if (!InstallColorSchemaList() || !FindColorPalette(rainbow, u"rainbow")) {
    std::fprintf(stderr, "%s: the colour palettes are missing\n", tool);
    return 1;
  }
  return 0;
}

// The title measured and the node sized around it, as the first frames
// after a title is set do.
inline void Fit(RGUIVevoMapNode* node) {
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

inline std::vector<RGUIVevoMapNode*> Branch(RGUIVevoMapNode* top) {
  std::vector<RGUIVevoMapNode*> all{top};
  for (size_t i = 0; i < all.size(); ++i)
    for (const auto& [index, sub] : all[i]->subNodes) all.push_back(sub);
  return all;
}

inline void Frames(RGUIVevoMapEditor* editor, int n) {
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

// The sample map under `theme` with `rootTitle` on its root, laid out in
// a scene of sceneW x sceneH and zoomed so that it fills the scene's upper
// mapH with a margin, centred. Owned by the caller.
inline RGUIVevoMapEditor* Make(int theme, const RColorPalette& rainbow,
                               const std::u16string& rootTitle, float sceneW, float sceneH,
                               float mapH) {
  auto* editor = new RGUIVevoMapEditor(nullptr, false, true);
  editor->SetSize(sceneW, sceneH);
  RGUIPanel* canvas = editor->GetCanvas();
  canvas->SetPosition(0, 0);
  canvas->SetSize(sceneW, sceneH);
  canvas->SetContentMargins(0, 0);
  canvas->SetZoomEnabled(true);
  canvas->SetMinimumZoom(0.01f);

  // New text takes the theme's text colour.
  editor->mapTheme = theme;
  editor->themeStyle = FindThemeStyle(theme);
  RGUIVevoMapNode* top = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  top->SetTitleText(rootTitle.c_str(), nullptr);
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
  RVevoMapThemes::SetTheme(editor, theme, false, true, true, nullptr);
  const ThemeLevelStyle& style = FindThemeStyle(theme);
  const int layout = style.eRootSubNodeLayout != -1 ? style.eRootSubNodeLayout : 1;
  const int direction = style.eRootLayoutDirection != -1 ? style.eRootLayoutDirection : 6;
  for (RGUIVevoMapNode* node : Branch(top)) Fit(node);
  RVevoMapLayout::SetSubNodeLayout(top, layout, direction, true, false);
  top->bLayoutSchemaRoot = true;
  top->SetPosition(sceneW / 2, sceneH / 2);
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
  const float zoom = std::max(w / sceneW, h / mapH);
  canvas->SetZoom(zoom);
  const float cx = (bounds.left + bounds.right) / 2;
  const float cy = (bounds.top + bounds.bottom) / 2;
  canvas->SetScrollPosition(cx - sceneW * zoom / 2, cy - sceneH * zoom / 2);
  Frames(editor, 6);
  return editor;
}

// The editor drawn into width x height RGBA pixels (malloc'ed; `size`
// tells their layout), the scene `lift` pixels higher than it lies.
inline uint8_t* Draw(RGUIVevoMapEditor* editor, int width, int height, float sceneW,
                     float sceneH, float lift, ROffscreenSize& size) {
  const RColorRGBA back = editor->GetCanvas()->GetBackgroundColor();
  if (!ComputeOffscreenSize(width, height, size)) return nullptr;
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
    pixels = RenderOffscreenPixels(width, height, size, back, [&](const RRectF&) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      const float scale = sceneW / static_cast<float>(width);
      RRectF rect{-lift, 0, sceneH - lift, sceneW};
      editor->Draw(rect, scale);
    });
  }
  return pixels;
}

// The editor gone, with the controls it queued for deletion.
inline void Release(RGUIVevoMapEditor* editor) {
  delete editor;
  for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
}

}  // namespace SampleMapPicture
