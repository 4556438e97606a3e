// The content and selection commands on a node's items: what each tool bar
// command does to its kinds, taps and selection in and out of the pick
// modes, every recorded step undone and redone against the map's XML, and
// the failures: a replaced picture that cannot be loaded (new or old), a
// new list whose editor is cancelled. Pictures load through their jobs,
// run here on the test's thread.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "CommandTestSupport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "gui/content/RDetailListItemInfo.h"
#include "gui/content/RGUIAlarm.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RSoundEngine.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "platform/PlatformShell.h"
#include "render/RGLCaps.h"
#include "tests/gui/content/AudioTestSupport.h"
#include "tests/render/ImageFixtures.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "vevomap/editor/RVevoMapContentCommands.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"

namespace {

// OpenBars passes this to IsControlAlive before it casts a control to RGUIActionBar, so it must
// stay the type number of that class.
constexpr int kActionBarType = 33;

// The queue is static because both the captureless starter and the static RunJobs reach it without
// a fixture. It therefore outlives a test, and SetUp has to empty it.
std::vector<RProcessRequest>& StartedJobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

// The starter only queues jobs and the launcher only records its arguments, so a test decides when
// a picture finishes loading and no outside program runs. Tests insert an item with Item, send
// command ids to the editor with Send, and compare step counts or the text from Settled.
class ContentCommandsTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    // Picture jobs run when the test says; bitmaps stay off the GPU.
    RGLCaps::SetGraphicsInitialized(false);
    RGLCaps::SetQuitting(true);
    StartedJobs().clear();
    // Returning true reports the job as started although it is only stored. The request is moved
    // out of the caller's reference, so the queued copy is the one that runs later.
    RBackgroundTasks::SetStarter([](RProcessRequest& job) {
      StartedJobs().push_back(std::move(job));
      return true;
    });
    // The lambda holds this fixture's pointer, which is why TearDown takes the launcher away
    // before the fixture is gone.
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
    folder = TestEnv::MakeTempDir("content");
    node = Node(400, 300, 200, 100);
    editor->Enable();
  }
  // Leftover jobs and their messages are run first, while the editor and its controls still exist
  // for them to reach. Then the global hooks and the quitting flag are put back, and the base
  // class tears down last.
  void TearDown() override {
    RunJobs();
    RInput::DeliverQueuedMessages();
    Platform::SetLauncher(nullptr);
    RBackgroundTasks::SetStarter(nullptr);
    RGLCaps::SetQuitting(false);
    EditorCommandTest::TearDown();
  }
  // Plays the background thread on the test's own thread. Delivering a round's messages can start
  // further loads, which the next round picks up. Four rounds at most keep a job that restarts
  // itself from hanging the test; whatever is left stays queued.
  static void RunJobs() {
    for (int round = 0; round < 4 && !StartedJobs().empty(); ++round) {
      std::vector<RProcessRequest> jobs;
      // The list is swapped out before it is walked: a job that starts another one appends to the
      // shared queue, which would otherwise invalidate this loop.
      jobs.swap(StartedJobs());
      for (RProcessRequest& job : jobs) job.procedure(nullptr, job.argument);
      RInput::DeliverQueuedMessages();
    }
  }
  std::u16string Picture(const std::string& name, int w, int h) {
    return RStringUtils::ToUTF16(ImageFixtures::WriteFile(
        folder, name, ImageFixtures::Png(ImageFixtures::Corners(w, h, 3), w, h, 3)));
  }
  // An item of the content on the node, selected as a tap selects it.
  RGUIVevoMapNodeChild* Item(RGUIControl* content, bool inside = true) {
    // Inserting the content records one undo step, so a test that counts steps reads GetCount
    // after calling this.
    RGUIVevoMapNodeChild* child = RVevoMapNodeGeometry::InsertContentChild(node, content, inside);
    EXPECT_NE(child, nullptr);
    editor->pSelectedChild = child;
    child->SetHighlighted(true);
    Frames(1);
    return child;
  }
  // The image comes back with its load merely queued. The picture arrives with the next RunJobs,
  // and until then the turn and flip commands do nothing to it.
  RGUIImageView* NewImage(const std::u16string& path) {
    auto* image = new RGUIImageView(true);
    image->SetSize(120, 80);
    image->LoadImage(path, u"", false, false, 0, 0);
    return image;
  }
  RGUIEditTextMultiline* NewText(const char16_t* text) {
    auto* box = static_cast<RGUIEditTextMultiline*>(RGUIEditTextMultiline::Create(true));
    box->SetText(text);
    box->SetSignificance(3);
    return box;
  }
  // Top-layer controls wait in a queue before they join the order, so the queue is processed first
  // or a bar just shown would be missed. Bars already asked to hide are left out. The order is
  // kept, and tests take back() as the newest bar.
  static std::vector<RGUIActionBar*> OpenBars() {
    std::vector<RGUIActionBar*> bars;
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) bars.push_back(bar);
    }
    return bars;
  }
  static std::vector<std::u16string> OpenBarTexts() {
    std::vector<std::u16string> texts;
    for (RGUIActionBar* bar : OpenBars()) texts.push_back(bar->pMessage->GetText());
    return texts;
  }
  // The map's XML with nothing selected and its layout settled (undo and
  // redo deselect, and selection marks are written).
  std::string Settled() {
    // Loads finish first because a picture that arrives later could still change the layout that
    // is about to settle.
    RunJobs();
    // The first three flags let go of nodes, content and lines. Callers are left with nothing
    // selected and must use Reselect before they send another command to an item.
    editor->DeselectAll(true, true, true, false);
    node->LayoutContent(false, false);
    RelayoutFromTop(node);
    Frames(3);
    // Positions settle to within a millionth: two decimals are compared.
    static const std::regex kFraction("(\\.[0-9]{2})[0-9]+");
    // Digits past the second decimal are cut off, so 12.345678 becomes 12.34, while 12.5 stays as
    // it is.
    return std::regex_replace(MapXml(), kFraction, "$1");
  }
  // Where two XML texts first differ, for the failure message.
  static std::string Around(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // A difference at 350 shows characters 150 to 549 of both texts. The start is never past i,
    // which is within both lengths, so substr cannot throw even when one text is a prefix of the
    // other.
    const size_t from = i > 200 ? i - 200 : 0;
    return a.substr(from, 400) + "\n----\n" + b.substr(from, 400);
  }
  // The item selected again, as a tap selects it.
  void Reselect(RGUIVevoMapNodeChild* child) {
    // Unlike Item, this inserts nothing and records no step, so it can be used between two counts.
    editor->pSelectedChild = child;
    child->SetHighlighted(true);
  }
  // The edit as the user makes it, then undone and redone: the map's XML
  // before the edit comes back with undo, the XML after it with redo.
  template <typename Edit>
  void ExpectUndoRedo(RGUIVevoMapNodeChild* child, Edit edit, int code) {
    // Settled deselects, so it runs before the item is selected for the edit. The same settling is
    // applied to all four texts, which leaves the edit as the difference between them.
    const std::string before = Settled();
    const int steps = editor->GetCount();
    Reselect(child);
    edit();
    // A replaced or changed picture may finish through a job, so jobs run before the steps are
    // counted.
    RunJobs();
    Frames(2);
    // A failed ASSERT leaves just this helper; the calling test goes on with its next line.
    ASSERT_EQ(editor->GetCount(), steps + 1);
    EXPECT_EQ(editor->LastChangeCode(), code);
    const std::string after = Settled();
    EXPECT_NE(after, before);
    ASSERT_TRUE(editor->Undo());
    const std::string undone = Settled();
    // Compared with == and not EXPECT_EQ, so that a failure prints the short stretch from Around
    // and not two whole maps.
    EXPECT_TRUE(undone == before) << Around(undone, before);
    ASSERT_TRUE(editor->Redo());
    const std::string redone = Settled();
    EXPECT_TRUE(redone == after) << Around(redone, after);
  }
  // An index without a record counts as hidden.
  static bool ItemShown(RGUIToolBar* bar, int index) {
    const RGUIMenuItem* item = bar->GetItemRecord(index);
    return item && item->visible;
  }

  std::string folder;
  RGUIVevoMapNode* node = nullptr;
  // One entry per launch, each the full argument list.
  std::vector<std::vector<std::string>> launched;
};

