/*
 * Gives fuzz targets the means to report a broken promise, handle files, print raw text, compare
 * tag trees and run work in a child process. FuzzFail ends the process after writing a marked
 * line, which the driver looks for in the log. Tree comparison goes through Difference, which
 * walks two trees in step and relies on SameText and SameValue to forgive the changes a save and
 * load may make.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "fuzz/FuzzTarget.h"

// Does not return. The marker and message should form one line, because the driver's summary takes
// just the line that holds the marker.
void FuzzFail(const char* format, ...) {
  std::fputs(kFuzzFailMarker, stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(nullptr);
  _exit(kFuzzFailExit);
}

// A failed open or write leaves the stream in a failed state, so the one test after the flush
// covers them all.
bool FuzzWriteFile(const std::string& path, const FuzzBytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out.flush());
}

// When the file cannot be opened, data keeps its old content.
bool FuzzReadFile(const std::string& path, FuzzBytes& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::u16string FuzzWide(const std::string& utf8) { return RStringUtils::ToUTF16(utf8); }

std::string FuzzNarrow(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

std::string FuzzPrintable(const std::string& bytes, size_t limit) {
  std::string out;
  // The limit counts characters of output and is tested before each byte, so a last escape may run
  // up to three past it: with limit 4, "ab", a line feed and "cd" give ab\x0a and the dots.
  for (size_t i = 0; i < bytes.size() && out.size() < limit; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (out.size() >= limit) out += "...";
  return out;
}

std::string FuzzPrintable(const std::u16string& text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    const char16_t c = text[i];
    // The backslash is escaped as well, so a printed escape cannot be confused with the same
    // characters in the text.
    if (c >= 0x20 && c < 0x7f && c != u'\\') {
      out += static_cast<char>(c);
    } else {
      char hex[10];
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
      out += hex;
    }
  }
  if (out.size() >= limit) out += "...";
  return out;
}

namespace {

std::string Describe(const std::u16string& a, const std::u16string& b) {
  return "\"" + FuzzPrintable(a) + "\" vs \"" + FuzzPrintable(b) + "\"";
}

bool HasLoneSurrogate(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
        text[i + 1] < 0xe000) {
      // Steps over the low half of a pair, which would otherwise count as unpaired: D83D DE00
      // passes, DE00 alone does not.
      ++i;
    } else if (c >= 0xd800 && c < 0xe000) {
      return true;
    }
  }
  return false;
}

// Texts read from a file are normalised to NFC, except where the file held
// invalid UTF-8 (the bad sequences become U+FFFD and the text is left
// unnormalised): after a save, the next load normalises it. Canonically
// equivalent texts count as equal; texts with unpaired surrogates (from
// references) must come back unit for unit.
bool SameText(const std::u16string& a, const std::u16string& b) {
  if (a == b) return true;
  // UTF-8 has no encoding for an unpaired surrogate, so the round trip below could hide a real
  // difference.
  if (HasLoneSurrogate(a) || HasLoneSurrogate(b)) return false;
  return RStringUtils::ToUTF16(RStringUtils::ToUTF8(a)) ==
         RStringUtils::ToUTF16(RStringUtils::ToUTF8(b));
}

// The writer's form puts CR LF between a text and the first child, and the
// reader keeps the text before the first child as it stands: a text that
// does not end in a line break comes back with one (once).
bool SameValue(const RXMLTag& a, const RXMLTag& b) {
  if (SameText(a.GetValue(), b.GetValue())) return true;
  const std::u16string& value = a.GetValue();
  const bool endsWithBreak = !value.empty() && (value.back() == u'\r' || value.back() == u'\n');
  // Works in one direction: a is the tree before the save, b the one read back. With children, "x"
  // in a matches "x" plus CR LF in b, but not the reverse.
  return a.GetChildCount() > 0 && !endsWithBreak && SameText(b.GetValue(), value + u"\r\n");
}

// Goes depth first and returns the first difference with its path, as in "/a/b: 2 vs 3 children";
// an empty string means the trees match.
std::string Difference(const RXMLTag& a, const RXMLTag& b, const std::string& path) {
  const std::string here = path + "/" + FuzzPrintable(a.GetName(), 40);
  if (!SameText(a.GetName(), b.GetName())) return here + ": name " + Describe(a.GetName(), b.GetName());
  if (!SameValue(a, b)) return here + ": value " + Describe(a.GetValue(), b.GetValue());
  // Sizes have to agree before the loop below, which tests only the first iterator for its end.
  if (a.GetAttributes().size() != b.GetAttributes().size()) {
    return here + ": " + std::to_string(a.GetAttributes().size()) + " vs " +
           std::to_string(b.GetAttributes().size()) + " attributes";
  }
  auto ia = a.GetAttributes().begin();
  auto ib = b.GetAttributes().begin();
  for (; ia != a.GetAttributes().end(); ++ia, ++ib) {
    if (!SameText(ia->second.name, ib->second.name)) {
      return here + ": attribute name " + Describe(ia->second.name, ib->second.name);
    }
    if (!SameText(ia->second.value, ib->second.value)) {
      return here + ": attribute " + FuzzPrintable(ia->second.name, 40) + " " +
             Describe(ia->second.value, ib->second.value);
    }
  }
  if (a.GetChildCount() != b.GetChildCount()) {
    return here + ": " + std::to_string(a.GetChildCount()) + " vs " +
           std::to_string(b.GetChildCount()) + " children";
  }
  for (uint32_t i = 0; i < a.GetChildCount(); ++i) {
    std::string inner = Difference(*a.GetChildAt(i), *b.GetChildAt(i), here);
    if (!inner.empty()) return inner;
  }
  return std::string();
}

}  // namespace

std::string FuzzTreeDifference(const RXMLTag& a, const RXMLTag& b) {
  return Difference(a, b, std::string());
}

// Looks at root itself first, then depth first through the children. The result points into the
// tree and lasts no longer than it.
const RXMLTag* FuzzFindTag(const RXMLTag& root, const std::u16string& name) {
  if (root.GetName() == name) return &root;
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    if (const RXMLTag* found = FuzzFindTag(*root.GetChildAt(i), name)) return found;
  }
  return nullptr;
}

// True only if the work ran to its end; a failed fork, a signal or another exit status gives
// false.
bool FuzzRunInChild(const std::function<void()>& work) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    work();
    // _exit does not flush stdio buffers, so output of the work would be lost without this.
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> FuzzListFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path().string());
  }
  // Directory order is unspecified; sorting makes lists from two runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}
