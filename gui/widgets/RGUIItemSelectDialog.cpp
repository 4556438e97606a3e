/*
 * Lets the user pick one or several items from a grid, or tick extra choices, and reports the
 * outcome to a target object. Filling adds buttons to one panel and check boxes or flat buttons to
 * another, while two maps keyed by item index hold the selection and the items' own commands. Open
 * fixes the mode, commands and target for one use. Clicks come back through OnCommand, which
 * either changes the selection or sends a message; the target's answer then decides whether the
 * dialog closes. A closed dialog keeps its items until ClearItems, so it can be filled and opened
 * again.
 */
#include "gui/widgets/RGUIItemSelectDialog.h"

#include <algorithm>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr uint32_t kEscape = 9999;
// The action bar's top edge, above the dialog.
constexpr int kActionBarTopEdge = 1;

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIItemSelectDialog::RGUIItemSelectDialog(bool bUseDPI) : RGUIControl(kControlType, bUseDPI) {
  BuildParts();
}

RGUIItemSelectDialog::~RGUIItemSelectDialog() { ClearItems(); }

RGUIControl* RGUIItemSelectDialog::Create(bool bUseDPI) {
  return new RGUIItemSelectDialog(bUseDPI);
}

float RGUIItemSelectDialog::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIItemSelectDialog::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Creates the parts in dependency order: ApplyTextHeights and ApplySkin use the title, both panels
// and both buttons without null checks, so they must follow the last AddChild. The dialog stays
// hidden until Open.
void RGUIItemSelectDialog::BuildParts() {
  sprDim.SetAnimationGroup(u"GUI/Misc");
  sprDim.SetAnimation(u"WhitePixel");
  sprDim.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprDim.SetAlpha(200);

  pTitle = new RGUIStaticText(bUseDPI);
  AddChild(pTitle);
  pShapePanel = new RGUIPanel(bUseDPI);
  pShapePanel->SetAllowHorizontalScroll(false);
  if (auto* bar = dynamic_cast<RGUIScrollBarV*>(pShapePanel->GetVerticalScrollBar())) {
    bar->SetWheelEnabled(true);
  }
  AddChild(pShapePanel);
  pChoicePanel = new RGUIPanel(bUseDPI);
  pChoicePanel->SetAllowHorizontalScroll(false);
  AddChild(pChoicePanel);
  // Both buttons and the shape items report to the dialog itself, so their clicks arrive in
  // OnCommand under the private negative ids and never reach the target directly.
  pCancelButton = new RGUIButton(kCancelId, this, nullptr, bUseDPI);
  AddChild(pCancelButton);
  pOkButton = new RGUIButton(kOkId, this, nullptr, bUseDPI);
  AddChild(pOkButton);
  ApplyTextHeights();

  ApplySkin();
  SetHidden(true);
}

void RGUIItemSelectDialog::ApplyTextHeights() {
  pTitle->SetTextHeight(ScaleY(30));
  pCancelButton->SetTextHeight(ScaleY(20));
  pOkButton->SetTextHeight(ScaleY(20));
}

// ---------------------------------------------------------------------------
// Items.

void RGUIItemSelectDialog::ClearItems() {
  // The ratio is reset here too, so SetAspectRatio has to be called after ClearItems and before
  // Open, which lays out the cells.
  fAspectRatio = 1.0f;
  if (pShapePanel) pShapePanel->RemoveAllChildren();
  if (pChoicePanel) pChoicePanel->RemoveAllChildren();
  mpSelected.clear();
  mpValues.clear();
}

void RGUIItemSelectDialog::AddShapeItem(const RGUIShape& shape, const std::u16string& caption,
                                        float margin, int value, bool selected) {
  // The index is the map size before insertion, so keys run 0, 1, 2 and match the child positions
  // in pShapePanel. That match holds only while items are added here and removed by ClearItems;
  // adding a child to the panel directly would shift it.
  const int index = static_cast<int>(mpSelected.size());
  // Items all carry the same command id; OnShapeItemClicked tells them apart by the sender's
  // position in the panel.
  auto* item = new RGUIButton(kShapeItemId, this, nullptr, bUseDPI);
  item->CopyShape(shape);
  if (!caption.empty()) {
    item->SetText(caption.c_str());
    item->SetTextHeight(ScaleY(20));
    item->SetTextColor(RGUIColorManager::GetInstance().GetColor(8));
  }
  if (margin != -1) item->SetMarginsAll(margin);
  mpSelected[index] = selected;
  item->SetHighlighted(selected);
  mpValues[index] = value;
  pShapePanel->AddChild(item);
}

void RGUIItemSelectDialog::AddCheckItem(const std::u16string& caption, bool checked,
                                        float textHeight) {
  // Command 0 and a null receiver make the box silent; its state is read later by its index in the
  // choice panel.
  AddChoiceItem(caption, checked, 0, nullptr, textHeight);
}

