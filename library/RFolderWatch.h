#pragma once
// RFolderWatch: which files a few folders hold, known without a disk check
// each time it is asked. The cloud page asks for every status line whether
// the shown folder's counterparts in the side folders (Conflicts,
// Uploading, Downloading) hold the row's file; those folders are missing
// or nearly empty, and three disk checks a row were most of a status's
// cost.
//
// Set(folders, top) names the folders; Update() takes the changes seen
// since it was last called. Lacks(i, name) answers from a
// listing of folder i taken at the first question (no entries when it is
// missing) and kept while no change is seen: the folder, or for a missing
// one its deepest existing ancestor, and every folder from there up to
// `top` are watched (inotify). The kernel queues a change's event before
// the change's own call returns, so a file made before the question is
// always seen. Any event, a lost event or a failed watch forgets every
// listing, and the next question lists again. Only "lacks" is sure: false
// (an entry of that name, or nothing known, as without inotify) leaves the
// caller to check the disk.
//
// Main thread only (the page's); not copyable.
#include <cstddef>
#include <set>
#include <string>
#include <vector>

class RFolderWatch {
 public:
  RFolderWatch() = default;
  ~RFolderWatch();
  RFolderWatch(const RFolderWatch&) = delete;
  RFolderWatch& operator=(const RFolderWatch&) = delete;

  // The folders to answer for (full paths below `top`); what was known of
  // others is forgotten.
  void Set(std::vector<std::u16string> folders, const std::u16string& top);
  const std::vector<std::u16string>& GetFolders() const { return vFolders; }
  // Takes the changes seen since the last call: any forgets every listing.
  // Called before a round of questions.
  void Update();
  // Folder i surely holds no entry of that name (directly), as of the last
  // Update.
  bool Lacks(size_t i, const std::u16string& name);

 private:
  bool Open();
  // Reads the queued events; true when there was any (or the read failed).
  bool Drain();
  void Forget();
  // Lists folder i and watches what a change of it would touch; false
  // (nothing known) when a watch fails or the folders moved meanwhile.
  bool Look(size_t i);
  bool WatchChain(const std::u16string& from);

  int iFd = -1;
  bool bOpenFailed = false;
  std::vector<std::u16string> vFolders;
  std::u16string sTop;
  std::vector<bool> vKnown;
  std::vector<std::set<std::u16string>> vEntries;
  std::vector<int> vWatches;
};
