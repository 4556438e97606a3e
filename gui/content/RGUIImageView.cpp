/*
 * Places, paints and highlights one picture inside a control, and keeps the process-wide chain of
 * such controls. Setters only store a value and invalidate; Update later turns the picture's size,
 * crop and offsets plus the view's size into sprite rectangles, and Draw paints those. Input
 * handlers record times and send messages, while Tick copies the input flags into the copies Draw
 * reads, so a highlight changes in Tick rather than in the handler. Nearly every step asks
 * IsImageReady first, because the picture can arrive long after the view was built. The chain is
 * touched only under the application lock.
 */
#include "gui/content/RGUIImageView.h"

#include <algorithm>
#include <cmath>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"
#include "render/RBitmap.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"

namespace {

const RColorRGBA kSelectionColour(150, 255, 255, 255);

// The list of live views; guarded by the application lock.
struct ViewList {
  RGUIImageView* first = nullptr;
  size_t count = 0;
};
// The list is built on first use, so a view constructed during static initialisation still finds
// it ready.
ViewList& Views() {
  static ViewList list;
  return list;
}

// Neighbouring floats around 90 and 270 lie further apart than this tolerance, so only the exact
// value matches; -90 or 450 does not count as 270 or 90.
bool NearAngle(float a, float b) { return std::fabs(a - b) < 1e-6f; }

// The four sides of a rectangle as separate segments.
void AddOutline(RSpritePath& path, const RRectF& r) {
  path.AddLine({r.left, r.top}, {r.right, r.top});
  path.AddLine({r.right, r.top}, {r.right, r.bottom});
  path.AddLine({r.right, r.bottom}, {r.left, r.bottom});
  path.AddLine({r.left, r.bottom}, {r.left, r.top});
}

}  // namespace

// RGUIImageViewLoad.cpp: frees the load results still posted to the view.
void DropPendingImageResults(const RGUIImageView* view);

RGUIImageView::RGUIImageView(bool bUseDPI, int clickIdFallback, int pressId, int clickId,
                             int dragId, RInput* receiver)
    : RGUIControl(kType, bUseDPI),
      sFailedIcon(kFailedIcon),
      iClickIdFallback(clickIdFallback),
      iPressId(pressId),
      iClickId(clickId),
      iDragId(dragId) {
  commandReceiver = receiver;
  sprBackground.bFill = true;
  sprBackground.cFillColor = RColorRGBA(255, 255, 255, 255);
  // Background, frame and selection start hidden; Update, UpdateHighlight and SetVisible switch
  // them on from the bShow flags.
  sprBackground.SetVisible(false);
  sprFrame.SetLineColor(RColorRGBA(0, 0, 0, 255));
  sprFrame.SetVisible(false);
  sprSelection.SetAnimationGroup(u"GUI/Misc");
  sprSelection.SetAnimation(u"WhitePixel");
  sprSelection.cDiffuse = kSelectionColour;
  sprSelection.SetAlpha(255);
  sprSelection.SetVisible(false);
  sprSelectionFrame.SetLineColor(kSelectionColour);
  sprSelectionFrame.SetVisible(false);
  Register();
}

// Leaving the list comes first, so that a walk under the lock cannot meet a view whose bitmap is
// already gone.
RGUIImageView::~RGUIImageView() {
  Unregister();
  DropPendingImageResults(this);
  DeleteBitmap();
}

// New views go in at the head, so a walk meets the newest first and insertion needs no search.
void RGUIImageView::Register() {
  RMutexLock lock(GetAppLock());
  ViewList& list = Views();
  pPrevView = nullptr;
  pNextView = list.first;
  if (list.first) list.first->pPrevView = this;
  list.first = this;
  ++list.count;
}

void RGUIImageView::Unregister() {
  RMutexLock lock(GetAppLock());
  ViewList& list = Views();
  // A view without a predecessor is normally the head, and then the head moves on to its
  // successor; the neighbours are joined before the view's own links are cleared.
  if (pPrevView) {
    pPrevView->pNextView = pNextView;
  } else if (list.first == this) {
    list.first = pNextView;
  }
  if (pNextView) pNextView->pPrevView = pPrevView;
  pPrevView = pNextView = nullptr;
  --list.count;
}

