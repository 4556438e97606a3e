#pragma once
// RGUIPanel (control type 7): the scrollable, zoomable container of the
// toolkit. Whoever fills the panel places its children in content units;
// the panel measures them, keeps a content rectangle, drives a vertical and
// a horizontal scroll bar (view units), shows a background (skin sprite or
// drawn RGUIShape), optionally zooms (z = content units per view unit) and
// draws only the children that meet its visible rectangle. It also carries
// the bookkeeping of cached snapshots and render jobs. A panel that never
// scrolls, zooms, follows a target or runs a render job (a title box)
// holds only what its layout and draw read: the rest waits in two side
// records made at their first use, answering their defaults until then:
// RGUIPanelLayoutState for what the panel's own layout, scrolling and
// drawing keep, RGUIPanelExtras for the rarer settings.
//
// RGUIPanelSS measures only its last child (the spreadsheet's stacked
// sub-panels). RGUIPanelWithFadeMargins (RGUIPanelWithFadeMargins.h) fades
// its content out at the edges while there is more to scroll.
//
// Main thread only, like every control; the snapshot and render-job
// registries are guarded by "RInput::mtx" because a watcher task reads
// their sizes. The re-entry guard of the scroll requests is atomic. Nothing
// throws: requests that cannot be served answer false (a panel under
// 10 x 10 on screen, a drag that has taken over, a re-entered request), a
// zoom setter on a panel without zoom answers the current z.
//
// Sources by concern:
//   RGUIPanel.cpp          construction, copy, flags, colours, visibility,
//                          back shape, scroll queries and scroll operations
//   RGUIPanelLayout.cpp    Update, content bounds, scroll ranges, bars
//   RGUIPanelDraw.cpp      Draw, DrawContent, DrawOverlays, SVG and PDF
//   RGUIPanelCullIndex.cpp the spatial index behind the culled draw
//   RGUIPanelInput.cpp     HandleInput, gestures and notifications,
//                          commands, Tick
//   RGUIPanelChildInput.cpp  the child input filter's dispatch
//   RGUIPanelZoom.cpp      zoom setters, zoom animation, zoom button
//   RGUIPanelXml.cpp       SaveXml, LoadXml
//   RGUIPanelSnapshot.cpp  snapshots, render jobs and their registries
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIScrollHandler.h"

class RGUIScrollBarV;
class RGUIScrollBarH;
class RGUIShape;
class RRenderCallback;
class RXMLTag;
class RGUIPanelCullIndex;
class RGUIChildInputFilter;
class RGUIChildOcclusion;

// What a render job carries for its export beyond the panel's own state
// (the export's PDF document derives from it); not owned by the job.
class RExportSettings {
 public:
  virtual ~RExportSettings() = default;
};

// The gesture a panel recognised last, filled before it sends its
// long-press, double-tap, right-press or right-click notification; the
// receiver reads it while it handles the command. Main thread only.
struct RPanelGesture {
  RRectF rClip;       // the rectangle the gesture was recognised in
  float fScale = 1;   // its scale divisor
  float fX = 0;
  float fY = 0;
};
extern RPanelGesture LastPanelGesture;

// The slider of the zoom button as the panel drives it. The button-slider
// combo (type 56) implements it beside RGUIControl; the panel finds it on
// the control that CreateControlByType(56) returns.
class RZoomSliderHost {
 public:
  virtual ~RZoomSliderHost() = default;
  // Opens one slider on the preferred side (0 above, 1 left, 2 below,
  // 3 right); its changes go to target under valueId with the value in
  // data1, OK under okId, cancel under cancelId.
  virtual void OpenSlider(int32_t valueId, int32_t otherValueId, int32_t okId, int32_t cancelId,
                          RInput* target, int32_t preferredSide, float length, float minimum,
                          float maximum, float value, bool keepSide, bool showCancel) = 0;
  virtual void CloseSliders() = 0;
  virtual bool IsSliderOpen() const = 0;
  virtual bool IsSliderDragging() const = 0;
  virtual void SetSliderValue(float value) = 0;
};

// A render job: an export of the panel's content that the application
// runs step by step on the main thread. The panel fills what it knows; the
// job's own step sets the rest. As the export reads the fields: fProgress
// is the target size (above 0: the scale is fitted to it at the next
// step), fValue the content margin, uFlags the clear-background (0 =
// opaque), texture-upload and show-progress flags, pSettings the PDF
// document of a paged export.
struct RRenderJob {
  RRenderJob() = default;
  RRenderJob(const RRenderJob&) = delete;
  RRenderJob& operator=(const RRenderJob&) = delete;
  // The job's own data goes with the job, however the job ends.
  ~RRenderJob() {
    if (pJobData != nullptr && pFreeJobData != nullptr) pFreeJobData(pJobData);
  }
  float fProgress = 0;
  float fScale = 1;
  float fValue = 100;
  uint8_t uFlags[3] = {0, 0, 0};
  bool bRunning = false;
  int64_t tStart = 0;
  int64_t tDelay = 0;
  int32_t iCounters[4] = {0, 0, 0, 0};
  float fContentMargins[2] = {0, 0};
  uint8_t uBytes[2] = {1, 1};
  int32_t iDoneId = 0;
  int32_t iFailedId = 0;
  std::u16string sText;  // shown while the job runs (the text variant)
  RInput* pReceiver = nullptr;
  RExportSettings* pSettings = nullptr;  // not owned
  void* pJobData = nullptr;              // the job's own data
  void (*pFreeJobData)(void*) = nullptr;  // frees pJobData
};

