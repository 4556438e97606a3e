#include "app/RStartUpWork.h"

#include <system_error>
#include <thread>

#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RFrameHeap.h"

namespace {

std::thread g_worker;
bool g_built = false;

}  // namespace

bool RStartUpWork::Begin(const std::u16string& assetsFolder) {
  if (g_worker.joinable()) return false;
  g_built = false;
  try {
    g_worker = std::thread([assetsFolder] {
      // First: the main thread is about to allocate from that heap.
      RFrameHeap::FillStartUp();
      BuildCatalogues(assetsFolder);
    });
  } catch (const std::system_error&) {
    RFrameHeap::FillStartUp();
    return false;
  }
  return true;
}

void RStartUpWork::Finish() {
  if (!g_worker.joinable()) return;
  g_worker.join();
  g_built = true;
}

bool RStartUpWork::TakeCatalogues() {
  const bool built = g_built;
  g_built = false;
  return built;
}

void RStartUpWork::BuildCatalogues(const std::u16string& assetsFolder) {
  RAnimation::EnumerateAnimations(assetsFolder);
  RAnimation::EnumerateFonts(assetsFolder);
  RFont::EnsureFamilyLoaded(RFont::kDefaultFamily);
  RFont::InitFallbackRanges();
}
