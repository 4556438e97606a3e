#include "vevomap/editor/RVevoMapDrawing.h"

#include <algorithm>

#include "vevomap/editor/RVevoMapConnectionPaths.h"

#include <atomic>

#include "foundation/RFramePhases.h"
#include "foundation/RSettings.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "foundation/RXMLTag.h"
#include "render/RAnimation.h"
#include "render/RDriverWarmUp.h"
#include "render/RFrameDamage.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RScreenCopy.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/ThemeLevelStyle.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapFarView.h"
#include "vevomap/editor/RVevoMapNodeOcclusion.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

std::atomic<bool> g_shadowsEnabled{true};

// Layout types from here on are the simple and continuous ones.
constexpr int kFirstSimpleLayout = 5;

constexpr int kTextType = 42;
constexpr int kImageType = 15;

uint8_t FillAlphaNow(const RSpritePath& fill) {
  return fill.bFade ? fill.uCurrentAlpha : fill.cFillColor.a;
}

// Writes the alpha only when the sprite shows another one, so an unchanged
// line does not mark the frame changed.
void ShowAlpha(RSprite* sprite, uint8_t alpha) {
  if (sprite && sprite->GetAlpha() != alpha) sprite->SetAlpha(alpha);
}

void DrawSprite(RSprite* sprite, const RRectF& rect, float scale) {
  if (sprite) sprite->Draw(rect, scale);
}

}  // namespace

void RVevoMapDrawing::Install(RVevoMapEditorUi::Table& t) {
  t.editorDraw = &DrawEditor;
  t.nodeDraw = &DrawNode;
  t.childDrawPass = &DrawPass;
  t.connectionDraw = &DrawConnection;
  t.editorRender = &RenderPass;
}

bool RVevoMapDrawing::SetShadowsEnabled(bool on) { return g_shadowsEnabled.exchange(on); }
bool RVevoMapDrawing::AreShadowsEnabled() { return g_shadowsEnabled.load(); }

// ---------------------------------------------------------------------------
// Rules.

bool RVevoMapDrawing::IsShapeDrawn(const RGUIVevoMapNode* node) {
  if (node->nsNodeShape <= 0) return false;
  const RGUIVevoMapNode* parent = node->GetParentNode();
  const bool simpleUnderSimple = parent && node->eSubNodeLayout >= kFirstSimpleLayout &&
                                 parent->eSubNodeLayout >= kFirstSimpleLayout;
  return !simpleUnderSimple || node->bForceShape;
}

const ThemeLevelStyle& RVevoMapDrawing::ThemeOf(const RGUIVevoMapNode* node) {
  static const ThemeLevelStyle kDefault;
  const RGUIVevoMapEditor* editor = node->GetEditor();
  return editor ? editor->themeStyle : kDefault;
}

bool RVevoMapDrawing::HasFrameUnderFill(const RGUIVevoMapNode* node) {
  const ThemeLevelStyle& theme = ThemeOf(node);
  return !theme.bFrameOverFill && theme.bFilledNodes &&
         (node->bForceColor || node->bForceShape ||
          ThemeLevelStyle::HasFrameAtLevel(theme, node->iDepth)) &&
         IsShapeDrawn(node);
}

uint8_t RVevoMapDrawing::SettledFillAlpha(const RSpritePath& fill) {
  // A fade carries the colour's alpha along with it and ends at the
  // target.
  if (fill.bFade) return fill.IsVisible() ? fill.uTargetAlpha : 0;
  return std::min(fill.uTargetAlpha, fill.cFillColor.a);
}

