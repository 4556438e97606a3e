// Receivers, posts and sends as their handlers see them, and the message
// record's owned payloads.
#include "gui/core/RInput.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "foundation/RReceiverHooks.h"
#include "render/RSpriteTextFormat.h"

namespace {

// One delivery, kept as copies because the handler's pointers end with the call. The null flags
// are separate since an empty text and no text both leave an empty string.
struct Received {
  int id = 0;
  std::u16string text1;
  std::u16string text2;
  bool data1Null = false;
  bool data2Null = false;
};

// Reads both data pointers as zero-terminated UTF-16 text. A post that carries a number may
// therefore go to it only in a test where it must not be delivered.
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
    // Posting from inside the handler lets a test see which pass a handler's own message lands in.
    // Every delivery reposts while the field is set.
    if (repostId != 0) PostMessageId(this, repostId);
    return true;
  }
  std::vector<Received> received;
  int repostId = 0;
};

// What a handler's data pointer is read as.
enum class As { kNull, kRaw, kInt, kBool, kInt64, kPoint, kText, kFormat };

// The delivered pointer as text: "null", "raw", "int 7", "text a", ...
std::string Describe(void* data, As as, const void* raw) {
  // Checked before the type, since the cases below read through the pointer. A missing payload
  // reads "null" whatever type the test named.
  if (!data) return "null";
  switch (as) {
    case As::kNull:
      // No test expects this word, so a payload that should have been absent fails the comparison.
      return "set";
    case As::kRaw:
      // The address is compared and not read, so the test can tell that the caller's own pointer
      // arrived and not a copy of what it points to.
      return data == raw ? "raw" : "other raw";
    case As::kInt:
      return "int " + std::to_string(*static_cast<int32_t*>(data));
    case As::kBool:
      return std::string("bool ") + (*static_cast<bool*>(data) ? "1" : "0");
    case As::kInt64:
      return "i64 " + std::to_string(*static_cast<int64_t*>(data));
    case As::kPoint: {
      // A point arrives as two floats side by side. std::to_string writes six decimals, which is
      // why the table expects "1.500000".
      const float* p = static_cast<float*>(data);
      return "point " + std::to_string(p[0]) + "," + std::to_string(p[1]);
    }
    case As::kText: {
      std::string narrow;
      // Stops at the first zero as a handler would, so "ab", a zero and "cd" read as "text ab".
      for (const char16_t* c = static_cast<char16_t*>(data); *c; ++c) {
        narrow += static_cast<char>(*c);
      }
      return "text " + narrow;
    }
    // The height stands for the whole format here: the tests set it to a value they can recognise,
    // such as 31.
    case As::kFormat:
      return "format " +
             std::to_string(static_cast<RSpriteTextFormat*>(data)->fDefaultTextHeight);
  }
  return "?";
}

// Reads each delivered pointer the way the test says, during the call (the
// pointers are valid only then).
class DecodingReceiver : public RInput {
 public:
  // The payloads are kept as their descriptions, the sender as a pointer that is compared and not
  // followed.
  struct Call {
    int id;
    RGUIControl* sender;
    std::string data1;
    std::string data2;
  };
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override {
    calls.push_back({id, sender, Describe(data1, as1, raw), Describe(data2, as2, raw)});
    // Handed back to the caller by the immediate sends, whose tests set it both ways.
    return answer;
  }
  // as1 and as2 must be set before delivery and must match the form that was posted: they decide
  // the type each pointer is cast to, and nothing in the message checks them.
  As as1 = As::kNull;
  As as2 = As::kNull;
  const void* raw = nullptr;
  bool answer = true;
  std::vector<Call> calls;
};

// Starts each test with no waiting work and with empty records in the test application.
class RInputTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Nothing left from an earlier test reaches this one.
    RInput::DispatchPending(&app);
    // Cleared after the pass and not before it, since the pass itself may hand over old input or
    // documents.
    app.events.clear();
    app.openedFiles.clear();
  }
};

