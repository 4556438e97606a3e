#pragma once
// Run maps: an ordered map from a character position (UTF-16 code units) to
// the value that holds from there on. The value in effect at p is that of
// the entry with the greatest key at or below p, else the caller's default.
// Positions are never compared with a text length; callers clamp. Maps are
// plain values used by one thread at a time; no operation fails (setters
// answer whether the map changed).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "render/RSmallBlockPool.h"

// An ordered map of uint32_t keys (or of another ordered key: a layout
// keys its runs by their first and last character) with the interface of
// std::map, kept as one sorted array: saving and drawing walk every run in order, and a walk
// over tree nodes scattered through the heap waits on memory at each run.
// It costs one pointer while it holds nothing: a format holds ten of these
// and most of them stay empty, and a map's worth of node titles holds
// thousands of formats. The array and its size live in one block, made by
// the first insertion and given back by clear(). A map may share the frozen
// block of a map that lives as long as the process (Freeze): many boxes
// start with the same runs, and a map that shares costs no block until it
// changes; every access that may change it first makes its own copy, and
// references to shared entries stay valid. As with std::vector, and
// unlike std::map, an insertion or erasure ends the iterators at and after
// the place it touched (an insertion that grows the array ends them all);
// keys are written through iterators only by the run rules below, which
// keep them ordered.
template <typename T, typename Key = uint32_t>
class RRunMap {
 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = std::pair<Key, T>;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  RRunMap() = default;
  RRunMap(std::initializer_list<value_type> init) { Assign(init.begin(), init.end()); }
  template <typename InputIt>
  RRunMap(InputIt first, InputIt last) {
    Assign(first, last);
  }
  RRunMap(const RRunMap& other) { CopyFrom(other); }
  RRunMap(RRunMap&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
  RRunMap& operator=(const RRunMap& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  RRunMap& operator=(RRunMap&& other) noexcept {
    if (this != &other) {
      Free();
      m_block = other.m_block;
      other.m_block = nullptr;
    }
    return *this;
  }
  RRunMap& operator=(std::initializer_list<value_type> init) {
    Free();
    Assign(init.begin(), init.end());
    return *this;
  }
  ~RRunMap() { Free(); }

  // ---- Reading ----
  bool empty() const { return size() == 0; }
  size_type size() const { return m_block != nullptr ? m_block->size : 0; }
  // Room in the block (0 for a shared one).
  size_type capacity() const { return m_block != nullptr ? m_block->capacity : 0; }
  const_iterator begin() const { return Data(); }
  const_iterator end() const { return Data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  const_iterator find(const Key& key) const {
    const auto it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
  }
  const_iterator lower_bound(const Key& key) const { return LowerBound(begin(), end(), key); }
  const_iterator upper_bound(const Key& key) const { return UpperBound(begin(), end(), key); }
  size_type count(const Key& key) const { return find(key) != end() ? 1 : 0; }
  bool contains(const Key& key) const { return find(key) != end(); }
  const T& at(const Key& key) const {
    const auto it = find(key);
    if (it == end()) throw std::out_of_range("RRunMap::at");
    return it->second;
  }

  // ---- Access that may change the map (a shared map is copied first) ----
  iterator begin() {
    Own();
    return Data();
  }
  iterator end() {
    Own();
    return Data() + size();
  }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  iterator find(const Key& key) {
    const auto it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
  }
  iterator lower_bound(const Key& key) {
    Own();
    return LowerBound(begin(), end(), key);
  }
  iterator upper_bound(const Key& key) {
    Own();
    return UpperBound(begin(), end(), key);
  }
  T& at(const Key& key) {
    const auto it = find(key);
    if (it == end()) throw std::out_of_range("RRunMap::at");
    return it->second;
  }
  T& operator[](const Key& key) { return try_emplace(key).first->second; }
  std::pair<iterator, bool> insert(const value_type& value) { return try_emplace(value.first, value.second); }
  std::pair<iterator, bool> insert(value_type&& value) {
    return try_emplace(value.first, std::move(value.second));
  }
  // The hint makes an insertion in key order (at end(), say) cost no search.
  iterator insert(const_iterator hint, const value_type& value) {
    if (FitsBefore(hint, value.first)) return EmplaceAt(Index(hint), value);
    return insert(value).first;
  }
  iterator insert(const_iterator hint, value_type&& value) {
    if (FitsBefore(hint, value.first)) return EmplaceAt(Index(hint), std::move(value));
    return insert(std::move(value)).first;
  }
  template <typename InputIt>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) insert(end(), *first);
  }
  void insert(std::initializer_list<value_type> init) { insert(init.begin(), init.end()); }
  template <typename V>
  std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value) {
    auto [it, added] = try_emplace(key, std::forward<V>(value));
    if (!added) it->second = std::forward<V>(value);
    return {it, added};
  }
  template <typename... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    value_type value(std::forward<Args>(args)...);
    return try_emplace(value.first, std::move(value.second));
  }
  template <typename... Args>
  std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
    // Runs are mostly written in position order: appending needs no search.
    const size_t n = size();
    if (n == 0 || Data()[n - 1].first < key) {
      return {EmplaceAt(n, std::piecewise_construct, std::forward_as_tuple(key),
                        std::forward_as_tuple(std::forward<Args>(args)...)),
              true};
    }
    const auto it = lower_bound(key);
    if (it->first == key) return {it, false};
    return {EmplaceAt(Index(it), std::piecewise_construct, std::forward_as_tuple(key),
                      std::forward_as_tuple(std::forward<Args>(args)...)),
            true};
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const size_t a = Index(first);
    const size_t b = Index(last);
    Own();
    if (a == b) return Data() + a;
    value_type* data = Data();
    const size_t n = size();
    std::move(data + b, data + n, data + a);
    std::destroy(data + (n - (b - a)), data + n);
    m_block->size = static_cast<uint32_t>(n - (b - a));
    return Data() + a;
  }
  size_type erase(const Key& key) {
    const auto it = find(key);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }
  // As std::map::merge: the entries whose keys this map already holds stay
  // in source.
  void merge(RRunMap& source) {
    if (source.empty()) return;
    if (empty()) {
      swap(source);
      return;
    }
    std::vector<value_type> merged;
    std::vector<value_type> kept;
    merged.reserve(size() + source.size());
    auto mine = begin();
    for (auto& entry : source) {
      while (mine != end() && mine->first < entry.first) merged.push_back(std::move(*mine++));
      if (mine != end() && mine->first == entry.first) {
        kept.push_back(std::move(entry));
      } else {
        merged.push_back(std::move(entry));
      }
    }
    for (; mine != end(); ++mine) merged.push_back(std::move(*mine));
    Adopt(merged);
    source.Adopt(kept);
  }
  void swap(RRunMap& other) noexcept { std::swap(m_block, other.m_block); }
  void clear() { Free(); }

  // Makes this map's block a shared one that is never changed or freed:
  // only for a map that lives as long as the process. Copies of it share
  // the block.
  void Freeze() {
    if (empty()) {
      Free();
    } else {
      Own();
      m_block->capacity = 0;
    }
  }
  bool IsShared() const { return m_block != nullptr && m_block->capacity == 0; }

  // Gives back the spare room of an owned block once it exceeds an eighth
  // of the entries (for maps built by appending, kept long after).
  void ShrinkToFit() {
    const size_t n = size();
    if (m_block == nullptr || IsShared() || m_block->capacity - n <= n / 8) return;
    Replace(MakeBlock(std::make_move_iterator(Data()), std::make_move_iterator(Data() + n)));
  }

  // Writes many entries at once, as operator[] would one after another (of
  // equal keys the last wins, and it replaces an entry already there), in
  // one merge: writing m runs into the middle of n one at a time would
  // shift the tail m times. The entries must come in ascending key order.
  void Overlay(std::vector<value_type>&& incoming) {
    if (incoming.empty()) return;
    std::vector<value_type> merged;
    merged.reserve(size() + incoming.size());
    auto a = begin();
    for (size_t i = 0; i < incoming.size(); ++i) {
      if (i + 1 < incoming.size() && incoming[i + 1].first == incoming[i].first) continue;
      while (a != end() && a->first < incoming[i].first) merged.push_back(std::move(*a++));
      if (a != end() && a->first == incoming[i].first) ++a;
      merged.push_back(std::move(incoming[i]));
    }
    for (; a != end(); ++a) merged.push_back(std::move(*a));
    Adopt(merged);
  }

  friend bool operator==(const RRunMap& a, const RRunMap& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // The block: this header, then the entries. A capacity of 0 marks a
  // frozen block (an owned one has room for at least one entry).
  struct Header {
    uint32_t size;
    uint32_t capacity;
  };
  static constexpr size_t kOffset =
      (sizeof(Header) + alignof(value_type) - 1) / alignof(value_type) * alignof(value_type);
  static_assert(alignof(value_type) <= alignof(std::max_align_t));

  template <typename It>
  static It LowerBound(It first, It last, const Key& key) {
    return std::lower_bound(first, last, key,
                            [](const value_type& e, const Key& k) { return e.first < k; });
  }
  template <typename It>
  static It UpperBound(It first, It last, const Key& key) {
    return std::upper_bound(first, last, key,
                            [](const Key& k, const value_type& e) { return k < e.first; });
  }
  bool FitsBefore(const_iterator hint, const Key& key) const {
    if (hint != end() && !(key < hint->first)) return false;
    return hint == begin() || std::prev(hint)->first < key;
  }
  template <typename InputIt>
  void Assign(InputIt first, InputIt last) {
    // As std::map's: entries in any order, the first of equal keys kept.
    for (; first != last; ++first) try_emplace(first->first, first->second);
  }

  // Without a block the entries are an empty range at a fixed place, so that
  // iterators of an empty map compare and convert to positions as any do.
  value_type* Data() const {
    if (m_block == nullptr) return reinterpret_cast<value_type*>(const_cast<char*>(kNoEntries));
    return reinterpret_cast<value_type*>(reinterpret_cast<char*>(m_block) + kOffset);
  }
  size_t Index(const_iterator it) const { return static_cast<size_t>(it - Data()); }
  static Header* Allocate(size_t capacity) {
    // The pool's blocks are 8-byte aligned.
    static_assert(alignof(value_type) <= 8);
    auto* block =
        static_cast<Header*>(RSmallBlockPool::Allocate(kOffset + capacity * sizeof(value_type)));
    block->size = 0;
    block->capacity = static_cast<uint32_t>(capacity);
    return block;
  }
  static value_type* EntriesOf(Header* block) {
    return reinterpret_cast<value_type*>(reinterpret_cast<char*>(block) + kOffset);
  }
  // Constructs an entry at index i (at most size()); answers it.
  template <typename... Args>
  iterator EmplaceAt(size_t i, Args&&... args) {
    Own();
    const size_t n = size();
    if (m_block != nullptr && n < m_block->capacity) {
      value_type* data = Data();
      if (i == n) {
        ::new (static_cast<void*>(data + n)) value_type(std::forward<Args>(args)...);
      } else {
        // Made first: the arguments may lie in the entries that move.
        value_type value(std::forward<Args>(args)...);
        ::new (static_cast<void*>(data + n)) value_type(std::move(data[n - 1]));
        std::move_backward(data + i, data + n - 1, data + n);
        data[i] = std::move(value);
      }
      m_block->size = static_cast<uint32_t>(n + 1);
      return data + i;
    }
    Header* block = Allocate(n == 0 ? 1 : 2 * n);
    value_type* to = EntriesOf(block);
    ::new (static_cast<void*>(to + i)) value_type(std::forward<Args>(args)...);
    if (n > 0) {
      value_type* from = Data();
      std::uninitialized_move(from, from + i, to);
      std::uninitialized_move(from + i, from + n, to + i + 1);
    }
    block->size = static_cast<uint32_t>(n + 1);
    Free();
    m_block = block;
    return to + i;
  }
  // A block of exactly the entries [first, last) (moved when the iterators
  // move them); null for none.
  template <typename It>
  static Header* MakeBlock(It first, It last) {
    const size_t n = static_cast<size_t>(std::distance(first, last));
    if (n == 0) return nullptr;
    Header* block = Allocate(n);
    std::uninitialized_copy(first, last, EntriesOf(block));
    block->size = static_cast<uint32_t>(n);
    return block;
  }
  void Replace(Header* block) {
    Free();
    m_block = block;
  }
  // Takes the entries of a sorted array.
  void Adopt(std::vector<value_type>& entries) {
    Replace(MakeBlock(std::make_move_iterator(entries.begin()),
                      std::make_move_iterator(entries.end())));
  }
  // A shared block becomes an owned copy of itself.
  void Own() {
    if (IsShared()) m_block = MakeBlock(Data(), Data() + m_block->size);
  }
  void CopyFrom(const RRunMap& other) {
    if (other.IsShared()) {
      Free();
      m_block = other.m_block;
      return;
    }
    Replace(MakeBlock(other.begin(), other.end()));
  }
  void Free() {
    if (m_block == nullptr) return;
    if (IsShared()) {
      m_block = nullptr;
      return;
    }
    std::destroy(Data(), Data() + m_block->size);
    RSmallBlockPool::Free(m_block, kOffset + m_block->capacity * sizeof(value_type));
    m_block = nullptr;
  }

  alignas(value_type) static constexpr char kNoEntries[sizeof(value_type)] = {};
  Header* m_block = nullptr;
};

