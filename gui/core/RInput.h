#pragma once
// RInput: the base of every object that receives input or commands
// (controls, the application, a few services), the process-wide set of live
// receivers, and the queues through which any thread hands work to the main
// thread: the input ring, posted messages, user messages (alerts and timed
// action-bar texts), documents to open and pending child changes. The main
// thread drains them once per frame in DispatchPending. A post or a send
// reaches only a live receiver (constructed and not yet destroyed), and a
// message never reaches a receiver that was constructed after the post at a
// dead target's address: every registration carries a serial that is never
// reused, and delivery compares it. Nothing here is delivered before the
// application has finished its start-up (RAppInterface). Failures are
// silent drops; sends answer false.
//
// Everything here is guarded by the application lock "RInput::mtx"
// (GetAppLock), which every handler called from the per-frame pass holds.
//
//   RInput.cpp          receivers, posts and sends, the activity mark
//   RInputMessage.cpp   RInputEvent, RInputMessage, RFileTaskInfo records
//   RInputDispatch.cpp  the ring, the other queues and the per-frame pass
//   RMessageQueue.h     how posted messages wait for their pass
#include <cstdint>
#include <string>
#include <vector>

#include "render/RSprite.h"

class RAppInterface;
class RGUIControl;
class RInput;
class RSpriteTextFormat;
struct RPostedMessage;

// One input record of the ring. uMessage: 256 key down, 258 character,
// 512 pointer move, 513 left down, 514 left up, 516 right down, 517 right
// up, 522 wheel (also the pinch), 9999 Escape; 0 once dispatched.
struct RInputEvent {
  uint32_t uMessage = 0;
  uint32_t uParam = 0;
  float fZoomRatio = 0;
  int64_t tTime = 0;
  float fX = 0;
  float fY = 0;
  float fRawX = 0;
  float fRawY = 0;
  const float* pTouchPoints = nullptr;  // 10 (x, y) pairs, process-wide; not owned
  int32_t iPointerCount = 1;
  int32_t iId1 = -1;
  int32_t iId2 = -1;
  bool bTwoFingerPress = false;
  bool bHasPosition = false;
  bool bGesture = false;
  bool bShift = false;
  bool bControl = false;
  bool bAlt = false;
  bool bCapsLock = false;
  bool bNumLock = false;
  bool bExtraModifier = false;
  std::u16string sText;
  // A command record (message kCommandRecord) carries its command in
  // uParam and two payloads, passed through and never freed.
  void* pData1 = nullptr;
  void* pData2 = nullptr;

  // The message code of a record that carries a command.
  static constexpr uint32_t kCommandRecord = 99999;

  void Assign(const RInputEvent& other) { *this = other; }
};

// The record behind a message's pFileTask: an image file task.
struct RFileTaskInfo {
  std::u16string sSourcePath;
  std::u16string sTargetPath;
  int32_t iSizeLimit = 0;
  // Pointer-sized: a receiver's address does not fit 32 bits here.
  RInput* pReceiver = nullptr;
  int32_t iSuccessId = 0;
  int32_t iFailureId = 0;
};

// One posted message whole. The queue keeps the common payloads inline
// (RMessageQueue.h) and a message as this record only when it carries a
// text format or long texts. The owned payloads are deep copies made at
// the post, so the poster's variables may go away at once; raw pointers
// (pTarget, pSender, pData1, pData2) are passed through and never freed.
struct RInputMessage {
  RInputMessage() = default;
  RInputMessage(const RInputMessage& other) { Assign(other); }
  RInputMessage& operator=(const RInputMessage& other) {
    Assign(other);
    return *this;
  }
  RInputMessage(RInputMessage&& other) noexcept;
  RInputMessage& operator=(RInputMessage&& other) noexcept;
  ~RInputMessage() { Clear(); }

  // Plain fields as they are, texts copied, each owned payload deep-copied
  // (assigned in place, made, or freed to match the source).
  void Assign(const RInputMessage& other);
  // Frees every owned payload and empties both texts.
  void Clear();

