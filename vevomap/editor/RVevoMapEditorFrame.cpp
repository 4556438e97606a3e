/*
 * Sizes and places the controls around a map's canvas and steps the editor frame by frame. Install
 * hands Update and OnFrame to the UI table; OnFrame serves requests left as flags on the editor,
 * ticks the overlays and the canvas, and calls Update when bNeedsLayout is set. Order matters
 * there: a relayout waits until no canvas child is busy, and view and zoom requests wait until no
 * layout is pending. A map just read gets several canvas ticks per frame until it settles or a
 * frame limit is reached. State is kept in the editor and its controls, none in this code.
 */
#include "vevomap/editor/RVevoMapEditorFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RFramePhases.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RFrameDamage.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

// The editor tells itself that the screen turned (the outline docks anew).
constexpr int kOrientationChanged = 2013;
// PlaceContentButtons tells its buttons apart by these command ids and skips a button with another
// id.
constexpr int kContentEdit = 7026;
constexpr int kContentDelete = 7027;
constexpr float kContentButtonMost = 60.0f;
// The spare button and the watermark use these sizes as they stand, without ScaleX or ScaleY.
constexpr float kSpareButtonSize = 50.0f;
constexpr float kWatermarkHeight = 40.0f;
constexpr float kWatermarkMargin = 10.0f;

// With bUseDPI off the value passes through unscaled.
float ScaleX(const RGUIVevoMapEditor* editor, float v) {
  return editor->bUseDPI ? DpiScaleX(v) : v;
}
float ScaleY(const RGUIVevoMapEditor* editor, float v) {
  return editor->bUseDPI ? DpiScaleY(v) : v;
}

// The editor keeps raw pointers to controls that may be gone, so they pass through here before
// use. The result holds until something runs that may delete the control; OnFrame asks again after
// ticking the notes editor for that reason.
template <typename T>
T* Live(T* control) {
  return control && IsControlAlive(control) ? control : nullptr;
}

bool IsLandscapeScreen() { return GetScreenWidth() > GetScreenHeight(); }

// A round overlay button's size and icon limit (and icon size where one is
// given), in DPI units.
void SizeButton(const RGUIVevoMapEditor* editor, RGUIButton* button, float iconLimit,
                float iconSize, float size) {
  if (!Live(button)) return;
  button->SetIconLimit(ScaleX(editor, iconLimit), ScaleY(editor, iconLimit));
  if (iconSize > 0) button->SetIconMinimum(ScaleX(editor, iconSize), ScaleY(editor, iconSize));
  button->SetSize(ScaleX(editor, size), ScaleY(editor, size));
}

// The bar's own shape tells where it was docked, so it is read before SetSize. A bar of 800 by 40
// on a small landscape screen of height 400 becomes 40 by 400, is put at x = -40 and slides to 0.
// On the next call it is already tall, so it is sized but not moved, and a slide under way is not
// restarted.
void PlaceNavigationBar(RGUIVevoMapEditor* editor, float w, float h) {
  RGUINavigationToolBar* bar = Live(editor->pNavigationBar);
  if (!bar) return;
  const float t = ScaleY(editor, 40.0f);
  if (IsSmallScreen() && IsLandscapeScreen()) {
    // At the left edge; coming from the top it slides in from the left.
    const bool wasWide = bar->iWidth > bar->iHeight;
    bar->SetSize(t, h);
    if (wasWide) {
      bar->SetPosition(-t, 0);
      // Outside edit mode the bar stays where it was put, just beyond the edge.
      if (editor->bEditMode) bar->AnimateToPosition(0, 0);
    }
  } else {
    const bool wasTall = bar->iHeight > bar->iWidth;
    bar->SetSize(w, t);
    if (wasTall) {
      bar->SetPosition(0, -t);
      if (editor->bEditMode) bar->AnimateToPosition(0, 0);
    }
  }
}

void UpdateIfShown(RGUIControl* control) {
  if (Live(control) && control->IsShown()) control->Update();
}

