// The embedded table's translations: every entry carries a text for each of
// the 28 offered languages, and each translation keeps what the program
// relies on in the English key: the blanks at both ends (texts are joined
// at run time), line breaks, and any format or markup token. A translation
// equal to the English text is a forgotten one unless listed below with
// its reason. Then each language loads and translates texts from every
// part of the program.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

namespace {

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

const std::vector<std::u16string>& Codes() {
  static const std::vector<std::u16string> codes = {
      u"af", u"ar", u"cs", u"da", u"de", u"en", u"es", u"fr", u"he", u"hi",
      u"hu", u"it", u"ja", u"ko", u"nl", u"no", u"pl", u"pt", u"ro", u"ru",
      u"sl", u"sv", u"sw", u"th", u"tr", u"uk", u"vi", u"zh"};
  return codes;
}

// Texts a language may leave as in English, each with its reason. A code of
// "*" stands for every language.
struct SameAsEnglish {
  const char* text;
  const char* codes;
  const char* reason;
};
const SameAsEnglish kSameAsEnglish[] = {
    {"HD", "*", "video quality, written so in every offered language"},
    {"SD", "*", "video quality, written so in every offered language"},
    {"URL (", "*", "the address word itself; some languages add a word before it"},
    {"Drive", "ar,es,fr,he,hi,it,pt,ro,sw,th,tr,vi", "the cloud service's own name"},
    {"Aa", "af,cs,da,de,es,fr,hu,it,nl,no,pl,pt,ro,sl,sv,sw,tr,vi",
     "a font sample: languages in Latin letters show these two"},
    {"OK", "af,cs,da,de,fr,hu,it,ja,nl,no,pl,pt,ro,sv,uk,vi", "the usual button text there"},
    {"Audio", "de,es,fr,it,nl,ro", "the same word"},
    {"Camera", "nl", "the same word"},
    {"Color", "es", "the same word"},
    {"Description", "fr", "the same word"},
    {"Desktop", "de,it,ro", "the usual name of the folder"},
    {"Details", "de,nl", "the same word"},
    {"Documents", "fr", "the same word"},
    {"Download", "da", "the usual word"},
    {"Downloads", "de,nl,pt", "the usual name of the folder"},
    {"Email", "vi", "the usual word"},
    {"Export", "ro", "the same word"},
    {"File", "it", "the usual menu word"},
    {"Font", "ro", "the same word"},
    {"Help", "nl", "the same word"},
    {"Hyperlink", "de,nl,ro", "the same word"},
    {"Image", "fr", "the same word"},
    {"Label", "nl", "the same word"},
    {"Local", "es,fr,pt,ro", "the same word"},
    {"Manual", "es,pt,ro", "the same word"},
    {"Map", "de", "the usual word for a mind map"},
    {"Name", "de", "the same word"},
    {"Name:", "de", "the same word"},
    {"No", "es,it", "the same word"},
    {"Node", "no", "the same word"},
    {"Notes", "fr", "the same word"},
    {"ON", "it", "the usual switch label"},
    {"OFF", "it", "the usual switch label"},
    {"Optional", "de", "the same word"},
    {"Schema", "de,it,nl,sv", "the same word"},
    {"Simple", "fr", "the same word"},
    {"Start: ", "da,no,sv", "the same word"},
    {"Style", "fr", "the same word"},
    {"Text", "cs,de,ro,sv", "the same word"},
    {"Transparent", "de,fr,ro", "the same word"},
    {"Upload", "da", "the usual word"},
    {"Version", "da,de,fr,sv", "the same word"},
    {"Videos", "de", "the same word"},
};

bool MaySameAsEnglish(const std::string& text, const std::string& code) {
  for (const SameAsEnglish& entry : kSameAsEnglish) {
    if (text != entry.text) continue;
    std::string codes = std::string(",") + entry.codes + ",";
    if (codes == ",*," || codes.find("," + code + ",") != std::string::npos) return true;
  }
  return false;
}

struct Entry {
  std::u16string group;
  const RXMLTag* tag;
};

std::vector<Entry> AllEntries(const RXMLTag& root) {
  std::vector<Entry> out;
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    const RXMLTag* child = root.GetChildAt(i);
    if (child->GetName() == u"s") out.push_back({u"", child});
    if (child->GetName() != u"g") continue;
    const std::u16string* group = child->GetAttribute(u"groupid");
    for (uint32_t j = 0; j < child->GetChildCount(); ++j) {
      if (child->GetChildAt(j)->GetName() == u"s") out.push_back({group ? *group : u"", child->GetChildAt(j)});
    }
  }
  return out;
}

// The date pattern of the map library's details.
constexpr char kDatePattern[] = "%b %d, %Y %I:%M%p";

