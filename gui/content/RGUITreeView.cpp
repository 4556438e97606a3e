/*
 * Builds the tree panel, opens it on a map or a folder tree, closes it again and carries out the
 * commands its rows, buttons and dialogs send to OnCommand. Opening stores the settings, empties
 * the old rows and sets bRebuildRequested; no rows are made here. Add and edit run in two halves:
 * the first opens the shared input dialog and remembers the node or item, the second runs when the
 * dialog's done command arrives and looks that target up again. Map changes go through pSource or
 * messages to its editor, so those commands do nothing without a live editor. CloseView ends a
 * session and drops the source.
 */
#include "gui/content/RGUITreeView.h"

#include <algorithm>
#include <cstdio>

#include "foundation/RLang.h"
#include "gui/content/RTreeViewMapSource.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUISearchBar.h"
#include "render/RSpriteTextFormat.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

// Unscaled limit for a docked view's depth; DockAsSlideIn passes it through DpiScaleX before
// comparing it with screen sizes.
constexpr float kMaxSlideIn = 400.0f;
constexpr int kSearchInView = 8;
constexpr float kRevealMargin = 40.0f;

std::u16string Translated(const char16_t* text) {
  return RLang::GetInstance().Translate(text);
}

// "0x" and six hex digits of the colour.
std::u16string HexColour(const RColorRGBA& c) {
  // Eight characters and the terminator fit in the 16 bytes. Red (255, 0, 0) gives "0xFF0000".
  // Alpha is not written, so colours differing only in alpha give the same string.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%02X%02X%02X", c.r, c.g, c.b);
  return std::u16string(buffer, buffer + 8);
}

// Sum of the channels without alpha, from 0 to 765. The dialogs compare it with 384: text of (20,
// 20, 20) gives 60 and so gets a white dialog, while white text gives 765 and gets a black one.
int Brightness(const RColorRGBA& c) { return int(c.r) + int(c.g) + int(c.b); }

// The up arrow flipped vertically points down. SetTextColor compares stored icon names with this
// exact string, so the format must stay the same for setting and for comparing.
std::u16string ExpandedArrow(const RColorRGBA& c) {
  return u"Icons/Simple/64x64/UpArrowSmall?FlipV=true&Diffuse=" + HexColour(c);
}

std::u16string CollapsedArrow(const RColorRGBA& c) {
  return u"Icons/Simple/64x64/LeftArrowSmall?FlipH=true&Diffuse=" + HexColour(c);
}

}  // namespace

RGUITreeView::RGUITreeView(bool bUseDPI) : RGUIPanel(bUseDPI) {
  BuildParts();
  ctControlType = kType;
}

RGUIControl* RGUITreeView::Create(bool bUseDPI) { return new RGUITreeView(bUseDPI); }

RGUIButton* RGUITreeView::MakeButton(int command, const std::u16string& resource,
                                     const std::u16string& icon, const RColorRGBA& iconColour) {
  // The view is the button's command receiver, so a press comes back to OnCommand with this
  // command number.
  auto* button = new RGUIButton(command, this, nullptr, bUseDPI);
  button->SetCurrentResource(resource);
  button->SetColor(RColorRGBA(255, 255, 255, 255));
  button->SetIcon(icon);
  button->SetIconColor(iconColour);
  button->SetFade(false);
  // Parented for its screen place, but not a child: the view draws and
  // feeds it itself.
  button->parent = this;
  return button;
}

