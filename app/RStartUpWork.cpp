/*
 * Runs the heap fill and the image catalogue on one worker thread, with g_built as a ticket that
 * Finish issues and TakeImageCatalogue uses up.
 */
#include "app/RStartUpWork.h"

#include <system_error>
#include <thread>

#include "render/RAnimation.h"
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
      RAnimation::EnumerateAnimations(assetsFolder);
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
  // Written by the calling thread after the join, not by the worker, so a plain bool is enough.
  g_built = true;
}

bool RStartUpWork::TakeImageCatalogue() {
  const bool built = g_built;
  g_built = false;
  return built;
}
