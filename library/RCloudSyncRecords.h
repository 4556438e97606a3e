#pragma once
// The records of the cloud page's work queues, held by value: the
// conflict resolutions, the open requests, the copies into the mirror and
// the downloads the items need. Plain data; the page guards its queues.
#include <cstdint>
#include <string>

struct RCloudResolutionTask {
  static constexpr int32_t kKeepBoth = 0;
  static constexpr int32_t kKeepLocal = 1;
  static constexpr int32_t kKeepCloud = 2;
  int32_t kind = kKeepBoth;
  bool bOpenWhenDone = false;
  std::u16string path;
  // Keep both: the new name with its extension; keep local: the cloud time
  // noted when the conflict was shown; keep cloud: empty.
  std::u16string text;
};

// The pressed item is named by its mirror path, read on the main thread:
// the sync thread never reads a control.
struct RCloudOpenRequest {
  std::u16string mirrorPath;
  bool bView = false;
  bool bVariant = false;
};

struct RCloudCopyRequest {
  // A file or folder outside the mirror.
  std::u16string source;
  // Below the mirror folder, with the name; empty: the source's name at
  // the mirror's top.
  std::u16string target;
};

struct RCloudDownloadRequest {
  std::u16string path;
  bool bFlag = true;
  bool bOpenWhenDone = false;
};
