#include "foundation/RMutex.h"

namespace {
// A value unique to the calling thread while it runs, never 0.
uintptr_t ThreadToken() {
  static thread_local char token;
  return reinterpret_cast<uintptr_t>(&token);
}
}  // namespace

RMutex::RMutex(std::string /*name*/) {}

RMutex::~RMutex() = default;

void RMutex::Lock() {
  m_mutex.lock();
  if (m_depth++ == 0) m_owner.store(ThreadToken(), std::memory_order_relaxed);
}

void RMutex::Unlock() {
  if (--m_depth == 0) m_owner.store(0, std::memory_order_relaxed);
  m_mutex.unlock();
}

bool RMutex::IsHeldByCurrentThread() const {
  // Only the calling thread stores its own token here, so a stale read can
  // never show it falsely.
  return m_owner.load(std::memory_order_relaxed) == ThreadToken();
}

RMutexLock::RMutexLock(RMutex& mutex) : m_mutex(&mutex) { m_mutex->Lock(); }

RMutexLock::RMutexLock(RMutex* mutex) : m_mutex(mutex) { m_mutex->Lock(); }

RMutexLock::~RMutexLock() { m_mutex->Unlock(); }

void LogMessage(const char* /*format*/, ...) {}
