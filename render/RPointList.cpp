/*
 * Keeps points in counted storage that several lists can read. Copying a list only raises the
 * count; changes to the points go through Edit or clear, which leave storage with other readers
 * untouched. The last list to let go deletes the storage, and a null pointer stands for an empty
 * list without any.
 */
#include "render/RPointList.h"

namespace {

const std::vector<RPointF>& EmptyPoints() {
  static const std::vector<RPointF> empty;
  return empty;
}

}  // namespace

RPointList::RPointList(const RPointList& other) : points_(other.points_) {
  // Relaxed is enough: other already holds a reference, so the count cannot reach zero meanwhile.
  if (points_) points_->refs.fetch_add(1, std::memory_order_relaxed);
}

RPointList::RPointList(RPointList&& other) noexcept : points_(other.points_) {
  other.points_ = nullptr;
}

RPointList& RPointList::operator=(const RPointList& other) {
  // Counted and held first, so that a list assigned to itself keeps its
  // storage.
  Storage* incoming = other.points_;
  if (incoming) incoming->refs.fetch_add(1, std::memory_order_relaxed);
  Release();
  points_ = incoming;
  return *this;
}

RPointList& RPointList::operator=(RPointList&& other) noexcept {
  if (this != &other) {
    Release();
    points_ = other.points_;
    other.points_ = nullptr;
  }
  return *this;
}

RPointList::~RPointList() { Release(); }

void RPointList::Release() {
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reader.
  // Acquire-release makes the other lists' earlier uses happen before the delete.
  if (points_ && points_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete points_;
  points_ = nullptr;
}

long RPointList::GetShareCount() const {
  return points_ ? points_->refs.load(std::memory_order_acquire) : 0;
}

RPointList::RPointList(std::initializer_list<RPointF> points) {
  if (points.size() > 0) points_ = new Storage{1, points};
}

RPointList::RPointList(const std::vector<RPointF>& points) {
  if (!points.empty()) points_ = new Storage{1, points};
}

RPointList& RPointList::operator=(const std::vector<RPointF>& points) {
  if (points.empty()) {
    clear();
  } else {
    Edit() = points;
  }
  return *this;
}

const std::vector<RPointF>& RPointList::Get() const {
  return points_ ? points_->points : EmptyPoints();
}

std::vector<RPointF>& RPointList::Edit() {
  if (!points_) {
    points_ = new Storage{1, {}};
  } else if (points_->refs.load(std::memory_order_acquire) != 1) {
    // Copied before Release, while this list's count still keeps the source alive.
    Storage* own = new Storage{1, points_->points};
    Release();
    points_ = own;
  }
  return points_->points;
}

void RPointList::insert(const_iterator at, const RPointF& point) {
  // An index survives Edit, which may move the points to new storage and leave the iterator
  // behind.
  const auto offset = at - begin();
  std::vector<RPointF>& points = Edit();
  points.insert(points.begin() + offset, point);
}

void RPointList::insert(const_iterator at, std::initializer_list<RPointF> points) {
  const auto offset = at - begin();
  std::vector<RPointF>& own = Edit();
  own.insert(own.begin() + offset, points);
}

void RPointList::clear() {
  if (points_ && points_->refs.load(std::memory_order_acquire) == 1) {
    points_->points.clear();
  } else {
    Release();
  }
}