void RGUITreeView::BuildParts() {
  const RColorRGBA dark(20, 20, 20, 255);
  pAddButton = MakeButton(kAddButton, u"GUI/Buttons/Flat", u"Icons/Simple/64x64/Plus", dark);
  pEditButton =
      MakeButton(kEditButton, u"GUI/Buttons/Flat", u"Icons/Simple/64x64/Pencil2", dark);
  pDeleteButton = MakeButton(kDeleteButton, u"GUI/Buttons/Flat", u"Icons/Simple/64x64/X",
                             RColorRGBA(255, 0, 0, 255));
  // These three belong to a selected row, and there is none yet.
  for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) b->SetVisible(false);

  pUndoButton = MakeButton(kUndoButton, u"GUI/Buttons/Round", u"Icons/Simple/64x64/Undo", dark);
  pRedoButton = MakeButton(kRedoButton, u"GUI/Buttons/Round",
                           u"Icons/Simple/64x64/Undo?FlipH=true", dark);
  pCloseButton = MakeButton(kCloseButton, u"GUI/Buttons/Round", u"Icons/Simple/64x64/X", dark);
  pSearchButton =
      MakeButton(kSearchButton, u"GUI/Buttons/Round", u"Icons/Simple/64x64/Search", dark);
  for (RGUIButton* b : {pUndoButton, pRedoButton, pCloseButton, pSearchButton}) {
    b->SetSize(DpiScaleX(45), DpiScaleX(45));
    b->SetIconLimit(DpiScaleX(20), DpiScaleX(20));
  }

  pDragImage = std::make_unique<RGUITextWithIcon>(bool(bUseDPI));
  pDragImage->parent = this;
  pDragImage->SetVisible(false);

  bAllowVerticalScroll = true;
  bAllowHorizontalScroll = true;
  AddDropShadow();
  // A plain background that takes the skin's colour.
  SetBackgroundAnimation(u"GUI/Misc", u"WhitePixel");
  SetContentMargins(DpiScaleX(50), DpiScaleX(50));

  // The icon names must be set before ApplySkin. It ends in SetTextColor, which retints an arrow
  // only if its name matches the current colour; an empty name would be taken for a caller's
  // choice and stay empty.
  sExpandedIcon = ExpandedArrow(cItemTextColor);
  sCollapsedIcon = CollapsedArrow(cItemTextColor);
  sLeafIcon.clear();
  ApplySkin();
}

RGUITreeView::~RGUITreeView() {
  // The dialog can die before the view does, so the pointer is checked for life and type before it
  // is used.
  if (pInputDialog && IsControlAlive(pInputDialog, RGUIInputDialog::kControlType))
    pInputDialog->DeleteLater();
  pInputDialog = nullptr;
  for (RGUIButton** b : {&pDeleteButton, &pAddButton, &pEditButton, &pUndoButton, &pRedoButton,
                         &pCloseButton, &pSearchButton}) {
    // Deletion is deferred, so a button can outlast the view for a while. Its parent is cleared
    // first, or it would point to a destroyed panel.
    if (*b && IsControlAlive(*b)) {
      (*b)->parent = nullptr;
      (*b)->DeleteLater();
    }
    *b = nullptr;
  }
  // The drag image is freed as a member after this body has run, so its link back to the view is
  // cut while the view is still whole.
  if (pDragImage) pDragImage->parent = nullptr;
}

RGUIButton* RGUITreeView::GetButton(int command) const {
  switch (command) {
    case kAddButton: return pAddButton;
    case kEditButton: return pEditButton;
    case kDeleteButton: return pDeleteButton;
    case kUndoButton: return pUndoButton;
    case kRedoButton: return pRedoButton;
    case kCloseButton: return pCloseButton;
    case kSearchButton: return pSearchButton;
    default: return nullptr;
  }
}

// ---- Showing and closing ----

void RGUITreeView::ClearItems() {
  // Rows, maps and item pointers refer to the same controls and must be emptied together. A map
  // left filled would hand out items that are gone.
  RemoveAllChildren();
  itemToNode.clear();
  nodeToItem.clear();
  itemToTextControl.clear();
  spareItems.clear();
  pathToItem.clear();
  folderItems.clear();
  // A closed view holds no rows.
  std::vector<Row>().swap(rows);
  // Swapping with an empty vector gives the memory back, while clear() would keep the capacity of
  // a large map's listing.
  std::vector<RTreeViewListedNode>().swap(listedNodes);
  // The value -1 means that no row has an item placed.
  iPlacedFirst = iPlacedLast = -1;
  fMaxRowRight = 0;
  pSelectedItem = nullptr;
  pEditedItem = nullptr;
  pDropTarget = nullptr;
}

void RGUITreeView::HideItemButtons() {
  for (RGUIButton* b : {pAddButton, pEditButton, pDeleteButton}) {
    if (b) b->SetVisible(false);
  }
  PlaceItemButtons();
}