void PlaceWatermark(RGUIVevoMapEditor* editor) {
  auto* image = dynamic_cast<RGUIImageView*>(editor->pWatermarkImage);
  if (!image || !image->bVisible) return;
  const RSprite* sprite = image->GetImageSprite();
  const float iw = sprite->GetImageWidth();
  const float ih = sprite->GetImageHeight();
  // Written as a negated test so that NaN is refused along with zero; the height is a divisor
  // below.
  if (!(iw > 0) || !(ih > 0)) return;
  // The height is fixed and the width keeps the picture's proportions: 300 by 120 becomes 100 by
  // 40.
  image->SetSize(iw * kWatermarkHeight / ih, kWatermarkHeight);
  image->SetPosition(kWatermarkMargin, kWatermarkMargin);
  image->Update();
}

void SizeOverlayButtons(RGUIVevoMapEditor* editor) {
  SizeButton(editor, editor->pMainMenuButton, 18, 0, 60);
  if (RGUIToolBar* bar = Live(editor->pMultiSelectToolBar)) {
    bar->SetButtonIconLimits(ScaleX(editor, 25), ScaleY(editor, 25));
    bar->SetButtonIconSize(ScaleX(editor, 25), ScaleY(editor, 25));
  }
  SizeButton(editor, editor->pTextSizeButton, 30, 0, 58);
  SizeButton(editor, editor->pTextEditorButton, 25, 0, 58);
  SizeButton(editor, editor->pNodeEditButton, 18, 0, 46);
  // Edit, delete, visibility, text, path.
  const float lineIcons[5][3] = {
      {18, 0, 60}, {15, 0, 40}, {27, 27, 46}, {20, 20, 46}, {20, 20, 46}};
  // The rows hold icon limit, icon size and button size, and must stay in the order of
  // pConnectionButtons. An icon size of 0 leaves the button's icon minimum as it is.
  for (int i = 0; i < 5; ++i)
    SizeButton(editor, editor->pConnectionButtons[i], lineIcons[i][0], lineIcons[i][1],
               lineIcons[i][2]);
  if (RGUIButton* collapse = Live(editor->pCollapseButton)) {
    SizeButton(editor, collapse, 18, 0, 46);
    collapse->SetTextHeight(ScaleY(editor, 20));
  }
}

void TickIfLive(RGUIControl* control) {
  if (Live(control)) control->Tick();
}

// A target set for the position or the size means the control is still on its way there.
bool IsAnimating(const RGUIControl* c) {
  return IsTargetSet(c->RawTargetX()) || IsTargetSet(c->RawTargetY()) ||
         IsTargetSet(c->RawTargetWidth()) || IsTargetSet(c->RawTargetHeight());
}

// A hidden child, or one that now has another parent, does not count, so it cannot hold back a
// relayout of this canvas.
bool IsChildBusy(const RGUIPanel* canvas, const RGUIControl* child) {
  return child && child->parent == canvas && child->bVisible &&
         (child->bNeedsLayout || IsAnimating(child));
}

bool AnyCanvasChildBusy(const RGUIPanel* canvas) {
  if (canvas->TicksOnRequest()) {
    // A shown child that animates or waits for its layout has asked for
    // its tick: only those are looked at.
    for (const RGUIControl* child : canvas->GetTickRequests()) {
      // The registry is asked first because IsChildBusy reads the child's fields.
      if (IsControlAlive(child) && IsChildBusy(canvas, child)) return true;
    }
    return false;
  }
  const int count = canvas->GetChildCount();
  for (int i = 0; i < count; ++i) {
    if (IsChildBusy(canvas, canvas->GetChild(i))) return true;
  }
  return false;
}

// Ticks of the canvas a map just read may take in its first frame: its
// nodes' geometry, the layout, then the moves and the lines they touch.
constexpr int kSettlePasses = 8;
// Frames after which a map that has not settled is shown as it stands.
constexpr int kMostSettleFrames = 30;

// The flag is cleared after the loop, so a request raised by these layouts themselves counts as
// served.
void RelayoutAll(RGUIVevoMapEditor* editor) {
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) RelayoutFromTop(top);
  editor->bRelayoutRequested = false;
}

