#include "gui/core/RGUIControl.h"

#include <array>

#include "gui/core/RGUIRegistry.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"

namespace {

// The alive parent that owns the control; null ends an ancestor walk.
RGUIControl* AliveOwningParent(const RGUIControl* control) {
  RGUIControl* parent = control->parent;
  if (!IsControlAlive(parent, kAnyControlType) || parent->childList.IndexOf(control) < 0) {
    return nullptr;
  }
  return parent;
}

// In view-only mode only controls inside a top-layer control (a dialog, a
// menu) or those that allow it may change their activation.
bool MayChangeActivationInViewOnlyMode(const RGUIControl& control) {
  for (RGUIControl* owner = AliveOwningParent(&control); owner; owner = AliveOwningParent(owner)) {
    if (IsInTopLayer(owner)) return true;
  }
  return control.CanActivateOutsideModal();
}

}  // namespace

bool RGUIControl::SetActivated(bool bActivate, RGUIControl* keep, bool bNotify, bool bInvalidate) {
  const bool wasActivated = bActivated;
  if (bActivate && !wasActivated) DeactivateOtherControls(keep, bNotify, true);
  if (IsViewOnlyMode() && !MayChangeActivationInViewOnlyMode(*this)) return false;

  bActivated = bActivate;
  if (bInvalidate) Invalidate();
  // An owner's idleness may follow it (a line's label being edited).
  if (bActivate != wasActivated) RequestTick();
  if (bActivate && !wasActivated) {
    RGUIRegistryDetail::NoteActivated(this, true);
    if (bNotify) return OnActivated(bInvalidate);
  } else if (!bActivate && wasActivated) {
    RGUIRegistryDetail::NoteActivated(this, false);
    if (bNotify) return OnDeactivated(bInvalidate);
  }
  return true;
}

void RGUIControl::SetVisible(bool bShow) {
  if (dropShadow && dropShadow->sprite) dropShadow->sprite->SetVisible(bShow);
  if (controlFrame && controlFrame->sprite) controlFrame->sprite->SetVisible(bShow);
  if (bVisible == bShow) return;
  bVisible = bShow;
  if (!bShow && bActivated) SetActivated(false, nullptr, true, true);
  for (RGUIControl* child : childList.Snapshot()) {
    if (IsControlLive(child)) child->SetVisible(bShow);
  }
  Invalidate();
  // A layout left waiting while hidden is due now.
  if (bShow) RequestTick();
}

void RGUIControl::CopyFrom(const RGUIControl* other) {
  if (!other || other == this) return;
  SetRegisterClickMargins(other->GetRegisterClickMargins());
  ApplyParentRelationship(other->parentRelationship);
  bActivationEnabled = other->bActivationEnabled;
  bUseDPI = other->bUseDPI;
  bNeedsLayout = other->bNeedsLayout;
  bNeedsRebuild = other->bNeedsRebuild;
  bPointerInside = other->bPointerInside;
  SetActivated(other->bActivated, nullptr, true, true);
  bEnabled = other->bEnabled;
  bVisible = other->bVisible;
  bHighlighted = other->bHighlighted;
  bHandleCaptured = other->bHandleCaptured;
  iWidth = other->iWidth;
  iHeight = other->iHeight;
  iRelativeX = other->iRelativeX;
  iRelativeY = other->iRelativeY;
  UpdateRect();
  commandReceiver = other->commandReceiver;
  SetControlMargins(other->GetControlMargins());
  // A copy of a moving control arrives where the original goes, at its own
  // preferred size.
  SetRawTargetX(other->RawTargetX());
  SetRawTargetY(other->RawTargetY());
  SetAnimationSpeed(other->GetAnimationSpeed());
  SetAnimationStart(other->GetAnimationStart());
  contentAlignH = other->contentAlignH;
  contentAlignV = other->contentAlignV;
  toggleStyle = other->toggleStyle;
  fScreenScale = other->fScreenScale;
  bKeepMouseDownAfterLongPress = other->bKeepMouseDownAfterLongPress;
  fRecordedScreenWidth = other->fRecordedScreenWidth;
  fRecordedScreenHeight = other->fRecordedScreenHeight;
  bToggled = other->bToggled;
  bLongPressEnabled = other->bLongPressEnabled;
  SetHiddenInfo(other->GetHiddenInfo());
  // The copied state may give the tick work.
  RequestTick();

  if (!other->dropShadow) {
    dropShadow.reset();
  } else if (!dropShadow) {
    dropShadow = std::make_unique<RGUIDropShadow>(this);
    *dropShadow->sprite = *other->dropShadow->sprite;
    dropShadow->bOn = other->dropShadow->bOn;
  }
  if (!other->controlFrame) {
    controlFrame.reset();
  } else if (!controlFrame) {
    controlFrame = std::make_unique<RGUIControlFrame>(this);
    controlFrame->sprite->Assign9Pc(*other->controlFrame->sprite);
    controlFrame->fOffsetX = other->controlFrame->fOffsetX;
    controlFrame->fOffsetY = other->controlFrame->fOffsetY;
    controlFrame->fMargin = other->controlFrame->fMargin;
  }
}

