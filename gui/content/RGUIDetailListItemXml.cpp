/*
 * Writes a list item to an XML tag and restores it from one. Saving adds the item's own attributes
 * to the tag the base control made, then two child elements, one for the sub-menu entries and one
 * for the detail texts. Loading runs the base control's part first, then reads the attributes,
 * then rebuilds both vectors from scratch, accepting older element names and layouts too, and ends
 * by invalidating the item.
 */
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

constexpr RColorRGBA kBlack{0, 0, 0, 255};
constexpr int kStaticTextType = 1;

// The null test runs first, so IsControlAlive is not handed a null pointer from here.
bool Alive(const RGUIControl* control) {
  return control != nullptr && IsControlAlive(control);
}

// A missing attribute and an empty one both come back as an empty string, so callers can't tell
// them apart.
std::u16string TextOf(const RXMLTag& tag, std::u16string_view name) {
  const std::u16string* text = tag.GetAttribute(name);
  return text != nullptr ? *text : std::u16string();
}

}  // namespace

RXMLTag* RGUIDetailListItem::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return nullptr;
  tag->SetAttributeBool(u"bShowCheckBox", bShowCheckBox);
  tag->SetAttributeBool(u"bShowCheckBoxesOnTop", bShowCheckBoxesOnTop);
  tag->SetAttributeBool(u"bShowImage", bShowImage);
  tag->SetAttributeBool(u"bShowTitle", bShowTitle);
  tag->SetAttributeBool(u"bShowSubMenu", bShowSubMenu);
  tag->SetAttributeColor(u"cDefaultInfoColor", cDefaultInfoColor);
  tag->SetAttribute(u"sLink", sLink);
  tag->SetAttributeBool(u"bChecked", IsChecked());
  tag->SetAttribute(u"sImage", GetImagePath());
  tag->SetAttribute(u"sTitle", sTitleText);
  tag->SetAttributeColor(u"cTitleColor", GetTitleColor());
  // The info colour is read from the text control itself, so black is written when that control is
  // gone.
  tag->SetAttributeColor(u"cInfoColor", Alive(pInfo) ? pInfo->GetTextColor() : kBlack);
  tag->SetAttributeColor(u"cBackgroundColor", cBackgroundColor);
  auto* menu = new RXMLTag(u"vMenuItems");
  for (const RGUIMenuItem& item : vSubMenuItems) {
    if (RXMLTag* child = item.SaveXml()) menu->AddChild(child);
  }
  tag->AddChild(menu);
  // Added even when there are no entries: on loading, the mere presence of this element keeps
  // LoadXml from looking for the older mpInfoTexts.
  auto* details = new RXMLTag(u"vDetails");
  for (const RDetailItem& entry : vInfoTexts) details->AddChild(entry.SaveXml());
  tag->AddChild(details);
  return tag;
}

bool RGUIDetailListItem::LoadXml(RXMLTag* tag) {
  if (tag == nullptr) return false;
  RGUIControl::LoadXml(tag);
  bShowCheckBox = tag->GetAttributeBool(u"bShowCheckBox", false);
  bShowCheckBoxesOnTop = tag->GetAttributeBool(u"bShowCheckBoxesOnTop", false);
  bShowImage = tag->GetAttributeBool(u"bShowImage", false);
  bShowTitle = tag->GetAttributeBool(u"bShowTitle", false);
  bShowSubMenu = tag->GetAttributeBool(u"bShowSubMenu", false);
  cDefaultInfoColor = tag->GetAttributeColor(u"cDefaultInfoColor", kBlack);
  sLink = TextOf(*tag, u"sLink");
  SetChecked(tag->GetAttributeBool(u"bChecked", false));
  const std::u16string image = TextOf(*tag, u"sImage");
  // An absent or empty path leaves the present picture alone, whereas the title below is set even
  // when empty.
  if (!image.empty()) SetImage(image);
  SetTitle(TextOf(*tag, u"sTitle"));
  if (Alive(pTitle)) pTitle->SetTextColor(tag->GetAttributeColor(u"cTitleColor", kBlack));
  if (Alive(pInfo)) pInfo->SetTextColor(tag->GetAttributeColor(u"cInfoColor", kBlack));
  // Without this attribute the present background stays, instead of being overwritten by the black
  // default.
  if (tag->HasAttribute(u"cBackgroundColor")) {
    SetBackgroundColor(tag->GetAttributeColor(u"cBackgroundColor", kBlack));
  }

  vSubMenuItems.clear();
  RXMLTag* menu = tag->FindChild(u"vMenuItems", 1);
  if (menu == nullptr) menu = tag->FindChild(u"mpMenuItems", 1);
  if (menu != nullptr) {
    for (uint32_t n = 0; n < menu->GetChildCount(); ++n) {
      RXMLTag* child = menu->GetChildAt(n);
      if (child->GetName() != u"MenuItem") continue;
      RGUIMenuItem item;
      item.LoadXml(child, this);
      // Set after the entry's LoadXml, so this item is the target whatever that call chose.
      item.target = this;
      vSubMenuItems.push_back(item);
    }
  }

  vInfoTexts.clear();
  if (RXMLTag* details = tag->FindChild(u"vDetails", 1)) {
    for (uint32_t n = 0; n < details->GetChildCount(); ++n) {
      RXMLTag* child = details->GetChildAt(n);
      if (child->GetName() != RDetailItem::kElement) continue;
      RDetailItem entry;
      entry.LoadXml(child);
      vInfoTexts.push_back(entry);
    }
  } else if (RXMLTag* older = tag->FindChild(u"mpInfoTexts", 1)) {
    // The older form kept each info text as a static text control.
    for (uint32_t n = 0; n < older->GetChildCount(); ++n) {
      // The control only carries text, colour and visibility: it gets no parent and is deleted
      // below whatever its type, so its text is copied into a string before then.
      RGUIControl* control = CreateControlFromXml(older->GetChildAt(n), nullptr, bUseDPI);
      if (control == nullptr) continue;
      if (control->ctControlType == kStaticTextType) {
        const char16_t* text = control->GetText();
        const std::u16string value = text != nullptr ? text : u"";
        vInfoTexts.emplace_back(value, value, control->GetTextColor(), false,
                                bool(control->bVisible));
      }
      delete control;
    }
  }
  // These flags apply on top of either form above. The index counts Item children only: for
  // children Item, Other, Item the flags go to entries 0 and 1. EnsureInfoText runs before the
  // vector is indexed, as there can be more flags than texts.
  if (RXMLTag* visible = tag->FindChild(u"mpInfoVisible", 1)) {
    int index = 0;
    for (uint32_t n = 0; n < visible->GetChildCount(); ++n) {
      RXMLTag* child = visible->GetChildAt(n);
      if (child->GetName() != u"Item") continue;
      EnsureInfoText(index);
      vInfoTexts[index].bVisible = child->GetAttributeBool(u"bVisible", false);
      ++index;
    }
  }
  InvalidateAll(false);
  return true;
}
