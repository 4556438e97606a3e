#include "gui/core/RGUIRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RLiveTable.h"
#include "render/RFrameDamage.h"

namespace {

// Counted as each control leaves the registry, before its memory goes.
std::atomic<uint64_t> gDestroyedControls{0};
// Counted (under the lock) whenever a control may stop being alive: it is
// destroyed or queued for deletion, or the registries are cleared.
std::atomic<uint64_t> gAliveChanges{0};

// A queued deletion: the control and the order it was queued in.
struct PendingEntry {
  RGUIControl* control = nullptr;
  uint64_t order = 0;
};

// All registries, guarded by the application lock. Created on first use and
// never destroyed, so controls destroyed during exit still find them.
struct Registry {
  // The live controls are the entries of the live table with its control
  // flag; their serials are their receiver serials.
  size_t liveCount = 0;
  // The queue of the deletion step (the live entries carry the flag that
  // the checks read).
  std::unordered_map<const RGUIControl*, PendingEntry> pending;
  uint64_t nextPendingOrder = 1;
  std::set<RGUIControl*> appViews;
  std::set<RGUIControl*> activated;
  std::unordered_set<const RGUIControl*> topLayer;
  // Drawing order: index 0 at the bottom, the last on top.
  std::vector<RGUIControl*> topLayerOrder;
  std::vector<RGUIControl*> topLayerAddQueue;
  std::vector<RGUIControl*> topLayerRemovalQueue;
  RGUIControl* activatedControl = nullptr;
  RGUIControl* pressCapture = nullptr;
  RGUIControl* rightPressCapture = nullptr;
  RGUIControl* handleCapture = nullptr;
  RGUIControl* lastPressed = nullptr;
  RGUIControl* lastClicked = nullptr;
};

Registry& Reg() {
  static Registry* registry = new Registry();
  return *registry;
}

std::atomic<bool> g_viewOnly{false};

// A control pointer taken with its serial, for walks that call out. The
// serial is the control's own: read only while the table holds the control.
struct ControlRef {
  RGUIControl* control = nullptr;
  uint64_t serial = 0;
};

using Slot = RLiveTable::Slot;

// The live table's entry of a live control (lock held), or null.
Slot* LiveSlot(const RGUIControl* control) {
  Slot* slot = RLiveTable::Get().Find(control);
  return slot && slot->Has(RLiveTable::kControl) ? slot : nullptr;
}

// Still the same live control (lock held).
bool IsSameControl(const ControlRef& ref) {
  return LiveSlot(ref.control) && ref.control->GetReceiverSerial() == ref.serial;
}

bool IsLiveLocked(const RGUIControl* control) { return LiveSlot(control) != nullptr; }

ControlRef RefOf(RGUIControl* control) {
  return {control, LiveSlot(control) ? control->GetReceiverSerial() : 0};
}

// Every live control in registration order (lock held). Broadcasts walk
// this copy, so handlers may create and destroy controls meanwhile.
std::vector<ControlRef> LiveSnapshot() {
  std::vector<ControlRef> refs;
  refs.reserve(Reg().liveCount);
  RLiveTable::Get().ForEach([&refs](const Slot& slot) {
    if (slot.Has(RLiveTable::kControl)) {
      auto* control = static_cast<RGUIControl*>(const_cast<void*>(slot.Key()));
      refs.push_back({control, control->GetReceiverSerial()});
    }
  });
  std::sort(refs.begin(), refs.end(),
            [](const ControlRef& a, const ControlRef& b) { return a.serial < b.serial; });
  return refs;
}

std::vector<ControlRef> RefsOf(const std::vector<RGUIControl*>& controls) {
  std::vector<ControlRef> refs;
  refs.reserve(controls.size());
  for (RGUIControl* control : controls) refs.push_back(RefOf(control));
  return refs;
}

// Controls found live, per thread. A control found live stays live while
// no control is destroyed: walks that meet the same owners again and again
// (a press passing through thousands of controls releases the same list
// and panel each time; a map's first frame updates each node's title box,
// text and lines in turn, each walking up through them to the canvas)
// skip the lookup. Each slot keeps the count it was filled at and holds
// only while the count is unchanged, so a destruction forgets every one
// without a pass over the slots. Changes gives that count.
template <uint64_t (*Changes)()>
struct RememberedLive {
  // Room for a node's few controls beside the ancestors every walk meets:
  // with 16 slots those evicted each other, and a map's first frame looked
  // up some twenty controls a node in the live table again.
  static constexpr size_t kKnown = 256;
  struct Known {
    const RGUIControl* control = nullptr;
    uint64_t at = 0;
  };
  Known known[kKnown] = {};

