// The home screen's building, layout, input routing, drawing, tick and
// skin.
#include "app/VevoMapView.h"

#include <algorithm>

#include "foundation/RFile.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "app/RScreen.h"
#include "library/RGUIBaseFileList.h"
#include "library/RGUIFileListManager.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "render/RSpriteDrawing.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RVevoMapDrawing.h"

namespace {

constexpr float kAppBarHeight = 50;
constexpr float kTitleHeight = 25;
constexpr float kWizardWidth = 1500;
constexpr float kWizardHeight = 1000;
// The leading blank counts in the comparison Update makes, so the title Attach sets, which lacks
// it, is replaced at the first layout.
constexpr char16_t kTitle[] = u" Tarlen";

bool Alive(const RGUIControl* control, int type = kAnyControlType) {
  return control != nullptr && IsControlAlive(control, type);
}

// Each setter is called only when one of its values differs, so laying out again at an unchanged
// size moves and resizes nothing.
void Place(RGUIControl* control, float x, float y, float w, float h) {
  if (control->iRelativeX != x || control->iRelativeY != y) control->SetPosition(x, y);
  if (control->iWidth != w || control->iHeight != h) control->SetSize(w, h);
}

void ShowIf(RGUIControl* control, bool show) {
  if (control->bVisible != show) control->SetVisible(show);
}

}  // namespace

VevoMapView::VevoMapView() : RAppView(true) {
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  sprBackground.SetVisible(true);
}

// The wizard is never passed to AddChild, so it is deleted here. The editor, library and app bar
// are children and must not be deleted here as well.
VevoMapView::~VevoMapView() {
  if (Alive(wizard)) delete wizard;
  wizard = nullptr;
}

// A repeated call on a built view answers true and creates nothing new. The editor and wizard are
// made before the library because BuildParts takes both of them.
bool VevoMapView::Attach(void* value, RApp* application, bool suspend) {
  if (!RAppView::Attach(value, application, suspend)) return false;
  if (built) return true;
  const std::u16string data = RFile::GetAppDataFolder();
  RFile::DeleteFolder(data + u"/.TEMP/Previews");

  wizard = new RGUIVevoMapWizard(true);
  // Set by hand, since the wizard does not go through AddChild.
  wizard->parent = this;
  editor = new RGUIVevoMapEditor(true);
  AddChild(editor);
  library = new RGUIFileListManager(true);
  library->pEditor = editor;
  // Escape at the library's root closes the window.
  RGUIBaseFileList::SetCloseRequestHandler(&RequestWindowClose);
  library->BuildParts(editor, wizard, u"Maps", u"MapEnumeration", true);
  AddChild(library);
  appBar = new RGUIAppBar(true);
  appBar->SetTitle(u"Tarlen", u"SpinCycle");
  AddChild(appBar);
  BuildAppBarItems();

  // Runs when no cached maps are held. Otherwise the AudioRecordings folder is left in place.
  if (!Alive(editor) || !editor->HasCachedMaps()) {
    // The page built its rows as it was made: only one not yet built is.
    if (RGUIBaseFileList* page = CurrentPage(); page != nullptr && !page->IsInitialised())
      page->LoadListSettings();
    RFile::DeleteFolder(data + u"/AudioRecordings");
  }

  // Has to be true before the Update at the end, which lays out the parts only in a built view.
  built = true;
  const RRectF saved = GetSavedScreenRect(false);
  // The saved rectangle holds edges, not a size: left 100 and right 1300 give a width of 1200.
  SetSize(saved.right - saved.left, saved.bottom - saved.top);
  if (iRelativeX != saved.left || iRelativeY != saved.top) {
    SetPosition(saved.left, saved.top);
    Invalidate();
  }
  Update();
  return true;
}

void VevoMapView::RestoreLastState() {
  if (Alive(library)) library->RestoreLastState();
}

RGUIBaseFileList* VevoMapView::CurrentPage() const {
  if (!Alive(library)) return nullptr;
  RGUIBaseFileList* page = library->GetCurrentPage();
  return Alive(page) ? page : nullptr;
}

bool VevoMapView::EditorShown() const { return Alive(editor) && editor->IsShown(); }
bool VevoMapView::WizardShown() const { return Alive(wizard) && wizard->IsShown(); }

// ---------------------------------------------------------------------------
// Layout.

