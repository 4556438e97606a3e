// The message queue hands records back in post order across its blocks,
// each with its own payloads; a record taken in a pass reads the same
// until the pass ends, whatever is posted or taken meanwhile; and the
// blocks of a burst are reused by the next burst and given back after a
// quieter pass.
#include "gui/core/RMessageQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "render/RSpriteTextFormat.h"

namespace {

// What a post carried, to compare with what its record delivers.
struct Posted {
  int id;
  std::u16string text1;  // empty: an int as the first data
  std::u16string text2;  // empty: an int64 as the second data
  bool format = false;
};

Posted Make(int id, size_t length1, size_t length2, bool format = false) {
  Posted p{id, std::u16string(length1, u'a'), std::u16string(length2, u'b'), format};
  for (size_t i = 0; i < length1; ++i) p.text1[i] = static_cast<char16_t>(u'a' + (id + i) % 26);
  return p;
}

void Push(RMessageQueue& queue, const Posted& p, const RSpriteTextFormat& format) {
  RPostedMessage post;
  post.id = p.id;
  post.data[0] = p.text1.empty() ? RMessageData::Int(p.id * 10)
                                 : RMessageData::Text(p.text1.data(), p.text1.size());
  post.data[1] = p.format ? RMessageData::Format(format)
                 : p.text2.empty() ? RMessageData::Int64(-p.id)
                                   : RMessageData::Text(p.text2.data(), p.text2.size());
  std::unique_ptr<RInputMessage> whole;
  if (!RMessageQueue::FitsInline(post)) whole = RMessageQueue::MakeWhole(post);
  queue.PushBack(post, 1, 0, std::move(whole));
}

// What a taken record delivers, read as the handler would.
struct Delivered {
  int id = 0;
  void* data1 = nullptr;
  void* data2 = nullptr;
};

Delivered Take(RMessageQueue& queue, std::vector<std::unique_ptr<RInputMessage>>& wholes) {
  std::unique_ptr<RInputMessage> whole;
  RMessageQueue::Record& record = queue.TakeFront(whole);
  Delivered d{record.id, record.data[0].Delivered(), record.data[1].Delivered()};
  if (whole) {
    RInputMessage& m = *whole;
    d.data1 = m.pInt1 ? static_cast<void*>(m.pInt1) : m.sText1.data();
    d.data2 = m.pTextFormat   ? static_cast<void*>(m.pTextFormat)
              : m.pInt64Second ? static_cast<void*>(m.pInt64Second)
                               : m.sText2.data();
    wholes.push_back(std::move(whole));
  }
  return d;
}

void Expect(const Delivered& d, const Posted& p) {
  ASSERT_EQ(d.id, p.id);
  if (p.text1.empty()) {
    EXPECT_EQ(*static_cast<int32_t*>(d.data1), p.id * 10);
  } else {
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(d.data1)), p.text1);
  }
  if (p.format) {
    EXPECT_EQ(static_cast<RSpriteTextFormat*>(d.data2)->fDefaultTextHeight, 23.0f);
  } else if (p.text2.empty()) {
    EXPECT_EQ(*static_cast<int64_t*>(d.data2), -p.id);
  } else {
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(d.data2)), p.text2);
  }
}

