#include "foundation/RAppLock.h"
#include "foundation/RWeb.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapJobSupport.h"
#include "vevomap/document/RVevoMapJobs.h"

void FailSaveMapTask(const std::u16string& message, RProcessInterface::Key job,
                     SaveMapArgs* args) {
  if (args) {
    {
      RMutexLock lock(GetAppLock());
      if (RGUIVevoMapEditor* editor = LiveMapEditor(args->editor)) editor->SetSaving(false);
    }
    delete args;
  }
  EndJobFailed(message, job);
}

void SaveMapTask(RProcessInterface::Key job, SaveMapArgs* args) {
  if (!args) return;
  FailSaveMapTask(TranslateJobText(u"Error occurred while saving.") + u" " +
                      TranslateJobText(u"Please contact support at ") + RWeb::kSupportAddress +
                      TranslateJobText(u" to report and get help with this."),
                  job, args);
}
