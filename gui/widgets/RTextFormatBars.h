#pragma once
// RTextFormatBars: the rich-text editor's formatting pop-ups, built from
// this folder's controls and handed to the editor through the text
// folder's RTextFormatUi table: the floating format button (a tool-bar
// combo) with its formatting bar, the text format panel, the alignment and
// colour-target bars, the colour pickers and the context menu. Every
// pop-up is made for one showing and deletes itself when it closes; the
// editor owns the format button and references the last colour picker.
//
// The colour picker lives in a folder above this one; it is reached
// through SetColorPickerUi. Without it no picker opens (the text colour
// picker answers false, as without a format button).
//
// Main thread only. Nothing fails loudly: a pop-up that cannot open
// answers false or does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "render/RSprite.h"

class RGUIControl;
class RGUIEditTextMultiline;
class RGUIMenuItem;
class RInput;

class RTextFormatBars {
 public:
  RTextFormatBars() = delete;

  struct ColorPickerUi {
    // A new picker control (type 31, DPI flag set).
    RGUIControl* (*create)() = nullptr;
    // Adds a colour target; the picker takes ownership of preview.
    void (*addColorTarget)(RGUIControl* picker, const std::u16string& icon,
                           const std::u16string& label, RSprite* preview, float x, float y,
                           float w, float h, const RColorRGBA& colour) = nullptr;
    void (*show)(RGUIControl* picker, int32_t chosenId, int32_t cancelId, RInput* receiver,
                 const std::u16string& title, void* palettes, bool offerTransparent,
                 bool showPalettes, const RRectF& anchor, const RColorRGBA& skinColour) = nullptr;
  };

  // Fills the editor's pop-up table, tool-bar marker and slider reader.
  static void Install();
  // Sets the non-null entries; Reset empties them (tests).
  static void SetColorPickerUi(const ColorPickerUi& ui);
  static void ResetColorPickerUi();
  // A copy of the table (entries may be null); other owners of pickers
  // open theirs through it.
  static ColorPickerUi GetColorPickerUi();

  // The formatting bar's items: 8, or 12 with the clipboard items.
  static void MakeFormatBarItems(RGUIEditTextMultiline* editor, bool clipboardItems,
                                 std::vector<RGUIMenuItem>* items);

  // The steps behind the table's entries.
  static void CreateFormatButton(RGUIEditTextMultiline* editor);
  static void ActivateFormatButton(RGUIEditTextMultiline* editor);
  static void PlaceFormatButton(RGUIEditTextMultiline* editor);
  static void CloseFormatToolBars(RGUIEditTextMultiline* editor);
  static void ShowFormatButton(RGUIEditTextMultiline* editor, bool show);
  static bool OpenFormatToolBar(RGUIEditTextMultiline* editor);
  static bool OpenTextFormatPanel(RGUIEditTextMultiline* editor, RGUIControl* anchor);
  static bool OpenSmallBar(RGUIEditTextMultiline* editor, int32_t command, RGUIControl* anchor);
  static bool OpenColorPicker(RGUIEditTextMultiline* editor, int32_t command);
  static void ShowContextMenu(RGUIEditTextMultiline* editor);

 protected:
  static bool OpenPopup(RGUIEditTextMultiline* editor, int32_t command, RGUIControl* anchor);
};
