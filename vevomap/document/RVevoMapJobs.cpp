/*
 * Gives the open and save jobs a swappable stage hook, a liveness filter for editor pointers and
 * one way to end as failed.
 */
#include "vevomap/document/RVevoMapJobs.h"

#include <atomic>

#include "foundation/RLang.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapJobSupport.h"

namespace {
std::atomic<OpenJobStageHook> g_openJobStageHook{nullptr};
}  // namespace

void SetOpenJobStageHook(OpenJobStageHook hook) { g_openJobStageHook.store(hook); }

void ReachOpenJobStage(OpenJobStage stage) {
  // One load into a local: a hook cleared by another thread after the test cannot make this call
  // go through null.
  if (OpenJobStageHook hook = g_openJobStageHook.load()) hook(stage);
}

RGUIVevoMapEditor* LiveMapEditor(RGUIVevoMapEditor* editor) {
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

void EndJobFailed(const std::u16string& message, RProcessInterface::Key job) {
  // Text before state, so whoever sees kFailed finds the message already set.
  RProcessInterface::SetResultText(job, message);
  RProcessInterface::SetState(job, RProcessInterface::kFailed);
}

std::u16string TranslateJobText(const std::u16string& text) {
  return RLang::GetInstance().Translate(text);
}
