/*
 * Keeps one locked map from each listed layout to the owner to be told about it. RelayoutAll works
 * in two phases: it marks the layouts under the list's lock, then calls the owners after releasing
 * it. The map holds plain pointers, so a layout has to be removed before its memory goes.
 */
#include "render/RMissingGlyphTexts.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "render/RFrameDamage.h"
#include "render/RTextLayoutBase.h"

namespace {

// Both fields stay null until SetOwner fills them; with a null notify the layout is marked but
// nobody is told.
struct Owner {
  void* who = nullptr;
  RMissingGlyphTexts::Notify notify = nullptr;
};

struct List {
  RMutex mutex{"RMissingGlyphTexts::mtx"};
  std::unordered_map<RTextLayoutBase*, Owner> layouts;
};

// Never destroyed: layouts of other static objects leave it at exit.
List& TheList() {
  static List* list = new List();
  return *list;
}

}  // namespace

void RMissingGlyphTexts::Add(RTextLayoutBase* layout) {
  List& list = TheList();
  RMutexLock lock(list.mutex);
  // Adding a layout that is already listed keeps the owner it has.
  list.layouts.try_emplace(layout);
}

void RMissingGlyphTexts::Remove(const RTextLayoutBase* layout) {
  List& list = TheList();
  RMutexLock lock(list.mutex);
  list.layouts.erase(const_cast<RTextLayoutBase*>(layout));
}

void RMissingGlyphTexts::SetOwner(const RTextLayoutBase* layout, void* owner, Notify notify) {
  List& list = TheList();
  RMutexLock lock(list.mutex);
  auto it = list.layouts.find(const_cast<RTextLayoutBase*>(layout));
  if (it != list.layouts.end()) it->second = Owner{owner, notify};
}

bool RMissingGlyphTexts::Contains(const RTextLayoutBase* layout) {
  List& list = TheList();
  RMutexLock lock(list.mutex);
  return list.layouts.count(const_cast<RTextLayoutBase*>(layout)) != 0;
}

size_t RMissingGlyphTexts::Count() {
  List& list = TheList();
  RMutexLock lock(list.mutex);
  return list.layouts.size();
}

size_t RMissingGlyphTexts::RelayoutAll() {
  // Taken before the list's lock and held until the return, so the owners are told under it too.
  RMutexLock app(GetAppLock());
  List& list = TheList();
  std::vector<Owner> owners;
  size_t marked = 0;
  {
    // Held throughout: a layout being destroyed waits here before it goes.
    RMutexLock lock(list.mutex);
    // Looping over a copy keeps the iteration independent of the map's iterators.
    std::vector<std::pair<RTextLayoutBase*, Owner>> listed(list.layouts.begin(),
                                                           list.layouts.end());
    for (const auto& [layout, owner] : listed) {
      layout->LookUpFontsAgain();
      ++marked;
      if (owner.notify != nullptr) owners.push_back(owner);
    }
  }
  // An owner named by two layouts is told twice.
  for (const Owner& owner : owners) owner.notify(owner.who);
  if (marked > 0) RFrameDamage::MarkChange();
  return marked;
}
