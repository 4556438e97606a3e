#include "foundation/RAppLock.h"
#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapJobSupport.h"
#include "vevomap/document/RVevoMapJobs.h"

namespace {
constexpr int kCloseMapCommand = 3060;
}

void FailOpenMapTask(const std::u16string& message, OpenMapArgs* args,
                     RProcessInterface::Key job) {
  if (args) {
    {
      RMutexLock lock(GetAppLock());
      if (RGUIVevoMapEditor* editor = LiveMapEditor(args->editor)) {
        editor->Enable();
        RInput::PostMessageId(editor, kCloseMapCommand);
        editor->SetLoading(false);
      }
    }
    delete args;
  }
  EndJobFailed(message, job);
}

void OpenMapTask(RProcessInterface::Key job, OpenMapArgs* args) {
  if (!args) return;
  const std::u16string path = args->path;
  FailOpenMapTask(TranslateJobText(u"Error: Failed to open the file:") + path, args, job);
}

void OpenCachedMapTask(RProcessInterface::Key job, OpenMapArgs* args) {
  if (!args) return;
  FailOpenMapTask(u"Error: Could not find cached data.", args, job);
}
