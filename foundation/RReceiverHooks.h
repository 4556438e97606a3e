#pragma once
// How the lower folders reach message receivers and the user. Receivers
// (`RInput`), their posted-message queue and the queued user messages
// (action-bar notes and alerts) belong to the widget toolkit above; the
// toolkit installs its operations here at start-up (InstallGuiCoreHooks),
// so the foundation and the renderer can tell whether a receiver is alive,
// post to it and queue a note for the user without including the toolkit.
// Any thread may call them. Without an installed table no receiver exists:
// nothing is registered, posts go nowhere, queries answer false or "", the
// application has not started and notes are dropped.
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
    void (*postMessageInt)(RInput* target, int32_t id, int32_t value) = nullptr;
    void (*postMessageStrInt)(RInput* target, int32_t id, const std::u16string& text,
                              int32_t value) = nullptr;
    void (*postMessageInt64Pair)(RInput* target, int32_t id, int64_t a, int64_t b) = nullptr;
    void (*postMessageData)(RInput* target, int32_t id, void* data) = nullptr;
    bool (*getBoolValue)(RInput* target, int32_t id) = nullptr;
    std::u16string (*getWStringValue)(RInput* target, int32_t id) = nullptr;
    bool (*isAppStarted)() = nullptr;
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
  static void PostMessageInt(RInput* target, int32_t id, int32_t value);
  static void PostMessageStrInt(RInput* target, int32_t id, const std::u16string& text,
                                int32_t value);
  static void PostMessageInt64Pair(RInput* target, int32_t id, int64_t a, int64_t b);
  // The receiver gets `data` as its first data pointer and no sender.
  static void PostMessageData(RInput* target, int32_t id, void* data);
  // The receiver's typed values, asked under the application lock; false
  // and "" for a null or dead receiver.
  static bool GetBoolValue(RInput* target, int32_t id);
  static std::u16string GetWStringValue(RInput* target, int32_t id);
  // The application has finished its start-up.
  static bool IsAppStarted();
  // A timed action-bar note and an alert, shown on the main thread.
  static void QueueActionBarMessage(const std::u16string& text, int32_t style);
  static void QueueAlert(const std::u16string& text);
};