size_t CountImageViews() {
  RMutexLock lock(GetAppLock());
  return Views().count;
}

std::vector<std::u16string> GetImageViewPaths() {
  std::vector<std::u16string> paths;
  RMutexLock lock(GetAppLock());
  for (RGUIImageView* view = Views().first; view; view = view->pNextView) {
    if (!view->sImagePath.empty() && !IsControlPendingDeletion(view))
      paths.push_back(view->sImagePath);
  }
  return paths;
}

// A view counts as loading when it has a path but no ready picture. With a panel given, the
// parents are climbed from each such view until the panel is found.
bool IsAnyImageLoading(const RGUIControl* panel) {
  RMutexLock lock(GetAppLock());
  for (RGUIImageView* view = Views().first; view; view = view->pNextView) {
    if (view->sImagePath.empty() || view->IsImageReady()) continue;
    if (!panel) return true;
    // The climb begins at the parent, so a view passed as the panel does not count itself.
    for (const RGUIControl* p = view->GetParent(); p; p = p->GetParent()) {
      if (p == panel) return true;
    }
  }
  return false;
}

RGUIControl* RGUIImageView::Create(bool bUseDPI) { return new RGUIImageView(bUseDPI); }

// The casts are unchecked: both controls must be image views. CopyFrom is the entry that tests the
// type.
void RGUIImageView::CopyImageView(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIImageView&>(target).CopyProperties(static_cast<const RGUIImageView&>(source));
}

void RGUIImageView::CopyFrom(const RGUIControl* other) {
  // The test is on the type number, not the C++ class, so a derived control with another number,
  // such as 69, gets only the base copy.
  if (other && other->ctControlType == kType) {
    CopyProperties(*static_cast<const RGUIImageView*>(other));
  } else {
    RGUIControl::CopyFrom(other);
  }
}

// ---- Queries and flags ----

bool RGUIImageView::NamesAsset(const std::u16string& name) {
  if (name.empty()) return false;
  // Without a question mark find returns npos and substr keeps the whole name;
  // "Group/Name?Diffuse=1" is looked up as "Group/Name".
  const std::u16string plain = name.substr(0, name.find(u'?'));
  return RFile::AssetExists(plain) || RFile::AssetExistsAsPNG(plain) ||
         RFile::AssetExistsAsJPG(plain);
}

bool RGUIImageView::IsResourceImage() const { return NamesAsset(sImagePath); }

int64_t RGUIImageView::GetImageFileTime() const {
  if (sImagePath.empty() || IsResourceImage()) return 0;
  return RFile::GetModifiedTime(sImagePath);
}

// Ready once the sprite has its picture: the texture itself is made at the
// first draw (or by the upload queue), so layout and export work without a
// context.
bool RGUIImageView::IsImageReady() const {
  // An animation is enough by itself. A bitmap must still be registered, which is tested before
  // its size is read, and must have both sides above zero.
  if (sprImage.pAnimation) return true;
  return sprImage.pImage && RImg::RBitmap::IsRegistered(sprImage.pImage) &&
         sprImage.pImage->GetWidth() > 0 && sprImage.pImage->GetHeight() > 0;
}

bool RGUIImageView::ShowsBitmap() const {
  return pBitmap && sprImage.pImage == pBitmap && RImg::RBitmap::IsRegistered(pBitmap);
}

bool RGUIImageView::HasTransparency() const {
  RMutexLock lock(GetAppLock());
  // Ready may mean an animation alone, so the bitmap pointer needs its own null test.
  return IsImageReady() && sprImage.pImage && sprImage.pImage->HasTransparency();
}

void RGUIImageView::SetImageAlignment(int horizontal, int vertical) {
  imageAlignH = horizontal;
  imageAlignV = vertical;
  Invalidate();
}

