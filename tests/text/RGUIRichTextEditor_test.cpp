// The node notes editor: the layout tables of its three modes, the kept
// mode per owner key across a settings save and load, Escape and outside
// presses, the save and cancel messages (sender, unscaled heights), the
// format button options, and notes never dropped when the editor is hidden
// from outside or opened again.
#include "text/RGUIRichTextEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RSettings.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RScreenScale.h"
#include "render/RFont.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"

namespace {

constexpr int kSave = 501;
constexpr int kCancel = 502;
const char16_t* const kGroup = u"RGUIRichTextEditor";

struct Message {
  int id;
  RGUIControl* sender;
  std::u16string text;
  bool hasFormat;
  float height;
};

class Owner : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override {
    Message m{id, sender, data1 ? static_cast<const char16_t*>(data1) : u"", data2 != nullptr,
              0};
    if (data2) m.height = static_cast<RSpriteTextFormat*>(data2)->fDefaultTextHeight;
    messages.push_back(m);
    return true;
  }
  std::vector<Message> messages;
};

RInputEvent Press(float x, float y) {
  RInputEvent e;
  e.uMessage = 513;
  e.fX = e.fRawX = x;
  e.fY = e.fRawY = y;
  e.bHasPosition = true;
  return e;
}

RInputEvent Escape() {
  RInputEvent e;
  e.uMessage = 9999;
  return e;
}

class NotesEditorTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }
  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    RSettings::RemoveGroup(u"App", kGroup);
    notes = new RGUIRichTextEditor(true);
    owner = new Owner();
    palette = std::make_unique<RXMLTag>(u"Palette");
  }
  void TearDown() override {
    notes->Close();
    delete notes;
    delete owner;
    RSettings::RemoveGroup(u"App", kGroup);
    RSettings::Save();
    SetDpi(150, 150);
    GuiTest::TearDown();
  }
  void OpenWith(bool docked, const std::u16string& key, bool maximise,
                const RSpriteTextFormat* format = nullptr, bool palettes = false,
                RGUIControl* sender = nullptr, const std::u16string& text = u"notes") {
    RXMLTag* p = palettes ? palette.get() : nullptr;
    const RColorRGBA white(255, 255, 255, 255);
    if (docked) {
      notes->OpenDocked(u"Title", text, format, 20, white, white, white, 0, 0, kSave, kCancel,
                        owner, p, p, p, sender, key, maximise);
    } else {
      notes->Open(u"Title", text, format, 20, white, white, white, 0, 0, kSave, kCancel, owner,
                  p, p, p, sender, key, maximise);
    }
    notes->Update();
  }
  std::vector<Message> Deliver() {
    RInput::DeliverQueuedMessages();
    std::vector<Message> out = owner->messages;
    owner->messages.clear();
    return out;
  }
  static float W(const RGUIControl* c) {
    return IsTargetSet(c->RawTargetWidth()) ? c->RawTargetWidth() : c->iWidth;
  }
  static float Hgt(const RGUIControl* c) {
    return IsTargetSet(c->RawTargetHeight()) ? c->RawTargetHeight() : c->iHeight;
  }
  static RRectF Rect(const RGUIControl* c) {
    return {c->GetTargetY(), c->GetTargetX(), c->GetTargetY() + Hgt(c), c->GetTargetX() + W(c)};
  }

  RGUIRichTextEditor* notes = nullptr;
  Owner* owner = nullptr;
  std::unique_ptr<RXMLTag> palette;
};

TEST_F(NotesEditorTest, FactoryMakesAHiddenClosedNotesEditorAndClonesIt) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(60, false));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ctControlType, 60);
  EXPECT_TRUE(made->bUseDPI);
  EXPECT_FALSE(made->bVisible);
  EXPECT_FALSE(made->HasText());
  auto* made60 = static_cast<RGUIRichTextEditor*>(made.get());
  EXPECT_FALSE(made60->IsOpen());
  EXPECT_EQ(made60->GetEditor()->iScrollOnActivation, 0);
  EXPECT_EQ(made60->GetEditor()->iScrollOnDeactivation, 0);
  EXPECT_TRUE(made60->GetEditor()->bClipboardItemsInFormatToolBar);
  EXPECT_FALSE(made60->GetEditor()->bSnapshotUse);
  EXPECT_EQ(made60->GetEditor()->GetTextColor(), RColorRGBA(20, 20, 20, 254));

  made60->GetEditor()->SetText(u"copied");
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(made.get()));
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<RGUIRichTextEditor*>(clone.get());
  EXPECT_EQ(copy->ctControlType, 60);
  EXPECT_EQ(std::u16string(copy->GetEditor()->GetText()), u"copied");
  EXPECT_FALSE(copy->IsOpen());
  // The copy's parts report to the copy.
  EXPECT_EQ(copy->GetSaveButton()->commandReceiver, copy);
  EXPECT_EQ(copy->GetEditor()->pReceiver, copy);
}

