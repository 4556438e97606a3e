#pragma once
// RMapDetails: what a file list's map row shows besides its name (picture,
// creation and modification times, node count, size, background colour),
// read off the main thread. A list hands a task per map row to the shared
// reader pool; a worker reads the map's "Header.xml" and "Preview.jpg" (or
// the legacy header) and posts one RMapDetailsResult to the list, which
// owns it from then on and applies it on the main thread only while the
// row still shows the same path. Failures are results too: a result without
// entries. Task and result carry their own copies of every text. A map
// whose size and last-write time are those of its last read is answered
// from RMapDetailsCache without being opened; sizes are 64-bit and legacy
// headers are read only as far as the file goes.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "gui/content/RDetailItem.h"

class RGUIBaseFileList;
class RGUIDetailListItem;
class RInput;

struct RMapDetailsTask {
  RGUIBaseFileList* list = nullptr;   // posted to; never touched by the worker
  int resultCommand = 300;            // local 300, cloud 500
  std::u16string mapPath;             // shown and measured
  std::u16string workFolder;          // the reader may clear it
  std::u16string fileToRead;          // the map itself or a copy of it
  RGUIDetailListItem* row = nullptr;  // only carried back
  std::u16string title;
  std::u16string extension;           // lower case
  // Posted to instead of list when set (a receiver that is no list).
  RInput* receiver = nullptr;
};

struct RMapDetailsResult {
  RGUIDetailListItem* row = nullptr;
  RColorRGBA background{255, 255, 255, 255};
  std::u16string picture;  // work folder + "/Preview.jpg" when read
  std::u16string title;
  std::vector<RDetailItem> entries;  // empty, or the four entries
  std::u16string mapPath;
  int64_t fileTime = 0;  // seconds since 1970; 0 when nothing was read
  uint64_t fileSize = 0;  // bytes; 0 when nothing was read
  // What the entries say, for saying it again in another language.
  uint64_t creation = 0;
  uint64_t modification = 0;
  uint64_t nodeCount = 0;
};

// What a successful read learns of a map, before it becomes texts: kept by
// RMapDetailsCache so that an unchanged map is not opened again.
struct RMapDetailsFacts {
  uint64_t creation = 0;      // seconds since 1970
  uint64_t modification = 0;  // seconds since 1970
  uint64_t nodeCount = 0;
  uint64_t size = 0;          // bytes, 64-bit
  int64_t fileTime = 0;       // the map's last-write time
  RColorRGBA background{255, 255, 255, 255};
  std::u16string picture;     // work folder + "/Preview.jpg"
  bool pictureRead = false;   // the archive held a "Preview.jpg"
};

// The worker body both lists run: reads the task's map and posts one
// result to task.list (task.receiver when set) with task.resultCommand.
// Any thread.
void ReadMapDetails(const RMapDetailsTask& task);
// The same read without the post: a new result the caller owns. An
// unchanged map whose details are kept (RMapDetailsCache) is not opened.
RMapDetailsResult* BuildMapDetailsResult(const RMapDetailsTask& task);
// Reads the map itself, ignoring kept details: false for a map that gives
// no details (its work folder is then removed).
bool ReadMapFacts(const RMapDetailsTask& task, RMapDetailsFacts& facts);
// The four info entries of a map row, translated now.
std::vector<RDetailItem> BuildMapDetailEntries(const RMapDetailsFacts& facts);
// How many maps ReadMapFacts opened in this process (tests, benchmarks).
uint64_t GetMapDetailsOpenCount();
// A sort key: the value printed "%012llu" (numeric order as text below
// 10^12, longer above).
std::u16string FormatMapDetailsKey(uint64_t value);

// The legacy map header: little-endian, offsets 0/4/12/20/24/28/32, sides at
// most 1080. False (outputs unwritten) for a missing, unreadable or short
// file, or sides above the limit.
bool ReadLegacyMapHeader(const std::u16string& path, uint64_t& creation, uint64_t& modification,
                         uint32_t& nodeCount, uint64_t& fileSize, float& width, float& height,
                         std::vector<uint8_t>& pixels);
