// Undo steps of a node's content (the wrappers and their controls), the
// text recorders, and the text state a text box takes back (also a line's
// label). Each step runs with recording paused and only for a live wrapper
// (the dispatch in RGUIVevoMapEditorUndo.cpp checks both).
#include <algorithm>
#include <utility>

#include "foundation/RUndoRedoData.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RFont.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextEditState.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RBool.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeChildCroppingInfo.h"
#include "vevomap/document/RVevoMapNodeChildHyperLinkInfo.h"
#include "vevomap/document/RVevoMapNodeChildMovementInfo.h"
#include "vevomap/document/RVevoMapNodeChildSizingInfo.h"
#include "vevomap/document/RVevoMapNodeDimensionsInfo.h"
#include "vevomap/document/RWString.h"

namespace {

constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kSingleLineEditType = 13;
constexpr int kMultilineEditType = 42;
// The step that created a sub-node: a title typed right after goes with it.
constexpr int kSubNodeCreated = 7034;

RGUIVevoMapNode* NodeOf(const RGUIControl* child) {
  RGUIControl* parent = child->GetParent();
  return IsControlAlive(parent, RGUIVevoMapNode::kType) ? static_cast<RGUIVevoMapNode*>(parent)
                                                         : nullptr;
}

bool IsEditBox(const RGUIControl* control) {
  return control && (control->ctControlType == kMultilineEditType ||
                     control->ctControlType == kSingleLineEditType);
}

// A changed step's copy of a whole content control, when it is a live
// control of the content's own type.
RGUICheckBox* LiveCopyOfType(RUndoRedoData* rec, int type) {
  auto* copy = dynamic_cast<RGUICheckBox*>(rec);
  return copy && IsControlAlive(copy, type) ? copy : nullptr;
}

// Moves a child over to the record's node when that is another live node.
void MoveToRecordNode(RGUIVevoMapNodeChild* child, RGUIVevoMapNode* target) {
  RGUIVevoMapNode* from = NodeOf(child);
  if (!from || !target || target == from || !IsControlAlive(target, RGUIVevoMapNode::kType))
    return;
  from->Invalidate();
  target->Invalidate();
  from->RemoveChild(child);
  from->LayoutContent(false, false);
  target->AddChild(child);
  target->LayoutContent(false, false);
}

}  // namespace

// ---- Shared steps after a content change ----

namespace {

void ScrollToChild(RGUIVevoMapEditor* editor, RGUIControl* child) {
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas) return;
  const float margin = 20.0f * canvas->GetZoomValue();
  canvas->ScrollToControl(child, margin, margin, margin, margin, true, false, false, false, false,
                          1.5f, false, true);
}

// The node's content laid out again and the map's layout re-run from the
// top; then the child is brought into view.
void LayOutAround(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child) {
  if (RGUIVevoMapNode* node = NodeOf(child)) {
    node->LayoutContent(false, false);
    RelayoutFromTop(node);
  }
  ScrollToChild(editor, child);
}

// A control that changed its text or label takes its new size: the content
// animates to its text height + 4 and its content width, the wrapper to
// the content's size.
void ResizeToLabel(RGUIVevoMapNodeChild* child, RGUIControl* content) {
  content->AnimateHeight(content->GetTextHeight() + 4.0f);
  content->AnimateWidth(content->GetContentWidth());
  child->AnimateToSize(content->GetPreferredWidth(), content->GetPreferredHeight());
  content->Invalidate();
  child->Invalidate();
}

}  // namespace

// ---- Created and deleted content ----

void RGUIVevoMapEditor::RecreateContentStep(RGUIVevoMapNodeChild* child, int value,
                                            RUndoRedoData* data) {
  RGUIVevoMapNode* node = child->GetDetachedFromNode();
  if (!IsControlAlive(node, RGUIVevoMapNode::kType)) return;
  child->rare.Edit().pDetachedFrom = nullptr;
  const int index = value < 0 || value > node->GetChildCount() ? -1 : value;
  node->AddChild(child, index);
  node->Invalidate();
  auto* rec = dynamic_cast<RVevoMapNodeChildMovementInfo*>(data);
  if (child->parentRelationship == 0 && rec) {
    MoveToRecordNode(child, rec->pNode);
    node = NodeOf(child);
    // The same offset from the content area as when recorded, wherever
    // the node is now; placed once the node's content is laid out, which
    // leaves a free child where it is.
    node->LayoutContent(false, false);
    const RRectF now = node->GetContentRect();
    child->SetPosition(rec->x - rec->rContentRect.left + now.left,
                       rec->y - rec->rContentRect.top + now.top);
  }
  LayOutAround(this, child);
  bRelayoutRequested = true;
}

