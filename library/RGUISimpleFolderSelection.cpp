/*
 * Shows a folder tree in a centred panel over a dimmed screen and posts the chosen folder, or a
 * bare cancel id, to whoever asked. ShowFolderSelection keeps one shared dialog, building it when
 * none is alive, and FillTree loads each request into it. Select and Cancel end the request
 * through CloseThis before they post the answer. The bShown flag gates commands, input and layout;
 * once it is off and the panel is no longer drawn, Draw asks for the dialog's deletion.
 */
#include "library/RGUISimpleFolderSelection.h"

#include <algorithm>
#include <initializer_list>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpriteDrawing.h"

namespace {
constexpr uint32_t kTextInput = 99;
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kCharacter = 258;
constexpr uint32_t kEscape = 9999;
constexpr int kBottomEdge = 0;
constexpr uint64_t kMessageMs = 5000;

RGUISimpleFolderSelection* g_shared = nullptr;

// The shared dialog when it is alive and not on its way out.
RGUISimpleFolderSelection* LiveShared() {
  // A dialog already marked for deletion counts as none, so the next request builds a new one
  // instead of filling one about to vanish.
  if (g_shared == nullptr || !IsControlAlive(g_shared, RGUISimpleFolderSelection::kType) ||
      IsControlPendingDeletion(g_shared))
    return nullptr;
  return g_shared;
}

void Refuse(const char16_t* english) {
  ShowActionBarMessage(RLang::GetInstance().Translate(english), kBottomEdge, kMessageMs);
}
}  // namespace

// A call while the dialog is open replaces the request: the new target and ids take over, and
// nothing is posted to the earlier ones. The dialog deletes itself after closing, so the returned
// pointer is not to be kept.
RGUISimpleFolderSelection* ShowFolderSelection(int selectId, int cancelId, RInput* target,
                                               const std::u16string& title,
                                               const std::u16string& rootFolder,
                                               const std::u16string& rootLabel,
                                               const std::u16string& referenceFolder,
                                               bool skipChecks) {
  RGUISimpleFolderSelection* dialog = LiveShared();
  if (dialog == nullptr) {
    dialog = new RGUISimpleFolderSelection(true);
    dialog->BuildParts();
    g_shared = dialog;
  }
  dialog->FillTree(selectId, cancelId, target, title, rootFolder, rootLabel, referenceFolder,
                   skipChecks);
  return dialog;
}

RGUISimpleFolderSelection::RGUISimpleFolderSelection(bool bUseDPI)
    : RGUIControl(kType, bUseDPI) {}

RGUISimpleFolderSelection::~RGUISimpleFolderSelection() {
  // A newer dialog may have taken the slot while this one waited for deletion, and must keep it.
  if (g_shared == this) g_shared = nullptr;
}

// Leaves g_shared alone, so GetShared and Close do not reach a dialog made this way.
RGUIControl* RGUISimpleFolderSelection::Create(bool bUseDPI) {
  auto* dialog = new RGUISimpleFolderSelection(bUseDPI);
  dialog->BuildParts();
  return dialog;
}

RGUISimpleFolderSelection* RGUISimpleFolderSelection::GetShared() { return LiveShared(); }

// Must run once after construction: ApplySkin and the layout use the parts without null checks.
// The dialog stays hidden until FillTree brings a request.
void RGUISimpleFolderSelection::BuildParts() {
  bShown = false;
  iSelectId = iCancelId = 0;
  pTarget = nullptr;
  bSkipChecks = false;
  fLastWidth = fLastHeight = 0;
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  sprBackdrop.SetFade(false);

  pTitle = new RGUIStaticText(bUseDPI);
  AddChild(pTitle);
  pTree = new RGUITreeView(bUseDPI);
  AddChild(pTree);
  pCancelButton = new RGUIButton(kCancelCommand, this, nullptr, bUseDPI);
  AddChild(pCancelButton);
  pSelectButton = new RGUIButton(kSelectCommand, this, nullptr, bUseDPI);
  AddChild(pSelectButton);

  AddDropShadow();
  AddToTopLayer(this);
  SetHidden(true);
  ApplySkin();
}