bool RVevoMapDrawing::HasFill(const RGUIVevoMapNode* node, bool settled) {
  if (!IsShapeDrawn(node)) return false;
  const RSpritePathAdvance* fill = NodeSprite(node, kFillSprite);
  if (fill) {
    const uint8_t alpha = settled ? SettledFillAlpha(*fill) : FillAlphaNow(*fill);
    if (alpha == 0) return false;
  } else if (!RVevoMapNodeShapes::AreShapeSpritesPending(node) ||
             node->cBackgroundColor.a == 0) {
    // A fill not made yet would show the node's background at its alpha.
    return false;
  }
  if (node->bForceColor) return true;
  const ThemeLevelStyle& theme = ThemeOf(node);
  return (theme.bFilledNodes || node->eSubNodeLayout == 0) &&
         ThemeLevelStyle::HasFillAtLevel(theme, node->iDepth);
}

bool RVevoMapDrawing::HasFrameOverContent(const RGUIVevoMapNode* node) {
  if (!IsShapeDrawn(node)) return false;
  if (node->bForceColor || node->bForceShape) return true;
  const ThemeLevelStyle& theme = ThemeOf(node);
  return theme.bFrameOverFill && ThemeLevelStyle::HasFrameAtLevel(theme, node->iDepth);
}

bool RVevoMapDrawing::CastsShadow(const RGUIVevoMapNode* node, bool shadowsOn) {
  if (!node->bShowShadow || !shadowsOn || !IsShapeDrawn(node)) return false;
  const ThemeLevelStyle& theme = ThemeOf(node);
  return theme.bShadows && ThemeLevelStyle::HasShadowAtLevel(theme, node->iDepth);
}

RSpritePathAdvance* RVevoMapDrawing::NodeSprite(const RGUIVevoMapNode* node, int index) {
  return node->frameSprites[index].get();
}

bool RVevoMapDrawing::IsOutside(const RGUIControl* item) {
  return item && item->ctControlType == RGUIVevoMapNodeChild::kType &&
         item->parentRelationship == 1;
}

RSpritePathAdvance* RVevoMapDrawing::CalloutSprite(const RGUIVevoMapNode* node, int childIndex,
                                                   bool second) {
  if (!node->rare->callouts) return nullptr;
  const auto& sprites = second ? node->rare->callouts->lines : node->rare->callouts->wedges;
  const auto it = sprites.find(childIndex);
  return it == sprites.end() ? nullptr : it->second.get();
}