void VevoMapView::Update() {
  const float W = iWidth;
  const float H = iHeight;
  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(W, H);
  if (built) {
    const float barHeight = DpiScaleY(kAppBarHeight);
    if (Alive(editor)) Place(editor, 0, 0, W, H);
    // Only the editor hides the app bar and library; while the wizard is up they stay visible as
    // controls, though Draw, Tick and HandleInput pass them over.
    const bool homeShown = !EditorShown();
    if (Alive(appBar)) {
      const char16_t* title = appBar->GetTitle() ? appBar->GetTitle()->GetText() : nullptr;
      if (!title || std::u16string(title) != kTitle) appBar->SetTitle(kTitle);
      ShowIf(appBar, homeShown);
      appBar->fTitleHeight = DpiScaleY(kTitleHeight);
      Place(appBar, 0, 0, W, barHeight);
    }
    if (Alive(library)) {
      ShowIf(library, homeShown);
      // The library takes what the bar leaves: with H 800 and a bar of 50 it starts at 50 and is
      // 750 high. In a view lower than the bar, say 30, the height stops at 0 instead of going to
      // -20.
      Place(library, 0, barHeight, W, std::max(0.0f, H - barHeight));
    }
    if (Alive(wizard)) {
      // The wizard shrinks to fit a small view and is centred in a large one. With a display scale
      // of 1, W 2000 gives w 1500 and x 250; W 1200 gives w 1200 and x 0.
      const float w = std::min(W, DpiScaleX(kWizardWidth));
      const float h = std::min(H, DpiScaleY(kWizardHeight));
      Place(wizard, (W - w) / 2, (H - h) / 2, w, h);
      if (wizard->bVisible) wizard->Update();
    }
  }
  RAppView::Update();
}

void VevoMapView::OnLanguageChanged() {
  if (RGUIBaseFileList* page = CurrentPage()) page->RequestReload();
  InvalidateAll(false);
}

void VevoMapView::ApplySkin() {
  // A view loaded from XML leaves here before any colour is touched.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  sprBackground.cDiffuse = SkinContent();
  if (Alive(appBar)) {
    if (RGUIToolBar* bar = appBar->GetMenuBar()) bar->SetIconColor(SkinOnAccent());
    appBar->background.bDoShadow = false;
  }
  // Skinned separately because the wizard is not among the children.
  if (Alive(wizard)) wizard->ApplySkin();
}

// ---------------------------------------------------------------------------
// Input, drawing and tick.

bool VevoMapView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                              bool fromParent) {
  if (!built) return true;
  // Tested after built, so before Attach even a null event is answered with true.
  if (event == nullptr) return false;
  // A command record skips the hit test, having no place on the screen, and passes a null sender,
  // which OnCommand and the methods it calls have to accept.
  if (event->uMessage == RInputEvent::kCommandRecord) {
    return OnCommand(static_cast<int>(event->uParam), nullptr, event->pData1, event->pData2);
  }
  if (RAppView::HandleInput(rect, scale, event, fromParent)) return true;
  const RRectF own = OwnRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  // The answer of a shown wizard or editor is final: an event it refuses does not fall through to
  // the library or app bar.
  if (WizardShown()) return wizard->HandleInput(own, scale, event, true);
  if (EditorShown()) return editor->HandleInput(own, scale, event, true);
  if (Alive(appBar) && appBar->HandleInput(own, scale, event, true)) return true;
  return Alive(library) && library->HandleInput(own, scale, event, true);
}

void VevoMapView::Draw(RRectF& rect, float scale) {
  // The parts take the rectangle by reference and may change it, so they get a copy and the
  // caller's own values are put back at the end.
  const RRectF saved = rect;
  const RRectF own = OwnRect(saved, scale);
  const RRectF savedClip = GetCurrentClipRect();
  // Narrowed to the part of the view inside the clip already in force, which is restored after
  // drawing.
  SetClipRect(IntersectRects(own, savedClip));
  // Under an editor whose frame covers the view (the editor is laid out
  // over all of it) the view's background shows nowhere: its fade ends at
  // once, rather than each step drawing the whole map again.
  if (EditorShown() && RVevoMapDrawing::CoversItsRect(editor) && editor->iRelativeX <= 0 &&
      editor->iRelativeY <= 0 && editor->iRelativeX + editor->iWidth >= iWidth &&
      editor->iRelativeY + editor->iHeight >= iHeight) {
    // The value the fade is heading for, 0 when the sprite is hidden. With a goal of 255 and a
    // current alpha of 120 the fade is cut short; once both are equal nothing is set.
    const uint8_t goal = sprBackground.IsVisible() ? sprBackground.GetAlpha() : 0;
    if (sprBackground.uCurrentAlpha != goal)
      sprBackground.SetAlphaNow(goal, sprBackground.GetAlpha());
  }
  sprBackground.UpdateAlpha();
  sprBackground.Draw(own, scale);
  RRectF r = own;
  if (EditorShown()) {
    editor->Draw(r, scale);
  } else if (WizardShown()) {
    wizard->Draw(r, scale);
  } else {
    if (Alive(library)) library->Draw(r, scale);
    // Renewed because the library's Draw may have changed it. The app bar comes second and so lies
    // on top.
    r = own;
    if (Alive(appBar)) appBar->Draw(r, scale);
  }
  SetClipRect(savedClip);
  rect = saved;
}

bool VevoMapView::Tick() {
  if (!built) return false;
  TickFrame();
  // A map made from a template is saved once its open has ended, after
  // the wizard was hidden.
  if (!WizardShown() && Alive(wizard) && wizard->HasPendingTemplateSave())
    wizard->TickPendingTemplateSave();
  // Only the screen in front ticks; the library and app bar stand still while the wizard or editor
  // is shown.
  if (WizardShown()) {
    wizard->Tick();
  } else if (EditorShown()) {
    editor->Tick();
  } else {
    if (Alive(appBar)) appBar->Tick();
    if (Alive(library)) library->Tick();
  }
  return true;
}
