/*
 * Shows a notes editor over the screen or docked at its bottom edge, and posts the edited text and
 * format back to the owner. Both opening calls end in OpenSession, which loads the owner's data
 * and sets bOpen; the editor and the buttons then report to OnCommand, which switches the mode or
 * ends the session. Save posts the result but ends nothing, and Close ends the session but posts
 * nothing, so a commit needs Save first and Close after it. bOpen gates input and the commit on
 * hiding, while bDocked selects the mode and decides which input passes through.
 */
#include "text/RGUIRichTextEditor.h"

#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "render/RTextLayoutKinds.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"

namespace {
constexpr uint32_t kEscape = 9999;
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kChar = 258;
constexpr uint32_t kTextReplace = 99;
const char16_t* const kSettingsSection = u"App";
const char16_t* const kSettingsGroup = u"RGUIRichTextEditor";
const RColorRGBA kTitleColour(255, 255, 255, 255);

}  // namespace

// Lengths marked (V) or (H) follow the DPI flag, which this control always
// has; the others always scale.
float RGUIRichTextEditor::V(float v) const { return bUseDPI ? DpiScaleY(v) : v; }
float RGUIRichTextEditor::H(float v) const { return bUseDPI ? DpiScaleX(v) : v; }

// The DPI argument is ignored: the base is given true, so V() scales from the first call here on.
RGUIRichTextEditor::RGUIRichTextEditor(bool /*bUseDPI*/) : RGUIControl(kType, true) {
  sprTitle.SetTextColor(kTitleColour);
  sprTitle.SetTextHeight(V(30));
  sprOverlay.SetAnimationGroup(u"GUI/Misc");
  sprOverlay.SetAnimation(u"WhitePixel");
  sprOverlay.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprOverlay.SetAlpha(230);
  sprPaper.SetAnimationGroup(u"GUI/Misc");
  sprPaper.SetAnimation(u"WhitePixel");
  sprPaper.SetAlpha(255);

  // With this control as receiver, the four ids come back through OnCommand.
  pEditor = new RGUIEditTextMultiline(kTextChangedId, kSelectionChangedId, kActivatedId,
                                      kDeactivatedId, this, true);
  pEditor->SetTextHeight(V(25));
  // Alpha 254 marks a colour chosen for the document rather than taken from the skin, the same
  // mark the XML loader gives near-black.
  pEditor->SetTextColor(RColorRGBA(20, 20, 20, 254));
  pEditor->bSnapshotUse = false;
  pEditor->SetUseSnapshot(false);
  // The notes keep their scroll position across activation.
  pEditor->iScrollOnActivation = 0;
  pEditor->iScrollOnDeactivation = 0;
  pEditor->bClipboardItemsInFormatToolBar = true;
  pEditor->bTypingClosesFormatToolBars = true;
  AddChild(pEditor);

  pMaximiseButton = new RGUIButton(kMaximiseId, this, nullptr, true);
  pMaximiseButton->SetIcon(u"Icons/Simple/64x64/Maximize");
  pMaximiseButton->SetText(u"");
  AddChild(pMaximiseButton);
  pCancelButton = new RGUIButton(kCancelId, this, nullptr, true);
  pCancelButton->iTextLimitH = DpiScaleY(25);
  AddChild(pCancelButton);
  pSaveButton = new RGUIButton(kSaveId, this, nullptr, true);
  pSaveButton->iTextLimitH = DpiScaleY(25);
  AddChild(pSaveButton);
  // Must follow the creation of all three buttons, whose pointers it uses unchecked.
  UpdateTexts();

  ApplySkin();
  SetHidden(true);
}

// The children go with the control part.
RGUIRichTextEditor::~RGUIRichTextEditor() = default;

RGUIControl* RGUIRichTextEditor::Create(bool bUseDPI) { return new RGUIRichTextEditor(bUseDPI); }

