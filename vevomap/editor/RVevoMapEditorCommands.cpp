#include "vevomap/editor/RVevoMapEditorCommands.h"

#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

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

}  // namespace

bool AnswerEditorCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* /*sender*/,
                         void* data1, void* /*data2*/) {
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
    case 3060:
      editor->bLeaveAfterSave = 0;
      editor->PromptSaveChanges(false, 0, 0, nullptr);
      return true;
    default:
      return false;
  }
}