// The three layout tables, at the design DPI (one unit one pixel).
TEST_F(NotesEditorTest, LayoutTablesFullScreenCompactAndDocked) {
  struct Case {
    float w, h;
    bool docked;
    RGUIRichTextEditor::Mode mode;
    RRectF editor;  // top, left, bottom, right
    float saveX, cancelX, maxX, buttonY, buttonH;
    bool title;
  };
  const float p = 15, q = 45, g = 10, h = q - g;
  const Case cases[] = {
      // Full-screen, normal: (W - 4p, H - 2q) at (2p, q), buttons hanging at -5.
      {800, 600, false, RGUIRichTextEditor::kFullScreen, {q, 2 * p, 600 - q, 800 - 2 * p},
       800 - (2 * g + 100), 800 - (2 * g + 200), 800 - (1.5f * h + 200 + 2 * g), -5, h, true},
      // Portrait below 300: still normal.
      {200, 280, false, RGUIRichTextEditor::kFullScreen, {q, 2 * p, 280 - q, 200 - 2 * p},
       200 - (2 * g + 50), 200 - (2 * g + 100), 200 - (1.5f * h + 100 + 2 * g), -5, h, false},
      // Landscape below 300: compact, no title.
      {800, 250, false, RGUIRichTextEditor::kCompact, {p, 4 * p, 250 - q, 800 - 4 * p},
       800 - (2 * g + 100), 800 - (2 * g + 200), 800 - (0.99f * q + 200 + 2 * g), -7,
       0.66f * q, false},
      // Docked at three widths: (W - 2p, 250 - q) at (p, p), buttons on the editor's top.
      {800, 600, true, RGUIRichTextEditor::kDockedMode, {p, p, 250 - q + p, 800 - p},
       800 - (70 + 100), 800 - (70 + 200), 800 - (70 + 1.5f * h + 200), p - h, h, false},
      {1200, 900, true, RGUIRichTextEditor::kDockedMode, {p, p, 250 - q + p, 1200 - p},
       1200 - (70 + 100), 1200 - (70 + 200), 1200 - (70 + 1.5f * h + 200), p - h, h, false},
      {320, 600, true, RGUIRichTextEditor::kDockedMode, {p, p, 250 - q + p, 320 - p},
       320 - (70 + 80), 320 - (70 + 160), 320 - (70 + 1.5f * h + 160), p - h, h, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.docked ? " docked" : ""));
    SetScreenRect({0, 0, c.h, c.w});
    GetSavedScreenRect(true);
    OpenWith(c.docked, u"", true);
    notes->Update();
    EXPECT_EQ(notes->IsDocked(), c.docked);
    EXPECT_EQ(notes->GetMode(), c.mode);
    EXPECT_FLOAT_EQ(W(notes), c.w);
    EXPECT_FLOAT_EQ(Hgt(notes), c.docked ? 250 : c.h);
    const RRectF e = Rect(notes->GetEditor());
    EXPECT_FLOAT_EQ(e.left, c.editor.left);
    EXPECT_FLOAT_EQ(e.top, c.editor.top);
    EXPECT_FLOAT_EQ(e.right, c.editor.right);
    EXPECT_FLOAT_EQ(e.bottom, c.editor.bottom);
    EXPECT_NEAR(notes->GetSaveButton()->GetTargetX(), c.saveX, 1e-3);
    EXPECT_NEAR(notes->GetCancelButton()->GetTargetX(), c.cancelX, 1e-3);
    EXPECT_NEAR(notes->GetMaximiseButton()->GetTargetX(), c.maxX, 1e-3);
    EXPECT_NEAR(notes->GetSaveButton()->GetTargetY(), c.buttonY, 1e-3);
    EXPECT_NEAR(Hgt(notes->GetSaveButton()), c.buttonH, 1e-3);
    EXPECT_EQ(notes->IsTitleShown(), c.title);
    notes->Close();
    EXPECT_FALSE(IsAnySlideInShown());
  }
}

