// The language dialog with the shipped language table, driven as a user
// drives it: the language button opens the menu, a menu row is chosen, OK,
// Cancel and Escape through the input ring; the font download manager's
// messages as it posts them; a table that cannot be read or has no
// languages; the pictures of the menu by menu colour.
#include "gui/widgets/RGUILangSelectionDlg.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/RAssetRegistry.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "render/RFontDownloadManager.h"
#include "support/ScopedAssetTable.h"

namespace {

// The message number Escape() pushes into the input ring; with this dialog it ends in a close that
// changes no language.
constexpr uint32_t kEscape = 9999;

// Counts the language changes that reach it.
class LanguageProbe : public TestControl {
 public:
  void OnLanguageChanged() override { ++changes; }
  int changes = 0;
};

// Puts `table` (or, with nullopt, nothing) in place of the embedded
// "XML/Lang.xml" while it lives.
class ScopedLangTable {
 public:
  // m_saved is built before this body runs, so the old assets are already held when the new list
  // goes in. With nullopt no entry is added here, and the list is installed just as m_saved hands
  // it over.
  explicit ScopedLangTable(std::optional<std::string> table) : m_table(std::move(table)) {
    std::vector<RAssetRegistry::Entry> entries = m_saved.Entries(u"XML/Lang");
    if (m_table) {
      // The entry points at the bytes of m_table, not at the parameter, which was moved from. They
      // must stay in place and unchanged while the entry is installed.
      entries.push_back({kOwnId, u"XML/Lang", u"XML/Lang.xml",
                         reinterpret_cast<const uint8_t*>(m_table->data()), m_table->size()});
    }
    ScopedAssetTable::Install(entries);
  }

 private:
  static constexpr int32_t kOwnId = 99999;
  // Declared before m_saved on purpose: members are destroyed in reverse order, so m_saved goes
  // first while these bytes still exist. Swapping the two would leave an installed entry pointing
  // at freed memory.
  std::optional<std::string> m_table;
  // Put back before the table's bytes go.
  ScopedAssetTable m_saved;
};

// Each test starts with English loaded and two probes counting language changes. TearDown undoes
// the global state a test may have altered: the top layer, the skin and the language.
class LangDialogTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(u"en"));
    probe = new LanguageProbe();
    root->AddChild(probe);
    // Given no parent, so it shows that a language change also reaches controls outside the tree
    // under root. TearDown has to delete it for the same reason.
    loose = new LanguageProbe();
    // The shell offers input to the top layer first, the front-most first.
    app.onEvent = [this](const RInputEvent& event) {
      // Cleared for each event, so after a press or release it tells about that event alone.
      handled = false;
      // A copy, because a handler may close a control and alter the layer during the walk. The
      // alive check below skips one that was closed that way.
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true)) {
          handled = true;
          return;
        }
      }
    };
  }
  void TearDown() override {
    // Also clears a dialog or menu left behind when a failed ASSERT ended the test early.
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    loose->DeleteLater();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    RLang::GetInstance().LoadLanguage(u"en");
    WidgetTest::TearDown();
  }
  // The queue is processed first so that the dialog joins the top layer; the frames then lay it
  // out, which Click needs for its coordinates. Use it only where the dialog is expected to
  // survive its opening.
  RGUILangSelectionDlg* Open() {
    RGUILangSelectionDlg* dialog = ShowLanguageSelection();
    ProcessTopLayerQueue();
    Frames(dialog);
    return dialog;
  }
  // Each step is 16 ms, so the default of two advances the clock by 32 ms. The alive check allows
  // for a dialog that closes on the way, and an open context menu is ticked along with it.
  void Frames(RGUIControl* control, int n = 2) {
    for (int i = 0; i < n; ++i) {
      AdvanceClock(16);
      ProcessTopLayerQueue();
      if (IsControlAlive(control)) control->Tick();
      if (RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu()) menu->Tick();
    }
  }
  // Takes the middle of the control's current screen rectangle, so the control must have been laid
  // out before. No frame is run afterwards; callers that need a new layout call Frames()
  // themselves.
  void Click(RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    Press(x, y);
    Release(x, y);
    // The button's command is posted rather than run during the release, so without this the click
    // would have no effect yet.
    RInput::DeliverQueuedMessages();
  }
  void Escape() {
    RInputEvent e;
    e.uMessage = kEscape;
    // A failing ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
  }
  // Opens the menu with the language button and chooses row n as the list
  // reports a choice.
  void ChooseRow(RGUILangSelectionDlg* dialog, int n) {
    // n counts from zero and matches the index in GetLanguages(): 4 is Deutsch, 5 is English.
    Click(dialog->GetLanguageButton());
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    Frames(dialog);
    menu->GetList()->SelectItem(n);
    // Stands in for a click on the row. The choice reaches the dialog within this call, so callers
    // can check the button text straight away without delivering messages.
    menu->OnCommand(RGUIContextMenu::kListSelectId, menu->GetList(), nullptr, nullptr);
  }
  // A null text becomes an empty string, so a comparison fails cleanly instead of reading through
  // null.
  static std::u16string Text(const RGUIControl* c) {
    const char16_t* t = c->GetText();
    return t ? t : u"";
  }

  LanguageProbe* probe = nullptr;
  LanguageProbe* loose = nullptr;
  bool handled = false;
  // Taken in SetUp because the skin is global and one test switches it.
  std::u16string previousSkin;
};

