#include "foundation/RReceiverHooks.h"

#include <atomic>

namespace {
std::atomic<bool (*)(const void*)> g_isRegistered{nullptr};
std::atomic<void (*)(RInput*, int32_t)> g_postId{nullptr};
std::atomic<void (*)(RInput*, int32_t, const std::u16string&)> g_postStr{nullptr};
std::atomic<void (*)(RInput*, int32_t, const std::u16string&, const std::u16string&)>
    g_postStrStr{nullptr};
std::atomic<void (*)(const std::u16string&, int32_t)> g_actionBar{nullptr};
std::atomic<void (*)(const std::u16string&)> g_alert{nullptr};
}  // namespace

void RReceiverHooks::Install(const Table& table) {
  g_isRegistered.store(table.isRegistered);
  g_postId.store(table.postMessageId);
  g_postStr.store(table.postMessageStr);
  g_postStrStr.store(table.postMessageStrStr);
  g_actionBar.store(table.queueActionBarMessage);
  g_alert.store(table.queueAlert);
}

bool RReceiverHooks::IsRegistered(const void* receiver) {
  auto isRegistered = g_isRegistered.load();
  return receiver && isRegistered && isRegistered(receiver);
}

void RReceiverHooks::PostMessageId(RInput* target, int32_t id) {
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

void RReceiverHooks::QueueActionBarMessage(const std::u16string& text, int32_t style) {
  if (auto queue = g_actionBar.load()) queue(text, style);
}

void RReceiverHooks::QueueAlert(const std::u16string& text) {
  if (auto queue = g_alert.load()) queue(text);
}
