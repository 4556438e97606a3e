// Text controls at map scale: what each object of a map's controls costs on
// the heap. Measured as heap growth (mallinfo2) over 50,000 objects, in
// bytes per object. Needs a display for the drawn figures: run under
// xvfb-run -a -s "-screen 0 1600x1200x24" with LIBGL_ALWAYS_SOFTWARE=1.
//
// ---- buttons ----
// A map node carries two buttons that most nodes never show: the notes
// button (skin "GUI/Buttons/Round", icon "Icons/Simple/64x64/Notes") and a
// second one. Figures: a button never shown, the same laid out and drawn,
// and a captioned skin button laid out and drawn; with a breakdown of what
// a button holds. Bytes per button (Release, 50,000 buttons, medians of
// five runs interleaved with the code before parts were made late, load
// about 14 on this machine):
//   never shown (node button)        1053  (3405 before)
//   node button laid out and drawn   1408  (3392 before)
//   captioned button, drawn          2959  (3903 before)
// Goals: never shown at most 0.6 KB, laid out and drawn at most 1.5 KB.
// The control base alone (BareControl: the RGUIControl record, its
// registry entries and the skin name) takes 592 bytes, so the first goal
// needs a slimmer RGUIControl; the button's own share of a never-shown
// button is 448 bytes (2800 before). A caption line costs 1040 bytes
// before layout and 1616 laid out, hence the captioned figure.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"

namespace {

constexpr int kObjects = 50000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const RRectF kScreen{0, 0, float(kHeight), float(kWidth)};

int64_t HeapInUse() { return static_cast<int64_t>(mallinfo2().uordblks); }

struct ButtonScene {
  ButtonScene() {
    if (!getenv("DISPLAY") || !glfwInit()) return;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(kWidth, kHeight, "Tarlen button bench", nullptr, nullptr);
    if (!window) return;
    glfwMakeContextCurrent(window);
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    const int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
    const int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
    RGLCaps::SetFeatureLevel(float(major) + float(minor) / 10.0f);
    InstallGuiCoreHooks();
    ClearGuiRegistriesAtStart();
    SetDpi(150, 150);
    SetScreenRect(kScreen);
    GetSavedScreenRect(true);
    RAppClock::SetFrameTime(100000);
    if (!Main_CreateShaderPrograms() || !RShaderPrograms::CreateDefaultTexCoordBuffer()) return;
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);
    RAnimation::EnumerateAnimations(u"");
    RAnimation::LoadAnimations(
        {u"GUI/Misc", u"GUI/Buttons/Round", u"GUI/Buttons/Flat", u"Icons/Simple/64x64"});
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    RFont::EnsureFamilyLoaded(u"LiberationSans");
    ReRegisterSharedControls();
    ready = true;
  }
  ~ButtonScene() { ClearGuiRegistriesAtStart(); }

  GLFWwindow* window = nullptr;
  bool ready = false;
};

ButtonScene& GetButtonScene() {
  static ButtonScene scene;
  return scene;
}

// The node's notes button as the node makes it.
RGUIButton* MakeNodeButton() {
  auto* button = new RGUIButton(100, nullptr, nullptr, true);
  button->SetCurrentResource(u"GUI/Buttons/Round");
  button->SetIcon(u"Icons/Simple/64x64/Notes");
  button->SetSize(16, 16);
  return button;
}

RGUIButton* MakeCaptionButton() {
  auto* button = new RGUIButton(7, nullptr, nullptr, true);
  button->SetText(u"Open map");
  button->SetSize(120, 40);
  return button;
}

void LayOutAndDraw(RGUIButton& button) {
  button.Update();
  RRectF rect = kScreen;
  button.Draw(rect, 1.0f);
}

enum Kind { kNodeNeverShown, kNodeShown, kCaptionShown };

