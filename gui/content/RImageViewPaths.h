#pragma once
// RImageViewPaths: where the image view may read and write the files a map
// names. A map names its pictures by path ("File", "SourcePath"); a map
// received from someone else must not make the program read or copy any
// other file of the user's, so such paths are accepted only inside the
// data folder, with "___APPFOLDER_PLACEHOLDER___" expanded, "/" and "\"
// both taken as separators, ".." and links resolved. Imports choose a file
// name that no earlier import holds. Any thread; failures are empty
// results.
#include <string>

namespace RImageViewPaths {

constexpr char16_t kPlaceholder[] = u"___APPFOLDER_PLACEHOLDER___";

// The placeholder replaced by the data folder, "\" by "/".
std::u16string Expand(const std::u16string& stored);
// The data folder at the start of the path replaced by the placeholder.
std::u16string ToStored(const std::u16string& path);
// The last component of a stored path (either separator); empty for "",
// "." and "..".
std::u16string PlainFileName(const std::u16string& stored);
// The path with links and ".." resolved, when it lies inside the data
// folder; empty otherwise (also for relative paths).
std::u16string ResolveInsideDataFolder(const std::u16string& stored);
// A new empty file in the folder for an import of `source`: its file name,
// else the name with the seconds (RTime::Now) before the extension, else
// that with "-2", "-3" ... added. Made with exclusive creation, so two
// imports never share a target. Empty when none could be made.
std::u16string ReserveImportTarget(const std::u16string& folder, const std::u16string& source);

}  // namespace RImageViewPaths
