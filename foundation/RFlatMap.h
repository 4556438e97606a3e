#pragma once
// RFlatMap: an ordered map kept as one sorted array of (key, value) pairs,
// for the small maps a map node holds by the thousand (its sub-nodes and
// lines by index, their reverse lookups). It answers as std::map does:
// the same order, find, count, bounds, operator[] (a missing key makes a
// value-initialised entry), at (throws std::out_of_range), insert and erase
// with std::map's results. A walk reads one contiguous block instead of a
// node per entry. The map itself is one pointer: the block carries the
// entry count and room, so an empty map (a leaf node's) is a null pointer.
//
// Unlike std::map, an insertion or erasure moves the entries after it:
// every iterator, pointer and reference into the map is invalid after
// any call that adds or removes an entry (assigning through one is fine).
// Keys are never changed through an iterator. Not thread-safe; whoever
// owns the map guards it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

template <typename K, typename V, typename Compare = std::less<K>>
class RFlatMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using size_type = std::size_t;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  RFlatMap() = default;
  RFlatMap(const RFlatMap& other) {
    if (other.empty()) return;
    Reserve(other.size());
    std::uninitialized_copy(other.begin(), other.end(), Data());
    block->size = other.block->size;
  }
  RFlatMap(RFlatMap&& other) noexcept : block(std::exchange(other.block, nullptr)) {}
  RFlatMap& operator=(const RFlatMap& other) {
    if (this != &other) {
      RFlatMap copy(other);
      std::swap(block, copy.block);
    }
    return *this;
  }
  RFlatMap& operator=(RFlatMap&& other) noexcept {
    if (this != &other) {
      Free();
      block = std::exchange(other.block, nullptr);
    }
    return *this;
  }
  ~RFlatMap() { Free(); }
  // Entries in any order; a repeated key keeps its first value, as
  // std::map's list constructor does.
  RFlatMap(std::initializer_list<value_type> list) {
    for (const value_type& item : list) insert(item);
  }

  iterator begin() { return Data(); }
  iterator end() { return Data() + size(); }
  const_iterator begin() const { return Data(); }
  const_iterator end() const { return Data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  size_type size() const { return block ? block->size : 0; }
  bool empty() const { return size() == 0; }
  // Also gives the block back: most nodes empty their maps for good.
  void clear() { Free(); }

  iterator lower_bound(const K& key) {
    return std::lower_bound(begin(), end(), key, KeyLess());
  }
  const_iterator lower_bound(const K& key) const {
    return std::lower_bound(begin(), end(), key, KeyLess());
  }
  iterator upper_bound(const K& key) {
    return std::upper_bound(begin(), end(), key, KeyLessRev());
  }
  const_iterator upper_bound(const K& key) const {
    return std::upper_bound(begin(), end(), key, KeyLessRev());
  }
  iterator find(const K& key) {
    const iterator it = lower_bound(key);
    return it != end() && !Compare()(key, it->first) ? it : end();
  }
  const_iterator find(const K& key) const {
    const const_iterator it = lower_bound(key);
    return it != end() && !Compare()(key, it->first) ? it : end();
  }
  size_type count(const K& key) const { return find(key) != end() ? 1 : 0; }
  bool contains(const K& key) const { return find(key) != end(); }

  V& at(const K& key) {
    const iterator it = find(key);
    if (it == end()) throw std::out_of_range("RFlatMap::at");
    return it->second;
  }
  const V& at(const K& key) const {
    const const_iterator it = find(key);
    if (it == end()) throw std::out_of_range("RFlatMap::at");
    return it->second;
  }
  V& operator[](const K& key) {
    iterator it = lower_bound(key);
    if (it == end() || Compare()(key, it->first)) it = InsertAt(it, value_type(key, V()));
    return it->second;
  }

  // As std::map: an existing key keeps its value.
  std::pair<iterator, bool> insert(value_type item) {
    iterator it = lower_bound(item.first);
    if (it != end() && !Compare()(item.first, it->first)) return {it, false};
    return {InsertAt(it, std::move(item)), true};
  }
  template <typename... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    return insert(value_type(std::forward<Args>(args)...));
  }

  iterator erase(const_iterator it) { return erase(it, it + 1); }
  iterator erase(iterator it) { return erase(const_iterator(it), const_iterator(it + 1)); }
  iterator erase(const_iterator first, const_iterator last) {
    const size_type at = static_cast<size_type>(first - begin());
    const size_type count = static_cast<size_type>(last - first);
    if (count == 0) return begin() + at;
    value_type* data = Data();
    const size_type n = size();
    std::move(data + at + count, data + n, data + at);
    std::destroy(data + n - count, data + n);
    block->size = static_cast<uint32_t>(n - count);
    return data + at;
  }
  size_type erase(const K& key) {
    const iterator it = find(key);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }

  // Adds `by` to every key from `from` up, in place. Only for a shift that
  // keeps the order (keys below `from` stay below the moved ones), which
  // the caller guarantees.
  void ShiftKeysFrom(const K& from, const K& by) {
    for (auto it = lower_bound(from); it != end(); ++it) it->first += by;
  }
  // Room for `n` entries without a reallocation.
  void reserve(size_type n) { Reserve(n); }
  // The entries the block has room for (0 without a block).
  size_type capacity() const { return Capacity(); }

  bool operator==(const RFlatMap& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

 private:
  struct KeyLess {
    bool operator()(const value_type& item, const K& key) const { return Compare()(item.first, key); }
  };
  struct KeyLessRev {
    bool operator()(const K& key, const value_type& item) const { return Compare()(key, item.first); }
  };
  // The block: its entry count and room, then the entries.
  struct Header {
    uint32_t size;
    uint32_t capacity;
  };
  static constexpr size_type kEntriesAt =
      (sizeof(Header) + alignof(value_type) - 1) / alignof(value_type) * alignof(value_type);

  value_type* Data() const {
    return block ? reinterpret_cast<value_type*>(reinterpret_cast<char*>(block) + kEntriesAt)
                 : nullptr;
  }
  size_type Capacity() const { return block ? block->capacity : 0; }

  // Room for at least `n` entries; the entries move to a new block.
  void Reserve(size_type n) {
    if (n <= Capacity()) return;
    void* memory = ::operator new(kEntriesAt + n * sizeof(value_type));
    auto* fresh = static_cast<Header*>(memory);
    fresh->size = static_cast<uint32_t>(size());
    fresh->capacity = static_cast<uint32_t>(n);
    auto* entries = reinterpret_cast<value_type*>(static_cast<char*>(memory) + kEntriesAt);
    if (block) {
      std::uninitialized_move(begin(), end(), entries);
      std::destroy(begin(), end());
      ::operator delete(block);
    }
    block = fresh;
  }
  void Free() {
    if (!block) return;
    std::destroy(begin(), end());
    ::operator delete(block);
    block = nullptr;
  }
  // Inserts before `pos`, growing as std::vector does (doubling).
  iterator InsertAt(const_iterator pos, value_type&& item) {
    const size_type at = static_cast<size_type>(pos - begin());
    const size_type n = size();
    if (n == Capacity()) Reserve(n == 0 ? 1 : n * 2);
    value_type* data = Data();
    if (at == n) {
      ::new (static_cast<void*>(data + n)) value_type(std::move(item));
    } else {
      ::new (static_cast<void*>(data + n)) value_type(std::move(data[n - 1]));
      std::move_backward(data + at, data + n - 1, data + n);
      data[at] = std::move(item);
    }
    block->size = static_cast<uint32_t>(n + 1);
    return data + at;
  }

  Header* block = nullptr;
};
