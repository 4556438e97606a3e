#include "gui/core/RInput.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "render/RReceiverHooks.h"

namespace {

struct Received {
  int id = 0;
  std::u16string text1;
  std::u16string text2;
  bool data1Null = false;
  bool data2Null = false;
};

class Receiver : public RInput {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void* data2) override {
    Received r;
    r.id = id;
    r.data1Null = data1 == nullptr;
    r.data2Null = data2 == nullptr;
    if (data1) r.text1 = static_cast<const char16_t*>(data1);
    if (data2) r.text2 = static_cast<const char16_t*>(data2);
    received.push_back(r);
    if (repostId != 0) PostMessageId(this, repostId);
    return true;
  }
  std::vector<Received> received;
  int repostId = 0;
};

class RInputTest : public ::testing::Test {
 protected:
  // Nothing left from an earlier test reaches this one.
  void SetUp() override { RInput::DeliverQueuedMessages(); }
};

TEST_F(RInputTest, ReceiversAreRegisteredForTheirLifetime) {
  const void* address = nullptr;
  {
    Receiver receiver;
    address = &receiver;
    EXPECT_TRUE(RInput::IsRegistered(&receiver));
    // The renderer sees the same set through its hook.
    EXPECT_TRUE(RReceiverHooks::IsRegistered(&receiver));
  }
  EXPECT_FALSE(RInput::IsRegistered(address));
  EXPECT_FALSE(RInput::IsRegistered(nullptr));
}

TEST_F(RInputTest, PostsAreDeliveredInOrderWithTheirTexts) {
  Receiver receiver;
  RInput::PostMessageId(&receiver, 1);
  RInput::PostMessageStr(&receiver, 2, u"path");
  RInput::PostMessageStrStr(&receiver, 3, u"from", u"to");
  RInput::PostMessageStrStr(&receiver, 4, u"a", u"");
  std::u16string withZero(u"ab");
  withZero += u'\0';
  withZero += u"cd";
  RInput::PostMessageStr(&receiver, 5, withZero);
  EXPECT_TRUE(receiver.received.empty());  // nothing before the pass
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.received.size(), 5u);
  EXPECT_EQ(receiver.received[0].id, 1);
  EXPECT_TRUE(receiver.received[0].data1Null && receiver.received[0].data2Null);
  EXPECT_EQ(receiver.received[1].text1, u"path");
  EXPECT_TRUE(receiver.received[1].data2Null);
  EXPECT_EQ(receiver.received[2].text1, u"from");
  EXPECT_EQ(receiver.received[2].text2, u"to");
  EXPECT_TRUE(receiver.received[3].data2Null);  // an empty text arrives as null
  EXPECT_EQ(receiver.received[4].text1, u"ab");  // copied up to the first zero
}

TEST_F(RInputTest, PostsToDeadReceiversOrWithIdZeroAreDropped) {
  Receiver keep;
  auto* gone = new Receiver();
  RInput::PostMessageId(gone, 7);
  RInput::PostMessageId(&keep, 0);
  RInput::PostMessageStr(&keep, 8, u"kept");
  delete gone;  // between post and delivery
  RInput::PostMessageId(gone, 9);  // after its death
  RInput::PostMessageId(nullptr, 10);
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(keep.received.size(), 1u);
  EXPECT_EQ(keep.received[0].id, 8);
  EXPECT_EQ(RInput::GetQueuedMessageCount(), 0u);
}

TEST_F(RInputTest, MessagesPostedByAHandlerWaitForTheNextPass) {
  Receiver receiver;
  receiver.repostId = 21;
  RInput::PostMessageId(&receiver, 20);
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.received.size(), 1u);
  receiver.repostId = 0;
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.received.size(), 2u);
  EXPECT_EQ(receiver.received[1].id, 21);
}

TEST_F(RInputTest, AnyThreadMayPostAndTheRendererPostsThroughTheHook) {
  Receiver receiver;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&receiver, t] {
      for (int i = 0; i < 25; ++i) RInput::PostMessageId(&receiver, 100 + t);
    });
  }
  for (auto& thread : threads) thread.join();
  RReceiverHooks::PostMessageStr(&receiver, 200, u"from the renderer");
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.received.size(), 101u);
  EXPECT_EQ(receiver.received.back().id, 200);
  EXPECT_EQ(receiver.received.back().text1, u"from the renderer");
}

}  // namespace
