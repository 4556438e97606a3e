#pragma once
// The asset manifest: one line per embedded file in resource-id order,
// "<id> TAB <asset file path> TAB <kind>"; '#' starts a comment line.
#include <cstdint>
#include <string>
#include <vector>

struct ManifestRow {
  int32_t id = 0;
  std::string path;  // "Icons/Simple/64x64/Star.png"
  std::string kind;  // svg, gen, font, xml, npm or pending
  int line = 0;
};

// Reads and checks the manifest (ids consecutive from 1000, paths unique,
// relative and plain, kinds known). On failure `error` says why.
bool ReadManifest(const std::string& file, std::vector<ManifestRow>& rows, std::string& error);

// The asset name of a file path: the path without its extension.
std::string AssetName(const std::string& path);
