#pragma once
// The font picker: a context menu listing the font families that have a
// preview picture ("Fonts/FNT/Previews/" + family name), each as its
// picture. InstallGuiWidgets makes it the toolkit's ShowFontPickerMenu
// (gui/core/RFontPickerMenu.h). Main thread. Every family gets its id in
// the item map, also those without a preview (they get no menu entry).
#include <cstdint>
#include <map>
#include <string>

class RGUIControl;
class RInput;

void OpenFontPickerMenu(RGUIControl* anchor, std::map<int32_t, std::u16string>& items,
                        int32_t firstCommandId, RInput* receiver, int32_t menuCommandId,
                        int32_t option);
