/*
 * Lets the user choose a crop by dragging and resizing a frame over a borrowed picture.
 * OpenForImage notes the picture's size and crop, enlarges it to its uncropped size and puts the
 * frame where the old crop was. The controls report back through OnCommand, which keeps the frame
 * inside the picture and lays out the shades around it. Apply turns the frame into four cut
 * fractions and sends them to the receiver, while cancelling or destroying the cropper puts the
 * picture back. pSource is set only while there is a picture to restore, and the kept controls are
 * checked for being alive before use.
 */
#include "gui/content/RGUIImageCropper.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIResizer.h"

namespace {

constexpr float kButtonSide = 40;
constexpr float kContentMargin = 50;
constexpr uint8_t kShadeAlpha = 200;
// A crop side and the sum of two opposite sides stay below this: the
// uncropped size is the cropped one divided by what is left.
constexpr float kMostCut = 0.99f;
// Where a pair summing to kMostCut or more is scaled down to.
constexpr float kPairCut = 0.98f;

// The cropper keeps plain pointers to controls that may be destroyed elsewhere, so a null test
// alone is not enough.
template <class T>
bool Alive(T* control) {
  return control != nullptr && IsControlAlive(control);
}

// The rotation is a float, so quarter turns are matched with a small tolerance instead of
// equality.
bool IsAngle(float rotation, float degrees) { return std::fabs(rotation - degrees) <= 1e-6f; }

float ClampSide(float v) {
  // NaN compares false everywhere: it becomes 0.
  if (!(v > 0)) return 0;
  return std::min(v, kMostCut);
}

// Each side is limited first, then the pair. 0.9 and 0.6 sum to 1.5 and become 0.588 and 0.392:
// the proportion stays and the sum is 0.98, just under the limit even after rounding.
void ClampPair(float& a, float& b) {
  a = ClampSide(a);
  b = ClampSide(b);
  const float sum = a + b;
  if (sum < kMostCut) return;
  a = a / sum * kPairCut;
  b = b / sum * kPairCut;
}

// The order is top, left, bottom, right. The values are relative positions, so two of these
// rectangles compare only when both controls are placed in the same space.
RRectF RectOf(const RGUIControl* c) {
  return {c->iRelativeY, c->iRelativeX, c->iRelativeY + c->iHeight, c->iRelativeX + c->iWidth};
}

}  // namespace

RGUIImageCropper::RGUIImageCropper(bool bUseDPI) : RGUIImageViewer(bUseDPI) { BuildParts(); }

RGUIImageCropper::~RGUIImageCropper() {
  // Destroyed while open: the picture goes back as it was.
  RestoreSource();
}

// The factory always makes a scaled cropper: its frame and buttons are
// measured in screen units.
RGUIControl* RGUIImageCropper::Create(bool /*bUseDPI*/) { return new RGUIImageCropper(true); }

void RGUIImageCropper::BuildParts() {
  ctControlType = kType;
  iCropId = 0;
  for (RSprite& shade : sprShades) {
    shade.SetAnimationGroup(u"GUI/Misc");
    shade.SetAnimation(u"WhitePixel");
    shade.SetFade(false);
  }
  // The cropper is the receiver of its own parts, so their ids arrive in OnCommand.
  pApplyButton = new RGUIButton(kApplyId, this, nullptr, bUseDPI);
  pApplyButton->SetCurrentResource(u"GUI/Buttons/Round");
  pApplyButton->SetIcon(u"GUI/CheckBoxes/Simple/Checked");
  pApplyButton->SetSize(DpiScaleX(kButtonSide), DpiScaleY(kButtonSide));
  pApplyButton->SetFade(false);
  AddChild(pApplyButton);
  pApplyButton->ApplyParentRelationship(1);

  pResizer = new RGUIResizer(kResizeId, kResizeStartId, kResizeEndId, this, bUseDPI);
  pResizer->SetFade(false);
  AddChild(pResizer);
  pResizer->ApplyParentRelationship(1);

  SetExtra(&RGUIPanelExtras::iZoomChangedId, kZoomChangedId);
  iScrollChangedId = kScrollChangedId;
  commandReceiver = this;
  SetRenderCallbacks(nullptr, 0, this, kShadesCallbackId);

  pFrame = new RGUIImageView(bUseDPI, 0, kFramePressId, kFrameClickId, kFrameDragId, this);
  AddChild(pFrame);
  AddToTopLayer(this);
  // Comes last because it colours the button and the shades made above.
  ApplySkin();
}

