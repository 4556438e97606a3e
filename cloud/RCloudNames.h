#pragma once
// RCloudNames: the one gate through which names that a cloud service
// lists become file names in the mirror. A service may hold names that the
// path helpers would read as separators or as a step up ("a/b", "..",
// "a\b"), empty names, control characters or broken UTF-16; such a name
// could put a download or a Trash move outside the mirror, so its entry is
// skipped. Pure functions: any thread, no failure beyond the false answer.
#include <string>

class RCloudNames {
 public:
  RCloudNames() = delete;
  // Whether a listed name may become one component of a mirror path.
  static bool IsUsableName(const std::u16string& name);
};
