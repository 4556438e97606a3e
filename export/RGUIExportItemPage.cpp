// RGUIExportItem: the advanced PDF item's page-layout rows (page size,
// order, orientation, fit, zoom and margins, the two previews) and the
// item's reaction to them and to the PDF output-type group.
#include <algorithm>

#include "export/RExportFormats.h"
#include "export/RGUIExportItem.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPageGridPreview.h"
#include "export/RGUIPagePreview.h"
#include "export/RPageSize.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"

namespace {

using F = RExportFormats;

// Canvas units per point of the fit (the previews and pages use 1.33).
constexpr float kFitUnits = 1.32f;
const RColorRGBA kWhite{255, 255, 255, 255};

// Reads the option under the PDF key whatever format the item itself has.
bool PdfBool(const char16_t* option, bool fallback) {
  return RSettings::GetBool(F::kSection, F::kGroup, F::Key(F::kPdf, option), fallback);
}

}  // namespace

// Gives the zoom at which the children of source fit on one page, set by the tighter axis. Each
// max starts from the page side, so small content is not enlarged and the result stays at or below
// 1. A page of 1000 by 800 units with content of 2000 by 400 gives max(2000/1000, 800/800) = 2,
// hence 0.5. A missing or dead source gives 1.
float RGUIExportItem::GetFitZoom(RGUIControl* source) {
  if (source == nullptr || !IsControlAlive(source)) return 1.0f;
  const RPageSize page = RPageSize::ReadOption(F::kPdf);
  const RRectF bounds = source->GetChildrenBounds(1.0f, 100.0f, 100.0f);
  const float cw = bounds.right - bounds.left;
  const float ch = bounds.bottom - bounds.top;
  float W = page.widthPT * kFitUnits;
  float H = page.heightPT * kFitUnits;
  // With the option off the sides change places before the comparison, so a page of 600 by 800
  // units is measured as 800 by 600.
  if (!PdfBool(F::kOriginalOrientationOption, true)) std::swap(W, H);
  // A page side of zero would be a divisor below, so such a size counts as needing no scaling.
  if (W <= 0 || H <= 0) return 1.0f;
  return 1.0f / std::max(std::max(W, cw) / W, std::max(H, ch) / H);
}

void RGUIExportItem::SetPageSizeName(const std::u16string& name) {
  if (pPageSizeButton == nullptr || !IsControlAlive(pPageSizeButton)) return;
  pPageSizeButton->SetText(
      (RLang::GetInstance().Translate(u"Page Size", u"") + u": " + name).c_str());
  Invalidate();
}

RGUIButton* RGUIExportItem::AddPageSizeButton(const std::u16string& key, int commandId,
                                              RInput* receiver) {
  // The member can outlast its control, so it counts only while IsControlAlive confirms it. A live
  // button is reused and merely styled again, which lets this run repeatedly without adding a
  // second one. The other Add methods follow the same pattern.
  if (pPageSizeButton == nullptr || !IsControlAlive(pPageSizeButton)) {
    pPageSizeButton = new RGUIButton(commandId, receiver, nullptr, true);
    AddChild(pPageSizeButton);
  }
  StyleButton(pPageSizeButton, Len(30));
  RXMLTag fallback;
  RPageSize::GetDefault().ToXml(&fallback);
  const RXMLTag tag = RSettings::GetTag(F::kSection, F::kGroup, key, fallback);
  // A tag without a name attribute leaves the label ending after the colon.
  const std::u16string* name = tag.GetAttribute(u"name");
  SetPageSizeName(name ? *name : std::u16string());
  pPageSizeButton->SetStateIconWithOffset(u"Icons/Simple/64x64/LeftDoubleArrow?Rotate=270", 3,
                                          -(bUseDPI ? DpiScaleX(10) : 10), 0);
  Invalidate();
  return pPageSizeButton;
}

RGUIButton* RGUIExportItem::AddPageOrderButton(const std::u16string& key) {
  if (pPageOrderButton == nullptr || !IsControlAlive(pPageOrderButton)) {
    pPageOrderButton = new RGUIButton(989, this, nullptr, true);
    AddChild(pPageOrderButton);
  }
  StyleButton(pPageOrderButton, Len(35));
  // The fallback has to match the one command 989 reads before it toggles. If they differed, the
  // first press with nothing stored would set the state the icon already shows.
  const bool columnMajor = RSettings::GetBool(F::kSection, F::kGroup, key, true);
  pPageOrderButton->SetIcon(columnMajor ? u"Icons/Simple/64x64/ColumnMajor"
                                        : u"Icons/Simple/64x64/RowMajor");
  pPageOrderButton->SetText(u"");
  Invalidate();
  return pPageOrderButton;
}

