#include "library/RMapDetails.h"

#include "gui/core/RInput.h"
#include "library/RGUIBaseFileList.h"

// Stand-in until the reader arrives: every row gets a result without entries.
void ReadMapDetails(const RMapDetailsTask& task) {
  auto* result = new RMapDetailsResult;
  result->row = task.row;
  result->title = task.title;
  result->mapPath = task.mapPath;
  RInput::PostMessageData(task.list, task.resultCommand, nullptr, result);
}

bool ReadLegacyMapHeader(const std::u16string&, uint64_t&, uint64_t&, uint32_t&, uint64_t&,
                         float&, float&, std::vector<uint8_t>&) {
  return false;
}
