#include "export/RPanelExport.h"

#include "foundation/RAppLock.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"

bool ExportPanelImage(RGUIPanel* panel) {
  if (panel == nullptr) return false;
  RMutexLock lock(GetAppLock());
  const RRenderJob* job = panel->GetRenderJob();
  if (job == nullptr) return false;
  RInput* receiver = job->pReceiver;
  const int32_t failedId = job->iFailedId;
  panel->ReleaseSnapshotJob();
  // Posting drops id 0 and a receiver that has gone.
  if (receiver != nullptr && RInput::IsRegistered(receiver))
    RInput::PostMessageFrom(receiver, failedId, panel);
  return true;
}
