/*
 * Compares the staged files with the manifest rows and fills one result per row plus a shared
 * report. Each row that is not pending is read whole, tested against the leading bytes its
 * extension calls for, and mixed into the digest only if it passes. A second pass walks the folder
 * for files that no row names. Problems are collected rather than ending the run, so one call
 * reports them all.
 */
#include "assetpack/Stage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string Extension(const std::string& path) {
  // Relies on the manifest check that every path has a dot in its file name.
  return path.substr(path.rfind('.') + 1);
}

bool StartsWithBytes(const std::string& bytes, const std::string& magic) {
  // Input shorter than the magic compares unequal, so truncated files fail without a length check.
  return bytes.compare(0, magic.size(), magic) == 0;
}

// Whether the bytes look like the format that the file's extension names.
bool FitsExtension(const std::string& ext, const std::string& bytes) {
  using namespace std::string_literals;
  if (ext == "png") return StartsWithBytes(bytes, "\x89PNG\r\n\x1a\n"s);
  if (ext == "jpg") return StartsWithBytes(bytes, "\xff\xd8\xff"s);
  if (ext == "ttf" || ext == "otf") {
    // The s suffix keeps the zero bytes: as a plain C string this magic would end at once and
    // match every file.
    return StartsWithBytes(bytes, "\x00\x01\x00\x00"s) || StartsWithBytes(bytes, "OTTO") ||
           StartsWithBytes(bytes, "true");
  }
  if (ext == "xml") return StartsWithBytes(bytes, "<");
  if (ext == "xcf") return StartsWithBytes(bytes, "gimp xcf ");
  if (ext == "nodl") return StartsWithBytes(bytes, "7z\xbc\xaf\x27\x1c"s);
  // Other extensions have no signature test; CheckOne still rejects them when empty.
  return true;
}

std::string MadeBy(const ManifestRow& row) {
  if (row.kind == "svg") return "assets/svg/" + AssetName(row.path) + ".svg via rsvg-convert";
  if (row.kind == "gen" || row.kind == "font") return "tools/assetgen";
  if (row.kind == "xml") return "assets/xml/" + row.path;
  if (row.kind == "png") return "assets/png/" + row.path;
  if (row.kind == "npm") return "scripts/fetch-assets.sh";
  return row.kind;
}

// Order matters: each byte is xored in before the multiply, so the same bytes in another sequence
// generally give another digest.
void Mix(uint64_t& hash, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 0x100000001b3ULL;
  }
}

bool ReadAll(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void CheckOne(const fs::path& stage, const ManifestRow& row, StagedFile& file,
              StageReport& report) {
  fs::path path = stage / row.path;
  std::error_code ec;
  std::string bytes;
  if (!fs::is_regular_file(path, ec) || !ReadAll(path, bytes)) {
    report.problems.push_back("missing " + row.path + " (made by " + MadeBy(row) + ")");
    return;
  }
  if (bytes.empty() || !FitsExtension(Extension(row.path), bytes)) {
    report.problems.push_back("not a ." + Extension(row.path) + " file: " + row.path +
                              " (made by " + MadeBy(row) + ")");
    return;
  }
  file.embedded = true;
  file.size = bytes.size();
  file.absolutePath = fs::absolute(path, ec).lexically_normal().string();
  // The extra byte is the string's terminating zero, which separates the path from the size that
  // follows.
  Mix(report.digest, row.path.data(), row.path.size() + 1);
  Mix(report.digest, &file.size, sizeof file.size);
  Mix(report.digest, bytes.data(), bytes.size());
  report.totalBytes += file.size;
}

// Staged files the manifest does not name (hidden entries are the build's own).
void FindUnlisted(const fs::path& stage, const std::vector<ManifestRow>& rows,
                  StageReport& report) {
  std::set<std::string> listed;
  for (const ManifestRow& row : rows) listed.insert(row.path);
  std::error_code ec;
  fs::recursive_directory_iterator it(stage, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // A hidden directory is skipped with its whole subtree, a hidden file on its own.
    if (it->path().filename().string().front() == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    // Forward slashes on every platform, to match the manifest's spelling.
    std::string relative = it->path().lexically_relative(stage).generic_string();
    if (!listed.count(relative)) report.unlisted.push_back(relative);
  }
}

}  // namespace

void CheckStage(const std::string& stageDir, const std::vector<ManifestRow>& rows,
                std::vector<StagedFile>& files, StageReport& report) {
  fs::path stage(stageDir);
  // Results share the index of their row; a pending or failed row keeps the default, not embedded.
  files.assign(rows.size(), StagedFile{});
  // Only the digest is reset here. The counters and lists are added to, so pass a fresh report.
  report.digest = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind == "pending") {
      ++report.pending;
      continue;
    }
    CheckOne(stage, rows[i], files[i], report);
  }
  FindUnlisted(stage, rows, report);
}
