#pragma once
// RVevoMapReadContext: what the element readers of one map read collect
// beside the controls they make: a node's lines with the identities of
// their ends, the fonts the map uses, and the node, content wrapper and
// line that were selected when the map was written. The map reader makes one per read and
// makes it current on its thread (Scope) while the elements are read, so
// that readers called through the control factory (a wrapper's LoadXml)
// reach it; with none current they collect nothing. One reading thread.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class RGUIVevoMapConnection;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

struct RVevoMapReadContext {
  // The identities a line's element named for its two ends.
  struct LineEnds {
    uint64_t origin = 0;
    uint64_t target = 0;
  };
  struct Line {
    RGUIVevoMapConnection* line = nullptr;
    LineEnds ends;
  };
  // The lines the node element read last keeps, in element order, with
  // the ends its element named: each node's read starts it anew, and the
  // map reader takes them over before the next node. A list, not a map by
  // address: a map of many lines cost an allocation and a scattered
  // look-up for each.
  std::vector<Line> nodeLines;
  // The place the node element read last gives its node (its control type,
  // identity, parent's identity and index: 0, 0, 0, -1 where absent), read
  // with its fields: the map reader files the node by it without asking
  // the element again.
  struct NodePlace {
    int type = 0;
    uint64_t id = 0;
    uint64_t parentId = 0;
    int index = -1;
  };
  NodePlace nodePlace;
  std::set<std::u16string> fonts;
  RGUIVevoMapNode* selectedNode = nullptr;
  RGUIVevoMapNodeChild* selectedChild = nullptr;
  RGUIVevoMapConnection* selectedConnection = nullptr;
  // Set when the read changed what the file says (dropped or moved a node
  // or line, upgraded an older form, grew a stored size): the file then no
  // longer stands for the loaded map, and a copy of it must be written.
  bool repaired = false;

  // The context of the read running on this thread, or null.
  static RVevoMapReadContext* Current();

  class Scope {
   public:
    explicit Scope(RVevoMapReadContext* context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    RVevoMapReadContext* m_previous;
  };
};
