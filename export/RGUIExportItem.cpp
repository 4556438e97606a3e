/*
 * Builds, lays out, draws and runs one collapsible entry of the export menu. The constructor makes
 * the fixed header; the Add functions then hang option rows and buttons on it and record them in
 * maps and a vector, which LayoutContent, OnCommand and Draw go through. A click on the header
 * toggles the item, and Expand closes its siblings and asks the menu for a new layout. The chosen
 * output type lives in the settings; iOutputType is a copy, read again at layout, expansion and
 * commands, and the value 3 swaps one preview and button row for another.
 */
#include "export/RGUIExportItem.h"

#include <algorithm>

#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPageGridPreview.h"
#include "export/RGUIPagePreview.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "render/RSpriteDrawing.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

using F = RExportFormats;

constexpr uint32_t kLeftUp = 514;
// Shared by the option check boxes: OnCommand tells them apart by pointer, not by id.
constexpr int32_t kCheckBoxId = -99999;
constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr float kMargin = 15;

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text, u""); }

bool StartsWith(const std::u16string& text, const std::u16string& start) {
  // An empty start matches nothing; without that test it would match any text, as comparing zero
  // characters gives equal.
  return !start.empty() && text.compare(0, start.size(), start) == 0;
}

// Places a part without animation; a part that moves is invalidated first.
void Place(RGUIControl* control, float x, float y) {
  if (control->iRelativeX != x || control->iRelativeY != y) control->Invalidate();
  control->SetPosition(x, y);
}

}  // namespace

RGUIExportItem::RGUIExportItem(int format, bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) {
  // Runs while iFormat is still 0, so nothing in BuildParts may depend on the format.
  BuildParts();
  iFormat = format;
}

RGUIExportItem::~RGUIExportItem() = default;


