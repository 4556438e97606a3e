// Targets over the XML reader: documents with their write-reread round trip,
// settings files, the text-format element and the path-sprite element.
#include <cstdlib>
#include <set>

#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLStreamReader.h"
#include "fuzz/FuzzTarget.h"
#include "render/RShapeBuilders.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextFormat.h"

namespace {

// The list is built on the first call and shared by reference. Each target's Tokens() returns a
// copy, so those that append their own element names leave this one unchanged. The entries include
// character references on both sides of the allowed range, such as "&#x10FFFF;" and "&#1114112;",
// which is one past it, and bytes that are not valid UTF-8.
const std::vector<std::string>& XmlTokens() {
  static const std::vector<std::string> tokens = {
      "<", ">", "</", "/>", "=", "\"", "'", " ", "\r\n", "\t", "&", ";", "&amp;", "&lt;",
      "&gt;", "&quot;", "&apos;", "&#", "&#x", "&#0;", "&#x0;", "&#xD800;", "&#xDC00;",
      "&#x10FFFF;", "&#1114112;", "&#xFFFE;", "&#65;", "&#x41;", "&unknown;", "<![CDATA[",
      "]]>", "<!--", "-->", "<!DOCTYPE a [<!ENTITY e \"x\">]>", "<?xml version=\"1.0\"?>",
      "<?pi x?>", "<a>", "</a>", "<a b=\"c\"/>", "<a b='c'>", "\xEF\xBB\xBF", "\xC0\x80",
      "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", std::string(1, '\0'), "\xE2\x80\xA8",
      "e\xCC\x81", "\xF0\x9F\x98\x80"};
  return tokens;
}

std::string Utf8Of(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// The document's text as the writer makes it, root tags included.
std::string WriteDocument(RXMLDocument& document, bool declaration) {
  std::u16string text;
  // An empty string stands for a document that the writer refused, so callers cannot tell the
  // reason from the result.
  if (!document.Write(text, nullptr, declaration, true, u"", true)) return std::string();
  return Utf8Of(text);
}

// Writing is done by a document, so the tag is assigned to the root of a temporary one. The caller
// keeps its own tag and may delete it once the text is returned.
std::string WriteTag(const RXMLTag& tag) {
  RXMLDocument document;
  document.GetRoot() = tag;
  return WriteDocument(document, false);
}

// The static XML tables of the asset pack, up to a size that keeps cases fast.
void AddAssetXml(std::vector<FuzzBytes>& seeds, size_t limit) {
  std::vector<std::u16string> names;
  RFile::GetAssetFileList(names);
  for (const std::u16string& name : names) {
    // The length test has to come first: for a name under four characters, size() - 4 would wrap
    // to a huge position and compare would throw. The match is case-sensitive, so ".XML" is passed
    // over.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, u".xml") != 0) continue;
    std::string text;
    // Tables that cannot be read, are empty or exceed the limit are skipped without complaint;
    // they are only seeds.
    if (RFile::ReadAssetString(name, text) && !text.empty() && text.size() <= limit) {
      seeds.push_back(text);
    }
  }
}

// ---- Documents ----

class XmlTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "xml"; }
  std::vector<std::string> Tokens() const override { return XmlTokens(); }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    RXMLDocument document;
    RXMLTag& root = document.GetRoot();
    root.SetName(u"VevoMap");
    root.SetAttribute(u"version", u"2.90");
    RXMLTag* node = root.AddNewChild(u"Node");
    // Holds all five characters that XML has predefined entities for, so the seed shows how the
    // writer escapes an attribute.
    node->SetAttribute(u"text", u"a < b & c > \"d\" 'e'");
    node->SetAttributeInt(u"id", 42);
    node->SetAttributeFloat(u"x", -12.5f);
    node->SetAttributeRect(u"rect", 1, 2, 3, 4);
    node->SetAttributeColor(u"color", RColorRGBA(10, 20, 30, 255));
    // Covers a line break inside a value and characters of two, three and four UTF-8 bytes. The
    // last one takes a surrogate pair in the UTF-16 string.
    node->AddNewChildWithValue(u"Text", u"Line one\r\nLine two \u00e9\u4e2d\U0001F600");
    node->AddNewChildWithValue(u"Empty", u"");
    RXMLTag* nested = node->AddNewChild(u"Children");
    for (int i = 0; i < 4; ++i) {
      RXMLTag* child = nested->AddNewChild(u"Node");
      child->SetAttributeInt(u"id", i);
      // Children 0 and 2 are marked as empty elements, 1 and 3 are not, so both settings appear
      // among siblings that are otherwise alike.
      child->SetEmptyElement(i % 2 == 0);
    }
    document.AddCommentLine(u"A comment line");
    document.SetDeclaration(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The same tree is written with and without its declaration, so mutations start from both
    // openings.
    seeds.push_back(WriteDocument(document, true));
    seeds.push_back(WriteDocument(document, false));
    seeds.push_back("<a b=\"&#x41;&#65;&amp;&lt;\">t&gt;&#x4e2d;</a>");
    seeds.push_back("<r><x/><y z='1'>v</y><!-- c --><?p?></r>");
    AddAssetXml(seeds, 64 * 1024);
  }