// Builds the map just read as far as ticks can in one frame; its zoom to
// fit jumps instead of animating until it has settled.
void SettleLoadedMap(RGUIVevoMapEditor* editor, RGUIPanel* canvas) {
  // The held mark records that the animation was on and was switched off here. EndSettling
  // restores it on that mark alone, so a canvas whose animation was off to begin with keeps it
  // off.
  if (!editor->bZoomAnimationHeld && canvas->bAnimateZoomToFit) {
    canvas->bAnimateZoomToFit = false;
    editor->bZoomAnimationHeld = true;
  }
  // A tick may leave children busy, which calls for another tick. Once none is busy a pending
  // relayout runs, and it may set nodes moving again, so the loop goes on instead of ending. With
  // nothing busy and nothing requested it stops early. What eight passes do not finish is carried
  // on in the next frame.
  for (int pass = 0; pass < kSettlePasses; ++pass) {
    canvas->Tick();
    const bool busy = AnyCanvasChildBusy(canvas);
    if (editor->bRelayoutRequested && !busy) {
      RelayoutAll(editor);
      continue;
    }
    if (!busy) break;
  }
}

// Nothing of the map just read is left to build, place or zoom.
bool HasLoadedMapSettled(const RGUIVevoMapEditor* editor, const RGUIPanel* canvas) {
  // OnFrame asks this at its end, after the deferred steps had their chance, so a flag still set
  // means work left for a later frame.
  return !editor->bRelayoutRequested && !editor->bColorSchemaRequested &&
         !editor->bRestoreExpansionRequested && !editor->bNeedsLayout &&
         !editor->bDeferredZoomToFit && !editor->bDeferredViewRequest &&
         !canvas->bZoomToFitRequest && !canvas->bZoomOutRequest && !canvas->IsZoomAnimating() &&
         !AnyCanvasChildBusy(canvas);
}

// The canvas may be null when it went away during settling; then the editor's own marks are reset
// and no animation is restored.
void EndSettling(RGUIVevoMapEditor* editor, RGUIPanel* canvas) {
  editor->bSettlingLoadedMap = false;
  editor->iSettleFrames = 0;
  if (editor->bZoomAnimationHeld && canvas) canvas->bAnimateZoomToFit = true;
  editor->bZoomAnimationHeld = false;
  // The first picture of the map.
  editor->Invalidate();
}

}  // namespace

void RVevoMapEditorFrame::Install(RVevoMapEditorUi::Table& t) {
  t.editorUpdate = &Update;
  t.editorTick = &OnFrame;
}