// Scales a design length for the screen; an item built without DPI scaling gets the number back
// unchanged.
float RGUIExportItem::Len(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

void RGUIExportItem::BuildParts() {
  fLaidOutWidth = fLaidOutHeight = 0;
  iOutputType = F::kItemOutputTypeDefault;
  bExpanded = false;
  pTitle = new RGUIStaticText(true);
  pTitle->SetTextHeight(Len(30));
  pTitle->SetTextColor(SkinText());
  pTitle->SetBold(true);
  // A label keeps the presses it gets; the header's press toggles the item.
  // (Cleared directly: SetEnabled would dim the title too.)
  pTitle->bEnabled = false;
  AddChild(pTitle);
  pDescription = new RGUIEditTextMultiline(true);
  pDescription->SetTextHeight(Len(18));
  pDescription->SetTextColor(SkinText());
  pDescription->SetItalic(true);
  pDescription->SetReadOnly(true);
  pDescription->SetShowBackground(false);
  pDescription->SetEnabled(false, true);
  AddChild(pDescription);
  // A single white pixel serves as both fill and line: Update stretches it to the needed size and
  // cDiffuse gives it its colour.
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  sprSeparator.SetAnimationGroup(u"GUI/Misc");
  sprSeparator.SetAnimation(u"WhitePixel");
  pPageSizeButton = pPageOrderButton = pOrientationButton = pFitButton = nullptr;
  pZoomSlider = pMarginsSlider = nullptr;
  pPageGridPreview = nullptr;
  pPagePreview = nullptr;
  // Comes last, when the header parts exist. The option maps are still empty here, so rows added
  // later set their own colours in the Add functions.
  ApplySkin();
}

// Null while the item has no parent or sits in some other kind of control; callers test for it, so
// an item also works outside a menu.
RGUIExportMenu* RGUIExportItem::Menu() const {
  return parent && IsControlAlive(parent, RGUIExportMenu::kType)
             ? static_cast<RGUIExportMenu*>(parent)
             : nullptr;
}

std::u16string RGUIExportItem::Prefix() const { return GetExportFormatName(iFormat); }

void RGUIExportItem::ReadOutputType() {
  // The key is the format's name followed by the option name, so formats keep separate output
  // types.
  iOutputType = RSettings::GetInt(F::kSection, F::kGroup, Prefix() + F::kOutputTypeOption,
                                  F::kItemOutputTypeDefault);
}

void RGUIExportItem::SetTitle(const std::u16string& text) {
  pTitle->SetText(text.c_str());
  Invalidate();
}

void RGUIExportItem::SetDescription(const std::u16string& text) {
  pDescription->SetText(text.c_str());
  Invalidate();
}

void RGUIExportItem::SetIcon(std::u16string path) {
  // The name keeps its query ("?Diffuse=..."), as a button's icon does.
  sprIcon.SetAnimationGroup(RFile::GetFolderPath(path));
  sprIcon.SetAnimation(RFile::GetFileNameWithExtension(path, true));
  Invalidate();
}

void RGUIExportItem::Expand() {
  if (bExpanded) return;
  bExpanded = true;
  // The format and title of the item opened last are stored here. Collapse leaves them alone, so
  // they outlive the closing.
  RSettings::SetInt(F::kSection, F::kGroup, F::kFormatKey, iFormat);
  const char16_t* title = pTitle->GetText();
  RSettings::SetString(F::kSection, F::kGroup, F::kOpenPanelTitleKey, title ? title : u"");
  RGUIExportMenu* menu = Menu();
  if (menu) {
    menu->bAutoExpandDone = true;
    // Closes the open siblings directly, with the same clearing of preview pages that Collapse
    // does. This item is already marked expanded, hence the test for `this`.
    for (int i = 0; i < menu->GetChildCount(); ++i) {
      RGUIControl* child = menu->GetChild(i);
      if (child == this || !IsControlAlive(child, kType)) continue;
      auto* other = static_cast<RGUIExportItem*>(child);
      if (!other->bExpanded) continue;
      other->bExpanded = false;
      if (other->pPagePreview && IsControlAlive(other->pPagePreview)) other->pPagePreview->ClearPages();
      menu->RequestLayout();
    }
  }
  ReadOutputType();
  // In this mode each expansion puts zoom and margins back to 1.0 and 0.03, whatever was stored.
  // Sliders and settings are written together so that they agree, and both are done before the
  // menu loads its page options.
  if (iFormat == F::kPdf && iOutputType == 3 && pZoomSlider && pMarginsSlider) {
    pZoomSlider->fVal = 1.0f;
    pZoomSlider->Invalidate();
    pMarginsSlider->fVal = 0.03f;
    pMarginsSlider->Invalidate();
    RSettings::SetFloat(F::kSection, F::kGroup, F::Key(F::kPdf, F::kZoomScaleOption), 1.0f);
    RSettings::SetFloat(F::kSection, F::kGroup, F::Key(F::kPdf, F::kPageMarginsOption), 0.03f);
    if (menu) menu->LoadPdfPageOptions();
  }
  if (pFitButton) RInput::PostMessageFrom(this, 987, this);
  if (menu) menu->RequestLayout();
  Invalidate();
  ScrollIntoView();
}

void RGUIExportItem::Collapse() {
  if (!bExpanded) return;
  bExpanded = false;
  if (pPagePreview && IsControlAlive(pPagePreview)) pPagePreview->ClearPages();
  if (RGUIExportMenu* menu = Menu()) menu->RequestLayout();
  Invalidate();
}

// Walks down the item with `y` as the top of the next row. Rows are placed even while collapsed,
// but hidden, and the height returned is then the header's alone. Unscaled, a width of 400 gives a
// margin m of 15 and an inner width of 370.
float RGUIExportItem::LayoutContent(float width) {
  const float m = Len(kMargin);
  const float inner = width - 2 * m;
  ReadOutputType();
  // Header.
  // The picture itself is made at the first draw; its frame size is known.
  const bool hasIcon = sprIcon.GetImageWidth() > 0 && sprIcon.GetImageHeight() > 0;
  const bool hasTitle = pTitle->HasText();
  if (hasIcon) sprIcon.FitSize(Len(30));
  if (hasTitle) {
    pTitle->SetTextHeight(Len(30));
    pTitle->SetSize(pTitle->GetTextWidth(-1) + Len(10), pTitle->GetTextHeight());
  }
  const float iw = hasIcon ? sprIcon.GetWidth() : 0;
  const float ih = hasIcon ? sprIcon.GetHeight() : 0;
  float y = 0;
  if (hasIcon && hasTitle) {
    // An icon narrower than it is high is centred in a square column, so titles line up. Unscaled,
    // one of 20 by 30 starts at 15 + 5 = 20, and the title at 30 + 30 = 60.
    sprIcon.SetPosition(m + std::max((ih - iw) / 2, 0.0f), m);
    Place(pTitle, 2 * m + std::max(iw, ih), m);
    y = m + std::max(ih, pTitle->iHeight) + m / 2;
  } else if (hasIcon) {
    sprIcon.SetPosition(m, m);
    y = m + ih + m / 2;
  } else if (hasTitle) {
    Place(pTitle, m, m);
    y = m + pTitle->iHeight + m / 2;
  }
  pTitle->SetVisible(hasTitle);
  // Description.
  if (pDescription->iHeight == 0) {
    pDescription->SetSizeLimits(true, 0, inner, inner, Len(18), Len(200), 10, false);
    pDescription->SetSize(inner, Len(18));
  }
  Place(pDescription, m, y);
  // Must come before the height is read in the next line, since the rows below start from it.
  pDescription->Update();
  if (pDescription->HasText()) y += pDescription->iHeight;
  y += m;
  // Taken before any option row adds to `y`; this is what a collapsed item returns.
  fCollapsedHeight = y;
  // Option check boxes and groups, in key order.
  for (auto& [key, box] : checkBoxes) {
    // A box that is no longer alive is passed over and leaves no gap.
    if (!IsControlAlive(box)) continue;
    box->SetVisible(bExpanded);
    Place(box, m, y);
    box->SetWidth(inner);
    y += box->iHeight + m;
  }
  for (auto& [key, group] : groups) {
    if (!IsControlAlive(group)) continue;
    group->SetVisible(bExpanded);
    Place(group, m, y);
    // Radio buttons are placed relative to their group, so `gy` starts again at the margin.
    // Unscaled, three of height 18 end at 15 + 3 * 33 = 114, which becomes the group's height.
    float gy = m;
    for (int i = 0; i < group->GetChildCount(); ++i) {
      RGUIControl* radio = group->GetChild(i);
      radio->SetVisible(bExpanded);
      Place(radio, m, gy);
      radio->SetWidth(inner - 1.5f * m);
      gy += radio->iHeight + m;
    }
    group->SetSize(inner, gy);
    y += gy + m;
  }
  const bool counts = !buttons.empty();
  // Becomes the top of the action-button row when there are such buttons; otherwise it is fixed
  // before the previews.
  float yCounted = y;
  if (pPageSizeButton) {
    pPageSizeButton->SetVisible(bExpanded);
    Place(pPageSizeButton, m, y);
    pPageSizeButton->SetWidth(inner);
    y += pPageSizeButton->iHeight + m;
  }
  // The icon-button row.
  std::vector<RGUIButton*> row;
  for (RGUIButton* b : {pPageOrderButton, pOrientationButton, pFitButton}) {
    if (b) row.push_back(b);
  }
  // Output type 3 keeps just the orientation button, at full width. The others must be hidden
  // here, as they may be showing from the type chosen before.
  if (iOutputType == 3) {
    if (pPageOrderButton) pPageOrderButton->SetVisible(false);
    if (pFitButton) pFitButton->SetVisible(false);
    if (pOrientationButton) {
      pOrientationButton->SetVisible(bExpanded);
      Place(pOrientationButton, m, y);
      pOrientationButton->SetWidth(inner);
    }
  } else if (!row.empty()) {
    const float n = static_cast<float>(row.size());
    // The buttons present share the width, with one margin between neighbours. Three in 370 get
    // (370 - 30) / 3, about 113.3 each.
    const float w = (inner - (n - 1) * m) / n;
    float x = m;
    for (RGUIButton* b : row) {
      b->SetVisible(bExpanded);
      Place(b, x, y);
      b->SetWidth(w);
      x += w + m;
    }
  }
  if (bExpanded && !row.empty()) {
    // One row's height is added in both modes, as the buttons stand side by side or the
    // orientation button stands alone.
    y += (pOrientationButton ? pOrientationButton->iHeight : row.front()->iHeight) + m;
  }
  if (!counts) yCounted = y;
  // Previews.
  RGUIControl* shownPreview = nullptr;
  // The two previews take the same place, so the one not in use is hidden before the other is
  // shown.
  if (iOutputType == 3) {
    if (pPageGridPreview) pPageGridPreview->SetVisible(false);
    shownPreview = pPagePreview;
  } else {
    if (pPagePreview) pPagePreview->SetVisible(false);
    shownPreview = pPageGridPreview;
  }
  if (shownPreview) {
    shownPreview->SetVisible(bExpanded);
    Place(shownPreview, m, y);
    // The preview is a square as wide as the inner width, so a wider menu also makes the item
    // higher.
    shownPreview->SetSize(inner, inner);
    y += inner + m / 3;
  }
  for (RGUISliderH* slider : {pZoomSlider, pMarginsSlider}) {
    if (!slider) continue;
    slider->SetVisible(bExpanded);
    Place(slider, m, y);
    slider->SetWidth(inner);
    // The zoom slider gets no gap after it, so the two sliders sit together as a pair.
    y += slider->iHeight + (slider == pMarginsSlider ? m / 3 : 0);
  }
  if (counts) yCounted = y;
  // Action buttons.
  if (counts) {
    const float k = static_cast<float>(buttons.size());
    // Same sharing as the icon row: two buttons in 370 get (370 - 15) / 2 = 177.5 each, the second
    // starting at 207.5.
    const float w = (inner - m * (k - 1)) / k;
    float x = m;
    for (RGUIButton* b : buttons) {
      b->SetVisible(bExpanded);
      Place(b, x, yCounted);
      b->SetWidth(w);
      x += w + m;
    }
  }
  if (!bExpanded) return fCollapsedHeight;
  // The 30 matches the height AddButton gives its buttons, so the two must change together.
  // Unscaled, 22.5 of space follows below.
  return counts ? yCounted + Len(30) + 1.5f * m : yCounted;
}

// Works on the last child, so the button whose caption should follow the mode must be added after
// the other rows. The whole caption is replaced, by the translated word and the format's name.
void RGUIExportItem::SetCaptionForMode(int targetMode) {
  const int count = GetChildCount();
  if (count == 0) return;
  RGUIControl* last = GetChild(count - 1);
  if (!IsControlAlive(last, 3)) return;
  const char16_t* text = last->GetText();
  const std::u16string caption = text ? text : u"";
  const std::u16string create = Tr(u"Create");
  const std::u16string share = Tr(u"Share");
  const std::u16string name = GetExportFormatName(iFormat);
  // A caption is changed only when it starts with the other mode's word. A second call with the
  // same mode, or a button with a different text, is therefore left as it is.
  if (targetMode == 0 && StartsWith(caption, share)) {
    last->SetText((create + u" " + name).c_str());
  } else if (targetMode == 1 && StartsWith(caption, create)) {
    last->SetText((share + u" " + name).c_str());
  }
}

RGUIButton* RGUIExportItem::AddButton(const std::u16string& text, int commandId,
                                      RInput* receiver) {
  auto* button = new RGUIButton(commandId, receiver, nullptr, true);
  AddChild(button);
  button->SetText(text.c_str());
  button->SetTextColor(SkinText());
  StyleButton(button, Len(30));
  // Membership in this list is what gets the button laid out and drawn; being a child is not
  // enough.
  buttons.push_back(button);
  Invalidate();
  return button;
}

void RGUIExportItem::StyleButton(RGUIButton* button, float height) {
  const RColorRGBA accent = SkinAccent();
  button->SetShape(RGUIShape::kRoundRect, accent, accent, RColorRGBA{0, 0, 0, 200}, accent, true,
                   bUseDPI ? DpiScaleX(4) : 4, 0, 0, bUseDPI ? DpiScaleX(6) : 6, 0);
  button->SetHeight(height);
  button->SetEnabled(true, true);
}

RGUICheckBox* RGUIExportItem::AddOptionCheckBox(const std::u16string& text,
                                                const std::u16string& key, bool fallback) {
  auto* box = new RGUICheckBox(kCheckBoxId, this, true);
  // The fallback is shown but not stored; a value is written once the user changes the box.
  box->SetChecked(RSettings::GetBool(F::kSection, F::kGroup, key, fallback));
  box->SetText(text.c_str());
  box->SetTextColor(SkinText());
  box->SetHeight(Len(18));
  box->SetTextHeight(Len(18));
  AddChild(box);
  // Keys must be unique within an item: a second box under the same key replaces the first here,
  // and the first is then no longer placed, drawn or saved.
  checkBoxes[key] = box;
  Invalidate();
  return box;
}

RGUIView* RGUIExportItem::AddRadioGroup(const std::map<int32_t, std::u16string>& options,
                                        const std::u16string& key, int32_t current) {
  auto* group = new RGUIView(true);
  group->backShape.SetTypeAndCorners(RGUIShape::kRoundRect, 0, 0, Len(7), 0);
  group->backShape.cBackColor = SkinMenu();
  group->backShape.cFrameColor = SkinMenu();
  for (const auto& [value, label] : options) {
    // The option's value doubles as the button's command id, which OnCommand stores as the
    // setting. If `current` matches no option, no button starts checked.
    auto* radio = new RGUIRadioButton(value, this, true);
    group->AddChild(radio);
    radio->SetChecked(value == current);
    radio->SetText(label.c_str());
    radio->SetTextColor(SkinText());
    radio->SetHeight(Len(18));
    radio->SetTextHeight(Len(18));
  }
  AddChild(group);
  groups[key] = group;
  Invalidate();
  return group;
}

// Saves a changed option at once, then offers what is left to the page rows. A check box this item
// did not record falls through; a radio button is always consumed, recorded or not.
bool RGUIExportItem::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  ReadOutputType();
  if (sender && IsControlAlive(sender, kCheckBoxType)) {
    const std::u16string* found = nullptr;
    for (const auto& [key, box] : checkBoxes) {
      if (box == sender) found = &key;
    }
    if (found) {
      RSettings::SetBool(F::kSection, F::kGroup, *found,
                         static_cast<RGUICheckBox*>(sender)->IsChecked());
      return true;
    }
  }
  if (sender && IsControlAlive(sender, kRadioButtonType)) {
    const std::u16string* found = nullptr;
    for (const auto& [key, group] : groups) {
      // The group is found through the sender's parent, so radio buttons must stay direct children
      // of their group.
      if (group == sender->GetParent()) found = &key;
    }
    static_cast<RGUIRadioButton*>(sender)->SetChecked(true);
    if (found) {
      RSettings::SetInt(F::kSection, F::kGroup, *found, id);
      if (iFormat == F::kPdf) {
        // ReadOutputType ran before the new value was stored, so the copy is set by hand. In a PDF
        // item any recorded group's id is taken as the output type; a second group there would
        // have to be told apart by its key.
        iOutputType = id;
        OnPdfOutputTypeChosen(id);
      }
    }
    // The choice can swap previews and button rows, which changes the item's height.
    if (RGUIExportMenu* menu = Menu()) menu->RequestLayout();
    Invalidate();
    return true;
  }
  if (OnPageCommand(id)) return true;
  (void)data1;
  (void)data2;
  return false;
}

