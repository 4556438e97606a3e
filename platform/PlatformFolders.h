#pragma once
// The user's folders, following the XDG base and user directory rules.
// Paths are UTF-8 without a trailing '/'; each is read afresh on every call
// (nothing is created here) and is empty when it cannot be known.
#include <string>

namespace Platform {

enum class UserFolder { Documents, Pictures, Music, Videos, Desktop };

// $HOME when it is an absolute path, else the account's home folder.
std::string HomeFolder();
// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string DataHomeFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string ConfigHomeFolder();
// $XDG_CACHE_HOME when absolute, else ~/.cache.
std::string CacheHomeFolder();
// The entry of user-dirs.dirs in the config folder ("$HOME/..." or an
// absolute path), else the folder of the usual name under the home folder.
// The folder need not exist.
std::string UserFolderPath(UserFolder kind);
// $XDG_RUNTIME_DIR when it is an absolute folder of ours; otherwise a
// private folder /tmp/tarlen-<uid> (created with mode 0700 and checked to be
// ours); empty when neither can be had.
std::string RuntimeFolder();

}  // namespace Platform
