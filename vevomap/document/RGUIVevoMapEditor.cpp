#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {
constexpr int kVevoMapEditorType = 27;
}  // namespace

RGUIVevoMapEditor::RGUIVevoMapEditor(bool bUseDPI) : RGUIControl(kVevoMapEditorType, bUseDPI) {
  // No map is open until the document can be loaded.
  bVisible = false;
}

void RGUIVevoMapEditor::PromptSaveChanges(int /*reason*/) { ++iSavePrompts; }

bool RGUIVevoMapEditor::AutoSave(int /*reason*/) { return false; }

void RGUIVevoMapEditor::Draw(RRectF& /*rect*/, float /*scale*/) {}

bool RGUIVevoMapEditor::OnCommand(int, RGUIControl*, void*, void*) { return false; }
