#pragma once
// The folders a map document lives in besides its file: the default maps
// folder and each map's cache folder in the data folder. A map path P has
// the cache folder <data folder>/.TEMP/<MD5 of P's UTF-8, 32 upper-case hex
// digits>_<P's extension without the dot> (empty when P has none), so two
// spellings of one file (case, separators) name two folders. "path.txt" in
// a cache folder names its map, with the data folder's path written as
// "___APPFOLDER_PLACEHOLDER___" so that a moved data folder still matches.
// Any thread; nothing here takes a lock.
#include <string>

// The cache folder of a map path, named only: nothing on disk changes.
std::u16string GetDocumentCacheFolder(const std::u16string& path);
// The map path stored in a cache folder's "path.txt", the placeholder
// replaced by the data folder; "" when the file is missing or unreadable.
std::u16string ReadCachePathFile(const std::u16string& folder);
// <data folder>/Maps, created with its missing parents when it is not a
// folder.
std::u16string GetDefaultMapsFolder();