void RGUIImageView::SetShowBackground(bool on) {
  bShowBackground = on;
  Invalidate();
}
void RGUIImageView::SetShowFrame(bool on) {
  bShowFrame = on;
  Invalidate();
}
void RGUIImageView::SetShowSelection(bool on) {
  bShowSelection = on;
  Invalidate();
}
void RGUIImageView::SetStretchImage(bool on) {
  bStretchImage = on;
  Invalidate();
}
void RGUIImageView::SetZoomImage(bool on) {
  bZoomImage = on;
  Invalidate();
}

RRectF RGUIImageView::ClampCropping(const RRectF& crop) {
  // NaN and infinite sides become 0, since clamp would let a NaN through.
  auto side = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 0.99f) : 0.0f; };
  RRectF c{side(crop.top), side(crop.left), side(crop.bottom), side(crop.right)};
  // Each pair keeps its proportion and leaves at least 1 % of the picture.
  auto pair = [](float& a, float& b) {
    const float sum = a + b;
    // Both sides are scaled by the same factor, to a sum of 0.98: 0.3 and 0.9 add up to 1.2 and
    // become 0.245 and 0.735. A sum below 0.99 stays untouched.
    if (sum >= 0.99f) {
      a = a * 0.98f / sum;
      b = b * 0.98f / sum;
    }
  };
  pair(c.top, c.bottom);
  pair(c.left, c.right);
  return c;
}

void RGUIImageView::SetCropping(const RRectF& crop) {
  rCropping = ClampCropping(crop);
  sprImage.rCrop = rCropping;
  sprImage.bDirty = true;
  InvalidateAll(false);
}

void RGUIImageView::SetBusy(bool show, const RColorRGBA& colour) {
  RMutexLock lock(GetAppLock());
  if (show) {
    // A second show keeps the running indicator and ignores the new colour. The pointer alone
    // proves nothing, as the child may have been deleted elsewhere, hence the alive test.
    if (pBusy && IsControlAlive(pBusy)) return;
    pBusy = new RGUIBusy(bUseDPI);
    for (RSprite* part : {&pBusy->sprGradientFirst, &pBusy->sprGradientSecond,
                          static_cast<RSprite*>(&pBusy->sprProgressFill)}) {
      part->cDiffuse = colour;
    }
    pBusy->SetOrientation(1);
    AddChild(pBusy);
    InvalidateAll(false);
  } else if (pBusy) {
    if (IsControlAlive(pBusy)) DeleteChild(pBusy);
    pBusy = nullptr;
  }
}

// ---- Layout ----

void RGUIImageView::PictureSize(float& width, float& height) const {
  // The crop is given in the unrotated picture, so it is applied before the sides are exchanged. A
  // 400 x 200 picture with 0.25 cut from the left is 300 x 200, and 200 x 300 when turned by 90.
  // DPI scaling follows the exchange, because it has separate factors for the two screen axes.
  float w = sprImage.GetImageWidth() * (1.0f - rCropping.left - rCropping.right);
  float h = sprImage.GetImageHeight() * (1.0f - rCropping.top - rCropping.bottom);
  if (NearAngle(sprImage.fRotation, 90) || NearAngle(sprImage.fRotation, 270)) std::swap(w, h);
  if (bUseDPI) {
    w = DpiScaleX(w);
    h = DpiScaleY(h);
  }
  width = w;
  height = h;
}