void RGUIRichTextEditor::CopyProperties(RGUIControl& target, const RGUIControl& source) {
  auto& to = static_cast<RGUIRichTextEditor&>(target);
  const auto& from = static_cast<const RGUIRichTextEditor&>(source);
  if (&to == &from) return;
  // A copy is a closed notes editor with the same look: the session (sender,
  // receiver, key, ids) belongs to the original's owner.
  to.pEditor->CopyFromEditor(*from.pEditor);
  // The copy's editor has to report to the copy; otherwise its commands would not reach the
  // OnCommand of the control that holds it.
  to.pEditor->pReceiver = &to;
  for (auto [mine, theirs] : {std::pair{to.pSaveButton, from.pSaveButton},
                              std::pair{to.pCancelButton, from.pCancelButton},
                              std::pair{to.pMaximiseButton, from.pMaximiseButton}}) {
    *mine = *theirs;
    // Set after the assignment, so that a press on the copy's Save or Cancel acts on the copy and
    // not on the session of the original.
    mine->commandReceiver = &to;
  }
  to.sprTitle = from.sprTitle;
  to.sprOverlay = from.sprOverlay;
  to.sprPaper = from.sprPaper;
  to.RGUIControl::CopyFrom(&from);
  // Comes after the base copy, so the copy ends up hidden even when the source is on show.
  to.SetHidden(true);
}

// ---------------------------------------------------------------------------
// Opening, saving and closing.

bool RGUIRichTextEditor::IsOpen() const { return bOpen; }

void RGUIRichTextEditor::Open(const std::u16string& title, const std::u16string& text,
                              const RSpriteTextFormat* format, float /*textHeight*/,
                              const RColorRGBA& /*textColour*/,
                              const RColorRGBA& backgroundColour, const RColorRGBA& paperColour,
                              int alignment, int alignV, int32_t saveId, int32_t cancelId,
                              RInput* receiver, RXMLTag* textPalette, RXMLTag* highlightPalette,
                              RXMLTag* backgroundPalette, RGUIControl* sender,
                              const std::u16string& settingsKey, bool showMaximise) {
  // A new opening would overwrite what was typed for the previous node.
  if (bOpen) Save();
  // Replaces the receiver, ids and sender, which is why the Save for the previous session has to
  // come before it.
  OpenSession(title, text, format, backgroundColour, paperColour, alignment, alignV, saveId,
              cancelId, receiver, textPalette, highlightPalette, backgroundPalette, sender,
              settingsKey, showMaximise);
}

void RGUIRichTextEditor::OpenDocked(const std::u16string& title, const std::u16string& text,
                                    const RSpriteTextFormat* format, float /*textHeight*/,
                                    const RColorRGBA& /*textColour*/,
                                    const RColorRGBA& backgroundColour,
                                    const RColorRGBA& paperColour, int alignment, int alignV,
                                    int32_t saveId, int32_t cancelId, RInput* receiver,
                                    RXMLTag* textPalette, RXMLTag* highlightPalette,
                                    RXMLTag* backgroundPalette, RGUIControl* sender,
                                    const std::u16string& settingsKey, bool showMaximise) {
  if (bOpen) Save();
  // The mode is set before OpenSession, which reads bDocked for the format button's options and
  // compares it with the stored mode.
  bDocked = true;
  SetVisible(true);
  Dock();
  OpenSession(title, text, format, backgroundColour, paperColour, alignment, alignV, saveId,
              cancelId, receiver, textPalette, highlightPalette, backgroundPalette, sender,
              settingsKey, showMaximise);
  InvalidateAll(false);
}