TEST_F(RInputTest, ReceiversAreRegisteredForTheirLifetime) {
  // Outlives the receiver in the block below as a bare address. The registry is asked about it
  // without anything being read through it.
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

// Serials are what tells a new receiver from a dead one at the same address; the posting tests
// further down rely on this.
TEST_F(RInputTest, EveryRegistrationHasASerialOfItsOwnEvenAtTheSameAddress) {
  // One buffer used twice makes the addresses equal for certain. Placement new does not free
  // anything, so each object is destroyed explicitly.
  alignas(Receiver) unsigned char storage[sizeof(Receiver)];
  auto* first = new (storage) Receiver();
  const uint64_t firstSerial = RInput::GetRegisteredSerial(first);
  EXPECT_NE(firstSerial, 0u);
  EXPECT_EQ(first->GetReceiverSerial(), firstSerial);
  first->~Receiver();
  // Between the two lifetimes the address has no serial: 0 means not registered.
  EXPECT_EQ(RInput::GetRegisteredSerial(storage), 0u);
  auto* second = new (storage) Receiver();
  // Greater, not just different: serials count up, so an older one does not come back.
  EXPECT_GT(RInput::GetRegisteredSerial(second), firstSerial);
  second->~Receiver();
}

// Receiver overrides OnCommand alone, so all of these answers come from RInput itself.
TEST_F(RInputTest, TheTypedQueriesAndInputAnswerTheirDefaults) {
  Receiver receiver;
  EXPECT_FALSE(receiver.GetBoolValue(1));
  EXPECT_EQ(receiver.GetIntValue(1), 0);
  EXPECT_EQ(receiver.GetInt64Value(1), 0);
  EXPECT_EQ(receiver.GetFloatValue(1), 0.0);
  EXPECT_TRUE(receiver.GetWStringValue(1).empty());
  EXPECT_TRUE(receiver.GetStringValue(1).empty());
  RInputEvent event;
  EXPECT_FALSE(receiver.HandleInput({0, 0, 10, 10}, 1.0f, &event, false));
}

// Covers the order of delivery, and which payloads arrive as null: an absent text and an empty one
// look the same to the handler.
TEST_F(RInputTest, PostsAreDeliveredInOrderWithTheirTexts) {
  Receiver receiver;
  RInput::PostMessageId(&receiver, 1);
  RInput::PostMessageStr(&receiver, 2, u"path");
  RInput::PostMessageStrStr(&receiver, 3, u"from", u"to");
  RInput::PostMessageStrStr(&receiver, 4, u"a", u"");
  // Built in pieces, because a string made from a single literal would already end at the zero and
  // the test would show nothing.
  std::u16string withZero(u"ab");
  withZero += u'\0';
  withZero += u"cd";
  RInput::PostMessageStr(&receiver, 5, withZero);
  EXPECT_TRUE(receiver.received.empty());  // nothing before the pass
  // Runs the message step alone, without input, documents or child changes.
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

// Every posting form, as its handler receives (sender, data1, data2).
TEST_F(RInputTest, EachPostDeliversItsSenderAndPayloadsAsCopies) {
  TestControl sender;
  // receiver.raw is set to rawA below, so a pointer to rawB must read "other raw". That shows the
  // Data form passes on the very address it was given.
  int rawA = 0, rawB = 0;
  RSpriteTextFormat format;
  // An easily recognised height, so that a format filled with defaults in place of a copy would
  // show.
  format.fDefaultTextHeight = 31.0f;
  std::u16string zeroInside(u"ab");
  zeroInside += u'\0';
  zeroInside += u"cd";
  // Each row names a posting form, how to call it, and what the handler must see; as1 and as2 say
  // how to read the two pointers.
  struct Case {
    const char* name;
    std::function<void(RInput*, int)> post;
    RGUIControl* sender;
    As as1;
    std::string data1;
    As as2;
    std::string data2;
  };
  RGUIControl* s = &sender;
  // Texts too long to wait inline: the message is kept whole.
  const std::u16string longText(2000, u'L');
  const std::string longRead = "text " + std::string(2000, 'L');
  // The forms differ in what they put where no value was given. The Int form delivers 2147483647,
  // the largest 32-bit int, as its second number, while FromInt leaves the second pointer null. An
  // empty text arrives as null but does not move the other payload: "StrInt empty" still has its 9
  // in data2.
  const std::vector<Case> cases = {
      {"PostMessage", [&](RInput* t, int id) { RInput::PostMessage(t, id, s, &rawA, &rawA); }, s,
       As::kRaw, "raw", As::kRaw, "raw"},
      {"PostMessage without data", [&](RInput* t, int id) {
         RInput::PostMessage(t, id, nullptr, nullptr, nullptr);
       }, nullptr, As::kNull, "null", As::kNull, "null"},
      {"Id", [](RInput* t, int id) { RInput::PostMessageId(t, id); }, nullptr, As::kNull, "null",
       As::kNull, "null"},
      {"From", [&](RInput* t, int id) { RInput::PostMessageFrom(t, id, s); }, s, As::kNull,
       "null", As::kNull, "null"},
      {"Data", [&](RInput* t, int id) { RInput::PostMessageData(t, id, s, &rawB); }, s, As::kRaw,
       "other raw", As::kNull, "null"},
      {"Int", [](RInput* t, int id) { RInput::PostMessageInt(t, id, 7); }, nullptr, As::kInt,
       "int 7", As::kInt, "int 2147483647"},
      {"FromInt", [&](RInput* t, int id) { RInput::PostMessageFromInt(t, id, s, -3); }, s,
       As::kInt, "int -3", As::kNull, "null"},
      {"FromIntInt", [&](RInput* t, int id) { RInput::PostMessageFromIntInt(t, id, s, 4, 5); }, s,
       As::kInt, "int 4", As::kInt, "int 5"},
      {"StrInt", [](RInput* t, int id) { RInput::PostMessageStrInt(t, id, u"n", 9); }, nullptr,
       As::kText, "text n", As::kInt, "int 9"},
      {"StrInt empty", [](RInput* t, int id) { RInput::PostMessageStrInt(t, id, u"", 9); },
       nullptr, As::kText, "null", As::kInt, "int 9"},
      {"StrBool", [](RInput* t, int id) { RInput::PostMessageStrBool(t, id, u"b", true); },
       nullptr, As::kText, "text b", As::kBool, "bool 1"},
      {"StrBool false", [](RInput* t, int id) { RInput::PostMessageStrBool(t, id, u"", false); },
       nullptr, As::kText, "null", As::kBool, "bool 0"},
      {"Point", [&](RInput* t, int id) { RInput::PostMessagePoint(t, id, s, 1.5f, -2.5f); }, s,
       As::kPoint, "point 1.500000,-2.500000", As::kNull, "null"},
      {"Int64Pair", [](RInput* t, int id) {
         // 5000000000 does not fit in 32 bits: cut to its low half it would read 705032704. The -1
         // checks that the sign is kept.
         RInput::PostMessageInt64Pair(t, id, 5000000000LL, -1);
       }, nullptr, As::kInt64, "i64 5000000000", As::kInt64, "i64 -1"},
      {"FromStr", [&](RInput* t, int id) { RInput::PostMessageFromStr(t, id, s, u"hi"); }, s,
       As::kText, "text hi", As::kNull, "null"},
      {"FromStr up to zero", [&](RInput* t, int id) {
         RInput::PostMessageFromStr(t, id, s, zeroInside);
       }, s, As::kText, "text ab", As::kNull, "null"},
      {"FromStrFormat", [&](RInput* t, int id) {
         RInput::PostMessageFromStrFormat(t, id, s, u"f", format);
       }, s, As::kText, "text f", As::kFormat, "format 31.000000"},
      {"FromStrFormat empty", [&](RInput* t, int id) {
         // The format stays in data2 even though data1 is null, so a handler can rely on the
         // position of each payload.
         RInput::PostMessageFromStrFormat(t, id, s, u"", format);
       }, s, As::kText, "null", As::kFormat, "format 31.000000"},
      {"SzSz", [](RInput* t, int id) { RInput::PostMessageSzSz(t, id, u"a", u""); }, nullptr,
       As::kText, "text a", As::kText, "null"},
      {"SzSz nulls", [](RInput* t, int id) { RInput::PostMessageSzSz(t, id, nullptr, nullptr); },
       nullptr, As::kText, "null", As::kText, "null"},
      {"Sz", [](RInput* t, int id) { RInput::PostMessageSz(t, id, u"z"); }, nullptr, As::kText,
       "text z", As::kNull, "null"},
      {"Sz empty", [](RInput* t, int id) { RInput::PostMessageSz(t, id, u""); }, nullptr,
       As::kText, "null", As::kNull, "null"},
      {"Str", [](RInput* t, int id) { RInput::PostMessageStr(t, id, u"s"); }, nullptr, As::kText,
       "text s", As::kNull, "null"},
      {"StrStr", [](RInput* t, int id) { RInput::PostMessageStrStr(t, id, u"x", u"y"); }, nullptr,
       As::kText, "text x", As::kText, "text y"},
      {"StrStr up to zero", [&](RInput* t, int id) {
         RInput::PostMessageStrStr(t, id, zeroInside, zeroInside);
       }, nullptr, As::kText, "text ab", As::kText, "text ab"},
      {"StrSz", [](RInput* t, int id) { RInput::PostMessageStrSz(t, id, u"", u"q"); }, nullptr,
       As::kText, "null", As::kText, "text q"},
      {"SzStr", [](RInput* t, int id) { RInput::PostMessageSzStr(t, id, u"p", u"r"); }, nullptr,
       As::kText, "text p", As::kText, "text r"},
      {"StrStr long", [&](RInput* t, int id) {
         // A long text beside a short one: both have to arrive, each in its own place, though they
         // differ so much in size.
         RInput::PostMessageStrStr(t, id, longText, u"short");
       }, nullptr, As::kText, longRead, As::kText, "text short"},
      {"StrInt long", [&](RInput* t, int id) { RInput::PostMessageStrInt(t, id, longText, 6); },
       nullptr, As::kText, longRead, As::kInt, "int 6"},
      {"StrBool long", [&](RInput* t, int id) {
         RInput::PostMessageStrBool(t, id, longText, true);
       }, nullptr, As::kText, longRead, As::kBool, "bool 1"},
      {"FromStrFormat long", [&](RInput* t, int id) {
         RInput::PostMessageFromStrFormat(t, id, s, longText.c_str(), format);
       }, s, As::kText, longRead, As::kFormat, "format 31.000000"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // A fresh receiver for each form, so that calls[0] can only come from this row.
    DecodingReceiver receiver;
    receiver.as1 = c.as1;
    receiver.as2 = c.as2;
    receiver.raw = &rawA;
    // The id is arbitrary but must not be 0, since posts with id 0 are dropped. Sender and
    // receiver both stay alive until the delivery, or the message would be dropped as well.
    c.post(&receiver, 40);
    RInput::DeliverQueuedMessages();
    // ASSERT rather than EXPECT, because the lines below index calls[0].
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_EQ(receiver.calls[0].id, 40);
    EXPECT_EQ(receiver.calls[0].sender, c.sender);
    EXPECT_EQ(receiver.calls[0].data1, c.data1);
    EXPECT_EQ(receiver.calls[0].data2, c.data2);
  }
}

TEST_F(RInputTest, PostedValuesAreCopiesSoThePostersVariablesMayGo) {
  DecodingReceiver receiver;
  receiver.as1 = As::kText;
  receiver.as2 = As::kBool;
  {
    // The string ends with this block, before the message is delivered. A message that held a
    // pointer to it would read a dead string.
    std::u16string text(u"whole");
    text += u'\0';
    text += u"tail";
    RInput::PostMessageStrBool(&receiver, 3, text, true);
  }
  // The whole string was copied, zero included: the handler reads up to it.
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.calls.size(), 1u);
  EXPECT_EQ(receiver.calls[0].data1, "text whole");
  EXPECT_EQ(receiver.calls[0].data2, "bool 1");
}

// Every immediate form, as its handler receives (sender, data1, data2), and
// the handler's answer passed back.
TEST_F(RInputTest, EachSendRunsTheHandlerAtOnceWithTheLockHeld) {
  TestControl sender;
  RGUIControl* s = &sender;
  int raw = 0;
  struct Case {
    const char* name;
    // Unlike the posts, a send returns the handler's own answer.
    std::function<bool(RInput*, int)> send;
    RGUIControl* sender;
    As as1;
    std::string data1;
    As as2;
    std::string data2;
  };
  // The Int and Bool forms fill the second payload with 0 and false here, where the posted Int
  // form has 2147483647. Raw pointers are passed on unchanged, as they are by the posts.
  const std::vector<Case> cases = {
      {"Id", [](RInput* t, int id) { return RInput::SendMessageId(t, id); }, nullptr, As::kNull,
       "null", As::kNull, "null"},
      {"From", [&](RInput* t, int id) { return RInput::SendMessageFrom(t, id, s); }, s, As::kNull,
       "null", As::kNull, "null"},
      {"Data", [&](RInput* t, int id) { return RInput::SendMessageData(t, id, s, &raw); }, s,
       As::kRaw, "raw", As::kNull, "null"},
      {"Message", [&](RInput* t, int id) { return RInput::SendMessage(t, id, s, &raw, &raw); }, s,
       As::kRaw, "raw", As::kRaw, "raw"},
      {"Str", [](RInput* t, int id) { return RInput::SendMessageStr(t, id, u"now"); }, nullptr,
       As::kText, "text now", As::kNull, "null"},
      // An empty text still arrives as characters, not as null.
      {"Str empty", [](RInput* t, int id) { return RInput::SendMessageStr(t, id, u""); }, nullptr,
       As::kText, "text ", As::kNull, "null"},
      {"Int", [&](RInput* t, int id) { return RInput::SendMessageInt(t, id, s, 12); }, s,
       As::kInt, "int 12", As::kInt, "int 0"},
      {"Bool", [&](RInput* t, int id) { return RInput::SendMessageBool(t, id, s, true); }, s,
       As::kBool, "bool 1", As::kBool, "bool 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both answers are tried, so a send that returned a fixed value would fail one of the rounds.
    for (bool answer : {true, false}) {
      DecodingReceiver receiver;
      receiver.as1 = c.as1;
      receiver.as2 = c.as2;
      receiver.raw = &raw;
      receiver.answer = answer;
      // No pass runs between this call and the checks, so the handler must have run inside the
      // send.
      EXPECT_EQ(c.send(&receiver, 50), answer);
      ASSERT_EQ(receiver.calls.size(), 1u);
      EXPECT_EQ(receiver.calls[0].sender, c.sender);
      EXPECT_EQ(receiver.calls[0].data1, c.data1);
      EXPECT_EQ(receiver.calls[0].data2, c.data2);
      // Not called for id 0 or a dead target.
      EXPECT_FALSE(c.send(&receiver, 0));
      EXPECT_EQ(receiver.calls.size(), 1u);
    }
  }
  // The target is deleted first and then used as an address only. A send has to find it missing
  // from the registry before it makes any call through it.
  auto* gone = new DecodingReceiver();
  delete gone;
  EXPECT_FALSE(RInput::SendMessageId(gone, 1));
  EXPECT_FALSE(RInput::SendMessageStr(nullptr, 1, u"x"));
}

TEST_F(RInputTest, TheHandlerOfASendHoldsTheApplicationLock) {
  // The answer itself carries the result: the handler returns whether the lock was held, and the
  // send passes that on.
  struct LockCheck : RInput {
    bool OnCommand(int, RGUIControl*, void*, void*) override {
      return GetAppLock().IsHeldByCurrentThread();
    }
  } receiver;
  bool held = false;
  // A new thread starts without the lock, so a true answer shows that the send took it. The test's
  // own thread must not hold the lock while it waits in join(), or neither thread could go on.
  std::thread other([&] { held = RInput::SendMessageId(&receiver, 1); });
  other.join();
  EXPECT_TRUE(held);
}

TEST_F(RInputTest, NothingIsPostedOrSentBeforeTheApplicationHasStarted) {
  Receiver receiver;
  // Two states count as not started: no application registered, and one registered whose started
  // flag is false. Posts and sends must be refused in both.
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "registered, not started" : "no application");
    app.started = false;
    RAppInterface::Register(registered ? &app : nullptr);
    RInput::PostMessageId(&receiver, 1);
    RInput::PostMessageStr(&receiver, 2, u"early");
    RInput::PostMessageInt(&receiver, 3, 1);
    EXPECT_FALSE(RInput::SendMessageId(&receiver, 4));
    EXPECT_FALSE(RInput::SendMessageStr(&receiver, 5, u"early"));
    // The count is zero at once, so the posts were refused when made and not left for the delivery
    // to sort out.
    EXPECT_EQ(RInput::GetQueuedMessageCount(), 0u);
  }
  // The delivery below runs with the application started, so an early message that had been kept
  // would reach the receiver now.
  app.started = true;
  RAppInterface::Register(&app);
  RInput::DeliverQueuedMessages();
  EXPECT_TRUE(receiver.received.empty());
  EXPECT_TRUE(RInput::SendMessageId(&receiver, 6));  // started now
}

TEST_F(RInputTest, PostsToDeadReceiversOrWithIdZeroAreDropped) {
  Receiver keep;
  auto* gone = new Receiver();
  // Posted while the target is alive, so this and the next posts are accepted and must be dropped
  // at delivery. They cover a plain message, a text with a number, a pair of 64-bit values and a
  // text with its format.
  RInput::PostMessageId(gone, 7);
  // Owned payloads of dropped messages are freed (the leak check sees it).
  RInput::PostMessageStrInt(gone, 7, u"freed with the message", 1);
  RInput::PostMessageInt64Pair(gone, 7, 1, 2);
  RInput::PostMessageFromStrFormat(gone, 7, nullptr, u"styled", RSpriteTextFormat());
  // The receiver is alive here; the id of 0 alone is the reason to drop the message.
  RInput::PostMessageId(&keep, 0);
  RInput::PostMessageStr(&keep, 8, u"kept");
  delete gone;  // between post and delivery
  RInput::PostMessageId(gone, 9);  // after its death
  RInput::PostMessageId(nullptr, 10);
  RInput::DeliverQueuedMessages();
  // Only message 8 has a live target and an id other than 0.
  ASSERT_EQ(keep.received.size(), 1u);
  EXPECT_EQ(keep.received[0].id, 8);
  EXPECT_EQ(RInput::GetQueuedMessageCount(), 0u);
}

// The message has to remember which receiver it was meant for and not just where that receiver
// stood.
TEST_F(RInputTest, AReceiverMadeLaterAtADeadTargetsAddressGetsNothing) {
  alignas(Receiver) unsigned char storage[sizeof(Receiver)];
  auto* first = new (storage) Receiver();
  RInput::PostMessageId(first, 11);
  RInput::PostMessageStrStr(first, 12, u"payload", u"copies");
  first->~Receiver();
  auto* second = new (storage) Receiver();
  // Without equal addresses the test would pass for the wrong reason.
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  // Shows that the second receiver can be reached, so the absence of 11 and 12 is due to the dead
  // target and not to a delivery that failed altogether.
  RInput::PostMessageId(second, 13);  // its own post arrives
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(second->received.size(), 1u);
  EXPECT_EQ(second->received[0].id, 13);
  second->~Receiver();
}

// A message with a sender is dropped once that sender is dead or queued for deletion. A null
// sender is not a dead one, so message 4 arrives, as does message 3 from the living control.
TEST_F(RInputTest, APostFromADeadOrPendingSenderIsDroppedOneWithoutASenderIsNot) {
  DecodingReceiver receiver;
  auto* pending = new TestControl();
  auto* deleted = new TestControl();
  TestControl alive;
  RInput::PostMessageFrom(&receiver, 1, pending);
  RInput::PostMessageFromStr(&receiver, 2, deleted, u"freed with the message");
  RInput::PostMessageFrom(&receiver, 3, &alive);
  RInput::PostMessageId(&receiver, 4);
  pending->DeleteLater();
  deleted->DeleteLater();
  // Destroys both controls before the delivery, so messages 1 and 2 have senders that no longer
  // exist.
  DeleteQueuedControls();
  // The heap may give this control the address of a deleted one; message 1 must stay dropped even
  // then.
  pending = new TestControl();  // the deletion step has run: this one waits
  RInput::PostMessageFromInt(&receiver, 5, pending, 1);
  // No deletion step follows, so at delivery this sender still has its memory and is merely marked
  // to go.
  pending->DeleteLater();
  RInput::DeliverQueuedMessages();
  std::vector<int> ids;
  for (const auto& call : receiver.calls) ids.push_back(call.id);
  EXPECT_EQ(ids, (std::vector<int>{3, 4}));
}

TEST_F(RInputTest, AControlMadeLaterAtADeadSendersAddressDoesNotRevivePosts) {
  DecodingReceiver receiver;
  alignas(TestControl) unsigned char storage[sizeof(TestControl)];
  auto* first = new (storage) TestControl();
  RInput::PostMessageFromIntInt(&receiver, 21, first, 1, 2);
  first->~TestControl();
  auto* second = new (storage) TestControl();
  // The address counts as a live control again, so a check that asked about the address alone
  // would let message 21 through.
  ASSERT_TRUE(IsControlAlive(second));
  RInput::PostMessageFrom(&receiver, 22, second);
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.calls.size(), 1u);
  EXPECT_EQ(receiver.calls[0].id, 22);
  second->~TestControl();
}