void RGUIImageView::Update() {
  // A hidden view leaves its pending flag set, so the layout is done once it is shown.
  if (!bVisible) return;
  const bool ready = IsImageReady();
  // Besides a request, a changed size or a change of readiness forces a new layout; the arrival of
  // the picture is noticed here by polling.
  if (!bLayoutPending && fLastWidth == iWidth && fLastHeight == iHeight &&
      bLastReady == ready) {
    return;
  }
  bLayoutPending = false;
  const bool sized = iWidth > 0 && iHeight > 0;
  sprBackground.Clear(false);
  if (bShowBackground && sized) {
    sprBackground.AddRectFromPoints({0, 0}, {iWidth, iHeight});
    sprBackground.SetVisible(true);
  } else {
    sprBackground.SetVisible(false);
  }
  sprFrame.Clear(false);
  if (bShowFrame && sized) {
    // The far sides lie one unit inside the view, so the right and bottom lines are not drawn
    // beyond it.
    AddOutline(sprFrame, {0, 0, iHeight - 1, iWidth - 1});
    sprFrame.SetVisible(true);
  } else {
    sprFrame.SetVisible(false);
  }
  float dx = 0, dy = 0;
  if (ready) {
    float pw = 0, ph = 0;
    PictureSize(pw, ph);
    // The box to be fitted runs from the offset to the picture's far edge, which is taken as no
    // less than 0. For a width of 100, offset -30 gives -30 to 70, so 100; offset -150 gives -150
    // to 0, so 150.
    const float x0 = std::min(fOffsetX, 1e8f);
    const float y0 = std::min(fOffsetY, 1e8f);
    const float x1 = pw + fOffsetX > 0 ? pw + fOffsetX : 0;
    const float y1 = ph + fOffsetY > 0 ? ph + fOffsetY : 0;
    dx = x1 - x0;
    dy = y1 - y0;
  }
  fLastWidth = iWidth;
  fLastHeight = iHeight;
  bLastReady = ready;
  if (pBusy && IsControlAlive(pBusy)) {
    // The margin around the indicator drops from 8 to 1 when the shorter side is 10 or less, all
    // DPI-scaled.
    const float m = DpiScaleX(std::min(iWidth, iHeight) > DpiScaleX(10) ? 8.0f : 1.0f);
    pBusy->SetSize(iWidth - 2 * m, iHeight - 2 * m);
    pBusy->SetPosition(m, m);
    pBusy->SetVisible(!ready);
  }
  if (!ready || dx <= 0 || dy <= 0) {
    RGUIControl::Update();
    // Tried again every frame until the picture has arrived.
    bLayoutPending = true;
    bNeedsLayout = true;
    return;
  }
  float w = 0, h = 0;
  if (bStretchImage) {
    w = iWidth;
    h = iHeight;
  } else if (bZoomImage) {
    // Zoom covers the whole view and lets one side overflow. A 200 x 100 box in a 100 x 100 view
    // keeps w = 200 and h = 100; Draw clips the excess.
    w = dx / dy * iHeight;
    if (w >= iWidth) {
      h = iHeight;
    } else {
      w = iWidth;
      h = dy / dx * iWidth;
    }
  } else if (iWidth >= dx && iHeight >= dy) {
    w = dx;
    h = dy;
  } else if (dx / dy > iWidth / iHeight) {
    w = iWidth;
    h = dy * iWidth / dx;
  } else {
    w = dx * iHeight / dy;
    h = iHeight;
  }
  // Alignment 1 centres, 2 moves to the far end, anything else stays at the start. The space is
  // negative when zoomed: 100 - 200 centred gives -50, which cuts both ends equally.
  auto origin = [](int align, float space) {
    return align == 1 ? space * 0.5f : align == 2 ? space : 0.0f;
  };
  const float x = bStretchImage ? 0 : origin(imageAlignH, iWidth - w);
  const float y = bStretchImage ? 0 : origin(imageAlignV, iHeight - h);
  float pw = 0, ph = 0;
  PictureSize(pw, ph);
  // Offset and picture are scaled by the factors that took the box to w x h, so their proportion
  // holds. The two factors differ only when stretching.
  const float sx = w / dx;
  const float sy = h / dy;
  sprImage.SetSize(pw * sx, ph * sy);
  sprImage.SetPosition(fOffsetX * sx + x, fOffsetY * sy + y);
  sprImage.rCrop = rCropping;
  sprImage.bDirty = true;
  sprSelectionFrame.Clear(false);
  // The selection covers the fitted box, not the whole view.
  if (bShowSelection) {
    sprSelection.SetPosition(x, y);
    sprSelection.SetSize(w, h);
    AddOutline(sprSelectionFrame, {y, x, y + h, x + w});
  }
  RGUIControl::Update();
}

// ---- Drawing ----

RRectF RGUIImageView::OwnRect(const RRectF& rect, float scale) const {
  return ControlRectIn(*this, rect, scale);
}