void RGUITreeView::DockAsSlideIn(bool sized) {
  const RRectF screen = GetSavedScreenRect(false);
  const float w = screen.right - screen.left;
  const float h = screen.bottom - screen.top;
  const float most = DpiScaleX(kMaxSlideIn);
  // A screen taller than wide docks at the bottom, any other, a square one included, at the right.
  // With a DPI scale of 1, a landscape screen 540 wide gives a depth of 360, and one 1920 wide
  // gives 1280, cut to 400.
  if (h > w) {
    if (sized) SetSize(w, std::min(w / 2, most));
    // A hidden slide-in keeps its side: showing it again is always asked.
    ShowSlideInFromBottom(std::min(h / 2, most), false, false);
  } else {
    if (sized) SetSize(std::min(w * 2 / 3, most), h);
    ShowSlideInFromRight(std::min(w * 2 / 3, most), false, false);
  }
}

void RGUITreeView::ShowForMap(RTreeViewMapSource* source, bool readOnly, int closeId,
                              RInput* receiver, bool showAsSlideIn, bool closeOnOutsidePress,
                              bool showCloseButton, bool toolBarLabels) {
  SetVisible(true);
  ClearItems();
  pSource = source;
  bReadOnly = readOnly;
  iCloseId = closeId;
  pReceiver = receiver;
  bShowAsSlideIn = showAsSlideIn;
  bCloseOnOutsidePress = closeOnOutsidePress;
  bShowCloseButton = showCloseButton;
  bToolBarLabels = toolBarLabels;
  sRootPath.clear();
  bListingOff = false;
  // A node waiting to be selected belongs to the earlier source and must not be looked for in the
  // new one.
  pNodeToSelect = nullptr;
  pSubNodeParent = nullptr;
  bOpen = true;
  // The map outline also takes its size from the screen; ShowFolders passes false and keeps the
  // size the view already has.
  if (showAsSlideIn) DockAsSlideIn(true);
  InvalidateAll(false);
  // Hidden only while the editing screen is up. CloseView shows the labels again under the same
  // test, so bToolBarLabels has to keep its value until then.
  if (bToolBarLabels && pSource && pSource->IsEditingScreenUp())
    pSource->SetToolBarLabelsVisible(false);
  SetContentMargins(DpiScaleX(10), DpiScaleX(10));
  // Only a request: the settings above are complete before a later Tick reads them and builds the
  // rows.
  bRebuildRequested = true;
  HideItemButtons();
}

void RGUITreeView::ShowFolders(const std::u16string& rootPath, const std::u16string& rootTitle,
                               const std::u16string& openUpToPath, bool readOnly, int closeId,
                               RInput* receiver, bool showAsSlideIn, bool closeOnOutsidePress,
                               bool showCloseButton) {
  ClearItems();
  sRootPath = rootPath;
  sRootTitle = rootTitle;
  sOpenUpToPath = openUpToPath;
  bReadOnly = readOnly;
  iCloseId = closeId;
  pReceiver = receiver;
  bShowAsSlideIn = showAsSlideIn;
  bCloseOnOutsidePress = closeOnOutsidePress;
  bShowCloseButton = showCloseButton;
  bToolBarLabels = false;
  bListingOff = false;
  // A null source is what makes IsMapMode false, so this line switches the view to folder mode.
  // Commands that need an editor then do nothing.
  pSource = nullptr;
  pNodeToSelect = nullptr;
  pSubNodeParent = nullptr;
  bOpen = true;
  InvalidateAll(false);
  if (showAsSlideIn) DockAsSlideIn(false);
  SetContentMargins(DpiScaleX(10), DpiScaleX(10));
  bRebuildRequested = true;
  HideItemButtons();
}

void RGUITreeView::ShowWithoutListing(bool listingOff, bool readOnly, int closeId,
                                      RInput* receiver, bool showAsSlideIn,
                                      bool closeOnOutsidePress, bool showCloseButton) {
  SetVisible(true);
  ShowFolders(u"", u"", u"", readOnly, closeId, receiver, showAsSlideIn, closeOnOutsidePress,
              showCloseButton);
  // Set after ShowFolders, which resets the flag to false; set earlier, it would be lost.
  bListingOff = listingOff;
}

void RGUITreeView::Close() { CloseView(true); }

