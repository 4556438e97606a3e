/*
 * Reads the tab-separated manifest line by line into rows and stops at the first line that breaks
 * a rule. Each remaining line is parsed and checked on its own first, then against the rows
 * already accepted for id order and duplicate paths. A failure can leave earlier rows in the
 * output, so callers must go by the returned flag.
 */
#include "assetpack/Manifest.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {

constexpr int32_t kFirstId = 1000;

const std::set<std::string>& Kinds() {
  static const std::set<std::string> kinds = {"svg", "gen", "font", "xml", "png", "npm", "pending"};
  return kinds;
}

// Paths end up in generated assembly and C++ string literals and in the
// stage folder, so only plain relative paths are accepted.
bool IsPlainPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find("..") != std::string::npos || path.find("//") != std::string::npos) return false;
  for (unsigned char c : path) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '.' || c == '_' || c == '-' || c == ' ';
    if (!ok) return false;
  }
  // The last dot must lie in the file name and not start it: "Icons/.png" has its dot at 6 and
  // slash at 5, and 6 > 6 fails. Without a slash, npos + 1 wraps to 0, so ".png" fails too.
  return path.rfind('.') != std::string::npos && path.rfind('.') > path.rfind('/') + 1;
}

bool ParseRow(const std::string& text, int line, ManifestRow& row, std::string& error) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  // A trailing tab yields no empty last field, so a row with an empty kind has two fields and
  // fails the count below.
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  std::string where = "manifest line " + std::to_string(line) + ": ";
  if (fields.size() != 3) {
    error = where + "expected <id> TAB <path> TAB <kind>";
    return false;
  }
  // Nine digits at most keep std::stoi from overflowing and throwing.
  if (fields[0].empty() || fields[0].find_first_not_of("0123456789") != std::string::npos ||
      fields[0].size() > 9) {
    error = where + "bad id '" + fields[0] + "'";
    return false;
  }
  row.id = std::stoi(fields[0]);
  row.path = fields[1];
  row.kind = fields[2];
  row.line = line;
  if (!IsPlainPath(row.path)) {
    error = where + "bad asset path '" + row.path + "'";
    return false;
  }
  if (!Kinds().count(row.kind)) {
    error = where + "unknown kind '" + row.kind + "'";
    return false;
  }
  return true;
}

}  // namespace

std::string AssetName(const std::string& path) {
  return path.substr(0, path.rfind('.'));
}

bool ReadManifest(const std::string& file, std::vector<ManifestRow>& rows, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read manifest " + file;
    return false;
  }
  std::set<std::string> seen;
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text.front() == '#') continue;
    ManifestRow row;
    if (!ParseRow(text, line, row, error)) return false;
    // Ids follow the count of accepted rows, not the line number: after two rows the next must be
    // 1002. The caller must therefore pass an empty vector.
    if (row.id != kFirstId + static_cast<int32_t>(rows.size())) {
      error = "manifest line " + std::to_string(line) + ": id " + std::to_string(row.id) +
              " out of order (expected " + std::to_string(kFirstId + rows.size()) + ")";
      return false;
    }
    if (!seen.insert(row.path).second) {
      error = "manifest line " + std::to_string(line) + ": duplicate path " + row.path;
      return false;
    }
    rows.push_back(row);
  }
  if (rows.empty()) {
    error = "manifest " + file + " lists no file";
    return false;
  }
  return true;
}
