/*
 * Runs a modal dialog with one to three single-line fields, or one rich-text editor, and reports
 * the result to a target as commands. The parts are built once, hidden, and reused: SetupField and
 * Show prepare the fields, ShowWithTextFormat the editor, and Reset closes and clears the settings
 * for the next use. iMode chooses the form: 0 to 2 mean one to three fields, 3 the editor. Buttons
 * and keys come in through OnCommand and HandleInput and end in Accept or Cancel, where the
 * target's answer decides whether the dialog closes. The target is kept with its registration
 * serial, which is compared before each send.
 */
#include "gui/widgets/RGUIInputDialog.h"

#include "gui/core/RGUIColorManager.h"

#include <algorithm>
#include <initializer_list>

#include "foundation/RAppLock.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/ROpenInputDialogs.h"
#include "gui/widgets/RTextFormatBars.h"
#include "render/RSpriteTextSingleline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RSoftKeyboardHandler.h"

namespace {

// HandleInput lets these four messages go on when no part of the dialog used them; it keeps the
// rest.
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kCharacter = 258;
constexpr uint32_t kTextInput = 99;
constexpr uint32_t kEscape = 9999;
constexpr int kColorPickerType = 31;
// The action bar's top edge: the message stands above the dimmed screen's
// centre, where the dialog is.
constexpr int kActionBarTopEdge = 1;

// A missing control and a null text both give an empty string, so callers need no test.
std::u16string TextOf(const RGUIControl* control) {
  const char16_t* text = control ? control->GetText() : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

// Without a registered hook the message is dropped.
void ShowActionBarMessage(const std::u16string& text) {
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  if (hooks.showActionBarMessage) hooks.showActionBarMessage(text, kActionBarTopEdge);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIInputDialog::RGUIInputDialog(bool bUseDPI) : RGUIControl(kControlType, bUseDPI) {
  BuildParts();
}

// The picker is not a child and may already be gone, so the stored pointer is checked against the
// living controls of its type before it is used. The note at the end pairs with the one in
// BuildParts: the dialog is noted from construction to destruction, not just while it is shown.
RGUIInputDialog::~RGUIInputDialog() {
  RMutexLock lock(GetAppLock());
  if (IsControlAlive(pColorPicker, kColorPickerType)) pColorPicker->DeleteLater();
  pColorPicker = nullptr;
  NoteInputDialogOpen(this, false);
}

RGUIControl* RGUIInputDialog::Create(bool bUseDPI) { return new RGUIInputDialog(bUseDPI); }

float RGUIInputDialog::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIInputDialog::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

RColorRGBA RGUIInputDialog::Contrast(const RColorRGBA& colour) { return ContrastingColor(colour); }

void RGUIInputDialog::BuildParts() {
  RMutexLock lock(GetAppLock());
  NoteInputDialogOpen(this, true);

  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  sprBackdrop.cDiffuse = RColorRGBA(255, 255, 255, 255);
  sprBackdrop.SetAlpha(255);
  sprDim.SetAnimationGroup(u"GUI/Misc");
  sprDim.SetAnimation(u"WhitePixel");
  sprDim.cDiffuse = RColorRGBA(20, 20, 20, 255);
  // 200 of 255 leaves about a fifth of what lies behind visible.
  sprDim.SetAlpha(200);

  pTitle = new RGUIStaticText(bUseDPI);
  AddChild(pTitle);
  // The command ids come from arrays indexed by field, and OnCommand walks the same arrays to find
  // the field an id belongs to. A new id has to be added at the same index in both places.
  for (int i = 0; i < 3; ++i) {
    Field& field = fields[i];
    field.pLabel = new RGUIStaticText(bUseDPI);
    AddChild(field.pLabel);
    field.pEditBox = new RGUIEditTextSingleline(this, bUseDPI);
    field.pEditBox->iTextChangedId = kTextChangedIds[i];
    field.pEditBox->iEnterId = kEnterIds[i];
    field.pEditBox->iTabId = kTabIds[i];
    field.pEditBox->SetForbiddenChars(kDefaultForbidden);
    AddChild(field.pEditBox);
    field.pColorButton = new RGUIButton(kColorButtonIds[i], this, nullptr, bUseDPI);
    field.pColorButton->SetCurrentResource(u"GUI/Buttons/Flat");
    field.pColorButton->SetIcon(u"Icons/Simple/64x64/ColorPicker");
    field.pColorButton->AddDropShadow();
    AddChild(field.pColorButton);
  }
  pRichText = new RGUIEditTextMultiline(this, bUseDPI);
  pRichText->SetTextHeight(ScaleY(20));
  pRichText->SetTextColor(RColorRGBA(20, 20, 20, 254));
  pRichText->SetUseSnapshot(false);
  AddChild(pRichText);
  const auto makeButton = [this](int command) {
    auto* button = new RGUIButton(command, this, nullptr, bUseDPI);
    button->iTextLimitH = ScaleY(25);
    AddChild(button);
    return button;
  };
  pCancelButton = makeButton(kCancelId);
  pSecondButton = makeButton(kSecondId);
  pOkButton = makeButton(kOkId);
  ApplyTextHeights();

  // The dialog's own parts come first: the title, three parts for each of three fields, the editor
  // and three buttons, 14 in all. A part of its own added below this line would be counted among
  // the extra children.
  iFirstExtraChild = GetChildCount();
  SetHidden(true);
  ApplySkin();
}

// Uses the parts without null tests, so it can run only once BuildParts has made them all.
void RGUIInputDialog::ApplyTextHeights() {
  pTitle->SetTextHeight(ScaleY(30));
  for (Field& field : fields) {
    field.pLabel->SetTextHeight(ScaleY(22));
    field.pEditBox->SetTextHeight(ScaleY(30));
  }
  for (RGUIButton* button : {pCancelButton, pSecondButton, pOkButton}) {
    button->SetTextHeight(ScaleY(20));
  }
}

// Takes over the form and the start texts. The commands, the target and bOpen are not copied here,
// so the copy still has to be shown with its own.
void RGUIInputDialog::CopyProperties(const RGUIInputDialog& other) {
  if (this == &other) return;
  iMode = other.iMode;
  for (int i = 0; i < 3; ++i) {
    fields[i].sInitialText = other.fields[i].sInitialText;
    fields[i].bShowColorButton = other.fields[i].bShowColorButton;
  }
  CopyFrom(&other);
  InvalidateAll(false);
}

RGUIStaticText* RGUIInputDialog::GetLabel(int index) const {
  return index >= 0 && index < 3 ? fields[index].pLabel : nullptr;
}
RGUIEditTextSingleline* RGUIInputDialog::GetEditBox(int index) const {
  return index >= 0 && index < 3 ? fields[index].pEditBox : nullptr;
}
RGUIButton* RGUIInputDialog::GetColorButton(int index) const {
  return index >= 0 && index < 3 ? fields[index].pColorButton : nullptr;
}

// ---------------------------------------------------------------------------
// Setting up and showing.

void RGUIInputDialog::SetupField(int index, const std::u16string& label,
                                 const std::u16string& initialText,
                                 const std::u16string& allowedChars,
                                 const std::u16string& forbiddenChars, bool showColorButton,
                                 const RColorRGBA& textColor) {
  // An index outside 0 to 2 is ignored.
  if (index < 0 || index > 2) return;
  Field& field = fields[index];
  field.bShowColorButton = showColorButton;
  field.sInitialText = initialText;
  // The colon decides where the caption goes: "Name:" stands in the label beside the box, "Name"
  // becomes the hint inside it. The other place is emptied, since the parts are reused and may
  // hold an earlier caption.
  if (RStringUtils::EndsWith(label, u":")) {
    field.pLabel->SetText(label.c_str());
    field.pEditBox->SetHint(u"");
  } else {
    field.pLabel->SetText(u"");
    field.pEditBox->SetHint(label);
    field.pEditBox->InvalidateAll(true);
  }
  field.pEditBox->SetText(initialText.c_str());
  field.pEditBox->SetTextColor(textColor);
  // The background follows the text colour, so that light text gets a dark box and the reverse;
  // the colour button shows the same pair.
  field.pEditBox->SetBackgroundColor(Contrast(textColor));
  field.pColorButton->SetIconColor(textColor);
  field.pColorButton->SetColor(Contrast(textColor));
  // An empty list leaves the box's present rule in place. Reset puts the defaults back, so rules
  // given here last until the dialog closes, and fields have to be set up again for the next
  // showing.
  if (!allowedChars.empty()) field.pEditBox->SetAllowedChars(allowedChars);
  if (!forbiddenChars.empty()) field.pEditBox->SetForbiddenChars(forbiddenChars);
}

void RGUIInputDialog::Show(int mode, const std::u16string& title, int okCommand,
                           int cancelCommand, RInput* target, const std::u16string& okText,
                           const std::u16string& cancelText, int secondCommand,
                           const std::u16string& secondText) {
  // The editor form cannot be asked for here: a mode of 3 or more becomes 2, a negative one 0.
  iMode = std::clamp(mode, 0, 2);
  bOpen = true;
  // Accept puts the start texts back into all three boxes after the second command, so texts of
  // fields not used this time must not linger.
  if (iMode == 0) fields[1].sInitialText.clear();
  if (iMode <= 1) fields[2].sInitialText.clear();

  pTitle->SetText(title.c_str());
  pOkButton->SetText(okText.c_str());
  pCancelButton->SetText(cancelText.c_str());
  pSecondButton->SetText(secondText.c_str());
  iOkCommand = okCommand;
  iCancelCommand = cancelCommand;
  iSecondCommand = secondCommand;
  pTarget = target;
  // The address alone cannot tell the target from a later receiver in the same memory; the serial
  // can.
  uTargetSerial = RInput::GetRegisteredSerial(target);

  if (iMode == 0) {
    // The single-field form is 350 units wide, or the screen less 20 when that is smaller:
    // unscaled, a 320 wide screen gives 300.
    SetSize(std::min(GetScreenWidth() - ScaleX(20), ScaleY(350)), ScaleY(240));
  }
  InvalidateAll(false);
  // SetVisible reads iSecondCommand to decide on the second button, so the commands have to be
  // stored before this call.
  SetVisible(true);
  // The buttons are reused, and a press begun during an earlier showing must not carry over.
  CancelButtonPresses();
  // An earlier ShowWithTextFormat may have left the editor's format button on.
  pRichText->SetFormatButtonOptions(false, nullptr, nullptr, nullptr, 1, 0.66f);
  bFormatButton = false;
  AddToTopLayer(this);
  fields[0].pEditBox->SetActivated(true, nullptr, true, true);
}

// Opens the editor form, which Show cannot reach. textColor and textHeight style the editor
// directly only when no textFormat is passed.
void RGUIInputDialog::ShowWithTextFormat(
    const std::u16string& title, const std::u16string& text, const RSpriteTextFormat* textFormat,
    int alignment, float textHeight, const RColorRGBA& textColor,
    const RColorRGBA& editorBackground, const RColorRGBA& backdropColor, int okCommand,
    int cancelCommand, RInput* target, const std::u16string& okText,
    const std::u16string& cancelText, const std::u16string& allowedChars,
    const std::u16string& forbiddenChars, int secondCommand, const std::u16string& secondText,
    bool showFormatButton, void* toolValue1, void* toolValue2, void* toolValue3) {
  iMode = 3;
  bOpen = true;
  // The first field's start text doubles as the editor's: Accept puts it back after the second
  // command.
  fields[0].sInitialText = text;
  fields[1].sInitialText.clear();
  fields[2].sInitialText.clear();

  sprBackdrop.cDiffuse = backdropColor;
  sprBackdrop.SetAlpha(backdropColor.a);
  pTitle->SetText(title.c_str());
  pRichText->SetText(text.c_str());
  if (!allowedChars.empty()) pRichText->SetAllowedChars(allowedChars);
  if (!forbiddenChars.empty()) pRichText->SetForbiddenChars(forbiddenChars);
  if (textFormat == nullptr) {
    pRichText->SetTextColor(textColor);
    pRichText->SetTextHeight(textHeight);
  }
  pRichText->SetBackgroundColor(editorBackground);

  pOkButton->SetText(okText.c_str());
  pCancelButton->SetText(cancelText.c_str());
  pSecondButton->SetText(secondText.c_str());
  iOkCommand = okCommand;
  iCancelCommand = cancelCommand;
  iSecondCommand = secondCommand;
  pTarget = target;
  uTargetSerial = RInput::GetRegisteredSerial(target);

  InvalidateAll(false);
  SetVisible(true);
  CancelButtonPresses();
  bFormatButton = showFormatButton;
  if (bFormatButton) {
    pRichText->SetFormatButtonOptions(true, toolValue1, toolValue2, toolValue3, 1, 0.66f);
    RSpriteTextFormat format;
    if (textFormat) {
      format = *textFormat;
    } else {
      // The colour needs a range of at least one character: "hello" gives 0 to 5, an empty text 0
      // to 1.
      const uint32_t length = std::max<uint32_t>(1, static_cast<uint32_t>(text.size()));
      format.SetTextColor(textColor, 0, length);
    }
    // Scales the local copy, so the caller's format stays as it was and can be passed again
    // without being scaled twice.
    format.ScaleTextHeightsForDpi();
    pRichText->SetTextFormat(format);
  } else {
    pRichText->SetFormatButtonOptions(false, nullptr, nullptr, nullptr, 1, 0.66f);
  }
  pRichText->SetAlignment(alignment);
  AddToTopLayer(this);
  pRichText->SetActivated(true, nullptr, true, true);
}

// Closes the dialog and forgets the target. The boxes' texts are not cleared here; only the start
// texts, the commands and the fields' character rules go back to their defaults.
void RGUIInputDialog::Reset() {
  SetHidden(true);
  pRichText->SetFormatButtonOptions(false, nullptr, nullptr, nullptr, 1, 0.66f);
  bOpen = false;
  iOkCommand = 0;
  iSecondCommand = 0;
  iCancelCommand = 0;
  pTarget = nullptr;
  // With serial 0 both Accept and Cancel treat the target as gone.
  uTargetSerial = 0;
  bFormatButton = false;
  for (Field& field : fields) {
    field.pEditBox->SetAllowedChars(u"");
    field.pEditBox->SetForbiddenChars(kDefaultForbidden);
    field.sInitialText.clear();
    // Gives up the keyboard, which a hidden box would otherwise keep.
    if (field.pEditBox->bActivated) field.pEditBox->SetActivated(false, nullptr, true, true);
  }
  if (pRichText->bActivated) pRichText->SetActivated(false, nullptr, true, true);
}

std::u16string RGUIInputDialog::GetFieldText(int index) const {
  return index >= 0 && index < 3 ? TextOf(fields[index].pEditBox) : std::u16string();
}

RColorRGBA RGUIInputDialog::GetFieldTextColor(int index) const {
  return index >= 0 && index < 3 ? fields[index].pEditBox->GetTextColor()
                                 : RColorRGBA(0, 0, 0, 255);
}

void RGUIInputDialog::CancelButtonPresses() {
  for (RGUIButton* button : {pOkButton, pSecondButton, pCancelButton}) button->CancelPress();
}

// Modes 0, 1 and 2 give 1, 2 and 3 fields. The editor form gives 0, so loops over the used fields
// do nothing there.
int RGUIInputDialog::UsedFieldCount() const { return iMode <= 2 ? iMode + 1 : 0; }
int RGUIInputDialog::ButtonCount() const { return iSecondCommand != 0 ? 3 : 2; }

// At most one index is answered, the lowest active one; -1 means that no field has the keyboard,
// as when the editor has it.
int RGUIInputDialog::ActiveField() const {
  for (int i = 0; i < 3; ++i) {
    if (fields[i].pEditBox->bActivated) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Results.

int RGUIInputDialog::FindInvalidField() const {
  // Goes from the last used field to the first, so with several bad fields the last one is
  // reported. Unused fields are left out, as the user could not correct them.
  for (int i = UsedFieldCount() - 1; i >= 0; --i) {
    if (fields[i].pEditBox->GetContent()->HasInvalidChars()) return i;
  }
  return -1;
}

// A list of allowed characters takes precedence over the forbidden ones, and the wording follows
// the list that is shown.
void RGUIInputDialog::ShowInvalidCharsMessage(int index) const {
  const RGUIEditTextSingleline* box = fields[index].pEditBox;
  const std::u16string allowed = box->GetAllowedChars();
  std::u16string chars = allowed.empty() ? box->GetForbiddenChars() : allowed;
  // Line breaks, tabs and backspaces cannot be read in a message: a forbidden list of a slash and
  // a line break is shown as just the slash in quotes.
  RStringUtils::RemoveChars(chars, u"\r\n\t\b");
  const std::u16string lead =
      allowed.empty() ? RLang::GetInstance().Translate(u"These characters are not allowed")
                      : RLang::GetInstance().Translate(u"You can only use the following characters");
  ShowActionBarMessage(lead + u": \"" + chars + u"\"");
}

// Serves OK and the second button. Both first send the OK command, and the target's true means the
// input was taken. OK then closes the dialog; the second button sends its own command too and
// makes the dialog ready for another entry. The answer is true on every path, since the button
// press is used up even when the dialog stays open.
bool RGUIInputDialog::Accept(int command) {
  if (iMode <= 2) {
    const int bad = FindInvalidField();
    if (bad >= 0) {
      ShowInvalidCharsMessage(bad);
      return true;
    }
  }
  // With no command to send, accepting just closes the dialog.
  if (iOkCommand == 0) {
    Reset();
    return true;
  }
  // A target that died, or a newer receiver at its address, answers false.
  const auto send = [this](int id, void* data1, void* data2) {
    if (uTargetSerial == 0 || RInput::GetRegisteredSerial(pTarget) != uTargetSerial) return false;
    return RInput::SendMessage(pTarget, id, this, data1, data2);
  };
  // Declared out here because data2 points to it in both sends; inside the branch it would be gone
  // before the first.
  RSpriteTextFormat format;
  void* data1 = nullptr;
  void* data2 = nullptr;
  if (iMode == 3) {
    format = pRichText->GetTextFormat();
    // The pointers lead into the control's text and a local format, so the target has to copy what
    // it wants to keep before it returns. In the field forms the first two texts are passed; a
    // third can be read from the sender with GetFieldText(2).
    data1 = const_cast<char16_t*>(pRichText->GetText());
    data2 = &format;
  } else {
    data1 = const_cast<char16_t*>(fields[0].pEditBox->GetText());
    data2 = const_cast<char16_t*>(fields[1].pEditBox->GetText());
  }
  // A refusal, or a target that is gone, leaves the dialog open with the texts as typed, and the
  // second command is not sent.
  if (!send(iOkCommand, data1, data2)) return true;
  if (command == kOkId) {
    Reset();
    return true;
  }
  if (iSecondCommand != 0) send(iSecondCommand, data1, data2);
  if (!bOpen) return true;  // a handler closed the dialog
  if (iMode == 3) {
    pRichText->SetText(fields[0].sInitialText.c_str());
    pRichText->GetContent()->SetCaretPosition(pRichText->GetTextLength());
  } else {
    // The boxes return to their start texts with the caret at the end, and the first field gets
    // the keyboard, so the next entry can be typed at once.
    for (Field& field : fields) {
      field.pEditBox->SetText(field.sInitialText.c_str());
      field.pEditBox->GetContent()->SetCaretPosition(field.pEditBox->GetTextLength());
    }
    MoveToField(0);
  }
  return true;
}

// Without a cancel command the dialog closes unasked. The answer is true even when the target
// refuses, so Escape is used up here and does not reach anything behind.
bool RGUIInputDialog::Cancel() {
  if (iCancelCommand != 0) {
    const bool alive =
        uTargetSerial != 0 && RInput::GetRegisteredSerial(pTarget) == uTargetSerial;
    // Only a living target may keep the dialog open: one that died cannot
    // answer, and a modal dialog nobody can close would swallow all input.
    if (alive && !RInput::SendMessage(pTarget, iCancelCommand, this, nullptr, nullptr)) {
      return true;
    }
  }
  Reset();
  return true;
}

// Changing fields deactivates one box and activates another; bKeepRaised is set around the change
// so that the soft keyboard stays up. The lock is held only while the flag is written, not during
// SetActivated. The index must be 0 to 2, as it is not tested.
void RGUIInputDialog::MoveToField(int index) {
  RGUIEditTextSingleline* box = fields[index].pEditBox;
  RSoftKeyboardHandler& keyboard = GetSoftKeyboardHandler();
  {
    RMutexLock lock(keyboard.mtxKeyboard);
    keyboard.bKeepRaised = true;
  }
  box->SetActivated(true, nullptr, true, true);
  box->GetContent()->SetCaretPosition(box->GetTextLength());
  RMutexLock lock(keyboard.mtxKeyboard);
  keyboard.bKeepRaised = false;
}

void RGUIInputDialog::OpenColorPicker(int field) {
  const RTextFormatBars::ColorPickerUi ui = RTextFormatBars::GetColorPickerUi();
  // The picker comes through registered functions; if one is missing or no picker is made, the
  // button does nothing and the fields keep their state.
  if (!ui.create || !ui.addColorTarget || !ui.show) return;
  RGUIControl* picker = ui.create();
  if (picker == nullptr) return;
  pColorPicker = picker;
  const int active = ActiveField();
  if (active >= 0) fields[active].pEditBox->SetActivated(false, nullptr, true, true);
  RGUIEditTextSingleline* box = fields[field].pEditBox;
  const RColorRGBA colour = box->GetTextColor();
  // The preview shows the field's own text in its present colour, or a sample when there is
  // nothing to show.
  std::u16string text = TextOf(box);
  if (text.empty()) text = RLang::GetInstance().Translate(u"Sample Text");
  auto* preview = new RSpriteTextSingleline();
  preview->SetText(text);
  preview->SetTextHeight(DpiScaleY(35));
  preview->SetTextColor(colour);
  ui.addColorTarget(picker, u"", u"", preview, DpiScaleX(-3), DpiScaleY(25), DpiScaleX(380),
                    DpiScaleY(60), colour);
  RGUIButton* button = fields[field].pColorButton;
  RRectF anchor = button->GetTargetScreenRect(true, false);
  // Makes the anchor three times as high as the button, downwards: a button from 100 to 140 gives
  // 100 to 220. Its width is then set to 265 scaled units, whatever the button's width.
  anchor.bottom += 2 * (anchor.bottom - anchor.top);
  anchor.right = anchor.left + ScaleY(265);
  // The ids belong to the field, so the answer comes back through OnCommand to OnColorChosen with
  // the right index.
  ui.show(picker, kColorChosenIds[field], kColorCancelledIds[field], this,
          RLang::GetInstance().Translate(u"Change Text Color"), pColorList, false, true, anchor,
          RGUIColorManager::GetInstance().GetColor(1));
}

void RGUIInputDialog::OnColorChosen(int field) {
  // The picker lives on its own and may be gone when the command arrives, so the stored pointer is
  // tested before it is read.
  if (!IsControlAlive(pColorPicker, kColorPickerType)) return;
  const RColorRGBA colour = pColorPicker->GetColor();
  fields[field].pEditBox->SetTextColor(colour);
  fields[field].pEditBox->SetBackgroundColor(Contrast(colour));
  fields[field].pColorButton->SetIconColor(colour);
  fields[field].pColorButton->SetColor(Contrast(colour));
}

// Enter walks through the used fields and accepts in the last one: in mode 1 it goes from field 0
// to field 1, and from there to Accept. In the editor form it is used up without effect.
bool RGUIInputDialog::OnEnter() {
  if (iMode == 3) return true;
  const int active = ActiveField();
  if (active < 0) return true;
  if (active < iMode) {
    MoveToField(active + 1);
    return true;
  }
  if (active == iMode) {
    fields[active].pEditBox->SetActivated(false, nullptr, true, true);
    // When there is a second button Enter acts as that one, so entries can be typed one after
    // another without the dialog closing.
    return Accept(iSecondCommand != 0 ? kSecondId : kOkId);
  }
  return true;
}

// Goes forward only and stops at the last used field; unlike Enter it does not accept there.
bool RGUIInputDialog::OnTab() {
  const int active = ActiveField();
  if ((iMode == 1 || iMode == 2) && active >= 0 && active < iMode) MoveToField(active + 1);
  return true;
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUIInputDialog::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                void* /*data2*/) {
  for (int i = 0; i < 3; ++i) {
    // The dialog reads the texts when it accepts, so a change needs no action, and a cancelled
    // picker leaves the colours as they were.
    if (id == kTextChangedIds[i] || id == kColorCancelledIds[i]) return true;
    if (id == kEnterIds[i]) return OnEnter();
    if (id == kTabIds[i]) return OnTab();
    if (id == kColorButtonIds[i]) {
      OpenColorPicker(i);
      return true;
    }
    if (id == kColorChosenIds[i]) {
      OnColorChosen(i);
      return true;
    }
  }
  switch (id) {
    case kOkId:
    case kSecondId:
      return Accept(id);
    case kCancelId:
      return Cancel();
    default:
      return false;
  }
}

// Turns the parent's rectangle into the dialog's own. With scale 0.5, rect.top 0, iRelativeY 60
// and iHeight 240 the dialog runs from 120 to 600.
RRectF RGUIInputDialog::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

bool RGUIInputDialog::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool /*fromParent*/) {
  if (event == nullptr || !bOpen || !bVisible) return false;
  // Tested before the children see the event, so Escape cancels even while a field has the
  // keyboard.
  if (event->uMessage == kEscape) return Cancel();
  if (RGUIControl::HandleInput(OwnRect(rect, scale), scale, event, true)) return true;
  const uint32_t m = event->uMessage;
  // Keys go on to whoever has the keyboard; the pointer stays here.
  return !(m == kKeyDown || m == kKeyUp || m == kCharacter || m == kTextInput);
}

// ---------------------------------------------------------------------------
// State.

bool RGUIInputDialog::Tick() {
  const bool result = RGUIControl::Tick();
  TickChildren();
  if (bOpen) {
    const RRectF screen = GetSavedScreenRect(false);
    // Layout is renewed only when an edge of the screen rectangle has moved. The new rectangle is
    // stored first, so one change causes one layout.
    if (screen.top != rLastScreen.top || screen.left != rLastScreen.left ||
        screen.bottom != rLastScreen.bottom || screen.right != rLastScreen.right) {
      rLastScreen = screen;
      InvalidateAll(false);
    }
  }
  return result;
}

// The panel shape and the dimming sprite are members, not children, so they are switched by hand.
// The second button is hidden last, because showing the dialog may show its children as well.
void RGUIInputDialog::SetVisible(bool bShow) {
  shpPanel.SetVisible(bShow);
  sprDim.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
  if (bShow && iSecondCommand == 0) pSecondButton->SetVisible(false);
}

// After hiding, the dialog counts as shown for as long as the panel's fill is still being drawn,
// as during a fade-out.
bool RGUIInputDialog::IsShown() const { return bVisible || shpPanel.pathFill.IsDrawn(); }

void RGUIInputDialog::OnLanguageChanged() {
  // The texts are the caller's: they are laid out again, not translated.
  if (bOpen) InvalidateAll(false);
}

bool RGUIInputDialog::HasText() const {
  return fields[0].pEditBox->HasText() || fields[1].pEditBox->HasText();
}

// These sprites are not in the child list either; one left out here would not follow the fade
// setting of the rest.
void RGUIInputDialog::SetFade(bool fade) {
  for (RSprite* sprite : std::initializer_list<RSprite*>{
           &shpPanel.pathFill, &shpPanel.pathShadow, &shpPanel.pathFrame, &shpPanel.pathGlow,
           &sprDim, &sprBackdrop}) {
    sprite->SetFade(fade);
  }
  RGUIControl::SetFade(fade);
}