// Does nothing while a job runs. The canvas is sized first, then the children are laid out, and
// the floating bars and buttons are placed last against the result.
void RVevoMapEditorFrame::Update(RGUIVevoMapEditor* editor) {
  if (!editor || editor->IsLoading() || editor->IsSaving() || editor->IsBusy()) return;
  const float w = editor->iWidth;
  const float h = editor->iHeight;
  // A changed screen closes the theme menu and the palette and direction
  // dialogs; they come with the style panels, and until then none is open.
  const bool screenChanged = editor->HasScreenSizeChanged();
  RGUIPanel* canvas = Live(editor->pCanvas);
  // Kept from before SetSize, to tell below whether the canvas really changed.
  const float oldCanvasW = canvas ? canvas->iWidth : 0;
  const float oldCanvasH = canvas ? canvas->iHeight : 0;
  if (canvas) {
    canvas->SetSize(w, h);
    canvas->SetPosition(0, 0);
  }
  if (editor->bInteractive) {
    if (screenChanged || editor->IsAppViewResizing()) {
      UpdateIfShown(editor->pListEditor);
      UpdateIfShown(editor->pItemSelectDialog);
      UpdateIfShown(editor->pNotesEditor);
    }
    PlaceNavigationBar(editor, w, h);
    if (RGUIButton* menu = Live(editor->pMainMenuButton)) {
      // The 60 is the button's side and the 10 its gap to the edges: unscaled, with w = 800, x is
      // 730. The navigation bar serves edit mode, so this button shows outside it.
      menu->SetPosition(w - ScaleY(editor, 60) - ScaleY(editor, 10), ScaleY(editor, 10));
      menu->SetVisible(!editor->bEditMode);
    }
  }
  const bool canvasW = canvas && canvas->iWidth != oldCanvasW;
  const bool canvasH = canvas && canvas->iHeight != oldCanvasH;
  // A first relayout, or one after the editor was resized, lays out the
  // children even when the canvas kept its size: they learn their
  // parent's rectangle only there.
  const bool resized = w != editor->ptLastRelayoutSize.x || h != editor->ptLastRelayoutSize.y;
  // Without a change of size the full layout of the children is spared and the animation step
  // alone runs.
  if (canvasW || canvasH || resized)
    editor->RGUIControl::Update();
  else
    editor->UpdateAnimation();

  if (editor->bInteractive) {
    RVevoMapToolBarPlacement::PlaceContentToolBar(editor, false, false);
    RVevoMapToolBarPlacement::PlaceNodeToolBar(editor, false);
    RVevoMapConnectionPaths::PlaceConnectionButtons(editor);
    UpdateIfShown(editor->pItemSelectDialog);
    UpdateIfShown(editor->pNotesEditor);
    PlaceWatermark(editor);
    PlaceMultiSelectToolBar(editor);
    RVevoMapMultiSelect::CentreMultiSelectToolBar(editor);
    SizeOverlayButtons(editor);
  }

  // While a slide-in is shown the size is not recorded, so "resized" stays true and later calls
  // keep laying out the children in full. The first Update after it closes scrolls to the
  // selection and records the size.
  if (resized && !IsAnySlideInShown()) {
    RVevoMapContentToolBar::ScrollToSelection(editor, !(canvasW && canvasH));
    editor->ptLastRelayoutSize = {w, h};
  }

  const bool portrait = GetScreenHeight() > GetScreenWidth();
  // Posted, not called, so the outline docks anew outside this relayout. The orientation is
  // recorded below even when no outline is open, which keeps an old turn from being reported
  // later.
  if (portrait != editor->bLastPortrait && editor->outline && editor->outline->IsOpen())
    RInput::PostMessageFrom(editor, kOrientationChanged, editor);
  editor->bLastPortrait = portrait;

  if (editor->bInteractive && editor->spareButton) {
    RGUIButton* spare = editor->spareButton.get();
    spare->SetSize(kSpareButtonSize, kSpareButtonSize);
    const float sw = GetSavedScreenWidth();
    const float sh = GetSavedScreenHeight();
    // The button is centred along one edge and starts where the saved screen ends: at (1000, 275)
    // for 1000 by 600, and at (275, 1000) for 600 by 1000.
    if (IsLandscapeScreen())
      spare->SetPosition(sw, sh / 2 - kSpareButtonSize / 2);
    else
      spare->SetPosition(sw / 2 - kSpareButtonSize / 2, sh);
  }
}

