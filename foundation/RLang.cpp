/*
 * Picks the message language, loads its texts into one map and answers lookups from it.
 * LoadLanguage settles on a code from the request, the choice file and the environment, has
 * ReadTable fill local maps, swaps the result in under the mutex and then rewrites the choice
 * file. Translate and the getters take the same mutex and return copies, so they wait for the swap
 * but not for the reading or parsing. The font hook is kept apart from this state, in an atomic of
 * its own.
 */
#include "foundation/RLang.h"

#include <atomic>
#include <cstdlib>
#include <utility>

#include "foundation/RAssetRegistry.h"
#include "foundation/RFile.h"
#include "foundation/RLangTableReader.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

namespace {

std::atomic<RLang::LanguageFontPathHook> g_languageFontPathHook{nullptr};

// The locale that decides the message language, by POSIX precedence; an
// empty variable counts as unset.
std::string MessageLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return std::string();
}

// "C", "POSIX" and their ".codeset" / "@modifier" forms carry no language.
bool IsNeutralLocale(const std::string& locale) {
  // Cuts at the first dot or at sign, so "C.UTF-8" becomes "C"; a name with neither is kept whole.
  std::string base = locale.substr(0, locale.find_first_of(".@"));
  return base.empty() || base == "C" || base == "POSIX";
}

// Code -> the language's display entry ("Deutsch (de)"), from the table's
// "languages" list.
RLang::LanguageList ReadLanguageList(const RXMLTag& root) {
  RLang::LanguageList list;
  const RXMLTag* languages = root.FindChild(u"languages");
  if (languages == nullptr) return list;
  for (uint32_t i = 0; i < languages->GetChildCount(); ++i) {
    const RXMLTag* language = languages->GetChildAt(i);
    const std::u16string* display = language->GetAttribute(u"display");
    // A language without a display attribute still gets an entry, with nothing before the bracket:
    // " (de)".
    list[language->GetName()] =
        (display ? *display : std::u16string()) + u" (" + language->GetName() + u")";
  }
  return list;
}

// The remembered user choice ("" when none); `choice` keeps the loaded file
// so that what else it holds is written back.
std::u16string ReadUserChoice(const std::u16string& path, RXMLDocument& choice) {
  if (!RFile::FileExists(path)) return std::u16string();
  RXMLDocument loaded;
  if (!loaded.LoadFile(path, nullptr, false, true)) return std::u16string();
  // Handed over only after a successful load; an unreadable file leaves the caller's document
  // empty, and the choice is then written as a new one.
  choice = loaded;
  const std::u16string* userSet = choice.GetRoot().GetAttribute(u"sUserSetLang");
  return userSet ? *userSet : std::u16string();
}

// A language whose font has not been downloaded yet cannot be shown.
bool IsLanguageFontMissing(const std::u16string& code) {
  // Loaded once into a local, so the null test and the call use the same pointer even if the hook
  // is replaced meanwhile.
  RLang::LanguageFontPathHook hook = g_languageFontPathHook.load();
  if (hook == nullptr) return false;
  std::u16string path = hook(code);
  return !path.empty() && !RFile::FileExists(path);
}

void WriteChoiceFile(RXMLDocument& choice, const std::u16string& path,
                     const std::u16string& chosen, const std::u16string& device,
                     const std::u16string& userSet) {
  RXMLTag& root = choice.GetRoot();
  // As read from the file (empty when there was none): a choice that is
  // already there is not written again at every start.
  std::u16string before;
  // Has to run before the attributes are set, since this text is what the changed document is
  // compared with.
  const bool read = choice.Write(before, nullptr, false, true, u"", true);
  root.SetName(u"LangData");
  root.SetAttribute(u"sAppLang", chosen);
  root.SetAttribute(u"sDeviceLang", device);
  root.SetAttribute(u"sUserSetLang", userSet);
  std::u16string after;
  // Equal text alone is not enough to skip the save: the file must also still be there. If either
  // write to text failed, nothing can be compared and the file is saved.
  if (read && choice.Write(after, nullptr, false, true, u"", true) && after == before &&
      RFile::FileExists(path)) {
    return;
  }
  // A choice that cannot be remembered still applies to this run.
  choice.SaveFile(path, nullptr, false, true, u"");
}

}  // namespace

