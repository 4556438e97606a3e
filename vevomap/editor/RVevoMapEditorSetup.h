#pragma once
// The map editor folder's start-up step: fills the table through which the
// document reaches the editor's operations. Until the editor arrives these
// are its least forms: the canvas is built, a node's title is one text
// wrapper, styles, positions, sizes, grouping, expansion, selection and
// the edit mode are stored, a node's attached content is stacked inside its
// margins, the document's commands are answered (RVevoMapEditorCommands),
// and the rest (relayout, colour schemas, tool bars, side panels) only
// counts its calls. Main thread, at start-up.
void InstallVevoMapEditor();

// How often each counting stand-in was called (tests).
struct VevoMapEditorCalls {
  int closeSidePanels = 0;
  int hideNodeToolBar = 0;
  int relayoutFromTop = 0;
  int reapplyStyles = 0;
  int releaseFrameSprites = 0;
  int setFrameColor = 0;
  int removeToolButtons = 0;
  int applyColorSchema = 0;
};
VevoMapEditorCalls& GetVevoMapEditorCalls();
