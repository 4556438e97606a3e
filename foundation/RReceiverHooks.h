#pragma once
// How the lower folders reach message receivers and the user. Receivers
// (`RInput`), their posted-message queue and the queued user messages
// (action-bar notes and alerts) belong to the widget toolkit above; the
// toolkit installs its operations here at start-up (InstallGuiCoreHooks),
// so the foundation and the renderer can tell whether a receiver is alive,
// post to it and queue a note for the user without including the toolkit.
// Any thread may call them. Without an installed table no receiver exists:
// nothing is registered, posts go nowhere and notes are dropped.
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
    void (*postMessageStrStr)(RInput* target, int32_t id, const std::u16string& text1,
                              const std::u16string& text2) = nullptr;
    void (*queueActionBarMessage)(const std::u16string& text, int32_t style) = nullptr;
    void (*queueAlert)(const std::u16string& text) = nullptr;
  };
  static void Install(const Table& table);

  // Whether the pointer is a live receiver (takes the application lock).
  static bool IsRegistered(const void* receiver);
  // Posts for delivery on the main thread; dropped for a null or dead
  // target or a zero id.
  static void PostMessageId(RInput* target, int32_t id);
  static void PostMessageStr(RInput* target, int32_t id, const std::u16string& text);
  static void PostMessageStrStr(RInput* target, int32_t id, const std::u16string& text1,
                                const std::u16string& text2);
  // A timed action-bar note and an alert, shown on the main thread.
  static void QueueActionBarMessage(const std::u16string& text, int32_t style);
  static void QueueAlert(const std::u16string& text);
};
