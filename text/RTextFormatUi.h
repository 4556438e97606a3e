#pragma once
// RTextFormatUi: where the editor reaches the formatting pop-ups and its
// context menu, which live in folders above text/ (the format button and
// its bars, the context menu, the colour pickers). Those folders fill the
// table at start-up with one explicit call; an unset entry does nothing and
// answers false. Main thread; the table itself is guarded
// by the application lock for its one read or write.
#include <cstdint>

class RGUIControl;
class RGUIEditTextMultiline;

class RTextFormatUi {
 public:
  RTextFormatUi() = delete;

  struct Table {
    // Opens the pop-up a command asks for (-297 format button's bar, -300
    // text format panel, -303 and -304 alignment bars, -311 colour
    // targets, -312, -315, -318 colour pickers), anchored at the sender;
    // false when nothing opened.
    bool (*openPopup)(RGUIEditTextMultiline* editor, int32_t command, RGUIControl* anchor) =
        nullptr;
    // The editor's context menu (long press, the delayed menu).
    void (*showContextMenu)(RGUIEditTextMultiline* editor) = nullptr;
    // Shows or hides the editor's format button.
    void (*showFormatButton)(RGUIEditTextMultiline* editor, bool show) = nullptr;
    // The editor's format button: made (or put back on top) at activation,
    // placed by the editor's tick after a selection change, its tool bars
    // closed (activation, typing).
    void (*createFormatButton)(RGUIEditTextMultiline* editor) = nullptr;
    void (*placeFormatButton)(RGUIEditTextMultiline* editor) = nullptr;
    void (*closeFormatToolBars)(RGUIEditTextMultiline* editor) = nullptr;
  };

  // Sets the table's non-null entries; the others keep their value.
  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static Table Get();
};
