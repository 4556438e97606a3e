#pragma once
// The stage folder the generator writes into, and the list of what it wrote.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "AssetImage.h"

class OutputSet {
public:
    explicit OutputSet(std::string stageDir);

    // Each writer takes the asset path ("GUI/Misc/WhitePixel.png"), creates
    // the folders it needs and records the path; false (with a message on
    // stderr) when the file cannot be written.
    bool WritePng(const std::string& assetPath, const AssetImage& image, const Rgba& matte);
    bool WriteBytes(const std::string& assetPath, const std::vector<uint8_t>& bytes);
    bool CopyFile(const std::string& assetPath, const std::string& sourcePath);

    // Writes ".assetgen-outputs": every recorded asset path, one a line, sorted.
    bool WriteList();

    const std::set<std::string>& Written() const { return written; }

private:
    std::string PathOf(const std::string& assetPath, bool makeFolders) const;

    std::string stage;
    std::set<std::string> written;
};

bool Fail(const std::string& message);  // prints to stderr, returns false
