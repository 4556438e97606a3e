/*
 * Builds a context menu whose rows are live formatting controls and keeps it in step with its
 * target, the skin and the language. Create makes the menu and fills it through BuildParts; Attach
 * then supplies the target and the done command, and from then on language changes are followed.
 * The target and the parts are held as plain pointers that may outlive their controls, so they are
 * checked for life before use. A font whose faces are still loading is left in sPendingFont, and
 * Tick measures the target again once they have arrived.
 */
#include "styles/RGUIFontFormatContextMenu.h"

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/content/RGUIListView.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RFont.h"
#include "styles/RGUIColorPicker.h"

namespace {

constexpr RColorRGBA kWhite{255, 255, 255, 255};
constexpr RColorRGBA kBarIcons{20, 20, 20, 255};

std::u16string Tr(const std::u16string& english) {
  return RLang::GetInstance().Translate(english);
}

// A bar of three or four icon items whose commands come to the menu.
RGUIToolBar* MakeBar(RGUIFontFormatContextMenu* menu, const char16_t* const* icons, int count,
                     int firstCommand, int toggleStyle, bool bUseDPI) {
  auto* bar = new RGUIToolBar(bUseDPI);
  for (int i = 0; i < count; ++i) {
    // Commands follow the order of the icons: the horizontal bar sends 301 to 303, the vertical
    // one 304 to 306 and the style bar 401 to 404. Reordering an icon array changes what its
    // buttons do.
    bar->InsertItem(icons[i], u"", firstCommand + i, menu, true, true, u"", u"", -1);
  }
  bar->SetColor(kWhite);
  bar->SetBackgroundColor(kWhite);
  bar->SetIconColor(kBarIcons);
  bar->SetToggleStyle(toggleStyle);
  return bar;
}

constexpr const char16_t* kAlignIcons[3] = {u"Icons/Simple/64x64/AlignLeft",
                                            u"Icons/Simple/64x64/AlignCenter",
                                            u"Icons/Simple/64x64/AlignRight"};
constexpr const char16_t* kAlignVIcons[3] = {u"Icons/Simple/64x64/AlignTop",
                                             u"Icons/Simple/64x64/AlignMiddle",
                                             u"Icons/Simple/64x64/AlignBottom"};
constexpr const char16_t* kStyleIcons[4] = {
    u"Icons/Simple/64x64/Bold", u"Icons/Simple/64x64/Italic", u"Icons/Simple/64x64/Underline",
    u"Icons/Simple/64x64/StrikeOut"};

}  // namespace

// The base constructor has already run when sOwnResource is set, so it records the image the base
// chose. ApplySkin compares against it later. No rows exist yet; BuildParts adds them.
RGUIFontFormatContextMenu::RGUIFontFormatContextMenu(bool bUseDPIValue)
    : RGUIContextMenu(bUseDPIValue), sOwnResource(sCurrentResource) {
  ctControlType = kType;
}

// The picker is a separate control that may already be gone, so its life and type are tested
// before it is asked to delete itself.
RGUIFontFormatContextMenu::~RGUIFontFormatContextMenu() {
  if (pColorPicker != nullptr && IsControlAlive(pColorPicker, RGUIColorPicker::kType)) {
    pColorPicker->DeleteLater();
  }
  pColorPicker = nullptr;
  sPendingFont.clear();
  mpFontMenu.clear();
}

RGUIControl* RGUIFontFormatContextMenu::Create(bool bUseDPI) {
  auto* menu = new RGUIFontFormatContextMenu(bUseDPI);
  menu->BuildParts();
  return menu;
}

// The casts are unchecked: both controls must be menus of this type. The target and receiver are
// shared with the source, not duplicated.
void RGUIFontFormatContextMenu::CopyMenu(RGUIControl& target, const RGUIControl& source) {
  auto& menu = static_cast<RGUIFontFormatContextMenu&>(target);
  const auto& other = static_cast<const RGUIFontFormatContextMenu&>(source);
  menu.CopyFrom(&other);
  menu.pTarget = other.pTarget;
  menu.iDoneCommand = other.iDoneCommand;
  menu.pReceiver = other.pReceiver;
}

// Has to run before the factory is asked for this control type.
void RGUIFontFormatContextMenu::Install() { RegisterControlType(kType, &Create, &CopyMenu); }

