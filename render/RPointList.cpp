#include "render/RPointList.h"

namespace {

const std::vector<RPointF>& EmptyPoints() {
  static const std::vector<RPointF> empty;
  return empty;
}

}  // namespace

RPointList::RPointList(std::initializer_list<RPointF> points) {
  if (points.size() > 0) points_ = std::make_shared<std::vector<RPointF>>(points);
}

RPointList::RPointList(const std::vector<RPointF>& points) {
  if (!points.empty()) points_ = std::make_shared<std::vector<RPointF>>(points);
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
  return points_ ? *points_ : EmptyPoints();
}

std::vector<RPointF>& RPointList::Edit() {
  if (!points_) {
    points_ = std::make_shared<std::vector<RPointF>>();
  } else if (points_.use_count() != 1) {
    points_ = std::make_shared<std::vector<RPointF>>(*points_);
  }
  return *points_;
}

void RPointList::insert(const_iterator at, const RPointF& point) {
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
  if (points_ && points_.use_count() == 1) {
    points_->clear();
  } else {
    points_.reset();
  }
}
