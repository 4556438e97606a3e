#include "render/RSharedRunMaps.h"

#include <mutex>
#include <vector>

#include "render/RRunMap.h"
#include "render/RSpriteTextFormat.h"

namespace {

std::mutex g_keptMutex;
// Bumped by StartOver: a list kept under an older round is set aside.
int g_round = 0;

template <typename T>
void ShareMap(RRunMap<T>& map) {
  // Read through a const view: a writable access would copy a shared block.
  const RRunMap<T>& read = map;
  if (read.IsShared() || read.size() != 1 || read.begin()->first != 0) return;
  // One list per value kind; the lists and the kept maps live as long as
  // the process (never destroyed, so that they stay reachable to the end).
  static auto* const lists = new std::vector<std::vector<const RRunMap<T>*>>(1);
  static int round = 0;
  if (round != g_round) {
    round = g_round;
    lists->emplace_back();
  }
  std::vector<const RRunMap<T>*>* kept = &lists->back();
  for (const RRunMap<T>* frozen : *kept) {
    if (*frozen == read) {
      map = *frozen;
      return;
    }
  }
  if (kept->size() >= RSharedRunMaps::kPerKind) return;
  auto* frozen = new RRunMap<T>(read);
  frozen->Freeze();
  kept->push_back(frozen);
  map = *frozen;
}

}  // namespace

void RSharedRunMaps::StartOver() {
  const std::lock_guard<std::mutex> lock(g_keptMutex);
  ++g_round;
}

void RSharedRunMaps::Share(RSpriteTextFormat& format) {
  const std::lock_guard<std::mutex> lock(g_keptMutex);
  ShareMap(format.mpBold);
  ShareMap(format.mpItalic);
  ShareMap(format.mpUnderline);
  ShareMap(format.mpStrikeOut);
  ShareMap(format.mpTextHeight);
  ShareMap(format.mpTextColor);
  ShareMap(format.mpSelectionColor);
  ShareMap(format.mpTextFont);
  ShareMap(format.mpHyperlink);
  ShareMap(format.mpParagraph);
}
