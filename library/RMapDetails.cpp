/*
 * Turns a map file into the details a list row shows. ReadMapDetails posts what
 * BuildMapDetailsResult makes; that function asks RMapDetailsCache first and falls back to
 * ReadMapFacts, which tests for an archive by the file itself and only then goes by the extension.
 * Facts stay raw numbers until BuildMapDetailEntries makes texts of them, so kept facts can be
 * shown in whatever language is loaded. A failed read still gives a result, but one without
 * entries.
 */
#include "library/RMapDetails.h"

#include <atomic>
#include <cstdio>
#include <fstream>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RunSevenZip.h"
#include "gui/core/RInput.h"
#include "library/RGUIBaseFileList.h"
#include "library/RMapDetailsCache.h"

namespace {

constexpr char16_t kTimePattern[] = u"%b %d, %Y %I:%M%p";
constexpr uint32_t kLegacyHeaderSize = 32;
// Checked before the pixel buffer is allocated, so a damaged header can ask for at most 1080 *
// 1080 * 4 = 4665600 bytes.
constexpr uint32_t kLegacyMaxSide = 1080;

// Little-endian whatever the host: bytes 10 02 00 00 (hex) give 0x210 = 528. The casts come before
// the shifts because a byte of 0x80 or more shifted by 24 would not fit an int.
uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t ReadU64(const unsigned char* p) {
  return static_cast<uint64_t>(ReadU32(p)) | static_cast<uint64_t>(ReadU32(p + 4)) << 32;
}

// In the loaded language's own form: its translation of the pattern.
std::u16string FormatDetailsTime(uint64_t seconds) {
  return RTime::FormatTime(static_cast<int64_t>(seconds),
                           RLang::GetInstance().Translate(kTimePattern));
}

// The key comes from the raw number, not from the text: formatted dates and sizes would not sort
// by value.
RDetailItem Entry(const std::u16string& text, uint64_t key, bool lineBreak) {
  RDetailItem item;
  item.sText = text;
  item.sSortKey = FormatMapDetailsKey(key);
  item.bLineBreak = lineBreak;
  return item;
}

// Expects facts.picture to name the work folder's Preview.jpg already. A failure may leave the
// folder half filled; ReadMapFacts then removes it.
bool ReadArchiveHeader(const std::u16string& archive, const std::u16string& workFolder,
                       RMapDetailsFacts& facts) {
  RFile::DeleteFolder(workFolder);
  if (!RFile::CreateFolderTree(workFolder)) return false;
  if (!ArchiveExtractFiles(archive, workFolder, {u"Header.xml", u"Preview.jpg"})) return false;
  RXMLDocument header;
  if (!header.LoadFile(workFolder + u"/Header.xml")) return false;
  const RXMLTag& root = header.GetRoot();
  facts.creation = root.GetAttributeUInt64(u"tCreationTime", 0);
  facts.modification = root.GetAttributeUInt64(u"tModificationTime", 0);
  // Read as text rather than int: a count is never negative.
  const int count = root.GetAttributeInt(u"uNodeCount", 0);
  facts.nodeCount = count > 0 ? static_cast<uint64_t>(count) : 0;
  facts.background = root.GetAttributeColor(u"cBackgroundColor", facts.background);
  // Recorded rather than required: RMapDetailsCache::Find insists on the picture later only when
  // it was there now.
  facts.pictureRead = RFile::FileExists(facts.picture);
  return true;
}

std::atomic<uint64_t> g_mapsOpened{0};

}  // namespace

uint64_t GetMapDetailsOpenCount() { return g_mapsOpened.load(); }

// Zero-padded so that text sorts like numbers: 42 gives 000000000042, which comes before
// 000000000100.
std::u16string FormatMapDetailsKey(uint64_t value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%012llu", static_cast<unsigned long long>(value));
  return RStringUtils::ToUTF16(buffer);
}

std::vector<RDetailItem> BuildMapDetailEntries(const RMapDetailsFacts& facts) {
  const RLang& lang = RLang::GetInstance();
  std::vector<RDetailItem> entries;
  entries.reserve(4);
  entries.push_back(Entry(lang.Translate(u"Created") + u": " + FormatDetailsTime(facts.creation),
                          facts.creation, false));
  entries.push_back(Entry(
      lang.Translate(u"Modified") + u": " + FormatDetailsTime(facts.modification),
      facts.modification, false));
  entries.push_back(Entry(lang.Translate(u"Nodes") + u": " +
                              RStringUtils::ToUTF16(std::to_string(facts.nodeCount)),
                          facts.nodeCount, true));
  entries.push_back(Entry(RFile::FormatFileSize(facts.size), facts.size, false));
  return entries;
}