// ---- Tool bar commands by kind ----

TEST_F(ContentCommandsTest, ResizeAttachesTheHandlesWithTheKindsLimits) {
  struct Row {
    const char* what;
    RGUIControl* content;
    bool inside;
    float limits[4];
  };
  // The limits stand in the order minimum width, maximum width, minimum height, maximum height.
  // Check boxes and radio buttons have a wider minimum (100) and a smaller maximum (800) than
  // texts and images (25 and 2000).
  const Row rows[] = {
      {"check box", new RGUICheckBox(true), true, {100, 800, 20, 800}},
      {"radio button", new RGUIRadioButton(true), false, {100, 800, 20, 800}},
      {"text", NewText(u"words"), true, {25, 2000, 25, 2000}},
      {"image", new RGUIImageView(true), false, {25, 2000, 25, 2000}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RGUIVevoMapNodeChild* child = Item(r.content, r.inside);
    // Inserting the item is itself a change, so the flag is cleared for the check below to speak
    // for the command alone.
    editor->SetModified(false);
    EXPECT_TRUE(Send(4013, editor->pContentToolBar));
    RGUIResizer* resizer = editor->pResizer;
    ASSERT_TRUE(resizer->bAttached);
    EXPECT_EQ(resizer->pTarget, child);
    // An item placed outside the node is resized about its centre, one inside is not.
    EXPECT_EQ(resizer->bResizeAboutCentre, !r.inside);
    EXPECT_EQ((std::vector<float>{resizer->fMinWidth, resizer->fMaxWidth, resizer->fMinHeight,
                                  resizer->fMaxHeight}),
              std::vector<float>(r.limits, r.limits + 4));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_FALSE(editor->bContentToolBarShown);
    // Detached so that the next row finds handles attached by its own command.
    resizer->Detach();
  }
}

TEST_F(ContentCommandsTest, ToggleChecksBoxesAndOnlyMarksOtherKindsChanged) {
  auto* box = new RGUICheckBox(true);
  Item(box);
  Send(4019);
  EXPECT_TRUE(box->IsChecked());
  Send(4019);
  EXPECT_FALSE(box->IsChecked());
  Item(NewText(u"plain"));
  // Taken with MapXml and not Settled, because Settled would deselect the item that the command
  // needs. The selection is the same in both texts, so its marks don't matter.
  const std::string before = MapXml();
  editor->SetModified(false);
  Send(4019);
  EXPECT_TRUE(editor->IsModified());
  EXPECT_EQ(MapXml(), before);
}

TEST_F(ContentCommandsTest, BrowseOpensOnlySafeLinks) {
  struct Row {
    const char16_t* link;
    bool opened;
  };
  const Row rows[] = {{u"https://example.com/a", true},
                      {u"mailto:someone@example.com", true},
                      {u"javascript:alert(1)", false}};
  for (const Row& r : rows) {
    auto* link = new RGUIHyperLink(true);
    link->SetLink(r.link);
    Item(link);
    launched.clear();
    // The command reports itself handled for the refused link too; the refusal shows in launched
    // staying empty.
    EXPECT_TRUE(Send(4029));
    ASSERT_EQ(launched.size(), r.opened ? 1u : 0u) << RStringUtils::ToUTF8(r.link);
    if (r.opened) {
      // The address is the last argument, whatever the launcher puts before it.
      EXPECT_EQ(launched[0].back(), RStringUtils::ToUTF8(r.link));
    }
  }
}

TEST_F(ContentCommandsTest, EditingTimedContentSaysItIsNotSupported) {
  for (RGUIControl* content : {RGUIAlarm::Create(true), RGUICalendarEvent::Create(true)}) {
    // An alert left by the previous kind would make the check pass by itself, so it is closed
    // first.
    CloseSharedAlert();
    Item(content);
    Send(4014);
    EXPECT_TRUE(IsAlertShown());
  }
}

TEST_F(ContentCommandsTest, EditingATextActivatesItAndSwapsEditForMove) {
  RGUIEditTextMultiline* text = NewText(u"to edit");
  RGUIVevoMapNodeChild* child = Item(text);
  // The bar is built for this item first, since the checks below read its entries by index: 0 is
  // Edit and 1 is Move.
  RVevoMapContentToolBar::BuildContentToolBar(editor, child, true);
  Send(4014);
  EXPECT_TRUE(text->bActivated);
  EXPECT_EQ(editor->pSelectedNode, node);
  RGUIToolBar* bar = editor->pContentToolBar;
  EXPECT_FALSE(ItemShown(bar, 0));
  EXPECT_TRUE(ItemShown(bar, 1));
  // 4018 goes back from editing to moving: the text is deactivated and the two entries trade
  // places again.
  Send(4018);
  EXPECT_FALSE(text->bActivated);
  EXPECT_TRUE(ItemShown(bar, 0));
  EXPECT_FALSE(ItemShown(bar, 1));
}

TEST_F(ContentCommandsTest, DeleteOnAnEditedSelectionTakesOnlyTheSelection) {
  RGUIEditTextMultiline* text = NewText(u"keep cut");
  RGUIVevoMapNodeChild* child = Item(text);
  Send(4014);
  ASSERT_TRUE(text->bActivated);
  // The range from 4 to 8 covers the space and "cut" of the eight characters, so "keep" is what
  // remains.
  text->GetContent()->SelectRange(4, 8, RColorRGBA(255, 255, 150, 200));
  ASSERT_TRUE(HasTextSelection());
  Send(4023);
  EXPECT_EQ(std::u16string(text->GetText()), u"keep");
  // The item must still be on its node: with text selected, 4023 deletes characters and not the
  // item.
  EXPECT_EQ(child->GetParent(), node);
}

// ---- Taps and selection ----

TEST_F(ContentCommandsTest, ATapEndingAResizeDragKeepsTheSelection) {
  struct Row {
    float moved;
    bool kept;
  };
  // The limit lies at 15 units of vertical movement: 14 counts as a plain tap and lets the handles
  // go, 15 counts as the end of a drag and keeps them.
  const Row rows[] = {{14, false}, {15, true}, {40, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.moved);
    Select(node);
    editor->pResizer->Attach(node, true, false, false, 25, 8000, 25, 8000);
    // The distance is measured from the press point to the last pointer position. The offset goes
    // through DpiScaleY, so the limit holds in unscaled units on any screen density.
    node->MutablePressState().ptPress = {500, 350};
    SetLastPointerPosition(500, 350 + DpiScaleY(r.moved));
    Send(4001, node);
    EXPECT_EQ(editor->pResizer->bAttached, r.kept);
    EXPECT_EQ(editor->pSelectedNode, node);
    editor->pResizer->Detach();
  }
}

TEST_F(ContentCommandsTest, ATapSelectsTheNodeOutsideThePickModes) {
  RGUIVevoMapNode* other = Node(100, 100, 120, 60);
  Select(other);
  // While a new parent is being picked, the tap must not move the selection, so the other node
  // stays selected.
  editor->bReattachPickMode = true;
  Send(4001, node);
  EXPECT_EQ(editor->pSelectedNode, other);
  editor->bReattachPickMode = false;
  Send(4001, node);
  EXPECT_EQ(editor->pSelectedNode, node);
  EXPECT_TRUE(node->bHighlighted);
  EXPECT_FALSE(other->bHighlighted);
  EXPECT_TRUE(editor->pCornerBar1->IsExpanded());
}

TEST_F(ContentCommandsTest, ContentTappedInAPickModeAsksForANode) {
  struct Row {
    bool crossLink;
    std::vector<std::u16string> buttons;
  };
  const Row rows[] = {{true, {u"Cancel"}}, {false, {u"Make Root", u"Cancel"}}};
  for (const Row& r : rows) {
    // Both modes are off while the item is inserted and selected; the flags sit on the editor and
    // would carry over from the previous row.
    editor->bCrossLinkPickMode = editor->bReattachPickMode = false;
    RGUIVevoMapNodeChild* child = Item(NewText(u"picked"));
    // Bars from an earlier row may still be open, so the count is taken now and the new bar is
    // expected as exactly one more, at the back.
    const size_t shown = OpenBarTexts().size();
    editor->pSelectedChild = nullptr;
    editor->bCrossLinkPickMode = r.crossLink;
    editor->bReattachPickMode = !r.crossLink;
    Send(4008, child);
    EXPECT_EQ(editor->pSelectedChild, nullptr);
    // Item left the child highlighted, so the tap has to clear the mark as well as leave the
    // selection empty.
    EXPECT_FALSE(child->bHighlighted);
    const std::vector<std::u16string> texts = OpenBarTexts();
    ASSERT_EQ(texts.size(), shown + 1);
    EXPECT_EQ(texts.back(), u"Please select a node, not the content of a node.");
    std::vector<std::u16string> buttons;
    // Empty button slots and buttons without a caption are skipped, so the list holds just the
    // captions a user can read.
    for (RGUIButton* button : OpenBars().back()->pButtons)
      if (button && button->GetText() && *button->GetText()) buttons.push_back(button->GetText());
    EXPECT_EQ(buttons, r.buttons);
  }
  editor->bCrossLinkPickMode = editor->bReattachPickMode = false;
}

// ---- Undo and redo ----

TEST_F(ContentCommandsTest, PictureTurnsAndCropsUndoAndRedo) {
  RGUIVevoMapNodeChild* child = Item(NewImage(Picture("turn.png", 40, 20)));
  // The two turns share change code 7030 and the other pair shares 7031. The rows run on the same
  // picture, so each starts from what the redone row before it left.
  for (const auto& [id, code] : std::vector<std::pair<int, int>>{
           {4060, 7030}, {4061, 7030}, {4062, 7031}, {4063, 7031}}) {
    SCOPED_TRACE(id);
    ExpectUndoRedo(child, [&] { Send(id); }, code);
  }
  float crop[4] = {0.1f, 0.2f, 0.1f, 0.2f};
  RRectF frame{0, 0, 64, 72};
  // The crop values travel in the first data argument, which is typed char16_t*, hence the cast;
  // the frame goes in the second.
  ExpectUndoRedo(
      child, [&] { Send(4016, nullptr, reinterpret_cast<char16_t*>(crop), &frame); }, 7032);
}

// A sound replaced through the picker's answer (4028) and a list edited
// in the list editor (Edit, then OK: 4030) are one step each, undone and
// redone as the map was written.
TEST_F(ContentCommandsTest, ReplacedSoundAndEditedListUndoAndRedo) {
  ASSERT_TRUE(AudioTestSupport::StartSilentEngine());
  const std::string sounds = TestEnv::MakeTempDir("sounds");
  auto* player = new RGUIAudioPlayer(true);
  ASSERT_TRUE(player->LoadAudioFile(AudioTestSupport::WriteWav(sounds, "first.wav", 400)));
  RGUIVevoMapNodeChild* sound = Item(player);
  const std::u16string second = AudioTestSupport::WriteWav(sounds, "second.wav", 700);
  {
    // The player takes its volume from the sound engine whenever it lets a
    // sound go (its own concern): the volume is left out of the comparison.
    static const std::regex kVolume(" fAudioVolume=\"[^\"]*\"");
    // ExpectUndoRedo compares the text with the volume in it, so its steps are written out here
    // around this filtered version.
    const auto map = [this] { return std::regex_replace(Settled(), kVolume, ""); };
    const std::string before = map();
    const int steps = editor->GetCount();
    Reselect(sound);
    Send(4028, nullptr, second.c_str());
    ASSERT_EQ(editor->GetCount(), steps + 1);
    EXPECT_EQ(editor->LastChangeCode(), 7018);
    // Checks the live player as well as the XML, which merely shows that something in the map
    // changed.
    EXPECT_EQ(player->GetAudioFile(), second);
    const std::string after = map();
    EXPECT_NE(after, before);
    ASSERT_TRUE(editor->Undo());
    const std::string undone = map();
    EXPECT_TRUE(undone == before) << Around(undone, before);
    ASSERT_TRUE(editor->Redo());
    const std::string redone = map();
    EXPECT_TRUE(redone == after) << Around(redone, after);
  }

  auto* list = static_cast<RGUIDetailListWithBar*>(RGUIDetailListWithBar::Create(true));
  list->SetTitle(u"Groceries");
  RDetailListItemInfo milk;
  milk.sTitle = u"Milk";
  list->AddItem(milk);
  RGUIVevoMapNodeChild* groceries = Item(list);
  ExpectUndoRedo(
      groceries,
      [&] {
        // Being inside the lambda, a failed ASSERT ends the edit alone; ExpectUndoRedo then fails
        // on its step count.
        ASSERT_TRUE(Send(4014, editor->pContentToolBar));
        RGUIListEditor* lists = editor->pListEditor;
        ASSERT_TRUE(lists->IsOpen());
        RDetailListItemInfo tea;
        tea.sTitle = u"Tea";
        // The row goes into the editor's work list, and OK carries it to the list on the map: Milk
        // and Tea make the 2 items checked below.
        lists->GetWorkList()->AddItem(tea);
        lists->OnCommand(RGUIListEditor::kOk, lists->GetOkButton(), nullptr, nullptr);
        Frames(2);
        EXPECT_EQ(list->GetList()->GetItemCount(), 2);
      },
      7022);
  AudioTestSupport::StopEngine();
}

TEST_F(ContentCommandsTest, FlippingTwiceLeavesThePictureAsItWas) {
  RGUIVevoMapNodeChild* child = Item(NewImage(Picture("flip.png", 40, 20)));
  const std::string before = Settled();
  Reselect(child);
  Send(4062);
  const std::string flipped = Settled();
  EXPECT_NE(flipped, before);
  Reselect(child);
  Send(4062);
  EXPECT_EQ(Settled(), before);
  // The two flips are two steps even though they cancel out, so one undo gives the flipped picture
  // and not the first one.
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Settled(), flipped);
}

