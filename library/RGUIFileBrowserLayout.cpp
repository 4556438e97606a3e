/*
 * Sizes, draws and routes input for the browser page, which fills the saved screen rectangle. Tick
 * notices a changed screen size and calls InvalidateAll, which sets bLayoutDue; the positions
 * themselves are worked out in Update. HandleInput and Draw both take the page from PageRect, so a
 * control is hit where it is drawn. bOpen gates layout and input, while Draw goes on after closing
 * until the panel sprite is no longer drawn, and then asks for deletion.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "library/RGUIFileBrowser.h"
#include "render/RSpriteDrawing.h"

namespace {

constexpr uint32_t kTextInput = 99;
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kCharacter = 258;
constexpr uint32_t kEscape = 9999;

// Half a unit of tolerance keeps rounding from forcing a layout: 1079.6 and 1080 count as equal,
// 1079.5 and 1080 do not.
bool SameSize(float a, float b) { return std::abs(a - b) < 0.5f; }

}  // namespace

// Offsets and sizes are divided by the scale: at scale 2, an iRelativeX of 100 and an iWidth of
// 800 give a page that starts 50 right of rect.left and is 400 wide.
RRectF RGUIFileBrowser::PageRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

// ---------------------------------------------------------------------------
// Layout.

void RGUIFileBrowser::Update() {
  if (!bOpen) return;
  const RRectF screen = GetSavedScreenRect(false);
  const float screenW = screen.right - screen.left;
  const float screenH = screen.bottom - screen.top;
  const bool sizeChanged =
      !SameSize(screenW, fLastScreenWidth) || !SameSize(screenH, fLastScreenHeight);
  // Catches a size given to the browser from outside since the last layout, so that the page goes
  // back to the full screen size.
  const bool pageDiffers = !SameSize(iWidth, fLastScreenWidth) || !SameSize(iHeight, fLastScreenHeight);
  if (!bLayoutDue && !sizeChanged && !pageDiffers) {
    RGUIControl::Update();
    return;
  }
  const float m = ScaleY(10);
  const float t = ScaleY(28);
  const float b = ScaleY(40);
  // Text, icon and row heights are set again only after an invalidation; a size change first
  // noticed here moves and resizes the parts without them.
  if (bLayoutDue) {
    pTitle->SetTextHeight(ScaleY(30));
    pCloseButton->SetTextHeight(ScaleY(30));
    pCloseButton->SetIconLimit(ScaleX(25), ScaleY(25));
    pBackButton->SetIconLimit(ScaleX(25), ScaleY(25));
    pItemList->fHeightPerItem = ScaleY(50);
  }
  // Cleared before the setters below, so that an invalidation raised by one of them stays set for
  // the next Update.
  bLayoutDue = false;

  SetPosition(screen.left, screen.top);
  SetSize(screenW, screenH);
  fLastScreenWidth = screenW;
  fLastScreenHeight = screenH;
  const float w = screenW;
  const float h = screenH;
  const RRectF whole = ::GetScreenRect();
  sprBackdrop.SetPosition(0, 0);
  sprBackdrop.SetSize(whole.right - whole.left, whole.bottom - whole.top);
  sprPanel.SetPosition(0, 0);
  sprPanel.SetSize(w, h);

  pTitle->SetPosition(m, m);
  // Leaves room for the left margin and for the close button with its margin: unscaled, a page 800
  // wide gives 800 - 60 = 740, so the title ends at 750, where the button starts.
  pTitle->SetSize(std::max(0.0f, w - (2 * m + b)), t);
  // Measured at full height first, so a title shrunk earlier can grow again. A text 1000 wide in a
  // space of 740 then gets 28 * 0.74, about 20.7.
  pTitle->SetTextHeight(t);
  const float textWidth = pTitle->GetTextWidth(0);
  if (textWidth > pTitle->iWidth && textWidth > 0) {
    pTitle->SetTextHeight(t * pTitle->iWidth / textWidth);
  }
  // The top of the next row. Unscaled, the title row ends at 48, the places bar at 88 and the path
  // panel at 128, where the list starts; a hidden row adds nothing, so the list moves up.
  float y = t + 2 * m;

  if (pPlacesBar->GetItemCount() > 0) {
    pPlacesBar->SetVisible(true);
    pPlacesBar->SetPosition(0, y);
    pPlacesBar->SetSize(w, b);
    y += b;
  } else {
    pPlacesBar->SetVisible(false);
  }

  // The comparison is of exact text, so both paths must be written the same way for the path row
  // to disappear at the root folder.
  if (!sRootFolder.empty() && sCurrentFolder == sRootFolder) {
    pPathPanel->SetVisible(false);
  } else {
    pPathPanel->SetVisible(true);
    pPathPanel->SetPosition(0, y);
    pPathPanel->SetSize(w, b);
    y += b;
    if (HasParentFolder()) {
      pBackButton->SetVisible(true);
      pBackButton->SetPosition(0, 0);
      pBackButton->SetSize(b, b);
      pPathBar->SetPosition(b, 0);
      pPathBar->SetSize(std::max(0.0f, w - b), b);
    } else {
      pBackButton->SetVisible(false);
      pPathBar->SetPosition(0, 0);
      pPathBar->SetSize(w, b);
    }
  }

  pItemList->SetPosition(0, y);
  pItemList->SetSize(w, std::max(0.0f, h - y));
  pCloseButton->SetPosition(w - (b + m), ScaleY(5));
  pCloseButton->SetSize(b, b);
  RGUIControl::Update();
}

bool RGUIFileBrowser::Tick() {
  const bool result = RGUIControl::Tick();
  if (bOpen) {
    const RRectF screen = GetSavedScreenRect(false);
    if (!SameSize(screen.right - screen.left, fLastScreenWidth) ||
        !SameSize(screen.bottom - screen.top, fLastScreenHeight)) {
      InvalidateAll(false);
    }
    TickChildren();
  }
  return result;
}

void RGUIFileBrowser::InvalidateAll(bool bRecurse) {
  bLayoutDue = true;
  RGUIControl::InvalidateAll(bRecurse);
}

void RGUIFileBrowser::OnLanguageChanged() {
  if (!bOpen) return;
  RefreshTexts();
  // The request's own title stays: the caller translated it.
  if (!sTitleText.empty()) pTitle->SetText(sTitleText.c_str());
  InvalidateAll(true);
}

// ---------------------------------------------------------------------------
// Input.

bool RGUIFileBrowser::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool /*fromParent*/) {
  if (event == nullptr || !bOpen) return false;
  // Handled before the children, so that none of them can take the key first.
  if (event->uMessage == kEscape) return OnCommand(kCloseId, this, nullptr, nullptr);
  if (DispatchInputToChildren(PageRect(rect, scale), scale, event)) return true;
  const uint32_t m = event->uMessage;
  // Keys go on to whoever has the keyboard; the pointer stays here.
  return !(m == kTextInput || m == kKeyDown || m == kKeyUp || m == kCharacter);
}