// Position arithmetic saturates: a run can never wrap around to the start.
inline uint32_t RunPosAdd(uint64_t a, uint64_t b) {
  const uint64_t sum = a + b;
  return sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                     : static_cast<uint32_t>(sum);
}

template <typename T>
const T& GetRunValueAt(const RRunMap<T>& map, uint32_t pos, const T& def) {
  if (map.empty()) return def;
  auto it = map.upper_bound(pos);
  if (it == map.begin()) return def;
  return std::prev(it)->second;
}

// `next` is the key of the first entry after pos, or -1 when there is none.
template <typename T>
const T& GetRunValueAndNext(const RRunMap<T>& map, uint32_t pos, const T& def, int64_t& next) {
  if (map.empty()) {
    next = -1;
    return def;
  }
  auto it = map.upper_bound(pos);
  next = it == map.end() ? -1 : static_cast<int64_t>(it->first);
  if (it == map.begin()) return def;
  return std::prev(it)->second;
}

// Removes every entry equal to the last surviving one before it. The first
// entry always survives, even when it equals the default.
template <typename T>
void MergeEqualRuns(RRunMap<T>& map) {
  if (map.size() < 2) return;
  // One pass that compacts, rather than an erasure per redundant entry.
  map.erase(std::unique(map.begin(), map.end(),
                        [](const auto& kept, const auto& e) { return e.second == kept.second; }),
            map.end());
}

