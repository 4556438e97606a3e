// The content tool bar of an interactive map editor: the items of every
// kind of content, the states a text, its clipboard and an audio player
// give them, when a build is refused or hides the bars, the "More" menu's
// switch driven by pointer input, and scrolling to the selection.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/RClipboardText.h"
#include "foundation/RSettings.h"
#include "gui/content/RGUIAlarm.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/content/RGUIListView.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "styles/RThemeStyles.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUIRichTextEditor.h"
#include "text/RTextEditState.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "ContentToolBarSupport.h"

namespace {

using A = RVevoMapContentToolBar;

// The ids live in a function-local static because the command handler installed in SetUp captures
// nothing. They therefore outlive a single test, so SetUp clears them, and a test that makes
// several passes has to clear them again itself.
std::vector<int>& Posted() {
  static std::vector<int> ids;
  return ids;
}

constexpr char16_t kPencil[] = u"Icons/Simple/64x64/Pencil2";
constexpr char16_t kResize[] = u"Icons/Simple/64x64/Resize2";
constexpr char16_t kFont[] = u"Icons/Simple/64x64/Text";
constexpr char16_t kDelete[] = u"GUI/ContextMenu/Delete";
// The expected last item of a built bar. The last two fields of a BarItem are left to their
// defaults here, which stand for an enabled and shown item.
const BarItem kMore{4024, u"Icons/Simple/64x64/3DotVertical", u"More"};

// Writes the application-wide setting that decides whether items carry labels. It outlives the
// fixture, so both SetUp and TearDown put it back to true.
void SetShowToolbarText(bool on) { RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", on); }

// Builds an 800 by 600 editor in edit mode under the test root, with an in-memory clipboard and a
// command handler that records ids in place of the real one. Tests call the tool bar's static
// functions on this editor and read the result back through the bar's items, the editor's flags
// and Posted().
class ContentToolBarTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    InstallTextEditing();
    ReRegisterSharedControls();
    // The installed pointer refers to a member of this fixture, so TearDown has to uninstall it
    // before the fixture is destroyed. With it in place the state of "Paste" depends on what a
    // test puts here and not on the desktop's clipboard.
    RClipboardText::Install(&clipboard);
    clipboard.Empty();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    // What reaches the editor's command answer.
    RVevoMapEditorUi::Table t;
    // Records the id and reports the command as handled.
    t.onCommand = [](RGUIVevoMapEditor*, int id, RGUIControl*, void*, void*) {
      Posted().push_back(id);
      return true;
    };
    RVevoMapEditorUi::Install(t);
    Posted().clear();
    // Labels must be on before a test builds a bar, because the expected items are written with
    // their labels.
    SetShowToolbarText(true);
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->SetSize(800, 600);
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(800, 600);
    // Edit mode is a precondition for the tests: in view mode a build hides the bars instead of
    // filling them.
    editor->EnterEditMode();
    bar = editor->pContentToolBar;
    // A fatal failure in SetUp makes the framework skip the test body, so tests can use the bar
    // without checking it for null.
    ASSERT_NE(bar, nullptr);
    // The shell offers input to the top layer first, the front-most first.
    app.onEvent = [this](const RInputEvent& event) {
      // The order is copied into a local vector, since handling an event may add or remove top
      // layer controls during the walk.
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        // A control may have been deleted by an earlier one's handler, so it is checked before it
        // is called. The first control that takes the event ends the walk, and the root sees only
        // what the whole layer declined.
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    // The handler captures this fixture, so it is dropped before anything is torn down.
    app.onEvent = nullptr;
    SetShowToolbarText(true);
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    WidgetTest::TearDown();
    // Comes after the base class teardown, so controls that go away there still find a clipboard
    // installed, and before the member it points to is destroyed.
    RClipboardText::Install(nullptr);
    RTextFormatUi::Reset();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  // A fresh build for the item, as after a selection change (which hides
  // the bars first).
  std::vector<BarItem> Build(RGUIVevoMapNodeChild* item) {
    // An unforced build leaves a bar that is marked as shown as it is. Clearing the flag is what
    // makes the next call build for the new item; without it the second Build in a test would
    // return the first one's items.
    editor->bContentToolBarShown = false;
    A::BuildContentToolBar(editor, item, false);
    return ItemsOf(bar);
  }
  // Puts a text into editing and returns it. Text, size and an update come first so that
  // activation meets a laid out control. The caller has to deactivate the text again before the
  // next case, because the editing state is shared through a single instance. The check is a
  // non-fatal one because a fatal one cannot be used in a function that returns a value.
  RGUIEditTextMultiline* Edited(RGUIEditTextMultiline* text) {
    text->SetText(u"A title");
    text->SetSize(200, 40);
    text->Update();
    EXPECT_TRUE(text->SetActivated(true, nullptr, true, false));
    return text;
  }

  RMemoryClipboard clipboard;
  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  RGUIToolBar* bar = nullptr;
};

// ---- Items ----

TEST_F(ContentToolBarTest, EveryKindOfContentGetsItsItemsThenMore) {
  // The control comes from a factory and not from a stored pointer because each case runs twice,
  // once per label setting, and needs a new control each time.
  struct Case {
    const char* name;
    std::function<RGUIControl*()> make;
    std::vector<BarItem> items;  // before "More", labels on
  };
  // Shared by the multi-line and single-line rows. The two trailing flags are enabled, then shown:
  // "Move" is enabled but hidden because the text is not being edited, while "Paste" is shown but
  // disabled. An item that does not apply stays in the bar with its flag off, so positions do not
  // shift.
  const std::vector<BarItem> text = {
      {4014, kPencil, u"Edit"},
      {4018, u"Icons/Simple/64x64/Move", u"Move", true, false},
      {4046, kFont, u"Style"},
      {6008, u"Icons/Simple/64x64/AddChild", u"Child"},
      {6009, u"Icons/Simple/64x64/AddSibling", u"Sibling"},
      {4050, u"GUI/ContextMenu/Copy", u"Copy"},
      {4051, u"GUI/ContextMenu/Cut", u"Cut"},
      // The clipboard is empty.
      {4052, u"GUI/ContextMenu/Paste", u"Paste", false, true},
      {4053, u"GUI/ContextMenu/SelectAll", u"Select All"},
      {4023, kDelete, u"Delete"}};
  // The last two rows expect an empty list, which means a bar holding just "More": content of an
  // unlisted kind, and an item with null content, still produce a shown bar.
  const Case cases[] = {
      {"image",
       [] { return new RGUIImageView(true); },
       {{4013, kResize, u"Resize"},
        {4015, u"Icons/Simple/64x64/Crop", u"Crop"},
        {4061, u"Icons/Simple/64x64/RotateCW?FlipH=true", u"Rotate"},
        {4060, u"Icons/Simple/64x64/RotateCW", u"Rotate"},
        {4062, u"Icons/Simple/64x64/HorizontalArrows", u"Flip"},
        {4063, u"Icons/Simple/64x64/VerticalArrows", u"Flip"},
        {4023, kDelete, u"Delete"}}},
      {"multi-line text", [] { return new RGUIEditTextMultiline(true); }, text},
      {"single-line text", [] { return new RGUIEditTextSingleline(true); }, text},
      {"audio",
       [] { return new RGUIAudioPlayer(true); },
       {{4013, kResize, u"Resize"},
        {4014, kPencil, u"Edit"},
        {4020, u"Icons/Simple/64x64/Play", u"Play"},
        {4023, kDelete, u"Delete"}}},
      {"hyperlink",
       [] { return new RGUIHyperLink(true); },
       {{4014, kPencil, u"Edit"},
        {4029, u"Icons/Simple/64x64/Search", u"Browse"},
        {4023, kDelete, u"Delete"}}},
      {"check box",
       [] { return new RGUICheckBox(true); },
       {{4014, kPencil, u"Edit"},
        {4019, u"Icons/Simple/64x64/Check", u"Toggle"},
        {4046, kFont, u"Font"},
        {4023, kDelete, u"Delete"}}},
      {"radio button",
       [] { return new RGUIRadioButton(true); },
       {{4014, kPencil, u"Edit"},
        {4019, u"Icons/Simple/64x64/Record", u"Toggle"},
        {4046, kFont, u"Font"},
        {4023, kDelete, u"Delete"}}},
      {"list",
       [] { return new RGUIDetailListWithBar(true); },
       {{4013, kResize, u"Resize"}, {4014, kPencil, u"Edit"}, {4023, kDelete, u"Delete"}}},
      {"alarm",
       [] { return new RGUIAlarm(true); },
       {{4014, kPencil, u"Edit"}, {4046, kFont, u"Font"}, {4023, kDelete, u"Delete"}}},
      {"calendar event",
       [] { return new RGUICalendarEvent(true); },
       {{4014, kPencil, u"Edit"}, {4046, kFont, u"Font"}, {4023, kDelete, u"Delete"}}},
      {"table",
       [] { return new RGUISpreadSheet(true); },
       {{4014, kPencil, u"Edit"}, {4023, kDelete, u"Delete"}}},
      {"a kind without items", [] { return new TestControl(77); }, {}},
      {"no content", [] { return nullptr; }, {}},
  };
  // The second pass repeats the table with labels off. Commands, icons and flags must stay the
  // same and just the label text goes, including that of "More", which is appended before the
  // labels are cleared.
  for (bool labels : {true, false}) {
    SetShowToolbarText(labels);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (labels ? ", labels" : ", no labels"));
      RGUIVevoMapNodeChild* item = AddContentItem(editor, c.make(), 0);
      std::vector<BarItem> expected = c.items;
      expected.push_back(kMore);
      for (BarItem& e : expected) {
        if (!labels) e.label.clear();
      }
      EXPECT_EQ(Build(item), expected);
      EXPECT_TRUE(editor->bContentToolBarShown);
      EXPECT_TRUE(bar->bVisible);
      // The editor must be the target of each item, "More" included, or a press would not reach
      // the editor's command handling.
      for (int i = 0; i < bar->GetItemCount(); ++i) {
        EXPECT_EQ(bar->GetItemRecord(i)->target, editor) << i;
      }
    }
  }
}