void RGUIVevoMapEditor::DeleteContentStep(RGUIVevoMapNodeChild* child) {
  RGUIVevoMapNode* node = NodeOf(child);
  child->DetachFromNode();
  if (!node) return;
  node->Update();
  node->LayoutContent(false, false);
  RelayoutFromTop(node);
}

// ---- Changed content ----

void RGUIVevoMapEditor::ApplyContentChange(RGUIVevoMapNodeChild* child, int code,
                                           RUndoRedoData* rec) {
  RGUIControl* content = child->GetContent();
  if (!rec || !IsControlAlive(content)) return;
  switch (code) {
    case 7014: {
      auto* move = dynamic_cast<RVevoMapNodeChildMovementInfo*>(rec);
      if (!move) return;
      const int before = child->parentRelationship;
      RGUIVevoMapNode* from = NodeOf(child);
      RGUIVevoMapNode* to = move->pNode && IsControlAlive(move->pNode, RGUIVevoMapNode::kType)
                                ? move->pNode
                                : from;
      child->ApplyParentRelationship(move->parentRelationship);
      const bool otherNode = from && to && to != from;
      if (otherNode) {
        // Placed before the node it joins lays its content out, so the
        // item's old place elsewhere never counts there.
        from->Invalidate();
        to->Invalidate();
        from->RemoveChild(child);
        from->LayoutContent(false, false);
        to->AddChild(child);
      }
      float x = move->x;
      float y = move->y;
      if (move->parentRelationship == 0 && (before == 1 || otherNode) && to) {
        // The same offset from the content area as when recorded, wherever
        // that area is now.
        const RRectF now = to->GetContentRect();
        x += now.left - move->rContentRect.left;
        y += now.top - move->rContentRect.top;
      }
      if (otherNode) {
        child->SetPosition(x, y);
        to->LayoutContent(false, false);
      } else {
        child->AnimateToPosition(x, y);
      }
      LayOutAround(this, child);
      bRelayoutRequested = true;
      return;
    }
    case 7015: {
      auto* size = dynamic_cast<RVevoMapNodeChildSizingInfo*>(rec);
      if (!size) return;
      const RRectF& r = size->rRect;
      RGUIVevoMapNode* node = NodeOf(child);
      if (size->parentRelationship == 0 && node) {
        const RRectF now = node->GetContentRect();
        child->SetPosition(r.left - size->rContentRect.left + now.left,
                           r.top - size->rContentRect.top + now.top);
        child->SetSize(r.right - r.left, r.bottom - r.top);
      } else {
        child->AnimateToPosition(r.left, r.top);
        child->AnimateToSize(r.right - r.left, r.bottom - r.top);
      }
      LayOutAround(this, child);
      return;
    }
    case 7019: {
      auto* link = dynamic_cast<RVevoMapNodeChildHyperLinkInfo*>(rec);
      if (!link || !IsControlAlive(content, RGUIHyperLink::kType)) return;
      auto* hyperLink = static_cast<RGUIHyperLink*>(content);
      hyperLink->SetLabel(link->sLabel);
      hyperLink->SetLink(link->sLink);
      ResizeToLabel(child, content);
      ScrollToChild(this, child);
      return;
    }
    case 7020:
    case 7021: {
      const int type = code == 7020 ? kCheckBoxType : kRadioButtonType;
      RGUICheckBox* copy = LiveCopyOfType(rec, type);
      if (!copy || content->ctControlType != type) return;
      // The whole state of the copy; a radio button's grouping is its
      // parent's, which the copy does not change.
      *static_cast<RGUICheckBox*>(content) = *copy;
      ResizeToLabel(child, content);
      ScrollToChild(this, child);
      return;
    }
    case 7024: {
      auto* style = dynamic_cast<RFont::RFontStyleInfo*>(rec);
      if (!style) return;
      content->SetFontStyleInfo(*style);
      content->FitToContent();
      content->Invalidate();
      content->Update();
      LayOutAround(this, child);
      return;
    }
    case 7025: {
      auto* text = dynamic_cast<RTextChangeInfo*>(rec);
      if (!text) return;
      ApplyTextChange(content, *text);
      LayOutAround(this, child);
      return;
    }
    case 7029: {
      auto* limits = dynamic_cast<RVevoMapNodeDimensionsInfo*>(rec);
      if (!limits || content->ctControlType != kMultilineEditType) return;
      auto* box = static_cast<RGUIEditTextMultiline*>(content);
      box->SetMaximumWidth(limits->fMaxWidth);
      box->SetMaximumHeight(limits->fMaxHeight);
      box->Invalidate();
      box->Update();
      if (RGUIVevoMapNode* node = NodeOf(child)) node->LayoutContent(false, false);
      ScrollToChild(this, child);
      return;
    }
    case 7017: {
      auto* copy = dynamic_cast<RGUIImageView*>(rec);
      if (!copy || !IsControlAlive(copy, RGUIImageView::kType) ||
          !IsControlAlive(content, RGUIImageView::kType)) {
        return;
      }
      child->SetImageFile(copy->GetImagePath());
      LayOutAround(this, child);
      return;
    }
    case 7030:
    case 7031: {
      auto* flag = dynamic_cast<RBool*>(rec);
      if (!flag || !IsControlAlive(content, RGUIImageView::kType)) return;
      auto* image = static_cast<RGUIImageView*>(content);
      if (code == 7030) {
        flag->bValue ? image->RotateClockwise() : image->RotateCounterClockwise();
      } else {
        flag->bValue ? image->FlipHorizontal() : image->FlipVertical();
      }
      LayOutAround(this, child);
      return;
    }
    case 7032: {
      auto* crop = dynamic_cast<RVevoMapNodeChildCroppingInfo*>(rec);
      if (!crop || !IsControlAlive(content, RGUIImageView::kType)) return;
      static_cast<RGUIImageView*>(content)->SetCropping(crop->rCrop);
      child->AnimateToPosition(crop->fX, crop->fY);
      child->AnimateToSize(crop->fWidth, crop->fHeight);
      content->SetSize(crop->fWidth, crop->fHeight);
      LayOutAround(this, child);
      return;
    }
    case 7018: {
      auto* path = dynamic_cast<RWString*>(rec);
      if (!path || !IsControlAlive(content, RGUIAudioPlayer::kType)) return;
      child->SetAudioFile(path->sValue);
      child->Invalidate();
      MarkGroupsDirty(NodeOf(child));
      ScrollToChild(this, child);
      return;
    }
    case 7022: {
      auto* copy = dynamic_cast<RGUIDetailList*>(rec);
      if (!copy || !IsControlAlive(copy, RGUIDetailList::kType)) return;
      RGUIDetailList* list = nullptr;
      if (content->ctControlType == RGUIDetailListWithBar::kType) {
        list = static_cast<RGUIDetailListWithBar*>(content)->GetList();
      } else if (content->ctControlType == RGUIDetailList::kType) {
        list = static_cast<RGUIDetailList*>(content);
      }
      if (!list) return;
      list->CopyProperties(*copy);
      list->CopyItemsFrom(*copy);
      content->Invalidate();
      child->Invalidate();
      MarkGroupsDirty(NodeOf(child));
      ScrollToChild(this, child);
      return;
    }
    default:
      return;
  }
}

