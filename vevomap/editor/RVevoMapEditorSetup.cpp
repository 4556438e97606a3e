/*
 * Connects the document to the editor's operations at start-up. InstallVevoMapEditor starts with a
 * fresh table, lets one module after another enter its functions, and then passes the result to
 * RVevoMapEditorUi. The style panels are installed last and take no table. Apart from this, one
 * process-wide set of call counters is kept here.
 */
#include "vevomap/editor/RVevoMapEditorSetup.h"

#include <algorithm>
#include <vector>

#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapDrawing.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapCommandSlots.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapReattach.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapEditorScreen.h"
#include "vevomap/editor/RVevoMapExport.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"
#include "vevomap/editor/RVevoMapChildInput.h"
#include "vevomap/editor/RVevoMapConnectionInput.h"
#include "vevomap/editor/RVevoMapEditorInput.h"
#include "vevomap/editor/RVevoMapNodeInput.h"
#include "vevomap/editor/RVevoMapStylePanels.h"
#include "vevomap/editor/RVevoMapThemes.h"

// The counters are made at the first call, all zero, and live until the program ends. The
// reference gives callers the shared object itself, so a test can also reset it.
VevoMapEditorCalls& GetVevoMapEditorCalls() {
  static VevoMapEditorCalls calls;
  return calls;
}

// The calls share one table, so if two modules set the same slot, the later one wins; keep that in
// mind when moving a line.
void InstallVevoMapEditor() {
  RVevoMapEditorUi::Table t;
  // The editor's own files, one call per file.
  RVevoMapLayout::Install(t);
  RVevoMapNodeGeometry::Install(t);
  RVevoMapNodeShapes::Install(t);
  RVevoMapConnectionPaths::Install(t);
  RVevoMapNodeAppearance::Install(t);
  RVevoMapColorSchemas::Install(t);
  RVevoMapDrawing::Install(t);
  RVevoMapExport::Install(t);
  RVevoMapEditorScreen::Install(t);
  RVevoMapSelection::Install(t);
  RVevoMapToolBarPlacement::Install(t);
  RVevoMapNodeToolBar::Install(t);
  RVevoMapContentToolBar::Install(t);
  RVevoMapEditorFrame::Install(t);
  RVevoMapEditorCommands::Install(t);
  RVevoMapContentInsertion::Install(t);
  RVevoMapStructuralEdits::Install(t);
  RVevoMapReattach::Install(t);
  RVevoMapCommandSlots::Install(t);
  RVevoMapNodeInput::Install(t);
  RVevoMapChildInput::Install(t);
  RVevoMapConnectionInput::Install(t);
  RVevoMapEditorInput::Install(t);
  RVevoMapThemes::Install(t);
  // Takes the table as the calls above left it, so the Install(t) of a new module belongs above
  // this line.
  RVevoMapEditorUi::Install(t);
  RVevoMapStylePanels::Install();
}