// Returns false on every path. A load stops the whole step; a save stops the canvas tick and the
// layout, while the overlays go on.
bool RVevoMapEditorFrame::OnFrame(RGUIVevoMapEditor* editor) {
  if (!editor || editor->IsLoading()) return false;
  RGUIPanel* canvas = Live(editor->pCanvas);
  // Without a canvas there is nothing to settle. Ending it here also guarantees that
  // SettleLoadedMap gets a canvas.
  if (editor->bSettlingLoadedMap && !canvas) EndSettling(editor, nullptr);
  if (editor->bSettlingLoadedMap) SettleLoadedMap(editor, canvas);

  if (editor->bRelayoutRequested && (!canvas || !AnyCanvasChildBusy(canvas))) {
    // A layout runs only on settled node sizes.
    RelayoutAll(editor);
  }
  if (editor->bColorSchemaRequested) {
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder())
      RVevoMapColorSchemas::ApplyColorSchemaDeferred(top, false, false, false, false);
    editor->bColorSchemaRequested = false;
  }
  // Scrolling and zooming to fit depend on the final geometry, so both requests stay flagged until
  // no layout is pending and the editor itself has stopped moving. A hidden editor counts as
  // settled even with targets set, otherwise they could hold the requests back.
  if (!editor->bRelayoutRequested && !editor->bNeedsLayout && canvas) {
    const bool settled = !editor->bVisible || !IsAnimating(editor);
    if (settled && editor->bDeferredViewRequest) {
      // The flag says that a request waits, and iDeferredViewRequest carries its value.
      canvas->SetDeferredViewRequest(editor->iDeferredViewRequest != 0);
      editor->bDeferredViewRequest = false;
    }
    if (settled && editor->bDeferredZoomToFit) {
      canvas->RequestZoomToFit(true);
      editor->bDeferredZoomToFit = false;
    }
  }

  const bool idle = !editor->IsSaving() && !editor->IsBusy();
  if (editor->bInteractive) {
    TickIfLive(editor->pMultiSelectToolBar);
    TickIfLive(editor->pRubberBand);
    // The style panels docked over the map slide, lay out and step with it
    // (and may restyle it as they step).
    for (RGUIControl* panel :
         {editor->pFontFormatSlideIn, editor->pSpacingSlideIn, editor->pColorSchemaSlideIn,
          editor->pLineStyleSlideIn, editor->pLayoutSchemaSlideIn, editor->pNodeStyleSlideIn}) {
      if (Live(panel) && panel->bVisible) panel->Tick();
    }
    // The controls ticked from here on are drawn over the map: what they
    // mark (a button fading in, a toolbar laid out) leaves its picture.
    struct Overlay {
      // Tied to a scope so that the early returns below also end the overlay marking. The scope
      // closes before the canvas ticks, whose damage belongs to the map's picture.
      Overlay() { RFrameDamage::BeginOverlay(); }
      ~Overlay() { RFrameDamage::EndOverlay(); }
    } overlay;
    // The tick above may have left the bar waiting for its layout, so it is placed before it is
    // centred.
    if (Live(editor->pMultiSelectToolBar) && editor->pMultiSelectToolBar->bNeedsLayout)
      PlaceMultiSelectToolBar(editor);
    // While it grows or shrinks it stays centred.
    if (Live(editor->pMultiSelectToolBar) && editor->pMultiSelectToolBar->bVisible)
      RVevoMapMultiSelect::CentreMultiSelectToolBar(editor);
    for (RGUIControl* dialog : {static_cast<RGUIControl*>(editor->pListEditor),
                                static_cast<RGUIControl*>(editor->pItemSelectDialog)}) {
      if (Live(dialog) && dialog->IsShown()) {
        dialog->Tick();
        // An open list editor or item dialog takes the rest of the frame: the canvas tick, the
        // rebuild and the automatic saves below wait until it closes.
        return false;
      }
    }
    if (RGUIRichTextEditor* notes = Live(editor->pNotesEditor); notes && notes->IsOpen()) {
      notes->Tick();
      // The tick may have removed the notes editor, and with it other things this step relies on,
      // so the frame ends here.
      if (!IsControlAlive(notes)) return false;
    }
    TickIfLive(editor->pNavigationBar);
    TickIfLive(editor->pMainMenuButton);
    // During a save or another job the selection's bars and buttons stand still; the navigation
    // bar and the menu button above keep ticking.
    if (idle) {
      if (editor->bContentToolBarShown && editor->pSelectedChild) {
        TickIfLive(editor->pContentToolBar);
        TickIfLive(editor->pTextSizeButton);
        TickIfLive(editor->pTextEditorButton);
      }
      if (editor->pSelectedConnection) {
        for (RGUIButton* button : editor->pConnectionButtons) TickIfLive(button);
      }
      // With the corner bar shown its companions tick along with it. Without it the collapse
      // button alone ticks, and outside edit mode only.
      if (Live(editor->pCornerBar1) && editor->pCornerBar1->IsShown()) {
        TickIfLive(editor->pCornerBar1);
        TickIfLive(editor->pCornerBar2);
        TickIfLive(editor->pNodeEditButton);
        TickIfLive(editor->pCollapseButton);
      } else if (!editor->bEditMode) {
        TickIfLive(editor->pCollapseButton);
      }
      if (editor->watermarkImage && editor->watermarkImage->bVisible)
        editor->watermarkImage->Tick();
      if (editor->watermarkText && editor->watermarkText->bVisible) editor->watermarkText->Tick();
      if (IsResizerAttached(editor)) editor->pResizer->Tick();
    }
  }

  const int64_t now = RAppClock::GetFrameTime();
  bool rebuild = false;
  // Zero means that no rebuild is due. A due one also waits for a pending layout, and its time is
  // cleared so that it runs once.
  if (editor->tRebuildDue != 0 && now > editor->tRebuildDue && !editor->bNeedsLayout) {
    if (canvas) canvas->InvalidateAll(true);
    editor->tRebuildDue = 0;
    rebuild = true;
  }

  if (!editor->IsSaving()) {
    if (canvas) {
      RFramePhases::Scope phase(RFramePhases::kMapCanvasTick);
      canvas->Tick();
    }
    if (editor->bNeedsLayout) {
      // Cleared before the call, so a layout requested during Update survives to the next frame.
      editor->bNeedsLayout = false;
      editor->Update();
      editor->bNeedsRebuild = false;
    }
    editor->CheckLongPress();
  }

  // The nodes were invalidated above and the canvas has ticked since. The relayout asked for here
  // is served by a later OnFrame, once no child is busy.
  if (rebuild) {
    editor->bRelayoutRequested = true;
    editor->RebuildGroupedNodeIndex();
  }
  editor->RunDueSave(now);
  editor->RunTimedAutoSave(now);

  if (editor->bRestoreExpansionRequested && !editor->bNeedsLayout && !editor->bNeedsRebuild) {
    // Restoring changes which subtrees show, so the map needs a relayout, which the next frames
    // carry out.
    editor->bRelayoutRequested = true;
    editor->RestoreExpansionState();
    editor->bRestoreExpansionRequested = false;
  }
  // The counter grows only in frames that end unsettled, because the settled test comes first. The
  // thirtieth such frame ends the wait and shows the map as it is.
  if (editor->bSettlingLoadedMap && canvas &&
      (HasLoadedMapSettled(editor, canvas) || ++editor->iSettleFrames >= kMostSettleFrames))
    EndSettling(editor, canvas);
  return false;
}

