#pragma once
// RVevoMapLaunchers: the editor's openers of the panels and editors that
// other folders provide: the node shape dialog, the colour schema, layout
// schema and line style slide-ins (none open until the style panels
// exist), the connection tool bar, the list editor (with a backup list for
// cancelling), the notes editor as a slide-in or in place for one text, and
// the export menu of an opened map. Each checks its guards and otherwise
// opens nothing, silently: the editor is interactive (a preview opens
// nothing), the target and the panel are live controls, and - except for
// the shape dialog, the node notes and the export menu - the notes editor
// is not open. Only a theme that forbids palette choice is told to the
// user. What the panels answer comes back to the editor as commands with
// the ids given here. Main thread.
class RGUIControl;
class RGUIDetailListWithBar;
class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapLaunchers {
 public:
  RVevoMapLaunchers() = delete;

  // The item-select dialog for the selected node: its shapes with the
  // node's own preselected, "Shadow", "Frame", "Apply to Subnodes" and the
  // aspect lock; "Set as Default" (6060) where the node or its parent has
  // a tree or list layout below 5, "Remove Default" (6061) once a default
  // was set; confirmed with 6059.
  static void ShowNodeShapeDialog(RGUIVevoMapEditor* editor);
  // Under a theme without palette choice a message instead of the panel.
  static void OpenColorSchemaFor(RGUIVevoMapEditor* editor);
  static void OpenLayoutSchemaFor(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  static void OpenLineStyleFor(RGUIVevoMapEditor* editor, RGUIVevoMapConnection* connection);
  // The five line buttons shown (interactive, edit mode, no side panel or
  // notes open) or hidden.
  static void ShowConnectionToolBar(RGUIVevoMapEditor* editor);
  // list: a list content (type 76); done 4030, cancel 4031.
  static void ShowListEditor(RGUIVevoMapEditor* editor, RGUIControl* list);
  // The notes as a bottom slide-in; save 4048, cancel 4049.
  static void ShowNodeNotes(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  // One text content (type 42) in the notes editor in place; save 6010,
  // cancel 6012. Any other content opens nothing.
  static void ShowNodeTextEditor(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child);
  // The notes editor stands open for one text (ShowNodeTextEditor's form).
  static bool IsNodeTextEditorOpen(const RGUIVevoMapEditor* editor);
  // The export menu's twelve items, opened for the map.
  static void ShowExportMenuForOpenedMap(RGUIVevoMapEditor* editor);

  // The copy ShowListEditor kept of the list being edited; null before
  // the first list edit.
  static RGUIDetailListWithBar* GetBackupList(const RGUIVevoMapEditor* editor);
};
