// The home screen's app-bar buttons, its main, settings and help menus, and
// the command table they and the buttons report to.
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/RApp.h"
#include "app/RScreen.h"
#include "app/RUiScalePopup.h"
#include "app/VevoMapView.h"
#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RWeb.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUILangSelectionDlg.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudFileList.h"
#include "library/RGUIFileListManager.h"
#include "render/RFontDownloadManager.h"
#include "vevomap/editor/RSupportMail.h"

const char16_t VevoMapView::kVersionMessage[] = u"Tarlen (2.90)";

namespace {

constexpr int kSwitchWithTextType = 81;
constexpr int kBottomEdge = 0;
constexpr int64_t kVersionMessageMs = 5000;
constexpr float kMenuTextHeight = 20;
constexpr float kSwitchWidth = 200;
constexpr float kSwitchHeight = 30;

constexpr char16_t kApp[] = u"App";
constexpr char16_t kUi[] = u"UI";
// ShowSettingsMenu reads these three keys and OnSettingsCommand writes them. A renamed key loses
// the user's stored choice and falls back to the default given at the read.
constexpr char16_t kLayoutKey[] = u"MainListLayoutMode";
constexpr char16_t kDetailsKey[] = u"bShowListItemDetails";
constexpr char16_t kSaveKey[] = u"bAlwaysSaveOnBackButton";

std::u16string Tr(const std::u16string& word) { return RLang::GetInstance().Translate(word); }
// Main and settings menu entries stand two blanks in.
std::u16string Entry(const std::u16string& word) { return u"  " + Tr(word); }

// The two words are translated one by one and joined with a blank: true gives "Day Mode" where the
// language leaves the words unchanged.
std::u16string SkinLabel(bool day) { return Tr(day ? u"Day" : u"Night") + u" " + Tr(u"Mode"); }
std::u16string LayoutLabel(bool block) { return Tr(block ? u"Block Layout" : u"List Layout"); }

RGUIContextMenu* NewMenu() {
  auto* menu = new RGUIContextMenu(true);
  menu->SetTextHeight(DpiScaleY(kMenuTextHeight));
  return menu;
}

// The registry is asked before the cast, because a dynamic_cast on a deleted control is undefined.
// Null passes through as null, so the result of CurrentPage can be handed in directly.
RGUICloudFileList* AsCloudPage(RGUIBaseFileList* page) {
  if (page == nullptr || !IsControlAlive(page, RGUICloudFileList::kType)) return nullptr;
  return dynamic_cast<RGUICloudFileList*>(page);
}

}  // namespace

// ---------------------------------------------------------------------------
// App bar and menus.

void VevoMapView::BuildAppBarItems() {
  if (appBar == nullptr || !IsControlAlive(appBar)) return;
  struct Button {
    const char16_t* icon;
    int command;
  };
  std::vector<Button> buttons = {{u"Icons/Simple/64x64/ThinPlus", 118},
                                 {u"Icons/Simple/64x64/FolderAdd", 119},
                                 {u"Icons/Simple/64x64/Sort", 105}};
  // Only a large screen gets the settings button, as the fourth of five. Elsewhere there are four
  // buttons and command 104 is reached from the main menu.
  if (IsLargeScreen(GetScreenWidth(), GetScreenHeight())) {
    buttons.push_back({u"Icons/Simple/64x64/Gear1", 104});
  }
  buttons.push_back({u"Icons/Simple/64x64/3DotVertical", 122});
  std::vector<RGUIMenuItem> items;
  for (const Button& b : buttons) {
    RGUIMenuItem item;
    item.sIcon = b.icon;
    item.iCommand = b.command;
    item.target = this;
    item.bEnabled = true;
    items.push_back(item);
  }
  appBar->ReplaceMenuItems(items, false);
  // ApplySkin gives the menu bar its icon colour, so it runs after the items have been replaced.
  ApplySkin();
}

