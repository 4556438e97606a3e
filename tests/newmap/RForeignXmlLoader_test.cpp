// The foreign-file loader over hand-written bytes: what other programs'
// files carry (encodings, DOCTYPE, character data, HTML entities, mixed
// markup) and hostile input, which fails or stays harmless without reading
// a local file or opening a connection.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "newmap/RForeignXmlLoader.h"
#include "support/SmallStack.h"
#include "support/TestEnv.h"

namespace {

// The converter gets a bare pointer and no length, so the text ends at the first zero byte. Use
// this for paths and messages, not for raw file bytes.
std::u16string W(const std::string& utf8) {
  std::u16string out;
  RStringUtils::UTF8ToUTF16(utf8.c_str(), out);
  return out;
}

// The reverse of W, mainly so that a failed check can print UTF-16 text through the narrow test
// stream.
std::string N(const std::u16string& text) {
  std::string out;
  RStringUtils::UTF16ToUTF8(text.c_str(), out);
  return out;
}

// The path starts from TARLEN_SOURCE_DIR, which the build has to define as a string literal for
// the concatenation to compile.
std::u16string Fixture(const char* name) {
  return W(std::string(TARLEN_SOURCE_DIR) + "/tests/fixtures/import/" + name);
}

// The size is passed along with the data, so zero bytes inside UTF-16 input and a zero-length
// input both reach the parser as they are.
bool ParseBytes(const std::string& bytes, RXMLDocument& doc, const std::u16string& markup = u"",
                std::u16string* error = nullptr) {
  return RForeignXmlLoader::Parse(bytes.data(), bytes.size(), doc, markup, error);
}

// A missing tag and a missing attribute each give their own marker text. Neither can be mistaken
// for an attribute that is present but empty, and a null tag shows up as a failed comparison
// instead of a crash.
std::u16string Attr(const RXMLTag* tag, std::u16string_view name) {
  if (tag == nullptr) return u"<no tag>";
  const std::u16string* value = tag->GetAttribute(name);
  return value != nullptr ? *value : u"<none>";
}

struct AcceptCase {
  const char* name;
  std::string bytes;
  // Called after the bytes have parsed, with the document that holds the result; an ASSERT inside
  // leaves this function but not the test.
  std::function<void(RXMLDocument&)> check;
};

TEST(RForeignXmlLoaderTest, ReadsWhatOtherProgramsWrite) {
  const std::string nbspUtf8 = "\xC2\xA0";
  const AcceptCase cases[] = {
      {"BOM, DOCTYPE with subset, CR LF, comments, instructions",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE map [\r\n<!ENTITY e \"x\">\r\n]>\r\n"
       "<!-- c --><map a=\"1\"\r\n     b=\"two\r\n lines\"><?pi x?><n/><!-- d --><n t=\"&amp;\"/></map>\r\n",
       [](RXMLDocument& doc) {
         RXMLTag& root = doc.GetRoot();
         EXPECT_EQ(root.GetName(), u"map");
         // The comment and the processing instruction beside the two n elements do not count as
         // children.
         EXPECT_EQ(root.GetChildCount(), 2u);
         EXPECT_EQ(Attr(&root, u"a"), u"1");
         // Line breaks in attribute values are normalised to spaces.
         EXPECT_EQ(Attr(&root, u"b"), u"two  lines");
         EXPECT_EQ(Attr(root.GetChildAt(1), u"t"), u"&");
         EXPECT_EQ(root.GetValue(), u"");
       }},
      {"ISO-8859-1", std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a t=\"caf\xE9\">\xE8</a>"),
       [](RXMLDocument& doc) {
         EXPECT_EQ(Attr(&doc.GetRoot(), u"t"), u"caf\u00e9");
         EXPECT_EQ(doc.GetRoot().GetValue(), u"\u00e8");
       }},
      {"windows-1252", std::string("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80\x93</a>"),
       [](RXMLDocument& doc) { EXPECT_EQ(doc.GetRoot().GetValue(), u"\u20ac\u201c"); }},
      {"UTF-16 with BOM",
       std::string("\xFF\xFE<\0a\0>\0\xE5\x65<\0/\0a\0>\0", 18),
       [](RXMLDocument& doc) {
         EXPECT_EQ(doc.GetRoot().GetName(), u"a");
         // The length 18 is given explicitly because the literal contains zero bytes and would
         // otherwise end early. After the FF FE mark the order is little-endian, so the bytes E5
         // 65 are U+65E5.
         EXPECT_EQ(doc.GetRoot().GetValue(), u"\u65e5");
       }},
      {"character data and HTML entities",
       "<a t=\"x&nbsp;y&#160;z&eacute;\"><![CDATA[<b>&nbsp;</b>]]>&amp;&hellip;</a>",
       [&](RXMLDocument& doc) {
         EXPECT_EQ(Attr(&doc.GetRoot(), u"t"), u"x\u00a0y\u00a0z\u00e9");
         // Inside CDATA the entity stays as six literal characters, while the references after it
         // are resolved. The pieces are joined into one value in document order.
         EXPECT_EQ(doc.GetRoot().GetValue(), u"<b>&nbsp;</b>&\u2026");
       }},
      {"namespaces, unknown elements and attributes kept",
       "<m xmlns:q=\"urn:q\"><q:ICON BUILTIN=\"idea\"/><ATTRIBUTE NAME=\"k\" VALUE=\"v\"/></m>",
       [](RXMLDocument& doc) {
         RXMLTag& root = doc.GetRoot();
         ASSERT_EQ(root.GetChildCount(), 2u);
         EXPECT_EQ(root.GetChildAt(0)->GetName(), u"q:ICON");
         EXPECT_EQ(Attr(root.GetChildAt(0), u"BUILTIN"), u"idea");
         EXPECT_EQ(Attr(root.GetChildAt(1), u"VALUE"), u"v");
       }},
      {"the markup element keeps its markup and its pictures in order",
       "<node><richcontent TYPE=\"NODE\">\n<html><head/><body><p>a&nbsp;<b>b</b></p>"
       "<img src=\"one.png\"/><p><img src=\"two.png\"/></p></body></html></richcontent>"
       "<other><p>dropped</p>kept</other></node>",
       [&](RXMLDocument& doc) {
         // The loader was asked for RICHCONTENT and the element is written richcontent, so the
         // name has to match whatever its case.
         RXMLTag* rich = doc.GetRoot().GetChildAt(0);
         ASSERT_NE(rich, nullptr);
         // Within the kept markup the entity stays as written and is not turned into U+00A0. The
         // search is for a part, since the value also holds the surrounding html.
         EXPECT_NE(rich->GetValue().find(u"<p>a&nbsp;<b>b</b></p>"), std::u16string::npos)
             << N(rich->GetValue());
         RXMLTag* body = rich->FindChild(u"html")->FindChild(u"body");
         ASSERT_NE(body, nullptr);
         EXPECT_EQ(Attr(body->FindChild(u"img"), u"src"), u"one.png");
         // The number counts matching children from one: 2 is the second p, and the img between
         // the two paragraphs is skipped.
         EXPECT_EQ(Attr(body->FindChild(u"p", 2)->FindChild(u"img"), u"src"), u"two.png");
         // An element outside the markup element has just its own text as value; the text of its
         // child p is not merged in.
         EXPECT_EQ(doc.GetRoot().GetChildAt(1)->GetValue(), u"kept");
       }},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.name);
    RXMLDocument doc;
    std::u16string error;
    // Every case is parsed with the same markup name, which has no effect on those without such an
    // element.
    ASSERT_TRUE(ParseBytes(c.bytes, doc, u"RICHCONTENT", &error))
        << N(error);
    c.check(doc);
  }
}