TEST_F(RInputTest, MessagesPostedByAHandlerWaitForTheNextPass) {
  Receiver receiver;
  receiver.repostId = 21;
  RInput::PostMessageId(&receiver, 20);
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.received.size(), 1u);
  // Cleared before the second pass; otherwise the handler of 21 would leave another message
  // waiting.
  receiver.repostId = 0;
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.received.size(), 2u);
  EXPECT_EQ(receiver.received[1].id, 21);
}

// A handler's data stay as they were posted while the handler posts
// enough to fill several blocks, and while it runs a pass of its own; each
// message arrives once, in post order.
TEST_F(RInputTest, AHandlersDataOutlastItsPostsAndAPassInsideIt) {
  // Keeps its own copies of the payloads from the start of the call, does work that could move or
  // reuse the message storage, and then reads the same pointers again.
  struct Poster : RInput {
    bool OnCommand(int id, RGUIControl*, void* data1, void* data2) override {
      const std::u16string text1 = data1 ? static_cast<const char16_t*>(data1) : u"";
      const int32_t value = data2 ? *static_cast<int32_t*>(data2) : 0;
      ids.push_back(id);
      // Only message 1 posts and runs a pass, so the passes go one level deep and do not nest
      // further.
      if (id == 1) {
        // Ids 1000 to 3999 here and 5000 to 7999 after the inner pass: the ranges do not overlap,
        // so the list of ids shows which batch each message came from.
        for (int i = 0; i < 3000; ++i) PostMessageStrInt(this, 1000 + i, u"a text to fill", i);
        // Takes messages 2 and 3 and the 3000 just posted, while the outer pass is still in the
        // middle of message 1.
        RInput::DeliverQueuedMessages();
        // These wait for the next pass, in blocks the pass inside has read.
        for (int i = 0; i < 3000; ++i) PostMessageStrInt(this, 5000 + i, u"more to fill", i);
      }
      // Read again after the posts and the pass inside.
      EXPECT_EQ(data1 ? std::u16string(static_cast<const char16_t*>(data1)) : u"", text1);
      EXPECT_EQ(data2 ? *static_cast<int32_t*>(data2) : 0, value);
      return true;
    }
    std::vector<int> ids;
  } receiver;
  RInput::PostMessageStrInt(&receiver, 1, u"the first", 10);
  RInput::PostMessageStrInt(&receiver, 2, u"the second", 20);
  RInput::PostMessageFromStrFormat(&receiver, 3, nullptr, u"kept whole", RSpriteTextFormat());
  RInput::DeliverQueuedMessages();
  // The pass inside took what waited, the first 3000 posts included; the
  // outer pass then takes as many more as it counted at its start (three,
  // two of which the inner pass took), and the next pass the rest.
  std::vector<int> expected = {1, 2, 3};
  // The order is 1 from the outer pass, then 2, 3 and 1000 to 3999 from the inner one.
  for (int i = 0; i < 3000; ++i) expected.push_back(1000 + i);
  // The outer pass counted three messages and has handled one itself, so it takes two more. By
  // then 5000 and 5001 are first in the queue.
  expected.push_back(5000);
  expected.push_back(5001);
  EXPECT_EQ(receiver.ids, expected);
  // 3000 of the second batch less the two that the outer pass took.
  EXPECT_EQ(RInput::GetQueuedMessageCount(), 2998u);
  RInput::DeliverQueuedMessages();
  for (int i = 2; i < 3000; ++i) expected.push_back(5000 + i);
  EXPECT_EQ(receiver.ids, expected);
}

