/*
 * Runs a button that slides a bar of items out of itself and passes the choice on to a receiver.
 * Init builds two bars and a round origin button once, all hidden; OpenToolBars fills both bars
 * with the same items, measures them, settles on a side and shows one bar. While bOpen is set,
 * input goes to these parts, and commands aimed at the combo come back through OnCommand, which
 * closes and forwards. SetVisible, CloseToolBars and the getters for the open extent read bOpen
 * together with iOpenSide, so the two must match the bar in use.
 */
#include "gui/widgets/RGUIButtonToolBarCombo.h"

#include <algorithm>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RComboSides.h"
#include "gui/widgets/RGUIToolBar.h"

namespace {

constexpr uint32_t kLeftDown = 513;

// Every side but left and right uses the upright bar.
bool IsUpDown(int side) { return side != 1 && side != 3; }

}  // namespace

RGUIButtonToolBarCombo::RGUIButtonToolBarCombo(bool bUseDPI) : RGUIButton(bUseDPI) {
  bOpen = bSecondFlag = false;
  iOpenSide = 3;
  iPlacementA = 0;
  iPlacementB = 2;
  ctControlType = kType;
  Init();
}

RGUIButtonToolBarCombo::~RGUIButtonToolBarCombo() = default;

RGUIControl* RGUIButtonToolBarCombo::Create(bool bUseDPI) {
  return new RGUIButtonToolBarCombo(bUseDPI);
}

void RGUIButtonToolBarCombo::CopyButtonToolBarCombo(RGUIControl& target,
                                                    const RGUIControl& source) {
  static_cast<RGUIButtonToolBarCombo&>(target).CopyProperties(
      static_cast<const RGUIButtonToolBarCombo&>(source));
}

// The bars are copied into this combo's own bars, so the part pointers stay distinct, while
// pForwardReceiver is shared with the source. The self check comes first because the parts would
// otherwise be copied onto themselves.
void RGUIButtonToolBarCombo::CopyProperties(const RGUIButtonToolBarCombo& other) {
  if (&other == this) return;
  iOpenSide = other.iOpenSide;
  pToolBarH->CopyToolBarProperties(*other.pToolBarH);
  pToolBarV->CopyToolBarProperties(*other.pToolBarV);
  *pOrigin = *other.pOrigin;
  // The assignment above also brings over the source's receiver; without this line a press on the
  // copied origin button would reach the other combo.
  pOrigin->commandReceiver = this;
  iFirstId = other.iFirstId;
  iSecondId = other.iSecondId;
  pForwardReceiver = other.pForwardReceiver;
  iPlacementA = other.iPlacementA;
  iPlacementB = other.iPlacementB;
  fSavedWidth = other.fSavedWidth;
  bCloseOnOutsidePress = other.bCloseOnOutsidePress;
  RGUIButton::operator=(other);
}

