#include "styles/RGUIPaletteSelectionDlg.h"

#include <algorithm>
#include <cmath>

#include "foundation/RLang.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIPaletteButton.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapEditorUi.h"

namespace {

constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kEscape = 9999;
constexpr int kMapEditorType = 27;
constexpr int kNodeType = 28;
constexpr float kButtonSize = 70;
constexpr float kGap = 10;

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

int Sum(const RColorRGBA& c) { return c.r + c.g + c.b; }

// The swatch a colour group shows: its fill when the fill's brightness is
// strictly nearer the middle (384) than the frame's, else its frame.
RColorRGBA SwatchColour(const ColorGroup& group) {
  const int fill = std::abs(Sum(group.cColorBackground) - 384);
  const int frame = std::abs(Sum(group.cColorFrame) - 384);
  return fill < frame ? group.cColorBackground : group.cColorFrame;
}

RGUIButton* MakeRoundButton(int command, RGUIPaletteSelectionDlg* dialog, bool dpi,
                            const char16_t* icon, const RColorRGBA& iconColour) {
  auto* button = new RGUIButton(command, dialog, nullptr, dpi);
  button->SetCurrentResource(u"GUI/Buttons/Round");
  button->SetTextHeight(18);
  button->SetColor(Skin(RSkinColors::kBackground));
  button->SetTextColor(SkinText());
  button->SetIcon(icon);
  button->SetIconColor(iconColour);
  button->SetText(u"");
  button->SetAlpha(230);
  button->SetIconLimit(dpi ? DpiScaleX(25) : 25, dpi ? DpiScaleY(25) : 25);
  button->parent = dialog;
  return button;
}

}  // namespace

RGUIPaletteSelectionDlg::RGUIPaletteSelectionDlg(bool bUseDPI) : RGUIPanel(bUseDPI) {
  ctControlType = kType;
  BuildParts();
}

RGUIPaletteSelectionDlg::~RGUIPaletteSelectionDlg() { DeleteButtons(); }

RGUIControl* RGUIPaletteSelectionDlg::Create(bool bUseDPI) {
  return new RGUIPaletteSelectionDlg(bUseDPI);
}

void RGUIPaletteSelectionDlg::Install() { RegisterControlType(kType, &Create); }

float RGUIPaletteSelectionDlg::Scaled(float n) const { return bUseDPI ? DpiScaleY(n) : n; }
float RGUIPaletteSelectionDlg::ScaledX(float n) const { return bUseDPI ? DpiScaleX(n) : n; }

void RGUIPaletteSelectionDlg::DeleteButtons() {
  // The buttons are not children: the base would leave them behind.
  for (RGUIButton** button : {&pConfirmButton, &pCloseButton, &pTitleButton}) {
    if (*button != nullptr && IsControlAlive(*button)) {
      (*button)->parent = nullptr;
      (*button)->DeleteLater();
    }
    *button = nullptr;
  }
}

void RGUIPaletteSelectionDlg::BuildParts() {
  DeleteButtons();
  RemoveAllChildren();
  rPlacement = RRectF();
  pAnchor = nullptr;
  bOpen = false;
  bTitlePressed = false;
  iChangeCommand = iConfirmCommand = iCloseCommand = iOutsideTapCommand = iTitleCommand = 0;
  pReceiver = nullptr;
  pEditor = nullptr;
  fLaidOutW = fLaidOutH = 0;
  vBuiltInPalettes.clear();
  vBuiltInNames.clear();
  vUserPalettes.clear();
  vUserNames.clear();
  SetBackgroundColor(Skin(RSkinColors::kContent));

  pCloseButton = MakeRoundButton(kCloseId, this, bUseDPI, u"Icons/Simple/64x64/ThinX",
                                 Skin(RSkinColors::kWarning));
  pConfirmButton = MakeRoundButton(kConfirmId, this, bUseDPI, u"GUI/CheckBoxes/Simple/Checked",
                                   Skin(RSkinColors::kAccentLight));
  pTitleButton = new RGUIButton(kTitleId, this, nullptr, bUseDPI);
  pTitleButton->SetTextColor(SkinText());
  // The tab hangs over the dialog's top edge in the dialog's own colour: a
  // frame of that colour would count as unseen against its parent and the
  // tab would not be drawn at all, so the frame takes the dark third colour.
  const RColorRGBA back = Skin(RSkinColors::kBackground);
  const RColorRGBA dark{20, 20, 20, 255};
  pTitleButton->SetShape(5, back, dark, dark, back, false, 2, 20, 0, 0, 0);
  pTitleButton->iTextMinH = 10;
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
  pAnchor = anchor;
  pEditor = editor;
  iChangeCommand = changeCommand;
  iConfirmCommand = confirmCommand;
  iCloseCommand = closeCommand;
  iOutsideTapCommand = outsideTapCommand;
  pReceiver = receiver;
  iTitleCommand = titleCommand;
  bOpen = true;
  if (pTitleButton != nullptr) pTitleButton->SetText(title.c_str());
  if (GetChildCount() == 0) BuildPaletteList();
  PlaceAtAnchor(*this, anchor, rPlacement);
  SetVisible(true);
  AddToTopLayer(this);
  InvalidateAll(false);
}

