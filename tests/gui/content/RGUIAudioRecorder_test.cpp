// The audio recorder driven as a recording service and a user would: the
// service's messages posted to it and delivered by whole frames, what
// reaches the service's receiver and the action bar, the meters' clips,
// Escape and the modal pointer handling through the input ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIAudioRecorder.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIStaticText.h"
#include "tests/gui/content/ContentOverlayTestSupport.h"

namespace {

// Outcome ids handed to Open. They differ from every id the recorder handles itself (100 to 102
// and -906 to -900), so a post found at the receiver can only be an answer.
constexpr int kRecorded = 501;
constexpr int kFailed = 502;
constexpr int kCancelled = 503;

struct Posted {
  int id = 0;
  std::u16string text;
  // Memberwise equality lets whole vectors of posts be compared, so a missing, extra or reordered
  // post fails as well as a wrong text.
  bool operator==(const Posted&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when it prints a mismatch, so it has to stay
// in the namespace of Posted.
std::ostream& operator<<(std::ostream& out, const Posted& p) {
  return out << "{" << p.id << ", \"" << RStringUtils::ToUTF8(p.text) << "\"}";
}

// The recording service's side: what the recorder tells it.
class ServiceReceiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    // The text is copied out of data1 during the call. A post without text is stored as an empty
    // string, so the expectations can't tell null from empty.
    posted.push_back({id, data1 ? static_cast<const char16_t*>(data1) : u""});
    return true;
  }
  std::vector<Posted> posted;
};

class AudioRecorderTest : public ContentOverlayTest {
 protected:
  void SetUp() override {
    ContentOverlayTest::SetUp();
    service = new ServiceReceiver();
    recorder = static_cast<RGUIAudioRecorder*>(CreateControlByType(RGUIAudioRecorder::kType, true));
    ASSERT_NE(recorder, nullptr);
  }
  void TearDown() override {
    // A recorder that closed has already been destroyed and the pointer dangles, so it is asked
    // about before it is touched. The service is under no parent here and has to be deleted by
    // hand.
    if (IsControlAlive(recorder)) recorder->DeleteLater();
    service->DeleteLater();
    ContentOverlayTest::TearDown();
  }

  // The recording flag is set after Open and before any message is posted, because the recorded
  // message (-902) is answered differently with and without it. The one frame at the end does the
  // layout.
  void OpenAndLayOut(bool hasRecording = false) {
    recorder->Open(service, kRecorded, kFailed, kCancelled);
    recorder->SetHasRecording(hasRecording);
    ShellFrame();
  }
  // Frames enough for a post, its answer's post and the deletion step.
  void Settle() { ShellFrames(4); }

