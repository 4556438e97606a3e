/*
 * Lets threads share job records through a map from token to live record, guarded by one mutex.
 * The constructor enters a record and the destructor removes it. The static operations pass a
 * small callback to Write or Read, which take the lock, look the key up and run the callback on
 * the record found. No record pointer leaves the lock that way, but two calls in a row are not
 * atomic together.
 */
#include "foundation/RProcessInterface.h"

#include <map>

#include "foundation/RMutex.h"

namespace {
struct Registry {
  std::map<uint64_t, RProcessInterface*> records;
  // Incremented before use, so the first token is 1 and 0 stays free for the null key.
  uint64_t lastToken = 0;
};

// Created on first use and never destroyed, so that a record constructed
// before main or a worker still reporting during exit finds it intact.
Registry& TheRegistry() {
  static Registry* registry = new Registry();
  return *registry;
}
}  // namespace

RMutex& RProcessInterface::Mutex() {
  // Never deleted either, so a record destroyed during exit can still lock it.
  static RMutex* mtxProcessInterface = new RMutex("RProcessInterface::mtxProcessInterface");
  return *mtxProcessInterface;
}

RProcessInterface::RProcessInterface() {
  RMutexLock lock(Mutex());
  Registry& registry = TheRegistry();
  m_key = Key(++registry.lastToken);
  registry.records[m_key.m_token] = this;
}

// Waits for a Read or Write in progress, so no callback is using the record when its members go
// away. Later lookups of the key find nothing.
RProcessInterface::~RProcessInterface() {
  RMutexLock lock(Mutex());
  TheRegistry().records.erase(m_key.m_token);
}

RProcessInterface* RProcessInterface::Find(Key key) {
  if (!key) return nullptr;
  const auto& records = TheRegistry().records;
  auto it = records.find(key.m_token);
  return it == records.end() ? nullptr : it->second;
}

// The callback runs under the lock; a write to a missing record is dropped without telling the
// caller.
template <typename F>
void RProcessInterface::Write(Key key, F&& write) {
  RMutexLock lock(Mutex());
  if (RProcessInterface* record = Find(key)) write(*record);
}

// T is deduced from the fallback and returned by value, so texts are copied while the lock still
// protects them.
template <typename T, typename F>
T RProcessInterface::Read(Key key, T fallback, F&& read) {
  RMutexLock lock(Mutex());
  if (const RProcessInterface* record = Find(key)) return read(*record);
  return fallback;
}

bool RProcessInterface::IsCanceled(Key key) {
  return Read(key, false, [](const RProcessInterface& r) { return r.m_cancelRequested; });
}

// Accepts any state from any state, and marks the record changed even when the value is the same.
void RProcessInterface::SetState(Key key, int32_t state) {
  Write(key, [state](RProcessInterface& r) {
    r.m_state = state;
    r.m_changed = true;
  });
}

// Test and write share one lock hold, so an end state written by another thread cannot slip in
// between and be overwritten.
void RProcessInterface::EndIfRunning(Key key) {
  Write(key, [](RProcessInterface& r) {
    if (r.m_state != kRunning) return;
    r.m_state = r.m_cancelRequested ? kCancelled : kFailed;
    r.m_changed = true;
  });
}

// The percentage is stored as given, without clamping.
void RProcessInterface::SetProgress(Key key, int32_t percent) {
  Write(key, [percent](RProcessInterface& r) {
    r.m_indeterminate = false;
    r.m_progress = percent;
  });
}

void RProcessInterface::SetIndeterminate(Key key, bool indeterminate) {
  Write(key, [indeterminate](RProcessInterface& r) { r.m_indeterminate = indeterminate; });
}

void RProcessInterface::SetTitle(Key key, const std::u16string& text) {
  Write(key, [&text](RProcessInterface& r) { r.m_title = text; });
}

void RProcessInterface::SetMessage(Key key, const std::u16string& text) {
  Write(key, [&text](RProcessInterface& r) { r.m_message = text; });
}

void RProcessInterface::SetResultText(Key key, const std::u16string& text) {
  Write(key, [&text](RProcessInterface& r) { r.m_resultText = text; });
}

void RProcessInterface::SetCancelText(Key key, const std::u16string& text) {
  Write(key, [&text](RProcessInterface& r) { r.m_caption = text; });
}

// Nothing clears the request again, and m_state and m_changed stay as they are.
void RProcessInterface::RequestCancel(Key key) {
  Write(key, [](RProcessInterface& r) { r.m_cancelRequested = true; });
}

int32_t RProcessInterface::GetState(Key key) {
  return Read(key, kFinished, [](const RProcessInterface& r) { return r.m_state; });
}

int32_t RProcessInterface::GetProgress(Key key) {
  return Read(key, int32_t{0}, [](const RProcessInterface& r) { return r.m_progress; });
}

std::u16string RProcessInterface::GetTitle(Key key) {
  return Read(key, std::u16string(), [](const RProcessInterface& r) { return r.m_title; });
}

std::u16string RProcessInterface::GetMessage(Key key) {
  return Read(key, std::u16string(), [](const RProcessInterface& r) { return r.m_message; });
}

std::u16string RProcessInterface::GetCancelText(Key key) {
  return Read(key, std::u16string(), [](const RProcessInterface& r) { return r.m_caption; });
}

std::u16string RProcessInterface::GetResultText(Key key) {
  return Read(key, std::u16string(), [](const RProcessInterface& r) { return r.m_resultText; });
}

bool RProcessInterface::IsIndeterminate(Key key) {
  return Read(key, false, [](const RProcessInterface& r) { return r.m_indeterminate; });
}

// Stays true once set: SetState and EndIfRunning raise the flag and no operation lowers it.
bool RProcessInterface::IsChanged(Key key) {
  return Read(key, false, [](const RProcessInterface& r) { return r.m_changed; });
}

void RProcessInterface::SetDelivered(Key key, bool delivered) {
  Write(key, [delivered](RProcessInterface& r) { r.m_delivered = delivered; });
}

bool RProcessInterface::IsDelivered(Key key) {
  return Read(key, false, [](const RProcessInterface& r) { return r.m_delivered; });
}
