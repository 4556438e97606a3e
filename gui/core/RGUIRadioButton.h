#pragma once
// RGUIRadioButton: a check box (control type 6, element "RadioButton")
// drawn as a round frame with a round dot, whose checked state is exclusive
// within its group: the radio buttons with the same parent and the same
// parentRelationship. A radio button that is the only child of a map node's
// content child (type 29) groups with the content children beside that one
// with its parentRelationship, each standing for its first child. Checking
// it, by a click or SetChecked(true), unchecks the rest of the group; a
// click also posts the command id. Main thread only; nothing fails.
#include "gui/core/RGUICheckBox.h"

class RGUIRadioButton : public RGUICheckBox {
 public:
  // A check box turned type 6 with the "GUI/RadioButtons/Default" skin.
  explicit RGUIRadioButton(bool bUseDPI);
  RGUIRadioButton(int commandId, RInput* receiver, bool bUseDPI);

  // The control factory's routine for type 6.
  static RGUIControl* Create(bool bUseDPI);

  // Refused (false) while checked, hidden or disabled: a radio button is
  // not unchecked by a click.
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool LoadXml(RXMLTag* tag) override;
  void ApplySkin() override;
  void Update() override;
  void SetChecked(bool checked) override;

  // SetChecked(false) on every other radio button of the group.
  void UncheckOthers();

 private:
  void BecomeRadioButton();
};
