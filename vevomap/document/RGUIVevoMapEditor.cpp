#include "vevomap/document/RGUIVevoMapEditor.h"

#include <vector>

#include "foundation/RFile.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RInput.h"

RGUIVevoMapEditor::RGUIVevoMapEditor(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  // No map is open until the document can be loaded.
  bVisible = false;
}

void RGUIVevoMapEditor::PromptSaveChanges(int /*reason*/) { ++iSavePrompts; }

bool RGUIVevoMapEditor::AutoSave(int /*reason*/) { return false; }

bool IsMapCacheFolderName(const std::u16string& name) {
  constexpr size_t kDigits = 32;
  if (name.size() < kDigits + 2 || name[kDigits] != u'_') return false;
  for (size_t i = 0; i < kDigits; ++i) {
    const char16_t c = name[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

bool RGUIVevoMapEditor::HasCachedMaps() const {
  std::vector<std::u16string> names;
  RFile::ListFolder(RFile::GetAppDataFolder() + u"/.TEMP", names, false, true, false, nullptr,
                    nullptr, true);
  for (const std::u16string& name : names) {
    if (IsMapCacheFolderName(name)) return true;
  }
  return false;
}

bool RGUIVevoMapEditor::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool /*fromParent*/) {
  if (event == nullptr || !IsShown()) return false;
  if (!RectContainsPoint(ControlRectIn(*this, rect, scale), {event->fX, event->fY})) return false;
  ++iInputEvents;
  return true;
}

void RGUIVevoMapEditor::Draw(RRectF& /*rect*/, float /*scale*/) {}

bool RGUIVevoMapEditor::OnCommand(int, RGUIControl*, void*, void*) { return false; }