TEST_F(ContentCommandsTest, APictureStillLoadingNeitherTurnsNorRecords) {
  Item(NewImage(Picture("slow.png", 40, 20)));
  const int steps = editor->GetCount();
  // The load is still queued because nothing has called RunJobs, so all four commands must leave
  // the step count alone. After the jobs have run, the same 4062 records one step.
  for (const int id : {4060, 4061, 4062, 4063}) Send(id);
  EXPECT_EQ(editor->GetCount(), steps);
  RunJobs();
  Send(4062);
  EXPECT_EQ(editor->GetCount(), steps + 1);
}

// The node text editor (the text editor button, 4059) goes with the
// selection, whichever part of it is let go: what was typed reaches the
// text it was opened for even when that text is no longer selected. Open
// node notes are not that editor and stay.
TEST_F(ContentCommandsTest, LettingTheSelectionGoPutsTheNodeTextEditorAwayKeepingTheText) {
  struct Row {
    const char* what;
    bool nodes, content, lines;
  };
  const Row rows[] = {{"lines only", false, false, true},
                      {"content only", false, true, false},
                      {"everything", true, true, true}};
  // One editor control serves both node texts and node notes, so IsOpen alone can't tell them
  // apart; IsNodeTextEditorOpen does.
  RGUIRichTextEditor* notes = editor->pNotesEditor;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RGUIVevoMapNodeChild* child = Item(NewText(u"Draft"));
    ASSERT_TRUE(Send(4059, editor->pTextEditorButton));
    Frames(2);
    ASSERT_TRUE(RVevoMapLaunchers::IsNodeTextEditorOpen(editor));
    notes->GetEditor()->SetText(u"Final words");
    // Each row lets go of a different part. With "lines only" the item stays selected and
    // highlighted, yet the text editor closes all the same.
    editor->DeselectAll(r.nodes, r.content, r.lines, false);
    EXPECT_FALSE(notes->IsOpen());
    Frames(2);
    auto* text = static_cast<RGUIEditTextMultiline*>(child->GetContent());
    EXPECT_EQ(std::u16string(text->GetText()), u"Final words");
    EXPECT_EQ(editor->pSelectedChild == child, !r.content);
    EXPECT_EQ(child->bHighlighted, !r.content);
    // The "lines only" row still has its item selected, so everything is let go before the next
    // row.
    editor->DeselectAll(true, true, true, false);
  }
  node->sNotes = u"Remember the milk";
  // The same control is now open for notes, and the same full deselection has to leave it open.
  RVevoMapLaunchers::ShowNodeNotes(editor, node);
  ASSERT_TRUE(notes->IsOpen());
  editor->DeselectAll(true, true, true, false);
  EXPECT_TRUE(notes->IsOpen());
  notes->Close();
}

