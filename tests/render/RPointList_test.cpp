// The copy-on-write point list of path sprites: copies read the same
// storage until one changes, and every change leaves the others as they
// were.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "render/RPointList.h"

namespace {

const std::vector<RPointF> kThree{{1, 2}, {3, 4}, {5, 6}};

TEST(RPointList, ReadsAsTheVectorItHolds) {
  const RPointList empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.GetShareCount(), 0);
  EXPECT_TRUE(static_cast<const std::vector<RPointF>&>(empty).empty());
  EXPECT_EQ(empty.begin(), empty.end());

  const RPointList list = kThree;
  EXPECT_EQ(list, kThree);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], (RPointF{3, 4}));
  EXPECT_EQ(list.front(), (RPointF{1, 2}));
  EXPECT_EQ(list.back(), (RPointF{5, 6}));
  EXPECT_EQ(list.data()[2], (RPointF{5, 6}));
  std::vector<RPointF> walked;
  for (const RPointF& p : list) walked.push_back(p);
  EXPECT_EQ(walked, kThree);
  const std::vector<RPointF> copied = list;
  EXPECT_EQ(copied, kThree);
}

TEST(RPointList, ACopySharesUntilEitherChanges) {
  struct Case {
    const char* name;
    std::function<void(RPointList&)> change;
    std::vector<RPointF> expected;
  };
  const Case cases[] = {
      {"push_back", [](RPointList& l) { l.push_back({7, 8}); },
       {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
      {"pop_back", [](RPointList& l) { l.pop_back(); }, {{1, 2}, {3, 4}}},
      {"insert at the front", [](RPointList& l) { l.insert(l.begin(), RPointF{0, 0}); },
       {{0, 0}, {1, 2}, {3, 4}, {5, 6}}},
      {"insert a list at the end", [](RPointList& l) { l.insert(l.end(), {{7, 8}, {9, 9}}); },
       {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 9}}},
      {"edit a point", [](RPointList& l) { l.Edit()[1] = {-1, -1}; },
       {{1, 2}, {-1, -1}, {5, 6}}},
      {"clear", [](RPointList& l) { l.clear(); }, {}},
      {"assign a vector", [](RPointList& l) { l = std::vector<RPointF>{{4, 4}}; }, {{4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each side in turn changes; the other keeps the original points.
    for (const bool changeCopy : {true, false}) {
      RPointList original = kThree;
      RPointList copy = original;
      ASSERT_TRUE(copy.SharesWith(original));
      EXPECT_EQ(original.GetShareCount(), 2);
      c.change(changeCopy ? copy : original);
      EXPECT_EQ(changeCopy ? copy : original, c.expected);
      EXPECT_EQ(changeCopy ? original : copy, kThree);
      EXPECT_FALSE(copy.SharesWith(original));
    }
  }
}

TEST(RPointList, ReadingASharedListNeverCopiesIt) {
  RPointList original = kThree;
  RPointList copy = original;
  float sum = copy[0].x + copy.front().y + copy.back().x + copy.data()[1].y;
  for (const RPointF& p : copy) sum += p.x;
  const std::vector<RPointF>& asVector = copy;
  sum += asVector[2].y;
  EXPECT_EQ(sum, 1 + 2 + 5 + 4 + 9 + 6);
  EXPECT_TRUE(copy.SharesWith(original));
}

TEST(RPointList, AListOfItsOwnChangesInPlaceAndKeepsItsCapacityWhenCleared) {
  RPointList list = kThree;
  const RPointF* before = list.data();
  list.Edit()[0] = {9, 9};
  EXPECT_EQ(list.data(), before);
  const size_t capacity = list.capacity();
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.capacity(), capacity);
  // Clearing a shared list lets go of the storage and leaves it to the
  // other holder whole.
  RPointList a = kThree;
  RPointList b = a;
  b.clear();
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_EQ(a, kThree);
  EXPECT_EQ(a.GetShareCount(), 1);
}

// The list counts its readers itself: assigning, moving and letting go
// keep the count exact, and the last reader frees the storage (the
// sanitizer build reports a leak or a double free).
TEST(RPointList, AssigningAndMovingKeepTheReadersCounted) {
  RPointList a = kThree;
  EXPECT_EQ(a.GetShareCount(), 1);
  {
    RPointList b = a;
    RPointList c;
    c = b;
    EXPECT_EQ(a.GetShareCount(), 3);
    c = c;  // NOLINT: assigned to itself, it keeps its storage
    EXPECT_TRUE(c.SharesWith(a));
    EXPECT_EQ(a.GetShareCount(), 3);
    RPointList d = std::move(c);
    EXPECT_TRUE(c.empty());  // NOLINT: a moved-from list is empty
    EXPECT_EQ(c.GetShareCount(), 0);
    EXPECT_EQ(a.GetShareCount(), 3);
    b = RPointList{{7, 8}};
    EXPECT_EQ(a.GetShareCount(), 2);
    d = std::move(b);
    EXPECT_EQ(a.GetShareCount(), 1);
    EXPECT_EQ(d, (std::vector<RPointF>{{7, 8}}));
  }
  EXPECT_EQ(a.GetShareCount(), 1);
  // A shared list that is cleared lets go; the other keeps the points.
  RPointList e = a;
  e.clear();
  EXPECT_EQ(e.GetShareCount(), 0);
  EXPECT_EQ(a, kThree);
}

}  // namespace