void RGUIRichTextEditor::OpenSession(const std::u16string& title, const std::u16string& text,
                                     const RSpriteTextFormat* format,
                                     const RColorRGBA& backgroundColour,
                                     const RColorRGBA& paperColour, int alignment, int alignV,
                                     int32_t saveId, int32_t cancelId, RInput* receiver,
                                     RXMLTag* textPalette, RXMLTag* highlightPalette,
                                     RXMLTag* backgroundPalette, RGUIControl* sender,
                                     const std::u16string& settingsKey, bool showMaximise) {
  // The notes editor itself stays: hiding it would close it, and an opening
  // through OpenDocked would lose its docking.
  HideSlideIns(true, this);
  // Puts the default title back, so it has to run before the session's own title is set below.
  UpdateTexts();
  SetVisible(true);

  pSender = sender;
  sprPaper.cDiffuse = paperColour;
  sprPaper.SetAlpha(paperColour.a);
  sOpeningText = text;
  fmtOpening = format ? *format : RSpriteTextFormat();
  fmtOpening.ScaleTextHeightsForDpi();

  DeactivateOtherControls(nullptr, true, true);
  // From here on HandleInput accepts events, and a hide commits the text through Save.
  bOpen = true;
  SetVisible(true);

  // The text goes in before the alignment and the format, so that these cover the new text and not
  // the old one.
  pEditor->SetText(text.c_str());
  sprTitle.SetText(title);
  sprTitle.SetTextColor(kTitleColour);
  pEditor->SetBackgroundColor(backgroundColour);
  pEditor->SetAlignment(alignment);
  pEditor->SetContentAlignV(alignV);
  iSaveId = saveId;
  iCancelId = cancelId;
  pReceiver = receiver;

  // Rich editing needs the format and all three palettes. If one is missing the session is plain:
  // the format button is off and a given format is not applied to the editor.
  if (format && textPalette && highlightPalette && backgroundPalette) {
    pEditor->SetFormatButtonOptions(true, textPalette, highlightPalette, backgroundPalette, 0,
                                    bDocked ? 0.58f : 0.4f);
    RTextLayoutBase& layout = pEditor->GetLayout();
    layout.SetFormat(fmtOpening);
    layout.format.ScaleTextHeightsForDpi();
    fmtOpening = layout.format;
  } else {
    pEditor->SetFormatButtonOptions(false, nullptr, nullptr, nullptr, 1, 0.66f);
    // A plain session must not keep controls attached to the text of an earlier rich one.
    if (pEditor->HasEditAttachedControls()) pEditor->EditAttachedControls().clear();
  }

  pEditor->Update();
  // Not a user's press: no word is picked at a stale press point.
  pEditor->ResetDoubleClick();
  pEditor->SetActivated(true, nullptr, true, false);
  pEditor->ScrollToBottomRight();
  pEditor->CloseFormatToolBars();

  // Set before the mode is restored, because SwitchMode does nothing while this button is
  // invisible.
  pMaximiseButton->SetVisible(showMaximise);
  sSettingsKey = settingsKey;

  if (showMaximise && !sSettingsKey.empty()) {
    const bool fullScreenKept =
        RSettings::GetBool(kSettingsSection, kSettingsGroup, sSettingsKey, false);
    // The setting holds true for full screen, so equal values mean the wrong mode. Docked (true)
    // with full screen kept (true) undocks; undocked (false) with nothing stored (false) docks. So
    // an Open that shows the button and has a key without a stored value ends up docked.
    // SwitchMode then writes back the value just read.
    if (bDocked == fullScreenKept) SwitchMode();
  }
  InvalidateAll(false);
}

void RGUIRichTextEditor::Dock() {
  // Refreshes the saved screen size before its width is used for the dock.
  RememberScreenSize();
  const float h = DpiScaleY(250);
  SetSize(GetSavedScreenWidth(), h);
  ShowSlideInFromBottom(h, false, false);
}

void RGUIRichTextEditor::SwitchMode() {
  if (!pMaximiseButton->bVisible) return;
  if (bDocked) {
    // The base version is named on purpose: this class's own HideSlideIn would save and close the
    // session instead of only leaving the dock.
    RGUIControl::HideSlideIn();
    bDocked = false;
    InvalidateAll(false);
  } else {
    bDocked = true;
    Dock();
  }
  pEditor->CloseFormatToolBars();
  if (!sSettingsKey.empty()) {
    // Stores true for full screen, the sense in which OpenSession reads it.
    RSettings::SetBool(kSettingsSection, kSettingsGroup, sSettingsKey, !bDocked);
  }
}

// Has to run before Close, which clears pSender: afterwards the message would name this control as
// its sender instead of the one the notes were opened for.
void RGUIRichTextEditor::Save() {
  fmtResult = pEditor->GetTextFormat();
  // Works on fmtResult, so the receiver gets heights without the DPI scaling.
  fmtResult.UnscaleTextHeightsForDpi();
  const char16_t* text = pEditor->GetText();
  RInput::PostMessageFromStrFormat(pReceiver, iSaveId, pSender ? pSender : this,
                                   text ? text : u"", fmtResult);
  if (auto close = RGuiHooks::Get().closeAllActionBars) close();
}