// A panel's snapshot while one is asked for or shown; the panel gives the
// whole record back when it drops the snapshot.
struct RGUIPanelSnapshot {
  RSprite sprSnapshot;
  RImg::RBitmap* pSnapshotBitmap = nullptr;
  int64_t tSnapshotRequest = 0;
  int64_t tSnapshotDelay = 0;
  float fSnapshotScale = 0;
  bool bSnapshotPending = false;
  bool bSnapshotShown = false;
  // Drawn on screen since the request: only such a panel's snapshot is
  // worth rendering.
  bool bDrawnSinceRequest = false;
};

// The rest of a scroll bar's state once the panel gave it back (its last
// place, size, line step and wheel rectangle), which the layout reads
// before it lays the bar out again.
struct RGUIPanelRestingBar {
  RRectF rect;
  float lineStep = 0;
  RRectF wheel;
  // Wheel steps glide at the speed the last one reached.
  float animationSpeed = 0;
};

// What only panels that scroll, zoom, follow a target or run render jobs
// use (and the rarer settings: render callbacks, the zoom button, gesture
// notifications, a background name that found no picture),
// made on the first write of a value other than the default. A panel
// without it answers these defaults; a title box or a node's panel, which
// never scrolls, never makes it.
struct RGUIPanelExtras {
  std::u16string sUnfoundBackgroundResource;
  RRenderCallback* pBeforeChildren = nullptr;
  RRenderCallback* pAfterChildren = nullptr;
  RGUIControl* pFollowControl = nullptr;
  // The zoom button is attached to the panel.
  RGUIControl* pZoomButton = nullptr;
  RZoomSliderHost* pZoomSlider = nullptr;
  // Narrows which children hear each input record (not owned; null: all).
  RGUIChildInputFilter* pChildInputFilter = nullptr;
  // Leaves out children hidden under later ones (not owned; null: none).
  RGUIChildOcclusion* pChildOcclusion = nullptr;
  std::unique_ptr<RRenderJob> pRenderJob;
  RRectF rFollowRect;
  RRectF rFollowMargins;
  // The last scroll request (content units) and the size and zoom it was
  // made at; re-applied when the size changes.
  RRectF rPendingScroll;
  // The content rectangle of a layout that centred the content (a
  // zooming or centring panel); other layouts clamp the bounds' top left
  // to the origin, which GetContentRect recomputes.
  RRectF rContentRect;
  RPointF ptZoomCentre;
  RPointF ptZoomAnchor;
  RPointF ptPressContent;
  float fRequestWidth = 0;
  float fRequestHeight = 0;
  float fRequestZoom = 0;
  // The content size in view units, kept while a bar is needed.
  float fContentWidth = 0;
  float fContentHeight = 0;
  float fZoomAtLastLayout = 1;
  float fTargetZoom = 1;
  float fMinimumZoom = 0.2f;
  float fZoomOutFloor = 0;
  int32_t iZoomChangedId = 0;
  int32_t iBeforeChildrenId = 0;
  int32_t iAfterChildrenId = 0;
  int32_t iLongPressId = 0;
  int32_t iDoubleTapId = 0;
  int32_t iPressId = 0;
  int32_t iClickId = 0;
  int32_t iRightPressId = 0;
  int32_t iRightClickId = 0;
  bool bFollowCentre = false;
  bool bZoomCentreSet = false;
  bool bZoomCentreKeptByCaller = false;
};

// The children the last culled pass on screen drew, by address in
// ascending order, and the list the next pass fills; the index's answer is
// kept here between passes so that its array is reused.
struct RGUIPanelDrawnChildren {
  std::vector<RGUIControl*> last;
  std::vector<RGUIControl*> next;
  std::vector<int> candidates;
};

// What the panel's own layout, scrolling and drawing keep between frames:
// the bars' resting ranges, the scroll offset, the measured content, the
// draw transform and the culled pass's lists. Made at the first write of a value other than
// the default; a panel without it answers these defaults. A title box,
// which its class lays out and which never scrolls, makes it only while
// drawn. (What every laid-out panel writes, the measured content, the
// size and child count of the last pass, the resting bars' ranges and the
// zooms that fit, stands in the panel itself.)
struct RGUIPanelLayoutState {
  // Index 0 horizontal, 1 vertical; made when bars are first given back.
  std::unique_ptr<RGUIPanelRestingBar[]> pRestingBars;
  std::unique_ptr<RGUIPanelDrawnChildren> pDrawnChildren;
  int64_t tLastScrollActivity = 0;
  RPointF ptContentOffset;
  float fSavedDrawScale = 1;
  RRectF rSavedDrawRect;
};
// What a panel without the record answers (made before any code runs).
inline const RGUIPanelLayoutState kPanelLayoutDefaults{};

