#include "library/RFolderWatch.h"

#include <errno.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

namespace {

// Entries made, removed or moved in a watched folder, and the folder itself
// removed or moved.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                           IN_MOVE_SELF | IN_ONLYDIR;

std::u16string DeepestExisting(std::u16string folder) {
  while (!folder.empty() && !RFile::IsFolder(folder)) folder = RFile::GetFolderPath(folder);
  return folder;
}

}  // namespace

RFolderWatch::~RFolderWatch() {
  if (iFd >= 0) close(iFd);
}

void RFolderWatch::Set(std::vector<std::u16string> folders, const std::u16string& top) {
  Forget();
  vFolders = std::move(folders);
  sTop = top;
  vKnown.assign(vFolders.size(), false);
  vEntries.assign(vFolders.size(), {});
}

bool RFolderWatch::Open() {
  if (iFd >= 0) return true;
  if (bOpenFailed) return false;
  iFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  bOpenFailed = iFd < 0;
  return iFd >= 0;
}

bool RFolderWatch::Drain() {
  alignas(inotify_event) char buffer[4096];
  bool any = false;
  for (;;) {
    const ssize_t got = read(iFd, buffer, sizeof buffer);
    if (got > 0) {
      any = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // Empty (EAGAIN) ends it; any other failure may have lost an event.
    return any || !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }
}

void RFolderWatch::Forget() {
  if (iFd >= 0) {
    for (int watch : vWatches) inotify_rm_watch(iFd, watch);
    // The removals' own notices, and anything else queued, are of the
    // watches just dropped.
    Drain();
  }
  vWatches.clear();
  vKnown.assign(vFolders.size(), false);
  for (std::set<std::u16string>& entries : vEntries) entries.clear();
}

bool RFolderWatch::WatchChain(const std::u16string& from) {
  std::u16string folder = from;
  while (!folder.empty()) {
    const int watch = inotify_add_watch(iFd, RStringUtils::ToUTF8(folder).c_str(), kMask);
    if (watch < 0) return false;
    vWatches.push_back(watch);
    if (folder.size() <= sTop.size()) break;
    folder = RFile::GetFolderPath(folder);
  }
  return true;
}

bool RFolderWatch::Look(size_t i) {
  const std::u16string& folder = vFolders[i];
  const std::u16string deepest = DeepestExisting(folder);
  if (deepest.empty() || !WatchChain(deepest)) return false;
  // Looked at again once watched: a change from here on queues an event.
  std::set<std::u16string>& entries = vEntries[i];
  entries.clear();
  if (deepest == folder) return RFile::ListFolderToSet(folder, entries, false, true, true, true);
  return DeepestExisting(folder) == deepest;
}

void RFolderWatch::Update() {
  if (Open() && Drain()) Forget();
}

bool RFolderWatch::Lacks(size_t i, const std::u16string& name) {
  if (i >= vFolders.size() || iFd < 0) return false;
  if (!vKnown[i]) {
    if (!Look(i)) {
      Forget();
      return false;
    }
    vKnown[i] = true;
  }
  return vEntries[i].count(name) == 0;
}
