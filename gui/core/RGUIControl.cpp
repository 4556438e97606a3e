#include "gui/core/RGUIControl.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "foundation/RScratchVector.h"
#include "gui/core/RDocumentReadScope.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGuiHooks.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"

namespace {

// The place a child of a branch holds until the branch is in the list.
constexpr int32_t kJoiningBranch = -2;

// The parent that owns the control (lists it), when it still exists. A
// removed child keeps its old parent pointer, which may name a destroyed
// control or one that no longer owns it; ancestor walks must not follow it.
RGUIControl* OwningParent(const RGUIControl* control) {
  RGUIControl* parent = control->parent;
  // Through the controls remembered live: the walks up from a child meet
  // the same few owners, and a control just made is remembered.
  if (!IsControlLiveRemembered(parent) || parent->childList.IndexOf(control) < 0) return nullptr;
  return parent;
}

// The same, but only while the parent is alive (not pending deletion).
RGUIControl* AliveOwningParent(const RGUIControl* control) {
  RGUIControl* parent = OwningParent(control);
  return IsControlAlive(parent, kAnyControlType) ? parent : nullptr;
}

// The child's parent may keep listing it once it joins another parent or
// is destroyed; from then on that list must not read the entry, which may
// be gone.
void DisownInOldList(const RGUIControl* child) {
  if (child->iListCount > 0 && IsControlLive(child->parent)) {
    child->parent->childList.Disown(child);
    // A pass over a range of the children reaches others now.
    child->parent->NoteChildTickWork();
    // Its entry in the old parent's culling index goes too.
    child->parent->OnChildGeometryChanged(const_cast<RGUIControl*>(child));
  }
}

std::vector<RGUIControl*> ChildrenOf(const RGUIControl& control) {
  return control.childList.Snapshot();
}

}  // namespace

// ---- Optional parts ----

RGUIDropShadow::RGUIDropShadow(RGUIControl* o) : owner(o), sprite(new RSpritePathAdvance()) {
  sprite->SetLineColor(RColorRGBA(100, 100, 100, 200));
}
RGUIDropShadow::~RGUIDropShadow() = default;

RGUIControlFrame::RGUIControlFrame(RGUIControl* o) : owner(o), sprite(new RSprite9PcComposite()) {}
RGUIControlFrame::~RGUIControlFrame() = default;

// ---- The rarely used part ----

const RGUIControlExtras& RGUIControl::DefaultExtras() {
  static const RGUIControlExtras defaults;
  return defaults;
}

void RGUIControl::MakeExtras() { pExtras = std::make_unique<RGUIControlExtras>(); }

bool RGUIControlExtras::IsDefault() const {
  static const RGUIControlExtras defaults;
  const RGUIPressState& p = press;
  return p.tLongPressStart == 0 && p.tLastPress == 0 && p.ptPress == RPointF{} &&
         p.iPressTouchCount == 0 && rRegisterClickMargins == RRectF{} && sHiddenInfo.empty() &&
         attachedControls.empty() && tickRequests.empty() && tickRequestsDuringPass.empty() &&
         !bTickPassRunning && tAnimationStart == 0 && iTargetX == kNoTarget &&
         iTargetY == kNoTarget && iTargetWidth == kNoTarget && iTargetHeight == kNoTarget &&
         fAnimationSpeed == 0 && iVisibleFirst == -1 && iVisibleLast == -1 &&
         rControlMargins == defaults.rControlMargins && rScreenRect == defaults.rScreenRect;
}

void RGUIControl::ReleaseExtrasIfDefault() {
  if (pExtras && pExtras->IsDefault()) pExtras.reset();
}

void RGUIControl::ClearTargets() {
  if (!pExtras) return;
  pExtras->iTargetX = kNoTarget;
  pExtras->iTargetY = kNoTarget;
  pExtras->iTargetWidth = kNoTarget;
  pExtras->iTargetHeight = kNoTarget;
}

void RGUIControl::SetHiddenInfo(const std::u16string& text) {
  if (pExtras || !text.empty()) MutableExtras().sHiddenInfo = text;
}

void RGUIControl::SetRegisterClickMargins(const RRectF& margins) {
  if (pExtras || RectIsNonZero(margins)) MutableExtras().rRegisterClickMargins = margins;
}

