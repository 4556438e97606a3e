#include "styles/RGUILayoutDirectionDlg.h"

#include <algorithm>

#include "foundation/RLang.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUIPaletteSelectionDlg.h"
#include "styles/RStylePanelsUi.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kEscape = 9999;

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

RGUIButton* MakeRoundButton(int command, RGUILayoutDirectionDlg* dialog, bool dpi,
                            const char16_t* icon, const RColorRGBA& iconColour) {
  auto* button = new RGUIButton(command, dialog, nullptr, dpi);
  button->SetCurrentResource(u"GUI/Buttons/Round");
  button->SetTextHeight(18);
  button->SetColor(Skin(RSkinColors::kBackground));
  button->SetTextColor(Skin(RSkinColors::kText));
  button->SetIcon(icon);
  button->SetIconColor(iconColour);
  button->SetText(u"");
  button->SetAlpha(230);
  button->SetIconLimit(dpi ? DpiScaleX(25) : 25, dpi ? DpiScaleY(25) : 25);
  button->parent = dialog;
  return button;
}

}  // namespace

RGUILayoutDirectionDlg::RGUILayoutDirectionDlg(bool bUseDPI) : RGUIPanel(bUseDPI) {
  ctControlType = kType;
  BuildParts();
}

RGUILayoutDirectionDlg::~RGUILayoutDirectionDlg() { DeleteButtons(); }

RGUIControl* RGUILayoutDirectionDlg::Create(bool bUseDPI) {
  return new RGUILayoutDirectionDlg(bUseDPI);
}

void RGUILayoutDirectionDlg::Install() { RegisterControlType(kType, &Create); }

float RGUILayoutDirectionDlg::Scaled(float n) const { return bUseDPI ? DpiScaleY(n) : n; }
float RGUILayoutDirectionDlg::ScaledX(float n) const { return bUseDPI ? DpiScaleX(n) : n; }

void RGUILayoutDirectionDlg::DeleteButtons() {
  // The buttons are not children: the base would leave them behind.
  for (RGUIButton** button : {&pConfirmButton, &pCloseButton}) {
    if (*button != nullptr && IsControlAlive(*button)) {
      (*button)->parent = nullptr;
      (*button)->DeleteLater();
    }
    *button = nullptr;
  }
}