  ServiceReceiver* service = nullptr;
  RGUIAudioRecorder* recorder = nullptr;
};

struct MessageCase {
  const char* name;
  int id;
  const char16_t* text;  // null: no text
  bool hasRecording;
  // What the receiver must have got, in order; empty means that the recorder told it nothing.
  std::vector<Posted> posts;
  std::vector<std::u16string> bars;
  bool openAfter;
  // Compared only in rows that stay open; a closed recorder has no line left to read.
  const char16_t* nameLine;
};

// The rows up to the first closing one run on the same recorder, opened again each time, so their
// order matters. The two -902 rows differ in hasRecording alone: with it the path goes out under
// kRecorded, without it kCancelled goes out with no text and the bar reports a failure.
const std::vector<MessageCase> kMessages = {
    {"record button", 100, nullptr, false, {}, {}, true, u""},
    {"cancel button", 101, nullptr, false, {}, {}, true, u""},
    {"done button", 102, nullptr, false, {}, {}, true, u""},
    {"reset", -906, nullptr, false, {}, {}, true, u""},
    {"file name", -905, u"/home/u/AudioRecordings/take 1.wav", false, {}, {}, true, u"take 1.wav"},
    {"file name stored elsewhere", -905, u"C:\\rec\\b.wav", false, {}, {}, true, u"b.wav"},
    {"cancelled", -904, nullptr, false, {{kCancelled, u""}}, {u"Recording canceled."}, false,
     u""},
    {"failed with a reason", -903, u"no device", false, {{kFailed, u""}},
     {u"Recording failed. no device"}, false, u""},
    {"failed without a reason", -903, nullptr, false, {{kFailed, u""}}, {u"Recording failed. "},
     false, u""},
    {"recorded", -902, u"/r/take.wav", true, {{kRecorded, u"/r/take.wav"}}, {}, false, u""},
    {"recorded without a recording", -902, u"/r/take.wav", false, {{kCancelled, u""}},
     {u"Recording failed."}, false, u""},
};

TEST_F(AudioRecorderTest, EachMessageOfTheServiceHasItsEffect) {
  for (const MessageCase& c : kMessages) {
    SCOPED_TRACE(c.name);
    // The row before may have closed the recorder and so destroyed it; an open one is kept and
    // reused.
    if (!IsControlAlive(recorder)) {
      recorder = static_cast<RGUIAudioRecorder*>(CreateControlByType(RGUIAudioRecorder::kType, true));
    }
    service->posted.clear();
    Bars().clear();
    OpenAndLayOut(c.hasRecording);
    // A row without text is posted by id alone, so that the handler's path for a missing text is
    // run, not the one for an empty text.
    if (c.text) {
      RInput::PostMessageStr(recorder, c.id, c.text);
    } else {
      RInput::PostMessageId(recorder, c.id);
    }
    Settle();
    EXPECT_EQ(service->posted, c.posts);
    EXPECT_EQ(Bars(), c.bars);
    if (c.openAfter) {
      ASSERT_TRUE(IsControlAlive(recorder));
      EXPECT_TRUE(recorder->IsOpen());
      EXPECT_TRUE(recorder->bVisible);
      EXPECT_EQ(std::u16string(recorder->GetNameLine()->GetText()), c.nameLine);
    } else {
      // Closed, it went at the next draw.
      EXPECT_FALSE(IsControlAlive(recorder));
    }
  }
}

TEST_F(AudioRecorderTest, IdsOutsideTheTableAreNotHandled) {
  // The nearest neighbours of both handled ranges, and 0 between them. OnCommand is called
  // directly because its return value is what counts here.
  for (const int id : {103, 99, -907, -899, 0}) {
    EXPECT_FALSE(recorder->OnCommand(id, nullptr, nullptr, nullptr)) << id;
  }
}

TEST_F(AudioRecorderTest, ClosedWithoutAReceiverThePostsGoNowhere) {
  // No recording is flagged either, so the recorded message ends as a failure: the bar still says
  // so and the recorder still goes, though nobody is told.
  recorder->Open(nullptr, 0, 0, 0);
  ShellFrame();
  RInput::PostMessageStr(recorder, RGUIAudioRecorder::kRecordedId, u"/r/take.wav");
  Settle();
  EXPECT_TRUE(service->posted.empty());
  EXPECT_EQ(Bars(), std::vector<std::u16string>{u"Recording failed."});
  EXPECT_FALSE(IsControlAlive(recorder));
}

struct LevelCase {
  const char* name;
  int id;
  int imageLevel;
  int fillLevel;
  // The uncovered share of the track (from the bottom) for the image and
  // the fill.
  float imageShown;
  float fillShown;
};

// Levels run from -160 (nothing shown) to 20 (all shown), a span of 180. So -70 shows (-70 + 160)
// / 180 = 0.5 and -115 shows 45 / 180 = 0.25, while -200 and 40 are clamped to the ends.
const std::vector<LevelCase> kLevels = {
    {"left, out of range both ways", -900, -200, 40, 0.0f, 1.0f},
    {"right, out of range both ways", -901, 40, -200, 1.0f, 0.0f},
    {"left, the ends", -900, -160, 20, 0.0f, 1.0f},
    {"right, half and a quarter", -901, -70, -115, 0.5f, 0.25f},
};

TEST_F(AudioRecorderTest, LevelsAreClampedAndUncoverTheirMeterFromTheBottom) {
  OpenAndLayOut();
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.name);
    RInput::PostMessageFromIntInt(recorder, c.id, nullptr, c.imageLevel, c.fillLevel);
    ShellFrame();
    const int meter = c.id == RGUIAudioRecorder::kLeftLevelsId ? 0 : 1;
    const RRectF track = recorder->GetMeterTrack(meter).GetRect();
    const float h = track.bottom - track.top;
    // With a track of no height each share would be 0 and the comparisons below would prove
    // nothing.
    ASSERT_GT(h, 0);
    const RRectF image = recorder->GetImageClip(meter);
    const RRectF fill = recorder->GetFillClip(meter);
    EXPECT_NEAR(image.bottom - image.top, h * c.imageShown, 0.01f);
    EXPECT_NEAR(fill.bottom - fill.top, h * c.fillShown, 0.01f);
    // The height alone would also fit a clip hanging from the top; the equal bottoms show that the
    // meter is uncovered upwards.
    EXPECT_FLOAT_EQ(image.bottom, track.bottom);
    EXPECT_FLOAT_EQ(fill.bottom, track.bottom);
    EXPECT_FLOAT_EQ(image.left, track.left);
    EXPECT_FLOAT_EQ(image.right, track.right);
  }
}

