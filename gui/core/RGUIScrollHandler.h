#pragma once
// RGUIScrollHandler: the drag-to-scroll part of a scrollable control (every
// panel, the list and grid views). It is a second base of its owner: it
// turns a pointer drag on the owner into positions of the owner's two scroll
// bars, decides when a press becomes a scrolling drag ("taken over"), and at
// the release gives the bars a fling velocity from the last pointer samples.
// Lengths are in the owner's view units.
//
// Every handler lives in one process-wide set guarded by
// "RGUIScrollHandler::mtxDragHandlers" (taken inside "RInput::mtx", never
// the other way round) so that one drag can stop all others;
// StopScrollDragsExcept and IsScrollDragInProgress (RGUIScrollDrag.h) walk
// that set. Everything else runs on the main thread. Either bar pointer may
// be null, and a bar that has died is never touched (IsControlAlive).
#include <cstdint>

#include "render/RSprite.h"

class RGUIControl;
class RGUIScrollBarV;
struct RInputEvent;

class RGUIScrollHandler {
 public:
  // Joins the global set. The two arguments point at the owner's bar
  // fields, so bars the owner replaces later are seen.
  RGUIScrollHandler(RGUIControl* owner, RGUIScrollBarV** horizontalBar,
                    RGUIScrollBarV** verticalBar);
  // Leaves the global set.
  virtual ~RGUIScrollHandler();
  RGUIScrollHandler(const RGUIScrollHandler&) = delete;
  RGUIScrollHandler& operator=(const RGUIScrollHandler&) = delete;

  // Offers a pointer event; true when the handler took it (the press or
  // drag now scrolls). clipRect is the owner's visible rectangle on screen.
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   const RRectF& clipRect, bool allowHorizontal, bool allowVertical,
                   bool pressMayBeTap);
  // Starts (or re-anchors) a drag at the screen point: the owner takes the
  // press capture, the bars stop and remember their positions.
  void BeginDrag(float x, float y);
  // Moves the bars by the pointer's distance from the anchor and records a
  // motion sample.
  void DragMove(const RInputEvent* event, float scale, bool horizontal, bool vertical);
  // The duration in ms of the recent same-direction motion along the axis.
  int64_t GetFlingTime(bool horizontal) const;
  void StopDrag() { bScrollDragging = false; }
  void ClearTakeOver() { bTakenOver = false; }

  void SetScrollHandlerEnabled(bool enabled) { bScrollHandlerEnabled = enabled; }
  bool IsScrollHandlerEnabled() const { return bScrollHandlerEnabled; }
  // When 1 or more, only events with that many pointers are handled.
  void SetRequiredPointerCount(int32_t count) { iRequiredPointerCount = count; }
  // A drag then scrolls along the axis it started on only.
  void SetAxisLock(bool lock) { bAxisLock = lock; }

  bool IsScrollDragging() const { return bScrollDragging; }
  bool IsTakenOver() const { return bTakenOver; }
  // A drag runs and has taken the press over (layout and scroll requests
  // hold still meanwhile).
  bool IsDragTakenOver() const { return bScrollDragging && bTakenOver; }
  RPointF GetAnchorPoint() const { return ptAnchor; }

  // The global-set operations behind RGUIScrollDrag.h (installed by the
  // first handler) and the registry's shut-down clear.
  static void StopDragsExcept(RGUIControl* owner);
  static bool IsDragInProgress();
  static void ClearAllHandlers();
  // How many handlers the global set holds.
  static size_t GetHandlerCount();
  // Whether an activated control is a multi-line editor showing its
  // floating format button (such an editor stays activated when a drag
  // takes over). The editors' folder installs it; unset, none is.
  using FloatingFormatQuery = bool (*)(const RGUIControl* control);
  static void SetFloatingFormatQuery(FloatingFormatQuery query);

  static constexpr int kSampleCount = 6;

 protected:
  int32_t iRequiredPointerCount = 0;
  bool bScrollDragging = false;
  RPointF ptAnchor;
  // Horizontal and vertical bar positions at the anchor.
  float fAnchorPositionH = 0;
  float fAnchorPositionV = 0;
  bool bTakenOver = false;
  bool bAxisLock = false;
  bool bLockedVertical = false;
  double dDragDistance = 0;
  // The last pointer positions and their times, newest last.
  RPointF ptSamples[kSampleCount];
  int64_t tSamples[kSampleCount] = {};
  bool bScrollHandlerEnabled = true;
  RGUIControl* pScrollOwner = nullptr;
  RGUIScrollBarV** ppHorizontalBar = nullptr;
  RGUIScrollBarV** ppVerticalBar = nullptr;

  // The bar behind a field pointer when it is alive, else null.
  RGUIScrollBarV* LiveBar(bool horizontal) const;
  // Recent motion intervals (within 100 ms of now, newest first, at most 4).
  int CountRecentIntervals(int64_t now) const;
  void ClearSamples();
};
