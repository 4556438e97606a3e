#pragma once
// Where the template gallery's files live and how a fetched one takes its
// place: the web location (one base; tests point it at 127.0.0.1), the
// local template folder in the data folder, the revision files, the gate
// for the names an index gives (they become folders that are written and
// deleted), and the step that checks a download made into
// "Templates/.incoming" before it replaces the working copy.
//
// Threads: any thread; the base is guarded by its own lock. Failures are
// false results; a failed placement leaves the working copy as it was and
// deletes the download.
#include <cstdint>
#include <string>

class RTemplateFiles {
 public:
  RTemplateFiles() = delete;

  static constexpr char16_t kWebPath[] = u"/resources/templates/vevomaps/";

  // The web location: the maker's host and kWebPath, ending in '/'.
  static std::u16string GetWebBase();
  // "scheme://host[:port]" for tests; "" restores the maker's host.
  static void SetWebHost(const std::u16string& host);
  // The web address of a category's template folder, each part
  // percent-encoded through UTF-8, without a trailing '/'.
  static std::u16string GetTemplateUrl(const std::u16string& category, const std::u16string& name);

  // The data folder's "Templates", and its "Templates/.incoming".
  static std::u16string GetLocalFolder();
  static std::u16string GetIncomingFolder();

  // Whether an index name may become a folder below "Templates": not
  // empty, no separator, no leading '.', no control character.
  static bool IsUsableName(const std::u16string& name);

  // The leading decimal digits (after an optional '+') of the file's text;
  // 0 without digits or file.
  static uint64_t ReadRevision(const std::u16string& path);
  static bool WriteRevision(const std::u16string& path, uint64_t revision);

  // Checks a downloaded file by its kind (".xml" parses, ".nodl" passes the
  // archive test, ".jpg" decodes, "revision.txt" holds a number) and moves
  // it over `target`; a file that fails is deleted and `target` kept.
  static bool PlaceDownloaded(const std::u16string& downloaded, const std::u16string& target);
};
