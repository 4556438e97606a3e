// OPML import into a map editor: the hand-written outline with what other
// outliners write, the failures and what they leave in the editor, the new
// map's name in "Maps", refusals, cancel, the save two seconds of
// application clock later, and the round trip with the OPML export.
#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "bench/BenchMaps.h"
#include "export/ROpmlWriter.h"
#include "foundation/RXMLDocument.h"
#include "newmap/RImportJob.h"
#include "newmap/ROpmlImport.h"
#include "tests/newmap/ImportTestSupport.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"

using namespace importtest;

namespace {

// The bold run value at a position (a run map holds each value from its
// key on).
bool BoldAt(const RSpriteTextFormat& format, uint32_t at) {
  auto it = format.mpBold.upper_bound(at);
  if (it == format.mpBold.begin()) return false;
  return std::prev(it)->second;
}

class OpmlImportTest : public ImportTest {
 protected:
  bool Import(const std::u16string& path) {
    return ImportOpmlFile(path, editor, 76, 77, 78, receiver);
  }
  // The editor holding one node titled "Old" before an import.
  void MakeOldMap() {
    RVevoMapContentInsertion::CreateNode(editor, u"Old", 0, 0, false);
    ASSERT_EQ(Tops().size(), 1u);
  }
};

TEST_F(OpmlImportTest, OutlineOfAnotherProgramBecomesTheMap) {
  ASSERT_TRUE(Import(Fixture("outline.opml")));
  EXPECT_TRUE(editor->IsImporting());
  const JobEnd end = RunJob();
  ASSERT_EQ(end.state, RProcessInterface::kFinished) << N(end.result);
  EXPECT_FALSE(editor->IsImporting());

  const std::vector<RGUIVevoMapNode*> tops = Tops();
  std::vector<std::u16string> topTitles;
  for (RGUIVevoMapNode* top : tops) topTitles.push_back(Title(top));
  // An outline inside another element is a top-level node; a comment
  // without a parent is a node; an outline without text has no title.
  EXPECT_EQ(topTitles, (std::vector<std::u16string>{u"Project", u"Escaped", u"Top comment", u""}));
  ASSERT_GE(tops.size(), 1u);
  RGUIVevoMapNode* project = tops[0];
  ASSERT_EQ(project->GetSubNodeCount(), 5);
  RGUIVevoMapNode* tasks = project->GetSubNode(0);
  EXPECT_EQ(Title(tasks), u"Tasks\u00a0list");
  EXPECT_EQ(tasks->GetSubNodeCount(), 0);
  // Two comments: notes joined by a blank line, the second's bold run
  // after the first text and the two line breaks.
  EXPECT_EQ(tasks->sNotes, u"first comment\n\nsecond comment");
  EXPECT_EQ(tasks->cNotesBackgroundColor, RColorRGBA(255, 255, 255, 255));
  EXPECT_EQ(tasks->notesAlignment, 0);
  EXPECT_EQ(tasks->notesAlignmentV, 1);
  EXPECT_TRUE(BoldAt(*tasks->textFormat, 15));
  EXPECT_TRUE(BoldAt(*tasks->textFormat, 20));
  EXPECT_FALSE(BoldAt(*tasks->textFormat, 3));

  RGUIVevoMapNode* site = project->GetSubNode(1);
  EXPECT_EQ(Title(site), u"");
  EXPECT_EQ(Links(site), std::vector<std::u16string>{u"Site|https://example.com/a?b=1&c=2"});
  // The link is as large as its label.
  RGUIVevoMapNodeChild* linkItem = nullptr;
  for (int i = 0; i < site->GetChildCount(); ++i)
    if (site->GetChild(i)->ctControlType == RGUIVevoMapNodeChild::kType)
      linkItem = static_cast<RGUIVevoMapNodeChild*>(site->GetChild(i));
  ASSERT_NE(linkItem, nullptr);
  RGUIControl* link = linkItem->GetContent();
  EXPECT_EQ(link->GetPreferredHeight(), link->GetTextHeight());
  EXPECT_EQ(link->GetPreferredWidth(), link->GetContentWidth());
  EXPECT_GT(link->GetContentWidth(), 0.0f);
  EXPECT_EQ(linkItem->GetPreferredWidth(), link->GetContentWidth());
  RGUIVevoMapNode* noTarget = project->GetSubNode(2);
  EXPECT_EQ(Title(noTarget), u"No target");
  EXPECT_TRUE(Links(noTarget).empty());
  RGUIVevoMapNode* rich = project->GetSubNode(3);
  EXPECT_EQ(Title(rich), u"rich \u00a0title");
  const RGUIControl* richTitle = RVevoMapNodeGeometry::GetNodeTitleControl(rich);
  ASSERT_NE(richTitle, nullptr);
  RGUIVevoMapNode* commented = project->GetSubNode(4);
  EXPECT_EQ(Title(commented), u"Commented parent");
  ASSERT_EQ(commented->GetSubNodeCount(), 1);
  EXPECT_EQ(Title(commented->GetSubNode(0)), u"Its child");

  // The finish: named, changed, spaced, the redraw and the save due.
  EXPECT_EQ(editor->GetDocumentPath(), MapsFolder() + u"/outline.nodl");
  EXPECT_TRUE(editor->IsModified());
  EXPECT_TRUE(editor->IsEnabled());
  EXPECT_EQ(editor->tRebuildDue, 100000 + 1000);
  EXPECT_EQ(editor->tDelayedSaveDue, 100000 + 2000);
  for (RGUIVevoMapNode* top : tops) EXPECT_EQ(top->fSubNodeLayoutSpacing, 10.0f);
  EXPECT_EQ(tasks->fSubNodeLayoutSpacing, 10.0f);
  EXPECT_TRUE(MapFiles().empty());
}

TEST_F(OpmlImportTest, EncodingsOfTheFixtures) {
  const struct {
    const char* file;
    std::u16string title;
  } cases[] = {{"latin1.opml", u"Caf\u00e9 cr\u00e8me"}, {"utf16.opml", u"\u65e5\u672c"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Import(Fixture(c.file)));
    ASSERT_EQ(RunJob().state, RProcessInterface::kFinished);
    ASSERT_EQ(Tops().size(), 1u);
    EXPECT_EQ(Title(Tops()[0]), c.title);
  }
}

TEST_F(OpmlImportTest, FailuresSayWhyAndKeepWhatTheyMust) {
  const struct {
    const char* file;
    std::u16string result;
    bool keepsOldMap;
  } cases[] = {
      {"broken.opml", u"Failed to load opml xml", true},
      {"notopml.opml", u"Failed to load opml xml", true},
      {"missing.opml", u"Failed to load opml xml", true},
      {"nobody.opml", u"Failed to load opml xml, body tag missing.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    editor->ClearDocument(false);
    MakeOldMap();
    const bool historyOn = editor->IsEnabled();
    ASSERT_TRUE(Import(Fixture(c.file)));
    const JobEnd end = RunJob();
    EXPECT_EQ(end.state, RProcessInterface::kFailed);
    EXPECT_EQ(end.result, c.result);
    EXPECT_FALSE(editor->IsImporting());
    if (c.keepsOldMap) {
      EXPECT_EQ(editor->IsEnabled(), historyOn);
    }
    EXPECT_EQ(Tops().size(), c.keepsOldMap ? 1u : 0u);
    if (c.keepsOldMap && !Tops().empty()) {
      EXPECT_EQ(Title(Tops()[0]), u"Old");
    }
    EXPECT_EQ(editor->tDelayedSaveDue, 0);
  }
  // Nesting past the parser's depth limit fails like any malformed file.
  std::string deep = "<opml><head/><body>";
  for (int i = 0; i < 100000; ++i) deep += "<outline text=\"x\">";
  for (int i = 0; i < 100000; ++i) deep += "</outline>";
  deep += "</body></opml>";
  const std::string deepPath = TestEnv::MakeTempDir("deep") + "/deep.opml";
  ASSERT_TRUE(TestEnv::WriteBytes(deepPath, deep));
  editor->ClearDocument(false);
  MakeOldMap();
  ASSERT_TRUE(Import(W(deepPath)));
  const JobEnd deepEnd = RunJob();
  EXPECT_EQ(deepEnd.state, RProcessInterface::kFailed);
  EXPECT_EQ(deepEnd.result, u"Failed to load opml xml");
  ASSERT_EQ(Tops().size(), 1u);
  EXPECT_EQ(Title(Tops()[0]), u"Old");
  // An empty body is an empty map, named like any other.
  ASSERT_TRUE(Import(Fixture("emptybody.opml")));
  EXPECT_EQ(RunJob().state, RProcessInterface::kFinished);
  EXPECT_TRUE(Tops().empty());
  EXPECT_EQ(editor->GetDocumentPath(), MapsFolder() + u"/emptybody.nodl");
}

TEST_F(OpmlImportTest, StartsOnlyForAnIdleLiveEditor) {
  const std::function<void(bool)> states[] = {
      [&](bool on) { editor->SetLoading(on); },
      [&](bool on) { editor->SetImporting(on); },
      [&](bool on) { editor->SetSaving(on); },
  };
  for (const auto& set : states) {
    set(true);
    EXPECT_FALSE(Import(Fixture("outline.opml")));
    EXPECT_TRUE(KeptJobs().empty());
    set(false);
  }
  EXPECT_FALSE(ImportOpmlFile(Fixture("outline.opml"), nullptr, 76, 77, 78, receiver));
  auto* notAnEditor = new TestControl();
  root->AddChild(notAnEditor);
  EXPECT_FALSE(ImportOpmlFile(Fixture("outline.opml"),
                              reinterpret_cast<RGUIVevoMapEditor*>(notAnEditor), 76, 77, 78,
                              receiver));
  EXPECT_TRUE(KeptJobs().empty());
  // A second import while one runs is refused.
  ASSERT_TRUE(Import(Fixture("outline.opml")));
  EXPECT_FALSE(Import(Fixture("latin1.opml")));
  EXPECT_EQ(KeptJobs().size(), 1u);
  EXPECT_EQ(RunJob().state, RProcessInterface::kFinished);
}

TEST_F(OpmlImportTest, AGoneEditorEndsTheJob) {
  ASSERT_TRUE(Import(Fixture("outline.opml")));
  RGUIVevoMapEditor* gone = editor;
  root->RemoveChild(gone);
  // An importing editor holds up every deletion: this one went regardless.
  gone->SetImporting(false);
  gone->DeleteLater();
  DeleteQueuedControls();
  editor = nullptr;
  const JobEnd end = RunJob();
  EXPECT_EQ(end.state, RProcessInterface::kFailed);
  EXPECT_EQ(end.result, u"Invalid Tarlen editor");
}

TEST_F(OpmlImportTest, ACancelLeavesNoMap) {
  MakeOldMap();
  ASSERT_TRUE(Import(Fixture("outline.opml")));
  const JobEnd end = RunJob(true);
  // Seen before the first top-level outline: no text, the editor as the
  // walk's start left it (cleared).
  EXPECT_EQ(end.state, RProcessInterface::kCancelled);
  EXPECT_EQ(end.result, u"");
  EXPECT_FALSE(editor->IsImporting());
  EXPECT_TRUE(Tops().empty());
  EXPECT_EQ(editor->tDelayedSaveDue, 0);
  RAppClock::SetFrameTime(100000 + 5000);
  editor->TickDocument();
  EXPECT_TRUE(KeptJobs().empty());
  EXPECT_TRUE(MapFiles().empty());
}

TEST_F(OpmlImportTest, NamesTheMapAfterTheFileWithTheFirstFreeNumber) {
  const std::string folder = TestEnv::MakeTempDir("source");
  const std::u16string source = W(folder + "/Project.opml");
  ASSERT_TRUE(TestEnv::WriteBytes(N(source), TestEnv::ReadBytes(N(Fixture("latin1.opml")))));
  ASSERT_TRUE(RFile::CreateFolderTree(MapsFolder()));
  ASSERT_TRUE(TestEnv::WriteBytes(N(MapsFolder() + u"/Project.nodl"), "a"));
  ASSERT_TRUE(TestEnv::WriteBytes(N(MapsFolder() + u"/Project (2).nodl"), "b"));
  ASSERT_TRUE(Import(source));
  ASSERT_EQ(RunJob().state, RProcessInterface::kFinished);
  EXPECT_EQ(editor->GetDocumentPath(), MapsFolder() + u"/Project (3).nodl");
  // A folder of the candidate's name is taken too.
  ASSERT_TRUE(RFile::CreateFolder(MapsFolder() + u"/Project (3).nodl"));
  EXPECT_EQ(RImportJob::FreeMapPath(MapsFolder(), source), MapsFolder() + u"/Project (4).nodl");
}

TEST_F(OpmlImportTest, EveryNameTakenFailsWithoutReplacingAMap) {
  const std::string maps = N(MapsFolder());
  ASSERT_TRUE(RFile::CreateFolderTree(MapsFolder()));
  ASSERT_TRUE(TestEnv::WriteBytes(maps + "/latin1.nodl", "kept"));
  RImportJob::SetLastNameNumber(40);
  for (int n = 2; n <= 40; ++n) {
    const std::string name = maps + "/latin1 (" + std::to_string(n) + ").nodl";
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  ASSERT_TRUE(Import(Fixture("latin1.opml")));
  const JobEnd end = RunJob();
  EXPECT_EQ(end.state, RProcessInterface::kFailed);
  EXPECT_EQ(end.result, u"Already exists. Use another name.");
  EXPECT_EQ(editor->tDelayedSaveDue, 0);
  EXPECT_EQ(TestEnv::ReadBytes(maps + "/latin1.nodl"), "kept");
  // One free number is found again.
  ASSERT_TRUE(RFile::DeleteFile(MapsFolder() + u"/latin1 (40).nodl"));
  EXPECT_EQ(RImportJob::FreeMapPath(MapsFolder(), Fixture("latin1.opml")),
            MapsFolder() + u"/latin1 (40).nodl");
  RImportJob::SetLastNameNumber(0);
  EXPECT_EQ(RImportJob::FreeMapPath(MapsFolder(), Fixture("latin1.opml")),
            MapsFolder() + u"/latin1 (40).nodl");
}

TEST_F(OpmlImportTest, TheEditorSavesTheMapTwoSecondsLater) {
  ASSERT_TRUE(Import(Fixture("outline.opml")));
  ASSERT_EQ(RunJob().state, RProcessInterface::kFinished);
  EXPECT_TRUE(KeptJobs().empty()) << KeptJobs().size();
  const std::u16string path = MapsFolder() + u"/outline.nodl";
  // The editor's frame steps lay the map out first, as the program's do.
  RAppClock::SetFrameTime(100000 + 1999);
  editor->Tick();
  editor->Tick();
  EXPECT_TRUE(KeptJobs().empty());
  RAppClock::SetFrameTime(100000 + 2001);
  editor->Tick();
  ASSERT_FALSE(KeptJobs().empty());
  const auto ends = RunKeptJobs();
  for (const auto& [state, text] : ends) EXPECT_EQ(state, RProcessInterface::kFinished) << N(text);
  ASSERT_TRUE(RFile::FileExists(path));
  EXPECT_TRUE(TestEnv::RunQuietly({"/usr/bin/7zz", "t", N(path)}));
}

// The outline of the varied map, with links on some nodes, written by the
// OPML export and imported again: titles, tree, notes and links.
TEST_F(OpmlImportTest, RoundTripWithTheOpmlExport) {
  BenchMaps::Map map;
  BenchMaps::BuildVaried(map, 1000);
  for (size_t i = 0; i < map.nodes.size(); i += 97)
    RVevoMapContentInsertion::AddHyperlinkDialog(map.nodes[i], u"Link " + RStringUtils::Int64ToString(i),
                                                 u"https://example.com/" + RStringUtils::Int64ToString(i),
                                                 true, false, false);
  const std::string folder = TestEnv::MakeTempDir("trip");
  const std::u16string file = W(folder + "/trip.opml");
  ROpmlWriter writer;
  ASSERT_TRUE(writer.Write(file, map.editor));
  EXPECT_TRUE(TestEnv::RunQuietly({"/usr/bin/xmllint", "--noout", N(file)}));
  ASSERT_TRUE(Import(file));
  ASSERT_EQ(RunJob().state, RProcessInterface::kFinished);

  ASSERT_EQ(Tops().size(), 1u);
  std::vector<std::pair<RGUIVevoMapNode*, RGUIVevoMapNode*>> stack{{map.nodes[0], Tops()[0]}};
  int compared = 0;
  while (!stack.empty()) {
    auto [original, imported] = stack.back();
    stack.pop_back();
    ++compared;
    SCOPED_TRACE(N(Title(original)));
    // Rich text is read as HTML is: white space around it goes, and the
    // export writes the notes' line breaks as spaces.
    std::u16string title = Title(original);
    while (!title.empty() && title.back() == u' ') title.pop_back();
    EXPECT_EQ(Title(imported), title);
    std::u16string notes = original->sNotes;
    for (size_t at; (at = notes.find(u"\r\n")) != std::u16string::npos;) notes.replace(at, 2, u" ");
    EXPECT_EQ(imported->sNotes, notes);
    // Links come back as leaf nodes before the sub-nodes.
    const std::vector<std::u16string> links = Links(original);
    ASSERT_EQ(imported->GetSubNodeCount(),
              original->GetSubNodeCount() + static_cast<int>(links.size()));
    for (size_t i = 0; i < links.size(); ++i)
      EXPECT_EQ(Links(imported->GetSubNode(static_cast<int>(i))),
                std::vector<std::u16string>{links[i]});
    for (int i = 0; i < original->GetSubNodeCount(); ++i)
      stack.push_back({original->GetSubNode(i),
                       imported->GetSubNode(static_cast<int>(links.size()) + i)});
  }
  EXPECT_EQ(compared, 1000);
}

}  // namespace
