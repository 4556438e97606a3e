/*
 * Answers which font a language needs, where it is fetched from and where it is stored, and keeps
 * the state of requests and downloads. Two constant tables give the languages and local paths,
 * while the replaceable m_source gives address, checksum and face, so a font can be known here and
 * still have no address. Font states and queued requests are keyed by font name, running downloads
 * by address. The accessors of these maps lock m_mutex for one call and hand out copies, so two
 * calls in a row are not one atomic step.
 */
#include "render/RFontDownloadManager.h"

#include <vector>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"

namespace {

// One downloadable font. A font without languages serves none by itself
// (the TrueType variant exists for PDF embedding).
struct FontEntry {
  const char16_t* font;
  // Null rather than an empty list marks a font that serves no language; IsFontForLanguage tests
  // for it before splitting.
  const char16_t* languages;
  // Appended to folders that end in a slash, so it has none in front. Its file name must equal
  // that of the asset, because OnMoveFinished rebuilds the font name from it.
  const char16_t* localPath;
};

constexpr FontEntry kFonts[] = {
    {RFontDownloadManager::kCjkFont, u"zh,ja,ko", u"fonts/NotoSansCJKscRegular.otf"},
    {RFontDownloadManager::kCjkFontTrueType, nullptr, u"fonts/NotoSansCJKscRegular.ttf"},
};

struct LanguageFont {
  const char16_t* language;
  const char16_t* font;
};

// The reverse of the language lists in kFonts, and the two must agree: this table chooses the font
// to load, while those lists decide whether a failed download concerns the current language.
constexpr LanguageFont kLanguageFonts[] = {
    {u"ja", RFontDownloadManager::kCjkFont},
    {u"ko", RFontDownloadManager::kCjkFont},
    {u"zh", RFontDownloadManager::kCjkFont},
};

// Debian's fonts-noto-cjk (1:20220127) puts every regional variant in one
// collection; face 2 is Simplified Chinese.
constexpr char16_t kSystemFontUrl[] = u"file:///usr/share/fonts/opentype/noto";
// Begins with a slash because it is joined to the base address as it stands.
constexpr char16_t kSystemCjkFile[] = u"/NotoSansCJK-Regular.ttc";
// A system file with other contents does not match this and ends as a failed download in
// OnDownloadFinished.
constexpr char16_t kSystemCjkChecksum[] = u"2b4b13a20e2fbe92faa6b8285c12b368";
// The collection is stored under the local name ending in ".otf", so the name on disk does not
// show that a face must be chosen.
constexpr int32_t kSystemCjkFace = 2;

const FontEntry* FindFont(const std::u16string& font) {
  for (const FontEntry& entry : kFonts) {
    if (font == entry.font) return &entry;
  }
  return nullptr;
}

// The result points into source.files. For m_source it is valid only while m_mutex is held, since
// SetDownloadSource replaces the list.
const RFontDownloadManager::Source::File* FindServedFile(
    const RFontDownloadManager::Source& source, const std::u16string& font) {
  for (const auto& file : source.files) {
    if (file.font == font) return &file;
  }
  return nullptr;
}

// The local path adds a second "fonts/", so the CJK font ends up in "<data
// folder>/fonts/fonts/NotoSansCJKscRegular.otf". Dropping one of them would make files already
// downloaded impossible to find.
std::u16string FontsFolder() { return RFile::GetAppDataFolder() + u"/fonts/"; }

}  // namespace

// SystemFontSource must not call GetInstance: it runs while the static instance is still being
// built, and entering that initialization again is undefined.
RFontDownloadManager::RFontDownloadManager()
    : m_mutex("RFontDownloadManager::mtx"), m_source(SystemFontSource()) {}

RFontDownloadManager& RFontDownloadManager::GetInstance() {
  static RFontDownloadManager instance;
  return instance;
}

std::u16string RFontDownloadManager::GetLocalPath(const std::u16string& font) {
  RMutexLock lock(GetInstance().m_mutex);
  const FontEntry* entry = FindFont(font);
  return entry ? entry->localPath : u"";
}

