/*
 * Ties numeric control types to the functions that create and copy them, then has the shared edit
 * state install its hooks.
 */
#include "text/RTextSetup.h"

#include "gui/core/RGUIControlTypes.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUIRichTextEditor.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"

void InstallTextEditing() {
  // Each id is paired with Create and CopyProperties of one class, so a changed line must keep all
  // three in step; the six ids here are distinct.
  RegisterControlType(42, &RGUIEditTextMultiline::Create, &RGUIEditTextMultiline::CopyProperties);
  RegisterControlType(13, &RGUIEditTextSingleline::Create,
                      &RGUIEditTextSingleline::CopyProperties);
  RegisterControlType(71, &RGUITextMultilineContent::Create,
                      &RGUITextMultilineContent::CopyProperties);
  RegisterControlType(43, &RGUIEditTextCursor::Create, &RGUIEditTextCursor::CopyProperties);
  RegisterControlType(14, &RGUIEditSelector::Create, &RGUIEditSelector::CopyProperties);
  RegisterControlType(60, &RGUIRichTextEditor::Create, &RGUIRichTextEditor::CopyProperties);
  RTextEditState::InstallHooks();
}
