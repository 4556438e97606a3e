/*
 * Lists the stored palettes as cards and turns a tap on one into a new colour schema for the
 * selected map nodes. A card's command id carries its place in one of two cached lists:
 * BuildPaletteList adds a base number, OnItemCommand takes it off and ApplyPalette looks the
 * palette up, so cards and lists must be made together. The editor and the commands to post are
 * held from Open until ForgetOpenState or BuildParts clears them. The title button is kept apart
 * from the listed items and has its own deletion, layout and movement.
 */
#include "styles/RGUIPaletteSelectionDlg.h"

#include <algorithm>
#include <cmath>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIPaletteButton.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapEditorUi.h"

namespace {

constexpr uint32_t kLeftDown = 513;
constexpr int kMapEditorType = 27;
constexpr int kNodeType = 28;

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

}  // namespace

RGUIPaletteSelectionDlg::RGUIPaletteSelectionDlg(bool bUseDPI)
    : RGUIPictureGridDlg(bUseDPI, {.confirmId = kConfirmId,
                                   .closeId = kCloseId,
                                   .outsideId = kOutsideTapId,
                                   .rowItems = 2.5f,
                                   .gapAcross = false}) {
  ctControlType = kType;
  BuildParts();
}

// The title button is not added as a child, so it has to be deleted here by hand.
RGUIPaletteSelectionDlg::~RGUIPaletteSelectionDlg() { DeleteHangingButton(pTitleButton); }

RGUIControl* RGUIPaletteSelectionDlg::Create(bool bUseDPI) {
  return new RGUIPaletteSelectionDlg(bUseDPI);
}

void RGUIPaletteSelectionDlg::Install() { RegisterControlType(kType, &Create); }