RRectF RGUIImageCropper::ClampCrop(const RRectF& crop) {
  RRectF c = crop;
  ClampPair(c.top, c.bottom);
  ClampPair(c.left, c.right);
  return c;
}

void RGUIImageCropper::OpenForImage(RGUIImageView* source, int32_t cropId, int32_t cancelId,
                                    RInput* receiver) {
  if (!Alive(source) || !Alive(pFrame) || !Alive(pResizer)) return;
  Borrow(source, cancelId, receiver);
  // The frame lies over the picture, so that it is the one pressed.
  BringChildToFront(pFrame);
  iCropId = cropId;
  pSource = source;
  // The crop is saved as found, before any clamping, so that RestoreSource gives back exactly what
  // was there.
  rOpeningCrop = source->GetCropping();
  fOpeningWidth = source->iWidth;
  fOpeningHeight = source->iHeight;

  // After clamping, two opposite cuts leave at least a hundredth of the picture, so the divisions
  // below never meet zero.
  const RRectF crop = ClampCrop(rOpeningCrop);
  const float T = crop.top;
  const float L = crop.left;
  const float B = crop.bottom;
  const float R = crop.right;
  const float rotation = source->GetRotation();
  const bool FH = source->IsFlippedH();
  const bool FV = source->IsFlippedV();
  const bool r90 = IsAngle(rotation, 90);
  const bool r180 = IsAngle(rotation, 180);
  const bool r270 = IsAngle(rotation, 270);
  const bool r0 = IsAngle(rotation, 0);

  const float W = source->iWidth;
  const float H = source->iHeight;
  // The cuts belong to the picture's own sides, the sizes to the screen. At a quarter turn the
  // picture's top and bottom cuts therefore shorten the width on screen.
  const float widthSum = r90 || r270 ? T + B : L + R;
  const float heightSum = r0 || r180 ? T + B : L + R;
  // A width of 300 with cuts of 0.1 and 0.15 shows 0.75 of the picture, so the full width is 400.
  // The frame then starts at 0.1 * 400 = 40.
  const float fullWidth = W / (1 - widthSum);
  const float fullHeight = H / (1 - heightSum);

  float x = FH ? R : L;
  float y = FV ? B : T;
  // Unflipped at 90 degrees, the picture's bottom cut lies at the left of the screen and its left
  // cut at the top.
  if (r90) {
    x = FH ? T : B;
    y = FV ? R : L;
  } else if (r180) {
    x = FH ? L : R;
    y = FV ? T : B;
  } else if (r270) {
    x = FH ? B : T;
    y = FV ? L : R;
  }
  pFrame->SetSize(W, H);
  pFrame->SetPosition(x * fullWidth, y * fullHeight);

  // The frame has taken over the cropped size by now, so the picture can grow to its full size
  // beneath it.
  source->SetSize(fullWidth, fullHeight);
  source->SetCropping({0, 0, 0, 0});

  SetContentMargins(kContentMargin, kContentMargin);
  // Attached once the frame has its size and place; the full picture size is the upper limit for
  // resizing.
  pResizer->Attach(pFrame, false, false, false, kMinimumFrame, fullWidth, kMinimumFrame,
                   fullHeight);
}

bool RGUIImageCropper::PartsAlive() const {
  return Alive(pSource) && Alive(pFrame) && Alive(pResizer);
}

void RGUIImageCropper::MoveFrame() {
  const RPointF now = GetLastPointerPosition();
  pFrame->UpdateTargetScreenRect();
  const float s = pFrame->fScreenScale;
  // Worked out from the press point each time and not from the last move. Rounding does not add
  // up, and a frame stopped at an edge follows again as soon as the pointer comes back.
  pFrame->SetPosition((now.x - ptPress.x) * s + ptFrameStart.x,
                      (now.y - ptPress.y) * s + ptFrameStart.y);
  const RRectF p = RectOf(pSource);
  if (pFrame->iRelativeX < p.left) pFrame->SetRelativeX(p.left);
  if (pFrame->iRelativeY < p.top) pFrame->SetRelativeY(p.top);
  // Read again because the lines above may have moved the frame. With the picture ending at 400, a
  // frame from 350 to 450 moves back to 300 and keeps its width.
  const RRectF f = RectOf(pFrame);
  if (f.right > p.right) pFrame->SetRelativeX(f.left - (f.right - p.right));
  if (f.bottom > p.bottom) pFrame->SetRelativeY(f.top - (f.bottom - p.bottom));
}

