// The in-app file browser driven as a user drives it: requests through the
// file functions the editor calls, taps on rows, path-bar buttons and the
// new-folder dialog through the input ring, and frames as the program runs
// them. Also its remembered folders file and the picked picture's way into
// the map editor's node.
#include <gtest/gtest.h>

#include "FileBrowserTestSupport.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIStaticText.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "tests/vevomap/document/MapTestSupport.h"
#include "tests/vevomap/editor/CommandTestSupport.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapCommandSlots.h"

namespace filebrowser {
namespace {

class FileBrowserTest : public BrowserFixture<WidgetTest> {
 protected:
  void SetUp() override {
    BrowserFixture<WidgetTest>::SetUp();
    requester = new TextReceiver();
    root->AddChild(requester);
  }
  // A picture request as the editor makes it (action 201).
  void AskForPicture() {
    ASSERT_TRUE(RFile::BrowsePictureFile(5011, 0, requester, u"Select Image", u"", 201, 0));
    TopFrames(2);
    ASSERT_TRUE(RGUIFileBrowser::IsOpen());
  }
  void AskForAudio() {
    ASSERT_TRUE(RFile::BrowseAudioFile(5019, 0, requester, u"Select Audio", u"", 202, 0));
    TopFrames(2);
    ASSERT_TRUE(RGUIFileBrowser::IsOpen());
  }
  // Shows the browser on a folder, every file listed.
  void ShowAt(const std::string& folder, int cancelId = 0) {
    ASSERT_TRUE(ShowFileBrowser(1, cancelId, requester, u"Title", W(folder), u"", 0, 0, u""));
    TopFrames(2);
  }
  std::string Written() const { return TestEnv::ReadBytes(N(RGUIFileBrowser::LastPathsFile())); }

