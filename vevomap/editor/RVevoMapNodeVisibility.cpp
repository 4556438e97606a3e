// Visibility, fading and the skin of nodes, lines and the editor: the
// sprites that the toolkit does not know of follow the control.
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

// The fill, shadow and frame of a node (its highlight follows the
// selection, not the node): the path sprites, or the button look's fill.
template <typename Apply>
void ForNodeShapeSprites(RGUIVevoMapNode* node, Apply apply) {
  for (int i = 0; i < 3; ++i)
    if (node->frameSprites[i]) apply(*node->frameSprites[i]);
  if (node->rare->buttonFill) apply(*node->rare->buttonFill);
}

// The line path and its two end shapes.
template <typename Apply>
void ForLineSprites(RGUIVevoMapConnection* connection, Apply apply) {
  for (int i = 0; i < 3; ++i)
    if (connection->sprites[i]) apply(*connection->sprites[i]);
}

}  // namespace

void RVevoMapNodeAppearance::SetNodeVisible(RGUIVevoMapNode* node, bool show) {
  if (!node) return;
  ForNodeShapeSprites(node, [show](RSprite& s) { s.SetVisible(show); });
  if (!show && node->bContentButtonsShown) node->RemoveToolButtons();
  // The node's own flag first: a cross-link asks whether both its nodes
  // are visible, so showing the node must count already.
  node->RGUIControl::SetVisible(show);
  for (const auto& [number, link] : *node->crossLinks)
    if (link) link->SetVisible(show);
  if (RGUIButton* count = node->FindSecondButton()) count->SetVisible(show);
  if (RGUIButton* notes = node->FindNotesButton()) notes->SetVisible(show);
}

void RVevoMapNodeAppearance::SetNodeFade(RGUIVevoMapNode* node, bool on) {
  if (!node) return;
  ForNodeShapeSprites(node, [on](RSprite& s) { s.SetFade(on); });
  // Shape sprites not made yet replay the fade when they are.
  if (RVevoMapNodeShapes::AreShapeSpritesPending(node) && (!on || node->uShapeFade != 0))
    node->uShapeFade = on ? 2 : 1;
  node->RGUIControl::SetFade(on);
}

void RVevoMapNodeAppearance::ApplyNodeSkin(RGUIVevoMapNode* node) {
  if (!node) return;
  if (RGUIButton* count = node->FindSecondButton()) count->ApplySkin();
  node->ApplySkinToChildren();
}

void RVevoMapNodeAppearance::SetConnectionVisible(RGUIVevoMapConnection* connection, bool show) {
  if (!connection) return;
  if (connection->bIsCrossLink) {
    const bool ends = connection->origin && connection->target &&
                      connection->origin->bVisible && connection->target->bVisible;
    show = show && ends;
  }
  ForLineSprites(connection, [show](RSprite& s) { s.SetVisible(show); });
  connection->RGUIControl::SetVisible(show);
}

void RVevoMapNodeAppearance::SetConnectionFade(RGUIVevoMapConnection* connection, bool on) {
  if (!connection) return;
  ForLineSprites(connection, [on](RSprite& s) { s.SetFade(on); });
  // Sprites not made yet replay the fade when they are.
  if (RVevoMapConnectionPaths::AreLineSpritesPending(connection) &&
      (!on || connection->uSpriteFade != 0))
    connection->uSpriteFade = on ? 2 : 1;
  connection->RGUIControl::SetFade(on);
}

void RVevoMapNodeAppearance::ApplyEditorSkin(RGUIVevoMapEditor* editor) {
  if (!editor || editor->bLoadedFromXml) return;
  editor->ApplySkinToChildren();
  // The navigation bar keeps the skin's bar colour, a little see-through,
  // with white icons, in both skins.
  RGUINavigationToolBar* bar = editor->pNavigationBar;
  if (editor->bInteractive && IsControlAlive(bar, RGUINavigationToolBar::kType)) {
    bar->SetBackgroundColor(RGUIColorManager::GetInstance().GetColor(3));
    bar->SetBackgroundAlpha(220);
    bar->SetIconColor(RColorRGBA(255, 255, 255, 255));
  }
  for (RGUIVevoMapNode* node : editor->GetTopLevelNodes())
    if (node) node->ApplySkin();
}