TEST_F(AudioRecorderTest, LevelsBeforeALayoutFollowTheMeterToItsPlace) {
  recorder->Open(service, kRecorded, kFailed, kCancelled);
  // Posted before the first frame, so the levels can't rely on a finished layout. The later change
  // of screen moves the track, and the clips must follow without new levels: -70 puts the image's
  // top at mid-track, 20 uncovers the whole fill.
  RInput::PostMessageFromIntInt(recorder, RGUIAudioRecorder::kRightLevelsId, nullptr, -70, 20);
  ShellFrame();
  SetScreenRect({0, 0, 500, 700});
  ShellFrame();
  const RRectF track = recorder->GetMeterTrack(1).GetRect();
  const RRectF image = recorder->GetImageClip(1);
  const RRectF fill = recorder->GetFillClip(1);
  EXPECT_FLOAT_EQ(image.top, (track.top + track.bottom) / 2);
  EXPECT_EQ(fill, track);
}

enum class Gesture { kEscape, kClickDone, kClickCancel, kClickRecord };

struct ResetCase {
  const char* name;
  Gesture gesture;
};

const std::vector<ResetCase> kResets = {
    {"escape acts as done", Gesture::kEscape},
    {"done", Gesture::kClickDone},
    {"cancel", Gesture::kClickCancel},
    {"the record button", Gesture::kClickRecord},
};

// All gestures act on one open recorder. Each row first shows the meters and blanks the icon, so
// that the reset has something to undo and can't pass on the state left by the row before.
TEST_F(AudioRecorderTest, EscapeAndEachButtonResetTheControls) {
  OpenAndLayOut();
  for (const ResetCase& c : kResets) {
    SCOPED_TRACE(c.name);
    RInput::PostMessageFromIntInt(recorder, RGUIAudioRecorder::kLeftLevelsId, nullptr, -70, -70);
    ShellFrame();
    RGUIButton* record = recorder->GetRecordButton();
    record->SetIcon(u"");
    ASSERT_TRUE(recorder->GetMeterTrack(0).IsVisible());

    below.clear();
    const auto click = [&](const RGUIControl* button) {
      const RPointF p = CentreOf(recorder, button);
      Click(p.x, p.y);
    };
    switch (c.gesture) {
      case Gesture::kEscape:
        Key(9999);
        break;
      case Gesture::kClickDone:
        click(recorder->GetDoneButton());
        break;
      case Gesture::kClickCancel:
        click(recorder->GetCancelButton());
        break;
      case Gesture::kClickRecord:
        click(record);
        break;
    }
    ShellFrames(2);
    // Escape and the clicks are consumed by the open recorder; nothing gets to the control
    // beneath.
    EXPECT_TRUE(below.empty());
    ASSERT_TRUE(IsControlAlive(recorder));
    EXPECT_TRUE(recorder->IsOpen());
    EXPECT_TRUE(record->bVisible);
    EXPECT_TRUE(record->bEnabled);
    EXPECT_EQ(record->GetIconName(), u"Icons/Simple/64x64/Record");
    EXPECT_FALSE(recorder->GetMeterTrack(0).IsVisible());
    // Neither done nor cancel closes the dialog or tells the receiver anything. That happens only
    // when the service's own message arrives, as in the table of messages.
    EXPECT_TRUE(service->posted.empty());
  }
}

