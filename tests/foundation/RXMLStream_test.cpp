// Reading and writing an XML file one child of the root at a time: the
// bytes are those of the whole-document writer, the tags those of the
// whole-document reader, whatever the chunk size; malformed text, cancel
// requests and refused targets fail where they should and keep old files;
// the text held while reading stays small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLOut.h"
#include "foundation/RXMLStreamReader.h"
#include "foundation/RXMLStreamWriter.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "support/TestEnv.h"

namespace {

std::u16string U16(const std::string& utf8) { return RStringUtils::ToUTF16(utf8); }

// Everything a tag holds that a reader or a writer deals with.
void Describe(const RXMLTag& tag, std::u16string& out) {
  out += u"<" + tag.GetName() + u"|" + tag.GetValue() + u"|";
  out += tag.GetEscape() ? u"e" : u"-";
  out += tag.GetEmptyElement() ? u"E" : u"-";
  for (const auto& entry : tag.GetAttributes()) {
    out += u" " + entry.first + u"=" + entry.second.name + u":" + entry.second.value;
  }
  out += u"[";
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) Describe(*tag.GetChildAt(i), out);
  out += u"]>";
}

std::u16string Describe(const RXMLTag& tag) {
  std::u16string out;
  Describe(tag, out);
  return out;
}

// The root without its children.
std::u16string DescribeStart(const RXMLTag& root) {
  RXMLTag start(root.GetName(), root.GetValue());
  for (const auto& entry : root.GetAttributes()) {
    start.SetAttribute(entry.second.name, entry.second.value);
  }
  return Describe(start);
}

// What a stream reader hands out: the root's start, each child, the last
// answer of Next (and whether Open succeeded).
struct StreamRead {
  bool opened = false;
  std::u16string root;
  std::vector<std::u16string> children;
  int end = 1;
};

StreamRead ReadStream(const std::u16string& path, size_t chunk,
                      RXMLStreamReader::JobKey job = nullptr) {
  StreamRead read;
  RXMLStreamReader reader(chunk);
  read.opened = reader.Open(path, job);
  if (!read.opened) return read;
  read.root = DescribeStart(reader.GetRoot());
  uint64_t bytes = 0;
  RXMLTag child(u"stale", u"stale");
  child.AddNewChild(u"stale");
  while ((read.end = reader.Next(child)) == 1) {
    read.children.push_back(Describe(child));
    EXPECT_GE(reader.GetBytesRead(), bytes);
    bytes = reader.GetBytesRead();
  }
  EXPECT_EQ(reader.Next(child), read.end) << "the last answer sticks";
  if (read.end == 0) {
    EXPECT_EQ(reader.GetBytesRead(), reader.GetFileSize());
  }
  return read;
}

// The stream reader gives what LoadFile gives, at every chunk size: the
// same tags when the document loads, a -1 somewhere when it does not.
void ExpectReadsAsLoaded(const std::u16string& path, const std::vector<size_t>& chunks) {
  RXMLDocument document;
  const bool loaded = document.LoadFile(path);
  for (size_t chunk : chunks) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    const StreamRead read = ReadStream(path, chunk);
    if (!loaded) {
      EXPECT_TRUE(!read.opened || read.end == -1);
      continue;
    }
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(read.end, 0);
    EXPECT_EQ(read.root, DescribeStart(document.GetRoot()));
    ASSERT_EQ(read.children.size(), document.GetRoot().GetChildCount());
    for (uint32_t i = 0; i < document.GetRoot().GetChildCount(); ++i) {
      EXPECT_EQ(read.children[i], Describe(*document.GetRoot().GetChildAt(i))) << "child " << i;
    }
  }
}

// A file whose root has `count` children, the one at `at` read as `read`
// (Describe's text), or that fails to load when `read` is empty; the
// stream reader agrees at chunk sizes from one unit to a page.
void ExpectFileReadsWithChild(const std::string& path, const std::string& bytes, uint32_t count,
                              uint32_t at, const std::string& read) {
  ASSERT_TRUE(TestEnv::WriteBytes(path, bytes));
  RXMLDocument document;
  const bool loaded = document.LoadFile(U16(path));
  EXPECT_EQ(loaded, !read.empty());
  if (loaded) {
    ASSERT_EQ(document.GetRoot().GetChildCount(), count);
    EXPECT_EQ(RStringUtils::ToUTF8(Describe(*document.GetRoot().GetChildAt(at))), read);
  }
  ExpectReadsAsLoaded(U16(path), {1, 2, 3, 5, 8, 13, 4096});
}

bool WriteStream(const std::u16string& path, const RXMLTag& root, bool declaration) {
  RXMLStreamWriter writer;
  if (!writer.Begin(path, root, nullptr, declaration)) return false;
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    if (!writer.WriteChild(*root.GetChildAt(i))) return false;
  }
  return writer.Finish();
}

// Random trees: names, attribute values and texts with characters the
// writer escapes, non-ASCII text (characters that normalisation composes,
// pairs of surrogates), empty elements and nesting.
class RandomTree {
 public:
  explicit RandomTree(uint32_t seed) : m_random(seed) {}

  void Fill(RXMLTag& root) {
    root.SetName(Name());
    Attributes(root);
    if (Chance(3)) root.SetValue(Text());
    const int children = Below(12);
    for (int i = 0; i < children; ++i) Element(*root.AddNewChild(Name()), 1);
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  bool Chance(int n) { return Below(n) == 0; }

  std::u16string Name() {
    static const std::u16string kFirst[] = {u"a", u"Node", u"b2", u"x_y", u"\u00e9l", u"\u4e2d"};
    std::u16string name = kFirst[Below(6)];
    for (int i = Below(4); i > 0; --i) name += static_cast<char16_t>(u'a' + Below(26));
    return name;
  }

  std::u16string Text() {
    static const std::u16string kParts[] = {
        u"a",      u"Z",      u" ",      u"<",     u">",      u"&",        u"\"",
        u"'",      u"\r\n",   u"\t",     u"%",     u"(x)",    u"\u00e9",   u"e\u0301",
        u"\u0301", u"\u4e2d", u"\uac00", u"\u1100\u1161", u"\U0001F600", u"\U00010348",
        u"&amp;",  u"]]>",    u"-->",    u"<!--",  u"\u037e"};
    std::u16string text;
    for (int i = Below(30); i > 0; --i) text += kParts[Below(25)];
    return text;
  }

  void Attributes(RXMLTag& tag) {
    for (int i = Below(4); i > 0; --i) tag.SetAttribute(Name(), Text());
  }

  void Element(RXMLTag& tag, int depth) {
    Attributes(tag);
    if (Chance(4)) {
      tag.SetEmptyElement(true);
      return;
    }
    if (!Chance(3)) tag.SetValue(Text());
    if (depth < 5) {
      for (int i = Chance(2) ? Below(5) : 0; i > 0; --i) Element(*tag.AddNewChild(Name()), depth + 1);
    }
  }

  std::mt19937 m_random;
};

// A tag given to an RXMLOut as a save would give it: attributes in a
// shuffled order, some set twice (a stale value first), some only after
// the children; an empty element that asks for "<name/>" goes as a tag.
void Replay(const RXMLTag& tag, RXMLOut& out, std::mt19937& random) {
  if (tag.GetEmptyElement() && tag.GetChildCount() == 0 && tag.GetValue().empty()) {
    out.AddTag(tag);
    return;
  }
  out.Begin(tag.GetName());
  std::vector<const RXMLAttribute*> attributes;
  for (const auto& entry : tag.GetAttributes()) attributes.push_back(&entry.second);
  std::shuffle(attributes.begin(), attributes.end(), random);
  const size_t early = attributes.empty() ? 0 : random() % (attributes.size() + 1);
  for (size_t i = 0; i < early; ++i) {
    if (random() % 3 == 0) out.SetAttributeInt(attributes[i]->name, -7);
    out.SetAttribute(attributes[i]->name, attributes[i]->value);
  }
  out.SetValue(tag.GetValue());
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) {
    if (random() % 4 == 0) {
      out.AddTag(*tag.GetChildAt(i));
    } else {
      Replay(*tag.GetChildAt(i), out, random);
    }
  }
  for (size_t i = early; i < attributes.size(); ++i)
    out.SetAttribute(attributes[i]->name, attributes[i]->value);
  out.End();
}