  TextReceiver* requester = nullptr;
};

TEST_F(FileBrowserTest, TheRememberedFoldersFileKeepsValidEntriesOnly) {
  const std::string kept = folders.documents;
  const std::string other = folders.music;
  struct Case {
    const char* name;
    std::string xml;
    std::map<int, std::string> expected;
  };
  const Case cases[] = {
      {"valid", "<ActionsAndPaths><Action ActionID=\"201\" Path=\"" + kept + "\"/></ActionsAndPaths>",
       {{201, kept}}},
      {"gone folder", "<ActionsAndPaths><Action ActionID=\"201\" Path=\"" + kept +
                          "/Gone\"/><Action ActionID=\"202\" Path=\"" + other +
                          "\"/></ActionsAndPaths>",
       {{202, other}}},
      {"id 0 and below", "<ActionsAndPaths><Action ActionID=\"0\" Path=\"" + kept +
                             "\"/><Action ActionID=\"-3\" Path=\"" + kept +
                             "\"/></ActionsAndPaths>",
       {}},
      {"other element", "<ActionsAndPaths><Actions ActionID=\"201\" Path=\"" + kept +
                            "\"/><action ActionID=\"202\" Path=\"" + kept +
                            "\"/></ActionsAndPaths>",
       {}},
      {"empty path", "<ActionsAndPaths><Action ActionID=\"201\" Path=\"\"/></ActionsAndPaths>", {}},
      {"damaged", "<ActionsAndPaths><Action ActionID=\"201\" Path=\"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(N(RGUIFileBrowser::LastPathsFile()), c.xml);
    auto* browser = new RGUIFileBrowser(true);
    std::map<int, std::string> read;
    for (const auto& [id, path] : browser->GetActionFolders()) read[id] = N(path);
    EXPECT_EQ(read, c.expected);
    browser->DeleteLater();
    DeleteQueuedControls();
  }
}

TEST_F(FileBrowserTest, PicksAreWrittenByNameInActionOrderAndNothingWithoutEntries) {
  Put(folders.pictures + "/Trip/a.png");
  Put(folders.music + "/b.mp3");
  Put(folders.documents + "/c.txt");
  // A request without a kind writes no file.
  ShowAt(folders.documents);
  TapRow("c.txt");
  EXPECT_FALSE(RGUIFileBrowser::IsOpen());
  EXPECT_FALSE(fs::exists(N(RGUIFileBrowser::LastPathsFile())));
  // Audio (202) first, then a picture (201): written in ascending order.
  AskForAudio();
  TapRow("b.mp3");
  AskForPicture();
  TapRow("Trip");
  TapRow("a.png");
  RXMLDocument doc;
  ASSERT_TRUE(doc.Parse(W(Written()))) << Written();
  const RXMLTag& rootTag = doc.GetRoot();
  EXPECT_EQ(N(rootTag.GetName()), "ActionsAndPaths");
  ASSERT_EQ(rootTag.GetChildCount(), 2u);
  const std::pair<int, std::string> expected[] = {{201, folders.pictures + "/Trip"},
                                                  {202, folders.music}};
  for (uint32_t i = 0; i < 2; ++i) {
    const RXMLTag* tag = rootTag.GetChildAt(i);
    EXPECT_EQ(N(tag->GetName()), "Action");
    EXPECT_EQ(tag->GetAttributeInt(u"ActionID", -1), expected[i].first);
    ASSERT_NE(tag->GetAttribute(u"Path"), nullptr);
    EXPECT_EQ(N(*tag->GetAttribute(u"Path")), expected[i].second);
  }
  EXPECT_EQ(requester->received,
            (std::vector<TextReceiver::Answer>{
                {1, folders.documents + "/c.txt"},
                {5019, folders.music + "/b.mp3"},
                {5011, folders.pictures + "/Trip/a.png"}}));
}

TEST_F(FileBrowserTest, ThePictureFilterListsMatchingFilesAndEveryFolder) {
  const std::string folder = folders.pictures + "/Mixed";
  Put(folder + "/A.JPG");
  Put(folder + "/b.jpeg");
  Put(folder + "/a.txt");
  Put(folder + "/noext");
  Put(folder + "/Full/inner.txt");
  fs::create_directories(folder + "/Empty.png");
  ASSERT_TRUE(RFile::BrowsePictureFile(5011, 0, requester, u"Select Image", W(folder), 0, 0));
  TopFrames(2);
  std::vector<std::string> titles = Titles();
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"A.JPG", "Empty.png", "Full", "b.jpeg"}));
  EXPECT_EQ(N(Row("Full")->GetHiddenInfo()), "IsFolder");
  EXPECT_EQ(N(Row("Empty.png")->GetHiddenInfo()), "IsFolder");
  EXPECT_EQ(N(Row("A.JPG")->GetHiddenInfo()), "");
  // A folder is opened, not picked.
  TapRow("Empty.png");
  EXPECT_EQ(N(Browser()->GetCurrentFolder()), folder + "/Empty.png");
  EXPECT_TRUE(requester->received.empty());
}

TEST_F(FileBrowserTest, ThePathBarNamesEveryFolderAndItsButtonsGoThere) {
  const std::string projects = folders.base + "/Data/Projects";
  fs::create_directories(projects);
  ShowAt(projects);
  std::vector<std::string> expected{"/"};
  std::vector<std::string> parts;
  for (const auto& part : fs::path(projects)) {
    if (part != "/") parts.push_back(part.string());
  }
  for (size_t i = 0; i + 1 < parts.size(); ++i) expected.push_back(parts[i] + "  /");
  expected.push_back("Projects");
  EXPECT_EQ(PathLabels(), expected);
  // The button before the last one goes to Data.
  RGUIToolBar* bar = Browser()->GetPathBar();
  TapControl(bar->GetButton(bar->GetItemCount() - 2));
  EXPECT_EQ(N(Browser()->GetCurrentFolder()), folders.base + "/Data");
  EXPECT_EQ(PathLabels().back(), "Data");
  // The first one goes to the root.
  TapControl(Browser()->GetPathBar()->GetButton(0));
  EXPECT_EQ(N(Browser()->GetCurrentFolder()), "/");
  EXPECT_EQ(PathLabels(), std::vector<std::string>{"/"});
}