// Erases the keys k with from <= k < to (as iterators); true when any.
template <typename T>
bool EraseRunRange(RRunMap<T>& map, typename RRunMap<T>::iterator from,
                   typename RRunMap<T>::iterator to) {
  if (from == to) return false;
  map.erase(from, to);
  return true;
}

namespace RunMapDetail {
// Steps of the range rule before the merge; true when the map changed.
template <typename T>
bool RangeRuleUnmerged(RRunMap<T>& map, const T& value, uint32_t start, uint32_t end,
                       const T& def) {
  const T old = GetRunValueAt(map, end, def);
  bool changed = false;
  auto at = map.find(start);
  if (at == map.end() || !(at->second == value)) {
    map[start] = value;
    changed = true;
  }
  if (!(value == old) && map.find(end) == map.end()) {
    map[end] = old;
    changed = true;
  }
  if (EraseRunRange(map, map.upper_bound(start), map.lower_bound(end))) changed = true;
  return changed;
}
}  // namespace RunMapDetail

// The range rule: v over [start, start + length); the run that was in
// effect at the end resumes there.
template <typename T>
bool SetRunRange(RRunMap<T>& map, const T& value, uint32_t start, uint32_t length,
                 const T& def) {
  if (length == 0) return false;
  if (!RunMapDetail::RangeRuleUnmerged(map, value, start, RunPosAdd(start, length), def)) {
    return false;
  }
  MergeEqualRuns(map);
  return true;
}

