#include "foundation/RMutex.h"

RMutex::RMutex(std::string /*name*/) {}

RMutex::~RMutex() = default;

void RMutex::Lock() { m_mutex.lock(); }

void RMutex::Unlock() { m_mutex.unlock(); }

RMutexLock::RMutexLock(RMutex& mutex) : m_mutex(&mutex) { m_mutex->Lock(); }

RMutexLock::RMutexLock(RMutex* mutex) : m_mutex(mutex) { m_mutex->Lock(); }

RMutexLock::~RMutexLock() { m_mutex->Unlock(); }

void LogMessage(const char* /*format*/, ...) {}
