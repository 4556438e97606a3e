// Language choice, lookup and the choice file, on a small table put in place
// of the embedded one; then the embedded table itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RAssetRegistry.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "support/ScopedAssetTable.h"
#include "support/TestEnv.h"

namespace {

// The tests count on this table's exact make-up: Save has an empty German text, Open has no German
// child, one entry is written in upper case, Done comes twice with different texts, and Image
// stands only inside a group. The order and number of the root's children matter too, since the
// progress test works out its percentage from them; an entry added here changes that figure and
// the map size expected with it.
const char kSmallTable[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<tarlen>\r\n<languages>\r\n"
    "<de display=\"Deutsch\" lang=\"German\"></de>\r\n"
    "<en display=\"English\" lang=\"English\"></en>\r\n"
    "<ja display=\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\" lang=\"Japanese\"></ja>\r\n"
    "<pt display=\"Portugu\xC3\xAAs\" lang=\"Portuguese\"></pt>\r\n"
    "</languages>\r\n"
    "<s><en>Cancel</en><de>Abbrechen</de><ja>Kyanseru</ja><pt>Cancelar</pt></s>\r\n"
    "<s><en>Save</en><de></de></s>\r\n"
    "<s><en>Open</en><pt>Abrir</pt></s>\r\n"
    "<S><EN>Copy failed: </EN><DE>Kopieren fehlgeschlagen: </DE></S>\r\n"
    "<s><en>Done</en><de>Erledigt</de></s>\r\n"
    "<s><en>Done</en><de>Fertig</de></s>\r\n"
    "<G GROUPID=\"ToolBars\"><s><en>Image</en><de>Bild</de></s></G>\r\n"
    "</tarlen>\r\n";

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// Puts `table` (or, with nullopt, nothing) in place of the embedded
// "XML/Lang.xml" while it lives; every other asset stays as it was.
class ScopedLangTable {
 public:
  explicit ScopedLangTable(std::optional<std::string> table) : m_table(std::move(table)) {
    std::vector<RAssetRegistry::Entry> entries = m_saved.Entries(u"XML/Lang");
    if (m_table) {
      // The entry holds a bare pointer into the text, so it is taken from m_table, which lives as
      // long as this object. The parameter has been moved from by now and would be gone when the
      // constructor returns.
      entries.push_back({kOwnId, u"XML/Lang", u"XML/Lang.xml",
                         reinterpret_cast<const uint8_t*>(m_table->data()), m_table->size()});
    }
    ScopedAssetTable::Install(entries);
  }

 private:
  static constexpr int32_t kOwnId = 99999;
  // Members are destroyed in reverse order of declaration, so m_saved, declared after this one,
  // goes first. Swapping the two would free the text while the installed entry still points at it.
  std::optional<std::string> m_table;
  // Put back before the table's bytes go.
  ScopedAssetTable m_saved;
};

// Message locale variables cleared for the test and restored afterwards;
// the choice file removed, the font hook detached.
class RLangTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied before unsetenv, after which the pointer from getenv may no longer be
      // valid. nullopt stands for a variable that was not set, which is different from one set to
      // an empty string, so that TearDown can bring back either state.
      m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    RFile::CreateFolderTree(RFile::GetAppDataFolder());
    RFile::DeleteFile(RLang::GetChoiceFilePath());
  }
  // The test body's own objects are gone by now, a ScopedLangTable among them, so the English load
  // reads the embedded table. Loading a language writes the choice file, so the file is deleted
  // only after that load; the other way round it would be left behind for the next test.
  void TearDown() override {
    RLang::SetLanguageFontPathHook(nullptr);
    // The next tests of the same program read English texts.
    RLang::GetInstance().LoadLanguage(u"en");
    RFile::DeleteFile(RLang::GetChoiceFilePath());
    for (size_t i = 0; i < 3; ++i) {
      if (m_saved[i]) {
        setenv(kVariables[i], m_saved[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
  }

  // The attributes of the choice file's root, "" when absent.
  static std::u16string Choice(const std::u16string& attribute) {
    RXMLDocument file;
    // A file that cannot be loaded and an attribute that is not there each give a marker text of
    // their own. Neither can then pass for an attribute written as an empty string, which is what
    // sUserSetLang holds when no language was asked for.
    if (!file.LoadFile(RLang::GetChoiceFilePath())) return u"<no file>";
    EXPECT_EQ(file.GetRoot().GetName(), u"LangData");
    const std::u16string* value = file.GetRoot().GetAttribute(attribute);
    return value ? *value : u"<absent>";
  }

  static std::u16string T(const std::u16string& text, const std::u16string& group = u"") {
    return RLang::GetInstance().Translate(text, group);
  }

  // Listed from the strongest to the weakest, the order in which the rows of the precedence test
  // give their values. m_saved is filled in the same order, so one index fits both.
  static constexpr const char* kVariables[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> m_saved;
};

// The expected code is the part before the underscore in lower case: pt_BR.UTF-8 gives pt and
// ZH_cn gives zh. The variable that decides is the first one not empty, even when it names no
// language: C in LC_ALL gives en although LC_MESSAGES says ja_JP. The nb row shows that the code
// is not checked here against the languages offered.
TEST_F(RLangTest, SystemLanguageFollowsMessageLocaleByPrecedence) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char16_t* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "pt_BR.UTF-8", u"pt"},
      {nullptr, nullptr, nullptr, u"en"},
      {nullptr, nullptr, "C", u"en"},
      {nullptr, nullptr, "POSIX", u"en"},
      {nullptr, nullptr, "C.UTF-8", u"en"},
      {nullptr, nullptr, "nb_NO.UTF-8", u"nb"},
      {nullptr, nullptr, "ZH_cn", u"zh"},
      {"de_DE.UTF-8", "ja_JP", "fr_FR", u"de"},
      {nullptr, "ja_JP.UTF-8", "fr_FR", u"ja"},
      {"", "sv_SE", "fr_FR", u"sv"},  // an empty variable counts as unset
      {"C", "ja_JP", "fr_FR", u"en"},
  };
  for (const Case& c : cases) {
    const char* values[3] = {c.lcAll, c.lcMessages, c.lang};
    // Every row sets or clears all three variables, so nothing from the row before it can decide
    // the result.
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(kVariables[i], values[i], 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    EXPECT_EQ(RLang::GetSystemLanguage(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcMessages ? c.lcMessages : "-") << " / "
        << (c.lang ? c.lang : "-");
  }
}

TEST_F(RLangTest, TranslatesWithEnglishFallback) {
  ScopedLangTable table(kSmallTable);
  RLang& lang = RLang::GetInstance();
  // English is loaded first so that the previous code checked below is known, whatever language
  // was current before.
  ASSERT_TRUE(lang.LoadLanguage(u"en"));
  ASSERT_TRUE(lang.LoadLanguage(u"de"));
  EXPECT_EQ(lang.GetCurrentCode(), u"de");
  EXPECT_EQ(lang.GetCurrentDisplayText(), u"Deutsch (de)");
  EXPECT_EQ(lang.GetPreviousCode(), u"en");

  EXPECT_EQ(T(u"Cancel"), u"Abbrechen");
  EXPECT_EQ(T(u"Save"), u"Save");  // empty translation
  EXPECT_EQ(T(u"Open"), u"Open");  // no child for the language
  EXPECT_EQ(T(u"Not in the table"), u"Not in the table");
  EXPECT_EQ(T(u""), u"");
  // Names are folded to lower case; blanks are part of the key.
  EXPECT_EQ(T(u"Copy failed: "), u"Kopieren fehlgeschlagen: ");
  EXPECT_EQ(T(u"Copy failed:"), u"Copy failed:");
  EXPECT_EQ(T(u"Done"), u"Fertig");  // the later entry wins
  // A grouped entry is found only with its group, and the group only holds it.
  EXPECT_EQ(T(u"Image", u"ToolBars"), u"Bild");
  EXPECT_EQ(T(u"Image"), u"Image");
  // Cancel has a German text, but outside the group: a lookup with a group does not fall back to
  // the entries without one.
  EXPECT_EQ(T(u"Cancel", u"ToolBars"), u"Cancel");

  ASSERT_TRUE(lang.LoadLanguage(u"en"));
  EXPECT_EQ(T(u"Cancel"), u"Cancel");
  // With English loaded, a grouped lookup gives the bare text, without the group's name in front.
  EXPECT_EQ(T(u"Image", u"ToolBars"), u"Image");
  EXPECT_EQ(lang.GetPreviousCode(), u"de");
}

TEST_F(RLangTest, GroupReadingReportsProgressByEntryPosition) {
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(RStringUtils::ToUTF16(kSmallTable), nullptr, true, true));
  // ReadTranslationGroup is called directly here, so the test folds the names itself. The entry
  // written as S, EN and DE is one of the five expected below.
  document.GetRoot().LowerCaseNames();
  RProcessInterface job;
  RLang::TranslationMap map;
  RLang::ReadTranslationGroup(job.GetKey(), document.GetRoot(), u"de", false, map);
  // Root children: languages, six entries, the group; the last German text
  // is child 6 of 8.
  EXPECT_EQ(RProcessInterface::GetProgress(job.GetKey()), 75);
  // The five keys are Cancel, Save, Open, the copy message and Done, whose two entries share one
  // key. The size has to be checked before the next line, because operator[] would add Open itself
  // if it were missing.
  EXPECT_EQ(map.size(), 5u);
  EXPECT_EQ(map[u"Open"], u"");
  // Reading the root takes only the entries directly under it; those inside a group are not picked
  // up on the way.
  EXPECT_EQ(map.count(u"ToolBars|Image"), 0u);
}

TEST_F(RLangTest, ChoiceComesFromRequestThenFileThenSystem) {
  ScopedLangTable table(kSmallTable);
  RLang& lang = RLang::GetInstance();
  setenv("LANG", "pt_BR.UTF-8", 1);

  // An empty code means that nothing was requested. There is no choice file yet either, so the
  // system's pt decides, and sUserSetLang is written empty because the user has chosen nothing.
  ASSERT_TRUE(lang.LoadLanguage(u""));
  EXPECT_EQ(lang.GetCurrentCode(), u"pt");
  EXPECT_EQ(T(u"Open"), u"Abrir");
  EXPECT_EQ(Choice(u"sAppLang"), u"pt");
  EXPECT_EQ(Choice(u"sDeviceLang"), u"pt");
  EXPECT_EQ(Choice(u"sUserSetLang"), u"");

  // The requested code is folded to lower case before it is used and stored. From here on the file
  // holds a choice of the user's, which the next load with an empty code finds.
  ASSERT_TRUE(lang.LoadLanguage(u"DE"));
  EXPECT_EQ(lang.GetCurrentCode(), u"de");
  EXPECT_EQ(Choice(u"sUserSetLang"), u"de");

  // A later start keeps the user's choice over the system language.
  ASSERT_TRUE(lang.LoadLanguage(u""));
  EXPECT_EQ(lang.GetCurrentCode(), u"de");
  EXPECT_EQ(Choice(u"sAppLang"), u"de");
  EXPECT_EQ(Choice(u"sDeviceLang"), u"pt");
}

TEST_F(RLangTest, LanguagesNotOfferedGiveEnglish) {
  ScopedLangTable table(kSmallTable);
  RLang& lang = RLang::GetInstance();
  setenv("LANG", "nb_NO.UTF-8", 1);
  ASSERT_TRUE(lang.LoadLanguage(u""));
  EXPECT_EQ(lang.GetCurrentCode(), u"en");
  EXPECT_EQ(lang.GetCurrentDisplayText(), u"English (en)");
  // The file records the system's language as it was found, not the English that took its place.
  EXPECT_EQ(Choice(u"sDeviceLang"), u"nb");

  ASSERT_TRUE(lang.LoadLanguage(u"xx"));
  EXPECT_EQ(lang.GetCurrentCode(), u"en");
  EXPECT_EQ(T(u"Cancel"), u"Cancel");
  // A requested code is stored even when the table does not offer it. The load still returns true,
  // so success does not mean that the requested language is the current one.
  EXPECT_EQ(Choice(u"sUserSetLang"), u"xx");
}

TEST_F(RLangTest, ChoiceFileKeepsWhatElseItHolds) {
  ScopedLangTable table(kSmallTable);
  const std::string path = U8(RLang::GetChoiceFilePath());
  ASSERT_TRUE(TestEnv::WriteBytes(
      path, "<LangData sExtra=\"1\" sUserSetLang=\"pt\">\r\n<Note a=\"b\"></Note>\r\n</LangData>\r\n"));
  ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u""));
  EXPECT_EQ(RLang::GetInstance().GetCurrentCode(), u"pt");
  // The bytes are compared whole: the attribute and the child element that RLang does not use must
  // survive, and the two added attributes take their place in alphabetical order. sDeviceLang is
  // en because SetUp cleared the locale variables.
  EXPECT_EQ(TestEnv::ReadBytes(path),
            "<LangData sAppLang=\"pt\" sDeviceLang=\"en\" sExtra=\"1\" sUserSetLang=\"pt\">\r\n"
            "<Note a=\"b\"></Note>\r\n</LangData>\r\n");

  // An unreadable file counts as no choice and is written afresh.
  ASSERT_TRUE(TestEnv::WriteBytes(path, "<LangData sUserSetLang=\"de\""));
  ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u""));
  EXPECT_EQ(RLang::GetInstance().GetCurrentCode(), u"en");
  EXPECT_EQ(TestEnv::ReadBytes(path),
            "<LangData sAppLang=\"en\" sDeviceLang=\"en\" sUserSetLang=\"\"></LangData>\r\n");
}

