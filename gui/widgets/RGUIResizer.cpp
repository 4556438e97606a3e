/*
 * Puts a dashed frame with eight knobs around another control and turns a drag on a knob into a
 * new size and position for it. Attach stores the target and the rules; Update then follows the
 * target's rectangle, so the frame also keeps up with changes made elsewhere. In HandleInput a
 * press on a knob records the starting geometry, moves go through Drag, and the release ends the
 * drag, with a command sent to the receiver at each stage. The target is not owned and may
 * disappear, so Update and HandleInput check that it is alive and detach if it is not.
 */
#include "gui/widgets/RGUIResizer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr int kResizerType = 30;
constexpr int kNodeContentType = 29;
constexpr int kEditMultilineType = 42;
const RColorRGBA kFrameColour{170, 170, 170, 255};

// Knobs are numbered row by row: 0, 1, 2 along the top, 3 and 4 at the left and right, 5, 6, 7
// along the bottom. KnobDelta, Drag, SetVisible and the table of places in Update all rely on this
// order.
bool IsCorner(int knob) { return knob == 0 || knob == 2 || knob == 5 || knob == 7; }

// Pointer movement turned into size change per knob.
RPointF KnobDelta(int knob, float dx, float dy) {
  // Outward movement counts as growth: knob 0 moved by (-10, -5) gives (10, 5). An edge knob gives
  // 0 for the side it does not control.
  switch (knob) {
    case 0: return {-dx, -dy};
    case 1: return {0, -dy};
    case 2: return {dx, -dy};
    case 3: return {-dx, 0};
    case 4: return {dx, 0};
    case 5: return {-dx, dy};
    case 6: return {0, dy};
    default: return {dx, dy};
  }
}

}  // namespace

// The ids come in the order move, start, end, which is not the order in which they are sent. All
// are plain ints, so the compiler will not notice a mix-up.
RGUIResizer::RGUIResizer(int moveCommand, int startCommand, int endCommand, RInput* receiver,
                         bool bUseDPI)
    : RGUIControl(kResizerType, bUseDPI),
      iStartCommand(startCommand),
      iMoveCommand(moveCommand),
      iEndCommand(endCommand) {
  commandReceiver = receiver;
  Init();
}

RGUIResizer::RGUIResizer(bool bUseDPI) : RGUIResizer(0, 0, 0, nullptr, bUseDPI) {}

RGUIResizer::~RGUIResizer() = default;

RGUIControl* RGUIResizer::Create(bool bUseDPI) { return new RGUIResizer(bUseDPI); }

float RGUIResizer::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIResizer::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

RRectF RGUIResizer::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIResizer::Init() {
  bAttached = false;
  pTarget = nullptr;
  bResizeAboutCentre = bCornersOnly = bKeepRatioAtCorners = true;
  // A maximum of 0 does not mean "no limit": Drag would clamp the size to 0. Attach has to be
  // given real maxima.
  fMinWidth = fMaxWidth = fMinHeight = fMaxHeight = 0;
  fGap = ScaleY(20);
  cKnobColor = RColorRGBA(150, 255, 255, 255);
  SetCurrentResource(u"GUI/Buttons/Round");
  for (RSprite& knob : sprKnobs) knob.cDiffuse = cKnobColor;
  pathFrame.SetLineColor(RColorRGBA(100, 100, 100, 255));
  txtSize.SetTextColor(RColorRGBA(0, 0, 0, 255));
  txtSize.SetTextHeight(ScaleY(15));
  sprPlate.SetAnimationGroup(u"GUI/Misc");
  sprPlate.SetAnimation(u"WhitePixel");
  sprPlate.cDiffuse = RColorRGBA(150, 255, 255, 255);
  sprPlate.SetAlpha(170);
  bVisible = false;
}