// A receiver that an earlier handler of the pass deletes gets none of its
// waiting messages, whatever they carry (the sanitizer sees any touch).
TEST_F(RInputTest, AReceiverDeletedDuringAPassGetsNothingMore) {
  auto* doomed = new Receiver();
  struct Deleter : RInput {
    bool OnCommand(int, RGUIControl*, void*, void*) override {
      // A plain delete in the middle of a pass, with four messages for the victim still waiting.
      // The deleter gets one message, so the victim is deleted once.
      delete victim;
      return true;
    }
    Receiver* victim = nullptr;
  } deleter;
  deleter.victim = doomed;
  Receiver keep;
  // Ahead of the deleter's message, so this one is still delivered; 3 to 6 come behind it and find
  // no receiver.
  RInput::PostMessageId(doomed, 1);
  RInput::PostMessageId(&deleter, 2);
  RInput::PostMessageStrInt(doomed, 3, u"inline", 1);
  // Too long to wait inline, so that the drop is tried on this form of storage as well as on the
  // short text before it.
  RInput::PostMessageStr(doomed, 4, std::u16string(3000, u'w'));
  RInput::PostMessageFromStrFormat(doomed, 5, nullptr, u"whole", RSpriteTextFormat());
  RInput::PostMessageInt64Pair(doomed, 6, 1, 2);
  // Last in the queue: its arrival shows that the pass went on over the dropped messages.
  RInput::PostMessageId(&keep, 7);
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(keep.received.size(), 1u);
  EXPECT_EQ(keep.received[0].id, 7);
}

