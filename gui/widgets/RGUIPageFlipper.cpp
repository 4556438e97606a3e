/*
 * Keeps a row of child pages in place by comparing what it laid out last with what holds now.
 * SetCurrentPage records the index, posts the change message and invalidates; the next Update
 * finds the difference and decides which pages jump and which slide. Tick and Draw both ask
 * PageTakesPart, so pages at rest under or beside the current one get no work from them. Adding
 * pages selects none of them: until SetCurrentPage accepts an index, nothing is drawn and input is
 * refused.
 */
#include "gui/widgets/RGUIPageFlipper.h"

#include "foundation/RAppClock.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"

RGUIPageFlipper::RGUIPageFlipper(bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) { Init(); }

RGUIPageFlipper::~RGUIPageFlipper() = default;

RGUIControl* RGUIPageFlipper::Create(bool bUseDPI) { return new RGUIPageFlipper(bUseDPI); }

void RGUIPageFlipper::Init() {
  // Both indices start equal, so the first Update sees no page change unless SetCurrentPage was
  // called before it.
  iCurrentPage = iPreviousPage = -1;
  iLastPageCount = 0;
  fLastWidth = fLastHeight = 0;
  ApplySkin();
}

float RGUIPageFlipper::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }

void RGUIPageFlipper::AddPage(RGUIControl* page) {
  if (page == nullptr) return;
  const bool first = GetChildCount() == 0;
  if (AddChild(page) < 0) return;
  // Later pages wait a screen width to the left until Update sees the new count and gives them
  // their resting place.
  if (!first) page->SetPosition(-GetScreenWidth(), 0);
  InvalidateAll(false);
}

void RGUIPageFlipper::SetCurrentPage(int index) {
  // The cast turns a negative index into a huge one, so a single comparison rejects both -1 and an
  // index past the end.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(GetChildCount())) return;
  if (index != iCurrentPage) {
    iCurrentPage = index;
    if (iChangeId != 0 && pListener != nullptr) {
      RInput::PostMessageFrom(pListener, iChangeId, this);
    }
  }
  Invalidate();
}

RGUIControl* RGUIPageFlipper::GetCurrentPage() const {
  if (iCurrentPage < 0 || iCurrentPage >= GetChildCount()) return nullptr;
  return GetChild(iCurrentPage);
}

int RGUIPageFlipper::CurrentOrEnd() const {
  const int count = GetChildCount();
  // Returning the count makes "i < current" true for all pages, so with no current page Update
  // parks them all on the left.
  return iCurrentPage >= 0 && iCurrentPage < count ? iCurrentPage : count;
}

bool RGUIPageFlipper::IsAnimating(const RGUIControl* page) {
  return IsTargetSet(page->RawTargetX()) || IsTargetSet(page->RawTargetY()) ||
         IsTargetSet(page->RawTargetWidth()) || IsTargetSet(page->RawTargetHeight());
}

bool RGUIPageFlipper::PageTakesPart(int index) const {
  const RGUIControl* current = GetCurrentPage();
  const RGUIControl* page = GetChild(index);
  if (current == nullptr || page == nullptr) return false;
  if (page == current) return true;
  if (page->bVisible && IsAnimating(page)) return true;
  // While the current page is moving it uncovers its neighbours, so the others take part until it
  // rests.
  return current->bVisible && IsAnimating(current);
}

bool RGUIPageFlipper::SlideTo(RGUIControl* page, float x, float y) {
  const bool hasTarget = IsTargetSet(page->RawTargetX()) || IsTargetSet(page->RawTargetY());
  // A running move is judged by its target, a resting page by its position; a match leaves the
  // move untouched.
  if (hasTarget && page->GetTargetX() == x && page->GetTargetY() == y) return false;
  if (!hasTarget && page->iRelativeX == x && page->iRelativeY == y) return false;
  page->SetRawTargetX(x);
  page->SetRawTargetY(y);
  page->Invalidate();
  return true;
}

