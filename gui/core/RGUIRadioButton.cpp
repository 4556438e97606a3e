/*
 * Builds a mutually exclusive option on top of the check box: the base class handles clicks and
 * holds the checked state, and the code here clears the rest of the group. Both a click and
 * SetChecked(true) end in UncheckOthers, which calls SetChecked(false) on the others; that call
 * never starts another pass, so the exchange stops after one round. Update redraws the inherited
 * box and tick shapes as ring and dot.
 */
#include "gui/core/RGUIRadioButton.h"

#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"

namespace {

constexpr int kRadioButtonType = 6;
constexpr int kNodeContentChildType = 29;
const RColorRGBA kNoColour{0, 0, 0, 0};

// Passing over self keeps the button that was just checked from being cleared by its own pass.
void UncheckRadio(RGUIControl* control, const RGUIControl* self) {
  if (control == nullptr || control == self || control->ctControlType != kRadioButtonType) return;
  // Type 6 is only ever a radio button.
  static_cast<RGUICheckBox*>(control)->SetChecked(false);
}

}  // namespace

RGUIRadioButton::RGUIRadioButton(bool bUseDPI) : RGUICheckBox(bUseDPI) { BecomeRadioButton(); }

RGUIRadioButton::RGUIRadioButton(int commandId, RInput* receiver, bool bUseDPI)
    : RGUICheckBox(commandId, receiver, bUseDPI) {
  BecomeRadioButton();
}

void RGUIRadioButton::BecomeRadioButton() {
  ctControlType = kRadioButtonType;
  SetCurrentResource(u"GUI/RadioButtons/Default");
  ApplySkin();
}

RGUIControl* RGUIRadioButton::Create(bool bUseDPI) { return new RGUIRadioButton(bUseDPI); }

bool RGUIRadioButton::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool fromParent) {
  (void)fromParent;
  // Leaving early when already checked means that a set bIsChecked after the base call can only
  // come from this event, so the command is posted once per change.
  if (!bVisible || !bEnabled || bIsChecked) return false;
  const bool result = RGUICheckBox::HandleInput(rect, scale, event, true);
  if (bIsChecked) {
    UncheckOthers();
    RInput::PostMessageFrom(commandReceiver, iCommandId, this);
  }
  return result;
}

void RGUIRadioButton::SetChecked(bool checked) {
  if (checked == bIsChecked) return;
  RGUICheckBox::SetChecked(checked);
  if (checked) UncheckOthers();
}

void RGUIRadioButton::UncheckOthers() {
  if (parent == nullptr || !IsControlAlive(parent)) return;
  // With two or more children in the content child, the plain sibling rule below applies instead.
  if (parent->ctControlType == kNodeContentChildType && parent->GetChildCount() == 1) {
    RGUIControl* content = parent;
    RGUIControl* node = content->parent;
    if (node == nullptr || !IsControlAlive(node) || node->GetChildCount() < 2) return;
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* sibling = node->GetChild(i);
      // The content children are compared by their own parentRelationship; the button's is not
      // used here.
      if (sibling == nullptr || sibling == content ||
          sibling->ctControlType != kNodeContentChildType ||
          sibling->parentRelationship != content->parentRelationship) {
        continue;
      }
      // An empty content child has nothing to stand for it.
      if (sibling->GetChildCount() == 0) continue;
      UncheckRadio(sibling->GetChild(0), this);
    }
    return;
  }
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    RGUIControl* sibling = parent->GetChild(i);
    if (sibling != nullptr && sibling->parentRelationship == parentRelationship) {
      UncheckRadio(sibling, this);
    }
  }
}

void RGUIRadioButton::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  RGUICheckBox::ApplySkin();
  // Set after the base skin so that 200 by 40 wins over any size it applies.
  SetHeight(40);
  SetWidth(200);
  SetTextColor(RGUIColorManager::GetInstance().GetTextColor());
}

bool RGUIRadioButton::LoadXml(RXMLTag* tag) {
  Invalidate();
  return RGUICheckBox::LoadXml(tag);
}

void RGUIRadioButton::Update() {
  if (!bVisible) return;
  RGUICheckBox::Update();
  const float H = iHeight;
  const float o = 0.1f * H;
  // At a height of 40, o is 4, g is 32 and the frame thickness t is 32 * 0.2 / 2.5 = 2.56.
  const float g = 0.8f * H;
  const RColorRGBA colour = GetColor();

  box.SetTypeAndRadius(RGUIShape::kEllipse, o);
  box.SetBackColor(kNoColour);
  box.SetFrameColor(colour);
  const float t = g * 0.2f / 2.5f;
  box.fFrameThickness = t;
  box.pathFrame.SetLineWidth(t);
  box.pathShadow.SetLineWidth(2 * t);
  // As on the check box: the shadow's grey disc would show through the
  // unfilled ring.
  box.bDoShadow = false;
  box.SetBounds(o, o, g, g);

  // Drops whatever path the tick already has, so only the dot is drawn. Its centre is read from
  // the box, so SetBounds must come first.
  tick.ClearPath(true);
  tick.AddEllipse(box.ptPosition.x + g / 2, box.ptPosition.y + g / 2, g / 4, g / 4);
  tick.SetLineColor(colour);
  tick.cFillColor = colour;
  tick.bFill = !(colour == kNoColour);
  tick.SetAlpha(colour.a);
  tick.SetLineWidth(g * 0.2f * 0.5f);
  tick.SetVisible(bVisible && bIsChecked);
  KeepPartsAlpha();
}