struct PointerCase {
  const char* name;
  // False leaves the recorder as created, never opened, so it must let everything through.
  bool open;
  uint32_t message;
  float x;
  float y;
  bool reachesBelow;
};

// A screen larger than the dialog's 2000 x 2000: it stands at (300, 200).
const std::vector<PointerCase> kPointers = {
    {"press beside the open dialog", true, 513, 100, 100, false},
    {"move beside the open dialog", true, 512, 2450, 2300, false},
    {"press on the open dialog's empty part", true, 513, 1300, 2100, false},
    {"key down while open", true, 256, 0, 0, true},
    {"character while open", true, 258, 0, 0, true},
    {"escape while hidden", false, 9999, 0, 0, true},
    {"press while hidden", false, 513, 1300, 1200, true},
};

TEST_F(AudioRecorderTest, WhileOpenPointersGoNowhereElseAndKeysPassOn) {
  SetScreenRect({0, 0, 2400, 2600});
  for (const PointerCase& c : kPointers) {
    SCOPED_TRACE(c.name);
    if (c.open) {
      OpenAndLayOut();
      ASSERT_FLOAT_EQ(recorder->iRelativeX, 300);
      ASSERT_FLOAT_EQ(recorder->iRelativeY, 200);
    }
    below.clear();
    // Pointer messages go in with a position, all others as keys. A press is followed by its
    // release so that no button stays held into the next row.
    if (c.message == 512 || c.message == 513) {
      Push(c.message, c.x, c.y);
      if (c.message == 513) Release(c.x, c.y);
    } else {
      Key(c.message);
    }
    EXPECT_EQ(!below.empty(), c.reachesBelow);
    if (c.open) {
      recorder->Close();
      ShellFrame();
      // Close destroys the recorder by the next frame, so the following row needs a new one.
      // Hidden rows leave theirs in place.
      recorder = static_cast<RGUIAudioRecorder*>(CreateControlByType(RGUIAudioRecorder::kType, true));
    }
  }
}

TEST_F(AudioRecorderTest, LaidOutOnTheScreen) {
  OpenAndLayOut();
  // 800 x 600 at scale 1: the whole screen.
  EXPECT_FLOAT_EQ(recorder->iWidth, 800);
  EXPECT_FLOAT_EQ(recorder->iHeight, 600);
  const RGUIButton* cancel = recorder->GetCancelButton();
  const RGUIButton* done = recorder->GetDoneButton();
  const RGUIButton* title = recorder->GetTitle();
  // The rectangles are given as top, left, bottom, right: the cancel button is 100 wide and 50
  // high, 5 from the top left corner.
  EXPECT_EQ(RRectF({5, 5, 55, 105}), RRectF({cancel->iRelativeY, cancel->iRelativeX,
                                             cancel->iRelativeY + cancel->iHeight,
                                             cancel->iRelativeX + cancel->iWidth}));
  EXPECT_FLOAT_EQ(done->iRelativeX, 800 - 105);
  EXPECT_FLOAT_EQ(title->iRelativeX, 100);
  // From 100 to 700, which leaves the same 100 free on either side for the cancel and done
  // buttons.
  EXPECT_FLOAT_EQ(title->iWidth, 600);
  EXPECT_EQ(std::u16string(title->GetText()), u"Record Audio");
  EXPECT_EQ(std::u16string(recorder->GetTimeLine()->GetText()), u"00:00:00.000");
  // Microphone height: 600 - (30 + 150) = 420, at most 400.
  EXPECT_FLOAT_EQ(recorder->GetMeterTrack(0).GetHeight(), 400);
  EXPECT_FLOAT_EQ(recorder->GetMeterTrack(1).GetHeight(), 400);
  const RGUIButton* record = recorder->GetRecordButton();
  EXPECT_FLOAT_EQ(record->iWidth, record->iHeight);
  EXPECT_LE(record->iWidth, 100);
}

}  // namespace
