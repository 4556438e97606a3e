/*
 * Shows the DPI slider menu and carries out its two commands, with the settings as the link to the
 * DPI code. ShowUiScalePopup refreshes the DPI first, so that a default is stored before it is
 * read for the slider. HandleUiScaleCommand writes the settings before it calls RefreshDpi,
 * because UpdateDpi decides from them, and lays out the controls after that.
 */
#include "app/RUiScalePopup.h"

#include <algorithm>
#include <cmath>

#include "app/RScreen.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUISliderH.h"

namespace {

const std::u16string kSection = u"Graphics";
const std::u16string kGroup = u"UI";

RGUIContextMenu* g_menu = nullptr;
RGUISliderH* g_slider = nullptr;
RUiScaleDpiRefresh g_refresh = nullptr;

void RefreshDpi() {
  if (g_refresh) {
    g_refresh();
  } else {
    UpdateDpi();
  }
}

// The X default stands for both axes, as one slider value is applied to X and Y alike.
float DefaultDpi() { return RSettings::GetFloat(kSection, kGroup, u"fDefaultDpiX", 0); }

}  // namespace

RUiScaleRange ComputeUiScaleRange(float defaultDpi) {
  RUiScaleRange range;
  // A default of 140 gives 35 to 245. The limits cut in at the ends: 20 would start at 5 and is
  // raised to 10, and 2000 would reach 3500 and is held at 2000.
  range.fMin = std::max(10.0f, defaultDpi - 0.75f * defaultDpi);
  range.fMax = std::min(2000.0f, defaultDpi + 0.75f * defaultDpi);
  return range;
}

RGUIContextMenu* GetUiScaleMenu() {
  return IsControlAlive(g_menu, RGUIContextMenu::kType) ? g_menu : nullptr;
}

RGUISliderH* GetUiScaleSlider() { return IsControlAlive(g_slider) ? g_slider : nullptr; }

void SetUiScaleDpiRefresh(RUiScaleDpiRefresh refresh) { g_refresh = refresh; }

void ShowUiScalePopup(RGUIControl* anchor, RInput* receiver) {
  RefreshDpi();
  const bool useDefault = RSettings::GetBool(kSection, kGroup, u"bUseDefault", true);
  const float user = RSettings::GetFloat(kSection, kGroup, u"fUserDpiX", 0);
  const float def = DefaultDpi();

  g_menu = new RGUIContextMenu(true);
  g_slider = new RGUISliderH(true);
  const RUiScaleRange range = ComputeUiScaleRange(def);
  g_slider->fMin = range.fMin;
  g_slider->fMax = range.fMax;
  g_slider->fVal = useDefault ? def : user;
  g_slider->fStep = 1.0f;
  g_slider->bShowValue = true;
  g_slider->UpdateValueText();
  g_slider->InvalidateAll(false);

  RLang& lang = RLang::GetInstance();
  g_menu->AddControlItem(g_slider, u"", 0, nullptr, true, false);
  g_menu->AddItem(u"", lang.Translate(u"Reset Defaults"), kUiScaleResetId, receiver, true);
  g_menu->AddItem(u"", lang.Translate(u"Apply Changes"), kUiScaleApplyId, receiver, true);
  g_menu->SetTextHeight(DpiScaleY(20));
  // As a plain show, but a choice does not close the menu: "Reset
  // Defaults" lets the user go on with the slider, and "Apply Changes"
  // closes it itself. The list is wide enough for a slider that can be
  // moved a step at a time (its texts alone would make it 150 wide).
  g_menu->ShowEx(anchor, true, 0, 0, nullptr, nullptr, DpiScaleX(300), true,
                 RGUIColorManager::GetInstance().GetMenuColor(), true, true, false, false, false,
                 false);
}

bool HandleUiScaleCommand(int32_t id) {
  if (id != kUiScaleResetId && id != kUiScaleApplyId) return false;
  RGUISliderH* slider = GetUiScaleSlider();
  if (slider == nullptr) return true;
  if (id == kUiScaleResetId) {
    // The stored user values keep their old numbers; UpdateDpiFrom passes over them while this
    // switch is on.
    RSettings::SetBool(kSection, kGroup, u"bUseDefault", true);
    slider->fVal = DefaultDpi();
    slider->UpdateValueText();
    slider->InvalidateAll(true);
    RefreshDpi();
    InvalidateAllControls();
    return true;
  }
  const float value = slider->fVal;
  // A slider left on the default is stored as the switch, not as a user value, so the DPI goes on
  // following the display.
  if (std::fabs(DefaultDpi() - value) < 1e-6f) {
    RSettings::SetBool(kSection, kGroup, u"bUseDefault", true);
  } else {
    RSettings::SetBool(kSection, kGroup, u"bUseDefault", false);
    RSettings::SetFloat(kSection, kGroup, u"fUserDpiX", value);
    RSettings::SetFloat(kSection, kGroup, u"fUserDpiY", value);
  }
  RefreshDpi();
  if (RGUIContextMenu* menu = GetUiScaleMenu()) menu->Close(false);
  InvalidateAllControls();
  // Saved after the refresh, which may have stored a new default DPI as well.
  RSettings::Save();
  return true;
}