// The text's state decides five of its items and its side buttons:
// editing swaps "Edit" for "Move", "Child" and "Sibling" are for a text in
// its node, "Paste" needs text on the clipboard.
TEST_F(ContentToolBarTest, ATextsStateDecidesItsItemsAndSideButtons) {
  // Placement is the value handed to AddContentItem: 0 puts the text inside its node, 1 attaches
  // it. The four rows vary editing, placement and clipboard so that no two of the expected columns
  // are equal throughout, and a mix-up of conditions shows.
  struct Case {
    const char* name;
    bool editing;
    int placement;
    const char* clipboardText;  // null: empty
    bool edit, move, childAndSibling, paste;
  };
  const Case cases[] = {
      {"resting, inside, empty clipboard", false, 0, nullptr, true, false, true, false},
      {"edited, inside, text to paste", true, 0, "pasted", false, true, true, true},
      {"resting, attached, text to paste", false, 1, "pasted", true, false, false, true},
      {"edited, attached, empty clipboard", true, 1, nullptr, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.clipboardText) {
      clipboard.SetForeignText(c.clipboardText);
    } else {
      clipboard.Empty();
    }
    auto* text = new RGUIEditTextMultiline(true);
    RGUIVevoMapNodeChild* item = AddContentItem(editor, text, c.placement);
    // Editing has to begin before the build, which reads the text's state at that moment.
    if (c.editing) Edited(text);
    const std::vector<BarItem> items = Build(item);
    // Ten text items and "More" make 11 in each state, which is why the fixed indices below are
    // valid. For the second row, edited inside a node with text to paste, index 0 is hidden, 1, 3
    // and 4 are shown, and 7 is enabled.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0].command, 4014);
    EXPECT_EQ(items[0].shown, c.edit);
    EXPECT_EQ(items[1].command, 4018);
    EXPECT_EQ(items[1].shown, c.move);
    EXPECT_EQ(items[3].shown, c.childAndSibling);
    EXPECT_EQ(items[4].shown, c.childAndSibling);
    EXPECT_EQ(items[7].command, 4052);
    EXPECT_EQ(items[7].enabled, c.paste);
    EXPECT_TRUE(editor->pTextSizeButton->bVisible);
    EXPECT_TRUE(editor->pTextEditorButton->bVisible);
    // Only a text being edited gets the format button and keeps the bar
    // and its buttons pressable.
    EXPECT_EQ(text->pFormatButton != nullptr && IsControlAlive(text->pFormatButton) &&
                  text->pFormatButton->bVisible,
              c.editing);
    // The set is compared as a whole, so a resting text must have no attached controls at all, and
    // an edited one must have these three and nothing besides.
    const std::set<RGUIControl*> companions =
        c.editing ? std::set<RGUIControl*>{bar, editor->pTextSizeButton, editor->pTextEditorButton}
                  : std::set<RGUIControl*>{};
    EXPECT_EQ(text->EditAttachedControls(), companions);
    // Ends the edit before the next case adds another text, so that a resting case does not start
    // with an older text still being edited.
    if (c.editing) text->SetActivated(false, nullptr, true, false);
  }
  // Another kind hides the side buttons again.
  Build(AddContentItem(editor, new RGUIImageView(true), 0));
  // The last text case left both buttons visible, so these checks show that the image's build hid
  // them.
  EXPECT_FALSE(editor->pTextSizeButton->bVisible);
  EXPECT_FALSE(editor->pTextEditorButton->bVisible);
}