bool RVevoMapDrawing::DrawsBackdrop(const RGUIVevoMapNodeChild* child, bool backdrop) {
  const RGUIControl* content = child->GetContent();
  const int type = content ? content->ctControlType : 0;
  if (type == kTextType) {
    // A text outside its node that shows its background keeps its shadow in
    // every pass; a text inside the node never has one.
    return IsOutside(child) && content->GetBackgroundColor().a != 0;
  }
  if (!backdrop) return false;
  switch (type) {
    case 4:   // check box
    case 6:   // radio button
    case 40:  // hyperlink
    case 63:  // alarm
    case 64:  // calendar event
      return false;
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------
// Screen.

namespace {

void DrawIn(RGUIControl* control, const RRectF& own, float scale) {
  if (!control || !IsControlAlive(control, kAnyControlType)) return;
  RRectF r = own;
  control->Draw(r, scale);
}

bool IsNotesEditorOpen(const RGUIVevoMapEditor* editor) {
  return IsControlAlive(editor->pNotesEditor, kAnyControlType) && editor->pNotesEditor->IsOpen();
}

// A full-window side editor hides the map beneath it.
bool IsCanvasCovered(const RGUIVevoMapEditor* editor) {
  if (!editor->bInteractive) return false;
  if (IsControlAlive(editor->pListEditor, kAnyControlType) && editor->pListEditor->IsShown())
    return true;
  return IsNotesEditorOpen(editor) && !IsSlideIn(editor->pNotesEditor);
}

// The screen's bars and buttons over the map, each only in the state that
// uses it.
void DrawScreenOverMap(RGUIVevoMapEditor* editor, const RRectF& own, float scale) {
  DrawIn(editor->pNavigationBar, own, scale);
  if (!editor->bEditMode) DrawIn(editor->pMainMenuButton, own, scale);
  if (IsControlAlive(editor->pResizer, kAnyControlType) && editor->pResizer->bAttached)
    DrawIn(editor->pResizer, own, scale);
  if (editor->bContentToolBarShown && editor->pSelectedChild) {
    RGUIControl* active = GetActivatedControl();
    if (!active || !IsControlAlive(active, kTextType)) {
      DrawIn(editor->pContentToolBar, own, scale);
      DrawIn(editor->pTextSizeButton, own, scale);
      DrawIn(editor->pTextEditorButton, own, scale);
    }
  }
  if (IsControlAlive(editor->pCornerBar1, kAnyControlType) && editor->pCornerBar1->IsShown()) {
    DrawIn(editor->pNodeEditButton, own, scale);
    DrawIn(editor->pCollapseButton, own, scale);
    DrawIn(editor->pCornerBar1, own, scale);
    DrawIn(editor->pCornerBar2, own, scale);
  } else if (!editor->bEditMode) {
    DrawIn(editor->pCollapseButton, own, scale);
  }
  if (editor->pSelectedConnection &&
      IsControlAlive(editor->pSelectedConnection, RGUIVevoMapConnection::kType)) {
    // Delete, visibility, text, line style, path.
    for (int i : {1, 2, 3, 0, 4}) DrawIn(editor->pConnectionButtons[i], own, scale);
  }
}

void DrawScreenDialogs(RGUIVevoMapEditor* editor, const RRectF& own, float scale) {
  if (IsControlAlive(editor->pItemSelectDialog, kAnyControlType) &&
      editor->pItemSelectDialog->IsShown()) {
    DrawIn(editor->pItemSelectDialog, own, scale);
  } else if (IsControlAlive(editor->pListEditor, kAnyControlType) &&
             editor->pListEditor->IsShown()) {
    DrawIn(editor->pListEditor, own, scale);
  } else if (IsNotesEditorOpen(editor)) {
    DrawIn(editor->pNotesEditor, own, scale);
  }
  // The style panels docked over the map.
  for (RGUIControl* panel :
       {editor->pColorSchemaSlideIn, editor->pNodeStyleSlideIn, editor->pLayoutSchemaSlideIn,
        editor->pLineStyleSlideIn, editor->pSpacingSlideIn, editor->pFontFormatSlideIn}) {
    if (IsControlAlive(panel, kAnyControlType) && panel->IsShown()) DrawIn(panel, own, scale);
  }
  if (!editor->bBulkEditMode) return;
  DrawIn(editor->pMultiSelectToolBar, own, scale);
  if (IsControlAlive(editor->pRubberBand, kAnyControlType) && editor->pRubberBand->IsShown())
    DrawIn(editor->pRubberBand, own, scale);
}

// The map as the last frame drew it on screen. While nothing in it
// changed (no mark or request outside what is drawn over it), a frame
// copies it back instead of drawing every node again: the buttons and
// panels fading in over a map just opened redraw only themselves. The
// first changed frame after one at rest keeps the copy, and so does the
// first unchanged one after changes, so a map that changes with every frame
// (a pan, a zoom) pays for one copy at its start.
struct MapCopy {
  RScreenCopy copy;
  const RGUIVevoMapEditor* editor = nullptr;
  RRectF rect;
  // The view the copy shows: a pass that draws the map otherwise (a
  // preview rendered while a frame draws, whose marks do not count) must
  // not find it.
  float scale = 0;
  float zoom = 0;
  RPointF scroll;
  // Frames in a row that drew a changed map: past a second of them (a pan,
  // a zoom) the texture goes.
  int changedFrames = 0;
};
constexpr int kChangedFramesBeforeRelease = 60;

MapCopy& TheMapCopy() {
  // Kept to the process's end: its texture goes with the context.
  static auto* copy = new MapCopy();
  return *copy;
}

// Drawn into the window (not into a snapshot's target) by a program with
// a context.
bool DrawsOnScreen() {
  if (!RGLCaps::IsGraphicsInitialized()) return false;
  GLint framebuffer = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  return framebuffer == 0;
}

void DrawMapOrCopy(RGUIVevoMapEditor* editor, const RRectF& own, float scale) {
  if (!DrawsOnScreen()) {
    RFramePhases::Count(RFramePhases::kMapDraw);
    RVevoMapDrawing::DrawMap(editor, own, scale);
    RVevoMapDrawing::DrawMapOverlays(editor, own, scale);
    return;
  }
  MapCopy& last = TheMapCopy();
  const RGUIPanel* canvas = editor->GetCanvas();
  const float zoom = canvas ? canvas->GetZoomValue() : 0.0f;
  const RPointF scroll = canvas ? canvas->GetScrollPosition() : RPointF{};
  const bool sameView = last.editor == editor && last.rect.left == own.left &&
                        last.rect.top == own.top && last.rect.right == own.right &&
                        last.rect.bottom == own.bottom && last.scale == scale &&
                        last.zoom == zoom && last.scroll.x == scroll.x &&
                        last.scroll.y == scroll.y;
  // A map just read holds still while the open job writes its copy: the
  // layer's changes wait for the frame after (RVevoMapXmlContent).
  const bool held = editor->bHoldingReadMap.load() != 0;
  const bool changed = !sameView || (!held && RFrameDamage::TakeLayerChange());
  if (changed || !last.copy.Restore()) {
    RFramePhases::Count(RFramePhases::kMapDraw);
    RVevoMapDrawing::DrawMap(editor, own, scale);
    // Held, it is what the frames until the copy is written show.
    if (held || !changed) {
      last.changedFrames = 0;
      last.copy.Capture();
    } else if (last.editor != editor || ++last.changedFrames > kChangedFramesBeforeRelease) {
      last.copy.Drop();
    } else if (last.changedFrames == 1) {
      // A change after frames at rest (a message, a dialog gone) is most
      // often the only one: kept now, the next frame copies it instead of
      // drawing the map once more to keep it.
      last.copy.Capture();
    } else {
      last.copy.Invalidate();
    }
    last.editor = editor;
    last.rect = own;
    last.scale = scale;
    last.zoom = zoom;
    last.scroll = scroll;
  } else {
    last.changedFrames = 0;
  }
  // What the frame draws from here on lies over the map: the canvas's
  // scroll bars first (fading in over a map just opened, they would draw
  // it again at each step).
  RFrameDamage::BeginOverlay();
  RVevoMapDrawing::DrawMapOverlays(editor, own, scale);
}

// The editor whose last frame drew its canvas's background without its map.
const RGUIVevoMapEditor*& BackgroundOnlyEditor() {
  static const RGUIVevoMapEditor* editor = nullptr;
  return editor;
}

// While a map is read or built, its canvas's background, whole already, is
// drawn without the map: it fades in under the job's dialog, rather than
// over the first frames of the finished map, each of which would draw every
// node again for one step of that fade.
void DrawCanvasBackground(RGUIVevoMapEditor* editor, RRectF& rect, float scale) {
  BackgroundOnlyEditor() = editor;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas || !IsControlAlive(canvas, kAnyControlType) || IsCanvasCovered(editor)) return;
  const RRectF own = ControlRectIn(*editor, rect, scale);
  editor->DrawDropShadow(own, scale);
  RRectF r = own;
  canvas->DrawBackground(r, scale);
}

// A job quicker than the background's fade (a fade steps only in drawn
// frames, and the job's last step, building the map, draws none) leaves it
// short of its end when the map first shows: it ends there, with the map,
// rather than going on over the finished map.
void EndBackgroundFadeAsTheMapShows(RGUIVevoMapEditor* editor) {
  if (BackgroundOnlyEditor() != editor) return;
  BackgroundOnlyEditor() = nullptr;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas || !IsControlAlive(canvas, kAnyControlType) || !canvas->HasBackgroundSprite())
    return;
  RSprite& background = canvas->BackgroundSprite();
  // Only a fade in: one going out ends as it would.
  if (background.IsVisible() && background.uCurrentAlpha < background.GetAlpha())
    background.SetAlphaNow(background.GetAlpha(), background.GetAlpha());
}

}  // namespace

