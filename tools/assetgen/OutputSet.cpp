/*
 * Writes assets below the stage folder and remembers their paths. WritePng and CopyFile turn their
 * input into bytes and pass them to WriteBytes, which records a path once the file has its final
 * name. WriteList saves that record, so it belongs after the last writer.
 */
#include "OutputSet.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Returns false so that a caller can report and give up in one return statement.
bool Fail(const std::string& message) {
    std::fprintf(stderr, "tarlen_assetgen: %s\n", message.c_str());
    return false;
}

OutputSet::OutputSet(std::string stageDir) : stage(std::move(stageDir)) {}

std::string OutputSet::PathOf(const std::string& assetPath, bool makeFolders) const {
    fs::path p = fs::path(stage) / assetPath;
    if (makeFolders) {
        // The error is dropped here: if the folder cannot be made, opening the file in it fails
        // and the caller reports that.
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
    }
    return p.string();
}

bool OutputSet::WriteBytes(const std::string& assetPath, const std::vector<uint8_t>& bytes) {
    std::string path = PathOf(assetPath, true);
    // Write beside the target and rename, so an interrupted run never leaves a
    // truncated asset behind that a later build would take as finished.
    std::string temp = path + ".part";
    {
        // The enclosing block ends the stream's life, so the file is closed before it is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return Fail("cannot write " + temp);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return Fail("cannot write " + temp);
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) return Fail("cannot rename " + temp + ": " + ec.message());
    written.insert(assetPath);
    return true;
}

namespace {
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool OutputSet::WritePng(const std::string& assetPath, const AssetImage& image, const Rgba& matte) {
    std::vector<uint8_t> pixels = image.ToStraightRgba8(matte);
    std::vector<uint8_t> png;
    // Four one-byte channels make a row Width() * 4 bytes long. Encoding into memory lets the
    // picture take the same write-and-rename path as other assets.
    if (!stbi_write_png_to_func(AppendBytes, &png, image.Width(), image.Height(), 4, pixels.data(),
                                image.Width() * 4)) {
        return Fail("cannot encode " + assetPath);
    }
    return WriteBytes(assetPath, png);
}

bool OutputSet::CopyFile(const std::string& assetPath, const std::string& sourcePath) {
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) return Fail("missing source file " + sourcePath);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return WriteBytes(assetPath, bytes);
}

// The set keeps paths sorted and holds one written twice only once. The list is written directly,
// not through WriteBytes, so it does not name itself.
bool OutputSet::WriteList() {
    std::string text;
    for (const std::string& p : written) text += p + "\n";
    std::string path = PathOf(".assetgen-outputs", true);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail("cannot write " + path);
    out.write(text.data(), std::streamsize(text.size()));
    return bool(out);
}
