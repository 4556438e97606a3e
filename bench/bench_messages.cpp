// Posted messages: 1,000, 10,000 and 100,000 posts with mixed payloads
// spread over 1,000 receivers, delivered in one pass (the goal is under
// 20 ms for 100,000, and a cost per post that does not grow with the
// count), and the cost of the posts themselves.
//
// Measured again (Release, medians of 5, load 24-29 on 8 cores): delivery
// 0.067 / 0.60 / 8.3 ms for 1,000 / 10,000 / 100,000 posts, 67 / 60 / 83 ns
// a post (100,000 against 1,000: 1.24x); 100,000 posts 16.0 ms.
//
// Messages as records written into reused 64 KiB blocks, numbers, points
// and short texts inline (some 100 bytes a message here, against 224 and
// one to two heap blocks before), interleaved with the build before,
// medians of 8, load 25-31 on 8 cores: delivery 0.079 / 0.800 / 9.68 ms
// -> 0.021 / 0.185 / 2.51 ms for 1,000 / 10,000 / 100,000 posts, 79 / 80
// / 97 -> 21 / 19 / 25 ns a post (100,000 against 1,000: 1.22x before and
// after, both within the noise of this load); 100,000 posts 14.4 -> 6.3 ms.
// A second set, medians of 7, load 15-20: 0.091 / 0.928 / 9.58 -> 0.026 /
// 0.238 / 2.81 ms (1.06x a post at 100,000 against 1,000, before and
// after); 100,000 posts 15.1 -> 7.8 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/core/RAppInterface.h"
#include "gui/core/RInput.h"
#include "render/RSpriteTextFormat.h"

namespace {

constexpr int kReceivers = 1000;

class StartedApp : public RAppInterface {
 public:
  bool IsAppStarted() const override { return true; }
  bool IsMainLoopInitialized() const override { return true; }
  bool HandleInputEvent(const RInputEvent*) override { return false; }
  void OpenFile(const std::u16string&) override {}
  RInput* GetReceiver() override { return nullptr; }
};

class CountingReceiver : public RInput {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void* data2) override {
    sum += id + (data1 != nullptr) + (data2 != nullptr);
    return true;
  }
  int64_t sum = 0;
};

struct Setup {
  Setup() {
    RAppInterface::Register(&app);
    for (int i = 0; i < kReceivers; ++i) receivers.push_back(std::make_unique<CountingReceiver>());
    format.fDefaultTextHeight = 17.0f;
  }
  ~Setup() { RAppInterface::Register(nullptr); }
  StartedApp app;
  std::vector<std::unique_ptr<CountingReceiver>> receivers;
  RSpriteTextFormat format;
};

Setup& Fixture() {
  static Setup setup;
  return setup;
}

// The payload kinds the toolkit posts most: ids, numbers, texts, points.
void PostMixed(int posts) {
  Setup& s = Fixture();
  const std::u16string title = u"A node title of ordinary length";
  for (int i = 0; i < posts; ++i) {
    RInput* target = s.receivers[i % kReceivers].get();
    const int id = 1 + i % 97;
    switch (i % 8) {
      case 0:
        RInput::PostMessageId(target, id);
        break;
      case 1:
        RInput::PostMessageInt(target, id, i);
        break;
      case 2:
        RInput::PostMessageStr(target, id, title);
        break;
      case 3:
        RInput::PostMessageStrStr(target, id, u"/from/a/path.png", u"/to/another/path.png");
        break;
      case 4:
        RInput::PostMessagePoint(target, id, nullptr, 1.5f, 2.5f);
        break;
      case 5:
        RInput::PostMessageInt64Pair(target, id, i, -i);
        break;
      case 6:
        RInput::PostMessageStrBool(target, id, title, true);
        break;
      default:
        // A text format is the heaviest payload: one post in 80.
        if (i % 80 == 7) {
          RInput::PostMessageFromStrFormat(target, id, nullptr, u"styled", s.format);
        } else {
          RInput::PostMessageFromIntInt(target, id, nullptr, i, i + 1);
        }
        break;
    }
  }
}

void BM_DeliverOnePass(benchmark::State& state) {
  Fixture();
  const auto posts = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    PostMixed(posts);
    state.ResumeTiming();
    RInput::DeliverQueuedMessages();
  }
  state.SetItemsProcessed(state.iterations() * posts);
}
BENCHMARK(BM_DeliverOnePass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PostMixed(benchmark::State& state) {
  Fixture();
  const int posts = 100000;
  for (auto _ : state) {
    PostMixed(posts);
    state.PauseTiming();
    RInput::DeliverQueuedMessages();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * posts);
}
BENCHMARK(BM_PostMixed)->Unit(benchmark::kMillisecond);

}  // namespace