void RGUIControl::SetToggled(bool toggled) {
  if (bToggled == toggled) return;
  bToggled = toggled;
  Invalidate();
  RequestTick();
}

void RGUIControl::CancelPress() {
  // A look that follows the toggle changes at the next tick.
  if (bToggled && !bPressed) RequestTick();
  bPressed = false;
  bToggled = false;
  bRightPressed = false;
  if (GetPressCapture() == this) SetPressCapture(nullptr);
}

void RGUIControl::AddDropShadow() {
  if (!dropShadow) dropShadow = std::make_unique<RGUIDropShadow>(this);
}

void RGUIControl::DrawDropShadow(const RRectF& rect, float scale) {
  if (dropShadow && dropShadow->sprite && dropShadow->bOn && IsShown())
    dropShadow->sprite->Draw(rect, scale);
}

void RGUIControl::ExportDropShadowSvg(const RRectF& rect, float scale, RXMLTag* tag) {
  if (dropShadow && dropShadow->sprite && dropShadow->bOn && bVisible)
    dropShadow->sprite->ExportSvg(rect, scale, tag);
}

void RGUIControl::ExportDropShadowPdf(const RRectF& rect, float scale,
                                      RPdfImageCache* pdfDocument, RPdfDoc* doc,
                                      RPdfPage* page) {
  if (dropShadow && dropShadow->sprite && dropShadow->bOn && bVisible)
    dropShadow->sprite->ExportPdf(rect, scale, pdfDocument, doc, page);
}

void RGUIControl::SetControlFrame(float offsetX, float offsetY, float margin, float pieceSize,
                                  uint8_t alpha, const RColorRGBA& colour,
                                  const std::u16string& imageName) {
  if (!controlFrame) controlFrame = std::make_unique<RGUIControlFrame>(this);
  RGUIControlFrame& frame = *controlFrame;
  RSprite9PcComposite& sprite = *frame.sprite;
  frame.fOffsetX = offsetX;
  frame.fOffsetY = offsetY;
  frame.fMargin = margin;
  // Before the image, so that a piece size of 0 is taken from the pieces;
  // colour and alpha keys of the image name win over the arguments.
  sprite.SetPieceSize(pieceSize);
  sprite.cDiffuse = colour;
  sprite.SetAlpha(alpha);

  // "Folder/Name?KEY=value": the folder is the group, the rest (query keys
  // included) the pieces' name. The query may itself hold separators.
  const size_t queryAt = imageName.find(u'?');
  const size_t slashAt = imageName.find_last_of(u"/\\", queryAt);
  const bool hasFolder =
      slashAt != std::u16string::npos && (queryAt == std::u16string::npos || slashAt < queryAt);
  const std::u16string group = hasFolder ? imageName.substr(0, slashAt) : std::u16string();
  const std::u16string name = hasFolder ? imageName.substr(slashAt + 1) : imageName;
  sprite.SetAnimationGroup(group);
  sprite.SetAnimation(name);

  // Attaching the pieces turns every piece on again: the centre is left
  // out only after it.
  std::array<bool, RSprite9PcComposite::kPieceCount> shown;
  shown.fill(true);
  shown[4] = false;
  sprite.SetPieceFlags(shown);
}