// Editing a text offers its format button only where the text itself
// offers formatting: a single-line box has none, so no dead button shows.
TEST_F(ContentToolBarTest, TheFormatButtonShowsOnlyForATextThatFormats) {
  struct Case {
    const char* name;
    std::function<RGUIEditTextMultiline*()> make;
    bool button;
  };
  // The single-line control goes through the same base class pointer as the multi-line one, so the
  // two rows run the same steps and differ just in the control's own answer about formatting.
  const Case cases[] = {
      {"multi-line", [] { return new RGUIEditTextMultiline(true); }, true},
      {"single-line", [] { return new RGUIEditTextSingleline(true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIEditTextMultiline* text = c.make();
    RGUIVevoMapNodeChild* item = AddContentItem(editor, text, 0);
    Edited(text);
    const std::vector<BarItem> items = Build(item);
    ASSERT_EQ(items.size(), 11u);
    // Shows that the build did see the text as edited. Without this a missing format button could
    // simply mean that activation had failed.
    EXPECT_TRUE(items[1].shown);  // "Move"
    // The null check and the liveness check come before the visibility is read, because the button
    // may not exist or may already have been deleted.
    const bool shown = text->pFormatButton != nullptr && IsControlAlive(text->pFormatButton) &&
                       text->pFormatButton->bVisible;
    EXPECT_EQ(shown, c.button);
    text->SetActivated(false, nullptr, true, false);
  }
}

TEST_F(ContentToolBarTest, PlayIsDisabledWhileThePlayerIsActivated) {
  for (bool activated : {false, true}) {
    SCOPED_TRACE(activated ? "activated" : "resting");
    auto* player = new RGUIAudioPlayer(true);
    RGUIVevoMapNodeChild* item = AddContentItem(editor, player, 0);
    if (activated) {
      ASSERT_TRUE(player->SetActivated(true, nullptr, true, false));
    }
    const std::vector<BarItem> items = Build(item);
    // Four audio items and "More". The play item keeps its place at index 2 in both passes and
    // just its enabled flag changes.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[2].command, 4020);
    EXPECT_EQ(items[2].enabled, !activated);
    if (activated) player->SetActivated(false, nullptr, true, false);
  }
}

// ---- When a build happens ----

TEST_F(ContentToolBarTest, ABarAlreadyShownIsRebuiltOnlyWhenForced) {
  RGUIVevoMapNodeChild* image = AddContentItem(editor, new RGUIImageView(true), 0);
  RGUIVevoMapNodeChild* table = AddContentItem(editor, new RGUISpreadSheet(true), 0);
  A::BuildContentToolBar(editor, image, false);
  const std::vector<BarItem> imageItems = ItemsOf(bar);
  // Keeping the first button's pointer lets the test tell a bar that was left alone from one that
  // was rebuilt with equal items.
  RGUIButton* first = bar->GetButton(0);
  ASSERT_EQ(imageItems.size(), 8u);

  // The item differs but the build is not forced, so the bar keeps the image's eight items, seven
  // of its own and "More".
  A::BuildContentToolBar(editor, table, false);
  EXPECT_EQ(ItemsOf(bar), imageItems);
  EXPECT_EQ(bar->GetButton(0), first);

  // The user switched the labels off: the bar is rebuilt at once.
  SetShowToolbarText(false);
  // The same call with force set replaces the items although the bar is already shown: the table's
  // two and "More", now with empty labels.
  A::BuildContentToolBar(editor, table, true);
  EXPECT_EQ(ItemsOf(bar), (std::vector<BarItem>{{4014, kPencil, u""},
                                                 {4023, kDelete, u""},
                                                 {kMore.command, kMore.icon, u""}}));
}

// A map job refuses the build; a preview, view mode or the open notes
// editor hide the bars instead. The auto-save does not stand in the way.
TEST_F(ContentToolBarTest, BuildsAreRefusedOrHideTheBarsWhenNotNow) {
  // A refused build leaves both the items and the shown flag alone. A hiding one clears the flag
  // but leaves the old items in the bar. Just a real build replaces the items.
  enum Outcome { kRefused, kHidden, kBuilt };
  struct Case {
    const char* name;
    std::function<void(RGUIVevoMapEditor*)> set;
    std::function<void(RGUIVevoMapEditor*)> undo;
    Outcome outcome;
  };
  const auto open = [](RGUIVevoMapEditor* e) {
    e->pNotesEditor->Open(u"Notes", u"", nullptr, 20, RColorRGBA(0, 0, 0, 255),
                          RColorRGBA(255, 255, 255, 255), RColorRGBA(255, 255, 255, 255), 0, 0, 0,
                          0, nullptr, nullptr, nullptr, nullptr, nullptr, u"", false);
    ASSERT_TRUE(e->pNotesEditor->IsOpen());
  };
  const Case cases[] = {
      {"loading", [](auto* e) { e->SetLoading(true); }, [](auto* e) { e->SetLoading(false); },
       kRefused},
      {"saving", [](auto* e) { e->SetSaving(true); }, [](auto* e) { e->SetSaving(false); },
       kRefused},
      {"importing", [](auto* e) { e->SetImporting(true); },
       [](auto* e) { e->SetImporting(false); }, kRefused},
      {"view mode", [](auto* e) { e->EnterViewMode(); }, [](auto* e) { e->EnterEditMode(); },
       kHidden},
      {"not interactive", [](auto* e) { e->bInteractive = false; },
       [](auto* e) { e->bInteractive = true; }, kHidden},
      {"notes editor open", open, [](auto* e) { e->pNotesEditor->Close(); }, kHidden},
      {"auto-saving", [](auto* e) { e->bAutoSaving.exchange(1); },
       [](auto* e) { e->bAutoSaving.exchange(0); }, kBuilt},
  };
  RGUIVevoMapNodeChild* image = AddContentItem(editor, new RGUIImageView(true), 0);
  RGUIVevoMapNodeChild* table = AddContentItem(editor, new RGUISpreadSheet(true), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from a shown image bar of eight items. This also brings the bar back after
    // a case that hid it.
    const std::vector<BarItem> imageItems = Build(image);
    c.set(editor);
    // The build is forced, so a bar that stays unchanged is due to the editor's state and not to
    // the bar being shown already.
    A::BuildContentToolBar(editor, table, true);
    const std::vector<BarItem> after = ItemsOf(bar);
    c.undo(editor);
    // The item count tells whose bar is present: 3 for the table, 8 for the image. A refused case
    // gives 8 with the flag set, a hidden one 8 with it cleared, and auto-saving 3 with it set.
    EXPECT_EQ(after.size(), c.outcome == kBuilt ? 3u : imageItems.size());
    EXPECT_EQ(editor->bContentToolBarShown, c.outcome != kHidden);
  }
}

TEST_F(ContentToolBarTest, ANewBarDetachesTheResizer) {
  RGUIVevoMapNodeChild* image = AddContentItem(editor, new RGUIImageView(true), 0);
  // Attaches to the same image the bar is then built for, so the detachment comes from the build
  // itself and not from a change of item.
  editor->pResizer->Attach(image, false, false, false, 10, 1000, 10, 1000);
  ASSERT_TRUE(editor->pResizer->bAttached);
  Build(image);
  EXPECT_FALSE(editor->pResizer->bAttached);
  EXPECT_EQ(editor->pResizer->pTarget, nullptr);
}

// The content, or the caret of a text being edited, is panned into the
// canvas's view with its margin.
TEST_F(ContentToolBarTest, ABuildBringsTheContentIntoView) {
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "edited text" : "resting text");
    auto* text = new RGUIEditTextMultiline(true);
    RGUIVevoMapNodeChild* item = AddContentItem(editor, text, 0);
    RGUIControl* node = item->GetParent();
    // The node lies far outside the 800 by 600 canvas, so with the scroll position at 0 the target
    // starts out of sight and the checks can pass only after a pan.
    node->SetPosition(3000, 2000);
    node->SetSize(300, 100);
    item->SetPosition(20, 20);
    item->SetSize(200, 40);
    // The new positions are laid out before the scroll position is reset, and the second update
    // applies that reset, so each pass starts from the same view.
    canvas->OnLayoutInvalidated();
    canvas->Update();
    canvas->SetScrollPositionImmediate(0, 0);
    canvas->Update();
    if (editing) Edited(text);
    Build(item);
    // The pan is animated, so the clock is stepped 120 times by 16, 1920 in total, before the
    // final position is read.
    for (int i = 0; i < 120; ++i) {
      AdvanceClock(16);
      canvas->Update();
      canvas->Tick();
    }
    // For an edited text the caret is what must be visible, since the text itself could be larger
    // than the view. The caret control is looked up after the build and the pan.
    RGUIControl* target = editing ? static_cast<RGUIControl*>(
                                        RTextEditState::GetInstance().GetCaretControl())
                                  : text;
    const RRectF view = canvas->GetScreenRect(true, false);
    const RRectF shown = target->GetScreenRect(true, false);
    // Both rectangles are in screen coordinates, so they compare directly. The target has to clear
    // each of the four edges by at least 39, not merely be inside the view.
    EXPECT_GE(shown.left, view.left + 39);
    EXPECT_LE(shown.right, view.right - 39);
    EXPECT_GE(shown.top, view.top + 39);
    EXPECT_LE(shown.bottom, view.bottom - 39);
    if (editing) text->SetActivated(false, nullptr, true, false);
  }
}

// ---- The "More" menu ----

TEST_F(ContentToolBarTest, TheMoreMenuSwitchShowsTheSettingAndPostsTheChange) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "labels on" : "labels off");
    SetShowToolbarText(on);
    Posted().clear();
    Build(AddContentItem(editor, new RGUIImageView(true), 0));
    // "More" is the last item of the bar, so its button serves as the menu's anchor.
    A::ShowContentMoreMenu(editor, bar->GetButton(bar->GetItemCount() - 1));
    // The top layer's queue is processed before the layer is searched for the new menu.
    ProcessTopLayerQueue();
    std::vector<RGUIContextMenu*> menus;
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c, RGUIContextMenu::kType) && c->bVisible)
        menus.push_back(static_cast<RGUIContextMenu*>(c));
    }
    // Exactly one menu may be visible, which holds in the second pass because the first deletes
    // its own at the end.
    ASSERT_EQ(menus.size(), 1u);
    RGUIContextMenu* menu = menus[0];
    EXPECT_FLOAT_EQ(menu->GetTextHeight(), 20);
    ASSERT_EQ(menu->GetList()->GetItemCount(), 1);
    RGUIControl* row = menu->GetList()->GetItem(0);
    // The kind is checked before the cast, so a row of another type fails the test instead of
    // being read as a switch with text.
    ASSERT_TRUE(IsControlAlive(row, 81));
    auto* labelled = static_cast<RGUISwitchWithText*>(row);
    EXPECT_EQ(std::u16string(labelled->GetLabel()->GetText()), u"Show toolbar text ");
    RGUISwitch* inner = labelled->GetSwitch();
    // The switch must start from the stored setting, as the click below is expected to toggle it.
    EXPECT_EQ(inner->bON, on);
    EXPECT_FALSE(inner->bDisableOnClick);

    // The user clicks the switch in the open menu.
    for (int i = 0; i < 60; ++i) {
      AdvanceClock(16);
      menu->Update();
      menu->Tick();
    }
    const RRectF r = inner->GetScreenRect(true, false);
    // The click goes through the fixture's event handler, which offers it to the top layer before
    // the root, so it must find the switch inside the menu.
    Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Runs until the switch is gone or 120 steps have passed. Delivering messages may delete the
    // menu, so its liveness is checked again in each step before it is updated.
    for (int i = 0; i < 120 && IsControlAlive(inner); ++i) {
      AdvanceClock(16);
      RInput::DeliverQueuedMessages();
      if (IsControlAlive(menu)) {
        menu->Update();
        menu->Tick();
      }
    }
    // Collects what the last step may still have queued.
    RInput::DeliverQueuedMessages();
    // The canvas's own notifications (its scroll bars settling) may come
    // first; the switch's change is the first post of anything else.
    std::vector<int> posts;
    for (int id : Posted()) {
      if (std::find(std::begin(RGUIVevoMapEditor::kCanvasIds),
                    std::end(RGUIVevoMapEditor::kCanvasIds), id) == std::end(RGUIVevoMapEditor::kCanvasIds))
        posts.push_back(id);
    }
    ASSERT_FALSE(posts.empty());
    // The posted id depends on the new state: a switch that was on is turned off by the click and
    // posts 5062, and one that was off posts 5061.
    EXPECT_EQ(posts[0], on ? 5062 : 5061);
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    // Carries out the deletions just requested, so the next pass does not find this menu in the
    // layer.
    DeleteQueuedControls();
  }
}

