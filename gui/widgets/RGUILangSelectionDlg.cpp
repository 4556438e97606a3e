/*
 * Lets the user choose the program's language over a dimmed area and loads it on OK.
 * BuildLanguageList reads the available languages from the translation asset, preselects one and
 * shows the dialog; a button displays the pick and opens a menu of the others. The menu's command
 * ids are offsets into the languages vector, so both must come from the same list. While open, the
 * dialog is the font download target, and some command ids make it rebuild the list. Closing gives
 * up that role and schedules the dialog's own deletion.
 */
#include "gui/widgets/RGUILangSelectionDlg.h"

#include <initializer_list>
#include <map>

#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "render/RFontDownloadManager.h"

namespace {

constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kCharacter = 258;
constexpr uint32_t kTextInput = 99;
constexpr uint32_t kEscape = 9999;

}  // namespace

// The dialog schedules its own deletion when it closes, so the caller must not delete it or keep
// the pointer beyond that. If the language list cannot be read, deletion is already scheduled when
// this returns.
RGUILangSelectionDlg* ShowLanguageSelection() {
  auto* dialog = new RGUILangSelectionDlg(true);
  dialog->BuildLanguageList(std::u16string());
  return dialog;
}

// ---------------------------------------------------------------------------
// Construction.

RGUILangSelectionDlg::RGUILangSelectionDlg(bool bUseDPI) : RGUIControl(kControlType, bUseDPI) {
  BuildParts();
}

RGUILangSelectionDlg::~RGUILangSelectionDlg() {
  RFontDownloadManager& manager = RFontDownloadManager::GetInstance();
  // Only its own registration is cleared; another object may have become the target since.
  if (manager.GetFontDownloadTarget() == this) manager.SetFontDownloadTarget(nullptr);
}

float RGUILangSelectionDlg::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUILangSelectionDlg::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

void RGUILangSelectionDlg::BuildParts() {
  sprDim.SetAnimationGroup(u"GUI/Misc");
  sprDim.SetAnimation(u"WhitePixel");
  sprDim.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprDim.SetAlpha(200);

  pTitle = new RGUIStaticText(bUseDPI);
  pTitle->SetTextHeight(ScaleY(25));
  AddChild(pTitle);
  pLanguageButton = new RGUIButton(kLanguageButtonId, this, nullptr, bUseDPI);
  pLanguageButton->Init(this);
  // The default set-up clears the ids.
  pLanguageButton->iCommandId = kLanguageButtonId;
  pLanguageButton->SetTextHeight(ScaleY(20));
  AddChild(pLanguageButton);
  pCancelButton = new RGUIButton(kCancelId, this, nullptr, bUseDPI);
  pCancelButton->SetTextHeight(ScaleY(20));
  AddChild(pCancelButton);
  pOkButton = new RGUIButton(kOkId, this, nullptr, bUseDPI);
  pOkButton->SetTextHeight(ScaleY(20));
  AddChild(pOkButton);

  AddDropShadow();
  // Stays hidden until BuildLanguageList has a list to offer, although it joins the top layer
  // right away.
  SetHidden(true);
  ApplySkin();
  AddToTopLayer(this);
}

// ---------------------------------------------------------------------------
// The list.

void RGUILangSelectionDlg::BuildHeader() {
  RLang& lang = RLang::GetInstance();
  pCancelButton->SetText(lang.Translate(u"Cancel").c_str());
  pOkButton->SetText(lang.Translate(u"OK").c_str());
  pTitle->SetText(lang.Translate(u"Select Language").c_str());
}

void RGUILangSelectionDlg::ShowLanguage(const Language& language) {
  pLanguageButton->SetText(language.label.c_str());
  sSelectedCode = language.code;
}