RLang::RLang() : m_mutex("RLang::mtxLang"), m_previousCode(kEnglish) {}

RLang& RLang::GetInstance() {
  static RLang instance;
  return instance;
}

std::u16string RLang::Translate(const std::u16string& english,
                                const std::u16string& groupId) const {
  if (english.empty()) return english;
  std::u16string groupedKey;
  // A grouped text is looked up under its joined key alone, such as "menu|Open"; when that misses,
  // the answer is the English text, not the translation of plain "Open".
  if (!groupId.empty()) groupedKey = groupId + u'|' + english;
  const std::u16string& key = groupId.empty() ? english : groupedKey;
  RMutexLock lock(m_mutex);
  auto it = m_translations.find(key);
  if (it != m_translations.end() && !it->second.empty()) return it->second;
  return english;
}

bool RLang::LoadLanguage(const std::u16string& requested, JobKey job) {
  {
    RMutexLock lock(m_mutex);
    // Set before anything can fail, so after a failed load the previous and current codes are
    // equal.
    m_previousCode = m_currentCode;
  }
  const std::u16string device = GetSystemLanguage();
  const std::u16string choicePath = GetChoiceFilePath();
  RXMLDocument choice;
  std::u16string userSet = ReadUserChoice(choicePath, choice);
  std::u16string chosen = RStringUtils::ToLower(requested);
  if (!chosen.empty()) {
    // An explicit request replaces the remembered choice. Without one, userSet stays as read, so a
    // language taken from the system is not recorded as the user's own.
    userSet = chosen;
  } else {
    chosen = userSet.empty() ? device : userSet;
  }
  // Known before the table is read, so that only the texts shown are read.
  const bool fontMissing = chosen != kEnglish && IsLanguageFontMissing(chosen);
  // An empty code makes ReadTable fill in the language list and no texts. The chosen code has not
  // been checked against that list yet, as the list comes from the same read.
  const std::u16string textsOf = (chosen == kEnglish || fontMissing) ? u"" : chosen;

  LanguageList languages;
  TranslationMap translations;
  // Returning here leaves the choice file untouched as well.
  if (!ReadTable(job, textsOf, languages, translations)) return false;
  // Only chosen falls back, not userSet. If "ja" is requested and its font is missing, this run
  // uses "en" but the file keeps "ja" as the user's choice, so a later start without a request can
  // use it once the font is there.
  if (languages.find(chosen) == languages.end() || fontMissing) chosen = kEnglish;
  // English texts are the keys: an empty map shows every caller's text.
  if (chosen == kEnglish) translations.clear();
  {
    RMutexLock lock(m_mutex);
    // The old map moves into the local one and is destroyed when the function returns, after the
    // lock is released.
    m_translations.swap(translations);
    m_currentCode = chosen;
    auto language = languages.find(chosen);
    if (language != languages.end()) m_currentDisplay = language->second;
  }
  // Done outside the lock, so that lookups on other threads do not wait for the disk.
  WriteChoiceFile(choice, choicePath, chosen, device, userSet);
  return true;
}

