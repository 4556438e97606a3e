#pragma once
// The language fonts that are downloaded on demand instead of embedded (the
// CJK font), and the bookkeeping of their downloads: which font serves
// which languages, where each one is fetched from and stored, its checksum,
// each font's state, the queued requests and the caller of each running
// download. Fetching and moving the files into place build on this.
//
// Receivers (`RInput`) belong to the widget toolkit above the renderer;
// they are only pointed to here.
#include <cstdint>
#include <map>
#include <string>

#include "foundation/RMutex.h"

class RInput;

class RFontDownloadManager {
 public:
  // Who asked for a download and which command ids its target gets. An
  // all-zero record posts nothing.
  struct CallerRecord {
    int32_t finishedId = 0;
    int32_t failedId = 0;
    int32_t cancelledId = 0;
    RInput* target = nullptr;
    bool operator==(const CallerRecord&) const = default;
  };

  static constexpr char16_t kCjkFont[] = u"Fonts/FNT/NotoSansCJKscRegular.otf";
  static constexpr char16_t kCjkFontTrueType[] = u"Fonts/FNT/NotoSansCJKscRegular.ttf";

  // The process-wide manager, created on first use.
  static RFontDownloadManager& GetInstance();

  // ---- Constant tables (font asset name -> value; "" for an unknown font) ----
  static std::u16string GetLocalPath(const std::u16string& font);
  static std::u16string GetDownloadUrl(const std::u16string& font);
  static std::u16string GetChecksum(const std::u16string& font);
  static std::map<std::u16string, std::u16string> CopyLocalPathTable();
  // Whether the font's comma-separated language list holds exactly `language`.
  static bool IsFontForLanguage(const std::u16string& language, const std::u16string& font);
  // The font a language needs ("zh", "ja", "ko"), else "".
  static std::u16string GetFontForLanguage(const std::u16string& language);

  // ---- Paths ----
  // Data folder + "/fonts/" + local path (the local path itself begins with
  // "fonts/"). An unknown font gives the fonts folder.
  static std::u16string GetDownloadedFontPath(const std::u16string& font);
  // Where a download is written before it is moved into place: the
  // Documents application folder + "/Downloads/" + local path.
  static std::u16string GetTemporaryDownloadPath(const std::u16string& font);
  // True when the font is embedded or its downloaded file is in place.
  static bool IsFontFileAvailable(const std::u16string& font);
  // The downloaded-file path of the font that `language` needs; "" when it
  // needs none. Language loading asks this before choosing a language.
  static std::u16string GetLanguageFontPath(const std::u16string& language);
  // Hands GetLanguageFontPath to RLang, which lives below this layer. Called
  // once at start-up, before the first language is loaded.
  static void InstallLanguageFontHook();

  // Downloads come from here + "/resources/fonts/" + file name; tests point
  // it at a local server.
  static void SetDownloadBaseUrl(const std::u16string& baseUrl);

  // ---- Download state (all under the manager's lock) ----
  // True: download started, file not yet in place; false: the last attempt
  // failed or was cancelled.
  void SetFontState(const std::u16string& font, bool inProgress);
  bool IsDownloading() const;
  bool HasMissingFonts() const;
  // Whether any font with a state serves the language.
  bool HasFontForLanguage(const std::u16string& language) const;
  // A later request for the same font replaces the earlier one.
  void RequestDownload(const std::u16string& font, int32_t finishedId, int32_t failedId,
                       int32_t cancelledId, RInput* target);
  // The queue as it stands, and emptying it, for the next update's run.
  std::map<std::u16string, CallerRecord> CopyQueuedRequests() const;
  void ClearQueuedRequests();
  // The caller of the download from `address`; all zero when none runs.
  void SetDownloadInfo(const std::u16string& address, const CallerRecord& caller);
  CallerRecord GetDownloadInfo(const std::u16string& address) const;
  void RemoveDownloadInfo(const std::u16string& address);
  // The control that gets a copy of every command the manager handles (the
  // language dialog while it is open), or null.
  RFontDownloadManager& SetFontDownloadTarget(RInput* target);
  RInput* GetFontDownloadTarget() const;

 private:
  RFontDownloadManager();
  ~RFontDownloadManager() = default;
  RFontDownloadManager(const RFontDownloadManager&) = delete;
  RFontDownloadManager& operator=(const RFontDownloadManager&) = delete;

  // Guards everything below and the table lookups; never held while
  // another lock is taken.
  mutable RMutex m_mutex;
  RInput* m_target = nullptr;
  std::map<std::u16string, bool> m_fontStates;
  std::map<std::u16string, CallerRecord> m_queuedRequests;
  // Download address -> caller of the download in flight.
  std::map<std::u16string, CallerRecord> m_runningDownloads;
  std::u16string m_baseUrl;
};
