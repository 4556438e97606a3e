#include "vevomap/editor/RVevoMapColorPickers.h"

#include <algorithm>
#include <string>

#include "foundation/RLang.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTextLayoutMeasure.h"
#include "styles/RGUIColorPicker.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

constexpr RColorRGBA kNoColour{0, 0, 0, 0};
// The editor's preset lists: node, draw, line, back, text, select.
constexpr int kNodePresets = 0;
constexpr int kBackPresets = 3;
// The node's shape sprites (RVevoMapNodeShapes).
constexpr int kFillSprite = 0;
constexpr int kShadowSprite = 1;
constexpr int kFrameSprite = 2;
constexpr float kOptionTextHeight = 18;

std::u16string Tr(const std::u16string& text, const std::u16string& group = u"") {
  return RLang::GetInstance().Translate(text, group);
}

bool IsInteractive(const RGUIVevoMapEditor* editor) {
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) && editor->bInteractive;
}

RGUIColorPicker* NewPicker(RGUIVevoMapEditor* editor) {
  auto* picker = new RGUIColorPicker(true);
  editor->pColorPicker = picker;
  editor->nodeColorTargetRoles.clear();
  return picker;
}

// The node picker's popup opens at the node tool bar: its top-left corner,
// three bars tall, 265 wide.
RRectF NodeAnchor(const RGUIVevoMapEditor* editor) {
  RGUICornerToolBar* corner = editor->pCornerBar2;
  if (!corner || !IsControlAlive(corner, RGUICornerToolBar::kType)) return {};
  RGUIToolBar* bar = corner->GetHorizontalBar();
  if (!bar || !IsControlAlive(bar)) return {};
  const RRectF r = bar->GetTargetScreenRect(true, false);
  const float width = editor->bUseDPI ? DpiScaleY(265) : 265;
  return {r.top, r.left, r.bottom + 2 * (r.bottom - r.top), r.left + width};
}

// The node's own sprite (made now if it waits to be), else the control's
// (the button look's outline).
RSprite* ShadowSprite(RGUIVevoMapNode* node) {
  if (RSprite* own = RVevoMapNodeShapes::GetShapeSprite(node, kShadowSprite)) return own;
  return node->dropShadow ? node->dropShadow->sprite.get() : nullptr;
}
RSprite* FillSprite(RGUIVevoMapNode* node) {
  if (RSprite* own = RVevoMapNodeShapes::GetShapeSprite(node, kFillSprite)) return own;
  return node->rare->buttonFill.get();
}
RSprite* FrameSprite(RGUIVevoMapNode* node) {
  if (RSprite* own = RVevoMapNodeShapes::GetShapeSprite(node, kFrameSprite)) return own;
  return node->controlFrame ? node->controlFrame->sprite.get() : nullptr;
}

// Both path kinds keep their colours as paths; an image (the button look)
// is tinted.
bool IsAnyPath(const RSprite* sprite) { return sprite->IsPath() || sprite->IsPathAdvance(); }
RColorRGBA FillColour(const RSprite* sprite) {
  if (IsAnyPath(sprite)) return static_cast<const RSpritePath*>(sprite)->cFillColor;
  return sprite->cDiffuse;
}
RColorRGBA FrameColour(const RSprite* sprite) {
  if (IsAnyPath(sprite)) return static_cast<const RSpritePath*>(sprite)->cLineColor;
  return sprite->cDiffuse;
}

RColorRGBA TitleColour(const RGUIVevoMapNode* node) {
  if (RGUIControl* title = node->GetNodeTitleControl(); title && IsControlAlive(title))
    return title->GetTextColor();
  return node->textFormat->cDefaultTextColor;
}