TEST_F(ContentCommandsTest, TextBoxSizeIsOneStepAndCancelRestoresBothLimits) {
  RGUIEditTextMultiline* text = NewText(u"a text box with some words in it");
  text->SetSizeLimits(true, 0, 50, 300, 20, 200, 0, false);
  RGUIVevoMapNodeChild* child = Item(text);
  int32_t width = 180;
  int32_t height = 90;
  // Opens the size sliders (4054) and moves both. Each value is passed as a pointer to an int32_t,
  // and the limits change on the text at once, before anything is accepted.
  auto moveSliders = [&] {
    Send(4054);
    EXPECT_TRUE(editor->pTextSizeButton->IsOpen());
    Send(4055, nullptr, reinterpret_cast<char16_t*>(&width));
    Send(4056, nullptr, reinterpret_cast<char16_t*>(&height));
    EXPECT_EQ(text->GetMaximumWidth(), 180);
    EXPECT_EQ(text->GetMaximumHeight(), 90);
  };
  const int steps = editor->GetCount();
  moveSliders();
  // 4058 cancels: both maxima return to the 300 and 200 set above and no step is recorded.
  Send(4058);
  EXPECT_EQ(text->GetMaximumWidth(), 300);
  EXPECT_EQ(text->GetMaximumHeight(), 200);
  EXPECT_EQ(editor->GetCount(), steps);
  ExpectUndoRedo(
      child,
      [&] {
        moveSliders();
        // 4057 accepts, and the two slider moves together make one step.
        Send(4057);
      },
      7029);
}