// Removes the redundant entries from the one before `from` on, stopping at
// the first entry after `to` that survives. On a map with no redundant
// entry outside that window this is what MergeEqualRuns gives, at the cost
// of the window only.
template <typename T>
void MergeEqualRunsAround(RRunMap<T>& map, uint32_t from, uint32_t to) {
  if (map.size() < 2) return;
  auto kept = map.lower_bound(from);
  if (kept != map.begin()) --kept;
  if (kept == map.end()) return;
  for (auto it = std::next(kept); it != map.end();) {
    if (it->second == kept->second) {
      it = map.erase(it);
    } else if (it->first > to) {
      break;
    } else {
      kept = it++;
    }
  }
}

// The range rule on a map that holds no redundant entry: only the entries
// at start and at the end of the range can become redundant, so the merge
// stays around them. Same result as SetRunRange on such a map.
template <typename T>
bool SetRunRangeMerged(RRunMap<T>& map, const T& value, uint32_t start, uint32_t length,
                       const T& def) {
  if (length == 0) return false;
  const uint32_t end = RunPosAdd(start, length);
  if (!RunMapDetail::RangeRuleUnmerged(map, value, start, end, def)) return false;
  MergeEqualRunsAround(map, start, end);
  return true;
}

// The from rule: v from start to the end of the text.
template <typename T>
bool SetRunFrom(RRunMap<T>& map, const T& value, uint32_t start) {
  bool changed = false;
  auto at = map.find(start);
  if (at == map.end() || !(at->second == value)) {
    map[start] = value;
    changed = true;
  }
  if (EraseRunRange(map, map.upper_bound(start), map.end())) changed = true;
  if (!changed) return false;
  if (map.size() >= 2) {
    auto last = std::prev(map.end());
    if (last->second == std::prev(last)->second) map.erase(last);
  }
  return true;
}