// Loaded again with the same outcome, the choice file is left as it is (a
// start would otherwise rewrite it every time); another choice replaces it.
TEST_F(RLangTest, AnUnchangedChoiceIsNotWrittenAgain) {
  ScopedLangTable table(kSmallTable);
  // The inode number tells whether the file was written: a save puts a new file in place, which
  // has another number, while a skipped save leaves the old one. 0 stands for a file that cannot
  // be read by stat, and is ruled out below before the numbers are compared.
  const auto identity = [] {
    struct stat st {};
    return stat(U8(RLang::GetChoiceFilePath()).c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"pt"));
  const ino_t first = identity();
  ASSERT_NE(first, ino_t{0});
  // The empty request finds pt in the file and ends in the same three values as before, so there
  // is nothing to write.
  ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u""));
  ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"pt"));
  EXPECT_EQ(identity(), first);
  EXPECT_EQ(Choice(u"sUserSetLang"), u"pt");
  ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"en"));
  EXPECT_NE(identity(), first);
  EXPECT_EQ(Choice(u"sUserSetLang"), u"en");
}

TEST_F(RLangTest, UnreadableTableChangesNothing) {
  RLang& lang = RLang::GetInstance();
  {
    // The table is in place only for this load. The German texts must stay usable after it has
    // gone, as the loop below looks them up while a broken table is installed.
    ScopedLangTable table(kSmallTable);
    ASSERT_TRUE(lang.LoadLanguage(u"de"));
  }
  const std::string path = U8(RLang::GetChoiceFilePath());
  const std::string before = TestEnv::ReadBytes(path);
  for (std::optional<std::string> broken : {std::optional<std::string>(),
                                            std::optional<std::string>("<?xml version=\"1.0\"?>\r\n<tarlen><s>"),
                                            std::optional<std::string>("<tarlen></tarlen>")}) {
    ScopedLangTable table(broken);  // missing, malformed, without declaration
    // A failed load has to be noticed before anything is changed: the code, the display text, the
    // loaded texts and the bytes of the choice file are each compared with their state before the
    // call.
    EXPECT_FALSE(lang.LoadLanguage(u"pt"));
    EXPECT_EQ(lang.GetCurrentCode(), u"de");
    EXPECT_EQ(lang.GetCurrentDisplayText(), u"Deutsch (de)");
    EXPECT_EQ(T(u"Cancel"), u"Abbrechen");
    EXPECT_EQ(TestEnv::ReadBytes(path), before);
  }
}

