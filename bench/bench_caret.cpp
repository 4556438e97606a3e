// Caret moves and selection extensions in an active editor holding a
// 10,000-line text: each must stay well under a millisecond, so the work
// has to follow the lines near the view, not the length of the text or of
// the selection (only lines in view get highlight rectangles). Headless.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RFont.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

using Content = RGUITextMultilineContent;

constexpr int kLines = 10000;

struct Scene {
  Scene() {
    InstallGuiCoreHooks();
    InstallTextEditing();
    ClearGuiRegistriesAtStart();
    ReRegisterSharedControls();
    SetDpi(150, 150);
    SetScreenRect({0, 0, 600, 800});
    GetSavedScreenRect(true);
    RAppClock::SetFrameTime(100000);
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    std::u16string text;
    for (int i = 0; i < kLines; ++i) {
      text += u"Line " + std::u16string(1, char16_t(u'a' + i % 26)) +
              u" with a few words of text in it\n";
    }
    editor = std::make_unique<RGUIEditTextMultiline>(true);
    editor->SetSize(600, 400);
    editor->SetText(text.c_str());
    editor->SetAlignment(0);
    editor->GetContent()->LayoutIfDirty();
    editor->SetActivated(true, nullptr, true, false);
    content = editor->GetContent();
    length = content->GetTextLength();
  }
  ~Scene() {
    editor->SetActivated(false, nullptr, false, false);
    editor.reset();
    ClearGuiRegistriesAtStart();
  }
  std::unique_ptr<RGUIEditTextMultiline> editor;
  Content* content = nullptr;
  int length = 0;
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

// Down and Up in turn from the middle of the text.
void BM_CaretLineMoves(benchmark::State& st) {
  Scene& s = GetScene();
  RTextEditState::GetInstance().ClearSelection();
  s.content->SetCaretPosition(s.length / 2);
  bool down = true;
  for (auto _ : st) {
    s.content->MoveCaret(down ? Content::kMoveLineDown : Content::kMoveLineUp);
    down = !down;
  }
}
BENCHMARK(BM_CaretLineMoves);

// Word moves forward, back to the middle at the end.
void BM_CaretWordMoves(benchmark::State& st) {
  Scene& s = GetScene();
  RTextEditState::GetInstance().ClearSelection();
  s.content->SetCaretPosition(s.length / 2);
  for (auto _ : st) {
    s.content->MoveCaret(Content::kMoveNextWord);
    if (RTextEditState::GetInstance().GetCaretPosition() >= s.length) {
      s.content->SetCaretPosition(s.length / 2);
    }
  }
}
BENCHMARK(BM_CaretWordMoves);

// Shift+Down from the first line: the selection grows a line per step
// until it covers the whole text, then starts again.
void BM_ExtendSelectionByLines(benchmark::State& st) {
  Scene& s = GetScene();
  RTextEditState& state = RTextEditState::GetInstance();
  state.ClearSelection();
  s.content->SetCaretPosition(0);
  const RColorRGBA colour = s.content->GetDefaultSelectionColor();
  for (auto _ : st) {
    s.content->ExtendSelection(Content::kMoveLineDown, colour);
    if (state.GetCaretPosition() >= s.length - 40) {
      st.PauseTiming();
      state.ClearSelection();
      s.content->SetCaretPosition(0);
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ExtendSelectionByLines);

// Shift+Right at the end of a selection that spans the whole text but one
// character.
void BM_ExtendLongSelectionByOneCharacter(benchmark::State& st) {
  Scene& s = GetScene();
  const RColorRGBA colour = s.content->GetDefaultSelectionColor();
  s.content->SetCaretPosition(s.length - 1);
  s.content->SelectRange(0, s.length - 1, colour);
  bool right = true;
  for (auto _ : st) {
    s.content->ExtendSelection(right ? Content::kMoveNextStop : Content::kMovePrevStop, colour);
    right = !right;
  }
}
BENCHMARK(BM_ExtendLongSelectionByOneCharacter);

void BM_SelectAll(benchmark::State& st) {
  Scene& s = GetScene();
  for (auto _ : st) s.content->SelectAll();
}
BENCHMARK(BM_SelectAll);

}  // namespace
