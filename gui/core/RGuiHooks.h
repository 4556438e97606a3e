#pragma once
// Registration points that folders above the toolkit fill at start-up, each
// with one explicit call: the bars and dialogs that show user messages, the
// open document editors, the extra sets the registry clears empty, and the
// shared text-editing controls. An unset hook does nothing (and a query
// answers as if nothing of its kind existed).
#include <string>
#include <vector>

#include "render/RSprite.h"

class RGUIControl;

class RGuiHooks {
 public:
  RGuiHooks() = delete;

  struct Table {
    // Bars and dialogs: a timed action-bar message and an alert.
    void (*showActionBarMessage)(const std::u16string& text, int style) = nullptr;
    void (*showAlertMessage)(const std::u16string& text) = nullptr;
    // Documents: whether any open document editor is busy (the hook takes
    // "RGUIDocumentEditor::mtx" itself; it is called inside "RInput::mtx"),
    // and an editor's cache folder.
    bool (*isAnyDocumentEditorBusy)() = nullptr;
    std::u16string (*getDocumentCacheFolder)(RGUIControl* editor) = nullptr;
    // Extra sets the registry clears empty (audio players, scroll-drag
    // handlers); each takes its own lock, inside "RInput::mtx".
    void (*clearAudioPlayers)() = nullptr;
    void (*clearScrollDragHandlers)() = nullptr;
    // Text editing: builds the shared editing controls and names the four
    // (caret, selection handles, busy indicator) that join the live-control
    // set; stores an anchor rectangle and scale and repositions the handles.
    void (*buildSharedTextControls)() = nullptr;
    std::vector<RGUIControl*> (*getSharedTextControls)() = nullptr;
    void (*setTextEditAnchor)(const RRectF& rect, float scale) = nullptr;
    // Further steps of ReRegisterSharedControls (the control type names, the
    // snapshot flags).
    void (*afterReRegister)() = nullptr;
  };

  // Sets the table's non-null fields; the others keep their value, so each
  // folder installs only its own.
  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static Table Get();
};