class RGUIPanel : public RGUIControl, public RGUIScrollHandler {
 public:
  // Command ids of the panel's own bars and zoom button.
  static constexpr int32_t kVBarPositionId = -5000100;
  static constexpr int32_t kVBarEdgeId = -5000101;
  static constexpr int32_t kHBarPositionId = -6000100;
  static constexpr int32_t kHBarEdgeId = -6000101;
  static constexpr int32_t kZoomButtonId = -302;
  static constexpr int32_t kZoomSliderValueId = -303;
  static constexpr int32_t kZoomSliderCloseId = -304;
  static constexpr int32_t kZoomSliderCancelId = -305;

  explicit RGUIPanel(bool bUseDPI);
  // The eight notification ids (0 = not sent) and the command receiver.
  RGUIPanel(int32_t zoomChangedId, int32_t scrollChangedId, int32_t longPressId,
            int32_t doubleTapId, int32_t pressId, int32_t clickId, int32_t rightPressId,
            int32_t rightClickId, RInput* receiver, bool bUseDPI);
  // A panel with the other's bUseDPI and properties (CopyPanelFrom).
  explicit RGUIPanel(const RGUIPanel* other);
  ~RGUIPanel() override;
  // barsOnDemand: the scroll bars are made when first needed (scrolling,
  // input, content that overflows) and may be given back while they rest.
  RGUIPanel(bool bUseDPI, bool barsOnDemand);

  // The factory's create and copy routines.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyPanel(RGUIControl& target, const RGUIControl& source);

  // ---- Operations the panel adds ----
  virtual bool GetCustomContentBounds(RPointF& minOut, RPointF& maxOut);
  virtual void InvalidateLayout();
  virtual void OnZoomStep() {}
  virtual float GetVerticalBarThickness() const;
  virtual bool CanScrollVertically() const;
  virtual bool CanScrollHorizontally() const;
  virtual bool CanScroll() const;
  virtual float GetHorizontalScrollPosition() const;
  virtual float GetVerticalScrollPosition() const;
  virtual RPointF GetScrollPosition() const;
  virtual bool HandleScrollInput(const RRectF& rect, float scale, const RInputEvent* event);
  // Measures when something changed; true when the measured state changed.
  virtual bool UpdateContentBounds(bool force);
  // The next UpdateContentBounds, whatever it is told, measures as
  // UpdateContentBounds(true) would now (its answer is not changed by it):
  // a box that resized its content just before its own layout pass measures
  // once, in that pass, not once more before it. Any call clears it.
  void MeasureAtNextBounds() { bBoundsDue = true; }
  virtual void DrawUnderChildren(RRectF& /*rect*/, float /*scale*/) {}
  virtual void DrawOverChildren(RRectF& /*rect*/, float /*scale*/) {}
  virtual void DrawBackground(RRectF& rect, float scale);
  virtual void DrawContent(RRectF& rect, float scale);
  virtual void DrawOverlays(RRectF& rect, float scale);
  virtual void ToContentRect(RRectF& rect, float& scale);
  virtual void FromContentRect(RRectF& rect, float& scale);
  // One process-wide control that every panel leaves out of its drawing.
  virtual void SetDrawExcludedControl(RGUIControl* control);
  // The same setting for callers without a panel at hand (null: none).
  static void SetSkippedChild(RGUIControl* control);
  // Enters and leaves the content transform (offset and zoom) around
  // drawing of the panel's content done from outside; one pair at a time.
  void BeginContentTransform(RRectF& rect, float& scale) { ToContentRect(rect, scale); }
  void EndContentTransform(RRectF& rect, float& scale) { FromContentRect(rect, scale); }
  virtual void StepZoomAnimation();
  virtual void CenterContent();
  virtual void SetSkin(const std::u16string& path);
  virtual void SetShowBackground(bool show);
  virtual void SetAllowVerticalScroll(bool allow);
  virtual void SetAllowHorizontalScroll(bool allow);
  virtual void SetShowVScrollOnlyWhileScrolling(bool on);
  virtual void SetShowHScrollOnlyWhileScrolling(bool on);
  virtual void SetShowScrollBarsOnlyIfActivated(bool on);
  virtual void SetAllowScroll(bool allow);
  virtual bool GetShowBackground() const { return bShowBackground; }
  bool GetAllowVerticalScroll() const override { return bAllowVerticalScroll; }
  bool GetAllowHorizontalScroll() const override { return bAllowHorizontalScroll; }
  virtual bool GetShowVScrollOnlyWhileScrolling() const { return bShowVScrollOnlyWhileScrolling; }
  virtual bool GetShowHScrollOnlyWhileScrolling() const { return bShowHScrollOnlyWhileScrolling; }
  virtual bool GetShowScrollBarsOnlyIfActivated() const { return bShowScrollBarsOnlyIfActivated; }
  virtual bool AllowsScroll() const;
  virtual void SetBackShape(int32_t type, const RColorRGBA& backColour,
                            const RColorRGBA& frameColour, const RColorRGBA& shadowColour,
                            const RColorRGBA& selectionColour, bool dropShadow,
                            float frameThickness, float cornerPercent, int32_t cornerPosition,
                            float cornerLength, uint8_t cornerBits);