void RGUITreeView::CloseView(bool clear) {
  // A second close does nothing, so the receiver gets one message for each opening.
  if (!bOpen) return;
  CloseSearchBar();
  if (clear) ClearItems();
  pSubNodeParent = nullptr;
  bOpen = false;
  // Needs bShowAsSlideIn as it was when the view opened, so the flag is cleared only further down.
  if (bShowAsSlideIn) HideSlideIn();
  if (pReceiver) RInput::PostMessageFrom(pReceiver, iCloseId, this);
  // Must run before pSource is set to null below, or the labels would stay hidden.
  if (bToolBarLabels && pSource && pSource->IsEditingScreenUp())
    pSource->SetToolBarLabelsVisible(true);
  sRootPath.clear();
  sRootTitle.clear();
  sOpenUpToPath.clear();
  bListingOff = false;
  pSource = nullptr;
  pNodeToSelect = nullptr;
  pNodeToReveal = nullptr;
  bShowAsSlideIn = false;
  // A request still waiting is dropped with the session, since its source and root path are gone.
  bRebuildRequested = false;
  bDragging = bDragStarted = false;
  if (pDragImage) pDragImage->SetVisible(false);
  HideItemButtons();
}

// ---- Commands ----

bool RGUITreeView::IsEditorAlive() const { return pSource && pSource->GetEditor(); }

bool RGUITreeView::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // A closed view handles nothing, so a late dialog answer or button message is returned as not
  // handled.
  if (!bOpen) return false;
  switch (id) {
    case kItemPress:
      // A press only marks the row. The selection in the map follows on release, so a press that
      // turns into a drag need not select first.
      ClearHighlights();
      bDragging = false;
      StopScrollDragsExcept(nullptr);
      if (IsItem(sender)) {
        pSelectedItem = static_cast<RGUITextWithIcon*>(sender);
        pSelectedItem->SetPressed(true);
      }
      return true;
    case kItemRelease:
      if (IsItem(sender)) SelectItem(static_cast<RGUITextWithIcon*>(sender), true);
      return true;
    case kIconPress:
      ClearHighlights();
      bDragging = false;
      StopScrollDragsExcept(nullptr);
      return true;
    case kIconRelease:
      return OnItemIconReleased(sender);
    case kItemMove:
      return true;
    case kItemLongPress:
      // Dragging reattaches nodes, so a read-only view ignores the long press but still reports it
      // as handled.
      if (!bReadOnly && IsItem(sender)) StartDrag(static_cast<RGUITextWithIcon*>(sender));
      return true;
    case 500:
    case 501:
    case kCloseButton:
      Close();
      return true;
    case kAddButton:
      ShowAddSubnodeDialog();
      return true;
    case kEditButton:
      return ShowEditTextDialog();
    case kDeleteButton:
      return DeleteSelected();
    case kUndoButton:
    case kRedoButton:
      if (bReadOnly || !IsEditorAlive()) return true;
      // Rows are rebuilt only if the map reports that something was undone or redone. The item
      // buttons are hidden because the row they stand beside may move or disappear.
      if (id == kUndoButton ? pSource->Undo() : pSource->Redo()) {
        HideItemButtons();
        bRebuildRequested = true;
      }
      return true;
    case kSearchButton:
      // An open bar is closed first, so that pressing search again starts afresh.
      CloseSearchBar();
      ShowSearchBar(this, kSearchInView);
      return true;
    case kEditDone:
      return ApplyEditedText(data1, data2);
    case kEditCancel:
    case kAddAnother:
      return true;
    case kAddDone:
      return AddSubNode(data1, data2);
    case kAddCancel:
      if (IsEditorAlive() && pSource->IsNodeAlive(pSubNodeParent)) HideItemButtons();
      return true;
    default:
      return RGUIPanel::OnCommand(id, sender, data1, data2);
  }
}

bool RGUITreeView::DeleteSelected() {
  if (bReadOnly) return true;
  // The selected item may outlive its node, so the node is looked up anew; null ends the command
  // without a change.
  RGUIControl* node = LiveNodeOf(pSelectedItem);
  if (!node || !IsEditorAlive()) return true;
  pSource->DeleteSelectedNode(node);
  HideItemButtons();
  bRebuildRequested = true;
  return true;
}

RGUIInputDialog* RGUITreeView::EnsureInputDialog() {
  // One dialog serves both adding and editing and is made on first use. If it has died since, a
  // new one takes its place.
  if (!pInputDialog || !IsControlAlive(pInputDialog, RGUIInputDialog::kControlType))
    pInputDialog = new RGUIInputDialog(true);
  return pInputDialog;
}

