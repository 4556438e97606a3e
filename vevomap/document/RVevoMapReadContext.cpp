/*
 * Keeps one current context per thread; each Scope puts back the one it replaced, so nested Scopes
 * must end in reverse order.
 */
#include "vevomap/document/RVevoMapReadContext.h"

namespace {
thread_local RVevoMapReadContext* tCurrent = nullptr;
}

RVevoMapReadContext* RVevoMapReadContext::Current() { return tCurrent; }

RVevoMapReadContext::Scope::Scope(RVevoMapReadContext* context) : m_previous(tCurrent) {
  tCurrent = context;
}

RVevoMapReadContext::Scope::~Scope() { tCurrent = m_previous; }