// Called from the constructor, so ApplySkin at the end runs this class's version even when a
// derived class overrides it. The parts must exist before that call and before SetVisible or
// SetFade, which use them without a null check.
void RGUIButtonToolBarCombo::Init() {
  pToolBarH = new RGUIToolBar(0, bUseDPI);
  pToolBarV = new RGUIToolBar(1, bUseDPI);
  // The command is 100 and the receiver this combo, so pressing the origin button takes the same
  // path as an item with command 100: close, then forward the first id.
  pOrigin = new RGUIButton(100, this, nullptr, bUseDPI);
  pOrigin->SetColor({255, 255, 255, 255});
  pOrigin->SetCurrentResource(u"GUI/Buttons/Round");
  pOrigin->SetIconLimit(bUseDPI ? DpiScaleX(40) : 40, bUseDPI ? DpiScaleY(40) : 40);
  for (RGUIControl* part : {static_cast<RGUIControl*>(pToolBarH),
                            static_cast<RGUIControl*>(pToolBarV),
                            static_cast<RGUIControl*>(pOrigin)}) {
    AddChild(part);
    part->SetVisible(false);
    part->SetSize(0, 0);
  }
  pToolBarH->SetButtonIconPosition(1);
  pToolBarV->SetButtonIconPosition(1);
  ApplySkin();
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUIButtonToolBarCombo::OpenToolBars(int firstId, int secondId, RInput* receiver,
                                          int preferredSide, float maxWidth, float maxHeight,
                                          const std::vector<RGUIMenuItem>& items, bool forceSide,
                                          bool closeOnOutsidePress, float iconSizeFactor) {
  if (bOpen) return;
  bCloseOnOutsidePress = closeOnOutsidePress;
  bOpen = true;
  bSecondFlag = false;
  // bOpen is already true here, so SetVisible shows the bar of the previous opening's side; the
  // side chosen further down puts that right.
  SetVisible(true);
  const float W = iWidth;
  const float H = iHeight;
  // The bar reaches two thirds of the combo's width under the origin button. With W = 60, g is 40:
  // a bar to the right starts at x = 20, one to the left ends at x = 40.
  const float g = 2 * W / 3;

  // What the combo itself covers of the screen does not count, less the
  // overlap of the bar with the combo.
  const RRectF screen = ::GetScreenRect();
  // The bar is measured for this screen: only a later change closes it.
  RememberScreenSize();
  const RRectF a = GetTargetScreenRect(true, false);
  // The limits cover combo and bar together, so the combo's visible part is taken off and the
  // overlap given back. With W = 60 fully on screen and a limit of 400, the bar may be 400 - (60 -
  // 40) = 380 long. The result can go negative, hence the clamp to 0 below.
  maxWidth -= std::min(screen.right, a.right) - std::max(screen.left, a.left) - g;
  maxHeight -= std::min(screen.bottom, a.bottom) - std::max(screen.top, a.top) - g;

  fSavedWidth = W;
  // Clears a leftover animation target, so that the position set next stands.
  pOrigin->SetRawTargetX(kNoTarget);
  pOrigin->SetRawTargetY(kNoTarget);
  pOrigin->SetPosition(0, 0);
  pOrigin->SetVisible(true);
  if (!sIconName.empty()) {
    pOrigin->SetIcon(sIconName);
  } else {
    pOrigin->SetIconFromImage(GetIconImage(), 0);
  }
  RColorRGBA icon = GetIconColor();
  // The origin button shows its icon opaque, whatever alpha the combo's icon colour has.
  icon.a = 255;
  pOrigin->SetIconColor(icon);
  pOrigin->SetSize(fSavedWidth, fSavedWidth);
  if (pOrigin->iIconLimitW != fSavedWidth / 2 || pOrigin->iIconLimitH != fSavedWidth / 2) {
    pOrigin->SetIconLimit(fSavedWidth / 2, fSavedWidth / 2);
    pOrigin->InvalidateAll(false);
  }

  const RComboRoom room = MeasureComboRoom(*this);
  // Works on a copy, as items without a target are pointed at this combo to make their commands
  // arrive in OnCommand. Items that name a target keep it and bypass the forwarding.
  std::vector<RGUIMenuItem> list = items;
  for (RGUIMenuItem& item : list) {
    if (item.target == nullptr) item.target = this;
  }
  pToolBarH->SetItems(list);
  pToolBarV->SetItems(list);

  const float t = fSavedWidth * iconSizeFactor;
  const float lengthX =
      std::max(0.0f, std::min(maxWidth, pToolBarH->MeasureItemsWidth(maxWidth, t)));
  // The two measuring calls take their arguments in opposite order: limit then thickness for the
  // width, thickness then limit for the height.
  const float lengthY =
      std::max(0.0f, std::min(maxHeight, pToolBarV->MeasureChildrenHeight(t, maxHeight)));
  int side = preferredSide;
  float length = 0;
  // A forced side keeps the measured length, held only to the caller's limit; the room on that
  // side is not consulted.
  if (forceSide) {
    length = side == 1 || side == 3 ? lengthX : lengthY;
  } else {
    side = ChooseComboSide(room, preferredSide, lengthX, lengthY, length);
  }
  iOpenSide = side;

  RGUIToolBar* used = side == 1 || side == 3 ? pToolBarH : pToolBarV;
  RGUIToolBar* other = used == pToolBarH ? pToolBarV : pToolBarH;
  other->SetVisible(false);
  used->SetVisible(true);
  used->SetRawTargetX(kNoTarget);
  used->SetRawTargetY(kNoTarget);
  switch (side) {
    // The bar starts at the combo's left edge and moves left while it widens. With g = 40 and
    // length = 200 it ends at x = -140, its right edge at 40. It is scrolled to its end, the part
    // next to the combo.
    case 1:
      used->SetPosition(0, 0);
      used->AnimateToPosition(g - length, H / 2 - t / 2);
      used->SetHeight(t);
      used->AnimateWidth(length);
      used->ScrollToBottomRight();
      break;
    case 3:
      used->SetPosition(W - g, H / 2 - t / 2);
      used->SetHeight(t);
      used->AnimateWidth(length);
      break;
    case 2:
      used->SetPosition(W / 2 - t / 2, H - g);
      used->SetWidth(t);
      used->AnimateHeight(length);
      break;
    default:
      used->SetPosition(W / 2 - t / 2, 0);
      used->AnimateToPosition(W / 2 - t / 2, g - length);
      used->SetWidth(t);
      used->AnimateHeight(length);
      used->ScrollToBottomRight();
      break;
  }
  iFirstId = firstId;
  iSecondId = secondId;
  pForwardReceiver = receiver;
  iOpenValueA = iOpenValueB = 0;
  pToolBarH->SetButtonIconSize(t / 2, t / 2);
  pToolBarV->SetButtonIconSize(t / 2, t / 2);
}

// Hides the parts at once and sets the animated sizes back to 0. Only the left and upper bars also
// get a position target, since only those moved while opening. The ids and the receiver stay,
// because the callers use them after closing.
void RGUIButtonToolBarCombo::CloseToolBars() {
  if (!bOpen) return;
  pOrigin->SetVisible(false);
  switch (iOpenSide) {
    case 1:
      pToolBarH->SetVisible(false);
      pToolBarH->AnimateX(0);
      pToolBarH->AnimateWidth(0);
      break;
    case 2:
      pToolBarV->SetVisible(false);
      pToolBarV->AnimateHeight(0);
      break;
    case 3:
      pToolBarH->SetVisible(false);
      pToolBarH->AnimateWidth(0);
      break;
    default:
      pToolBarV->SetVisible(false);
      pToolBarV->AnimateY(0);
      pToolBarV->AnimateHeight(0);
      break;
  }
  bOpen = false;
  bSecondFlag = false;
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUIButtonToolBarCombo::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (id != 100 && id != 101) return false;
  // Closing comes before sending, so a receiver that opens the combo again from its handler is not
  // turned away by the bOpen check.
  CloseToolBars();
  RInput::SendMessage(pForwardReceiver, id == 100 ? iFirstId : iSecondId, sender, data1, data2);
  return true;
}

bool RGUIButtonToolBarCombo::HandleInput(const RRectF& rect, float scale,
                                         const RInputEvent* event, bool /*fromParent*/) {
  if (event == nullptr) return false;
  const uint32_t m = event->uMessage;
  if (m == 256 || m == 257 || m == 258 || m == 99) return false;
  const RRectF r = ComputeButtonRect(rect, scale);
  if (bOpen) {
    // The origin button is asked first because it lies over the bars; OutputParts draws it last
    // for the same reason.
    if (pOrigin->HandleInput(r, scale, event, true)) return true;
    if (pToolBarH->HandleInput(r, scale, event, true)) return true;
    if (pToolBarV->HandleInput(r, scale, event, true)) return true;
    // A press that no part took closes the bar and posts the first id, as if command 100 had been
    // chosen. False is still returned, so the press remains unhandled for the caller.
    if (bCloseOnOutsidePress && m == kLeftDown) {
      CloseToolBars();
      RInput::PostMessageFrom(pForwardReceiver, iFirstId, this);
    }
    return false;
  }
  if (!bVisible) return false;
  // Calls RGUIControl directly and so skips RGUIButton's own input handling while the bar is
  // closed.
  return RGUIControl::HandleInput(r, scale, event, false);
}

// ---------------------------------------------------------------------------
// Layout and state.

void RGUIButtonToolBarCombo::Update() {
  if (!bVisible) return;
  if (HasScreenSizeChanged() && bOpen) CloseToolBars();
  if (bNeedsRebuild) {
    // Keeps the origin's icon at half the button's width after a resize; the comparison avoids
    // invalidating it when nothing changed.
    const float half = pOrigin->iWidth / 2;
    if (pOrigin->iIconLimitW != half || pOrigin->iIconLimitH != half) {
      pOrigin->SetIconLimit(half, half);
      pOrigin->InvalidateAll(false);
    }
  }
  RGUIButton::Update();
}

bool RGUIButtonToolBarCombo::Tick() {
  const bool result = RGUIButton::Tick();
  // The bars slide in and out through their animation targets.
  TickChildren();
  return result;
}

void RGUIButtonToolBarCombo::SetVisible(bool bShow) {
  RGUIButton::SetVisible(bShow);
  if (bOpen) {
    const bool upDown = IsUpDown(iOpenSide);
    pOrigin->SetVisible(bShow);
    (upDown ? pToolBarV : pToolBarH)->SetVisible(bShow);
    (upDown ? pToolBarH : pToolBarV)->SetVisible(false);
  } else {
    pOrigin->SetVisible(false);
    pToolBarH->SetVisible(false);
    pToolBarV->SetVisible(false);
  }
}

bool RGUIButtonToolBarCombo::IsShown() const { return RGUIButton::IsShown(); }

void RGUIButtonToolBarCombo::SetFade(bool fade) {
  pToolBarH->SetFade(fade);
  pToolBarV->SetFade(fade);
  pOrigin->SetFade(fade);
  RGUIButton::SetFade(fade);
}

void RGUIButtonToolBarCombo::ApplySkin() {
  // A combo loaded from XML keeps its loaded look instead of taking the skin's.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  RGUIButton::ApplySkin();
}

float RGUIButtonToolBarCombo::GetContentWidth() const {
  // A left bar has a negative target x, so subtracting it adds the part that sticks out: a width
  // of 60 and a target of -140 give 200. Reading the target gives the final position while the bar
  // still slides.
  if (bOpen && iOpenSide == 1) return GetPreferredWidth() - pToolBarH->GetTargetX();
  if (bOpen && iOpenSide == 3) return pToolBarH->GetPreferredWidth() + pToolBarH->GetTargetX();
  return GetPreferredWidth();
}

float RGUIButtonToolBarCombo::GetOpenHeight() const {
  if (!bOpen) return GetPreferredHeight();
  switch (iOpenSide) {
    case 1:
    case 3:
      return GetPreferredHeight();
    case 2:
      return pToolBarV->GetPreferredHeight() + pToolBarV->GetTargetY();
    default:
      return GetPreferredHeight() - pToolBarV->GetTargetY();
  }
}

float RGUIButtonToolBarCombo::GetHorizontalItemsWidth() {
  // Uses the bar's own height as thickness, which Init sets to 0 and OpenToolBars sets only when
  // opening left or right.
  return pToolBarH->MeasureItemsWidth(::GetScreenWidth(), pToolBarH->iHeight);
}

float RGUIButtonToolBarCombo::GetVerticalItemsHeight() {
  return pToolBarV->MeasureChildrenHeight(iWidth, ::GetScreenHeight());
}

// ---------------------------------------------------------------------------
// Output and XML.

template <typename Out>
void RGUIButtonToolBarCombo::OutputParts(RRectF& rect, const Out& out) {
  // A bar that still counts as shown and has some size is drawn even after bOpen is cleared.
  const bool hShown = pToolBarH->IsShown() && pToolBarH->iWidth > 0;
  const bool vShown = pToolBarV->IsShown() && pToolBarV->iHeight > 0;
  if (!bOpen && !hShown && !vShown) return;
  const RRectF incoming = rect;
  rect = ComputeButtonRect(incoming, out.scale);
  out.Control(*pToolBarH, rect);
  out.Control(*pToolBarV, rect);
  out.Control(*pOrigin, rect);
  // The rectangle belongs to the caller, so it is put back after serving as the parts' origin.
  rect = incoming;
}

void RGUIButtonToolBarCombo::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RGUIButton::Draw(rect, scale);
  OutputParts(rect, RScreenOutput{scale});
}

