#pragma once
// RVevoMapEditorFrame: the editor's relayout (sizes the canvas and the
// overlay controls to the editor, places the floating buttons) and its
// per-frame step (the deferred relayout, colour re-application, the rebuild
// and save after an import, the periodic auto-save, restoring collapsed
// subtrees after a read). The per-frame step costs what is pending, not the
// size of the map: nodes with nothing to do are not visited. Main thread.
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RVevoMapEditorFrame {
 public:
  RVevoMapEditorFrame() = delete;

  // Sets editorUpdate and editorTick.
  static void Install(RVevoMapEditorUi::Table& t);

  static void Update(RGUIVevoMapEditor* editor);
  static bool OnFrame(RGUIVevoMapEditor* editor);
  static void PlaceMultiSelectToolBar(RGUIVevoMapEditor* editor);
  static void PlaceRubberBand(RGUIVevoMapEditor* editor);
  static void PlaceNodeButtons(RGUIVevoMapEditor* editor);
  static void PlaceContentButtons(RGUIVevoMapNode* node);
  static void InvalidatePeanutButton(RGUIVevoMapEditor* editor);
  static bool IsSidePanelOpen(const RGUIVevoMapEditor* editor);
  static bool IsResizerAttached(const RGUIVevoMapEditor* editor);
  static void RequestOutlineRefresh(RGUIVevoMapEditor* editor);
};
