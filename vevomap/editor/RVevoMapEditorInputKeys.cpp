// The editor's key table, the keys a text being typed into takes before
// the map, and moving between nodes with Alt and the arrows. Main thread.
#include <string>

#include "foundation/RLang.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RTextChangeInfo.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextEditState.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapEditorInput.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

constexpr int kSingleLineEditType = 13;
constexpr int kMultilineEditType = 42;
// The undo codes of a content item's text and of a line's label text.
constexpr int kContentTextCode = 7025;
constexpr int kLineTextCode = 7053;
// The action bar's place for the paste hint.
constexpr int kHintEdge = 1;

bool Alive(const RGUIControl* control, int type = kAnyControlType) {
  return control != nullptr && IsControlAlive(control, type);
}

// Either control byte counts as Ctrl.
bool Ctrl(const RInputEvent* event) { return event->bControl || event->bExtraModifier; }

// The item or line whose undo step a text's change is, with its code.
RUndoRedoObject* TextOwner(RGUIControl* text, int& code) {
  RGUIControl* parent = text->GetParent();
  if (Alive(parent, RGUIVevoMapNodeChild::kType)) {
    code = kContentTextCode;
    return static_cast<RGUIVevoMapNodeChild*>(parent);
  }
  if (Alive(parent, RGUIVevoMapConnection::kType)) {
    code = kLineTextCode;
    return static_cast<RGUIVevoMapConnection*>(parent);
  }
  return nullptr;
}

RTextChangeInfo* ToRecord(const RTextEditState::EditStart& s) {
  auto* info = new RTextChangeInfo(s.sText, s.format);
  info->uSelectionStart = static_cast<uint32_t>(s.iSelectionStart > 0 ? s.iSelectionStart : 0);
  info->uSelectionLength = static_cast<uint32_t>(s.iSelectionLength > 0 ? s.iSelectionLength : 0);
  info->uCursorPos = static_cast<uint32_t>(s.iCaret > 0 ? s.iCaret : 0);
  info->bShowingBackground = s.bShowingBackground;
  info->cBackgroundColor = s.cBackgroundColor;
  return info;
}

// The state Ctrl+Z took a text from, with the text's receiver serial: an
// address may be reused by a later text, a serial never.
struct TypingRedo : RTextChangeInfo {
  uint64_t uTextSerial = 0;
};

std::u16string TextOf(const RGUIControl* text) {
  const char16_t* chars = text->GetText();
  return chars ? chars : u"";
}

}  // namespace

RGUIControl* RVevoMapEditorInput::ActiveMapText(RGUIVevoMapEditor* editor) {
  RGUIControl* active = GetActivatedControl();
  if (!Alive(active) || !active->bActivated) return nullptr;
  if (active->ctControlType != kMultilineEditType && active->ctControlType != kSingleLineEditType)
    return nullptr;
  // A text of this map: it lies on the editor's canvas (in a node, a
  // content item or a line), not in a dialog over it.
  RGUIPanel* canvas = editor->GetCanvas();
  int steps = 0;
  for (RGUIControl* up = active->GetParent(); up && steps < 16; up = up->GetParent(), ++steps) {
    if (up == canvas) return active;
    if (!Alive(up)) return nullptr;
  }
  return nullptr;
}

bool RVevoMapEditorInput::OnTypedTextKey(RGUIVevoMapEditor* editor, RGUIControl* text,
                                         const RInputEvent* event) {
  const uint32_t key = event->uParam;
  const bool ctrl = Ctrl(event);
  if (!ctrl) {
    if (key != 46 || event->bAlt) return false;
  } else if (key == 90) {
    if (!event->bShift) return UndoTyping(editor, text), true;
    return RedoTyping(editor, text), true;
  } else if (key == 89) {
    return RedoTyping(editor, text), true;
  } else if (key != 65 && key != 67 && key != 86 && key != 88) {
    return false;
  }
  // The text's own key handling, as its parent would hand it the record.
  RGUIControl* parent = text->GetParent();
  const RRectF frame = parent->GetScreenRect(true, false);
  const float scale = parent->fScreenScale > 0 ? parent->fScreenScale : 1.0f;
  text->HandleInput(frame, scale, event, true);
  return true;
}