void RGUIControl::ResetDoubleClick() {
  if (pExtras) pExtras->press.tLastPress = 0;
}

// ---- Construction and destruction ----

RGUIControl::RGUIControl(int type, bool useDpi)
    : RInput(RegisteredByOwner{}), bUseDPI(useDpi), ctControlType(static_cast<int16_t>(type)) {
  // Receiver and control in one taking of the lock: a map builds hundreds
  // of thousands.
  RMutexLock lock(GetAppLock());
  RegisterReceiverLocked();
  RGUIRegistryDetail::RegisterControl(this);
}

RGUIControl::~RGUIControl() {
  RMutexLock lock(GetAppLock());
  DisownInOldList(this);
  if (bActivated) SetActivated(false, nullptr, false, true);
  UndockSlideInUnlocked(this);
  // Top layer, its queues, the captures, the live and pending sets.
  RGUIRegistryDetail::UnregisterControl(this);

  for (RGUIControl* child : ChildrenOf(*this)) {
    if (IsControlAlive(child, kAnyControlType)) {
      delete child;
    } else if (IsControlLive(child) && child->parent == this) {
      // A pending child goes at the deletion step; it must not reach back
      // to this destroyed parent then.
      child->parent = nullptr;
    }
  }
  dropShadow.reset();
  controlFrame.reset();
  // Under the lock already held: the base destructor takes it no more.
  UnregisterReceiverLocked();
}

// ---- Base virtual operations ----

bool RGUIControl::OnCommand(int /*id*/, RGUIControl* /*sender*/, void* /*data1*/, void* /*data2*/) {
  return false;
}

void RGUIControl::SetCommandReceiver(RInput* receiver, bool bRecurse) {
  commandReceiver = receiver;
  if (!bRecurse) return;
  for (RGUIControl* child : ChildrenOf(*this)) child->SetCommandReceiver(receiver, false);
}

void RGUIControl::ExportSvg(RRectF& /*rect*/, float /*scale*/, RXMLTag* /*tag*/) {}
void RGUIControl::ExportPdf(RRectF& /*rect*/, float /*scale*/, RPdfImageCache* /*pdfDocument*/,
                            RPdfDoc* /*doc*/, RPdfPage* /*page*/) {}
void RGUIControl::SpareHook(int /*value*/) {}
void RGUIControl::OnLeftView() {
  for (RGUIControl* child : ChildrenOf(*this)) {
    if (IsControlAlive(child, kAnyControlType) && child->parent == this) child->OnLeftView();
  }
}
void RGUIControl::SetCurrentResource(const std::u16string& name) { sCurrentResource = name; }
bool RGUIControl::OnActivated(bool /*bInvalidate*/) { return false; }
bool RGUIControl::OnDeactivated(bool /*bInvalidate*/) { return false; }
void RGUIControl::ApplySkin() { ApplySkinToChildren(); }
void RGUIControl::SetReadOnly(bool /*readOnly*/) {}
bool RGUIControl::IsScrollable() const { return false; }
RGUIControl* RGUIControl::GetHorizontalScrollBar() const { return nullptr; }
RGUIControl* RGUIControl::GetVerticalScrollBar() const { return nullptr; }
bool RGUIControl::IsScrollContainer() const { return false; }
bool RGUIControl::CanActivateOutsideModal() const { return false; }

// ---- Tree ----

int RGUIControl::AddChild(RGUIControl* child, int index, bool bDetachFirst) {
  ResetVisibleRange();
  if (!child) return -1;
  // Already a child: nothing moves, and it keeps its attached membership.
  const int existing = childList.IndexOf(child);
  if (existing >= 0) return existing;
  // The control itself or one of its owners would make the tree a loop.
  // Every owner above this one lists a child: one that lists none (a
  // control just made, mostly) can only be this one, and the owners need
  // no walk.
  if (child == this) return -1;
  if (!child->childList.Empty()) {
    for (const RGUIControl* owner = OwningParent(this); owner; owner = OwningParent(owner)) {
      if (owner == child) return -1;
    }
  }
  if (bDetachFirst) child->RemoveFromParentAttached();

  const int count = GetChildCount();
  // Compared as unsigned: -1 and any index past the end append.
  const int at = static_cast<unsigned>(index) > static_cast<unsigned>(count) ? count : index;
  if (child->parent != this) DisownInOldList(child);
  child->parent = this;
  ++child->iListCount;
  childList.Insert(at, child);
  child->ApplyParentRelationship(child->parentRelationship);
  if (bTicksOnRequest) RequestFirstLayout(child);
  NoteChildTickWork();
  Invalidate();
  OnChildGeometryChanged(child);
  return at;
}

