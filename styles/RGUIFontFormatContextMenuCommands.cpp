/*
 * Carries out the commands of the font format context menu. A command reads the part that raised
 * it, writes the value to the target control and then calls RefreshTarget. Target and parts are
 * looked up again for each command, so one that arrives after either is gone is still consumed but
 * changes nothing there. Font and colour take two steps: one command opens a picker, and a later
 * one brings back the choice.
 */
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RFont.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIFontFormatContextMenu.h"

namespace {

std::u16string Tr(const std::u16string& english) {
  return RLang::GetInstance().Translate(english);
}

}  // namespace

bool RGUIFontFormatContextMenu::OnCommand(int id, RGUIControl* sender, void* data1,
                                          void* data2) {
  if (!IsShown()) return false;
  RGUIControl* target = LiveTarget();
  switch (id) {
    case kFontId:
      if (target != nullptr) {
        // ChooseFont later searches this same map, which is how an id from kFirstFontId up is
        // turned back into a family name.
        ShowFontPickerMenu(target, mpFontMenu, kFirstFontId, this, kFontMenuClosedId, 0);
      }
      return true;
    case kFontMenuClosedId:
    case kColorCancelledId:
      return true;
    case kColorId:
      OpenColorPicker();
      return true;
    case kColorPickedId:
      TakePickedColor();
      return true;
    case kSizeId:
      if (RGUISliderH* slider = Live(pSizeSlider); target != nullptr && slider != nullptr) {
        target->SetTextHeight(slider->fVal);
        RefreshTarget();
      }
      return true;
    case 301:
    case 302:
    case 303:
    case 304:
    case 305:
    case 306: {
      // Ids below kAlignTopId belong to the horizontal bar and the others to the vertical one; the
      // same test picks the setter below.
      RGUIToolBar* bar = Live(id < kAlignTopId ? pAlignBar : pAlignVBar);
      // Only a choice made on the bar says which one: an index the bar does
      // not hold would reach the text as an alignment it has no meaning for.
      const int index = bar != nullptr ? bar->GetSelectedIndex() : -1;
      if (target != nullptr && index >= 0 && index <= 2) {
        if (id < kAlignTopId) {
          target->SetAlignment(index);
        } else {
          target->SetContentAlignV(index);
        }
        RefreshTarget();
      }
      return true;
    }
    case 401:
    case 402:
    case 403:
    case 404: {
      RGUIToolBar* bar = Live(pStyleBar);
      // The button's place on the bar is its id less kBoldId, so the bar has to keep the order
      // bold, italic, underline, strike-out.
      RGUIButton* item = bar != nullptr ? bar->GetButton(id - kBoldId) : nullptr;
      if (target != nullptr && item != nullptr && IsControlAlive(item)) {
        const bool on = item->bToggled;
        switch (id) {
          case 401: target->SetBold(on); break;
          case 402: target->SetItalic(on); break;
          case 403: target->SetUnderline(on); break;
          default: target->SetStrikeOut(on); break;
        }
        RefreshTarget();
      }
      return true;
    }
    case 500:
    case kDoneId:
      Done();
      return true;
    default:
      break;
  }
  // Font ids have no fixed upper end, so they are tested after the switch, where the fixed ids
  // have already been taken.
  if (id >= kFirstFontId) {
    ChooseFont(id);
    return true;
  }
  return RGUIContextMenu::OnCommand(id, sender, data1, data2);
}

void RGUIFontFormatContextMenu::ChooseFont(int id) {
  const auto found = mpFontMenu.find(id);
  if (found == mpFontMenu.end()) return;
  const std::u16string family = found->second;
  sPendingFont = family;
  if (RGUIButton* font = Live(pFontButton)) {
    font->SetIcon(u"Fonts/FNT/Previews/" + RFile::GetFileName(family));
    // Skipping an unchanged limit avoids a needless InvalidateAll each time another font is
    // chosen.
    if (font->iIconLimitW != 50 || font->iIconLimitH != 50) {
      font->SetIconLimit(50, 50);
      font->InvalidateAll(false);
    }
  }
  // The family is requested before SetFont names it, and also when the target is already gone.
  RFont::EnsureFamilyLoaded(family);
  if (RGUIControl* target = LiveTarget()) {
    target->SetFont(family.c_str());
    RefreshTarget();
  }
}

void RGUIFontFormatContextMenu::OpenColorPicker() {
  // The preview is drawn in the target's font and colour.
  RGUIControl* target = LiveTarget();
  if (target == nullptr) return;
  // Only the newest picker is tracked, so one still alive is deleted before the pointer is
  // overwritten.
  if (pColorPicker != nullptr && IsControlAlive(pColorPicker, RGUIColorPicker::kType)) {
    pColorPicker->DeleteLater();
  }
  auto* picker = new RGUIColorPicker(bUseDPI);
  pColorPicker = picker;
  const RColorRGBA colour = target->GetTextColor();
  auto* preview = new RSpriteTextSingleline();
  preview->SetText(Tr(u"Text Color"));
  preview->SetTextHeight(60);
  // Without a font name the preview keeps the font it was created with.
  if (const char16_t* font = target->GetFontName(); font != nullptr && *font != 0) {
    preview->layout.SetFont(font);
  }
  preview->SetTextColor(colour);
  picker->AddColorTarget(u"", Tr(u"Text"), preview, 0, 20, preview->GetTextWidth(), 60, colour,
                         true);
  RRectF anchor;
  if (RGUIButton* button = Live(pColorButton)) {
    const RRectF r = button->GetTargetScreenRect(true, false);
    const float height = r.bottom - r.top;
    // The fields run top, left, bottom, right. A button 40 high at top 100, left 20 gives 100, 20,
    // 220, 285.
    anchor = RRectF{r.top, r.left, r.top + 3 * height, r.left + 265};
  }
  picker->Show(kColorPickedId, kColorCancelledId, this, Tr(u"Select Text Color"),
               pTextColorPresets, false, false, anchor);
}

void RGUIFontFormatContextMenu::TakePickedColor() {
  if (pColorPicker == nullptr || !IsControlAlive(pColorPicker, RGUIColorPicker::kType)) return;
  // OpenColorPicker adds a single colour target, so its value is at index 0.
  const RColorRGBA colour = pColorPicker->FindValue(0);
  if (RGUIButton* button = Live(pColorButton)) button->SetIconColor(colour);
  if (RGUIControl* target = LiveTarget()) {
    target->SetTextColor(colour);
    RefreshTarget();
  }
}

void RGUIFontFormatContextMenu::Done() {
  bEditing = false;
  Clear();
  // The parts went with the items.
  pFontButton = pColorButton = pDoneButton = nullptr;
  pSizeSlider = nullptr;
  pAlignBar = pAlignVBar = pStyleBar = nullptr;
  Close(false);
  // Posted last, once the menu is emptied and closed.
  RInput::PostMessageFrom(pReceiver, iDoneCommand, this);
}
