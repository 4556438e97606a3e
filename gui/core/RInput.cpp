#include "gui/core/RInput.h"

#include <deque>
#include <set>
#include <utility>

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "render/RReceiverHooks.h"

namespace {

// Created on first use and never destroyed: receivers constructed before
// main or destroyed during exit still find them.
struct ReceiverState {
  std::set<const void*> receivers;
  std::deque<RInputMessage> messages;
};

ReceiverState& State() {
  static ReceiverState* state = new ReceiverState();
  return *state;
}

const char16_t* CharsOrNull(const std::u16string& text) {
  return text.empty() ? nullptr : text.c_str();
}

// The renderer posts to receivers through these.
void PostIdHook(RInput* target, int32_t id) { RInput::PostMessageId(target, id); }
void PostStrHook(RInput* target, int32_t id, const std::u16string& text) {
  RInput::PostMessageStr(target, id, text);
}

struct RendererHookInstaller {
  RendererHookInstaller() {
    RReceiverHooks::Table table;
    table.isRegistered = &RInput::IsRegistered;
    table.postMessageId = &PostIdHook;
    table.postMessageStr = &PostStrHook;
    RReceiverHooks::Install(table);
  }
};
// Any program that has receivers links this file, so the renderer reaches
// them from before main on.
const RendererHookInstaller g_installer;

}  // namespace

RInput::RInput() {
  RMutexLock lock(GetAppLock());
  State().receivers.insert(this);
}

RInput::~RInput() {
  RMutexLock lock(GetAppLock());
  State().receivers.erase(this);
}

bool RInput::IsRegistered(const void* receiver) {
  if (!receiver) return false;
  RMutexLock lock(GetAppLock());
  return State().receivers.count(receiver) != 0;
}

namespace {
void Enqueue(RInputMessage&& message) {
  RMutexLock lock(GetAppLock());
  if (message.iId == 0 || !State().receivers.count(message.pTarget)) return;
  State().messages.push_back(std::move(message));
}
}  // namespace

void RInput::PostMessage(RInput* target, int id, RGUIControl* sender, void* data1,
                         void* data2) {
  RInputMessage message;
  message.pTarget = target;
  message.iId = id;
  message.pSender = sender;
  message.pData1 = data1;
  message.pData2 = data2;
  Enqueue(std::move(message));
}

void RInput::PostMessageId(RInput* target, int id) {
  PostMessage(target, id, nullptr, nullptr, nullptr);
}

void RInput::PostMessageSzSz(RInput* target, int id, const char16_t* text1,
                             const char16_t* text2) {
  RInputMessage message;
  message.pTarget = target;
  message.iId = id;
  if (text1) message.sText1 = text1;
  if (text2) message.sText2 = text2;
  Enqueue(std::move(message));
}

void RInput::PostMessageStr(RInput* target, int id, const std::u16string& text) {
  PostMessageSzSz(target, id, text.c_str(), nullptr);
}

void RInput::PostMessageStrStr(RInput* target, int id, const std::u16string& text1,
                               const std::u16string& text2) {
  PostMessageSzSz(target, id, text1.c_str(), text2.c_str());
}

void RInput::DeliverQueuedMessages() {
  RMutexLock lock(GetAppLock());
  ReceiverState& state = State();
  // Only what was queued before this pass; handlers' posts wait for the next.
  size_t count = state.messages.size();
  while (count-- > 0 && !state.messages.empty()) {
    RInputMessage message = std::move(state.messages.front());
    state.messages.pop_front();
    if (message.iId == 0 || !state.receivers.count(message.pTarget)) continue;
    void* data1 = message.pData1 ? message.pData1
                                 : const_cast<char16_t*>(CharsOrNull(message.sText1));
    void* data2 = message.pData2 ? message.pData2
                                 : const_cast<char16_t*>(CharsOrNull(message.sText2));
    message.pTarget->OnCommand(message.iId, message.pSender, data1, data2);
  }
}

size_t RInput::GetQueuedMessageCount() {
  RMutexLock lock(GetAppLock());
  return State().messages.size();
}

// ---- Stubs: filled by their own change.
bool RInput::HandleInput(const RRectF&, float, const RInputEvent*, bool) { return false; }
bool RInput::GetBoolValue(int) { return false; }
int32_t RInput::GetIntValue(int) { return 0; }
int64_t RInput::GetInt64Value(int) { return 0; }
double RInput::GetFloatValue(int) { return 0; }
std::u16string RInput::GetWStringValue(int) { return {}; }
std::string RInput::GetStringValue(int) { return {}; }
void RInput::MarkActivity() {}
int64_t RInput::GetLastActivity() { return 0; }
void RInputMessage::Assign(const RInputMessage& other) {
  pTarget = other.pTarget; iId = other.iId; pSender = other.pSender; pData1 = other.pData1;
  pData2 = other.pData2; sText1 = other.sText1; sText2 = other.sText2;
}
void RInputMessage::Clear() {}
RInputMessage::RInputMessage(RInputMessage&& other) noexcept { Assign(other); }
RInputMessage& RInputMessage::operator=(RInputMessage&& other) noexcept { Assign(other); return *this; }