  // The input goes through a file to both readers, whose results have to agree. A loaded document
  // is then written, parsed and written again in memory, and last saved and loaded through a
  // second file. The tree from the first load is the measure throughout, so it must not be altered
  // on the way.
  bool Run(const FuzzBytes& data, const std::string& folder) override {
    const std::u16string input = FuzzWide(folder + "/in.xml");
    const std::u16string output = FuzzWide(folder + "/out.xml");
    FuzzWriteFile(folder + "/in.xml", data);
    RXMLDocument document;
    const bool loaded = document.LoadFile(input);
    // The chunk is 1 to 7 bytes and follows from the input's length, so a failing input fails the
    // same way again: 16 bytes give 1 + 16 % 7 = 3. Such small reads split tags, entities and
    // multi-byte characters. The call precedes the return below because inputs that do not load
    // are compared too.
    CompareStream(input, document, loaded, 1 + data.size() % 7);
    if (!loaded) return false;  // refusing is sound
    // CountTags and ToString are run for their walk over the tree; their results are dropped.
    document.CountTags();
    if (document.GetRoot().GetChildCount() > 0) {
      document.GetRoot().GetChildAt(0)->ToString(true, true);
    }
    // Lower-casing is done on a copy, since changed names in the document itself would make the
    // comparisons below meaningless.
    RXMLDocument copy(document);
    copy.GetRoot().LowerCaseNames();

    std::u16string first;
    // Both ways of writing have to agree on a refusal: if Write will not give the text, SaveFile
    // must not claim to have saved it. The input still counts as accepted, because it loaded.
    if (!document.Write(first, nullptr, false, true, u"", true)) {
      if (document.SaveFile(output)) FuzzFail("Write refused the document but SaveFile saved it");
      return true;
    }
    RXMLDocument reread;
    if (!reread.Parse(first)) {
      FuzzFail("the written document does not read back: \"%s\"",
               FuzzPrintable(first, 160).c_str());
    }
    // Trees are compared and not bytes, as the input may use other spacing, quotes or entities
    // than the writer does for the same content.
    const std::string difference = FuzzTreeDifference(document.GetRoot(), reread.GetRoot());
    if (!difference.empty()) FuzzFail("write and re-read changed %s", difference.c_str());
    std::u16string second;
    // Writing has to be stable after one pass: the text of the re-read document must equal the
    // first text exactly, which is stricter than equal trees.
    if (!reread.Write(second, nullptr, false, true, u"", true) || second != first) {
      FuzzFail("the re-read document writes other text");
    }

    // Through a file: a save reported as done reads back as it was.
    if (document.SaveFile(output)) {
      // Reached only after a save that reported success. A save that reports failure is not taken
      // as an error, even though Write accepted the same document.
      RXMLDocument saved;
      if (!saved.LoadFile(output)) FuzzFail("a saved document does not load");
      const std::string change = FuzzTreeDifference(document.GetRoot(), saved.GetRoot());
      if (!change.empty()) FuzzFail("save and load changed %s", change.c_str());
    }
    return true;
  }

