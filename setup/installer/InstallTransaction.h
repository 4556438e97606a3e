#pragma once
// What one run of the installer changed, so that a run that fails or is
// cancelled can be undone: the folders it made, the files it wrote (each
// written beside its target and renamed over it, the old file kept under a
// second name until the end) and the files the desktop's tools changed.
// Rollback puts every earlier file back under its name (same content and
// time) and removes what this run added; Commit lets the old files go.
// A transaction that is neither committed nor rolled back rolls back when
// destroyed. One thread; failures are results.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class InstallTransaction {
 public:
  InstallTransaction() = default;
  ~InstallTransaction();
  InstallTransaction(const InstallTransaction&) = delete;
  InstallTransaction& operator=(const InstallTransaction&) = delete;

  // Creates the folder with every missing parent; true when it is a folder
  // afterwards. The folders it made go on rollback with what they hold.
  bool MakeFolderTree(const std::string& folder);
  // One level only; true when it is a folder afterwards.
  bool MakeFolder(const std::string& folder);

  // Called after each chunk with the bytes written so far; false stops the
  // write (the target is then untouched).
  using ChunkHandler = std::function<bool(uint64_t written)>;
  // Writes `size` bytes into a new file beside `target` (in chunks of
  // `chunk` bytes when not 0, else in one write), gives it `mode`, and
  // renames it over the target. False, the target as it was, on any
  // failure or when the handler stops it.
  bool WriteFile(const std::string& target, const void* data, uint64_t size, mode_t mode,
                 uint64_t chunk = 0, const ChunkHandler& onChunk = {});
  bool WriteFile(const std::string& target, const std::string& bytes, mode_t mode) {
    return WriteFile(target, bytes.data(), bytes.size(), mode);
  }
  // Before another program changes or makes `path`: its present state (the
  // file, or its absence) comes back on rollback.
  bool Preserve(const std::string& path);
  // Run on rollback, last, in reverse order (tools that rebuild caches).
  void OnRollback(std::function<void()> undo);

  void Commit();
  void Rollback();

 private:
  struct Change {
    std::string path;
    std::string aside;  // the earlier file's second name; empty: there was none
  };
  const Change* Find(const std::string& path) const;
  // Records `path` before it changes; false when its earlier file cannot be kept.
  bool Keep(const std::string& path);

  std::vector<Change> m_changes;
  std::vector<std::string> m_createdFolders;
  std::vector<std::function<void()>> m_undo;
  bool m_open = true;
};