bool RGUITreeView::ShowAddSubnodeDialog() {
  if (bReadOnly) return true;
  RGUIControl* node = LiveNodeOf(pSelectedItem);
  if (!node || !IsEditorAlive()) return true;
  // Kept for AddSubNode, which runs when the dialog is answered; the row selection may be another
  // by then.
  pSubNodeParent = node;
  RGUIControl* title = pSource->GetTitleControl(node);
  // A node without a title control gives no height to copy, so 30 is used.
  const float textHeight = title ? title->GetTextHeight() : 30.0f;
  const RColorRGBA textColour = pSource->GetThemeColor(1);
  // A light text gets a white dialog behind it, a dark one black.
  const RColorRGBA dialogColour = Brightness(textColour) <= 384 ? RColorRGBA(255, 255, 255, 255)
                                                                : RColorRGBA(0, 0, 0, 255);
  EnsureInputDialog()->ShowWithTextFormat(
      Translated(u"Add Subnode"), u"", nullptr, 0, textHeight, textColour, RColorRGBA(0, 0, 0, 0),
      dialogColour, kAddDone, kAddCancel, this, Translated(u"Done"), Translated(u"Cancel"), u"",
      u"", kAddAnother, Translated(u"Another"), true, pSource->GetPresetList(1),
      pSource->GetPresetList(2), pSource->GetPresetList(0));
  return true;
}

bool RGUITreeView::AddSubNode(void* text, void* format) {
  // The map can change while the dialog is open, so the remembered parent is checked again before
  // anything is sent.
  if (!IsEditorAlive() || !pSource->IsNodeAlive(pSubNodeParent)) return true;
  RGUIControl* editor = pSource->GetEditor();
  pSource->CloseSidePanels();
  // The order matters: the editor adds below its selected node, so the parent is selected and
  // chosen before the add command goes out. Otherwise the new node could land under another one.
  pSource->SelectNode(pSubNodeParent);
  RInput::SendMessageFrom(editor, kEditorChooseNode, pSubNodeParent);
  RInput::SendMessage(editor, kEditorAddSubNode, this, text, format);
  pSource->ScrollToControl(pSubNodeParent, DpiScaleY(kRevealMargin));
  bRebuildRequested = true;
  HideItemButtons();
  return true;
}

bool RGUITreeView::ShowEditTextDialog() {
  if (bReadOnly) return true;
  RGUIControl* node = LiveNodeOf(pSelectedItem);
  if (!node || !IsEditorAlive()) return true;
  // Remembered so that ApplyEditedText changes this row even if the selection moves meanwhile.
  pEditedItem = pSelectedItem;
  RGUIControl* control = nullptr;
  if (auto it = itemToTextControl.find(pEditedItem); it != itemToTextControl.end())
    control = it->second;
  if (!control || !IsControlAlive(control)) {
    // A node without a live text control gets an empty title to edit. It is stored in
    // itemToTextControl because ApplyEditedText finds its target there and gives up without an
    // entry.
    control = pSource->CreateEmptyTitle(node);
    if (!control) return true;
    itemToTextControl[pEditedItem] = control;
  }
  // Type 42 is the one ApplyEditedText casts to RGUIEditTextMultiline. It passes its own format
  // and allows rich editing; other controls pass a null format and plain text.
  const bool rich = control->ctControlType == 42;
  RSpriteTextFormat format;
  RColorRGBA textColour;
  RColorRGBA dialogColour;
  if (rich) {
    format = control->GetTextFormat();
    textColour = pSource->GetContentTextColor(control);
    dialogColour = Brightness(textColour) <= 384 ? RColorRGBA(255, 255, 255, 255)
                                                 : RColorRGBA(0, 0, 0, 255);
  } else {
    // The add dialog's rule: a light text on white, a dark one on black.
    textColour = control->GetTextColor();
    dialogColour = Brightness(textColour) <= 384 ? RColorRGBA(255, 255, 255, 255)
                                                 : RColorRGBA(0, 0, 0, 255);
  }
  // The text may be null, and the dialog is then given an empty string.
  const char16_t* text = control->GetText();
  EnsureInputDialog()->ShowWithTextFormat(
      Translated(u"Edit Text"), text ? text : u"", rich ? &format : nullptr,
      control->GetAlignment(), control->GetTextHeight(), textColour, RColorRGBA(0, 0, 0, 0),
      dialogColour, kEditDone, kEditCancel, this, Translated(u"Done"), Translated(u"Cancel"), u"",
      u"", 0, u"", rich, pSource->GetPresetList(1), pSource->GetPresetList(2),
      pSource->GetPresetList(0));
  return true;
}