// A table the one-pass reader leaves to the whole parse still loads.
TEST_F(RLangTest, TableOutsideThePlainFormStillLoads) {
  std::string table = kSmallTable;
  // The first lower-case s tag is the Cancel entry, so the XML comment lands between the language
  // list and the entries.
  table.insert(table.find("<s>"), "<!-- kept by hand -->\r\n");
  ScopedLangTable scoped(table);
  RLang& lang = RLang::GetInstance();
  ASSERT_TRUE(lang.LoadLanguage(u"de"));
  EXPECT_EQ(lang.GetCurrentDisplayText(), u"Deutsch (de)");
  EXPECT_EQ(T(u"Cancel"), u"Abbrechen");
  EXPECT_EQ(T(u"Done"), u"Fertig");
  EXPECT_EQ(T(u"Image", u"ToolBars"), u"Bild");
}

// The embedded table cut short or with a broken tag: the load fails and the
// texts stay English, whichever language is asked for.
TEST_F(RLangTest, DamagedEmbeddedTableKeepsEnglish) {
  std::string whole;
  ASSERT_TRUE(RFile::ReadAssetString(RLang::kTableAsset, whole));
  RLang& lang = RLang::GetInstance();
  ASSERT_TRUE(lang.LoadLanguage(u"en"));
  std::string broken = whole;
  // The search starts at the middle of the text, so the damage lies behind many sound entries. A
  // reader that kept what it had read up to there would show German or Japanese texts below.
  const size_t entry = broken.find("<s>", broken.size() / 2);
  ASSERT_NE(entry, std::string::npos);
  broken.replace(entry, 3, "<s");  // the tag runs into the next one
  // The second table loses its last 12 characters, one more than the closing tarlen tag (9) and a
  // line break (2) take up, so the root element is never closed.
  std::vector<std::string> tables = {broken, whole.substr(0, whole.size() - 12)};
  for (size_t cut : {whole.size() / 10, whole.size() / 2, whole.size() * 9 / 10}) {
    tables.push_back(whole.substr(0, cut));
  }
  // This makes the empty code in the loop ask for German as well, so that its English result comes
  // from the failed load and not from the system language.
  setenv("LANG", "de_DE.UTF-8", 1);
  for (size_t i = 0; i < tables.size(); ++i) {
    ScopedLangTable table(tables[i]);
    for (const char16_t* code : {u"de", u"ja", u""}) {
      EXPECT_FALSE(lang.LoadLanguage(code)) << i;
      EXPECT_EQ(lang.GetCurrentCode(), u"en") << i;
      EXPECT_EQ(T(u"Cancel"), u"Cancel") << i;
      EXPECT_EQ(T(u"Image", u"ToolBars"), u"Image") << i;
    }
  }
  // The whole table again, at a first start: the system's German.
  RFile::DeleteFile(RLang::GetChoiceFilePath());
  ASSERT_TRUE(lang.LoadLanguage(u""));
  EXPECT_EQ(lang.GetCurrentCode(), u"de");
  EXPECT_EQ(U8(T(u"Cancel")), "Abbrechen");
}

