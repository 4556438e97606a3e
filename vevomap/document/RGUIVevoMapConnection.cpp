/*
 * Implements a map line as a control that keeps the line's data while functions registered in
 * RVevoMapEditorUi draw, export and operate it. Each forwarding method looks its function up at
 * the call; without one it does nothing or falls back to RGUIControl. CopyFrom carries style, ends
 * and path over to another line, and the text label is a child control made on first demand.
 */
#include "vevomap/document/RGUIVevoMapConnection.h"

#include <algorithm>

#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapEditorUi.h"

namespace {
constexpr int kLabelType = 42;
}  // namespace

// A width of 1 becomes 2 and 20 becomes 16, while 5 stays as it is.
float RGUIVevoMapConnection::ClampWidth(float width) { return std::clamp(width, 2.0f, 16.0f); }

RGUIVevoMapConnection::RGUIVevoMapConnection(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  ApplySkin();
}

RGUIVevoMapConnection::~RGUIVevoMapConnection() = default;

RGUIVevoMapConnection* RGUIVevoMapConnection::CopyConstruct(const RGUIVevoMapConnection& other) {
  auto* copy = new RGUIVevoMapConnection(other.bUseDPI);
  // Runs after the constructor has applied the skin, so the other line's values win over the
  // skin's.
  copy->CopyFrom(other);
  return copy;
}

RGUIControl* RGUIVevoMapConnection::Create(bool bUseDPI) {
  return new RGUIVevoMapConnection(bUseDPI);
}

void RGUIVevoMapConnection::CopyConnection(RGUIControl& target, const RGUIControl& source) {
  // The casts are unchecked: both controls must be connections.
  static_cast<RGUIVevoMapConnection&>(target).CopyFrom(
      static_cast<const RGUIVevoMapConnection&>(source));
}

// The map editor draws and writes lines.
void RGUIVevoMapConnection::Draw(RRectF& rect, float scale) {
  if (auto fn = RVevoMapEditorUi::GetHot().connectionDraw) fn(this, rect, scale);
}

void RGUIVevoMapConnection::DrawPathHandles(RRectF& rect, float scale) {
  if (auto fn = RVevoMapEditorUi::Get().drawPathHandles) fn(this, rect, scale);
}

void RGUIVevoMapConnection::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (auto fn = RVevoMapEditorUi::Get().connectionExportSvg) fn(this, rect, scale, tag);
}

void RGUIVevoMapConnection::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                      RPdfDoc* doc, RPdfPage* page) {
  if (auto fn = RVevoMapEditorUi::Get().connectionExportPdf)
    fn(this, rect, scale, pdfDocument, doc, page);
}

bool RGUIVevoMapConnection::IsShown() const {
  // A line with bVisible off still counts as shown while its first sprite is drawn; the other
  // sprites are not asked.
  return bVisible || (sprites[0] && sprites[0]->IsDrawn());
}

void RGUIVevoMapConnection::SetVisible(bool show) {
  // A registered function replaces the base call, so what RGUIControl would do is then up to that
  // function. The same holds for OnCommand, HandleInput, SetFade, Update and Tick.
  if (auto fn = RVevoMapEditorUi::Get().connectionSetVisible)
    fn(this, show);
  else
    RGUIControl::SetVisible(show);
}

bool RGUIVevoMapConnection::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (auto fn = RVevoMapEditorUi::Get().connectionCommand)
    return fn(this, id, sender, data1, data2);
  return RGUIControl::OnCommand(id, sender, data1, data2);
}

bool RGUIVevoMapConnection::HandleInput(const RRectF& rect, float scale,
                                        const RInputEvent* event, bool fromParent) {
  if (auto fn = RVevoMapEditorUi::GetHot().connectionInput)
    return fn(this, rect, scale, event, fromParent);
  return RGUIControl::HandleInput(rect, scale, event, fromParent);
}

void RGUIVevoMapConnection::SetFade(bool on) {
  if (auto fn = RVevoMapEditorUi::Get().connectionSetFade)
    fn(this, on);
  else
    RGUIControl::SetFade(on);
}

void RGUIVevoMapConnection::Update() {
  if (auto fn = RVevoMapEditorUi::GetHot().connectionUpdate) {
    fn(this);
    return;
  }
  RGUIControl::Update();
}

bool RGUIVevoMapConnection::Tick() {
  if (auto fn = RVevoMapEditorUi::GetHot().connectionTick) return fn(this);
  return RGUIControl::Tick();
}

bool RGUIVevoMapConnection::IsTickIdle() const {
  // Visible work on the line itself, such as path editing, rules out idling before any child is
  // looked at.
  if (!IsBaseTickIdle() || bPlaceHandles || bPathEditMode) return false;
  for (int i = 0; i < GetChildCount(); ++i) {
    const RGUIControl* child = GetChild(i);
    // An activated child keeps the line ticking even if its base part is idle. Only direct
    // children are tested, and null entries are passed over.
    if (child && (!child->IsBaseTickIdle() || child->bActivated)) return false;
  }
  return true;
}

