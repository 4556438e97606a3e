/*
 * Builds the controls of a map editor in one pass and puts its navigation bar in the starting
 * place. BuildUI, reached through the table, first resets the document's parts and mode flags,
 * then sets up the canvas; an interactive editor goes on to the resizer, the navigation bar, the
 * overlays and the style panels. The controls are left in the editor's fields for other code to
 * find, and pNavigationBar also marks the screen as built. BuildNavigationActions and
 * PlaceNavigationBar may run again later, and both first check that the bar is alive.
 */
#include "vevomap/editor/RVevoMapEditorScreen.h"

#include <memory>
#include <string>

#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RVevoMapStylePanels.h"

namespace {

const RColorRGBA kWhite(255, 255, 255, 255);
// Scrolling past the map: room to drag a node beyond its edge.
constexpr float kCanvasMargin = 300;
// A flick on the map glides a short way only.
constexpr float kCanvasFlingDecay = 0.9f;
constexpr char16_t kRoundSkin[] = u"GUI/Buttons/Round";

// The relationship is set before AddChild, so the editor receives the control as an attached one
// from the start. The pointer comes back with its own type, ready to be stored in a typed field.
template <typename T>
T* Attach(RGUIVevoMapEditor* editor, T* control) {
  control->parentRelationship = 1;
  editor->AddChild(control);
  return control;
}

// A floating circular button: icon above nothing, no text.
RGUIButton* RoundButton(RGUIVevoMapEditor* editor, RGUIButton* button, const char16_t* icon) {
  // Takes a finished button so that a derived control can share the look. What comes back is a
  // plain RGUIButton pointer, so a caller that needs the derived type keeps its own, as
  // BuildOverlays does for the text size combo.
  button->SetCurrentResource(kRoundSkin);
  button->SetIconWithPosition(icon, 0);
  button->SetText(u"");
  return Attach(editor, button);
}

RGUIButton* RoundButton(RGUIVevoMapEditor* editor, int command, const char16_t* icon) {
  return RoundButton(editor, new RGUIButton(command, editor, nullptr, true), icon);
}

// A floating strip of items that scrolls sideways when they do not fit.
RGUIToolBar* FloatingBar(RGUIVevoMapEditor* editor) {
  auto* bar = new RGUIToolBar(0, true);
  bar->SetButtonIconPosition(0);
  bar->SetAllowHorizontalScroll(true);
  bar->SetShowHScrollOnlyWhileScrolling(true);
  return Attach(editor, bar);
}

// Both arms of the corner bar are tool bars of their own, so the icon position is set on the two
// separately.
RGUICornerToolBar* CornerBar(RGUIVevoMapEditor* editor, int corner) {
  auto* bar = new RGUICornerToolBar(true);
  bar->SetCorner(corner);
  bar->Invalidate();
  bar->GetHorizontalBar()->SetButtonIconPosition(0);
  bar->GetVerticalBar()->SetButtonIconPosition(0);
  return Attach(editor, bar);
}

// Index -1 puts the item at the end, so the items stand in the order of the calls.
void AppendNavigationItem(RGUIToolBar* bar, const char16_t* icon, int command,
                          RGUIVevoMapEditor* editor) {
  bar->InsertItem(icon, u"", command, editor, true, true, u"", u"", -1);
}

// Has to run before PlaceNavigationBar, which reads bEditMode: with the flag off, a new screen's
// bar waits out of view until edit mode brings it in.
void ResetScreenState(RGUIVevoMapEditor* editor) {
  // The document's own values, the theme record among them.
  editor->BuildDocumentParts();
  editor->bEditorShown.exchange(0);
  editor->bEditMode = false;
  editor->bBulkEditMode = false;
  editor->bContentToolBarShown = false;
  editor->bAutoSaving.exchange(0);
}

void BuildCanvas(RGUIVevoMapEditor* editor) {
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas) return;
  canvas->SetZoomEnabled(true);
  canvas->SetCurrentResource(u"GUI/Misc/WhitePixel");
  canvas->SetContentMargins(kCanvasMargin, kCanvasMargin);
  // The loop below works on the scroll bars, so they are made first; one that is still missing is
  // skipped.
  canvas->EnsureScrollBars();
  for (RGUIScrollBarV* bar : {canvas->GetVBar(), canvas->GetHBar()})
    if (bar) bar->SetFlingDecay(kCanvasFlingDecay);
}

