// The text, XML and OPML outlines: the worked examples byte for byte, the
// element and attribute names, escaping, the kinds of content, failures
// that must leave the user's file as it was, and a chain deeper than a
// small stack allows a recursive walk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "ExportTestSupport.h"
#include "bench/BenchMaps.h"
#include "export/ROpmlWriter.h"
#include "foundation/RXMLDocument.h"
#include "gui/content/RDetailItem.h"
#include "gui/content/RDetailListItemInfo.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/core/RGUICheckBox.h"
#include "support/SmallStack.h"

namespace {

using F = RExportFormats;
using CI = RVevoMapContentInsertion;

// The signature names the platform it runs on, so a stored fixture cannot hold its exact bytes.
// The fixtures carry the mark {SIG} in its place, and the mark is replaced here with the element
// the running build gives. The text is taken by value, so the caller's string stays as it was.
std::string WithSignature(std::string text) {
  ReplaceAll(text, "{SIG}", N(RSignature::Element()));
  return text;
}

class OutlineExportTest : public ExportTest {};

TEST_F(OutlineExportTest, WorkedExamplesMatchTheFixtures) {
  BuildPlan();
  // The ASSERT stops the test when the export fails, so the comparison after it never reads a file
  // that was not written.
  ASSERT_TRUE(ExportAs(F::kTxt, Target("plan.txt")));
  // The comparison takes in line ends and trailing bytes. The text outline has no {SIG} mark to
  // fill in, so the fixture is used as it stands.
  EXPECT_EQ(TestEnv::ReadBytes(Target("plan.txt")), Fixture("plan.txt"));
  ASSERT_TRUE(ExportAs(F::kXml, Target("plan.xml")));
  EXPECT_EQ(TestEnv::ReadBytes(Target("plan.xml")), WithSignature(Fixture("plan.xml")));
  XmlLintPasses(Target("plan.xml"));
  // The signature line by name, in its order.
  EXPECT_NE(TestEnv::ReadBytes(Target("plan.xml"))
                .find("\r\n  <Sig app=\"Tarlen\" company=\"Larkspinel\" version=\"2.90\" "
                      "platform=\"" + N(RDevice::GetPlatformName()) + "\" website=\""),
            std::string::npos);
}

TEST_F(OutlineExportTest, OpmlWorkedExample) {
  editor->SetDocumentPath(U(folder + "/Plan.nodl"));
  // Both times are fixed, because a byte comparison would fail on any date taken from the clock.
  editor->tCreationTime = 1700000000;
  editor->tModificationTime = 1767225600;
  RGUIVevoMapNode* plan = Titled(u"Plan");
  // The range takes in all four letters of "Plan".
  TitleOf(plan)->SetBoldRange(true, 0, 4);
  CI::AddHyperlinkDialog(plan, u"site", u"https://example.org/site", true, false, false);
  Titled(u"Hire", plan);
  SetOption(F::kOpml, F::kIncludeNotesOption, false);
  // The note is set although notes are switched off: if it were written anyway, the byte
  // comparison below would fail.
  plan->sNotes = u"not written";
  ASSERT_TRUE(ExportAs(F::kOpml, Target("plan.opml")));
  EXPECT_EQ(TestEnv::ReadBytes(Target("plan.opml")), WithSignature(Fixture("plan.opml")));
  XmlLintPasses(Target("plan.opml"));
}

TEST_F(OutlineExportTest, OpmlDatesAreGmtWhateverTheZone) {
  const char* zone = getenv("TZ");
  // The value is copied before setenv, which may overwrite or free the storage getenv points to.
  // After that, zone serves only to tell whether TZ was set at all.
  const std::string saved = zone ? zone : "";
  setenv("TZ", "America/New_York", 1);
  tzset();
  // New York is five hours behind GMT at this time of year, so a writer using local time would
  // give 17:13:20 instead of 22:13:20.
  EXPECT_EQ(N(ROpmlWriter::FormatDate(1700000000)), "Tue, 14 Nov 2023 22:13:20 GMT");
  // Zero is a valid time, not a sign for "no date". Read as local time it would fall on the
  // previous day.
  EXPECT_EQ(N(ROpmlWriter::FormatDate(0)), "Thu, 01 Jan 1970 00:00:00 GMT");
  // An unset TZ is not the same as an empty one, which means UTC, so the variable is removed again
  // if it was not there before. The C library takes the change up at the tzset that follows.
  if (zone) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST_F(OutlineExportTest, NodesWithoutTextAndNotesOff) {
  RGUIVevoMapNode* top = Titled(u"");
  Titled(u"", top)->sNotes = u"hidden";
  top->sNotes = u"hidden";
  SetOption(F::kTxt, F::kIncludeNotesOption, false);
  SetOption(F::kXml, F::kIncludeNotesOption, false);
  ASSERT_TRUE(ExportAs(F::kTxt, Target("a.txt")));
  // Neither node has anything to print, so the file is just the heading and its blank line, with
  // no empty title lines.
  EXPECT_EQ(TestEnv::ReadBytes(Target("a.txt")), "%%  Created with Tarlen software.  %%\r\n\r\n");
  ASSERT_TRUE(ExportAs(F::kXml, Target("a.xml")));
  const std::string xml = TestEnv::ReadBytes(Target("a.xml"));
  // XML keeps the nesting even where there is nothing to say. A node without a title has no Title
  // attribute at all. The inner node has no children and closes on its own line, while the outer
  // one breaks the line around its child.
  EXPECT_NE(xml.find("<Root>\r\n<Content>\r\n<Node>\r\n<Node></Node>\r\n</Node>\r\n</Content>\r\n"
                     "</Root>\r\n"),
            std::string::npos)
      << xml;
  // The whole file is searched, so an empty Notes element would fail here too: with the option off
  // the element is left out, not emptied.
  EXPECT_EQ(xml.find("Notes"), std::string::npos);
}

// Depth comes from the tree, not from the titles printed. The body text belongs to the top node
// and stands at the margin, and the child is still indented by three spaces although no title line
// stands above it.
TEST_F(OutlineExportTest, TitlelessNodeKeepsItsDepthAndSubNodes) {
  RGUIVevoMapNode* top = Titled(u"");
  RVevoMapContentInsertion::AddBodyText(top, u"body", true, false);
  Titled(u"child", top);
  ASSERT_TRUE(ExportAs(F::kTxt, Target("b.txt")));
  EXPECT_EQ(TestEnv::ReadBytes(Target("b.txt")),
            "%%  Created with Tarlen software.  %%\r\n\r\n> Text: body\r\n   > Title: child\r\n");
}

// One text with every character the writers treat specially.
const std::u16string kTricky = u"a&b <c> \"d\" 'e' (f) 10% +g -h\tTAB\nline &amp; &#";

// The same text goes through the title, body text, notes, link text, list title and list item,
// since each may take its own path to the file. It already holds "&amp;" and "&#", so a writer
// that spares what looks like a finished reference is caught: "&amp;" has to become "&amp;amp;".
TEST_F(OutlineExportTest, EscapingTable) {
  RGUIVevoMapNode* node = Titled(kTricky);
  RVevoMapContentInsertion::AddBodyText(node, kTricky, true, false);
  node->sNotes = kTricky;
  CI::AddHyperlinkDialog(node, kTricky, u"https://x.org/?a=1&b=<2>", true, false, false);
  auto* list = static_cast<RGUIDetailListWithBar*>(CI::AddList(node, kTricky, true, false, false));
  // The cast keeps a null pointer null, so a list that could not be added is caught here, before
  // it is used.
  ASSERT_NE(list, nullptr);
  RDetailListItemInfo item;
  item.sTitle = kTricky;
  // The link holds both kinds of quote, so whichever one encloses the attribute would end it early
  // if left unescaped.
  item.sLink = u"https://x.org/?q=\"'";
  list->AddItem(item);

  // Text: raw, the line break a bare LF.
  ASSERT_TRUE(ExportAs(F::kTxt, Target("e.txt")));
  const std::string text = TestEnv::ReadBytes(Target("e.txt"));
  // The text holds a bare LF, and only the CRLF after it ends the entry. A writer that turned
  // every LF into CRLF would fail this search.
  EXPECT_NE(text.find("> Title: " + N(kTricky) + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("> Text: " + N(kTricky) + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("> Node Notes: " + N(kTricky) + "\r\n"), std::string::npos);

  // XML: escaped; the line break a reference in the attribute only; every
  // text reads back as typed.
  ASSERT_TRUE(ExportAs(F::kXml, Target("e.xml")));
  const std::string xml = TestEnv::ReadBytes(Target("e.xml"));
  XmlLintPasses(Target("e.xml"));
  // An XML reader turns a literal line break in an attribute into a space, so only the reference
  // &#10; brings it back as typed.
  EXPECT_NE(xml.find("Title=\"a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#040;f&#041; "
                     "10&#037; &#043;g &#045;h&#09;TAB&#10;line &amp;amp; &amp;#\""),
            std::string::npos)
      << xml;
  // In element content a line break survives reading, so it stays literal. The tab, brackets,
  // percent, plus and minus signs are still written as references, as in the attribute.
  EXPECT_NE(xml.find("<Text>a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#040;f&#041; "
                     "10&#037; &#043;g &#045;h&#09;TAB\nline &amp;amp; &amp;#</Text>"),
            std::string::npos);
  // The checks above fix the exact spelling; these show that the spelling also means the right
  // thing once it is parsed.
  RXMLDocument read;
  ASSERT_TRUE(read.LoadFile(U(Target("e.xml"))));
  const RXMLTag* node0 = read.GetRoot().FindChild(u"Content")->FindChild(u"Node");
  ASSERT_NE(node0, nullptr);
  EXPECT_EQ(N(node0->GetAttribute(u"Title")), N(kTricky));
  EXPECT_EQ(N(node0->FindChild(u"Text")->GetValue()), N(kTricky));
  EXPECT_EQ(N(node0->FindChild(u"Notes")->GetValue()), N(kTricky));

  // OPML: escaped and valid; plain texts read back as typed (the markup
  // turns line breaks into spaces).
  ASSERT_TRUE(ExportAs(F::kOpml, Target("e.opml")));
  XmlLintPasses(Target("e.opml"));
  ASSERT_TRUE(read.LoadFile(U(Target("e.opml"))));
  const RXMLTag* outline = read.GetRoot().FindChild(u"body")->FindChild(u"outline");
  ASSERT_NE(outline, nullptr);
  // Only the line break differs from the typed text. The tab is expected back unchanged.
  std::u16string spaced = kTricky;
  RStringUtils::ReplaceChar(spaced, u'\n', u' ');
  EXPECT_EQ(N(outline->GetAttribute(u"text")), N(spaced));
  // The 2 passes over the outline made for the body text and reaches the one made for the link,
  // whose url must come back with its & and angle brackets.
  const RXMLTag* link = outline->FindChild(u"outline", 2);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(N(link->GetAttribute(u"url")), "https://x.org/?a=1&b=<2>");
}

// One node goes through three formats. Text and XML carry its title, body text and notes only,
// while OPML also gives the links, lists and check boxes outlines of their own.
TEST_F(OutlineExportTest, ContentKindsPerOutlineFormat) {
  RGUIVevoMapNode* node = Titled(u"Kinds");
  AddAllKinds(node);

  ASSERT_TRUE(ExportAs(F::kTxt, Target("k.txt")));
  // The whole file is compared, so a line for any other kind of content would fail the test.
  EXPECT_EQ(TestEnv::ReadBytes(Target("k.txt")),
            "%%  Created with Tarlen software.  %%\r\n\r\n> Title: Kinds\r\n> Text: body one\r\n"
            "> Node Notes: a note\r\n");

  ASSERT_TRUE(ExportAs(F::kXml, Target("k.xml")));
  const std::string xml = TestEnv::ReadBytes(Target("k.xml"));
  // The closing tag follows straight after the notes, so nothing else can have been written into
  // the node.
  EXPECT_NE(xml.find("<Node Title=\"Kinds\">\r\n<Text>body one</Text>\r\n<Notes>a note</Notes>\r\n"
                     "</Node>"),
            std::string::npos)
      << xml;

  ASSERT_TRUE(ExportAs(F::kOpml, Target("k.opml")));
  XmlLintPasses(Target("k.opml"));
  RXMLDocument read;
  ASSERT_TRUE(read.LoadFile(U(Target("k.opml"))));
  const RXMLTag* outline = read.GetRoot().FindChild(u"body")->FindChild(u"outline");
  ASSERT_NE(outline, nullptr);
  std::vector<std::string> children;
  // Each child is flattened to one string: its name, those of the four attributes it has, in a
  // fixed order, and its number of children. A body text gives "outline text=body one (0)". Absent
  // attributes are left out of the row, so an unexpected one shows up as a difference.
  for (uint32_t i = 0; i < outline->GetChildCount(); ++i) {
    const RXMLTag* c = outline->GetChildAt(i);
    std::string row = N(c->GetName());
    for (const char16_t* a : {u"isComment", u"text", u"type", u"url"})
      if (c->HasAttribute(a)) row += " " + N(a) + "=" + N(c->GetAttribute(a));
    row += " (" + std::to_string(c->GetChildCount()) + ")";
    children.push_back(row);
  }
  // The rows below are reached by index up to 6, so a shorter list has to stop the test here. The
  // message prints the rows that were found.
  ASSERT_EQ(children.size(), 7u) << ::testing::PrintToString(children);
  EXPECT_EQ(children[0], "outline text=body one (0)");
  EXPECT_EQ(children[1], "outline text=linked type=link url=https://example.org/ (0)");
  // The first 13 characters are exactly "outline text=". Since isComment would come before text in
  // the row, this also shows that the list is not written as a comment.
  EXPECT_EQ(children[2].substr(0, 13), "outline text=");
  EXPECT_NE(children[2].find("Shop"), std::string::npos);
  // Two children: the items are outlines nested in the list's own, not lines within its text.
  EXPECT_NE(children[2].find("(2)"), std::string::npos);
  const RXMLTag* items = outline->GetChildAt(2);
  EXPECT_EQ(N(items->GetChildAt(0)->GetAttribute(u"text")), "Apples - two kilos");
  EXPECT_EQ(N(items->GetChildAt(0)->GetAttribute(u"url")), "https://example.org/apples");
  EXPECT_EQ(N(items->GetChildAt(0)->GetAttribute(u"type")), "link");
  EXPECT_EQ(N(items->GetChildAt(1)->GetAttribute(u"text")), "Pears");
  // The attribute has to be absent, not merely empty.
  EXPECT_FALSE(items->GetChildAt(1)->HasAttribute(u"url"));
  // A list without items still gets its outline, with no children.
  EXPECT_NE(children[3].find("Empty"), std::string::npos);
  EXPECT_NE(children[3].find("(0)"), std::string::npos);
  EXPECT_NE(children[4].find("Done"), std::string::npos);
  EXPECT_NE(children[5].find("Either"), std::string::npos);
  // The note comes after all the content and is told apart from body text by isComment.
  EXPECT_EQ(children[6], "outline isComment=true text=a note (0)");
}

// ---- Failures: false, the earlier file byte-identical, no temporary file ----

struct FailureCase {
  // Goes into the trace, so a failed check names the case as well as the format.
  const char* name;
  // Makes the case; the path to write to.
  std::function<std::string(ExportTest&, const std::string& folder, const std::string& ext)> make;
  // Stands last with a default, so the cases that use the live editor can leave it out of their
  // braces.
  bool killEditor = false;
};

TEST_F(OutlineExportTest, FailuresLeaveTheEarlierFileAsItWas) {
  BuildPlan();
  // The lambdas hold this string by reference, so it has to outlive the list of cases.
  const std::string earlier = "the user's own file\n";
  const std::vector<FailureCase> cases = {
      {"empty path", [](ExportTest&, const std::string&, const std::string&) { return std::string(); }},
      {"wrong extension",
       [&](ExportTest&, const std::string& dir, const std::string&) {
         // The target exists under the wrong extension, so the refusal has to come before anything
         // is written to it.
         TestEnv::WriteBytes(dir + "/map.text", earlier);
         return dir + "/map.text";
       }},
      {"read-only target",
       [&](ExportTest&, const std::string& dir, const std::string& ext) {
         const std::string path = dir + "/map." + ext;
         TestEnv::WriteBytes(path, earlier);
         // The folder stays writable, and renaming a new file over this one would need no more
         // than that. The refusal therefore has to come from looking at the target itself.
         chmod(path.c_str(), 0444);
         return path;
       }},
      {"dead editor",
       [&](ExportTest&, const std::string& dir, const std::string& ext) {
         const std::string path = dir + "/map." + ext;
         TestEnv::WriteBytes(path, earlier);
         return path;
       },
       true},
  };
  // An editor deleted before the call.
  auto* dead = new RGUIVevoMapEditor(nullptr, false, true);
  // The pointer is kept only to be handed on; the test never reads through it.
  delete dead;
  for (const OutlineFormat& format : OutlineFormats()) {
    if (format.id == F::kHtml) continue;  // a dead editor still gives a page
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(std::string(format.extension) + ": " + c.name);
      // A new folder for each case, so that counting its entries below shows what this one export
      // left behind.
      const std::string dir = TestEnv::MakeTempDir("fail");
      const std::string path = c.make(*this, dir, format.extension);
      menu->pSourceEditor = c.killEditor ? dead : editor;
      EXPECT_FALSE(ExportAs(format.id, path));
      // The live editor is put back right after the call, before any check, so the stale pointer
      // does not outlast it.
      menu->pSourceEditor = editor;
      if (!path.empty()) {
        EXPECT_EQ(TestEnv::ReadBytes(path), earlier);
      }
      // One entry is the earlier file itself; a temporary file left behind would make two. With
      // the empty path nothing was placed in the folder, so it must still be empty.
      EXPECT_EQ(Entries(dir).size(), path.empty() ? 0u : 1u)
          << ::testing::PrintToString(Entries(dir));
    }
  }
}

TEST_F(OutlineExportTest, UnwritableFolderAndMissingFolders) {
  BuildPlan();
  for (const OutlineFormat& format : OutlineFormats()) {
    SCOPED_TRACE(format.extension);
    const std::string ext = format.extension;
    // A folder that takes no file: read-only where permissions bind (not
    // for root), a target that is a folder, a folder that is a file.
    const std::string locked = TestEnv::MakeTempDir("locked");
    // The file has to be written before the folder is locked, as the test could not create it
    // afterwards.
    TestEnv::WriteBytes(locked + "/map." + ext, "earlier");
    chmod(locked.c_str(), 0555);
    if (access(locked.c_str(), W_OK) != 0) {
      EXPECT_FALSE(ExportAs(format.id, locked + "/map." + ext));
    }
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(TestEnv::ReadBytes(locked + "/map." + ext), "earlier");
    EXPECT_EQ(Entries(locked).size(), 1u);
    const std::string folderTarget = TestEnv::MakeTempDir("target") + "/map." + ext;
    // A folder is made under the very name of the target, with the right extension, so only the
    // kind of entry can be the reason to refuse.
    ASSERT_TRUE(RFile::CreateFolderTree(U(folderTarget)));
    EXPECT_FALSE(ExportAs(format.id, folderTarget));
    EXPECT_TRUE(RFile::IsFolder(U(folderTarget)));
    EXPECT_TRUE(Entries(folderTarget).empty());
    // An ordinary file stands where the path needs a folder. Making missing folders must fail here
    // and not replace the file.
    const std::string fileFolder = TestEnv::MakeTempDir("file") + "/plain";
    TestEnv::WriteBytes(fileFolder, "a file");
    EXPECT_FALSE(ExportAs(format.id, fileFolder + "/map." + ext));
    EXPECT_EQ(TestEnv::ReadBytes(fileFolder), "a file");
    // Missing folders are made.
    const std::string deep = TestEnv::MakeTempDir("made") + "/one/two/map." + ext;
    // Neither "one" nor "two" exists, so more than one level has to be made.
    EXPECT_TRUE(ExportAs(format.id, deep));
    EXPECT_FALSE(TestEnv::ReadBytes(deep).empty());
    // The extension is compared lower-cased.
    std::string upper = ext;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    EXPECT_TRUE(ExportAs(format.id, Target("UP." + upper)));
  }
}

TEST_F(OutlineExportTest, AFullDiskLeavesTheEarlierFile) {
  // A child whose file size limit is far below the outline's size.
  for (int i = 0; i < 200; ++i) {
    // Each title line has 9 characters of marking, 38 of wording, one to three digits and a 2-byte
    // line end. At 50 bytes or more a line, 200 nodes give at least 10000 bytes.
    auto* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    node->SetTitleText(u"A title long enough to need some room " + U(std::to_string(i)), nullptr);
  }
  editor->OrderCanvasChildren();
  // More than the child's limit in every format.
  ASSERT_TRUE(ExportAs(F::kTxt, Target("size.txt")));
  // Twice the child's limit of 4096, so the write is sure to hit the limit well before the end.
  ASSERT_GT(TestEnv::ReadBytes(Target("size.txt")).size(), 8192u);
  for (const OutlineFormat& format : OutlineFormats()) {
    SCOPED_TRACE(format.extension);
    const std::string dir = TestEnv::MakeTempDir("full");
    const std::string path = dir + "/map." + format.extension;
    TestEnv::WriteBytes(path, "earlier");
    // A plain fork: a death test's child would run the test again in a
    // home of its own, away from this file.
    fflush(nullptr);
    // The limit is set in a child because an ordinary process cannot raise a hard limit again once
    // it is lowered: set here, it would bind every later test too.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // By default this signal kills the process. Ignored, it lets the write fail with an error,
      // which is how a full disk shows itself to the export.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = 4096;
      setrlimit(RLIMIT_FSIZE, &limit);
      // The code is turned round: 0 means the export reported failure, as it should. _exit skips
      // the exit handlers and static destructors, which belong to the parent's run.
      _exit(ExportAs(format.id, path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so a crash is reported here and not
    // mistaken for a result.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export reported success";
    // The child shares the disk with the parent, so what it left there can be checked from here.
    EXPECT_EQ(TestEnv::ReadBytes(path), "earlier");
    EXPECT_EQ(Entries(dir).size(), 1u) << ::testing::PrintToString(Entries(dir));
  }
}

// A walk that calls itself once per level would run out of stack on this chain, so every format
// has to finish on a stack of limited size.
TEST_F(OutlineExportTest, DeepChainOnASmallStack) {
  BenchMaps::Map chain;
  BenchMaps::BuildChain(chain, SmallStack::kDepth);
  menu->pSourceEditor = chain.editor;
  menu->pCanvas = nullptr;
  SetOption(F::kHtml, F::kOutputTypeOption, 3);
  bool ran = SmallStack::Run([&] {
    // An expectation, not an assertion, so one format that fails does not keep the others from
    // running.
    for (const OutlineFormat& format : OutlineFormats())
      EXPECT_TRUE(ExportAs(format.id, Target(std::string("chain.") + format.extension)))
          << format.extension;
  });
  ASSERT_TRUE(ran);
  XmlLintPasses(Target("chain.xml"), true);
  XmlLintPasses(Target("chain.opml"), true);
  // Three spaces a level: the text is large, so only its end is read.
  const std::string last = "> Title: Chain " + std::to_string(SmallStack::kDepth - 1) + "\r\n";
  // Opened at its end, so tellg gives the size without reading. The indentation grows with the
  // square of the depth: 1000 levels would already take 3 * 1000 * 999 / 2, about 1.5 million
  // spaces.
  std::ifstream text(Target("chain.txt"), std::ios::binary | std::ios::ate);
  const std::streamoff size = text.tellg();
  // Keeps the offset below from turning negative. A file that did not open gives a size of -1 and
  // stops here as well.
  ASSERT_GT(size, static_cast<std::streamoff>(last.size() + 3));
  text.seekg(size - static_cast<std::streamoff>(last.size()) - 3);
  // Three characters more than the last line needs, to show that it is indented and that nothing
  // follows it.
  std::string tail(last.size() + 3, '\0');
  text.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  EXPECT_EQ(tail, "   " + last);
  for (const OutlineFormat& format : OutlineFormats())
    RFile::DeleteFile(U(Target(std::string("chain.") + format.extension)));
  // The menu gets the fixture's editor back before the chain goes out of scope.
  menu->pSourceEditor = editor;
}

}  // namespace
