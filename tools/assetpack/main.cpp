// tarlen_assetpack: packs the staged asset files into the program.
//
//   tarlen_assetpack --manifest <manifest.txt> --stage <dir>
//                    --asm <out.s> --cpp <out.cpp> [--strict]
//
// Every manifest row is registered. Rows of kind "pending" have no bytes yet.
// A missing or malformed file of any other kind is an error with --strict;
// without it the file is registered without bytes and a warning is printed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "assetpack/Emit.h"
#include "assetpack/Manifest.h"
#include "assetpack/Stage.h"

namespace {

struct Options {
  std::string manifest, stage, assembly, table;
  bool strict = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string* target = arg == "--manifest" ? &options.manifest
                          : arg == "--stage"  ? &options.stage
                          : arg == "--asm"    ? &options.assembly
                          : arg == "--cpp"    ? &options.table
                                              : nullptr;
    if (arg == "--strict") {
      options.strict = true;
    } else if (target && i + 1 < argc) {
      *target = argv[++i];
    } else {
      return false;
    }
  }
  return !options.manifest.empty() && !options.stage.empty() && !options.assembly.empty() &&
         !options.table.empty();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "tarlen_assetpack: error: %s\n", message.c_str());
  return 1;
}

// Prints what is wrong with the stage; true when the pack may be written.
bool Report(const StageReport& report, size_t rowCount, bool strict) {
  const char* level = strict ? "error" : "warning";
  // While content is still being made the list is long: show its start only.
  const size_t count = report.problems.size();
  const size_t shown = strict ? count : std::min<size_t>(8, count);
  for (size_t i = 0; i < shown; ++i) {
    std::fprintf(stderr, "tarlen_assetpack: %s: %s\n", level, report.problems[i].c_str());
  }
  if (shown < count) {
    std::fprintf(stderr, "tarlen_assetpack: %s: ... and %zu more\n", level, count - shown);
  }
  for (const std::string& path : report.unlisted) {
    std::fprintf(stderr, "tarlen_assetpack: warning: staged file not in the manifest: %s\n",
                 path.c_str());
  }
  if (!report.problems.empty()) {
    std::fprintf(stderr,
                 "tarlen_assetpack: %s: %zu of %zu asset files are missing or malformed%s\n",
                 level, report.problems.size(), rowCount - report.pending,
                 strict ? "" : "; they are registered without bytes");
  }
  return !strict || report.problems.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: tarlen_assetpack --manifest <file> --stage <dir> --asm <out.s> "
                 "--cpp <out.cpp> [--strict]\n");
    return 2;
  }
  std::vector<ManifestRow> rows;
  std::string error;
  if (!ReadManifest(options.manifest, rows, error)) return Fail(error);
  std::vector<StagedFile> files;
  StageReport report;
  CheckStage(options.stage, rows, files, report);
  if (!Report(report, rows.size(), options.strict)) return 1;
  if (!WriteAssembly(options.assembly, rows, files, report.digest, error)) return Fail(error);
  if (!WriteTable(options.table, rows, files, error)) return Fail(error);
  return 0;
}