void RGUIVevoMapConnection::CopyFrom(const RGUIControl* other) {
  // Lets a copy made through the base pointer take the line's own fields too; null or another
  // control type gets the base copy alone.
  if (other && other->ctControlType == kType)
    CopyFrom(*static_cast<const RGUIVevoMapConnection*>(other));
  else
    RGUIControl::CopyFrom(other);
}

void RGUIVevoMapConnection::CopyFrom(const RGUIVevoMapConnection& other) {
  // Without this a self-copy would lose its sprites, since they are reset below before they are
  // read.
  if (this == &other) return;
  // Set directly and not through SetEditor, so the format button options of an existing label are
  // not touched here.
  pEditor = other.pEditor;
  type = other.type;
  style = other.style;
  cColor = other.cColor;
  fLineWidth = other.fLineWidth;
  origin = other.origin;
  target = other.target;
  epParent = other.epParent;
  epChild = other.epChild;
  pathPoints = other.pathPoints;
  // Clears all slots first, so a slot that is empty in the other line does not keep an old sprite
  // here.
  sprites.Reset();
  for (int i = 0; i < 4; ++i) {
    if (other.sprites[i])
      sprites.Edit()[i] = std::make_unique<RSpritePathAdvance>(*other.sprites[i]);
  }
  if (!other.sprites[0]) {
    // The other's sprites not made yet: what they are made from comes
    // along, so this line makes the same ones; a line without a path
    // builds its own at its next update.
    if (other.pathState) {
      // A fresh state: members other than the four copied below keep their defaults.
      pathState = std::make_unique<PathState>();
      pathState->inputs = other.pathState->inputs;
      pathState->rBounds = other.pathState->rBounds;
      pathState->ptMiddle = other.pathState->ptMiddle;
      pathState->ptFarEnd = other.pathState->ptFarEnd;
    } else {
      pathState.reset();
    }
    uSpriteFade = other.uSpriteFade;
    uDrawnFarAlpha = other.uDrawnFarAlpha;
  }
  eShapeOrigin = other.eShapeOrigin;
  eShapeTarget = other.eShapeTarget;
  eLayoutType = other.eLayoutType;
  bConnectionVisible = other.bConnectionVisible;
  bUserSet = other.bUserSet;
  // The base copy would carry the other's child-independent state only.
  RGUIControl::CopyFrom(&other);
}

void RGUIVevoMapConnection::SetEditor(RGUIVevoMapEditor* editor) {
  pEditor = editor;
  // Null only clears the pointer. A label made later gets its options when GetLabel calls back
  // here.
  if (editor && LiveLabel()) {
    // The label receives plain pointers to presets that the editor holds.
    pLabel->SetFormatButtonOptions(true, editor->colorPresets[4].get(),
                                   editor->colorPresets[5].get(), editor->colorPresets[3].get(),
                                   1, 0.66f);
  }
}

// Creates the label and adds it as a child if there is no live one, so a mere question whether a
// label exists should go to LiveLabel.
RGUIEditTextMultiline* RGUIVevoMapConnection::GetLabel() {
  if (RGUIEditTextMultiline* label = LiveLabel()) return label;
  // These ids are not in numeric order; they are handed over by position, so do not sort them.
  static constexpr int32_t kLabelIds[6] = {4064, 4067, 4068, 4065, 4066, 4069};
  pLabel = NewLabel();
  RGUIVevoMapNodeChild::SetTextNotifications(pLabel, kLabelIds, this);
  pLabel->SetSizeLimits(true, 4045, 0, 801, 0, 801, 500, false);
  pLabel->SetAllowScroll(false);
  AddChild(pLabel);
  // The editor was usually set before the label existed, when SetEditor had to skip the options;
  // the repeated call now finds the label.
  if (pEditor) SetEditor(pEditor);
  pLabel->ApplySkin();
  return pLabel;
}

// Returns a label that is neither stored in pLabel nor added as a child; the caller has to do
// both.
RGUIEditTextMultiline* RGUIVevoMapConnection::NewLabel() const {
  auto* label = new RGUIEditTextMultiline(false);
  label->SetSignificance(kLabelSignificance);
  label->SetTextHeight(kLabelTextHeight);
  label->SetTextColor(LabelTextColor());
  return label;
}

RColorRGBA RGUIVevoMapConnection::LabelTextColor() const {
  // The stored pointer may name an editor that is gone, so the registry is asked before the theme
  // is read; otherwise the text is black with alpha 254.
  if (pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType))
    return pEditor->themeStyle.cBodyText;
  return RColorRGBA{0, 0, 0, 254};
}

RGUIEditTextMultiline* RGUIVevoMapConnection::LiveLabel() const {
  // The label can be destroyed without pLabel being cleared, so the pointer is passed on only
  // after the registry confirms it.
  return IsControlAlive(pLabel, kLabelType) ? pLabel : nullptr;
}

void RGUIVevoMapConnection::CopyStyle(const RGUIVevoMapConnection& other) {
  if (auto fn = RVevoMapEditorUi::Get().copyConnectionStyle) fn(this, &other);
}

void RGUIVevoMapConnection::SetLineShapeForLayout(int layoutType, int direction) {
  // The choice of shape belongs to the registered function; without one the line keeps the shape
  // it has.
  if (auto fn = RVevoMapEditorUi::Get().setLineShapeForLayout) fn(this, layoutType, direction);
}
