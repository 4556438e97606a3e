#pragma once
// The renderer's way to reach message receivers. Receivers (`RInput`) and
// their posted-message queue belong to the widget toolkit above the
// renderer; the toolkit installs its operations here at start-up
// (InstallGuiCoreHooks), so the renderer can tell whether a receiver is
// alive and post to it without including the toolkit. Without an installed
// table no receiver exists: nothing is registered and posts go nowhere.
#include <cstdint>
#include <string>

class RInput;

class RReceiverHooks {
 public:
  RReceiverHooks() = delete;

  struct Table {
    bool (*isRegistered)(const void* receiver) = nullptr;
    void (*postMessageId)(RInput* target, int32_t id) = nullptr;
    void (*postMessageStr)(RInput* target, int32_t id, const std::u16string& text) = nullptr;
  };
  static void Install(const Table& table);

  // Whether the pointer is a live receiver (takes the application lock).
  static bool IsRegistered(const void* receiver);
  // Posts for delivery on the main thread; dropped for a null or dead
  // target or a zero id.
  static void PostMessageId(RInput* target, int32_t id);
  static void PostMessageStr(RInput* target, int32_t id, const std::u16string& text);
};