void RGUIButtonToolBarCombo::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  RGUIButton::ExportSvg(rect, scale, tag);
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUIButtonToolBarCombo::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                       RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  RGUIButton::ExportPdf(rect, scale, pdfDocument, doc, page);
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

RXMLTag* RGUIButtonToolBarCombo::SaveXml() {
  RXMLTag* tag = RGUIButton::SaveXml();
  if (tag == nullptr) return tag;
  const std::pair<RGUIControl*, const char16_t*> parts[] = {{pToolBarH, u"pToolBarH"},
                                                            {pToolBarV, u"pToolBarV"}};
  for (const auto& [part, name] : parts) {
    if (RXMLTag* inner = SaveControlXml(part)) {
      // Each bar is renamed after its role, as LoadXml finds the two by these names. The origin
      // button is not saved; OpenToolBars sets its icon and size anew.
      inner->SetName(name);
      tag->AddChild(inner);
    }
  }
  return tag;
}

bool RGUIButtonToolBarCombo::LoadXml(RXMLTag* tag) {
  RGUIButton::LoadXml(tag);
  if (tag != nullptr) {
    if (RXMLTag* h = tag->FindChild(u"pToolBarH")) pToolBarH->LoadXml(h);
    if (RXMLTag* v = tag->FindChild(u"pToolBarV")) pToolBarV->LoadXml(v);
  }
  InvalidateAll(false);
  return true;
}