  // Hashed by multiplication: controls of one size lie at a fixed stride
  // whose low bits repeat (192 bytes hit 4 of 16 slots), which would evict
  // the shared ancestors a walk comes back to.
  static size_t SlotOf(const RGUIControl* control) {
    const uint64_t key = reinterpret_cast<uintptr_t>(control);
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 56) % kKnown;
  }
  // Whether the control is remembered; no lock needed.
  bool Has(const RGUIControl* control) const {
    if (!control) return false;
    const Known& k = known[SlotOf(control)];
    return k.control == control && k.at == Changes();
  }
  // Remembers a control known to be live without looking it up.
  void Add(const RGUIControl* control) {
    if (control) known[SlotOf(control)] = {control, Changes()};
  }
};

uint64_t AliveChanges() { return gAliveChanges.load(std::memory_order_acquire); }

thread_local RememberedLive<GetControlDestructionCount> g_rememberedLive;
// The same for IsControlAlive (live and not queued for deletion): the walks
// up from a control to the screen meet the same few ancestors for every
// control of a map, and the steps of an edit check the same node in turn.
thread_local RememberedLive<AliveChanges> g_rememberedAlive;

// IsLiveLocked through the remembered controls (lock held).
bool IsLiveRemembered(const RGUIControl* control) {
  if (!control) return false;
  if (g_rememberedLive.Has(control)) return true;
  if (!IsLiveLocked(control)) return false;
  g_rememberedLive.Add(control);
  return true;
}

// The parent that owns the control (lists it as a child), when live. A
// removed child keeps its old parent pointer; the ownership test keeps the
// walks from following it.
RGUIControl* OwningParent(const RGUIControl* control) {
  RGUIControl* parent = control->parent;
  if (!parent || !IsLiveRemembered(parent) || parent->childList.IndexOf(control) < 0) {
    return nullptr;
  }
  return parent;
}

// Whether a live control is drawn over the app views or not at all (lock
// held): a top-layer control or one inside it, or one whose topmost live
// ancestor is no app view (a docked slide-in, a part whose owner went).
bool IsOverTheViewsLocked(const Registry& r, const RGUIControl* control) {
  if (!IsLiveLocked(control)) return true;
  for (const RGUIControl* c = control; c != nullptr;) {
    if (r.topLayer.count(c) != 0) return true;
    if (r.appViews.count(const_cast<RGUIControl*>(c)) != 0) return false;
    c = OwningParent(c);
  }
  return true;
}

void RemoveFromTopLayerLocked(const RGUIControl* control) {
  Registry& r = Reg();
  if (r.topLayer.erase(control) == 0) return;
  // The top layer is drawn over the views.
  RFrameDamage::MarkOverLayer();
  const auto it = std::find(r.topLayerOrder.begin(), r.topLayerOrder.end(), control);
  if (it != r.topLayerOrder.end()) r.topLayerOrder.erase(it);
}

void ClearAll() {
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  RMutexLock lock(GetAppLock());
  Registry& r = Reg();
  gAliveChanges.fetch_add(1, std::memory_order_acq_rel);
  RLiveTable::Get().ClearEverywhere(RLiveTable::kControl | RLiveTable::kPending);
  r.liveCount = 0;
  r.topLayerOrder.clear();
  r.topLayer.clear();
  r.activated.clear();
  r.appViews.clear();
  r.pending.clear();
  // Queued entries and the last pressed and clicked controls would name
  // controls of the previous run.
  r.topLayerAddQueue.clear();
  r.topLayerRemovalQueue.clear();
  r.lastPressed = nullptr;
  r.lastClicked = nullptr;
  ClearSlideInDock();
  if (hooks.clearAudioPlayers) hooks.clearAudioPlayers();
  if (hooks.clearScrollDragHandlers) hooks.clearScrollDragHandlers();
  r.pressCapture = nullptr;
  r.rightPressCapture = nullptr;
  r.handleCapture = nullptr;
  r.activatedControl = nullptr;
}