 private:
  // The element-by-element reader, reading a few bytes at a time, hands out
  // the children of the loaded root, or fails somewhere when it did not load.
  static void CompareStream(const std::u16string& input, const RXMLDocument& document,
                            bool loaded, size_t chunk) {
    // The reader is built with the chunk size, so each input is read in steps of that many bytes.
    RXMLStreamReader reader(chunk);
    // Refusing at the start is right for a document that does not load, and there is nothing more
    // to compare then.
    if (!reader.Open(input)) {
      if (loaded) FuzzFail("the stream reader refused the start of a document that loads");
      return;
    }
    RXMLTag child;
    uint32_t index = 0;
    int answer = 0;
    // Next answers 1 for each child handed out. The value that ends the loop is judged below: 0
    // means a regular end, anything else a failure.
    while ((answer = reader.Next(child)) == 1) {
      // With no loaded tree there is nothing to compare, but the reader is still run to its end so
      // that its last answer can be checked.
      if (!loaded) continue;
      // The index moves on with each child, so order matters as well as content. The dereference
      // two lines on relies on FuzzFail not returning when there is no child at this index.
      const RXMLTag* expected = document.GetRoot().GetChildAt(index++);
      if (expected == nullptr) FuzzFail("the stream reader read more children than loaded");
      const std::string difference = FuzzTreeDifference(*expected, child);
      if (!difference.empty()) FuzzFail("the stream reader read %s", difference.c_str());
    }
    // Catches a reader that stops early. If three children were loaded and the reader hands out
    // two and then answers 0, index is 2 and the count 3. A failing answer after all three is
    // wrong as well.
    if (loaded && (answer != 0 || index != document.GetRoot().GetChildCount())) {
      FuzzFail("the stream reader ended at child %u with %d", index, answer);
    }
    // Children handed out before the fault are allowed, since the reader cannot know what follows
    // them; a regular end is not.
    if (!loaded && answer == 0) FuzzFail("the stream reader read a document that fails to load");
  }
};

// ---- Settings files ----

constexpr char16_t kSection[] = u"Fuzzed";
// Names a second section with known content, which Run writes beside the fuzzed one to see that a
// damaged neighbour does not affect it.
constexpr char16_t kOtherSection[] = u"Kept";

