/*
 * Shows a borrowed control in a zoomable panel and later hands it back. BuildParts leaves the
 * viewer closed; Borrow takes the control out of its parent, remembers parent and index, and sets
 * bShown, the flag that gates Update, Tick, HandleInput and Draw. Closing only clears that flag
 * and the visibility: the control stays a child until the next Draw, or the destructor, runs
 * GiveContentBack.
 */
#include "gui/content/RGUIImageViewer.h"

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr uint32_t kEscape = 9999;
constexpr int32_t kCropperFirstId = -909;
constexpr int32_t kCropperLastId = -901;
constexpr float kButtonSide = 40;

template <class T>
bool Alive(T* control) {
  return control != nullptr && IsControlAlive(control);
}

}  // namespace

RGUIImageViewer::RGUIImageViewer(bool bUseDPI) : RGUIPanel(bUseDPI) { BuildParts(); }

RGUIImageViewer::~RGUIImageViewer() {
  // Destroyed while still borrowing: the map's control must not go with
  // the viewer.
  GiveContentBack();
}

RGUIControl* RGUIImageViewer::Create(bool bUseDPI) { return new RGUIImageViewer(bUseDPI); }

void RGUIImageViewer::BuildParts() {
  ctControlType = kType;
  bShown = false;
  pContent = pFormerParent = nullptr;
  iFormerIndex = -1;
  iCloseId = 0;
  pReceiver = nullptr;
  fLastWidth = fLastHeight = 0;
  SetZoomEnabled(true);
  CreateZoomButton();
  SetBackgroundAnimation(u"GUI/Misc", u"WhitePixel");

  pCloseButton = new RGUIButton(kCloseId, this, nullptr, bUseDPI);
  pCloseButton->SetCurrentResource(u"GUI/Buttons/Round");
  pCloseButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  pCloseButton->SetSize(DpiScaleX(kButtonSide), DpiScaleY(kButtonSide));
  pCloseButton->SetFade(false);
  AddChild(pCloseButton);
  pCloseButton->ApplyParentRelationship(1);
  SetVisible(false);
  // Needs pCloseButton to exist already. Called during construction, this reaches the viewer's own
  // ApplySkin even if a derived class overrides it.
  ApplySkin();
  AddToTopLayer(this);
}

void RGUIImageViewer::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  // This control numbers the skin's colours from 1.
  SetBackgroundColor(skin.GetColor(2));
  if (Alive(pCloseButton)) {
    pCloseButton->SetColor(skin.GetColor(0));
    pCloseButton->SetIconColor(skin.GetColor(6));
  }
}

void RGUIImageViewer::Borrow(RGUIControl* control, int32_t closeId, RInput* receiver) {
  bShown = true;
  pReceiver = receiver;
  iCloseId = closeId;
  pContent = control;
  pFormerParent = control ? control->GetParent() : nullptr;
  // Stays -1 when there is no live former parent to ask for an index.
  iFormerIndex = -1;
  if (Alive(pFormerParent)) {
    // Out of the former parent's list, so that it can go back to its place.
    iFormerIndex = pFormerParent->GetChildIndex(control);
    // The index has to be read before this, as the control has no place in the list afterwards.
    pFormerParent->RemoveChild(control);
  }
  if (control) AddChild(control);
  SetMinimumZoom(0.1f);
  InvalidateAll(false);
  SetZoomOutFloor(0.8f);
  InvalidateAll(false);
  SetZoom(0.8f);
  bAnimateZoomToFit = true;
  SetVisible(true);
  InvalidateAll(false);
  RequestZoomToFit(true);
}

void RGUIImageViewer::OpenForImage(RGUIControl* control, int32_t closeId, RInput* receiver) {
  Borrow(control, closeId, receiver);
}

void RGUIImageViewer::Hide() {
  bShown = false;
  SetVisible(false);
}

// Posts first, then gives a subclass its chance to undo through OnCancel, then hides.
void RGUIImageViewer::Close() {
  RInput::PostMessageFrom(pReceiver, iCloseId, this);
  OnCancel();
  Hide();
}

void RGUIImageViewer::GiveContentBack() {
  // A control that came without a parent is not moved and stays the viewer's child.
  if (!pContent || !pFormerParent) return;
  // If either one has died nothing is moved, but the pointers are still dropped, so later draws do
  // not try again.
  if (Alive(pContent) && Alive(pFormerParent)) {
    RemoveChild(pContent);
    pFormerParent->AddChild(pContent, iFormerIndex);
    // Content returned to a hidden parent is hidden too.
    pContent->SetVisible(pFormerParent->bVisible);
  }
  pContent = pFormerParent = nullptr;
  iFormerIndex = -1;
}

bool RGUIImageViewer::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool fromParent) {
  if (!bShown) return false;
  if (event && event->uMessage == kEscape) {
    OnCancel();
    Hide();
    return true;
  }
  RGUIPanel::HandleInput(rect, scale, event, fromParent);
  return true;
}

bool RGUIImageViewer::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (id == kCloseId) {
    Close();
    return true;
  }
  // Ids -909 to -901 are refused before the panel sees them; kCloseId, -900, lies just above the
  // range.
  if (id >= kCropperFirstId && id <= kCropperLastId) return false;
  if (!bShown) return false;
  return RGUIPanel::OnCommand(id, sender, data1, data2);
}

void RGUIImageViewer::Draw(RRectF& rect, float scale) {
  if (bShown) {
    RGUIPanel::Draw(rect, scale);
    return;
  }
  GiveContentBack();
}

float RGUIImageViewer::VerticalBarWidth() const {
  const RGUIScrollBarV* bar = GetVBar();
  return Alive(bar) && bar->bVisible ? bar->iWidth : 0;
}

float RGUIImageViewer::HorizontalBarHeight() const {
  const RGUIScrollBarV* bar = GetHBar();
  return Alive(bar) && bar->bVisible ? bar->iHeight : 0;
}

bool RGUIImageViewer::FollowScreen() {
  const RRectF screen = GetSavedScreenRect(false);
  const float w = screen.right - screen.left;
  const float h = screen.bottom - screen.top;
  bool applied = false;
  // The size is applied only on a change or a pending layout. The position is set on each call, so
  // a screen that moved without resizing gives false.
  if (bNeedsLayout || w != fLastWidth || h != fLastHeight) {
    fLastWidth = w;
    fLastHeight = h;
    SetSize(w, h);
    applied = true;
  }
  SetPosition(screen.left, screen.top);
  return applied;
}

void RGUIImageViewer::Update() {
  if (!bShown) return;
  // FollowScreen stands first, so the viewer follows the screen even without a live button. With
  // width 1000, a visible bar 20 wide and a button of 40, x is 1000 - 60 = 940, flush against the
  // bar.
  if (FollowScreen() && Alive(pCloseButton)) {
    pCloseButton->SetPosition(iWidth - (VerticalBarWidth() + pCloseButton->iWidth),
                              HorizontalBarHeight());
  }
  RGUIPanel::Update();
}

bool RGUIImageViewer::Tick() {
  if (!bShown) return false;
  return RGUIPanel::Tick();
}