// Outside bulk edit mode the bar is hidden and shrinks to no width about the same centre. With a
// width of 800 and items measuring 300 it stands at x = 250; switched off, it goes to x = 400.
void RVevoMapEditorFrame::PlaceMultiSelectToolBar(RGUIVevoMapEditor* editor) {
  RGUIToolBar* bar = editor ? Live(editor->pMultiSelectToolBar) : nullptr;
  if (!editor || !editor->bInteractive || !bar) return;
  RGUIPanel* canvas = Live(editor->pCanvas);
  float width = canvas ? canvas->iWidth : editor->iWidth;
  // While the canvas is changing its width the bar is placed for the width it will end with.
  if (canvas && IsTargetSet(canvas->RawTargetWidth())) width = canvas->RawTargetWidth();
  const float measured = bar->MeasureItemsWidth(width, ScaleY(editor, 60));
  const float height = ScaleY(editor, 50);
  const float barWidth = editor->bBulkEditMode ? measured : 0.0f;
  bar->SetVisible(editor->bBulkEditMode);
  bar->AnimateToSize(barWidth, height);
  bar->SetPosition((width - barWidth) / 2, ScaleY(editor, 7));
}

void RVevoMapEditorFrame::PlaceRubberBand(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive || !editor->bBulkEditMode || !editor->bRubberBandDrag)
    return;
  RGUIButton* band = Live(editor->pRubberBand);
  if (!band) return;
  const RPointF a = editor->ptRubberBandStart;
  const RPointF b = editor->ptRubberBandEnd;
  // The drag may run in any direction, so the smaller coordinates give the corner and the
  // differences the size: from (300, 200) to (100, 250) the band is at (100, 200) and measures 200
  // by 50.
  band->AnimateToPosition(std::min(a.x, b.x), std::min(a.y, b.y), 0);
  band->AnimateToSize(std::fabs(a.x - b.x), std::fabs(a.y - b.y), 0);
}

