// Cloning through the control factory, and the deep copy of composite
// controls that own clones of their children.
#include <typeinfo>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"

namespace {

// Clones nest (composite copies clone their children); only the outermost
// one masks the activation.
thread_local int tCloneDepth = 0;

// Copies run RGUIControl::CopyFrom, which would hand the source's
// activation to the clone: the clone would then take the focus from the
// source and, as a button or switch, queue itself for the top layer. While
// the outermost clone runs, every activated control reads as deactivated,
// so no copy sees an activation to take; afterwards each one still
// registered as activated gets its flag back. Only the flags change: no
// handler runs and the registry is left alone.
class ActivationMask {
 public:
  ActivationMask() : outermost_(tCloneDepth++ == 0) {
    if (!outermost_) return;
    for (RGUIControl* control : GetActivatedControls()) {
      if (!control->bActivated) continue;
      control->bActivated = false;
      masked_.push_back(control);
    }
  }
  ~ActivationMask() {
    --tCloneDepth;
    if (masked_.empty()) return;
    // A control destroyed meanwhile has left the registry.
    const std::set<RGUIControl*> stillActivated = GetActivatedControls();
    for (RGUIControl* control : masked_) {
      if (stillActivated.count(control) != 0) control->bActivated = true;
    }
  }
  ActivationMask(const ActivationMask&) = delete;
  ActivationMask& operator=(const ActivationMask&) = delete;

 private:
  bool outermost_;
  std::vector<RGUIControl*> masked_;
};

}  // namespace

RGUIControl* CloneControl(const RGUIControl* source, bool bUseDPI) {
  if (!source) return nullptr;
  ActivationMask mask;
  RGUIControl* clone = CreateControlByType(source->ctControlType, bUseDPI);
  if (!clone) return nullptr;
  // The copy routines cast both controls to the class registered for the
  // number. A control that merely carries the number (a class built by its
  // owner under another class's number, a test double) cannot be copied
  // that way, so it clones to nothing rather than to corrupted memory.
  if (typeid(*clone) != typeid(*source)) {
    delete clone;
    return nullptr;
  }
  if (const ControlCopyRoutine copy = RGUIControlTypesDetail::FindCopyRoutine(source->ctControlType))
    copy(*clone, *source);
  else
    clone->CopyFrom(source);
  return clone;
}

RGUIControl* RGUIControl::Clone(const RGUIControl* control) { return CloneControl(control, true); }

RGUIControl* RClonedChildren::Find(const RGUIControl* sourceChild) const {
  if (!sourceChild) return nullptr;
  const auto it = clones_.find(sourceChild);
  return it == clones_.end() ? nullptr : it->second;
}

void RClonedChildren::Add(const RGUIControl* sourceChild, RGUIControl* clone) {
  clones_[sourceChild] = clone;
}

RClonedChildren CloneChildrenInto(RGUIControl& target, const RGUIControl& source) {
  RClonedChildren clones;
  if (&target == &source) return clones;
  // Taken first: when source lies inside target, clearing target empties
  // source's list too. A child already queued for deletion is on its way
  // out and is not copied.
  std::vector<const RGUIControl*> children;
  for (const RGUIControl* child : source.childList) {
    if (IsControlAlive(child, kAnyControlType)) children.push_back(child);
  }
  const int32_t visibleFirst = source.GetVisibleFirst();
  const int32_t visibleLast = source.GetVisibleLast();
  target.RemoveAllChildren();
  for (const RGUIControl* child : children) {
    RGUIControl* clone = RGUIControl::Clone(child);
    if (!clone) continue;
    target.AddChild(clone);
    clones.Add(child, clone);
  }
  // After the appends, which reset the range.
  target.SetVisibleRange(visibleFirst, visibleLast);
  return clones;
}