// Called for the first display and again for each rebuild. An empty code means no preference; the
// code is remembered because several commands in OnCommand rebuild with it.
void RGUILangSelectionDlg::BuildLanguageList(const std::u16string& code) {
  sRequestedCode = code;
  BuildHeader();
  languages.clear();

  RXMLDocument table;
  RXMLTag* list = nullptr;
  if (RLang::LoadTranslationAsset(table)) {
    // The search for the list is in lower case, so names are converted first. The language codes
    // are element names too, and are therefore lower case as well.
    table.GetRoot().LowerCaseNames();
    list = table.GetRoot().FindChild(u"languages");
  }
  // Covers both a failed load and a table without the list.
  if (list == nullptr) {
    // Nothing to choose from: a hidden dialog would only linger.
    bOpen = false;
    SetHidden(true);
    if (IsControlAlive(this)) DeleteLater();
    return;
  }

  std::map<std::u16string, size_t> byCode;
  for (uint32_t i = 0; i < list->GetChildCount(); ++i) {
    const RXMLTag* element = list->GetChildAt(i);
    if (element == nullptr) continue;
    const std::u16string* display = element->GetAttribute(u"display");
    Language language;
    language.code = element->GetName();
    // A display name of Deutsch with the code de gives "Deutsch (de)"; without the attribute only
    // " (de)" remains.
    language.label = (display ? *display : std::u16string()) + u" (" + language.code + u")";
    // Stores a position, not a pointer, because the vector may move its elements as it grows. It
    // must run before push_back, while size() is still the new entry's index. For a repeated code
    // the last entry is the one found.
    byCode[language.code] = languages.size();
    languages.push_back(std::move(language));
  }

  const auto find = [&](const std::u16string& c) -> const Language* {
    const auto it = byCode.find(c);
    return it == byCode.end() ? nullptr : &languages[it->second];
  };
  const std::u16string current = RLang::GetInstance().GetCurrentCode();
  // The first match wins: the requested code, the current language if it has a display text, the
  // system language, then English. When none is in the list, the button text and the selected code
  // stay as they were.
  if (const Language* requested = code.empty() ? nullptr : find(code)) {
    ShowLanguage(*requested);
  } else if (!RLang::GetInstance().GetCurrentDisplayText().empty() && find(current)) {
    ShowLanguage(*find(current));
  } else if (const Language* system = find(RLang::GetSystemLanguage())) {
    ShowLanguage(*system);
  } else if (const Language* english = find(RLang::kEnglish)) {
    ShowLanguage(*english);
  }

  bOpen = true;
  pLanguageButton->InvalidateAll(false);
  InvalidateAll(false);
  SetVisible(true);
  // Registered last, so a dialog that failed to build its list never becomes the target here.
  RFontDownloadManager::GetInstance().SetFontDownloadTarget(this);
}

std::u16string RGUILangSelectionDlg::GetSelectedLanguageCode() const { return sSelectedCode; }

std::u16string RGUILangSelectionDlg::IconFolderFor(const RColorRGBA& menuColour) {
  // Picks the icon set that contrasts with the menu. The sum runs from 0 to 765: a white menu
  // gives 765 and black icons, while 128 in each channel gives exactly 384 and still white ones.
  const int sum = int(menuColour.r) + int(menuColour.g) + int(menuColour.b);
  return sum > 384 ? u"Icons/Lang/black/" : u"Icons/Lang/white/";
}

void RGUILangSelectionDlg::OpenLanguageMenu() {
  auto* menu = new RGUIContextMenu(true);
  const RColorRGBA menuColour = RGUIColorManager::GetInstance().GetMenuColor();
  const std::u16string folder = IconFolderFor(menuColour);
  for (size_t n = 0; n < languages.size(); ++n) {
    // The id carries the position in languages, which OnCommand turns back into an index: the
    // third entry sends kFirstLanguageId + 2. The image path is the folder plus the code, as in
    // Icons/Lang/white/de.
    menu->AddItem(folder + languages[n].code, u"", kFirstLanguageId + static_cast<int>(n), this,
                  true);
  }
  menu->fIconSizeW = DpiScaleX(200);
  menu->fIconSizeH = DpiScaleX(42);
  menu->SetTextHeight(ScaleY(20));
  menu->ShowEx(pLanguageButton, true, 0, 0, nullptr, nullptr, DpiScaleX(250), true, menuColour,
               true, true, true, false, true, false);
}

void RGUILangSelectionDlg::ChooseLanguage(int index) {
  // Only the dialog's own entries choose; the menu that sent the id may be
  // gone already and is not asked.
  if (index < 0 || index >= static_cast<int>(languages.size())) return;
  // A copy, so the code remains usable below even if the list is rebuilt meanwhile.
  const Language chosen = languages[index];
  ShowLanguage(chosen);
  pLanguageButton->InvalidateAll(false);
  if (RFontDownloadManager::GetInstance().HasFontForLanguage(chosen.code)) {
    StartMissingFontsDownload();
  }
}