void RGUIPaletteSelectionDlg::Close() {
  if (!bOpen) return;
  bTitlePressed = false;
  bOpen = false;
  pEditor = nullptr;
  pAnchor = nullptr;
  iChangeCommand = iConfirmCommand = iCloseCommand = iOutsideTapCommand = iTitleCommand = 0;
  pReceiver = nullptr;
  SetVisible(false);
  QueueRemoveFromTopLayer(false);
}

void RGUIPaletteSelectionDlg::ScrollToTop() {
  iTitleCommand = 0;
  RInput::MarkActivity();
  if (pTitleButton == nullptr || pTitleButton->GetTargetY() == 0) return;
  pTitleButton->AnimateY(0);
  Invalidate();
}

void RGUIPaletteSelectionDlg::PlaceAtAnchor(RGUIControl& dialog, RGUIControl* anchor,
                                            RRectF& placement) {
  const bool anchorAlive = anchor != nullptr && IsControlAlive(anchor);
  const RRectF r = anchorAlive ? anchor->GetScreenRect(true, false) : ::GetScreenRect();
  RGUIControl* anchorParent = anchorAlive ? anchor->parent : nullptr;
  const RRectF p = anchorParent != nullptr && IsControlAlive(anchorParent)
                       ? anchorParent->GetScreenRect(true, false)
                       : r;
  placement = r;

  const auto scaled = [&](float n) { return dialog.bUseDPI ? DpiScaleY(n) : n; };
  const float m = std::max(std::min(0.6f * (r.bottom - r.top), scaled(100)), scaled(80));
  const RRectF screen = ::GetScreenRect();
  const float screenW = screen.right - screen.left;
  const float screenH = screen.bottom - screen.top;
  float w = std::min(p.right - p.left, screenW);
  float h = std::min(m, screenH);
  float x = p.left;
  float y = r.bottom - h;
  x = std::clamp(x, screen.left, screen.right - w);
  y = std::clamp(y, screen.top, screen.bottom - h);

  dialog.SetPosition(r.left, r.bottom);
  dialog.SetSize(w, 0);
  dialog.AnimateToPosition(x, y);
  dialog.AnimateToSize(w, h);
}

// ---------------------------------------------------------------------------
// The list.