  // ---- RGUIControl overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void CopyFrom(const RGUIControl* other) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  // The panel's element up to its subclass's part: begun, left open.
  void BeginPanelXml(RXMLOut& out);
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  // The layout pass for the panel's own size, zoom, content bounds and
  // bars, the children left as laid out: for a panel whose children keep
  // their places whatever its size (the map canvas made page-sized for an
  // export, where a whole pass would update every node). It counts as the
  // rebuild asked for, so the next frame's pass does not update them
  // either. A subclass's Update that passes over RGUIPanel's still updates
  // its children.
  void UpdateOwnLayout();
  // Reached from a child whose animation moved it; the child told its move
  // through OnChildGeometryChanged already.
  void OnLayoutInvalidated() override;
  // The culling index and the content bounds follow the child.
  void OnChildGeometryChanged(RGUIControl* child) override;
  void OnChildMoved(RGUIControl* child) override;
  // Drops the snapshot (asked for again at the next draw) and passes the
  // call to the children drawn in the last frame.
  void OnLeftView() override;
  void SetCurrentResource(const std::u16string& path) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnRightPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnRightClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnDoubleClick(const RRectF& rect, float scale, float x, float y) override;
  bool WantsDoubleTapOnRelease() const override;
  bool IsScrollable() const override;
  RGUIControl* GetHorizontalScrollBar() const override;
  RGUIControl* GetVerticalScrollBar() const override;
  bool IsScrollContainer() const override { return true; }
  void BeginScrollDrag(float x, float y) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetBackgroundAlpha(int alpha) override;
  uint8_t GetBackgroundAlpha() const override;
  uint8_t GetShapeAlpha() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void StoreBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetStoredBackgroundColor() const override;
  void SetFade(bool fade) override;
  bool GetFade() const override;
  RGUIControl* FindControlAt(const RRectF& parentFrame, float scale, const RPointF& point,
                             const RGUIControl* exclude, int type, int depth, int remainingDepth,
                             const std::vector<int>* relationshipFilter) override;
  RGUIControl* FindControlAtAbsolute(const RRectF& target, const RGUIControl* exclude, int type,
                                     int depth, int remainingDepth, float* bestArea,
                                     const std::vector<int>* relationshipFilter) override;
  std::set<RGUIControl*> CollectControlsAt(const RRectF& target, const RGUIControl* exclude,
                                           int type, int depth, int remainingDepth,
                                           const std::vector<int>* relationshipFilter) override;
  // The per-frame tick: zoom step, children, zoom button, pending requests.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  float GetZoomValue() const override { return fZoom; }
  float GetContentOffsetX() const override { return LayoutState().ptContentOffset.x; }
  float GetContentOffsetY() const override { return LayoutState().ptContentOffset.y; }
  bool IsZoomEnabled() const override { return bZoomEnabled; }

