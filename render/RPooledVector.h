#pragma once
// RPooledVector: a growable array in 16 bytes (a pointer, a 32-bit size and
// a 32-bit capacity; std::vector takes 24) whose block comes from the
// small-block pool. It holds a layout's line records: every laid-out title
// carries one, so its record is kept small. It offers the part of
// std::vector's interface those users need, with the same growth (double,
// at least one), the same exact sizes from reserve, copy, assign and
// shrink_to_fit, and the same invalidation rules; iterators are pointers.
// Elements must have a noexcept move constructor. At most 2^32 - 1
// elements. Allocation fails as operator new does (std::bad_alloc).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "render/RSmallBlockPool.h"

template <typename T>
class RPooledVector {
  static_assert(std::is_nothrow_move_constructible_v<T>);
  static_assert(alignof(T) <= 8);

 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  RPooledVector() = default;
  RPooledVector(const RPooledVector& other) {
    if (other.m_size == 0) return;
    m_data = Allocate(other.m_size);
    m_capacity = other.m_size;
    std::uninitialized_copy(other.begin(), other.end(), m_data);
    m_size = other.m_size;
  }
  RPooledVector(RPooledVector&& other) noexcept
      : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity) {
    other.m_data = nullptr;
    other.m_size = other.m_capacity = 0;
  }
  RPooledVector& operator=(const RPooledVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  RPooledVector& operator=(RPooledVector&& other) noexcept {
    if (this != &other) {
      Release();
      m_data = other.m_data;
      m_size = other.m_size;
      m_capacity = other.m_capacity;
      other.m_data = nullptr;
      other.m_size = other.m_capacity = 0;
    }
    return *this;
  }
  ~RPooledVector() { Release(); }

  void swap(RPooledVector& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
  }
  friend void swap(RPooledVector& a, RPooledVector& b) noexcept { a.swap(b); }

  iterator begin() { return m_data; }
  iterator end() { return m_data + m_size; }
  const_iterator begin() const { return m_data; }
  const_iterator end() const { return m_data + m_size; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  size_t size() const { return m_size; }
  size_t capacity() const { return m_capacity; }
  bool empty() const { return m_size == 0; }
  T& operator[](size_t i) { return m_data[i]; }
  const T& operator[](size_t i) const { return m_data[i]; }
  T& front() { return m_data[0]; }
  const T& front() const { return m_data[0]; }
  T& back() { return m_data[m_size - 1]; }
  const T& back() const { return m_data[m_size - 1]; }

  void clear() {
    std::destroy(begin(), end());
    m_size = 0;
  }
  void reserve(size_t capacity) {
    if (capacity > m_capacity) Reallocate(capacity);
  }
  void shrink_to_fit() {
    if (m_capacity != m_size) Reallocate(m_size);
  }

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (m_size == m_capacity) {
      // Made before the block moves: an argument may lie in it.
      T value(std::forward<Args>(args)...);
      Reallocate(GrownCapacity());
      ::new (static_cast<void*>(m_data + m_size)) T(std::move(value));
    } else {
      ::new (static_cast<void*>(m_data + m_size)) T(std::forward<Args>(args)...);
    }
    return m_data[m_size++];
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  template <typename... Args>
  iterator emplace(const_iterator pos, Args&&... args) {
    const size_t index = static_cast<size_t>(pos - begin());
    if (index == m_size) {
      emplace_back(std::forward<Args>(args)...);
      return begin() + index;
    }
    T value(std::forward<Args>(args)...);
    if (m_size == m_capacity) Reallocate(GrownCapacity());
    ::new (static_cast<void*>(m_data + m_size)) T(std::move(m_data[m_size - 1]));
    ++m_size;
    std::move_backward(begin() + index, end() - 2, end() - 1);
    m_data[index] = std::move(value);
    return begin() + index;
  }

  iterator erase(const_iterator first, const_iterator last) {
    const size_t from = static_cast<size_t>(first - begin());
    const size_t to = static_cast<size_t>(last - begin());
    if (from == to) return begin() + from;
    iterator newEnd = std::move(begin() + to, end(), begin() + from);
    std::destroy(newEnd, end());
    m_size = static_cast<uint32_t>(newEnd - begin());
    return begin() + from;
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

  // Replaces the elements by [first, last): a block of exactly their number
  // when they do not fit the one held.
  template <typename It>
  void assign(It first, It last) {
    const auto n = static_cast<size_t>(std::distance(first, last));
    clear();
    if (n > m_capacity) {
      Release();
      m_data = Allocate(n);
      m_capacity = static_cast<uint32_t>(n);
    }
    for (; first != last; ++first) ::new (static_cast<void*>(m_data + m_size++)) T(*first);
  }

 private:
  static T* Allocate(size_t n) {
    return static_cast<T*>(RSmallBlockPool::Allocate(n * sizeof(T)));
  }
  size_t GrownCapacity() const { return m_size + std::max<size_t>(m_size, 1); }
  // Moves the elements into a block of the given capacity (at least size).
  void Reallocate(size_t capacity) {
    T* data = capacity == 0 ? nullptr : Allocate(capacity);
    if (m_size > 0) {
      std::uninitialized_move(begin(), end(), data);
      std::destroy(begin(), end());
    }
    if (m_data != nullptr) RSmallBlockPool::Free(m_data, m_capacity * sizeof(T));
    m_data = data;
    m_capacity = static_cast<uint32_t>(capacity);
  }
  void Release() {
    clear();
    if (m_data != nullptr) RSmallBlockPool::Free(m_data, m_capacity * sizeof(T));
    m_data = nullptr;
    m_capacity = 0;
  }

  T* m_data = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
};
