#pragma once
// RLang: translation of the texts a user sees. Callers pass the English text
// (and, for some texts, a group id); the answer is the text in the current
// language, or the English text when there is no translation.
//
// The translations come from the embedded table "XML/Lang.xml"; the language
// is chosen from the user's earlier choice, kept in "Lang.xml" in the data
// folder, from the system's message language, or from a code the language
// dialog passes. A load reads only the offered languages and the chosen
// language's texts (none for English, whose texts are the keys); the
// language list and texts are those of the whole table parsed.
#include <map>
#include <string>

#include "foundation/RMutex.h"
#include "foundation/RProcessInterface.h"

class RXMLDocument;
class RXMLTag;

class RLang {
 public:
  using TranslationMap = std::map<std::u16string, std::u16string>;
  // Code -> the language's display entry ("Deutsch (de)").
  using LanguageList = std::map<std::u16string, std::u16string>;
  using JobKey = RProcessInterface::Key;
  // The file where the font that a language needs is kept once it has been
  // downloaded; empty when the language needs no downloaded font.
  using LanguageFontPathHook = std::u16string (*)(const std::u16string& code);

  static constexpr char16_t kTableAsset[] = u"XML/Lang.xml";
  static constexpr char16_t kChoiceFileName[] = u"Lang.xml";
  static constexpr char16_t kEnglish[] = u"en";

  // The process-wide instance, created on first use.
  static RLang& GetInstance();

  // A copy of the translation, made under the lock: another thread may
  // replace the table at any moment, so no reference into it is handed out.
  // The English text itself when the key is missing or its translation is
  // empty. The key is "group|text", or the text alone for an empty group.
  std::u16string Translate(const std::u16string& english,
                           const std::u16string& groupId = std::u16string()) const;

  // Chooses the language (the requested code, else the remembered choice,
  // else the system's; English when that is not offered or its font is still
  // missing), loads its translations and rewrites the choice file. False,
  // with table and language unchanged, when the table cannot be read.
  bool LoadLanguage(const std::u16string& requested, JobKey job = nullptr);

  // The two-letter code in use ("" before the first load).
  std::u16string GetCurrentCode() const;
  // The language's own name, " (", the code, ")" ("" before the first load).
  std::u16string GetCurrentDisplayText() const;
  // The code as it was when the last LoadLanguage began ("en" at first).
  std::u16string GetPreviousCode() const;

  // The first two letters, lower-cased, of the message locale
  // (LC_ALL, else LC_MESSAGES, else LANG; "pt_BR.UTF-8" gives "pt"). The
  // "C" and "POSIX" locales and no locale at all give "en".
  static std::u16string GetSystemLanguage();
  // Parses the embedded table (declaration required) into `document`.
  static bool LoadTranslationAsset(RXMLDocument& document);
  // Adds the "s" entries of one element (the root or a "g" group) to `map`;
  // with `english` set every entry maps to "", so the caller's text shows.
  static void ReadTranslationGroup(JobKey job, const RXMLTag& element, const std::u16string& code,
                                   bool english, TranslationMap& map);
  // Where the choice is remembered: "Lang.xml" in the data folder.
  static std::u16string GetChoiceFilePath();

  // The font download manager lives above this layer; it installs its
  // lookup at start-up. Without one, no language waits for a font.
  static void SetLanguageFontPathHook(LanguageFontPathHook hook);
  static LanguageFontPathHook GetLanguageFontPathHook();

 private:
  RLang();
  ~RLang() = default;
  RLang(const RLang&) = delete;
  RLang& operator=(const RLang&) = delete;

  // The offered languages and the texts of `code` (none for ""): from the
  // table's bytes in one pass when they are in the writer's plain form,
  // else (and always with a job) by parsing the whole table. False when the
  // table cannot be read.
  static bool ReadTable(JobKey job, const std::u16string& code, LanguageList& languages,
                        TranslationMap& translations);

  // Guards the map and the three codes; held only for lookups and swaps.
  mutable RMutex m_mutex;
  TranslationMap m_translations;
  std::u16string m_currentCode;
  std::u16string m_currentDisplay;
  std::u16string m_previousCode;
};
