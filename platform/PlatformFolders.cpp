/*
 * Finds the user's folders by trying an environment value first and a path under the home folder
 * second. The base folder functions take the first step through AbsoluteEnv and the second through
 * BelowHome, which rests on HomeFolder and so, at the last, on the account database. Documents,
 * Pictures and the like come from user-dirs.dirs in the config folder instead, with the usual name
 * under home as the fallback. An empty string travels up this chain to mean that the folder is
 * unknown.
 */
#include "platform/PlatformFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace Platform {
namespace {
// The size test spares the last character, so "///" becomes "/" while "/home/u//" becomes
// "/home/u".
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An environment value that the XDG rules accept: set and absolute.
std::string AbsoluteEnv(const char* name) {
  const char* value = getenv(name);
  // A variable that is set but empty fails here too, because its first character is the
  // terminating zero.
  if (!value || value[0] != '/') return std::string();
  return StripTrailingSlashes(value);
}

std::string AccountHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit; 16384 bytes serve then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw;
  struct passwd* result = nullptr;
  // getpwuid_r returns 0 with a null result when the account has no entry, so both are tested. The
  // strings of pw lie in buffer, which is why the path is copied before returning.
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) != 0 || !result ||
      !result->pw_dir || result->pw_dir[0] != '/') {
    return std::string();
  }
  return StripTrailingSlashes(result->pw_dir);
}

std::string BelowHome(const char* relative) {
  std::string home = HomeFolder();
  // An unknown home must stay empty: joining it would give "/.config", a folder at the root.
  return home.empty() ? std::string() : home + "/" + relative;
}

const char* EntryKey(UserFolder kind) {
  switch (kind) {
    case UserFolder::Documents: return "XDG_DOCUMENTS_DIR";
    case UserFolder::Pictures: return "XDG_PICTURES_DIR";
    case UserFolder::Music: return "XDG_MUSIC_DIR";
    case UserFolder::Videos: return "XDG_VIDEOS_DIR";
    case UserFolder::Desktop: return "XDG_DESKTOP_DIR";
  }
  return "";
}

const char* DefaultName(UserFolder kind) {
  switch (kind) {
    case UserFolder::Documents: return "Documents";
    case UserFolder::Pictures: return "Pictures";
    case UserFolder::Music: return "Music";
    case UserFolder::Videos: return "Videos";
    case UserFolder::Desktop: return "Desktop";
  }
  return "";
}

// One line of user-dirs.dirs: KEY="$HOME/rel" or KEY="/abs", with backslash
// escapes inside the quotes. Empty when the line is not this key's entry.
std::string ParseUserDirLine(const std::string& line, const std::string& key) {
  size_t p = line.find_first_not_of(" \t");
  // This matches only the start of a name; a longer key is turned away by the '=' test that
  // follows.
  if (p == std::string::npos || line.compare(p, key.size(), key) != 0) return std::string();
  p = line.find_first_not_of(" \t", p + key.size());
  if (p == std::string::npos || line[p] != '=') return std::string();
  p = line.find_first_not_of(" \t", p + 1);
  if (p == std::string::npos || line[p] != '"') return std::string();
  ++p;
  std::string prefix;
  // $HOME counts only as a whole word, so "$HOMES/a" is refused rather than read as the home
  // folder plus "S/a".
  if (line.compare(p, 5, "$HOME") == 0 && (p + 5 >= line.size() || line[p + 5] == '/' ||
                                            line[p + 5] == '"')) {
    prefix = HomeFolder();
    if (prefix.empty()) return std::string();
    p += 5;
  } else if (p >= line.size() || line[p] != '/') {
    return std::string();
  }
  std::string rest;
  for (; p < line.size() && line[p] != '"'; ++p) {
    // The character after a backslash is taken as it is, so an escaped quote does not end the
    // value. With home /home/u, "$HOME/a\"b" gives /home/u/a"b.
    if (line[p] == '\\' && p + 1 < line.size()) ++p;
    rest += line[p];
  }
  if (p >= line.size()) return std::string();  // no closing quote
  std::string path = StripTrailingSlashes(prefix + rest);
  return path.empty() ? std::string("/") : path;
}

std::string UserDirsEntry(UserFolder kind) {
  std::string config = ConfigHomeFolder();
  if (config.empty()) return std::string();
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line, found;
  // A file that cannot be opened fails the first read, which leaves found empty and sends
  // UserFolderPath to the default name.
  while (std::getline(in, line)) {
    std::string value = ParseUserDirLine(line, EntryKey(kind));
    if (!value.empty()) found = value;  // the last entry wins, as in a shell
  }
  return found;
}

// Anyone may create names in /tmp, so the folder is examined before use. lstat refuses a symbolic
// link, and the mask refuses group or other access: 0755 & 077 is 055, not 0.
bool IsPrivateFolderOfOurs(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}
}  // namespace

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  return home.empty() ? AccountHome() : home;
}

std::string DataHomeFolder() {
  std::string data = AbsoluteEnv("XDG_DATA_HOME");
  return data.empty() ? BelowHome(".local/share") : data;
}

std::string ConfigHomeFolder() {
  std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
  return config.empty() ? BelowHome(".config") : config;
}

std::string CacheHomeFolder() {
  std::string cache = AbsoluteEnv("XDG_CACHE_HOME");
  return cache.empty() ? BelowHome(".cache") : cache;
}

std::string UserFolderPath(UserFolder kind) {
  std::string entry = UserDirsEntry(kind);
  return entry.empty() ? BelowHome(DefaultName(kind)) : entry;
}

std::string RuntimeFolder() {
  std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
  struct stat st;
  if (!runtime.empty() && stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == getuid()) {
    return runtime;
  }
  std::string fallback = "/tmp/tarlen-" + std::to_string(getuid());
  // The result is not needed: on later calls the folder already exists and mkdir fails, and the
  // check below decides either way.
  mkdir(fallback.c_str(), 0700);
  return IsPrivateFolderOfOurs(fallback) ? fallback : std::string();
}

}  // namespace Platform
