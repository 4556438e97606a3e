#pragma once
// RVevoMapLaunchers: the editor's openers of the panels and editors that
// other folders provide: the node shape dialog, the colour schema, layout
// schema and line style slide-ins (none open until the style panels
// exist), the connection tool bar, the list editor (with a backup list for
// cancelling), the notes editor as a slide-in or in place for one text, and
// the export menu of an opened map. Each checks its guards (interactive,
// the target alive) and opens nothing otherwise. Main thread.
class RGUIControl;
class RGUIDetailListWithBar;
class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapLaunchers {
 public:
  RVevoMapLaunchers() = delete;

  static void ShowNodeShapeDialog(RGUIVevoMapEditor* editor);
  static void OpenColorSchemaFor(RGUIVevoMapEditor* editor);
  static void OpenLayoutSchemaFor(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  static void OpenLineStyleFor(RGUIVevoMapEditor* editor, RGUIVevoMapConnection* connection);
  static void ShowConnectionToolBar(RGUIVevoMapEditor* editor);
  static void ShowListEditor(RGUIVevoMapEditor* editor, RGUIControl* list);
  // The copy ShowListEditor kept of the list it opened last (the state a
  // finished list edit is recorded from); null before the first.
  static const RGUIDetailListWithBar* GetBackupList(const RGUIVevoMapEditor* editor);
  static void ShowNodeNotes(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node);
  static void ShowNodeTextEditor(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child);
  static void ShowExportMenuForOpenedMap(RGUIVevoMapEditor* editor);
};