RGUIButton* RGUIExportItem::AddOrientationButton(const std::u16string& /*key*/) {
  if (pOrientationButton == nullptr || !IsControlAlive(pOrientationButton)) {
    pOrientationButton = new RGUIButton(988, this, nullptr, true);
    AddChild(pOrientationButton);
  }
  StyleButton(pOrientationButton, Len(35));
  pOrientationButton->SetIcon(u"Icons/Simple/64x64/PageOrientation");
  pOrientationButton->SetText(u"");
  Invalidate();
  return pOrientationButton;
}

RGUIButton* RGUIExportItem::AddFitToPageButton() {
  if (pFitButton == nullptr || !IsControlAlive(pFitButton)) {
    pFitButton = new RGUIButton(987, this, nullptr, true);
    AddChild(pFitButton);
  }
  StyleButton(pFitButton, Len(35));
  pFitButton->SetIcon(u"Icons/Simple/64x64/Move");
  pFitButton->SetText(u"");
  Invalidate();
  return pFitButton;
}

RGUISliderH* RGUIExportItem::AddZoomSlider(RGUIControl* source) {
  if (pZoomSlider == nullptr || !IsControlAlive(pZoomSlider)) {
    pZoomSlider = new RGUISliderH(995, 994, 993, this, true);
    AddChild(pZoomSlider);
  }
  RGUISliderH* s = pZoomSlider;
  s->SetHeight(Len(50));
  s->SetEnabled(true, true);
  s->bShowValue = true;
  s->Invalidate();
  s->SetStartIcon(u"Icons/Simple/64x64/Zoom", kWhite);
  s->ApplySkin();
  const float fit = GetFitZoom(source);
  // The range follows the fit: it starts at a third of it, and that minimum picks the upper end. A
  // fit of 1 gives 0.333 to 4, a fit of 0.6 gives 0.2 to 2.5, and a fit of 0.12 gives 0.04 to 1.
  s->fMin = fit / 3;
  s->fMax = s->fMin < 0.05f ? 1.0f : (s->fMin > 0.3f ? 4.0f : 2.5f);
  // Two hundred steps span the range; from 0.2 to 2.5 one step is 0.0115.
  s->fStep = (s->fMax - s->fMin) / 200;
  s->fVal = s->fMin;
  s->Invalidate();
  s->fVal = fit;
  s->Invalidate();
  // Building the row overwrites a zoom stored earlier, so slider and setting both start at the fit
  // of the present content.
  RSettings::SetFloat(F::kSection, F::kGroup, Prefix() + F::kZoomScaleOption, fit);
  Invalidate();
  return s;
}

RGUISliderH* RGUIExportItem::AddMarginsSlider() {
  if (pMarginsSlider == nullptr || !IsControlAlive(pMarginsSlider)) {
    pMarginsSlider = new RGUISliderH(992, 991, 990, this, true);
    AddChild(pMarginsSlider);
  }
  RGUISliderH* s = pMarginsSlider;
  s->SetHeight(Len(50));
  s->SetEnabled(true, true);
  s->bShowValue = true;
  s->Invalidate();
  s->SetStartIcon(u"Icons/Simple/64x64/AdjustMargins", kWhite);
  s->ApplySkin();
  // These are fractions for the page margins, about 199 steps from end to end.
  // GetExportPageMargins counts anything under 0.01 as none, so the starting 0.001 means no margin
  // there.
  s->fMin = 0.001f;
  s->fMax = 0.18f;
  s->fStep = 0.0009f;
  s->fVal = 0.001f;
  s->Invalidate();
  // The slider cannot show none; none is what an opening starts from.
  RSettings::SetFloat(F::kSection, F::kGroup, Prefix() + F::kPageMarginsOption, 0.0f);
  Invalidate();
  return s;
}

RGUIPageGridPreview* RGUIExportItem::AddPageGridPreview() {
  if (pPageGridPreview == nullptr || !IsControlAlive(pPageGridPreview)) {
    pPageGridPreview = new RGUIPageGridPreview(true);
    AddChild(pPageGridPreview);
    // The side is set only on creation: an iWidth of 400 with Len(15) at 15 gives 370. A later
    // call keeps the size the live control has.
    const float side = iWidth - 2 * Len(15);
    pPageGridPreview->SetSize(side, side);
  }
  Invalidate();
  return pPageGridPreview;
}

RGUIPagePreview* RGUIExportItem::AddPagePreview() {
  if (pPagePreview == nullptr || !IsControlAlive(pPagePreview)) {
    pPagePreview = new RGUIPagePreview(true);
    AddChild(pPagePreview);
    const float side = iWidth - 2 * Len(15);
    pPagePreview->SetSize(side, side);
  }
  Invalidate();
  return pPagePreview;
}

// Runs the 3004 branch directly, so the previews are handled before the caller goes on.
void RGUIExportItem::RefreshPreviews() { OnPageCommand(3004); }