void VevoMapView::ShowMainMenu(RGUIControl* anchor, bool withoutHelp) {
  RGUIContextMenu* menu = NewMenu();
  menu->AddItem(u"Icons/Simple/64x64/ThinPlus", Entry(u"New Map"), 118, this, true);
  menu->AddItem(u"Icons/Simple/64x64/FolderAdd", Entry(u"New Folder"), 119, this, true);
  menu->AddItem(u"Icons/Simple/64x64/Folder", Entry(u"Open Map"), 116, this, true);
  menu->AddItem(u"Icons/Simple/64x64/ThinX", Entry(u"Delete Maps"), 117, this, true);
  menu->AddItem(u"Icons/Simple/64x64/Gear1", Entry(u"Settings"), 104, this, true);
  // The entries follow the state of the drive's client. Signed in: details, refresh and remove. A
  // saved session without a sign-in: sign in and remove. While authenticating, or with no client
  // or saved session: remove alone.
  if (RGUICloudFileList* cloud = AsCloudPage(CurrentPage())) {
    const std::u16string drive = cloud->GetDriveTypeName();
    const RCloudDriveBaseAPI* client = cloud->GetCloudClient();
    if (client != nullptr && client->HasSavedSession()) {
      const bool signedIn = client->IsSignedIn();
      if (signedIn) {
        menu->AddItem(u"Icons/Simple/64x64/Cloud", u"  " + drive + u" " + Tr(u"Details"), 308,
                      this, true);
      } else if (!client->IsAuthenticating()) {
        menu->AddItem(u"Icons/Simple/64x64/Cloud", Entry(u"Sign in"), 309, this, true);
      }
      if (signedIn) {
        menu->AddItem(u"Icons/Simple/64x64/Undo", Entry(u"Refresh"), 310, this, true);
      }
    }
    // Outside the session test, so that the drive can be removed whatever state its client is in.
    menu->AddItem(u"Icons/Simple/64x64/X", Entry(u"Remove") + u" " + drive, 311, this, true);
  }
  if (!withoutHelp) menu->AddItem(u"Icons/Simple/64x64/Help", Entry(u"Help"), 400, this, true);
  menu->Show(anchor, true);
}

void VevoMapView::ShowSettingsMenu(RGUIControl* anchor) {
  RGUIContextMenu* menu = NewMenu();
  menu->AddItem(u"Icons/Simple/64x64/Globe", Entry(u"Language"), 106, this, true);
  menu->AddItem(u"Icons/Simple/64x64/9Square", Entry(u"Screen DPI"), 300, this, true);

  // Adds one row with a labelled switch. The row itself has command 0 and no target; the inner
  // switch sends onCommand or offCommand to this view. Without an onIcon no icons are set and
  // offIcon is ignored.
  const auto addSwitch = [&](const std::u16string& label, const char16_t* onIcon,
                             const char16_t* offIcon, int onCommand, int offCommand, bool on) {
    auto* labelled = new RGUISwitchWithText(true);
    labelled->SetSize(DpiScaleX(kSwitchWidth), DpiScaleY(kSwitchHeight));
    labelled->SetText(label.c_str());
    if (onIcon != nullptr) labelled->SetStateIcons(onIcon, offIcon);
    RGUISwitch* inner = labelled->GetSwitch();
    inner->iOnCommand = onCommand;
    inner->iOffCommand = offCommand;
    inner->pCommandReceiver = this;
    inner->cOnBackColor = SkinAccentLight();
    inner->cOffBackColor = SkinWarning();
    inner->SetOn(on, false);
    menu->AddControlItem(labelled, u"", 0, nullptr, true, false);
  };
  // A skin of any name other than "Day" shows the switch as off with the night label.
  const bool day = RGUIColorManager::GetInstance().GetCurrentSkin().name == u"Day";
  addSwitch(SkinLabel(day), u"Icons/Simple/64x64/Sun", u"Icons/Simple/64x64/Moon", 298, 299, day);
  // Block layout is the default when nothing is stored; a stored value other than 1 counts as list
  // layout.
  const bool block = RSettings::GetInt(kApp, kUi, kLayoutKey, 1) == 1;
  addSwitch(LayoutLabel(block), u"Icons/Simple/64x64/4Square", u"Icons/Simple/64x64/3Rect", 296,
            297, block);
  addSwitch(Tr(u"Show map details"), nullptr, nullptr, 305, 306,
            RSettings::GetBool(kApp, kUi, kDetailsKey, true));
  // The switch shows the opposite of the stored flag: the default false, not always saving,
  // appears as "Ask to save changes" switched on. Commands 303 and 304 turn it round in the same
  // way when storing.
  addSwitch(Tr(u"Ask to save changes"), nullptr, nullptr, 303, 304,
            !RSettings::GetBool(kApp, kUi, kSaveKey, false));

  // The entry is offered only if fonts are missing at the moment the menu is built.
  if (RFontDownloadManager::GetInstance().HasMissingFonts()) {
    menu->AddItem(u"Icons/Simple/64x64/CloudDownload", Entry(u"Download Fonts"), 1000, this, true);
  }
  menu->AddItem(u"Icons/Simple/64x64/Recover", Entry(u"Recover Deleted Map"), 101, this, true);
  menu->Show(anchor, true);
}

