#include "vevomap/document/RVevoMapWriteContext.h"

namespace {
thread_local RVevoMapWriteContext* tCurrent = nullptr;
}

uint64_t RVevoMapWriteContext::IdOf(const RGUIVevoMapNode* node) {
  if (!node) return 0;
  auto [it, added] = m_ids.try_emplace(node, m_ids.size() + 1);
  return it->second;
}

RVevoMapWriteContext* RVevoMapWriteContext::Current() { return tCurrent; }

RVevoMapWriteContext::Scope::Scope(RVevoMapWriteContext* context) : m_previous(tCurrent) {
  tCurrent = context;
}

RVevoMapWriteContext::Scope::~Scope() { tCurrent = m_previous; }