// The same write with the children given to the writer's RXMLOut as a
// save gives them (Replay), a half-written child dropped before the first
// one and now and then between them: dropped children leave no trace.
bool WriteStreamWithoutTags(const std::u16string& path, const RXMLTag& root, bool declaration,
                            uint32_t seed) {
  std::mt19937 random(seed);
  RXMLStreamWriter writer;
  if (!writer.Begin(path, root, nullptr, declaration)) return false;
  for (uint32_t i = 0; i <= root.GetChildCount(); ++i) {
    if (i == 0 || random() % 3 == 0) {
      RXMLOut* out = writer.BeginChild();
      if (!out) return false;
      out->Begin(u"Dropped");
      out->SetAttribute(u"a", u"1");
      out->AddValueChild(u"inner", u"text");
      out->End();
      if (!writer.EndChild(false)) return false;
    }
    if (i == root.GetChildCount()) break;
    RXMLOut* out = writer.BeginChild();
    if (!out) return false;
    Replay(*root.GetChildAt(i), *out, random);
    if (!writer.EndChild(true)) return false;
  }
  return writer.Finish();
}

TEST(RXMLStreamTest, RandomTreesWriteAndReadAsWholeDocuments) {
  const std::string folder = TestEnv::MakeTempDir("xmlstream");
  const std::u16string whole = U16(folder + "/whole.xml");
  const std::u16string stream = U16(folder + "/stream.xml");
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RXMLDocument document;
    RandomTree(seed).Fill(document.GetRoot());
    // Folded names write in the order of their keys.
    if (seed % 3 == 0) document.GetRoot().UpperCaseNames();
    const bool declaration = seed % 2 == 0;
    ASSERT_TRUE(document.SaveFile(whole, nullptr, declaration));
    ASSERT_TRUE(WriteStream(stream, document.GetRoot(), declaration));
    const std::string bytes = TestEnv::ReadBytes(folder + "/whole.xml");
    ASSERT_EQ(TestEnv::ReadBytes(folder + "/stream.xml"), bytes);
    ExpectReadsAsLoaded(stream, {1, 2, 3, 5, 16, RXMLStreamReader::kChunkBytes});
    // Folded maps keep keys that differ from the written names: a save
    // never writes through them.
    if (seed % 3 != 0) {
      ASSERT_TRUE(WriteStreamWithoutTags(stream, document.GetRoot(), declaration, seed));
      EXPECT_EQ(TestEnv::ReadBytes(folder + "/stream.xml"), bytes);
    }
  }
}

// Tags built attribute by attribute, out of name order and with names set
// twice, are written without being sorted first: the bytes are those of
// their copies, which hold the attributes sorted (names that share their
// first units, short names and names beyond ASCII among them).
TEST(RXMLStreamTest, TagsBuiltOutOfOrderWriteAsTheirSortedCopies) {
  const std::string folder = TestEnv::MakeTempDir("xmlstreamorder");
  const std::u16string built = U16(folder + "/built.xml");
  const std::u16string copied = U16(folder + "/copied.xml");
  const std::u16string names[] = {u"iDefaultTitleTextHeight",
                                  u"iDefaultBodyTextHeight",
                                  u"iDef",
                                  u"iDe",
                                  u"i",
                                  u"I",
                                  u"bShowFrame",
                                  u"bShowShadow",
                                  u"cGroupFrame",
                                  u"cGroupFill",
                                  u"\u00e9l\u00e9ment",
                                  u"\u4e2d",
                                  u"Zeta",
                                  u"a",
                                  u"ab",
                                  u"abc",
                                  u"abcd",
                                  u"abcde"};
  std::mt19937 random(7);
  auto below = [&random](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RXMLTag root(u"Content");
    root.SetAttribute(u"z", u"1");
    root.SetAttribute(u"a", u"2");
    for (int c = 0; c < 6; ++c) {
      RXMLTag* child = root.AddNewChild(u"VevoMapNode");
      for (size_t k = below(40); k > 0; --k) {
        const std::u16string& name = names[below(std::size(names))];
        switch (below(4)) {
          case 0:
            child->SetAttributeFloat(name, static_cast<float>(below(2000)) / 4 - 100);
            break;
          case 1:
            child->SetAttributeInt(name, static_cast<int>(below(100000)) - 500);
            break;
          case 2:
            child->SetAttributeColor(name, {1, 2, static_cast<uint8_t>(below(256)), 255});
            break;
          default:
            child->SetAttribute(name, u"<\u00e9&\"" + std::u16string(below(40), u'x'));
            break;
        }
        // A look-up midway sorts what was set so far.
        if (below(10) == 0) child->HasAttribute(u"abc");
      }
      if (below(2) == 0) child->AddNewChild(u"sNotes")->SetAttributeBool(u"b", true);
    }
    const RXMLTag copy(root);
    ASSERT_TRUE(WriteStream(built, root, true));
    RXMLDocument document;
    document.GetRoot() = copy;
    ASSERT_TRUE(document.SaveFile(copied, nullptr, true));
    const std::string bytes = TestEnv::ReadBytes(folder + "/copied.xml");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(TestEnv::ReadBytes(folder + "/built.xml"), bytes);
    // The tags read back with the values set last.
    ASSERT_TRUE(document.LoadFile(built));
    EXPECT_EQ(Describe(document.GetRoot()), Describe(copy));
  }
}

// One save as a control's routine gives it to an RXMLOut, drawn at random:
// elements a few levels deep whose names come back with other attribute
// lists; typed and plain attributes, some set twice, some after children;
// run-map attributes in name order, out of it and among plain ones; texts
// before and after children (whitespace, line ends, escapes); children
// dropped through Mark and DropSince, now and then all of an element's.
class RandomSave {
 public:
  explicit RandomSave(uint32_t seed) : m_seed(seed) {}

  void Run(RXMLOut& out) const {
    std::mt19937 random(m_seed);
    Element(out, random, 0);
  }

 private:
  static uint32_t Below(std::mt19937& random, uint32_t n) { return random() % n; }