void RGUIImageCropper::KeepResizedFrameInside() {
  const RRectF p = RectOf(pSource);
  RRectF f = RectOf(pFrame);
  // Here the size gives way, unlike in MoveFrame, so the opposite edge stays put: a frame from -10
  // to 100 becomes one from 0 to 100.
  if (f.left < p.left) {
    pFrame->SetRelativeX(p.left);
    pFrame->SetSize(pFrame->iWidth - (p.left - f.left), pFrame->iHeight);
    pResizer->Invalidate();
  }
  // Each side is tested on a fresh rectangle, as the step before may have changed the frame.
  f = RectOf(pFrame);
  if (f.top < p.top) {
    pFrame->SetRelativeY(p.top);
    pFrame->SetSize(pFrame->iWidth, pFrame->iHeight - (p.top - f.top));
    pResizer->Invalidate();
  }
  f = RectOf(pFrame);
  if (f.right > p.right) {
    pFrame->SetSize(pFrame->iWidth - (f.right - p.right), pFrame->iHeight);
    pResizer->Invalidate();
  }
  f = RectOf(pFrame);
  if (f.bottom > p.bottom) {
    pFrame->SetSize(pFrame->iWidth, pFrame->iHeight - (f.bottom - p.bottom));
    pResizer->Invalidate();
  }
}

void RGUIImageCropper::Apply() {
  if (iCropId == 0) {
    // Nobody takes the crop: the picture goes back as it was.
    RestoreSource();
    EndCropping();
    return;
  }
  if (!Alive(pContent) || !pContent->IsImageView() || !Alive(pSource) || !Alive(pFrame)) return;
  const RRectF f = RectOf(pFrame);
  const RRectF p = RectOf(pSource);
  const float ph = p.bottom - p.top;
  const float pw = p.right - p.left;
  // The way back from OpenForImage: a frame from 40 to 340 in a picture 400 wide gives a left cut
  // of 0.1 and a right cut of 0.15.
  const float t = (f.top - p.top) / ph;
  const float l = (f.left - p.left) / pw;
  const float b = (p.bottom - f.bottom) / ph;
  const float r = (p.right - f.right) / pw;
  const float rotation = pSource->GetRotation();
  float out[4] = {t, l, b, r};
  // Until here the cuts are those of the screen's sides. A turned picture needs them handed to its
  // own sides, in the order top, left, bottom, right.
  if (IsAngle(rotation, 90)) {
    out[0] = r, out[1] = t, out[2] = l, out[3] = b;
  } else if (IsAngle(rotation, 180)) {
    out[0] = b, out[1] = r, out[2] = t, out[3] = l;
  } else if (IsAngle(rotation, 270)) {
    out[0] = l, out[1] = b, out[2] = r, out[3] = t;
  }
  if (pSource->IsFlippedV()) std::swap(out[0], out[2]);
  if (pSource->IsFlippedH()) std::swap(out[1], out[3]);
  RRectF frameRect = f;
  // The receiver sets the crop and the size: nothing to put back.
  pSource = nullptr;
  // Both data pointers lead to local variables, so the receiver has to copy what it wants to keep.
  RInput::SendMessage(pReceiver, iCropId, this, out, &frameRect);
  EndCropping();
}

// Drops the picture without restoring it, so the caller must have settled its size and crop
// before.
void RGUIImageCropper::EndCropping() {
  Hide();
  pSource = nullptr;
  if (Alive(pResizer)) pResizer->Detach();
}

void RGUIImageCropper::RestoreSource() {
  // A picture destroyed in the meantime is just forgotten. Since pSource ends as null on both
  // paths, a second call, such as the destructor's after a cancel, does nothing.
  if (!Alive(pSource)) {
    pSource = nullptr;
    return;
  }
  pSource->SetSize(fOpeningWidth, fOpeningHeight);
  pSource->SetCropping(rOpeningCrop);
  pSource = nullptr;
}

void RGUIImageCropper::OnCancel() {
  RestoreSource();
  if (Alive(pResizer)) pResizer->Detach();
}