// Centres the edit button on the selected node's lower left corner and the collapse button on its
// lower right one.
void RVevoMapEditorFrame::PlaceNodeButtons(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive) return;
  RGUIVevoMapNode* node = editor->pSelectedNode;
  RGUIPanel* canvas = Live(editor->pCanvas);
  if (!node || !IsControlAlive(node, RGUIVevoMapNode::kType) || !canvas) return;
  const RPointF at = node->GetScreenPosition();
  const RPointF e = editor->GetScreenPosition();
  // A zoom of zero or less counts as 1, since it is a divisor below.
  const float zoom = canvas->GetZoomValue() > 0 ? canvas->GetZoomValue() : 1.0f;
  const float w = node->iWidth / zoom;
  const float h = node->iHeight / zoom;
  const float b = ScaleY(editor, 46);
  if (RGUIButton* edit = Live(editor->pNodeEditButton)) {
    edit->SetSize(b, b);
    // Subtracting the editor's own screen position gives coordinates within the editor. For a node
    // at (150, 300) with w = 100 and h = 40, an editor at (50, 100) and b = 46, this button goes
    // to (77, 217) and the collapse button to (177, 217).
    edit->SetPosition(at.x - b / 2 - e.x, at.y + h - b / 2 - e.y);
    edit->Update();
  }
  if (RGUIButton* collapse = Live(editor->pCollapseButton)) {
    collapse->SetSize(b, b);
    collapse->SetPosition(at.x + w - b / 2 - e.x, at.y + h - b / 2 - e.y);
    collapse->Update();
  }
}

void RVevoMapEditorFrame::PlaceContentButtons(RGUIVevoMapNode* node) {
  if (!node || !node->rare->contentButtons) return;
  for (const auto& [control, item] : *node->rare->contentButtons) {
    if (!control || !item || !IsControlAlive(item)) continue;
    auto* button = dynamic_cast<RGUIButton*>(control);
    if (!button) continue;
    // The side follows the item's height up to 60. For an item of 200 by 80 at (10, 20) it is 60:
    // the edit button is centred on the item at (80, 30), and the delete button on its upper right
    // corner at (180, -10).
    const float s = std::min(item->iHeight, kContentButtonMost);
    button->SetSize(s, s);
    float x = 0;
    float y = 0;
    if (button->iCommandId == kContentEdit) {
      button->SetIconLimit(s / 3.5f, s / 3.5f);
      button->SetIconMinimum(s / 3.5f, s / 3.5f);
      x = item->iRelativeX + item->iWidth / 2 - s / 2;
      y = item->iRelativeY + item->iHeight / 2 - s / 2;
    } else if (button->iCommandId == kContentDelete) {
      button->SetIconLimit(s / 3, s / 3);
      button->SetIconMinimum(s / 3, s / 3);
      x = item->iRelativeX + item->iWidth - s / 2;
      y = item->iRelativeY - s / 2;
    } else {
      continue;
    }
    // The position is written directly, so the redraw must be asked for here; a button that did
    // not move is spared it.
    if (x != button->iRelativeX || y != button->iRelativeY) {
      button->iRelativeX = x;
      button->iRelativeY = y;
      button->Invalidate();
    }
  }
}

void RVevoMapEditorFrame::InvalidatePeanutButton(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive || !editor->pSelectedNode) return;
  if (RGUIPeanutButton* peanut = Live(editor->pPeanutButton)) peanut->Invalidate();
}

// An editor that is not interactive answers false before any panel is looked at, even when some
// other side panel is docked.
bool RVevoMapEditorFrame::IsSidePanelOpen(const RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive) return false;
  const RGUIControl* slideIns[] = {editor->pFontFormatSlideIn,  editor->pSpacingSlideIn,
                                   editor->pColorSchemaSlideIn, editor->pLineStyleSlideIn,
                                   editor->pLayoutSchemaSlideIn, editor->pNodeStyleSlideIn};
  for (const RGUIControl* panel : slideIns) {
    if (panel && IsControlAlive(panel) && panel->IsShown()) return true;
  }
  const RGUIRichTextEditor* notes = editor->pNotesEditor;
  if (notes && IsControlAlive(notes) && notes->IsOpen()) return true;
  // Any other docked side panel.
  return CountShownSlideIns(true) > 0;
}

bool RVevoMapEditorFrame::IsResizerAttached(const RGUIVevoMapEditor* editor) {
  return editor && editor->bInteractive && editor->pResizer && IsControlAlive(editor->pResizer) &&
         editor->pResizer->bAttached;
}

// The request is not kept: with the outline closed, or during a load or save, it is dropped, and
// the caller must ask again.
void RVevoMapEditorFrame::RequestOutlineRefresh(RGUIVevoMapEditor* editor) {
  if (!editor || editor->IsLoading() || editor->IsSaving()) return;
  if (editor->outline && editor->outline->IsOpen()) editor->outline->RequestRebuild();
}