// The look-ups behind the remembered controls, apart from the checks that
// find them remembered: those run hundreds of thousands of times in a map's
// first frame and would otherwise set up the lock's frame for each.
[[gnu::noinline]] bool LookUpAlive(const RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  const Slot* slot = LiveSlot(control);
  if (!slot || slot->Has(RLiveTable::kPending)) return false;
  g_rememberedAlive.Add(control);
  return true;
}

[[gnu::noinline]] bool LookUpLive(const RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  return IsLiveRemembered(control);
}

}  // namespace

// ---- Queries ----

bool IsControlAlive(const RGUIControl* control, int type) {
  if (!control) return false;
  // Checks come in runs on the same control (a node is checked by each
  // step that touches it): one found alive is remembered until a control
  // stops being alive, and read without the lock.
  if (!g_rememberedAlive.Has(control) && !LookUpAlive(control)) return false;
  return type == kAnyControlType || control->ctControlType == type;
}

bool IsControlValid(const RGUIControl* control) { return IsControlAlive(control, kAnyControlType); }

bool IsControlPendingDeletion(const RGUIControl* control) {
  if (!control) return false;
  RMutexLock lock(GetAppLock());
  return Reg().pending.count(control) != 0;
}

bool IsControlLive(const RGUIControl* control) {
  if (!control) return false;
  RMutexLock lock(GetAppLock());
  return IsLiveLocked(control);
}

bool IsControlLiveRemembered(const RGUIControl* control) {
  if (!control) return false;
  return g_rememberedLive.Has(control) || LookUpLive(control);
}

uint64_t GetControlDestructionCount() {
  return gDestroyedControls.load(std::memory_order_relaxed);
}

size_t GetLiveControlCount() {
  RMutexLock lock(GetAppLock());
  return Reg().liveCount;
}

size_t GetPendingDeletionCount() {
  RMutexLock lock(GetAppLock());
  return Reg().pending.size();
}

// ---- Top layer ----

bool IsInTopLayer(const RGUIControl* control) {
  if (!control) return false;
  RMutexLock lock(GetAppLock());
  return Reg().topLayer.count(control) != 0;
}

// Walks the drawing order from the bottom (the earliest added) upwards, so
// the answer does not depend on where the controls happen to live.
RGUIControl* FindTopLayerControl(int type, int n) {
  if (n < 1) return nullptr;
  RMutexLock lock(GetAppLock());
  for (RGUIControl* control : Reg().topLayerOrder) {
    if (control->ctControlType == type && --n == 0) return control;
  }
  return nullptr;
}

std::set<RGUIControl*> GetTopLayerControlsOfType(int type) {
  RMutexLock lock(GetAppLock());
  std::set<RGUIControl*> found;
  for (RGUIControl* control : Reg().topLayerOrder) {
    if (control->ctControlType == type) found.insert(control);
  }
  return found;
}

std::vector<RGUIControl*> GetTopLayerOrder() {
  RMutexLock lock(GetAppLock());
  return Reg().topLayerOrder;
}

RGUIControl* GetTopLayerControlAt(int index) {
  RMutexLock lock(GetAppLock());
  const auto& order = Reg().topLayerOrder;
  if (index < 0 || static_cast<size_t>(index) >= order.size()) return nullptr;
  return order[static_cast<size_t>(index)];
}

int GetTopLayerCount() {
  RMutexLock lock(GetAppLock());
  return static_cast<int>(Reg().topLayerOrder.size());
}

void AddToTopLayer(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Reg().topLayerAddQueue.push_back(control);
}

void RemoveFromTopLayer(const RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  RemoveFromTopLayerLocked(control);
}

namespace {
std::atomic<bool> g_drawingTopLayer{false};
}  // namespace

bool IsDrawingTopLayer() { return g_drawingTopLayer.load(); }
void SetDrawingTopLayer(bool drawing) { g_drawingTopLayer.store(drawing); }