// Writes many ranges into one map with the results of SetRunRange and
// SetRunFrom: the first range that changes the map merges all of it, after
// which the map holds no redundant entry (the from rule keeps it so) and
// every later range merges only around itself. The map must change only
// through the writer while it is in use.
template <typename T>
class RRunRangeWriter {
 public:
  RRunRangeWriter(RRunMap<T>& map, const T& def) : m_map(map), m_def(def) {}
  bool Set(const T& value, uint32_t start, uint32_t length) {
    if (m_merged) return SetRunRangeMerged(m_map, value, start, length, m_def);
    m_merged = SetRunRange(m_map, value, start, length, m_def);
    return m_merged;
  }
  bool SetFrom(const T& value, uint32_t start) { return SetRunFrom(m_map, value, start); }

 private:
  RRunMap<T>& m_map;
  const T m_def;
  bool m_merged = false;
};

inline bool SetRunBool(RRunMap<bool>& map, bool value, uint32_t start, uint32_t length,
                       bool def) {
  return SetRunRange(map, value, start, length, def);
}
inline bool SetRunInt(RRunMap<RColorRGBA>& map, const RColorRGBA& value, uint32_t start,
                      uint32_t length, const RColorRGBA& def) {
  return SetRunRange(map, value, start, length, def);
}
inline bool SetRunFloat(RRunMap<float>& map, float value, uint32_t start, uint32_t length,
                        float def) {
  return SetRunRange(map, value, start, length, def);
}
inline bool SetRunString(RRunMap<std::u16string>& map, const std::u16string& value,
                         uint32_t start, uint32_t length, const std::u16string& def) {
  return SetRunRange(map, value, start, length, def);
}
inline bool SetRunBoolFrom(RRunMap<bool>& map, bool value, uint32_t start) {
  return SetRunFrom(map, value, start);
}
inline bool SetRunIntFrom(RRunMap<RColorRGBA>& map, const RColorRGBA& value, uint32_t start) {
  return SetRunFrom(map, value, start);
}
inline bool SetRunStringFrom(RRunMap<std::u16string>& map, const std::u16string& value,
                             uint32_t start) {
  return SetRunFrom(map, value, start);
}