// Heap per button over kObjects buttons, built (and drawn) outside the
// loop's timing so that the figure is the steady cost, not the peak.
void BM_ButtonHeap(benchmark::State& state) {
  ButtonScene& scene = GetButtonScene();
  if (!scene.ready) {
    state.SkipWithError("needs a display with OpenGL (xvfb-run)");
    return;
  }
  const Kind kind = static_cast<Kind>(state.range(0));
  double perObject = 0;
  for (auto _ : state) {
    std::vector<RGUIButton*> buttons;
    buttons.reserve(kObjects);
    malloc_trim(0);
    const int64_t before = HeapInUse();
    for (int i = 0; i < kObjects; ++i) {
      RGUIButton* button = kind == kCaptionShown ? MakeCaptionButton() : MakeNodeButton();
      if (kind == kNodeNeverShown) button->SetVisible(false);
      if (kind != kNodeNeverShown) LayOutAndDraw(*button);
      buttons.push_back(button);
    }
    glFinish();
    const int64_t after = HeapInUse();
    perObject = double(after - before) / kObjects;
    state.PauseTiming();
    for (RGUIButton* button : buttons) button->DeleteLater();
    DeleteQueuedControls();
    DeleteQueuedVertexBuffers();
    state.ResumeTiming();
  }
  state.counters["bytes_per_button"] = perObject;
}
BENCHMARK(BM_ButtonHeap)
    ->Arg(kNodeNeverShown)
    ->Arg(kNodeShown)
    ->Arg(kCaptionShown)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What a button holds: the record and the heap of its parts, each measured
// alone over kObjects copies.
template <typename Keep, typename Make>
double HeapPer(Make make) {
  std::vector<Keep> keep;
  keep.reserve(kObjects);
  malloc_trim(0);
  const int64_t before = HeapInUse();
  for (int i = 0; i < kObjects; ++i) keep.push_back(make());
  const double per = double(HeapInUse() - before) / kObjects;
  if constexpr (std::is_pointer_v<Keep>) {
    for (Keep control : keep) control->DeleteLater();
    DeleteQueuedControls();
  }
  return per;
}

// The control base alone, as a button's base holds it: the registries'
// entries and the skin resource name.
class BareControl : public RGUIControl {
 public:
  BareControl() : RGUIControl(0, true) { SetCurrentResource(u"GUI/Buttons/Round"); }
  void Draw(RRectF&, float) override {}
};

void BM_ButtonBreakdown(benchmark::State& state) {
  ButtonScene& scene = GetButtonScene();
  if (!scene.ready) {
    state.SkipWithError("needs a display with OpenGL (xvfb-run)");
    return;
  }
  for (auto _ : state) {
    state.counters["record_RGUIButton"] = double(sizeof(RGUIButton));
    state.counters["record_RGUIControl"] = double(sizeof(RGUIControl));
    state.counters["heap_control_base"] =
        HeapPer<RGUIControl*>([]() -> RGUIControl* { return new BareControl(); });
    state.counters["heap_node_button_never_shown"] = HeapPer<RGUIControl*>([]() -> RGUIControl* {
      RGUIButton* button = MakeNodeButton();
      button->SetVisible(false);
      return button;
    });
    RGUIButton* probe = MakeNodeButton();
    state.counters["node_button_drop_shadow"] = probe->dropShadow != nullptr;
    probe->DeleteLater();
    DeleteQueuedControls();
    state.counters["heap_sprite"] =
        HeapPer<std::unique_ptr<RSprite>>([] { return std::make_unique<RSprite>(); });
    state.counters["heap_caption_line"] = HeapPer<std::unique_ptr<RSprite>>([] {
      auto line = std::make_unique<RSpriteTextSingleline>();
      line->SetTextColor({20, 20, 20, 255});
      return line;
    });
    state.counters["heap_caption_line_laid_out"] = HeapPer<std::unique_ptr<RSprite>>([] {
      auto line = std::make_unique<RSpriteTextSingleline>();
      line->SetTextColor({20, 20, 20, 255});
      line->SetText(u"Open map");
      line->SetTextHeight(20);
      line->GetTextWidth();
      return line;
    });
  }
}
BENCHMARK(BM_ButtonBreakdown)->Iterations(1);

}  // namespace
