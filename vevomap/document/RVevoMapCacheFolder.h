#pragma once
// The folders a map document lives in besides its file: the default maps
// folder and each map's cache folder in the data folder. A map path P has
// the cache folder <data folder>/.TEMP/<MD5 of P's UTF-8, 32 upper-case hex
// digits>_<P's extension without the dot> (empty when P has none), so two
// spellings of one file (case, separators) name two folders. "path.txt" in
// a cache folder names its map, with the data folder's path written as
// "___APPFOLDER_PLACEHOLDER___" so that a moved data folder still matches.
// Any thread; nothing here takes a lock. Failures are empty or false
// results.
#include <cstdint>
#include <map>
#include <string>

// The cache folder of a map path, named only: nothing on disk changes.
std::u16string GetDocumentCacheFolder(const std::u16string& path);
// With create, a missing folder is made with its parents (created tells
// whether it was made now) and "path.txt" is written again in any case.
std::u16string GetDocumentCacheFolder(const std::u16string& path, bool create, bool* created);
// Writes the map path into the folder's "path.txt" (the folder made when
// missing), the data folder's path replaced by the placeholder.
bool WriteCachePathFile(const std::u16string& folder, const std::u16string& path);
// The map path stored in a cache folder's "path.txt", the placeholder
// replaced by the data folder; a path written on Windows ("\" separators
// only) reads with "/". "" when the file is missing or unreadable.
std::u16string ReadCachePathFile(const std::u16string& folder);
// Every map cache folder left in the data folder's ".TEMP": the folders
// whose path ends in "_nodl" and that hold "path.txt", each with the newest
// modification time (seconds since 1970) of its own files, 0 when it has
// none. Work folders (".TEMP/Loading", "Saving", "7ZipAccessible") never
// qualify.
void ListCachedMaps(std::map<std::u16string, int64_t>& folders);
// After a map file or a folder of maps was renamed or moved: every cache
// folder of ".TEMP" and every backup of ".Archive" whose "path.txt" names
// the old path (or a map below the old folder) takes the name and the
// "path.txt" of the new path, so that a moved map is never taken for a
// deleted one. A folder already under the new name belonged to an older map
// of that path and is replaced. When a folder cannot be moved it keeps its
// name and its "path.txt" names the new path; false then.
bool RebaseCachedMapPaths(const std::u16string& oldPath, const std::u16string& newPath);
// RFile::RemoveReplacementLeftovers beside every map that a cache folder
// of ".TEMP" or a backup of ".Archive" names. Run once at start-up.
void RemoveReplacementLeftoversOfKnownMaps();
// <data folder>/Maps, created with its missing parents when it is not a
// folder.
std::u16string GetDefaultMapsFolder();
