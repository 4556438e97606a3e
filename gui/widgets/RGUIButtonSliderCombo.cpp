/*
 * Makes a button unfold one or two sliders, an OK button and a cancel button around itself and
 * fold them back again. OpenSlider or OpenSliders stores the caller's target and ids through
 * BeginOpening, settles the sides and lets PlaceSlider start the animations. The parts report to
 * this combo under fixed ids, and OnCommand passes them on to pTarget under the caller's ids.
 * CloseSliders clears bOpen at once, while OutputParts can go on painting until the sliders have
 * shrunk away. fOpenWidth and fCancelSize are fixed at opening and used again when closing.
 */
#include "gui/widgets/RGUIButtonSliderCombo.h"

#include <algorithm>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RComboSides.h"
#include "gui/widgets/RGUISliderH.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kWheel = 522;

// The targets are dropped as well, because one left from an earlier opening could carry the part
// away from the origin or give it a size again.
void HideAtOrigin(RGUIControl& c) {
  c.SetVisible(false);
  c.SetSize(0, 0);
  c.SetPosition(0, 0);
  c.ClearTargets();
}

// An unchanged limit returns early, so Update can call this on each rebuild without invalidating
// the button again.
void SetLimit(RGUIButton& b, float w, float h) {
  if (b.iIconLimitW == w && b.iIconLimitH == h) return;
  b.SetIconLimit(w, h);
  b.InvalidateAll(false);
}

}  // namespace

RGUIButtonSliderCombo::RGUIButtonSliderCombo(bool bUseDPI) : RGUIButton(bUseDPI) {
  ctControlType = kType;
  Init();
}

RGUIButtonSliderCombo::~RGUIButtonSliderCombo() = default;

RGUIControl* RGUIButtonSliderCombo::Create(bool bUseDPI) {
  return new RGUIButtonSliderCombo(bUseDPI);
}

void RGUIButtonSliderCombo::CopyButtonSliderCombo(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIButtonSliderCombo&>(target).CopyProperties(
      static_cast<const RGUIButtonSliderCombo&>(source));
}

void RGUIButtonSliderCombo::CopyProperties(const RGUIButtonSliderCombo& other) {
  if (&other == this) return;
  fOpenWidth = other.fOpenWidth;
  bShowCancel = other.bShowCancel;
  pSliderH->CopyProperties(*other.pSliderH);
  pSliderV->CopyProperties(*other.pSliderV);
  *pCancel = *other.pCancel;
  *pOk = *other.pOk;
  // The copied parts report to this combo, not to the source.
  for (RGUIControl* part : {static_cast<RGUIControl*>(pSliderH),
                            static_cast<RGUIControl*>(pSliderV),
                            static_cast<RGUIControl*>(pCancel), static_cast<RGUIControl*>(pOk)}) {
    part->commandReceiver = this;
  }
  fCancelSize = other.fCancelSize;
  iSliderSide = other.iSliderSide;
  iHorizontalSide = other.iHorizontalSide;
  iVerticalSide = other.iVerticalSide;
  iHorizontalId = other.iHorizontalId;
  iVerticalId = other.iVerticalId;
  iOkId = other.iOkId;
  RGUIButton::operator=(other);
}