int RGUIControl::InsertChildren(int index, const std::vector<RGUIControl*>& children) {
  ResetVisibleRange();
  // The owners are walked once for the whole branch; the buffers are
  // lent, not made, as this runs on every map edit.
  RScratchVector<const RGUIControl*> ownersBuffer;
  RScratchVector<RGUIControl*, 2> addedBuffer;
  std::vector<const RGUIControl*>& owners = *ownersBuffer;
  // As in AddChild: only a child that lists children can be an owner above
  // this one.
  const bool parents = std::any_of(children.begin(), children.end(), [](const RGUIControl* child) {
    return child && !child->childList.Empty();
  });
  owners.push_back(this);
  if (parents) {
    for (const RGUIControl* owner = OwningParent(this); owner; owner = OwningParent(owner))
      owners.push_back(owner);
  }
  std::sort(owners.begin(), owners.end());
  std::vector<RGUIControl*>& added = *addedBuffer;
  added.reserve(children.size());
  for (RGUIControl* child : children) {
    if (!child || childList.IndexOf(child) >= 0) continue;
    if (std::binary_search(owners.begin(), owners.end(), child)) continue;
    // Named twice: the second finds it a child already, as a second
    // AddChild would (it is listed only once the branch goes in).
    if (child->parent == this && child->iIndexInParent == kJoiningBranch) continue;
    if (child->parent != this) DisownInOldList(child);
    child->parent = this;
    child->iIndexInParent = kJoiningBranch;
    ++child->iListCount;
    added.push_back(child);
  }
  if (added.empty()) return 0;
  const int count = GetChildCount();
  const int at = static_cast<unsigned>(index) > static_cast<unsigned>(count) ? count : index;
  childList.InsertRange(at, added);
  NoteChildTickWork();
  for (RGUIControl* child : added) {
    child->ApplyParentRelationship(child->parentRelationship);
    if (bTicksOnRequest) RequestFirstLayout(child);
    Invalidate();
    OnChildGeometryChanged(child);
  }
  return static_cast<int>(added.size());
}

int RGUIControl::FindChild(const RGUIControl* child, bool* exists) const {
  *exists = IsControlLive(child);
  // A pointer whose control is gone may still be listed; it is matched by
  // address and never read.
  return *exists ? childList.IndexOf(child) : childList.FindAddress(child);
}

bool RGUIControl::RemoveChild(RGUIControl* child, bool bDetachFirst) {
  bool exists = false;
  const int index = FindChild(child, &exists);
  if (index < 0) return false;
  if (bDetachFirst) child->RemoveFromParentAttached();
  // No longer a child, so no longer an attached child either (a stale entry
  // would outlive the control).
  if (pExtras) {
    pExtras->attachedControls.erase(child);
    pExtras->tickRequests.erase(child);
  }

  ResetVisibleRange();
  childList.RemoveAt(index);
  if (exists) --child->iListCount;
  Invalidate();
  // One that is gone told at its destruction.
  if (exists) OnChildGeometryChanged(child);
  // The removed child leaves the top layer, not its former parent: a
  // dialog whose item goes stays up.
  RGUIRegistryDetail::QueueTopLayerRemoval(child);
  return true;
}