void RGUIVevoMapEditor::ApplyTextChange(RGUIControl* textControl, const RTextChangeInfo& rec) {
  if (!IsControlAlive(textControl)) return;
  if (IsEditBox(textControl)) {
    auto* box = static_cast<RGUIEditTextMultiline*>(textControl);
    const bool singleLine = box->IsSingleLineEdit();
    // Through the layout: a stored text may hold U+0000 and is kept whole.
    const bool changed = singleLine
                             ? box->GetLayout().SetText(RGUIEditTextSingleline::ToSingleLine(rec.sText))
                             : box->GetLayout().SetText(rec.sText);
    if (changed) box->Invalidate();
    if (!singleLine) box->SetTextFormat(rec.format);
    // Caret and the selection highlighted in (255, 255, 150, 200), for a
    // box being edited; after the format, which moves the glyphs.
    box->ApplyFormatChange(rec, false, 0);
    box->SetShowBackground(rec.bShowingBackground);
    box->SetBackgroundColor(rec.cBackgroundColor);
  } else {
    textControl->SetText(rec.sText.c_str());
  }
  textControl->FitToContent();
  textControl->Invalidate();
  textControl->Update();
}

// ---- Recording text edits ----

namespace {

using EditStart = RTextEditState::EditStart;

// The box's state now, or nothing when the control is no edit box or the
// saved state is another box's (its editing began somewhere else).
bool ReadEdit(RGUIControl* control, EditStart& start, EditStart& now) {
  if (!IsControlAlive(control) || !IsEditBox(control)) return false;
  RTextEditState& state = RTextEditState::GetInstance();
  start = state.GetEditStart();
  if (start.pBox != control) return false;
  state.DescribeBox(static_cast<RGUIEditTextMultiline*>(control), now);
  return true;
}

bool SameLook(const EditStart& a, const EditStart& b) {
  return a.sText == b.sText && a.format.Equals(b.format) &&
         a.bShowingBackground == b.bShowingBackground &&
         a.cBackgroundColor == b.cBackgroundColor && a.iAlignment == b.iAlignment;
}

// Takes the state's text and runs: each is copied once, into its record.
RTextChangeInfo* ToRecord(EditStart&& s) {
  auto* info = new RTextChangeInfo(std::move(s.sText), std::move(s.format));
  info->uSelectionStart = static_cast<uint32_t>(std::max(s.iSelectionStart, 0));
  info->uSelectionLength = static_cast<uint32_t>(std::max(s.iSelectionLength, 0));
  info->uCursorPos = static_cast<uint32_t>(std::max(s.iCaret, 0));
  info->bShowingBackground = s.bShowingBackground;
  info->cBackgroundColor = s.cBackgroundColor;
  return info;
}

}  // namespace