void RGUIPageFlipper::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    if (RGUIControl* page = GetChild(i)) page->SetSize(W, H);
  }
  const bool sizeChanged = W != fLastWidth || H != fLastHeight;
  const bool countChanged = count != iLastPageCount;
  const bool pageChanged = iCurrentPage != iPreviousPage;
  if ((bNeedsRebuild || sizeChanged || countChanged || pageChanged) && count > 0) {
    const int current = CurrentOrEnd();
    // With bUseDPI off and a width of 400 this is -410, which leaves a gap of 10 between a parked
    // page and the flipper's left edge.
    const float left = -(ScaleX(10) + W);
    if (sizeChanged || countChanged) {
      for (int i = 0; i < count; ++i) {
        RGUIControl* page = GetChild(i);
        if (page == nullptr || i == current) continue;
        // SetPosition drops a running move and recomputes the rectangle.
        page->SetPosition(i < current ? left : 0, 0);
      }
      if (current > 0 && current < count) {
        RGUIControl* page = GetChild(current);
        if (page != nullptr) SlideTo(page, 0, 0);
      }
    }
    // Going from page 0 to page 2 sends page 0 off now and page 1 200 later. Going back brings
    // page 1 in first, then page 0. k counts just the pages that really move, so skipped ones
    // leave no pause.
    if (sizeChanged || pageChanged) {
      const int64_t now = RAppClock::GetFrameTime();
      int k = 0;
      for (int i = 0; i < current; ++i) {
        RGUIControl* page = GetChild(i);
        if (page == nullptr || !page->bVisible || !(page->iRelativeX > left)) continue;
        SlideTo(page, left, 0);
        page->SetAnimationStart(now + k * kSlideDelay);
        page->SetEnabled(false, false);
        ++k;
      }
      k = 0;
      for (int i = count - 1; i >= current && current < count; --i) {
        RGUIControl* page = GetChild(i);
        if (page == nullptr || !page->bVisible || !(page->iRelativeX < 0)) continue;
        SlideTo(page, 0, 0);
        page->SetAnimationStart(now + k * kSlideDelay);
        page->SetEnabled(false, false);
        ++k;
      }
      // Has to follow both loops, because the second one disables the current page when it slides
      // in.
      if (RGUIControl* page = GetCurrentPage()) page->SetEnabled(true, false);
    }
    fLastWidth = W;
    fLastHeight = H;
    iPreviousPage = iCurrentPage;
    iLastPageCount = count;
  }
  RGUIControl::Update();
}

bool RGUIPageFlipper::Tick() {
  const bool result = RGUIControl::Tick();
  if (GetCurrentPage() == nullptr) return result;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (!PageTakesPart(i)) continue;
    if (RGUIControl* page = GetChild(i)) page->Tick();
  }
  return result;
}

void RGUIPageFlipper::Draw(RRectF& rect, float scale) {
  if (!IsShown() || GetCurrentPage() == nullptr) return;
  const RRectF incoming = rect;
  const RRectF own = ControlRectIn(*this, incoming, scale);
  const RRectF savedClip = GetCurrentClipRect();
  SetClipRect(own);
  // The lower index lies on top: it slides over the later ones.
  for (int i = GetChildCount() - 1; i >= 0; --i) {
    if (!PageTakesPart(i)) continue;
    // Each page gets a fresh copy, since Draw takes the rectangle by reference and may change it.
    RRectF r = own;
    if (RGUIControl* page = GetChild(i)) page->Draw(r, scale);
  }
  SetClipRect(savedClip);
  rect = incoming;
}

bool RGUIPageFlipper::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool /*fromParent*/) {
  RGUIControl* current = GetCurrentPage();
  if (event == nullptr || !bVisible || current == nullptr) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  const RPointF point{event->fX, event->fY};
  const uint32_t m = event->uMessage;
  // Message 513 may land in the click margins, which are divided by scale to match the rectangle:
  // a margin of 10 at scale 2 adds 5. Message 516, and 512 with a pointer count other than 1, must
  // hit the exact rectangle. Everything else passes untested, so a one-pointer 512 still reaches
  // the page after leaving the flipper.
  if (m == 513) {
    const RRectF& c = GetRegisterClickMargins();
    RRectF hit = own;
    if (c.top != 0 || c.left != 0 || c.bottom != 0 || c.right != 0) {
      hit.top -= c.top / scale;
      hit.left -= c.left / scale;
      hit.bottom += c.bottom / scale;
      hit.right += c.right / scale;
    }
    if (!RectContainsPoint(hit, point)) return false;
  } else if (m == 516 || (m == 512 && event->iPointerCount != 1)) {
    if (!RectContainsPoint(own, point)) return false;
  }
  return current->HandleInput(own, scale, event, true);
}