void ProcessTopLayerQueue() {
  RMutexLock lock(GetAppLock());
  Registry& r = Reg();
  const std::vector<RGUIControl*> removals = std::move(r.topLayerRemovalQueue);
  r.topLayerRemovalQueue.clear();
  for (RGUIControl* control : removals) RemoveFromTopLayerLocked(control);
  const std::vector<RGUIControl*> additions = std::move(r.topLayerAddQueue);
  r.topLayerAddQueue.clear();
  for (RGUIControl* control : additions) {
    if (!control || !IsControlAlive(control, kAnyControlType)) continue;
    // Already there: it moves on top.
    RemoveFromTopLayerLocked(control);
    r.topLayer.insert(control);
    r.topLayerOrder.push_back(control);
    RFrameDamage::MarkOverLayer();
  }
}

// ---- Deletion step ----

void DeleteQueuedControls() {
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  RMutexLock lock(GetAppLock());
  Registry& r = Reg();
  if (r.pending.empty()) return;
  // A saving editor still reads its controls: the whole queue waits.
  if (hooks.isAnyDocumentEditorBusy && hooks.isAnyDocumentEditorBusy()) return;
  // Controls that no view holds (a dialog of the top layer, the parts it
  // leaves) are drawn over the views, if at all: their going leaves the
  // layer a frame may copy (the map) as it was.
  const bool overViews = std::all_of(r.pending.begin(), r.pending.end(), [&r](const auto& item) {
    return IsOverTheViewsLocked(r, item.second.control);
  });
  if (overViews) {
    RFrameDamage::MarkOverLayer();
  } else {
    RFrameDamage::Mark();
  }

  // The batch is what is queued now, in queue order; controls queued while
  // it runs (by destructors or OnDeleteLater) wait for the next step.
  struct Item {
    PendingEntry entry;
    ControlRef ref;
  };
  std::vector<Item> batch;
  batch.reserve(r.pending.size());
  for (const auto& [key, entry] : r.pending) batch.push_back({entry, RefOf(entry.control)});
  std::sort(batch.begin(), batch.end(),
            [](const Item& a, const Item& b) { return a.entry.order < b.entry.order; });

  for (const Item& item : batch) {
    // Destroyed earlier in this step (or its address now names another
    // control): nothing of it may be read.
    if (!IsSameControl(item.ref)) continue;
    RGUIControl* control = item.ref.control;
    RGUIControl* parent = control->parent;
    if (IsLiveLocked(parent) && parent->childList.IndexOf(control) >= 0) {
      parent->RemoveChild(control, true);
    }
    RemoveFromTopLayerLocked(control);
    if (IsSameControl(item.ref)) delete control;
  }
  // A destroyed control left the set itself; drop what is left of this
  // batch (entries whose control was gone before its turn).
  for (const Item& item : batch) {
    const auto it = r.pending.find(item.entry.control);
    if (it != r.pending.end() && it->second.order == item.entry.order && !IsSameControl(item.ref)) {
      r.pending.erase(it);
    }
  }
}

// ---- Activation ----

void DeactivateOtherControls(RGUIControl* keep, bool bNotify, bool bInvalidate) {
  std::vector<RGUIControl*> others;
  {
    RMutexLock lock(GetAppLock());
    others.assign(Reg().activated.begin(), Reg().activated.end());
  }
  for (RGUIControl* control : others) {
    if (control == keep) continue;
    {
      // A handler of an earlier deactivation may have deactivated or
      // destroyed it.
      RMutexLock lock(GetAppLock());
      if (Reg().activated.count(control) == 0) continue;
    }
    control->SetActivated(false, nullptr, bNotify, bInvalidate);
  }
}

void ActivateControl(RGUIControl* control) {
  if (control) control->SetActivated(true, nullptr, true, true);
}

RGUIControl* GetActivatedControl() {
  RMutexLock lock(GetAppLock());
  return Reg().activatedControl;
}

std::set<RGUIControl*> GetActivatedControls() {
  RMutexLock lock(GetAppLock());
  return Reg().activated;
}

std::set<RGUIControl*> GetAppViews() {
  RMutexLock lock(GetAppLock());
  return Reg().appViews;
}

