#pragma once
// RVevoMapColorPickers: the editor's colour picker opened for the map
// background, for a node's colours (fill, frame, shadow, title; each
// target's role recorded so the answer is read by role) and for a node's
// grouping colours, with their preset lists and anchor. Each does nothing
// when the editor is not interactive. Main thread.
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RInput;
struct RRectF;

class RVevoMapColorPickers {
 public:
  RVevoMapColorPickers() = delete;

  static void ShowBackgroundColorPicker(RGUIVevoMapEditor* editor);
  static void ShowNodeColorPicker(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  // A picker of the node style panel's new preset: the node's previews,
  // the map's node presets as its recent list; answers go to the receiver.
  static void ShowNodePresetPicker(RGUIVevoMapEditor* editor, RGUIVevoMapNode* model,
                                   RInput* receiver, int confirmId, int cancelId,
                                   const RRectF& anchor);
  static void ShowGroupingColorPicker(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
};
