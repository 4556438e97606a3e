#include "render/RSharedRunMaps.h"

#include <mutex>
#include <vector>

#include "render/RRunMap.h"
#include "render/RSpriteTextFormat.h"

namespace {

std::mutex g_keptMutex;

template <typename T>
void ShareMap(RRunMap<T>& map) {
  if (map.size() != 1 || map.begin()->first != 0 || map.IsShared()) return;
  // One list per value kind; the kept maps live as long as the process.
  static std::vector<const RRunMap<T>*> kept;
  for (const RRunMap<T>* frozen : kept) {
    if (*frozen == map) {
      map = *frozen;
      return;
    }
  }
  if (kept.size() >= RSharedRunMaps::kPerKind) return;
  auto* frozen = new RRunMap<T>(map);
  frozen->Freeze();
  kept.push_back(frozen);
  map = *frozen;
}

}  // namespace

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