  void Attribute(RXMLOut& out, std::mt19937& random) const {
    static const std::u16string kNames[] = {u"iWidth", u"iHeight", u"bUseDPI", u"cColor",
                                            u"ab",     u"a",       u"abcde",   u"\u00e9t\u00e9",
                                            u"Zeta",   u"sText",   u"iWidthX", u"i"};
    static const float kFloats[] = {0.0f,
                                    -0.0f,
                                    1.0f,
                                    -3.0f,
                                    16777215.0f,
                                    16777216.0f,
                                    -16777216.0f,
                                    1e30f,
                                    -1e-30f,
                                    0.1f,
                                    2.5f,
                                    123456.78f,
                                    std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    -std::numeric_limits<float>::infinity()};
    static const std::u16string kTexts[] = {u"",
                                            u"plain",
                                            u"<&>\"'",
                                            u"\r\n\t",
                                            u"\u4e2d\U0001F600",
                                            u"]]>",
                                            std::u16string(300, u'%')};
    const std::u16string& name = kNames[Below(random, std::size(kNames))];
    const auto pick = [&] { return kFloats[Below(random, std::size(kFloats))]; };
    switch (Below(random, 8)) {
      case 0:
        out.SetAttribute(name, kTexts[Below(random, std::size(kTexts))]);
        break;
      case 1:
        out.SetAttributeInt(name, static_cast<int>(random()) - (1 << 30));
        break;
      case 2:
        out.SetAttributeFloat(name, pick());
        break;
      case 3:
        out.SetAttributeColor(name,
                              {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                               static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
        break;
      case 4:
        out.SetAttributePoint(name, pick(), pick());
        break;
      case 5:
        out.SetAttributeRect(name, pick(), pick(), pick(), pick());
        break;
      case 6:
        out.SetAttributeBool(name, Below(random, 2) == 0);
        break;
      default:
        out.SetAttributeUInt64(name, (static_cast<uint64_t>(random()) << 32) | random());
        break;
    }
  }

  void Runs(RXMLOut& out, std::mt19937& random) const {
    // "0" < "1" < "10" < "2": name order; now and then one out of it.
    static const std::u16string kPositions[] = {u"0", u"1", u"10", u"11", u"2", u"25", u"3"};
    uint32_t at = Below(random, 3);
    for (uint32_t n = Below(random, 5); n > 0 && at < std::size(kPositions); --n) {
      const uint32_t position = Below(random, 6) == 0 ? Below(random, 7) : at++;
      out.SetOrderedAttribute(kPositions[position], Below(random, 2) ? u"1" : u"0,0,0,<");
      at += Below(random, 2);
    }
  }

  void Element(RXMLOut& out, std::mt19937& random, int depth) const {
    static const std::u16string kElements[] = {u"VevoMapNode", u"VevoMapNodeChild", u"Text",
                                               u"mpTextHeight", u"\u00e9l"};
    static const std::u16string kValues[] = {u"title", u"  \r\n", u"ends a line\n", u"a<b",
                                             u"\u00e9\U0001F600\uFFFF"};
    out.Begin(kElements[Below(random, std::size(kElements))]);
    for (uint32_t step = Below(random, 14); step > 0; --step) {
      switch (Below(random, 10)) {
        case 0:
        case 1:
        case 2: Attribute(out, random); break;
        case 3: out.SetValue(kValues[Below(random, std::size(kValues))]); break;
        case 4: Runs(out, random); break;
        case 5:
        case 6:
          if (depth < 4) Element(out, random, depth + 1);
          break;
        case 7:
          if (depth < 4) {
            const size_t mark = out.Mark();
            for (uint32_t n = 1 + Below(random, 2); n > 0; --n) Element(out, random, depth + 1);
            out.DropSince(mark);
          }
          break;
        case 8: {
          RXMLTag tag(u"kept");
          tag.SetAttribute(u"k", u"<v>");
          out.AddTag(tag);
          break;
        }
        default: out.AddValueChild(u"sNotes", kValues[Below(random, std::size(kValues))]); break;
      }
    }
    out.End();
  }

  uint32_t m_seed;
};

// What a writer without tags makes of saves equals what the tag-tree
// writer makes of the tags the same saves build: start tags written before
// the children and rewritten for late attributes and texts, dropped
// children, run maps, and the writer's memory of names (dropped and made
// anew when it grows past its bound) never show in the bytes.
TEST(RXMLStreamTest, SavesWrittenWithoutTagsEqualTheirTagsWritten) {
  const std::string folder = TestEnv::MakeTempDir("xmlsaves");
  const std::u16string stream = U16(folder + "/stream.xml");
  const std::u16string whole = U16(folder + "/whole.xml");
  for (const bool manyNames : {false, true}) {
    SCOPED_TRACE(manyNames ? "many names" : "random saves");
    RXMLDocument document;
    document.GetRoot().SetName(u"Content");
    RXMLStreamWriter writer;
    ASSERT_TRUE(writer.Begin(stream, document.GetRoot(), nullptr, true));
    // Many names make a file of some megabytes: the sink asks the disk to
    // start writing on the way.
    const uint32_t count = manyNames ? 40000 : 300;
    for (uint32_t seed = 1; seed <= count; ++seed) {
      RXMLTagOut tags;
      RXMLOut* out = writer.BeginChild();
      ASSERT_NE(out, nullptr);
      if (manyNames) {
        // Attribute lists and element names never seen before.
        const std::u16string unique = U16(std::to_string(seed));
        for (RXMLOut* target : {static_cast<RXMLOut*>(&tags), out}) {
          target->Begin(u"e" + std::u16string(unique.size() % 3, u'x'));
          target->SetAttributeInt(u"a" + unique, 1);
          target->SetAttributeInt(u"b", 2);
          target->AddValueChild(u"n" + unique, u"v");
          target->End();
        }
      } else {
        RandomSave(seed).Run(tags);
        RandomSave(seed).Run(*out);
      }
      ASSERT_TRUE(writer.EndChild(true)) << seed;
      document.GetRoot().AddChild(tags.Release());
    }
    ASSERT_TRUE(writer.Finish());
    ASSERT_TRUE(document.SaveFile(whole, nullptr, true));
    const std::string bytes = TestEnv::ReadBytes(folder + "/whole.xml");
    ASSERT_GT(bytes.size(), manyNames ? 1u << 20 : 1000u);
    const std::string streamed = TestEnv::ReadBytes(folder + "/stream.xml");
    const auto [differs, unused] =
        std::mismatch(streamed.begin(), streamed.end(), bytes.begin(), bytes.end());
    const size_t at = static_cast<size_t>(differs - streamed.begin());
    const size_t from = at > 200 ? at - 200 : 0;
    EXPECT_EQ(streamed.size(), bytes.size());
    EXPECT_EQ(at, streamed.size()) << "streamed: " << streamed.substr(from, 400)
                                   << "\nwhole: " << bytes.substr(from, 400);
  }
}

// A name the reader could not read back, of an element or an attribute
// written without tags, fails the write and keeps the old file.
TEST(RXMLStreamTest, RefusedNamesWrittenWithoutTagsKeepTheOldFile) {
  const std::string folder = TestEnv::MakeTempDir("xmlstreamout");
  const std::u16string stream = U16(folder + "/stream.xml");
  RXMLTag old(u"Old");
  ASSERT_TRUE(WriteStream(stream, old, true));
  const std::string before = TestEnv::ReadBytes(folder + "/stream.xml");
  for (const std::u16string bad : {u"a b", u"x=", u"q\"/"}) {
    for (const bool asAttribute : {false, true}) {
      RXMLStreamWriter writer;
      ASSERT_TRUE(writer.Begin(stream, RXMLTag(u"Content"), nullptr, true));
      RXMLOut* out = writer.BeginChild();
      ASSERT_NE(out, nullptr);
      out->Begin(asAttribute ? std::u16string(u"fine") : bad);
      if (asAttribute) out->SetAttribute(bad, u"1");
      out->End();
      EXPECT_FALSE(writer.EndChild(true));
      EXPECT_EQ(writer.BeginChild(), nullptr);
      EXPECT_FALSE(writer.Finish());
      EXPECT_EQ(TestEnv::ReadBytes(folder + "/stream.xml"), before);
    }
  }
}

// Files that are not the writer's own form, byte by byte: foreign markup,
// the marker removal of the whole-document reader, invalid UTF-8, text
// that normalisation changes. Whatever LoadFile makes of them, the stream
// reader makes the same at every chunk size.
TEST(RXMLStreamTest, ForeignTextReadsAsWholeDocuments) {
  const std::string kBigText(70000, 'q');
  const std::string cases[] = {
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- before --><r a='1' b=\"x y\"> t "
      "<!-- x --><a/>\r\n<?pi?><!--y--><b>v<c/>tail</b> <d k=\"&lt;&#65;&#x42;\">&amp;</d ></r>",
      "<r>\n  <a>\n    <b>x</b>\n  </a>\n</r>",
      "<r><a x=\"1\" x=\"2\">e\xCC\x81</a><b>\xEF\xAC\x80</b></r>",
      // Composing across what may be a chunk boundary, and a pair at the end.
      "<r><a>a\xCC\x81\xCC\xA3</a><a>\xE1\x84\x80\xE1\x85\xA1</a><a>\xF0\x9F\x98\x80</a></r>",
      // Invalid UTF-8 keeps the whole text unnormalised, before and after.
      "<r><a>e\xCC\x81</a><b>\xFF</b></r>",
      "<r><b>\xC3</b><a>e\xCC\x81</a></r>",
      "<r><a>\xE2\x82</a><b>\xF4\x90\x80\x80</b><c>\xED\xA0\x80</c></r>",
      // The marker removal applies to the whole text when the first marker
      // stands anywhere, also after the others.
      "<r><a>x]]&gt;y</a><b>&lt;![CDATA[z</b></r>",
      "<r><a>x]]>y</a><b>" + kBigText + "</b><c>&lt;![CDATA[</c></r>",
      "<r><a>x]]&gt;y</a><b>" + kBigText + "</b></r>",
      "<r><a>]]&lt;![CDATA[&gt;</a><b><[CDA&lt;![CDATA[TA[</b>]]&&lt;![CDATA[gt;</r>",
      "<r><a>&lt\xCD\xBE![CDATA[</a><b>]]&gt;</b></r>",
      "<r><a>" + kBigText + "\xCC\x81</a><b>e\xCC\x81</b><c>\xFE</c></r>",
  };
  const std::string folder = TestEnv::MakeTempDir("xmlforeign");
  int index = 0;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE("case " + std::to_string(index));
    const std::string path = folder + "/f" + std::to_string(index++) + ".xml";
    ASSERT_TRUE(TestEnv::WriteBytes(path, bytes));
    RXMLDocument document;
    ASSERT_TRUE(document.LoadFile(U16(path)));
    ExpectReadsAsLoaded(U16(path), {1, 2, 3, 4, 7, 4096});
  }
}

// Children with more element names than the reader keeps blocks for,
// then children of names seen before.
std::string ManyNames() {
  std::string text = "<r>";
  for (int i = 0; i < 80; ++i) {
    const std::string n = "e" + std::to_string(i);
    text += "<n><" + n + " a=\"" + std::to_string(i) + "\" b=\"x\"/><" + n + " c=\"y\"/></n>";
  }
  for (int i = 0; i < 80; i += 7) text += "<n><e" + std::to_string(i) + " b=\"z\" a=\"1\"/></n>";
  return text + "</r>";
}

// Each child is read into the tags the one before it left: children of
// one shape, then of others (more, fewer and other attributes, out of name
// order and named twice, other descendants, none at all), each reads as the
// whole document has it, with nothing left over from an earlier child.
TEST(RXMLStreamTest, ChildrenOfChangingShapesReadAsWholeDocuments) {
  const std::string alike = "<n a=\"1\" b=\"2\" c=\"3\"><w k=\"x\"><t v=\"1\"/></w><s>notes</s></n>";
  const std::string cases[] = {
      "<r>" + alike + alike + alike + "</r>",
      "<r>" + alike + "<n a=\"9\"/>" + alike + "<n/>" + alike + "</r>",
      "<r>" + alike + "<n c=\"1\" a=\"2\" c=\"3\" z=\"4\" b=\"5\" d=\"6\" e=\"7\"></n>" + alike + "</r>",
      "<r>" + alike + "<n><w><t/></w><w k=\"y\" j=\"z\"><t v=\"2\" u=\"3\"/><t/></w></n>" + alike + "</r>",
      "<r>" + alike + "<m>text only</m><n b=\"&amp;\" a=\"&lt;\"><s/></n>" + alike + "</r>",
      "<r><n longAttributeNameOne=\"a long value that needs its own storage\"/>" + alike +
          "<n longAttributeNameTwo=\"v\" a=\"1\"/></r>",
      // Texts read into the strings of earlier ones: longer, shorter, only
      // blanks, escaped, none.
      "<r><n><s>a long text that needs its own storage</s></n><n><s>  \n </s></n>"
      "<n><s>x</s></n><n><s>&lt;&amp;&gt;</s></n><n><s/></n><m>  </m><m>text</m></r>",
      // Elements of one name, more or fewer of them before the others:
      // the blocks follow the names, not the places.
      "<r><n><c a=\"1\" b=\"2\"/><c a=\"3\" b=\"4\"/><s t=\"5\"/></n><n><s t=\"6\"/></n>"
      "<n><c a=\"7\" b=\"8\"/><c a=\"9\"/><c b=\"1\" a=\"2\"/><s t=\"3\" u=\"4\"/></n>"
      "<n><s t=\"5\"/><c a=\"6\" b=\"7\"/></n></r>",
      ManyNames(),
  };
  const std::string folder = TestEnv::MakeTempDir("xmlshapes");
  int index = 0;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE("case " + std::to_string(index));
    const std::string path = folder + "/s" + std::to_string(index++) + ".xml";
    ASSERT_TRUE(TestEnv::WriteBytes(path, bytes));
    RXMLDocument document;
    ASSERT_TRUE(document.LoadFile(U16(path)));
    ExpectReadsAsLoaded(U16(path), {1, 5, RXMLStreamReader::kChunkBytes});
  }
}