bool RVevoMapDrawing::DrawsEditor(const RGUIVevoMapEditor* editor) {
  // A timed copy only reads the map, node by node under the lock, and runs
  // every minute: the map stays.
  return !editor->IsLoading() && !editor->IsSaving() && !editor->IsImporting() &&
         !editor->bSettlingLoadedMap;
}

bool RVevoMapDrawing::CoversItsRect(const RGUIVevoMapEditor* editor) {
  // Saving, the frame draws nothing of the editor; a panel over the canvas
  // (the list editor, the notes) is drawn instead of it.
  if (!editor || editor->IsSaving() || IsCanvasCovered(editor)) return false;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas || !IsControlAlive(canvas, kAnyControlType) || !canvas->IsShown() ||
      !canvas->GetShowBackground() || canvas->pBackShape || canvas->IsSnapshotShown() ||
      !canvas->HasBackgroundSprite())
    return false;
  if (canvas->iRelativeX > 0 || canvas->iRelativeY > 0 ||
      canvas->iRelativeX + canvas->iWidth < editor->iWidth ||
      canvas->iRelativeY + canvas->iHeight < editor->iHeight)
    return false;
  // One colour: the white pixel tinted, its alpha in effect full, laid
  // over the whole canvas.
  const RSprite& background = canvas->BackgroundSprite();
  const RAnimationGroup* group = background.pAnimationGroup;
  const RAnimationSequence* picture = background.pAnimation;
  const uint8_t alpha = background.bFade ? background.uCurrentAlpha : background.uTargetAlpha;
  return background.IsVisible() && alpha == 255 && group && picture &&
         group->name == u"GUI/Misc" && picture->name == u"WhitePixel" &&
         background.GetX() <= 0 && background.GetY() <= 0 &&
         background.GetX() + background.GetWidth() >= canvas->iWidth &&
         background.GetY() + background.GetHeight() >= canvas->iHeight;
}