bool ReadMapFacts(const RMapDetailsTask& task, RMapDetailsFacts& facts) {
  g_mapsOpened.fetch_add(1);
  const std::u16string& file = task.fileToRead.empty() ? task.mapPath : task.fileToRead;
  facts = RMapDetailsFacts();
  // Size and time are taken from the map before the read, even when a copy is read in its place;
  // BuildMapDetailsResult compares them with the disk again afterwards.
  facts.size = RFile::GetFileSize64(task.mapPath);
  facts.fileTime = RFile::GetModifiedTime(task.mapPath);
  facts.picture = task.workFolder + u"/Preview.jpg";
  bool read = false;
  if (!task.workFolder.empty()) {
    // What an earlier read left must not pass for this one's.
    RFile::DeleteFile(task.workFolder + u"/Header.xml");
    RFile::DeleteFile(facts.picture);
  }
  if (ArchiveIsSevenZip(file)) {
    // Without a work folder of its own the reader would extract elsewhere.
    read = !task.workFolder.empty() && ReadArchiveHeader(file, task.workFolder, facts);
  } else if (RStringUtils::ToLower(task.extension) == u"nodl") {
    uint64_t creation = 0, modification = 0, size = 0;
    uint32_t count = 0;
    float width = 0, height = 0;
    std::vector<uint8_t> pixels;
    read = ReadLegacyMapHeader(file, creation, modification, count, size, width, height, pixels);
    // The size is now that of the file opened; if that is a copy whose size differs from the
    // map's, BuildMapDetailsResult does not cache these facts. pictureRead stays false, and the
    // pixels are dropped.
    if (read) {
      facts.creation = creation;
      facts.modification = modification;
      facts.nodeCount = count;
      facts.size = size;
    }
  }
  if (!read) {
    if (!task.workFolder.empty()) RFile::DeleteFolder(task.workFolder);
    return false;
  }
  return true;
}

// Never returns null. Row, title and path are filled in first, so that a failed read still tells
// which row it belongs to.
RMapDetailsResult* BuildMapDetailsResult(const RMapDetailsTask& task) {
  auto* result = new RMapDetailsResult;
  result->row = task.row;
  result->title = task.title;
  result->mapPath = task.mapPath;
  RMapDetailsCache& cache = RMapDetailsCache::GetInstance();
  RMapDetailsFacts facts;
  if (!cache.Find(task.mapPath, facts)) {
    if (!ReadMapFacts(task, facts)) {
      // Facts of an earlier state must not outlive a failed read.
      cache.Forget(task.mapPath);
      return result;
    }
    // Checked again after the read: a map written meanwhile is not kept
    // under the figures of its earlier state.
    if (RFile::GetFileSize64(task.mapPath) == facts.size &&
        RFile::GetModifiedTime(task.mapPath) == facts.fileTime) {
      cache.Store(task.mapPath, task.workFolder, facts);
    }
  }
  result->background = facts.background;
  result->picture = facts.picture;
  result->entries = BuildMapDetailEntries(facts);
  result->fileTime = facts.fileTime;
  result->fileSize = facts.size;
  result->creation = facts.creation;
  result->modification = facts.modification;
  result->nodeCount = facts.nodeCount;
  return result;
}

void ReadMapDetails(const RMapDetailsTask& task) {
  RMapDetailsResult* result = BuildMapDetailsResult(task);
  RInput* target = task.receiver ? task.receiver : static_cast<RInput*>(task.list);
  // With no registered target nobody would take ownership, so the result is deleted here.
  if (!target || !RInput::IsRegistered(target)) {
    delete result;
    return;
  }
  RInput::PostMessageData(target, task.resultCommand, nullptr, result);
}

bool ReadLegacyMapHeader(const std::u16string& path, uint64_t& creation, uint64_t& modification,
                         uint32_t& nodeCount, uint64_t& fileSize, float& width, float& height,
                         std::vector<uint8_t>& pixels) {
  if (!RFile::FileExists(path)) return false;
  std::ifstream stream;
  if (!RFile::OpenInputStream(stream, path)) return false;
  // The size of the file opened, not of whatever the path names later.
  stream.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which the size check below rejects too. That check also keeps the
  // later subtraction of 32 from wrapping.
  const std::streamoff end = stream.tellg();
  stream.seekg(0, std::ios::beg);
  if (!stream || end < static_cast<std::streamoff>(kLegacyHeaderSize)) return false;
  const uint64_t size = static_cast<uint64_t>(end);
  unsigned char header[kLegacyHeaderSize];
  if (!stream.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  const uint32_t w = ReadU32(header + 24);
  const uint32_t h = ReadU32(header + 28);
  if (w > kLegacyMaxSide || h > kLegacyMaxSide) return false;
  // Widened to 64 bits before multiplying. Sides of 100 and 50 give 20000 bytes, so the file must
  // hold at least 20032; a side of 0 means no pixels.
  const uint64_t pixelBytes = (w != 0 && h != 0) ? uint64_t{w} * h * 4 : 0;
  if (size - kLegacyHeaderSize < pixelBytes) return false;
  // Everything stays in locals until the last read has succeeded, which keeps the outputs
  // unwritten on failure.
  std::vector<uint8_t> read(pixelBytes);
  if (pixelBytes != 0 &&
      !stream.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(pixelBytes))) {
    return false;
  }
  nodeCount = ReadU32(header);
  creation = ReadU64(header + 4);
  modification = ReadU64(header + 12);
  fileSize = size;
  width = static_cast<float>(w);
  height = static_cast<float>(h);
  pixels = std::move(read);
  return true;
}
