/*
 * Runs 7z commands given as argument vectors: the Archive calls build a vector, RunSevenZip parses
 * it into a Command, and Run passes it to Extract, AddStored or Test. The first part holds helpers
 * for that work: item name checks, the CRC, progress and the Reader that opens an archive.
 */
#include "foundation/RunSevenZip.h"

#include <archive.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "foundation/ArchiveProgressTarget.h"
#include "foundation/RStringUtils.h"
#include "foundation/SevenZipDetail.h"

namespace SevenZipDetail {

// Rebuilds the name part by part, so "a\.\b//c" becomes "a/b/c". A leading slash, a ':' as second
// character or a ".." part refuses the whole name instead of being cut out.
std::optional<std::string> SafeItemName(const std::string& raw) {
  std::string name = raw;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.empty() || name[0] == '/') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // "C:..." from another system
  std::string clean;
  size_t start = 0;
  // The bound is inclusive: for "a/" the second round starts at 2, the size, and skips the empty
  // part it finds.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    if (!clean.empty()) clean += '/';
    clean += part;
  }
  if (clean.empty()) return std::nullopt;
  return clean;
}

// The '/' test lets "maps" select "maps/a" but not "maps2/a". An empty list selects nothing.
bool IsSelected(const std::string& item, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (item == name) return true;
    if (item.size() > name.size() && item.compare(0, name.size(), name) == 0 &&
        item[name.size()] == '/') {
      return true;
    }
  }
  return false;
}

namespace {

// Slicing by eight: the table for one byte, then seven for the bytes behind
// it, so that eight bytes take eight look-ups and no serial dependency.
struct CrcTables {
  uint32_t t[8][256];
  CrcTables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      // t[k][i] is the CRC step for byte i followed by k zero bytes; each table pushes the one
      // before through one more zero byte.
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
  }
};

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Takes the CRC so far, 0 at the start. The next call's opening inversion undoes this one's
// closing inversion, so data may come in pieces of any size. The nine bytes "123456789" take one
// round of eight and one single step and give 0xCBF43926.
uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
  static const CrcTables tables;
  const auto& t = tables.t;
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  while (size >= 8) {
    // Only the first four bytes mix with the running CRC. The first byte has seven behind it in
    // the block, hence t[7]; the last has none, hence t[0].
    const uint32_t low = crc ^ Le32(p);
    const uint32_t high = Le32(p + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
          t[4][low >> 24] ^ t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^
          t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    p += 8;
    size -= 8;
  }
  while (size-- > 0) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void Progress::Add(uint64_t bytes) { Set(m_done + bytes); }

// Reports only when the whole percentage changes: with a total of 200, going from 2 to 3 bytes
// stays at 1 and is silent. A zero total returns before the division.
void Progress::Set(uint64_t done) {
  m_done = done;
  if (m_total == 0) return;
  const int percent = static_cast<int>(std::min(done, m_total) * 100 / m_total);
  if (percent == m_reported) return;
  m_reported = percent;
  ArchiveProgressTarget::Report(done, m_total);
}

Reader::Reader() : m_archive(archive_read_new()) {}

// archive_read_open_fd leaves the descriptor to its caller, so it is closed here, after the
// archive that reads from it is freed.
Reader::~Reader() {
  if (m_archive) archive_read_free(m_archive);
  if (m_fd >= 0) close(m_fd);
}

bool Reader::Open(const std::string& path) {
  if (!m_archive || m_fd >= 0 || path.empty()) return false;
  // Non-blocking, so that a pipe or a device cannot hang the open; only
  // regular files go further.
  m_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (m_fd < 0) return false;
  struct stat info;
  // Checks the opened descriptor, not the path, so the file tested is the file read, and does so
  // before libarchive sees it.
  if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      !StartHeaderIsSound(m_fd, static_cast<uint64_t>(info.st_size))) {
    return false;
  }
  if (archive_read_support_format_7zip(m_archive) != ARCHIVE_OK) return false;
  return archive_read_open_fd(m_archive, m_fd, 64 * 1024) == ARCHIVE_OK;
}

}  // namespace SevenZipDetail

namespace {

// Item names inside 7z archives are UTF-16; libarchive converts them through
// the calling thread's locale. A UTF-8 locale for the call keeps every name
// convertible whatever the process locale is, without touching other threads.
class Utf8LocaleScope {
 public:
  // The locale object is made once and kept for later calls. If newlocale fails, m_previous stays
  // 0 and the thread keeps its own locale.
  Utf8LocaleScope() {
    static locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8) m_previous = uselocale(utf8);
  }
  ~Utf8LocaleScope() {
    if (m_previous) uselocale(m_previous);
  }
  Utf8LocaleScope(const Utf8LocaleScope&) = delete;
  Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