// A key never stored opens docked; -104 keeps full-screen under the key
// through a settings save and load, and the next opening follows it.
TEST_F(NotesEditorTest, KeptModeDecidesTheNextOpening) {
  OpenWith(false, u"map1", true);
  EXPECT_TRUE(notes->IsDocked());
  EXPECT_TRUE(IsAnySlideInShown());
  notes->OnCommand(RGUIRichTextEditor::kMaximiseId, nullptr, nullptr, nullptr);
  EXPECT_FALSE(notes->IsDocked());
  EXPECT_FALSE(IsAnySlideInShown());
  EXPECT_TRUE(RSettings::GetBool(u"App", kGroup, u"map1", false));
  RSettings::Save();
  RSettings::SetBool(u"App", kGroup, u"map1", false);
  RSettings::Load();
  EXPECT_TRUE(RSettings::GetBool(u"App", kGroup, u"map1", false));
  notes->OnCommand(RGUIRichTextEditor::kCancelId, nullptr, nullptr, nullptr);
  EXPECT_FALSE(notes->IsOpen());
  EXPECT_TRUE(notes->GetSettingsKey().empty());

  OpenWith(false, u"map1", true);
  EXPECT_FALSE(notes->IsDocked());
  notes->Close();
  // Kept full-screen wins over OpenDocked too.
  OpenWith(true, u"map1", true);
  EXPECT_FALSE(notes->IsDocked());
  notes->Close();

  // Back to docked writes false.
  OpenWith(false, u"map1", true);
  notes->OnCommand(RGUIRichTextEditor::kMaximiseId, nullptr, nullptr, nullptr);
  EXPECT_TRUE(notes->IsDocked());
  EXPECT_FALSE(RSettings::GetBool(u"App", kGroup, u"map1", true));
  notes->Close();

  // Without the maximise button -104 does nothing and no key decides.
  OpenWith(false, u"map2", false);
  EXPECT_FALSE(notes->IsDocked());
  notes->OnCommand(RGUIRichTextEditor::kMaximiseId, nullptr, nullptr, nullptr);
  EXPECT_FALSE(notes->IsDocked());
  EXPECT_FALSE(RSettings::HasGroup(u"App", kGroup) &&
               RSettings::GetString(u"App", kGroup, u"map2", u"absent") != u"absent");
}

// OpenDocked stays docked: the opening no longer hides the editor itself.
TEST_F(NotesEditorTest, OpenDockedStaysDockedWithoutAKeptMode) {
  OpenWith(true, u"", true);
  EXPECT_TRUE(notes->IsOpen());
  EXPECT_TRUE(notes->IsDocked());
  EXPECT_EQ(GetSlideInSide(notes), kSlideInBottom);
  EXPECT_TRUE(Deliver().empty());
}

TEST_F(NotesEditorTest, EscapeAndOutsidePresses) {
  struct Case {
    bool docked;
    RInputEvent event;
    bool consumed;
  };
  // Docked the strip is the bottom 250 of 600.
  const Case cases[] = {
      {false, Escape(), true},
      {true, Escape(), true},
      {true, Press(400, 100), false},  // outside the strip: the page gets it
  };
  for (const Case& c : cases) {
    OpenWith(c.docked, u"", false);
    const RRectF frame{0, 0, 600, 800};
    EXPECT_EQ(notes->HandleInput(frame, 1.0f, &c.event, true), c.consumed);
    EXPECT_TRUE(notes->IsOpen());
    notes->Close();
  }
  // A full-screen editor covers everything: a press on its overlay,
  // outside its own parts, goes nowhere else.
  OpenWith(false, u"", false);
  const RInputEvent press = Press(5, 590);
  EXPECT_TRUE(notes->HandleInput(RRectF{0, 0, 600, 800}, 1.0f, &press, true));
  // Positioned outside the control's own rectangle (a parent frame offset).
  EXPECT_TRUE(notes->HandleInput(RRectF{700, 0, 1300, 800}, 1.0f, &press, true));
  notes->Close();
  // Nothing reacts while closed.
  const RInputEvent esc = Escape();
  EXPECT_FALSE(notes->HandleInput(RRectF{0, 0, 600, 800}, 1.0f, &esc, true));
}

