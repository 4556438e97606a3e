#pragma once
// RVevoMapLineIndex: which lines of a map may pass near a canvas point, so
// that a press asks a few lines instead of every line of the map. A line
// is entered in the cells of a grid of fixed squares (kept in a hash map)
// that its path's segments cross: each segment is cut into pieces no
// longer than a cell and the cells of every piece's bounds are listed. A
// line's bounds are not enough: a curve between a parent and a far
// sub-node spans half the map while passing near few of its points. The
// path rebuild tells the index when a line's path was rebuilt or the line
// moved, so a moved node costs the entries of its own lines and nothing is
// ever rebuilt whole. A told line waits in a list and its cells are listed
// at the next query: a relayout moves most lines of a big map, frame after
// frame while it animates, and only a press asks where they lie. A line
// told before it has an entry gets its entry then too, so building a map
// makes none. A line
// that would list very many cells is kept in a short list that every query
// reads.
//
// Entries are hints: a query answers the live lines of the canvas listed
// in the cells the rectangle meets, in canvas order, and the caller still
// runs its exact test on each. A point within some distance of a segment
// has a query rectangle, grown by that distance, that meets a cell of the
// segment. Entries of lines that were deleted are dropped when a query
// meets them or when dead entries could outnumber the live ones. One index
// per editor, made on the first line it hears of; main thread only, like
// the lines.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/RSprite.h"

class RGUIControl;
class RGUIVevoMapConnection;
class RGUIVevoMapEditor;

class RVevoMapLineIndex {
 public:
  // Canvas units per cell side.
  static constexpr float kCellSize = 256;
  // A line listing more cells than this is read by every query instead.
  static constexpr size_t kMostCells = 1024;
  // A query over more cells than this answers false (the caller scans).
  static constexpr int64_t kMostQueryCells = 1 << 14;

  // The line's path was rebuilt (rebuilt) or the line may have moved: its
  // entry in its editor's index follows at the next query. A line without
  // a path or without a live editor is left alone.
  static void Note(const RGUIVevoMapConnection* line, bool rebuilt);
  // The line moved with both its nodes, its path kept (a relayout moving
  // a branch whole moves thousands): nothing is looked up now; at the
  // next query each such line is compared with where it was listed. The
  // editor is live; an editor without an index lists every line when it
  // makes one.
  static void NoteFollowed(RGUIVevoMapEditor* editor, const RGUIVevoMapConnection* line);
  // The lines of the editor's canvas listed in the cells the rectangle
  // (canvas units) meets, ascending by canvas index; false when the
  // editor keeps no index yet (no line has a path).
  static bool Query(RGUIVevoMapEditor* editor, const RRectF& rect,
                    std::vector<RGUIVevoMapConnection*>& out);
  // Entries held (live or not, listed or waiting) and lines told that
  // have none yet, for tests and benchmarks; 0 when nothing was told.
  static size_t GetEntryCount(const RGUIVevoMapEditor* editor);
  // Lines told or followed since the last query, whose cells are not
  // listed yet (a followed line that did not move away counts too, and
  // one told twice before it had an entry may count twice).
  static size_t GetWaitingCount(const RGUIVevoMapEditor* editor);

  void Enter(const RGUIVevoMapConnection* line);
  void Remove(const RGUIVevoMapConnection* line);

 private:
  struct Entry {
    // Where the line stood when its cells were listed.
    float x = 0, y = 0;
    // The path's bounds on the canvas (read for a line of the short list).
    RRectF bounds;
    std::vector<uint64_t> cells;
    bool oversized = false;
    // Told since its cells were listed: it is in `waiting`.
    bool waiting = false;
  };
  static uint64_t CellKey(int32_t col, int32_t row);
  static int32_t CellOf(float v);
  // The cells the line's segments cross, sorted; false when they are too
  // many.
  static bool ListCells(const RGUIVevoMapConnection* line, std::vector<uint64_t>& cells);
  void Unlink(const RGUIVevoMapConnection* line, const Entry& e);
  void Link(const RGUIVevoMapConnection* line, Entry& e);
  // Drops the entries of lines that no longer exist.
  void Compact();
  // Drops the repeats of the unlisted lines.
  void DropUnlistedRepeats();
  // Lists the cells of the lines told since the last query.
  void EnterWaiting();
  // Makes the followed lines that stand elsewhere than listed wait.
  void TakeFollowed();

  std::unordered_map<const RGUIVevoMapConnection*, Entry> entries;
  std::unordered_map<uint64_t, std::vector<const RGUIVevoMapConnection*>> cells;
  std::vector<const RGUIVevoMapConnection*> oversized;
  // Lines told since the last query, each once (its entry is marked).
  std::vector<const RGUIVevoMapConnection*> waiting;
  // Lines told that have no entry yet (a map's lines when first built),
  // listed and given their entry at the next query: a map just read would
  // otherwise make an entry for each of its lines in its first frame. One
  // may come more than once (duplicates are dropped as they pile up) or be
  // gone since.
  std::vector<const RGUIVevoMapConnection*> unlisted;
  // Lines followed since the last query, unchecked: one may come twice or
  // be gone since (looked up when a control was destroyed after the first
  // came, at uFollowedAt).
  std::vector<const RGUIVevoMapConnection*> followed;
  uint64_t uFollowedAt = 0;
  // More were followed than there are entries: every entry is compared.
  bool bCheckAll = false;
  // Not queried yet: the first query reads the canvas's lines with paths
  // (those that had them before the index was made).
  bool bCanvasUnread = true;
  // The entry count after the last compaction; the next one runs when the
  // count has doubled, if a control was destroyed since (the destruction
  // count then, uCompactedAtDestruction): else none can be gone.
  size_t iCompactedAt = 0;
  uint64_t uCompactedAtDestruction = 0;
  // The unlisted count after the last drop of repeats.
  size_t iUnlistedAt = 0;
};