std::u16string RFontDownloadManager::GetDownloadUrl(const std::u16string& font) {
  RFontDownloadManager& manager = GetInstance();
  RMutexLock lock(manager.m_mutex);
  if (FindFont(font) == nullptr) return std::u16string();
  const Source::File* file = FindServedFile(manager.m_source, font);
  return file ? manager.m_source.baseUrl + file->remotePath : u"";
}

std::u16string RFontDownloadManager::GetChecksum(const std::u16string& font) {
  RFontDownloadManager& manager = GetInstance();
  RMutexLock lock(manager.m_mutex);
  const Source::File* file = FindServedFile(manager.m_source, font);
  return file ? file->checksum : u"";
}

int32_t RFontDownloadManager::GetFaceIndex(const std::u16string& font) {
  RFontDownloadManager& manager = GetInstance();
  RMutexLock lock(manager.m_mutex);
  const Source::File* file = FindServedFile(manager.m_source, font);
  // The index comes from the source now in effect and is not read from the stored file.
  return file ? file->faceIndex : 0;
}

std::map<std::u16string, std::u16string> RFontDownloadManager::CopyLocalPathTable() {
  RMutexLock lock(GetInstance().m_mutex);
  std::map<std::u16string, std::u16string> table;
  for (const FontEntry& entry : kFonts) table[entry.font] = entry.localPath;
  return table;
}

bool RFontDownloadManager::IsFontForLanguage(const std::u16string& language,
                                             const std::u16string& font) {
  RMutexLock lock(GetInstance().m_mutex);
  const FontEntry* entry = FindFont(font);
  if (entry == nullptr || entry->languages == nullptr) return false;
  std::vector<std::u16string> pieces;
  RStringUtils::Split(entry->languages, u",", pieces, true);
  for (const std::u16string& piece : pieces) {
    // Whole pieces are compared: "zh,ja,ko" matches "ja" but neither "j" nor "zh-TW".
    if (piece == language) return true;
  }
  return false;
}

// Reads only a constant table and so needs no lock.
std::u16string RFontDownloadManager::GetFontForLanguage(const std::u16string& language) {
  for (const LanguageFont& entry : kLanguageFonts) {
    if (language == entry.language) return entry.font;
  }
  return std::u16string();
}

std::u16string RFontDownloadManager::GetDownloadedFontPath(const std::u16string& font) {
  return FontsFolder() + GetLocalPath(font);
}

std::u16string RFontDownloadManager::GetTemporaryDownloadPath(const std::u16string& font) {
  return RFile::GetDocumentsAppFolder() + u"/Downloads/" + GetLocalPath(font);
}

bool RFontDownloadManager::IsFontFileAvailable(const std::u16string& font) {
  // An embedded font counts as available without a look at the disk, even if it has no entry in
  // kFonts.
  if (RFile::AssetExists(font)) return true;
  // An unknown font has no file of its own; the fonts folder is not one.
  std::u16string localPath = GetLocalPath(font);
  return !localPath.empty() && RFile::FileExists(FontsFolder() + localPath);
}

std::u16string RFontDownloadManager::GetLanguageFontPath(const std::u16string& language) {
  std::u16string font = GetFontForLanguage(language);
  // The test is needed because GetDownloadedFontPath turns an empty name into the fonts folder,
  // which would look like a path to a font.
  return font.empty() ? std::u16string() : GetDownloadedFontPath(font);
}

void RFontDownloadManager::InstallLanguageFontHook() {
  RLang::SetLanguageFontPathHook(&RFontDownloadManager::GetLanguageFontPath);
}

RFontDownloadManager::Source RFontDownloadManager::SystemFontSource() {
  return Source{kSystemFontUrl, {{kCjkFont, kSystemCjkFile, kSystemCjkChecksum, kSystemCjkFace}}};
}

// The checksums are fixed whatever the base address, so each location used with this layout must
// serve exactly these two files. The remote paths bring their own slash, so baseUrl should not end
// in one.
RFontDownloadManager::Source RFontDownloadManager::WebFontSource(const std::u16string& baseUrl) {
  return Source{baseUrl,
                {{kCjkFont, u"/resources/fonts/NotoSansCJKscRegular.otf",
                  u"cca5efc0e02fb1bf62349bd68ef30fc1", 0},
                 {kCjkFontTrueType, u"/resources/fonts/NotoSansCJKscRegular.ttf",
                  u"ab7815424dd7ab8ec6c5f91b3354a7c4", 0}}};
}