// "Title" in the title colour, 22 high unless that is wider than 120,
// centred in a box of 170 x 105.
RSpriteTextSingleline* TitlePreview(const RColorRGBA& colour, float& x, float& y, float& w,
                                    float& h) {
  auto* title = new RSpriteTextSingleline();
  const std::u16string text = Tr(u"Title");
  title->SetText(text);
  title->SetTextColor(colour);
  title->SetTextHeight(DpiScaleY(22));
  if (title->GetTextWidth() > DpiScaleX(120)) {
    float width = DpiScaleX(120);
    title->SetTextHeight(FitTextHeightToWidth(text, title->layout.format, width));
  }
  w = title->GetTextWidth();
  h = title->GetTextHeight();
  x = (DpiScaleX(170) - w) / 2;
  y = (DpiScaleY(105) - h) / 2;
  return title;
}

// The position of the role's target, -1 when the node has none.
int TargetOf(const std::vector<int>& roles, int role) {
  const auto found = std::find(roles.begin(), roles.end(), role);
  return found == roles.end() ? -1 : static_cast<int>(found - roles.begin());
}

// A closed rectangle of 150 x 90 shown at (0, 0) in 150 x 80.
void AddGroupRectangle(RSpritePath& path) {
  for (const RPointF& p : {RPointF{0, 0}, RPointF{DpiScaleX(150), 0},
                           RPointF{DpiScaleX(150), DpiScaleY(90)}, RPointF{0, DpiScaleY(90)},
                           RPointF{0, 0}})
    path.AddPoint(p);
  path.SetPosition(0, 0);
  path.SetSize(DpiScaleX(150), DpiScaleY(80));
}

// The node's previews (shadow, fill, frame, title; each only where the node
// has one) and the four options, each option showing or hiding its
// target's preview, found by role.
void AddNodeTargets(RGUIColorPicker* picker, RGUIVevoMapNode* node, std::vector<int>& roles) {
  if (const RSprite* shadow = ShadowSprite(node)) {
    picker->AddColorTarget(u"", u"", shadow->CreateCopy(), DpiScaleX(15), DpiScaleY(15),
                           DpiScaleX(143), DpiScaleY(78), RColorRGBA{0, 0, 0, 255}, false);
    roles.push_back(RGUIVevoMapEditor::kShadowRole);
  }
  if (const RSprite* fill = FillSprite(node)) {
    picker->AddColorTarget(u"Icons/Simple/64x64/Fill", u"", fill->CreateCopy(), DpiScaleX(10),
                           DpiScaleY(10), DpiScaleX(149), DpiScaleY(86), FillColour(fill), true);
    roles.push_back(RGUIVevoMapEditor::kFillRole);
  }
  if (const RSprite* frame = FrameSprite(node)) {
    picker->AddColorTarget(u"Icons/Simple/64x64/Frame", u"", frame->CreateCopy(), DpiScaleX(10),
                           DpiScaleY(10), DpiScaleX(150), DpiScaleY(85), FrameColour(frame),
                           true);
    roles.push_back(RGUIVevoMapEditor::kFrameRole);
  }
  const RColorRGBA titleColour = TitleColour(node);
  float x = 0, y = 0, w = 0, h = 0;
  RSpriteTextSingleline* title = TitlePreview(titleColour, x, y, w, h);
  picker->AddColorTarget(u"Icons/Simple/64x64/Title", u"", title, x, y, w, h, titleColour, true);
  roles.push_back(RGUIVevoMapEditor::kTitleRole);

  // A node without one of the previews has no such target.
  const float textHeight = DpiScaleY(kOptionTextHeight);
  picker->AddOptionCheckBox(Tr(u"Background"), true, textHeight,
                            TargetOf(roles, RGUIVevoMapEditor::kFillRole));
  picker->AddOptionCheckBox(Tr(u"Frame"), true, textHeight,
                            TargetOf(roles, RGUIVevoMapEditor::kFrameRole));
  picker->AddOptionCheckBox(Tr(u"Shadow"), true, textHeight,
                            TargetOf(roles, RGUIVevoMapEditor::kShadowRole));
  picker->AddOptionCheckBox(Tr(u"Apply to Subnodes"), false, textHeight, -1);
}

}  // namespace

