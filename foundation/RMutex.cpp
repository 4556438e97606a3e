#include "foundation/RMutex.h"

#include <thread>

RMutex::RMutex(std::string /*name*/) {}

RMutex::~RMutex() = default;

void RMutex::LockFirst() {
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

void RMutex::UnlockLast() {
  m_owner.store(0, std::memory_order_relaxed);
  m_mutex.unlock();
}

void LogMessage(const char* /*format*/, ...) {}