void RGUIResizer::CopyProperties(const RGUIResizer& other) {
  if (this == &other) return;
  bAttached = other.bAttached;
  // The copy works on the same target as the source, but a drag in progress is not carried over.
  pTarget = other.pTarget;
  bResizeAboutCentre = other.bResizeAboutCentre;
  bCornersOnly = other.bCornersOnly;
  bKeepRatioAtCorners = other.bKeepRatioAtCorners;
  fMinWidth = other.fMinWidth;
  fMaxWidth = other.fMaxWidth;
  fMinHeight = other.fMinHeight;
  fMaxHeight = other.fMaxHeight;
  fGap = other.fGap;
  iStartCommand = other.iStartCommand;
  iMoveCommand = other.iMoveCommand;
  iEndCommand = other.iEndCommand;
  cKnobColor = other.cKnobColor;
  uKnobAlpha = other.uKnobAlpha;
  sKnobResource = other.sKnobResource;
  pathFrame.Assign(other.pathFrame);
  for (int i = 0; i < 8; ++i) sprKnobs[i].Assign(other.sprKnobs[i]);
  CopyFrom(&other);
  InvalidateAll(false);
}

// Has to be asked before pTarget is used, as the pointer alone does not show whether the control
// still exists. Null counts as gone.
bool RGUIResizer::IsTargetAlive() const { return pTarget && IsControlAlive(pTarget); }

void RGUIResizer::Attach(RGUIControl* target, bool resizeAboutCentre, bool cornersOnly,
                         bool keepRatioAtCorners, float minWidth, float maxWidth,
                         float minHeight, float maxHeight) {
  DeactivateOtherControls(nullptr, true, true);
  pTarget = target;
  bResizeAboutCentre = resizeAboutCentre;
  bCornersOnly = cornersOnly;
  bKeepRatioAtCorners = keepRatioAtCorners;
  fMinWidth = minWidth;
  fMaxWidth = maxWidth;
  fMinHeight = minHeight;
  fMaxHeight = maxHeight;
  bAttached = true;
  // Comes after bCornersOnly is stored, because SetVisible reads it to decide whether the edge
  // knobs appear. The frame gets its place in the next Update.
  SetVisible(true);
  Invalidate();
}

// Also breaks off a running drag, in which case no end command is sent.
void RGUIResizer::Detach() {
  bAttached = false;
  bDragging = false;
  iGrabbedKnob = -1;
  pTarget = nullptr;
  fMinWidth = fMaxWidth = fMinHeight = fMaxHeight = 0;
  SetVisible(false);
  Invalidate();
}

void RGUIResizer::SetKnobImages(const char16_t* image) {
  for (RSprite& knob : sprKnobs) {
    knob.SetAnimationGroup(sKnobResource);
    knob.SetAnimation(image);
  }
}

void RGUIResizer::SetCurrentResource(const std::u16string& name) {
  // Stored before the images are set, since SetKnobImages takes the group name from this field.
  sKnobResource = name;
  SetKnobImages(u"Up");
  Invalidate();
}