  // ---- Scrolling ----
  // Brings the content rectangle (content units) into view; true when the
  // bars moved.
  bool ScrollToRect(float top, float left, float bottom, float right, RGUIControl* control,
                    bool updateAfter, bool zoomToFit, bool rightEdgeFirst, bool bottomEdgeFirst,
                    bool zoomIn, float zoomLimit, bool centreIt, bool animate);
  bool ScrollToRectNoControl(float top, float left, float bottom, float right, bool updateAfter,
                             bool zoomToFit, bool rightEdgeFirst, bool bottomEdgeFirst,
                             bool zoomIn, float zoomLimit, bool centreIt, bool animate);
  bool ScrollToControl(RGUIControl* control, float marginTop, float marginLeft,
                       float marginBottom, float marginRight, bool updateAfter, bool zoomToFit,
                       bool rightEdgeFirst, bool bottomEdgeFirst, bool zoomIn, float zoomLimit,
                       bool centreIt, bool animate);
  void SetScrollPosition(float x, float y);
  void SetScrollPositionImmediate(float x, float y);
  void ScrollToTopLeft();
  void ScrollToBottomRight();
  bool IsScrolledToTopLeft() const;
  // Content units (top, left, bottom, right).
  RRectF GetVisibleRect() const;
  // The last layout's content rectangle: the measured bounds, grown to
  // centre narrow content in a zooming or centring panel, else with the
  // top left taken to the origin when it lies beyond it.
  RRectF GetContentRect() const;
  // The box, in the panel's units (top, left, bottom, right), holding every
  // pixel the panel draws when not active: what it draws past its
  // background is cut to its rectangle rounded out to whole pixels, or is
  // its picture of that rectangle. False when it draws what the box cannot
  // hold: a drop shadow, a frame, attached controls, drawing hooks, a
  // background shape.
  bool RestingDrawBox(RRectF& box) const;
  // The last scroll request (content units); all zero for none.
  const RRectF& GetPendingScroll() const { return PanelExtras().rPendingScroll; }
  // Where the last left or right press met the content (content units);
  // kept by zooming panels.
  RPointF GetPressContent() const { return PanelExtras().ptPressContent; }
  void SetPressContent(const RPointF& point) { SetExtra(&RGUIPanelExtras::ptPressContent, point); }
  RPointF GetContentMin() const;
  RPointF GetContentMax() const;
  RPointF PointToContent(const RRectF& rect, float scale, const RPointF& point) const;
  bool IsChildInView(const RGUIControl* control) const;
  bool ContainsControl(const RGUIControl* control) const;
  void CopyPanelFrom(const RGUIPanel* other);
  void SetContentMargins(float horizontal, float vertical);
  // Null while a panel with bars on demand has not made them.
  RGUIScrollBarV* GetVBar() const { return pVerticalBar; }
  RGUIScrollBarV* GetHBar() const { return pHorizontalBar; }
  // Makes the bars when they are missing, in the state they rest in.
  void EnsureScrollBars();
  bool HasScrollBars() const { return pVerticalBar != nullptr; }
  // A panel with bars on demand gives them back while both rest (hidden,
  // nothing to scroll, at their start, idle); true when it did.
  bool ReleaseScrollBars();

  // ---- Zoom ----
  float SetZoom(float z);
  float SetZoomAnimated(float target, bool settled, bool keepViewCentre);
  void RequestZoomToFit(bool invalidate);
  void SetDeferredViewRequest(bool invalidate);
  bool IsZoomAnimating() const { return PanelExtras().fTargetZoom != fZoom; }
  void SetZoomEnabled(bool enabled) { bZoomEnabled = enabled; }
  void SetMinimumZoom(float z) { SetExtra(&RGUIPanelExtras::fMinimumZoom, z); }
  void SetZoomOutFloor(float z) { SetExtra(&RGUIPanelExtras::fZoomOutFloor, z); }
  float GetTargetZoom() const { return PanelExtras().fTargetZoom; }
  float GetZoomOutLimit() const { return fZoomOutLimit; }
  float GetFitZoom() const { return fFitZoom; }
  float GetMinimumZoom() const { return PanelExtras().fMinimumZoom; }
  void CreateZoomButton();
  // Null once the button is gone: its pointer outlives a deferred deletion.
  RGUIControl* GetZoomButton() const {
    return IsZoomButtonAlive() ? PanelExtras().pZoomButton : nullptr;
  }
  void ReleaseInputCapture();
  void SetZoomCentre(const RPointF& point);
  // Keeps a control (with margins) or a rectangle in view while the zoom
  // animates.
  void SetFollowControl(RGUIControl* control, const RRectF& margins, bool centre);
  void SetFollowRect(const RRectF& rect, bool centre);

  // ---- Child input filter (RGUIPanelChildInput.cpp) ----
  // The filter is the caller's; null offers every record to every child.
  void SetChildInputFilter(RGUIChildInputFilter* filter);
  RGUIChildInputFilter* GetChildInputFilter() const { return PanelExtras().pChildInputFilter; }
  // ---- Child occlusion (RGUIPanelDraw.cpp) ----
  // The occlusion is the caller's; null draws every child in view. Used by
  // the culled pass on screen.
  void SetChildOcclusion(RGUIChildOcclusion* occlusion);
  RGUIChildOcclusion* GetChildOcclusion() const { return PanelExtras().pChildOcclusion; }
  // The children the last culled pass on screen drew.
  size_t GetLastDrawnChildCount() const {
    return LayoutState().pDrawnChildren ? LayoutState().pDrawnChildren->last.size() : 0;
  }
  // The children (parentRelationship 0) whose rectangle, united with their
  // attached controls', may meet rect (content units), ascending by index:
  // the culling index's candidates, the index made current first.
  void FindChildrenMeeting(const RRectF& rect, std::vector<int>& out);
  // The child loop of HandleInput: DispatchInputToChildren, or with a
  // filter only the children it chooses, in the same order.
  bool DispatchInputToChosenChildren(const RRectF& content, float scale,
                                     const RInputEvent* event);

  // ---- Render callbacks ----
  void SetRenderCallbacks(RRenderCallback* before, int32_t beforeId, RRenderCallback* after,
                          int32_t afterId);

