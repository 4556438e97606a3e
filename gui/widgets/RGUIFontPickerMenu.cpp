#include "gui/widgets/RGUIFontPickerMenu.h"

#include "gui/core/RGUIColorManager.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "render/RAnimation.h"
#include "render/RFont.h"

void OpenFontPickerMenu(RGUIControl* anchor, std::map<int32_t, std::u16string>& items,
                        int32_t firstCommandId, RInput* receiver, int32_t menuCommandId,
                        int32_t option) {
  auto* menu = new RGUIContextMenu(true);
  items.clear();
  int32_t n = 0;
  for (const auto& [name, family] : RFont::GetFamilies()) {
    (void)family;
    const int32_t id = firstCommandId + n++;
    items[id] = name;
    const std::u16string preview = u"Fonts/FNT/Previews/" + name;
    if (RAnimation::SequenceExists(preview)) menu->AddItem(preview, u"", id, receiver, true);
  }
  // The item size: no width of its own, 35 units high.
  menu->fIconSizeW = 0;
  menu->fIconSizeH = DpiScaleY(35);
  // The option is kept as the menu's user flag; no caller gives it meaning.
  menu->ShowEx(anchor, true, menuCommandId, 0, receiver, nullptr, DpiScaleY(200), true,
               RGUIColorManager::GetInstance().GetMenuColor(), true, true, false, option != 0,
               true, false);
}
