#include "gui/widgets/RGUIMenuItem.h"

#include "foundation/RXMLTag.h"

RGUIMenuItem RGUIMenuItem::ConstructFromSpec(const std::u16string& icon,
                                             const std::u16string& text, int commandId,
                                             RInput* target, bool enabled, bool visible,
                                             const std::u16string& stateIcon) {
  RGUIMenuItem item;
  item.sIcon = icon;
  item.sText = text;
  item.iCommand = commandId;
  item.target = target;
  item.bEnabled = enabled;
  item.visible = visible;
  item.sStateIcon = stateIcon;
  return item;
}

RGUIMenuItem& RGUIMenuItem::Assign(const RGUIMenuItem& other) {
  if (&other == this) return *this;
  type = other.type;
  sIcon = other.sIcon;
  sText = other.sText;
  sStateIcon = other.sStateIcon;
  iCommand = other.iCommand;
  target = other.target;
  bEnabled = other.bEnabled;
  visible = other.visible;
  // A copy first: other may be one of our own sub-items.
  std::map<int, RGUIMenuItem> copy = other.subItems;
  subItems = std::move(copy);
  return *this;
}

RXMLTag* RGUIMenuItem::SaveXml() const {
  auto* tag = new RXMLTag(u"MenuItem");
  // The tag keeps its attributes sorted by name; readers look them up by
  // name, so the order they are set in carries no meaning.
  tag->SetAttributeInt(u"type", type);
  tag->SetAttribute(u"sIcon", sIcon);
  tag->SetAttribute(u"sText", sText);
  tag->SetAttribute(u"sStateIcon", sStateIcon);
  tag->SetAttributeInt(u"iCommand", iCommand);
  tag->SetAttribute(u"bEnabled", bEnabled ? u"1" : u"0");
  // Every sub-item in key order: keys with gaps (items 0 and 5) must not
  // drop the ones past the count. Reading numbers them 0 .. n-1 again.
  for (const auto& [key, sub] : subItems) tag->AddChild(sub.SaveXml());
  return tag;
}

bool RGUIMenuItem::LoadXml(const RXMLTag* tag, void* owner) {
  if (tag == nullptr) return true;
  type = tag->GetAttributeInt(u"type", 0);
  const std::u16string* text = tag->GetAttribute(u"sIcon");
  sIcon = text ? *text : std::u16string();
  text = tag->GetAttribute(u"sText");
  sText = text ? *text : std::u16string();
  text = tag->GetAttribute(u"sStateIcon");
  sStateIcon = text ? *text : std::u16string();
  iCommand = tag->GetAttributeInt(u"iCommand", 0);
  bEnabled = tag->GetAttributeBool(u"bEnabled", false);
  subItems.clear();
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    RGUIMenuItem sub;
    sub.LoadXml(tag->GetChildAt(i), owner);
    subItems[static_cast<int>(i)] = sub;
  }
  return true;
}