void BuildNavigationBar(RGUIVevoMapEditor* editor) {
  auto* bar = new RGUINavigationToolBar(true);
  // Stored before the items are complete, because BuildNavigationActions finds the bar through
  // this field.
  editor->pNavigationBar = bar;
  AppendNavigationItem(bar->GetToolBar(0), u"Icons/Simple/64x64/ArrowLeft", 3060, editor);
  AppendNavigationItem(bar->GetToolBar(1), u"Icons/Simple/64x64/Undo", 1006, editor);
  // Redo uses the undo arrow mirrored, so there is no second picture to keep in step.
  AppendNavigationItem(bar->GetToolBar(1), u"Icons/Simple/64x64/Undo?FlipH=true", 1007, editor);
  const float m = DpiScaleX(3);
  bar->SetMargins(m, m, m, m);
  editor->AddChild(bar);
  RVevoMapEditorScreen::BuildNavigationActions(editor);
}

void BuildOverlays(RGUIVevoMapEditor* editor) {
  RGUIButton* menu = RoundButton(editor, 1013, u"Icons/Simple/64x64/3DotVertical");
  menu->SetVisible(false);
  menu->SetFade(false);
  editor->pMainMenuButton = menu;

  editor->pMultiSelectToolBar = FloatingBar(editor);
  editor->pMultiSelectToolBar->SetVisible(false);

  auto* band = new RGUIButton(true);
  // The fill has alpha 100 of 255, which leaves the nodes under the band visible, while its border
  // is opaque.
  band->SetShape(RGUIShape::kRect, RColorRGBA(150, 255, 255, 100), RColorRGBA(150, 255, 255, 255),
                 kWhite, kWhite, false, 1, 10, 0, 0, 0);
  editor->pRubberBand = Attach(editor, band);

  editor->pContentToolBar = FloatingBar(editor);

  // The combo's constructor makes it type 56 before its parts.
  auto* textSize = new RGUIButtonSliderCombo(true);
  // This constructor takes no command or receiver, unlike that of the other round buttons, so both
  // are set by hand; without them a press would not reach the editor as 4054.
  textSize->iCommandId = 4054;
  textSize->SetCommandReceiver(editor, false);
  RoundButton(editor, textSize, u"Icons/Simple/64x64/LockHorizontal");
  editor->pTextSizeButton = textSize;

  editor->pTextEditorButton = RoundButton(editor, 4059, u"Icons/Simple/64x64/Maximize");
  editor->pTextEditorButton->SetVisible(false);
  editor->pNodeEditButton = RoundButton(editor, 6056, u"Icons/Simple/64x64/Pencil1");
  editor->pNodeEditButton->SetVisible(false);

  struct LineButton {
    int command;
    const char16_t* icon;
  };
  // Row i becomes pConnectionButtons[i], so moving a row changes which command sits at an index
  // that other code may use.
  static constexpr LineButton kLineButtons[5] = {
      {6070, u"Icons/Simple/64x64/Pencil2"},
      {6073, u"Icons/Simple/64x64/X?Diffuse=0xDD3333"},
      {6074, u"Icons/Colored/Show?Diffuse=0xFFFFFFFF"},
      {6075, u"Icons/Simple/64x64/Title"},
      {6076, u"Icons/Colored/Curves?Diffuse=0xFFFFFFFF"},
  };
  for (int i = 0; i < 5; ++i)
    editor->pConnectionButtons[i] = RoundButton(editor, kLineButtons[i].command, kLineButtons[i].icon);

  // A tap toggles the branch; a long press opens it all the way down.
  RGUIButton* collapse = RoundButton(editor, 6057, u"Icons/Simple/64x64/Minus");
  collapse->iLongPressCommandId = 6058;
  collapse->SetVisible(false);
  editor->pCollapseButton = collapse;

  // Its commands and receiver come with each showing.
  editor->pPeanutButton = new RGUIPeanutButton(true);
  AddToTopLayer(editor->pPeanutButton);

  auto watermark = std::make_unique<RGUIImageView>(true);
  watermark->SetResourceImage(u"App/WaterMark");
  watermark->SetFade(false);
  // The plain pointer is taken before the move, which leaves the local one empty. It stays good
  // for as long as watermarkImage owns the picture.
  editor->pWatermarkImage = watermark.get();
  editor->watermarkImage = std::move(watermark);
  auto text = std::make_unique<RGUIStaticText>(true);
  text->SetText(u"Created with Tarlen software.");
  text->SetItalic(true);
  text->SetFade(false);
  editor->watermarkText = std::move(text);

  editor->pCornerBar1 = CornerBar(editor, 1);
  editor->pCornerBar2 = CornerBar(editor, 2);
  editor->pItemSelectDialog = Attach(editor, new RGUIItemSelectDialog(true));
  editor->pListEditor = Attach(editor, new RGUIListEditor(true));
  editor->pNotesEditor = Attach(editor, new RGUIRichTextEditor(true));
}

}  // namespace