  // ---- Snapshots and render jobs ----
  void SetUseSnapshot(bool use, bool recurse);
  bool GetUseSnapshot() const { return bUseSnapshot; }
  // delayMs: how long after the request the snapshot may be made. A panel
  // not drawn on screen since it was made or left the view takes a request
  // without delay as a note only: it enters the queue at the first draw.
  void RequestSnapshot(float scale, int64_t delayMs);
  // Drops the snapshot and any request, queued or noted.
  void DropSnapshot();
  void RenewSnapshotTimer();
  bool RenderSnapshot();
  void ReleaseSnapshotJob();
  void StartRenderJob(float scale, int32_t doneId, int32_t failedId, RInput* receiver,
                      int64_t delayMs, int32_t key, uint8_t flag1, RExportSettings* settings,
                      uint8_t flag3);
  void StartRenderJobWithText(float progress, float value, int32_t id, const std::u16string& text,
                              RInput* receiver, int64_t delayMs, int32_t key, uint8_t flag1,
                              RExportSettings* settings, uint8_t flag3);
  // A render job of this panel has its running flag set (under the lock).
  bool IsRenderJobRunning() const;
  // The panel holds a render job, stepped or not yet (under the lock).
  bool HasRenderJob() const;
  bool IsSnapshotPending() const { return Snapshot() && Snapshot()->bSnapshotPending; }
  bool IsSnapshotShown() const { return Snapshot() && Snapshot()->bSnapshotShown; }
  bool WasDrawnSinceSnapshotRequest() const {
    return Snapshot() && Snapshot()->bDrawnSinceRequest;
  }
  // Gives a pending or shown snapshot back and asks again, at the same
  // scale, when the panel is next drawn on screen.
  void DeferSnapshotToNextDraw();
  // The frame time of the last request and how long after it the snapshot
  // may be made.
  int64_t GetSnapshotRequestTime() const { return Snapshot() ? Snapshot()->tSnapshotRequest : 0; }
  int64_t GetSnapshotDelay() const { return Snapshot() ? Snapshot()->tSnapshotDelay : 0; }
  float GetSnapshotScale() const { return Snapshot() ? Snapshot()->fSnapshotScale : 0; }
  // Null while the panel holds no snapshot.
  RSprite* GetSnapshotSprite() const { return Snapshot() ? &Snapshot()->sprSnapshot : nullptr; }
  // The render job started last and not released; null for none.
  RRenderJob* GetRenderJob() const { return PanelExtras().pRenderJob.get(); }

  // ---- Process-wide drawing state ----
  // Set while the window is drawn, cleared while a panel is written into a
  // PDF page slice by slice: culling and snapshots need it.
  static void SetDrawingOnScreen(bool onScreen);
  static bool IsDrawingOnScreen();
  static RGUIControl* GetDrawExcludedControl();

  // ---- PDF slices ----
  // Writes at most 10 visible children from startIndex within the budget;
  // answers the next index (the child count when done).
  int ExportPdfSlice(RRectF& rect, float scale, int startIndex, int64_t budgetMs,
                     RPdfImageCache* pdfDocument, RPdfDoc* doc, RPdfPage* page);

  // ---- The background sprite ----
  // Made at the first draw or export of the background (or a change the
  // resting record below does not hold); until then the panel answers from
  // that record.
  RSprite& BackgroundSprite();
  bool HasBackgroundSprite() const { return pBackground != nullptr; }
  // Whether the panel has made its record of scroll, zoom, snapshot and
  // other rare state (RGUIPanelExtras).
  bool HasPanelExtras() const { return pPanelExtras != nullptr; }
  // The layout, scroll and draw state (RGUIPanelLayoutState): the shared
  // defaults while the panel has not made it.
  const RGUIPanelLayoutState& LayoutState() const {
    return pLayoutState ? *pLayoutState : kPanelLayoutDefaults;
  }
  RGUIPanelLayoutState& MutableLayoutState() {
    if (!pLayoutState) pLayoutState = std::make_unique<RGUIPanelLayoutState>();
    return *pLayoutState;
  }
  bool HasLayoutState() const { return pLayoutState != nullptr; }

