// Typing one character through the editor in a 100,000-character note with
// many format runs (under 2 ms wherever the caret stands: the relayout
// follows the edited lines, not the note), and pasting 100,000 characters
// (under 100 ms). Headless.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RClipboardText.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RFont.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

constexpr int kNoteLength = 100000;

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
    clipboard.SetForeignText("x");
    RClipboardText::Install(&clipboard);
  }
  ~Scene() {
    RClipboardText::Install(nullptr);
    ClearGuiRegistriesAtStart();
  }
  // An active editor holding the text.
  std::unique_ptr<RGUIEditTextMultiline> MakeEditor(const std::u16string& text) {
    auto editor = std::make_unique<RGUIEditTextMultiline>(true);
    editor->SetSize(600, 400);
    editor->SetText(text.c_str());
    editor->SetAlignment(0);
    editor->GetContent()->LayoutIfDirty();
    editor->SetActivated(true, nullptr, true, false);
    editor->Update();
    return editor;
  }
  RMemoryClipboard clipboard;
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

std::u16string NoteText() {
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

// One typed character (insert and the text-changed report) at the start,
// the middle or the end of the note; a second one removes it again so the
// note keeps its length.
void BM_TypeCharacterInNote(benchmark::State& st) {
  Scene& scene = GetScene();
  auto editor = scene.MakeEditor(NoteText());
  RGUITextMultilineContent* content = editor->GetContent();
  RTextRenderMLineMFormat& layout = content->layout;
  for (uint32_t p = 0; p + 40 < kNoteLength; p += 97) {
    layout.SetBoldRange(true, p, 11);
    layout.SetTextColorRange(RColorRGBA{uint8_t(p % 200), 40, 90, 255}, p + 20, 7);
  }
  content->LayoutIfDirty();
  const int where = static_cast<int>(st.range(0)) * content->GetTextLength() / 2;
  for (auto _ : st) {
    content->SetCaretPosition(where);
    content->InsertText(u"x");
    content->ReportTextChanged();
    st.PauseTiming();
    content->DeleteBackward();
    content->LayoutIfDirty();
    st.ResumeTiming();
  }
  editor->SetActivated(false, nullptr, false, false);
}
BENCHMARK(BM_TypeCharacterInNote)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Pasting 100,000 characters into an empty editor.
void BM_Paste100000(benchmark::State& st) {
  Scene& scene = GetScene();
  const std::u16string text = NoteText();
  for (auto _ : st) {
    st.PauseTiming();
    auto editor = scene.MakeEditor(u"");
    st.ResumeTiming();
    editor->GetContent()->PasteText(text);
    st.PauseTiming();
    editor->SetActivated(false, nullptr, false, false);
    editor.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_Paste100000)->Unit(benchmark::kMillisecond);

}  // namespace