 private:
  locale_t m_previous = static_cast<locale_t>(0);
};

struct Command {
  std::string letter;
  std::string outFolder;
  bool hasOutFolder = false;
  bool stored = false;
  std::vector<std::string> operands;  // the archive, then item names or paths
};

// Needs command.letter already set, since each switch belongs to one command. "-o/tmp/out" gives
// "/tmp/out"; a bare "-o" is refused.
bool ParseSwitch(const std::string& arg, Command& command) {
  if (arg.rfind("-o", 0) == 0 && arg.size() > 2 && command.letter == "x") {
    command.outFolder = arg.substr(2);
    command.hasOutFolder = true;
    return true;
  }
  if (arg == "-mx0" && command.letter == "a") {
    command.stored = true;
    return true;
  }
  return false;  // a switch these calls never pass
}

bool Parse(const std::vector<std::u16string>& args, Command& command) {
  if (args.empty()) return false;
  command.letter = RStringUtils::ToUTF8(args[0]);
  for (size_t i = 1; i < args.size(); ++i) {
    std::string arg = RStringUtils::ToUTF8(args[i]);
    if (arg.size() > 1 && arg[0] == '-') {
      if (!ParseSwitch(arg, command)) return false;
    } else {
      command.operands.push_back(std::move(arg));
    }
  }
  // Run takes operands[0] without a check, so an archive path is required here.
  return !command.operands.empty() && !command.operands[0].empty();
}

bool Run(const Command& command) {
  const std::string& archivePath = command.operands[0];
  std::vector<std::string> rest(command.operands.begin() + 1, command.operands.end());
  if (command.letter == "x") {
    return SevenZipDetail::Extract(archivePath, command.outFolder, rest);
  }
  if (command.letter == "a") return SevenZipDetail::AddStored(archivePath, rest);
  if (command.letter == "t" && rest.empty()) return SevenZipDetail::Test(archivePath);
  return false;
}

std::vector<std::u16string> ExtractArgs(const std::u16string& archive,
                                        const std::u16string& folder) {
  std::vector<std::u16string> args{u"x"};
  // A bare "-o" would fail in ParseSwitch, so an empty folder adds no switch.
  if (!folder.empty()) args.push_back(u"-o" + folder);
  args.push_back(archive);
  return args;
}

}  // namespace

bool RunSevenZip(const std::vector<std::u16string>& args) {
  try {
    // Declared first so that it outlives the command's work and the thread's locale comes back
    // even when an exception unwinds.
    Utf8LocaleScope locale;
    Command command;
    if (!Parse(args, command)) return false;
    return Run(command);
  } catch (...) {
    return false;
  }
}

bool ArchiveExtract(const std::u16string& archive, const std::u16string& folder) {
  return RunSevenZip(ExtractArgs(archive, folder));
}

bool ArchiveExtractFiles(const std::u16string& archive, const std::u16string& folder,
                         const std::vector<std::u16string>& files) {
  std::vector<std::u16string> args = ExtractArgs(archive, folder);
  // Names go behind the archive, which must be the first operand. With no files the vector equals
  // that of ArchiveExtract, so every item is unpacked.
  args.insert(args.end(), files.begin(), files.end());
  return RunSevenZip(args);
}

bool ArchiveAddStored(const std::vector<std::u16string>& files, const std::u16string& archive) {
  std::vector<std::u16string> args{u"a", archive};
  args.insert(args.end(), files.begin(), files.end());
  args.push_back(u"-mx0");
  return RunSevenZip(args);
}

bool ArchiveTest(const std::u16string& archive) { return RunSevenZip({u"t", archive}); }

// The Windows original first switched the process's narrow file functions to
// the OEM code page; paths here are UTF-8 throughout, so there is no such step.
bool ArchiveIsSevenZip(const std::u16string& path) {
  static const unsigned char kSignature[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  try {
    std::string narrow = RStringUtils::ToUTF8(path);
    struct stat info;
    if (narrow.empty() || stat(narrow.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      return false;  // folders, and devices or pipes whose reads could block
    }
    int fd = open(narrow.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[6];
    ssize_t got = pread(fd, head, sizeof(head), 0);
    close(fd);
    // A file shorter than six bytes gives a smaller count, which ends the test before the unfilled
    // rest of head is compared.
    return got == static_cast<ssize_t>(sizeof(head)) &&
           std::memcmp(head, kSignature, sizeof(head)) == 0;
  } catch (...) {
    return false;
  }
}
