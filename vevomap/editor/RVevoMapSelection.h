#pragma once
// RVevoMapSelection: selecting and deselecting nodes, content items and
// lines with their marks and selection colours, the notifications to the
// editor (10002, 4003, 4008, 4010), closing the tool bars and side panels
// that belong to a selection, panning to an item, showing the editor again,
// removing a grouping, and the bulk title changes of the new-map wizard.
// Every stored control pointer is checked with IsControlAlive and its type
// before use. No walk recurses once per level. Main thread; nothing fails.
#include <string>

#include "foundation/RColorRGBA.h"
#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapSelection {
 public:
  RVevoMapSelection() = delete;

  // Sets selectNode, deselectNode, deselectAll, hideNodeToolBar,
  // closeSidePanels, removeGrouping, showEditor.
  static void Install(RVevoMapEditorUi::Table& t);

  // ---- Nodes ----
  static bool SelectNode(RGUIVevoMapNode* node, bool select, bool notify);
  static void DeselectNode(RGUIVevoMapNode* node, bool notify);
  static void DeselectSubtree(RGUIVevoMapNode* node, bool withContent);
  static void OpenContent(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* child, bool activate);
  static void RemoveGrouping(RGUIVevoMapNode* node, bool record);
  static void ScrollIntoView(RGUIVevoMapNode* node, bool wholeSubtree, int option);
  static bool HasForcedColor(const RGUIVevoMapNode* node, bool recursive);
  // The node's selection colour for the state (0 not selected, 1 selected,
  // 2 selected and activated) under a light or dark theme.
  static RColorRGBA SelectionColor(int state, bool darkTheme);

  // ---- Content items ----
  static void SelectChild(RGUIVevoMapNodeChild* child, bool select, bool notify);
  static void DeselectChild(RGUIVevoMapNodeChild* child);
  static void BeginTextEditing(RGUIVevoMapNodeChild* child);

  // ---- Lines ----
  static void SelectConnection(RGUIVevoMapConnection* connection, bool withHandles, int option);
  static void DeselectConnection(RGUIVevoMapConnection* connection);

  // ---- Editor ----
  static void DeselectAll(RGUIVevoMapEditor* editor, bool nodes, bool content, bool connections,
                          bool wholeCanvas);
  static void DeselectAllConnections(RGUIVevoMapEditor* editor);
  static void DeselectContent(RGUIVevoMapEditor* editor, bool withContent);
  static void HideNodeToolBar(RGUIVevoMapEditor* editor);
  static void HideToolBars(RGUIVevoMapEditor* editor);
  static void CloseSidePanels(RGUIVevoMapEditor* editor, bool hideSlideIns,
                              bool leaveMultiSelect);
  static void HideNavigationBar(RGUIVevoMapEditor* editor);
  // margins as (top, left, bottom, right).
  static bool ScrollToControl(RGUIVevoMapEditor* editor, RGUIControl* control,
                              const RRectF& margins);
  // ShowEditor's steps after the return ids were kept.
  static void ShowEditor(RGUIVevoMapEditor* editor);
  static bool IsEditorShown(const RGUIVevoMapEditor* editor);
  static void SetAllTitleColors(RGUIVevoMapEditor* editor, const RColorRGBA& colour);
  static void SetAllTitles(RGUIVevoMapEditor* editor, const std::u16string& rootText,
                           const std::u16string& otherText);
};