void RGUIButtonSliderCombo::Init() {
  bOpen = bTwoSliders = false;
  bShowCancel = true;
  iSliderSide = 3;
  iHorizontalSide = 0;
  iVerticalSide = 2;
  iHorizontalId = iVerticalId = iOkId = iCancelId = 0;
  pTarget = nullptr;
  // The ids are private to the combo and must match the switch in OnCommand: 100 is OK, 101
  // cancel, 102 the horizontal slider and 103 the upright one.
  pSliderH = new RGUISliderH(102, this, bUseDPI);
  pSliderV = new RGUISliderV(103, this, bUseDPI);
  pCancel = new RGUIButton(101, this, nullptr, bUseDPI);
  pCancel->SetIconLimit(ScaleX(18), ScaleY(24));
  pCancel->SetVisible(false);
  pOk = new RGUIButton(100, this, nullptr, bUseDPI);
  pOk->SetIconLimit(ScaleX(24), ScaleY(24));
  pOk->SetVisible(false);
  for (RGUIControl* part : {static_cast<RGUIControl*>(pSliderH),
                            static_cast<RGUIControl*>(pSliderV),
                            static_cast<RGUIControl*>(pCancel), static_cast<RGUIControl*>(pOk)}) {
    AddChild(part);
  }
  for (RGUISliderH* slider : {pSliderH, static_cast<RGUISliderH*>(pSliderV)}) {
    slider->bShowValue = true;
    slider->InvalidateAll(false);
  }
  for (RGUIControl* part : {static_cast<RGUIControl*>(pSliderH),
                            static_cast<RGUIControl*>(pSliderV),
                            static_cast<RGUIControl*>(pCancel), static_cast<RGUIControl*>(pOk)}) {
    HideAtOrigin(*part);
  }
  pCancel->SetCurrentResource(u"GUI/Buttons/Round");
  pCancel->SetIconWithPosition(u"Icons/Simple/64x64/X?Diffuse=0xff5555", 0);
  pOk->SetCurrentResource(u"GUI/Buttons/Round");
  pOk->SetIconWithPosition(u"GUI/CheckBoxes/Simple/Checked", 0);
  ApplySkin();
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUIButtonSliderCombo::BeginOpening(int hId, int vId, int okId, int cancelId,
                                         RInput* target, bool showCancel) {
  bOpen = true;
  SetVisible(true);
  // A cancel button without an id would have nothing to report, so it needs both the flag and a
  // non-zero cancelId.
  bShowCancel = showCancel && cancelId != 0;
  // The width at this moment sets the size of the parts: at 60 the cancel button is 39.6 across
  // and OK covers the 60 by 60 square at the button's origin.
  fOpenWidth = iWidth;
  fCancelSize = 0.66f * fOpenWidth;
  const float w0 = fOpenWidth;
  const float c = fCancelSize;
  pOk->SetPosition(0, 0);
  pOk->SetVisible(true);
  pOk->SetSize(w0, w0);
  SetLimit(*pOk, w0 / 2, w0 / 2);
  if (!bShowCancel) {
    pCancel->SetVisible(false);
  } else {
    pCancel->SetVisible(true);
    pCancel->SetSize(c, c);
    SetLimit(*pCancel, c / 2, c / 2);
  }
  iHorizontalId = hId;
  iVerticalId = vId;
  iOkId = okId;
  iCancelId = cancelId;
  pTarget = target;
}

void RGUIButtonSliderCombo::SetRange(RGUISliderH* slider, float min, float max, float value) {
  slider->fMin = min;
  slider->fMax = max;
  slider->fStep = 1;
  slider->Invalidate();
  slider->fVal = value;
  slider->InvalidateAll(false);
}

// Sides count 0 above, 1 left, 2 below and 3 right. The slider starts with no length at the
// button's edge and grows to L; on the left and above it must also move, because its position is
// its top-left corner. th is its thickness and k its overlap with the button, used on every side
// but below. For W, H and w0 of 60, c is 39.6, th is 40 and k is 8.8.
void RGUIButtonSliderCombo::PlaceSlider(int side, float L) {
  const float W = iWidth;
  const float H = iHeight;
  const float w0 = fOpenWidth;
  const float c = fCancelSize;
  const float th = 2 * H / 3;
  const float k = 2 * c / 9;
  const bool horizontal = side == 1 || side == 3;
  RGUISliderH* slider = horizontal ? pSliderH : pSliderV;
  slider->SetVisible(true);
  // Closing may have left a target on an axis, such as AnimateX(0); if it stayed it would compete
  // with the position set below.
  slider->SetRawTargetX(kNoTarget);
  slider->SetRawTargetY(kNoTarget);
  RPointF cancelFrom, cancelTo;
  switch (side) {
    case 1:
      slider->SetPosition(0, 0);
      // With L = 100, c = 39.6 and k = 8.8 the slider ends up reaching from -91.2 to 8.8, just
      // inside the button's left edge, and the cancel button travels to -126.4.
      slider->AnimateToPosition(k - L, H / 2 - th / 2);
      slider->SetHeight(th);
      slider->SetWidth(0);
      slider->AnimateWidth(L);
      cancelFrom = {0, w0 / 2 - c / 2};
      cancelTo = {-(2 * c / 3 + L), w0 / 2 - c / 2};
      break;
    case 3:
      slider->SetPosition(W - k, H / 2 - th / 2);
      slider->SetHeight(th);
      slider->SetWidth(0);
      slider->AnimateWidth(L);
      cancelFrom = {W, w0 / 2 - c / 2};
      cancelTo = {c + L, w0 / 2 - c / 2};
      break;
    case 2:
      slider->SetPosition(W / 2 - th / 2, H);
      slider->SetWidth(th);
      slider->SetHeight(0);
      slider->AnimateHeight(L);
      cancelFrom = {w0 / 2 - c / 2, H};
      cancelTo = {w0 / 2 - c / 2, c + L};
      break;
    default:
      slider->SetPosition(W / 2 - th / 2, 0);
      slider->AnimateToPosition(W / 2 - th / 2, -(L - k));
      slider->SetWidth(th);
      slider->SetHeight(0);
      slider->AnimateHeight(L);
      cancelFrom = {w0 / 2 - c / 2, 0};
      cancelTo = {w0 / 2 - c / 2, -(2 * c / 3 + L)};
      break;
  }
  if (iCancelId != 0) {
    pCancel->SetPosition(cancelFrom);
    pCancel->AnimateToPosition(cancelTo.x, cancelTo.y);
  }
}

void RGUIButtonSliderCombo::OpenSliders(int hId, int vId, int okId, int cancelId, RInput* target,
                                        bool hPreferRight, bool vPreferDown, float hLength,
                                        float hMin, float hMax, float hValue, float vLength,
                                        float vMin, float vMax, float vValue, bool keepSides,
                                        bool showCancel) {
  BeginOpening(hId, vId, okId, cancelId, target, showCancel);
  bTwoSliders = true;
  const float c = fCancelSize;
  float hL = hLength;
  float vL = vLength;
  // With keepSides the sides of the previous opening and the full lengths are used, without
  // measuring the room.
  if (!keepSides) {
    const RComboRoom room = MeasureComboRoom(*this);
    // One axis: the preferred side, else the other one, else the roomier
    // (the first on a tie), whose room becomes the need.
    auto choose = [c](float first, float second, bool preferSecond, float length, float& out) {
      const float prefer = preferSecond ? second : first;
      const float other = preferSecond ? first : second;
      const float need = c + length;
      bool second_side;
      float used = need;
      if (prefer >= need) {
        second_side = preferSecond;
      } else if (other >= need) {
        second_side = !preferSecond;
      } else {
        second_side = second > first;
        used = std::max(0.0f, second_side ? second : first);
      }
      // With c = 40 and a length of 100 the need is 140. Given 90 on the first side and 120 on the
      // second, neither fits, the second is roomier, and the slider is cut to 120 - 40 = 80.
      out = std::max(0.0f, used - c);
      return second_side ? 2 : 0;
    };
    iHorizontalSide = choose(room.left, room.right, hPreferRight, hLength, hL);
    iVerticalSide = choose(room.above, room.below, vPreferDown, vLength, vL);
  }
  SetRange(pSliderH, hMin, hMax, hValue);
  SetRange(pSliderV, vMin, vMax, vValue);
  // iHorizontalSide and iVerticalSide hold 0 for the first and 2 for the second side of their
  // axis, so they are translated here into PlaceSlider's numbering.
  PlaceSlider(iHorizontalSide == 2 ? 3 : 1, hL);
  // The cancel button rides at the upright slider's end: placed last.
  PlaceSlider(iVerticalSide == 2 ? 2 : 0, vL);
}

void RGUIButtonSliderCombo::OpenSlider(int32_t hId, int32_t vId, int32_t okId, int32_t cancelId,
                                       RInput* target, int32_t preferredSide, float length,
                                       float min, float max, float value, bool keepSide,
                                       bool showCancel) {
  BeginOpening(hId, vId, okId, cancelId, target, showCancel);
  bTwoSliders = false;
  const float c = fCancelSize;
  int side = preferredSide;
  float L = length;
  if (!keepSide) {
    float need = 0;
    side = ChooseComboSide(MeasureComboRoom(*this), preferredSide, c + length, c + length, need);
    // need covers the slider and the cancel button together, just as c + length did going in, so
    // taking c off leaves the slider's own length.
    L = std::max(0.0f, need - c);
  }
  iSliderSide = side;
  // Both sliders get the range, but only the one on the chosen axis is placed. The other may still
  // be out from an earlier opening and is therefore hidden.
  SetRange(pSliderH, min, max, value);
  SetRange(pSliderV, min, max, value);
  const int placed = NormalisedComboSide(side);
  const bool horizontal = placed == 1 || placed == 3;
  HideAtOrigin(horizontal ? static_cast<RGUIControl&>(*pSliderV) : *pSliderH);
  if (placed >= 0 && placed <= 3) PlaceSlider(placed, L);
}

// Reverses the opening: the length shrinks to 0, and a slider on the left or above also travels
// back to 0, since its origin lies away from the button.
void RGUIButtonSliderCombo::Collapse(RGUISliderH* slider, int side) {
  slider->SetHidden(true);
  if (side == 1 || side == 3) {
    slider->AnimateWidth(0);
    if (side == 1) slider->AnimateX(0);
  } else {
    slider->AnimateHeight(0);
    if (side == 0) slider->AnimateY(0);
  }
}

void RGUIButtonSliderCombo::CloseSliders() {
  if (!bOpen) return;
  const float W = iWidth;
  const float H = iHeight;
  const float w0 = fOpenWidth;
  const float c = fCancelSize;
  pOk->SetHidden(true);
  pCancel->SetHidden(true);
  if (bTwoSliders) {
    Collapse(pSliderH, iHorizontalSide == 2 ? 3 : 1);
    Collapse(pSliderV, iVerticalSide == 2 ? 2 : 0);
    pCancel->AnimateToPosition(iHorizontalSide == 2 ? W : 0, w0 / 2 - c / 2);
    pCancel->AnimateToPosition(w0 / 2 - c / 2, iVerticalSide == 2 ? H : 0);
  } else if (iSliderSide >= -1 && iSliderSide <= 4) {
    const int side = NormalisedComboSide(iSliderSide);
    const bool horizontal = side == 1 || side == 3;
    Collapse(horizontal ? pSliderH : pSliderV, side);
    switch (side) {
      case 1:
        pCancel->AnimateToPosition(0, w0 / 2 - c / 2);
        break;
      case 3:
        pCancel->AnimateToPosition(W, w0 / 2 - c / 2);
        break;
      case 2:
        pCancel->AnimateToPosition(w0 / 2 - c / 2, H);
        break;
      default:
        pCancel->AnimateToPosition(w0 / 2 - c / 2, 0);
        break;
    }
  }
  // From here on HandleInput offers nothing to the parts, although they may still be shrinking.
  // pTarget and the ids stay set, which OnCommand needs because it forwards after closing.
  bOpen = false;
  bTwoSliders = false;
}

bool RGUIButtonSliderCombo::IsSliderDragging() const {
  return pSliderH->bPressed || pSliderV->bPressed;
}

// Both sliders are set, whichever is on screen, so they stay in step. The field is written
// directly and no command is sent from here.
void RGUIButtonSliderCombo::SetSliderValue(float value) {
  for (RGUISliderH* slider : {pSliderH, static_cast<RGUISliderH*>(pSliderV)}) {
    if (slider->fVal == value) continue;
    slider->fVal = value;
    slider->InvalidateAll(false);
  }
}

void RGUIButtonSliderCombo::NotifyAndClose() {
  RInput::PostMessageFrom(pTarget, iOkId, this);
  CloseSliders();
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUIButtonSliderCombo::Forward(int id, RGUIControl* sender, void* data1, void* data2) {
  return RInput::SendMessage(pTarget, id, sender, data1, data2);
}

bool RGUIButtonSliderCombo::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  switch (id) {
    case 100:
      // Closing comes before forwarding, so the receiver finds the combo closed and can open it
      // again without a later close undoing that.
      CloseSliders();
      return Forward(iOkId, sender, data1, data2);
    case 101:
      CloseSliders();
      return Forward(iCancelId, sender, data1, data2);
    case 102:
    case 103: {
      // A slider reports under its own id or, if that is 0, under the other one's: with hId 500
      // and vId 0 a slider placed above still reports as 500. If both are 0 the change counts as
      // handled and goes nowhere.
      const int first = id == 102 ? iHorizontalId : iVerticalId;
      const int second = id == 102 ? iVerticalId : iHorizontalId;
      const int forward = first != 0 ? first : second;
      if (forward == 0) return true;
      return Forward(forward, sender, data1, data2);
    }
    default:
      return false;
  }
}

bool RGUIButtonSliderCombo::HandleInput(const RRectF& rect, float scale,
                                        const RInputEvent* event, bool /*fromParent*/) {
  if (event == nullptr) return false;
  const RRectF r = ComputeButtonRect(rect, scale);
  if (bOpen) {
    if (pSliderH->HandleInput(r, scale, event, true)) return true;
    if (pSliderV->HandleInput(r, scale, event, true)) return true;
    if (bShowCancel && pCancel->HandleInput(r, scale, event, true)) return true;
    if (pOk->HandleInput(r, scale, event, true)) return true;
    // An event that no part took, other than a move or the wheel, ends the editing as if OK had
    // been pressed: the receiver gets iOkId with this combo as the sender.
    if (event->uMessage != kMove && event->uMessage != kWheel) {
      CloseSliders();
      if (iOkId != 0 && pTarget != nullptr) {
        return RInput::SendMessageBool(pTarget, iOkId, this, true);
      }
      // With no OK id or no target, a left press outside the parts closes the sliders but is
      // reported as unhandled, so something else can still take it.
      return event->uMessage != kLeftDown;
    }
  } else if (!bVisible) {
    return false;
  }
  return RGUIControl::HandleInput(r, scale, event, false);
}

// ---------------------------------------------------------------------------
// Layout, tick, output.

void RGUIButtonSliderCombo::Update() {
  if (bNeedsRebuild) {
    SetLimit(*pCancel, ScaleX(18), ScaleY(24));
    SetLimit(*pOk, ScaleX(24), ScaleY(24));
  }
  RGUIButton::Update();
}

bool RGUIButtonSliderCombo::Tick() {
  const bool result = RGUIButton::Tick();
  TickChildren();
  return result;
}

template <typename Out>
void RGUIButtonSliderCombo::OutputParts(RRectF& rect, const Out& out) {
  // A closed combo still outputs its parts while a slider has length left, measured along the axis
  // that animates: width for the horizontal one, height for the upright one.
  const bool hShown = pSliderH->IsShown() && pSliderH->iWidth > 0;
  const bool vShown = pSliderV->IsShown() && pSliderV->iHeight > 0;
  if (!bOpen && !hShown && !vShown) return;
  const RRectF incoming = rect;
  rect = ComputeButtonRect(incoming, out.scale);
  out.Control(*pSliderH, rect);
  out.Control(*pSliderV, rect);
  if (bShowCancel) out.Control(*pCancel, rect);
  out.Control(*pOk, rect);
  rect = incoming;
}

void RGUIButtonSliderCombo::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RGUIButton::Draw(rect, scale);
  OutputParts(rect, RScreenOutput{scale});
}