TEST_F(ContentCommandsTest, FontOfACalendarEventIsOneStepAndATextRecordsNothingItself) {
  RGUIControl* event = RGUICalendarEvent::Create(true);
  RGUIVevoMapNodeChild* child = Item(event);
  // Sized to its text as the font panel leaves it.
  const auto fit = [&] {
    event->FitToContent();
    event->Invalidate();
    event->Update();
    child->FitToContent();
  };
  // Fitted once before the comparison starts, so that the size in the first XML is already the one
  // that belongs to the old font.
  fit();
  ExpectUndoRedo(
      child,
      [&] {
        // 4046 opens the font change and 4047 closes it. What was altered on the event between
        // them becomes one step.
        Send(4046);
        RFont::RFontStyleInfo style = event->GetFontStyleInfo();
        style.bold = !style.bold;
        style.height += 6;
        // As the font panel applies a font.
        event->SetFontStyleInfo(style);
        fit();
        Send(4047);
      },
      7024);
  Item(NewText(u"styled"));
  const int steps = editor->GetCount();
  // The same pair of commands round a text box adds no step.
  Send(4046);
  Send(4047);
  EXPECT_EQ(editor->GetCount(), steps);
}

TEST_F(ContentCommandsTest, ReplacedPictureUndoesAndRedoes) {
  RGUIVevoMapNodeChild* child = Item(NewImage(Picture("old.png", 40, 20)));
  const std::u16string picked = Picture("new.png", 20, 40);
  // Undo and redo may load the pictures again from their files, so both files stay in the folder
  // for the whole test.
  ExpectUndoRedo(child, [&] { Send(4025, nullptr, picked.c_str()); }, 7017);
  Reselect(child);
  // The same file again changes nothing.
  const int steps = editor->GetCount();
  Send(4025, nullptr, picked.c_str());
  EXPECT_EQ(editor->GetCount(), steps);
}

