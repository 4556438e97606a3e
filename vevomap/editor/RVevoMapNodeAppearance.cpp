/*
 * Builds and drops the sprites that give a map node its look, and enters the appearance functions
 * in the editor's function table. BuildFrameSprites cleans the ratio, takes the undo snapshots and
 * walks the subtree, while BuildOwnSprites stores the new values on each node and replaces its
 * sprites. Only shape 1 gets its sprites at once; the other shapes are left without any until they
 * are needed. ReleaseFrameSprites clears the old look and must run before new sprites are made.
 */
#include "vevomap/editor/RVevoMapNodeAppearance.h"

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

const std::u16string kButtonGroup = u"GUI/Buttons/Default";

// Null when the node has no editor or the editor is gone; callers then go on without undo
// recording or a theme tint.
RGUIVevoMapEditor* LiveEditor(const RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

// A damaged file's ratio counts as free (0).
float SaneRatio(float ratio) { return std::isfinite(ratio) ? ratio : 0.0f; }

void MakeButtonLook(RGUIVevoMapNode* node) {
  // Decided once for both sprites, so fill and glow are of the same class: the composite when the
  // group has corner pieces, a plain sprite otherwise.
  const bool nine = RAnimation::FindSequence(kButtonGroup, u"UpTopLeft") != nullptr;
  auto make = [nine]() -> std::unique_ptr<RSprite> {
    if (nine) return std::make_unique<RSprite9PcComposite>();
    return std::make_unique<RSprite>();
  };
  RGUIVevoMapNode::Rare& rare = node->rare.Edit();
  rare.buttonFill = make();
  rare.buttonFill->SetAnimationGroup(kButtonGroup);
  rare.buttonFill->SetAnimation(u"Up");
  if (RAnimation::FindSequence(kButtonGroup, u"FrameTopLeft")) {
    node->SetControlFrame(0.0f, 0.0f, DpiScaleY(-2.0f), DpiScaleY(18.0f), 255,
                          RColorRGBA(255, 0, 0, 255), kButtonGroup + u"/Frame");
  } else {
    node->controlFrame.reset();
  }
  // The glow repeats the fill's animation, slightly transparent. Without a live editor it keeps
  // the sprite's own diffuse colour.
  rare.buttonGlow = make();
  rare.buttonGlow->SetAnimationGroup(kButtonGroup);
  rare.buttonGlow->SetAnimation(u"Up");
  rare.buttonGlow->SetAlpha(200);
  if (RGUIVevoMapEditor* editor = LiveEditor(node))
    rare.buttonGlow->cDiffuse = RVevoMapNodeAppearance::GetGlowColor(editor);
}

// Steps 3 to 9 for one node; the caller takes the snapshots.
void BuildOwnSprites(RGUIVevoMapNode* node, int shape, float aspect, bool showShadow,
                     bool showFrame, bool forceShape) {
  // Compared before the node's fields are overwritten. The stored ratio is cleaned too, since a
  // difference with NaN compares false and would hide a real change. Ratios of 1.5 and 1.5000005
  // count as equal.
  const bool ratioChanged = std::fabs(aspect - SaneRatio(node->fNodeShapeAspectRatio)) >= 0.000001f;
  const bool same = shape == node->nsNodeShape && showShadow == node->bShowShadow &&
                    showFrame == node->bShowFrame && !ratioChanged;
  // Only a forced call with unchanged values skips the rebuild. Without forceShape, equal values
  // still release and remake the sprites.
  if (!(same && forceShape)) {
    if (ratioChanged) node->bShapeChanged = true;
    node->nsNodeShape = shape;
    node->fNodeShapeAspectRatio = aspect;
    // Has to come before MakeButtonLook, because it resets the fill and glow that function
    // creates.
    RVevoMapNodeAppearance::ReleaseFrameSprites(node);
    // Shape 0 draws only its highlight, and the highlight of every shape is
    // made when the node is first highlighted (most never are). A path
    // shape's fill, shadow and frame are made when first drawn or read
    // (RVevoMapNodeShapes::GetShapeSprite).
    if (shape == 1) MakeButtonLook(node);
    node->bShowShadow = showShadow;
    node->bShowFrame = showFrame;
    node->InvalidateAll(false);
    node->SetFrameColor();
  }
  // The flag is only raised here; a later call without forceShape leaves it set.
  if (forceShape && !node->bForceShape) node->bForceShape = true;
}

}  // namespace