// The menu only changes the selection; the language is loaded here. Nothing is loaded when no code
// is selected or it is already the current one, but the dialog closes in each case.
void RGUILangSelectionDlg::Apply() {
  const std::u16string code = GetSelectedLanguageCode();
  if (!code.empty() && code != RLang::GetInstance().GetCurrentCode()) {
    RLang::GetInstance().LoadLanguage(code);
    // Sent after loading, so that controls asking for translations in response get the new texts.
    NotifyLanguageChanged();
  }
  Close();
}

// Shared by OK, Cancel and the escape message. Deletion is deferred because Close is reached from
// inside the dialog's own command and input handling, which still has to return through this
// object.
void RGUILangSelectionDlg::Close() {
  bOpen = false;
  SetHidden(true);
  if (IsControlAlive(this)) DeleteLater();
  RFontDownloadManager& manager = RFontDownloadManager::GetInstance();
  if (manager.GetFontDownloadTarget() == this) manager.SetFontDownloadTarget(nullptr);
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUILangSelectionDlg::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                     void* /*data2*/) {
  switch (id) {
    case kOkId:
      // The open checks matter because a command can still arrive between Close and the deferred
      // deletion; it is then consumed without effect.
      if (bOpen) Apply();
      return true;
    case kCancelId:
      if (bOpen) Close();
      return true;
    case kLanguageButtonId:
      if (bOpen) OpenLanguageMenu();
      return true;
    case 91:
    case 92:
    case 94:
    case 95:
    case 97:
      // Rebuilds with the code of the last BuildLanguageList call. Command 93 passes the current
      // selection instead, which thereby becomes the requested code for later rebuilds.
      if (bOpen) BuildLanguageList(sRequestedCode);
      return true;
    case 93:
      // The download ended: the choice the user made survives the rebuild.
      if (bOpen) BuildLanguageList(GetSelectedLanguageCode());
      return true;
    // Accepted without any action, so that they do not count as unhandled.
    case 90:
    case 96:
      return true;
    default:
      break;
  }
  // Language ids have no fixed upper end, so they are tested after the switch; ChooseLanguage
  // rejects those beyond the list.
  if (id >= kFirstLanguageId) {
    if (bOpen) ChooseLanguage(id - kFirstLanguageId);
    return true;
  }
  return false;
}

// Offsets and sizes are divided by scale before being added to the caller's rectangle: with
// rect.left 20, iRelativeX 60, iWidth 300 and scale 2, it spans 50 to 200.
RRectF RGUILangSelectionDlg::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

// Escape closes without applying the selection. Positioned events outside the dialog are
// swallowed, so controls behind it cannot be clicked while it is open.
bool RGUILangSelectionDlg::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                       bool /*fromParent*/) {
  if (event == nullptr || !bOpen) return false;
  if (event->uMessage == kEscape) {
    Close();
    return true;
  }
  const RRectF own = OwnRect(rect, scale);
  if (event->bHasPosition && !InputHitsRect(own, event)) return true;
  if (RGUIControl::HandleInput(own, scale, event, true)) return true;
  const uint32_t m = event->uMessage;
  // Keys go on to whoever has the keyboard; the pointer stays here.
  return !(m == kKeyDown || m == kKeyUp || m == kCharacter || m == kTextInput);
}

// ---------------------------------------------------------------------------
// State.

bool RGUILangSelectionDlg::Tick() {
  const bool result = RGUIControl::Tick();
  if (bVisible) TickChildren();
  return result;
}

void RGUILangSelectionDlg::SetVisible(bool bShow) {
  shpPanel.SetVisible(bShow);
  sprDim.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// Remains true after Close while the panel fill is still drawn, for instance during a fade.
bool RGUILangSelectionDlg::IsShown() const { return bOpen || shpPanel.pathFill.IsDrawn(); }

void RGUILangSelectionDlg::SetFade(bool fade) {
  // These sprites are members, not child controls, so the base class call below does not cover
  // them.
  for (RSprite* sprite : std::initializer_list<RSprite*>{
           &sprDim, &shpPanel.pathFill, &shpPanel.pathShadow, &shpPanel.pathFrame,
           &shpPanel.pathGlow}) {
    sprite->SetFade(fade);
  }
  RGUIControl::SetFade(fade);
}

void RGUILangSelectionDlg::OnLanguageChanged() {
  // A closed dialog is waiting for deletion or not yet filled; BuildLanguageList sets the header
  // texts itself.
  if (!bOpen) return;
  BuildHeader();
  InvalidateAll(false);
}