void VevoMapView::ShowHelpMenu(RGUIControl* anchor) {
  // The rows appear in table order, without icons or the two leading blanks. A new row also needs
  // its command handled in OnCommand.
  static const struct {
    const char16_t* text;
    int command;
  } kEntries[] = {{u"Help Docs", 403}, {u"Hotkeys", 410},           {u"Email Us", 401},
                  {u"About", 404},     {u"Acknowledgements", 405}, {u"Terms & Conditions", 406},
                  {u"Privacy Policy", 407}, {u"Version", 409}};
  RGUIContextMenu* menu = NewMenu();
  for (const auto& e : kEntries) menu->AddItem(u"", Tr(e.text), e.command, this, true);
  menu->Show(anchor, true);
}

// ---------------------------------------------------------------------------
// Commands.

RGUIControl* VevoMapView::LabelledSwitchOf(RGUIControl* sender) {
  // A command record carries no sender, and a menu may be gone.
  if (sender == nullptr || !IsControlAlive(sender)) return nullptr;
  // The sender is the inner switch, and the label belongs to the control around it. A sender whose
  // parent is of another type gives null, and the caller then leaves the label alone.
  RGUIControl* labelled = sender->GetParent();
  if (labelled == nullptr || !IsControlAlive(labelled, kSwitchWithTextType)) return nullptr;
  return labelled;
}

bool VevoMapView::OnPageCommand(int id, RGUIControl* sender) {
  // Without a page there is nothing to act on; the command is still ours.
  RGUIBaseFileList* page = CurrentPage();
  // These four need a cloud page. On any other page they end here with true, so the later steps of
  // OnCommand do not see them.
  if (id >= 308 && id <= 311) {
    RGUICloudFileList* cloud = AsCloudPage(page);
    if (cloud == nullptr) return true;
    const RCloudDriveBaseAPI* client = cloud->GetCloudClient();
    // The saved session is tested again, as it may have gone since the menu was built and the
    // command can also arrive without the menu.
    if (id == 308 && client != nullptr && client->HasSavedSession()) cloud->OpenAccountPanel();
    if (id == 309) cloud->PostConnectCommand();
    if (id == 310) cloud->RequestResync();
    if (id == 311) cloud->ConfirmDisconnect();
    return true;
  }
  // The table settles whether an id belongs here before the page is looked at: 105 without a page
  // answers true, 296 answers false and goes on to OnSettingsCommand. A new page command has to be
  // in both the table and the switch; from the switch alone it is never reached.
  static const int kPageCommands[] = {101, 105, 116, 117, 118, 119, 123, 124};
  if (std::find(std::begin(kPageCommands), std::end(kPageCommands), id) ==
      std::end(kPageCommands)) {
    return false;
  }
  if (page == nullptr) return true;
  switch (id) {
    case 101: page->ShowRecoverableItems(sender); break;
    case 105: page->BuildSortMenu(sender); break;
    case 116: page->ShowOpenFileDialog(); break;
    case 117: page->DeleteItems(nullptr); break;
    case 118: page->CreateNewMap(); break;
    case 119: page->CreateNewFolder(); break;
    case 123: page->PostImportCommand(); break;
    case 124: page->ExportItems(nullptr); break;
    default: return false;
  }
  return true;
}

