// Reading, writing, copying, moving and deleting single files.
// Files are replaced only once their new content is complete (a temporary
// file beside the target, flushed, then renamed over it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformThread.h"

namespace {
// The old folder is renamed aside first (the caller deletes it once the
// source holds its place); a failed move puts it back.
bool MoveFolderOverExisting(const std::string& source, const std::string& target,
                            std::string& aside) {
  aside = Platform::AsideNameBeside(target);
  if (Platform::RenamePath(target, aside, false) != Platform::RenameResult::Done) return false;
  if (Platform::RenamePath(source, target, false) == Platform::RenameResult::Done) return true;
  Platform::RenamePath(aside, target, false);
  return false;
}

bool EnsureParentFolder(const std::u16string& path) {
  std::u16string folder = RFile::GetFolderPath(path);
  return folder.empty() || RFile::IsFolder(folder) || RFile::CreateFolderTree(folder);
}
}  // namespace

bool RFile::ReadTextFile(const std::u16string& path, std::u16string& text) {
  std::string bytes;
  if (!Platform::ReadWholeFile(ToSystemPath(path), bytes)) return false;
  // The whole file, zero bytes included: a text cut at its first zero would
  // lose the rest without a word.
  RStringUtils::ToUTF16Into(bytes, text);
  return true;
}

std::u16string RFile::ReadTextFileString(const std::u16string& path) {
  std::u16string text;
  ReadTextFile(path, text);
  return text;
}

bool RFile::ReadTextFileRetry(const std::u16string& path, std::u16string& text, int tries,
                              uint32_t pauseMs) {
  for (int i = 0; i < tries; ++i) {
    if (ReadTextFile(path, text)) return true;
    RDevice::Sleep(pauseMs);  // tests replace the pause through RDevice
  }
  return false;
}

bool RFile::ReadTextFileA(const std::u16string& path, std::string& bytes) {
  return Platform::ReadWholeFile(ToSystemPath(path), bytes);
}

std::unique_ptr<uint8_t[]> RFile::ReadFileData(const std::u16string& path, uint64_t& size) {
  return Platform::ReadFileBuffer(ToSystemPath(path), size);
}

bool RFile::ReadFileBase64(const std::u16string& path, std::u16string& base64) {
  uint64_t size = 0;
  std::unique_ptr<uint8_t[]> data = ReadFileData(path, size);
  if (!data) return false;
  std::u16string encoded;
  RStringUtils::Base64EncodeW(data.get(), static_cast<size_t>(size), encoded);
  base64 += encoded;
  return true;
}

bool RFile::OpenInputStream(std::ifstream& stream, const std::u16string& path) {
  if (stream.is_open()) stream.close();
  stream.clear();
  // Only regular files are streams to read: a pipe would block the open for
  // ever and a device such as /dev/zero never ends. The file is opened
  // without blocking and checked, and the stream then opens that very file
  // through its descriptor, whatever the path names meanwhile.
  const int fd = open(ToSystemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    stream.open("/proc/self/fd/" + std::to_string(fd), std::ios::in | std::ios::binary);
  }
  close(fd);
  return stream.is_open();
}