// Random posts, takes and passes, some inside others, against a plain
// list: every record taken is checked when taken and again at its pass's
// end, after the posts and takes made since.
TEST(RMessageQueue, RandomPostsAndPassesMatchAPlainList) {
  RSpriteTextFormat format;
  format.fDefaultTextHeight = 23.0f;
  std::mt19937 random(35);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  RMessageQueue queue;
  std::deque<Posted> expected;
  int next = 1;
  auto post = [&] {
    // Mostly short texts and numbers, some texts too long to keep inline.
    const int shape = below(10);
    const size_t length1 = shape < 3 ? 0 : shape < 9 ? below(40) : 500 + below(800);
    const size_t length2 = below(3) == 0 ? 0 : below(30);
    expected.push_back(Make(next++, length1, length2, below(50) == 0));
    Push(queue, expected.back(), format);
  };
  // One pass: some takes, posts between them, a pass inside now and then.
  std::function<void(int)> pass = [&](int depth) {
    queue.BeginPass();
    std::vector<std::unique_ptr<RInputMessage>> wholes;
    std::vector<std::pair<Delivered, Posted>> taken;
    // About half of what waits, so the queue neither runs away nor stays empty.
    const int takes = below(static_cast<int>(queue.Size()) + 50);
    for (int i = 0; i < takes && !queue.Empty(); ++i) {
      taken.push_back({Take(queue, wholes), expected.front()});
      expected.pop_front();
      Expect(taken.back().first, taken.back().second);
      for (int p = below(16) == 0 ? below(8) : 0; p > 0; --p) post();
      if (depth < 2 && below(60) == 0) pass(depth + 1);
    }
    for (const auto& [delivered, posted] : taken) Expect(delivered, posted);
    queue.EndPass();
  };
  for (int round = 0; round < 200; ++round) {
    const int posts = below(8) == 0 ? 2000 + below(2000) : below(300);
    for (int i = 0; i < posts; ++i) post();
    ASSERT_EQ(queue.Size(), expected.size());
    pass(0);
    ASSERT_EQ(queue.Size(), expected.size());
    std::vector<int> waiting;
    queue.Any([&](const RMessageQueue::Record& r) {
      waiting.push_back(r.id);
      return false;
    });
    ASSERT_EQ(waiting.size(), expected.size());
    for (size_t i = 0; i < waiting.size(); ++i) ASSERT_EQ(waiting[i], expected[i].id);
  }
}

// Records of one size, so the patterns fall on and beside a block's end.
TEST(RMessageQueue, KeepsPostOrderAcrossBlockEnds) {
  const int perBlock = static_cast<int>((RMessageQueue::kBlockBytes - 8) /
                                        sizeof(RMessageQueue::Record));
  struct Pattern {
    const char* name;
    int rounds;
    int postsPerRound;
    int takesPerRound;
  };
  const Pattern patterns[] = {
      {"fill then drain", 1, 3 * perBlock, 3 * perBlock},
      {"steady", 500, 3, 3},
      {"growing", 40, 50, 30},
      {"draining faster than posting", 60, 70, 90},
      {"the oldest one behind each block's end", 12, perBlock + 1, perBlock},
      {"emptied at a block's end", 6, perBlock, perBlock},
  };
  const RSpriteTextFormat format;
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    RMessageQueue queue;
    std::deque<Posted> expected;
    int next = 1;
    for (int round = 0; round < p.rounds; ++round) {
      for (int i = 0; i < p.postsPerRound; ++i) {
        expected.push_back(Make(next++, 0, 0));
        Push(queue, expected.back(), format);
      }
      queue.BeginPass();
      std::vector<std::unique_ptr<RInputMessage>> wholes;
      for (int i = 0; i < p.takesPerRound && !queue.Empty(); ++i) {
        Expect(Take(queue, wholes), expected.front());
        expected.pop_front();
      }
      queue.EndPass();
      ASSERT_EQ(queue.Size(), expected.size());
    }
  }
}

// A burst's blocks serve the next burst of its size without new ones, and
// go back after a pass that needed few; a queue that never held many keeps
// its few blocks.
TEST(RMessageQueue, ReusesABurstsBlocksAndGivesThemBackAfterAQuietPass) {
  struct Burst {
    const char* name;
    int posts;
  };
  const Burst bursts[] = {{"a few", 10}, {"a frame's worth", 300}, {"a large burst", 100000}};
  constexpr size_t kFew = 4;
  const RSpriteTextFormat format;
  for (const Burst& b : bursts) {
    SCOPED_TRACE(b.name);
    RMessageQueue queue;
    size_t held = 0;
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < b.posts; ++i) Push(queue, Make(i, 12, 0), format);
      if (pass == 0) held = queue.BlockCount();
      EXPECT_EQ(queue.BlockCount(), held);  // no block made again
      queue.BeginPass();
      std::vector<std::unique_ptr<RInputMessage>> wholes;
      while (!queue.Empty()) Take(queue, wholes);
      queue.EndPass();
      EXPECT_EQ(queue.BlockCount(), held);
    }
    // A pass with one post keeps no more than a few blocks.
    Push(queue, Make(1, 12, 0), format);
    queue.BeginPass();
    queue.EndPass();
    EXPECT_LE(queue.BlockCount(), kFew);
    EXPECT_EQ(queue.Size(), 1u);
  }
}

}  // namespace