// Drives the settings store through a load, a change, a save and another load over a file of
// arbitrary bytes. The rules checked are that bytes which could not be read are not lost, that
// readable content survives with the new key added, and that another section keeps its content.
// The store is reached through static calls, so its state carries over from run to run and each
// run begins with Load.
class SettingsTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "settings"; }
  std::vector<std::string> Tokens() const override {
    std::vector<std::string> tokens = XmlTokens();
    tokens.insert(tokens.end(), {"<General ", "Name=\"", "<Window ", "/>\r\n", "<Recent>",
                                 "</Recent>", "<item>", "</item>"});
    return tokens;
  }

  // Made by the store itself, in a child: it keeps its folder for the
  // whole process.
  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string& scratch) override {
    FuzzRunInChild([&scratch] {
      // Has to come before Load, so that the store settles on the scratch folder and not on the
      // user's own data.
      setenv("XDG_DATA_HOME", scratch.c_str(), 1);
      RSettings::Load();
      RSettings::SetString(kSection, u"General", u"Name", u"Map \"one\" <&>");
      RSettings::SetInt(kSection, u"General", u"Count", -7);
      RSettings::SetFloat(kSection, u"Window", u"Scale", 1.25f);
      RSettings::SetBool(kSection, u"Window", u"Maximised", true);
      RSettings::SetInt64(kSection, u"Window", u"Size", UINT64_MAX);
      RXMLTag recent(u"Recent");
      recent.AddNewChildWithValue(u"item", u"/home/user/Maps/a.vmap");
      recent.AddNewChildWithValue(u"item", u"C:\\Maps\\b \u00e9.vmap");
      RSettings::SetTag(kSection, u"Files", u"Recent", recent);
      RSettings::SetString(u"Small", u"G", u"k", u"v");
      RSettings::Save();
    });
    // What the child set in memory is gone with it, so the files it saved are the way back to the
    // parent. Each file found becomes a seed of its own.
    for (const std::string& path : FuzzListFiles(scratch)) {
      FuzzBytes bytes;
      if (FuzzReadFile(path, bytes)) seeds.push_back(bytes);
    }
  }

  bool Run(const FuzzBytes& data, const std::string& folder) override {
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    // The path is asked from RFile and not put together from the folder argument, so the files are
    // written below the application data folder that RFile reports.
    const std::u16string settings = RFile::CombinePath(RFile::GetAppDataFolder(), u"AppSettings");
    RFile::CreateFolderTree(settings);
    const std::string base = FuzzNarrow(settings) + "/";
    // A section is one file named after it: "Fuzzed" lives in AppSettings/Fuzzed.xml.
    const std::string path = base + FuzzNarrow(kSection) + ".xml";
    const std::string otherPath = base + FuzzNarrow(kOtherSection) + ".xml";
    const FuzzBytes other = "<Root><Keep k=\"1\" s=\"x &amp; y\"/></Root>\r\n";
    FuzzWriteFile(path, data);
    FuzzWriteFile(otherPath, other);

    // What the file holds as the reader sees it.
    RXMLDocument expected;
    // This has to happen before the store runs, because Save may rewrite the file, and the
    // expected content would then be taken from the result under test.
    const bool loads = expected.LoadFile(FuzzWide(path));

    RSettings::Load();
    // The values read are ignored. The fuzzed file may hold a text where a number is asked for, or
    // nothing, and each getter has to cope with that.
    RSettings::GetString(kSection, u"General", u"Name", u"");
    RSettings::GetInt(kSection, u"General", u"Count", 0);
    RSettings::GetFloat(kSection, u"Window", u"Scale", 0);
    RSettings::GetInt64(kSection, u"Window", u"Size", 0);
    RSettings::GetTag(kSection, u"Files", u"Recent", RXMLTag(u"none"));
    // Puts a change into the section, so that Save has to deal with a file which may not have
    // loaded.
    RSettings::SetString(kSection, u"Fuzzer", u"key", u"value");
    RSettings::Save();

    FuzzBytes now;
    const bool present = FuzzReadFile(path, now);
    if (!loads) {
      // The file did not load: its bytes must survive, in place or aside.
      FuzzBytes aside;
      // Either place is enough, but the bytes have to match exactly: untouched under the old name,
      // or moved to the same name with ".bad" added.
      const bool kept = present && now == data;
      const bool movedAside = FuzzReadFile(path + ".bad", aside) && aside == data;
      if (!kept && !movedAside) {
        FuzzFail("a settings file that did not load was written over (%zu bytes, now %s)",
                 data.size(), present ? std::to_string(now.size()).c_str() : "absent");
      }
    } else {
      // It loaded: the saved file holds what it held, plus the new key.
      RXMLTag* group = nullptr;
      RXMLTag& root = expected.GetRoot();
      // The same change is made by hand on the expected tree. The first child named "Fuzzer" takes
      // the key, and if there is none, a new group goes at the end. An input of <Root><Fuzzer
      // key="old"/></Root> is thus expected to come back with key="value" in the same group.
      for (uint32_t i = 0; i < root.GetChildCount() && !group; ++i) {
        if (root.GetChildAt(i)->GetName() == u"Fuzzer") group = root.GetChildAt(i);
      }
      if (!group) group = root.AddNewChild(u"Fuzzer");
      group->SetAttribute(u"key", u"value");
      RXMLDocument saved;
      if (!saved.LoadFile(FuzzWide(path))) FuzzFail("a saved settings file does not load");
      // Comparing whole trees also shows groups and attributes that the store never asked for;
      // they have to be saved unchanged.
      const std::string difference = FuzzTreeDifference(expected.GetRoot(), saved.GetRoot());
      if (!difference.empty()) FuzzFail("saving the settings changed %s", difference.c_str());
    }
    FuzzBytes otherNow;
    RXMLDocument otherBefore, otherAfter;
    otherBefore.Parse(FuzzWide(other));
    // The trees decide here, so writing this section again in another layout is allowed. The order
    // of the conditions matters: otherAfter is parsed only once the file has been read.
    if (!FuzzReadFile(otherPath, otherNow) || !otherAfter.Parse(FuzzWide(otherNow)) ||
        !FuzzTreeDifference(otherBefore.GetRoot(), otherAfter.GetRoot()).empty()) {
      FuzzFail("another settings section changed");
    }
    // Done for both outcomes. Loading again makes the value come from disk, so a key that stayed
    // in memory but was not saved shows up, even when the original file was unreadable.
    RSettings::Load();
    if (RSettings::GetString(kSection, u"Fuzzer", u"key", u"") != u"value") {
      FuzzFail("a saved setting did not load again");
    }
    return loads;
  }
};

