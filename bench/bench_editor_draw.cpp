// The rich-text editor's frame on screen in a 100,000-character note with
// many format runs: the frame after one typed character (insert, report,
// tick, glyph buffers rebuilt, visible lines drawn; within 16 ms, with its
// page faults: a frame that faults its scratch memory in again is the slow
// kind), the spread of that frame's cost over 20 frames in a row (each
// under 8 ms of CPU), and a frame with nothing changed (only the lines in
// view are visited). Needs a display: run under xvfb-run -a -s "-screen 0 1600x1200x24" with
// LIBGL_ALWAYS_SOFTWARE=1.
// Where the typed frame goes (perf record -g; the spread at load 30, medians
// of seven runs): the main thread 2.1 ms (max 2.6 ms), the whole process
// 15.9 ms (max 16.7 ms). The rest is the driver's rasteriser threads
// shading the glyph quads (two thirds of all samples in their compiled
// fragment code): with the glyph draws left out the process spends 1.4 ms.
// Each quad covers its glyph's cell at the full line height, sampled from
// the 128-pixel page's mipmaps, so the shading follows the area of the
// cells in view, not what changed.
// Spaces drawn without quads (their cells in the pages are blank, as wide
// as the advance; this bench's picture stays the same to the byte, and of
// the gl tests' pictures two change by 1-2 levels in 2-6 pixels: a trace
// of neighbouring cells' ink that space quads sampled). Medians over
// seven interleaved runs of the 20-frame spread at load 27 (before ->
// after): process CPU median 16.7 -> 13.7 ms, max 18.1 -> 15.0 ms; main
// thread median 2.28 -> 1.84 ms, max 2.93 -> 2.53 ms.
// The frame with nothing changed costs as much (a full redraw: main thread
// 1.2 ms, 9 ms by the clock), and the cost follows the quads' area: quads
// cut to half their height (a measure, not a correct picture) took the
// process to 9.5 ms. Cutting a quad to its glyph's inked rows plus what
// the sampled mip levels reach (two texels of level 3 or 4: 16 to 32 of
// the cell's 128 rows on either side) keeps most of a lowercase cell; the
// glyph records do not hold the inked rows.
// The active editor now keeps its text's picture in view in one texture
// of the clip box's size (RTextViewCache) while its background is one
// opaque textured quad under the whole text: a frame copies the kept rows
// back texel for texel and draws glyphs only in the band of rows whose
// lines changed (one or two lines for a typed character), so the shading
// follows what changed. Seven interleaved runs of the 20-frame spread at
// load 18-22 (before -> after): process CPU median 13.5 -> 5.6 ms, max
// 14.5 -> 6.4 ms (largest of the seven 19.0 -> 7.4 ms); main thread median
// 1.71 -> 1.52 ms, max 2.41 -> 2.04 ms. The typed frame at the start,
// middle and end: 8.1 / 8.2 / 7.9 -> 3.6 / 3.7 / 3.1 ms by the clock; the
// frame with nothing changed 7.3 -> 1.6 ms by the clock, main thread 0.94
// -> 0.22 ms. What is left is the main thread (rebuild of the lines around
// the view, about 1.5 ms), the copy back of the kept rows and the clear
// and background under them. The gl tests' pictures stay the same (a
// frame with the kept picture equals a frame drawn in full, under a
// screen that changes colour every frame). Trimming glyph quads to their
// inked rows was not needed after this and was not tried.
// What was left in the rasteriser threads (callgrind, instructions per
// typed frame over the 20-frame spread, all threads counted): 20.0 million
// there and 8.4 million in the main thread, of which the copy back of the
// kept rows, a textured quad over the whole box shaded pixel by pixel, took
// 15.0 million (without it 5.0). The background under it cost nothing
// measurable. A program that only samples the texture (no tint, no scale)
// took the quad to 12.2 million; a window without a depth buffer, which
// lets the driver drop the commands under opaque whole tiles, saved 1.7
// million more. Neither is needed now: the copies both ways are
// framebuffer blits into and out of a texture in the window's byte order,
// which Mesa's software driver does as a copy of rows on the main thread
// (rasteriser threads 20.0 -> 4.2 million, main thread 8.4 -> 8.5). A
// band frame then sends only the lines that reach the band (the others'
// quads were processed and then cut away by the scissor): main thread 8.5
// -> 5.4 million. Seven interleaved runs of the 20-frame spread at load
// 32-42 (before -> after): process CPU median 5.19 -> 1.73 ms, slowest of
// 20 frames (median of the runs) 5.89 -> 2.24 ms, largest of the seven
// 11.0 -> 7.5 ms (one run; the others 1.9-3.8 ms); main thread median
// 1.32 -> 0.96 ms, slowest 1.66 -> 1.46 ms. The typed frame at the start,
// middle and end by the clock 4.00 / 4.11 / 3.42 -> 1.64 / 1.86 / 1.29 ms;
// the frame with nothing changed 2.27 -> 0.62 ms by the clock, main thread
// 0.17 -> 0.33 ms (the row copy is now its work). What is left: the
// rebuild of the lines around the view in the main thread, the glyph batch
// plan of the band, and the wake-ups of the rasteriser threads at the two
// waits a band frame has (the copy back and the capture each wait for the
// drawing queued before them). Seven more interleaved runs at load 20-30:
// process CPU median 4.57 -> 1.71 ms, slowest of 20 (median of the runs)
// 5.81 -> 2.92 ms, largest of the seven 7.94 -> 4.79 ms; main thread
// median 1.21 -> 0.92 ms.
// Since fades came to step at their own pace (every 30 ms of the frame
// clock, not every frame), the editor made here was still fading its
// background in during the 20 measured frames (from alpha 0 in steps of
// 25: some 320 ms of 16 ms frames), and during a fade the text's picture
// is not kept: every frame drew all of it (process CPU median 20-24 ms at
// load 62-65). The editor now gets its frames until the background has
// faded in, as it has on screen by the time anyone types. That showed a
// fault: the backdrop was declared with the background's alpha of its last
// draw, so the frame whose draw took the first fade step copied back a
// picture taken without it (EditorDrawTest's
// AnEditorWhoseBackgroundFadesInShowsEveryStepOfTheFadePerSkin); the
// declaration now asks for a background with no fade step left. What was
// left of a kept frame in the rasteriser threads was the editor's
// background, a textured quad over the whole box shaded under rows that
// the frame then copied back: the panel
// now hands the background's drawing to the text, which draws it once the
// plan is known, under the band only (a band frame) or not at all (a
// frame with nothing changed), when the backdrop's edges leave no pixel in
// doubt. Five interleaved runs at load 62-65, the 20-frame spread, median
// of the runs' medians (min): as on main (frames in the fade) 22.6 (20.8)
// ms process CPU; the code of before with the settled editor 12.7 (11.3)
// ms; after 6.35 (5.54) ms (goal 8 ms); main thread 2.2 / 2.0 / 2.1 ms;
// the frame with nothing changed 2.08 -> 1.02 ms by the clock. The
// pictures of the text and render gl tests (84 files, Day and Night) are
// byte for byte those of before.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGlWindow.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "foundation/RDevice.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RFrameHeap.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextSetup.h"