bool RVevoMapNodeAppearance::IsPathShape(int shape) {
  // Both ranges include their ends: 27 and 33 are path shapes, 28 to 32 are not.
  return (shape >= 3 && shape <= 27) || (shape >= 33 && shape <= 36);
}

RColorRGBA RVevoMapNodeAppearance::GetGlowColor(const RGUIVevoMapEditor* editor) {
  // A missing or dead editor gets the light theme's glow.
  if (editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) && editor->themeStyle.bDarkTheme)
    return RColorRGBA(50, 150, 150, 255);
  return RColorRGBA(150, 255, 255, 255);
}

void RVevoMapNodeAppearance::BuildFrameSprites(RGUIVevoMapNode* node, int shape, float aspect,
                                               bool showShadow, bool showFrame, bool recursive,
                                               bool recordUndo, bool forceShape) {
  if (!node) return;
  aspect = SaneRatio(aspect);
  RGUIVevoMapEditor* editor = LiveEditor(node);
  // Undo needs a live, enabled editor, but the sprites are rebuilt either way.
  const bool record = recordUndo && editor && editor->IsEnabled();
  // Must precede the first BuildOwnSprites call, which overwrites the old values.
  RXMLTag* before = record ? RGUIVevoMapNode::StoreShapeSnapshot(node, recursive, false) : nullptr;
  if (recursive) {
    // Every node below takes the same values on its own; the order does
    // not matter, as each changes only itself.
    std::vector<RGUIVevoMapNode*> stack;
    // The stack starts with the direct children and grows by each node's own, so the depth of the
    // map costs no call recursion. The node itself is built after the loop.
    for (const auto& [index, sub] : node->subNodes)
      if (sub) stack.push_back(sub);
    while (!stack.empty()) {
      RGUIVevoMapNode* n = stack.back();
      stack.pop_back();
      BuildOwnSprites(n, shape, aspect, showShadow, showFrame, forceShape);
      for (const auto& [index, sub] : n->subNodes)
        if (sub) stack.push_back(sub);
    }
  }
  BuildOwnSprites(node, shape, aspect, showShadow, showFrame, forceShape);
  if (record) {
    RXMLTag* after = RGUIVevoMapNode::StoreShapeSnapshot(node, false, recursive);
    // One entry is recorded for the whole call, however many nodes below were changed.
    editor->AddChanged(node, 7039, before, after, false);
  }
}

void RVevoMapNodeAppearance::ReleaseFrameSprites(RGUIVevoMapNode* node) {
  if (!node) return;
  node->dropShadow.reset();
  node->controlFrame.reset();
  node->frameSprites.Reset();
  // The rare block is touched only if it exists, and may be dropped once both button sprites are
  // out of it.
  if (node->rare.IsMade()) {
    node->rare.Edit().buttonFill.reset();
    node->rare.Edit().buttonGlow.reset();
    node->DropRareWhenEmpty();
  }
  node->bShadowThemed = false;
  node->uShapeFade = 0;
  node->uShapeDrawnFar = 0;
  // The outline built for the old sprites is gone with them: the next
  // geometry pass builds it again (the shape itself did not change, so the
  // content stays where it is).
  node->ptBuiltShapeSize = RPointF{-1, -1};
}

void RVevoMapNodeAppearance::Install(RVevoMapEditorUi::Table& t) {
  t.buildFrameSprites = &BuildFrameSprites;
  t.releaseFrameSprites = &ReleaseFrameSprites;
  t.setBackgroundColor = &SetNodeBackgroundColor;
  t.setTitleText = &SetTitleText;
  t.applyThemeLineWidth = &ApplyThemeFrameThickness;
  t.setGrouping = &SetGrouping;
  t.removeToolButtons = &RemoveContentButtons;
  t.nodeSetVisible = &SetNodeVisible;
  t.nodeSetFade = &SetNodeFade;
  t.nodeApplySkin = &ApplyNodeSkin;
  t.connectionSetVisible = &SetConnectionVisible;
  t.connectionSetFade = &SetConnectionFade;
  t.editorApplySkin = &ApplyEditorSkin;
  t.childFitToContent = &FitToContent;
  // One table entry serves both directions, so a lambda without captures picks the function by the
  // flag.
  t.setEditMode = [](RGUIVevoMapEditor* editor, bool edit) {
    if (edit)
      EnterEditMode(editor);
    else
      EnterViewMode(editor);
  };
}