void RVevoMapColorPickers::ShowBackgroundColorPicker(RGUIVevoMapEditor* editor) {
  if (!IsInteractive(editor)) return;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas) return;
  const RColorRGBA background = canvas->GetBackgroundColor();
  RGUIColorPicker* picker = NewPicker(editor);
  auto* preview = new RSprite();
  preview->SetAnimationGroup(u"GUI/Misc");
  preview->SetAnimation(u"WhitePixel");
  preview->cDiffuse = background;
  preview->SetAlpha(background.a);
  picker->AddColorTarget(u"Icons/Simple/64x64/Text", Tr(u"Color", u"ToolBars"), preview,
                         DpiScaleX(-3), DpiScaleY(25), DpiScaleX(380), DpiScaleY(60), background,
                         true);
  picker->Show(3002, 0, editor, Tr(u"Select Background Color"),
               editor->colorPresets[kBackPresets].get(), false, false, RRectF{});
}

void RVevoMapColorPickers::ShowNodeColorPicker(RGUIVevoMapEditor* editor,
                                               RGUIVevoMapNode* node) {
  if (!IsInteractive(editor) || !node || !IsControlAlive(node, RGUIVevoMapNode::kType)) return;
  RGUIColorPicker* picker = NewPicker(editor);
  AddNodeTargets(picker, node, editor->nodeColorTargetRoles);
  picker->Show(6053, 6054, editor, u"", editor->colorPresets[kNodePresets].get(), false, true,
               NodeAnchor(editor));
}

void RVevoMapColorPickers::ShowNodePresetPicker(RGUIVevoMapEditor* editor,
                                                RGUIVevoMapNode* model, RInput* receiver,
                                                int confirmId, int cancelId,
                                                const RRectF& anchor) {
  if (!IsInteractive(editor) || !model || !IsControlAlive(model, RGUIVevoMapNode::kType)) return;
  // Not the editor's own picker: its answers go to the receiver, and the
  // editor's node-colour roles stay those of its own picker.
  auto* picker = new RGUIColorPicker(true);
  std::vector<int> roles;
  AddNodeTargets(picker, model, roles);
  // The full picker: the point is a colour combination not listed yet.
  picker->Show(confirmId, cancelId, receiver, u"", editor->colorPresets[kNodePresets].get(),
               false, false, anchor);
}

void RVevoMapColorPickers::ShowGroupingColorPicker(RGUIVevoMapEditor* editor,
                                                   RGUIVevoMapNode* node) {
  if (!IsInteractive(editor) || !node || !IsControlAlive(node, RGUIVevoMapNode::kType)) return;
  RGUIColorPicker* picker = NewPicker(editor);
  auto* fill = new RSpritePath();
  AddGroupRectangle(*fill);
  fill->cFillColor = node->cGroupFill;
  // Unfilled until the node has a grouping fill of its own.
  fill->bFill = node->cGroupFill != kNoColour;
  fill->SetAlpha(node->cGroupFill.a);
  picker->AddColorTarget(u"Icons/Simple/64x64/Fill", u"", fill, DpiScaleX(10), DpiScaleY(10),
                         DpiScaleX(150), DpiScaleY(80), node->cBackgroundColor, true);
  auto* frame = new RSpritePathAdvance();
  AddGroupRectangle(*frame);
  frame->SetLineWidth(DpiScaleX(4));
  frame->SetLineColor(node->cGroupFrame);
  picker->AddColorTarget(u"Icons/Simple/64x64/Frame", u"", frame, DpiScaleX(10), DpiScaleY(10),
                         DpiScaleX(150), DpiScaleY(80), node->cFrameColor, true);
  picker->Show(6029, 6030, editor, Tr(u"Select Grouping Color"),
               editor->colorPresets[kNodePresets].get(), false, true, NodeAnchor(editor));
}