// Copies src (keys relative to start) over [start, end]; the value that was
// in effect at end resumes there.
template <typename T>
bool ApplyRuns(const RRunMap<T>& src, RRunMap<T>& dst, uint32_t start, uint32_t end,
               const T& def, bool skipFirst) {
  if (src.empty()) return false;
  const T old = GetRunValueAt(dst, end, def);
  bool changed = EraseRunRange(dst, dst.upper_bound(start), dst.upper_bound(end));
  std::vector<std::pair<uint32_t, T>> incoming;
  incoming.reserve(src.size());
  for (auto it = skipFirst ? std::next(src.begin()) : src.begin(); it != src.end(); ++it) {
    incoming.emplace_back(RunPosAdd(start, it->first), it->second);
  }
  if (!incoming.empty()) {
    dst.Overlay(std::move(incoming));
    changed = true;
  }
  if (!(GetRunValueAt(dst, end, def) == old)) {
    dst[end] = old;
    changed = true;
  } else if (!changed) {
    return false;
  }
  MergeEqualRuns(dst);
  return true;
}

// Replaces everything after start by src (keys relative to start).
template <typename T>
bool ApplyRunsFrom(const RRunMap<T>& src, RRunMap<T>& dst, uint32_t start, bool skipFirst) {
  if (src.empty()) return false;
  bool changed = EraseRunRange(dst, dst.upper_bound(start), dst.end());
  std::vector<std::pair<uint32_t, T>> incoming;
  incoming.reserve(src.size());
  for (auto it = skipFirst ? std::next(src.begin()) : src.begin(); it != src.end(); ++it) {
    incoming.emplace_back(RunPosAdd(start, it->first), it->second);
  }
  if (!incoming.empty()) {
    dst.Overlay(std::move(incoming));
    changed = true;
  }
  if (!changed) return false;
  MergeEqualRuns(dst);
  return true;
}

// The runs after count characters at start were deleted. The run that
// continues after the deleted characters survives; a run that would merely
// repeat the one before the deletion does not.
template <typename T>
void ShiftRunsForDelete(RRunMap<T>& map, uint32_t start, uint32_t count) {
  if (map.empty() || count == 0) return;
  const uint64_t end = static_cast<uint64_t>(start) + count;
  std::vector<std::pair<uint32_t, T>> aside;
  auto effective = map.upper_bound(RunPosAdd(end, 0));
  if (effective != map.begin()) {
    --effective;
    if (effective->first != end) aside.emplace_back(start, effective->second);
  }
  for (auto it = map.lower_bound(RunPosAdd(end, 0)); it != map.end(); ++it) {
    if (it->first >= end) aside.emplace_back(static_cast<uint32_t>(it->first - count), it->second);
  }
  map.erase(map.lower_bound(start), map.end());
  if (aside.empty()) return;
  size_t first = 0;
  if (!map.empty() && std::prev(map.end())->second == aside.front().second) first = 1;
  for (size_t i = first; i < aside.size(); ++i) map.insert_or_assign(aside[i].first, aside[i].second);
}

// The runs after count characters were inserted at pos. A run starting at 0
// never moves; text inserted at the start of a later run continues the run
// before it.
template <typename T>
void ShiftRunsForInsert(RRunMap<T>& map, uint32_t pos, uint32_t count) {
  if (count == 0 || map.empty()) return;
  const uint32_t from = pos < 1 ? 1 : pos;
  // Shifting keeps the order; only keys that saturate can meet, and of
  // those the later run wins.
  const auto first = map.lower_bound(from);
  for (auto it = first; it != map.end(); ++it) it->first = RunPosAdd(it->first, count);
  const auto saturated = map.lower_bound(std::numeric_limits<uint32_t>::max());
  if (saturated != map.end() && std::next(saturated) != map.end()) {
    *saturated = std::move(*std::prev(map.end()));
    map.erase(std::next(saturated), map.end());
  }
}
