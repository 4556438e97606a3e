#include "foundation/RMutex.h"

#include <thread>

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
  // A nested take only counts: the holder already owns the mutex, and text
  // layout takes the application lock several times per character.
  if (IsHeldByCurrentThread()) {
    ++m_depth;
    return;
  }
  if (!m_mutex.try_lock()) {
    m_waiting.fetch_add(1);
    m_mutex.lock();
    m_waiting.fetch_sub(1);
  }
  m_depth = 1;
  m_owner.store(ThreadToken(), std::memory_order_relaxed);
  m_takes.fetch_add(1);
}

void RMutex::YieldToWaiters() {
  if (!IsHeldByCurrentThread() || m_depth != 1 || m_waiting.load() == 0) return;
  const uint64_t takes = m_takes.load();
  Unlock();
  // The waiter was woken by the unlock; it only has to be scheduled.
  while (m_waiting.load() != 0 && m_takes.load() == takes) std::this_thread::yield();
  Lock();
}

void RMutex::Unlock() {
  if (--m_depth != 0) return;
  m_owner.store(0, std::memory_order_relaxed);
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
