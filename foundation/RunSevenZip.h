#pragma once
// 7z archives in-process. RunSevenZip interprets the argument vectors of the
// 7-Zip console program that the calls below build ("x", "a ... -mx0", "t")
// and answers whether that program would have ended with success. Every
// failure, a damaged or hostile archive included, is just false.
#include <string>
#include <vector>

// args: the command letter, then switches and paths; no program name.
// Synchronous, holds no lock of the program, never throws.
bool RunSevenZip(const std::vector<std::u16string>& args);

// "x" [-o<folder>] <archive>: every item below folder (the current folder
// when folder is empty).
bool ArchiveExtract(const std::u16string& archive, const std::u16string& folder);
// "x" [-o<folder>] <archive> <names...>: only the named items (a named
// folder brings its whole tree).
bool ArchiveExtractFiles(const std::u16string& archive, const std::u16string& folder,
                         const std::vector<std::u16string>& files);
// "a" <archive> <paths...> "-mx0": files and folder trees stored without
// compression, replacing items of the same name in an existing archive.
bool ArchiveAddStored(const std::vector<std::u16string>& files, const std::u16string& archive);
// "t" <archive>: reads and checks every item.
bool ArchiveTest(const std::u16string& archive);

// True when path is an existing file (not a folder) whose first six bytes
// are the 7z signature 37 7A BC AF 27 1C.
bool ArchiveIsSevenZip(const std::u16string& path);
