#include "gui/core/RInternedName.h"

#include <mutex>
#include <unordered_set>

namespace {

struct NameTable {
  std::mutex lock;
  // Node-based: an entry's address never moves.
  std::unordered_set<std::u16string> names;
};

NameTable& Table() {
  // Never destroyed: controls that outlive static destruction may still
  // read their names.
  static NameTable* table = new NameTable;
  return *table;
}

}  // namespace

const std::u16string& RInternedName::Empty() {
  static const std::u16string empty;
  return empty;
}

void RInternedName::Assign(const std::u16string& name) {
  if (name.empty()) {
    m_name = nullptr;
    return;
  }
  NameTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  m_name = &*table.names.insert(name).first;
}