namespace {

constexpr int kNoteLength = 100000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const RRectF kScreen{0, 0, float(kHeight), float(kWidth)};

struct Scene {
  Scene() {
    // The heap as the program lays it out at start-up (set
    // TARLEN_NO_HEAP_PAD to compare without).
    if (!getenv("TARLEN_NO_HEAP_PAD")) {
      RFrameHeap::KeepPad();
      RFrameHeap::ReturnLargeBlocks();
    }
    window = BenchGlWindow::Open(kWidth, kHeight, "Tarlen editor bench",
                                 {u"GUI/Misc", u"GUI/Edits/Default", u"GUI/Panels/Default"});
    if (!window) return;
    ReRegisterSharedControls();
    ready = true;
  }
  ~Scene() { ClearGuiRegistriesAtStart(); }

  // An active editor filling the window, holding the note with a bold run
  // and a coloured run every 97 characters.
  std::unique_ptr<RGUIEditTextMultiline> MakeEditor() {
    auto editor = std::make_unique<RGUIEditTextMultiline>(true);
    editor->SetSize(float(kWidth), float(kHeight));
    editor->SetBackgroundColor({255, 255, 255, 255});
    editor->SetText(NoteText().c_str());
    RTextRenderMLineMFormat& layout = editor->GetContent()->layout;
    for (uint32_t p = 0; p + 40 < kNoteLength; p += 97) {
      layout.SetBoldRange(true, p, 11);
      layout.SetTextColorRange(RColorRGBA{uint8_t(p % 200), 40, 90, 255}, p + 20, 7);
    }
    editor->GetContent()->SetFade(false);
    editor->GetContent()->LayoutIfDirty();
    editor->SetActivated(true, nullptr, true, false);
    editor->Update();
    // Frames until the editor's background has faded in, as it has on
    // screen by the time anyone types: during the fade the text's picture
    // is not kept and every frame draws all of it.
    const RSprite& background = editor->BackgroundSprite();
    for (int frame = 0; frame < 200 && background.bFade &&
                        background.uCurrentAlpha != background.uTargetAlpha;
         ++frame) {
      Frame(*editor);
    }
    Frame(*editor);
    return editor;
  }

  // One frame of the editor: tick, then the top-layer pass, finished.
  void Frame(RGUIEditTextMultiline& editor) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    editor.Tick();
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    SetClipRect(kScreen);
    SetDrawingTopLayer(true);
    RRectF rect = kScreen;
    editor.Draw(rect, 1.0f);
    SetDrawingTopLayer(false);
    glDisable(GL_SCISSOR_TEST);
    glFinish();
  }