bool RFile::OpenOutputStream(std::ofstream& stream, const std::u16string& path, bool append) {
  if (stream.is_open()) stream.close();
  stream.clear();
  stream.open(ToSystemPath(path),
              std::ios::out | std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  return stream.is_open();
}

bool RFile::WriteTextFile(const std::u16string& path, const std::u16string& text,
                          std::ostream* stream) {
  return WriteTextFileA(path, RStringUtils::ToUTF8(text), stream);
}

bool RFile::WriteTextFileRetry(const std::u16string& path, const std::u16string& text,
                               int tries, uint32_t pauseMs, std::ostream* stream) {
  if (tries < 1) return false;
  std::string bytes = RStringUtils::ToUTF8(text);
  for (int i = 0; i < tries; ++i) {
    if (WriteTextFileA(path, bytes, stream)) return true;
    RDevice::Sleep(pauseMs);  // tests replace the pause through RDevice
  }
  return false;
}

bool RFile::WriteTextFileA(const std::u16string& path, const std::string& bytes,
                           std::ostream* stream) {
  if (stream) {
    stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(*stream);
  }
  return WriteFileData(path, bytes.data(), bytes.size());
}

bool RFile::WriteFileData(const std::u16string& path, const void* data, uint64_t size) {
  return Platform::WriteFileReplacing(ToSystemPath(path), data, size, false);
}

bool RFile::WriteProtectedFile(const std::u16string& path, const void* data, uint64_t size) {
  return Platform::WriteFileReplacing(ToSystemPath(path), data, size, true);
}

bool RFile::CreateEmptyFile(const std::u16string& path) {
  return Platform::WriteFileReplacing(ToSystemPath(path), "", 0, false);
}

bool RFile::FileExists(const std::u16string& path) {
  return !path.empty() && Platform::IsFile(ToSystemPath(path));
}

bool RFile::IsReadable(const std::u16string& path) {
  return Platform::CanOpenForReading(ToSystemPath(path));
}

uint64_t RFile::GetFileSize64(const std::u16string& path) {
  Platform::FileInfo info;
  return Platform::GetFileInfo(ToSystemPath(path), info) ? info.size : 0;
}

// Sizes are 64-bit everywhere, so this gives the whole size as well.
uint64_t RFile::GetFileSize(const std::u16string& path) { return GetFileSize64(path); }

// Open handles do not hide a file's time on this system; folders give 0.
int64_t RFile::GetModifiedTime(const std::u16string& path) {
  Platform::FileInfo info;
  if (!Platform::GetFileInfo(ToSystemPath(path), info) || info.isFolder) return 0;
  return info.modifiedTime;
}

std::u16string RFile::GetMimeType(int kind) {
  switch (kind) {
    case 1: return u"application/octet-stream";
    case 2: return u"application/text";
    case 3: return u"image/svg+xml";
    case 4:
    case 12: return u"text/xml";
    case 5: return u"application/pdf";
    case 6: return u"image/jpeg";
    case 7: return u"image/png";
    case 8: return u"image/tga";
    case 9: return u"image/bmp";
    case 10: return u"image/*";
    case 11: return u"text/html";
    default: return std::u16string();
  }
}

// The target is never deleted or truncated up front: the copy is written
// beside it and renamed into place, so a failed copy leaves it intact.
bool RFile::CopyFile(const std::u16string& source, const std::u16string& target,
                     bool overwrite) {
  std::string systemTarget = ToSystemPath(target);
  if (Platform::IsFolder(systemTarget)) return false;
  if (!overwrite && FileExists(target)) return false;
  if (!EnsureParentFolder(target)) return false;
  // A file copied onto itself (through a link or another spelling) is
  // already there; copying would only replace it by a new file of its own.
  if (Platform::IsSameFile(ToSystemPath(source), systemTarget)) return true;
  // The copy takes over the target's permissions; a read-only target must
  // not turn the new copy read-only (the replaced file is gone, not kept).
  if (overwrite && FileExists(target)) SetReadOnly(target, false, false);
  return Platform::CopyFileSafely(ToSystemPath(source), systemTarget, overwrite, false);
}

// An existing target is replaced in one step (a rename over it), never
// deleted before the source has taken its place.
bool RFile::Move(const std::u16string& source, const std::u16string& target, bool replace,
                 bool copyMayOverwrite) {
  if (source == target) return true;
  std::string from = ToSystemPath(source);
  std::string to = ToSystemPath(target);
  // One file under two names (a link onto what it names, a hard link, a bind
  // mount) is where it should be: moving a name over the other, or copying
  // and deleting the source, would lose it.
  if (Platform::IsSameFile(from, to)) return true;
  bool sourceIsFolder = Platform::IsFolder(from);
  if (!sourceIsFolder && !FileExists(source)) return false;
  if (!EnsureParentFolder(target)) return false;
  if (sourceIsFolder) {
    if (Platform::IsFolder(to)) {
      std::string aside;
      if (!replace || !MoveFolderOverExisting(from, to, aside)) return false;
      DeleteFolder(FromSystemName(aside));
      return true;
    }
    // Folders are not copied across file systems; such a move fails.
    return Platform::RenamePath(from, to, false) == Platform::RenameResult::Done;
  }
  bool targetExists = !target.empty() && Platform::IsFile(to);
  if (targetExists && !replace) return false;
  if (Platform::RenamePath(from, to, targetExists) == Platform::RenameResult::Done) return true;
  // The old target holds its path until the complete copy is renamed over
  // it, and comes back when the source cannot be removed: a read-only
  // folder leaves both files as they were, not a copy reported as a move.
  return Platform::MoveFileByCopy(from, to, replace || copyMayOverwrite);
}

bool RFile::MoveArgs(std::u16string source, std::u16string target, bool replace,
                     bool copyMayOverwrite) {
  return Move(source, target, replace, copyMayOverwrite);
}

// Names are case-sensitive here, so a change of case only is a real rename.
bool RFile::Rename(const std::u16string& oldPath, const std::u16string& newPath) {
  if (oldPath.empty() || newPath.empty()) return false;
  if (oldPath == newPath) return true;
  std::string from = ToSystemPath(oldPath);
  std::string to = ToSystemPath(newPath);
  Platform::RenameResult result = Platform::RenamePath(from, to, false);
  if (result == Platform::RenameResult::Done) return true;
  if (result != Platform::RenameResult::CrossDevice || !Platform::IsFile(from)) return false;
  // A source that cannot be removed keeps its place, and the copy goes.
  return Platform::MoveFileByCopy(from, to, false);
}

// Deleting needs write access to the folder, not to the file, so the file's
// read-only attribute is left as it is. A link is removed, not its target.
bool RFile::DeleteFile(const std::u16string& path) {
  if (path.empty()) return false;
  std::string system = ToSystemPath(path);
  // Pipes and sockets are files to delete too, though not to read.
  const bool present = Platform::PathExists(system) && !Platform::IsFolder(system);
  if (!Platform::IsSymlink(system) && !present) return false;
  return Platform::RemoveFile(system);
}

bool RFile::SetReadOnly(const std::u16string& path, bool readOnly, bool recursive) {
  if (path.empty()) return false;
  std::string system = ToSystemPath(path);
  if (!Platform::IsFolder(system)) {
    return Platform::PathExists(system) && Platform::SetReadOnly(system, readOnly);
  }
  if (!Platform::SetReadOnly(system, readOnly)) return false;
  if (!recursive) return true;
  std::vector<Platform::FolderEntry> entries;
  if (!Platform::ListFolder(system, entries)) return false;
  for (const Platform::FolderEntry& entry : entries) {
    // A link's target lies elsewhere and is not ours to change.
    if (entry.isSymlink) continue;
    std::u16string child = path + kSeparator + FromSystemName(entry.name);
    if (!SetReadOnly(child, readOnly, true)) return false;
  }
  return true;
}

void RFile::RemoveFilesPresentIn(std::vector<std::u16string>& paths,
                                 const std::u16string& baseFolder,
                                 const std::u16string& otherFolder) {
  std::vector<std::u16string> kept;
  for (const std::u16string& path : paths) {
    std::u16string counterpart = otherFolder + kSeparator + GetRelativePath(path, baseFolder);
    if (!FileExists(counterpart)) kept.push_back(path);
  }
  paths.swap(kept);
}

void RFile::FilterByExtension(std::vector<std::u16string>& paths,
                              const std::set<std::u16string>& extensions) {
  std::vector<std::u16string> kept;
  for (const std::u16string& path : paths) {
    std::u16string extension = RStringUtils::ToLower(GetExtension(path));
    if (!extension.empty() && extensions.count(extension)) kept.push_back(path);
  }
  paths.swap(kept);
}