  // ---- Fields ----
  // What every panel reads in its layout and draw, grouped by size so that
  // the record carries no padding; scroll and zoom state lives in
  // RGUIPanelExtras until a panel first uses it.
  // Owned parts.
  std::unique_ptr<RGUIShape> pBackShape;
  // The bars are children of the panel (parentRelationship 1) but not in
  // its attached set; the zoom button is attached. The scroll handler
  // holds these two fields' addresses.
  RGUIScrollBarV* pVerticalBar = nullptr;
  RGUIScrollBarV* pHorizontalBar = nullptr;
  int64_t tLastLayoutChange = 0;
  RColorRGBA cBackgroundColor{0, 0, 0, 255};
  float fZoom = 1;
  int32_t iScrollChangedId = 0;
  float fContentMarginX = 0;
  float fContentMarginY = 0;
  // The content measured by the last layout (top = minY, left = minX,
  // bottom = maxY, right = maxX) and the size that pass laid out for:
  // every laid-out panel writes them, so they are no part of the record.
  RRectF rContentBounds;
  float fLastLayoutWidth = 0;
  float fLastLayoutHeight = 0;
  // While the bars are missing they rest: hidden, at their minimum, with
  // these ranges (index 0 horizontal, 1 vertical).
  float fRestMinimum[2] = {0, 0};
  float fRestTotal[2] = {0, 0};
  float fRestPage[2] = {0, 0};
  // The zoom that shows the content with room round it, and the zoom that
  // fits it, as the last layout measured them.
  float fZoomOutLimit = 1;
  float fFitZoom = 1;
  std::atomic<bool> bScrollGuard{false};
  // One bit each: every box and list is a panel.
  bool bLastInputGesture : 1 = false;
  bool bZoomOutRequest : 1 = false;
  bool bZoomOutRequestInvalidate : 1 = false;
  bool bZoomToFitRequest : 1 = false;
  bool bZoomToFitRequestInvalidate : 1 = false;
  bool bKeepZoomOutMaxOnSizeChange : 1 = false;
  bool bUseSnapshot : 1 = false;
  bool bBarsOnDemand : 1 = false;
  // Panel state.
  bool bShowBackground : 1 = true;
  bool bAllowVerticalScroll : 1 = true;
  bool bAllowHorizontalScroll : 1 = true;
  bool bNeedsHBar : 1 = false;
  bool bNeedsVBar : 1 = false;
  bool bShowVScrollOnlyWhileScrolling : 1 = false;
  bool bShowHScrollOnlyWhileScrolling : 1 = false;
  bool bShowScrollBarsOnlyIfActivated : 1 = false;
  bool bKeepContentCentered : 1 = false;
  bool bBoundsIncludeAttached : 1 = true;
  bool bReapplyScrollAfterResize : 1 = true;
  bool bZoomEnabled : 1 = false;
  bool bAnimateZoomToFit : 1 = true;
  bool bZoomSettled : 1 = false;
  bool bWheelZoomActive : 1 = false;
  // The last layout centred the content: its rectangle is in the record.
  bool bContentRectCentred : 1 = false;
  // Set while UpdateOwnLayout runs the pass.
  bool bOwnLayoutOnly : 1 = false;
  // The next UpdateContentBounds measures as a forced one would (see
  // MeasureAtNextBounds).
  bool bBoundsDue : 1 = false;
  // The child count of the last layout (in the padding after the bits).
  int32_t iChildListStamp = 0;

