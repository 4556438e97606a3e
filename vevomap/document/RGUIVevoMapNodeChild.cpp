/*
 * Gives one wrapped piece of node content its behaviour as a control. Drawing, export, input and
 * updating go to routines installed in RVevoMapEditorUi; notifications, file loading and leaving
 * the node are handled here. The three pass methods do nothing without an installed routine,
 * whereas updating, fitting, commands and input fall back to RGUIControl. The constructor and
 * Update share bShadowDue, which puts off the shadow of a wrapper made without content.
 * DetachFromNode records the node being left in the side record, where GetDetachedFromNode reads
 * it.
 */
#include "vevomap/document/RGUIVevoMapNodeChild.h"

#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapEditorUi.h"

namespace {
constexpr int kTextContentType = 42;  // RGUIEditTextMultiline
}  // namespace

RGUIVevoMapNodeChild::RGUIVevoMapNodeChild(RGUIControl* content, RGUIVevoMapEditor* editor,
                                           bool bUseDPI)
    : RGUIControl(kType, bUseDPI), pEditor(editor) {
  bActivationEnabled = true;
  if (content) AddChild(content);
  // A text starts inside its node, where it draws no shadow; the node's
  // update gives it one when it moves outside. An item read from a file
  // gets its content later: its first update makes the shadow it needs
  // (a shadow shows only once an update has placed it), so a map's titles
  // do not each make one as they are read and drop it as they are built.
  if (!content)
    bShadowDue = true;
  else if (content->ctControlType != kTextContentType)
    AddDropShadow();
}

RGUIVevoMapNodeChild::~RGUIVevoMapNodeChild() = default;

// The null content makes the constructor set bShadowDue, and the editor stays null until
// CopyNodeChild or SetEditor supplies one.
RGUIControl* RGUIVevoMapNodeChild::CreateForFactory(bool bUseDPI) {
  return new RGUIVevoMapNodeChild(nullptr, nullptr, bUseDPI);
}

// The casts are unchecked, so both controls must be of type 29. The outline sprite, the
// detached-from node and the wrapped content are not copied here.
void RGUIVevoMapNodeChild::CopyNodeChild(RGUIControl& target, const RGUIControl& source) {
  auto& wrapper = static_cast<RGUIVevoMapNodeChild&>(target);
  const auto& other = static_cast<const RGUIVevoMapNodeChild&>(source);
  wrapper.pEditor = other.pEditor;
  wrapper.bShadowDue = other.bShadowDue;
  wrapper.rLastRect = other.rLastRect;
  // The unread element is cloned because each wrapper owns its own through a unique_ptr. A source
  // without one clears the target's, but only where the target already has a side record, since
  // Edit() would otherwise make one just to hold null.
  if (other.rare->pUnreadContent)
    wrapper.rare.Edit().pUnreadContent = std::make_unique<RXMLTag>(*other.rare->pUnreadContent);
  else if (wrapper.rare.IsMade())
    wrapper.rare.Edit().pUnreadContent.reset();
}

// A plain, non-owning pointer; null when the last detach did not start from a node.
RGUIVevoMapNode* RGUIVevoMapNodeChild::GetDetachedFromNode() const { return rare->pDetachedFrom; }

// The map editor draws and writes the wrapper.
void RGUIVevoMapNodeChild::Draw(RRectF& rect, float scale) { DrawPass(rect, scale, true, true, true); }

// The export passes have no selection flag, so unlike Draw they cannot ask for the outline.
void RGUIVevoMapNodeChild::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  ExportSvgPass(rect, scale, true, true, tag);
}

void RGUIVevoMapNodeChild::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                     RPdfDoc* doc, RPdfPage* page) {
  ExportPdfPass(rect, scale, true, true, pdfDocument, doc, page);
}

void RGUIVevoMapNodeChild::DrawPass(RRectF& rect, float scale, bool backdrop, bool content,
                                    bool selection) {
  if (auto fn = RVevoMapEditorUi::GetHot().childDrawPass)
    fn(this, rect, scale, backdrop, content, selection);
}

void RGUIVevoMapNodeChild::ExportSvgPass(RRectF& rect, float scale, bool backdrop, bool content,
                                         RXMLTag* tag) {
  if (auto fn = RVevoMapEditorUi::Get().childExportSvgPass)
    fn(this, rect, scale, backdrop, content, tag);
}

void RGUIVevoMapNodeChild::ExportPdfPass(RRectF& rect, float scale, bool backdrop, bool content,
                                         RPdfImageCache* pdfDocument, RPdfDoc* doc,
                                         RPdfPage* page) {
  if (auto fn = RVevoMapEditorUi::Get().childExportPdfPass)
    fn(this, rect, scale, backdrop, content, pdfDocument, doc, page);
}

void RGUIVevoMapNodeChild::FitToContent() {
  if (auto fn = RVevoMapEditorUi::Get().childFitToContent)
    fn(this);
  else
    RGUIControl::FitToContent();
}

// An installed routine replaces the base call and its answer is returned as is, so RGUIControl's
// handling runs only if the routine calls it. The input, long press and double click methods below
// work the same way.
bool RGUIVevoMapNodeChild::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (auto fn = RVevoMapEditorUi::Get().childCommand) return fn(this, id, sender, data1, data2);
  return RGUIControl::OnCommand(id, sender, data1, data2);
}

