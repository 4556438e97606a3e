#pragma once
// RGUIScrollHandler: the drag-to-scroll part of a scrollable control (every
// panel, the list and grid views). It is a second base of its owner: it
// turns a pointer drag on the owner into positions of the owner's two scroll
// bars, decides when a press becomes a scrolling drag ("taken over"), and at
// the release gives the bars a fling velocity from the last pointer samples.
// Lengths are in the owner's view units.
//
// A handler that has never been offered a press or a drag holds only its
// owner and the two bar fields: the drag state (anchor, samples, flags and
// settings) is a side record made at the first write of a value other than
// its default and given back by ReleaseScrollState once it rests again, so
// that panels which never scroll (a title box's frame) do not carry it. A
// query of an absent record answers the default.
//
// Every handler holding a drag state lives in one process-wide set guarded
// by "RGUIScrollHandler::mtxDragHandlers" (taken inside "RInput::mtx",
// never the other way round) so that one drag can stop all others;
// StopScrollDragsExcept and IsScrollDragInProgress (RGUIScrollDrag.h) walk
// that set. Everything else runs on the main thread. Either bar pointer may
// be null, and a bar that has died is never touched (IsControlAlive).
#include <cstdint>
#include <memory>

#include "render/RSprite.h"

class RGUIControl;
class RGUIScrollBarV;
struct RInputEvent;

// The state of a drag and the handler's settings.
struct RScrollDragState {
  static constexpr int kSampleCount = 6;
  int32_t iRequiredPointerCount = 0;
  bool bScrollDragging = false;
  bool bTakenOver = false;
  bool bAxisLock = false;
  bool bLockedVertical = false;
  RPointF ptAnchor;
  // Horizontal and vertical bar positions at the anchor.
  float fAnchorPositionH = 0;
  float fAnchorPositionV = 0;
  double dDragDistance = 0;
  // The last pointer positions and their times, newest last.
  RPointF ptSamples[kSampleCount];
  int64_t tSamples[kSampleCount] = {};
  bool bScrollHandlerEnabled = true;

  // Nothing differs from a new handler's state.
  bool IsDefault() const;
};

class RGUIScrollHandler {
 public:
  // The two arguments point at the owner's bar fields, so bars the owner
  // replaces later are seen.
  RGUIScrollHandler(RGUIControl* owner, RGUIScrollBarV** horizontalBar,
                    RGUIScrollBarV** verticalBar);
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
  void StopDrag() {
    if (pDragState) pDragState->bScrollDragging = false;
  }
  void ClearTakeOver() {
    if (pDragState) pDragState->bTakenOver = false;
  }

  void SetScrollHandlerEnabled(bool enabled);
  bool IsScrollHandlerEnabled() const { return DragState().bScrollHandlerEnabled; }
  // When 1 or more, only events with that many pointers are handled.
  void SetRequiredPointerCount(int32_t count);
  // A drag then scrolls along the axis it started on only.
  void SetAxisLock(bool lock);

  bool IsScrollDragging() const { return DragState().bScrollDragging; }
  bool IsTakenOver() const { return DragState().bTakenOver; }
  // A drag runs and has taken the press over (layout and scroll requests
  // hold still meanwhile).
  bool IsDragTakenOver() const { return IsScrollDragging() && IsTakenOver(); }
  RPointF GetAnchorPoint() const { return DragState().ptAnchor; }
  // The pointer's distance from the anchor at the drag's last move.
  double GetDragDistance() const { return DragState().dDragDistance; }
  // The owner moves the anchor (and the bar positions it stands for) when
  // its own input or zoom shifts the view.
  void SetAnchorPoint(const RPointF& point);
  void SetAnchorPositions(float horizontal, float vertical);
  // Gives the drag state back when it holds nothing but defaults and no
  // drag runs; true when there is none left.
  bool ReleaseScrollState();
  bool HasScrollState() const { return pDragState != nullptr; }

  // The global-set operations behind RGUIScrollDrag.h (installed by the
  // first handler) and the registry's shut-down clear.
  static void StopDragsExcept(RGUIControl* owner);
  static bool IsDragInProgress();
  static void ClearAllHandlers();
  // How many handlers the global set holds (those with a drag state).
  static size_t GetHandlerCount();
  // Whether an activated control is a multi-line editor showing its
  // floating format button (such an editor stays activated when a drag
  // takes over). The editors' folder installs it; unset, none is.
  using FloatingFormatQuery = bool (*)(const RGUIControl* control);
  static void SetFloatingFormatQuery(FloatingFormatQuery query);

  static constexpr int kSampleCount = RScrollDragState::kSampleCount;

 protected:
  // Leaves the global set. Only the owner, which derives from the handler,
  // destroys it.
  ~RGUIScrollHandler();

  // The state, or the shared defaults while there is none.
  const RScrollDragState& DragState() const;
  // Makes the state (and joins the global set) when missing.
  RScrollDragState& MutableDragState();

  RGUIControl* pScrollOwner = nullptr;
  RGUIScrollBarV** ppHorizontalBar = nullptr;
  RGUIScrollBarV** ppVerticalBar = nullptr;

  // The bar behind a field pointer when it is alive, else null.
  RGUIScrollBarV* LiveBar(bool horizontal) const;
  // Recent motion intervals (within 100 ms of now, newest first, at most 4).
  int CountRecentIntervals(int64_t now) const;
  void ClearSamples();

 private:
  std::unique_ptr<RScrollDragState> pDragState;
};