bool RLang::ReadTable(JobKey job, const std::u16string& code, LanguageList& languages,
                      TranslationMap& translations) {
  // The direct read of the embedded bytes has no way to report progress, so a job goes straight to
  // the full parse. A missing or empty resource ends the load here; only a table that the reader
  // turns down is parsed below.
  if (!job) {
    const int32_t id = RAssetRegistry::GetResourceId(RFile::RemoveExtension(kTableAsset));
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
    if (id == 0 || !RAssetRegistry::FindResource(id, bytes, size) || bytes == nullptr ||
        size == 0) {
      return false;
    }
    if (RLangTableReader::Read(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size),
                               code, languages, translations)) {
      return true;
    }
  }
  // Outside the writer's plain form (or with a job to tell its progress):
  // the whole table is parsed, and decides.
  languages.clear();
  // The reader was given both maps to fill, so whatever it added before giving up must not mix
  // with the parsed result.
  translations.clear();
  RXMLDocument table;
  if (!LoadTranslationAsset(table)) return false;
  RXMLTag& root = table.GetRoot();
  // Needed before any lookup: the names searched for below and the language codes are in lower
  // case.
  root.LowerCaseNames();
  languages = ReadLanguageList(root);
  if (code.empty()) return true;
  // Entries directly under the root come first, then those of each "g" child. All go into one map,
  // so for a repeated key the last entry read decides.
  ReadTranslationGroup(job, root, code, false, translations);
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    const RXMLTag* child = root.GetChildAt(i);
    if (child->GetName() == u"g") ReadTranslationGroup(job, *child, code, false, translations);
  }
  return true;
}

std::u16string RLang::GetCurrentCode() const {
  RMutexLock lock(m_mutex);
  return m_currentCode;
}

std::u16string RLang::GetCurrentDisplayText() const {
  RMutexLock lock(m_mutex);
  return m_currentDisplay;
}

std::u16string RLang::GetPreviousCode() const {
  RMutexLock lock(m_mutex);
  return m_previousCode;
}

std::u16string RLang::GetSystemLanguage() {
  std::string locale = MessageLocaleName();
  if (IsNeutralLocale(locale)) return kEnglish;
  return RStringUtils::ToLower(RStringUtils::ToUTF16(locale.substr(0, 2)));
}

bool RLang::LoadTranslationAsset(RXMLDocument& document) {
  std::u16string text;
  if (!RFile::ReadAssetText(kTableAsset, text) || text.empty()) return false;
  return document.Parse(text, nullptr, true, true);
}

void RLang::ReadTranslationGroup(JobKey job, const RXMLTag& element, const std::u16string& code,
                                 bool english, TranslationMap& map) {
  const std::u16string* groupId = element.GetAttribute(u"groupid");
  std::u16string prefix = groupId ? *groupId : std::u16string();
  // The separator is added only to a real group id, which keeps these keys the same as those
  // Translate builds.
  if (!prefix.empty()) prefix += u'|';
  const uint32_t count = element.GetChildCount();
  for (uint32_t i = 0; i < count; ++i) {
    const RXMLTag* entry = element.GetChildAt(i);
    if (entry->GetName() != u"s") continue;
    const RXMLTag* source = entry->FindChild(kEnglish);
    if (source == nullptr) continue;
    // Creates the entry even when no translation follows. Its text is then empty, which Translate
    // treats as missing.
    std::u16string& target = map[prefix + source->GetValue()];
    if (english) {
      target.clear();
      continue;
    }
    const RXMLTag* translated = entry->FindChild(code);
    // Clearing matters for a repeated key: an entry without this language wipes the text an
    // earlier one set.
    if (translated == nullptr) {
      target.clear();
      continue;
    }
    target = translated->GetValue();
    // Counted within this element, so each group starts again from the bottom: entry 50 of 200
    // reports 25, and the last one 99. Entries skipped above report nothing.
    if (job) RProcessInterface::SetProgress(job, static_cast<int32_t>(i * 100.0 / count));
  }
}

std::u16string RLang::GetChoiceFilePath() {
  return RFile::CombinePath(RFile::GetAppDataFolder(), kChoiceFileName);
}

void RLang::SetLanguageFontPathHook(LanguageFontPathHook hook) {
  g_languageFontPathHook.store(hook);
}

RLang::LanguageFontPathHook RLang::GetLanguageFontPathHook() {
  return g_languageFontPathHook.load();
}