TEST_F(FileBrowserTest, TheBackButtonIsHiddenOnlyAtTheRoot) {
  // The first folder below the root (the temporary home lies under it).
  const std::string top = "/" + std::next(fs::path(folders.base).begin())->string();
  struct Case {
    std::string folder;
    bool back;
    std::string after;  // the folder a tap on back goes to
  };
  const Case cases[] = {
      {"/", false, "/"},
      {top, true, "/"},
      {folders.documents, true, folders.base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ShowAt(c.folder);
    EXPECT_EQ(Browser()->GetBackButton()->bVisible, c.back);
    if (c.back) {
      TapControl(Browser()->GetBackButton());
      EXPECT_EQ(N(Browser()->GetCurrentFolder()), c.after);
    }
    Escape();
  }
}

TEST_F(FileBrowserTest, PlacesAreTheUserFoldersInOrder) {
  AskForPicture();
  // Drive, Desktop, Documents, Pictures, Music, Videos; no Camera, no
  // Downloads.
  EXPECT_EQ(PlaceCommands(), (std::vector<int>{4000, 4064, 4001, 4004, 4016, 4032}));
  struct Case {
    int index;
    std::string folder;
  };
  const Case cases[] = {{5, folders.videos}, {2, folders.documents}, {1, folders.desktop},
                        {4, folders.music}, {3, folders.pictures}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    TapControl(Browser()->GetPlacesBar()->GetButton(c.index));
    EXPECT_EQ(N(Browser()->GetCurrentFolder()), c.folder);
  }
  // Drive offers the one root in a menu; choosing it goes there.
  TapControl(Browser()->GetPlacesBar()->GetButton(0));
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetMenuItemCount(), 1);
  TopFrames(30);
  TapControl(menu->GetButton(0));
  EXPECT_EQ(N(Browser()->GetCurrentFolder()), "/");
  EXPECT_EQ(PathLabels(), std::vector<std::string>{"/"});
}

TEST_F(FileBrowserTest, TheNextPictureRequestStartsAtTheLastPickAndAudioInMusic) {
  const std::string trips = folders.documents + "/Trips";
  Put(trips + "/sea.png");
  AskForPicture();
  EXPECT_EQ(N(Browser()->GetCurrentFolder()), folders.pictures);
  EXPECT_EQ(Browser()->GetFilter(),
            (std::set<std::u16string>{u"jpg", u"jpeg", u"png", u"tga", u"bmp", u"gif"}));
  TapControl(Browser()->GetPlacesBar()->GetButton(2));  // Documents
  TapRow("Trips");
  TapRow("sea.png");
  EXPECT_FALSE(RGUIFileBrowser::IsOpen());
  EXPECT_EQ(requester->received,
            (std::vector<TextReceiver::Answer>{{5011, trips + "/sea.png"}}));
  // The browser went after its answer; the next one reads the file again.
  TopFrames(3);
  EXPECT_EQ(Browser(), nullptr);
  AskForPicture();
  EXPECT_EQ(N(Browser()->GetCurrentFolder()), trips);
  Escape();
  AskForAudio();
  EXPECT_EQ(N(Browser()->GetCurrentFolder()), folders.music);
  EXPECT_EQ(Browser()->GetFilter().count(u"3gp"), 1u);
  EXPECT_EQ(Browser()->GetFilter().count(u"png"), 0u);
}

TEST_F(FileBrowserTest, EscapeAndTheCloseButtonPostTheCancelId) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    requester->received.clear();
    ShowAt(folders.documents, 7);
    if (way == 0) {
      Escape();
    } else {
      TapControl(Browser()->GetCloseButton());
    }
    EXPECT_FALSE(RGUIFileBrowser::IsOpen());
    EXPECT_EQ(requester->received, (std::vector<TextReceiver::Answer>{{7, ""}}));
  }
}

