// A map's worth of node titles for the text benchmarks, and the private
// HOME and CJK font they run with. Header-only: each benchmark is its own
// executable.
#pragma once

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RFile.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"

namespace BenchTitles {

// A private data folder, set before anything reads the environment.
// `prefix` names the folder under /tmp.
struct PrivateHome {
  explicit PrivateHome(const char* prefix) {
    std::string folder = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    home = folder;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  }
  ~PrivateHome() { RFile::DeleteFolder(std::u16string(home.begin(), home.end())); }
  std::string home;
};

inline const char16_t* const kLatinWords[] = {
    u"Project", u"plan", u"review", u"budget", u"team", u"Quarterly", u"goals", u"launch",
    u"research", u"design", u"Marketing", u"AVATAR", u"Typography", u"WAVE", u"follow-up",
    u"deadline", u"(draft)", u"notes", u"ideas", u"2024", u"overview", u"Kickoff", u"tasks"};
inline const char16_t* const kArabicWords[] = {
    u"\u0645\u0634\u0631\u0648\u0639", u"\u062E\u0637\u0629", u"\u0641\u0631\u064A\u0642",
    u"\u0627\u0644\u0644\u0647", u"\u0645\u0631\u0627\u062C\u0639\u0629"};

// A title of the launch maps: 20 to 60 characters of English words, one
// line.
inline std::u16string MakeTitle(std::mt19937& random) {
  static const char16_t* const kWords[] = {
      u"Project", u"plan",     u"review", u"budget", u"team",   u"Quarterly", u"goals",
      u"launch",  u"research", u"design", u"notes",  u"ideas",  u"overview",  u"tasks",
      u"2024",    u"follow-up", u"deadline", u"Kickoff", u"(draft)", u"Marketing"};
  const size_t length = 20 + random() % 41;
  std::u16string title;
  while (title.size() < length) {
    if (!title.empty()) title += u' ';
    title += kWords[random() % std::size(kWords)];
  }
  title.resize(length);
  return title;
}

// Deterministic titles of 20 to 60 characters: 80 % Latin, 10 % Arabic,
// 10 % CJK, each with some Latin words mixed in. CJK words are two to four
// characters drawn from `cjkCharacters`.
inline std::vector<std::u16string> MakeTitles(int count, std::u16string_view cjkCharacters) {
  std::mt19937 random(7);
  std::vector<std::u16string> titles;
  for (int i = 0; i < count; ++i) {
    const int kind = static_cast<int>(random() % 10);
    const size_t length = 20 + random() % 41;
    std::u16string title;
    while (title.size() < length) {
      if (!title.empty()) title += u' ';
      if (kind == 0 && random() % 3 != 0) {
        title += kArabicWords[random() % std::size(kArabicWords)];
      } else if (kind == 1 && random() % 3 != 0) {
        for (size_t n = 2 + random() % 3; n > 0; --n) {
          title += cjkCharacters[random() % cjkCharacters.size()];
        }
      } else {
        title += kLatinWords[random() % std::size(kLatinWords)];
      }
    }
    title.resize(length);
    titles.push_back(title);
  }
  return titles;
}

// The CJK font where a finished download leaves it, copied from the
// system's font folder.
inline bool InstallCjkFont() {
  const RFontDownloadManager::Source source = RFontDownloadManager::SystemFontSource();
  const std::u16string system =
      RFontFileDownloader::PathFromFileUrl(source.baseUrl + source.files[0].remotePath);
  const std::u16string target =
      RFontDownloadManager::GetDownloadedFontPath(RFontDownloadManager::kCjkFont);
  return RFile::CreateParentFolder(target) && RFile::CopyFile(system, target, true);
}

}  // namespace BenchTitles
