#include "gui/core/RInput.h"

#include <atomic>
#include <climits>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RLiveTable.h"
#include "gui/core/RMessageQueue.h"
#include "render/RFrameDamage.h"

namespace {

// Receivers are the entries of the live table that carry its receiver
// flag (controls carry the control flags on the same entry). Serials come
// from here, under the lock.
uint64_t g_lastSerial = 0;

std::atomic<int64_t> g_lastActivity{0};

// A text up to its first zero character; null reads as empty.
RMessageData UpToZero(const char16_t* text) {
  return RMessageData::Text(text, text ? std::char_traits<char16_t>::length(text) : 0);
}
RMessageData UpToZero(const std::u16string& text) { return UpToZero(text.c_str()); }

// Whether a post or send to the target may go ahead at all; the receiver
// check follows under the lock.
bool MayPost(const RInput* target, int id) {
  return id != 0 && target && RAppInterface::IsStarted();
}

RPostedMessage Message(RInput* target, int id, RGUIControl* sender, RMessageData data1 = {},
                       RMessageData data2 = {}) {
  return {target, id, sender, {data1, data2}};
}

}  // namespace

RInput::RInput() {
  RMutexLock lock(GetAppLock());
  RegisterReceiverLocked();
}

RInput::~RInput() {
  // Taken out by its owner already (a control), or never registered.
  if (m_serial == 0) return;
  RMutexLock lock(GetAppLock());
  // After a registry reset the address may belong to nobody; while this
  // object lives no other can hold its address.
  RLiveTable::Get().Clear(this, RLiveTable::kReceiver);
}

void RInput::RegisterReceiverLocked() {
  m_serial = ++g_lastSerial;
  RLiveTable::Get().Insert(this).Set(RLiveTable::kReceiver, true);
}

void RInput::UnregisterReceiverLocked() {
  RLiveTable::Get().Clear(this, RLiveTable::kReceiver);
  m_serial = 0;
}

bool RInput::GetBoolValue(int) { return false; }
int32_t RInput::GetIntValue(int) { return 0; }
int64_t RInput::GetInt64Value(int) { return 0; }
double RInput::GetFloatValue(int) { return 0.0; }
std::u16string RInput::GetWStringValue(int) { return {}; }
std::string RInput::GetStringValue(int) { return {}; }
bool RInput::HandleInput(const RRectF&, float, const RInputEvent*, bool) { return false; }

bool RInput::IsRegistered(const void* receiver) { return GetRegisteredSerial(receiver) != 0; }

uint64_t RInput::GetRegisteredSerial(const void* receiver) {
  if (!receiver) return 0;
  RMutexLock lock(GetAppLock());
  const RLiveTable::Slot* slot = RLiveTable::Get().Find(receiver);
  // Registered: the receiver lives at that address, its serial is readable.
  return slot && slot->Has(RLiveTable::kReceiver)
             ? static_cast<const RInput*>(receiver)->m_serial
             : 0;
}

void RInput::ResetRegistry() {
  RMutexLock lock(GetAppLock());
  RLiveTable& table = RLiveTable::Get();
  table.ClearEverywhere(RLiveTable::kReceiver);
  RAppInterface* app = RAppInterface::Get();
  if (RInput* receiver = app ? app->GetReceiver() : nullptr) {
    // The same object keeps its serial: posts made to it before stay valid.
    table.Insert(receiver).Set(RLiveTable::kReceiver, true);
  }
}

void RInput::MarkActivity() {
  RMutexLock lock(GetAppLock());
  g_lastActivity.store(RAppClock::GetFrameTime());
  // Activity is something moving on screen: a press, a slide, a fade step.
  RFrameDamage::Mark();
}

void RInput::KeepActivePace() { g_lastActivity.store(RAppClock::GetFrameTime()); }

int64_t RInput::GetLastActivity() { return g_lastActivity.load(); }

// ---- Posts. Each describes its message; QueueMessage copies what it
// holds and checks the target under the lock.

void RInput::PostMessage(RInput* target, int id, RGUIControl* sender, void* data1,
                         void* data2) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, sender, RMessageData::Raw(data1), RMessageData::Raw(data2)));
}

void RInput::PostMessageId(RInput* target, int id) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, nullptr));
}

void RInput::PostMessageFrom(RInput* target, int id, RGUIControl* sender) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, sender));
}

void RInput::PostMessageData(RInput* target, int id, RGUIControl* sender, void* data1) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, sender, RMessageData::Raw(data1)));
}

void RInput::PostMessageInt(RInput* target, int id, int32_t value) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, nullptr, RMessageData::Int(value), RMessageData::Int(INT_MAX)));
}

