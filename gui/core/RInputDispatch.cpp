#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RInput.h"
#include "gui/core/RMessageQueue.h"
#include "gui/core/RPointerState.h"
#include "render/RFrameDamage.h"

namespace {

// One entry of the user-message queue: '!' a timed action-bar message,
// 'T' an alert (style 0).
struct RQueuedUserMessage {
  char32_t kind = 0;
  std::u16string text;
  int32_t style = 0;
};

// Indices 0 to 254 of the ring are used; one of them always stays free so
// that a full ring can be told from an empty one.
constexpr uint8_t kLastRingIndex = 254;
constexpr size_t kRingSlots = 256;

uint8_t Advance(uint8_t index) {
  return index == kLastRingIndex ? 0 : static_cast<uint8_t>(index + 1);
}

// Created on first use and never destroyed, like the receiver set: window
// callbacks and workers may still push while statics are torn down.
struct Queues {
  RInputEvent ring[kRingSlots];
  uint8_t writeIndex = 0;
  uint8_t readIndex = 0;
  RMessageQueue messages;
  std::deque<RQueuedUserMessage> userMessages;
  std::deque<std::u16string> documents;
  std::deque<RPendingChildChange> childChanges;
};

Queues& Q() {
  static Queues* queues = new Queues();
  return *queues;
}

// The serial of a control that is alive, 0 for any other pointer. The cast
// to the receiver base happens only once the control is known to exist.
uint64_t AliveSerial(RGUIControl* control) {
  if (!control || !IsControlAlive(control)) return 0;
  return RInput::GetRegisteredSerial(static_cast<RInput*>(control));
}

void ApplyChildChange(const RPendingChildChange& change) {
  RGUIControl* parent = change.parent;
  if (change.uParentSerial == 0 || AliveSerial(parent) != change.uParentSerial) return;
  if (!change.child) {
    parent->RemoveAllChildren();
    return;
  }
  // A child that died is no reason to empty its parent: the change is
  // dropped, like one whose parent died.
  if (change.uChildSerial == 0 || AliveSerial(change.child) != change.uChildSerial) return;
  if (change.insert) {
    parent->AddChild(change.child, change.index == -1 ? parent->GetChildCount() : change.index,
                     true);
  } else {
    parent->DeleteChild(change.child);
  }
}

void ShowUserMessage(const RGuiHooks::Table& hooks, const RQueuedUserMessage& message) {
  if (message.text.empty()) return;
  if (message.kind == U'!') {
    if (hooks.showActionBarMessage) hooks.showActionBarMessage(message.text, message.style);
  } else if (message.kind == U'T') {
    if (hooks.showAlertMessage) hooks.showAlertMessage(message.text);
  }
}

bool IsDeliverable(const RMessageQueue::Record& record) {
  if (record.id == 0 || record.targetSerial == 0) return false;
  // The target's serial tells it from a receiver made later at its address.
  if (RInput::GetRegisteredSerial(record.target) != record.targetSerial) return false;
  return !record.sender || AliveSerial(record.sender) == record.senderSerial;
}

// A message kept whole hands its data by the record's rules of priority.
void* FirstData(RInputMessage& m) {
  if (m.pData1) return m.pData1;
  if (m.pInt1) return m.pInt1;
  if (m.pBool1) return m.pBool1;
  if (m.pInt64First) return m.pInt64First;
  if (m.pPoint1) return m.pPoint1;
  if (m.pQuad1) return m.pQuad1;
  if (m.pTextList) return m.pTextList;
  if (m.pFileTask) return m.pFileTask;
  return m.sText1.empty() ? nullptr : m.sText1.data();
}

void* SecondData(RInputMessage& m) {
  if (m.pData2) return m.pData2;
  if (m.pInt2) return m.pInt2;
  if (m.pBool2) return m.pBool2;
  if (m.pInt64Second) return m.pInt64Second;
  if (m.pPoint2) return m.pPoint2;
  if (m.pQuad2) return m.pQuad2;
  if (!m.sText2.empty()) return m.sText2.data();
  return m.pTextFormat;
}

}  // namespace

void RInput::QueueMessage(const RPostedMessage& post) {
  // Copies that the queue cannot hold inline are made before the lock.
  std::unique_ptr<RInputMessage> whole;
  if (!RMessageQueue::FitsInline(post)) whole = RMessageQueue::MakeWhole(post);
  RMutexLock lock(GetAppLock());
  const uint64_t targetSerial = GetRegisteredSerial(post.target);
  if (post.id == 0 || targetSerial == 0) return;
  // A sender that is dead or pending already gets serial 0, which no live
  // receiver has: the message is dropped at delivery.
  Q().messages.PushBack(post, targetSerial, AliveSerial(post.sender), std::move(whole));
}

