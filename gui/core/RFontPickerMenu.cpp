/*
 * Forwards a call through one global function pointer, null until the hook is set: a later
 * function replaces the earlier one, and without one the arguments stay untouched.
 */
#include "gui/core/RFontPickerMenu.h"

namespace {
RFontPickerMenuFunction g_function = nullptr;
}  // namespace

void ShowFontPickerMenu(RGUIControl* anchor, std::map<int32_t, std::u16string>& items,
                        int32_t firstCommandId, RInput* receiver, int32_t menuCommandId,
                        int32_t option) {
  if (g_function) g_function(anchor, items, firstCommandId, receiver, menuCommandId, option);
}

void SetFontPickerMenuHook(RFontPickerMenuFunction function) { g_function = function; }

RFontPickerMenuFunction GetFontPickerMenuHook() { return g_function; }