TEST_F(LangDialogTest, ShippedTableFillsTheListAndShowsTheLoadedLanguage) {
  RGUILangSelectionDlg* dialog = Open();
  ASSERT_TRUE(IsControlAlive(dialog));
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(dialog->bVisible);
  EXPECT_TRUE(IsInTopLayer(dialog));
  const auto& list = dialog->GetLanguages();
  ASSERT_EQ(list.size(), 28u);
  const char* codes[] = {"af", "ar", "cs", "da", "de", "en", "es", "fr", "he", "hi",
                         "hu", "it", "ja", "ko", "nl", "no", "pl", "pt", "ro", "ru",
                         "sl", "sv", "sw", "th", "tr", "uk", "vi", "zh"};
  for (size_t i = 0; i < 28; ++i) {
    // The codes are two plain ASCII letters, so copying them char by char into UTF-16 gives the
    // same text.
    EXPECT_EQ(list[i].code, std::u16string(codes[i], codes[i] + 2)) << i;
  }
  EXPECT_EQ(list[4].label, u"Deutsch (de)");
  EXPECT_EQ(Text(dialog->GetLanguageButton()), u"English (en)");
  EXPECT_EQ(dialog->GetSelectedLanguageCode(), u"en");
  EXPECT_EQ(Text(dialog->GetTitle()), u"Select Language");
  EXPECT_EQ(RFontDownloadManager::GetInstance().GetFontDownloadTarget(), dialog);
  // 350 x 180 in the middle of the 800 x 600 screen.
  EXPECT_FLOAT_EQ(dialog->iWidth, 350);
  EXPECT_FLOAT_EQ(dialog->iHeight, 180);
  // Centred: (800 - 350) / 2 = 225 across and (600 - 180) / 2 = 210 down.
  EXPECT_FLOAT_EQ(dialog->iRelativeX, 225);
  EXPECT_FLOAT_EQ(dialog->iRelativeY, 210);
  // Three gaps of 10 leave 320 for two halves of 160; two gaps and one half put OK at 180, in the
  // right half.
  EXPECT_FLOAT_EQ(dialog->GetOkButton()->iRelativeX, 20 + (350 - 30) / 2.0f);
  EXPECT_FLOAT_EQ(dialog->GetOkButton()->iRelativeY, 180 - 60);
}

