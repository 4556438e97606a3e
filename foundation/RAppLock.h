#pragma once
// The application lock "RInput::mtx": the one re-entrant lock that guards the
// toolkit's shared state (input ring, posted messages, control registries,
// texture queues, font families, job registries) and the asset-existence
// cache. It lives here, below the toolkit, so that lower code can take it;
// RInput uses the same object. Where two named locks are held together, this
// one is taken first.
#include "foundation/RMutex.h"

// Created on first use, so it is usable from other static initialisers.
// Inline: a press through thousands of controls takes it several times
// for each of them, and the call cost more than the nested take.
inline RMutex& GetAppLock() {
  static RMutex lock("RInput::mtx");
  return lock;
}