 protected:
  // Construction steps shared by the constructors.
  void InitPanel();
  // Makes the two bars, unconditionally.
  void CreateScrollBars();
  // After EnsureScrollBars made the bars: a kind that dresses its bars
  // differently does it here.
  virtual void OnScrollBarsMade() {}
  // Layout pieces: the ranges of the content rectangle (content units)
  // give the content size in view units, which the bars take.
  void UpdateScrollRanges(const RRectF& contentRect, RPointF& contentSize);
  void LayoutScrollBars(const RRectF& contentRect, const RPointF& contentSize, bool centredV,
                        bool centredH);
  bool ClampScrollPositions();
  void KeepZoomCentre();
  void ResetContentBounds();
  void LayoutZoomButton();
  // View size: the preferred size when set, else the current one.
  float ViewWidth() const;
  float ViewHeight() const;
  // The panel's rectangle inside the parent's.
  RRectF OwnRect(const RRectF& rect, float scale) const;
  // Zoom pieces.
  bool ZoomAtInput(const RRectF& rect, const RInputEvent* event);
  void ZoomByFactor(float f);
  void ZoomByWheel(float n);
  float ClampZoom(float z) const;
  // The slider value for the current z.
  float ZoomSliderValue() const;
  void UpdateZoomSlider();
  void FollowTarget(bool animate);
  // A bar shown for a scroll by the only-while-scrolling rules.
  void ShowBarForScroll(RGUIScrollBarV* bar, bool horizontal);
  void AutoHideBar(RGUIScrollBarV* bar, bool horizontal, int64_t now);
  // Bars alive (the destructor and SetVisible check them).
  bool IsBarAlive(const RGUIScrollBarV* bar, bool horizontal) const;
  bool IsZoomButtonAlive() const;
  // Fills LastPanelGesture.
  void RecordGesture(const RRectF& rect, float scale, float x, float y);
  // The draw passes over the children.
  void DrawChildren(RRectF& contentRect, float contentScale, const RRectF& visible);
  void DrawAttachedControls(RRectF& rect, float scale);
  // Keeps the children a culled pass drew (the list is taken) and calls
  // OnLeftView on those of the pass before that it left out.
  void TellChildrenLeftOut(std::vector<RGUIControl*>& drawn);
  // A child (or one of its attached controls, moved by the child's
  // position) meets the rectangle, edges touching counting.
  static bool ChildMeetsRect(const RGUIControl* child, const RRectF& visible);
  void WriteBackgroundSvg(RRectF& rect, float scale, RXMLTag* tag);
  void WriteBackgroundPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                          RPdfPage* page);

  // What the background sprite holds while it is not made: the rest of a
  // sprite's state is its default (fading, nothing faded in yet, no frame
  // or mirror), and any change to it makes the sprite.
  struct RestingBackground {
    RAnimationGroup* group = nullptr;
    RAnimationSequence* animation = nullptr;
    // When a sprite made now would have been made (its fade clock).
    int64_t tFadeTime = 0;
    float width = 0;
    float height = 0;
    RColorRGBA diffuse{255, 255, 255, 255};
    uint8_t targetAlpha = 255;
    bool visible = true;
  };
  // A sprite in the state the record describes.
  static std::unique_ptr<RSprite> SpriteAtRest(const RestingBackground& rest);
  // The group and animation of the background (RSprite::SetAnimationGroup,
  // then SetAnimation).
  void SetBackgroundAnimation(const std::u16string& group, const std::u16string& name);
  // Sprite operations that a resting background takes without being made.
  void SetBackgroundVisible(bool visible);
  void SetBackgroundAlpha8(uint8_t alpha);
  void SetBackgroundDiffuse(const RColorRGBA& colour);
  uint8_t BackgroundTargetAlpha() const;
  uint8_t BackgroundCurrentAlpha() const;
  bool BackgroundFades() const;
  bool BackgroundDrawn() const;
  // The group and animation names of the background.
  std::u16string BackgroundGroupName() const;
  std::u16string BackgroundAnimationName() const;
  bool BackgroundHasAnimation() const;

  // The rarely used parts: the defaults while they are absent.
  const RGUIPanelExtras& PanelExtras() const;
  RGUIPanelExtras& MutablePanelExtras();
  // Stores a value of the record, making the record only when the value
  // differs from what the panel answers now.
  template <typename T>
  void SetExtra(T RGUIPanelExtras::*field, const T& value) {
    if (PanelExtras().*field == value) return;
    MutablePanelExtras().*field = value;
  }
  RGUIPanelSnapshot* Snapshot() const { return pSnapshot.get(); }
  RGUIPanelSnapshot& MutableSnapshot();
  // The record and queue entry of a request (its panel invalidated).
  void QueueSnapshot(float scale, int64_t delayMs);
  // Gives the layout record back when it holds nothing but the transform
  // of the last draw.
  void ReleaseDrawOnlyLayoutState();

  // The culling index of the children and their measured bounds, kept
  // child by child as the children tell their changes; made at the first
  // measure or culled draw.
  std::unique_ptr<RGUIPanelCullIndex> pCullIndex;
  std::unique_ptr<RGUIPanelExtras> pPanelExtras;
  // Every box gives its bars back when editing ends: their resting record
  // lives in this smaller one, not in the extras.
  std::unique_ptr<RGUIPanelLayoutState> pLayoutState;
  // Title and label boxes take snapshots once laid out: the snapshot stays
  // beside both records, which it would otherwise make.
  std::unique_ptr<RGUIPanelSnapshot> pSnapshot;
  // The scale of a snapshot dropped when the panel left the view, asked
  // for again at the next draw; 0 for none (every box that was shown once
  // and left has it, so it stays out of the records).
  float fSnapshotScaleOnReturn = 0;
  // Drawn on screen since it was made or last left the view. Until then a
  // request without delay only notes its scale above: most boxes of a big
  // map are never drawn near, and their requests would each hold a record
  // and a queue entry for nothing. Both bits lie in the padding after the
  // scale.
  bool bDrawnInView : 1 = false;
  // The scale above is such a request, its panel invalidated already: the
  // first draw queues it as it stands.
  bool bSnapshotNoted : 1 = false;
  std::unique_ptr<RSprite> pBackground;
  RestingBackground restingBackground;

 private:
  RGUIPanel(const RGUIPanel&) = delete;
  RGUIPanel& operator=(const RGUIPanel&) = delete;

  // The panel whose own XML read runs on this thread: SetCurrentResource
  // leaves the background to the read, which names it right after.
  static thread_local const RGUIPanel* tReadingXml;
  // SetBackgroundAnimation with a "group/name" path split at its last
  // separator ("/" or a backslash).
  void SetBackgroundPath(const std::u16string& path);
};

// A spreadsheet sub-panel: its content bounds are those of its last child.
class RGUIPanelSS : public RGUIPanel {
 public:
  using RGUIPanel::RGUIPanel;
  bool GetCustomContentBounds(RPointF& minOut, RPointF& maxOut) override;
};

// Snapshot and render-job registries (under "RInput::mtx").
int GetPendingSnapshotCount();
bool HasRunningSnapshots();
// Starts the progress watcher when more than 4 entries are outstanding;
// always true.
bool StartSnapshotWatcher();