TEST_F(RInputTest, AnyThreadMayPostAndTheRendererPostsThroughTheHook) {
  Receiver receiver;
  std::vector<std::thread> threads;
  // Four threads post 25 messages each, 100 in all; with the renderer's post that makes 101. The
  // order between threads is left open, so only the total is checked for them.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&receiver, t] {
      for (int i = 0; i < 25; ++i) RInput::PostMessageId(&receiver, 100 + t);
    });
  }
  // All threads must have finished before the hook posts, or message 200 might not be the last
  // one.
  for (auto& thread : threads) thread.join();
  RReceiverHooks::PostMessageStr(&receiver, 200, u"from the renderer");
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(receiver.received.size(), 101u);
  EXPECT_EQ(receiver.received.back().id, 200);
  EXPECT_EQ(receiver.received.back().text1, u"from the renderer");
}

// ---- The message record.

RInputMessage FullMessage() {
  // Fills every kind of payload, with different values in the first and second of each pair, so
  // that a swapped or forgotten field shows. The record owns everything allocated here; the tests
  // do not free any of it themselves.
  RInputMessage m;
  m.iId = 5;
  m.sText1 = u"one";
  m.sText2 = u"two";
  m.pInt1 = new int32_t(1);
  m.pInt2 = new int32_t(2);
  m.pBool1 = new bool(true);
  m.pBool2 = new bool(false);
  m.pInt64First = new int64_t(64);
  m.pInt64Second = new int64_t(-64);
  // Points are arrays of two floats and quads arrays of 16 bytes, so a copy has to take the whole
  // block and not just its first element.
  m.pPoint1 = new float[2]{1, 2};
  m.pPoint2 = new float[2]{3, 4};
  m.pQuad1 = new uint8_t[16]();
  m.pQuad2 = new uint8_t[16]();
  // The last byte is the marked one: a copy that stopped short would leave it at zero.
  m.pQuad2[15] = 9;
  m.pTextList = new std::vector<std::u16string>{u"a", u"b"};
  m.pFileTask = new RFileTaskInfo();
  m.pFileTask->sSourcePath = u"/from";
  m.pFileTask->sTargetPath = u"/to";
  // The receiver's field holds a whole address.
  static_assert(sizeof(m.pFileTask->pReceiver) == sizeof(void*));
  m.pTextFormat = new RSpriteTextFormat();
  m.pTextFormat->fDefaultTextHeight = 12.0f;
  return m;
}

