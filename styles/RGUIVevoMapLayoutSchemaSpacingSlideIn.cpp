/*
 * Runs a docked panel whose slider changes the gap between a map node and its sub-nodes while the
 * map is laid out again. Open stores the node, the receiver and the command, then shows the panel;
 * HandleInput passes events to the parts, and their ids arrive in OnCommand. Slider moves write to
 * the map at once, so closing has nothing left to apply. The open flag gates input, commands and
 * closing, and HideSlideIn is the shared way out.
 */
#include "styles/RGUIVevoMapLayoutSchemaSpacingSlideIn.h"

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "styles/RStylePanelsUi.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

std::u16string Tr(const std::u16string& english) {
  return RLang::GetInstance().Translate(english);
}

}  // namespace

RGUIVevoMapLayoutSchemaSpacingSlideIn::RGUIVevoMapLayoutSchemaSpacingSlideIn(bool bUseDPI)
    : RGUIStyleSlideIn(bUseDPI) {
  BuildParts();
}

RGUIVevoMapLayoutSchemaSpacingSlideIn::~RGUIVevoMapLayoutSchemaSpacingSlideIn() = default;

void RGUIVevoMapLayoutSchemaSpacingSlideIn::BuildParts() {
  ResetEditState();
  iCallerValue = 0;
  // The old parts go before new ones are made, because the three pointers below are simply
  // overwritten.
  RemoveAllChildren();

  pSlider = new RGUISliderH(kSliderId, this, bUseDPI);
  pSlider->fMin = kMinSpacing;
  pSlider->fMax = kMaxSpacing;
  pSlider->fStep = kSpacingStep;
  // A value on the slider's grid: 10 + 20 x 2 = 50. Open replaces it with the spacing of a live
  // node.
  pSlider->fVal = 50;
  AddChild(pSlider);

  pSubtreeBox = new RGUICheckBox(kSubtreeId, this, bUseDPI);
  pSubtreeBox->SetText(u"Apply to Subnodes");
  pSubtreeBox->SetTextHeight(30);
  pSubtreeBox->SetChecked(false);
  AddChild(pSubtreeBox);

  pDoneButton = new RGUIButton(kDoneId, this, nullptr, bUseDPI);
  // Beside the text: above it the 43-high button leaves the icon a few
  // pixels.
  pDoneButton->SetIconWithPosition(u"GUI/CheckBoxes/Simple/Checked", 1);
  pDoneButton->SetIconLimit(ScaledX(30), ScaledY(30));
  pDoneButton->SetText(u"Done");
  pDoneButton->SetTextHeight(25);
  AddChild(pDoneButton);

  SetAllowVerticalScroll(false);
  SetAllowHorizontalScroll(false);
  ctControlType = kType;
  ApplySkin();
  SetVisible(false);
}

float RGUIVevoMapLayoutSchemaSpacingSlideIn::ScaledX(float n) const {
  return bUseDPI ? DpiScaleX(n) : n;
}

float RGUIVevoMapLayoutSchemaSpacingSlideIn::ScaledY(float n) const {
  return bUseDPI ? DpiScaleY(n) : n;
}

float RGUIVevoMapLayoutSchemaSpacingSlideIn::GetDockHeight() const {
  // Unscaled this is 20 + 76.5 = 96.5. At that height the layout pass uses 2 + 45 = 47 down to the
  // slider's lower edge, which leaves 96.5 - 47 - 2 = 47.5 for the check box.
  return ScaledY(20 + 1.7f * 45);
}

