// Targets over short texts from documents: the rich-text markup of imported
// outlines and asset names with query keys.
#include <set>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "fuzz/FuzzTarget.h"
#include "render/RAssetQuery.h"
#include "render/RHtmlRichText.h"
#include "render/RImg.h"
#include "render/RSprite.h"
#include "render/RSpriteTextFormat.h"

#if __has_include("render/HtmlRichTextReference.h")
#include "render/HtmlRichTextReference.h"
// Set only when the reference header is found, so a build without it still compiles and
// RichTextTarget then runs without the comparison.
#define TARLEN_FUZZ_RICH_TEXT_REFERENCE 1
#endif

namespace {

// Texts as documents hold them: UTF-8, or now and then raw UTF-16 units
// (unpaired surrogates included), chosen by the input itself.
std::u16string TextOf(const FuzzBytes& data) {
  // A first byte of 1 selects raw units, low byte first: 01 41 00 3D D8 gives u'A' and the lone
  // surrogate 0xD83D. Other inputs, the empty one included, are converted by FuzzWide.
  if (!data.empty() && data[0] == '\x01') {
    std::u16string text;
    // The bound needs a whole pair, so an odd byte at the end is dropped and not read past.
    for (size_t i = 1; i + 1 < data.size(); i += 2) {
      // Each byte goes through uint8_t first. Where char is signed, a low byte of 0xE9 would
      // otherwise extend to a negative int and its set bits would swamp the high byte.
      text += static_cast<char16_t>(static_cast<uint8_t>(data[i]) |
                                    static_cast<uint8_t>(data[i + 1]) << 8);
    }
    return text;
  }
  return FuzzWide(data);
}

// ---- Rich text ----

class RichTextTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "richtext"; }
  std::vector<std::string> Tokens() const override {
    // Whole tags stand beside cut ones, so mutations can leave a tag or an attribute open.
    // "&#1114111;" is the last Unicode code point and "&#xD800;" a surrogate, which is no
    // character by itself.
    return {"<font ", "<font", "<FONT color=\"#ff0000\" size=\"5\" face=\"Arial\">", "</font>",
            "<font color=\"", "\" size=\"", "<font size=7>", "<b>", "</b>", "<i>", "</i>",
            "<u>", "</u>", "<s>", "</s>", "<B>", "<p>", "</p>", "<li>", "</li>", "<ul>", "<ol>",
            "<br>", "<br/>", "&nbsp;", "&amp;", "&lt;", "&gt;", "&#x", "&#", "&#x41;",
            "&#1114111;", "&#xD800;", "&#0;", ";", "<", ">", "\"", "#", "\r\n", " "};
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    seeds.push_back("<p>Plain <b>bold</b> <i>italic <u>both</u></i> <s>gone</s></p>");
    seeds.push_back(
        "<p><font color=\"#336699\" size=\"4\" face=\"Noto Sans\">Coloured</font> and "
        "<font size=\"7\">big</font></p><p>second &amp; &lt;tag&gt; &#x4e2d;&#65;</p>");
    seeds.push_back("<ul><li>one</li><li><b>two</b></li></ul><p>after</p>");
    // Both tags are still open when the text ends, and the font colour has no quotes.
    seeds.push_back("  \r\n<b>unclosed <i>runs <font color=#ff0000>here");
    seeds.push_back("text &nbsp; with &unknown; entities &#xZZ; and <br> breaks");
  }

  bool Run(const FuzzBytes& data, const std::string&) override {
    const std::u16string input = TextOf(data);
    std::u16string text;
    RSpriteTextFormat format;
    ParseHtmlRichText(input, text, format);
    std::set<uint32_t> starts;
    // The results of these two calls are not looked at; they are made to walk the runs that the
    // parser left for this text.
    format.CollectRunStarts(0, static_cast<uint32_t>(text.size()), starts);
    format.HasSeveralRuns();
#ifdef TARLEN_FUZZ_RICH_TEXT_REFERENCE
    // The straightforward reader is quadratic on unclosed tags: only short
    // inputs are compared with it.
    if (input.size() <= 4096) {
      std::u16string expectedText;
      RSpriteTextFormat expected;
      html_reference::ParseHtmlRichTextReference(input, expectedText, expected);
      // The text is compared before the format, so a difference in the characters is reported as
      // such and not as a difference in formatting.
      if (expectedText != text) {
        FuzzFail("the rich-text reader's text differs from the reference: \"%s\" vs \"%s\"",
                 FuzzPrintable(text).c_str(), FuzzPrintable(expectedText).c_str());
      }
      if (!expected.Equals(format)) FuzzFail("the rich-text reader's format differs from the reference");
    }
#endif
    return !text.empty();
  }
};

// ---- Asset names with query keys ----

class AssetQueryTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "assetquery"; }
  std::vector<std::string> Tokens() const override {
    // Some values lie just outside a type's range: -2147483649 is one below the smallest int32_t,
    // and 1e40 is too large for a float.
    return {"?", "&", "=", "Diffuse=", "DIFFUSE=", "Alpha=", "Width=", "Height=", "X=", "Y=",
            "FlipH=", "FlipV=", "Rotate=", "true", "1", "0x", "0xFF00FF", "0x11223344", "#",
            "90", "270", "-2147483649", "1e40", "nan", ".png", ".jpg", "/", "\\", "..",
            "Icons/Simple/64x64/"};
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    seeds.push_back("Icons/Simple/64x64/Play?FlipH=true&Diffuse=0x646464");
    seeds.push_back("Icons/Simple/64x64/Pencil1?Rotate=90&FlipV=1&Alpha=128&Width=32&Height=32");
    // Here the name is "A": the first question mark ends it, and the second belongs to the query.
    // The empty pieces around "&&" and the lone "=" test items with no key or no value.
    seeds.push_back("A?B?C=1&X=-5&Y=7&&=&Unknown=3");
    seeds.push_back("Frame?Diffuse=0x11223344&Alpha=300");
    std::vector<std::u16string> names;
    RFile::GetAssetFileList(names);
    const char* const queries[] = {"", "?FlipH=1", "?Diffuse=0xff0000&Rotate=270",
                                   "?Width=10&Height=20&X=1&Y=2"};
    // Every 40th asset name is taken and the four queries rotate: name 0 gets none, name 40
    // "?FlipH=1", name 80 the colour with a rotation, name 120 the size, and name 160 none again.
    for (size_t i = 0; i < names.size(); i += 40) {
      seeds.push_back(FuzzNarrow(RFile::RemoveExtension(names[i])) + queries[(i / 40) % 4]);
    }
  }

  bool Run(const FuzzBytes& data, const std::string&) override {
    const std::u16string text = TextOf(data);
    const RAssetQuery query = RAssetQuery::Parse(text);
    const size_t mark = text.find(u'?');
    // Without a question mark, mark is npos, so substr gives the whole text and hasQuery has to be
    // false. "Frame?" still counts as having a query, though nothing follows the mark.
    if (query.name != text.substr(0, mark) || query.hasQuery != (mark != std::u16string::npos)) {
      FuzzFail("the name of \"%s\" is \"%s\"", FuzzPrintable(text).c_str(),
               FuzzPrintable(query.name).c_str());
    }
    // Keys have to be stored in upper case and agree with the item's key value. A value may hold
    // "=" but not "&", so an item read from "X=1=2" may keep "1=2".
    for (const RAssetQuery::Item& item : query.items) {
      if (item.keyText != RStringUtils::ToUpper(item.keyText) ||
          item.keyText.find(u'=') != std::u16string::npos ||
          item.keyText.find(u'&') != std::u16string::npos ||
          item.value.find(u'&') != std::u16string::npos ||
          RAssetQuery::KeyOf(item.keyText) != item.key) {
        FuzzFail("a query item \"%s\" = \"%s\" of \"%s\"", FuzzPrintable(item.keyText).c_str(),
                 FuzzPrintable(item.value).c_str(), FuzzPrintable(text).c_str());
      }
    }
    RAssetQueryState state;
    query.Apply(state, false);
    // A second state is used because the first may already hold a flip or rotation. With true
    // passed, "A?FlipH=1&Rotate=90" has to leave both at their defaults.
    RAssetQueryState frame;
    query.Apply(frame, true);
    if (frame.flipH || frame.flipV || frame.rotation != 0) {
      FuzzFail("a nine-piece sprite took a flip or a rotation from \"%s\"",
               FuzzPrintable(text).c_str());
    }
    // From here to the return nothing is checked but that the calls come through. The file helpers
    // get the raw text, with its query, "..", and zero characters, while ReadAssetData gets the
    // name alone.
    RSprite sprite;
    query.ApplyTo(sprite, false);
    RFile::AssetExistsAsPNG(text);
    RFile::AssetExistsAsJPG(text);
    RFile::RemoveExtension(text);
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t size = 0;
    RFile::ReadAssetData(query.name, bytes, size);
    int32_t width = 0, height = 0, pixelType = 0;
    RImg::LoadImageFileInfoFromAsset(text, width, height, pixelType);
    return !query.items.empty();
  }
};

}  // namespace

std::vector<std::unique_ptr<RFuzzTarget>> MakeTextFuzzTargets() {
  std::vector<std::unique_ptr<RFuzzTarget>> targets;
  targets.push_back(std::make_unique<RichTextTarget>());
  targets.push_back(std::make_unique<AssetQueryTarget>());
  return targets;
}