void RGUIItemSelectDialog::AddChoiceItem(const std::u16string& caption, bool checked,
                                         int commandId, RInput* receiver, float textHeight) {
  auto* box = new RGUICheckBox(commandId, receiver, bUseDPI);
  box->SetText(caption.c_str());
  box->SetChecked(checked);
  box->SetTextHeight(textHeight);
  box->SetTextColor(RGUIColorManager::GetInstance().GetColor(8));
  pChoicePanel->AddChild(box);
}

void RGUIItemSelectDialog::AddButton(const std::u16string& caption, int commandId,
                                     RInput* receiver, float textHeight) {
  auto* button = new RGUIButton(commandId, receiver, nullptr, bUseDPI);
  button->SetCurrentResource(u"GUI/Buttons/Flat");
  button->SetText(caption.c_str());
  button->SetTextHeight(textHeight);
  // Colours 8 and 1 are the ones ApplySkin gives to button choices, so a button added after the
  // last skin change looks the same as the others.
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  button->SetTextColor(skin.GetColor(8));
  button->SetColor(skin.GetColor(1));
  pChoicePanel->AddChild(button);
}

int RGUIItemSelectDialog::GetShapeItemCount() const { return pShapePanel->GetChildCount(); }

RGUIButton* RGUIItemSelectDialog::GetShapeItem(int index) const {
  return dynamic_cast<RGUIButton*>(pShapePanel->GetChild(index));
}

RGUIControl* RGUIItemSelectDialog::GetChoice(int index) const {
  return pChoicePanel->GetChild(index);
}

