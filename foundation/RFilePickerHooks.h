#pragma once
// What the file pickers need of the folders above: posting the chosen path
// to its target, telling whether the target still lives, showing an alert,
// and the map library's in-app file browser. Each folder fills its own
// fields with one explicit call at start-up (the widgets the first three,
// the map library the browser). An unset field does nothing: no post, no
// alert, no browser. The post and alert fields are called from any thread.
#include <cstdint>
#include <string>

class RInput;

class RFilePickerHooks {
 public:
  RFilePickerHooks() = delete;

  struct Table {
    void (*postPath)(RInput* target, int id, const std::u16string& path) = nullptr;
    // The registration serial of a live receiver, 0 for none.
    uint64_t (*receiverSerial)(const void* receiver) = nullptr;
    void (*showAlert)(const std::u16string& text) = nullptr;
    // The in-app file browser: action id, mode, target, title, start
    // folder, "|"-separated extensions, two further values, extension text.
    bool (*showFileBrowser)(int actionId, int mode, RInput* target, const std::u16string& title,
                            const std::u16string& startFolder, const std::u16string& extensions,
                            int value1, int value2, const std::u16string& extension) = nullptr;
  };

  // Sets the table's non-null fields; the others keep their value.
  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static Table Get();
};
