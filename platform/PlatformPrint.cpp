/*
 * Keeps print requests in a process-wide list guarded by one mutex.
 */
#include "platform/PlatformPrint.h"

#include <mutex>

namespace Platform {
namespace {

// Created on first use, so a call during static initialisation finds it ready.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::vector<PrintRequest>& Requests() {
  static std::vector<PrintRequest> requests;
  return requests;
}

}  // namespace

bool PrintImageFile(const std::string& name, const std::string& path) {
  std::lock_guard<std::mutex> guard(Lock());
  Requests().push_back({name, path});
  return true;
}

std::vector<PrintRequest> GetPrintRequests() {
  std::lock_guard<std::mutex> guard(Lock());
  // Returns a copy, made while the lock is held, so callers can read it freely afterwards.
  return Requests();
}

void ClearPrintRequests() {
  std::lock_guard<std::mutex> guard(Lock());
  Requests().clear();
}

}  // namespace Platform