TEST_F(LangDialogTest, ChoosingGermanAndOkLoadsItAndEveryControlHears) {
  RGUILangSelectionDlg* dialog = Open();
  ChooseRow(dialog, 4);
  EXPECT_EQ(Text(dialog->GetLanguageButton()), u"Deutsch (de)");
  EXPECT_EQ(RLang::GetInstance().GetCurrentCode(), u"en");  // not applied yet
  EXPECT_EQ(probe->changes, 0);
  Frames(dialog);
  Click(dialog->GetOkButton());
  EXPECT_EQ(RLang::GetInstance().GetCurrentCode(), u"de");
  EXPECT_EQ(RLang::GetInstance().GetCurrentDisplayText(), u"Deutsch (de)");
  // Exactly one notice per control: a second would mean the language was applied twice.
  EXPECT_EQ(probe->changes, 1);
  EXPECT_EQ(loose->changes, 1);
  // Closed, unregistered from the downloads, on its way out.
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(IsControlAlive(dialog));
  EXPECT_EQ(RFontDownloadManager::GetInstance().GetFontDownloadTarget(), nullptr);
  // Closing only queued the dialog for deletion, which is why IsOpen() could still be asked above.
  // After this call the pointer must not be used.
  DeleteQueuedControls();
}

TEST_F(LangDialogTest, TheCurrentLanguageCancelAndEscapeChangeNothing) {
  struct Case {
    const char* name;
    int row;
    int how;  // 0 OK, 1 Cancel, 2 Escape
  };
  // Row 5 is the language already loaded, so even OK must not send a change.
  const Case cases[] = {{"current and OK", 5, 0}, {"German and Cancel", 4, 1},
                        {"German and Escape", 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUILangSelectionDlg* dialog = Open();
    ChooseRow(dialog, c.row);
    Frames(dialog);
    if (c.how == 0) Click(dialog->GetOkButton());
    if (c.how == 1) Click(dialog->GetCancelButton());
    if (c.how == 2) Escape();
    EXPECT_FALSE(IsControlAlive(dialog));
    EXPECT_EQ(RLang::GetInstance().GetCurrentCode(), u"en");
    // The probe is not reset between cases, so zero here covers the earlier cases as well.
    EXPECT_EQ(probe->changes, 0);
    DeleteQueuedControls();
  }
}

TEST_F(LangDialogTest, MenuIdsChooseTheDialogsOwnEntriesOnly) {
  RGUILangSelectionDlg* dialog = Open();
  // No menu is open: the id alone chooses the entry, never English.
  ASSERT_EQ(RGUIContextMenu::GetOpenContextMenu(), nullptr);
  // Entry ids are 1000 plus the index: 1027 is the last of the 28 languages.
  EXPECT_TRUE(dialog->OnCommand(1000 + 27, nullptr, nullptr, nullptr));
  EXPECT_EQ(dialog->GetSelectedLanguageCode(), u"zh");
  EXPECT_EQ(Text(dialog->GetLanguageButton()), u"中文 (zh)");
  // Ids past the list choose nothing.
  EXPECT_TRUE(dialog->OnCommand(1000 + 28, nullptr, nullptr, nullptr));
  EXPECT_TRUE(dialog->OnCommand(5000, nullptr, nullptr, nullptr));
  EXPECT_EQ(dialog->GetSelectedLanguageCode(), u"zh");
  EXPECT_FALSE(dialog->OnCommand(999, nullptr, nullptr, nullptr));
}

TEST_F(LangDialogTest, DownloadMessagesRebuildTheList) {
  RGUILangSelectionDlg* dialog = Open();
  // The requested code was empty: these show the loaded language again.
  for (int id : {91, 92, 94, 95, 97}) {
    SCOPED_TRACE(id);
    // Chosen anew on every pass, since the message before has put the button back to English.
    ChooseRow(dialog, 4);  // Deutsch, not applied
    EXPECT_EQ(Text(dialog->GetLanguageButton()), u"Deutsch (de)");
    RInput::PostMessageId(dialog, id);
    RInput::DeliverQueuedMessages();
    EXPECT_EQ(Text(dialog->GetLanguageButton()), u"English (en)");
    EXPECT_TRUE(dialog->IsOpen());
    // Still 28: the list is replaced, not added to.
    EXPECT_EQ(dialog->GetLanguages().size(), 28u);
  }
  // 90 and 96 change nothing; 93 keeps the choice.
  ChooseRow(dialog, 4);
  for (int id : {90, 96, 93}) {
    SCOPED_TRACE(id);
    RInput::PostMessageId(dialog, id);
    RInput::DeliverQueuedMessages();
    EXPECT_EQ(Text(dialog->GetLanguageButton()), u"Deutsch (de)");
    EXPECT_TRUE(dialog->IsOpen());
  }
  EXPECT_EQ(RLang::GetInstance().GetCurrentCode(), u"en");
}

TEST_F(LangDialogTest, MenuPicturesFollowTheMenuColour) {
  EXPECT_EQ(RGUILangSelectionDlg::IconFolderFor({220, 230, 250, 255}), u"Icons/Lang/black/");
  // The border case: 128, 128, 129 already counts as light and gets black pictures, while an even
  // 128 grey still counts as dark and gets white ones.
  EXPECT_EQ(RGUILangSelectionDlg::IconFolderFor({128, 128, 129, 255}), u"Icons/Lang/black/");
  EXPECT_EQ(RGUILangSelectionDlg::IconFolderFor({128, 128, 128, 255}), u"Icons/Lang/white/");
  EXPECT_EQ(RGUILangSelectionDlg::IconFolderFor({35, 35, 35, 255}), u"Icons/Lang/white/");
  for (const char16_t* skin : {u"Day", u"Night"}) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUILangSelectionDlg* dialog = Open();
    Click(dialog->GetLanguageButton());
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 28);
    Frames(dialog);
    const std::u16string folder = std::u16string(skin) == u"Day" ? u"Icons/Lang/black/de"
                                                                 : u"Icons/Lang/white/de";
    RGUIControl* row = menu->GetList()->GetChild(4);
    ASSERT_NE(row, nullptr);
    // Only part of the path is compared, so whatever surrounds the folder and code does not
    // matter.
    EXPECT_NE(row->GetIconPath().find(folder), std::u16string::npos)
        << RStringUtils::ToUTF8(row->GetIconPath());
    menu->Close(false);
    dialog->Close();
    DeleteQueuedControls();
  }
}

