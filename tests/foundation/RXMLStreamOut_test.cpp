// Writing an XML file element by element without tags: texts escape as the
// whole-document writer escapes them wherever the characters to escape
// fall; a file written a block at a time that the disk refuses half way
// keeps the old file; a large file that is replaced is let go; text taken
// from the front of the output as it is made leaves the rest as written
// whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLOut.h"
#include "foundation/RXMLStreamOut.h"
#include "foundation/RXMLStreamWriter.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "support/TestEnv.h"

namespace {

std::u16string U16(const std::string& utf8) { return RStringUtils::ToUTF16(utf8); }

// A text, its attribute and a run map value, written into `out`.
void WriteText(RXMLOut& out, const std::u16string& text) {
  out.Begin(u"t");
  out.SetAttribute(u"a", text);
  out.SetAttributeInt(u"b", 1);
  out.SetValue(text);
  out.Begin(u"mpRuns");
  out.SetOrderedAttribute(u"0", text);
  out.End();
  out.End();
}

// Runs of plain letters around every character that is written as a
// reference or looks at its neighbours, at every place in and across the
// blocks of eight units a plain run is taken in.
std::vector<std::u16string> EscapeCases() {
  const std::u16string specials[] = {
      u"<",        u">",    u"&",      u"\"",   u"'",          u"(",
      u")",        u"%",    u"+",      u"-",    u"!",          u"]",
      u"\r",       u"\n",   u"\t",     u"\x01", u"\x7F",       u" ",
      u"\u00e9",   u"\u4e2d", u"\U0001F600", u"\uFFFF", std::u16string(1, char16_t(0xD800)),
      u"]]>",      u"<![CDATA[", u"]]",  u"<!"};
  std::vector<std::u16string> cases;
  for (const std::u16string& special : specials) {
    for (size_t before = 0; before <= 17; ++before) {
      for (const size_t after : {0, 1, 9}) {
        cases.push_back(std::u16string(before, u'a') + special + std::u16string(after, u'z'));
      }
    }
  }
  cases.push_back(u"GUI/Panels/Default/Panel1");
  cases.push_back(std::u16string(40, u'~'));
  cases.push_back(u"");
  return cases;
}

// A writer that hands its file the text made so far, a block at a time,
// writes the bytes a writer keeping the whole text writes, wherever the
// text is taken; what would change a start tag or cut back into text
// already taken fails instead of writing wrong bytes.
TEST(RXMLStreamOutTest, TextTakenFromTheFrontAsItIsMadeReadsAsWrittenWhole) {
  // Each step, then (with `take`) the text made so far handed on.
  const auto write = [](RXMLStreamOut& out, const std::function<void()>& take) {
    out.Begin(u"body");
    out.SetAttribute(u"id", u"b");
    take();
    for (int i = 0; i < 6; ++i) {
      out.Begin(u"div");
      out.SetAttributeInt(u"n", i);
      take();
      WriteText(out, u"x<" + U16(std::to_string(i)));
      take();
      // Late attributes and dropped children of an element begun after the
      // last take rewrite text still held.
      out.Begin(u"p");
      out.Begin(u"q");
      out.End();
      out.SetAttribute(u"late", u"1");
      const size_t mark = out.Mark();
      out.Begin(u"dropped");
      out.End();
      out.DropSince(mark);
      out.End();
      out.End();
      take();
    }
    out.End();
  };
  std::string whole;
  RXMLStreamOut wholeOut(whole);
  write(wholeOut, [] {});
  ASSERT_FALSE(wholeOut.Failed());
  for (const size_t keep : {0u, 1u, 7u}) {
    SCOPED_TRACE(keep);
    std::string taken;
    std::string held;
    RXMLStreamOut out(held);
    // All but the last `keep` bytes.
    write(out, [&] {
      const size_t count = held.size() > keep ? held.size() - keep : 0;
      out.Release(count);
      taken.append(held, 0, count);
      held.erase(0, count);
    });
    EXPECT_FALSE(out.Failed());
    EXPECT_EQ(taken + held, whole);
  }
  // A start tag already taken stays as it was: changing it fails.
  const auto failsAfterTaking = [](const std::function<void(RXMLStreamOut&)>& change) {
    std::string held;
    RXMLStreamOut out(held);
    out.Begin(u"a");
    out.Begin(u"b");
    out.End();
    out.Release(held.size());
    held.clear();
    change(out);
    out.End();
    return out.Failed();
  };
  EXPECT_FALSE(failsAfterTaking([](RXMLStreamOut& out) { out.Begin(u"d"); out.End(); }));
  EXPECT_TRUE(failsAfterTaking([](RXMLStreamOut& out) { out.SetAttribute(u"late", u"1"); }));
  EXPECT_TRUE(failsAfterTaking([](RXMLStreamOut& out) { out.SetValue(u"late"); }));
  EXPECT_TRUE(failsAfterTaking([](RXMLStreamOut& out) { out.DropSince(0); }));
}

// The typed setters format numbers straight into the output, small whole
// ones from a table: each writes the text that the tag's formatter makes
// and the writer escapes (a minus sign as a reference), at the edges of
// the table and of whole floats, for negatives, extremes, NaN and
// infinities, in run maps too (in and out of name order), and the tag
// tree's writer gives the same bytes.
TEST(RXMLStreamOutTest, TypedSettersWriteTheTagFormattersTexts) {
  using Limits = std::numeric_limits<float>;
  const int ints[] = {std::numeric_limits<int>::min(), -256, -255, -1, 0, 1, 9, 10, 99, 100,
                      101, 254, 255, 256, 999, 1000, std::numeric_limits<int>::max()};
  const uint64_t unsigneds[] = {0, 1, 9, 10, 255, 256, 10000000000ull,
                                std::numeric_limits<uint64_t>::max()};
  const float floats[] = {0.0f, -0.0f, Limits::denorm_min(), 1e-30f, 0.1f, 0.5f, 1.0f, 9.0f,
                          9.5f, 10.0f, 99.0f, 100.0f, 200.25f, std::nextafter(255.0f, 0.0f),
                          255.0f, std::nextafter(255.0f, 300.0f), 256.0f, 256.5f, 16777215.0f,
                          16777216.0f, -1.0f, -255.0f, -256.5f, Limits::max(), Limits::lowest(),
                          Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(),
                          -Limits::quiet_NaN()};
  const RColorRGBA colors[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {1, 10, 100, 254},
                               {9, 99, 199, 200}};
  const auto text = [](const auto& append) {
    std::u16string made;
    append(made);
    return made;
  };
  // Each value as its own element, typed and as the formatter's text.
  const auto write = [&](RXMLOut& out, bool typed) {
    out.Begin(u"values");
    for (const int v : ints) {
      out.Begin(u"i");
      if (typed) out.SetAttributeInt(u"v", v);
      else out.SetAttribute(u"v", text([&](auto& t) { RXMLTag::AppendIntegerText(t, v); }));
      out.End();
    }
    for (const uint64_t v : unsigneds) {
      out.Begin(u"u");
      if (typed) out.SetAttributeUInt64(u"v", v);
      else out.SetAttribute(u"v", text([&](auto& t) { RXMLTag::AppendUnsignedText(t, v); }));
      out.End();
    }
    for (const float v : floats) {
      const std::u16string written = text([&](auto& t) { RXMLTag::AppendFloatText(t, v); });
      out.Begin(u"f");
      if (typed) {
        out.SetAttributeFloat(u"v", v);
        out.SetAttributePoint(u"p", v, 1.0f);
        out.SetAttributeRect(u"r", 2.0f, v, v, -v);
      } else {
        const std::u16string negated = text([&](auto& t) { RXMLTag::AppendFloatText(t, -v); });
        out.SetAttribute(u"v", written);
        out.SetAttribute(u"p", written + u",1");
        out.SetAttribute(u"r", u"2," + written + u"," + written + u"," + negated);
      }
      out.End();
      // A run map: in name order, then one out of it.
      out.Begin(u"mpTextHeight");
      for (const std::u16string_view position : {u"0", u"10", u"2", u"1"}) {
        if (typed) out.SetOrderedAttributeFloat(position, v);
        else out.SetOrderedAttribute(position, written);
      }
      out.End();
    }
    for (const RColorRGBA& v : colors) {
      const std::u16string written = text([&](auto& t) { RXMLTag::AppendColorText(t, v); });
      out.Begin(u"c");
      if (typed) out.SetAttributeColor(u"v", v);
      else out.SetAttribute(u"v", written);
      out.End();
      out.Begin(u"mpTextColor");
      for (const std::u16string_view position : {u"0", u"3", u"25", u"1"}) {
        if (typed) out.SetOrderedAttributeColor(position, v);
        else out.SetOrderedAttribute(position, written);
      }
      out.End();
    }
    out.End();
  };
  std::string expected;
  RXMLStreamOut textOut(expected);
  write(textOut, false);
  ASSERT_FALSE(textOut.Failed());
  ASSERT_NE(expected.find("&#045;"), std::string::npos);
  ASSERT_NE(expected.find("<f p=\"255,1\""), std::string::npos);
  std::string typed;
  RXMLStreamOut typedOut(typed);
  write(typedOut, true);
  EXPECT_FALSE(typedOut.Failed());
  EXPECT_EQ(typed, expected);
  // The tag tree's setters, written as a document writes the tags.
  RXMLTagOut tags;
  write(tags, true);
  std::unique_ptr<RXMLTag> tree(tags.Release());
  ASSERT_NE(tree, nullptr);
  std::string fromTags;
  RXMLStreamOut tagsOut(fromTags);
  tagsOut.AddTag(*tree);
  EXPECT_FALSE(tagsOut.Failed());
  EXPECT_EQ(fromTags, expected);
}

TEST(RXMLStreamOutTest, TextsEscapeAsInTheWholeDocumentWherever) {
  const std::string folder = TestEnv::MakeTempDir("xmlstreamescape");
  const std::u16string stream = U16(folder + "/stream.xml");
  const std::u16string whole = U16(folder + "/whole.xml");
  RXMLDocument document;
  document.GetRoot().SetName(u"Content");
  RXMLStreamWriter writer;
  ASSERT_TRUE(writer.Begin(stream, document.GetRoot(), nullptr, true));
  for (const std::u16string& text : EscapeCases()) {
    RXMLTagOut tags;
    WriteText(tags, text);
    RXMLOut* out = writer.BeginChild();
    ASSERT_NE(out, nullptr);
    WriteText(*out, text);
    ASSERT_TRUE(writer.EndChild(true));
    document.GetRoot().AddChild(tags.Release());
  }
  ASSERT_TRUE(writer.Finish());
  ASSERT_TRUE(document.SaveFile(whole, nullptr, true));
  const std::string streamed = TestEnv::ReadBytes(folder + "/stream.xml");
  const std::string bytes = TestEnv::ReadBytes(folder + "/whole.xml");
  ASSERT_FALSE(streamed.empty());
  EXPECT_EQ(streamed, bytes);
  // The forms themselves, by name.
  const std::string expected =
      "<t a=\"aaaaaaaaa&lt;zzzzzzzzz\" b=\"1\">aaaaaaaaa&lt;zzzzzzzzz\r\n"
      "<mpRuns 0=\"aaaaaaaaa&lt;zzzzzzzzz\"></mpRuns>\r\n</t>\r\n";
  EXPECT_NE(streamed.find(expected), std::string::npos);
  EXPECT_NE(streamed.find("<t a=\"aaaaaaa&#045;\" b=\"1\">aaaaaaa&#045;\r\n"), std::string::npos);
}

// The file-size limit refuses the disk part way through a file of many
// blocks: the write fails, the old file stays and no temporary file is
// left, for the element-by-element writer and the whole-document one.
TEST(RXMLStreamOutTest, LargeFileRefusedHalfWayKeepsTheOldFile) {
  const std::string folder = TestEnv::MakeTempDir("xmlstreamlimit");
  const std::u16string path = U16(folder + "/out.xml");
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/out.xml", "<old/>"));
  RDevice::SetSleepFunction([](int64_t) {});
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::u16string value(200, u'v');
  bool streamed = true;
  {
    RXMLStreamWriter writer;
    streamed = writer.Begin(path, RXMLTag(u"Content"), nullptr, true);
    for (int i = 0; streamed && i < 40000; ++i) {
      RXMLOut* out = writer.BeginChild();
      if (!out) {
        streamed = false;
        break;
      }
      out->Begin(u"n");
      out->SetAttribute(u"k", value);
      out->End();
      streamed = writer.EndChild(true);
    }
    if (streamed) streamed = writer.Finish();
  }
  RXMLDocument document;
  document.GetRoot().SetName(u"Content");
  for (int i = 0; i < 40000; ++i) document.GetRoot().AddNewChild(u"n")->SetAttribute(u"k", value);
  const bool wrote = document.SaveFile(path, nullptr, true);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  RDevice::SetSleepFunction(nullptr);
  EXPECT_FALSE(streamed);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/out.xml"), "<old/>");
  std::vector<std::u16string> names;
  RFile::ListFolder(U16(folder), names, false, false, true, nullptr, nullptr, true);
  EXPECT_EQ(names.size(), 1u);
  // Without the limit the same file is written whole.
  ASSERT_TRUE(document.SaveFile(path, nullptr, true));
  EXPECT_GT(TestEnv::ReadBytes(folder + "/out.xml").size(), 8u << 20);
}

// How many of this process's open files are `path` after it lost its name.
int HeldReplaced(const std::string& path) {
  int held = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    char target[4096];
    const ssize_t size = readlink(entry.path().c_str(), target, sizeof target - 1);
    if (size > 0 && std::string(target, static_cast<size_t>(size)) == path + " (deleted)") ++held;
  }
  return held;
}

// The replaced file, held while the new one takes its place, is let go
// soon after: no open file of it stays behind, small or large.
TEST(RXMLStreamOutTest, ReplacedFilesAreLetGo) {
  const std::string folder = TestEnv::MakeTempDir("xmlstreamreplace");
  const std::string path = folder + "/out.xml";
  for (const size_t oldSize : {size_t{10}, size_t{3} << 20}) {
    SCOPED_TRACE(oldSize);
    ASSERT_TRUE(TestEnv::WriteBytes(path, std::string(oldSize, 'o')));
    RXMLStreamWriter writer;
    ASSERT_TRUE(writer.Begin(U16(path), RXMLTag(u"Content"), nullptr, false));
    ASSERT_TRUE(writer.WriteChild(RXMLTag(u"n", u"new")));
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(TestEnv::ReadBytes(path), "<Content>\r\n<n>new</n>\r\n</Content>\r\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (HeldReplaced(path) > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(HeldReplaced(path), 0);
  }
}

}  // namespace