bool RGUIImageCropper::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  switch (id) {
    case kApplyId:
      Apply();
      return true;
    case kFramePressId:
      if (!Alive(pFrame)) return false;
      // The pointer and frame positions at the press are what MoveFrame measures each drag from.
      ptPress = GetLastPointerPosition();
      ptFrameStart = {pFrame->iRelativeX, pFrame->iRelativeY};
      return true;
    case kFrameDragId:
      if (!PartsAlive()) return false;
      MoveFrame();
      pResizer->Invalidate();
      RInput::MarkActivity();
      LayoutShades();
      return true;
    case kResizeId:
      if (!PartsAlive()) return false;
      KeepResizedFrameInside();
      RInput::MarkActivity();
      LayoutShades();
      return true;
    case kZoomChangedId:
    case kScrollChangedId:
      // Scrolling and zooming shift the frame on the screen, so the resizer has to follow.
      if (Alive(pResizer)) pResizer->Invalidate();
      return true;
    default:
      break;
  }
  // Swallows the remaining ids of the cropper's own range, which relies on kFrameDragId being its
  // lowest and kApplyId its highest value.
  if (id >= kFrameDragId && id <= kApplyId) return true;
  return RGUIImageViewer::OnCommand(id, sender, data1, data2);
}

void RGUIImageCropper::Update() {
  if (!bShown) return;
  if (FollowScreen()) {
    if (Alive(pCloseButton)) pCloseButton->SetPosition(VerticalBarWidth(), HorizontalBarHeight());
    if (Alive(pApplyButton)) {
      // Uses the close button's width so that the two buttons sit at mirrored distances. With a
      // width of 1000, a bar of 16 and a side of 40 the apply button goes to 944.
      const float side = Alive(pCloseButton) ? pCloseButton->iWidth : pApplyButton->iWidth;
      pApplyButton->SetPosition(iWidth - (VerticalBarWidth() + side), HorizontalBarHeight());
    }
  }
  RGUIPanel::Update();
  // Runs after the panel's update, because the shades are placed from the screen rectangles of the
  // cropper and the frame.
  LayoutShades();
}

void RGUIImageCropper::LayoutShades() {
  if (!Alive(pFrame)) return;
  const RRectF c = GetScreenRect(true, false);
  const RRectF f = pFrame->GetScreenRect(true, false);
  const float w = iWidth;
  // Top and bottom shades span the whole width, and the side ones fill only the frame's height.
  // They do not overlap, which would make the corners darker.
  const RRectF places[4] = {
      {c.top, c.left, f.top, c.left + w},
      {f.bottom, c.left, c.bottom, c.left + w},
      {f.top, c.left, f.bottom, f.left},
      {f.top, f.right, f.bottom, c.right},
  };
  for (int i = 0; i < 4; ++i) {
    const RRectF& r = places[i];
    sprShades[i].SetPosition(r.left, r.top);
    // A frame scrolled past an edge gives a negative extent: a control top of 0 and a frame top of
    // -50 make the upper shade 0 high.
    sprShades[i].SetSize(std::max(0.0f, r.right - r.left), std::max(0.0f, r.bottom - r.top));
  }
}

void RGUIImageCropper::OnRender(int id, const RRectF&, float) {
  if (id != kShadesCallbackId) return;
  const RRectF screen = GetSavedScreenRect(false);
  // The shades already hold screen positions, so they are drawn from an origin of 0, 0 at scale 1
  // and are not shifted a second time.
  const RRectF origin{0, 0, screen.bottom - screen.top, screen.right - screen.left};
  for (RSprite& shade : sprShades) shade.Draw(origin, 1.0f);
}

void RGUIImageCropper::ApplySkin() {
  // A cropper loaded from XML keeps its own colours.
  if (bLoadedFromXml) return;
  RGUIImageViewer::ApplySkin();
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  // This control numbers the skin's colours from 1.
  if (Alive(pApplyButton)) {
    pApplyButton->SetColor(skin.GetColor(0));
    pApplyButton->SetIconColor(skin.GetColor(5));
  }
  RColorRGBA shade = skin.GetColor(1);
  // Replaces the skin's alpha, so the picture shows through the shades under every skin.
  shade.a = kShadeAlpha;
  for (RSprite& s : sprShades) {
    s.cDiffuse = shade;
    s.SetAlpha(kShadeAlpha);
  }
}
