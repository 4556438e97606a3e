/*
 * Keeps the program-wide list of controls that slide in from the top, bottom or right screen edge
 * and works out where they go. Showing a control adds or updates its entry and hiding clears
 * bShown; both then run LayoutSlideIns, which gives LayoutEntry the space taken by slide-ins
 * docked earlier. A hidden control keeps its entry, so that it can slide out, until it is undocked
 * or the dock is cleared. Functions that hold the app lock call others that take it again, so the
 * code relies on that lock being recursive. Layout can run control code that changes the list,
 * hence the copies and repeated lookups.
 */
#include "gui/core/RGUISlideInDock.h"

#include <algorithm>
#include <set>
#include <vector>

#include "foundation/RAppLock.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RReentryScope.h"
#include "gui/core/RScreenScale.h"

namespace {

// One docked control, shown or hidden. The pointer is not owned: a control has to be undocked
// before it is destroyed, since layout calls through it.
struct DockEntry {
  RGUIControl* control = nullptr;
  int side = kSlideInBottom;
  bool bOverlay = false;
  // 0 = the default size.
  float width = 0;
  float height = 0;
  bool bShown = false;
};

struct Dock {
  std::vector<DockEntry> entries;  // docking order
  // The same controls as in entries, kept for IsSlideIn's lookup. Both containers must change
  // together.
  std::set<const RGUIControl*> controls;
  RRectF freeScreenRect;
};

// Guarded by "RInput::mtx" (IsSlideIn reads the set without it).
Dock& TheDock() {
  static Dock dock;
  return dock;
}

// Gives null for a control that is not docked. The pointer goes stale when entries grows or
// shrinks, so look it up again after any call that may dock or undock.
DockEntry* FindEntry(const RGUIControl* control) {
  for (DockEntry& e : TheDock().entries) {
    if (e.control == control) return &e;
  }
  return nullptr;
}

float Width(const RRectF& r) { return r.right - r.left; }
float Height(const RRectF& r) { return r.bottom - r.top; }

// The area of the control's screen rectangle that lies on the screen.
float AreaOnScreen(RGUIControl* control, const RRectF& screen) {
  const RRectF r = control->GetScreenRect(true, false);
  const float w = std::min(r.right, screen.right) - std::max(r.left, screen.left);
  const float h = std::min(r.bottom, screen.bottom) - std::max(r.top, screen.top);
  // Both sides are tested because two negative overlaps would multiply to a positive area: -10 by
  // -20 would count as 200.
  return (w > 0 && h > 0) ? w * h : 0;
}

// Docks the control at a side (or updates its entry) and slides it in.
void ShowSlideIn(RGUIControl* control, int side, float size, bool bOverlay,
                 bool bUseCurrentScreenRect) {
  // HideSlideIn uses the same guard, so a show or hide of this control from within its own show
  // returns at once.
  RReentryScope scope(control->bReentryGuard);
  if (!scope.Entered()) return;
  RMutexLock lock(GetAppLock());
  // One slide-in per side: the others of this side go.
  std::vector<RGUIControl*> sameSide;
  // Collected first because HideSlideIn lays the dock out, which can change entries in the middle
  // of a walk.
  for (const DockEntry& e : TheDock().entries) {
    if (e.side == side && e.control != control) sameSide.push_back(e.control);
  }
  for (RGUIControl* other : sameSide) {
    // A handler of an earlier hide may have undocked it meanwhile.
    if (FindEntry(other)) other->HideSlideIn();
  }
  // The one size given runs away from the edge; the 0 left for the other direction makes
  // LayoutEntry use the full extent. A bottom slide-in of 300 is thus 300 high and as wide as the
  // screen rectangle.
  const float width = side == kSlideInRight ? size : 0;
  const float height = side == kSlideInRight ? 0 : size;
  // Just a newly docked control is moved to its edge here. One docked before keeps its place, and
  // LayoutEntry decides where its slide starts.
  if (!FindEntry(control)) {
    TheDock().entries.push_back({control, side, bOverlay, width, height, true});
    TheDock().controls.insert(control);
    if (side == kSlideInTop) {
      control->SetRelativeY(-height);
    } else if (side == kSlideInBottom) {
      control->SetRelativeY(GetScreenHeight());
    } else {
      control->SetRelativeX(GetScreenWidth());
    }
  }
  // For a control docked before, this takes over the new side and size but leaves its place in the
  // docking order, and so its claim on space, unchanged.
  if (DockEntry* e = FindEntry(control)) {
    e->bShown = true;
    e->width = width;
    e->height = height;
    e->bOverlay = bOverlay;
    e->side = side;
  }
  LayoutSlideIns(bUseCurrentScreenRect, false);
  InvalidateAppViews();
}

// Places one entry; answers the size a shown entry takes.
RPointF LayoutEntry(const DockEntry& e, const RRectF& R, const RRectF& S, float topHeight,
                    float bottomHeight, float rightWidth, bool bForce) {
  RGUIControl* c = e.control;
  // 1. Size: a side's default is a third of the screen across it.
  float w = 0;
  float h = 0;
  if (e.side == kSlideInRight) {
    w = e.width != 0 ? e.width : Width(R) / 3;
    h = e.height != 0 ? e.height : Height(R);
  } else {
    w = e.width != 0 ? e.width : Width(R);
    h = e.height != 0 ? e.height : Height(R) / 3;
  }
  if (!e.bShown) {
    // Hidden entries are sent 10 units past their edge, centred along it. On a 900 by 600 screen a
    // bottom slide-in of default size is 900 by 200 and its target is (0, 610).
    RPointF away;
    if (e.side == kSlideInTop) {
      away = {R.left + Width(R) / 2 - w / 2, -(h + 10)};
    } else if (e.side == kSlideInBottom) {
      away = {R.left + Width(R) / 2 - w / 2, S.bottom + 10};
    } else {
      away = {S.right + 10, R.top + Height(R) / 2 - h / 2};
    }
    // Nothing is touched when the control already has this size and target, so repeated layouts do
    // not keep marking activity and redrawing.
    if (c->iWidth != w || c->iHeight != h || c->GetTargetX() != away.x ||
        c->GetTargetY() != away.y) {
      c->SetSize(w, h);
      RInput::MarkActivity();
      c->SetRawTargetX(away.x);
      c->SetRawTargetY(away.y);
      c->Invalidate();
    }
    return {w, h};
  }
  // 2. Final and start positions. The asked size places the control; a
  // default size (0 asked) places it by the size it gets, so that it lands
  // on screen.
  RPointF finalPos;
  RPointF start;
  if (e.side == kSlideInTop) {
    finalPos = {R.left, R.top};
    start = {R.left, -h};
  } else if (e.side == kSlideInBottom) {
    finalPos = {R.left, R.bottom - h};
    start = {R.left, S.bottom};
  } else {
    finalPos = {R.right - w, R.top};
    start = {S.right, R.top};
  }
  // 3. Earlier shown slide-ins take their share.
  if (e.side == kSlideInRight) {
    // Just slide-ins docked earlier count, so docking order settles who gets a corner. With 100
    // taken at the top and 200 at the bottom of a 600 high screen, a right one becomes 300 high
    // and starts at y = 100.
    h -= topHeight + bottomHeight;
    finalPos.y += topHeight;
    start.y += topHeight;
  } else {
    w -= rightWidth;
  }
  // 4. Within the screen.
  w = std::min(w, GetScreenWidth());
  h = std::min(h, GetScreenHeight());
  finalPos.x = std::max(finalPos.x, 0.0f);
  finalPos.y = std::max(finalPos.y, 0.0f);
  // 5.
  if (c->iWidth != w || c->iHeight != h) {
    c->SetSize(w, h);
    c->Update();
  }
  // 6. A control mostly off the screen slides in from its edge; one that
  // mostly shows slides from where it stands.
  if (c->GetTargetX() == finalPos.x && c->GetTargetY() == finalPos.y) return {w, h};
  // Mostly off the screen means less than half visible: a 300 by 200 control showing 90 rows has
  // 27000 * 2 = 54000 < 60000 and starts from its edge, while at 100 rows it stays where it is.
  if (bForce || c->bNeedsRebuild || AreaOnScreen(c, S) * 2 < c->iWidth * c->iHeight) {
    c->SetPosition(start.x, start.y);
  }
  RInput::MarkActivity();
  c->SetRawTargetX(finalPos.x);
  c->SetRawTargetY(finalPos.y);
  c->Invalidate();
  return {w, h};
}

}  // namespace