void RGUIImageView::Draw(RRectF& rect, float scale) {
  if (!bVisible) return;
  const RRectF own = OwnRect(rect, scale);
  // The zoomed picture may overflow, so the clip is narrowed to the view, within what the parent
  // already allows, and must be put back before the indicator and later controls are drawn.
  const RRectF savedClip = GetCurrentClipRect();
  if (bZoomImage) SetClipRect(IntersectRects(savedClip, own));
  const bool ready = IsImageReady();
  if (dropShadow && dropShadow->sprite && dropShadow->bOn && ready) {
    dropShadow->sprite->Draw(own, scale);
  }
  if (bShowBackground) sprBackground.Draw(own, scale);
  if (ready) sprImage.Draw(own, scale);
  if (bShowFrame) sprFrame.Draw(own, scale);
  // The fill shows only while pressed, the outline also while the pointer is merely inside.
  if (bShowSelection && bPressedCopy) sprSelection.Draw(own, scale);
  if (bShowSelection && (bPressedCopy || bPointerInsideCopy)) sprSelectionFrame.Draw(own, scale);
  if (bZoomImage) SetClipRect(savedClip);
  if (pBusy && IsControlAlive(pBusy) && pBusy->bVisible) {
    // Draw takes a modifiable rectangle, so the child gets its own copy.
    RRectF inner = own;
    pBusy->Draw(inner, scale);
  }
}

// ---- Input and highlight ----

bool RGUIImageView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                bool fromParent) {
  if (!bVisible || event == nullptr) return false;
  return RGUIControl::HandleInput(OwnRect(rect, scale), scale, event, fromParent);
}

bool RGUIImageView::OnPress(const RRectF&, float scale, float x, float y) {
  if (!bPointerInside) return false;
  tPressTime = RAppClock::GetFrameTime();
  if (iPressId != 0) {
    // The receiver gets pointers to locals, valid only during this call; it must copy what it
    // wants to keep.
    float point[2] = {x, y};
    RInput::SendMessage(commandReceiver, iPressId, this, point, &scale);
  }
  // A view that reacts to taps keeps the press; a plain picture (a bar's
  // icon) leaves it to its owner.
  return iPressId != 0 || iClickId != 0 || iClickIdFallback != 0 || iDragId != 0 ||
         bShowSelection;
}

bool RGUIImageView::OnClick(const RRectF&, float scale, float x, float y) {
  if (!bPointerInside) return false;
  // Noted before the id is tested, so the tap highlight also works in a view that sends no click.
  tClickTime = RAppClock::GetFrameTime();
  const int id = iClickId != 0 ? iClickId : iClickIdFallback;
  if (id == 0) return false;
  float point[2] = {x, y};
  RInput::SendMessage(commandReceiver, id, this, point, &scale);
  return true;
}

bool RGUIImageView::OnDrag(const RRectF&, float scale, float x, float y) {
  // Only the press is required, not the pointer inside, so a drag goes on after it leaves the
  // view.
  if (!bPressed || iDragId == 0) return false;
  float point[2] = {x, y};
  RInput::SendMessage(commandReceiver, iDragId, this, point, &scale);
  return true;
}

// Compares the live input flags with the copies and touches the sprites only on a change. The
// enabled state dims to alpha 128 once, on the change, so an alpha set later stays.
void RGUIImageView::UpdateHighlight() {
  const bool ready = IsImageReady();
  if (bEnabledCopy != bEnabled) {
    bEnabledCopy = bEnabled;
    const uint8_t alpha = bEnabled ? 255 : 128;
    if (ready) sprImage.SetAlpha(alpha);
    sprFrame.SetAlpha(alpha);
    sprSelection.SetVisible(bEnabled && bShowSelection);
    sprSelectionFrame.SetVisible(bEnabled && bShowSelection);
    Invalidate();
  }
  const int64_t now = RAppClock::GetFrameTime();
  bool pressed = bPressed;
  if (!pressed && bPressedCopy && tClickTime >= tPressTime &&
      tClickTime - tPressTime <= kTapHighlightMs) {
    // A quick tap: held until the hold has passed.
    tClickTime = now;
    pressed = tClickTime - tPressTime <= kTapHighlightMs;
  }
  // While disabled the copy is compared with itself, so pointer movement changes nothing.
  const bool inside = bEnabled ? bPointerInside : bPointerInsideCopy;
  if (pressed != bPressedCopy || inside != bPointerInsideCopy) {
    bPressedCopy = pressed;
    bPointerInsideCopy = inside;
    sprSelection.SetVisible(bPressedCopy && bShowSelection);
    sprSelectionFrame.SetVisible(bPointerInsideCopy && bShowSelection);
    RInput::MarkActivity();
  }
  bActivatedCopy = bActivated;
}