void RVevoMapDrawing::DrawEditor(RGUIVevoMapEditor* editor, RRectF& rect, float scale) {
  if (!DrawsEditor(editor)) {
    // The frames while a map is read have time to spare: the driver builds
    // then what the map's first frame draws.
    if (editor->IsLoading()) RDriverWarmUp::Request();
    if (!editor->IsSaving()) DrawCanvasBackground(editor, rect, scale);
    return;
  }
  EndBackgroundFadeAsTheMapShows(editor);
  const RRectF own = ControlRectIn(*editor, rect, scale);
  editor->DrawDropShadow(own, scale);
  const bool screen = editor->bInteractive && !editor->GetDocumentPath().empty();
  const bool mapShown = !IsCanvasCovered(editor);
  if (mapShown) DrawMapOrCopy(editor, own, scale);
  if (!screen) return;
  if (mapShown) DrawScreenOverMap(editor, own, scale);
  DrawScreenDialogs(editor, own, scale);
}

void RVevoMapDrawing::DrawMap(RGUIVevoMapEditor* editor, const RRectF& own, float scale) {
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas || !IsControlAlive(canvas, kAnyControlType)) return;
  RGUIVevoMapNode* selected = editor->pSelectedNode;
  if (selected && (!IsControlAlive(selected, RGUIVevoMapNode::kType) ||
                   selected->parent != canvas)) {
    selected = nullptr;
  }
  RGUIVevoMapConnection* line = editor->pSelectedConnection;
  if (line && (!IsControlAlive(line, RGUIVevoMapConnection::kType) || line->parent != canvas))
    line = nullptr;
  // What a far zoom leaves as bare shapes is gathered while the children
  // draw and drawn in one go after them, under the selected node.
  const bool farBatch = RVevoMapFarView::Begin(canvas);
  {
    RRectF r = own;
    RGUIPanel::SetSkippedChild(selected);
    canvas->SetChildOcclusion(&RVevoMapNodeOcclusion::Shared());
    canvas->DrawContent(r, scale);
    canvas->SetChildOcclusion(nullptr);
    RVevoMapNodeOcclusion::Shared().End();
    RGUIPanel::SetSkippedChild(nullptr);
  }
  if (selected || line || farBatch) {
    // Inside the canvas's clip and content transform.
    const RRectF saved = GetCurrentClipRect();
    RRectF canvasRect = ControlRectIn(*canvas, own, scale);
    SetClipRect(IntersectRects(canvasRect, saved));
    if (farBatch) RVevoMapFarView::Flush();
    float contentScale = scale;
    canvas->BeginContentTransform(canvasRect, contentScale);
    if (selected) {
      RRectF r = canvasRect;
      selected->Draw(r, contentScale);
    }
    if (line) {
      RRectF r = canvasRect;
      line->DrawPathHandles(r, contentScale);
    }
    canvas->EndContentTransform(canvasRect, contentScale);
    SetClipRect(saved);
  }
}