void RGUIControl::ShowSlideInFromTop(float height, bool bOverlay, bool bUseCurrentScreenRect) {
  ShowSlideIn(this, kSlideInTop, height, bOverlay, bUseCurrentScreenRect);
}

void RGUIControl::ShowSlideInFromBottom(float height, bool bOverlay, bool bUseCurrentScreenRect) {
  ShowSlideIn(this, kSlideInBottom, height, bOverlay, bUseCurrentScreenRect);
}

void RGUIControl::ShowSlideInFromRight(float width, bool bOverlay, bool bUseCurrentScreenRect) {
  ShowSlideIn(this, kSlideInRight, width, bOverlay, bUseCurrentScreenRect);
}

void RGUIControl::HideSlideIn() {
  RReentryScope scope(bReentryGuard);
  if (!scope.Entered()) return;
  RMutexLock lock(GetAppLock());
  DockEntry* e = FindEntry(this);
  if (!e) return;
  // The entry stays docked, so the layout below can still send the control past its edge.
  e->bShown = false;
  InvalidateAppViews();
  LayoutSlideIns(false, false);
}

bool IsSlideIn(const RGUIControl* control) { return TheDock().controls.count(control) != 0; }

// Answers for hidden entries as well; -1 means not docked.
int GetSlideInSide(const RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  const DockEntry* e = FindEntry(control);
  return e ? e->side : -1;
}

