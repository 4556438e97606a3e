/*
 * Keeps a count for each text in one process-wide map. The registration object adds its address
 * and its local path when it is built and takes both counts back when it is destroyed, so whoever
 * holds it cannot forget the removal on an early return.
 */
#include "cloud/RActiveDownloads.h"

#include <map>
#include <utility>

#include "foundation/RMutex.h"

namespace {

RMutex& NetMutex() {
  static RMutex mutex("RNet::mtx");
  return mutex;
}

std::map<std::u16string, int>& ActiveSet() {
  static std::map<std::u16string, int> set;
  return set;
}

}  // namespace

void RegisterActiveDownload(const std::u16string& text) {
  if (text.empty()) return;
  RMutexLock lock(NetMutex());
  ++ActiveSet()[text];
}

void UnregisterActiveDownload(const std::u16string& text) {
  if (text.empty()) return;
  RMutexLock lock(NetMutex());
  auto it = ActiveSet().find(text);
  // With two registrations the first removal takes the count from 2 to 1 and the entry stays; the
  // second reaches 0 and erases it.
  if (it != ActiveSet().end() && --it->second <= 0) ActiveSet().erase(it);
}

bool IsActiveDownload(const std::u16string& text) {
  RMutexLock lock(NetMutex());
  return ActiveSet().count(text) != 0;
}

ActiveDownloadRegistration::ActiveDownloadRegistration(std::u16string url,
                                                       std::u16string localPath)
    : m_url(std::move(url)), m_localPath(std::move(localPath)) {
  RegisterActiveDownload(m_url);
  RegisterActiveDownload(m_localPath);
}

ActiveDownloadRegistration::~ActiveDownloadRegistration() {
  UnregisterActiveDownload(m_url);
  UnregisterActiveDownload(m_localPath);
}