TEST_F(ContentToolBarTest, NoMoreMenuInAPreviewOrOverTheNotes) {
  ProcessTopLayerQueue();
  const size_t before = GetTopLayerOrder().size();
  // Each condition is set by itself: the preview flag is restored before the notes editor opens,
  // so neither call can be turned down because of the other's state.
  editor->bInteractive = false;
  A::ShowContentMoreMenu(editor, nullptr);
  editor->bInteractive = true;
  editor->pNotesEditor->Open(u"Notes", u"", nullptr, 20, RColorRGBA(0, 0, 0, 255),
                             RColorRGBA(255, 255, 255, 255), RColorRGBA(255, 255, 255, 255), 0, 0,
                             0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"", false);
  A::ShowContentMoreMenu(editor, nullptr);
  editor->pNotesEditor->Close();
  ProcessTopLayerQueue();
  size_t menus = 0;
  // Counts living menus whether visible or not, so one that was created and then hidden would fail
  // too.
  for (RGUIControl* c : GetTopLayerOrder()) menus += IsControlAlive(c, RGUIContextMenu::kType);
  EXPECT_EQ(menus, 0u);
  // Leaves room for one extra top layer control that is not a menu, since the check above has
  // already ruled menus out.
  EXPECT_LE(GetTopLayerOrder().size(), before + 1);
}