bool RGUIVevoMapNodeChild::HandleInput(const RRectF& rect, float scale,
                                       const RInputEvent* event, bool fromParent) {
  if (auto fn = RVevoMapEditorUi::GetHot().childInput)
    return fn(this, rect, scale, event, fromParent);
  return RGUIControl::HandleInput(rect, scale, event, fromParent);
}

bool RGUIVevoMapNodeChild::OnLongPress(const RRectF& rect, float scale, float x, float y) {
  if (auto fn = RVevoMapEditorUi::Get().childLongPress) return fn(this, rect, scale, x, y);
  return RGUIControl::OnLongPress(rect, scale, x, y);
}

bool RGUIVevoMapNodeChild::OnDoubleClick(const RRectF& rect, float scale, float x, float y) {
  if (auto fn = RVevoMapEditorUi::Get().childDoubleClick) return fn(this, rect, scale, x, y);
  return RGUIControl::OnDoubleClick(rect, scale, x, y);
}

// An installed routine takes over completely: the method returns before bShadowDue is tested, so
// the flag stays set for the routine to act on.
void RGUIVevoMapNodeChild::Update() {
  if (auto fn = RVevoMapEditorUi::GetHot().childUpdate) {
    fn(this);
    return;
  }
  if (bShadowDue) {
    // Cleared before the shadow is added, so that an update set off by the adding would not add a
    // second one.
    bShadowDue = false;
    AddDropShadow();
  }
  RGUIControl::Update();
}

void RGUIVevoMapNodeChild::InvalidateAll(bool bRecurse) {
  RGUIControl::InvalidateAll(bRecurse);
  // The content is invalidated even when bRecurse is false; the flag then decides how far the
  // content itself goes down.
  if (RGUIControl* content = GetContent()) content->InvalidateAll(bRecurse);
}

void RGUIVevoMapNodeChild::OnLayoutInvalidated() {
  RGUIControl::OnLayoutInvalidated();
  // An item inside the node has parentRelationship 0 and is skipped here. The type test has to
  // precede the static_cast, as the parent may be a control other than a node.
  if (parentRelationship == 1 && parent && parent->ctControlType == RGUIVevoMapNode::kType &&
      IsControlLive(parent))
    static_cast<RGUIVevoMapNode*>(parent)->InvalidateMeasure();
}

// A null editor is stored too, but then a text content keeps the ids and receiver it already had.
void RGUIVevoMapNodeChild::SetEditor(RGUIVevoMapEditor* editor) {
  pEditor = editor;
  RGUIControl* content = GetContent();
  if (!editor || !content || content->ctControlType != 42) return;
  SetTextNotifications(content, kTextIds, this);
}

// The ids are taken by position, not by value: with kTextIds a selection change sends 4040 and a
// format change 4039, so the array must not be sorted. The parameter type makes the compiler
// insist on six entries.
void RGUIVevoMapNodeChild::SetTextNotifications(RGUIControl* editText, const int32_t (&ids)[6],
                                                RInput* receiver) {
  if (!editText || editText->ctControlType != 42) return;
  auto* text = static_cast<RGUIEditTextMultiline*>(editText);
  text->iTextChangedId = ids[0];
  text->iActivatedId = ids[1];
  text->iDeactivatedId = ids[2];
  text->iSelectionChangedId = ids[3];
  text->iFormatChangedId = ids[4];
  text->iHandleMovedId = ids[5];
  // Presses and clicks reach the item through the canvas, not as commands.
  text->iPressedId = 0;
  text->iClickedId = 0;
  // The text posts its notifications to its own receiver.
  text->pReceiver = receiver;
  text->SetCommandReceiver(receiver, false);
}

void RGUIVevoMapNodeChild::DetachFromNode() {
  RGUIControl* content = GetContent();
  // Editing ends while the wrapper still has its parent, so that whatever this sets off can still
  // reach the node.
  if (content && content->bActivated) content->SetActivated(false, nullptr, true, true);
  RGUIControl* node = GetParent();
  RGUIVevoMapNode* from = node && node->ctControlType == RGUIVevoMapNode::kType
                              ? static_cast<RGUIVevoMapNode*>(node)
                              : nullptr;
  // Null is written only over an existing record. A wrapper that leaves some other parent, or has
  // none, thereby forgets an earlier node, so a second call after a detach loses what the first
  // one remembered.
  if (from || rare.IsMade()) rare.Edit().pDetachedFrom = from;
  if (node) {
    node->RemoveChild(this);
    node->Invalidate();
  }
}

// No notification ids or receiver are passed, so the wrapper hears neither 4026 nor 4027, as it
// would after ReplaceImage.
void RGUIVevoMapNodeChild::SetImageFile(const std::u16string& path) {
  RGUIControl* content = GetContent();
  if (!IsControlAlive(content, RGUIImageView::kType)) return;
  static_cast<RGUIImageView*>(content)->LoadImage(path, std::u16string(), false, false, 0, 0);
  Invalidate();
}

// False means either that there is no live audio content or that loading failed; the caller cannot
// tell which. The repaint is requested in both outcomes of a load.
bool RGUIVevoMapNodeChild::SetAudioFile(const std::u16string& path) {
  RGUIControl* content = GetContent();
  if (!IsControlAlive(content, RGUIAudioPlayer::kType)) return false;
  const bool loaded = static_cast<RGUIAudioPlayer*>(content)->LoadAudioFile(path);
  Invalidate();
  return loaded;
}