// ---- A replaced picture that cannot be loaded ----

// The node and the item report their pictures' loads through their
// command slots, which hand a failure to the content commands and show
// the message themselves only for a view that is not a replacement's.
bool NodeSlot(RGUIVevoMapNode* node, int id, RGUIControl* sender, void* data1, void* data2) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  // 6064 and the failure 6065 end in this slot; other ids go on to the editor.
  if (id == 6064) return false;
  if (id == 6065) {
    // True means that the view belonged to a replacement and the content commands deal with it, so
    // no second message is shown from here.
    if (!RVevoMapContentCommands::OnReplacedImageFailed(editor, sender))
      ShowActionBarMessage(u"Failed to load the image", 0, 5000);
    return false;
  }
  return editor->OnCommand(id, sender, data1, data2);
}

bool ItemSlot(RGUIVevoMapNodeChild* child, int id, RGUIControl* sender, void* data1,
              void* data2) {
  RGUIVevoMapEditor* editor = child->GetEditor();
  // The item's slot follows the same rule with 4026 and 4027, but answers true for both.
  if (id == 4026) return true;
  if (id == 4027) {
    if (!RVevoMapContentCommands::OnReplacedImageFailed(editor, sender))
      ShowActionBarMessage(u"Failed to load the image", 0, 5000);
    return true;
  }
  return editor->OnCommand(id, sender, data1, data2);
}

