/*
 * Edits a detail list through a working copy. OpenForList copies items, colours and title into
 * pWorkList, saves the content's menus and command ids, and gives the copy the editor's own.
 * Commands then arrive in OnCommand, where dialogs, menus and the colour picker change the copy.
 * OK runs CopyBack, which writes the copy over the content and sets the saved menus and ids, then
 * posts the done id; Cancel and Escape post the cancel id and leave the content as it was. The
 * content can die meanwhile, so OK checks it first.
 */
#include "gui/content/RGUIListEditor.h"

#include <algorithm>

#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RTextFormatBars.h"
#include "gui/widgets/RUserMessages.h"

namespace {

constexpr int kInputDialogType = 38;
constexpr int kColorPickerType = 31;
constexpr int kEscape = 9999;
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kRightDown = 516;
// Messages a modal editor leaves to others when no child took them: the
// command record, key down, key up and characters.
constexpr uint32_t kPassedThrough[] = {99, 256, 257, 258};
// The action bar's bottom edge: the floating message place.
constexpr int kFloatingEdge = 0;

// Fully transparent black marks a title or description colour that has not been chosen yet;
// ShowNewItemDialog replaces it.
const RColorRGBA kNone(0, 0, 0, 0);
const RColorRGBA kWhite(255, 255, 255, 255);
const RColorRGBA kBlack(0, 0, 0, 255);

std::u16string Tr(const std::u16string& english) { return RLang::GetInstance().Translate(english); }

RColorRGBA SkinColor(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

// " (Optional)" as the description and URL hints end.
std::u16string OptionalSuffix() { return u" (" + Tr(u"Optional") + u")"; }

// Turns a command's sender or a remembered pointer into an item. The check for life and type comes
// before the cast, so a stale or foreign pointer gives null.
RGUIDetailListItem* LiveItem(RGUIControl* control) {
  return IsControlAlive(control, RGUIDetailListItem::kType)
             ? static_cast<RGUIDetailListItem*>(control)
             : nullptr;
}

// Expects lower-case text, which the callers provide. Nothing is trimmed here, so a leading blank
// makes the test fail.
bool StartsWithScheme(const std::u16string& lower) {
  return RStringUtils::StartsWith(lower, u"http://") ||
         RStringUtils::StartsWith(lower, u"https://");
}

// The scheme alone, as the new-item dialog prefills it.
bool IsSchemeOnly(const std::u16string& url) {
  const std::u16string t = RStringUtils::Trimmed(RStringUtils::ToLower(url));
  return t == u"http://" || t == u"https://";
}

RGUIMenuItem BarButton(const std::u16string& icon, int command, RInput* receiver) {
  return RGUIMenuItem::ConstructFromSpec(icon, u"", command, receiver, true, true, u"");
}

}  // namespace

RGUIListEditor::RGUIListEditor(bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) {
  BuildParts();
}

// The dialog and the picker are not added as children, so they are released here. Either may have
// gone already, hence the checks.
RGUIListEditor::~RGUIListEditor() {
  if (IsControlAlive(pInputDialog, kInputDialogType)) pInputDialog->DeleteLater();
  if (IsControlAlive(pColorPicker, kColorPickerType)) pColorPicker->DeleteLater();
}

RGUIControl* RGUIListEditor::Create(bool bUseDPI) { return new RGUIListEditor(bUseDPI); }

// Scales a length only when the editor uses DPI; otherwise the value goes through unchanged.
float RGUIListEditor::SX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIListEditor::SY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Runs once, from the constructor. ApplySkin has to come after the buttons are made, because it
// styles them.
void RGUIListEditor::BuildParts() {
  // 1.
  pWorkList = new RGUIDetailListWithBar(
      kItemActivated, kItemChecked, kItemMenu, kNewItem, this, u"", Tr(u"Title"), nullptr,
      nullptr, u"Icons/Simple/64x64/ThinPlus", u"Icons/Simple/64x64/3DotVertical", false,
      bUseDPI);
  // 2.
  RGUIDetailList* list = pWorkList->GetList();
  list->fHeightPerItem = SY(70);
  pWorkList->GetAppBar()->fTitleHeight = pWorkList->fToolBarHeight / 2;
  list->bRoundCorners = true;
  list->SetFixedLayoutType(RGUIDetailList::kListLayout);
  AddChild(pWorkList);
  // 3.
  pCancelButton = new RGUIButton(kCancel, this, nullptr, bUseDPI);
  pOkButton = new RGUIButton(kOk, this, nullptr, bUseDPI);
  AddChild(pCancelButton);
  AddChild(pOkButton);
  // 4.
  cTitleColor = kNone;
  cDescriptionColor = kNone;
  SetHidden(true);
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  ApplySkin();
}

RGUIInputDialog* RGUIListEditor::GetInputDialog() const {
  return IsControlAlive(pInputDialog, kInputDialogType) ? pInputDialog : nullptr;
}

// One dialog serves new items, edits and the title in turn. It is kept after showing, because the
// done handlers read their fields from it; one that has died is replaced.
RGUIInputDialog* RGUIListEditor::EnsureInputDialog() {
  if (!GetInputDialog()) pInputDialog = new RGUIInputDialog(true);
  return pInputDialog;
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUIListEditor::UpdateTexts() {
  const float limit = SY(25);
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  pOkButton->SetText(Tr(u"OK").c_str());
  for (RGUIButton* button : {pCancelButton, pOkButton}) {
    // A button whose limit is already right is skipped, so opening again does not invalidate it
    // needlessly.
    if (button->iTextLimitH == limit) continue;
    button->iTextLimitH = limit;
    button->Invalidate();
  }
}

// doneId or cancelId is posted to opener when the editor ends. A content that is not a live list
// with bar is ignored: nothing opens and neither id is posted.
void RGUIListEditor::OpenForList(RGUIDetailListWithBar* content, int doneId, int cancelId,
                                 RInput* opener) {
  if (!IsControlAlive(content, RGUIDetailListWithBar::kType)) return;
  RGUIDetailList* from = content->GetList();
  RGUIDetailList* work = pWorkList->GetList();
  // 1.
  UpdateTexts();
  DeactivateOtherControls(nullptr, true, true);
  bOpen = true;
  SetVisible(true);
  pContent = content;
  // Noted now because kOk writes it to the content's list after the copy back.
  bSavedShowNewButton = from->bShowNewButton;
  // 2.
  pWorkList->SetTitle(content->GetTitle());
  pWorkList->SetTitleColor(content->GetTitleColor());
  pWorkList->SetPanelColor(content->GetPanelColor());
  pWorkList->SetListBackColor(content->GetListBackColor());
  work->SetShowCheckBoxes(from->bShowCheckBoxes);
  work->SetShowImages(from->bShowImages);
  work->CopyItemsFrom(*from);
  pWorkList->SetBackgroundColor(content->GetBackgroundColor());
  work->cItemBackgroundColor = from->cItemBackgroundColor;
  // 3. Tapping an item here never opens its link.
  work->SetFixedLayoutType(RGUIDetailList::kListLayout);
  if (RGUIButton* add = work->GetNewButton()) add->SetColor(kWhite);
  work->bEnableHyperLinks = false;
  // Adding goes through the plus button of the app bar instead, which is set up below with
  // kNewItem.
  work->bShowNewButton = false;
  work->InvalidateAll(false);
  // 4.
  vSavedBarMenu = content->GetAppBar()->GetMenuItems();
  // Both menus are kept because the working list gets different ones below, and CopyBack has to
  // give the content its own again.
  vSavedSubMenu = from->GetDefaultSubMenuItems();
  // 5.
  pWorkList->GetAppBar()->SetMenuItems(
      {BarButton(u"Icons/Simple/64x64/ThinPlus?Diffuse=0xFFFFFF", kNewItem, this),
       BarButton(u"Icons/Simple/64x64/3DotVertical?Diffuse=0xFFFFFF", kListMenu, this)});
  // 6. The items' own menus give way to the editor's item menu.
  const std::vector<RGUIMenuItem> none;
  // The list's default is emptied as well as the menu of each copied item.
  work->SetDefaultSubMenuItems(&none);
  for (int i = 0; i < work->GetItemCount(); ++i) {
    if (RGUIDetailListItem* item = work->GetItem(i)) item->SetSubMenuItems(none);
  }
  // 7.
  content->GetCommandIds(iSavedIds[0], iSavedIds[1], iSavedIds[2], iSavedIds[3],
                         pSavedReceiver);
  // The content's ids and receiver were fetched just above. From here on the working list reports
  // to this editor, and OnCommand answers.
  pWorkList->SetCommandIds(kItemActivated, kItemChecked, kItemMenu, kNewItem, this);
  // 8.
  iDoneId = doneId;
  iCancelId = cancelId;
  pOpener = opener;
  InvalidateAll(false);
}

// The edited item is forgotten before the list is emptied, so no pointer to a removed item is
// left. OnCommand calls this after posting the id, for OK and Cancel alike.
void RGUIListEditor::Close() {
  bOpen = false;
  pEditedItem = nullptr;
  pWorkList->GetList()->RemoveAllItems();
  SetHidden(true);
}

// The reverse of the copying in OpenForList. pContent must be a live control: kOk checks that
// before calling, and nothing here does.
void RGUIListEditor::CopyBack() {
  RGUIDetailListWithBar* content = pContent;
  RGUIDetailList* to = content->GetList();
  RGUIDetailList* work = pWorkList->GetList();
  // 1.
  content->SetTitle(pWorkList->GetTitle());
  content->SetTitleColor(pWorkList->GetTitleColor());
  content->SetPanelColor(pWorkList->GetPanelColor());
  content->SetListBackColor(pWorkList->GetListBackColor());
  to->SetShowCheckBoxes(work->bShowCheckBoxes);
  to->SetShowImages(work->bShowImages);
  // The menu steps below have to follow this call, because they go over the items it has just put
  // into the list.
  to->CopyItemsFrom(*work);
  content->SetBackgroundColor(pWorkList->GetBackgroundColor());
  to->cItemBackgroundColor = work->cItemBackgroundColor;
  // 2.
  to->SetDefaultSubMenuItems(&vSavedSubMenu);
  for (int i = 0; i < to->GetItemCount(); ++i) {
    if (RGUIDetailListItem* item = to->GetItem(i)) item->SetSubMenuItems(vSavedSubMenu);
  }
  // 3.
  content->GetAppBar()->SetMenuItems(vSavedBarMenu);
  // These are the ids and receiver read on opening, not the editor's own, which are meant for the
  // working list.
  content->SetCommandIds(iSavedIds[0], iSavedIds[1], iSavedIds[2], iSavedIds[3],
                         pSavedReceiver);
}

// ---------------------------------------------------------------------------
// Commands.

bool RGUIListEditor::OnCommand(int id, RGUIControl* sender, void* /*data1*/, void* /*data2*/) {
  // Ids outside the editor's range are left to others. Inside it true means handled; false comes
  // from kAnother and from a new item or an edit whose fields were refused.
  if (id < kFirstCommand || id > kLastCommand) return false;
  switch (id) {
    case kDeleteItem:
      if (RGUIDetailListItem* item = LiveItem(sender)) {
        // Forgotten before the removal, so that a later kEditDone finds no stale pointer.
        if (item == pEditedItem) pEditedItem = nullptr;
        pWorkList->GetList()->RemoveItem(item);
      }
      return true;
    case kTestLink:
      if (RGUIDetailListItem* item = LiveItem(sender)) RWeb::LaunchDefaultBrowser(item->GetLink());
      return true;
    // An abandoned dialog, or a tap or tick on an item, needs no work here. The commands are still
    // reported as handled.
    case kEditCancelled:
    case kNewCancelled:
    case kItemChecked:
    case kItemActivated:
    case kBackColorCancelled:
    case kPanelColorCancelled:
    case kTitleCancelled:
      return true;
    case kAnother:
      return false;
    case kEditDone:
      return ApplyEdit();
    case kEditItem:
      ShowEditItemDialog(sender);
      return true;
    case kListMenu:
      ShowListMenu(sender);
      return true;
    case kNewDone:
      return AddNewItem();
    case kNewItem:
      ShowNewItemDialog();
      return true;
    case kItemMenu:
      ShowItemMenu(sender);
      return true;
    case kToggleCheckBoxes: {
      RGUIDetailList* work = pWorkList->GetList();
      work->SetShowCheckBoxes(!work->bShowCheckBoxes);
      return true;
    }
    case kBackColorChosen:
      TakeChosenColor(false);
      return true;
    case kChangeBackColor:
      OpenColorPicker(false);
      return true;
    case kPanelColorChosen:
      TakeChosenColor(true);
      return true;
    case kChangePanelColor:
      OpenColorPicker(true);
      return true;
    case kTitleDone:
      // The dialog may have died before the answer is handled; title and colour then stay as they
      // were.
      if (RGUIInputDialog* dialog = GetInputDialog()) {
        pWorkList->SetTitle(dialog->GetFieldText(0));
        pWorkList->SetTitleColor(dialog->GetFieldTextColor(0));
      }
      return true;
    case kChangeTitle:
      ShowTitleDialog();
      return true;
    case kCancel:
      // The content has not been written to since opening, so there is nothing to restore.
      RInput::PostMessageFrom(pOpener, iCancelId, this);
      Close();
      return true;
    case kOk: {
      // A content that went while the editor was open takes nothing back:
      // the opener hears a cancel, so it records no edit of a list that is
      // gone.
      if (!IsControlAlive(pContent, RGUIDetailListWithBar::kType)) {
        RInput::PostMessageFrom(pOpener, iCancelId, this);
        Close();
        return true;
      }
      // Has to run before the done id is posted, so that the opener finds the finished list.
      CopyBack();
      // 4.
      RInput::PostMessageFrom(pOpener, iDoneId, this);
      // 5.
      RGUIDetailList* to = pContent->GetList();
      // CopyBack does not set this flag itself, and the working list had it switched off, so the
      // value noted on opening is used.
      to->bShowNewButton = bSavedShowNewButton;
      to->InvalidateAll(false);
      if (RGUIControl* holder = pContent->GetParent()) holder->Invalidate();
      // 6.
      Close();
      return true;
    }
    // An id in the range without a case of its own is swallowed rather than passed on.
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------
// Item dialogs.

void RGUIListEditor::ShowNewItemDialog() {
  RGUIInputDialog* dialog = EnsureInputDialog();
  // The first colours offered read on the list's background.
  const RColorRGBA back = pWorkList->GetBackgroundColor();
  // The channel sum runs from 0 to 765, and 385 is just past the middle. A background of (60, 60,
  // 60) gives 180 and so white text; (200, 200, 200) gives 600 and so black.
  const RColorRGBA readable = int(back.r) + back.g + back.b < 385 ? kWhite : kBlack;
  // Chosen only while still unset. Afterwards the colours of the last accepted item are offered
  // again.
  if (cTitleColor == kNone) cTitleColor = readable;
  if (cDescriptionColor == kNone) cDescriptionColor = readable;
  dialog->SetupField(0, Tr(u"Item title"), u"", u"", u"", true, cTitleColor);
  dialog->SetupField(1, Tr(u"Description") + OptionalSuffix(), u"", u"", u"", true,
                     cDescriptionColor);
  dialog->SetupField(2, u"URL" + OptionalSuffix(), u"https://", u"", u"", false,
                     SkinColor(RSkinColors::kText));
  // The 2 is the highest field index set up above; ShowTitleDialog, with its single field, passes
  // 0.
  dialog->Show(2, Tr(u"New Item"), kNewDone, kNewCancelled, this, Tr(u"Done"), Tr(u"Cancel"),
               kAnother, Tr(u"Another"));
}

void RGUIListEditor::ShowEditItemDialog(RGUIControl* sender) {
  RGUIDetailListItem* item = LiveItem(sender);
  if (!item) return;
  // kEditDone does not look at its sender, so the item is remembered here for ApplyEdit.
  pEditedItem = item;
  RGUIInputDialog* dialog = EnsureInputDialog();
  dialog->SetupField(0, Tr(u"Item title"), item->GetTitle(), u"", u"", true,
                     item->GetTitleColor());
  // Only the first info text is offered for editing. An item without one starts with an empty
  // description in its default info colour.
  const std::vector<RDetailItem>& info = item->GetInfoTexts();
  dialog->SetupField(1, Tr(u"Description") + OptionalSuffix(),
                     info.empty() ? std::u16string() : info[0].sText, u"", u"", true,
                     info.empty() ? item->GetDefaultInfoColor() : info[0].cColor);
  dialog->SetupField(2, u"URL" + OptionalSuffix(), item->GetLink(), u"", u"", false,
                     SkinColor(RSkinColors::kText));
  dialog->Show(2, Tr(u"Edit Item"), kEditDone, kEditCancelled, this, Tr(u"Done"),
               Tr(u"Cancel"), kAnother, Tr(u"Another"));
}

// Returns false when a field was refused, and OnCommand passes that on. Both checks come before
// AddItem, so refused input leaves the list unchanged. Without a live dialog there is nothing to
// read, and the command counts as handled.
bool RGUIListEditor::AddNewItem() {
  RGUIInputDialog* dialog = GetInputDialog();
  if (!dialog) return true;
  const std::u16string title = dialog->GetFieldText(0);
  const std::u16string description = dialog->GetFieldText(1);
  std::u16string url = dialog->GetFieldText(2);
  if (title.empty()) {
    ShowActionBarMessage(Tr(u"Enter a title"), kFloatingEdge, 5000);
    return false;
  }
  if (!url.empty() && !IsSchemeOnly(url) && !StartsWithScheme(RStringUtils::ToLower(url))) {
    ShowActionBarMessage(Tr(u"URL must start with http:// or https://"), kFloatingEdge, 5000);
    return false;
  }
  // The untouched prefill is no link.
  if (IsSchemeOnly(url)) url.clear();
  RDetailListItemInfo info;
  info.sTitle = title;
  info.sLink = url;
  RGUIDetailListItem* item = pWorkList->AddItem(info);
  // Colours and description are set on the finished item, because info carries just the title and
  // the link.
  if (item) {
    item->SetTitleColor(dialog->GetFieldTextColor(0));
    if (!description.empty()) {
      item->SetInfoText(0, description);
      item->SetInfoTextColor(0, dialog->GetFieldTextColor(1));
    }
  }
  // Kept so that a run of new items can share colours without choosing them each time.
  cTitleColor = dialog->GetFieldTextColor(0);
  cDescriptionColor = dialog->GetFieldTextColor(1);
  return true;
}

// Makes its checks in the same order as AddNewItem, title before URL, and writes nothing until
// both pass. The result goes into pEditedItem instead of a new item.
bool RGUIListEditor::ApplyEdit() {
  RGUIInputDialog* dialog = GetInputDialog();
  if (!dialog) return true;
  const std::u16string title = dialog->GetFieldText(0);
  const std::u16string description = dialog->GetFieldText(1);
  const std::u16string url = dialog->GetFieldText(2);
  if (title.empty()) {
    ShowActionBarMessageWithOptions(Tr(u"Enter a title"), 5000, nullptr, false, 0, false,
                                    kFloatingEdge);
    return false;
  }
  // An empty URL is allowed: SetLink then clears the link, and ShowItemMenu no longer offers Test
  // Link for the item.
  if (!url.empty() && !StartsWithScheme(RStringUtils::ToLower(url))) {
    ShowActionBarMessage(Tr(u"URL must start with http:// or https://"), kFloatingEdge, 5000);
    return false;
  }
  // The item may have gone while the dialog was up. The edit is then dropped and still counts as
  // handled, and the colours below are remembered all the same.
  if (RGUIDetailListItem* item = LiveItem(pEditedItem)) {
    item->SetTitle(title);
    item->InvalidateAll(true);
    item->SetTitleColor(dialog->GetFieldTextColor(0));
    // With a description, info text 0 is set and any further ones are left alone. Without one, the
    // whole set of info texts is emptied.
    if (!description.empty()) {
      item->SetInfoText(0, description);
      item->SetInfoTextColor(0, dialog->GetFieldTextColor(1));
    } else {
      item->SetInfoTexts({});
      item->Invalidate();
    }
    item->SetLink(url);
  }
  cTitleColor = dialog->GetFieldTextColor(0);
  cDescriptionColor = dialog->GetFieldTextColor(1);
  return true;
}

// ---------------------------------------------------------------------------
// Menus, title and colours.

void RGUIListEditor::ShowItemMenu(RGUIControl* sender) {
  RGUIDetailListItem* item = LiveItem(sender);
  if (!item) return;
  auto* menu = new RGUIContextMenu(true);
  menu->AddItem(u"Icons/Simple/64x64/Pencil2", Tr(u"Edit"), kEditItem, this, true);
  // Offered just for items with a link, because kTestLink opens whatever GetLink returns without
  // testing it.
  if (!item->GetLink().empty()) {
    menu->AddItem(u"Icons/Simple/64x64/Search", Tr(u"Test Link"), kTestLink, this, true);
  }
  menu->AddItem(u"GUI/ContextMenu/Delete", Tr(u"Delete"), kDeleteItem, this, true);
  RGUIControl* anchor = item->GetSubMenuButton();
  // Opens at the item's menu button, or at the item itself when it has none. The item is handed
  // over as well: edit, test and delete do nothing in OnCommand unless their sender is a live
  // item.
  menu->ShowEx(anchor ? anchor : item, false, 0, 0, nullptr, item, 0, true,
               SkinColor(RSkinColors::kMenu), true, true, false, false, true, false);
}

void RGUIListEditor::ShowListMenu(RGUIControl* anchor) {
  auto* menu = new RGUIContextMenu(true);
  menu->AddItem(u"Icons/Simple/64x64/Title?", u" " + Tr(u"Change Title"), kChangeTitle, this,
                true);
  menu->AddItem(u"Icons/Simple/64x64/ColorPicker?", u" " + Tr(u"Change Panel Color"),
                kChangePanelColor, this, true);
  menu->AddItem(u"Icons/Simple/64x64/ColorPicker?", u" " + Tr(u"Change Back Color"),
                kChangeBackColor, this, true);
  menu->AddItem(u"Icons/Simple/64x64/Check?", u" " + Tr(u"Enable/Disable Checkboxes"),
                kToggleCheckBoxes, this, true);
  // Without a sender to hang on, the menu opens at the working list.
  menu->Show(anchor ? anchor : pWorkList, false);
}

// Borrows the shared dialog with field 0 alone; kTitleDone reads text and colour back from that
// field.
void RGUIListEditor::ShowTitleDialog() {
  RGUIInputDialog* dialog = EnsureInputDialog();
  dialog->SetupField(0, Tr(u"Title"), pWorkList->GetTitle(), u"", u"", true,
                     pWorkList->GetTitleColor());
  dialog->Show(0, Tr(u"Change Title"), kTitleDone, kTitleCancelled, this, Tr(u"OK"),
               Tr(u"Cancel"), 0, u"Next");
}

// The flag picks the colour to edit, the panel's or the list's background, and with it the pair of
// answer ids. That is how TakeChosenColor later gets the same flag, although one pointer serves
// both pickers.
void RGUIListEditor::OpenColorPicker(bool panel) {
  const RTextFormatBars::ColorPickerUi ui = RTextFormatBars::GetColorPickerUi();
  // The picker is reached through function hooks. If one is not set, the command does nothing, and
  // a picker from an earlier command is left as it is.
  if (!ui.create || !ui.addColorTarget || !ui.show) return;
  // The picker of the previous colour command is done with.
  if (IsControlAlive(pColorPicker, kColorPickerType)) pColorPicker->DeleteLater();
  pColorPicker = ui.create();
  // After a failed creation pColorPicker is null, so TakeChosenColor finds no live picker and
  // changes nothing.
  if (!pColorPicker) return;
  const RColorRGBA current = panel ? pWorkList->GetPanelColor() : pWorkList->GetListBackColor();
  auto* preview = new RSprite();
  preview->SetAnimationGroup(u"GUI/Misc");
  preview->SetAnimation(u"WhitePixel");
  preview->cDiffuse = current;
  ui.addColorTarget(pColorPicker, u"", u"", preview, DpiScaleX(-3.0f), DpiScaleY(25.0f),
                    DpiScaleX(380.0f), DpiScaleY(60.0f), current);
  ui.show(pColorPicker, panel ? kPanelColorChosen : kBackColorChosen,
          panel ? kPanelColorCancelled : kBackColorCancelled, this, Tr(u"Color Picker"), nullptr,
          false, true, RRectF{}, SkinColor(RSkinColors::kBackground));
}

void RGUIListEditor::TakeChosenColor(bool panel) {
  if (!IsControlAlive(pColorPicker, kColorPickerType)) return;
  const RColorRGBA colour = pColorPicker->GetColor();
  if (panel) {
    pWorkList->SetPanelColor(colour);
    return;
  }
  pWorkList->SetListBackColor(colour);
  // The item background follows the list's back colour, and CopyBack carries both over to the
  // content.
  pWorkList->GetList()->cItemBackgroundColor = colour;
  pWorkList->InvalidateAll(true);
}

// ---------------------------------------------------------------------------
// Layout, skin, input and drawing.

void RGUIListEditor::Update() {
  if (!bOpen) return;
  const bool full = bNeedsRebuild;
  // 1.
  if (full) {
    // The row height and text heights depend on the DPI scale, so a rebuild works them out again.
    pWorkList->GetList()->fHeightPerItem = SY(70);
    pCancelButton->SetTextHeight(SY(28));
    pOkButton->SetTextHeight(SY(28));
  }
  // 2.
  float w = 0;
  float h = 0;
  // The editor fills its parent, or the saved screen rectangle when it has none.
  if (parent) {
    w = parent->iWidth;
    h = parent->iHeight;
  } else {
    const RRectF screen = GetSavedScreenRect(false);
    w = screen.right - screen.left;
    h = screen.bottom - screen.top;
  }
  SetPosition(0, 0);
  const bool sized = w != iWidth || h != iHeight;
  if (sized) SetSize(w, h);
  // Any one of these means that the layout below is out of date. Otherwise it is skipped and just
  // the base update runs.
  if (full || sized || HasScreenSizeChanged() || w != fLastWidth || h != fLastHeight) {
    RememberScreenSize();
    fLastWidth = w;
    fLastHeight = h;
    // 3.
    sprBackground.SetPosition(0, 0);
    sprBackground.SetSize(w, h);
    // The same vertically scaled margin is used on all four sides. Without scaling, an area of
    // 1000 by 800 gives a list of 950 by 750 at (25, 25).
    const float margin = SY(25);
    pWorkList->SetPosition(margin, margin);
    pWorkList->SetSize(w - 2 * margin, h - 2 * margin);
    // 4. The buttons overlap the lower part of the list.
    const float bw = std::min(w / 2, SX(150));
    const float bh = SY(40);
    // Leaves a gap of 10 below the buttons. Without scaling, 1000 by 800 gives y = 800 - 50 = 750
    // and buttons 150 wide: Cancel at 500 - 160 = 340 and OK at 510, with 20 between them. The
    // list reaches down to 775, hence the overlap.
    const float y = h - (SY(40) + SY(10));
    pCancelButton->SetSize(bw, bh);
    pCancelButton->SetPosition(w / 2 - (SX(10) + bw), y);
    pOkButton->SetSize(bw, bh);
    pOkButton->SetPosition(w / 2 + SX(10), y);
  }
  // 5.
  RGUIControl::Update();
}

void RGUIListEditor::ApplySkin() {
  if (bLoadedFromXml) return;
  // 1.
  ApplySkinToChildren();
  const RColorRGBA back = SkinColor(RSkinColors::kBackground);
  const RColorRGBA text = SkinColor(RSkinColors::kText);
  const RColorRGBA accent = SkinColor(RSkinColors::kAccentLight);
  // 2. and 3.
  for (RGUIButton* button : {pCancelButton, pOkButton}) {
    const RColorRGBA fill = button == pOkButton ? accent : back;
    button->SetTextHeight(SY(28));
    button->SetShape(RGUIShape::kRoundRect, fill, text, fill, fill, false, SX(2), 49.5f, 0, 0,
                     0);
    button->SetTextColor(text);
  }
  // 4.
  sprBackground.cDiffuse = RColorRGBA(20, 20, 20, 255);
  // Out of 255, so the dark cover is about 78 percent opaque and what lies behind still shows
  // faintly. It follows the colour above, which brings an alpha of 255.
  sprBackground.SetAlpha(200);
}

bool RGUIListEditor::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool fromParent) {
  // 1.
  if (!bOpen || event == nullptr) return false;
  // 2.
  if (event->uMessage == kEscape) {
    // Escape takes the whole Cancel path, so the opener hears the cancel id here too.
    OnCommand(kCancel, this, nullptr, nullptr);
    return true;
  }
  // 3.
  RRectF own;
  // Position and size are divided by scale to reach the units of rect. With rect.left 100,
  // iRelativeX 50, iWidth 400 and scale 2, left is 125 and right is 325.
  own.left = rect.left + iRelativeX / scale;
  own.top = rect.top + iRelativeY / scale;
  own.right = own.left + iWidth / scale;
  own.bottom = own.top + iHeight / scale;
  const uint32_t m = event->uMessage;
  // A press or move outside the editor is swallowed, which keeps it modal. Left and top edges
  // count as inside, right and bottom as outside: with a span of 125 to 325, x = 325 is out.
  // Events without a position go on to the children.
  if ((m == kLeftDown || m == kRightDown || m == kMove) && event->bHasPosition &&
      !(event->fX >= own.left && event->fX < own.right && event->fY >= own.top &&
        event->fY < own.bottom)) {
    return true;
  }
  // 4.
  if (RGUIControl::HandleInput(own, scale, event, fromParent)) return true;
  // 5.
  return std::find(std::begin(kPassedThrough), std::end(kPassedThrough), m) ==
         std::end(kPassedThrough);
}

void RGUIListEditor::Draw(RRectF& rect, float scale) {
  if (!IsShown() || !bVisible) return;
  // The cover gets the rectangle handed in, not the editor's own, and is drawn first so that it
  // lies beneath the parts.
  sprBackground.Draw(rect, scale);
  RRectF own;
  own.left = rect.left + iRelativeX / scale;
  own.top = rect.top + iRelativeY / scale;
  own.right = own.left + iWidth / scale;
  own.bottom = own.top + iHeight / scale;
  // The order matters: the buttons overlap the foot of the list, so they are drawn after it.
  for (RGUIControl* part : {static_cast<RGUIControl*>(pWorkList),
                            static_cast<RGUIControl*>(pCancelButton),
                            static_cast<RGUIControl*>(pOkButton)}) {
    // Draw takes its rectangle by non-const reference, so each part gets a fresh copy that it may
    // change.
    RRectF r = own;
    part->Draw(r, scale);
  }
}

void RGUIListEditor::OnLanguageChanged() {
  // A closed editor can wait, because OpenForList sets the texts again.
  if (!bOpen) return;
  UpdateTexts();
  InvalidateAll(false);
}

void RGUIListEditor::SetVisible(bool bShow) {
  // The background is a sprite and not a child control, so visibility has to be passed to it by
  // hand; SetFade does the same for fading.
  sprBackground.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// Stays true while either one is visible, so a background that outlasts the control still counts
// as shown.
bool RGUIListEditor::IsShown() const { return bVisible || sprBackground.IsVisible(); }

void RGUIListEditor::SetFade(bool fade) {
  sprBackground.SetFade(fade);
  RGUIControl::SetFade(fade);
}