void RGUILayoutDirectionDlg::BuildParts() {
  DeleteButtons();
  rPlacement = RRectF();
  pAnchor = nullptr;
  bApplyToSubtree = true;
  bOpen = false;
  iDirectionChangedCommand = iConfirmCommand = iCloseCommand = iOutsideCommand = 0;
  pReceiver = nullptr;
  pEditor = nullptr;
  fLaidOutW = fLaidOutH = 0;
  SetBackgroundColor(Skin(RSkinColors::kContent));
  pCloseButton = MakeRoundButton(kCloseId, this, bUseDPI, u"Icons/Simple/64x64/ThinX",
                                 Skin(RSkinColors::kWarning));
  pConfirmButton = MakeRoundButton(kConfirmId, this, bUseDPI, u"GUI/CheckBoxes/Simple/Checked",
                                   Skin(RSkinColors::kAccentLight));
  SetVisible(false);
  ApplySkin();
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUILayoutDirectionDlg::Open(RGUIControl* anchor, RGUIVevoMapEditor* editor,
                                  int32_t directionChangedCommand, int32_t confirmCommand,
                                  int32_t closeCommand, int32_t outsideCommand, RInput* receiver,
                                  bool applyToSubtree) {
  pAnchor = anchor;
  pEditor = editor;
  iDirectionChangedCommand = directionChangedCommand;
  iConfirmCommand = confirmCommand;
  iCloseCommand = closeCommand;
  iOutsideCommand = outsideCommand;
  pReceiver = receiver;
  bApplyToSubtree = applyToSubtree;
  bOpen = true;
  if (GetChildCount() == 0) BuildDirectionButtons();
  RGUIPaletteSelectionDlg::PlaceAtAnchor(*this, anchor, rPlacement);
  // Too narrow for the six in one row: the dialog grows upwards from the
  // anchor's bottom until their rows show whole, instead of scrolling a
  // row of pictures too small to read.
  const float rowsHeight = GridHeight(iTargetWidth);
  if (IsTargetSet(iTargetWidth) && IsTargetSet(iTargetHeight) && rowsHeight > iTargetHeight) {
    const RRectF screen = ::GetScreenRect();
    const float h = std::min(rowsHeight, screen.bottom - screen.top);
    const float bottom = GetTargetY() + iTargetHeight;
    const float y = std::clamp(bottom - h, screen.top, screen.bottom - h);
    AnimateToPosition(GetTargetX(), y);
    AnimateToSize(iTargetWidth, h);
  }
  SetVisible(true);
  AddToTopLayer(this);
  InvalidateAll(false);
}

void RGUILayoutDirectionDlg::Close() {
  if (!bOpen) return;
  bApplyToSubtree = true;
  bOpen = false;
  pEditor = nullptr;
  pAnchor = nullptr;
  iConfirmCommand = iCloseCommand = iOutsideCommand = 0;
  pReceiver = nullptr;
  SetVisible(false);
  QueueRemoveFromTopLayer(false);
}

void RGUILayoutDirectionDlg::BuildDirectionButtons() {
  RemoveAllChildren();
  const float minLabel = 7;
  const float maxLabel = 18;
  const float band = Scaled(28);
  const float margin = ScaledX(2);
  // From the last direction down: the free-form button ends up last, where
  // the layout pass hides it.
  for (auto it = mapLayoutDirIcons.rbegin(); it != mapLayoutDirIcons.rend(); ++it) {
    const int direction = it->first;
    const auto name = mapLayoutDirNames.find(direction);
    auto* button = new RGUIContentButton(kDirectionBase + direction, 0, this, nullptr, bUseDPI);
    auto* picture = new RGUIImageView(bUseDPI);
    picture->SetResourceImage(it->second);
    button->SetContent(picture);
    button->bShowHeader = true;
    button->txtHeader->SetText(RLang::GetInstance().Translate(
        name != mapLayoutDirNames.end() ? name->second : std::u16string(), u""));
    button->txtHeader->SetTextColor(Skin(RSkinColors::kText));
    button->fMinLineHeight = minLabel;
    button->fMaxLineHeight = maxLabel;
    button->fMinHeaderHeight = band;
    button->SetColor({255, 255, 255, 255});
    button->iMargins = margin;
    AddChild(button);
  }
  fLaidOutW = fLaidOutH = 0;
  ApplySkin();
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Commands and input.

void RGUILayoutDirectionDlg::Post(int32_t command) {
  if (command != 0 && pReceiver) RInput::PostMessageFrom(pReceiver, command, this);
}

void RGUILayoutDirectionDlg::ApplyDirection(int direction) {
  if (pEditor != nullptr && IsControlAlive(pEditor, RGUIVevoMapEditor::kType)) {
    const RStylePanelsUi::Table& ui = RStylePanelsUi::Get();
    for (RGUIVevoMapNode* node : pEditor->GetTopLevelNodesInOrder()) {
      if (!IsControlAlive(node, RGUIVevoMapNode::kType)) continue;
      if (ui.setSubNodeLayout)
        ui.setSubNodeLayout(node, node->eSubNodeLayout, direction, bApplyToSubtree, false);
      // Without force and without the theme's level style (which is applied
      // with force): the schema must not take back the shapes the user
      // forced, which the direction keeps.
      if (ui.applyColorSchemaDeferred) ui.applyColorSchemaDeferred(node, true, true, false, false);
    }
  }
  if (iDirectionChangedCommand != 0 && pReceiver)
    RInput::PostMessageId(pReceiver, iDirectionChangedCommand);
}

bool RGUILayoutDirectionDlg::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (!bOpen) return false;
  switch (id) {
    case kOutsideId:
      Post(iOutsideCommand);
      return true;
    case kCloseId:
      Post(iCloseCommand);
      return true;
    case kConfirmId:
      Post(iConfirmCommand);
      return true;
    default:
      break;
  }
  if (id >= kDirectionBase) {
    const int direction = id - kDirectionBase;
    if (sender == nullptr || !IsControlAlive(sender, RGUIContentButton::kType)) return true;
    if (mapLayoutDirIcons.count(direction) != 0) ApplyDirection(direction);
    return true;
  }
  return RGUIPanel::OnCommand(id, sender, data1, data2);
}

bool RGUILayoutDirectionDlg::HandleInput(const RRectF& rect, float scale,
                                         const RInputEvent* event, bool fromParent) {
  if (!bOpen || event == nullptr) return false;
  if (event->uMessage == kEscape) {
    Close();
    return true;
  }
  if (!bVisible || !bEnabled) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  RPointF point{event->fRawX, event->fRawY};
  if (point.x == 0 && point.y == 0) point = {event->fX, event->fY};
  const bool pointer = event->bHasPosition;
  const bool inside = pointer && RectContainsPoint(own, point);
  for (RGUIButton* button : {pCloseButton, pConfirmButton}) {
    if (button != nullptr && button->HandleInput(own, scale, event, true)) return true;
  }
  if (RGUIPanel::HandleInput(rect, scale, event, fromParent)) return true;
  if (inside) return true;
  // A press anywhere else tells the receiver and goes on to what lies
  // below.
  if (pointer && event->uMessage == kLeftDown) OnCommand(kOutsideId, this, nullptr, nullptr);
  return false;
}
