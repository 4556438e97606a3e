#pragma once
// File-system services over UTF-8 paths: attributes, listing, folders, links,
// renames and the safe replacement of a file's content. Every call reports
// failure by its result; none throws.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

struct FileInfo {
  bool isFolder = false;      // after following a symbolic link
  bool isSymlink = false;     // the path itself is a symbolic link
  bool readOnly = false;      // the owner write bit is clear
  uint64_t size = 0;          // 64-bit: files over 4 GiB are not truncated
  int64_t modifiedTime = 0;   // seconds since 1970-01-01 UTC
};

// Attributes of what the path names, following symbolic links. False when
// the path (or a link's target) does not exist.
bool GetFileInfo(const std::string& path, FileInfo& info);
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
// What tells a file and a version of its content apart: device and inode,
// size and modification time.
struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;  // since 1970
  int64_t modifiedNanoseconds = 0;
  bool IsSameFile(const FileVersion& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator==(const FileVersion& other) const = default;
};
// Of what the path names, following links; false when it does not exist.
bool GetFileVersion(const std::string& path, FileVersion& version);
// Of an open file.
bool GetFileVersion(int fd, FileVersion& version);
// Whether both paths, links followed, name one existing file or folder (a
// link, a hard link, a bind mount, another spelling of the path).
bool IsSameFile(const std::string& a, const std::string& b);

// A regular file (following links): not a folder, device, pipe or socket.
bool IsFile(const std::string& path);
// The path itself is a symbolic link, whatever it points to (or not).
bool IsSymlink(const std::string& path);
// A regular file that opens for reading (opened without blocking on a pipe).
bool CanOpenForReading(const std::string& path);

// Read-only is the absence of write permission: setting it clears every
// write bit, clearing it gives the owner write permission back. Follows links.
bool SetReadOnly(const std::string& path, bool readOnly);
bool SetModifiedTime(const std::string& path, int64_t seconds);

// One folder level; true when it was created.
bool MakeFolder(const std::string& path);
// An empty folder.
bool RemoveFolder(const std::string& path);
// A file or a symbolic link (the link itself, never its target).
bool RemoveFile(const std::string& path);

enum class RenameResult { Done, CrossDevice, Failed };
// Renames within one file system. With replace an existing file at `to` is
// replaced atomically; without it an existing `to` makes it fail.
RenameResult RenamePath(const std::string& from, const std::string& to, bool replace);

struct FolderEntry {
  std::string name;
  bool isFolder = false;   // after following a link; a dangling link is a file
  bool isSymlink = false;  // the entry itself is a symbolic link
  uint64_t size = 0;       // 0 for folders
  // From the same status call: a regular file (after following a link) and
  // its modification time, seconds since 1970 (0 for folders).
  bool isFile = false;
  int64_t modifiedTime = 0;
};
// The folder's entries in the order the system enumerates them, without
// "." and "..". False (entries untouched) when it cannot be opened.
// Without `withInfo` the size and time of plain files and folders stay 0:
// their kind comes from the listing itself, with no status call per entry.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries,
                bool withInfo = true);
bool CanListFolder(const std::string& path);

// Writes a file's new content into a temporary file in the target's folder;
// Commit flushes it to disk and renames it over the target, so the target is
// either the old file or the complete new one. An uncommitted temporary file
// is removed by Discard or the destructor.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // A target that is a symbolic link is resolved, so the link keeps
  // pointing at the new content. With privateToUser the file gets mode 0600;
  // otherwise an existing target's permissions are kept, a new one gets the
  // default (0666 less the umask).
  bool Open(const std::string& target, bool privateToUser = false);
  bool Write(const void* data, uint64_t size);
  // Appends `size` bytes of the open file `source` from `offset`, copied by
  // the kernel where it can (no pass through this process's memory).
  bool WriteFrom(int source, uint64_t offset, uint64_t size);
  // Starts writing to the disk what was written since the last call,
  // without waiting for it, so that a large file's Commit finds less left
  // to wait for. Only a hint: nothing fails.
  void StartWriteBack();
  // Gives the new file these permission bits and modification time.
  bool SetAttributes(uint32_t mode, int64_t modifiedSeconds, int64_t modifiedNanoseconds);
  // With replace an existing target is replaced; without it the commit fails
  // when a target exists by then.
  bool Commit(bool replace);
  // Commit for the copy of a move: once the new file holds the target's
  // place, `source` is removed (see PlaceMovedFile).
  bool CommitMove(bool replace, const std::string& source);
  void Discard();
  // The temporary file, open for reading too (-1 when none), and the bytes
  // written to it.
  int Descriptor() const { return m_fd; }
  uint64_t Written() const { return m_written; }

 private:
  // Flushes and closes the temporary file; on failure it is removed.
  bool CloseDurably();
  int m_fd = -1;
  std::string m_target;
  std::string m_temp;
  // Bytes written, and how many of them were handed to StartWriteBack.
  uint64_t m_written = 0;
  uint64_t m_writtenBack = 0;
};