  static std::u16string NoteText() {
    std::u16string text;
    int line = 0;
    while (text.size() < kNoteLength) {
      text += u"Paragraph " + std::u16string(1, char16_t(u'a' + line % 26)) +
              u" holds a sentence or two of plain words, wrapped by the editor.\n";
      ++line;
    }
    text.resize(kNoteLength);
    return text;
  }

  GLFWwindow* window = nullptr;
  bool ready = false;
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

// Page faults of this thread so far.
double MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return double(usage.ru_minflt);
}

double Milliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Typing at the start, the middle or the end of the note (the view follows
// the caret); the character is taken away again outside the timing.
void BM_FrameAfterTypedCharacter(benchmark::State& st) {
  Scene& scene = GetScene();
  if (!scene.ready) {
    st.SkipWithError("needs a display with OpenGL (xvfb-run)");
    return;
  }
  auto editor = scene.MakeEditor();
  RGUITextMultilineContent* content = editor->GetContent();
  const int where = static_cast<int>(st.range(0)) * content->GetTextLength() / 2;
  content->SetCaretPosition(where);
  editor->ScrollCaretIntoView();
  editor->Update();
  scene.Frame(*editor);
  double faults = 0;
  for (auto _ : st) {
    const double faultsBefore = MinorFaults();
    // The frame tick holds the application lock throughout.
    RMutexLock lock(GetAppLock());
    content->SetCaretPosition(where);
    content->InsertText(u"x");
    content->ReportTextChanged();
    scene.Frame(*editor);
    faults += MinorFaults() - faultsBefore;
    st.PauseTiming();
    content->DeleteBackward();
    content->ReportTextChanged();
    scene.Frame(*editor);
    st.ResumeTiming();
  }
  st.counters["faults"] = faults / double(st.iterations());
  editor->SetActivated(false, nullptr, false, false);
}
BENCHMARK(BM_FrameAfterTypedCharacter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Twenty frames after a typed character each, in the middle of the note:
// the slowest one is the figure (a steady frame, not a good average). CPU
// of this thread, of the whole process (the driver's rasterising threads
// too) and the clock, each as min / median / max over the 20 frames.
void BM_TypedCharacterFrameSpread(benchmark::State& st) {
  Scene& scene = GetScene();
  if (!scene.ready) {
    st.SkipWithError("needs a display with OpenGL (xvfb-run)");
    return;
  }
  constexpr int kFrames = 20;
  auto editor = scene.MakeEditor();
  RGUITextMultilineContent* content = editor->GetContent();
  const int where = content->GetTextLength() / 2;
  content->SetCaretPosition(where);
  editor->ScrollCaretIntoView();
  editor->Update();
  scene.Frame(*editor);
  {
    // The first "x" in the note builds its glyph page (once per face and
    // sixteen glyphs): a cost of its own, kept out of the steady frames.
    RMutexLock lock(GetAppLock());
    content->InsertText(u"x");
    content->ReportTextChanged();
    scene.Frame(*editor);
    content->DeleteBackward();
    content->ReportTextChanged();
    scene.Frame(*editor);
  }
  std::vector<double> thread, process, wall;
  for (auto _ : st) {
    for (int frame = 0; frame < kFrames; ++frame) {
      RMutexLock lock(GetAppLock());
      const double t0 = Milliseconds(CLOCK_THREAD_CPUTIME_ID);
      const double p0 = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
      const double w0 = Milliseconds(CLOCK_MONOTONIC);
      content->SetCaretPosition(where + frame);
      content->InsertText(u"x");
      content->ReportTextChanged();
      scene.Frame(*editor);
      thread.push_back(Milliseconds(CLOCK_THREAD_CPUTIME_ID) - t0);
      process.push_back(Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - p0);
      wall.push_back(Milliseconds(CLOCK_MONOTONIC) - w0);
    }
    st.PauseTiming();
    RMutexLock lock(GetAppLock());
    for (int frame = 0; frame < kFrames; ++frame) content->DeleteBackward();
    content->ReportTextChanged();
    scene.Frame(*editor);
    st.ResumeTiming();
  }
  auto report = [&st](const char* name, std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    const std::string prefix(name);
    st.counters[prefix + "_min_ms"] = values.front();
    st.counters[prefix + "_med_ms"] = values[values.size() / 2];
    st.counters[prefix + "_max_ms"] = values.back();
  };
  report("cpu", thread);
  report("proc", process);
  report("wall", wall);
  editor->SetActivated(false, nullptr, false, false);
}
BENCHMARK(BM_TypedCharacterFrameSpread)->Iterations(1)->Unit(benchmark::kMillisecond);

// A frame in which nothing changed.
void BM_FrameUnchanged(benchmark::State& st) {
  Scene& scene = GetScene();
  if (!scene.ready) {
    st.SkipWithError("needs a display with OpenGL (xvfb-run)");
    return;
  }
  auto editor = scene.MakeEditor();
  for (auto _ : st) {
    RMutexLock lock(GetAppLock());
    scene.Frame(*editor);
  }
  editor->SetActivated(false, nullptr, false, false);
}
BENCHMARK(BM_FrameUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
