#include "styles/RGUIColorPicker.h"

#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RTextFormatBars.h"

RGUIColorPicker::RGUIColorPicker(bool bUseDPI) : RGUIControl(kType, bUseDPI) {}

RGUIColorPicker::~RGUIColorPicker() = default;

RGUIControl* RGUIColorPicker::Create(bool bUseDPI) { return new RGUIColorPicker(bUseDPI); }

void RGUIColorPicker::AddColorTarget(const std::u16string& icon, const std::u16string& label,
                                     RSprite* preview, const RRectF& placement,
                                     const RColorRGBA& colour) {
  Target target;
  target.icon = icon;
  target.label = label;
  target.preview.reset(preview);
  target.placement = placement;
  target.colour = colour;
  vTargets.push_back(std::move(target));
}

void RGUIColorPicker::Show(int32_t chosenId, int32_t cancelId, RInput* receiver,
                           const std::u16string& title, void* palettes, bool offerTransparent,
                           bool /*showPalettes*/, const RRectF& anchor,
                           const RColorRGBA& /*skinColour*/) {
  iChosenId = chosenId;
  iCancelId = cancelId;
  sTitle = title;
  pPalettes = palettes;
  bOfferTransparent = offerTransparent;
  rcAnchor = anchor;
  // No choice can be made yet: the caller's cancel path restores its state.
  RInput::PostMessageFrom(receiver, cancelId, this);
}

void RGUIColorPicker::OpenPaletteEditor(int32_t /*confirmId*/, int32_t cancelId,
                                        RInput* receiver, const std::u16string& /*paletteName*/) {
  // Posted without a sender: the picker is gone before it is delivered.
  RInput::PostMessageId(receiver, cancelId);
  DeleteLater();
}

RColorRGBA RGUIColorPicker::FindValue(int target) const {
  const Target* t = GetTarget(target);
  return t != nullptr ? t->colour : RColorRGBA(0, 0, 0, 0);
}

RColorRGBA RGUIColorPicker::GetColor() const { return FindValue(0); }

void RGUIColorPicker::Draw(RRectF& /*rect*/, float /*scale*/) {}

const RGUIColorPicker::Target* RGUIColorPicker::GetTarget(int index) const {
  if (index < 0 || index >= static_cast<int>(vTargets.size())) return nullptr;
  return &vTargets[static_cast<size_t>(index)];
}

namespace {

RGUIControl* CreatePicker() { return new RGUIColorPicker(true); }

void AddTarget(RGUIControl* picker, const std::u16string& icon, const std::u16string& label,
               RSprite* preview, float x, float y, float w, float h, const RColorRGBA& colour) {
  RRectF placement;
  placement.left = x;
  placement.top = y;
  placement.right = x + w;
  placement.bottom = y + h;
  static_cast<RGUIColorPicker*>(picker)->AddColorTarget(icon, label, preview, placement, colour);
}

void ShowPicker(RGUIControl* picker, int32_t chosenId, int32_t cancelId, RInput* receiver,
                const std::u16string& title, void* palettes, bool offerTransparent,
                bool showPalettes, const RRectF& anchor, const RColorRGBA& skinColour) {
  static_cast<RGUIColorPicker*>(picker)->Show(chosenId, cancelId, receiver, title, palettes,
                                              offerTransparent, showPalettes, anchor, skinColour);
}

}  // namespace

void RGUIColorPicker::Install() {
  RegisterControlType(kType, &RGUIColorPicker::Create, nullptr);
  RTextFormatBars::ColorPickerUi ui;
  ui.create = &CreatePicker;
  ui.addColorTarget = &AddTarget;
  ui.show = &ShowPicker;
  RTextFormatBars::SetColorPickerUi(ui);
}