bool RInput::PushInputEvent(const RInputEvent& event) {
  if (!RAppInterface::IsStarted()) return false;
  RMutexLock lock(GetAppLock());
  Queues& q = Q();
  const uint8_t next = Advance(q.writeIndex);
  // Full: the unread records keep their place and order; this one is lost.
  if (next == q.readIndex) return false;
  q.ring[q.writeIndex].Assign(event);
  q.writeIndex = next;
  return true;
}

void RInput::QueueActionBarMessage(const std::u16string& text, int32_t style) {
  if (text.empty() || !RAppInterface::IsStarted()) return;
  RMutexLock lock(GetAppLock());
  Q().userMessages.push_back({U'!', text, style});
}

void RInput::QueueAlert(const std::u16string& text) {
  if (text.empty() || !RAppInterface::IsStarted()) return;
  RMutexLock lock(GetAppLock());
  Q().userMessages.push_back({U'T', text, 0});
}

void RInput::QueueDocument(const std::u16string& path) {
  RMutexLock lock(GetAppLock());
  Q().documents.push_back(path);
}

void RInput::QueueChildChange(const RPendingChildChange& change) {
  RMutexLock lock(GetAppLock());
  RPendingChildChange entry = change;
  entry.uParentSerial = AliveSerial(change.parent);
  entry.uChildSerial = AliveSerial(change.child);
  Q().childChanges.push_back(entry);
}

void RInput::DispatchPending(RAppInterface* app) {
  if (!app) return;
  RMutexLock lock(GetAppLock());
  if (!RAppInterface::IsStarted() || !app->IsMainLoopInitialized()) return;
  Queues& q = Q();
  // Whatever a handler does may change the picture.
  if (!q.childChanges.empty() || !q.userMessages.empty() || !q.documents.empty() ||
      q.readIndex != q.writeIndex) {
    RFrameDamage::Mark();
  }

  // Each batch is taken out before its handlers run: what they queue waits
  // for the next pass instead of being emptied away unseen.
  std::deque<RPendingChildChange> changes;
  changes.swap(q.childChanges);
  for (const RPendingChildChange& change : changes) ApplyChildChange(change);

  std::deque<RQueuedUserMessage> userMessages;
  userMessages.swap(q.userMessages);
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  for (const RQueuedUserMessage& message : userMessages) ShowUserMessage(hooks, message);

  std::deque<std::u16string> documents;
  documents.swap(q.documents);
  for (const std::u16string& path : documents) app->OpenFile(path);

  // Records that handlers push are handled in this same step. A push never
  // lands on the record being handled: the slot at the read index is the
  // one a full ring keeps free.
  while (q.readIndex != q.writeIndex) {
    RInputEvent& record = q.ring[q.readIndex];
    // Left down (513) and up (514).
    if (record.uMessage == 513) SetLeftButtonDown(true);
    if (record.uMessage == 514) SetLeftButtonDown(false);
    app->HandleInputEvent(&record);
    record.uMessage = 0;
    q.readIndex = Advance(q.readIndex);
  }

  DeliverQueuedMessages();
}

void RInput::DeliverQueuedMessages() {
  RMutexLock lock(GetAppLock());
  RMessageQueue& messages = Q().messages;
  // The records taken stay where they are until the outermost pass ends.
  struct Pass {
    explicit Pass(RMessageQueue& q) : queue(q) { queue.BeginPass(); }
    ~Pass() { queue.EndPass(); }
    RMessageQueue& queue;
  } pass(messages);
  // Only what was queued before this pass; handlers' posts wait for the next.
  const size_t count = messages.Size();
  if (count != 0) RFrameDamage::Mark();
  for (size_t taken = 0; taken < count && !messages.Empty(); ++taken) {
    // A dropped message's payloads are freed here, with the whole message.
    std::unique_ptr<RInputMessage> whole;
    RMessageQueue::Record& record = messages.TakeFront(whole);
    if (!IsDeliverable(record)) continue;
    if (whole) {
      record.target->OnCommand(record.id, record.sender, FirstData(*whole), SecondData(*whole));
    } else {
      record.target->OnCommand(record.id, record.sender, record.data[0].Delivered(),
                               record.data[1].Delivered());
    }
  }
}

bool RInput::IsMessageQueuedFor(const std::vector<const RGUIControl*>& controls) {
  RMutexLock lock(GetAppLock());
  return Q().messages.Any([&](const RMessageQueue::Record& record) {
    for (const RGUIControl* control : controls) {
      if (record.sender == control) return true;
    }
    return false;
  });
}

size_t RInput::GetQueuedMessageCount() {
  RMutexLock lock(GetAppLock());
  return Q().messages.Size();
}

size_t RInput::GetQueuedInputCount() {
  RMutexLock lock(GetAppLock());
  const Queues& q = Q();
  const int used = kLastRingIndex + 1;
  return static_cast<size_t>((q.writeIndex - q.readIndex + used) % used);
}