void RInput::PostMessageFromInt(RInput* target, int id, RGUIControl* sender, int32_t value) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, sender, RMessageData::Int(value)));
}

void RInput::PostMessageFromIntInt(RInput* target, int id, RGUIControl* sender, int32_t a,
                                   int32_t b) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, sender, RMessageData::Int(a), RMessageData::Int(b)));
}

void RInput::PostMessageStrInt(RInput* target, int id, const std::u16string& text,
                               int32_t value) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, nullptr, UpToZero(text), RMessageData::Int(value)));
}

void RInput::PostMessageStrBool(RInput* target, int id, const std::u16string& text, bool value) {
  if (!MayPost(target, id)) return;
  // The whole text, zero characters included.
  QueueMessage(Message(target, id, nullptr, RMessageData::Text(text.data(), text.size()),
                       RMessageData::Bool(value)));
}

void RInput::PostMessagePoint(RInput* target, int id, RGUIControl* sender, float x, float y) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, sender, RMessageData::Point(x, y)));
}

void RInput::PostMessageInt64Pair(RInput* target, int id, int64_t a, int64_t b) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, nullptr, RMessageData::Int64(a), RMessageData::Int64(b)));
}

void RInput::PostMessageFromStr(RInput* target, int id, RGUIControl* sender,
                                const std::u16string& text) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, sender, UpToZero(text)));
}

void RInput::PostMessageFromStrFormat(RInput* target, int id, RGUIControl* sender,
                                      const char16_t* text, const RSpriteTextFormat& format) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, sender, UpToZero(text), RMessageData::Format(format)));
}

void RInput::PostMessageSzSz(RInput* target, int id, const char16_t* text1,
                             const char16_t* text2) {
  if (!MayPost(target, id)) return;
  QueueMessage(Message(target, id, nullptr, UpToZero(text1), UpToZero(text2)));
}

void RInput::PostMessageSz(RInput* target, int id, const char16_t* text) {
  PostMessageSzSz(target, id, text, nullptr);
}

void RInput::PostMessageStr(RInput* target, int id, const std::u16string& text) {
  PostMessageSzSz(target, id, text.c_str(), nullptr);
}

void RInput::PostMessageStrStr(RInput* target, int id, const std::u16string& text1,
                               const std::u16string& text2) {
  PostMessageSzSz(target, id, text1.c_str(), text2.c_str());
}

void RInput::PostMessageStrSz(RInput* target, int id, const std::u16string& text1,
                              const char16_t* text2) {
  PostMessageSzSz(target, id, text1.c_str(), text2);
}

void RInput::PostMessageSzStr(RInput* target, int id, const char16_t* text1,
                              const std::u16string& text2) {
  PostMessageSzSz(target, id, text1, text2.c_str());
}

// ---- Sends: the handler runs here, with the lock held.

namespace {
template <typename Call>
bool Send(RInput* target, int id, Call&& call) {
  if (!MayPost(target, id)) return false;
  RMutexLock lock(GetAppLock());
  if (!RInput::IsRegistered(target)) return false;
  return call();
}
}  // namespace

bool RInput::SendMessageId(RInput* target, int id) {
  return SendMessage(target, id, nullptr, nullptr, nullptr);
}

bool RInput::SendMessageFrom(RInput* target, int id, RGUIControl* sender) {
  return SendMessage(target, id, sender, nullptr, nullptr);
}

bool RInput::SendMessageData(RInput* target, int id, RGUIControl* sender, void* data1) {
  return SendMessage(target, id, sender, data1, nullptr);
}

bool RInput::SendMessage(RInput* target, int id, RGUIControl* sender, void* data1,
                         void* data2) {
  return Send(target, id, [&] { return target->OnCommand(id, sender, data1, data2); });
}

bool RInput::SendMessageStr(RInput* target, int id, const std::u16string& text) {
  return Send(target, id, [&] {
    // A copy: the handler gets writable characters without touching the
    // caller's text.
    std::u16string copy = text;
    return target->OnCommand(id, nullptr, copy.data(), nullptr);
  });
}

bool RInput::SendMessageInt(RInput* target, int id, RGUIControl* sender, int32_t value) {
  return Send(target, id, [&] {
    int32_t zero = 0;
    return target->OnCommand(id, sender, &value, &zero);
  });
}

bool RInput::SendMessageBool(RInput* target, int id, RGUIControl* sender, bool value) {
  return Send(target, id, [&] {
    bool no = false;
    return target->OnCommand(id, sender, &value, &no);
  });
}