void RGUIButtonSliderCombo::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  RGUIButton::ExportSvg(rect, scale, tag);
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUIButtonSliderCombo::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                      RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  RGUIButton::ExportPdf(rect, scale, pdfDocument, doc, page);
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

void RGUIButtonSliderCombo::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  RGUIButton::ApplySkin();
  if (pOk != nullptr) pOk->SetIconColor(SkinAccentLight());
}

RXMLTag* RGUIButtonSliderCombo::SaveXml() {
  RXMLTag* tag = RGUIButton::SaveXml();
  if (tag == nullptr) return tag;
  const std::pair<RGUIControl*, const char16_t*> parts[] = {{pSliderH, u"pSliderH"},
                                                            {pSliderV, u"pSliderV"}};
  // The elements are renamed after the fields because LoadXml looks them up by these names, which
  // is how it tells the two sliders apart.
  for (const auto& [part, name] : parts) {
    if (RXMLTag* inner = SaveControlXml(part)) {
      inner->SetName(name);
      tag->AddChild(inner);
    }
  }
  return tag;
}

bool RGUIButtonSliderCombo::LoadXml(RXMLTag* tag) {
  // The base class's result is dropped and true is returned in any case, even for a null tag. A
  // missing slider element leaves that slider as it is.
  RGUIButton::LoadXml(tag);
  if (tag != nullptr) {
    if (RXMLTag* h = tag->FindChild(u"pSliderH")) pSliderH->LoadXml(h);
    if (RXMLTag* v = tag->FindChild(u"pSliderV")) pSliderV->LoadXml(v);
  }
  InvalidateAll(false);
  return true;
}
