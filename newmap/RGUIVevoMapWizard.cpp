#include "newmap/RGUIVevoMapWizard.h"

#include "foundation/RFile.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

RGUIVevoMapWizard::RGUIVevoMapWizard(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  bVisible = false;
}

bool RGUIVevoMapWizard::HandleInput(const RRectF& /*rect*/, float /*scale*/,
                                    const RInputEvent* event, bool /*fromParent*/) {
  if (event == nullptr || !IsShown()) return false;
  ++iInputEvents;
  return true;
}

void RGUIVevoMapWizard::Draw(RRectF& /*rect*/, float /*scale*/) {}

bool RGUIVevoMapWizard::Tick() {
  ++iTicks;
  return RGUIControl::Tick();
}

bool RGUIVevoMapWizard::Show(RGUIVevoMapEditor* editor, const std::u16string& folder,
                             const std::u16string& name, int finishedId, int closedId1,
                             int /*closedId2*/, int editorId1, int editorId2, int editorId3,
                             RInput* receiver) {
  const std::u16string path = folder + u"/" + name + u".nodl";
  // The editor would pick another free name: the caller asked for this one.
  if (editor == nullptr || !IsControlAlive(editor, RGUIVevoMapEditor::kType) || name.empty() ||
      RFile::FileExists(path) || RFile::IsFolder(path) || editor->IsBusy()) {
    if (receiver != nullptr && closedId1 != 0) RInput::PostMessageId(receiver, closedId1);
    return false;
  }
  editor->NewMapWithRoot(folder, name);
  editor->ShowEditor(editorId1, editorId2, editorId3, receiver);
  editor->SaveAs(path, false, true, false, editor->GetCreationTime(),
                 editor->GetModificationTime());
  if (receiver != nullptr && finishedId != 0) RInput::PostMessageId(receiver, finishedId);
  return true;
}