std::u16string g_fontPath;
// The hook has only the language code to go by, so the test hands it the path through g_fontPath.
// An empty answer means that the language needs no font.
std::u16string FontPathForJapanese(const std::u16string& code) {
  return code == u"ja" ? g_fontPath : std::u16string();
}

TEST_F(RLangTest, LanguageWaitsForItsFont) {
  ScopedLangTable table(kSmallTable);
  RLang& lang = RLang::GetInstance();
  g_fontPath = RStringUtils::ToUTF16(TestEnv::MakeTempDir("font") + "/fonts/Cjk.otf");
  RLang::SetLanguageFontPathHook(&FontPathForJapanese);

  // The load succeeds although the font file is not there: English stays current, and the wish for
  // ja is kept in the choice file for a later start.
  ASSERT_TRUE(lang.LoadLanguage(u"ja"));
  EXPECT_EQ(lang.GetCurrentCode(), u"en");
  EXPECT_EQ(T(u"Cancel"), u"Cancel");
  EXPECT_EQ(Choice(u"sUserSetLang"), u"ja");
  ASSERT_TRUE(lang.LoadLanguage(u"de"));  // languages without a font are not held back
  EXPECT_EQ(lang.GetCurrentCode(), u"de");

  // The German load has replaced the stored choice, so ja is asked for once more while its font is
  // still missing. When the font's path exists, the load with an empty code takes ja from the file
  // and can now use it.
  ASSERT_TRUE(lang.LoadLanguage(u"ja"));
  ASSERT_TRUE(RFile::CreatePathFolders(g_fontPath, true, true, false));
  ASSERT_TRUE(lang.LoadLanguage(u""));
  EXPECT_EQ(lang.GetCurrentCode(), u"ja");
  EXPECT_EQ(T(u"Cancel"), u"Kyanseru");
}