bool RGUIExportItem::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool fromParent) {
  if (!bVisible || !bEnabled || event == nullptr) return false;
  // RRectF is filled as top, left, bottom, right. Positions and sizes are divided by the scale
  // while the incoming rect is not: at scale 2, a relative y of 100 under a top of 10 gives 60.
  RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale, 0, 0};
  own.bottom = own.top + iHeight / scale;
  own.right = own.left + iWidth / scale;
  if (!InputHitsRect(own, event)) return false;
  (void)fromParent;
  // Children come first, so a press one of them takes does not also toggle the item.
  if (RGUIControl::HandleInput(own, scale, event, true)) return true;
  if (event->uMessage == kLeftUp && event->fX >= own.left && event->fX < own.right &&
      event->fY >= own.top) {
    // The header reaches down to the description's lower edge; clicks among the option rows below
    // it do not toggle.
    const float descriptionBottom =
        own.top + (pDescription->iRelativeY + pDescription->iHeight) / scale;
    if (event->fY < descriptionBottom) {
      if (bExpanded) {
        Collapse();
      } else {
        Expand();
      }
    }
  }
  // False even after a toggle, so the caller treats the event as not consumed.
  return false;
}

void RGUIExportItem::Update() {
  // Sprites and header colours are renewed only on a layout request or a change of size. The flag
  // is tested before the base class's Update runs.
  if (bNeedsLayout || iWidth != fLaidOutWidth || iHeight != fLaidOutHeight) {
    fLaidOutWidth = iWidth;
    fLaidOutHeight = iHeight;
    const float m = Len(kMargin);
    sprBackground.SetPosition(0, 0);
    sprBackground.SetSize(iWidth, iHeight);
    sprSeparator.SetPosition(m, iHeight - Len(3));
    // An item narrower than its two margins would otherwise give a negative width.
    sprSeparator.SetSize(std::max(iWidth - 2 * m, 0.0f), Len(2));
    sprSeparator.cDiffuse = SkinMenu();
    const RColorRGBA text = SkinText();
    if (bExpanded) {
      sprIcon.SetAlpha(255);
      pTitle->SetTextColor(text);
      pDescription->SetTextColor(text);
    } else {
      // A collapsed item's header is dimmed, icon and both texts, so that the open one stands out.
      sprIcon.SetAlpha(100);
      pTitle->SetTextColor(text.Darken(0.5f));
      pDescription->SetTextColor(text.Darken(0.5f));
    }
  }
  RGUIControl::Update();
}

