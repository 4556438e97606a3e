// The one-pass reader of the translation table against the whole parse:
// for the embedded table in every language, and for small tables that are
// plain, odd or damaged. Where the reader answers, its languages and texts
// are the whole parse's; where the whole parse fails, the reader never
// answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RLangTableReader.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

namespace {

using LanguageList = RLangTableReader::LanguageList;
using TranslationMap = RLangTableReader::TranslationMap;

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// What a language load takes from the whole parse: the languages of the
// first "languages" element, the texts of the root's entries, then of each
// group's; none for an empty code.
bool WholeParse(const std::string& bytes, const std::u16string& code, LanguageList& languages,
                TranslationMap& translations) {
  // Both outputs are emptied before the parse, so a failed parse leaves nothing from an earlier
  // call.
  languages.clear();
  translations.clear();
  RXMLDocument document;
  if (!document.Parse(RStringUtils::ToUTF16(bytes), nullptr, true, true)) return false;
  RXMLTag& root = document.GetRoot();
  // The lookups below use lower-case names, so without this step a table written with LANGUAGES or
  // G would seem to have neither.
  root.LowerCaseNames();
  if (const RXMLTag* list = root.FindChild(u"languages")) {
    for (uint32_t i = 0; i < list->GetChildCount(); ++i) {
      const RXMLTag* language = list->GetChildAt(i);
      // A language without a display attribute still gets an entry: de with "Deutsch" becomes
      // "Deutsch (de)", while fr without one becomes " (fr)".
      const std::u16string* display = language->GetAttribute(u"display");
      languages[language->GetName()] =
          (display ? *display : u"") + u" (" + language->GetName() + u")";
    }
  }
  if (code.empty()) return true;
  // The root goes first and the groups follow in document order. This order matters where two
  // entries share a key, as in the case below where a group without an id repeats a key of the
  // root.
  RLang::ReadTranslationGroup(nullptr, root, code, false, translations);
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    // Only direct children of the root are looked at, so a group inside another group is not
    // visited by this loop.
    const RXMLTag* child = root.GetChildAt(i);
    if (child->GetName() == u"g") {
      RLang::ReadTranslationGroup(nullptr, *child, code, false, translations);
    }
  }
  return true;
}

// Unlike WholeParse this does not empty the outputs itself, so the tests hand it new containers
// for every call.
bool OnePass(const std::string& bytes, const std::u16string& code, LanguageList& languages,
             TranslationMap& translations) {
  return RLangTableReader::Read(bytes.data(), bytes.size(), code, languages, translations);
}

// Turns a map into one line of [key=text] pairs, so that a mismatch in a small table shows both
// contents in the failure message.
std::string Describe(const TranslationMap& map) {
  std::string out;
  for (const auto& [key, text] : map) out += "[" + U8(key) + "=" + U8(text) + "]";
  return out;
}

TEST(RLangTableReader, EmbeddedTableReadsAsTheWholeParseInEveryLanguage) {
  std::string bytes;
  ASSERT_TRUE(RFile::ReadAssetString(RLang::kTableAsset, bytes));
  LanguageList offered;
  TranslationMap unused;
  // An empty code yields the languages alone, which is all that is needed here to build the list
  // of codes.
  ASSERT_TRUE(WholeParse(bytes, u"", offered, unused));
  ASSERT_EQ(offered.size(), 28u);
  // Besides the offered languages come the empty code and three fixed codes, which makes 4 + 28 =
  // 32 rounds over the table.
  std::vector<std::u16string> codes = {u"", u"bn", u"ta", u"xx"};
  for (const auto& language : offered) codes.push_back(language.first);

  for (const std::u16string& code : codes) {
    LanguageList expectedLanguages, languages;
    TranslationMap expected, translations;
    ASSERT_TRUE(WholeParse(bytes, code, expectedLanguages, expected));
    // For small tables the reader may decline and leave the work to the whole parse, but for the
    // embedded table a refusal is a failure in every language.
    ASSERT_TRUE(OnePass(bytes, code, languages, translations)) << U8(code);
    EXPECT_EQ(languages, expectedLanguages) << U8(code);
    // The sizes are compared first, so that a missing entry is reported as two counts before the
    // maps are compared as a whole.
    ASSERT_EQ(translations.size(), expected.size()) << U8(code);
    EXPECT_TRUE(translations == expected) << U8(code);
    // Two empty maps would also be equal, so two languages are checked for real content. Indexing
    // adds an empty text for a missing key, which then fails the check; it has to come after the
    // comparison because it can change the map.
    if (code == u"de" || code == u"ja") {
      EXPECT_GT(expected.size(), 600u);
      EXPECT_NE(expected[u"Cancel"], u"");
      EXPECT_NE(expected[u"ToolBars|Image"], u"");
    }
  }
}