  RInput* pTarget = nullptr;
  int32_t iId = 0;
  RGUIControl* pSender = nullptr;
  void* pData1 = nullptr;
  void* pData2 = nullptr;
  int32_t* pInt1 = nullptr;
  int32_t* pInt2 = nullptr;
  std::u16string sText1;
  std::u16string sText2;
  bool* pBool1 = nullptr;
  bool* pBool2 = nullptr;
  int64_t* pInt64First = nullptr;
  int64_t* pInt64Second = nullptr;
  float* pPoint1 = nullptr;  // two floats
  float* pPoint2 = nullptr;
  uint8_t* pQuad1 = nullptr;  // 16 bytes
  uint8_t* pQuad2 = nullptr;
  std::vector<std::u16string>* pTextList = nullptr;
  RFileTaskInfo* pFileTask = nullptr;
  RSpriteTextFormat* pTextFormat = nullptr;
  // Registration serials of target and sender at the post (0 = none).
  uint64_t uTargetSerial = 0;
  uint64_t uSenderSerial = 0;
};

// One entry of the pending child-change queue: a null child asks the parent
// to remove all of its children.
struct RPendingChildChange {
  RGUIControl* parent = nullptr;
  RGUIControl* child = nullptr;
  int32_t index = -1;  // -1 = at the end
  bool insert = false;
  // Registration serials of parent and child when queued (set by
  // QueueChildChange), so a control made later at a dead one's address is
  // never changed in its place.
  uint64_t uParentSerial = 0;
  uint64_t uChildSerial = 0;
};

class RInput {
 public:
  RInput();
  virtual ~RInput();
  RInput(const RInput&) = delete;
  RInput& operator=(const RInput&) = delete;

  // Typed value queries by an integer id; the defaults answer nothing.
  virtual bool GetBoolValue(int id);
  virtual int32_t GetIntValue(int id);
  virtual int64_t GetInt64Value(int id);
  virtual double GetFloatValue(int id);
  virtual std::u16string GetWStringValue(int id);
  virtual std::string GetStringValue(int id);