bool RVevoMapEditorInput::UndoTyping(RGUIVevoMapEditor* editor, RGUIControl* text) {
  if (text->ctControlType != kMultilineEditType) return false;
  int code = 0;
  RUndoRedoObject* owner = TextOwner(text, code);
  RTextEditState& state = RTextEditState::GetInstance();
  const RTextEditState::EditStart start = state.GetEditStart();
  if (!owner || start.pBox != text) return false;
  RTextEditState::EditStart now;
  state.DescribeBox(static_cast<RGUIEditTextMultiline*>(text), now);
  if (now.sText == start.sText) return false;
  std::unique_ptr<RTextChangeInfo> before(ToRecord(start));
  std::unique_ptr<RTextChangeInfo> after(ToRecord(now));
  auto redo = std::make_shared<TypingRedo>();
  static_cast<RTextChangeInfo&>(*redo) = *after;
  redo->uTextSerial = text->GetReceiverSerial();
  editor->typingRedo = redo;
  editor->pTypingRedoText = text;
  // The map's own step applies a text state; nothing is recorded here:
  // the edit records itself when it ends.
  editor->ApplyChange(owner, code, true, before.get(), editor->typingRedo.get());
  return true;
}

bool RVevoMapEditorInput::RedoTyping(RGUIVevoMapEditor* editor, RGUIControl* text) {
  auto* redo = dynamic_cast<TypingRedo*>(editor->typingRedo.get());
  if (editor->pTypingRedoText != text || !redo ||
      redo->uTextSerial != text->GetReceiverSerial())
    return false;
  int code = 0;
  RUndoRedoObject* owner = TextOwner(text, code);
  const RTextEditState::EditStart start = RTextEditState::GetInstance().GetEditStart();
  // Typing since the undo made a new text: the old one is not put back.
  if (!owner || start.pBox != text || TextOf(text) != start.sText) {
    editor->typingRedo.reset();
    editor->pTypingRedoText = nullptr;
    return false;
  }
  std::shared_ptr<RTextChangeInfo> after;
  after.swap(editor->typingRedo);
  editor->pTypingRedoText = nullptr;
  editor->ApplyChange(owner, code, false, nullptr, after.get());
  return true;
}

void RVevoMapEditorInput::GoToNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  if (!Alive(node, RGUIVevoMapNode::kType)) return;
  node->Select(true, true);
  RVevoMapNodeGeometry::FocusNodeText(editor, node);
}

bool RVevoMapEditorInput::OnKeyDown(RGUIVevoMapEditor* editor, const RInputEvent* event,
                                    bool& used) {
  const uint32_t key = event->uParam;
  if (RGUIControl* text = ActiveMapText(editor)) {
    if (OnTypedTextKey(editor, text, event)) {
      used = true;
      return true;
    }
  }
  if (Ctrl(event)) {
    used = true;
    switch (key) {
      case 13: used = editor->OnCommand(6009, nullptr, nullptr, nullptr); return true;
      case 32:
      case 45: used = editor->OnCommand(6008, nullptr, nullptr, nullptr); return true;
      case 67: editor->CopySelectedNode(); return true;
      case 83:
        if (!editor->IsLoading() && !editor->IsSaving() && !editor->IsImporting() &&
            !editor->GetDocumentPath().empty() && editor->IsModified())
          editor->SaveWithPreview(true, 0, 0);
        return true;
      case 86: {
        const RGUIVevoMapNode* held = RClipboardNode::Get();
        const bool hint = !event->bShift && held != nullptr && held->GetSubNodeCount() > 0;
        editor->PasteNode(event->bShift);
        if (hint) {
          ShowActionBarMessage(
              RLang::GetInstance().Translate(u"Use Ctrl+Shift+V to paste with sub-nodes."),
              kHintEdge);
        }
        return true;
      }
      case 88: editor->CutSelectedNode(); return true;
      case 90:
        if (event->bShift)
          editor->Redo();
        else
          editor->Undo();
        return true;
      case 89: editor->Redo(); return true;
      default:
        used = false;
        return false;
    }
  }
  RGUIVevoMapNode* node = editor->pSelectedNode;
  if (!Alive(node, RGUIVevoMapNode::kType)) node = nullptr;
  if (event->bAlt && node && key >= 37 && key <= 40) {
    switch (key) {
      case 37: GoToNode(editor, FindSibling(node, true, true)); break;
      case 39: GoToNode(editor, FindSibling(node, false, true)); break;
      case 38: GoToNode(editor, node->GetParentNode()); break;
      case 40:
        if (node->GetSubNodeCount() > 0) GoToNode(editor, node->GetSubNode(0));
        break;
    }
    return false;
  }
  if (key == 46 && !event->bAlt) {
    if (Alive(editor->pSelectedConnection, RGUIVevoMapConnection::kType))
      editor->OnCommand(6073, nullptr, nullptr, nullptr);
    else if (Alive(editor->pSelectedChild, RGUIVevoMapNodeChild::kType))
      editor->OnCommand(4023, nullptr, nullptr, nullptr);
    else if (node)
      editor->OnCommand(6043, nullptr, nullptr, nullptr);
  }
  return false;
}
