/*
 * Forwards receiver queries and posts through three function pointers, each held in its own
 * atomic. Until Install stores them, queries answer false and posts are dropped.
 */
#include "render/RReceiverHooks.h"

#include <atomic>

namespace {
std::atomic<bool (*)(const void*)> g_isRegistered{nullptr};
std::atomic<void (*)(RInput*, int32_t)> g_postId{nullptr};
std::atomic<void (*)(RInput*, int32_t, const std::u16string&)> g_postStr{nullptr};
}  // namespace

void RReceiverHooks::Install(const Table& table) {
  g_isRegistered.store(table.isRegistered);
  g_postId.store(table.postMessageId);
  g_postStr.store(table.postMessageStr);
}

bool RReceiverHooks::IsRegistered(const void* receiver) {
  // Loaded once into a local, so the pointer tested is the one called even if Install runs in
  // between.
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