void RVevoMapDrawing::DrawMapOverlays(RGUIVevoMapEditor* editor, const RRectF& own,
                                      float scale) {
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas || !IsControlAlive(canvas, kAnyControlType)) return;
  RRectF r = own;
  canvas->DrawOverlays(r, scale);
}

void RVevoMapDrawing::DrawNode(RGUIVevoMapNode* node, RRectF& rect, float scale) {
  if (!node->IsShown()) return;
  const RRectF own = ControlRectIn(*node, rect, scale);
  if (RVevoMapFarView::DrawNode(node, own, scale)) return;
  RVevoMapNodeShapes::MakeShapeSprites(node);
  const bool highlighted = node->bHighlighted;
  if (highlighted) DrawSprite(RVevoMapNodeShapes::GetHighlight(node), own, scale);

  if (CastsShadow(node, AreShadowsEnabled())) {
    if (RSpritePathAdvance* shadow = NodeSprite(node, kShadowSprite)) {
      shadow->Draw(own, scale);
    } else {
      node->DrawDropShadow(own, scale);
    }
  }
  const int count = node->GetChildCount();
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (IsOutside(item) && item->IsShown()) DrawSprite(CalloutSprite(node, i, false), own, scale);
  }
  if (HasFrameUnderFill(node)) DrawSprite(NodeSprite(node, kFrameSprite), own, scale);
  // A fading fill steps when it is drawn, and is drawn only once its alpha
  // is above 0: stepped here first, or a fill that fades in from 0 never
  // shows.
  if (RSpritePathAdvance* fill = NodeSprite(node, kFillSprite)) fill->UpdateAlpha();
  if (HasFill(node)) DrawSprite(NodeSprite(node, kFillSprite), own, scale);
  // Under the fills of later nodes (a pile whose corners show) the items
  // inside would change no pixel.
  const bool contentHidden = RVevoMapNodeOcclusion::Shared().IsContentHidden(node);
  for (int i = 0; i < count && !contentHidden; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!item || item->ctControlType != RGUIVevoMapNodeChild::kType || IsOutside(item)) continue;
    RRectF r = own;
    item->Draw(r, scale);
  }
  if (HasFrameOverContent(node)) DrawSprite(NodeSprite(node, kFrameSprite), own, scale);

  if (!highlighted) {
    if (!node->sNotes.empty()) {
      RRectF r = own;
      node->GetNotesButton()->Draw(r, scale);
    }
    const RGUIVevoMapEditor* editor = node->GetEditor();
    if (!node->bSubNodesExpanded && node->GetSubNodeCount() > 0 && editor &&
        editor->IsEditMode()) {
      RRectF r = own;
      node->GetSecondButton()->Draw(r, scale);
    }
  }
  // Every outside item's backdrop and selection outline first, then every
  // outside item's content.
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!IsOutside(item) || !item->IsShown()) continue;
    RRectF r = own;
    static_cast<RGUIVevoMapNodeChild*>(item)->DrawPass(r, scale, true, false, true);
    DrawSprite(CalloutSprite(node, i, true), own, scale);
  }
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!IsOutside(item)) continue;
    RRectF r = own;
    static_cast<RGUIVevoMapNodeChild*>(item)->DrawPass(r, scale, false, true, false);
  }
}