void RGUIPaletteSelectionDlg::BuildPaletteList() {
  vBuiltInPalettes.clear();
  vBuiltInNames.clear();
  vUserPalettes.clear();
  vUserNames.clear();
  ReadColorPalettes(vBuiltInPalettes, false);
  ReadColorPaletteNames(vBuiltInNames, false);
  ReadColorPalettes(vUserPalettes, true);
  ReadColorPaletteNames(vUserNames, true);
  RemoveAllChildren();

  auto* add = new RGUIButton(kNewPaletteId, this, nullptr, bUseDPI);
  const RColorRGBA accent = Skin(RSkinColors::kAccentLight);
  add->SetShape(5, accent, accent, {0, 0, 0, 255}, accent, false, 2, 0, 0, ScaledX(10), 0);
  add->SetText(RLang::GetInstance().Translate(u"New Palette").c_str());
  add->SetTextHeight(25);
  add->AddDropShadow();
  AddChild(add);

  const auto addItem = [&](const RColorPalette& palette, int32_t command, bool user) {
    auto* item = new RGUIContentButton(command, user ? kEditId : 0, this, nullptr, bUseDPI);
    auto* swatches = new RGUIPaletteButton(bUseDPI);
    for (const ColorGroup& group : palette.groups) swatches->AddColor(SwatchColour(group));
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
  fLaidOutW = fLaidOutH = 0;
  ApplySkin();
  InvalidateAll(false);
}

void RGUIPaletteSelectionDlg::ApplyPalette(int index, bool userList) {
  const std::vector<std::u16string>& names = userList ? vUserNames : vBuiltInNames;
  const std::vector<RColorPalette>& palettes = userList ? vUserPalettes : vBuiltInPalettes;
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return;
  if (pEditor != nullptr && IsControlAlive(pEditor, kMapEditorType) &&
      static_cast<size_t>(index) < palettes.size()) {
    const RColorPalette& palette = palettes[static_cast<size_t>(index)];
    const RVevoMapEditorUi::Table& ui = RVevoMapEditorUi::Get();
    RGUIPanel* canvas = static_cast<RGUIVevoMapEditor*>(pEditor)->GetCanvas();
    const int count = canvas != nullptr && IsControlAlive(canvas) ? canvas->GetChildCount() : 0;
    for (int i = 0; i < count; ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (child == nullptr || !IsControlAlive(child, kNodeType)) continue;
      auto* node = static_cast<RGUIVevoMapNode*>(child);
      if (!node->bSelected) continue;
      RColorSchema schema = node->colorSchema;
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

void RGUIPaletteSelectionDlg::OpenPaletteEditor(const std::u16string& name) {
  auto* picker = new RGUIColorPicker(true);
  picker->OpenPaletteEditor(kEditorChangedId, kEditorCancelledId, this, name);
}

// ---------------------------------------------------------------------------
// Commands and input.

void RGUIPaletteSelectionDlg::Post(int32_t command, bool withSender) {
  if (command == 0) return;
  if (withSender) {
    RInput::PostMessageFrom(pReceiver, command, this);
  } else {
    RInput::PostMessageId(pReceiver, command);
  }
}

bool RGUIPaletteSelectionDlg::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (!bOpen) return false;
  switch (id) {
    case kConfirmId:
      Post(iConfirmCommand, true);
      return true;
    case kCloseId:
      Post(iCloseCommand, true);
      return true;
    case kOutsideTapId:
      Post(iOutsideTapCommand, true);
      return true;
    case kTitleId:
      bTitlePressed = true;
      Post(iTitleCommand, true);
      return true;
    case kNewPaletteId:
      OpenPaletteEditor(u"");
      return true;
    case kEditorChangedId:
      BuildPaletteList();
      return true;
    case kEditorCancelledId:
      return true;
    default:
      break;
  }
  if (id >= kEditBase) {
    RGUIControl* card = sender != nullptr && IsControlAlive(sender) ? sender->parent : nullptr;
    while (card != nullptr && IsControlAlive(card) && card->ctControlType != RGUIContentButton::kType) {
      card = card->parent;
    }
    if (card == nullptr || !IsControlAlive(card, RGUIContentButton::kType)) return true;
    OpenPaletteEditor(static_cast<RGUIContentButton*>(card)->txtHeader->GetText());
    return true;
  }
  if (id >= kBuiltInBase) {
    if (sender == nullptr || !IsControlAlive(sender, RGUIContentButton::kType)) return true;
    if (id >= kUserBase) {
      ApplyPalette(id - kUserBase, true);
    } else {
      ApplyPalette(id - kBuiltInBase, false);
    }
    return true;
  }
  return RGUIPanel::OnCommand(id, sender, data1, data2);
}

bool RGUIPaletteSelectionDlg::HandleInput(const RRectF& rect, float scale,
                                          const RInputEvent* event, bool fromParent) {
  if (!bOpen || event == nullptr) return false;
  if (event->uMessage == kEscape) {
    Close();
    return true;
  }
  const RRectF own = ControlRectIn(*this, rect, scale);
  RPointF point{event->fRawX, event->fRawY};
  if (point.x == 0 && point.y == 0) point = {event->fX, event->fY};
  const bool press = event->uMessage == kLeftDown;
  const bool inside = RectContainsPoint(own, point);
  if (!InputHitsRect(own, event)) return false;
  for (RGUIButton* button : {pTitleButton, pCloseButton, pConfirmButton}) {
    if (button != nullptr && button->HandleInput(own, scale, event, true)) return true;
  }
  if (RGUIPanel::HandleInput(rect, scale, event, fromParent)) return true;
  if (!press) return false;
  if (inside) return true;
  OnCommand(kOutsideTapId, this, nullptr, nullptr);
  return false;
}

// ---------------------------------------------------------------------------
// Layout, tick and drawing.

void RGUIPaletteSelectionDlg::Update() {
  if (!bOpen) {
    RGUIPanel::Update();
    return;
  }
  const float W = IsTargetSet(iTargetWidth) ? iTargetWidth : iWidth;
  const float H = IsTargetSet(iTargetHeight) ? iTargetHeight : iHeight;
  if (bNeedsLayout || W != fLaidOutW || H != fLaidOutH || W == 0 || H == 0) {
    fLaidOutW = W;
    fLaidOutH = H;
    const float g = Scaled(kGap);
    const int count = GetChildCount();
    if (H >= Scaled(150)) {
      SetAllowVerticalScroll(true);
      SetAllowHorizontalScroll(false);
      const float w = std::min((W - 5 * g) / 2, ScaledX(150));
      const float h = std::min(Scaled(60), (H - 2 * g) / 2);
      float x = g;
      float y = g;
      for (int i = 0; i < count; ++i) {
        if (x + w > W && x > g) {
          x = g;
          y += h + g;
        }
        RGUIControl* item = GetChild(i);
        item->SetPosition(x, y);
        item->SetSize(w, h);
        x += w + g;
      }
    } else {
      SetAllowVerticalScroll(false);
      SetAllowHorizontalScroll(true);
      const float bar = GetHBar() != nullptr ? GetHBar()->GetThickness() : 0.0f;
      const float w = std::min((W - 5 * g) / 2.5f, ScaledX(150));
      const float h = std::min(Scaled(100), H - (bar + 2 * g));
      float x = g;
      for (int i = 0; i < count; ++i) {
        RGUIControl* item = GetChild(i);
        item->SetPosition(x, (H - h) / 2);
        item->SetSize(w, h);
        x += w + g;
      }
    }
    const float b = Scaled(kButtonSize);
    if (pConfirmButton != nullptr) {
      pConfirmButton->SetSize(b, b);
      pConfirmButton->SetPosition(-0.3f * b, -b / 2);
    }
    if (pCloseButton != nullptr) {
      pCloseButton->SetSize(b, b);
      pCloseButton->SetPosition(W - 0.7f * b, -b / 2);
    }
    if (pTitleButton != nullptr) {
      const float tw = std::min(ScaledX(150), W - ScaledX(105));
      pTitleButton->SetSize(tw, Scaled(35));
      pTitleButton->SetPosition((W - tw) / 2, 0);
    }
    // The buttons hanging over the edges take presses there.
    SetRegisterClickMargins({b / 2, 0.3f * b, 0, 0.3f * b});
    SetContentMargins(0.66f * b, 0);
  }
  for (RGUIButton* button : {pTitleButton, pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->Update();
  }
  RGUIPanel::Update();
}

bool RGUIPaletteSelectionDlg::Tick() {
  if (bOpen && iTitleCommand != 0 && pTitleButton != nullptr) {
    const bool settling = IsTargetSet(iTargetX) || IsTargetSet(iTargetY) ||
                          IsTargetSet(iTargetWidth) || IsTargetSet(iTargetHeight);
    if (!settling && pTitleButton->iRelativeY == 0 && !IsTargetSet(pTitleButton->iTargetY)) {
      pTitleButton->AnimateY(-0.8f * pTitleButton->iHeight);
    }
  }
  const bool result = RGUIPanel::Tick();
  for (RGUIButton* button : {pTitleButton, pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->Tick();
  }
  return result;
}

void RGUIPaletteSelectionDlg::Draw(RRectF& rect, float scale) {
  if (!bOpen) return;
  const RRectF own = ControlRectIn(*this, rect, scale);
  const RRectF clip = GetCurrentClipRect();
  const RRectF screen = ::GetScreenRect();
  RRectF buttonsRect = own;
  SetClipRect(screen);
  if (pTitleButton != nullptr) pTitleButton->Draw(buttonsRect, scale);
  rPlacement = IntersectRects(own, screen);
  SetClipRect(rPlacement);
  RGUIPanel::Draw(rect, scale);
  SetClipRect(screen);
  if (pCloseButton != nullptr) pCloseButton->Draw(buttonsRect, scale);
  if (pConfirmButton != nullptr) pConfirmButton->Draw(buttonsRect, scale);
  SetClipRect(clip);
}

void RGUIPaletteSelectionDlg::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  SetBackgroundColor(Skin(RSkinColors::kBackground));
  // A button's skin takes its colour back to the skin's background, which
  // its shape would show from the next press on: "New Palette" keeps the
  // accent.
  RGUIControl* first = GetChild(0);
  if (first != nullptr && first->IsButton()) {
    auto* add = static_cast<RGUIButton*>(first);
    if (add->iCommandId == kNewPaletteId) add->SetColor(Skin(RSkinColors::kAccentLight));
  }
  const RColorRGBA text = SkinText();
  for (int i = 1; i < GetChildCount(); ++i) {
    RGUIControl* item = GetChild(i);
    item->SetTextColor(text);
    item->SetIconColor(text);
    item->SetBackgroundColor(Skin(RSkinColors::kContent));
  }
}

void RGUIPaletteSelectionDlg::SetVisible(bool bShow) {
  for (RGUIButton* button : {pTitleButton, pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->SetVisible(bShow);
  }
  RGUIPanel::SetVisible(bShow);
}

void RGUIPaletteSelectionDlg::SetFade(bool fade) {
  for (RGUIButton* button : {pTitleButton, pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->SetFade(fade);
  }
  RGUIPanel::SetFade(fade);
}
