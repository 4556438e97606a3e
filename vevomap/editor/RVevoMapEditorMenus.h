#pragma once
// RVevoMapEditorMenus: the editor's pop-up menus (the map's context menu,
// and the node tool bar's colour, duplicate, insert-content, schema and
// sizing menus), each built afresh at the anchor control with its items'
// guards; their items post commands to the editor. Main thread; nothing
// fails (a menu with nothing to offer is not shown).
class RGUIControl;
class RGUIVevoMapEditor;

class RVevoMapEditorMenus {
 public:
  RVevoMapEditorMenus() = delete;

  // anchor null: the menu places itself.
  static void ShowMapContextMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  static void ShowColorMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  static void ShowDuplicateMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  static void ShowInsertContentMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  static void ShowSchemaMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  static void ShowSizingMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
};