void RVevoMapDrawing::DrawPass(RGUIVevoMapNodeChild* child, RRectF& rect, float scale,
                               bool backdrop, bool content, bool selection) {
  if (!child->IsShown()) return;
  const RRectF own = ControlRectIn(*child, rect, scale);
  if (DrawsBackdrop(child, backdrop)) child->DrawDropShadow(own, scale);
  RGUIControl* wrapped = child->GetContent();
  if (content && wrapped) {
    RRectF r = own;
    wrapped->Draw(r, scale);
  }
  if (selection && child->bHighlighted) DrawSprite(child->rare->outlineSprite.get(), own, scale);
}

void RVevoMapDrawing::DrawConnection(RGUIVevoMapConnection* connection, RRectF& rect,
                                     float scale) {
  if (!connection->IsShown()) return;
  const RRectF own = ControlRectIn(*connection, rect, scale);
  const RGUIVevoMapEditor* editor = connection->GetEditor();
  const bool editing = editor && editor->IsEditMode();
  if (RVevoMapFarView::IsFar(connection->origin, scale) &&
      RVevoMapFarView::IsFar(connection->target, scale)) {
    // Between two nodes of a few pixels: the path alone, its label left out.
    if (editing || connection->bConnectionVisible) {
      RVevoMapFarView::DrawConnection(connection, own, scale,
                                      connection->bConnectionVisible ? 255 : kHiddenLineAlpha);
    }
    return;
  }
  RVevoMapConnectionPaths::MakeLineSprites(connection);
  if (connection->bHighlighted)
    DrawSprite(connection->sprites[kLineHighlightSprite].get(), own, scale);
  // A hidden line stays faintly visible while the map is edited.
  if (editing || connection->bConnectionVisible) {
    const uint8_t alpha = connection->bConnectionVisible ? 255 : kHiddenLineAlpha;
    for (int i : {kLineSprite, kOriginEndSprite, kTargetEndSprite}) {
      ShowAlpha(connection->sprites[i].get(), alpha);
    }
    for (int i : {kLineSprite, kOriginEndSprite, kTargetEndSprite}) {
      DrawSprite(connection->sprites[i].get(), own, scale);
    }
  }
  // The label shows in both modes, also on a hidden line.
  if (connection->HasLabel()) {
    RGUIEditTextMultiline* label = connection->GetLabel();
    if (label->HasText() || label->bActivated) {
      RRectF r = own;
      label->Draw(r, scale);
    }
  }
}

bool RVevoMapDrawing::ShowsWatermark(const RGUIVevoMapEditor* editor) {
  const RGUIPanel* canvas = editor->GetCanvas();
  return editor->IsWatermarkShown() && editor->pWatermarkImage && canvas &&
         canvas->IsScrolledToTopLeft() && RSettings::GetBool(u"App", u"Export", u"bGenWaterMark", true);
}

void RVevoMapDrawing::RenderPass(RGUIVevoMapEditor* editor, int id, const RRectF& rect,
                                 float scale) {
  if (id != RGUIVevoMapEditor::kCanvasRenderId) return;
  if (ShowsWatermark(editor)) {
    RRectF r = rect;
    editor->pWatermarkImage->Draw(r, scale);
  }
  for (const auto& [position, node] : editor->groupedNodePositions) {
    if (!node) continue;
    RRectF r = rect;
    node->DrawGroupFrame(r, scale);
  }
}