// ---------------------------------------------------------------------------
// Drawing and looks.

void RGUIFileBrowser::Draw(RRectF& rect, float scale) {
  // IsShown stays true while a closed browser's panel sprite is still drawn, so deletion is not
  // asked for before that ends.
  if (!IsShown()) {
    // Closed: gone once the answer it posted (sent by one of its rows) has
    // been delivered.
    if (!bOpen && IsControlAlive(this)) DeleteLaterWhenDelivered();
    return;
  }
  sprBackdrop.Draw(::GetScreenRect(), 1.0f);
  const RRectF saved = rect;
  const RRectF page = PageRect(saved, scale);
  // Kept for the restore at the end; a return added in between would leave later controls clipped
  // to this page.
  const RRectF clip = GetCurrentClipRect();
  SetClipRect(page);
  rect = page;
  DrawDropShadow(page, scale);
  sprPanel.Draw(page, scale);
  // This is the painting order: the list lies at the bottom and the places bar on top.
  for (RGUIControl* control : std::initializer_list<RGUIControl*>{
           pItemList, pTitle, pPathPanel, pCloseButton, pPlacesBar}) {
    if (control != nullptr && control->IsShown()) {
      RRectF r = page;
      control->Draw(r, scale);
    }
  }
  SetClipRect(clip);
  rect = saved;
}

void RGUIFileBrowser::ApplySkin() {
  if (bLoadedFromXml) return;
  // Must come first: the colours set below replace those the children take from the skin
  // themselves.
  ApplySkinToChildren();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c0 = skin.GetColor(0);
  const RColorRGBA c1 = skin.GetColor(1);
  const RColorRGBA c3 = skin.GetColor(3);
  const RColorRGBA c7 = skin.GetColor(7);
  sprBackdrop.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprBackdrop.SetAlpha(200);
  sprPanel.cDiffuse = c1;
  sprPanel.SetAlpha(255);
  pCloseButton->SetIconColor(c7);
  pCloseButton->SetTextColor(c7);
  pItemList->SetBackgroundColor(c1);
  pTitle->SetTextColor(c7);
  pBackButton->SetIconColor(c3);
  pBackButton->SetColor(c0);
  // Reaches only the buttons the path bar holds now; buttons added later need the colour set
  // again.
  for (int i = 0; i < pPathBar->GetItemCount(); ++i) {
    if (RGUIButton* button = pPathBar->GetButton(i)) button->SetTextColor(c7);
  }
}

void RGUIFileBrowser::SetVisible(bool bShow) {
  sprPanel.SetVisible(bShow);
  sprBackdrop.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIFileBrowser::IsShown() const { return bOpen || sprPanel.IsDrawn(); }

void RGUIFileBrowser::SetFade(bool fade) {
  sprPanel.SetFade(fade);
  sprBackdrop.SetFade(fade);
  RGUIControl::SetFade(fade);
}