// The index counts buttons as well: with a button at 0 and a check box at 1, only index 1 can give
// true.
bool RGUIItemSelectDialog::IsItemChecked(int index) const {
  const RGUIControl* child = pChoicePanel->GetChild(index);
  if (child == nullptr || !child->IsCheckBox()) return false;
  const auto* box = dynamic_cast<const RGUICheckBox*>(child);
  return box != nullptr && box->IsChecked();
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUIItemSelectDialog::UpdateTexts() {
  RLang& lang = RLang::GetInstance();
  pCancelButton->SetText(lang.Translate(u"Cancel").c_str());
  pOkButton->SetText(lang.Translate(u"OK").c_str());
  // The limit is compared first so that a button is invalidated only when its limit really
  // changes, not on each call.
  const float limit = ScaleY(25);
  for (RGUIButton* button : {pCancelButton, pOkButton}) {
    if (button->iTextLimitH != limit) {
      button->iTextLimitH = limit;
      button->InvalidateAll(false);
    }
  }
}

// Stores the settings of this use before laying out, because LayoutShapeItems divides by iColumns
// and must see the new value. The size set here is a first guess from the screen; Update corrects
// it when the parent's area is smaller.
void RGUIItemSelectDialog::Open(int columns, bool multiSelect, int okCommand, int cancelCommand,
                                RInput* target, bool confirm) {
  UpdateTexts();
  DeactivateOtherControls(nullptr, true, true);
  SetVisible(true);
  bConfirm = confirm;
  bOpen = true;
  bMultiSelect = multiSelect;
  iColumns = std::max(1, columns);
  iOkCommand = okCommand;
  iCancelCommand = cancelCommand;
  pTarget = target;
  // The serial is taken together with the pointer so that TargetAlive can later notice a receiver
  // that is gone or replaced. A serial of 0 counts as no target, and then nothing is sent.
  uTargetSerial = RInput::GetRegisteredSerial(target);
  for (RGUIButton* button : {pOkButton, pCancelButton}) button->CancelPress();
  LayoutShapeItems();
  SetSize(std::min(ScaleY(400), GetScreenWidth()), std::min(ScaleY(600), GetScreenHeight()));
  InvalidateAll(false);
}

void RGUIItemSelectDialog::Hide() { Close(); }

// Keeps the items, the selection and the target, and sends nothing. IsShown can stay true after
// this for as long as the dim sprite is still drawn.
void RGUIItemSelectDialog::Close() {
  SetHidden(true);
  bOpen = false;
}

// ---------------------------------------------------------------------------
// Results.

bool RGUIItemSelectDialog::TargetAlive() const {
  // A target that died, or a newer receiver at its address, gets nothing.
  return uTargetSerial != 0 && RInput::GetRegisteredSerial(pTarget) == uTargetSerial;
}

// A false return has two meanings, which sent separates: with sent true the target refused and the
// dialog stays open, with sent false there was nobody to ask or no command to send, and the
// callers close.
bool RGUIItemSelectDialog::Send(int id, void* data1, void* data2, bool* sent) {
  *sent = false;
  if (id == 0 || !TargetAlive()) return false;
  *sent = true;
  return RInput::SendMessage(pTarget, id, this, data1, data2);
}

// In confirm and multiple mode a click only toggles the item; in direct mode it is the final
// choice and is sent at once.
bool RGUIItemSelectDialog::OnShapeItemClicked(RGUIControl* item) {
  const int index = pShapePanel->GetChildIndex(item);
  if (index < 0) return true;
  if (bConfirm || bMultiSelect) {
    const bool now = !item->bHighlighted;
    item->SetHighlighted(now);
    mpSelected[index] = now;
    // Single selection clears the others only when the clicked item was switched on. With item 0
    // selected, a click on 2 leaves only 2 selected; a second click on 2 leaves nothing selected,
    // and OK then shows the message.
    if (!bMultiSelect && now) {
      for (auto& [other, selected] : mpSelected) {
        if (other == index) continue;
        selected = false;
        if (RGUIControl* c = pShapePanel->GetChild(other)) c->SetHighlighted(false);
      }
    }
    return true;
  }
  mpSelected[index] = true;
  int chosen = index;
  const auto value = mpValues.find(index);
  // The item's own command wins when it is not 0. With an OK command of 50, an item of value 7
  // sends 7 and one of value 0 sends 50.
  const int id = value != mpValues.end() && value->second != 0 ? value->second : iOkCommand;
  bool sent = false;
  const bool answer = Send(id, &chosen, &mpSelected, &sent);
  if (!sent || answer) Close();
  return true;
}

bool RGUIItemSelectDialog::OnOk() {
  // In direct mode the click has already chosen, so OK does nothing.
  if (!bConfirm && !bMultiSelect) return true;
  int lowest = -1;
  const int size = static_cast<int>(mpSelected.size());
  // Walking down from the top leaves the lowest selected index in the variable: with items 1 and 3
  // selected it holds 3, then 1. In multiple mode the target reads the full choice from the map.
  for (int i = size - 1; i >= 0; --i) {
    const auto it = mpSelected.find(i);
    if (it != mpSelected.end() && it->second) lowest = i;
  }
  if (lowest < 0) {
    const RGuiHooks::Table hooks = RGuiHooks::Get();
    if (hooks.showActionBarMessage) {
      hooks.showActionBarMessage(RLang::GetInstance().Translate(u"You must select something"),
                                 kActionBarTopEdge);
    }
    return true;
  }
  bool sent = false;
  const bool answer = Send(iOkCommand, &lowest, &mpSelected, &sent);
  if (!sent || answer) Close();
  return true;
}

// Serves both the Cancel button and the escape message. The target gets null data pointers and may
// refuse by answering false, which keeps the dialog open; a cancel command of 0 closes without a
// message.
bool RGUIItemSelectDialog::OnCancel() {
  bool sent = false;
  const bool answer = Send(iCancelCommand, nullptr, nullptr, &sent);
  if (!sent || answer) Close();
  return true;
}

bool RGUIItemSelectDialog::OnCommand(int id, RGUIControl* sender, void* /*data1*/,
                                     void* /*data2*/) {
  switch (id) {
    case kCancelId:
      return bOpen ? OnCancel() : true;
    case kOkId:
      return bOpen ? OnOk() : true;
    case kShapeItemId:
      // A click that was on its way when the dialog closed chooses nothing.
      if (!bOpen || sender == nullptr) return true;
      return OnShapeItemClicked(sender);
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Input and state.

RRectF RGUIItemSelectDialog::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

// While open, the dialog consumes whatever event it gets, even one its children ignore, so nothing
// behind it reacts. A positioned event outside its rectangle is swallowed and does not close it.
bool RGUIItemSelectDialog::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                       bool /*fromParent*/) {
  if (event == nullptr || !bOpen) return false;
  if (event->uMessage == kEscape) {
    OnCancel();
    return true;
  }
  const RRectF own = OwnRect(rect, scale);
  if (event->bHasPosition && !InputHitsRect(own, event)) return true;
  RGUIControl::HandleInput(own, scale, event, true);
  return true;
}

bool RGUIItemSelectDialog::Tick() {
  const bool result = RGUIControl::Tick();
  if (bVisible) TickChildren();
  return result;
}

void RGUIItemSelectDialog::SetVisible(bool bShow) {
  // The dim sprite is a plain member, not a child control, so visibility and fading have to be
  // passed to it by hand.
  sprDim.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIItemSelectDialog::IsShown() const { return bOpen || sprDim.IsDrawn(); }

void RGUIItemSelectDialog::SetFade(bool fade) {
  sprDim.SetFade(fade);
  RGUIControl::SetFade(fade);
}

void RGUIItemSelectDialog::OnLanguageChanged() {
  // A closed dialog needs no update, since Open translates the button texts anew.
  if (!bOpen) return;
  UpdateTexts();
  InvalidateAll(false);
}