// A child read into the tags of the one before keeps the index of its
// names only when every name stands where it stood: children whose names
// change one at a time (to names alike at both ends, or in place of a
// name the child before had), grow, shrink or stay, each answer every
// name's look-up as the whole document's tag does. Look-ups are hinted by
// the address of the key's text, yet answer by the text: each name is
// also asked through one buffer that holds every name in turn.
TEST(RXMLStreamTest, RecycledChildrenAnswerLookUpsAsTheWholeDocument) {
  const std::vector<std::u16string> names = {u"a", u"b", u"c", u"bSameEndsXForAll",
                                             u"bSameEndsYForAll", u"iRelativeX", u"iRelativeY",
                                             u"z"};
  const std::string cases =
      "<r>"
      "<n a=\"1\" b=\"2\" iRelativeX=\"3\"><w bSameEndsXForAll=\"4\"/></n>"
      "<n a=\"1\" b=\"2\" iRelativeX=\"3\"><w bSameEndsXForAll=\"4\"/></n>"
      "<n a=\"5\" b=\"6\" iRelativeY=\"7\"><w bSameEndsYForAll=\"8\"/></n>"
      "<n a=\"5\" c=\"6\" iRelativeY=\"7\"><w bSameEndsYForAll=\"8\" z=\"9\"/></n>"
      "<n a=\"5\"><w/></n>"
      "<n a=\"1\" b=\"2\" iRelativeX=\"3\"><w bSameEndsXForAll=\"4\"/></n>"
      "<n b=\"1\" a=\"2\" z=\"3\"><w/><w bSameEndsXForAll=\"4\"/></n>"
      "<n><w bSameEndsYForAll=\"1\"/><w bSameEndsXForAll=\"2\"/></n>"
      "</r>";
  const std::string folder = TestEnv::MakeTempDir("xmlrecycledlookups");
  const std::string path = folder + "/r.xml";
  ASSERT_TRUE(TestEnv::WriteBytes(path, cases));
  RXMLDocument document;
  ASSERT_TRUE(document.LoadFile(U16(path)));
  RXMLStreamReader reader;
  ASSERT_TRUE(reader.Open(U16(path)));
  RXMLTag child;
  // Room for the longest name: the buffer's text never moves.
  std::u16string shared;
  shared.reserve(64);
  const char16_t* const sharedAt = shared.data();
  for (uint32_t i = 0; i < document.GetRoot().GetChildCount(); ++i) {
    SCOPED_TRACE("child " + std::to_string(i));
    ASSERT_EQ(reader.Next(child), 1);
    std::vector<std::pair<const RXMLTag*, const RXMLTag*>> walk = {
        {&child, document.GetRoot().GetChildAt(i)}};
    while (!walk.empty()) {
      const auto [read, whole] = walk.back();
      walk.pop_back();
      for (const std::u16string& name : names) {
        shared.assign(name);
        ASSERT_EQ(shared.data(), sharedAt);
        const std::u16string* wanted = whole->GetAttribute(name);
        for (const std::u16string* key : {&name, &std::as_const(shared)}) {
          const std::u16string* value = read->GetAttribute(*key);
          ASSERT_EQ(value == nullptr, wanted == nullptr) << RStringUtils::ToUTF8(name);
          if (value) {
            EXPECT_EQ(*value, *wanted) << RStringUtils::ToUTF8(name);
          }
        }
      }
      ASSERT_EQ(read->GetChildCount(), whole->GetChildCount());
      for (uint32_t c = 0; c < read->GetChildCount(); ++c)
        walk.emplace_back(read->GetChildAt(c), whole->GetChildAt(c));
    }
  }
  EXPECT_EQ(reader.Next(child), 0);
}

