#pragma once
// The map editor folder's start-up step: fills the table through which the
// document reaches the editor's operations, one Install call per file of
// this folder (layout, geometry, shapes, paths, appearance, colour schemas,
// drawing, output, screen, selection, tool bars, frame step). What the
// editor does not build yet keeps a least form: a new node, the
// document's commands answered (RVevoMapEditorCommands), and the rest
// only counts its calls. Main thread, at start-up.
void InstallVevoMapEditor();

// How often each counting stand-in was called (tests).
struct VevoMapEditorCalls {
  int closeSidePanels = 0;
  int relayoutFromTop = 0;
  int releaseFrameSprites = 0;
  int setFrameColor = 0;
  int removeToolButtons = 0;
  int applyColorSchema = 0;
};
VevoMapEditorCalls& GetVevoMapEditorCalls();