void RGUISimpleFolderSelection::RefreshTexts() {
  RLang& lang = RLang::GetInstance();
  pTitle->SetText(lang.Translate(u"Select Folder").c_str());
  pCancelButton->SetText(lang.Translate(u"Cancel").c_str());
  pSelectButton->SetText(lang.Translate(u"Select").c_str());
}

void RGUISimpleFolderSelection::FillTree(int selectId, int cancelId, RInput* target,
                                         const std::u16string& title,
                                         const std::u16string& rootFolder,
                                         const std::u16string& rootLabel,
                                         const std::u16string& referenceFolder,
                                         bool skipChecks) {
  RefreshTexts();
  // RefreshTexts has just written the standard title, so the caller's own has to come after it.
  pTitle->SetText(title.c_str());
  pTarget = target;
  iSelectId = selectId;
  iCancelId = cancelId;
  bSkipChecks = skipChecks;
  sReferenceFolder = referenceFolder;
  sRootFolder = rootFolder;
  sRootLabel = rootLabel;
  bShown = true;
  if (pTree->IsOpen()) pTree->CloseView(true);

  const std::u16string hex = RColorRGBA(247, 233, 130, 255).ToHexString(u"0x", true);
  pTree->sLeafIcon = u"Icons/Simple/32x32/SimpleFolder?Diffuse=" + hex;
  pTree->sCollapsedIcon = u"Icons/Simple/32x32/SimpleFolderPlus?Diffuse=" + hex;
  pTree->sExpandedIcon = u"Icons/Simple/32x32/SimpleFolderMinus?Diffuse=" + hex;
  pTree->SetVisible(true);
  pTree->ShowFolders(rootFolder, rootLabel, referenceFolder, true, 0, this, false, false, false);

  const float w = std::min(DpiScaleY(400), GetSavedScreenWidth());
  const float h = std::min(DpiScaleY(600), GetSavedScreenHeight());
  SetSize(w, h);
  SetVisible(true);
  AddToTopLayer(this);
  bTextSizesPending = true;
  // Zero matches no real size, so the next Update sets the size again from the current screen, not
  // the saved one.
  fLastWidth = fLastHeight = 0;
  InvalidateAll(false);
}

// Posts nothing: the asker hears neither of a choice nor of a cancel.
void RGUISimpleFolderSelection::Close() {
  RGUISimpleFolderSelection* dialog = LiveShared();
  if (dialog != nullptr) dialog->CloseThis();
}

// Ends the request but not the object, which lives on until Draw has it deleted. Before that a new
// request can still reuse the dialog.
void RGUISimpleFolderSelection::CloseThis() {
  SetHidden(true);
  SetVisible(false);
  bShown = false;
  iSelectId = iCancelId = 0;
  pTarget = nullptr;
  pTitle->SetText(u"");
  if (pTree->IsOpen()) pTree->CloseView(true);
  sRootLabel.clear();
  sRootFolder.clear();
  sReferenceFolder.clear();
}

void RGUISimpleFolderSelection::Select() {
  RGUITextWithIcon* item = pTree->GetSelectedItem();
  const std::u16string folder = pTree->GetFolderPathOfItem(item);
  if (folder.empty()) {
    Refuse(u"Please select a folder.");
    return;
  }
  if (!bSkipChecks) {
    // For a folder "/maps/Work" being moved, "/maps/Work" and "/maps/Work/Old" are refused while
    // "/maps" passes. With bSkipChecks set, neither test is made.
    if (folder == sReferenceFolder) {
      Refuse(u"You can't select the same folder that you are moving.");
      return;
    }
    if (RFile::IsInsideFolder(folder, sReferenceFolder)) {
      Refuse(u"You can't select a sub folder of the item. Select another folder.");
      return;
    }
  }
  // Copied first because CloseThis clears both; posting from the fields afterwards would find a
  // null target and send nothing.
  RInput* target = pTarget;
  const int id = iSelectId;
  CloseThis();
  if (target != nullptr) RInput::PostMessageStr(target, id, folder);
}

void RGUISimpleFolderSelection::Cancel() {
  RInput* target = pTarget;
  const int id = iCancelId;
  CloseThis();
  if (target != nullptr) RInput::PostMessageId(target, id);
}

