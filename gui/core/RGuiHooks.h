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
    // Hides every action bar (the notes editor's Save and Cancel).
    void (*closeAllActionBars)() = nullptr;
    // The length of a format button's open horizontal bar; unset, 0.
    float (*formatBarLength)(RGUIControl* formatButton) = nullptr;
    // Documents: whether any open document editor is busy (the hook takes
    // "RGUIDocumentEditor::mtx" itself; it is called inside "RInput::mtx"),
    // and an editor's cache folder.
    bool (*isAnyDocumentEditorBusy)() = nullptr;
    std::u16string (*getDocumentCacheFolder)(RGUIControl* editor) = nullptr;
    // Marks a map editor's document changed (modified and due for the
    // timed copy), for content that changes without an undo step.
    void (*markDocumentChanged)(RGUIControl* editor) = nullptr;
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
    // Further steps of ReRegisterSharedControls (the panels' snapshot flags).
    void (*afterReRegister)() = nullptr;
    // Map editor: the path hit test of a connection (control type 39). rect
    // is the connection's own rectangle as the point search places it (the
    // parent's rectangle moved by the connection's position / scale); true
    // when the point lies within the tolerance of the path, with the
    // distance from the point to the path written to distance. Unset, no
    // connection is ever hit.
    bool (*hitTestConnection)(RGUIControl* connection, const RRectF& rect, float scale,
                              const RPointF& point, float* distance) = nullptr;
  };

  // Sets the table's non-null fields; the others keep their value, so each
  // folder installs only its own.
  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static Table Get();
};
