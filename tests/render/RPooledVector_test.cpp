#include "render/RPooledVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "render/RTextLayoutBase.h"

namespace {

// An element that owns a block, as a line record owns its placements: a
// lost move or a double destruction shows under the sanitizer.
struct Owned {
  uint32_t key = 0;
  std::unique_ptr<uint32_t> value;

  Owned() = default;
  Owned(uint32_t k, uint32_t v) : key(k), value(std::make_unique<uint32_t>(v)) {}
  Owned(const Owned& other)
      : key(other.key), value(other.value ? std::make_unique<uint32_t>(*other.value) : nullptr) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& other) {
    if (this != &other) *this = Owned(other);
    return *this;
  }
  Owned& operator=(Owned&&) noexcept = default;
  bool operator==(const Owned& other) const {
    return key == other.key && (value ? *value : ~0u) == (other.value ? *other.value : ~0u);
  }
};

template <typename V>
void ExpectSame(const std::vector<Owned>& model, const V& v) {
  ASSERT_EQ(v.size(), model.size());
  ASSERT_EQ(v.empty(), model.empty());
  for (size_t i = 0; i < model.size(); ++i) ASSERT_TRUE(v[i] == model[i]) << i;
  size_t i = model.size();
  for (auto it = v.rbegin(); it != v.rend(); ++it) ASSERT_TRUE(*it == model[--i]);
}

// The same random operations on a pooled array and on std::vector: equal
// elements after every step, and the same capacities wherever std::vector
// fixes them (growth by doubling, exact reserve, copy and shrink).
TEST(RPooledVector, AnswersAsStdVectorThroughRandomOperations) {
  std::mt19937 random(17);
  for (int run = 0; run < 40; ++run) {
    RPooledVector<Owned> v;
    std::vector<Owned> model;
    for (int step = 0; step < 300; ++step) {
      const uint32_t k = static_cast<uint32_t>(random());
      const size_t n = model.size();
      const size_t at = n == 0 ? 0 : random() % (n + 1);
      switch (random() % 11) {
        case 0:
        case 1:
          v.emplace_back(k, k + 1);
          model.emplace_back(k, k + 1);
          ASSERT_EQ(v.capacity(), model.capacity());
          break;
        case 2:
          v.emplace(v.begin() + at, k, k);
          model.emplace(model.begin() + static_cast<std::ptrdiff_t>(at), k, k);
          break;
        case 3:
          if (n > 0) {
            // An element of the array itself, pushed while it may grow.
            v.push_back(v[at % n]);
            model.push_back(model[at % n]);
          }
          break;
        case 4:
          if (n > 0) {
            const size_t last = at + random() % (n - at + 1);
            auto it = v.erase(v.begin() + at, v.begin() + last);
            auto mt = model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                                  model.begin() + static_cast<std::ptrdiff_t>(last));
            ASSERT_EQ(it - v.begin(), mt - model.begin());
          }
          break;
        case 5:
          if (at < n) {
            v.erase(v.begin() + at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
          }
          break;
        case 6: {
          const size_t want = random() % 40;
          v.reserve(want);
          model.reserve(want);
          ASSERT_EQ(v.capacity(), model.capacity());
          break;
        }
        case 7:
          v.shrink_to_fit();
          model.shrink_to_fit();
          ASSERT_EQ(v.capacity(), model.capacity());
          break;
        case 8: {
          // Copies, moves and a move-assign from a set-aside array.
          RPooledVector<Owned> copy(v);
          ASSERT_EQ(copy.capacity(), copy.size());
          ExpectSame(model, copy);
          RPooledVector<Owned> aside;
          aside.assign(std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
          copy.clear();
          v = std::move(aside);
          ASSERT_TRUE(aside.empty());
          model = std::vector<Owned>(model.begin(), model.end());
          ASSERT_EQ(v.capacity(), model.capacity());
          break;
        }
        case 9: {
          RPooledVector<Owned> other;
          other.emplace_back(k, 1);
          other = v;
          std::swap(v, other);
          ExpectSame(model, other);
          std::vector<Owned> modelOther;
          modelOther.emplace_back(k, 1);
          modelOther = model;
          std::swap(model, modelOther);
          ASSERT_EQ(v.capacity(), model.capacity());
          break;
        }
        default:
          if (random() % 8 == 0) {
            v.clear();
            model.clear();
            ASSERT_EQ(v.capacity(), model.capacity());
          }
          break;
      }
      ExpectSame(model, v);
    }
  }
}

// A layout's line records keep what they held through the array's moves.
TEST(RPooledVector, LineRecordsKeepTheirPlacementsWhenTheArrayGrows) {
  RTextLineMap lines;
  for (uint32_t key = 0; key < 40; key += 2) {
    RTextLayoutLine& line = lines[key];
    RTextGlyphPlacement p;
    p.first = static_cast<int32_t>(key);
    p.glyphIndex = static_cast<uint16_t>(key + 1);
    line.placements.Assign(&p, &p + 1);
    line.height = static_cast<float>(key);
  }
  // Inserted in the middle, and the first looked up again.
  lines[5].height = 5.0f;
  ASSERT_EQ(lines.size(), 21u);
  for (const auto& [key, line] : lines) {
    EXPECT_EQ(line.height, static_cast<float>(key));
    if (key == 5) continue;
    ASSERT_EQ(line.placements.size(), 1u);
    EXPECT_EQ(line.placements[0].glyphIndex, key + 1);
  }
  EXPECT_EQ(sizeof(RPooledVector<Owned>), 16u);
}

}  // namespace