// The whole content replaced safely (see ReplacementFile). Fails when the
// target exists and is read-only.
bool WriteFileReplacing(const std::string& path, const void* data, uint64_t size,
                        bool privateToUser = false);
// The temporary files of WriteFileReplacing and CopyFileSafely are named
// ".tarlen-PID-N.tmp" after the writing process: a new such name beside the
// target (it may exist by now: create it exclusively). True, with that PID,
// for such a name.
std::string TempNameBeside(const std::string& target);
bool ParseTempFileName(const std::string& name, int64_t& pid);

// The names of the old files that a replacement keeps beside their target
// until it is done, ".tarlen-replaced-PID-N". True, with that PID, for such
// a name.
std::string AsideNameBeside(const std::string& target);
bool ParseAsideFileName(const std::string& name, int64_t& pid);

// The end of a move done by copying: `temp`, a complete copy of `source`
// already on disk in the target's folder, is renamed over `target` (the
// folder flushed), and only then is the source removed. The path holds the
// old file until the rename and the new one after it, whenever the process
// is stopped. A source that cannot be removed undoes the move: the old
// target comes back from a second name it got before the rename (a hard
// link), or, where the file system has none, the move is refused before the
// rename when the source's folder may not be written; a new target that
// replaced nothing is removed. `temp` is gone in every case.
bool PlaceMovedFile(const std::string& temp, const std::string& target, bool replace,
                    const std::string& source);
// A file moved where no rename reaches (another file system): copied with
// its permissions and time through a temporary file beside the target,
// then placed as PlaceMovedFile does.
bool MoveFileByCopy(const std::string& source, const std::string& target, bool replace);

// For tests that stop a process between the steps of a replacement by copy
// or observe them: called on the replacing thread after each step. Null
// (the default) calls nothing.
enum class ReplaceStep {
  Copying,        // the temporary file holds the first part of the copy
  Written,        // the temporary file is complete and on disk
  OldKept,        // the old target has its second name
  Placed,         // the new file holds the target's path
  SourceRemoved,  // the source of a move is gone
  Finished,       // the old target's second name is gone
};
using ReplaceStepHook = void (*)(ReplaceStep step);
void SetReplaceStepHook(ReplaceStepHook hook);
// For tests without a second file system: renames between the inside and
// the outside of `folder` fail as across file systems. Empty (the default)
// simulates nothing.
void SetSimulatedFileSystem(const std::string& folder);

// Copies through a temporary file beside the target: a failed copy leaves an
// existing target untouched, and so does a source that changed (size or
// modification time) while it was read. keepAttributes carries the permission bits and
// the modification time over, as a move does.
bool CopyFileSafely(const std::string& source, const std::string& target, bool replace,
                    bool keepAttributes);
// Gives a regular file a second name on its file system: `target`, which
// must not exist yet. The file's data is on disk and its modification time
// is now before the name appears, as after a CopyFileSafely. For files that
// never change once written (two names then cost one copy of the data).
// False, changing nothing, when the target exists or the file system
// refuses (another file system, no hard links): the caller copies instead.
bool LinkFileDurably(const std::string& source, const std::string& target);
// Starts writing a regular file's changed data to disk and returns without
// waiting for it, so that a later flush of the file (LinkFileDurably's)
// finds little left to write. Promises nothing about durability; false when
// the path is no regular file or the system refuses.
bool StartWritingToDisk(const std::string& path);
// Reads a whole regular file, looping over short reads (sizes are 64-bit).
// Devices, pipes and sockets are refused without blocking.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The whole regular file in one new buffer of its exact size. `size` is set
// once the file is open (0 when its size cannot be read, or it is not a
// regular file). Null for a file that does not open, an empty one, one that
// cannot be allocated or read completely.
std::unique_ptr<uint8_t[]> ReadFileBuffer(const std::string& path, uint64_t& size);

}  // namespace Platform