TEST_F(RInputTest, AssigningAMessageGivesEveryPayloadACopyOfItsOwn) {
  RInputMessage source = FullMessage();
  // Into an empty record: every payload is made.
  RInputMessage made;
  // Made before the first number of the source changes to 11, so this copy holds 1 and must not
  // follow the later change.
  made.Assign(source);
  // Into a full one: assigned in place, the same blocks kept.
  RInputMessage inPlace = FullMessage();
  // Remembered to show that Assign() writes into a block the record already has instead of
  // replacing it.
  int32_t* keptBlock = inPlace.pInt1;
  *source.pInt1 = 11;
  inPlace.Assign(source);
  EXPECT_EQ(inPlace.pInt1, keptBlock);
  EXPECT_EQ(*inPlace.pInt1, 11);
  // Both ways of assigning must end in the same content. The first number is left out, since the
  // two copies were taken at different times and hold 1 and 11.
  for (RInputMessage* copy : {&made, &inPlace}) {
    EXPECT_EQ(copy->iId, 5);
    // Separate blocks matter because each record frees its own: a shared one would be freed twice.
    EXPECT_NE(copy->pInt2, source.pInt2);
    EXPECT_NE(copy->pTextList, source.pTextList);
    EXPECT_NE(copy->pFileTask, source.pFileTask);
    EXPECT_NE(copy->pTextFormat, source.pTextFormat);
    EXPECT_EQ(copy->sText2, u"two");
    EXPECT_EQ(*copy->pInt64Second, -64);
    EXPECT_EQ(copy->pPoint2[1], 4.0f);
    EXPECT_EQ(copy->pQuad2[15], 9);
    EXPECT_EQ(*copy->pTextList, (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(copy->pFileTask->sTargetPath, u"/to");
    EXPECT_EQ(copy->pTextFormat->fDefaultTextHeight, 12.0f);
  }
  // From an empty record: every payload freed (the leak check sees the rest).
  made.Assign(RInputMessage());
  // An absent payload in the source is copied too: the target's block is freed and its pointer
  // goes back to null, so nothing of the earlier content is left.
  EXPECT_EQ(made.pInt1, nullptr);
  EXPECT_EQ(made.pQuad1, nullptr);
  EXPECT_EQ(made.pTextList, nullptr);
  EXPECT_EQ(made.pFileTask, nullptr);
  EXPECT_EQ(made.pTextFormat, nullptr);
  EXPECT_TRUE(made.sText1.empty());
  // Copies and moves.
  RInputMessage copied(source);
  EXPECT_EQ(*copied.pInt1, 11);
  RInputMessage moved(std::move(copied));
  // The move takes the blocks over and leaves null behind, so the destructor of the emptied record
  // has nothing to free.
  EXPECT_EQ(copied.pInt1, nullptr);
  EXPECT_EQ(*moved.pInt1, 11);
  // The target already owns a full set of payloads, which this must free and not leak before it
  // takes over the blocks of inPlace.
  moved = std::move(inPlace);
  EXPECT_EQ(inPlace.pTextFormat, nullptr);
  EXPECT_EQ(moved.pTextFormat->fDefaultTextHeight, 12.0f);
  // Frees the payloads and sets the pointers to null, so the record's destructor does not free
  // them a second time.
  moved.Clear();
  EXPECT_EQ(moved.pPoint1, nullptr);
  EXPECT_TRUE(moved.sText2.empty());
}

}  // namespace
