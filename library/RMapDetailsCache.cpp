/*
 * Remembers the facts of maps already read and ties a map's path to the name of its work folder.
 * That name is computed from the path alone, so a later run can work it out again: Sweep relies on
 * this to tell folders in use from leftovers, and Rename has to move folders because a new path
 * means a new name. A reader calls Find, then Store after a good read or Forget after a failed
 * one.
 */
#include "library/RMapDetailsCache.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

namespace {

uint64_t PathHash(const std::u16string& path) {
  // FNV-1a over the UTF-16 units: stable across runs, so a map finds the
  // folder an earlier run made for it.
  uint64_t hash = 1469598103934665603ull;
  for (char16_t c : path) {
    // Feeds in the whole 16-bit unit; the multiplication wraps modulo 2^64. Any change here gives
    // every work folder another name, and the next Sweep would delete the existing ones.
    hash ^= static_cast<uint64_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The separator check keeps siblings apart: maps/a/x.nodl lies below maps/a, maps/ab.nodl does
// not. The folder itself does not count as below.
bool IsBelow(const std::u16string& path, const std::u16string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (path[folder.size()] == u'/' || path[folder.size()] == u'\\');
}

// A plain rename: a work folder is a cache, so it is not worth the flush to
// disk that a move of the user's files makes (which waits for every
// preview just extracted).
bool MoveWorkFolder(const std::u16string& from, const std::u16string& to) {
  std::error_code error;
  const std::filesystem::path target(RStringUtils::ToUTF8(to));
  // Renaming onto a folder that still has files in it fails, so a leftover target goes first.
  if (std::filesystem::exists(target, error)) RFile::DeleteFolder(to);
  std::filesystem::rename(std::filesystem::path(RStringUtils::ToUTF8(from)), target, error);
  return !error;
}

}  // namespace

RMapDetailsCache& RMapDetailsCache::GetInstance() {
  // Never destroyed: workers may still ask while statics go away at exit.
  static auto* cache = new RMapDetailsCache;
  return *cache;
}

std::u16string RMapDetailsCache::WorkFolderName(const std::u16string& mapPath) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PathHash(mapPath)));
  return RFile::GetFileNameWithExtension(mapPath) + u"_" + RStringUtils::ToUTF16(hex);
}

std::u16string RMapDetailsCache::WorkFolderFor(const std::u16string& previewsRoot,
                                               const std::u16string& mapPath) {
  return RFile::CombinePath(previewsRoot, WorkFolderName(mapPath));
}

bool RMapDetailsCache::Find(const std::u16string& mapPath, RMapDetailsFacts& facts) const {
  RMapDetailsFacts kept;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(mapPath);
    if (it == m_entries.end()) return false;
    kept = it->second.facts;
  }
  // Checked on a copy with the lock released, so a slow disk does not hold up other workers. On a
  // miss the caller's facts stay as they were.
  if (!RFile::FileExists(mapPath) || RFile::GetFileSize64(mapPath) != kept.size ||
      RFile::GetModifiedTime(mapPath) != kept.fileTime) {
    return false;
  }
  if (kept.pictureRead && !RFile::FileExists(kept.picture)) return false;
  facts = std::move(kept);
  return true;
}

void RMapDetailsCache::Store(const std::u16string& mapPath, const std::u16string& workFolder,
                             const RMapDetailsFacts& facts) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries[mapPath] = Entry{workFolder, facts};
}

void RMapDetailsCache::Forget(const std::u16string& mapPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.erase(mapPath);
}

size_t RMapDetailsCache::Rename(const std::u16string& oldPath, const std::u16string& newPath) {
  if (oldPath.empty() || newPath.empty() || oldPath == newPath) return 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::u16string> moved;
  for (const auto& [path, entry] : m_entries) {
    // Paths are collected first because extracting and inserting while walking the table would
    // upset the walk.
    if (path == oldPath || IsBelow(path, oldPath)) moved.push_back(path);
  }
  for (const std::u16string& path : moved) {
    auto node = m_entries.extract(path);
    Entry& entry = node.mapped();
    // With /m/a renamed to /m/b, /m/a/x.nodl becomes /m/b plus /x.nodl; for the renamed map itself
    // the rest is empty.
    const std::u16string renamed = newPath + path.substr(oldPath.size());
    // A folder named after the old path would never be found again by the
    // new one: it moves too (a failed move keeps the old folder, still valid).
    if (!entry.workFolder.empty() &&
        RFile::GetFileNameWithExtension(entry.workFolder) == WorkFolderName(path)) {
      const std::u16string target =
          RFile::CombinePath(RFile::GetFolderPath(entry.workFolder), WorkFolderName(renamed));
      // A folder that is not on disk needs no move; the entry just takes the new name.
      if (!RFile::IsFolder(entry.workFolder) || MoveWorkFolder(entry.workFolder, target)) {
        if (entry.facts.picture.compare(0, entry.workFolder.size(), entry.workFolder) == 0) {
          entry.facts.picture = target + entry.facts.picture.substr(entry.workFolder.size());
        }
        entry.workFolder = target;
      }
    }
    node.key() = renamed;
    m_entries.insert(std::move(node));
  }
  return moved.size();
}

size_t RMapDetailsCache::Sweep(const std::u16string& previewsRoot,
                               const std::set<std::u16string>& listed) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      it = listed.count(it->first) ? std::next(it) : m_entries.erase(it);
    }
  }
  // Built from the listed paths, not from the table, so a folder made in an earlier run survives
  // while its map is listed, even with no entry for it.
  std::set<std::u16string> keep;
  for (const std::u16string& path : listed) keep.insert(WorkFolderName(path));
  std::vector<std::u16string> folders;
  if (!RFile::ListFolder(previewsRoot, folders, false, true, false, nullptr, nullptr, true)) {
    return 0;
  }
  size_t removed = 0;
  for (const std::u16string& name : folders) {
    if (keep.count(name)) continue;
    if (RFile::DeleteFolder(RFile::CombinePath(previewsRoot, name))) ++removed;
  }
  return removed;
}

// Forgets the facts only; the work folders stay on disk.
void RMapDetailsCache::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.clear();
}

size_t RMapDetailsCache::GetCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_entries.size();
}
