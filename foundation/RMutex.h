#pragma once
// A named, re-entrant lock. The name documents which data it guards; nothing
// looks a lock up by name, so it is not kept. The lock knows which thread
// holds it and how often, so code that is about to wait for another thread
// can first ask whether it holds a lock that thread needs (and refuse
// instead of hanging). Any thread; failures cannot occur.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class RMutex {
 public:
  explicit RMutex(std::string name);
  ~RMutex();
  RMutex(const RMutex&) = delete;
  RMutex& operator=(const RMutex&) = delete;

  // A nested take or release only counts, here in the header: text layout
  // takes the application lock many times per character.
  void Lock() {
    if (IsHeldByCurrentThread()) {
      ++m_depth;
      return;
    }
    LockFirst();
  }
  void Unlock() {
    if (--m_depth != 0) return;
    UnlockLast();
  }

  // True when the calling thread holds the lock (at any depth). Only the
  // calling thread stores its own token, so a stale read never shows it
  // falsely.
  bool IsHeldByCurrentThread() const {
    return m_owner.load(std::memory_order_relaxed) == ThreadToken();
  }
  // The caller holds the lock once (not nested): when another thread waits
  // for it, that thread gets it before the caller takes it back, so that a
  // job working in steps lets the main thread draw between them (a plain
  // unlock and lock hands the lock straight back to the caller). Returns
  // holding the lock; does nothing otherwise.
  void YieldToWaiters();
  // Some other thread is blocked taking the lock.
  bool HasWaiters() const { return m_waiting.load() != 0; }

 private:
  // A value unique to the calling thread while it runs, never 0.
  static uintptr_t ThreadToken() {
    static thread_local char token;
    return reinterpret_cast<uintptr_t>(&token);
  }
  void LockFirst();
  void UnlockLast();

  std::recursive_mutex m_mutex;
  // The holder's thread token (0 = free): written only by the holder, read
  // by any thread.
  std::atomic<uintptr_t> m_owner{0};
  // Touched only by the holder.
  int m_depth = 0;
  // Threads blocked in Lock, and how often the lock was taken (depth 0 to 1).
  std::atomic<int> m_waiting{0};
  std::atomic<uint64_t> m_takes{0};
};

// Holds an RMutex for the rest of the scope (also when an exception leaves it).
class RMutexLock {
 public:
  explicit RMutexLock(RMutex& mutex) : m_mutex(&mutex) { m_mutex->Lock(); }
  explicit RMutexLock(RMutex* mutex) : m_mutex(mutex) { m_mutex->Lock(); }
  ~RMutexLock() { m_mutex->Unlock(); }
  RMutexLock(const RMutexLock&) = delete;
  RMutexLock& operator=(const RMutexLock&) = delete;

 private:
  RMutex* m_mutex;
};

// The log sink: every subsystem calls it, it writes nothing.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