void RGUIVevoMapEditor::RecordNodeTextChange(RGUIVevoMapNodeChild* title,
                                             const std::u16string& startText) {
  if (!IsControlAlive(title, RGUIVevoMapNodeChild::kType)) return;
  RGUIControl* box = title->GetContent();
  // An unchanged title records nothing: known before any state is copied.
  if (IsControlAlive(box) && IsEditBox(box) &&
      static_cast<RGUIEditTextMultiline*>(box)->GetLayout().sText == startText)
    return;
  EditStart start;
  EditStart now;
  if (!ReadEdit(box, start, now)) return;
  start.sText = startText;
  if (RGUIVevoMapNode* node = NodeOf(title)) RelayoutFromTop(node);
  SetModified(true);
  if (LastChangeCode() == kSubNodeCreated) return;
  AddChanged(title, 7025, ToRecord(std::move(start)), ToRecord(std::move(now)), false);
}

void RGUIVevoMapEditor::RecordContentTextChange(RGUIVevoMapNodeChild* child) {
  if (!IsControlAlive(child, RGUIVevoMapNodeChild::kType)) return;
  EditStart start;
  EditStart now;
  if (!ReadEdit(child->GetContent(), start, now) || SameLook(start, now)) return;
  if (RGUIVevoMapNode* node = NodeOf(child)) RelayoutFromTop(node);
  SetModified(true);
  if (LastChangeCode() == kSubNodeCreated) return;
  AddChanged(child, 7025, ToRecord(std::move(start)), ToRecord(std::move(now)), false);
}

void RGUIVevoMapEditor::RecordConnectionTextChange(RGUIVevoMapConnection* connection) {
  if (!IsControlAlive(connection, RGUIVevoMapConnection::kType)) return;
  EditStart start;
  EditStart now;
  RGUIControl* label = connection->HasLabel() ? connection->GetLabel() : nullptr;
  if (!ReadEdit(label, start, now) || SameLook(start, now)) return;
  AddChanged(connection, 7053, ToRecord(std::move(start)), ToRecord(std::move(now)), false);
}
