#include "vevomap/editor/RVevoMapEditorCommands.h"

#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RUserMessages.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RSpriteTextFormat.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"
#include "vevomap/editor/RVevoMapContentCommands.h"
#include "vevomap/editor/RVevoMapInsertCommands.h"
#include "vevomap/editor/RVevoMapNodeCommands.h"

namespace {

constexpr int kBottomEdge = 0;

void ClearModifiedFlags(RGUIVevoMapEditor* editor) {
  editor->bModified.exchange(0);
  editor->bAutoSavePending.exchange(0);
}

void LeaveUnlessBusy(RGUIVevoMapEditor* editor) {
  if (editor->IsLoading() || editor->IsSaving()) return;
  editor->ClearIfIdle();
  editor->LeaveEditor();
}

void SaveAndLeave(RGUIVevoMapEditor* editor, const std::u16string& path) {
  editor->SaveAs(path, true, true, true, 0, 0);
}

void Cancel(RGUIVevoMapEditor* editor) {
  editor->bLeaveAfterSave = 0;
  editor->SendDeferred(editor->iCommandAfterCancel);
}

// The outline's choice of a node: it becomes the selected node.
void ChooseNode(RGUIVevoMapEditor* editor, RGUIControl* sender) {
  if (!sender || !IsControlAlive(sender, RGUIVevoMapNode::kType)) return;
  auto* node = static_cast<RGUIVevoMapNode*>(sender);
  if (node->GetEditor() != editor) return;
  if (editor->pSelectedNode && editor->pSelectedNode != node &&
      IsControlAlive(editor->pSelectedNode, RGUIVevoMapNode::kType))
    editor->pSelectedNode->Deselect();
  node->Select();
  editor->pSelectedNode = node;
}

// A sub-node with the text and format as its title, last under the
// selected node: one undo step (7034) that holds the layout of the
// parent's branch before.
void AddSubNodeUnderSelected(RGUIVevoMapEditor* editor, const char16_t* text,
                             const RSpriteTextFormat* format) {
  RGUIVevoMapNode* parent = editor->pSelectedNode;
  if (!parent || !IsControlAlive(parent, RGUIVevoMapNode::kType)) return;
  RVevoMapBranchLayoutInfo* layout = RVevoMapBranchLayoutInfo::Store(parent, nullptr);
  auto* sub = new RGUIVevoMapNode(true);
  sub->eSubNodeLayout = parent->eSubNodeLayout;
  sub->eSubNodeLayoutDirection = parent->eSubNodeLayoutDirection;
  editor->AddNode(parent, sub, true, false, -1);
  sub->SetTitleText(text ? text : u"", format);
  editor->OrderCanvasChildren();
  RelayoutFromTop(sub);
  editor->AddCreated(sub, sub->GetIndexInParent(), 7034, nullptr, layout, false);
  editor->SetModified(true);
}

bool AnswerEditorCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                         void* data1, void* data2) {
  switch (id) {
    case 2032:
    case 2060:
      editor->tLoadedTime = RAppClock::GetFrameTime();
      editor->Invalidate();
      return true;
    case 2033:
    case 2034:
      editor->Invalidate();
      return true;
    case 2061:
    case 2062:
      editor->Invalidate();
      editor->ClearIfIdle();
      editor->LeaveEditor();
      if (id == 2061)
        ShowActionBarMessage(RLang::GetInstance().Translate(u"Failed to load vevo map"),
                             kBottomEdge, 5000);
      return true;
    case 2035:
      if (editor->iReturnIds[1] != 0)
        RInput::SendMessageId(editor->commandReceiver, editor->iReturnIds[1]);
      editor->SendDeferred(editor->iCommandAfterSave);
      if (editor->bLeaveAfterSave) {
        editor->LeaveEditor();
        ClearModifiedFlags(editor);
        editor->Invalidate();
        editor->bLeaveAfterSave = 0;
      }
      return true;
    case 2036:
      editor->bLeaveAfterSave = 0;
      return true;
    case 1001:
      SaveAndLeave(editor, editor->GetDocumentPath());
      return true;
    case 1002:
      editor->DeleteCacheFolder();
      ClearModifiedFlags(editor);
      CloseAllActionBars();
      if (editor->bLeaveAfterSave) {
        editor->Invalidate();
        editor->bLeaveAfterSave = 0;
      } else {
        LeaveUnlessBusy(editor);
      }
      editor->SendDeferred(editor->iCommandAfterSave);
      return true;
    case 1003:
    // A cancelled Save As picker cancels the question it stood for.
    case 2059:
      Cancel(editor);
      return true;
    case 1004:
      RSettings::SetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", GetAlertCheckBoxState());
      return true;
    case 1005:
      LeaveUnlessBusy(editor);
      return true;
    case 2007: {
      const auto* text = static_cast<const char16_t*>(data1);
      if (text && *text) SaveAndLeave(editor, text);
      return true;
    }
    case 10002:
      ChooseNode(editor, sender);
      return true;
    case 10000:
      AddSubNodeUnderSelected(editor, static_cast<const char16_t*>(data1),
                              static_cast<const RSpriteTextFormat*>(data2));
      return true;
    case 3060:
      editor->bLeaveAfterSave = 0;
      editor->PromptSaveChanges(false, 0, 0, nullptr);
      return true;
    default:
      return false;
  }
}

RVevoMapEditorCommands::UiScaleHandler& UiScale() {
  static RVevoMapEditorCommands::UiScaleHandler handler = nullptr;
  return handler;
}

}  // namespace

void RVevoMapEditorCommands::Install(RVevoMapEditorUi::Table& t) { t.onCommand = &OnCommand; }

void RVevoMapEditorCommands::SetUiScaleHandler(UiScaleHandler handler) { UiScale() = handler; }

bool RVevoMapEditorCommands::OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                       void* data1, void* data2) {
  if (!editor) return false;
  if (UiScale() && UiScale()(id, sender)) return true;
  if (OnThemeCommand(editor, id, sender, data1, data2)) return true;
  if (OnBulkEditCommand(editor, id, sender, data1, data2)) return true;
  if (OnEditorCommand(editor, id, sender, data1, data2)) return true;
  if (OnSettingsCommand(editor, id, sender, data1, data2)) return true;
  if (RVevoMapContentCommands::OnCommand(editor, id, sender, data1, data2)) return true;
  if (RVevoMapInsertCommands::OnCommand(editor, id, sender, data1, data2)) return true;
  return RVevoMapNodeCommands::OnCommand(editor, id, sender, data1, data2);
}

bool RVevoMapEditorCommands::OnThemeCommand(RGUIVevoMapEditor*, int, RGUIControl*, void*,
                                            void*) {
  return false;
}

bool RVevoMapEditorCommands::OnBulkEditCommand(RGUIVevoMapEditor*, int, RGUIControl*, void*,
                                               void*) {
  return false;
}

bool RVevoMapEditorCommands::OnEditorCommand(RGUIVevoMapEditor* editor, int id,
                                             RGUIControl* sender, void* data1, void* data2) {
  return AnswerEditorCommand(editor, id, sender, data1, data2);
}

bool RVevoMapEditorCommands::OnSettingsCommand(RGUIVevoMapEditor*, int, RGUIControl*, void*,
                                               void*) {
  return false;
}
