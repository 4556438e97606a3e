// The panel: construction and copy, flags, colours, visibility, the back
// shape, the scroll queries and the scroll operations.
#include "gui/core/RGUIPanel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIPanelCullIndex.h"
#include "gui/core/RGUIPanelLayoutStore.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RReentryScope.h"
#include "render/RAnimation.h"
#include "render/RFrameDamage.h"

RPanelGesture LastPanelGesture;

namespace {

constexpr int kPanelType = 7;
constexpr int kScrollBarHType = 9;
constexpr int kScrollBarVType = 10;
constexpr int kZoomButtonType = 56;
// Doubles as the sign for no background: SetBackgroundColor switches the background off on this
// value, and GetBackgroundColor returns it while the background is off.
constexpr RColorRGBA kNoColour{0, 0, 0, 0};
constexpr char16_t kWhitePixelGroup[] = u"GUI/Misc";
constexpr char16_t kWhitePixelName[] = u"WhitePixel";

bool Meets(const RRectF& a, const RRectF& b) {
  // Edges count as inside, so rectangles that only touch meet: one ending at right 100 and one
  // starting at left 100 give true. IsChildInView therefore reports a child lying exactly against
  // the border of the view.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIPanel::RGUIPanel(bool bUseDPI)
    : RGUIControl(kPanelType, bUseDPI), RGUIScrollHandler(this, &pHorizontalBar, &pVerticalBar) {
  InitPanel();
}

RGUIPanel::RGUIPanel(bool bUseDPI, bool barsOnDemand)
    : RGUIControl(kPanelType, bUseDPI), RGUIScrollHandler(this, &pHorizontalBar, &pVerticalBar) {
  // Has to be set before InitPanel, which reads it to decide whether the bars are built now or
  // left to EnsureScrollBars.
  bBarsOnDemand = barsOnDemand;
  InitPanel();
}

RGUIPanel::RGUIPanel(int32_t zoomChangedId, int32_t scrollChangedId, int32_t longPressId,
                     int32_t doubleTapId, int32_t pressId, int32_t clickId, int32_t rightPressId,
                     int32_t rightClickId, RInput* receiver, bool bUseDPI)
    : RGUIPanel(bUseDPI) {
  SetExtra(&RGUIPanelExtras::iZoomChangedId, zoomChangedId);
  iScrollChangedId = scrollChangedId;
  // The six ids go into the extras as a group, and only when at least one is non-zero, so this
  // block makes no extras object for a panel that sends none of these commands.
  if (longPressId != 0 || doubleTapId != 0 || pressId != 0 || clickId != 0 ||
      rightPressId != 0 || rightClickId != 0) {
    RGUIPanelExtras& ids = MutablePanelExtras();
    ids.iLongPressId = longPressId;
    ids.iDoubleTapId = doubleTapId;
    ids.iPressId = pressId;
    ids.iClickId = clickId;
    ids.iRightPressId = rightPressId;
    ids.iRightClickId = rightClickId;
  }
  commandReceiver = receiver;
}

// A null source gives a default panel without DPI use, since CopyPanelFrom returns at once on
// null.
RGUIPanel::RGUIPanel(const RGUIPanel* other) : RGUIPanel(other ? other->bUseDPI : false) {
  CopyPanelFrom(other);
}

RGUIControl* RGUIPanel::Create(bool bUseDPI) { return new RGUIPanel(bUseDPI); }

// Both controls must really be panels: the casts are static and nothing here checks the type.
// CopyFrom is the entry that tests IsPanel first.
void RGUIPanel::CopyPanel(RGUIControl& target, const RGUIControl& source) {
  auto& panel = static_cast<RGUIPanel&>(target);
  panel.CopyPanelFrom(&static_cast<const RGUIPanel&>(source));
}

// Read access that allocates nothing: panels without extras share one constant set of defaults. A
// reference taken from here before MutablePanelExtras makes the panel's own object keeps showing
// the defaults, so fetch it again after a write.
const RGUIPanelExtras& RGUIPanel::PanelExtras() const {
  static const RGUIPanelExtras defaults;
  return pPanelExtras ? *pPanelExtras : defaults;
}

RGUIPanelExtras& RGUIPanel::MutablePanelExtras() {
  if (!pPanelExtras) pPanelExtras = std::make_unique<RGUIPanelExtras>();
  return *pPanelExtras;
}

RGUIPanelSnapshot& RGUIPanel::MutableSnapshot() {
  if (!pSnapshot) pSnapshot = std::make_unique<RGUIPanelSnapshot>();
  return *pSnapshot;
}

// ---------------------------------------------------------------------------
// The background sprite.

std::unique_ptr<RSprite> RGUIPanel::SpriteAtRest(const RestingBackground& rest) {
  // The fields are filled directly from the record, so the picture is not looked up again.
  // uCurrentAlpha is not part of the record and stays as a new sprite has it.
  auto sprite = std::make_unique<RSprite>();
  sprite->tFadeTime = rest.tFadeTime;
  sprite->pAnimationGroup = rest.group;
  sprite->pAnimation = rest.animation;
  sprite->fWidth = rest.width;
  sprite->fHeight = rest.height;
  sprite->cDiffuse = rest.diffuse;
  sprite->uTargetAlpha = rest.targetAlpha;
  sprite->bVisible = rest.visible;
  return sprite;
}

// Turns the resting record into a real sprite on first use. From then on the setters change only
// the sprite and the record goes stale, so every reader has to test pBackground before it uses
// restingBackground.
RSprite& RGUIPanel::BackgroundSprite() {
  if (!pBackground) pBackground = SpriteAtRest(restingBackground);
  return *pBackground;
}

void RGUIPanel::SetBackgroundAnimation(const std::u16string& group, const std::u16string& name) {
  // Query keys may set more than the record holds.
  if (pBackground || name.find(u'?') != std::u16string::npos) {
    BackgroundSprite().SetAnimationGroup(group);
    BackgroundSprite().SetAnimation(name);
    return;
  }
  // The sprite's own lookup, on a sprite that goes at once. A map's boxes
  // all name the same picture, twice each (made, then read): the last
  // answer per thread serves while the catalogue stays as it was.
  struct LastLookUp {
    std::u16string group;
    std::u16string name;
    uint64_t generation = 0;
    RAnimationGroup* found = nullptr;
    RAnimationSequence* animation = nullptr;
    float width = 0;
    float height = 0;
  };
  thread_local LastLookUp last;
  // The remembered answer holds raw pointers into the animation catalogue, so it counts only for
  // the generation it was found in. A changed generation forces a new look-up even when both names
  // are the same.
  const uint64_t generation = RAnimation::CatalogueGeneration();
  // Compared as bytes: the strings' own comparison goes a unit a step.
  auto same = [](const std::u16string& a, const std::u16string& b) {
    // The sizes are compared first, which keeps memcmp within both buffers.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
  };
  if (last.generation != generation || !same(last.group, group) || !same(last.name, name)) {
    RSprite probe;
    probe.SetAnimationGroup(group);
    probe.SetAnimation(name);
    last.group = group;
    last.name = name;
    last.generation = generation;
    last.found = probe.pAnimationGroup;
    last.animation = probe.pAnimation;
    last.width = probe.fWidth;
    last.height = probe.fHeight;
  }
  // Only the picture and its size change here; fade time, colour, alpha and visibility in the
  // record stay as they were set.
  restingBackground.group = last.found;
  restingBackground.animation = last.animation;
  restingBackground.width = last.width;
  restingBackground.height = last.height;
}

// The three setters below are RSprite's SetVisible, SetAlpha and the
// diffuse colour's assignment on a sprite that fades and has faded in
// nothing yet.
void RGUIPanel::SetBackgroundVisible(bool visible) {
  if (pBackground) {
    pBackground->SetVisible(visible);
    return;
  }
  if (restingBackground.visible != visible) RFrameDamage::MarkChange();
  restingBackground.visible = visible;
}

void RGUIPanel::SetBackgroundAlpha8(uint8_t alpha) {
  if (pBackground) {
    pBackground->SetAlpha(alpha);
    return;
  }
  // The record keeps the alpha twice, as the target and inside the diffuse colour, and both must
  // change together because SpriteAtRest hands each of them to the sprite separately.
  if (alpha != restingBackground.targetAlpha) RFrameDamage::MarkChange();
  restingBackground.targetAlpha = alpha;
  restingBackground.diffuse.a = alpha;
}

// Replaces the colour with its alpha but leaves the target alpha alone. SetColor and
// SetBackgroundColor therefore call SetBackgroundAlpha8 with colour.a right afterwards; without
// that the two alphas would differ.
void RGUIPanel::SetBackgroundDiffuse(const RColorRGBA& colour) {
  if (pBackground) {
    pBackground->cDiffuse = colour;
  } else {
    restingBackground.diffuse = colour;
  }
}

uint8_t RGUIPanel::BackgroundTargetAlpha() const {
  return pBackground ? pBackground->GetAlpha() : restingBackground.targetAlpha;
}

uint8_t RGUIPanel::BackgroundCurrentAlpha() const {
  // A resting background has not begun to fade in, so its current alpha is 0 even when its target
  // alpha is 255.
  return pBackground ? pBackground->uCurrentAlpha : 0;
}

bool RGUIPanel::BackgroundFades() const { return pBackground ? pBackground->bFade : true; }

bool RGUIPanel::BackgroundDrawn() const { return pBackground && pBackground->IsDrawn(); }

// A resting background answers what a plain sprite made from its record
// would (RSprite's own answers), without making one: every title box of a
// map is asked at each write.
std::u16string RGUIPanel::BackgroundGroupName() const {
  if (pBackground) return pBackground->GetAnimationGroupName();
  return restingBackground.group ? restingBackground.group->name : std::u16string();
}

std::u16string RGUIPanel::BackgroundAnimationName() const {
  if (pBackground) return pBackground->GetAnimationName();
  return restingBackground.animation ? restingBackground.animation->name : std::u16string();
}

bool RGUIPanel::BackgroundHasAnimation() const {
  return (pBackground ? pBackground->GetAnimation() : restingBackground.animation) != nullptr;
}

void RGUIPanel::InitPanel() {
  // The frame time goes into the record, so a sprite made much later by SpriteAtRest still carries
  // the time set here and not the time of its own making.
  restingBackground.tFadeTime = RAppClock::GetFrameTime();
  if (!bBarsOnDemand) CreateScrollBars();
  // SetCurrentResource of the default panel picture, with its name
  // interned and split once: every node's boxes start here.
  struct DefaultResource {
    RInternedName path{std::u16string(u"GUI/Panels/Default/Panel1")};
    std::u16string group{u"GUI/Panels/Default"};
    std::u16string name{u"Panel1"};
  };
  static const DefaultResource kDefault;
  sCurrentResource = kDefault.path;
  SetBackgroundAnimation(kDefault.group, kDefault.name);
  ApplySkin();
}

// Makes both bars together; the scroll queries rely on this, as several test only pVerticalBar
// before they use both. The bars start hidden. Because their parent is set although they are not
// children, a walk up the parents from a bar does reach the panel, which ContainsControl has to
// allow for.
void RGUIPanel::CreateScrollBars() {
  pVerticalBar = RGUIScrollBarV::ConstructWithCommands(0, kVBarPositionId, 0, kVBarEdgeId, this,
                                                       bUseDPI);
  pHorizontalBar = RGUIScrollBarH::ConstructWithCommands(0, kHBarPositionId, 0, kHBarEdgeId,
                                                         this, bUseDPI);
  // The bars hang off the panel without being children: no content, no
  // attached control; the panel draws them and offers them input itself.
  for (RGUIScrollBarV* bar : {pVerticalBar, pHorizontalBar}) {
    bar->parentRelationship = 1;
    bar->parent = this;
    bar->SetHidden(true);
  }
  // The plain wheel scrolls a panel under the pointer along its vertical
  // axis (Shift turns it horizontal for the one event).
  pVerticalBar->SetWheelEnabled(true);
}

// Must run before code that needs real bars. New bars take total, page size and minimum from the
// fRest arrays, where index 0 is horizontal and 1 vertical, the same order ReleaseScrollBars
// stores them in. Does nothing when both bars exist.
void RGUIPanel::EnsureScrollBars() {
  if (pVerticalBar && pHorizontalBar) return;
  CreateScrollBars();
  RGUIScrollBarV* bars[2] = {pHorizontalBar, pVerticalBar};
  for (int i = 0; i < 2; ++i) {
    bars[i]->SetTotal(fRestTotal[i]);
    bars[i]->SetPageSize(fRestPage[i]);
    bars[i]->SetMinimum(fRestMinimum[i]);
    // The minimum is the right position to restore, because ReleaseScrollBars lets bars go only
    // while their position equals their minimum.
    bars[i]->SetPositionImmediate(fRestMinimum[i]);
    // The saved geometry exists only after an earlier release; bars made for the first time keep
    // the placing and steps they were built with.
    if (LayoutState().pRestingBars) {
      const RGUIPanelRestingBar& rest = LayoutState().pRestingBars[i];
      // The record stores edges while a bar stores a position and a size: left 390 and right 400
      // come back as iRelativeX 390 and iWidth 10.
      bars[i]->iRelativeX = rest.rect.left;
      bars[i]->iRelativeY = rest.rect.top;
      bars[i]->iWidth = rest.rect.right - rest.rect.left;
      bars[i]->iHeight = rest.rect.bottom - rest.rect.top;
      bars[i]->SetLineStep(rest.lineStep);
      bars[i]->SetWheelRect(rest.wheel);
      bars[i]->SetGlideSpeed(rest.animationSpeed);
    }
  }
  OnScrollBarsMade();
}

// Gives up both bars or neither. The loop checks each bar before anything is changed, so a false
// return leaves the panel as it was. A bar rests only when it is hidden, stands at its minimum
// with no glide or fling under way, is not pressed or dragged and has nothing to scroll.
bool RGUIPanel::ReleaseScrollBars() {
  if (!bBarsOnDemand || !pVerticalBar || !pHorizontalBar) return false;
  RGUIScrollBarV* bars[2] = {pHorizontalBar, pVerticalBar};
  for (RGUIScrollBarV* bar : bars) {
    const bool rests = !bar->bVisible && bar->GetPosition() == bar->GetMinimum() &&
                       bar->GetTargetPosition() == bar->GetPosition() &&
                       bar->GetFlingVelocity() == 0 && !bar->bPressed && !bar->bDragging &&
                       !bar->IsDragging() &&
                       !bar->CanScrollContent();
    if (!rests) return false;
  }
  if (IsScrollDragging()) return false;
  // Allocated on the first release and reused by later ones; EnsureScrollBars reads it back under
  // the same indices.
  if (!LayoutState().pRestingBars)
    MutableLayoutState().pRestingBars = std::make_unique<RGUIPanelRestingBar[]>(2);
  for (int i = 0; i < 2; ++i) {
    RGUIPanelRestingBar& rest = LayoutState().pRestingBars[i];
    rest.rect = {bars[i]->iRelativeY, bars[i]->iRelativeX, bars[i]->iRelativeY + bars[i]->iHeight,
                 bars[i]->iRelativeX + bars[i]->iWidth};
    rest.lineStep = bars[i]->GetLineStep();
    rest.wheel = bars[i]->GetWheelRect();
    rest.animationSpeed = bars[i]->GetGlideSpeed();
    fRestMinimum[i] = bars[i]->GetMinimum();
    fRestTotal[i] = bars[i]->GetTotal();
    fRestPage[i] = bars[i]->GetPageSize();
    // Input may still name a bar this frame: it goes at the deletion step.
    bars[i]->parent = nullptr;
    bars[i]->DeleteLater();
  }
  pVerticalBar = nullptr;
  pHorizontalBar = nullptr;
  // Resting bars: no drag can run, and the next one starts afresh. A
  // zooming panel keeps its anchor, which the zoom steps read.
  if (!bZoomEnabled) ReleaseScrollState();
  return true;
}

RGUIPanel::~RGUIPanel() {
  for (RGUIScrollBarV** field : {&pVerticalBar, &pHorizontalBar}) {
    // The bar is touched only after the registry confirms that it is still alive with the expected
    // type; otherwise the pointer is just cleared.
    RGUIScrollBarV* bar = *field;
    const int type = field == &pVerticalBar ? kScrollBarVType : kScrollBarHType;
    if (bar && IsControlAlive(bar, type)) {
      bar->DeleteLater();
      // It outlives the panel until the deletion step.
      bar->parent = nullptr;
    }
    *field = nullptr;
  }
  ReleaseSnapshotJob();
  DropSnapshot();
  // The button's pointer lives in the extras, so this has to come before they are reset.
  if (IsZoomButtonAlive()) pPanelExtras->pZoomButton->DeleteLater();
  pPanelExtras.reset();
  pBackShape.reset();
}

bool RGUIPanel::IsBarAlive(const RGUIScrollBarV* bar, bool horizontal) const {
  return bar && IsControlAlive(bar, horizontal ? kScrollBarHType : kScrollBarVType);
}

bool RGUIPanel::IsZoomButtonAlive() const {
  const RGUIControl* button = PanelExtras().pZoomButton;
  return button && IsControlAlive(button, kZoomButtonType);
}

// ---------------------------------------------------------------------------
// Copy.

void RGUIPanel::CopyFrom(const RGUIControl* other) {
  // Null and non-panel sources take only the base control's copy. CopyPanelFrom itself calls
  // RGUIControl::CopyFrom by its qualified name, which keeps the virtual call from coming back
  // here.
  if (other && other->IsPanel()) {
    CopyPanelFrom(static_cast<const RGUIPanel*>(other));
  } else {
    RGUIControl::CopyFrom(other);
  }
}

void RGUIPanel::CopyPanelFrom(const RGUIPanel* other) {
  if (other == nullptr || other == this) return;
  // Three cases keep the copy cheap. A source with a sprite forces one here too; a resting source
  // is written into an existing sprite; and when both rest only the record is copied, with no
  // sprite made.
  if (other->pBackground) {
    BackgroundSprite() = *other->pBackground;
  } else if (pBackground) {
    *pBackground = *SpriteAtRest(other->restingBackground);
  } else {
    restingBackground = other->restingBackground;
  }
  cBackgroundColor = other->cBackgroundColor;
  bShowBackground = other->bShowBackground;
  bAllowVerticalScroll = other->bAllowVerticalScroll;
  bAllowHorizontalScroll = other->bAllowHorizontalScroll;
  bShowVScrollOnlyWhileScrolling = other->bShowVScrollOnlyWhileScrolling;
  bShowHScrollOnlyWhileScrolling = other->bShowHScrollOnlyWhileScrolling;
  bShowScrollBarsOnlyIfActivated = other->bShowScrollBarsOnlyIfActivated;
  bZoomEnabled = other->bZoomEnabled;
  SetZoom(other->fZoom);
  if (bZoomEnabled) {
    SetExtra(&RGUIPanelExtras::fTargetZoom, ClampZoom(other->PanelExtras().fTargetZoom));
    SetExtra(&RGUIPanelExtras::bZoomCentreKeptByCaller, false);
    bZoomSettled = false;
  }
  iScrollChangedId = other->iScrollChangedId;
  // Skipped only when neither panel has extras. If just this one has them, the source answers with
  // the shared defaults, so old command ids are overwritten and not left behind. Render callbacks,
  // the follow target and the zoom button are not taken over.
  if (pPanelExtras || other->pPanelExtras) {
    const RGUIPanelExtras& from = other->PanelExtras();
    RGUIPanelExtras& to = MutablePanelExtras();
    to.iZoomChangedId = from.iZoomChangedId;
    to.sUnfoundBackgroundResource = from.sUnfoundBackgroundResource;
    to.iLongPressId = from.iLongPressId;
    to.iDoubleTapId = from.iDoubleTapId;
    to.iPressId = from.iPressId;
    to.iClickId = from.iClickId;
    to.iRightPressId = from.iRightPressId;
    to.iRightClickId = from.iRightClickId;
    to.fMinimumZoom = from.fMinimumZoom;
  }
  fContentMarginX = other->fContentMarginX;
  fContentMarginY = other->fContentMarginY;
  bAnimateZoomToFit = other->bAnimateZoomToFit;
  bKeepContentCentered = other->bKeepContentCentered;
  bKeepZoomOutMaxOnSizeChange = other->bKeepZoomOutMaxOnSizeChange;
  bReapplyScrollAfterResize = other->bReapplyScrollAfterResize;
  bUseSnapshot = other->bUseSnapshot;
  // The shape is copied by value, so each panel owns its own and later colour changes do not reach
  // the other. A source without a shape removes the one here.
  if (other->pBackShape) {
    if (pBackShape) {
      *pBackShape = *other->pBackShape;
    } else {
      pBackShape = std::make_unique<RGUIShape>(*other->pBackShape);
    }
  } else {
    pBackShape.reset();
  }
  RGUIControl::CopyFrom(other);
}

// ---------------------------------------------------------------------------
// Flags.

bool RGUIPanel::GetCustomContentBounds(RPointF& /*minOut*/, RPointF& /*maxOut*/) {
  // False means that the panel has no bounds of its own to give, and the output points are left
  // untouched; RGUIPanelSS is the variant that fills them and returns true.
  return false;
}

bool RGUIPanelSS::GetCustomContentBounds(RPointF& minOut, RPointF& maxOut) {
  minOut = {0, 0};
  maxOut = {0, 0};
  // Only the last child sets the far corner: one at (0, 380) with size 100 by 20 gives (100, 400).
  // An earlier child reaching further does not widen the bounds, and without children they are
  // empty at the origin, still with true returned.
  const RGUIControl* last = GetLastChild();
  if (last) maxOut = {last->iRelativeX + last->iWidth, last->iRelativeY + last->iHeight};
  return true;
}

void RGUIPanel::InvalidateLayout() {
  // bNeedsLayout also records that a tick has been asked for, so repeated calls ask once. Code
  // that sets the flag by itself without RequestTick would make later calls here skip the request.
  // The rebuild flag and the hook below run on each call.
  if (!bNeedsLayout) {
    bNeedsLayout = true;
    RequestTick();
  }
  bNeedsRebuild = true;
  OnLayoutInvalidated();
}

void RGUIPanel::SetSkin(const std::u16string& path) { SetCurrentResource(path); }

// Names the panel whose XML is being read on this thread. It is compared with `this`, so setting a
// resource on another panel during that read still takes effect at once.
thread_local const RGUIPanel* RGUIPanel::tReadingXml = nullptr;

void RGUIPanel::SetCurrentResource(const std::u16string& path) {
  // Equal names are interned once; a panel read from a file mostly keeps
  // the one it was built with.
  if (sCurrentResource != path) sCurrentResource = path;
  if (pPanelExtras) pPanelExtras->sUnfoundBackgroundResource.clear();
  // During the panel's XML read the background set here would be replaced
  // in full by the element's own; only a query key, or a sprite already
  // made, leaves a trace the read keeps.
  if (tReadingXml == this && !pBackground && path.find(u'?') == std::u16string::npos)
    return;
  SetBackgroundPath(path);
}

void RGUIPanel::SetBackgroundPath(const std::u16string& path) {
  // Split into buffers kept per thread: a map read sets thousands of
  // backgrounds, each name longer than a string holds without allocating.
  thread_local std::u16string group;
  thread_local std::u16string name;
  // Splits at the last slash of either kind: "GUI/Panels/Default/Panel1" gives the group
  // "GUI/Panels/Default" and the name "Panel1". Without a slash the group is empty and the whole
  // path is the name.
  const size_t slash = path.find_last_of(u"/\\");
  const std::u16string_view whole(path);
  group.assign(slash == std::u16string::npos ? std::u16string_view{} : whole.substr(0, slash));
  name.assign(slash == std::u16string::npos ? whole : whole.substr(slash + 1));
  SetBackgroundAnimation(group, name);
}

void RGUIPanel::SetShowBackground(bool show) {
  if (show == bShowBackground) return;
  bShowBackground = show;
  InvalidateAll(false);
}

void RGUIPanel::SetAllowVerticalScroll(bool allow) { bAllowVerticalScroll = allow; }
void RGUIPanel::SetAllowHorizontalScroll(bool allow) { bAllowHorizontalScroll = allow; }

void RGUIPanel::SetShowVScrollOnlyWhileScrolling(bool on) {
  bShowVScrollOnlyWhileScrolling = on;
  Invalidate();
}

void RGUIPanel::SetShowHScrollOnlyWhileScrolling(bool on) {
  bShowHScrollOnlyWhileScrolling = on;
  Invalidate();
}

void RGUIPanel::SetShowScrollBarsOnlyIfActivated(bool on) { bShowScrollBarsOnlyIfActivated = on; }

void RGUIPanel::SetAllowScroll(bool allow) {
  SetAllowVerticalScroll(allow);
  SetAllowHorizontalScroll(allow);
}

bool RGUIPanel::AllowsScroll() const {
  // Asks only what the flags permit. CanScroll also requires that a bar is needed, so a panel
  // whose content fits can allow scrolling and still be unable to scroll.
  return GetAllowVerticalScroll() || GetAllowHorizontalScroll();
}

void RGUIPanel::SetContentMargins(float horizontal, float vertical) {
  fContentMarginX = horizontal;
  fContentMarginY = vertical;
  InvalidateAll(false);
}

void RGUIPanel::SetRenderCallbacks(RRenderCallback* before, int32_t beforeId,
                                   RRenderCallback* after, int32_t afterId) {
  // Clearing hooks on a panel without extras would store only empty values, so no object is made
  // for it. With extras present the call goes on, which is how existing hooks are removed.
  if (!pPanelExtras && !before && !after && beforeId == 0 && afterId == 0) return;
  RGUIPanelExtras& hooks = MutablePanelExtras();
  hooks.pBeforeChildren = before;
  hooks.iBeforeChildrenId = beforeId;
  hooks.pAfterChildren = after;
  hooks.iAfterChildrenId = afterId;
}

void RGUIPanel::SetBackShape(int32_t type, const RColorRGBA& backColour,
                             const RColorRGBA& frameColour, const RColorRGBA& shadowColour,
                             const RColorRGBA& selectionColour, bool dropShadow,
                             float frameThickness, float cornerPercent, int32_t cornerPosition,
                             float cornerLength, uint8_t cornerBits) {
  // The first call makes the shape and later ones restyle the same object. The alpha taken by the
  // glow is that of the selection colour.
  if (!pBackShape) pBackShape = std::make_unique<RGUIShape>();
  RGUIShape& shape = *pBackShape;
  shape.SetTypeAndCorners(type, cornerPercent, cornerPosition, cornerLength, cornerBits);
  shape.bDoShadow = dropShadow;
  shape.fFrameThickness = frameThickness;
  shape.pathFrame.SetLineWidth(frameThickness);
  // The shadow's line is twice as wide as the frame's: a frame thickness of 1.5 gives a shadow
  // line of 3.
  shape.pathShadow.SetLineWidth(2 * frameThickness);
  shape.SetBackColor(backColour);
  shape.SetFrameColor(frameColour);
  shape.cShadowColor = shadowColour;
  shape.pathShadow.SetLineColor(shadowColour);
  shape.cSelectionColor = selectionColour;
  shape.pathGlow.SetLineColor(selectionColour);
  shape.pathGlow.cFillColor = selectionColour;
  shape.pathGlow.bFill = true;
  shape.pathGlow.SetAlpha(selectionColour.a);
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Visibility, colours and alpha.

void RGUIPanel::SetVisible(bool bShow) {
  // Read before the base call changes bVisible; the full invalidation at the end runs only when
  // the panel goes from hidden to visible, not on a repeated show.
  const bool wasHidden = !bVisible;
  if (pBackShape) pBackShape->SetVisible(bShow);
  SetBackgroundVisible(bShow);
  RGUIControl::SetVisible(bShow);
  if (!bShow) {
    // Hiding drops a snapshot in any stage, be it shown, pending or merely noted. Showing reuses a
    // bitmap that is there and otherwise requests one, provided that snapshots are in use and none
    // is shown or pending.
    if (IsSnapshotShown() || IsSnapshotPending() || bSnapshotNoted) DropSnapshot();
  } else if (Snapshot() && Snapshot()->pSnapshotBitmap) {
    Snapshot()->sprSnapshot.SetVisible(true);
  } else if (bUseSnapshot && !IsSnapshotShown() && !IsSnapshotPending()) {
    RequestSnapshot(1, 0);
  }
  if (IsZoomButtonAlive()) pPanelExtras->pZoomButton->SetVisible(bShow);
  if (!bShow) {
    // Hiding the panel hides the bars by hand, as they are not children. Showing does not unhide
    // them here, it only invalidates the panel.
    if (IsBarAlive(pVerticalBar, false)) pVerticalBar->SetHidden(true);
    if (IsBarAlive(pHorizontalBar, true)) pHorizontalBar->SetHidden(true);
  } else if (wasHidden) {
    InvalidateAll(false);
  }
}

bool RGUIPanel::IsShown() const {
  // A panel switched to invisible still counts as shown while its snapshot, shape or background is
  // being drawn, for instance during a fade. After these only the first child is asked, not the
  // others.
  if (bVisible) return true;
  if (Snapshot() && Snapshot()->sprSnapshot.IsDrawn()) return true;
  if (pBackShape && (pBackShape->pathFill.IsDrawn() || pBackShape->pathFrame.IsDrawn() ||
                     pBackShape->pathShadow.IsDrawn() || pBackShape->pathGlow.IsDrawn())) {
    return true;
  }
  if (BackgroundDrawn()) return true;
  const RGUIControl* first = GetChild(0);
  return first != nullptr && first->IsShown();
}

void RGUIPanel::SetAlpha(int alpha) {
  // Compares with the target alpha and not the one reached so far, so setting the same value again
  // during a fade changes nothing.
  if (alpha == GetAlpha()) return;
  if (pBackShape) pBackShape->SetAlpha(static_cast<uint8_t>(alpha));
  SetBackgroundAlpha8(static_cast<uint8_t>(alpha));
  RGUIControl::SetAlpha(alpha);
}

uint8_t RGUIPanel::GetAlpha() const { return BackgroundTargetAlpha(); }

void RGUIPanel::SetColor(const RColorRGBA& colour) {
  if (pBackShape) pBackShape->SetBackColor(colour);
  cBackgroundColor = colour;
  SetBackgroundDiffuse(colour);
  SetBackgroundAlpha8(colour.a);
  RGUIControl::SetColor(colour);
}

RColorRGBA RGUIPanel::GetColor() const { return cBackgroundColor; }

void RGUIPanel::SetBackgroundAlpha(int alpha) {
  // Values outside the byte range are clamped before narrowing: 300 becomes 255 and -5 becomes 0.
  // On the back shape only the fill changes, while frame, shadow and glow keep their alpha.
  const auto a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  if (pBackShape) pBackShape->pathFill.SetAlpha(a);
  SetBackgroundAlpha8(a);
}

uint8_t RGUIPanel::GetBackgroundAlpha() const {
  return pBackShape ? pBackShape->pathFill.GetAlpha() : BackgroundTargetAlpha();
}

uint8_t RGUIPanel::GetShapeAlpha() const {
  // The alpha reached at this moment, where GetBackgroundAlpha gives the one being faded to.
  return pBackShape ? pBackShape->pathFill.uCurrentAlpha : BackgroundCurrentAlpha();
}

void RGUIPanel::SetBackgroundColor(const RColorRGBA& colour) {
  if (pBackShape) {
    // Has to be read before SetBackColor changes one side of the comparison. A frame in the same
    // colour as the fill keeps following it, and a frame with a colour of its own is left alone.
    const bool frameFollows = pBackShape->cFrameColor == pBackShape->cBackColor;
    pBackShape->SetBackColor(colour);
    if (frameFollows) pBackShape->SetFrameColor(colour);
  }
  // The resting record names its picture without a sprite made to ask.
  const RestingBackground& rest = restingBackground;
  const bool whitePixel =
      pBackground ? BackgroundGroupName() == kWhitePixelGroup &&
                        BackgroundAnimationName() == kWhitePixelName
                  : rest.group && rest.animation && rest.group->name == kWhitePixelGroup &&
                        rest.animation->name == kWhitePixelName;
  // An unchanged colour is skipped unless the picture is the white pixel, in which case the panel
  // is invalidated and the picture and colour are set again each time.
  if (whitePixel || !(colour == cBackgroundColor)) {
    if (whitePixel) {
      InvalidateAll(false);
      SetBackgroundAnimation(kWhitePixelGroup, kWhitePixelName);
    }
    cBackgroundColor = colour;
    SetBackgroundDiffuse(colour);
    SetBackgroundAlpha8(colour.a);
  }
  // The background's visibility follows from the colour: the all-zero value turns it off and
  // others turn it on. The panel is invalidated here only when that state flips.
  const bool show = !(colour == kNoColour);
  if (show != bShowBackground) {
    bShowBackground = show;
    InvalidateAll(false);
  }
}

RColorRGBA RGUIPanel::GetBackgroundColor() const {
  return bShowBackground ? cBackgroundColor : kNoColour;
}

// Records the colour and nothing else: sprite, back shape and bShowBackground stay as they are and
// no redraw is asked for. GetStoredBackgroundColor reads it back even while the background is off.
void RGUIPanel::StoreBackgroundColor(const RColorRGBA& colour) { cBackgroundColor = colour; }

RColorRGBA RGUIPanel::GetStoredBackgroundColor() const { return cBackgroundColor; }

void RGUIPanel::SetFade(bool fade) {
  if (pBackShape) {
    pBackShape->pathFill.SetFade(fade);
    pBackShape->pathShadow.SetFade(fade);
    pBackShape->pathFrame.SetFade(fade);
    pBackShape->pathGlow.SetFade(fade);
  }
  // A resting background fades already.
  if (pBackground || !fade) BackgroundSprite().SetFade(fade);
  RGUIControl::SetFade(fade);
}

bool RGUIPanel::GetFade() const { return BackgroundFades(); }

// ---------------------------------------------------------------------------
// Scroll queries.

float RGUIPanel::GetVerticalBarThickness() const {
  // This query can build both bars despite being const. They then stay until ReleaseScrollBars
  // finds them at rest.
  if (!pVerticalBar && bBarsOnDemand) {
    // The thickness comes from the bar's skin picture.
    const_cast<RGUIPanel*>(this)->EnsureScrollBars();
  }
  return pVerticalBar ? pVerticalBar->GetThickness() : 0.0f;
}

bool RGUIPanel::CanScrollVertically() const { return bAllowVerticalScroll && bNeedsVBar; }
bool RGUIPanel::CanScrollHorizontally() const { return bAllowHorizontalScroll && bNeedsHBar; }
bool RGUIPanel::CanScroll() const { return CanScrollVertically() || CanScrollHorizontally(); }

float RGUIPanel::GetHorizontalScrollPosition() const {
  // Without a bar the position is the stored minimum, as a bar is released only when it stands
  // there.
  return pHorizontalBar ? pHorizontalBar->GetPosition() : fRestMinimum[0];
}

float RGUIPanel::GetVerticalScrollPosition() const {
  return pVerticalBar ? pVerticalBar->GetPosition() : fRestMinimum[1];
}

RPointF RGUIPanel::GetScrollPosition() const {
  return {GetHorizontalScrollPosition(), GetVerticalScrollPosition()};
}

bool RGUIPanel::WantsDoubleTapOnRelease() const { return CanScroll(); }
bool RGUIPanel::IsScrollable() const { return bNeedsHBar || bNeedsVBar; }
RGUIControl* RGUIPanel::GetHorizontalScrollBar() const { return pHorizontalBar; }
RGUIControl* RGUIPanel::GetVerticalScrollBar() const { return pVerticalBar; }
void RGUIPanel::BeginScrollDrag(float x, float y) { BeginDrag(x, y); }

float RGUIPanel::ViewWidth() const {
  // While a target size is set the view is measured by that size and not by the width of the
  // moment.
  return IsTargetSet(RawTargetWidth()) ? RawTargetWidth() : iWidth;
}
float RGUIPanel::ViewHeight() const {
  return IsTargetSet(RawTargetHeight()) ? RawTargetHeight() : iHeight;
}

RRectF RGUIPanel::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  // Own units become the frame's units by division: with rect.left 100, scale 2, iRelativeX 30 and
  // iWidth 200 the left edge is 115 and the right edge 215. The right and bottom of the given
  // rectangle are not used.
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

RRectF RGUIPanel::GetContentRect() const {
  if (bContentRectCentred) return PanelExtras().rContentRect;
  RRectF rect = rContentBounds;
  // The rectangle is stretched to take in the origin: bounds from 20 to 300 become 0 to 300, while
  // a negative start such as -40 is kept. A centred rectangle is returned as stored, without this
  // step.
  if (rect.left > 0) rect.left = 0;
  if (rect.top > 0) rect.top = 0;
  return rect;
}

RRectF RGUIPanel::GetVisibleRect() const {
  const float z = fZoom;
  RRectF r;
  // Bar positions and page sizes are in view units, and multiplying by the zoom gives content
  // units. Position 100 with page 400 at zoom 2 covers content 200 to 1000, which can be compared
  // directly with the children's rectangles.
  r.top = GetVerticalScrollPosition() * z;
  r.left = GetHorizontalScrollPosition() * z;
  r.bottom = r.top + (pVerticalBar ? pVerticalBar->GetPageSize() : fRestPage[1]) * z;
  r.right =
      r.left + (pHorizontalBar ? pHorizontalBar->GetPageSize() : fRestPage[0]) * z;
  return r;
}

RPointF RGUIPanel::GetContentMin() const {
  if (!pVerticalBar) return {fRestMinimum[0], fRestMinimum[1]};
  return {pHorizontalBar->GetMinimum(), pVerticalBar->GetMinimum()};
}

RPointF RGUIPanel::GetContentMax() const {
  // Testing one bar is enough, as both are made and released together. The maximum is minimum plus
  // total: -50 and 600 give 550.
  if (!pVerticalBar) {
    return {fRestMinimum[0] + fRestTotal[0],
            fRestMinimum[1] + fRestTotal[1]};
  }
  return {pHorizontalBar->GetMinimum() + pHorizontalBar->GetTotal(),
          pVerticalBar->GetMinimum() + pVerticalBar->GetTotal()};
}

RPointF RGUIPanel::PointToContent(const RRectF& rect, float scale, const RPointF& point) const {
  const float z = fZoom;
  // Takes the point into the panel's own units, removes the content offset, then multiplies by the
  // zoom. With scale 1, rect.left 10, point.x 110, iRelativeX 20, offset -50 and zoom 2 the result
  // is (80 + 50) * 2 = 260.
  return {((point.x - rect.left) * scale - iRelativeX) * z - LayoutState().ptContentOffset.x * z,
          ((point.y - rect.top) * scale - iRelativeY) * z - LayoutState().ptContentOffset.y * z};
}

bool RGUIPanel::IsChildInView(const RGUIControl* control) const {
  // Only a direct child qualifies, because the coordinates below are read as this panel's content
  // units. A grandchild's coordinates count from its own parent and would give a wrong answer.
  if (control == nullptr || !HasChild(control)) return false;
  const RRectF r{control->iRelativeY, control->iRelativeX, control->iRelativeY + control->iHeight,
                 control->iRelativeX + control->iWidth};
  return Meets(r, GetVisibleRect());
}

bool RGUIPanel::ContainsControl(const RGUIControl* control) const {
  if (control == nullptr) return false;
  // Walking up from the control finds the panel when it lies anywhere below
  // it; a chain stops at a parent that is no longer alive.
  // The bars hang off the panel without being children: they do not count.
  const RGUIControl* below = control;
  // `below` trails one step behind `c`, so on reaching the panel it holds the direct member the
  // walk came through, and HasChild then tells a real child from a bar. The walk starts at the
  // parent, so a panel does not contain itself.
  for (const RGUIControl* c = control->parent; c != nullptr; below = c, c = c->parent) {
    if (c == this) return HasChild(below);
    if (!IsControlLive(c)) return false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Scroll operations.

void RGUIPanel::SetScrollPosition(float x, float y) {
  EnsureScrollBars();
  pHorizontalBar->SetPosition(x, true, false);
  pVerticalBar->SetPosition(y, true, false);
  Update();
}

void RGUIPanel::SetScrollPositionImmediate(float x, float y) {
  EnsureScrollBars();
  pHorizontalBar->SetPositionImmediate(x);
  pVerticalBar->SetPositionImmediate(y);
  // The content offset is the negated scroll position. It is stored here directly, since this path
  // does not call Update.
  StoreLayout(*this, &RGUIPanelLayoutState::ptContentOffset, RPointF{-x, -y});
}

void RGUIPanel::ScrollToTopLeft() {
  // Resting bars are at their start already.
  if (pVerticalBar) {
    pHorizontalBar->ScrollToStart();
    pVerticalBar->ScrollToStart();
  }
  Update();
}

void RGUIPanel::ScrollToBottomRight() {
  // The bars are needed here, unlike in ScrollToTopLeft, because resting bars stand at their start
  // and cannot stand in for a move to the end.
  EnsureScrollBars();
  pHorizontalBar->ScrollToEnd();
  pVerticalBar->ScrollToEnd();
  Update();
}

bool RGUIPanel::IsScrolledToTopLeft() const {
  if (!pVerticalBar) return true;
  return pHorizontalBar->IsAtStart() && pVerticalBar->IsAtStart();
}

bool RGUIPanel::ScrollToRectNoControl(float top, float left, float bottom, float right,
                                      bool updateAfter, bool zoomToFit, bool rightEdgeFirst,
                                      bool bottomEdgeFirst, bool zoomIn, float zoomLimit,
                                      bool centreIt, bool animate) {
  return ScrollToRect(top, left, bottom, right, nullptr, updateAfter, zoomToFit, rightEdgeFirst,
                      bottomEdgeFirst, zoomIn, zoomLimit, centreIt, animate);
}

namespace {

// The move along one axis that brings [lo, hi] (view units) into a view of
// length `view` whose target position is t.
float AxisMove(float lo, float hi, float t, float view, bool farEdgeFirst) {
  // The result is how far the content moves, so the caller subtracts it from the position. With lo
  // 50, hi 250, t 0 and view 200 the far edge sticks out and the move is -50; the position becomes
  // 50 and hi lies on the view's end. The near edge is looked at only when the far one fits.
  if (farEdgeFirst) {
    if (view <= hi - t) return view - (hi - t);
    if (lo - t < 0) return -(lo - t);
    return 0;
  }
  // Here the near edge wins: with lo 50, hi 120 and t 80 the move is 30, which brings the position
  // back to 50. A range already inside the view gives 0.
  if (lo - t <= 0) return -(lo - t);
  if (view < hi - t) return view - (hi - t);
  return 0;
}

}  // namespace

bool RGUIPanel::ScrollToRect(float top, float left, float bottom, float right,
                             RGUIControl* control, bool updateAfter, bool zoomToFit,
                             bool rightEdgeFirst, bool bottomEdgeFirst, bool zoomIn,
                             float zoomLimit, bool centreIt, bool animate) {
  if (IsDragTakenOver()) return false;
  // The scope clears the guard on every way out, the early ones included,
  // so a refused request never blocks the next.
  RReentryScope scope(bScrollGuard);
  if (!scope.Entered()) return false;

  RGUIPanelExtras& request = MutablePanelExtras();
  // Noted before the size check, so a request refused because the parent area is still too small
  // leaves its rectangle, size and zoom recorded in the extras.
  request.rPendingScroll = {top, left, bottom, right};
  request.fRequestWidth = iWidth;
  request.fRequestHeight = iHeight;
  request.fRequestZoom = fZoom;

  const float W = rParentRect.right - rParentRect.left;
  const float H = rParentRect.bottom - rParentRect.top;
  // Besides refusing a view too small to scroll in, this keeps the divisions by W and H below away
  // from zero.
  if (W < 10 || H < 10) return false;

  EnsureScrollBars();
  // Running glides are stopped before any position is read, so the values used below do not belong
  // to a movement still going on.
  pHorizontalBar->StopAnimation(false);
  pVerticalBar->StopAnimation(false);

  if (zoomToFit || zoomIn) {
    const float h0 = pHorizontalBar->GetPosition();
    const float v0 = pVerticalBar->GetPosition();
    // The zoom at which the rectangle just fits: 800 by 300 content units in a 400 by 300 view
    // need the larger of 2 and 1, so 2. Zooming to fit acts only if the rectangle exceeds the view
    // at the current zoom; zooming in never goes below zoomLimit.
    const float needed = std::max((right - left) / W, (bottom - top) / H);
    bool zoomed = false;
    if (zoomToFit && (right - left > W * fZoom || bottom - top > H * fZoom)) {
      SetZoom(needed);
      SetZoomAnimated(fZoom, false, false);
      zoomed = true;
    } else if (zoomIn) {
      SetZoomAnimated(std::max(zoomLimit, needed), false, false);
      zoomed = true;
    }
    if (zoomed) {
      const RRectF screen = GetScreenRect(true, false);
      request.ptZoomCentre = {(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
      // The zoom change may have moved the bars, so the anchor is shifted by the same distance,
      // turned into content units by the zoom.
      request.ptZoomAnchor.x += (pHorizontalBar->GetPosition() - h0) * fZoom;
      request.ptZoomAnchor.y += (pVerticalBar->GetPosition() - v0) * fZoom;
      SetAnchorPositions(pHorizontalBar->GetPosition(), pVerticalBar->GetPosition());
      if (IsZoomAnimating()) {
        Update();
        RGUIPanelExtras& follow = MutablePanelExtras();
        // While the zoom is still running, the rectangle becomes the follow target, and clearing
        // the control keeps an older follow request from competing with it.
        follow.pFollowControl = nullptr;
        follow.rFollowRect = {top, left, bottom, right};
        follow.bFollowCentre = centreIt;
      }
    }
  }

  // A zoom of zero or less is treated as 1, so the divisions stay defined.
  const float z = fZoom > 0 ? fZoom : 1.0f;
  const float l = left / z;
  const float r = right / z;
  const float t = top / z;
  const float b = bottom / z;
  // The targets are used and not the current positions, so a request made during a movement starts
  // from where that movement will end.
  const float tx = pHorizontalBar->GetTargetPosition();
  const float ty = pVerticalBar->GetTargetPosition();
  float dx = 0;
  float dy = 0;
  if (centreIt) {
    dx = W / 2 - ((l + r) / 2 - tx);
    dy = H / 2 - ((t + b) / 2 - ty);
  } else {
    // A rectangle at least as long as the view cannot be shown by moving to an edge, so its middle
    // is put in the middle of the view. Each axis decides separately: a wide, low rectangle may be
    // centred across and only nudged vertically.
    dx = r - l >= W ? W / 2 - ((l + r) / 2 - tx) : AxisMove(l, r, tx, W, rightEdgeFirst);
    dy = b - t >= H ? H / 2 - ((t + b) / 2 - ty) : AxisMove(t, b, ty, H, bottomEdgeFirst);
  }
  pHorizontalBar->SetPosition(tx - dx, true, animate);
  pVerticalBar->SetPosition(ty - dy, true, animate);
  // Reports the move that was computed, not the distance the bars really travelled, so it can be
  // true even if a bar has no room left.
  const bool moved = dx != 0 || dy != 0;

  RPointF& centre = request.ptZoomCentre;
  if (control && IsControlAlive(control)) {
    const RRectF s = control->GetScreenRect(true, false);
    centre = {(s.left + s.right) / 2, (s.top + s.bottom) / 2};
  } else {
    centre = GetLastPointerPosition();
  }
  // With two or more touches down the anchor point is left alone, so that a scroll request does
  // not pull it away during a two-finger gesture.
  if (GetActiveTouchCount() < 2) SetAnchorPoint(centre);
  const RRectF own = GetScreenRect(true, false);
  // The content point under the zoom centre: distance from the panel's edge plus scroll position,
  // times the zoom. A centre 200 units inside the panel at position 50 and zoom 2 gives 500.
  request.ptZoomAnchor = {(centre.x - own.left) * fZoom + pHorizontalBar->GetPosition() * fZoom,
                          (centre.y - own.top) * fZoom + pVerticalBar->GetPosition() * fZoom};

  if (updateAfter) Update();
  return moved;
}

bool RGUIPanel::ScrollToControl(RGUIControl* control, float marginTop, float marginLeft,
                                float marginBottom, float marginRight, bool updateAfter,
                                bool zoomToFit, bool rightEdgeFirst, bool bottomEdgeFirst,
                                bool zoomIn, float zoomLimit, bool centreIt, bool animate) {
  if (control == nullptr || !IsControlAlive(control)) return false;
  if (IsDragTakenOver() || bScrollGuard.load()) return false;
  // Starts in the content units of the control's parent; the loop carries it upwards until it is
  // in this panel's content units, which ScrollToRect expects.
  RRectF r{control->iRelativeY, control->iRelativeX, control->iRelativeY + control->iHeight,
           control->iRelativeX + control->iWidth};
  const RGUIControl* c = control->parent;
  for (; c != nullptr && c != this; c = c->parent) {
    // Content units of an inner container become its view units, then its
    // parent's content units, as the screen rectangles compute them.
    if (c->IsScrollContainer()) {
      // An inner panel at iRelativeY 40 with zoom 2 and vertical offset -30 turns a top of 200
      // into 200 / 2 - 30 = 70 and then, with its own position added, into 110. The offset is left
      // out on an axis where scrolling is not allowed.
      const float z = c->GetZoomValue() > 0 ? c->GetZoomValue() : 1.0f;
      const float ox = c->GetAllowHorizontalScroll() ? c->GetContentOffsetX() : 0.0f;
      const float oy = c->GetAllowVerticalScroll() ? c->GetContentOffsetY() : 0.0f;
      r = {r.top / z + oy, r.left / z + ox, r.bottom / z + oy, r.right / z + ox};
    }
    r = {r.top + c->iRelativeY, r.left + c->iRelativeX, r.bottom + c->iRelativeY,
         r.right + c->iRelativeX};
  }
  // The walk ran out of parents without meeting this panel, so the control does not lie below it
  // and nothing is scrolled.
  if (c != this) return false;
  r.top -= marginTop;
  r.left -= marginLeft;
  r.bottom += marginBottom;
  r.right += marginRight;
  return ScrollToRect(r.top, r.left, r.bottom, r.right, control, updateAfter, zoomToFit,
                      rightEdgeFirst, bottomEdgeFirst, zoomIn, zoomLimit, centreIt, animate);
}

void RGUIPanel::SetFollowControl(RGUIControl* control, const RRectF& margins, bool centre) {
  RGUIPanelExtras& follow = MutablePanelExtras();
  // A followed control and a followed rectangle exclude each other: this clears the rectangle and
  // SetFollowRect clears the control. Only the pointer is stored, so ownership stays with the
  // caller.
  follow.pFollowControl = control;
  follow.rFollowMargins = margins;
  follow.rFollowRect = {};
  follow.bFollowCentre = centre;
}

void RGUIPanel::SetFollowRect(const RRectF& rect, bool centre) {
  RGUIPanelExtras& follow = MutablePanelExtras();
  follow.pFollowControl = nullptr;
  follow.rFollowRect = rect;
  follow.bFollowCentre = centre;
}

// ---------------------------------------------------------------------------
// Hit tests in content space.

RGUIControl* RGUIPanel::FindControlAt(const RRectF& parentFrame, float scale,
                                      const RPointF& point, const RGUIControl* exclude, int type,
                                      int depth, int remainingDepth,
                                      const std::vector<int>* relationshipFilter) {
  // The base places this control in the frame at scale s and its children
  // in that place at s: a frame chosen so that the place is the content
  // origin and s the content scale gives the content-space search.
  const float contentScale = scale * fZoom;
  const RRectF own = OwnRect(parentFrame, scale);
  RRectF frame;
  // The base adds iRelativeX / contentScale to the frame, so that amount is taken off beforehand.
  // With own.left 100, offset -50, scale 1, zoom 2 and iRelativeX 20 the frame starts at 40, the
  // base places the panel at 50, and a child at 200 lands at 150.
  frame.left = own.left + LayoutState().ptContentOffset.x / scale - iRelativeX / contentScale;
  frame.top = own.top + LayoutState().ptContentOffset.y / scale - iRelativeY / contentScale;
  frame.right = frame.left;
  frame.bottom = frame.top;
  return RGUIControl::FindControlAt(frame, contentScale, point, exclude, type, depth,
                                    remainingDepth, relationshipFilter);
}

namespace {

// The screen rectangle and scale the children of the panel are placed in.
void ContentFrame(RGUIPanel& panel, RRectF& frame, float& scale) {
  // Has to run first, since the rectangle and scale read next are the ones it refreshes.
  panel.UpdateTargetScreenRect();
  frame = panel.rTargetScreenRect;
  scale = panel.fScreenScale;
  frame.left += panel.GetContentOffsetX() / scale;
  frame.top += panel.GetContentOffsetY() / scale;
  // The zoom is applied last because the content offset is in view units and must be divided by
  // the scale without it.
  scale *= panel.GetZoomValue();
}

}  // namespace

RGUIControl* RGUIPanel::FindControlAtAbsolute(const RRectF& target, const RGUIControl* exclude,
                                              int type, int depth, int remainingDepth,
                                              float* bestArea,
                                              const std::vector<int>* relationshipFilter) {
  RRectF frame;
  float scale = 1;
  // The search begins with the children in their content frame, so the panel itself is not a
  // candidate at this level. CollectControlsAt prepares the same frame but gathers the matches
  // into a set.
  ContentFrame(*this, frame, scale);
  return FindChildOverlapping(frame, scale, target, exclude, type, depth, remainingDepth, bestArea,
                              relationshipFilter);
}

std::set<RGUIControl*> RGUIPanel::CollectControlsAt(const RRectF& target,
                                                    const RGUIControl* exclude, int type,
                                                    int depth, int remainingDepth,
                                                    const std::vector<int>* relationshipFilter) {
  RRectF frame;
  float scale = 1;
  ContentFrame(*this, frame, scale);
  return CollectChildrenOverlapping(frame, scale, target, exclude, type, depth, remainingDepth,
                                    relationshipFilter);
}