// Routes picture load results through the two slots above, so that a failed load reaches
// OnReplacedImageFailed. The table is installed after the base set-up, which makes it the last one
// set.
class ReplacedPictureTest : public ContentCommandsTest {
 public:
  void SetUp() override {
    ContentCommandsTest::SetUp();
    RVevoMapEditorUi::Table t;
    t.nodeCommand = &NodeSlot;
    t.childCommand = &ItemSlot;
    RVevoMapEditorUi::Install(t);
  }
};

TEST_F(ReplacedPictureTest, APickedPictureThatFailsLeavesTheOldOneWithOneMessage) {
  const std::u16string old = Picture("kept.png", 40, 20);
  RGUIVevoMapNodeChild* child = Item(NewImage(old));
  RGUIVevoMapNodeChild* other = Item(NewImage(Picture("other.png", 30, 30)));
  // Settled also runs the queued loads, so the other picture is ready to be turned below; one
  // still loading would record nothing.
  const std::string before = Settled();
  Reselect(child);
  const int steps = editor->GetCount();
  Send(4025, nullptr, RStringUtils::ToUTF16(folder + "/missing.png").c_str());
  // A step recorded while the picture loads stays.
  Reselect(other);
  Send(4060);
  // With n steps before, the replacement makes n + 1 and the turn n + 2. The failure then takes
  // out the replacement from beneath the turn, leaving n + 1 with 7030 as the last change.
  ASSERT_EQ(editor->GetCount(), steps + 2);
  RunJobs();
  Frames(2);
  // Handling the failure can start another load, for instance of the old picture, so jobs and
  // frames run a second time.
  RunJobs();
  Frames(2);
  EXPECT_EQ(static_cast<RGUIImageView*>(child->GetContent())->GetImagePath(), old);
  EXPECT_EQ(editor->GetCount(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7030);
  EXPECT_EQ(OpenBarTexts(), std::vector<std::u16string>{u"Failed to load the image"});
  RunJobs();
  // The turn is the only one of the two steps left, so a single undo brings back the map as it
  // was.
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Settled(), before);
}