// A recycled block whose names all came from the reader is refilled by
// matching each name where it stands; a name the caller set (here one the
// reader would never accept, which the next start tag happens to begin
// with) makes the whole block be searched again.
TEST(RXMLStreamTest, NamesSetByTheCallerAreReadAgain) {
  const std::string folder = TestEnv::MakeTempDir("xmlcallernames");
  const std::string path = folder + "/c.xml";
  ASSERT_TRUE(TestEnv::WriteBytes(path, "<r><n a=\"0\"/><n A=\"1\" b=\"2\"/></r>"));
  RXMLStreamReader reader;
  ASSERT_TRUE(reader.Open(U16(path)));
  RXMLTag child;
  ASSERT_EQ(reader.Next(child), 1);
  child.SetAttribute(u"A=\"1\" b", u"set");
  ASSERT_EQ(reader.Next(child), 1);
  EXPECT_EQ(Describe(child), u"<n||e- A=A:1 b=b:2[]>");
}

// A child whose names the caller folded is read again in name order.
TEST(RXMLStreamTest, ChildFoldedByTheCallerReadsInNameOrder) {
  const std::string folder = TestEnv::MakeTempDir("xmlfolded");
  const std::string path = folder + "/f.xml";
  ASSERT_TRUE(TestEnv::WriteBytes(
      path, "<r><c a=\"2\" B=\"1\"><d a=\"4\" B=\"3\"/></c><c a=\"6\" B=\"5\"><d a=\"8\" B=\"7\"/></c></r>"));
  RXMLStreamReader reader;
  ASSERT_TRUE(reader.Open(U16(path)));
  RXMLTag child;
  ASSERT_EQ(reader.Next(child), 1);
  child.UpperCaseNames();
  ASSERT_EQ(reader.Next(child), 1);
  EXPECT_EQ(Describe(child), u"<c||e- B=B:5 a=a:6[<d||e- B=B:7 a=a:8[]>]>");
  ASSERT_NE(child.GetAttribute(u"B"), nullptr);
  EXPECT_EQ(*child.GetAttribute(u"B"), u"5");
  ASSERT_EQ(child.GetChildCount(), 1u);
  ASSERT_NE(child.GetChildAt(0)->GetAttribute(u"a"), nullptr);
  EXPECT_EQ(*child.GetChildAt(0)->GetAttribute(u"a"), u"8");
}

// A child that fails where a descendant's start tag is bad keeps nothing
// of the child read before it.
TEST(RXMLStreamTest, FailedChildHoldsNoAttributesOfTheOneBefore) {
  const std::string folder = TestEnv::MakeTempDir("xmlfailedchild");
  const std::string path = folder + "/f.xml";
  ASSERT_TRUE(
      TestEnv::WriteBytes(path, "<r><a x=\"1\" y=\"2\"><b z=\"3\"/></a><a><<b/></a></r>"));
  RXMLStreamReader reader;
  ASSERT_TRUE(reader.Open(U16(path)));
  RXMLTag child;
  ASSERT_EQ(reader.Next(child), 1);
  EXPECT_EQ(Describe(child), u"<a||e- x=x:1 y=y:2[<b||e- z=z:3[]>]>");
  EXPECT_EQ(reader.Next(child), -1);
  std::vector<const RXMLTag*> walk = {&child};
  while (!walk.empty()) {
    const RXMLTag* tag = walk.back();
    walk.pop_back();
    EXPECT_TRUE(tag->GetAttributes().empty()) << RStringUtils::ToUTF8(Describe(*tag));
    for (uint32_t i = 0; i < tag->GetChildCount(); ++i) walk.push_back(tag->GetChildAt(i));
  }
}

TEST(RXMLStreamTest, MalformedTextFailsWhereItIsFound) {
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
    std::vector<int> answers;  // of Next, the last one repeated for ever
  };
  std::string deep = "<r>";
  for (uint32_t i = 0; i < RXMLDocument::kMaxDepth; ++i) deep += "<e>";
  for (uint32_t i = 0; i < RXMLDocument::kMaxDepth; ++i) deep += "</e>";
  deep += "</r>";
  const Case cases[] = {
      {"empty file", "", false, {}},
      {"text only", "no element here", false, {}},
      {"comment only", "<!-- nothing -->", false, {}},
      {"end tag first", "</r><a/>", false, {}},
      {"root cut in its start tag", "<r a=\"1", false, {}},
      {"refused root name", "<r\"x><a/></r\"x>", false, {}},
      {"empty root", "<?xml version=\"1.0\"?><r/>", true, {0}},
      {"root without children", "<r>text</r>", true, {0}},
      {"cut in the middle of a child", "<r><a><b>x</b></a><a><b>", true, {1, -1}},
      {"cut in a child's start tag", "<r><a/><a x=\"", true, {1, -1}},
      {"bad end tag of a child", "<r><a/><b></c></r>", true, {1, -1}},
      {"bad end tag of the root", "<r><a/></x>", true, {1, -1}},
      {"missing end tag of the root", "<r><a/><b/>", true, {1, 1, -1}},
      {"refused child name", "<r><a/><b=c/></r>", true, {1, -1}},
      {"child deeper than the limit", deep, true, {-1}},
      {"garbage after the root", "<r><a/></r>garbage</x><<", true, {1, 0}},
      // A start tag inside an element is read once, by its element.
      {"cut in a grandchild's start tag", "<r><a><b x=\"1", true, {-1}},
      {"cut after a grandchild's bracket", "<r><a/><a><", true, {1, -1}},
      {"brackets quoted in start tags",
       "<r><a x=\"<>\">t<b y=\">\"/>u<!-- c --><?p?><c z=\"/>\"></c></a><d/></r>", true,
       {1, 1, 0}},
  };
  const std::string folder = TestEnv::MakeTempDir("xmlbad");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/b" + std::to_string(index++) + ".xml";
    ASSERT_TRUE(TestEnv::WriteBytes(path, c.bytes));
    for (size_t chunk : {size_t{1}, size_t{3}, RXMLStreamReader::kChunkBytes}) {
      RXMLStreamReader reader(chunk);
      ASSERT_EQ(reader.Open(U16(path)), c.opens);
      if (!c.opens) continue;
      RXMLTag child;
      for (int expected : c.answers) EXPECT_EQ(reader.Next(child), expected);
      EXPECT_EQ(reader.Next(child), c.answers.back());
    }
    // The whole-document reader agrees: only a well-formed root loads.
    RXMLDocument document;
    EXPECT_EQ(document.LoadFile(U16(path)), c.opens && c.answers.back() == 0);
  }
}

// Start tags of every form, each the one child of a root that a child in
// the writer's form comes before and after (so that recycled blocks are
// refilled): each reads as written below, at every chunk size, whole and
// as a stream. Quotes of both kinds, '>' and '/' in values, blanks and
// tabs, "/>" with and without a blank, no blank between attributes, an
// empty name, text after the last attribute, and the malformed ones.
// A tag, and Describe's text of it read as a child, or "" when the file must
// fail there.
struct TagCase {
  std::string tag;
  std::string read;
};