// ---- Captures ----

RGUIControl* GetPressCapture() {
  RMutexLock lock(GetAppLock());
  return Reg().pressCapture;
}

void SetPressCapture(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Reg().pressCapture = control;
}

RGUIControl* GetRightPressCapture() {
  RMutexLock lock(GetAppLock());
  return Reg().rightPressCapture;
}

void SetRightPressCapture(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Reg().rightPressCapture = control;
}

RGUIControl* GetHandleCapture() {
  RMutexLock lock(GetAppLock());
  return Reg().handleCapture;
}

void SetHandleCapture(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Reg().handleCapture = control;
}

RGUIControl* GetLastPressedControl() {
  RMutexLock lock(GetAppLock());
  return Reg().lastPressed;
}

void SetLastPressedControl(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Reg().lastPressed = control;
}

RGUIControl* GetLastClickedControl() {
  RMutexLock lock(GetAppLock());
  return Reg().lastClicked;
}

void SetLastClickedControl(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Reg().lastClicked = control;
}

namespace {

// The two releases with the lock held.
void ReleaseMouseCaptureLocked(Registry& r) {
  // Live when set: a control's destruction clears the capture naming it.
  for (RGUIControl* control = r.pressCapture; control; control = OwningParent(control)) {
    control->bPressed = false;
  }
  r.pressCapture = nullptr;
}

void ReleaseHandleCaptureLocked(Registry& r) {
  RGUIControl* control = r.handleCapture;
  if (!control) return;
  if (!IsLiveLocked(control)) control = nullptr;
  for (; control; control = OwningParent(control)) control->bHandleCaptured = false;
  r.handleCapture = nullptr;
}

}  // namespace

void ReleaseMouseCapture() {
  RMutexLock lock(GetAppLock());
  ReleaseMouseCaptureLocked(Reg());
}

void ReleaseHandleCapture() {
  RMutexLock lock(GetAppLock());
  ReleaseHandleCaptureLocked(Reg());
}

void ReleasePressCaptures() {
  RMutexLock lock(GetAppLock());
  Registry& r = Reg();
  ReleaseMouseCaptureLocked(r);
  ReleaseHandleCaptureLocked(r);
}

void CapturePress(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  // Not remembered as live: the release needs no lookup (above), and a
  // press passing thousands of controls would evict the ancestors that
  // the walks keep coming back to.
  Registry& r = Reg();
  r.pressCapture = control;
  r.lastPressed = control;
}

void CancelLongPressExcept(RGUIControl* except) {
  RMutexLock lock(GetAppLock());
  for (const ControlRef& ref : LiveSnapshot()) {
    if (ref.control == except || !IsSameControl(ref)) continue;
    ref.control->ClearPressTimes();
  }
}

// ---- View-only flag ----

bool IsViewOnlyMode() { return g_viewOnly.load(); }

void SetViewOnlyMode(bool viewOnly) { g_viewOnly.store(viewOnly); }

// ---- Broadcasts ----

void NotifyLanguageChanged() {
  RMutexLock lock(GetAppLock());
  for (const ControlRef& ref : LiveSnapshot()) {
    if (IsSameControl(ref)) ref.control->OnLanguageChanged();
  }
}

void InvalidateAllControls() {
  RMutexLock lock(GetAppLock());
  for (const ControlRef& ref : LiveSnapshot()) {
    if (IsSameControl(ref) && Reg().pending.count(ref.control) == 0) {
      ref.control->InvalidateAll(false);
    }
  }
}

void InvalidateAppViews() {
  RMutexLock lock(GetAppLock());
  const std::vector<RGUIControl*> views(Reg().appViews.begin(), Reg().appViews.end());
  for (const ControlRef& ref : RefsOf(views)) {
    if (IsSameControl(ref)) ref.control->InvalidateAll(false);
  }
}

void ApplySkinToAllViews() {
  RMutexLock lock(GetAppLock());
  const std::vector<RGUIControl*> views(Reg().appViews.begin(), Reg().appViews.end());
  const std::vector<ControlRef> viewRefs = RefsOf(views);
  const std::vector<ControlRef> topRefs = RefsOf(Reg().topLayerOrder);
  for (const ControlRef& ref : viewRefs) {
    if (IsSameControl(ref)) ref.control->ApplySkin();
  }
  for (const ControlRef& ref : topRefs) {
    if (IsSameControl(ref)) ref.control->ApplySkin();
  }
}

