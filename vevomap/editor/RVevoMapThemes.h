#pragma once
// RVevoMapThemes: the map's theme in the editor: applying a theme to the map
// or below one node (7054), restoring a recorded theme state, the theme list
// with its live preview and the panels that follow it, and the theme
// commands.
//
// A pick in the theme list previews: the state from when the list opened is
// restored first (the pending snapshot), then the theme applied without an
// undo step. Accepting records one 7054 step whose before-record is that
// state; closing without a choice restores it.
//
// Main thread. Failures are answers: an id outside the built-in themes is
// refused (false) and changes nothing, commands whose theme offset is past
// the last theme are not handled, and senders and tapped controls are used
// only while alive.
//
// Sources by concern:
//   RVevoMapThemes.cpp     applying, snapshots and restoring
//   RVevoMapThemeList.cpp  the theme list, its panels and the commands
#include <cstdint>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;
class RVevoMapThemeChange;
struct RInputEvent;

class RVevoMapThemes {
 public:
  RVevoMapThemes() = delete;

  // Sets reapplyStyles.
  static void Install(RVevoMapEditorUi::Table& t);

  // False for an id outside the built-in themes.
  static bool SetTheme(RGUIVevoMapEditor* editor, int id, bool record, bool force,
                       bool themeStyle, RGUIVevoMapNode* node);
  static void ReapplyStyles(RGUIVevoMapEditor* editor, const RVevoMapThemeChange* change,
                            bool restoreNodes);
  static void ShowThemeList(RGUIVevoMapEditor* editor);
  // 3038-3054 and the theme ranges; 3053 and 3054 enter multi-select
  // editing.
  static bool OnThemeCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                             void* data1, void* data2);

  // The editor's theme id, background and the five style snapshots of
  // every top-level node; the caller owns the record.
  static RVevoMapThemeChange* TakeSnapshot(RGUIVevoMapEditor* editor);
  // The theme list's item size for a screen: min(185 scaled, half the
  // width) wide in landscape, else min(150 scaled, half the height); 0.63
  // of that high.
  static void ThumbnailSize(float screenW, float screenH, float scaled185, float scaled150,
                            float& w, float& h);
};