TEST(RForeignXmlLoaderTest, ReadsTheFixturesByTheirDeclaredEncodings) {
  struct Case {
    const char* file;
    std::u16string firstTitle;
  } cases[] = {{"outline.opml", u"Project"},
               {"latin1.opml", u"Caf\u00e9 cr\u00e8me"},
               {"utf16.opml", u"\u65e5\u672c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RXMLDocument doc;
    ASSERT_TRUE(RForeignXmlLoader::LoadFile(Fixture(c.file), doc));
    // Lower-casing first lets the lookups below use one spelling. The second load further down
    // skips this, which is why ownerName is found there in mixed case.
    doc.GetRoot().LowerCaseNames();
    RXMLTag* body = doc.GetRoot().FindChild(u"body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Attr(body->FindChild(u"outline"), u"text"), c.firstTitle);
  }
  // Character data as text, namespace prefixes kept in the names.
  RXMLDocument doc;
  ASSERT_TRUE(RForeignXmlLoader::LoadFile(Fixture("outline.opml"), doc));
  RXMLTag* head = doc.GetRoot().FindChild(u"head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->FindChild(u"ownerName")->GetValue(), u"Someone <me@example.com>");
  EXPECT_EQ(head->FindChild(u"x:tool")->GetValue(), u"outliner");
  EXPECT_EQ(head->FindChild(u"title")->GetValue(), u"Plans & notes");
  EXPECT_FALSE(RForeignXmlLoader::LoadFile(Fixture("missing.opml"), doc));
}

// A listening socket on the loopback: whether anyone connected.
class Listener {
 public:
  // The port is left at zero, so the system picks a free one and getsockname reads it back. Once
  // listening, the kernel completes connections by itself, so one made during a parse waits in the
  // queue until Connected looks.
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 4);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  int Port() const { return port_; }
  // The socket is non-blocking, so an empty queue gives a negative result at once. Each call takes
  // one connection off the queue.
  bool Connected() {
    const int client = accept(fd_, nullptr, nullptr);
    if (client < 0) return false;
    close(client);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(RForeignXmlLoaderTest, HostileInputFailsOrStaysHarmless) {
  const std::string folder = TestEnv::MakeTempDir("hostile");
  const std::string secretPath = folder + "/secret.txt";
  // The file must really exist: otherwise the text would be absent from the result even if the
  // loader did follow the entity.
  ASSERT_TRUE(TestEnv::WriteBytes(secretPath, "TOPSECRET"));
  Listener listener;
  const std::string port = std::to_string(listener.Port());
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE m [\n<!ENTITY l0 \"lol\">\n";
  // Each level repeats the one below ten times: l1 is 30 characters, l2 is 300, and l12 would be 3
  // * 10^12, from under one kilobyte of input.
  for (int i = 1; i <= 12; ++i) {
    bomb += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) bomb += "&l" + std::to_string(i - 1) + ";";
    bomb += "\">\n";
  }
  bomb += "]>\n<m t=\"&l12;\">&l12;</m>\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool mayLoad;  // loading is allowed, but must not carry the secret
  } cases[] = {
      {"not well-formed", "<a><b></a>", false},
      {"truncated", "<map version=\"1.0\"><node TEXT=\"x\"", false},
      {"undeclared entity", "<a>&nosuchname;</a>", false},
      {"empty", "", false},
      {"entity bomb", bomb, false},
      {"external entity naming a local file",
       "<!DOCTYPE m [<!ENTITY s SYSTEM \"file://" + secretPath + "\">]><m>&s;</m>", true},
      {"external parameter entity",
       "<!DOCTYPE m [<!ENTITY % p SYSTEM \"file://" + secretPath + "\"> %p;]><m/>", true},
      {"DTD address",
       "<!DOCTYPE m SYSTEM \"http://127.0.0.1:" + port + "/m.dtd\"><m>&unknown;</m>", true},
      {"DTD address without references", "<!DOCTYPE m SYSTEM \"http://127.0.0.1:" + port +
                                             "/m.dtd\"><m/>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RXMLDocument doc;
    // A marker name: finding it again after a failure shows that the failed parse left the
    // caller's document alone.
    doc.GetRoot().SetName(u"before");
    std::u16string error;
    const bool loaded = ParseBytes(c.bytes, doc, u"", &error);
    if (!c.mayLoad) {
      EXPECT_FALSE(loaded);
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(doc.GetRoot().GetName(), u"before");
    } else if (loaded) {
      // Writing the whole tree back as text lets one search cover it, wherever the entity might
      // have ended up.
      std::u16string all = doc.GetRoot().ToString(true, true);
      EXPECT_EQ(all.find(u"TOPSECRET"), std::u16string::npos);
    }
    // Asked after every case, loaded or not, so a connection is reported under the name of the
    // case that caused it.
    EXPECT_FALSE(listener.Connected());
  }
}

TEST(RForeignXmlLoaderTest, DeepNestingFailsWithoutRecursion) {
  std::string deep;
  constexpr int kDepth = 100000;
  // Each level needs seven characters, three to open and four to close, so eight per level avoids
  // regrowing the string.
  deep.reserve(kDepth * 8);
  for (int i = 0; i < kDepth; ++i) deep += "<n>";
  for (int i = 0; i < kDepth; ++i) deep += "</n>";
  std::string allowed;
  for (int i = 0; i < 200; ++i) allowed += "<n>";
  for (int i = 0; i < 200; ++i) allowed += "</n>";
  // The documents live inside the lambda, so tearing down the 200-level tree runs under the same
  // conditions as parsing it.
  ASSERT_TRUE(SmallStack::Run([&] {
    RXMLDocument doc;
    std::u16string error;
    EXPECT_FALSE(ParseBytes(deep, doc, u"", &error));
    // The input is well-formed, so the message has to name the depth; a failure for another reason
    // would not prove the limit.
    EXPECT_NE(error.find(u"depth"), std::u16string::npos) << N(error);
    EXPECT_TRUE(ParseBytes(allowed, doc));
    // The count includes the root, which is itself the first of the 200 nested elements.
    EXPECT_EQ(doc.GetRoot().CountTagsRecursive(), 200u);
  }));
}

}  // namespace