// Each case's tag as the middle one of three children, between two that
// read `alike`, from a file of its own in the folder named `folder`.
void ExpectTagsReadBetween(const std::string& alike, const char* folder,
                           const std::vector<TagCase>& cases) {
  const std::string files = TestEnv::MakeTempDir(folder);
  int index = 0;
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string path = files + "/s" + std::to_string(index++) + ".xml";
    ExpectFileReadsWithChild(path, "<r>" + alike + "<n>" + c.tag + "</n>" + alike + "</r>", 3, 1,
                             c.read.empty() ? "" : "<n||e-[" + c.read + "]>");
  }
}

TEST(RXMLStreamTest, StartTagsOfEveryFormReadAsWritten) {
  using Case = TagCase;
  const Case cases[] = {
      {"<a x=\"1\" y=\"2\">t</a>", "<a|t|e- x=x:1 y=y:2[]>"},
      {"<a x='1' y=\"2\">t</a>", "<a|t|e- x=x:1 y=y:2[]>"},
      {"<a x=\"1>2\" y='3'>t</a>", "<a|t|e- x=x:1>2 y=y:3[]>"},
      // Only '"' quotes a '>': this tag ends inside the value.
      {"<a x='1>2'>t</a>", ""},
      {"<a x=\"1\"/>", "<a||e- x=x:1[]>"},
      {"<a x=\"1\" />", "<a||e- x=x:1[]>"},
      {"<a x=\"/\"/>", "<a||e- x=x:/[]>"},
      {"<a/>", "<a||e-[]>"},
      {"<a>t</a>", "<a|t|e-[]>"},
      {"<a\tx=\"1\">t</a>", "<a|t|e- x=x:1[]>"},
      {"<a  x=\"1\"\t y=\"2\"  >t</a>", "<a|t|e- x=x:1 y=y:2[]>"},
      {"<a x=\"1\"y=\"2\">t</a>", "<a|t|e- x=x:1 y=y:2[]>"},
      {"<a =\"1\">t</a>", "<a|t|e- =:1[]>"},
      {"<a x=\"1\" junk>t</a>", "<a|t|e- x=x:1[]>"},
      {"<a x=\"a&amp;b&lt;\" z=\"&#65;\">t</a>", "<a|t|e- x=x:a&b< z=z:A[]>"},
      {"<a 0=\"23\" v[1]=\"x\">t</a>", "<a|t|e- 0=0:23 v[1]=v[1]:x[]>"},
      {"<a x=\"1\" x=\"2\">t</a>", "<a|t|e- x=x:2[]>"},
      {"<a x=\"1\"/ y=\"2\">t</a>", ""},
      {"<a x=1>t</a>", ""},
      {"<a x\n=\"1\">t</a>", ""},
      {"<a x=\"1\" y>t</a>", "<a|t|e- x=x:1[]>"},
      {"<a\"b x=\"1\">t</a\"b>", ""},
      {"<a x=\"1\"\ny=\"2\">t</a>", ""},
      // End tags: only the start of the opening token must match.
      {"<abc x=\"1\">t</ab>", "<abc|t|e- x=x:1[]>"},
      {"<a x=\"1\">t</a >", "<a|t|e- x=x:1[]>"},
      {"<a>t</a >", ""},
      {"<a>t<!-- c --></a>", "<a|t|e-[]>"},
      {"<a><b/></a><c></c>", "<a||e-[<b||e-[]>]><c||e-[]>"},
      // Line breaks between tags, as the writer puts them, and in text.
      {"<a x=\"1\">\r\n<b/>\r\n</a>\r\n<c>\r\n</c>", "<a||e- x=x:1[<b||e-[]>]><c||e-[]>"},
      {"<a>\r\nt\r\n<b>\r\n\r\n</b>\r\n<!-- c -->\r\n</a>", "<a|\r\nt\r\n|e-[<b||e-[]>]>"},
  };
  const std::string alike = "<n a=\"1\" b=\"2\"><a x=\"9\" y=\"8\">s</a></n>";
  ExpectTagsReadBetween(alike, "xmlforms", {std::begin(cases), std::end(cases)});
}

// A start tag read into the block of the element of its name before it,
// whose names it mostly repeats in their order: lists that keep to the
// writer's form throughout, and lists that leave it at their first,
// middle or last attribute (another blank or quote, a reference, a name
// out of order, one more or one fewer, a value equal to the one before or
// not, '>' in a value), each read as the whole document has it, at every
// chunk size. The child after it reads the block again.
TEST(RXMLStreamTest, RefilledAttributeListsReadAsWritten) {
  struct Case {
    std::string tag;
    std::string read;
  };
  const Case cases[] = {
      {"<a x=\"1\" yy=\"22\" zzzzz=\"333\"/>", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"7\" yy=\"\" zzzzz=\"a longer value than before\"/>",
       "<a||e- x=x:7 yy=yy: zzzzz=zzzzz:a longer value than before[]>"},
      {"<a x=\"1\" yy=\"22\" zzzzz=\"333\">t</a>", "<a|t|e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" yy=\"22\" zzzzz=\"333\" />", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x='1' yy=\"22\" zzzzz=\"333\"/>", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" yy='22' zzzzz=\"333\"/>", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" yy=\"22\" zzzzz='3>3'/>", ""},
      {"<a x=\"1\" yy=\"2>2\" zzzzz=\"333\"/>", "<a||e- x=x:1 yy=yy:2>2 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\"\tyy=\"22\" zzzzz=\"333\"/>", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\"  yy=\"22\"zzzzz=\"333\"/>", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" yy=\"22\" zzzzz=\"&lt;3&amp;\"/>", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:<3&[]>"},
      {"<a x=\"&amp;\" yy=\"22\" zzzzz=\"333\"/>", "<a||e- x=x:& yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" zzzzz=\"333\" yy=\"22\"/>", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" yy=\"22\"/>", "<a||e- x=x:1 yy=yy:22[]>"},
      {"<a x=\"1\" yy=\"22\" zzzzz=\"333\" w=\"4\"/>",
       "<a||e- w=w:4 x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" y=\"22\" zzzzz=\"333\"/>", "<a||e- x=x:1 y=y:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" yyy=\"22\" zzzzz=\"333\"/>", "<a||e- x=x:1 yyy=yyy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" yy=\"22\" x=\"9\"/>", "<a||e- x=x:9 yy=yy:22[]>"},
      {"<a x=\"1\" yy=\"22\" zzzzz=\"333\" junk/>", "<a||e- x=x:1 yy=yy:22 zzzzz=zzzzz:333[]>"},
      {"<a x=\"1\" yy=\"22\" zzzzz=\"333/>", ""},
      {"<a x=\"1\" yy=22 zzzzz=\"333\"/>", ""},
      {"<a x=\"1\" yy\n=\"22\"/>", ""},
      {"<a/>", "<a||e-[]>"},
  };
  const std::string alike = "<n><a x=\"1\" yy=\"22\" zzzzz=\"333\">s</a><b c=\"1\"/></n>";
  const std::string folder = TestEnv::MakeTempDir("xmlrefilled");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string path = folder + "/s" + std::to_string(index++) + ".xml";
    ExpectFileReadsWithChild(
        path, "<r>" + alike + alike + "<n>" + c.tag + "<b c=\"2\"/></n>" + alike + "</r>", 4, 2,
        c.read.empty() ? "" : "<n||e-[" + c.read + "<b||e- c=c:2[]>]>");
  }
}

