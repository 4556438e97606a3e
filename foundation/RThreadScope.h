#pragma once
// A scope a worker holds on its own stack for the duration of its work, so
// that shut-down and the release of shared objects wait for it. A scope
// names the object its work belongs to (the owner) and may hold shut-down:
// the program does not close while such a scope lives. The scope tables are
// process-wide and guarded by "RThreadScope::mtx"; any thread may make,
// destroy and query scopes. Nothing here fails.
class RThreadScope {
 public:
  // `flag` is accepted for the callers that pass it; it has no effect.
  RThreadScope(const void* owner, bool holdsShutdown, bool flag = false);
  ~RThreadScope();
  RThreadScope(const RThreadScope&) = delete;
  RThreadScope& operator=(const RThreadScope&) = delete;

  // Whether any live scope holds shut-down.
  static bool AnyHoldsShutdown();
  // Whether any live scope names `owner`.
  static bool IsOwnerInUse(const void* owner);
  // Waits in 100 ms steps, holding no lock while it sleeps, until no live
  // scope names `owner` (before the owner is freed). Refused at once
  // (false) when the caller holds the application lock, which a worker
  // may need to end; true once the owner is unused.
  static bool WaitUntilOwnerUnused(const void* owner);
};
