#include "vevomap/document/RVevoMapJobs.h"

#include "foundation/RAppLock.h"
#include "foundation/RLang.h"
#include "foundation/RWeb.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

constexpr int kCloseMapCommand = 3060;

std::u16string Translate(const std::u16string& text) {
  return RLang::GetInstance().Translate(text);
}

// The editor only while it is still a live map editor.
RGUIVevoMapEditor* LiveEditor(RGUIVevoMapEditor* editor) {
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

void EndFailed(const std::u16string& message, RProcessInterface::Key job) {
  RProcessInterface::SetResultText(job, message);
  RProcessInterface::SetState(job, RProcessInterface::kFailed);
}

}  // namespace

void FailOpenMapTask(const std::u16string& message, OpenMapArgs* args,
                     RProcessInterface::Key job) {
  if (args) {
    {
      RMutexLock lock(GetAppLock());
      if (RGUIVevoMapEditor* editor = LiveEditor(args->editor)) {
        editor->Enable();
        RInput::PostMessageId(editor, kCloseMapCommand);
        editor->SetLoading(false);
      }
    }
    delete args;
  }
  EndFailed(message, job);
}

void FailSaveMapTask(const std::u16string& message, RProcessInterface::Key job,
                     SaveMapArgs* args) {
  if (args) {
    {
      RMutexLock lock(GetAppLock());
      if (RGUIVevoMapEditor* editor = LiveEditor(args->editor)) editor->SetSaving(false);
    }
    delete args;
  }
  EndFailed(message, job);
}

void OpenMapTask(RProcessInterface::Key job, OpenMapArgs* args) {
  if (!args) return;
  const std::u16string path = args->path;
  FailOpenMapTask(Translate(u"Error: Failed to open the file:") + path, args, job);
}

void OpenCachedMapTask(RProcessInterface::Key job, OpenMapArgs* args) {
  if (!args) return;
  FailOpenMapTask(u"Error: Could not find cached data.", args, job);
}

void SaveMapTask(RProcessInterface::Key job, SaveMapArgs* args) {
  if (!args) return;
  FailSaveMapTask(Translate(u"Error occurred while saving.") + u" " +
                      Translate(u"Please contact support at ") + RWeb::kSupportAddress +
                      Translate(u" to report and get help with this."),
                  job, args);
}
