/*
 * Pairs a switch at the right with a text label at the left and makes them act as one control. The
 * two parts are child controls: setters pass through to them, and the switch sends its commands
 * straight to the receiver. Update divides the rectangle between them and fits the text height to
 * the room left over. Since a caller may delete either part, the methods check HasParts before
 * using both, and otherwise do nothing or return a neutral value.
 */
#include "gui/core/RGUISwitchWithText.h"

#include <algorithm>
#include <cmath>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "render/RTextLayoutMeasure.h"

namespace {

constexpr int kSwitchWithTextType = 81;

// Places a child without animation; true when its position changed.
bool PlaceChild(RGUIControl& child, float x, float y, float w, float h) {
  // Compared before the setters run, as they overwrite the old position. A change of size alone
  // returns false; the switch notices that itself by comparing its size with the one last laid
  // out.
  const bool moved = child.iRelativeX != x || child.iRelativeY != y;
  child.ClearTargets();
  child.SetSize(w, h);
  child.SetPosition(x, y);
  return moved;
}

}  // namespace

RGUISwitchWithText::RGUISwitchWithText(bool bUseDPI) : RGUIControl(kSwitchWithTextType, bUseDPI) {
  Init();
}

RGUISwitchWithText::RGUISwitchWithText(int32_t onCommand, int32_t offCommand,
                                       int32_t finishedCommand, RInput* receiver, bool bUseDPI)
    : RGUISwitchWithText(bUseDPI) {
  // Must stay 0 here, because RGUISwitch::OnClick sends a non-zero toggle command in place of the
  // on and off commands.
  pSwitch->iToggleCommand = 0;
  pSwitch->iOnCommand = onCommand;
  pSwitch->iOffCommand = offCommand;
  pSwitch->iFinishedCommand = finishedCommand;
  pSwitch->pCommandReceiver = receiver;
}

RGUISwitchWithText::RGUISwitchWithText(int32_t onCommand, int32_t offCommand, RInput* receiver,
                                       bool bUseDPI)
    : RGUISwitchWithText(onCommand, offCommand, 0, receiver, bUseDPI) {}

RGUISwitchWithText::~RGUISwitchWithText() = default;

RGUIControl* RGUISwitchWithText::Create(bool bUseDPI) { return new RGUISwitchWithText(bUseDPI); }

// The parts are handed to AddChild, and the pointers kept here are for access; the defaulted
// destructor does not delete through them. The skin comes last, when both children exist to
// receive it.
void RGUISwitchWithText::Init() {
  pSwitch = new RGUISwitch(bUseDPI);
  AddChild(pSwitch);
  pLabel = new RGUIStaticText(bUseDPI);
  pLabel->SetFont(u"LiberationSans");
  AddChild(pLabel);
  ApplySkin();
}

// The stored pointers are not cleared when a part is deleted elsewhere, so a null test is not
// enough: each must also still be among the children and alive.
bool RGUISwitchWithText::HasParts() const {
  return pSwitch != nullptr && pLabel != nullptr && HasChild(pSwitch) && HasChild(pLabel) &&
         IsControlAlive(pSwitch) && IsControlAlive(pLabel);
}

// Converts the control's units to the parent's frame by dividing by scale, as the switch does for
// itself. The result becomes the parent frame of both parts.
RRectF RGUISwitchWithText::ComputeControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

bool RGUISwitchWithText::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                     bool fromParent) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = ComputeControlRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

// ---------------------------------------------------------------------------
// Forwarded properties.

bool RGUISwitchWithText::SetText(const char16_t* text) {
  // The label returns false for the text it already shows, which avoids a needless layout. A new
  // text needs one, because the text height is fitted to its width.
  if (!HasParts() || !pLabel->SetText(text)) return false;
  InvalidateAll(false);
  return true;
}

void RGUISwitchWithText::SetAlignment(int alignment) {
  if (!HasParts()) return;
  pLabel->SetAlignment(alignment);
  InvalidateAll(false);
}

float RGUISwitchWithText::GetTextWidth(int index) {
  return HasParts() ? pLabel->GetTextWidth(index) : 0.0f;
}

int RGUISwitchWithText::GetAlignment() const { return HasParts() ? pLabel->GetAlignment() : 0; }

void RGUISwitchWithText::SetTextColor(const RColorRGBA& colour) {
  if (HasParts()) pLabel->SetTextColor(colour);
}

void RGUISwitchWithText::SetIcon(std::u16string path) {
  if (HasParts()) pSwitch->SetIcon(path);
}

void RGUISwitchWithText::SetStateIcons(const std::u16string& onIcon,
                                       const std::u16string& offIcon) {
  if (HasParts()) pSwitch->SetStateIcons(onIcon, offIcon);
}

void RGUISwitchWithText::SetIconColor(const RColorRGBA& colour) {
  if (HasParts()) pSwitch->SetIconColor(colour);
}

