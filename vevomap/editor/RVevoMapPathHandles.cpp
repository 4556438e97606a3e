/*
 * Keeps one process-wide set of four handle sprites and two guide lines for the line whose path is
 * being edited, and passes handle-drag state through to the shared drag record. Prepare makes the
 * sprites on first use, and Release deletes them only for the line that owns them. The drag calls
 * work on the record alone, so they need no set, and releasing the set leaves the drag flags as
 * they are.
 */
#include "vevomap/editor/RVevoMapPathHandles.h"

#include <atomic>

#include "render/RSpritePathAdvance.h"
#include "vevomap/editor/RVevoMapDragState.h"

namespace {

// Held by plain pointers: the set lives from a line's path editing to its
// end, never to process exit, where the buffer queue may be gone already.
struct HandleSet {
  RSprite* handles[RVevoMapPathHandles::kHandleCount] = {};
  RSpritePathAdvance* guides[2] = {};
  RGUIVevoMapConnection* owner = nullptr;
};

HandleSet gSet;
bool gMade = false;

const RColorRGBA kBendColour(150, 255, 255, 255);
const RColorRGBA kEndColour(150, 255, 255, 180);

bool ValidIndex(int index) { return index >= 0 && index < RVevoMapPathHandles::kHandleCount; }

}  // namespace

// A second line that calls this while the set exists takes it over: no sprite is made, only look
// and owner change, and a later Release by the earlier line does nothing.
void RVevoMapPathHandles::Prepare(RGUIVevoMapConnection* owner) {
  if (!gMade) {
    for (RSprite*& h : gSet.handles) h = new RSprite();
    for (RSpritePathAdvance*& g : gSet.guides) {
      g = new RSpritePathAdvance();
      g->SetFade(false);
    }
    gMade = true;
  }
  for (int i = 0; i < kHandleCount; ++i) {
    RSprite* h = gSet.handles[i];
    h->SetFade(false);
    h->SetAnimationGroup(u"GUI/Buttons/Round");
    h->SetAnimation(u"Up");
    // Handles 0 and 1 get alpha 255, handles 2 and 3 get 180, matching the alpha in their colours.
    const bool bend = i == kFirstBend || i == kSecondBend;
    h->cDiffuse = bend ? kBendColour : kEndColour;
    h->SetAlpha(bend ? 255 : 180);
  }
  gSet.owner = owner;
}

void RVevoMapPathHandles::Release(RGUIVevoMapConnection* owner) {
  if (!gMade || gSet.owner != owner) return;
  // Taken by reference so that the slot itself is cleared; GetHandle then answers null instead of
  // a deleted sprite.
  for (RSprite*& h : gSet.handles) {
    delete h;
    h = nullptr;
  }
  for (RSpritePathAdvance*& g : gSet.guides) {
    delete g;
    g = nullptr;
  }
  gSet.owner = nullptr;
  gMade = false;
}

bool RVevoMapPathHandles::Exist() { return gMade; }

RGUIVevoMapConnection* RVevoMapPathHandles::GetOwner() { return gSet.owner; }

// A bad index and a missing set both give null, so callers must check the result.
RSprite* RVevoMapPathHandles::GetHandle(int index) {
  return ValidIndex(index) ? gSet.handles[index] : nullptr;
}

RSpritePathAdvance* RVevoMapPathHandles::GetGuide(int index) {
  return index == 0 || index == 1 ? gSet.guides[index] : nullptr;
}

// The drag itself lives in the one drag record of the editor's input.
bool RVevoMapPathHandles::IsDragging(int index) {
  return ValidIndex(index) && RVevoMapDragState::Get().handleDrag[index].load() != 0;
}

bool RVevoMapPathHandles::IsAnyDragging() {
  for (const auto& d : RVevoMapDragState::Get().handleDrag) {
    if (d.load() != 0) return true;
  }
  return false;
}

void RVevoMapPathHandles::SetDragging(int index, bool on) {
  if (ValidIndex(index)) RVevoMapDragState::Get().handleDrag[index].store(on ? 1 : 0);
}

RPointF RVevoMapPathHandles::GetPressPoint() { return RVevoMapDragState::Get().handlePressPoint; }

RPointF RVevoMapPathHandles::GetStartValue() { return RVevoMapDragState::Get().handleStartValue; }

void RVevoMapPathHandles::SetPressValues(const RPointF& pressPoint, const RPointF& startValue) {
  RVevoMapDragState& s = RVevoMapDragState::Get();
  s.handlePressPoint = pressPoint;
  s.handleStartValue = startValue;
}

void RVevoMapPathHandles::ClearDrag() {
  RVevoMapDragState& s = RVevoMapDragState::Get();
  for (auto& d : s.handleDrag) d.store(0);
  s.handlePressPoint = {};
  s.handleStartValue = {};
}
