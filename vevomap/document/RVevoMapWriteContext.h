#pragma once
// RVevoMapWriteContext: the node identities of one map write. A file links
// nodes and lines by identities, not by nesting; a node's identity is
// handed out on first request, 1, 2, 3 ..., so a writer that asks in canvas
// order gives an unchanged map the same identities, and the same bytes, at
// every save. The map writer makes one per write and makes it current on
// its thread (Scope); an element writer that finds none current numbers
// within a context of its own for that element. Null has identity 0. One
// writing thread.
#include <cstddef>
#include <cstdint>
#include <vector>

class RGUIVevoMapNode;

class RVevoMapWriteContext {
 public:
  uint64_t IdOf(const RGUIVevoMapNode* node);
  // Room for that many identities, for a writer that knows the map's size.
  void Reserve(size_t count);

  // The context of the write running on this thread, or null.
  static RVevoMapWriteContext* Current();

  class Scope {
   public:
    explicit Scope(RVevoMapWriteContext* context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    RVevoMapWriteContext* m_previous;
  };

 private:
  // Open addressing with linear probing: a save asks several times per node,
  // and a node-based map allocated an entry for each and scattered them.
  struct Slot {
    const RGUIVevoMapNode* node = nullptr;
    uint64_t id = 0;
  };
  static constexpr size_t kRecent = 4;
  size_t Home(const RGUIVevoMapNode* node) const;
  void Grow(size_t capacity);
  uint64_t Find(const RGUIVevoMapNode* node);

  std::vector<Slot> m_slots;
  size_t m_count = 0;
  int m_shift = 64;
  // The nodes asked for last, looked at before the table, whose slots a
  // large map scatters over more memory than the caches hold.
  Slot m_recent[kRecent];
  size_t m_nextRecent = 0;
};