bool RGUISimpleFolderSelection::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                          void* /*data2*/) {
  if (!bShown) return false;
  switch (id) {
    case kCancelCommand:
      Cancel();
      return true;
    case kSelectCommand:
      Select();
      return true;
    default:
      return false;
  }
}

// Offsets and sizes are divided by the scale, and the parent supplies only its top left corner. At
// scale 2, an x of 100 and a width of 400 in a parent at 0 give left 50 and right 250.
RRectF RGUISimpleFolderSelection::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

bool RGUISimpleFolderSelection::HandleInput(const RRectF& rect, float scale,
                                            const RInputEvent* event, bool /*fromParent*/) {
  if (event == nullptr || !bShown) return false;
  // Comes before the children so that the tree cannot take the key, and goes through Cancel so
  // that the asker gets its answer.
  if (event->uMessage == kEscape) {
    Cancel();
    return true;
  }
  const RRectF own = OwnRect(rect, scale);
  if (RGUIControl::HandleInput(own, scale, event, true)) return true;
  const uint32_t m = event->uMessage;
  // Keys go on to whoever has the keyboard; the pointer stays here.
  return !(m == kTextInput || m == kKeyDown || m == kKeyUp || m == kCharacter);
}

void RGUISimpleFolderSelection::Update() {
  if (!bShown) return;
  if (bTextSizesPending) {
    pTitle->SetTextHeight(DpiScaleY(25));
    pCancelButton->SetTextHeight(DpiScaleY(28));
    pSelectButton->SetTextHeight(DpiScaleY(28));
    bTextSizesPending = false;
  }
  const float w = std::min(DpiScaleY(400), GetScreenWidth());
  const float h = std::min(DpiScaleY(600), GetScreenHeight());
  if (HasScreenSizeChanged() || w != fLastWidth || h != fLastHeight) {
    RememberScreenSize();
    SetSize(w, h);
    fLastWidth = w;
    fLastHeight = h;
  }
  sprBackdrop.SetPosition(0, 0);
  sprBackdrop.SetSize(GetScreenWidth(), GetScreenHeight());
  SetPosition((GetScreenWidth() - w) / 2, (GetScreenHeight() - h) / 2);
  shpPanel.SetVisible(bVisible);
  shpPanel.SetBounds(0, 0, w, h);

  const float m = DpiScaleY(10);
  const float bh = DpiScaleY(50);
  // With w = 400 and m = 10 each button is 185 wide; Select starts at 205 and ends at 390, one
  // margin from the edge.
  const float bw = (w - 3 * m) / 2;
  const float th = pTitle->GetTextHeight();
  pTitle->SetPosition(m, m);
  pTitle->SetSize(w - 2 * m, th);
  pTree->SetPosition(0, th + 2 * m + 2);
  // With h = 600, m = 10, a title of 25 and buttons of 50, the tree runs from 47 to 532 and the
  // buttons start at 540.
  pTree->SetSize(w, h - (bh + th + 4 * m));
  pCancelButton->SetPosition(m, h - (bh + m));
  pCancelButton->SetSize(bw, bh);
  pSelectButton->SetPosition(2 * m + bw, h - (bh + m));
  pSelectButton->SetSize(bw, bh);
  // The tree's search looks through a map's outline; a folder list has
  // none (showing the tree shows it again).
  if (RGUIButton* search = pTree->GetButton(RGUITreeView::kSearchButton)) search->SetVisible(false);
  RGUIControl::Update();
}

void RGUISimpleFolderSelection::Draw(RRectF& rect, float scale) {
  if (!IsShown()) {
    // Closed: gone once the answer it posted has been delivered.
    if (!bShown && IsControlAlive(this) && !IsControlPendingDeletion(this))
      DeleteLaterWhenDelivered();
    return;
  }
  // Drawn before the clip is set, or it would dim only the panel's own area.
  sprBackdrop.Draw(::GetScreenRect(), 1.0f);
  const RRectF saved = rect;
  const RRectF own = OwnRect(saved, scale);
  const RRectF savedClip = GetCurrentClipRect();
  SetClipRect(own);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(own, scale);
  shpPanel.Draw(own, scale);
  for (RGUIControl* part : {static_cast<RGUIControl*>(pTree), static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pCancelButton),
                            static_cast<RGUIControl*>(pSelectButton)}) {
    if (part->IsShown()) {
      // Draw takes the rectangle by reference; a copy keeps one part's changes from moving the
      // next.
      RRectF r = own;
      part->Draw(r, scale);
    }
  }
  SetClipRect(savedClip);
  rect = saved;
}

