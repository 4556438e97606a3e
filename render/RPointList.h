#pragma once
// RPointList: the points of a path sprite, shared between copies until one
// of them changes (copy on write). Copying a list or assigning one to
// another shares its storage; every change goes through the mutating
// operations below, which first give the list storage of its own when
// another list still holds it. Element access is read-only, so reading
// never copies; Edit() is the one door to the points as a vector.
//
// Reads answer as a std::vector<RPointF> would (an empty list holds no
// storage and reads as an empty vector). The storage's count is atomic:
// lists on different threads may share it, but one list belongs to one
// thread at a time, as the sprite that holds it. Nothing fails.
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "render/RSprite.h"

class RPointList {
 public:
  using value_type = RPointF;
  using const_iterator = std::vector<RPointF>::const_iterator;
  using iterator = const_iterator;
  using size_type = size_t;

  RPointList() = default;
  RPointList(const RPointList& other);
  RPointList(RPointList&& other) noexcept;
  RPointList& operator=(const RPointList& other);
  RPointList& operator=(RPointList&& other) noexcept;
  ~RPointList();
  RPointList(std::initializer_list<RPointF> points);
  // The vector's points, in storage of their own.
  RPointList(const std::vector<RPointF>& points);  // NOLINT: reads as a vector
  RPointList& operator=(const std::vector<RPointF>& points);

  // ---- Reading (never copies) ----
  const std::vector<RPointF>& Get() const;
  operator const std::vector<RPointF>&() const { return Get(); }  // NOLINT
  size_t size() const { return points_ ? points_->points.size() : 0; }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return points_ ? points_->points.capacity() : 0; }
  const RPointF* data() const { return Get().data(); }
  const RPointF& operator[](size_t i) const { return points_->points[i]; }
  const RPointF& front() const { return points_->points.front(); }
  const RPointF& back() const { return points_->points.back(); }
  const_iterator begin() const { return Get().begin(); }
  const_iterator end() const { return Get().end(); }
  // Whether both lists read the same storage.
  bool SharesWith(const RPointList& other) const {
    return points_ && points_ == other.points_;
  }
  // How many lists read this list's storage (0 when it has none).
  long GetShareCount() const;

  // ---- Changing ----
  // The points as a vector of this list's own.
  std::vector<RPointF>& Edit();
  void push_back(const RPointF& point) { Edit().push_back(point); }
  void pop_back() { Edit().pop_back(); }
  void insert(const_iterator at, const RPointF& point);
  void insert(const_iterator at, std::initializer_list<RPointF> points);
  // Empties the list; storage of its own keeps its capacity for the next
  // build, shared storage is left to the others.
  void clear();

  friend bool operator==(const RPointList& a, const RPointList& b) { return a.Get() == b.Get(); }
  friend bool operator==(const RPointList& a, const std::vector<RPointF>& b) {
    return a.Get() == b;
  }

 private:
  // The shared points with the count of the lists that read them: one
  // pointer per list (a path sprite holds one list, and a map many paths).
  struct Storage {
    std::atomic<long> refs{1};
    std::vector<RPointF> points;
  };
  // Lets go of the storage, freeing it when this list was its last reader.
  void Release();

  Storage* points_ = nullptr;
};