TEST_F(ReplacedPictureTest, AMissingOldPictureKeepsTheNewOne) {
  const std::u16string gone = Picture("gone.png", 40, 20);
  RGUIVevoMapNodeChild* child = Item(NewImage(gone));
  RunJobs();
  // The file goes away after its picture has loaded, so any later load of it fails. That failure
  // must neither withdraw the 7017 step nor show a message.
  std::remove(RStringUtils::ToUTF8(gone).c_str());
  const std::u16string picked = Picture("fresh.png", 20, 40);
  const int steps = editor->GetCount();
  Send(4025, nullptr, picked.c_str());
  RunJobs();
  Frames(2);
  EXPECT_EQ(static_cast<RGUIImageView*>(child->GetContent())->GetImagePath(), picked);
  EXPECT_EQ(editor->GetCount(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7017);
  EXPECT_TRUE(OpenBarTexts().empty());
}

TEST_F(ReplacedPictureTest, OnlyTheLastReplacementsViewsAreTaken) {
  Item(NewImage(Picture("one.png", 10, 10)));
  // This view took part in no replacement, so the failure is refused and left to the slot's own
  // message. It was not put on a node, so the test deletes it.
  auto* stranger = new RGUIImageView(true);
  EXPECT_FALSE(RVevoMapContentCommands::OnReplacedImageFailed(editor, stranger));
  delete stranger;
}

// ---- Lists ----

TEST_F(ContentCommandsTest, CancellingANewListsEditorUndoesNothingElse) {
  RGUIVevoMapNodeChild* first = Item(NewText(u"earlier"));
  const std::string before = Settled();
  const int steps = editor->GetCount();
  // The one step is the inserted text, which is the step that cancelling must not undo.
  ASSERT_EQ(steps, 1);
  // Added as a new list is: recorded, selected, its editor opened.
  auto* list = static_cast<RGUIDetailListWithBar*>(RGUIDetailListWithBar::Create(true));
  RGUIVevoMapNodeChild* child = Item(list);
  ASSERT_EQ(editor->GetCount(), steps + 1);
  // Opened with 4032 and 4033, as for a new list, and not through Edit (4014), so cancelling
  // removes the whole item and not just the changes to it.
  editor->pListEditor->OpenForList(list, 4032, 4033, editor);
  Frames(1);
  editor->pListEditor->OnCommand(RGUIListEditor::kCancel, editor->pListEditor->GetCancelButton(), nullptr, nullptr);
  Frames(3);
  EXPECT_EQ(editor->GetCount(), steps);
  // The item should be gone by now, so its pointer is handed to IsControlAlive and not followed.
  EXPECT_FALSE(IsControlAlive(child));
  EXPECT_EQ(editor->pSelectedChild, nullptr);
  EXPECT_EQ(editor->pSelectedNode, node);
  EXPECT_EQ(Settled(), before);
  EXPECT_EQ(first->GetParent(), node);
}

}  // namespace
