// The add-cloud dialog's layout, drawing and skin.
#include <algorithm>

#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "library/RGUIAddCloudDialog.h"

namespace {

constexpr char16_t kBetaIcon[] = u"Icons/Colored/BetaFeature?Diffuse=0xFFFFFFFF";

// Its folder is missing and its status does not withhold it.
bool IsOffered(const char16_t* folder, const char16_t* statusKey) {
  // An existing mirror folder settles it before the setting is read: that service has been added
  // already.
  if (RFile::IsFolder(RFile::GetAppDataFolder() + u"/" + folder)) return false;
  // A status that was never stored reads as "off" and withholds the service, unlike in OnCommand
  // and ApplySkin, where an unset status merely means not beta.
  return RSettings::GetString(u"App", u"Cloud", statusKey, u"off") != u"off";
}

void Place(RGUIControl* control, float x, float y, float w, float h) {
  control->SetPosition(x, y);
  control->SetSize(w, h);
}

// SetVisible is called only on a real change, so repeated layouts do not trigger its side effects.
void ShowIf(RGUIControl* control, bool show) {
  if (control->bVisible != show) control->SetVisible(show);
}

}  // namespace

void RGUIAddCloudDialog::Update() {
  if (!bShown || pTitle == nullptr) {
    RGUIControl::Update();
    return;
  }
  // The parts are placed again only after a rebuild request, a screen change or a size that
  // differs from the last layout; other ticks go straight to the base class.
  if (bNeedsRebuild || HasScreenSizeChanged() || iWidth != fLastWidth ||
      iHeight != fLastHeight) {
    RememberScreenSize();
    const float screenW = GetScreenWidth();
    const float screenH = GetScreenHeight();
    const float x = (screenW - iWidth) * 0.5f;
    const float y = (screenH - iHeight) * 0.5f;
    if (x != iRelativeX || y != iRelativeY) {
      SetPosition(x, y);
      Invalidate();
    }
    // The margin wins on small screens: at scale 1 a screen 380 wide gives min(350, 330) = 330.
    SetSize(std::min(ScaleX(350), screenW - ScaleX(50)),
            std::min(GetContentHeight(), screenH - ScaleY(50)));
    const float w = iWidth;
    const float h = iHeight;
    const float s = ScaleX(10);
    PlaceBackdrop(screenW, screenH);
    shpPanel.SetVisible(true);
    shpPanel.SetBounds(0, 0, w, h);

    const float t = pTitle->GetTextHeight();
    Place(pTitle, 2 * s, 2 * s, w - 4 * s, t);
    // At scale 1 with a text height of 25 the first button starts at 20 + 25 + 20 = 65 and is 75
    // high.
    float top = 2 * s + t + 2 * s;
    if (IsOffered(u"GoogleDrive", u"GoogleDrive_CloudStatus")) {
      ShowIf(pGoogleDrive, true);
      Place(pGoogleDrive, 2 * s, top, w - 4 * s, 3 * t);
      // The same step as in GetContentHeight: 97.5 in that example, which puts the second button
      // at 162.5. When Google Drive is hidden the step is skipped, so DropBox moves up to 65 and
      // leaves no gap.
      top += (t + s) * 2.5f + s;
    } else {
      ShowIf(pGoogleDrive, false);
    }
    if (IsOffered(u"DropBox", u"DropBox_CloudStatus")) {
      ShowIf(pDropBox, true);
      Place(pDropBox, 2 * s, top, w - 4 * s, 3 * t);
    } else {
      ShowIf(pDropBox, false);
    }
    ShowIf(pOneDrive, false);
    const float e = 3 * s + t;
    // Centred on the panel's top right corner: with e = 55 the button starts 27.5 left of the
    // right edge and 27.5 above the top.
    Place(pCloseButton, w - e / 2, -e / 2, e, e);
    // Kept for the comparison above, so a size set from outside leads to a new layout.
    fLastWidth = w;
    fLastHeight = h;
    bNeedsRebuild = false;
  }
  RGUIControl::Update();
}

void RGUIAddCloudDialog::ApplySkin() {
  // A dialog loaded from XML keeps its own look, and without a title the buttons used below do not
  // exist yet.
  if (bLoadedFromXml || pTitle == nullptr) return;
  // The children's general skin goes first, so that the particular colours set below replace it.
  ApplySkinToChildren();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c0 = skin.GetColor(0);
  const RColorRGBA c7 = skin.GetColor(7);
  const RColorRGBA white(255, 255, 255, 255);

  SkinBackdrop();

  SkinFramedPanel(shpPanel, c0);
  shpPanel.cSelectionColor = white;

  pTitle->SetTextColor(c7);

  const std::u16string gd =
      RSettings::GetString(u"App", u"Cloud", u"GoogleDrive_CloudStatus", u"");
  const std::u16string db = RSettings::GetString(u"App", u"Cloud", u"DropBox_CloudStatus", u"");
  // In the order of the services array below; OneDrive carries the beta mark whatever its settings
  // say.
  const bool beta[3] = {gd == u"beta", db == u"beta", true};
  RGUIButton* services[3] = {pGoogleDrive, pDropBox, pOneDrive};
  for (int i = 0; i < 3; ++i) {
    RGUIButton* button = services[i];
    // Fixed colours rather than skin colours: near-black text on a white face stays the same in
    // every skin.
    button->SetTextColor(RColorRGBA(20, 20, 20, 255));
    button->iTextLimitH = ScaleY(30);
    button->SetBold(true);
    button->SetShape(RGUIShape::kRoundRect, white, white, white, white, false, ScaleX(4), 0, 0,
                     ScaleX(10), 0);
    button->SetIconColor(white);
    if (beta[i]) button->SetStateIconWithOffset(kBetaIcon, 3, ScaleY(-22), ScaleX(3));
  }

  pCloseButton->SetColor(c0);
  pCloseButton->SetIconColor(c7);
  pCloseButton->iIconLimitW = ScaleX(25);
  pCloseButton->iIconLimitH = ScaleY(25);
  InvalidateAll(false);
}
