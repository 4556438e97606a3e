#pragma once
// The language fonts that are downloaded on demand instead of embedded (the
// CJK font), and their downloads: which font serves which languages, where
// each one is fetched from and stored, its checksum, each font's state, the
// queued requests, the caller of each running download, and the work of
// turning requests into downloads, checking and moving the files into place
// and telling the user and the requester.
//
// Where fonts come from is a configurable location (`Source`): by default
// the system's Noto CJK font folder, so that Chinese, Japanese and Korean
// text works without a network; the maker's web location is the other
// built-in one. The checksums are those of the files a location serves.
//
// Receivers (`RInput`) belong to the widget toolkit above the renderer;
// they are only pointed to here, and the manager's own commands come
// through its queue (PostCommand), delivered on the main thread by
// ProcessQueuedDownloads.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/RMutex.h"

class RInput;
class RFontDownloader;

// What the manager needs of the user interface, which lives in higher
// layers; the application registers its implementation at start-up.
class RFontDownloadUserInterface {
 public:
  virtual ~RFontDownloadUserInterface() = default;
  // 2 (the progress slide-in) when the activated control is a live edit
  // box inside an input dialog or the file browser, after invalidating that
  // control; otherwise 1 (the modal progress dialog).
  virtual int32_t ChooseProgressDisplay() = 0;
  // Every live control lays out and draws again.
  virtual void InvalidateAllControls() = 0;
  // A timed action-bar message (shown for 5000 ms).
  virtual void QueueActionBarMessage(const std::u16string& text, int32_t style) = 0;
};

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

  // A download location and the files it serves.
  struct Source {
    struct File {
      std::u16string font;        // font asset name
      std::u16string remotePath;  // below the base address, starting with '/'
      std::u16string checksum;    // MD5 of the served file, lower-case hex
      int32_t faceIndex = 0;      // the face to use inside a font collection
    };
    std::u16string baseUrl;
    std::vector<File> files;
  };

  // Command ids: from the downloader, then from the move into place.
  static constexpr int32_t kDownloadFinished = 90;
  static constexpr int32_t kDownloadFailed = 91;
  static constexpr int32_t kDownloadCanceled = 92;
  static constexpr int32_t kMoveFinished = 93;
  static constexpr int32_t kMoveFailed = 94;
  static constexpr int32_t kMoveCanceled = 95;

  static constexpr char16_t kCjkFont[] = u"Fonts/FNT/NotoSansCJKscRegular.otf";
  static constexpr char16_t kCjkFontTrueType[] = u"Fonts/FNT/NotoSansCJKscRegular.ttf";

  // The process-wide manager, created on first use.
  static RFontDownloadManager& GetInstance();

  // ---- Constant tables (font asset name -> value; "" for an unknown font) ----
  static std::u16string GetLocalPath(const std::u16string& font);
  static std::u16string GetDownloadUrl(const std::u16string& font);
  static std::u16string GetChecksum(const std::u16string& font);
  // The face to load from the font's file (0 unless it is a collection).
  static int32_t GetFaceIndex(const std::u16string& font);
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

  // ---- Download locations ----
  // The system's Noto CJK fonts (the default): "file:///usr/share/fonts/
  // opentype/noto/NotoSansCJK-Regular.ttc", its Simplified Chinese face.
  // It serves no TrueType variant.
  static Source SystemFontSource();
  // The maker's layout: baseUrl + "/resources/fonts/" + file name, for both
  // variants.
  static Source WebFontSource(const std::u16string& baseUrl);
  static void SetDownloadSource(const Source& source);
  // SetDownloadSource(WebFontSource(baseUrl)).
  static void SetDownloadBaseUrl(const std::u16string& baseUrl);

  // The fetcher of downloads (not owned); null restores the built-in file
  // downloader. The program's URL downloader registers itself here.
  static void SetDownloader(RFontDownloader* downloader);
  // The installed fetcher; null while the built-in file downloader serves.
  static RFontDownloader* GetDownloader();
  static void SetUserInterface(RFontDownloadUserInterface* ui);
  static RFontDownloadUserInterface* GetUserInterface();

  // ---- Download state (all under the manager's lock) ----
  // True: download started, file not yet in place; false: the last attempt
  // failed or was cancelled.
  void SetFontState(const std::u16string& font, bool inProgress);
  bool IsDownloading() const;
  bool HasMissingFonts() const;
  // Whether the font's last download failed or was cancelled.
  bool IsFontMissing(const std::u16string& font) const;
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

  // ---- Downloads (main thread, except PostCommand) ----
  // Every application update: delivers the posted commands, then starts the
  // queued requests in font-name order.
  void ProcessQueuedDownloads();
  // Starts a forced download of every missing font.
  void DownloadMissingFonts();
  // Starts a download unless one runs for the font and `forced` is off;
  // always true. A font this location does not serve fails at once.
  bool StartFontDownload(const std::u16string& font, const CallerRecord& caller, bool forced);
  // Handles ids 90 to 95 (copied first to the download target); false for
  // other ids and for a null text with 90 to 93.
  bool OnCommand(int32_t id, const char16_t* text, const char16_t* payload);
  // Queues a command for the next ProcessQueuedDownloads; from any thread.
  void PostCommand(int32_t id, const std::u16string& text, const std::u16string& payload);

  void OnDownloadFinished(const std::u16string& address, const std::u16string& file);
  void OnDownloadFailed(const std::u16string& address);
  void OnDownloadCanceled(const std::u16string& address);
  // The font a download address fetches.
  static std::u16string GetFontForAddress(const std::u16string& address);

 private:
  struct PostedCommand {
    int32_t id = 0;
    std::u16string text;
    std::u16string payload;
  };

  void DeliverPostedCommands();
  void StartDownload(const std::u16string& font, const std::u16string& address,
                     const CallerRecord& caller);
  void FailDownload(const std::u16string& font, const CallerRecord& caller, bool cancelled);
  bool StartMoveIntoPlace(const std::u16string& file, const std::u16string& finalPath);
  void OnMoveFinished(const std::u16string& path);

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
  std::vector<PostedCommand> m_posted;
  Source m_source;
};

// Starts the download of every missing font (the settings menus' and the
// language dialog's "Download Fonts").
void StartMissingFontsDownload();