  // Offers an input record (clip rectangle top, left, bottom, right); true
  // when handled. Controls dispatch it through their tree; other receivers
  // take no input.
  virtual bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                           bool fromParent);

  // Handles a command; the pointers are valid only during the call. A text
  // arrives as a pointer to its zero-terminated characters, an empty text
  // as null (except through SendMessageStr).
  virtual bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) = 0;

  // The serial this receiver was registered with (never reused).
  uint64_t GetReceiverSerial() const { return m_serial; }

  // Receivers.
  static bool IsRegistered(const void* receiver);
  // The serial of a live receiver, 0 when the pointer is not one.
  static uint64_t GetRegisteredSerial(const void* receiver);
  // Clears the set and registers the application object again (first
  // resize).
  static void ResetRegistry();

  // Input ring (at most 254 unread records). Dropped before the application
  // has started (false); a full ring refuses new records instead of
  // overwriting unread ones (false).
  static bool PushInputEvent(const RInputEvent& event);
  // Records the application clock as the last visible activity.
  static void MarkActivity();
  // Records it without asking for a frame: the loop keeps its active pace
  // for a control that watches something every step (a job's progress)
  // and asks for frames itself when what it shows changes.
  static void KeepActivePace();
  static int64_t GetLastActivity();

  // Posting, from any thread; dropped before start-up, for id 0 or a target
  // that is not a live receiver.
  static void PostMessage(RInput* target, int id, RGUIControl* sender, void* data1,
                          void* data2);
  static void PostMessageId(RInput* target, int id);
  static void PostMessageFrom(RInput* target, int id, RGUIControl* sender);
  static void PostMessageData(RInput* target, int id, RGUIControl* sender, void* data1);
  // data2 arrives pointing to 2147483647.
  static void PostMessageInt(RInput* target, int id, int32_t value);
  static void PostMessageFromInt(RInput* target, int id, RGUIControl* sender, int32_t value);
  static void PostMessageFromIntInt(RInput* target, int id, RGUIControl* sender, int32_t a,
                                    int32_t b);
  static void PostMessageStrInt(RInput* target, int id, const std::u16string& text,
                                int32_t value);
  static void PostMessageStrBool(RInput* target, int id, const std::u16string& text, bool value);
  static void PostMessagePoint(RInput* target, int id, RGUIControl* sender, float x, float y);
  static void PostMessageInt64Pair(RInput* target, int id, int64_t a, int64_t b);
  static void PostMessageFromStr(RInput* target, int id, RGUIControl* sender,
                                 const std::u16string& text);
  static void PostMessageFromStrFormat(RInput* target, int id, RGUIControl* sender,
                                       const char16_t* text, const RSpriteTextFormat& format);
  // Zero-terminated texts are copied up to their first zero; wide strings
  // too, except in PostMessageStrBool.
  static void PostMessageSzSz(RInput* target, int id, const char16_t* text1,
                              const char16_t* text2);
  static void PostMessageSz(RInput* target, int id, const char16_t* text);
  static void PostMessageStr(RInput* target, int id, const std::u16string& text);
  static void PostMessageStrStr(RInput* target, int id, const std::u16string& text1,
                                const std::u16string& text2);
  static void PostMessageStrSz(RInput* target, int id, const std::u16string& text1,
                               const char16_t* text2);
  static void PostMessageSzStr(RInput* target, int id, const char16_t* text1,
                               const std::u16string& text2);

  // Immediate calls on the caller's thread with the lock held; the
  // handler's result, false when it was not called.
  static bool SendMessageId(RInput* target, int id);
  static bool SendMessageFrom(RInput* target, int id, RGUIControl* sender);
  static bool SendMessageData(RInput* target, int id, RGUIControl* sender, void* data1);
  static bool SendMessage(RInput* target, int id, RGUIControl* sender, void* data1,
                          void* data2);
  // data1 is the text's characters, also when empty.
  static bool SendMessageStr(RInput* target, int id, const std::u16string& text);
  static bool SendMessageInt(RInput* target, int id, RGUIControl* sender, int32_t value);
  static bool SendMessageBool(RInput* target, int id, RGUIControl* sender, bool value);

  // User messages, from any thread; nothing before start-up or for an
  // empty text.
  static void QueueActionBarMessage(const std::u16string& text, int32_t style);
  static void QueueAlert(const std::u16string& text);
  // Documents to open (the shell's file-open entry).
  static void QueueDocument(const std::u16string& path);
  // Children to add to or remove from a parent, from any thread; the change
  // is dropped at the pass when the parent, or a non-null child, has died.
  static void QueueChildChange(const RPendingChildChange& change);

  // Main thread, once per frame, only when the application has started and
  // its main loop is initialised: child changes, user messages, documents,
  // the input ring, then DeliverQueuedMessages.
  static void DispatchPending(RAppInterface* app);
  // Delivers the messages queued before the call, in order; messages posted
  // by handlers wait for the next call.
  static void DeliverQueuedMessages();

  // True while a queued message has one of the controls as its sender.
  static bool IsMessageQueuedFor(const std::vector<const RGUIControl*>& controls);

  // Counts for tests and benchmarks.
  static size_t GetQueuedMessageCount();
  static size_t GetQueuedInputCount();

 protected:
  // For controls, which register as receiver and control under one lock
  // taking: the base then registers nothing, and the control calls the two
  // steps below with the application lock held. A serial of 0 marks a
  // receiver that is not (or no longer) in the table.
  struct RegisteredByOwner {};
  explicit RInput(RegisteredByOwner) {}
  // Gives the receiver its serial and its table entry (lock held).
  void RegisterReceiverLocked();
  // Takes the receiver out of the table (lock held); the base destructor
  // then needs no lock.
  void UnregisterReceiverLocked();

 private:
  // Appends a described message when its id is non-zero and its target a
  // live receiver, recording the serials of target and sender.
  static void QueueMessage(const RPostedMessage& post);

  uint64_t m_serial = 0;
};

// The per-frame update hook. Nothing registers it: the application update
// ticks the app views, the activated control and the docked slide-ins, and
// every container ticks its children.
class RUpdatable {
 public:
  RUpdatable() = default;
  virtual ~RUpdatable() = default;
  // The result carries meaning only for the classes that say so.
  virtual bool Tick() = 0;
};