// Drops whatever was typed since the last Save. The receiver, the ids and the editor's text stay
// as they were until the next opening.
void RGUIRichTextEditor::Close() {
  sSettingsKey.clear();
  pSender = nullptr;
  CloseAllContextMenus();
  if (pEditor->bActivated) pEditor->SetActivated(false, nullptr, true, true);
  bOpen = false;
  SetHidden(true);
  pEditor->CloseFormatToolBars();
  // Calls the base directly, since the override ends in Close and would come back here. bDocked is
  // cleared only after this test has read it.
  if (bDocked) RGUIControl::HideSlideIn();
  bDocked = false;
}

void RGUIRichTextEditor::HideSlideIn() {
  // The owner's commit and close comes this way too, whatever the mode.
  if (bOpen) Save();
  Close();
}

// Also resets the title to the default, so a call during a session replaces the title its owner
// gave.
void RGUIRichTextEditor::UpdateTexts() {
  RLang& lang = RLang::GetInstance();
  sprTitle.SetText(lang.Translate(u"Node Notes"));
  // A new text starts from the format's default colour.
  sprTitle.SetTextColor(kTitleColour);
  pSaveButton->SetText(lang.Translate(u"Save").c_str());
  pCancelButton->SetText(lang.Translate(u"Cancel").c_str());
  pMaximiseButton->SetText(u"");
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUIRichTextEditor::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  (void)sender;
  (void)data1;
  (void)data2;
  switch (id) {
    case kFormatButtonPlacedId:
      bFormatButtonPlacementPending = true;
      return true;
    case kActivatedId:
    case kDeactivatedId:
      InvalidateAll(false);
      return true;
    // Nothing to do while typing: Save reads the text and format from the editor when they are
    // needed.
    case kTextChangedId:
    case kSelectionChangedId:
      return true;
    case kCloseActionBarsId:
      if (auto close = RGuiHooks::Get().closeAllActionBars) close();
      return true;
    case kMaximiseId:
      SwitchMode();
      return true;
    case kCancelId:
      // Cancel names this control as the sender, whereas Save names the control passed at opening
      // if there is one.
      RInput::PostMessageFrom(pReceiver, iCancelId, this);
      if (auto close = RGuiHooks::Get().closeAllActionBars) close();
      // Close also takes a docked editor out of the dock; the slide-in path
      // would save what Cancel drops.
      Close();
      return true;
    case kSaveId:
      Save();
      Close();
      return true;
    // Escape counts as handled but neither cancels nor closes.
    case kEscapeId:
    case kNoneId:
      return true;
    default:
      return false;
  }
}

// Offsets and sizes are divided by scale, the parent's corner is not. With a parent left of 100,
// scale 2, iRelativeX 50 and iWidth 400, left is 125 and right is 325. The scale must not be zero,
// which HandleInput checks first.
RRectF RGUIRichTextEditor::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

bool RGUIRichTextEditor::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                     bool fromParent) {
  (void)fromParent;
  // Written as a negated comparison so that a NaN scale is refused along with zero and negative
  // ones.
  if (event == nullptr || !bOpen || !(scale > 0)) return false;
  if (event->uMessage == kEscape) return OnCommand(kEscapeId, this, nullptr, nullptr);
  const RRectF own = OwnRect(rect, scale);
  // The buttons are asked before the hit test and before the editor, so an event they take never
  // reaches the text.
  for (RGUIButton* button : {pSaveButton, pCancelButton, pMaximiseButton}) {
    if (button->HandleInput(own, scale, event, true)) return true;
  }
  // A miss is swallowed in full mode, which keeps it from the controls behind; a docked editor
  // lets it through to the rest of the screen.
  if (!InputHitsRect(own, event)) return !bDocked;
  // The buttons had their turn.
  for (int i = GetChildCount() - 1; i >= 0; --i) {
    RGUIControl* child = GetChild(i);
    if (child == nullptr || child == pSaveButton || child == pCancelButton ||
        child == pMaximiseButton) {
      continue;
    }
    if (child->HandleInput(own, scale, event, true)) return true;
  }
  if (bDocked) return false;
  const uint32_t m = event->uMessage;
  // In full mode leftover events are swallowed, except key, character and text replacement
  // messages, which are reported as unhandled so that others can still use them.
  return !(m == kKeyDown || m == kKeyUp || m == kChar || m == kTextReplace);
}