void RGUIResizer::Update() {
  if (!bVisible) return;
  // A target that went away takes the resizer with it.
  if (bAttached && !IsTargetAlive()) Detach();
  if (!bAttached) {
    SetVisible(false);
    RGUIControl::Update();
    return;
  }
  RRectF r = pTarget->GetTargetScreenRect(true, false);
  if (parent) {
    const RRectF p = parent->GetTargetScreenRect(true, false);
    // The braces fill the rectangle in the order top, left, bottom, right. Subtracting the
    // parent's corner turns screen coordinates into the parent's own, which SetPosition expects.
    r = {r.top - p.top, r.left - p.left, r.bottom - p.top, r.right - p.left};
  }
  const float k = ScaleY(30);
  const float gap = fGap;
  // Without DPI scaling, a target of 200 x 100 with a gap of 20 and knobs of 30 gives 270 x 170,
  // starting 35 left of and above the target. The extra knob size lets the outer half of each knob
  // stick out beyond the frame line.
  const float W = (r.right - r.left) + 2 * gap + k;
  const float H = (r.bottom - r.top) + 2 * gap + k;
  SetPosition(r.left - gap - k / 2, r.top - gap - k / 2);
  SetSize(W, H);
  const RPointF places[8] = {{0, 0},
                             {W / 2 - k / 2, 0},
                             {W - k, 0},
                             {0, H / 2 - k / 2},
                             {W - k, H / 2 - k / 2},
                             {0, H - k},
                             {W / 2 - k / 2, H - k},
                             {W - k, H - k}};
  for (int i = 0; i < 8; ++i) {
    sprKnobs[i].SetSize(k, k);
    sprKnobs[i].SetPosition(places[i].x, places[i].y);
  }
  const float c = k / 2;
  // The path is rebuilt on each pass and runs through the centres of the corner knobs; the first
  // corner is repeated at the end to close it.
  pathFrame.ClearPath(false);
  for (const RPointF& corner : {RPointF{c, c}, RPointF{W - c, c}, RPointF{W - c, H - c},
                                RPointF{c, H - c}, RPointF{c, c}}) {
    pathFrame.AddPointEx(corner, true, true);
  }
  pathFrame.ptDashedLineSpec = {ScaleX(10), ScaleX(10)};
  // Width and colour are written on each pass, so values from SetFrameWidth and SetFrameColor hold
  // until the next one.
  pathFrame.SetLineWidth(ScaleX(3));
  pathFrame.SetLineColor(kFrameColour);

  // Whole numbers, cut toward zero: 120.7 x 80.2 reads "120 x 80".
  const auto w = static_cast<long long>(pTarget->iWidth);
  const auto h = static_cast<long long>(pTarget->iHeight);
  const std::string text = std::to_string(w) + " x " + std::to_string(h);
  // Copying char by char is a correct conversion here, because the digits, the spaces and the "x"
  // are all ASCII.
  txtSize.SetText(std::u16string(text.begin(), text.end()));
  const float tw = txtSize.GetTextWidth();
  const float th = txtSize.GetTextHeight();
  txtSize.SetSize(tw, th);
  txtSize.SetPosition((W - tw) / 2, (H - th) / 2);
  const float m = ScaleY(5);
  // The plate is 5 wider than the text on each side: a text of 80 x 15 gets a plate of 90 x 25
  // with the same centre.
  sprPlate.SetSize(tw + 2 * m, th + 2 * m);
  sprPlate.SetPosition((W - tw) / 2 - m, (H - th) / 2 - m);
  RGUIControl::Update();
}

void RGUIResizer::DropEditorSnapshot() {
  // Applies to a node content control whose first child is a multi-line editor that scrolls; the
  // cast to RGUIPanel rests on these checks. The snapshot is dropped when a drag starts and
  // requested again when it ends, as the size changes in between.
  if (!IsTargetAlive() || pTarget->ctControlType != kNodeContentType) return;
  RGUIControl* editor = pTarget->GetChild(0);
  if (editor && editor->ctControlType == kEditMultilineType && editor->IsScrollContainer()) {
    static_cast<RGUIPanel*>(editor)->DropSnapshot();
  }
}

void RGUIResizer::RequestEditorSnapshot() {
  if (!IsTargetAlive() || pTarget->ctControlType != kNodeContentType) return;
  RGUIControl* editor = pTarget->GetChild(0);
  if (editor && editor->ctControlType == kEditMultilineType && editor->IsScrollContainer()) {
    static_cast<RGUIPanel*>(editor)->RequestSnapshot(1.0f, 0);
  }
}