int CountShownSlideIns(bool bSkipProcessSlideIns) {
  RMutexLock lock(GetAppLock());
  int count = 0;
  for (const DockEntry& e : TheDock().entries) {
    if (e.bShown && !(bSkipProcessSlideIns && e.control->IsProcessSlideIn())) ++count;
  }
  return count;
}

bool IsAnySlideInShown() {
  RMutexLock lock(GetAppLock());
  for (const DockEntry& e : TheDock().entries) {
    if (e.bShown) return true;
  }
  return false;
}

bool HideSlideIns(bool bKeepProcessSlideIns, RGUIControl* except) {
  RMutexLock lock(GetAppLock());
  // The candidates are gathered before hiding starts, as a hide can change the entries under the
  // loop.
  std::vector<RGUIControl*> shown;
  for (const DockEntry& e : TheDock().entries) {
    if (e.bShown && e.control != except &&
        !(bKeepProcessSlideIns && e.control->IsProcessSlideIn())) {
      shown.push_back(e.control);
    }
  }
  bool any = false;
  for (RGUIControl* c : shown) {
    // Each hide lays the dock out again, which may undock others.
    const DockEntry* e = FindEntry(c);
    if (!e || !e->bShown) continue;
    c->HideSlideIn();
    e = FindEntry(c);
    // Counts just what really went: a hide refused by the control's reentry guard leaves bShown
    // set and does not make the answer true.
    if (!e || !e->bShown) any = true;
  }
  return any;
}

void LayoutSlideIns(bool bUseCurrentScreenRect, bool bForce) {
  RMutexLock lock(GetAppLock());
  const RRectF S = GetScreenRect();
  const RRectF R = bUseCurrentScreenRect ? S : GetSavedScreenRect(false);
  // A control's own update may show, hide or undock slide-ins: walk a copy
  // and skip the entries that left the dock meanwhile.
  const std::vector<DockEntry> entries = TheDock().entries;
  float topHeight = 0;
  float bottomHeight = 0;
  float rightWidth = 0;
  for (const DockEntry& copy : entries) {
    const DockEntry* e = FindEntry(copy.control);
    if (!e) continue;
    // LayoutEntry gets its own copy, since a control's Update can reallocate the entries while it
    // is still reading.
    const DockEntry entry = *e;
    const RPointF size = LayoutEntry(entry, R, S, topHeight, bottomHeight, rightWidth, bForce);
    // A hidden entry is laid out too, but takes no space from those after it.
    if (!entry.bShown) continue;
    if (entry.side == kSlideInTop) {
      // Assigned rather than added up, because ShowSlideIn leaves one shown slide-in per side.
      topHeight = size.y;
    } else if (entry.side == kSlideInBottom) {
      bottomHeight = size.y;
    } else if (entry.side == kSlideInRight) {
      rightWidth = size.x;
    }
  }
}

void UndockSlideIn(const RGUIControl* control) {
  RMutexLock lock(GetAppLock());
  UndockSlideInUnlocked(control);
}

// The caller must hold the app lock. The pointer is compared but not followed. The remaining
// slide-ins stay put until the next layout.
void UndockSlideInUnlocked(const RGUIControl* control) {
  Dock& dock = TheDock();
  std::erase_if(dock.entries, [control](const DockEntry& e) { return e.control == control; });
  dock.controls.erase(control);
}

// Works from target positions, so the result is the space left once the slides have finished.
// Overlay entries cover the content without shrinking it. Hidden ones are not skipped, as their
// targets lie past the edge: a bottom one at 610 leaves a bottom of 600 as it is.
RRectF ComputeFreeScreenRect() {
  RMutexLock lock(GetAppLock());
  RRectF r = GetSavedScreenRect(false);
  for (const DockEntry& e : TheDock().entries) {
    if (e.bOverlay) continue;
    const RGUIControl* c = e.control;
    const float x = c->GetTargetX();
    const float y = c->GetTargetY();
    if (e.side == kSlideInTop) {
      r.top = std::max(r.top, y + c->GetPreferredHeight());
    } else if (e.side == 1) {
      r.left = std::max(r.left, x + c->GetPreferredWidth());
    } else if (e.side == kSlideInBottom) {
      r.bottom = std::min(r.bottom, y);
    } else if (e.side == kSlideInRight) {
      r.right = std::min(r.right, x);
    }
  }
  TheDock().freeScreenRect = r;
  return r;
}

// Gives the result of the last ComputeFreeScreenRect; a layout alone does not refresh it.
RRectF GetFreeScreenRect() {
  RMutexLock lock(GetAppLock());
  return TheDock().freeScreenRect;
}

// Includes hidden entries, in docking order. Being a copy, the list can be walked while controls
// are hidden or undocked.
std::vector<RGUIControl*> GetDockedSlideIns() {
  RMutexLock lock(GetAppLock());
  std::vector<RGUIControl*> result;
  for (const DockEntry& e : TheDock().entries) result.push_back(e.control);
  return result;
}

void ClearSlideInDock() {
  RMutexLock lock(GetAppLock());
  // Forgets the entries without hiding or moving the controls, and puts the stored free rectangle
  // back to its initial value.
  TheDock() = Dock();
}
