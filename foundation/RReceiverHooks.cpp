/*
 * Forwards each static call to a function pointer held in a file-level atomic slot. Install fills
 * the slots from a Table; until then they are null and calls fall through to a do-nothing or
 * false/empty result. Each call loads its slot once into a local and tests and calls that same
 * copy, so a concurrent Install cannot change the pointer between the test and the call. No lock
 * is taken here; locking is left to the installed functions.
 */
#include "foundation/RReceiverHooks.h"

#include <atomic>

namespace {
std::atomic<bool (*)(const void*)> g_isRegistered{nullptr};
std::atomic<void (*)(RInput*, int32_t)> g_postId{nullptr};
std::atomic<void (*)(RInput*, int32_t, const std::u16string&)> g_postStr{nullptr};
std::atomic<void (*)(RInput*, int32_t, const std::u16string&, const std::u16string&)>
    g_postStrStr{nullptr};
std::atomic<void (*)(RInput*, int32_t, int32_t)> g_postInt{nullptr};
std::atomic<void (*)(RInput*, int32_t, const std::u16string&, int32_t)> g_postStrInt{nullptr};
std::atomic<void (*)(RInput*, int32_t, int64_t, int64_t)> g_postInt64Pair{nullptr};
std::atomic<void (*)(RInput*, int32_t, void*)> g_postData{nullptr};
std::atomic<bool (*)(RInput*, int32_t)> g_getBool{nullptr};
std::atomic<std::u16string (*)(RInput*, int32_t)> g_getWString{nullptr};
std::atomic<bool (*)()> g_isAppStarted{nullptr};
std::atomic<void (*)(const std::u16string&, int32_t)> g_actionBar{nullptr};
std::atomic<void (*)(const std::u16string&)> g_alert{nullptr};
}  // namespace

// Overwrites all the slots, so an entry left null in the table switches that operation off again.
// The stores are separate: a call made on another thread meanwhile may meet new pointers in some
// slots and old ones in others.
void RReceiverHooks::Install(const Table& table) {
  g_isRegistered.store(table.isRegistered);
  g_postId.store(table.postMessageId);
  g_postStr.store(table.postMessageStr);
  g_postStrStr.store(table.postMessageStrStr);
  g_postInt.store(table.postMessageInt);
  g_postStrInt.store(table.postMessageStrInt);
  g_postInt64Pair.store(table.postMessageInt64Pair);
  g_postData.store(table.postMessageData);
  g_getBool.store(table.getBoolValue);
  g_getWString.store(table.getWStringValue);
  g_isAppStarted.store(table.isAppStarted);
  g_actionBar.store(table.queueActionBarMessage);
  g_alert.store(table.queueAlert);
}

bool RReceiverHooks::IsRegistered(const void* receiver) {
  auto isRegistered = g_isRegistered.load();
  // Short-circuit order matters: the installed function is reached only with a non-null receiver
  // and a non-null slot.
  return receiver && isRegistered && isRegistered(receiver);
}

void RReceiverHooks::PostMessageId(RInput* target, int32_t id) {
  // Only null and zero are caught here, as in the other posts; a dead target passes through to the
  // installed function.
  if (!target || id == 0) return;
  if (auto post = g_postId.load()) post(target, id);
}

void RReceiverHooks::PostMessageStr(RInput* target, int32_t id, const std::u16string& text) {
  if (!target || id == 0) return;
  if (auto post = g_postStr.load()) post(target, id, text);
}

void RReceiverHooks::PostMessageStrStr(RInput* target, int32_t id, const std::u16string& text1,
                                       const std::u16string& text2) {
  if (!target || id == 0) return;
  if (auto post = g_postStrStr.load()) post(target, id, text1, text2);
}

void RReceiverHooks::PostMessageInt(RInput* target, int32_t id, int32_t value) {
  if (!target || id == 0) return;
  if (auto post = g_postInt.load()) post(target, id, value);
}

void RReceiverHooks::PostMessageStrInt(RInput* target, int32_t id, const std::u16string& text,
                                       int32_t value) {
  if (!target || id == 0) return;
  if (auto post = g_postStrInt.load()) post(target, id, text, value);
}

void RReceiverHooks::PostMessageInt64Pair(RInput* target, int32_t id, int64_t a, int64_t b) {
  if (!target || id == 0) return;
  if (auto post = g_postInt64Pair.load()) post(target, id, a, b);
}

void RReceiverHooks::PostMessageData(RInput* target, int32_t id, void* data) {
  if (!target || id == 0) return;
  // The pointer is handed on as it is; nothing here copies or frees what it points to.
  if (auto post = g_postData.load()) post(target, id, data);
}

bool RReceiverHooks::GetBoolValue(RInput* target, int32_t id) {
  auto get = g_getBool.load();
  // Unlike the posts, an id of 0 is not filtered and reaches the installed function.
  return target && get && get(target, id);
}

std::u16string RReceiverHooks::GetWStringValue(RInput* target, int32_t id) {
  auto get = g_getWString.load();
  if (!target || !get) return {};
  return get(target, id);
}

bool RReceiverHooks::IsAppStarted() {
  auto started = g_isAppStarted.load();
  return started && started();
}

void RReceiverHooks::QueueActionBarMessage(const std::u16string& text, int32_t style) {
  // Empty text is passed on too; only a null slot drops the note.
  if (auto queue = g_actionBar.load()) queue(text, style);
}

void RReceiverHooks::QueueAlert(const std::u16string& text) {
  if (auto queue = g_alert.load()) queue(text);
}