// What must survive translation: the blanks at both ends, the line breaks,
// and the format and markup tokens in their order.
struct Shape {
  std::string lead, trail;
  int lineBreaks = 0;
  std::vector<std::string> tokens;
  bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const std::string& text) {
  Shape shape;
  size_t first = text.find_first_not_of(" \t\r\n");
  size_t last = text.find_last_not_of(" \t\r\n");
  if (first != std::string::npos) {
    shape.lead = text.substr(0, first);
    shape.trail = text.substr(last + 1);
  }
  for (char c : text) shape.lineBreaks += c == '\n';
  static const std::regex token(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?(l|ll|z|h)?[sdfuxXcSp]|<[^<>]+>|\{[0-9]+\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
    shape.tokens.push_back(it->str());
  }
  return shape;
}

TEST(RLangTranslations, EveryEntryHasEachLanguageKeepingTheEnglishShape) {
  RXMLDocument document;
  ASSERT_TRUE(RLang::LoadTranslationAsset(document));
  std::vector<Entry> entries = AllEntries(document.GetRoot());
  ASSERT_GT(entries.size(), 500u);
  int faults = 0;
  for (const Entry& entry : entries) {
    const RXMLTag* english = entry.tag->FindChild(u"en");
    ASSERT_NE(english, nullptr);
    const std::string key = U8(english->GetValue());
    const Shape shape = ShapeOf(key);
    std::set<std::u16string> seen;
    for (uint32_t i = 0; i < entry.tag->GetChildCount(); ++i) {
      const RXMLTag* child = entry.tag->GetChildAt(i);
      EXPECT_TRUE(seen.insert(child->GetName()).second) << key << ": " << U8(child->GetName()) << " twice";
    }
    for (const std::u16string& code : Codes()) {
      if (code == u"en") continue;
      const RXMLTag* child = entry.tag->FindChild(code);
      const std::string where = U8(entry.group) + "|" + key + " [" + U8(code) + "]";
      if (child == nullptr || RStringUtils::Trimmed(child->GetValue()).empty()) {
        ADD_FAILURE() << "missing: " << where;
        if (++faults > 40) return;
        continue;
      }
      const std::string text = U8(child->GetValue());
      Shape translated = ShapeOf(text);
      // A date pattern (strftime) is the language's own order of the date's
      // fields: its tokens are its own, its blanks and breaks are not.
      if (key == kDatePattern) translated.tokens = shape.tokens;
      EXPECT_TRUE(translated == shape) << "blanks, breaks or tokens differ: " << where << " -> \"" << text << "\"";
      if (text == key && !MaySameAsEnglish(key, U8(code))) {
        ADD_FAILURE() << "left in English: " << where;
        if (++faults > 40) return;
      }
    }
  }
}

// One text used by each part of the program, so a language whose children
// were written under the wrong code or not read at all shows here.
const char16_t* const kSamples[] = {
    u"Copying",              // foundation: file copies
    u"Moving File",          // render: font downloads
    u"Text Color",           // gui/widgets: text format bars
    u"Start: ",              // gui/content: calendar events
    u"Node Notes",           // text: rich-text editor
    u"Save Changes",         // vevomap/document
    u"Hotkeys",              // vevomap/editor and app menus
    u"Free-form",            // styles: theme tables
    u"Try again later.",     // library
    u"New Map",              // app: home screen
    u"Cancel",
};

class RLangTranslationsLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    RFile::CreateFolderTree(RFile::GetAppDataFolder());
    RFile::DeleteFile(RLang::GetChoiceFilePath());
  }
  void TearDown() override {
    RLang::GetInstance().LoadLanguage(u"en");
    RFile::DeleteFile(RLang::GetChoiceFilePath());
  }
};

TEST_F(RLangTranslationsLoad, EachLanguageLoadsAndTranslatesTextsFromEveryPart) {
  RXMLDocument document;
  ASSERT_TRUE(RLang::LoadTranslationAsset(document));
  std::map<std::u16string, const RXMLTag*> byKey;
  for (const Entry& entry : AllEntries(document.GetRoot())) {
    if (!entry.group.empty()) continue;
    if (const RXMLTag* english = entry.tag->FindChild(u"en")) byKey[english->GetValue()] = entry.tag;
  }
  RLang& lang = RLang::GetInstance();
  for (const std::u16string& code : Codes()) {
    ASSERT_TRUE(lang.LoadLanguage(code)) << U8(code);
    ASSERT_EQ(lang.GetCurrentCode(), code);
    for (const char16_t* sample : kSamples) {
      ASSERT_TRUE(byKey.count(sample)) << U8(sample);
      const RXMLTag* child = byKey[sample]->FindChild(code);
      std::u16string expected = code == u"en" || child == nullptr ? std::u16string(sample) : child->GetValue();
      EXPECT_EQ(U8(lang.Translate(sample)), U8(expected)) << U8(code);
      if (code != u"en" && !MaySameAsEnglish(U8(sample), U8(code))) {
        EXPECT_NE(U8(lang.Translate(sample)), U8(sample)) << U8(code) << ": " << U8(sample);
      }
    }
    if (code != u"en" && !MaySameAsEnglish("Image", U8(code))) {
      EXPECT_NE(lang.Translate(u"Image", u"ToolBars"), u"Image") << U8(code);
    }
  }
}

}  // namespace