bool RGUIImageView::Tick() {
  UpdateHighlight();
  const bool result = RGUIControl::Tick();
  if (pBusy && IsControlAlive(pBusy)) pBusy->Tick();
  return result;
}

// ---- Visibility, colour and alpha ----

void RGUIImageView::SetVisible(bool bShow) {
  const bool ready = IsImageReady();
  if (ready) sprImage.SetVisible(bShow);
  sprBackground.SetVisible(bShow && bShowBackground);
  sprFrame.SetVisible(bShow && bShowFrame);
  sprSelection.SetVisible(bShow && bShowSelection && bPressedCopy);
  sprSelectionFrame.SetVisible(bShow && bShowSelection);
  if (pBusy && IsControlAlive(pBusy)) pBusy->SetVisible(bShow && !ready);
  RGUIControl::SetVisible(bShow);
}

bool RGUIImageView::IsShown() const {
  // A hidden view still counts as shown while its sprite is being drawn.
  return bVisible || (IsImageReady() && sprImage.IsDrawn());
}

void RGUIImageView::SetFade(bool fade) {
  if (IsImageReady()) sprImage.SetFade(fade);
  sprFrame.SetFade(fade);
  sprSelection.SetFade(fade);
  sprSelectionFrame.SetFade(fade);
  RGUIControl::SetFade(fade);
}

void RGUIImageView::SetAlpha(int alpha) {
  const auto a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  if (IsImageReady()) sprImage.SetAlpha(a);
  sprBackground.SetAlpha(a);
  sprFrame.SetAlpha(a);
  sprSelection.SetAlpha(a);
  sprSelectionFrame.SetAlpha(a);
  RGUIControl::SetAlpha(alpha);
}

// The frame sprite stands for the whole view here and in GetColor: it receives each alpha and
// colour set for the view, even when no frame is shown or no picture is ready.
uint8_t RGUIImageView::GetAlpha() const { return sprFrame.GetAlpha(); }

void RGUIImageView::SetColor(const RColorRGBA& colour) {
  if (IsImageReady()) sprImage.cDiffuse = colour;
  sprBackground.cFillColor = colour;
  sprFrame.SetLineColor(colour);
  sprSelection.cDiffuse = colour;
  sprSelectionFrame.SetLineColor(colour);
  RGUIControl::SetColor(colour);
}

RColorRGBA RGUIImageView::GetColor() const { return sprFrame.cLineColor; }

void RGUIImageView::SetBackgroundColor(const RColorRGBA& colour) {
  sprBackground.cFillColor = colour;
  sprBackground.bDirty = true;
  Invalidate();
}

void RGUIImageView::SetBackgroundAlpha(int alpha) {
  sprBackground.SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

uint8_t RGUIImageView::GetBackgroundAlpha() const { return sprBackground.GetAlpha(); }

void RGUIImageView::SetIconAlpha(int alpha) {
  // The value is not remembered: set before the picture is ready, it is lost.
  if (IsImageReady()) sprImage.SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

uint8_t RGUIImageView::GetIconAlpha() const {
  return IsImageReady() ? sprImage.GetAlpha() : 255;
}

void RGUIImageView::SetIconColor(const RColorRGBA& colour) {
  if (!IsImageReady()) return;
  sprImage.cDiffuse = colour;
  sprImage.SetAlpha(colour.a);
}

RColorRGBA RGUIImageView::GetIconColor() const {
  if (!IsImageReady()) return RColorRGBA(255, 255, 255, 255);
  // The alpha is read from the sprite's own getter, matching SetIconColor, which sets it
  // separately from the colour.
  RColorRGBA c = sprImage.cDiffuse;
  c.a = sprImage.GetAlpha();
  return c;
}