TEST_F(RLangTest, TranslateIsSafeWhileAnotherThreadSwitchesLanguage) {
  ScopedLangTable table(kSmallTable);
  RLang& lang = RLang::GetInstance();
  ASSERT_TRUE(lang.LoadLanguage(u"de"));
  std::atomic<bool> done{false};
  std::thread switcher([&] {
    // Even steps load English and odd ones German. The last step, 11, is odd, which is why German
    // must be current after the join.
    for (int i = 0; i < 12; ++i) lang.LoadLanguage(i % 2 ? u"de" : u"en");
    done = true;
  });
  int lookups = 0;
  // The second condition makes sure of at least one lookup, even if the other thread has finished
  // before the loop begins.
  while (!done || lookups == 0) {
    std::u16string text = lang.Translate(u"Cancel");
    ASSERT_TRUE(text == u"Cancel" || text == u"Abbrechen") << U8(text);
    ++lookups;
  }
  switcher.join();
  EXPECT_EQ(lang.GetCurrentCode(), u"de");
}

// ---- The embedded table ----

TEST(RLangTable, EmbeddedTableOffersTheLanguagesAndEnglishTexts) {
  RXMLDocument document;
  ASSERT_TRUE(RLang::LoadTranslationAsset(document));
  const RXMLTag& root = document.GetRoot();
  ASSERT_EQ(root.GetName(), u"tarlen");

  const RXMLTag* languages = root.GetChildAt(0);
  ASSERT_NE(languages, nullptr);
  ASSERT_EQ(languages->GetName(), u"languages");
  const std::u16string codes[] = {u"af", u"ar", u"cs", u"da", u"de", u"en", u"es",
                                  u"fr", u"he", u"hi", u"hu", u"it", u"ja", u"ko",
                                  u"nl", u"no", u"pl", u"pt", u"ro", u"ru", u"sl",
                                  u"sv", u"sw", u"th", u"tr", u"uk", u"vi", u"zh"};
  // The count is asserted before the loop, which reads 28 children by position. A language added
  // to the table needs its code in the list above, at the same place, and both numbers raised.
  ASSERT_EQ(languages->GetChildCount(), 28u);
  for (uint32_t i = 0; i < 28; ++i) {
    const RXMLTag* language = languages->GetChildAt(i);
    EXPECT_EQ(language->GetName(), codes[i]);
    EXPECT_TRUE(language->GetAttribute(u"display") && !language->GetAttribute(u"display")->empty());
    EXPECT_TRUE(language->GetAttribute(u"lang") && !language->GetAttribute(u"lang")->empty());
  }

  // Every entry has a non-blank English text; no key is listed twice.
  std::set<std::u16string> keys;
  size_t grouped = 0;
  // Only the direct children named s are read, so the root and each group need a call of their
  // own. The prefix keeps a grouped Image apart from an ungrouped one in the shared set of keys.
  // ASSERT_NE leaves just this lambda, not the whole test.
  auto readEntries = [&](const RXMLTag& element, const std::u16string& prefix) {
    for (uint32_t i = 0; i < element.GetChildCount(); ++i) {
      const RXMLTag* entry = element.GetChildAt(i);
      if (entry->GetName() != u"s") continue;
      const RXMLTag* english = entry->FindChild(u"en");
      ASSERT_NE(english, nullptr);
      EXPECT_FALSE(RStringUtils::Trimmed(english->GetValue()).empty());
      EXPECT_TRUE(keys.insert(prefix + english->GetValue()).second) << U8(english->GetValue());
    }
  };
  readEntries(root, u"");
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    const RXMLTag* group = root.GetChildAt(i);
    if (group->GetName() != u"g") continue;
    ASSERT_NE(group->GetAttribute(u"groupid"), nullptr);
    EXPECT_EQ(*group->GetAttribute(u"groupid"), u"ToolBars");
    grouped += group->CountChildren(u"s");
    readEntries(*group, u"ToolBars|");
  }
  EXPECT_EQ(grouped, 14u);
  EXPECT_GT(keys.size(), 500u);
  for (const char16_t* text : {u"Cancel", u"OK", u"Check connection", u"Loading Resources",
                               u"Please wait...", u"Downloading Language Fonts...",
                               u"Try again later.", u"Upload failed: "}) {
    EXPECT_TRUE(keys.count(text)) << U8(text);
  }
  EXPECT_TRUE(keys.count(u"ToolBars|Image"));
}