void RGUIPaletteSelectionDlg::BuildParts() {
  // BuildParts may run again on the same dialog. The old title button goes first, because
  // RemoveAllChildren does not cover it and the pointer is overwritten below.
  DeleteHangingButton(pTitleButton);
  RemoveAllChildren();
  BuildFrame();
  bTitlePressed = false;
  iChangeCommand = iTitleCommand = 0;
  pEditor = nullptr;
  vBuiltInPalettes.clear();
  vBuiltInNames.clear();
  vUserPalettes.clear();
  vUserNames.clear();
  pTitleButton = new RGUIButton(kTitleId, this, nullptr, bUseDPI);
  pTitleButton->SetTextColor(SkinText());
  // The tab hangs over the dialog's top edge in the dialog's own colour: a
  // frame of that colour would count as unseen against its parent and the
  // tab would not be drawn at all, so the frame takes the dark third colour.
  const RColorRGBA back = Skin(RSkinColors::kBackground);
  const RColorRGBA dark{20, 20, 20, 255};
  pTitleButton->SetShape(5, back, dark, dark, back, false, 2, 20, 0, 0, 0);
  pTitleButton->iTextMinH = 10;
  // The parent is set directly, without AddChild: that keeps the button out of the items and lets
  // it survive the RemoveAllChildren in BuildPaletteList.
  pTitleButton->parent = this;
  SetVisible(false);
  ApplySkin();
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUIPaletteSelectionDlg::Open(RGUIControl* anchor, RGUIControl* editor,
                                   int32_t changeCommand, int32_t confirmCommand,
                                   int32_t closeCommand, int32_t outsideTapCommand,
                                   RInput* receiver, int32_t titleCommand,
                                   const std::u16string& title) {
  // The editor and the commands are stored between BeginOpen and FinishOpen, so they are in place
  // when the opening is completed.
  BeginOpen(anchor, confirmCommand, closeCommand, outsideTapCommand, receiver);
  pEditor = editor;
  iChangeCommand = changeCommand;
  iTitleCommand = titleCommand;
  if (pTitleButton != nullptr) pTitleButton->SetText(title.c_str());
  FinishOpen();
}

void RGUIPaletteSelectionDlg::ForgetOpenState() {
  bTitlePressed = false;
  pEditor = nullptr;
  iChangeCommand = iTitleCommand = 0;
}

void RGUIPaletteSelectionDlg::ScrollToTop() {
  // Clearing the command also stops Tick, which would otherwise raise the button again as soon as
  // it had come back to 0.
  iTitleCommand = 0;
  RInput::MarkActivity();
  // Nothing to do when the button is at the edge or already on its way there.
  if (pTitleButton == nullptr || pTitleButton->GetTargetY() == 0) return;
  pTitleButton->AnimateY(0);
  Invalidate();
}

// ---------------------------------------------------------------------------
// The list.

void RGUIPaletteSelectionDlg::BuildPaletteList() {
  // The cached lists and the cards are renewed in one go, since a card's id is an index into these
  // lists.
  ReadAllColorPalettes(vBuiltInPalettes, vBuiltInNames, vUserPalettes, vUserNames);
  RemoveAllChildren();

  auto* add = new RGUIButton(kNewPaletteId, this, nullptr, bUseDPI);
  const RColorRGBA accent = Skin(RSkinColors::kAccentLight);
  add->SetShape(5, accent, accent, {0, 0, 0, 255}, accent, false, 2, 0, 0, ScaledX(10), 0);
  add->SetText(RLang::GetInstance().Translate(u"New Palette").c_str());
  add->SetTextHeight(25);
  add->AddDropShadow();
  AddChild(add);

  // Makes one card, with a swatch for each colour group. Only user palettes get an edit id;
  // built-in ones pass 0 for it.
  const auto addItem = [&](const RColorPalette& palette, int32_t command, bool user) {
    auto* item = new RGUIContentButton(command, user ? kEditId : 0, this, nullptr, bUseDPI);
    auto* swatches = new RGUIPaletteButton(bUseDPI);
    for (const ColorGroup& group : palette.groups) swatches->AddColor(PaletteSwatchColour(group));
    // The margin of 2 lets the backdrop, tinted with the skin's text colour in the next line,
    // frame the swatches.
    swatches->SetMargin(2);
    swatches->SetColor(SkinText());
    item->SetContent(swatches);
    item->bShowHeader = true;
    item->txtHeader->SetText(palette.name);
    item->txtHeader->SetTextColor(SkinText());
    item->fMinLineHeight = 7;
    item->fMaxLineHeight = 18;
    item->fMinHeaderHeight = 28;
    item->SetColor(Skin(RSkinColors::kMenu));
    item->iMargins = 2;
    AddChild(item);
  };
  for (size_t i = 0; i < vUserPalettes.size(); ++i) {
    addItem(vUserPalettes[i], kUserBase + static_cast<int32_t>(i), true);
  }
  for (size_t i = 0; i < vBuiltInPalettes.size(); ++i) {
    addItem(vBuiltInPalettes[i], kBuiltInBase + static_cast<int32_t>(i), false);
  }
  // The number of items may have changed while the dialog's size has not, so the remembered size
  // is zeroed to force a new layout.
  fLaidOutW = fLaidOutH = 0;
  ApplySkin();
  InvalidateAll(false);
}

// Gives the palette to the selected nodes and then posts the change command. An index outside the
// names ends it without a post; a name without a matching palette changes no node but still posts.
void RGUIPaletteSelectionDlg::ApplyPalette(int index, bool userList) {
  const std::vector<std::u16string>& names = userList ? vUserNames : vBuiltInNames;
  const std::vector<RColorPalette>& palettes = userList ? vUserPalettes : vBuiltInPalettes;
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return;
  // The editor is a plain pointer kept since Open and may have been deleted in the meantime, so it
  // is tested before the cast.
  if (pEditor != nullptr && IsControlAlive(pEditor, kMapEditorType) &&
      static_cast<size_t>(index) < palettes.size()) {
    const RColorPalette& palette = palettes[static_cast<size_t>(index)];
    const RVevoMapEditorUi::Table& ui = RVevoMapEditorUi::Get();
    RGUIPanel* canvas = static_cast<RGUIVevoMapEditor*>(pEditor)->GetCanvas();
    // A missing or dead canvas counts as having no children, which skips the loop but not the post
    // at the end.
    const int count = canvas != nullptr && IsControlAlive(canvas) ? canvas->GetChildCount() : 0;
    for (int i = 0; i < count; ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (child == nullptr || !IsControlAlive(child, kNodeType)) continue;
      auto* node = static_cast<RGUIVevoMapNode*>(child);
      if (!node->bSelected) continue;
      // Works on a copy of the node's schema, so everything but the palette's name and groups is
      // carried over unchanged.
      RColorSchema schema = *node->colorSchema;
      schema.paletteName = palette.name;
      schema.groups = palette.groups;
      if (ui.markForSchemaUpdate) ui.markForSchemaUpdate(node, true);
      if (ui.applyColorSchemaWithFlags) {
        ui.applyColorSchemaWithFlags(node, schema, bTitlePressed, true,
                                     node->GetParentNode() == nullptr, false);
      }
    }
  }
  RInput::PostMessageId(pReceiver, iChangeCommand);
}

// No pointer to the picker is kept. It answers through the two ids given here, which arrive in
// OnItemCommand.
void RGUIPaletteSelectionDlg::OpenPaletteEditor(const std::u16string& name) {
  auto* picker = new RGUIColorPicker(true);
  picker->OpenPaletteEditor(kEditorChangedId, kEditorCancelledId, this, name);
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUIPaletteSelectionDlg::OnItemCommand(int id, RGUIControl* sender, void* data1,
                                            void* data2) {
  switch (id) {
    case kTitleId:
      // Set before the post, so a receiver that asks IsTitlePressed on getting the command sees
      // it. ApplyPalette also passes the flag on, and it stays set until the open state is
      // forgotten or the parts are rebuilt.
      bTitlePressed = true;
      Post(iTitleCommand);
      return true;
    case kNewPaletteId:
      OpenPaletteEditor(u"");
      return true;
    case kEditorChangedId:
      // A saved or deleted palette shifts the indexes, so lists and cards are all made again. A
      // cancelled edit changes nothing and is just taken.
      BuildPaletteList();
      return true;
    case kEditorCancelledId:
      return true;
    default:
      break;
  }
  // The id ranges are tested from the highest base down, as each test has no upper limit. Id 50003
  // passes kBuiltInBase and then kUserBase and means user palette 3; 7012 means built-in palette
  // 12.
  if (id >= kEditBase) {
    RGUIControl* card = sender != nullptr && IsControlAlive(sender) ? sender->parent : nullptr;
    // Every edit button sends the same id, so the card is found by climbing from the sender to the
    // nearest content button.
    while (card != nullptr && IsControlAlive(card) && card->ctControlType != RGUIContentButton::kType) {
      card = card->parent;
    }
    if (card == nullptr || !IsControlAlive(card, RGUIContentButton::kType)) return true;
    // The palette is passed on by name, read from the card's header, so that header must hold the
    // exact name, as addItem sets it.
    OpenPaletteEditor(static_cast<RGUIContentButton*>(card)->txtHeader->GetText());
    return true;
  }
  if (id >= kBuiltInBase) {
    // Without a live card as sender the command is taken but nothing is applied.
    if (sender == nullptr || !IsControlAlive(sender, RGUIContentButton::kType)) return true;
    if (id >= kUserBase) {
      ApplyPalette(id - kUserBase, true);
    } else {
      ApplyPalette(id - kBuiltInBase, false);
    }
    return true;
  }
  return RGUIPictureGridDlg::OnItemCommand(id, sender, data1, data2);
}

bool RGUIPaletteSelectionDlg::TakesInput(const RRectF& own, const RInputEvent* event) const {
  return InputHitsRect(own, event);
}

bool RGUIPaletteSelectionDlg::IsPlacedRecord(const RInputEvent* event) const {
  // Only a press: a move or release over the list goes on to what lies
  // below.
  return event->uMessage == kLeftDown;
}

// ---------------------------------------------------------------------------
// The title button's layout and tick, the skin of "New Palette".

void RGUIPaletteSelectionDlg::LayOutExtras(float W) {
  if (pTitleButton == nullptr) return;
  // The button is 150 wide but leaves at least 105 of the dialog free. At a scale of 1, W = 300
  // gives 150 at x = 75, and W = 240 gives 135 at x = 52.5.
  const float tw = std::min(ScaledX(150), W - ScaledX(105));
  pTitleButton->SetSize(tw, Scaled(35));
  pTitleButton->SetPosition((W - tw) / 2, 0);
}

bool RGUIPaletteSelectionDlg::Tick() {
  if (bOpen && iTitleCommand != 0 && pTitleButton != nullptr) {
    // A target still set on the dialog's place or size means it is moving, and the title button
    // waits for that to end.
    const bool settling = IsTargetSet(RawTargetX()) || IsTargetSet(RawTargetY()) ||
                          IsTargetSet(RawTargetWidth()) || IsTargetSet(RawTargetHeight());
    // Acts only on a button resting at 0, so the move starts once. When LayOutExtras puts it back
    // to 0, a later tick raises it again.
    if (!settling && pTitleButton->iRelativeY == 0 && !IsTargetSet(pTitleButton->RawTargetY())) {
      // With a height of 35 the target is -28: the button rises above the top edge and 7 of it
      // still overlap the dialog.
      pTitleButton->AnimateY(-0.8f * pTitleButton->iHeight);
    }
  }
  return RGUIPictureGridDlg::Tick();
}

int RGUIPaletteSelectionDlg::SkinLeadingItems() {
  // A button's skin takes its colour back to the skin's background, which
  // its shape would show from the next press on: "New Palette" keeps the
  // accent.
  RGUIControl* first = GetChild(0);
  // The first child may be absent or something else, so both its kind and its command id are
  // tested before it is coloured.
  if (first != nullptr && first->IsButton()) {
    auto* add = static_cast<RGUIButton*>(first);
    if (add->iCommandId == kNewPaletteId) add->SetColor(Skin(RSkinColors::kAccentLight));
  }
  return 1;
}