// ---- Start-up and shut-down ----

void ClearGuiRegistriesAtStart() { ClearAll(); }

// The extra sets take their own locks inside the application lock.
void ClearGuiRegistries() { ClearAll(); }

void ReRegisterSharedControls() {
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  if (hooks.buildSharedTextControls) hooks.buildSharedTextControls();
  {
    RMutexLock lock(GetAppLock());
    Registry& r = Reg();
    if (hooks.getSharedTextControls) {
      for (RGUIControl* control : hooks.getSharedTextControls()) {
        if (!control || IsLiveLocked(control)) continue;
        RLiveTable::Get().Insert(control).Set(RLiveTable::kControl, true);
        ++r.liveCount;
      }
    }
    g_viewOnly.store(false);
    r.pressCapture = nullptr;
    r.rightPressCapture = nullptr;
    r.handleCapture = nullptr;
  }
  ControlTypeNames::Fill();
  if (hooks.afterReRegister) hooks.afterReRegister();
}

// ---- The control's own steps ----

namespace RGUIRegistryDetail {

void RegisterControl(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Registry& r = Reg();
  if (control->ctControlType == 153) r.appViews.insert(control);
  // The receiver's entry, made by the control's constructor just before.
  Slot& slot = RLiveTable::Get().Insert(control);
  if (!slot.Has(RLiveTable::kControl)) ++r.liveCount;
  slot.Set(RLiveTable::kControl, true);
  slot.Set(RLiveTable::kPending, false);
  // A control just made is mostly asked about next (its parent is told of
  // it, it is told of its children): it lives until a destruction, which
  // forgets what is remembered.
  g_rememberedLive.Add(control);
}

void UnregisterControl(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  gDestroyedControls.fetch_add(1, std::memory_order_relaxed);
  gAliveChanges.fetch_add(1, std::memory_order_acq_rel);
  Registry& r = Reg();
  r.appViews.erase(control);
  // Deactivation may have been refused (view-only mode); no registry keeps
  // naming a destroyed control.
  r.activated.erase(control);
  if (r.activatedControl == control) r.activatedControl = nullptr;
  RemoveFromTopLayerLocked(control);
  std::erase(r.topLayerAddQueue, control);
  std::erase(r.topLayerRemovalQueue, control);
  if (r.pressCapture == control) r.pressCapture = nullptr;
  if (r.rightPressCapture == control) r.rightPressCapture = nullptr;
  if (r.handleCapture == control) r.handleCapture = nullptr;
  if (r.lastClicked == control) r.lastClicked = nullptr;
  if (r.lastPressed == control) r.lastPressed = nullptr;
  if (IsLiveLocked(control)) --r.liveCount;
  RLiveTable::Get().Clear(control, RLiveTable::kControl | RLiveTable::kPending);
  r.pending.erase(control);
}

void QueueForDeletion(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Registry& r = Reg();
  // Queued twice: one entry, in its first place.
  Slot* slot = LiveSlot(control);
  // Only a registered control can be queued; queued twice: one entry, in
  // its first place.
  if (!slot || slot->Has(RLiveTable::kPending)) return;
  gAliveChanges.fetch_add(1, std::memory_order_acq_rel);
  slot->Set(RLiveTable::kPending, true);
  r.pending.emplace(control, PendingEntry{control, r.nextPendingOrder++});
}

void NoteActivated(RGUIControl* control, bool activated) {
  RMutexLock lock(GetAppLock());
  Registry& r = Reg();
  if (activated) {
    r.activatedControl = control;
    r.activated.insert(control);
  } else {
    // Another control that stays activated keeps its place.
    if (r.activatedControl == control) r.activatedControl = nullptr;
    r.activated.erase(control);
  }
}

void QueueTopLayerRemoval(RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  Registry& r = Reg();
  if (r.topLayer.count(control) != 0) r.topLayerRemovalQueue.push_back(control);
}

}  // namespace RGUIRegistryDetail
