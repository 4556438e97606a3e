#pragma once
// The staging folder: every produced asset file under its asset path. This
// checks what the manifest expects against what is there.
#include <cstdint>
#include <string>
#include <vector>

#include "assetpack/Manifest.h"

struct StagedFile {
  bool embedded = false;  // has bytes in the pack
  uint64_t size = 0;
  std::string absolutePath;
};

struct StageReport {
  std::vector<std::string> problems;  // missing or malformed files
  std::vector<std::string> unlisted;  // staged files the manifest does not name
  uint64_t digest = 0;                // of every embedded file's path and bytes
  uint64_t totalBytes = 0;
  size_t pending = 0;
};

// Fills one StagedFile per row. A file that is missing or whose bytes do not
// fit its extension is reported and left out of the pack.
void CheckStage(const std::string& stageDir, const std::vector<ManifestRow>& rows,
                std::vector<StagedFile>& files, StageReport& report);