// Names of every length across the steps of their comparison (up to 4,
// 8 and 16 units and more), as attributes of a refilled block and as
// elements read into spare tags that held a name before: the same name,
// or one that differs from it in its first, middle or last unit only, in
// a list in the writer's form. Each child reads as written, whole and as
// a stream, at every chunk size.
TEST(RXMLStreamTest, NamesOfEveryLengthReadAsWritten) {
  const std::string folder = TestEnv::MakeTempDir("xmlnamelengths");
  int index = 0;
  for (size_t length : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 33}) {
    std::string name;
    for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
    std::vector<std::string> others = {name};
    for (size_t at : {size_t{0}, length / 2, length - 1}) {
      std::string other = name;
      other[at] = 'Z';
      others.push_back(other);
    }
    const std::string alike = "<n><" + name + " " + name + "=\"1\" k=\"2\">s</" + name + "></n>";
    for (const std::string& other : others) {
      SCOPED_TRACE(std::to_string(length) + " " + other);
      const std::string path = folder + "/s" + std::to_string(index++) + ".xml";
      // The attribute renamed in a block that held the name.
      ExpectFileReadsWithChild(
          path,
          "<r>" + alike + alike + "<n><" + name + " " + other + "=\"3\" k=\"2\">t</" + name +
              "></n>" + alike + "</r>",
          4, 2,
          "<n||e-[<" + name + "|t|e- " + other + "=" + other + ":3 k=k:2[]>]>");
      // The element renamed in a spare tag that held the name, its end tag
      // in the writer's form.
      ExpectFileReadsWithChild(
          path,
          "<r>" + alike + alike + "<n><" + other + " " + name + "=\"1\" k=\"5\">t</" + other +
              "></n>" + alike + "</r>",
          4, 2, "<n||e-[<" + other + "|t|e- " + name + "=" + name + ":1 k=k:5[]>]>");
    }
  }
}

// End tags of long names: only the start of the opening token must match,
// so an end tag that is a part of the name closes it, and one that differs
// in any unit fails the file.
TEST(RXMLStreamTest, EndTagsOfLongNamesReadAsWritten) {
  using Case = TagCase;
  const std::string name = "abcdefghijklmnopqrs";  // 19 units
  const Case cases[] = {
      {"<" + name + " x=\"1\">t</" + name + ">", "<" + name + "|t|e- x=x:1[]>"},
      {"<" + name + " x=\"1\">t</" + name.substr(0, 16) + ">", "<" + name + "|t|e- x=x:1[]>"},
      {"<" + name + " x=\"1\">t</" + name.substr(0, 8) + ">", "<" + name + "|t|e- x=x:1[]>"},
      {"<" + name + " x=\"1\">t</" + name + "s>", ""},
      {"<" + name + " x=\"1\">t</Xbcdefghijklmnopqrs>", ""},
      {"<" + name + " x=\"1\">t</abcdefghiXklmnopqrs>", ""},
      {"<" + name + " x=\"1\">t</abcdefghijklmnopqrX>", ""},
      {"<" + name + " x=\"1\">\r\n<b/>\r\n</" + name + ">", "<" + name + "||e- x=x:1[<b||e-[]>]>"},
  };
  const std::string alike = "<n><" + name + " x=\"9\">s</" + name + "></n>";
  ExpectTagsReadBetween(alike, "xmlendtags", {std::begin(cases), std::end(cases)});
}

// A child that fails is handed over with what was read of it; its tags
// came from the child before, whose names none of them keeps: start tags
// cut at the file's end (in a name, after a tab: read the general way),
// one past the depth limit.
TEST(RXMLStreamTest, FailedChildHoldsNoNamesOfTheOneBefore) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string deepFirst = "<a>";
  for (uint32_t i = 0; i + 2 < RXMLDocument::kMaxDepth; ++i) deepFirst += "<old>";
  for (uint32_t i = 0; i + 2 < RXMLDocument::kMaxDepth; ++i) deepFirst += "</old>";
  deepFirst += "<olds/><olds/><olds/></a>";
  std::string deepSecond = "<a>";
  for (uint32_t i = 0; i + 1 < RXMLDocument::kMaxDepth; ++i) deepSecond += "<c>";
  const Case cases[] = {
      {"cut start tag", "<r><a><old x=\"1\"/><olds/></a><a><c/><c x=\"1"},
      {"cut in a name", "<r><a><old x=\"1\"/><olds/></a><a><c/><cc"},
      {"cut after a tab", "<r><a><old x=\"1\"/><olds/></a><a><c/><c\tx=\"1"},
      {"past the depth limit", "<r>" + deepFirst + deepSecond},
  };
  const std::string folder = TestEnv::MakeTempDir("xmlfailednames");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/f" + std::to_string(index++) + ".xml";
    ASSERT_TRUE(TestEnv::WriteBytes(path, c.bytes));
    for (size_t chunk : {size_t{1}, size_t{7}, RXMLStreamReader::kChunkBytes}) {
      RXMLStreamReader reader(chunk);
      ASSERT_TRUE(reader.Open(U16(path)));
      RXMLTag child;
      ASSERT_EQ(reader.Next(child), 1);
      EXPECT_EQ(reader.Next(child), -1);
      size_t tags = 0;
      std::vector<const RXMLTag*> walk = {&child};
      while (!walk.empty()) {
        const RXMLTag* tag = walk.back();
        walk.pop_back();
        ++tags;
        const std::u16string& read = tag->GetName();
        EXPECT_TRUE(read.empty() || read == u"a" || read == u"c" || read == u"cc") << RStringUtils::ToUTF8(read);
        for (uint32_t i = 0; i < tag->GetChildCount(); ++i) walk.push_back(tag->GetChildAt(i));
      }
      EXPECT_GT(tags, 1u);
    }
  }
}

TEST(RXMLStreamTest, MissingFileIsTriedAsLoadFileTriesIt) {
  int pauses = 0;
  static int* counter = nullptr;
  counter = &pauses;
  RDevice::SetSleepFunction([](int64_t) { ++*counter; });
  RXMLStreamReader reader;
  const bool opened = reader.Open(U16(TestEnv::MakeTempDir("xmlmissing") + "/none.xml"));
  RDevice::SetSleepFunction(nullptr);
  EXPECT_FALSE(opened);
  EXPECT_EQ(pauses, RXMLDocument::kFileTries);
}

TEST(RXMLStreamTest, CancelRequestEndsReading) {
  const std::string folder = TestEnv::MakeTempDir("xmlreadcancel");
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/in.xml", "<r><a/><b/><c/></r>"));
  RProcessInterface job;
  RXMLStreamReader reader;
  ASSERT_TRUE(reader.Open(U16(folder + "/in.xml"), job.GetKey()));
  RXMLTag child;
  EXPECT_EQ(reader.Next(child), 1);
  RProcessInterface::RequestCancel(job.GetKey());
  EXPECT_EQ(reader.Next(child), -1);
  EXPECT_EQ(reader.Next(child), -1);
  RXMLStreamReader again;
  EXPECT_FALSE(again.Open(U16(folder + "/in.xml"), job.GetKey()));
}

// A writer that fails leaves the old file and no temporary one beside it.
TEST(RXMLStreamTest, FailedWritesKeepTheOldFile) {
  enum class Step { kBeforeChild, kBeforeFinish, kRefusedName, kAbandon };
  const Step steps[] = {Step::kBeforeChild, Step::kBeforeFinish, Step::kRefusedName,
                        Step::kAbandon};
  for (Step step : steps) {
    SCOPED_TRACE(static_cast<int>(step));
    const std::string folder = TestEnv::MakeTempDir("xmlwritefail");
    const std::u16string path = U16(folder + "/out.xml");
    ASSERT_TRUE(TestEnv::WriteBytes(folder + "/out.xml", "<old/>"));
    RProcessInterface job;
    RXMLTag root(u"r");
    RXMLTag child(u"a", u"text");
    {
      RXMLStreamWriter writer;
      ASSERT_TRUE(writer.Begin(path, root, job.GetKey()));
      ASSERT_TRUE(writer.WriteChild(child));
      switch (step) {
        case Step::kBeforeChild:
          RProcessInterface::RequestCancel(job.GetKey());
          EXPECT_FALSE(writer.WriteChild(child));
          EXPECT_FALSE(writer.Finish());
          break;
        case Step::kBeforeFinish:
          RProcessInterface::RequestCancel(job.GetKey());
          EXPECT_FALSE(writer.Finish());
          break;
        case Step::kRefusedName:
          EXPECT_FALSE(writer.WriteChild(RXMLTag(u"a b")));
          EXPECT_FALSE(writer.WriteChild(child)) << "a failure sticks";
          EXPECT_FALSE(writer.Finish());
          break;
        case Step::kAbandon:
          writer.Abandon();
          EXPECT_FALSE(writer.Finish());
          break;
      }
      EXPECT_EQ(TestEnv::ReadBytes(folder + "/out.xml"), "<old/>");
    }
    std::vector<std::u16string> names;
    RFile::ListFolder(U16(folder), names, false, false, true, nullptr, nullptr, true);
    EXPECT_EQ(names.size(), 1u);
  }
}