const char kHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
const char kLanguages[] =
    "<languages>\r\n<de display=\"Deutsch\" lang=\"German\"></de>\r\n"
    "<en display=\"English\" lang=\"English\"></en>\r\n</languages>\r\n";

// Puts the language list ahead of the entries. Cases that need another order, another root or
// upper-case names build their bytes by hand.
std::string Table(const std::string& entries) {
  return std::string(kHead) + "<tarlen>\r\n" + kLanguages + entries + "</tarlen>\r\n";
}

// Builds elements inside one another: a depth of 2 gives <n><n></n></n>.
std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<n>";
    close += "</n>";
  }
  return open + close;
}

struct Case {
  const char* what;
  std::string bytes;
  // One value serves for all three codes the test tries, so whether the reader answers must depend
  // on the bytes and not on the language asked for.
  bool read;  // whether the one pass answers
};

std::vector<Case> Cases() {
  // Covers four kinds of entry: one with a German text, one with an empty one, one with none, and
  // one in a group, whose key takes the form ToolBars|Image.
  const std::string plain =
      "<s><en>Cancel</en><de>Abbrechen</de></s>\r\n<s><en>Save</en><de></de></s>\r\n"
      "<s><en>Open</en></s>\r\n<g groupid=\"ToolBars\"><s><en>Image</en><de>Bild</de></s></g>\r\n";
  // The tables the reader answers come first, those it declines after them. Declining is not the
  // same as being damaged: a comment or a single-quoted attribute is ordinary XML that the reader
  // leaves to the whole parse.
  return {
      {"plain", Table(plain), true},
      {"names in upper case",
       std::string(kHead) + "<TARLEN><LANGUAGES><DE DISPLAY=\"Deutsch\"></DE></LANGUAGES>"
                            "<S><EN>Done</EN><De>Fertig</De></S><G GroupId=\"T\"><S><En>A</En>"
                            "<DE>B</DE></S></G></TARLEN>",
       true},
      {"empty elements", Table("<s><en>Copy</en><de/></s><s><de>Nur</de></s><s/><x a=\"1\" />"), true},
      {"references and blanks",
       Table("<s><en>A &amp; B </en><de> A &lt;&amp;&gt; B&#233; </de></s>"
             "<s><en>Tab</en><de>\r\n\t </de></s><s><en>Space</en><de>&#32;</de></s>"),
       true},
      {"a display with a reference",
       std::string(kHead) + "<tarlen><languages><de display=\"D&amp;e\"/><fr/></languages></tarlen>",
       true},
      {"mixed content keeps the text before the first child",
       Table("<s><en>Mixed</en><de>Vor<b>fett</b>nach</de></s><s>x<en>Key</en>y<de>W</de>z</s>"),
       true},
      {"a later entry wins; the first child of a name counts",
       Table("<s><en>Done</en><de>Erledigt</de></s><s><en>Done</en><de>Fertig</de><de>Nein</de>"
             "<en>Other</en></s>"),
       true},
      {"languages listed after the entries",
       std::string(kHead) + "<tarlen><s><en>Cancel</en><de>Abbrechen</de></s>" + kLanguages +
           "<languages><fr display=\"Second list\"/></languages></tarlen>",
       true},
      {"groups come after every entry of the root",
       Table("<g><s><en>Key</en><de>From the group</de></s></g><s><en>Key</en><de>From the root</de>"
             "</s>"),
       true},
      {"a group id on the root",
       std::string(kHead) + "<tarlen groupid=\"R\">" + kLanguages +
           "<s><en>A</en><de>B</de></s><g groupid=\"\"><s><en>C</en><de>D</de></s></g></tarlen>",
       true},
      {"entries elsewhere are not read",
       Table("<x><s><en>Deep</en><de>Tief</de></s></x><g groupid=\"G\"><g groupid=\"H\"><s><en>E</en>"
             "<de>F</de></s></g></g>"),
       true},
      {"text outside the root", "\xEF\xBB\xBF" + Table(plain) + "trailing <junk", true},
      {"text not in normalised form, the table valid",
       Table("<s><en>Cafe\xCC\x81</en><de>Cafe\xCC\x81</de></s>"), true},
      {"text not in normalised form, the table not valid UTF-8",
       Table("<s><en>Cafe\xCC\x81</en><de>Cafe\xCC\x81</de></s><s><en>Bad</en><fr>\xFF</fr></s>"),
       true},
      {"a bad sequence in a text", Table("<s><en>Bad \xC3</en><de>\xE6\x97 x</de></s>"), true},
      {"a comment", Table("<!-- note --><s><en>Cancel</en><de>Abbrechen</de></s>"), false},
      {"an instruction", Table("<?pi x?><s><en>Cancel</en><de>Abbrechen</de></s>"), false},
      {"character data markers", Table("<s><en>&lt;![CDATA[Cancel]]&gt;</en><de>A</de></s>"), false},
      {"a single-quoted attribute",
       std::string(kHead) + "<tarlen><languages><de display='Deutsch'/></languages></tarlen>", false},
      {"an attribute named twice",
       std::string(kHead) + "<tarlen><languages><de display=\"A\" DISPLAY=\"B\"/></languages></tarlen>",
       false},
      {"an end tag that only begins the name", Table("<s><en>Cancel</e><de>A</de></s>"), false},
      {"an end tag with a blank", Table("<s><en>Cancel</en ><de>A</de></s>"), false},
      {"a combining mark after a tag", Table("<s><en>A</en><de>\xCC\xB8x</de></s>"), false},
      {"a name outside ASCII", Table("<s><en>A</en><d\xC3\xA9>B</d\xC3\xA9></s>"), false},
      {"nesting far deeper than a table's", Table(Nested(40)), false},
      {"no declaration", "<tarlen>" + std::string(kLanguages) + "</tarlen>", false},
      {"a line break in a start tag", Table("<s\r\n><en>A</en></s>"), false},
      {"an unclosed entry", Table("<s><en>A</en>"), false},
      {"an end tag of another element", Table("<s><en>A</en></g></s>"), false},
      {"a stray end tag", Table("</s>"), false},
      {"an unclosed quote", Table("<s a=\"1><en>A</en></s>"), false},
      {"nothing after a '<'", std::string(kHead) + "<tarlen><", false},
  };
}