void RFontDownloadManager::SetDownloadSource(const Source& source) {
  RFontDownloadManager& manager = GetInstance();
  RMutexLock lock(manager.m_mutex);
  // A download already running is checked against the new source when it finishes, because the
  // checksum is looked up only then.
  manager.m_source = source;
}

void RFontDownloadManager::SetDownloadBaseUrl(const std::u16string& baseUrl) {
  SetDownloadSource(WebFontSource(baseUrl));
}

void RFontDownloadManager::SetFontState(const std::u16string& font, bool inProgress) {
  RMutexLock lock(m_mutex);
  // There are three states: true while a download is under way, false after a failure or
  // cancellation, and no entry at all when nothing is pending.
  m_fontStates[font] = inProgress;
}

bool RFontDownloadManager::IsDownloading() const {
  RMutexLock lock(m_mutex);
  // One running font is enough, so this and HasMissingFonts can both be true when several fonts
  // have a state.
  for (const auto& [font, inProgress] : m_fontStates) {
    if (inProgress) return true;
  }
  return false;
}

bool RFontDownloadManager::HasMissingFonts() const {
  RMutexLock lock(m_mutex);
  for (const auto& [font, inProgress] : m_fontStates) {
    if (!inProgress) return true;
  }
  return false;
}

bool RFontDownloadManager::IsFontMissing(const std::u16string& font) const {
  RMutexLock lock(m_mutex);
  auto it = m_fontStates.find(font);
  // A font without an entry is not missing: it was never tried or is already in place. Using find
  // keeps the question from adding an entry.
  return it != m_fontStates.end() && !it->second;
}

bool RFontDownloadManager::HasFontForLanguage(const std::u16string& language) const {
  RMutexLock lock(m_mutex);
  for (const auto& [font, inProgress] : m_fontStates) {
    // IsFontForLanguage locks the same mutex while it is held here, so RMutex must let its owner
    // lock it again.
    if (IsFontForLanguage(language, font)) return true;
  }
  return false;
}

void RFontDownloadManager::RequestDownload(const std::u16string& font, int32_t finishedId,
                                           int32_t failedId, int32_t cancelledId,
                                           RInput* target) {
  RMutexLock lock(m_mutex);
  // Nothing starts here. The request waits for ProcessQueuedDownloads, which later compares the
  // whole record to see whether it was replaced.
  m_queuedRequests[font] = CallerRecord{finishedId, failedId, cancelledId, target};
}

std::map<std::u16string, RFontDownloadManager::CallerRecord>
RFontDownloadManager::CopyQueuedRequests() const {
  RMutexLock lock(m_mutex);
  // The copy lets the caller walk the requests without the lock while starting downloads, which
  // lock it themselves.
  return m_queuedRequests;
}

void RFontDownloadManager::ClearQueuedRequests() {
  RMutexLock lock(m_mutex);
  m_queuedRequests.clear();
}

void RFontDownloadManager::SetDownloadInfo(const std::u16string& address,
                                           const CallerRecord& caller) {
  RMutexLock lock(m_mutex);
  // There is one caller for each address, so a second download from the same address replaces the
  // first caller.
  m_runningDownloads[address] = caller;
}

RFontDownloadManager::CallerRecord RFontDownloadManager::GetDownloadInfo(
    const std::u16string& address) const {
  RMutexLock lock(m_mutex);
  auto it = m_runningDownloads.find(address);
  // An unknown address gives the default record with a null target, so a second report for a
  // download already removed reaches no requester.
  return it == m_runningDownloads.end() ? CallerRecord() : it->second;
}

void RFontDownloadManager::RemoveDownloadInfo(const std::u16string& address) {
  RMutexLock lock(m_mutex);
  m_runningDownloads.erase(address);
}

RFontDownloadManager& RFontDownloadManager::SetFontDownloadTarget(RInput* target) {
  RMutexLock lock(m_mutex);
  m_target = target;
  // Returning the manager lets the call be chained.
  return *this;
}

RInput* RFontDownloadManager::GetFontDownloadTarget() const {
  RMutexLock lock(m_mutex);
  // The lock covers reading the pointer, not the use the caller makes of it afterwards.
  return m_target;
}