// The switches are stored when they change, as the skin is: an end that is
// not the ordered one (a crash, a power cut) must not take them back.
bool VevoMapView::OnSettingsCommand(int id, RGUIControl* sender) {
  // Null for a command without a live labelled switch. The setting is then still stored and
  // applied; only the new label is left out.
  RGUIControl* labelled = LabelledSwitchOf(sender);
  const auto relabel = [labelled](const std::u16string& text) {
    if (labelled != nullptr) labelled->SetText(text.c_str());
  };
  const auto rebuildLists = [this] {
    if (library != nullptr && IsControlAlive(library)) library->RebuildAllLists();
  };
  switch (id) {
    case 296:
    case 297:
      // Of each pair of ids one is the switch's on command and the other its off command, so
      // comparing with one of them gives the new state: 296 stores 1 for blocks, 297 stores 0 for
      // the list.
      relabel(LayoutLabel(id == 296));
      RSettings::SetInt(kApp, kUi, kLayoutKey, id == 296 ? 1 : 0);
      RSettings::Save();
      // Comes after the new value is stored, so that a list reading the setting during the rebuild
      // finds the new one.
      rebuildLists();
      return true;
    case 298:
    case 299:
      // The skin is changed first, since ApplySkinToAllViews makes the views take their colours
      // from the current one.
      RGUIColorManager::GetInstance().SetSkin(id == 298 ? u"Day" : u"Night");
      relabel(SkinLabel(id == 298));
      ApplySkinToAllViews();
      return true;
    case 303:
    case 304:
      // 304 is the off command of "Ask to save changes", so it stores true for always saving; 303
      // stores false.
      RSettings::SetBool(kApp, kUi, kSaveKey, id == 304);
      RSettings::Save();
      return true;
    case 305:
    case 306:
      RSettings::SetBool(kApp, kUi, kDetailsKey, id == 305);
      RSettings::Save();
      rebuildLists();
      return true;
    default:
      return false;
  }
}

// The groups are asked in turn and the first to claim an id ends the search, so an id used by an
// earlier group never reaches the switch below. False tells the caller that the command is not one
// of this view's. The sender may be null, as it is for command records, and is passed on to the
// menus as their anchor.
bool VevoMapView::OnCommand(int id, RGUIControl* sender, void* /*data1*/, void* /*data2*/) {
  if (HandleUiScaleCommand(id)) return true;
  if (OnPageCommand(id, sender) || OnSettingsCommand(id, sender)) return true;
  switch (id) {
    case 103:
      // Without an application there is nothing to quit, but the command still counts as handled.
      if (owner != nullptr) owner->Quit();
      return true;
    case 104:
    case 805:
      ShowSettingsMenu(sender);
      return true;
    case 106:
      ShowLanguageSelection();
      return true;
    case 122:
    case 804:
      // 804 opens the same menu as 122 but without its help entry.
      ShowMainMenu(sender, id == 804);
      return true;
    case 300:
      ShowUiScalePopup(sender, this);
      return true;
    case 400:
    case 806:
      ShowHelpMenu(sender);
      return true;
    case 401:
      ComposeSupportMail();
      return true;
    case 403: RWeb::OpenSitePage(RWeb::kHelpDocsPage); return true;
    case 404: RWeb::OpenSitePage(RWeb::kAboutPage); return true;
    case 405: RWeb::OpenSitePage(RWeb::kAcknowledgementsPage); return true;
    case 406: RWeb::OpenSitePage(RWeb::kTermsPage); return true;
    case 407: RWeb::OpenSitePage(RWeb::kPrivacyPage); return true;
    case 408: RWeb::OpenSitePage(RWeb::kPlatformsPage); return true;
    case 410: RWeb::OpenSitePage(RWeb::kHotkeysPage); return true;
    case 409:
      // The version is shown as a message for 5000 ms, that is five seconds, instead of opening a
      // page like its neighbours in the help menu.
      ShowActionBarMessageWithOptions(kVersionMessage, kVersionMessageMs, nullptr, false, 0, false,
                                      kBottomEdge);
      return true;
    // These ids do nothing here but are answered with true, so the caller does not take them for
    // unknown commands.
    case 402:
    case 800:
    case 801:
    case 802:
    case 803:
    case 900:
      return true;
    case 1000:
      StartMissingFontsDownload();
      return true;
    default:
      return false;
  }
}