TEST(RLangTable, EmbeddedTableIsInTheProgramsOwnXmlForm) {
  std::u16string text;
  ASSERT_TRUE(RFile::ReadAssetText(RLang::kTableAsset, text));
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(text, nullptr, true, true));
  std::u16string written;
  // The table is written back with nothing changed and must give the same text, so an edit by hand
  // that the program's writer would lay out differently fails here, even if it is valid XML.
  ASSERT_TRUE(document.Write(written, nullptr, true, true, u"", true));
  EXPECT_EQ(U8(written), U8(text));
}

TEST_F(RLangTest, EmbeddedTableLoadsALanguageWithItsTexts) {
  RLang& lang = RLang::GetInstance();
  ASSERT_TRUE(lang.LoadLanguage(u"fr"));
  EXPECT_EQ(lang.GetCurrentCode(), u"fr");
  // The literal is split because a hex escape takes in every hex digit that follows it: unsplit,
  // the a of the next letters would become part of the escape.
  EXPECT_EQ(U8(lang.GetCurrentDisplayText()), "Fran\xC3\xA7" "ais (fr)");
  EXPECT_EQ(U8(T(u"Cancel")), "Annuler");
  EXPECT_EQ(U8(T(u"New Map")), "Nouvelle carte");
  EXPECT_EQ(U8(T(u"Image", u"ToolBars")), "Image");  // the same word in French
}

}  // namespace
