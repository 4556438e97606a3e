#pragma once
// RVevoMapLoadedNodes: the nodes that one Content read has made and not yet
// handed to the canvas, each with the identity, parent identity and index
// its element gave it, in file order and by identity, and the lines those
// nodes brought, in file order. The reader fills it element by element;
// the editor's steps after the read attach, link and repair from it. A
// node enters once: identity 0 or an identity already taken is refused.
// The writer numbers nodes 1, 2, 3…, so identities are mostly small and
// dense: for those a table by identity gives the entry's place in file
// order, for the rest a hash. One reading thread, inside the application
// lock.
#include <cstdint>
#include <unordered_map>
#include <vector>

class RGUIVevoMapConnection;
class RGUIVevoMapNode;

struct RVevoMapLoadedNodes {
  // A line and the identities its element named for its two ends.
  struct Line {
    RGUIVevoMapConnection* line = nullptr;
    uint64_t origin = 0;
    uint64_t target = 0;
  };
  struct Entry {
    RGUIVevoMapNode* node = nullptr;
    uint64_t id = 0;
    uint64_t parentId = 0;
    // -1 when the element had none.
    int32_t index = -1;
  };

  std::vector<Entry> entries;
  // Positions in entries by identity: below dense.size() by place (-1
  // where none), the others in byId. An identity never stands in both.
  std::vector<int32_t> dense;
  std::unordered_map<uint64_t, int32_t> byId;
  std::vector<Line> lines;

  // False, adding nothing, for identity 0 or a repeated identity.
  bool Add(RGUIVevoMapNode* node, uint64_t id, uint64_t parentId, int32_t index) {
    if (id == 0) return false;
    // Grown for an identity close above the nodes so far: a file of large
    // or scattered identities keeps the position table small.
    if (id >= dense.size() && id <= 2 * entries.size() + kDenseSlack) Grow(id);
    const auto position = static_cast<int32_t>(entries.size());
    if (id < dense.size()) {
      if (dense[id] >= 0) return false;
      dense[id] = position;
    } else if (!byId.emplace(id, position).second) {
      return false;
    }
    entries.push_back({node, id, parentId, index});
    return true;
  }
  // The entry's place in file order, -1 when the identity was not read.
  int32_t PositionOf(uint64_t id) const {
    if (id < dense.size()) return dense[id];
    const auto found = byId.find(id);
    return found == byId.end() ? -1 : found->second;
  }
  RGUIVevoMapNode* Find(uint64_t id) const {
    const int32_t position = PositionOf(id);
    return position < 0 ? nullptr : entries[position].node;
  }
  void Clear() {
    entries.clear();
    dense.clear();
    byId.clear();
    lines.clear();
  }

 private:
  static constexpr uint64_t kDenseSlack = 1024;

  // Room up to past `id`; hashed identities that now fall below the end
  // move into the table. Each growth adds at least as many places as there
  // are nodes, so the moves stay few.
  void Grow(uint64_t id) {
    dense.resize(static_cast<size_t>(id) + 1 + entries.size(), -1);
    for (auto it = byId.begin(); it != byId.end();) {
      if (it->first < dense.size()) {
        dense[it->first] = it->second;
        it = byId.erase(it);
      } else {
        ++it;
      }
    }
  }
};