// ---- The text-format element ----

std::string SaveFormat(const RSpriteTextFormat& format) {
  // SaveXml hands over a tag that the caller has to delete. WriteTag is done with it when it
  // returns, so the delete can follow at once.
  RXMLTag* tag = format.SaveXml();
  std::string text = WriteTag(*tag);
  delete tag;
  return text;
}

// Checks that a text format which loads can be saved, read and saved again with the same text,
// then puts it through the editing operations with ordinary and extreme positions. The editing
// comes last because it changes the format.
class TextFormatTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "textformat"; }
  std::vector<std::string> Tokens() const override {
    std::vector<std::string> tokens = XmlTokens();
    tokens.insert(tokens.end(),
                  {"<RSpriteTextFormat ", "</RSpriteTextFormat>", "<mpBold ", "<mpItalic ",
                   "<mpUnderline ", "<mpStrikeOut ", "<mpTextHeight ", "<mpTextColor ",
                   "<mpSelectionColor ", "<mpTextFont ", "<mpHyperlink ", "<mpRTL ",
                   " sFormat=\"", " alignment=\"", " significance=\"", " uUserChanges=\"",
                   " 4294967295=\"", " 0=\"", " 7=\"1\"", "255,0,0,255", "1e38", "nan", "/",
                   "\\"});
    return tokens;
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    RSpriteTextFormat format;
    // The bold and italic ranges overlap, as do those for colour, height and font, so the saved
    // element has several properties changing at different positions.
    format.SetBold(true, 0, 5);
    format.SetItalic(true, 3, 9);
    format.SetUnderline(true, 10, 2);
    format.SetStrikeOut(true, 1, 1);
    format.SetTextColor(RColorRGBA(200, 10, 10, 255), 2, 6);
    format.SetTextHeight(31.5f, 4, 20);
    format.SetFont(u"Noto Sans", 0, 12);
    // One link needs its ampersand escaped in the saved attribute, and the other is an empty
    // string, which has to be kept apart from having no entry.
    format.mpHyperlink[5] = u"https://example.org/?a=1&b=2";
    format.mpHyperlink[9] = u"";
    format.SetAlignment(2);
    format.SetSignificance(3);
    format.mpParagraph[14] = {2, 3, true};
    format.uUserChanges = 0x15;
    seeds.push_back(SaveFormat(format));
    RSpriteTextFormat small;
    small.SetTextHeight(12, 0, 3);
    seeds.push_back(SaveFormat(small));
    // A format with nothing set gives the smallest element the writer makes.
    seeds.push_back(SaveFormat(RSpriteTextFormat()));
    // The older form: one base64 byte of style bits per character.
    seeds.push_back("<RSpriteTextFormat sFormat=\"AQMHDw8AAAEC\" uUserChanges=\"3\"/>");
  }

  bool Run(const FuzzBytes& data, const std::string&) override {
    RXMLDocument document;
    if (!document.Parse(FuzzWide(data))) return false;
    // The element is searched for in the tree, so mutations may wrap it in other tags. If it is
    // not found, the root is tried under whatever name it has.
    const RXMLTag* tag = FuzzFindTag(document.GetRoot(), u"RSpriteTextFormat");
    if (!tag) tag = &document.GetRoot();
    RSpriteTextFormat format;
    if (!format.LoadXml(tag)) return false;

    // Saved and read back, a format saves the same again.
    const std::string first = SaveFormat(format);
    RXMLDocument reread;
    if (!reread.Parse(FuzzWide(first))) FuzzFail("a saved text format does not parse");
    RSpriteTextFormat again;
    // The answer of this load is not tested; the comparison of the two saved texts decides.
    again.LoadXml(&reread.GetRoot());
    const std::string second = SaveFormat(again);
    // The first save is the measure, not the input, since the reader may accept forms that the
    // writer does not produce, such as the older sFormat seed.
    if (second != first) {
      FuzzFail("a text format read back saves other text: \"%s\" vs \"%s\"",
               FuzzPrintable(first, 200).c_str(), FuzzPrintable(second, 200).c_str());
    }

    // The operations that follow an edit of the text.
    std::set<uint32_t> starts;
    format.CollectRunStarts(0, 4096, starts);
    format.GetParagraphAt(3);
    int64_t next = 0;
    format.GetTextHeightAt(2, next);
    format.HasSeveralRuns();
    std::set<std::u16string> fonts;
    format.CollectFontNames(fonts, true);
    // The piece is a separate format, cut and edited before it is applied back to the one it came
    // from.
    RSpriteTextFormat piece = format.ExtractRange(2, 40);
    piece.InsertRange(1, 7);
    piece.DeleteRange(0, 3);
    format.ApplyRange(&piece, 5, 0, false);
    // Start and count add up to more than 32 bits hold: 0xfffffff0 + 100 wraps to 84. The deletion
    // below has a huge count too, but from position 1 its end still fits.
    format.InsertRange(0xfffffff0u, 100);
    format.DeleteRange(1, 0xfffffff0u);
    format.TruncateRuns(16);
    // The middle line is Hebrew and the others Latin, with both "\n" and "\r\n" as line ends, so
    // the paragraph search meets a change of direction and both kinds of break.
    format.DetectRtlParagraphs(0, 11, u"ab\n\u05d0\u05d1\ncd\r\nef");
    return true;
  }
};

