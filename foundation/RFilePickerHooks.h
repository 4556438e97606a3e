#pragma once
// What the file pickers need of the folders above beyond posting and
// alerts (which go through RReceiverHooks): the registration serial of a
// receiver, so that an answer never reaches another receiver made later at
// a dead target's address, and the map library's in-app file browser. Each
// folder fills its own fields with one explicit call at start-up (the
// widgets the serial, the map library the browser). An unset field does
// nothing: no serial check, no browser. The serial field is called from any
// thread.
#include <cstdint>
#include <string>

class RInput;

class RFilePickerHooks {
 public:
  RFilePickerHooks() = delete;

  struct Table {
    // The registration serial of a live receiver, 0 for none.
    uint64_t (*receiverSerial)(const void* receiver) = nullptr;
    // The in-app file browser: the ids posted to the target on a pick (with
    // the path as text) and on cancel, target, title, start folder,
    // "|"-separated extensions, the request kind whose last folder is
    // remembered (0 none), the start places (0 all, -1 none, else kind
    // bits) and the folder the walk is confined to (empty: none).
    bool (*showFileBrowser)(int successId, int cancelId, RInput* target,
                            const std::u16string& title, const std::u16string& startFolder,
                            const std::u16string& extensions, int actionId, int places,
                            const std::u16string& rootFolder) = nullptr;
  };

  // Sets the table's non-null fields; the others keep their value.
  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static Table Get();
};