// ---- Scrolling to the selection ----

// The canvas pans to the selected item, else the selected node, else a
// text being edited on it; open text size sliders hold it still unless
// the item's text is being edited.
TEST_F(ContentToolBarTest, ScrollToSelectionPicksItsTarget) {
  // The first four flags set up the state, and moves is expected both of the return value and of
  // the canvas's actual offset.
  struct Case {
    const char* name;
    bool selectItem, editItem, slidersOpen, selectNode;
    bool moves;
  };
  // Rows two and three differ just in editItem: open sliders stop the pan for a selected item at
  // rest, but not for one whose text is being edited. The fifth row selects nothing, so the target
  // has to come from the editing state.
  const Case cases[] = {
      {"the item", true, false, false, false, true},
      {"the item under open sliders", true, false, true, false, false},
      {"the edited item under open sliders", true, true, true, false, true},
      {"the node", false, false, false, true, true},
      {"the edited text of no selection", false, true, false, false, true},
      {"nothing", false, false, false, false, false},
  };
  // The map's content begins at the origin: the view at scroll 0 shows it,
  // not the far item.
  RGUIVevoMapNode* anchor = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  anchor->SetPosition(0, 0);
  anchor->SetSize(100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* text = new RGUIEditTextMultiline(true);
    RGUIVevoMapNodeChild* item = AddContentItem(editor, text, 0);
    RGUIVevoMapNode* node = static_cast<RGUIVevoMapNode*>(item->GetParent());
    // Far off the view, on the canvas.
    node->SetPosition(3000, 2000);
    node->SetSize(300, 100);
    item->SetPosition(20, 20);
    item->SetSize(200, 40);
    text->SetPosition(0, 0);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    canvas->SetScrollPositionImmediate(0, 0);
    canvas->Update();
    if (c.editItem) Edited(text);
    item->SetHighlighted(c.selectItem);
    // The highlight and the editor's selection pointer are set together, as a selected item has
    // both. The node below is treated the same way.
    editor->pSelectedChild = c.selectItem ? item : nullptr;
    node->SetHighlighted(c.selectNode);
    editor->pSelectedNode = c.selectNode ? node : nullptr;
    if (c.slidersOpen) {
      editor->pTextSizeButton->OpenSlider(1, 2, 3, 4, editor, 0, 200, 10, 72, 20, false, false);
      ASSERT_TRUE(editor->pTextSizeButton->IsOpen());
    }
    // The starting offsets are taken after layout and the scroll reset, so a later difference
    // comes from the pan and not from the setup.
    const float x0 = canvas->GetContentOffsetX();
    const float y0 = canvas->GetContentOffsetY();
    EXPECT_EQ(A::ScrollToSelection(editor, false), c.moves);
    // A text edited without a selection is always panned to smoothly.
    for (int i = 0; i < 120; ++i) {
      AdvanceClock(16);
      canvas->Update();
      canvas->Tick();
    }
    // A change on either axis counts as movement. In the cases that should not move, both offsets
    // must still equal their starting values after the full 120 steps.
    EXPECT_EQ(canvas->GetContentOffsetX() != x0 || canvas->GetContentOffsetY() != y0, c.moves);
    // The editor is shared by the cases, so sliders, editing and selection are undone here.
    // Otherwise the final case, which expects no target, could still find one from an earlier row.
    if (c.slidersOpen) editor->pTextSizeButton->CloseSliders();
    if (c.editItem) text->SetActivated(false, nullptr, true, false);
    item->SetHighlighted(false);
    node->SetHighlighted(false);
    editor->pSelectedChild = nullptr;
    editor->pSelectedNode = nullptr;
  }
}

}  // namespace