void RGUIVevoMapLayoutSchemaSpacingSlideIn::UpdateTexts() {
  if (pSubtreeBox) pSubtreeBox->SetText(Tr(u"Apply to Subnodes").c_str());
  if (pDoneButton) pDoneButton->SetText(Tr(u"Done").c_str());
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUIVevoMapLayoutSchemaSpacingSlideIn::Open(RGUIVevoMapNode* node, int command,
                                                 int callerValue, RInput* receiver) {
  SetVisible(true);
  // BuildParts leaves the English texts in place; translating at each opening also picks up a
  // language changed since the last one.
  UpdateTexts();
  iDoneId = command;
  iCallerValue = callerValue;
  pReceiver = receiver;
  pTarget = node;
  pEditor = nullptr;
  // With a null or dead node the slider keeps its last value, and the panel still opens.
  if (node && IsControlAlive(node, RGUIVevoMapNode::kType) && pSlider) {
    pSlider->fVal = node->fSubNodeLayoutSpacing;
    pSlider->Invalidate();
  }
  bOpen = true;
  Show();
  InvalidateLayout();
}

RGUIVevoMapNode* RGUIVevoMapLayoutSchemaSpacingSlideIn::GetNode() const {
  // The stored pointer can outlive its control, so liveness is tested before the cast.
  return pTarget && IsControlAlive(pTarget, RGUIVevoMapNode::kType)
             ? static_cast<RGUIVevoMapNode*>(pTarget)
             : nullptr;
}

void RGUIVevoMapLayoutSchemaSpacingSlideIn::EndEditing(bool /*close*/) { HideSlideIn(); }

void RGUIVevoMapLayoutSchemaSpacingSlideIn::HideSlideIn() {
  // Done, the close command and EndEditing all end here; a repeated call stops at this test, so
  // one opening posts its command at most once.
  if (!bOpen) return;
  // Cleared before the base class hides the panel, so a call back into this method during that
  // step returns at once.
  bOpen = false;
  RGUIControl::HideSlideIn();
  // The receiver reads the node from the sender while the post is queued,
  // so the target stays until the next opening.
  if (iDoneId != 0 && pReceiver) RInput::PostMessageFrom(pReceiver, iDoneId, this);
}

// ---------------------------------------------------------------------------
// Input and commands.

bool RGUIVevoMapLayoutSchemaSpacingSlideIn::HandleInput(const RRectF& rect, float scale,
                                                        const RInputEvent* event,
                                                        bool /*fromParent*/) {
  if (!bOpen || event == nullptr) return false;
  if (event->uMessage == 9999) {
    HideSlideIn();
    return true;
  }
  // The dock hands events over without offering them to children; the
  // slider, box and button are what this panel is for.
  return RGUIPanel::HandleInput(rect, scale, event, true);
}

void RGUIVevoMapLayoutSchemaSpacingSlideIn::ApplySpacing() {
  if (!pTarget || !IsControlAlive(pTarget, RGUIVevoMapNode::kType) || !pSlider) return;
  auto* node = static_cast<RGUIVevoMapNode*>(pTarget);
  // Read afresh at each slider move, so the choice can change between two moves.
  const bool branch = pSubtreeBox && pSubtreeBox->IsChecked();
  const RStylePanelsUi::Table& ui = RStylePanelsUi::Get();
  if (ui.setSubNodeSpacing) {
    ui.setSubNodeSpacing(node, pSlider->fVal, branch);
  } else {
    // Without an installed entry only this node's value changes, whatever the check box says.
    node->fSubNodeLayoutSpacing = pSlider->fVal;
  }
  RelayoutFromTop(node);
}

bool RGUIVevoMapLayoutSchemaSpacingSlideIn::OnCommand(int id, RGUIControl* sender, void* data1,
                                                      void* data2) {
  if (!bOpen) return false;
  switch (id) {
    case kSliderId:
      ApplySpacing();
      return true;
    case kDoneId:
      // Marking comes before closing, so the document already counts as modified when the command
      // is posted.
      if (pTarget && IsControlAlive(pTarget, RGUIVevoMapNode::kType))
        MarkModified(static_cast<RGUIVevoMapNode*>(pTarget)->GetEditor());
      HideSlideIn();
      return true;
    case kCloseId:
      // Spacing applied by earlier moves stays, as nothing is taken back here.
      HideSlideIn();
      return true;
    default:
      return RGUIPanel::OnCommand(id, sender, data1, data2);
  }
}