TEST(RLangTableReader, SmallTablesReadAsTheWholeParseOrAreLeftToIt) {
  for (const Case& c : Cases()) {
    for (const std::u16string code : {u"de", u"fr", u""}) {
      LanguageList expectedLanguages, languages;
      TranslationMap expected, translations;
      const bool whole = WholeParse(c.bytes, code, expectedLanguages, expected);
      const bool read = OnePass(c.bytes, code, languages, translations);
      EXPECT_EQ(read, c.read) << c.what << " / " << U8(code);
      // After a refusal the outputs are not looked at, and the whole parse may have succeeded or
      // failed.
      if (!read) continue;
      ASSERT_TRUE(whole) << c.what;
      EXPECT_EQ(languages, expectedLanguages) << c.what << " / " << U8(code);
      EXPECT_EQ(Describe(translations), Describe(expected)) << c.what << " / " << U8(code);
    }
  }
}

// Every cut of a small table: what the whole parse refuses, the reader
// never answers; what the reader answers is the whole parse's.
TEST(RLangTableReader, CutTablesNeverReadOtherwiseThanTheWholeParse) {
  const std::string table = Table(
      "<s><en>Cancel</en><de>Abbrechen</de></s>\r\n<g groupid=\"ToolBars\"><s><en>Image</en>"
      "<de>Bild</de></s></g>\r\n");
  size_t read = 0;
  // The upper bound is included, so the last round reads the table uncut, and the first one reads
  // no bytes at all.
  for (size_t length = 0; length <= table.size(); ++length) {
    const std::string cut = table.substr(0, length);
    LanguageList expectedLanguages, languages;
    TranslationMap expected, translations;
    const bool whole = WholeParse(cut, u"de", expectedLanguages, expected);
    // A refusal is allowed at any length, so only the cuts that are answered get compared; the
    // count at the end keeps the test from passing with no answers.
    if (!OnePass(cut, u"de", languages, translations)) continue;
    ++read;
    ASSERT_TRUE(whole) << length;
    EXPECT_EQ(languages, expectedLanguages) << length;
    EXPECT_EQ(Describe(translations), Describe(expected)) << length;
  }
  // Only the table whole, and without its last line break.
  EXPECT_EQ(read, 3u);
}

}  // namespace
