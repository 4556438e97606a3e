#pragma once
// A named, re-entrant lock. The name documents which data it guards; nothing
// looks a lock up by name, so it is not kept.
#include <mutex>
#include <string>

class RMutex {
 public:
  explicit RMutex(std::string name);
  ~RMutex();
  RMutex(const RMutex&) = delete;
  RMutex& operator=(const RMutex&) = delete;

  void Lock();
  void Unlock();

 private:
  std::recursive_mutex m_mutex;
};

// Holds an RMutex for the rest of the scope (also when an exception leaves it).
class RMutexLock {
 public:
  explicit RMutexLock(RMutex& mutex);
  explicit RMutexLock(RMutex* mutex);
  ~RMutexLock();
  RMutexLock(const RMutexLock&) = delete;
  RMutexLock& operator=(const RMutexLock&) = delete;

 private:
  RMutex* m_mutex;
};

// The log sink: every subsystem calls it, it writes nothing.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
