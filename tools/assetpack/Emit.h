#pragma once
// Writes the pack: an assembly file that includes each embedded file's bytes
// (.incbin) and a C++ file with the table that registers all files before
// main.
#include <string>
#include <vector>

#include "assetpack/Manifest.h"
#include "assetpack/Stage.h"

bool WriteAssembly(const std::string& file, const std::vector<ManifestRow>& rows,
                   const std::vector<StagedFile>& files, uint64_t digest, std::string& error);

bool WriteTable(const std::string& file, const std::vector<ManifestRow>& rows,
                const std::vector<StagedFile>& files, std::string& error);