TEST(RXMLStreamTest, RefusedTargetsAreTriedAndKept) {
  int pauses = 0;
  static int* counter = nullptr;
  counter = &pauses;
  RDevice::SetSleepFunction([](int64_t) { ++*counter; });
  const std::string folder = TestEnv::MakeTempDir("xmlrefused");
  const std::u16string path = U16(folder + "/ro.xml");
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/ro.xml", "<old/>"));
  ASSERT_TRUE(RFile::SetReadOnly(path, true, false));
  RXMLStreamWriter writer;
  EXPECT_FALSE(writer.Begin(path, RXMLTag(u"r")));
  EXPECT_FALSE(writer.Begin(U16(folder), RXMLTag(u"r")));
  RDevice::SetSleepFunction(nullptr);
  EXPECT_EQ(pauses, 2 * RXMLDocument::kFileTries);
  EXPECT_FALSE(writer.WriteChild(RXMLTag(u"a")));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/ro.xml"), "<old/>");
  RFile::SetReadOnly(path, false, false);
  ASSERT_TRUE(writer.Begin(path, RXMLTag(u"r")));
  ASSERT_TRUE(writer.WriteChild(RXMLTag(u"a")));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/ro.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r>\r\n<a></a>\r\n</r>\r\n");
}

// The reader holds the text of a chunk and the child being read: many
// small children keep it small, one large child grows it for a while.
TEST(RXMLStreamTest, HeldTextStaysNearTheChunkSize) {
  const size_t kChunk = 4096;
  const std::string folder = TestEnv::MakeTempDir("xmlbound");
  const std::u16string path = U16(folder + "/many.xml");
  RXMLTag root(u"r");
  {
    RXMLStreamWriter writer;
    ASSERT_TRUE(writer.Begin(path, root));
    RXMLTag small(u"n");
    small.SetAttribute(u"k", u"some value");
    small.AddNewChildWithValue(u"t", u"the node's text \u00e9");
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(writer.WriteChild(small));
    ASSERT_TRUE(writer.WriteChild(RXMLTag(u"big", std::u16string(400000, u'b'))));
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(writer.WriteChild(small));
    ASSERT_TRUE(writer.Finish());
  }
  RXMLStreamReader reader(kChunk);
  ASSERT_TRUE(reader.Open(path));
  ASSERT_GT(reader.GetFileSize(), 1000000u);
  RXMLTag child;
  size_t mostBefore = 0, mostAfter = 0;
  int count = 0;
  bool big = false;
  while (reader.Next(child) == 1) {
    ++count;
    if (child.GetName() == u"big") {
      big = true;
      EXPECT_EQ(child.GetValue().size(), 400000u);
      EXPECT_GE(reader.GetWindowCapacity(), 400000u);
    } else if (!big) {
      mostBefore = std::max(mostBefore, reader.GetWindowCapacity());
    } else if (count > 20100) {
      // The text read with the large child is behind.
      mostAfter = std::max(mostAfter, reader.GetWindowCapacity());
    }
  }
  EXPECT_EQ(count, 22001);
  EXPECT_LE(mostBefore, 4 * kChunk);
  EXPECT_LE(mostAfter, 4 * kChunk);
}

// Text between the root's children, before the root and a blank run before
// the first child are skipped as they are read: however long, the window
// stays near the chunk size, and the children are those LoadFile reads.
TEST(RXMLStreamTest, TextBetweenTopElementsIsSkippedAsItIsRead) {
  const size_t kChunk = 4096;
  const size_t kRun = 1 << 17;
  struct Case {
    const char* name;
    std::string before, run, middle, after;  // the run stands before and after middle
  };
  const Case cases[] = {
      {"blanks between children", "<r><a/>", " ", "", "<b/></r>"},
      {"line breaks and tabs between children", "<r><a x=\"1\">t</a>", "\r\n\t ", "",
       "<b/></r>"},
      {"characters between children", "<r><a/>", "text & more ", "", "<b/></r>"},
      {"other characters between children", "<r><a/>", "\xC3\xA9\xE4\xB8\xAD ", "", "<b/></r>"},
      {"blanks before the first child", "<r k=\"v\">", " ", "", "<a/><b/></r>"},
      {"blanks after the last child", "<r><a/><b/>", "\r\n", "", "</r>"},
      {"blanks before the root", "<?xml version=\"1.0\"?>", " ", "", "<r><a/></r>"},
      {"blanks around a comment", "<r><a/>", " ", "<!-- c -->", "<b/></r>"},
      {"blanks around an instruction", "<r><a/>", " ", "<?pi x?>", "<b/></r>"},
      {"blanks around a comment before the first child", "<r>", " ", "<!-- c -->", "<a/></r>"},
  };
  const std::string folder = TestEnv::MakeTempDir("xmlskipped");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string run;
    while (run.size() < kRun) run += c.run;
    const std::string path = folder + "/f" + std::to_string(index++) + ".xml";
    ASSERT_TRUE(TestEnv::WriteBytes(path, c.before + run + c.middle + run + c.after));
    RXMLStreamReader reader(kChunk);
    ASSERT_TRUE(reader.Open(U16(path)));
    size_t most = reader.GetWindowCapacity();
    RXMLTag child;
    int answer = 0;
    while ((answer = reader.Next(child)) == 1) most = std::max(most, reader.GetWindowCapacity());
    EXPECT_EQ(answer, 0);
    most = std::max(most, reader.GetWindowCapacity());
    EXPECT_LE(most, 4 * kChunk);
    ExpectReadsAsLoaded(U16(path), {kChunk});
  }
}

// The root's text before its first child is kept as LoadFile keeps it: a
// blank run followed by other text is held whole, also where the run is
// longer than the chunk and where a '<' ahead is not what it seems (a
// marker that goes, a mark that normalisation joins to it).
TEST(RXMLStreamTest, TheRootsTextKeepsItsBlankRun) {
  struct Case {
    const char* name;
    std::string text;         // after the blank run
    std::string value;        // the root's text after the run, "" for none
  };
  const Case cases[] = {
      {"blank to the first child", "<a/></r>", ""},
      {"text after the run", "x<a/></r>", "x"},
      {"a reference to a blank", "&#32;<a/></r>", ""},
      {"a marker that goes", "<[CDATA[x]]><a t=\"&lt;![CDATA[\"/></r>", "x"},
      {"a mark joined to the bracket", "<\xCC\xB8 x<a/></r>", "\xE2\x89\xAE x"},
  };
  const std::string folder = TestEnv::MakeTempDir("xmlroottext");
  int index = 0;
  for (size_t blanks : {size_t{40}, size_t{20000}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(blanks) + " blanks");
      std::string run;
      while (run.size() < blanks) run += " \r\n\t";
      const std::string path = folder + "/f" + std::to_string(index++) + ".xml";
      ASSERT_TRUE(TestEnv::WriteBytes(path, "<r>" + run + c.text));
      RXMLDocument document;
      ASSERT_TRUE(document.LoadFile(U16(path)));
      EXPECT_EQ(RStringUtils::ToUTF8(document.GetRoot().GetValue()),
                c.value.empty() ? "" : run + c.value);
      ExpectReadsAsLoaded(U16(path), {1, 2, 3, 5, 8, 13, 4096});
    }
  }
}

}  // namespace
