/*
 * Builds the pop-up tools of the multi-line text editor: the floating format button with its bars,
 * the text format panel, the small icon menus, the colour pickers and the context menu. Install
 * hands these functions to the text code as a table. Commands then come back through OpenPopup,
 * often in a chain: the button's command opens the bar, a bar item opens a small menu, and an item
 * of that menu opens a colour picker. The button hangs on the editor's pFormatButton and is
 * checked for being alive before each use.
 */
#include "gui/widgets/RTextFormatBars.h"

#include <algorithm>

#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIButtonToolBarCombo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIMenuItem.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSpriteTextSingleline.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextFormatUi.h"

namespace {

// These type numbers go into IsControlAlive ahead of a downcast or are compared with a control's
// type, so they must match the numbers the classes are registered under.
constexpr int32_t kComboType = RGUIButtonToolBarCombo::kType;
constexpr int32_t kSliderType = 11;
constexpr int32_t kInputDialogType = 38;
constexpr int32_t kSingleLineEditType = 13;
constexpr int32_t kColorPickerType = 31;

// Takes no lock itself; its callers hold the app lock while they use the reference.
RTextFormatBars::ColorPickerUi& PickerUi() {
  static RTextFormatBars::ColorPickerUi ui;
  return ui;
}

RTextFormatBars::ColorPickerUi GetPickerUi() {
  // The table is copied under the lock, so the caller can run the picker functions without holding
  // it.
  RMutexLock lock(GetAppLock());
  return PickerUi();
}

RColorRGBA SkinColor(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

std::u16string Tr(const std::u16string& english) { return RLang::GetInstance().Translate(english); }

// The combo behind the editor's format button; null unless it is alive.
RGUIButtonToolBarCombo* FormatCombo(const RGUIEditTextMultiline* editor) {
  // The editor must not be null here. Its button pointer can outlast the button, so both life and
  // type are checked before the downcast.
  if (!IsControlAlive(editor->pFormatButton, kComboType)) return nullptr;
  return static_cast<RGUIButtonToolBarCombo*>(editor->pFormatButton);
}

// The dark icon on a light button, the light icon on a dark one.
void ApplyButtonLook(RGUIButtonToolBarCombo* button) {
  button->SetCurrentResource(u"GUI/Buttons/Round");
  button->ApplySkin();
  // The icon depends on the background colour, so the skin has to be applied first.
  button->SetIcon(RGUIEditTextMultiline::FormatButtonIconFor(button->GetBackgroundColor()));
}

// Position p of the pickers and the panel's font: the selection start,
// else the caret.
int32_t SelectionStartOrCaret() {
  const RTextEditState& state = RTextEditState::GetInstance();
  // A caret position below 0 is raised to 0, because the result is used as a text position.
  return state.HasSelection() ? state.GetSelectionStart()
                              : std::max(state.GetCaretPosition(), 0);
}

void MarkFormatToolbar(RGUIControl* formatButton, const bool flags[4], const RColorRGBA& on) {
  if (!IsControlAlive(formatButton, kComboType)) return;
  RGUIToolBar* bar = static_cast<RGUIButtonToolBarCombo*>(formatButton)->GetHorizontalBar();
  if (bar == nullptr) return;
  const RColorRGBA off = bar->GetIconColor();
  for (int i = 0; i < 4; ++i) {
    // Items 4 to 7 are bold, italic, underline and strike-out in the list of MakeFormatBarItems,
    // where the two leading entries with command 0 count as well. Reordering that list would put
    // the marks on the wrong icons.
    if (RGUIButton* item = bar->GetButton(4 + i)) item->SetIconColor(flags[i] ? on : off);
  }
}

bool ReadSlider(const RGUIControl* slider, float* value) {
  // On failure the caller's value is left untouched.
  if (!IsControlAlive(slider, kSliderType)) return false;
  *value = static_cast<const RGUISliderH*>(slider)->fVal;
  return true;
}

}  // namespace

void RTextFormatBars::Install() {
  RTextFormatUi::Table ui;
  ui.openPopup = &OpenPopup;
  ui.showContextMenu = &ShowContextMenu;
  ui.showFormatButton = &ShowFormatButton;
  // The entry gets ActivateFormatButton and not CreateFormatButton, so the text code receives a
  // button that already has its command, receiver and size and is visible.
  ui.createFormatButton = &ActivateFormatButton;
  ui.placeFormatButton = &PlaceFormatButton;
  ui.closeFormatToolBars = &CloseFormatToolBars;
  RTextFormatUi::Install(ui);
  RTextEditState::SetFormatToolbarMarker(&MarkFormatToolbar);
  RTextEditState::SetSliderValueReader(&ReadSlider);
}

// Only the fields that are set replace the stored ones, so the three functions may arrive in
// separate calls. OpenColorPicker opens nothing until all three are there.
void RTextFormatBars::SetColorPickerUi(const ColorPickerUi& ui) {
  RMutexLock lock(GetAppLock());
  ColorPickerUi& to = PickerUi();
  if (ui.create) to.create = ui.create;
  if (ui.addColorTarget) to.addColorTarget = ui.addColorTarget;
  if (ui.show) to.show = ui.show;
}

RTextFormatBars::ColorPickerUi RTextFormatBars::GetColorPickerUi() { return GetPickerUi(); }

void RTextFormatBars::ResetColorPickerUi() {
  RMutexLock lock(GetAppLock());
  PickerUi() = ColorPickerUi();
}

// Returns false for a null editor, for a command that is not listed here, and when the chosen
// function could not open its tool. The functions it calls rely on this null check and use the
// editor directly.
bool RTextFormatBars::OpenPopup(RGUIEditTextMultiline* editor, int32_t command,
                                RGUIControl* anchor) {
  if (editor == nullptr) return false;
  switch (command) {
    // This is the command ActivateFormatButton gives to the format button.
    case -297:
      return OpenFormatToolBar(editor);
    case -300:
      return OpenTextFormatPanel(editor, anchor);
    case -303:
    case -304:
    case -311:
      return OpenSmallBar(editor, command, anchor);
    // These three come from the third row of OpenSmallBar, the one opened by -311.
    case -312:
    case -315:
    case -318:
      return OpenColorPicker(editor, command);
    default:
      return false;
  }
}

// ---- The format button ----

void RTextFormatBars::CreateFormatButton(RGUIEditTextMultiline* editor) {
  // A live button is reused and only added to the top layer again; a dead or missing one is
  // replaced. That makes repeated calls harmless.
  if (RGUIButtonToolBarCombo* live = FormatCombo(editor)) {
    AddToTopLayer(live);
    return;
  }
  auto* button = new RGUIButtonToolBarCombo(true);
  editor->pFormatButton = button;
  ApplyButtonLook(button);
  button->ApplyParentRelationship(1);
  AddToTopLayer(button);
  // A new button starts hidden and appears only once ActivateFormatButton, OpenFormatToolBar or
  // ShowFormatButton makes it visible.
  button->SetHidden(true);
}

void RTextFormatBars::ActivateFormatButton(RGUIEditTextMultiline* editor) {
  CreateFormatButton(editor);
  RGUIButtonToolBarCombo* button = FormatCombo(editor);
  if (button == nullptr) return;
  // Repeated for a button that already existed, since the skin may have changed after it was made.
  ApplyButtonLook(button);
  button->iPressCommandId = -297;
  button->SetCommandReceiver(editor, false);
  const float side = DpiScaleY(58.0f);
  button->SetSize(side, side);
  // The icon gets half of the button's side, so 29 for a side of 58. The limit is set only when it
  // differs, which spares the invalidation on repeated calls.
  const float limit = side / 2;
  if (button->iIconLimitW != limit || button->iIconLimitH != limit) {
    button->SetIconLimit(limit, limit);
    button->InvalidateAll(false);
  }
  button->SetVisible(true);
}

void RTextFormatBars::CloseFormatToolBars(RGUIEditTextMultiline* editor) {
  RGUIButtonToolBarCombo* button = FormatCombo(editor);
  if (button != nullptr && button->IsOpen()) button->CloseToolBars();
}

void RTextFormatBars::ShowFormatButton(RGUIEditTextMultiline* editor, bool show) {
  if (RGUIButtonToolBarCombo* button = FormatCombo(editor)) button->SetVisible(show);
}

// Aims for the spot to the left of the editor and a little above its top, then moves the button
// back into the saved screen rectangle. It reserves the space of the opened bars, not just that of
// the button, so that they fit on the screen when they unfold.
void RTextFormatBars::PlaceFormatButton(RGUIEditTextMultiline* editor) {
  RGUIButtonToolBarCombo* button = FormatCombo(editor);
  if (button == nullptr) return;
  const float side = DpiScaleY(58.0f);
  // The size must be set first, because the width and height read below enter the position.
  button->SetSize(side, side);
  const RRectF e = editor->GetTargetScreenRect(true, false);
  const RRectF s = GetSavedScreenRect(false);
  const float w = button->iWidth;
  const float h = button->iHeight;
  const float extentW = std::max(button->GetContentWidth(), w);
  const float extentH = std::max(button->GetOpenHeight(), h);
  float x = e.left - w;
  float y = e.top - (DpiScaleY(10.0f) + h);
  x = std::max(x, s.left);
  // With an extent of 300 and a right edge of 1000, an x of 800 becomes 700.
  if (x + extentW > s.right) x = s.right - extentW;
  y = std::max(y, s.top);
  if (y + extentH > s.bottom) y = s.bottom - extentH;
  RGUIControl* parent = editor->GetParent();
  // Inside an input dialog the button must not stick out beyond the dialog's left edge. This step
  // comes last, so it overrides the horizontal limits set before.
  if (IsControlAlive(parent, kInputDialogType)) {
    const float dialogLeft = parent->GetTargetScreenRect(true, false).left;
    if (x <= dialogLeft) x = dialogLeft;
  }
  button->SetPosition(x, y);
}

void RTextFormatBars::MakeFormatBarItems(RGUIEditTextMultiline* editor, bool clipboardItems,
                                         std::vector<RGUIMenuItem>* items) {
  struct Entry {
    const char16_t* icon;
    int command;
  };
  static constexpr Entry kEntries[] = {
      {u"", 0},
      {u"", 0},
      {u"Icons/Simple/64x64/Text", -300},
      {u"Icons/Simple/64x64/ColorPicker", -311},
      {u"Icons/Simple/64x64/Bold", -321},
      {u"Icons/Simple/64x64/Italic", -322},
      {u"Icons/Simple/64x64/Underline", -323},
      {u"Icons/Simple/64x64/StrikeOut", -324},
      {u"GUI/ContextMenu/Copy", -200},
      {u"GUI/ContextMenu/Cut", -201},
      {u"GUI/ContextMenu/Paste", -202},
      {u"GUI/ContextMenu/SelectAll", -205},
  };
  items->clear();
  // The four clipboard entries stand at the end of the table, so they can be left off simply by
  // stopping after 8.
  const size_t count = clipboardItems ? 12 : 8;
  for (size_t i = 0; i < count; ++i) {
    items->push_back(RGUIMenuItem::ConstructFromSpec(kEntries[i].icon, u"", kEntries[i].command,
                                                     editor, true, true, u""));
  }
}

bool RTextFormatBars::OpenFormatToolBar(RGUIEditTextMultiline* editor) {
  // A read-only editor, or one with its format button switched off, gets no bar, and nothing is
  // created for it.
  if (!editor->bFormatButtonEnabled || editor->bReadOnly) return false;
  // The command can arrive before a button exists or after it has gone, so one is made if needed.
  CreateFormatButton(editor);
  RGUIButtonToolBarCombo* button = FormatCombo(editor);
  if (button == nullptr) return false;
  std::vector<RGUIMenuItem> items;
  MakeFormatBarItems(editor, editor->bClipboardItemsInFormatToolBar, &items);
  button->SetVisible(true);
  const RRectF saved = GetSavedScreenRect(false);
  button->OpenToolBars(-298, -299, editor, 3, saved.right - saved.left, saved.bottom - saved.top,
                       items, true, false, editor->GetFormatToolBarScale());
  AddToTopLayer(button);
  if (RGUITextMultilineContent* content = editor->GetContent()) {
    // Comes after OpenToolBars because the marks need a bar to go on: MarkFormatToolbar returns
    // without effect while there is none.
    content->UpdateFormatToolbarState();
  }
  editor->bSelectionChanged = true;
  return true;
}

// ---- The text format panel and the small bars ----

namespace {

RGUIToolBar* MakeAlignmentBar(RGUIEditTextMultiline* editor, const char16_t* const icons[3],
                              int firstCommand, int selected) {
  auto* bar = new RGUIToolBar(true);
  for (int i = 0; i < 3; ++i) {
    bar->InsertItem(icons[i], u"", firstCommand + i, editor, true, true, u"", u"", -1);
  }
  bar->SetBackgroundColor(SkinColor(1));
  bar->SetColor(SkinColor(1));
  bar->SetIconColor(SkinColor(7));
  bar->SetToggleStyle(2);
  // A value outside 0 to 2 leaves the bar without a selection made here.
  if (selected >= 0 && selected <= 2) bar->SelectItem(selected);
  return bar;
}

constexpr const char16_t* kAlignIcons[3] = {u"Icons/Simple/64x64/AlignLeft",
                                            u"Icons/Simple/64x64/AlignCenter",
                                            u"Icons/Simple/64x64/AlignRight"};
constexpr const char16_t* kAlignVIcons[3] = {u"Icons/Simple/64x64/AlignTop",
                                             u"Icons/Simple/64x64/AlignMiddle",
                                             u"Icons/Simple/64x64/AlignBottom"};
constexpr const char16_t* kTargetIcons[3] = {u"Icons/Simple/64x64/Title",
                                             u"Icons/Simple/64x64/Selection",
                                             u"Icons/Simple/64x64/BG"};

}  // namespace

// Fills a context menu with whole controls instead of plain items: font button, size slider, two
// alignment bars and a Done button, from top to bottom in the order they are added. Each sends its
// commands to the editor.
bool RTextFormatBars::OpenTextFormatPanel(RGUIEditTextMultiline* editor, RGUIControl* anchor) {
  RTextEditState& state = RTextEditState::GetInstance();
  auto* menu = new RGUIContextMenu(true);

  auto* font = new RGUIButton(-301, editor, nullptr, true);
  font->SetBackgroundColor(SkinColor(0));
  font->SetIconColor(SkinColor(7));
  font->SetIconLimit(DpiScaleX(200.0f), DpiScaleY(30.0f));
  const char16_t* fontName = editor->GetFontNameAt(SelectionStartOrCaret());
  // A null font name is replaced by an empty text before it is used as a string.
  const std::u16string name = RFile::GetFileName(RFile::GetFileName(fontName ? fontName : u""));
  font->SetIcon(u"Fonts/FNT/Previews/" + name);
  font->fMinIconWidth = DpiScaleX(50.0f);
  font->fMinIconHeight = DpiScaleY(50.0f);
  menu->AddControlItem(font, u"", 0, nullptr, true, false);

  auto* slider = new RGUISliderH(-302, editor, true);
  slider->fMin = 10;
  slider->fMax = 72;
  slider->fStep = 1;
  slider->bShowValue = true;
  float height = editor->GetTextHeightAt(std::max(state.GetCaretPosition(), 0));
  // With bUseDPI the editor's text height is in scaled units while the slider works in unscaled
  // ones. If DpiScaleY doubles, a height of 48 shows as 24.
  if (editor->bUseDPI) height = DpiUnscaleY(height);
  slider->fVal = height;
  menu->AddControlItem(slider, u"", 0, nullptr, true, false);

  menu->AddControlItem(MakeAlignmentBar(editor, kAlignIcons, -305, editor->GetAlignment()), u"",
                       0, nullptr, true, false);
  menu->AddControlItem(MakeAlignmentBar(editor, kAlignVIcons, -308, editor->contentAlignV), u"",
                       0, nullptr, true, false);

  auto* done = new RGUIButton(-325, editor, nullptr, true);
  done->SetColor(SkinColor(1));
  done->SetIconColor(SkinColor(7));
  done->SetTextColor(SkinColor(7));
  const std::u16string doneText = Tr(u"Done");
  done->SetText(doneText.c_str());
  done->SetIcon(u"Icons/Simple/64x64/Check");
  done->fMinIconWidth = DpiScaleX(50.0f);
  done->fMinIconHeight = DpiScaleY(50.0f);
  menu->AddControlItem(done, u"", 0, nullptr, true, false);

  menu->SetTextHeight(editor->bUseDPI ? DpiScaleY(20.0f) : 20.0f);
  state.SetToolBarShown(true);
  menu->ShowEx(anchor, true, -326, 0, editor, nullptr, DpiScaleX(164.0f), true, SkinColor(1),
               false, true, false, false, true, false);
  return true;
}

bool RTextFormatBars::OpenSmallBar(RGUIEditTextMultiline* editor, int32_t command,
                                   RGUIControl* anchor) {
  // Each command other than -303 and -304 gets the third set; OpenPopup sends only -311 besides
  // those two.
  const char16_t* const* icons = command == -303   ? kAlignIcons
                                 : command == -304 ? kAlignVIcons
                                                   : kTargetIcons;
  // Each row matches one icon set by position, so icons and commands must be reordered together.
  // The commands of the last row lead to OpenColorPicker.
  const int commands[3][3] = {{-305, -306, -307}, {-308, -309, -310}, {-312, -315, -318}};
  const int row = command == -303 ? 0 : command == -304 ? 1 : 2;
  auto* menu = new RGUIContextMenu(true);
  for (int i = 0; i < 3; ++i) menu->AddItem(icons[i], u"", commands[row][i], editor, true);
  menu->SetTextHeight(editor->bUseDPI ? DpiScaleY(20.0f) : 20.0f);
  menu->ShowWithOption(anchor, false, false);
  return true;
}

// ---- The colour pickers ----

bool RTextFormatBars::OpenColorPicker(RGUIEditTextMultiline* editor, int32_t command) {
  RGUIButtonToolBarCombo* button = FormatCombo(editor);
  const ColorPickerUi ui = GetPickerUi();
  // Tested before the picker is created, so a missing button or function leaves nothing half
  // built.
  if (button == nullptr || !ui.create || !ui.addColorTarget || !ui.show) return false;
  RGUIControl* picker = ui.create();
  if (picker == nullptr) return false;
  editor->SetColorPicker(picker);
  const int32_t p = SelectionStartOrCaret();
  // Scales a length only if the editor itself works in scaled units, so the preview and the anchor
  // follow the editor's setting.
  auto V = [editor](float v) { return editor->bUseDPI ? DpiScaleY(v) : v; };

  // For the text colour the preview is a sample text in the editor's first font; for the other two
  // targets it is a plain rectangle tinted with the colour.
  if (command == -312) {
    auto* preview = new RSpriteTextSingleline();
    preview->SetText(Tr(u"Text Color"));
    preview->SetTextHeight(V(60.0f));
    const char16_t* font = editor->GetFontNameAt(0);
    // The pointer is tested before its first character is read; a null or empty name falls back to
    // a fixed font.
    preview->layout.SetFont(font && *font ? std::u16string(font) : std::u16string(u"LiberationSans"));
    preview->SetTextColor(editor->GetTextColorAt(p));
    // The preview's width is asked for here, so its text, height and font must already be set.
    ui.addColorTarget(picker, u"", Tr(u"Text"), preview, 0, V(20.0f), preview->GetTextWidth(),
                      V(60.0f), editor->GetTextColorAt(p));
  } else {
    auto* preview = new RSprite();
    preview->SetAnimationGroup(u"GUI/Misc");
    preview->SetAnimation(u"WhitePixel");
    const RColorRGBA selection = editor->GetSelectionColorAt(p);
    // The diffuse colour multiplies the sprite's white pixel, so the rectangle appears in exactly
    // this colour.
    preview->cDiffuse = selection;
    ui.addColorTarget(picker, u"Icons/Simple/64x64/Text",
                      Tr(command == -315 ? u"Selection" : u"Background"), preview,
                      DpiScaleX(-3.0f), DpiScaleY(25.0f), DpiScaleX(380.0f), DpiScaleY(60.0f),
                      selection);
  }

  RGUIToolBar* bar = button->GetHorizontalBar();
  const int side = button->GetOpenSide();
  // For the open sides 0 and 2 the vertical bar serves as anchor if there is one; otherwise the
  // horizontal one stays. Without a bar the anchor starts as an empty rectangle.
  if ((side == 0 || side == 2) && button->GetVerticalBar() != nullptr) {
    bar = button->GetVerticalBar();
  }
  RRectF anchor = bar != nullptr ? bar->GetTargetScreenRect(true, false) : RRectF{};
  // Extends the rectangle to three times the bar's height: top 100 and bottom 150 give a bottom of
  // 250. The width is then fixed from the left edge, whatever the bar's own width is.
  anchor.bottom = anchor.bottom + 2 * (anchor.bottom - anchor.top);
  anchor.right = anchor.left + V(265.0f);

  // The editor must supply at least three entries here, in the order text, selection, background.
  void* const* palettes = editor->GetToolObjects();
  if (command == -312) {
    ui.show(picker, -313, -314, editor, u"", palettes[0], false, true, anchor, SkinColor(0));
  } else if (command == -315) {
    ui.show(picker, -316, -317, editor, Tr(u"Highlight Color"), palettes[1], true, true, anchor,
            SkinColor(0));
  } else {
    ui.show(picker, -319, -320, editor, Tr(u"Background Color"), palettes[2], true, true, anchor,
            SkinColor(0));
  }
  return true;
}

// ---- The context menu ----

void RTextFormatBars::ShowContextMenu(RGUIEditTextMultiline* editor) {
  RGUIButtonToolBarCombo* button = FormatCombo(editor);
  // When typing does not close the format bars and they are open, they keep their place and no
  // menu appears.
  if (!editor->bTypingClosesFormatToolBars && button != nullptr && button->bVisible &&
      button->IsOpen()) {
    return;
  }
  if (!editor->bEnabled || !editor->bActivated) return;
  RTextEditState& state = RTextEditState::GetInstance();
  const bool selection = state.HasSelection();
  const bool editable = !editor->bReadOnly;
  // Select All is of use only while something is still unselected: 5 of 12 characters enables it,
  // all 12 do not, and neither does an empty text.
  const bool partial = state.GetSelectionLength() < editor->GetTextLength();
  const RColorRGBA menuColour = SkinColor(1);
  auto* menu = new RGUIContextMenu(true);
  // Copy needs only a selection, Cut and Delete also need an editable text, and Paste needs an
  // editable text but no selection.
  menu->AddItem(u"GUI/ContextMenu/Copy", u"", -200, editor, selection);
  menu->AddItem(u"GUI/ContextMenu/Cut", u"", -201, editor, selection && editable);
  menu->AddItem(u"GUI/ContextMenu/Paste", u"", -202, editor, editable);
  menu->AddItem(u"GUI/ContextMenu/Delete", u"", -204, editor, selection && editable);
  menu->AddItem(u"GUI/ContextMenu/SelectAll", u"", -205, editor, partial);
  state.SetContextMenuOpen(true);
  menu->SetTextHeight(editor->bUseDPI ? DpiScaleY(20.0f) : 20.0f);
  // A single-line editor is itself the anchor; in other editors the menu opens at the caret.
  RGUIControl* anchor = editor->ctControlType == kSingleLineEditType
                            ? static_cast<RGUIControl*>(editor)
                            : static_cast<RGUIControl*>(state.GetCaretControl());
  menu->ShowEx(anchor, false, -206, 0, editor, nullptr, 0, true, menuColour, true, true, false,
               false, true, false);
}