bool RGUITreeView::ApplyEditedText(void* text, void* format) {
  RGUIControl* node = LiveNodeOf(pEditedItem);
  if (!node || !IsEditorAlive()) return true;
  RGUIControl* control = nullptr;
  if (auto it = itemToTextControl.find(pEditedItem); it != itemToTextControl.end())
    control = it->second;
  if (!control || !IsControlAlive(control)) return true;
  // Opens a change that EndTextChange closes below. There must be no return between the two, or
  // the map would be left with a change begun and not ended.
  pSource->BeginTextChange(control);
  const auto* newText = static_cast<const char16_t*>(text);
  if (control->ctControlType == 42) {
    auto* box = static_cast<RGUIEditTextMultiline*>(control);
    // Alignment and background are not among the command's data, so they are read from the
    // dialog's own editor. If the dialog has died, the text is still applied and the box keeps its
    // alignment, background and format.
    RGUIEditTextMultiline* dialogBox =
        pInputDialog && IsControlAlive(pInputDialog, RGUIInputDialog::kControlType)
            ? pInputDialog->GetRichTextEditor()
            : nullptr;
    if (dialogBox) {
      box->SetAlignment(dialogBox->GetAlignment());
      box->SetBackgroundColor(dialogBox->GetBackgroundColor());
    }
    box->SetText(newText ? newText : u"");
    if (dialogBox && format) {
      // The dialog's heights are scaled for the screen; the map keeps
      // them unscaled.
      RSpriteTextFormat unscaled = *static_cast<const RSpriteTextFormat*>(format);
      // Works on a copy, so the format the dialog passed in is not altered.
      unscaled.UnscaleTextHeightsForDpi();
      box->SetTextFormat(unscaled);
    }
  } else {
    control->SetText(newText ? newText : u"");
  }
  // The control is fitted to its new text before EndTextChange, so the change is closed with the
  // final size.
  control->FitToContent();
  control->Invalidate();
  control->Update();
  pSource->EndTextChange(node, control);
  pSource->ScrollToControl(node, DpiScaleY(kRevealMargin));
  // Checked again because the calls to the source above ran in between, and the item is used
  // directly here.
  if (IsLiveItem(pEditedItem)) {
    pEditedItem->SetWidth(std::min(pEditedItem->GetContentWidth(), DpiScaleX(300)));
    UpdateContentBounds(true);
    SetItemTextFrom(control, pEditedItem);
  }
  return true;
}

// ---- Skin and visibility ----

void RGUITreeView::ApplySkin() {
  // A view loaded from XML keeps the colours it was loaded with.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  SetBackgroundColor(skin.GetMenuColor());
  // Without a map to give the text colour (the folder tree), the items
  // take the skin's, so that they stay readable on its menu colour.
  if (!IsMapMode()) SetTextColor(skin.GetTextColor());
}

void RGUITreeView::SetVisible(bool bShow) {
  // The buttons are not children, so hiding the panel does not reach this one and it is switched
  // by hand.
  if (pSearchButton) pSearchButton->SetVisible(bShow);
  RGUIPanel::SetVisible(bShow);
}

void RGUITreeView::SetTextColor(const RColorRGBA& colour) {
  // The arrows are tinted with the text colour, unless a caller chose
  // others.
  if (sExpandedIcon == ExpandedArrow(cItemTextColor)) sExpandedIcon = ExpandedArrow(colour);
  // Compared with the old colour's name, so both arrows must be handled before cItemTextColor
  // changes. Going from (20, 20, 20) to white, a name ending in 0x141414 becomes one ending in
  // 0xFFFFFF, while a caller's own icon does not match and stays.
  if (sCollapsedIcon == CollapsedArrow(cItemTextColor)) sCollapsedIcon = CollapsedArrow(colour);
  cItemTextColor = colour;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (IsItem(GetChild(i))) GetChild(i)->SetTextColor(colour);
  }
  // Spare items wait to be reused for other rows; left out here, they would come back in the old
  // colour.
  for (RGUITextWithIcon* item : spareItems) item->SetTextColor(colour);
}
