#pragma once
// Printing a written image file. This platform has no print service that
// the program drives: the hook records what it was handed (the file's name
// and its full path) and sends nothing to a printer. Any thread; the record
// is guarded by its own lock. Never fails.
#include <string>
#include <vector>

namespace Platform {

struct PrintRequest {
  std::string name;  // the file name, e.g. "Printing_Vevo_Map.jpg"
  std::string path;  // the written file
};

// Records the request; true (nothing is left to fail on this platform).
bool PrintImageFile(const std::string& name, const std::string& path);

// The requests handed over so far, oldest first; and forgetting them.
std::vector<PrintRequest> GetPrintRequests();
void ClearPrintRequests();

}  // namespace Platform