void RGUIExportItem::OnPdfOutputTypeChosen(int value) {
  if (value != 3) {
    RefreshPreviews();
    return;
  }
  // Type 3 starts from a zoom of 1 and margins of 0.031. Sliders and settings both get these
  // values before the menu lays the outline out anew.
  if (pZoomSlider) {
    pZoomSlider->fVal = 1.0f;
    pZoomSlider->Invalidate();
  }
  if (pMarginsSlider) {
    pMarginsSlider->fVal = 0.031f;
    pMarginsSlider->Invalidate();
  }
  RSettings::SetFloat(F::kSection, F::kGroup, Prefix() + F::kZoomScaleOption, 1.0f);
  RSettings::SetFloat(F::kSection, F::kGroup, Prefix() + F::kPageMarginsOption, 0.031f);
  if (RGUIExportMenu* menu = Menu()) menu->LoadPdfPageOptions();
}

bool RGUIExportItem::OnPageCommand(int id) {
  RGUIExportMenu* menu = Menu();
  // The outline is laid out by the menu, not by the page grid, so this flag decides which of the
  // two a refresh reaches.
  const bool outline = iOutputType == 3 && iFormat == F::kPdf;
  switch (id) {
    case 987: {
      // Command 988 posts this id, so it can arrive after the button has gone.
      if (pFitButton == nullptr || !IsControlAlive(pFitButton)) return true;
      const float fit = GetFitZoom(menu ? menu->pCanvas : nullptr);
      if (pZoomSlider && IsControlAlive(pZoomSlider)) {
        pZoomSlider->fVal = fit;
        pZoomSlider->Invalidate();
      }
      RSettings::SetFloat(F::kSection, F::kGroup, Prefix() + F::kZoomScaleOption, fit);
      RefreshPreviews();
      return true;
    }
    case 988:
      // The flag is stored first because GetFitZoom reads it back from the settings. The fit is
      // posted, so it is worked out after this command and then refreshes the previews a second
      // time.
      RSettings::SetBool(F::kSection, F::kGroup, F::Key(F::kPdf, F::kOriginalOrientationOption),
                         !PdfBool(F::kOriginalOrientationOption, true));
      RefreshPreviews();
      if (pFitButton && IsControlAlive(pFitButton)) RInput::PostMessageFrom(this, 987, this);
      return true;
    case 989: {
      const std::u16string key = Prefix() + F::kColumnMajorOption;
      const bool columnMajor = !RSettings::GetBool(F::kSection, F::kGroup, key, true);
      RSettings::SetBool(F::kSection, F::kGroup, key, columnMajor);
      if (pPageOrderButton && IsControlAlive(pPageOrderButton)) {
        pPageOrderButton->SetIcon(columnMajor ? u"Icons/Simple/64x64/ColumnMajor"
                                              : u"Icons/Simple/64x64/RowMajor");
      }
      RefreshPreviews();
      return true;
    }
    // For the outline only these two ids start a new layout. Commands 992 and 995 store the value
    // and, with output type 3, leave the layout alone; with the other types they refresh the
    // previews themselves.
    case 990:
    case 993:
      if (outline && menu) menu->LoadPdfPageOptions();
      return true;
    case 991:
    case 994:
      return true;
    case 992:
      if (pMarginsSlider && IsControlAlive(pMarginsSlider)) {
        RSettings::SetFloat(F::kSection, F::kGroup, Prefix() + F::kPageMarginsOption,
                            pMarginsSlider->fVal);
      }
      if (iOutputType != 3) RefreshPreviews();
      return true;
    case 995:
      if (pZoomSlider && IsControlAlive(pZoomSlider)) {
        RSettings::SetFloat(F::kSection, F::kGroup, Prefix() + F::kZoomScaleOption,
                            pZoomSlider->fVal);
      }
      if (iOutputType != 3) RefreshPreviews();
      return true;
    case 3004:
      if (outline) {
        if (menu) menu->LoadPdfPageOptions();
        return true;
      }
      if (pPageGridPreview && IsControlAlive(pPageGridPreview, RGUIPageGridPreview::kType) &&
          menu != nullptr) {
        const float zoom = pZoomSlider && IsControlAlive(pZoomSlider) ? pZoomSlider->fVal : 1.0f;
        const float margins =
            pMarginsSlider && IsControlAlive(pMarginsSlider) ? pMarginsSlider->fVal : 0.0f;
        // The grid takes the zoom inverted: 0.5 is passed as 2. A zoom of zero or less is passed
        // as 1, which avoids the division, and a missing slider counts as zoom 1 or margins 0.
        pPageGridPreview->BuildPageGrid(
            menu->pCanvas, RGUIExportMenu::GetPreviewImagePath(), RPageSize::ReadOption(iFormat),
            zoom > 0 ? 1.0f / zoom : 1.0f, margins, iFormat,
            RSettings::GetBool(F::kSection, F::kGroup, Prefix() + F::kOriginalOrientationOption,
                               true));
        pPageGridPreview->bKeepContentCentered = true;
      }
      return true;
    default:
      return false;
  }
}