TEST_F(LangDialogTest, PointerOutsideIsSwallowedKeysPassOn) {
  RGUILangSelectionDlg* dialog = Open();
  // The dialog starts at 225, 210, so this point is well outside it, yet the press must be
  // reported as handled.
  Press(10, 10);
  EXPECT_TRUE(handled);
  Release(10, 10);
  EXPECT_TRUE(dialog->IsOpen());
  RInputEvent key;
  key.uMessage = 256;
  key.uParam = 65;
  // Called directly to see the dialog's own answer; false leaves the event to others.
  EXPECT_FALSE(dialog->HandleInput(::GetScreenRect(), 1.0f, &key, true));
  key.uMessage = 600;  // anything else is kept
  EXPECT_TRUE(dialog->HandleInput(::GetScreenRect(), 1.0f, &key, true));
}

TEST_F(LangDialogTest, AnUnreadableTableOrNoLanguagesDeletesTheDialog) {
  const std::optional<std::string> tables[] = {
      std::nullopt, std::string("not xml at all <<<"),
      std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<tarlen><s><en>OK</en></s>"
                  "</tarlen>\r\n")};
  for (const auto& table : tables) {
    // Lives for one pass, so the real table is back before the next replacement is saved and
    // installed.
    ScopedLangTable scoped(table);
    // Not Open(): the dialog is already queued for deletion when this returns, and that state is
    // what the checks look at.
    RGUILangSelectionDlg* dialog = ShowLanguageSelection();
    EXPECT_FALSE(IsControlAlive(dialog));
    EXPECT_TRUE(IsControlPendingDeletion(dialog));
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(dialog->bVisible);
    EXPECT_NE(RFontDownloadManager::GetInstance().GetFontDownloadTarget(), dialog);
    DeleteQueuedControls();
  }
  // Upper-case names are read too.
  ScopedLangTable scoped(std::string(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<tarlen><LANGUAGES><de DISPLAY=\"Deutsch\"/>"
      "<en display=\"English\"/></LANGUAGES></tarlen>\r\n"));
  RGUILangSelectionDlg* dialog = Open();
  ASSERT_TRUE(IsControlAlive(dialog));
  ASSERT_EQ(dialog->GetLanguages().size(), 2u);
  // The label joins the display text and the code, here read from the upper-case DISPLAY
  // attribute.
  EXPECT_EQ(dialog->GetLanguages()[0].label, u"Deutsch (de)");
}

}  // namespace
