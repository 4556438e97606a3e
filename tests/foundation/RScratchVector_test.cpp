// RScratchVector lends one spare per slot: a later borrower gets it back
// empty with its capacity, a nested borrower a vector of its own, and a
// spare grown past the bound is not kept.
#include "foundation/RScratchVector.h"

#include <gtest/gtest.h>

namespace {

TEST(RScratchVector, ASpareComesBackEmptyWithItsCapacity) {
  const int* block = nullptr;
  {
    RScratchVector<int, 90> lent;
    lent->assign(100, 7);
    block = lent->data();
  }
  RScratchVector<int, 90> again;
  EXPECT_TRUE(again->empty());
  EXPECT_GE(again->capacity(), 100u);
  EXPECT_EQ(again->data(), block);
}

TEST(RScratchVector, ANestedBorrowerGetsItsOwnVector) {
  RScratchVector<int, 91> outer;
  outer->assign(10, 1);
  {
    RScratchVector<int, 91> inner;
    EXPECT_TRUE(inner->empty());
    inner->assign(5, 2);
    EXPECT_NE(inner->data(), outer->data());
  }
  // The inner one's spare does not touch what the outer one holds.
  EXPECT_EQ(outer->size(), 10u);
  EXPECT_EQ((*outer)[9], 1);
}

TEST(RScratchVector, AHugeSpareIsFreed) {
  using Huge = RScratchVector<char, 92>;
  {
    Huge lent;
    lent->resize(Huge::kMostKept + 1);
  }
  Huge again;
  EXPECT_LE(again->capacity(), Huge::kMostKept);
}

}  // namespace
