#pragma once
// RFlatMap: an ordered map kept as one sorted array of (key, value) pairs,
// for the small maps a map node holds by the thousand (its sub-nodes and
// lines by index, their reverse lookups). It answers as std::map does:
// the same order, find, count, bounds, operator[] (a missing key makes a
// value-initialised entry), at (throws std::out_of_range), insert and erase
// with std::map's results. A walk reads one contiguous block instead of a
// node per entry, and an empty map is a null pointer and a size.
//
// Unlike std::map, an insertion or erasure moves the entries after it:
// every iterator, pointer and reference into the map is invalid after
// any call that adds or removes an entry (assigning through one is fine).
// Keys are never changed through an iterator. Not thread-safe; whoever
// owns the map guards it.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename K, typename V, typename Compare = std::less<K>>
class RFlatMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using size_type = std::size_t;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;
  using reverse_iterator = typename std::vector<value_type>::reverse_iterator;
  using const_reverse_iterator = typename std::vector<value_type>::const_reverse_iterator;

  RFlatMap() = default;
  // Entries in any order; a repeated key keeps its first value, as
  // std::map's list constructor does.
  RFlatMap(std::initializer_list<value_type> list) {
    for (const value_type& item : list) insert(item);
  }

  iterator begin() { return items.begin(); }
  iterator end() { return items.end(); }
  const_iterator begin() const { return items.begin(); }
  const_iterator end() const { return items.end(); }
  const_iterator cbegin() const { return items.cbegin(); }
  const_iterator cend() const { return items.cend(); }
  reverse_iterator rbegin() { return items.rbegin(); }
  reverse_iterator rend() { return items.rend(); }
  const_reverse_iterator rbegin() const { return items.rbegin(); }
  const_reverse_iterator rend() const { return items.rend(); }

  size_type size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  // Also gives the block back: most nodes empty their maps for good.
  void clear() { std::vector<value_type>().swap(items); }

  iterator lower_bound(const K& key) {
    return std::lower_bound(items.begin(), items.end(), key, KeyLess());
  }
  const_iterator lower_bound(const K& key) const {
    return std::lower_bound(items.begin(), items.end(), key, KeyLess());
  }
  iterator upper_bound(const K& key) {
    return std::upper_bound(items.begin(), items.end(), key, KeyLessRev());
  }
  const_iterator upper_bound(const K& key) const {
    return std::upper_bound(items.begin(), items.end(), key, KeyLessRev());
  }
  iterator find(const K& key) {
    const iterator it = lower_bound(key);
    return it != items.end() && !Compare()(key, it->first) ? it : items.end();
  }
  const_iterator find(const K& key) const {
    const const_iterator it = lower_bound(key);
    return it != items.end() && !Compare()(key, it->first) ? it : items.end();
  }
  size_type count(const K& key) const { return find(key) != end() ? 1 : 0; }
  bool contains(const K& key) const { return find(key) != end(); }

  V& at(const K& key) {
    const iterator it = find(key);
    if (it == items.end()) throw std::out_of_range("RFlatMap::at");
    return it->second;
  }
  const V& at(const K& key) const {
    const const_iterator it = find(key);
    if (it == items.end()) throw std::out_of_range("RFlatMap::at");
    return it->second;
  }
  V& operator[](const K& key) {
    iterator it = lower_bound(key);
    if (it == items.end() || Compare()(key, it->first)) it = items.emplace(it, key, V());
    return it->second;
  }

  // As std::map: an existing key keeps its value.
  std::pair<iterator, bool> insert(value_type item) {
    iterator it = lower_bound(item.first);
    if (it != items.end() && !Compare()(item.first, it->first)) return {it, false};
    return {items.insert(it, std::move(item)), true};
  }
  template <typename... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    return insert(value_type(std::forward<Args>(args)...));
  }

  iterator erase(const_iterator it) { return items.erase(it); }
  iterator erase(iterator it) { return items.erase(it); }
  iterator erase(const_iterator first, const_iterator last) { return items.erase(first, last); }
  size_type erase(const K& key) {
    const iterator it = find(key);
    if (it == items.end()) return 0;
    items.erase(it);
    return 1;
  }

  // Adds `by` to every key from `from` up, in place. Only for a shift that
  // keeps the order (keys below `from` stay below the moved ones), which
  // the caller guarantees.
  void ShiftKeysFrom(const K& from, const K& by) {
    for (auto it = lower_bound(from); it != items.end(); ++it) it->first += by;
  }
  // Room for `n` entries without a reallocation.
  void reserve(size_type n) { items.reserve(n); }

  bool operator==(const RFlatMap& other) const { return items == other.items; }

 private:
  struct KeyLess {
    bool operator()(const value_type& item, const K& key) const { return Compare()(item.first, key); }
  };
  struct KeyLessRev {
    bool operator()(const K& key, const value_type& item) const { return Compare()(key, item.first); }
  };
  std::vector<value_type> items;
};
