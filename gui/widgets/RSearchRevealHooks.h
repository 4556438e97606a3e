#pragma once
// How the search bar brings a hidden match into view inside controls it
// cannot see from here: the outline tree view (its collapsed items) and the
// vevo-map nodes (collapsed nodes and the map layout). Their folders fill
// the table with one start-up call each; an unset entry does nothing (a
// query answers null), so a match under a collapsed item simply stays
// hidden until its owner installs the hooks. Main thread only.
class RGUIControl;

class RSearchRevealHooks {
 public:
  RSearchRevealHooks() = delete;

  struct Table {
    // Tree view: the outline item that holds the control, or null.
    RGUIControl* (*findTreeItem)(RGUIControl* treeView, RGUIControl* control) = nullptr;
    // Tree view: marks the item expanded (or expands the map node it
    // stands for) and flags the tree's relayout.
    void (*expandTreeItem)(RGUIControl* treeView, RGUIControl* item) = nullptr;
    // Map: shows a node's own sub-nodes and connections, not recursively.
    void (*expandMapNode)(RGUIControl* node) = nullptr;
    // Map: lays the map out again from the node's top-most laid-out
    // ancestor.
    void (*relayoutFromTop)(RGUIControl* node) = nullptr;
    // Map: marks every grouped ancestor of the node for redraw.
    void (*markGroupsDirty)(RGUIControl* node) = nullptr;
  };

  // Sets the table's non-null fields; the others keep their value.
  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static Table Get();
};