// ---- The path-sprite element ----

std::string SavePath(const RSpritePathAdvance& path) {
  // As with the text format, the tag returned by SaveXml is owned here and deleted after it has
  // been written out.
  RXMLTag* tag = path.SaveXml(true);
  std::string text = WriteTag(*tag);
  delete tag;
  return text;
}

// Loads a path element, checks the geometry built from it, runs the exporters, then moves and
// resizes the path and demands that saving it is stable. The steps share one path object, so each
// works on what the previous one left.
class PathSpriteTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "pathsprite"; }
  std::vector<std::string> Tokens() const override {
    std::vector<std::string> tokens = XmlTokens();
    tokens.insert(tokens.end(),
                  {"<p ", " p0=\"", " p1=\"", " p99=\"", " p100000=\"", "1,2", ",", "nan,nan",
                   "inf,-inf", "1e38,-1e38", " fLineWidth=\"", " fLineWidthS=\"",
                   " fLineWidthE=\"", " ptDashedLineSpec=\"", " bPathIsShadow=\"1\"",
                   " bDoubleLine=\"1\"", " bFill=\"1\"", " bDrawLine=\"1\"", " cLineColor=\"",
                   "0.0001,0.0001", "1e-38"});
    return tokens;
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    const RPointF p0{10, 20}, p1{150, 90};
    for (RShapeKind kind : {RShapeKind::Line, RShapeKind::CubicCurve, RShapeKind::RoundRect,
                            RShapeKind::Star, RShapeKind::CloudSevenArcs, RShapeKind::Heart}) {
      RSpritePathAdvance path;
      // The options are spread over the kinds: fill goes to the rounded rectangle, dashes to the
      // line, separate widths to the curve, and the shadow to the star. Each thus appears both set
      // and unset among the seeds.
      path.bFill = kind == RShapeKind::RoundRect;
      path.bDrawLine = true;
      path.SetLineWidth(3);
      if (kind == RShapeKind::CubicCurve) {
        path.fLineWidthS = 8;
        path.fLineWidthE = 2;
      }
      if (kind == RShapeKind::Line) path.ptDashedLineSpec = {10, 5};
      if (kind == RShapeKind::Star) path.bPathIsShadow = true;
      // Adds the points of the shape between the two corners, after the options are set. Every
      // kind uses the same corners and its own default parameter.
      AddShapeOfKind(path, kind, p0, p1, RShapeKindDefaultParameter(kind));
      seeds.push_back(SavePath(path));
    }
  }

  bool Run(const FuzzBytes& data, const std::string&) override {
    RXMLDocument document;
    if (!document.Parse(FuzzWide(data))) return false;
    const RXMLTag* tag = FuzzFindTag(document.GetRoot(), u"p");
    // An input without a "p" element is still tried, with its root taken as the path.
    if (!tag) tag = &document.GetRoot();

    RSpritePathAdvance path;
    if (!path.LoadXml(tag, true)) return false;
    // The strip vertices are derived from the points, so they have to be rebuilt before they can
    // be counted.
    path.RebuildGeometry();
    const size_t points = path.GetPoints().size();
    // A line strip has two vertices for each point, so 5 points need 10. With fewer than two
    // points there is no line, and the count is left open.
    if (points >= 2 && path.GetStripVertices().size() != 2 * points) {
      FuzzFail("%zu points gave %zu strip vertices", points, path.GetStripVertices().size());
    }
    std::vector<RPointF> outline;
    // The outline, the SVG data and the export are produced for their own sake, and the results
    // are not compared with anything.
    path.BuildOutline(outline);
    std::u16string svg;
    path.BuildSvgPathData(5, 7, 2, svg);
    RXMLTag exported(u"svg");
    path.ExportSvg(RRectF{0, 0, 100, 100}, 1, &exported);
    // The path saved below is the moved and resized one, so the round trip has to hold for
    // computed coordinates and not just for those found in the input.
    path.MoveBy(3.5f, -2);
    path.SetSize(120, 40);
    path.RebuildGeometry();

    // The plain class reads the same element. Its answer is not tested, so rebuilding and
    // exporting also have to cope with a path that refused to load.
    RSpritePath plain;
    plain.LoadXml(tag, true);
    plain.RebuildGeometry();
    plain.ExportSvg(RRectF{0, 0, 100, 100}, 2, &exported);

    // Saved and read back, a path saves the same again.
    const std::string first = SavePath(path);
    RXMLDocument reread;
    if (!reread.Parse(FuzzWide(first))) FuzzFail("a saved path does not parse");
    RSpritePathAdvance again;
    if (!again.LoadXml(&reread.GetRoot(), true)) FuzzFail("a saved path does not load");
    // Checked before the texts, so that lost or added points are reported as a count and not as a
    // long difference in the text.
    if (again.GetPoints().size() != path.GetPoints().size()) {
      FuzzFail("a path of %zu points read back with %zu", path.GetPoints().size(),
               again.GetPoints().size());
    }
    const std::string second = SavePath(again);
    if (second != first) {
      // Where they part, with some text before it.
      size_t at = 0;
      while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
      // Shows up to 60 bytes before the difference: at byte 200 the excerpt starts at 140, at byte
      // 30 it starts at 0 and the unsigned subtraction does not wrap. If one text is the start of
      // the other, at is the shorter length, so both substr calls stay within range.
      const size_t from = at > 60 ? at - 60 : 0;
      FuzzFail("a path read back saves other text from byte %zu: \"%s\" vs \"%s\"", at,
               FuzzPrintable(first.substr(from), 160).c_str(),
               FuzzPrintable(second.substr(from), 160).c_str());
    }
    return true;
  }
};

}  // namespace

// The target classes are local to this file, so this function is how other code gets them. The
// caller owns the returned objects.
std::vector<std::unique_ptr<RFuzzTarget>> MakeXmlFuzzTargets() {
  std::vector<std::unique_ptr<RFuzzTarget>> targets;
  targets.push_back(std::make_unique<XmlTarget>());
  targets.push_back(std::make_unique<SettingsTarget>());
  targets.push_back(std::make_unique<TextFormatTarget>());
  targets.push_back(std::make_unique<PathSpriteTarget>());
  return targets;
}