void RGUIFontFormatContextMenu::BuildParts() {
  // 1.
  pColorPicker = nullptr;
  bEditing = false;
  // Old rows go first, so building again does not double them. The part pointers are then replaced
  // one by one below.
  Clear();
  pList->bShowBackground = false;

  // 2.
  pFontButton = new RGUIButton(kFontId, this, nullptr, bUseDPI);
  AddControlItem(pFontButton, u"", 0, nullptr, true, false);

  pColorButton = new RGUIButton(kColorId, this, nullptr, bUseDPI);
  pColorButton->SetIcon(u"Icons/Simple/64x64/ColorPicker");
  AddControlItem(pColorButton, u"", 0, nullptr, true, false);

  // Only the value command: the size follows the knob while it moves.
  pSizeSlider = new RGUISliderH(kSizeId, this, bUseDPI);
  pSizeSlider->fMin = 10;
  pSizeSlider->fMax = 100;
  pSizeSlider->fStep = 1;
  pSizeSlider->fVal = 20;
  pSizeSlider->bShowValue = true;
  // The range and value were written straight into the fields, so the displayed number has to be
  // brought up to date by hand.
  pSizeSlider->UpdateValueText();
  AddControlItem(pSizeSlider, u"", 0, nullptr, true, false);

  pAlignBar = MakeBar(this, kAlignIcons, 3, kAlignLeftId, 2, bUseDPI);
  AddControlItem(pAlignBar, u"", 0, nullptr, true, false);
  pAlignVBar = MakeBar(this, kAlignVIcons, 3, kAlignTopId, 2, bUseDPI);
  AddControlItem(pAlignVBar, u"", 0, nullptr, true, false);
  pStyleBar = MakeBar(this, kStyleIcons, 4, kBoldId, 1, bUseDPI);
  AddControlItem(pStyleBar, u"", 0, nullptr, true, false);

  pDoneButton = new RGUIButton(kDoneId, this, nullptr, bUseDPI);
  pDoneButton->SetIcon(u"Icons/Simple/64x64/Check");
  pDoneButton->SetText(u"");
  AddControlItem(pDoneButton, u"", 0, nullptr, true, false);

  // 3.
  const float itemHeight = bUseDPI ? DpiScaleY(50) : 50;
  const float margin = bUseDPI ? DpiScaleY(5) : 5;
  // The menu and its list each hold the row height, and both must get the same scaled value.
  fItemContentHeight = itemHeight;
  pList->SetItemContentHeight(itemHeight);
  pList->SetItemMargins(margin, margin, margin, margin);
  AddToTopLayer(this);
  ctControlType = kType;
  // Comes last because ApplySkin colours the parts through their pointers and skips those that are
  // still null.
  ApplySkin();
}

// The presets are kept as a bare pointer, so they must outlive their use by the menu. A null
// target is accepted; RefreshTarget then does nothing.
void RGUIFontFormatContextMenu::Attach(RGUIControl* target, int doneCommand, RInput* receiver,
                                       RXMLTag* presets) {
  pTarget = target;
  iDoneCommand = doneCommand;
  pReceiver = receiver;
  pTextColorPresets = presets;
  bEditing = true;
  UpdateTexts();
}

void RGUIFontFormatContextMenu::UpdateTexts() {
  // Done is the one part with a translated caption. It stays blank after BuildParts until Attach
  // calls this.
  if (RGUIButton* done = Live(pDoneButton)) done->SetText(Tr(u"Done").c_str());
}

void RGUIFontFormatContextMenu::RefreshTarget() {
  RGUIControl* target = LiveTarget();
  if (target == nullptr) return;
  // The fit comes before the invalidation, so the redraw already uses the new size.
  target->FitToContent();
  target->InvalidateAll(true);
}

void RGUIFontFormatContextMenu::OnLanguageChanged() {
  // Before Attach the caption is still blank, and Attach will set it in the current language.
  if (!bEditing) return;
  UpdateTexts();
  InvalidateAll(true);
}

void RGUIFontFormatContextMenu::ApplySkin() {
  // A menu given an image of its own keeps its look (the bar's own
  // background image, set at construction, is not one).
  if (sCurrentResource != sOwnResource) return;
  RGUIContextMenu::ApplySkin();
  const RColorRGBA text = SkinText();
  if (RGUIButton* colour = Live(pColorButton)) colour->SetTextColor(text);
  // The bars stand white in both skins: their icons stay dark.
  for (RGUIToolBar* bar : {pAlignBar, pAlignVBar, pStyleBar}) {
    // A part may be null or gone when the skin is applied, so each is tested on its own and the
    // rest are still coloured.
    if (Live(bar) != nullptr) bar->SetIconColor(kBarIcons);
  }
  if (RGUIButton* done = Live(pDoneButton)) {
    const RColorRGBA accent = RGUIColorManager::GetInstance().GetColor(5);
    done->SetColor(kWhite);
    done->SetTextColor(text);
    done->SetShape(5, accent, accent, accent, accent, false, 2, 10, 0, 0, 0);
  }
}

bool RGUIFontFormatContextMenu::HandleInput(const RRectF& rect, float scale,
                                            const RInputEvent* event, bool fromParent) {
  // A hidden menu reports the event as not handled.
  if (!IsShown()) return false;
  return RGUIContextMenu::HandleInput(rect, scale, event, fromParent);
}

bool RGUIFontFormatContextMenu::Tick() {
  const bool result = RGUIContextMenu::Tick();
  // A family chosen while its faces were still loading: the target takes
  // its final measure once all four are in.
  if (!sPendingFont.empty() && RFont::AreAllFacesLoaded(sPendingFont)) {
    // Cleared before the refresh, so one choice of font leads to one final measure. If the target
    // has died meanwhile, the wait still ends here.
    sPendingFont.clear();
    RefreshTarget();
  }
  return result;
}