void RGUISwitchWithText::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  if (!HasParts()) return;
  pSwitch->SetVisible(bShow);
  pLabel->SetVisible(bShow);
}

// Stays true after hiding for as long as either part still shows itself, so that Draw goes on
// until both are gone.
bool RGUISwitchWithText::IsShown() const {
  if (bVisible) return true;
  return HasParts() && (pSwitch->IsShown() || pLabel->IsShown());
}

void RGUISwitchWithText::SetFade(bool fade) {
  if (!HasParts()) return;
  pSwitch->SetFade(fade);
  pLabel->SetFade(fade);
}

float RGUISwitchWithText::GetContentWidth() const {
  if (!HasParts()) return 0;
  // Four text heights are added for the switch and the gap. With the text at its largest, 0.66 of
  // the height H, that is 2.64 H, which covers a switch of at most 2 H and the gap of 0.25 H.
  return pLabel->GetTextWidth(0) + 4 * pLabel->GetTextHeight();
}

void RGUISwitchWithText::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  if (pLabel != nullptr) pLabel->SetTextColor(SkinText());
}

// ---------------------------------------------------------------------------
// Layout and output.

void RGUISwitchWithText::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  const bool due = bNeedsRebuild || W == 0 || H == 0 || W != fLastWidth || H != fLastHeight;
  if (due && HasParts()) {
    // The switch is twice as wide as high but never takes more than half the width. At 200 by 40
    // it is 80 by 40 and starts at x 120; at 100 by 40 it is 50 by 25 and starts at x 50.
    const float c = std::min(2 * H, 0.5f * W);
    if (PlaceChild(*pSwitch, W - c, 0, c, c / 2)) pSwitch->InvalidateAll(false);

    // A quarter of the height is kept free between text and switch: at 200 by 40 the text may be
    // 120 - 10 = 110 wide. In a very narrow control the difference is negative and becomes 0.
    float fitWidth = std::max(0.0f, (W - c) - 0.25f * H);
    const std::u16string text = pLabel->GetText();
    float fitted = FitTextHeightToWidth(text, pLabel->GetTextFormat(), fitWidth);
    if (!std::isfinite(fitted)) fitted = 0;
    const float e = std::max(0.0f, std::min(0.66f * H, fitted));
    // This also marks the label's height as set by hand, so the label's own layout leaves the
    // fitted value alone. At 200 by 40 it is at most 26.4, and the label then starts at y 6.8.
    pLabel->SetTextHeight(e);
    PlaceChild(*pLabel, 0, (H - e) / 2, W - c, e);
    fLastWidth = W;
    fLastHeight = H;
  }
  RGUIControl::Update();
}

void RGUISwitchWithText::Draw(RRectF& rect, float scale) {
  if (!IsShown() || !HasParts()) return;
  // Both parts place themselves relative to the rect they are given, so it is replaced by this
  // control's rectangle for the two calls and then restored for the caller.
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  pSwitch->Draw(rect, scale);
  pLabel->Draw(rect, scale);
  rect = saved;
}

void RGUISwitchWithText::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || !HasParts()) return;
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  pSwitch->ExportSvg(rect, scale, tag);
  pLabel->ExportSvg(rect, scale, tag);
  rect = saved;
}

void RGUISwitchWithText::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                   RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible || !HasParts()) return;
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  pSwitch->ExportPdf(rect, scale, pdfDocument, doc, page);
  pLabel->ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = saved;
}

// ---------------------------------------------------------------------------
// XML form.

RXMLTag* RGUISwitchWithText::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (!HasParts()) return tag;
  // Each part writes its own element, and LoadXml finds them again by the element names, not by
  // their order.
  if (RXMLTag* child = pSwitch->SaveXml()) tag->AddChild(child);
  if (RXMLTag* child = pLabel->SaveXml()) tag->AddChild(child);
  return tag;
}

bool RGUISwitchWithText::LoadXml(RXMLTag* tag) {
  if (!RGUIControl::LoadXml(tag)) return false;
  if (HasParts()) {
    // A part whose element is absent keeps its present settings, and the load still succeeds.
    if (RXMLTag* child = tag->FindChild(u"Switch")) pSwitch->LoadXml(child);
    if (RXMLTag* child = tag->FindChild(u"StaticText")) pLabel->LoadXml(child);
  }
  Invalidate();
  return true;
}

RGUISwitchWithText& RGUISwitchWithText::CopyProperties(const RGUISwitchWithText& other) {
  if (this == &other) return *this;
  // Either side may have lost a part to a caller's deletion.
  if (HasParts() && other.HasParts()) {
    *pLabel = *other.pLabel;
    // Copies the commands and the receiver too, so both switches then report to the same receiver.
    // A glide in progress is not carried over.
    pSwitch->CopyProperties(*other.pSwitch);
  }
  // Clearing the remembered size makes the next Update place the parts again for this control's
  // own size.
  fLastWidth = fLastHeight = 0;
  CopyFrom(&other);
  InvalidateAll(false);
  return *this;
}