int RGUIControl::RemoveChildren(const std::vector<RGUIControl*>& children) {
  // In the order given, as one RemoveChild after the other would go; a
  // second mention finds the child gone. Repeats are found among the
  // indexes sorted, so the cost follows the branch, not the list.
  // The buffers are lent, not made: this runs on every map edit.
  RScratchVector<std::pair<int, size_t>> foundBuffer;
  RScratchVector<char, 0> existsBuffer;
  RScratchVector<int> indexesBuffer;
  RScratchVector<char, 1> firstBuffer;
  RScratchVector<RGUIControl*, 0> removedBuffer;
  RScratchVector<RGUIControl*, 1> existingBuffer;
  std::vector<std::pair<int, size_t>>& found = *foundBuffer;
  std::vector<char>& exists = *existsBuffer;
  exists.assign(children.size(), 0);
  for (size_t i = 0; i < children.size(); ++i) {
    bool live = false;
    const int index = FindChild(children[i], &live);
    exists[i] = live;
    if (index >= 0) found.emplace_back(index, i);
  }
  std::sort(found.begin(), found.end());
  std::vector<int>& indexes = *indexesBuffer;
  std::vector<char>& first = *firstBuffer;
  first.assign(children.size(), 0);
  for (size_t k = 0; k < found.size(); ++k) {
    if (k > 0 && found[k].first == found[k - 1].first) continue;
    indexes.push_back(found[k].first);
    first[found[k].second] = 1;
  }
  std::vector<RGUIControl*>& removed = *removedBuffer;
  std::vector<RGUIControl*>& existing = *existingBuffer;
  for (size_t i = 0; i < children.size(); ++i) {
    if (!first[i]) continue;
    removed.push_back(children[i]);
    if (exists[i]) {
      --children[i]->iListCount;
      existing.push_back(children[i]);
    }
  }
  if (removed.empty()) return 0;
  if (pExtras) {
    for (RGUIControl* child : removed) {
      pExtras->attachedControls.erase(child);
      pExtras->tickRequests.erase(child);
    }
  }
  ResetVisibleRange();
  childList.RemoveAtSorted(indexes);
  for (RGUIControl* child : removed) {
    Invalidate();
    RGUIRegistryDetail::QueueTopLayerRemoval(child);
  }
  for (RGUIControl* child : existing) OnChildGeometryChanged(child);
  return static_cast<int>(removed.size());
}

bool RGUIControl::DeleteChild(RGUIControl* child) {
  if (!HasChild(child)) return false;
  ResetVisibleRange();
  child->DeleteLater();
  return true;
}

bool RGUIControl::DeleteChildAt(int index) { return DeleteChild(GetChild(index)); }

void RGUIControl::RemoveAllChildren() {
  RMutexLock lock(GetAppLock());
  for (RGUIControl* child : childList.Snapshot()) {
    --child->iListCount;
    child->RemoveAllChildren();
    child->OnDeleteLater();
    RGUIRegistryDetail::QueueForDeletion(child);
  }
  ResetVisibleRange();
  childList.Clear();
  if (pExtras) {
    pExtras->attachedControls.clear();
    pExtras->tickRequests.clear();
  }
  OnChildGeometryChanged(nullptr);
}

bool RGUIControl::MoveChild(RGUIControl* child, int newIndex) {
  ResetVisibleRange();
  if (!child) return false;
  const int oldIndex = GetChildIndex(child);
  if (oldIndex < 0) return false;
  if (newIndex < 0 || newIndex >= GetChildCount()) return false;
  if (oldIndex == newIndex) return false;

  child->RemoveFromParentAttached();
  childList.Move(oldIndex, newIndex);
  child->ApplyParentRelationship(child->parentRelationship);
  return true;
}

void RGUIControl::SwapChildren(int a, int b) {
  const int count = GetChildCount();
  if (a == b || a < 0 || b < 0 || a >= count || b >= count) return;
  childList.Swap(a, b);
  // A pass over a range of them reaches other children now.
  if (GetVisibleFirst() >= 0) NoteChildTickWork();
}

bool RGUIControl::BringChildToFront(RGUIControl* child) {
  const int count = GetChildCount();
  const int index = GetChildIndex(child);
  if (index < 0 || count < 2 || index == count - 1) return false;
  SwapChildren(index, count - 1);
  return true;
}

RGUIControl* RGUIControl::GetChild(int index) const { return childList.At(index); }

int RGUIControl::GetChildIndex(const RGUIControl* child) const {
  bool exists = false;
  return FindChild(child, &exists);
}

RGUIControl* RGUIControl::GetLastChild() const { return childList.Last(); }

bool RGUIControl::HasChild(const RGUIControl* child) const { return GetChildIndex(child) >= 0; }

int RGUIControl::GetIndex() const {
  if (!IsControlValid(parent)) return -1;
  return parent->childList.IndexOf(this);
}

