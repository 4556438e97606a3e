#pragma once
// RMapDetailsCache: the details of the maps already read, kept by map path
// while the map's size and last-write time stay those that were read, so
// that a rebuild of a list opens only the maps that changed. Each map has
// one work folder of its own (WorkFolderFor), which keeps its extracted
// "Preview.jpg"; kept details whose picture has gone count as absent. A
// rename keeps a map's (or a whole folder's) details and moves their work
// folders along; Sweep removes work folders of maps no longer listed.
// Process-wide, any thread (one lock, held only for the table itself; the
// disk is touched outside it except by Rename's folder moves). Nothing
// fails loudly: a miss just means the map is read again.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "library/RMapDetails.h"

class RMapDetailsCache {
 public:
  static RMapDetailsCache& GetInstance();

  // The kept facts when the map's size and last-write time are unchanged
  // and the picture read with them still exists; false otherwise.
  bool Find(const std::u16string& mapPath, RMapDetailsFacts& facts) const;
  // Keeps what a read of the map learnt (the size and time in the facts
  // are those compared by Find).
  void Store(const std::u16string& mapPath, const std::u16string& workFolder,
             const RMapDetailsFacts& facts);
  void Forget(const std::u16string& mapPath);
  // After a successful rename of a map, or of a folder (every map below
  // it): the details follow the new path; work folders named after the old
  // path take the new path's name. Number of maps moved.
  size_t Rename(const std::u16string& oldPath, const std::u16string& newPath);
  // Forgets every map not in `listed` (absolute map paths) and deletes the
  // folders directly in previewsRoot that are not the work folder of a
  // listed map. Number of folders deleted.
  size_t Sweep(const std::u16string& previewsRoot, const std::set<std::u16string>& listed);
  void Clear();
  size_t GetCount() const;

  // The one work folder of a map: previewsRoot + "/" + the map's file name
  // + "_" + 16 hex digits of its whole path (distinct maps of one name get
  // distinct folders).
  static std::u16string WorkFolderFor(const std::u16string& previewsRoot,
                                      const std::u16string& mapPath);
  static std::u16string WorkFolderName(const std::u16string& mapPath);

 private:
  struct Entry {
    std::u16string workFolder;
    RMapDetailsFacts facts;
  };
  mutable std::mutex m_mutex;
  std::unordered_map<std::u16string, Entry> m_entries;
};