void RGUISimpleFolderSelection::ApplySkin() {
  if (bLoadedFromXml) return;
  // The general skin goes first, so the settings below override it.
  ApplySkinToChildren();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c0 = skin.GetColor(0);
  const RColorRGBA c2 = skin.GetColor(2);
  const RColorRGBA c5 = skin.GetColor(5);
  const RColorRGBA c7 = skin.GetColor(7);
  const RColorRGBA shadow(0, 0, 0, 200);

  shpPanel.SetTypeAndCorners(RGUIShape::kRoundRect, 0, 0, DpiScaleX(20), 0);
  shpPanel.bDoShadow = true;
  shpPanel.fFrameThickness = DpiScaleX(4);
  shpPanel.pathFrame.SetLineWidth(DpiScaleX(4));
  shpPanel.SetBackColor(c0);
  shpPanel.SetFrameColor(c0);
  shpPanel.cSelectionColor = c0;
  shpPanel.pathGlow.SetLineColor(c0);
  shpPanel.cShadowColor = shadow;
  shpPanel.pathShadow.SetLineColor(shadow);
  InvalidateAll(false);

  sprBackdrop.cDiffuse = RColorRGBA(20, 20, 20, 255);
  // 200 of 255 lets about a fifth of the screen behind show through.
  sprBackdrop.SetAlpha(200);

  // Update sets these heights again after FillTree, with the same 25 and 28; change them together.
  pTitle->SetTextHeight(DpiScaleY(25));
  pTitle->SetTextColor(c7);
  pTree->SetBackgroundColor(c2);
  pTree->SetBackShape(RGUIShape::kRect, c2, c2, shadow, c2, false, 2.0f, 10.0f, 0, 0, 0);
  pTree->SetTextColor(c7);
  pCancelButton->SetTextHeight(DpiScaleY(28));
  pCancelButton->SetTextColor(c7);
  pCancelButton->SetShape(RGUIShape::kRoundRect, c0, c7, c0, c0, false, DpiScaleX(2), 49.5f, 0,
                          0, 0);
  pSelectButton->SetTextHeight(DpiScaleY(28));
  pSelectButton->SetTextColor(c7);
  pSelectButton->SetShape(RGUIShape::kRoundRect, c5, c7, c5, c5, false, DpiScaleX(2), 49.5f, 0,
                          0, 0);
}

void RGUISimpleFolderSelection::OnLanguageChanged() {
  // A closed dialog can wait: FillTree refreshes the texts when it is next used.
  if (!bShown) return;
  RefreshTexts();
  bTextSizesPending = true;
  InvalidateAll(false);
}

bool RGUISimpleFolderSelection::Tick() {
  const bool result = RGUIControl::Tick();
  if (bVisible) TickChildren();
  return result;
}

void RGUISimpleFolderSelection::SetVisible(bool bShow) {
  // Panel and backdrop are members drawn by hand in Draw, not child controls, so they are told
  // separately.
  shpPanel.SetVisible(bShow);
  sprBackdrop.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUISimpleFolderSelection::IsShown() const {
  // Also true after closing while the fill is still drawn, as during a fade; Draw relies on this
  // to time the deletion.
  return bShown || shpPanel.pathFill.IsDrawn();
}

void RGUISimpleFolderSelection::SetFade(bool fade) {
  for (RSprite* sprite : std::initializer_list<RSprite*>{
           &sprBackdrop, &shpPanel.pathFill, &shpPanel.pathShadow, &shpPanel.pathFrame,
           &shpPanel.pathGlow}) {
    sprite->SetFade(fade);
  }
  RGUIControl::SetFade(fade);
}
