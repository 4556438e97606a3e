// The picture grid dialogs' layout pass, drawing, tick, colours and the
// overrides that take the hanging buttons along.
#include <algorithm>

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "styles/RGUIPictureGridDlg.h"

namespace {

constexpr float kButtonSize = 70;
constexpr float kGap = 10;

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

}  // namespace

void RGUIPictureGridDlg::LayOutGrid(float W, float H) {
  const float g = setup.gapAcross ? ScaledX(kGap) : Scaled(kGap);
  const int count = GetChildCount();
  const GridPlan plan = PlanGrid(W);
  // From a height of 150 (scaled) the items wrap into rows and scroll vertically; below it they
  // form one row.
  if (H >= Scaled(150)) {
    SetAllowVerticalScroll(true);
    SetAllowHorizontalScroll(false);
    // Without DPI scaling or a plan, a width of 400 gives min(350 / 2, 150) = 150 per item: they
    // start at x 10 and 170, and a third would pass 400 at 480, so it wraps. In a dialog 500 wide
    // the third still fits.
    const float w = plan.columns > 0 ? plan.width : std::min((W - 5 * g) / 2, ScaledX(150));
    const float h = std::min(Scaled(60), (H - 2 * g) / 2);
    float x = g;
    float y = g;
    int column = 0;
    for (int i = 0; i < count; ++i) {
      // The x > g test keeps an item wider than the dialog on the row it starts; without it even
      // the first item would wrap and leave an empty row.
      if ((plan.columns > 0 && column == plan.columns) || (x + w > W && x > g)) {
        x = g;
        y += h + g;
        column = 0;
      }
      RGUIControl* item = GetChild(i);
      item->SetPosition(x, y);
      item->SetSize(w, h);
      x += w + g;
      ++column;
    }
  } else {
    SetAllowVerticalScroll(false);
    SetAllowHorizontalScroll(true);
    const float bar = GetHBar() != nullptr && !plan.oneRow ? GetHBar()->GetThickness() : 0.0f;
    const float w =
        plan.oneRow ? plan.width : std::min((W - 5 * g) / setup.rowItems, ScaledX(150));
    // Room is left for the scroll bar and a gap above and below: unscaled, H 90 with a bar of 10
    // leaves 60, centred at y 15.
    const float h = std::min(Scaled(100), H - (bar + 2 * g));
    float x = g;
    for (int i = 0; i < count; ++i) {
      RGUIControl* item = GetChild(i);
      item->SetPosition(x, (H - h) / 2);
      item->SetSize(w, h);
      x += w + g;
    }
  }
}

void RGUIPictureGridDlg::Update() {
  if (!bOpen) {
    RGUIPanel::Update();
    return;
  }
  // The size being animated to is preferred, so the items are placed for the final size rather
  // than again at each step of the slide.
  const float W = IsTargetSet(RawTargetWidth()) ? RawTargetWidth() : iWidth;
  const float H = IsTargetSet(RawTargetHeight()) ? RawTargetHeight() : iHeight;
  if (bNeedsLayout || W != fLaidOutW || H != fLaidOutH || W == 0 || H == 0) {
    fLaidOutW = W;
    fLaidOutH = H;
    LayOutGrid(W, H);
    const float b = Scaled(kButtonSize);
    if (pConfirmButton != nullptr) {
      pConfirmButton->SetSize(b, b);
      // At b = 70 this button spans x -21 to 49 and y -35 to 35, and the close button mirrors it
      // from W - 49 to W + 21. The click margins below use the same 35 and 21, so they have to
      // change together.
      pConfirmButton->SetPosition(-0.3f * b, -b / 2);
    }
    if (pCloseButton != nullptr) {
      pCloseButton->SetSize(b, b);
      pCloseButton->SetPosition(W - 0.7f * b, -b / 2);
    }
    LayOutExtras(W);
    // The buttons hanging over the edges take presses there.
    SetRegisterClickMargins({b / 2, 0.3f * b, 0, 0.3f * b});
    SetContentMargins(0.66f * b, 0);
  }
  // Runs on each open Update, also when the grid was not laid out again.
  AfterLayout();
  for (RGUIButton* button : {GetTabButton(), pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->Update();
  }
  RGUIPanel::Update();
}

bool RGUIPictureGridDlg::Tick() {
  const bool result = RGUIPanel::Tick();
  for (RGUIButton* button : {GetTabButton(), pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->Tick();
  }
  return result;
}

void RGUIPictureGridDlg::Draw(RRectF& rect, float scale) {
  if (!bOpen) return;
  const RRectF own = ControlRectIn(*this, rect, scale);
  const RRectF clip = GetCurrentClipRect();
  const RRectF screen = ::GetScreenRect();
  RRectF buttonsRect = own;
  // The tab is drawn first so that the list covers what of it is tucked
  // behind the top edge.
  if (RGUIButton* tab = GetTabButton()) {
    SetClipRect(screen);
    tab->Draw(buttonsRect, scale);
  }
  // From the first drawing on, the placement rectangle is the visible part of the dialog and no
  // longer the anchor's rectangle that PlaceAtAnchor stored.
  rPlacement = IntersectRects(own, screen);
  SetClipRect(rPlacement);
  RGUIPanel::Draw(rect, scale);
  SetClipRect(screen);
  if (pCloseButton != nullptr) pCloseButton->Draw(buttonsRect, scale);
  if (pConfirmButton != nullptr) pConfirmButton->Draw(buttonsRect, scale);
  SetClipRect(clip);
}

void RGUIPictureGridDlg::ApplySkin() {
  if (bLoadedFromXml) return;
  // The children's own pass comes first, so the colours set below replace what it gave.
  ApplySkinToChildren();
  SetBackgroundColor(Skin(RSkinColors::kBackground));
  const RColorRGBA text = SkinText();
  // SkinLeadingItems is called once, and its count is the first index recoloured here: an answer
  // of 2 leaves items 0 and 1 alone.
  for (int i = SkinLeadingItems(); i < GetChildCount(); ++i) {
    RGUIControl* item = GetChild(i);
    item->SetTextColor(text);
    item->SetIconColor(text);
    item->SetBackgroundColor(Skin(RSkinColors::kContent));
  }
}

void RGUIPictureGridDlg::SetVisible(bool bShow) {
  for (RGUIButton* button : {GetTabButton(), pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->SetVisible(bShow);
  }
  RGUIPanel::SetVisible(bShow);
}

void RGUIPictureGridDlg::SetFade(bool fade) {
  for (RGUIButton* button : {GetTabButton(), pCloseButton, pConfirmButton}) {
    if (button != nullptr) button->SetFade(fade);
  }
  RGUIPanel::SetFade(fade);
}
