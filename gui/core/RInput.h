#pragma once
// RInput: the base of every object that receives commands (controls, the
// application, a few services), the process-wide set of live receivers and
// the queue of posted messages. Any thread may post; posts are delivered in
// order, on the main thread, once per frame, through the target's
// OnCommand. A post reaches only a live receiver: one constructed and not
// yet destroyed. Everything here is guarded by the application lock
// "RInput::mtx".
#include <cstdint>
#include <string>

class RGUIControl;
class RInput;

// One posted message. The texts are copies, so the poster's strings may go
// away at once; raw pointers are passed through as they are (poster and
// receiver agree on their lifetime).
struct RInputMessage {
  RInput* pTarget = nullptr;
  int32_t iId = 0;  // never 0 in the queue
  RGUIControl* pSender = nullptr;
  void* pData1 = nullptr;
  void* pData2 = nullptr;
  std::u16string sText1;
  std::u16string sText2;
};

class RInput {
 public:
  RInput();
  virtual ~RInput();
  RInput(const RInput&) = delete;
  RInput& operator=(const RInput&) = delete;

  // Handles a command; the pointers are valid only during the call. A text
  // arrives as a pointer to its zero-terminated characters, an empty text
  // as null.
  virtual bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) = 0;

  // Whether the pointer is a live receiver; false for null.
  static bool IsRegistered(const void* receiver);

  // Posting, from any thread. A post with id 0 or to a receiver that is not
  // live is dropped.
  static void PostMessage(RInput* target, int id, RGUIControl* sender, void* data1,
                          void* data2);
  static void PostMessageId(RInput* target, int id);
  // Texts are copied up to their first zero character.
  static void PostMessageSzSz(RInput* target, int id, const char16_t* text1,
                              const char16_t* text2);
  static void PostMessageStr(RInput* target, int id, const std::u16string& text);
  static void PostMessageStrStr(RInput* target, int id, const std::u16string& text1,
                                const std::u16string& text2);

  // Main thread, once per frame: delivers the messages queued before the
  // call, in order, skipping those whose target has died meanwhile.
  // Messages posted by handlers wait for the next call.
  static void DeliverQueuedMessages();
  // The number of queued messages.
  static size_t GetQueuedMessageCount();

 private:
  static void Enqueue(RInputMessage&& message);
};