// Save reports the given sender and heights in design units; Cancel reports
// the notes editor and saves nothing.
TEST_F(NotesEditorTest, SaveAndCancelMessages) {
  SetDpi(225, 225);
  TestControl node;
  RSpriteTextFormat format;
  format.fDefaultTextHeight = 25;
  OpenWith(false, u"", false, &format, true, &node, u"first");
  EXPECT_TRUE(notes->GetEditor()->bFormatButtonEnabled);
  EXPECT_FLOAT_EQ(notes->GetOpeningFormat().fDefaultTextHeight, 37.5f);
  notes->OnCommand(RGUIRichTextEditor::kSaveId, nullptr, nullptr, nullptr);
  EXPECT_FALSE(notes->IsOpen());
  std::vector<Message> got = Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, kSave);
  EXPECT_EQ(got[0].sender, &node);
  EXPECT_EQ(got[0].text, u"first");
  ASSERT_TRUE(got[0].hasFormat);
  EXPECT_FLOAT_EQ(got[0].height, 25);

  OpenWith(false, u"", false, &format, true, &node, u"second");
  notes->OnCommand(RGUIRichTextEditor::kCancelId, nullptr, nullptr, nullptr);
  got = Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, kCancel);
  EXPECT_EQ(got[0].sender, notes);
  EXPECT_FALSE(notes->IsOpen());

  // Without a sender the notes editor reports itself.
  OpenWith(false, u"", false, nullptr, false, nullptr, u"third");
  notes->Save();
  got = Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].sender, notes);
}

TEST_F(NotesEditorTest, FormatButtonOnlyWithAFormatAndAllPalettes) {
  RSpriteTextFormat format;
  OpenWith(false, u"", false, &format, true);
  EXPECT_TRUE(notes->GetEditor()->bFormatButtonEnabled);
  EXPECT_FLOAT_EQ(notes->GetEditor()->GetFormatToolBarScale(), 0.4f);
  EXPECT_FALSE(notes->GetEditor()->bFormatButtonFollowsSelection);
  notes->Close();
  OpenWith(true, u"", false, &format, true);
  EXPECT_FLOAT_EQ(notes->GetEditor()->GetFormatToolBarScale(), 0.58f);
  notes->Close();
  OpenWith(false, u"", false, nullptr, true);
  EXPECT_FALSE(notes->GetEditor()->bFormatButtonEnabled);
  EXPECT_FLOAT_EQ(notes->GetEditor()->GetFormatToolBarScale(), 0.66f);
  notes->Close();
  OpenWith(false, u"", false, &format, false);
  EXPECT_FALSE(notes->GetEditor()->bFormatButtonEnabled);
}

// A docked editor hidden by the slide-in machinery (another bottom
// slide-in, the owner's commit and close) saves first; an opening that
// replaces an open session saves it to its own sender.
TEST_F(NotesEditorTest, NotesAreNotLostWhenHiddenOrReplaced) {
  TestControl first, second;
  OpenWith(true, u"", false, nullptr, false, &first, u"typed");
  EXPECT_TRUE(HideSlideIns(false, nullptr));
  EXPECT_FALSE(notes->IsOpen());
  EXPECT_FALSE(notes->IsDocked());
  std::vector<Message> got = Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, kSave);
  EXPECT_EQ(got[0].sender, &first);
  EXPECT_EQ(got[0].text, u"typed");

  OpenWith(true, u"", false, nullptr, false, &first, u"one");
  OpenWith(true, u"", false, nullptr, false, &second, u"two");
  got = Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].sender, &first);
  EXPECT_EQ(got[0].text, u"one");
  EXPECT_TRUE(notes->IsDocked());

  // Cancel of a docked editor saves nothing.
  notes->OnCommand(RGUIRichTextEditor::kCancelId, nullptr, nullptr, nullptr);
  got = Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, kCancel);
  EXPECT_FALSE(IsAnySlideInShown());
  // The owner's commit and close of a full-screen editor saves too.
  OpenWith(false, u"", false, nullptr, false, &second, u"full");
  notes->HideSlideIn();
  EXPECT_FALSE(notes->IsOpen());
  got = Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].sender, &second);
  EXPECT_EQ(got[0].text, u"full");
  // The owner's plain Close saves nothing.
  OpenWith(false, u"", false, nullptr, false, &first, u"x");
  notes->Close();
  EXPECT_TRUE(Deliver().empty());
}

}  // namespace