void RGUIResizer::Drag(float x, float y) {
  // Movement is measured from the press, not from the previous move, so clamping does not add up:
  // dragging past a limit and back returns to the same size.
  float dx = (x - ptPress.x) * fDragScale;
  float dy = (y - ptPress.y) * fDragScale;
  const RPointF d = KnobDelta(iGrabbedKnob, dx, dy);
  dx = d.x;
  dy = d.y;
  // Corners-only mode locks the ratio whatever bKeepRatioAtCorners says. Resizing about the centre
  // needs a locked ratio, so a free edge knob moves its own side alone.
  const bool locked = bCornersOnly || (bKeepRatioAtCorners && IsCorner(iGrabbedKnob));
  const bool aboutCentre = locked && bResizeAboutCentre;
  if (aboutCentre) {
    // With the centre fixed, half of the growth goes to each side. A pull of 10 must add 20 to the
    // width for the grabbed edge to stay under the pointer.
    dx *= 2;
    dy *= 2;
  }
  const float sw = ptStartSize.x;
  const float sh = ptStartSize.y;
  // The minimum first, then the maximum: a maximum below the minimum wins.
  float nw = std::min(std::max(sw + dx, fMinWidth), fMaxWidth);
  float nh = std::min(std::max(sh + dy, fMinHeight), fMaxHeight);
  // With a locked ratio the height decides: a start of 200 x 100 and a new height of 150 give a
  // width of 300, whatever the sideways movement was. The test on sh avoids a division by zero.
  if (locked && sh > 0) nw = sw / sh * nh;
  pTarget->SetSize(nw, nh);
  const float sx = ptStartPosition.x;
  const float sy = ptStartPosition.y;
  if (aboutCentre) {
    // Growing from 200 to 300 wide at x 50 gives 50 + 100 - 150 = 0, so the centre stays at 150.
    pTarget->SetPosition(sx + sw / 2 - nw / 2, sy + sh / 2 - nh / 2);
  } else {
    // The side opposite the knob stays put. Knob 3 on a target at x 50, 200 wide, growing to 240
    // moves x to 10, and the right edge remains at 250. Knobs 4, 6 and 7 grow right or down and
    // leave the position at its start.
    switch (iGrabbedKnob) {
      case 0:
        pTarget->SetPosition(sx + sw - nw, sy + sh - nh);
        break;
      case 1:
      case 2:
        pTarget->SetPosition(sx, sy + sh - nh);
        break;
      case 3:
      case 5:
        pTarget->SetPosition(sx + sw - nw, sy);
        break;
      default:
        pTarget->SetPosition(sx, sy);
        break;
    }
  }
}

bool RGUIResizer::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                              bool fromParent) {
  if (event == nullptr) return false;
  // The later uses of pTarget in this method depend on this check.
  if (bAttached && !IsTargetAlive()) Detach();
  if (!bAttached) return false;
  const RRectF own = ControlRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  const uint32_t message = event->uMessage;
  if (message == 513) {
    const RPointF point{event->fX, event->fY};
    for (int i = 0; i < 8; ++i) {
      const RRectF knob = sprKnobs[i].GetScreenRect(own, scale);
      if (!RectContainsPoint(knob, point)) continue;
      iGrabbedKnob = i;
      sprKnobs[i].SetAnimation(u"Down");
      bDragging = true;
      pTarget->UpdateTargetScreenRect();
      fDragScale = pTarget->fScreenScale;
      // Drag works out each move from these start values, so they have to stay unchanged until the
      // release.
      ptPress = point;
      ptStartPosition = {pTarget->iRelativeX, pTarget->iRelativeY};
      ptStartSize = {pTarget->iWidth, pTarget->iHeight};
      DropEditorSnapshot();
      RInput::SendMessageFrom(commandReceiver, iStartCommand, this);
      return true;
    }
    // A press in the touch margins outside the frame lets go of the target.
    if (!RectContainsPoint(own, point)) Detach();
    return RGUIControl::HandleInput(own, scale, event, fromParent);
  }
  if (bDragging && message == 512) {
    Drag(event->fX, event->fY);
    // Sent after Drag, so that the receiver finds the new size and position already on the target.
    RInput::SendMessageFrom(commandReceiver, iMoveCommand, this);
    RInput::MarkActivity();
    Invalidate();
    return true;
  }
  if (bDragging && message == 514) {
    bDragging = false;
    SetKnobImages(u"Up");
    if (RGUIControl* targetParent = pTarget->GetParent()) {
      // The parent is refreshed because the target covers a different area now; with a
      // parentRelationship of 1 the grandparent is refreshed as well.
      targetParent->InvalidateAll(false);
      if (pTarget->parentRelationship == 1 && targetParent->GetParent()) {
        targetParent->GetParent()->InvalidateAll(false);
      }
    }
    RequestEditorSnapshot();
    RInput::SendMessageFrom(commandReceiver, iEndCommand, this);
    return true;
  }
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

void RGUIResizer::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  // Drawn from back to front: the knobs cover the frame line, and the plate has to come before the
  // text it carries.
  pathFrame.Draw(rect, scale);
  for (RSprite& knob : sprKnobs) knob.Draw(rect, scale);
  sprPlate.Draw(rect, scale);
  txtSize.Draw(rect, scale);
  rect = saved;
}

