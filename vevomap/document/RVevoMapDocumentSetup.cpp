/*
 * Connects the map document's classes to the general toolkit, which reaches them through
 * registered functions and hooks rather than by including them. Each control type is registered
 * with one function that creates it and one that copies it. The hooks receive plain controls, so
 * each of them finds out for itself whether the control is a document.
 */
#include "vevomap/document/RVevoMapDocumentSetup.h"

#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGuiHooks.h"
#include "vevomap/document/RGUIDocumentEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

void InstallVevoMapDocument() {
  RegisterControlType(RGUIVevoMapEditor::kType, &RGUIVevoMapEditor::Create,
                      &RGUIVevoMapEditor::CopyEditor);
  RegisterControlType(RGUIVevoMapNode::kType, &RGUIVevoMapNode::Create,
                      &RGUIVevoMapNode::CopyNode);
  RegisterControlType(RGUIVevoMapNodeChild::kType, &RGUIVevoMapNodeChild::CreateForFactory,
                      &RGUIVevoMapNodeChild::CopyNodeChild);
  RegisterControlType(RGUIVevoMapConnection::kType, &RGUIVevoMapConnection::Create,
                      &RGUIVevoMapConnection::CopyConnection);
  RGuiHooks::Table hooks;
  hooks.isAnyDocumentEditorBusy = &RGUIDocumentEditor::IsAnyDocumentEditorBusy;
  hooks.getDocumentCacheFolder = [](RGUIControl* editor) -> std::u16string {
    // The cast gives null for a null control as well as for one that is no document editor; both
    // yield an empty path.
    auto* document = dynamic_cast<RGUIDocumentEditor*>(editor);
    return document ? document->GetCacheFolder() : std::u16string();
  };
  hooks.markDocumentChanged = [](RGUIControl* editor) {
    // The type test makes the static_cast below valid; other controls and null are ignored.
    if (editor && editor->IsVevoMapEditor()) {
      static_cast<RGUIVevoMapEditor*>(editor)->SetModified(true);
    }
  };
  RGuiHooks::Install(hooks);
}
