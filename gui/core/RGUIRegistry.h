#pragma once
// The process-wide control registries: the live-control set (whether a
// pointer still names a control), the pending-deletion set, the app views,
// the activated controls, the top layer (pop-ups, dialogs, bars and menus
// drawn and served above the app views) with its add and removal queues,
// the global press and handle captures, and the view-only flag. Every query
// takes the application lock "RInput::mtx" and accepts any pointer value,
// also one of a destroyed control: pointers are only compared. The
// deletion step and the top-layer queue run on the main thread in the
// frame tick; the queries may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class RGUIControl;

// Any control type.
constexpr int kAnyControlType = -2;

// Live (constructed, not destroyed), of the type (-2 any), not pending. A
// few controls found alive are remembered, per thread, until a control is
// destroyed or queued for deletion: a run of checks on the same controls
// takes the lock once.
bool IsControlAlive(const RGUIControl* control, int type = kAnyControlType);
bool IsControlValid(const RGUIControl* control);
bool IsControlPendingDeletion(const RGUIControl* control);
// Constructed and not yet destroyed (pending ones included).
bool IsControlLive(const RGUIControl* control);
// IsControlLive for walks that meet the same few controls again and again:
// a few found live are remembered until the next destruction. Any thread
// (each remembers its own).
bool IsControlLiveRemembered(const RGUIControl* control);
size_t GetLiveControlCount();
// How many controls were destroyed so far: a pointer found live stays live
// while this count is unchanged, so a walk over many controls checks each
// once and then only the count. Any thread.
uint64_t GetControlDestructionCount();
size_t GetPendingDeletionCount();

// The top layer.
bool IsInTopLayer(const RGUIControl* control);
// The n-th (from 1) top-layer control of the type, counted in drawing order
// from the bottom.
RGUIControl* FindTopLayerControl(int type, int n);
std::set<RGUIControl*> GetTopLayerControlsOfType(int type);
// Top-layer controls in drawing order (the last on top).
std::vector<RGUIControl*> GetTopLayerOrder();
RGUIControl* GetTopLayerControlAt(int index);
int GetTopLayerCount();
void AddToTopLayer(RGUIControl* control);
// Immediate; safe with a destroyed control's pointer.
void RemoveFromTopLayer(const RGUIControl* control);
void ProcessTopLayerQueue();
// The application's top-layer drawing pass is running (the application sets
// it around that pass; an active editor draws only then). Main thread.
bool IsDrawingTopLayer();
void SetDrawingTopLayer(bool drawing);

// The deletion step: destroys the controls queued for deletion, unless an
// open document editor is busy (then the whole queue waits).
void DeleteQueuedControls();

// Activation.
void DeactivateOtherControls(RGUIControl* keep, bool bNotify, bool bInvalidate);
void ActivateControl(RGUIControl* control);
RGUIControl* GetActivatedControl();
std::set<RGUIControl*> GetActivatedControls();
std::set<RGUIControl*> GetAppViews();

// Captures and the last pressed and clicked controls.
RGUIControl* GetPressCapture();
void SetPressCapture(RGUIControl* control);
RGUIControl* GetRightPressCapture();
void SetRightPressCapture(RGUIControl* control);
RGUIControl* GetHandleCapture();
void SetHandleCapture(RGUIControl* control);
RGUIControl* GetLastPressedControl();
void SetLastPressedControl(RGUIControl* control);
RGUIControl* GetLastClickedControl();
void SetLastClickedControl(RGUIControl* control);
// Clears bPressed along the press capture's chain; the capture becomes null.
void ReleaseMouseCapture();
void ReleaseHandleCapture();
// Both of the above under one lock: each control a press passes runs them.
void ReleasePressCaptures();
// The control becomes the press capture and the last pressed control. It
// must be live (its caller is handling the press).
void CapturePress(RGUIControl* control);
// Clears the press times of every live control except the given one.
void CancelLongPressExcept(RGUIControl* control);

// The view-only flag of the map editor: restricts activation changes.
bool IsViewOnlyMode();
void SetViewOnlyMode(bool viewOnly);

// Broadcasts; each walks a copy and skips controls that died meanwhile.
void NotifyLanguageChanged();
void InvalidateAllControls();
void InvalidateAppViews();
void ApplySkinToAllViews();

// Start-up and shut-down.
void ClearGuiRegistriesAtStart();
void ClearGuiRegistries();
void ReRegisterSharedControls();

// Internal to the control's own code: the construction and destruction
// steps that touch the registries.
namespace RGUIRegistryDetail {
void RegisterControl(RGUIControl* control);
void UnregisterControl(RGUIControl* control);
void QueueForDeletion(RGUIControl* control);
void NoteActivated(RGUIControl* control, bool activated);
void QueueTopLayerRemoval(RGUIControl* control);
}  // namespace RGUIRegistryDetail
