#pragma once
// The font picker menu as the editors call it: a pop-up list of the font
// families, each shown by its preview picture. The toolkit core only keeps
// the entry point; the menus' folder fills it at start-up with one call
// (SetFontPickerMenuHook), since the menu control lives above this folder.
// Unset, nothing opens and the item map is left as it was. Main thread.
#include <cstdint>
#include <map>
#include <string>

class RGUIControl;
class RInput;

using RFontPickerMenuFunction = void (*)(RGUIControl* anchor,
                                         std::map<int32_t, std::u16string>& items,
                                         int32_t firstCommandId, RInput* receiver,
                                         int32_t menuCommandId, int32_t option);

// Opens the picker against the anchor: items is emptied and filled with one
// entry per family (command id -> family name, ids from firstCommandId in
// the order of the font registry); a chosen family's id goes to receiver;
// closing the menu sends menuCommandId.
void ShowFontPickerMenu(RGUIControl* anchor, std::map<int32_t, std::u16string>& items,
                        int32_t firstCommandId, RInput* receiver, int32_t menuCommandId,
                        int32_t option);

// Null removes the function.
void SetFontPickerMenuHook(RFontPickerMenuFunction function);
RFontPickerMenuFunction GetFontPickerMenuHook();
