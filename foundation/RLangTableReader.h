#pragma once
// RLangTableReader: what a language load needs from the translation table
// (the offered languages and the texts of one language), read in one pass
// over the table's UTF-8 bytes, without a tree and without converting the
// texts of the other languages. Start-up loads a language on the main
// thread, and the whole table is many times the one language it needs.
//
// It takes only the plain form that the table's writer produces: a
// declaration, then elements with ASCII names and double-quoted
// attributes, each closed by an end tag that repeats its name exactly; no
// comments, instructions or character data. On anything else it answers
// false and the caller parses the table whole, which then decides (a
// damaged table fails there as it always has). When it answers true, what
// it read is what the whole parse, with names folded to lower case, gives
// for the same bytes. Stateless; any thread.
#include <cstddef>
#include <map>
#include <string>

class RLangTableReader {
 public:
  // Code -> the language's display entry: its own name, " (", code, ")".
  using LanguageList = std::map<std::u16string, std::u16string>;
  // Key ("group|text", or the text alone) -> the text in the language.
  using TranslationMap = std::map<std::u16string, std::u16string>;

  // `code`: the lower-case code whose texts are wanted; empty for none
  // (English, whose texts are the keys). Both outputs are cleared first;
  // on false they hold nothing useful.
  static bool Read(const char* bytes, size_t size, const std::u16string& code,
                   LanguageList& languages, TranslationMap& translations);
};