void RGUIResizer::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  // Tests bVisible and not IsShown, so a resizer that is hidden but still fading is drawn on
  // screen yet left out of the export.
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  pathFrame.ExportSvg(rect, scale, tag);
  for (RSprite& knob : sprKnobs) knob.ExportSvg(rect, scale, tag);
  sprPlate.ExportSvg(rect, scale, tag);
  txtSize.ExportSvg(rect, scale, tag);
  rect = saved;
}

void RGUIResizer::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                            RPdfPage* page) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  pathFrame.ExportPdf(rect, scale, pdfDocument, doc, page);
  for (RSprite& knob : sprKnobs) knob.ExportPdf(rect, scale, pdfDocument, doc, page);
  sprPlate.ExportPdf(rect, scale, pdfDocument, doc, page);
  txtSize.ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = saved;
}

void RGUIResizer::SetVisible(bool bShow) {
  pathFrame.SetVisible(bShow);
  for (int i : {0, 2, 5, 7}) sprKnobs[i].SetVisible(bShow);
  // Changing bCornersOnly shows no effect on the edge knobs until SetVisible runs again.
  for (int i : {1, 3, 4, 6}) sprKnobs[i].SetVisible(bShow && !bCornersOnly);
  sprPlate.SetVisible(bShow);
  txtSize.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIResizer::IsShown() const { return bVisible || pathFrame.IsDrawn(); }

void RGUIResizer::SetFade(bool fade) {
  pathFrame.SetFade(fade);
  for (RSprite& knob : sprKnobs) knob.SetFade(fade);
  sprPlate.SetFade(fade);
  txtSize.SetFade(fade);
  RGUIControl::SetFade(fade);
}

void RGUIResizer::SetAlpha(int alpha) {
  const auto a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  // Compared after clamping, so 300 counts as 255. The size text and its plate keep their own
  // alpha.
  if (a == uKnobAlpha) return;
  uKnobAlpha = a;
  pathFrame.SetAlpha(a);
  for (RSprite& knob : sprKnobs) knob.SetAlpha(a);
}

void RGUIResizer::SetColor(const RColorRGBA& colour) {
  cKnobColor = colour;
  for (RSprite& knob : sprKnobs) {
    knob.cDiffuse = colour;
    knob.SetAlpha(colour.a);
  }
}

void RGUIResizer::SetFrameColor(const RColorRGBA& colour) { pathFrame.SetLineColor(colour); }

RColorRGBA RGUIResizer::GetFrameColor() const { return pathFrame.cLineColor; }

void RGUIResizer::SetFrameAlpha(uint8_t alpha) { pathFrame.SetLineAlpha(alpha); }

uint8_t RGUIResizer::GetFrameAlpha() const {
  // During a fade the momentary alpha is reported, otherwise the one in the line colour.
  const bool fading = pathFrame.bFade && pathFrame.uCurrentAlpha != pathFrame.uTargetAlpha;
  return fading ? pathFrame.uCurrentAlpha : pathFrame.cLineColor.a;
}

void RGUIResizer::SetFrameWidth(float width) { pathFrame.SetLineWidth(width); }

float RGUIResizer::GetFrameWidth() const { return pathFrame.fLineWidth; }

void RGUIResizer::SetGap(float gap) {
  // Stored as given, whereas Init scales its default of 20 for DPI, so the caller has to scale the
  // value.
  fGap = gap;
  Invalidate();
}

bool RGUIResizer::HasText() const { return !txtSize.layout.sText.empty(); }

bool RGUIResizer::HasRtlText() const {
  // The layout must be current before it is asked; checking paragraph 0 is enough, as the size
  // text is a single line.
  txtSize.layout.Update(false);
  return txtSize.layout.IsRtlParagraphAt(0);
}

bool RGUIResizer::UsesCjkFont() const {
  txtSize.layout.Update(false);
  return txtSize.layout.UsesCjkFont();
}