bool RGUIExportItem::Tick() {
  const bool result = RGUIControl::Tick();
  // Hidden items do not tick their rows. The children's ticking has no part in the returned
  // result.
  if (bVisible) TickChildren();
  return result;
}

// Draws from the item's own lists instead of going through the children, so a new kind of row must
// be added here as well as in LayoutContent, or it stays unseen.
void RGUIExportItem::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale, 0, 0};
  own.bottom = own.top + iHeight / scale;
  own.right = own.left + iWidth / scale;
  const RRectF clip = GetCurrentClipRect();
  // The overlap of the item and the clip already in force, so a partly scrolled item cannot draw
  // outside its surroundings. The old clip is put back at the end.
  RRectF inside{std::max(clip.top, own.top), std::max(clip.left, own.left),
                std::min(clip.bottom, own.bottom), std::min(clip.right, own.right)};
  SetClipRect(inside);
  sprBackground.Draw(own, scale);
  sprIcon.Draw(own, scale);
  auto drawChild = [&](RGUIControl* child) {
    if (child == nullptr || !IsControlAlive(child)) return;
    // Draw takes its rect by reference, so each child gets a copy; a change made by one cannot
    // shift the next.
    RRectF r = own;
    child->Draw(r, scale);
  };
  drawChild(pTitle);
  drawChild(pDescription);
  for (auto& [key, box] : checkBoxes) drawChild(box);
  for (auto& [key, group] : groups) drawChild(group);
  if (iOutputType == 3) {
    drawChild(pPagePreview);
  } else {
    drawChild(pPageGridPreview);
  }
  for (RGUIControl* c : {static_cast<RGUIControl*>(pPageSizeButton),
                         static_cast<RGUIControl*>(pPageOrderButton),
                         static_cast<RGUIControl*>(pOrientationButton),
                         static_cast<RGUIControl*>(pFitButton),
                         static_cast<RGUIControl*>(pZoomSlider),
                         static_cast<RGUIControl*>(pMarginsSlider)}) {
    drawChild(c);
  }
  for (RGUIButton* b : buttons) drawChild(b);
  RGUIExportMenu* menu = Menu();
  // Drawn after the rows, so it lies on top of them, and left out for an item without a menu.
  if (menu && menu->bShowSeparators) sprSeparator.Draw(own, scale);
  SetClipRect(clip);
  rect = saved;
}

void RGUIExportItem::ApplySkin() {
  // Controls loaded from XML keep the colours they came with.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RColorRGBA text = SkinText();
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child->ctControlType == kCheckBoxType) child->SetTextColor(text);
  }
  for (auto& [key, group] : groups) {
    if (!IsControlAlive(group)) continue;
    group->backShape.SetTypeAndCorners(RGUIShape::kRoundRect, 0, 0, Len(7), 0);
    group->backShape.cBackColor = SkinMenu();
    group->backShape.cFrameColor = SkinMenu();
    // Radio buttons are children of the group, not of the item, so the loop over the item's
    // children above does not reach them.
    for (int i = 0; i < group->GetChildCount(); ++i) group->GetChild(i)->SetTextColor(text);
  }
  sprBackground.cDiffuse = SkinBackground();
  Invalidate();
}

void RGUIExportItem::SetVisible(bool bShow) {
  // Sprites are not child controls, so the new visibility is passed to them by hand.
  sprIcon.SetVisible(bShow);
  sprSeparator.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}