void RGUIControl::ApplyParentRelationship(int value) {
  parentRelationship = value;
  // Mostly the parent adding this control, remembered live.
  if (!IsControlLiveRemembered(parent)) return;
  if (value == 1 && parent->childList.IndexOf(this) >= 0) {
    parent->MutableExtras().attachedControls.insert(this);
  } else {
    if (parent->pExtras) parent->pExtras->attachedControls.erase(this);
  }
  parent->OnChildGeometryChanged(this);
}

void RGUIControl::RemoveFromParentAttached() {
  // A parent that is pending deletion still exists and must not keep the
  // entry either.
  if (IsControlLive(parent) && parent->pExtras) parent->pExtras->attachedControls.erase(this);
}

bool RGUIControl::HasShownChild() const {
  for (RGUIControl* child : childList) {
    if (child->IsShown()) return true;
  }
  return false;
}

bool RGUIControl::HasAnimatingChildren(bool bDeep) const {
  for (RGUIControl* child : childList) {
    if (child->bVisible &&
        (IsTargetSet(child->RawTargetX()) || IsTargetSet(child->RawTargetY()) ||
         IsTargetSet(child->RawTargetWidth()) || IsTargetSet(child->RawTargetHeight()))) {
      return true;
    }
    if (bDeep && child->HasAnimatingChildren(true)) return true;
  }
  return false;
}

RGUIControl* RGUIControl::GetMainTextChild() const {
  for (RGUIControl* child : childList) {
    if (child->ctControlType == 42 && child->GetSignificance() == 1) return child;
  }
  return nullptr;
}

RGUIControl* RGUIControl::FindDocumentEditor() const {
  for (RGUIControl* owner = AliveOwningParent(this); owner; owner = AliveOwningParent(owner)) {
    if (owner->IsDocumentEditor()) return owner;
  }
  RGUIControl* reading = RDocumentReadScope::Current();
  return IsControlAlive(reading, kAnyControlType) ? reading : nullptr;
}

std::u16string RGUIControl::GetDocumentCacheFolder() const {
  RGUIControl* editor = FindDocumentEditor();
  if (!editor) return {};
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  return hooks.getDocumentCacheFolder ? hooks.getDocumentCacheFolder(editor) : std::u16string();
}

// ---- Decorations and small helpers ----

void RGUIControl::InvalidateWithParents() {
  InvalidateAll(false);
  for (RGUIControl* owner = AliveOwningParent(this); owner; owner = AliveOwningParent(owner)) {
    owner->InvalidateAll(false);
  }
}

void RGUIControl::ApplySkinToChildren() {
  for (RGUIControl* child : ChildrenOf(*this)) {
    if (IsControlLive(child)) child->ApplySkin();
  }
}

void RGUIControl::SetChildIconColor(int index, const RColorRGBA& colour) {
  RGUIControl* child = GetChild(index);
  if (child && !(child->GetIconColor() == colour)) child->SetIconColor(colour);
}

bool RGUIControl::UpdateTextEditAnchor() {
  if (!IsControlLive(parent) || !parent->bActivated) return false;
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  RMutexLock lock(GetAppLock());
  if (hooks.setTextEditAnchor) hooks.setTextEditAnchor(rTargetScreenRect, fScreenScale);
  return true;
}

// ---- Deferred deletion and the top layer ----

void RGUIControl::DeleteLater() {
  OnDeleteLater();
  RGUIRegistryDetail::QueueForDeletion(this);
  // No longer alive: out of the parent's content bounds.
  TellParentGeometryChanged();
}

bool RGUIControl::DeleteLaterWhenDelivered() {
  RMutexLock lock(GetAppLock());
  std::vector<const RGUIControl*> tree{this};
  for (size_t i = 0; i < tree.size(); ++i) {
    for (RGUIControl* child : ChildrenOf(*tree[i])) tree.push_back(child);
  }
  if (RInput::IsMessageQueuedFor(tree)) return false;
  DeleteLater();
  return true;
}

void RGUIControl::QueueRemoveFromTopLayer(bool bRecursive) {
  RMutexLock lock(GetAppLock());
  RGUIRegistryDetail::QueueTopLayerRemoval(this);
  if (!bRecursive) return;
  for (RGUIControl* child : ChildrenOf(*this)) child->QueueRemoveFromTopLayer(true);
}
