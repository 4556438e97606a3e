// Stub: filled by its own change.
#include "gui/core/RGUIRegistry.h"

#include "gui/core/RGUIControl.h"

bool IsControlAlive(const RGUIControl* /*control*/, int /*type*/) { return false; }
bool IsControlValid(const RGUIControl* /*control*/) { return false; }
bool IsControlPendingDeletion(const RGUIControl* /*control*/) { return false; }
bool IsControlLive(const RGUIControl* /*control*/) { return false; }
size_t GetLiveControlCount() { return 0; }
size_t GetPendingDeletionCount() { return 0; }
bool IsInTopLayer(const RGUIControl* /*control*/) { return false; }
RGUIControl* FindTopLayerControl(int /*type*/, int /*n*/) { return {}; }
std::set<RGUIControl*> GetTopLayerControlsOfType(int /*type*/) { return {}; }
std::vector<RGUIControl*> GetTopLayerOrder() { return {}; }
RGUIControl* GetTopLayerControlAt(int /*index*/) { return {}; }
int GetTopLayerCount() { return 0; }
void AddToTopLayer(RGUIControl* /*control*/) {}
void RemoveFromTopLayer(const RGUIControl* /*control*/) {}
void ProcessTopLayerQueue() {}
void DeleteQueuedControls() {}
void DeactivateOtherControls(RGUIControl* /*keep*/, bool /*bNotify*/, bool /*bInvalidate*/) {}
void ActivateControl(RGUIControl* /*control*/) {}
RGUIControl* GetActivatedControl() { return {}; }
std::set<RGUIControl*> GetActivatedControls() { return {}; }
std::set<RGUIControl*> GetAppViews() { return {}; }
RGUIControl* GetPressCapture() { return {}; }
void SetPressCapture(RGUIControl* /*control*/) {}
RGUIControl* GetRightPressCapture() { return {}; }
void SetRightPressCapture(RGUIControl* /*control*/) {}
RGUIControl* GetHandleCapture() { return {}; }
void SetHandleCapture(RGUIControl* /*control*/) {}
RGUIControl* GetLastPressedControl() { return {}; }
void SetLastPressedControl(RGUIControl* /*control*/) {}
RGUIControl* GetLastClickedControl() { return {}; }
void SetLastClickedControl(RGUIControl* /*control*/) {}
void ReleaseMouseCapture() {}
void ReleaseHandleCapture() {}
void CancelLongPressExcept(RGUIControl* /*control*/) {}
bool IsViewOnlyMode() { return false; }
void SetViewOnlyMode(bool /*viewOnly*/) {}
void NotifyLanguageChanged() {}
void InvalidateAllControls() {}
void InvalidateAppViews() {}
void ApplySkinToAllViews() {}
void ClearGuiRegistriesAtStart() {}
void ClearGuiRegistries() {}
void ReRegisterSharedControls() {}
namespace RGUIRegistryDetail {
void RegisterControl(RGUIControl* /*control*/) {}
void UnregisterControl(RGUIControl* /*control*/) {}
void QueueForDeletion(RGUIControl* /*control*/) {}
void NoteActivated(RGUIControl* /*control*/, bool /*activated*/) {}
void QueueTopLayerRemoval(RGUIControl* /*control*/) {}
}  // namespace RGUIRegistryDetail