TEST_F(FileBrowserTest, NewFolderAnswersEachNameWithAMessageOrTheListedFolder) {
  const std::string folder = folders.documents + "/Work";
  fs::create_directories(folder + "/Old");
  Put(folder + "/Notes");
  struct Case {
    std::string name;
    std::string message;  // empty: the folder is made and listed
  };
  const Case cases[] = {
      {"", "Please enter a folder name"},
      {"Old", "The folder already exists"},
      {"Notes", "Failed to create folder"},          // a file holds the name
      {std::string(300, 'n'), "Failed to create folder"},  // longer than a name may be
      {"New", ""},
  };
  ShowAt(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 10));
    CloseAllActionBars();
    TopFrames(2);
    TapControl(Browser()->GetItemList()->GetNewButton());
    RGUIInputDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(N(dialog->GetTitle()->GetText()), "Create New Folder");
    dialog->GetEditBox(0)->SetText(W(c.name).c_str());
    TopFrames(2);
    TapControl(dialog->GetOkButton());
    EXPECT_EQ(OpenDialog(), nullptr);
    const std::vector<std::string> bars = ActionBarTexts();
    if (c.message.empty()) {
      EXPECT_TRUE(bars.empty());
      EXPECT_TRUE(fs::is_directory(folder + "/" + c.name));
      ASSERT_NE(Row(c.name), nullptr);
      EXPECT_EQ(N(Row(c.name)->GetHiddenInfo()), "IsFolder");
    } else {
      ASSERT_FALSE(bars.empty());
      EXPECT_EQ(bars.back(), c.message);
      std::error_code error;
      if (!c.name.empty()) {
        EXPECT_EQ(fs::is_directory(folder + "/" + c.name, error), c.name == "Old");
      }
    }
    EXPECT_TRUE(RGUIFileBrowser::IsOpen());
  }
}

// The browser posts a pick with its row as sender and closes; the closed
// page is drawn at the frame's end, before the answer is delivered. The
// picture must still reach the editor.
class FileBrowserEditorTest : public BrowserFixture<EditorCommandTest> {
 protected:
  void SetUp() override {
    BrowserFixture<EditorCommandTest>::SetUp();
    // The picture's load is kept, not run: its start is what counts here.
    KeepStartedJobs();
  }
  void TearDown() override {
    RBackgroundTasks::SetStarter(nullptr);
    BrowserFixture<EditorCommandTest>::TearDown();
    // The kept load runs once its view is gone: it then only frees itself
    // (run while the view lives, it would wait for a texture upload).
    RunKeptJobs();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      TopFrames(1);
      editor->Update();
      editor->Tick();
    }
  }
};

TEST_F(FileBrowserEditorTest, APickedPictureReachesTheNode) {
  ASSERT_FALSE(editor->IsModified());
  RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", true);
  const std::string png = folders.pictures + "/dot.png";
  // The smallest picture there is: one white pixel.
  const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
      0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F,
      0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
      0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x09, 0xFB, 0x03, 0xFD, 0x2A, 0x86, 0xE3, 0x8A, 0x00, 0x00,
      0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  Put(png, std::string(reinterpret_cast<const char*>(kPng), sizeof(kPng)));
  RGUIVevoMapNode* node = Node(400, 300, 200, 100);
  Select(node);
  editor->Enable();
  ASSERT_TRUE(Send(5010));
  Frames(2);
  ASSERT_TRUE(RGUIFileBrowser::IsOpen());
  EXPECT_EQ(N(Browser()->GetCurrentFolder()), folders.pictures);
  // Without a fade the closed page is hidden at once, so the draw right
  // after the pick already finds it closed.
  Browser()->SetFade(false);
  RGUIDetailListItem* row = Row("dot.png");
  ASSERT_NE(row, nullptr);
  // A tap on the picture's name; the page closes in the frame that takes
  // it.
  Frames(40);
  const RPointF at = Centre(row->GetTitleControl()->GetScreenRect(true, false));
  Push(513, at.x, at.y);
  Push(514, at.x, at.y);
  Frames(3);
  EXPECT_FALSE(RGUIFileBrowser::IsOpen());
  EXPECT_EQ(N(editor->sPendingContentPath), png);
  // The node took the picture: the editor marked the map changed and
  // started loading the picked file for it.
  EXPECT_TRUE(editor->IsModified());
  EXPECT_FALSE(KeptJobs().empty());
  Frames(3);
  EXPECT_EQ(Browser(), nullptr);
  RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", false);
}

}  // namespace
}  // namespace filebrowser
