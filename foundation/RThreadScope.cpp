/*
 * Keeps a process-wide register of live scopes, keyed by their own addresses. A scope enters
 * itself when made and removes itself when destroyed, and the queries read the same tables under
 * one mutex.
 */
#include "foundation/RThreadScope.h"

#include <map>
#include <set>

#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RMutex.h"

namespace {

struct ScopeTables {
  RMutex mtx{"RThreadScope::mtx"};
  std::map<const RThreadScope*, const void*> owners;
  std::set<const RThreadScope*> holding;
};

// Never destroyed: workers may still end their scopes while the process
// exits.
ScopeTables& Tables() {
  static auto* tables = new ScopeTables();
  return *tables;
}

}  // namespace

RThreadScope::RThreadScope(const void* owner, bool holdsShutdown, bool /*flag*/) {
  ScopeTables& t = Tables();
  RMutexLock lock(t.mtx);
  t.owners[this] = owner;
  if (holdsShutdown) t.holding.insert(this);
}

RThreadScope::~RThreadScope() {
  ScopeTables& t = Tables();
  RMutexLock lock(t.mtx);
  t.owners.erase(this);
  t.holding.erase(this);
}

bool RThreadScope::AnyHoldsShutdown() {
  ScopeTables& t = Tables();
  RMutexLock lock(t.mtx);
  return !t.holding.empty();
}

bool RThreadScope::IsOwnerInUse(const void* owner) {
  ScopeTables& t = Tables();
  RMutexLock lock(t.mtx);
  // Several scopes may name one owner, so it counts as in use until the last of them ends.
  for (const auto& entry : t.owners) {
    if (entry.second == owner) return true;
  }
  return false;
}

// Must not be called while the calling thread has a live scope naming `owner`: the wait would
// never end.
bool RThreadScope::WaitUntilOwnerUnused(const void* owner) {
  if (GetAppLock().IsHeldByCurrentThread()) return false;
  while (IsOwnerInUse(owner)) RDevice::Sleep(100);
  return true;
}
