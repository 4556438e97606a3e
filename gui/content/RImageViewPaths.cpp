/*
 * Converts picture paths between the form a map stores and real paths on disk, and finds free
 * names for imported copies. Comparisons are made on plain text, so separators are turned into "/"
 * first. ResolveInsideDataFolder passes a stored path through Expand and RealPath, then lets
 * IsBelow decide. A failed step gives an empty string, and no state is kept between calls.
 */
#include "gui/content/RImageViewPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"

namespace RImageViewPaths {

namespace {

std::u16string WithSlashes(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'\\') c = u'/';
  }
  return text;
}

std::u16string DataFolder() { return WithSlashes(RFile::GetAppDataFolder()); }

// The character after the folder must be a slash: for "/data", "/data/a.png" passes but
// "/database/a.png" and "/data/" do not. An empty folder contains nothing, so a RealPath failure
// on the folder refuses the path.
bool IsBelow(const std::u16string& path, const std::u16string& folder) {
  return !folder.empty() && path.size() > folder.size() + 1 &&
         path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == u'/';
}

// Real path: the existing part's links resolved, "." and ".." folded.
std::u16string RealPath(const std::u16string& path) {
  std::error_code error;
  const std::filesystem::path real =
      std::filesystem::weakly_canonical(std::filesystem::path(RStringUtils::ToUTF8(path)), error);
  if (error) return {};
  return RStringUtils::ToUTF16(real.lexically_normal().string());
}

}  // namespace

std::u16string Expand(const std::u16string& stored) {
  std::u16string text = stored;
  const std::u16string placeholder(kPlaceholder);
  if (text.compare(0, placeholder.size(), placeholder) == 0) {
    text = RFile::GetAppDataFolder() + text.substr(placeholder.size());
  }
  return WithSlashes(text);
}

std::u16string ToStored(const std::u16string& path) {
  const std::u16string folder = DataFolder();
  const std::u16string slashed = WithSlashes(path);
  // The cut keeps the slash, so "/data/a.png" becomes the placeholder plus "/a.png" and Expand can
  // join it again.
  if (IsBelow(slashed, folder)) return kPlaceholder + slashed.substr(folder.size());
  return path;
}

std::u16string PlainFileName(const std::u16string& stored) {
  const std::u16string slashed = WithSlashes(stored);
  const size_t slash = slashed.rfind(u'/');
  std::u16string name = slash == std::u16string::npos ? slashed : slashed.substr(slash + 1);
  if (name == u"." || name == u"..") return {};
  return name;
}

std::u16string ResolveInsideDataFolder(const std::u16string& stored) {
  const std::u16string expanded = Expand(stored);
  // Checked before RealPath, which could resolve a relative path against the working directory.
  if (expanded.empty() || expanded[0] != u'/') return {};
  // The folder is resolved as well, because a data folder reached through a link would otherwise
  // never match the resolved path.
  const std::u16string folder = RealPath(DataFolder());
  const std::u16string real = RealPath(expanded);
  return IsBelow(real, folder) ? real : std::u16string();
}

std::u16string ReserveImportTarget(const std::u16string& folder, const std::u16string& source) {
  const std::u16string fileName = PlainFileName(source);
  if (fileName.empty()) return {};
  // A dot at index 0 starts a name, not an extension, so ".png" is all stem.
  const size_t dot = fileName.rfind(u'.');
  const std::u16string stem = dot == std::u16string::npos || dot == 0 ? fileName
                                                                       : fileName.substr(0, dot);
  const std::u16string extension =
      dot == std::u16string::npos || dot == 0 ? std::u16string() : fileName.substr(dot);
  const std::u16string timed = stem + RTime::NowAsWText();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::u16string name = attempt == 0   ? fileName
                          : attempt == 1 ? timed + extension
                                         : timed + u"-" +
                                               RStringUtils::ToUTF16(std::to_string(attempt)) +
                                               extension;
    const std::u16string target = RFile::CombinePath(folder, name, u'/');
    const int fd = ::open(RStringUtils::ToUTF8(target).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::close(fd);
      return target;
    }
    // Only a taken name is worth another try; other errors, such as a missing folder, end the
    // search.
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace RImageViewPaths