void RVevoMapEditorScreen::Install(RVevoMapEditorUi::Table& t) { t.buildUI = &BuildUI; }

void RVevoMapEditorScreen::BuildUI(RGUIVevoMapEditor* editor) {
  if (!editor) return;
  // Once: a second call would make a second screen.
  if (editor->pNavigationBar) return;
  ResetScreenState(editor);
  BuildCanvas(editor);
  if (editor->outline) editor->outline->SetBackgroundColor(RColorRGBA(255, 255, 200, 254));
  editor->bAnimateLayout = editor->bInteractive;
  if (editor->bInteractive) {
    editor->spareButton = std::make_unique<RGUIButton>(true);
    editor->pResizer = Attach(editor, new RGUIResizer(6051, 6050, 6052, editor, true));
    BuildNavigationBar(editor);
    // Needs the bar that the call above made, and bEditMode as ResetScreenState left it.
    PlaceNavigationBar(editor);
    BuildOverlays(editor);
    RVevoMapStylePanels::Build(editor);
    if (RGUIPanel* canvas = editor->GetCanvas()) canvas->CreateZoomButton();
  }
  if (RGUIPanel* canvas = editor->GetCanvas()) canvas->SetBackgroundColor(kWhite);
  // No command waits for a save or a cancel yet, and no control waits as a deferred target.
  editor->iCommandAfterSave = 0;
  editor->iCommandAfterCancel = 0;
  editor->pDeferredTarget = nullptr;
  // Comes last, when the controls above exist and can take the skin.
  editor->ApplySkin();
}

void RVevoMapEditorScreen::BuildNavigationActions(RGUIVevoMapEditor* editor) {
  if (!editor || !IsControlAlive(editor->pNavigationBar, RGUINavigationToolBar::kType)) return;
  RGUIToolBar* bar = editor->pNavigationBar->GetToolBar(2);
  bar->ClearItems();
  bar->Invalidate();
  AppendNavigationItem(bar, u"Icons/Simple/64x64/Search", 1009, editor);
  AppendNavigationItem(bar, u"Icons/Simple/64x64/3DotVertical", 1008, editor);
}

// The editor must not be null here. With a DPI factor of 1.5 the result is 60, and the vertical
// factor serves even for a bar that stands at the left.
float RVevoMapEditorScreen::NavigationBarThickness(const RGUIVevoMapEditor* editor) {
  return editor->bUseDPI ? DpiScaleY(40) : 40;
}

void RVevoMapEditorScreen::PlaceNavigationBar(RGUIVevoMapEditor* editor) {
  if (!editor || !IsControlAlive(editor->pNavigationBar, RGUINavigationToolBar::kType)) return;
  RGUINavigationToolBar* bar = editor->pNavigationBar;
  const float t = NavigationBarThickness(editor);
  const float w = GetScreenWidth();
  const float h = GetScreenHeight();
  // Small and landscape: the bar stands at the left edge, else at the top.
  if (!IsLargeScreen(w, h) && w > h)
    bar->SetPosition(-t, 0);
  else
    bar->SetPosition(0, -t);
  // The place outside the screen set above is the start of this slide, so the position has to be
  // set first.
  if (editor->bEditMode) bar->AnimateToPosition(0, 0, 0);
}
