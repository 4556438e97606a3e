// Input translation: keys, characters, buttons, cursor, wheel and touch
// messages against the records they must make, as tables.
#include "app/RInputTranslation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gui/core/RPointerState.h"

namespace {

// Short aliases for the modifier bits, so that a table row can combine them with | and still fit
// on a line.
constexpr int kShift = kModShift;
constexpr int kCtrl = kModControl;
constexpr int kAlt = kModAlt;
constexpr int kCaps = kModCapsLock;
constexpr int kNum = kModNumLock;

// One row: the three arguments handed to Key() and the record expected back. When message is 0
// Key() has to return nothing, and the columns after it are not read.
struct KeyCase {
  const char* name;
  int key;
  int action;
  int mods;
  uint32_t message;  // 0: no record
  uint32_t code;
  bool shift, ctrl, alt, caps, num;
};

// A key becomes a 256 record when it navigates or edits, or when Ctrl, Alt or Super is held. A
// letter with Shift or a lock alone makes none. Escape is the odd one out, with message 9999 and
// code 0. A release makes no record, while a repeat makes the same one as a press.
TEST(RInputTranslation, KeysMakeNavigationAndShortcutRecordsOnly) {
  // Two rows show that flags are not a plain copy of the mods. Alt+Ctrl+X sets bAlt but leaves
  // bControl false, so Alt hides Ctrl, and Super+S makes a record with no flag set at all. On the
  // keypad the Num Lock bit decides: 8 gives code 38, the same as the Up arrow, without it and
  // nothing with it, whereas keypad Enter gives 13 even with Num Lock on.
  const KeyCase cases[] = {
      {"Ctrl+S", GLFW_KEY_S, GLFW_PRESS, kCtrl, 256, 83, false, true, false, false, false},
      {"Shift+A", GLFW_KEY_A, GLFW_PRESS, kShift, 0, 0, false, false, false, false, false},
      {"plain A", GLFW_KEY_A, GLFW_PRESS, 0, 0, 0, false, false, false, false, false},
      {"Alt+Ctrl+X", GLFW_KEY_X, GLFW_PRESS, kAlt | kCtrl, 256, 88, false, false, true, false,
       false},
      {"Super+S", GLFW_KEY_S, GLFW_PRESS, kModSuper, 256, 83, false, false, false, false, false},
      {"Ctrl+S repeat", GLFW_KEY_S, GLFW_REPEAT, kCtrl, 256, 83, false, true, false, false, false},
      {"Ctrl+S release", GLFW_KEY_S, GLFW_RELEASE, kCtrl, 0, 0, false, false, false, false,
       false},
      // Lock bits alone are no modifier: with Caps Lock on a letter stays text.
      {"A with Caps Lock", GLFW_KEY_A, GLFW_PRESS, kCaps, 0, 0, false, false, false, false, false},
      {"A with both locks", GLFW_KEY_A, GLFW_PRESS, kCaps | kNum | kShift, 0, 0, false, false,
       false, false, false},
      {"Caps Lock key", GLFW_KEY_CAPS_LOCK, GLFW_PRESS, kCaps, 0, 0, false, false, false, false,
       false},
      {"Num Lock key", GLFW_KEY_NUM_LOCK, GLFW_PRESS, kNum, 0, 0, false, false, false, false,
       false},
      {"Ctrl+S with Caps Lock", GLFW_KEY_S, GLFW_PRESS, kCtrl | kCaps, 256, 83, false, true,
       false, true, false},
      {"keypad 8, Num Lock off", GLFW_KEY_KP_8, GLFW_PRESS, 0, 256, 38, false, false, false,
       false, false},
      {"keypad 8, Num Lock on", GLFW_KEY_KP_8, GLFW_PRESS, kNum, 0, 0, false, false, false, false,
       false},
      {"keypad 0, Num Lock off", GLFW_KEY_KP_0, GLFW_PRESS, 0, 256, 45, false, false, false,
       false, false},
      {"keypad decimal, Num Lock off", GLFW_KEY_KP_DECIMAL, GLFW_PRESS, 0, 256, 46, false, false,
       false, false, false},
      {"keypad 5, Num Lock off", GLFW_KEY_KP_5, GLFW_PRESS, 0, 0, 0, false, false, false, false,
       false},
      {"keypad 3 with Shift", GLFW_KEY_KP_3, GLFW_PRESS, kShift, 256, 34, true, false, false,
       false, false},
      {"keypad Enter", GLFW_KEY_KP_ENTER, GLFW_PRESS, kNum, 256, 13, false, false, false, false,
       true},
      {"Enter", GLFW_KEY_ENTER, GLFW_PRESS, 0, 256, 13, false, false, false, false, false},
      {"Tab", GLFW_KEY_TAB, GLFW_PRESS, 0, 256, 9, false, false, false, false, false},
      {"Backspace", GLFW_KEY_BACKSPACE, GLFW_PRESS, 0, 256, 8, false, false, false, false, false},
      {"Shift+Home", GLFW_KEY_HOME, GLFW_PRESS, kShift, 256, 36, true, false, false, false,
       false},
      {"End", GLFW_KEY_END, GLFW_PRESS, 0, 256, 35, false, false, false, false, false},
      {"Page Up", GLFW_KEY_PAGE_UP, GLFW_PRESS, 0, 256, 33, false, false, false, false, false},
      {"Right", GLFW_KEY_RIGHT, GLFW_PRESS, 0, 256, 39, false, false, false, false, false},
      {"Escape", GLFW_KEY_ESCAPE, GLFW_PRESS, 0, 9999, 0, false, false, false, false, false},
      {"F5 alone", GLFW_KEY_F5, GLFW_PRESS, 0, 0, 0, false, false, false, false, false},
      {"unknown key with Ctrl", GLFW_KEY_UNKNOWN, GLFW_PRESS, kCtrl, 0, 0, false, false, false,
       false, false},
  };
  // One translator serves the whole table, so a row also checks that the keys before it left
  // nothing behind that changes its result.
  RInputTranslator translator;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RInputEvent> e = translator.Key(c.key, c.action, c.mods, 777);
    // For these rows the absence of a record is the whole check; the continue keeps the code below
    // from reading an empty optional.
    if (c.message == 0) {
      EXPECT_FALSE(e.has_value());
      continue;
    }
    // An ASSERT, because the next lines dereference the optional. It ends the test at the first
    // missing record instead of reading one that is not there.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->uMessage, c.message);
    EXPECT_EQ(e->uParam, c.code);
    // The time is the caller's argument, passed through unchanged.
    EXPECT_EQ(e->tTime, 777);
    EXPECT_EQ(e->bShift, c.shift);
    EXPECT_EQ(e->bControl, c.ctrl);
    EXPECT_EQ(e->bAlt, c.alt);
    EXPECT_EQ(e->bCapsLock, c.caps);
    EXPECT_EQ(e->bNumLock, c.num);
    // A key has no place on the screen, so its record must not claim one; wheel, button and cursor
    // records do.
    EXPECT_FALSE(e->bHasPosition);
  }
}

// The map editor's shortcuts arrive as the virtual-key codes its key table
// reads, with their modifiers.
TEST(RInputTranslation, TheMapEditorsShortcutsKeepTheirCodesAndModifiers) {
  // No row here has message 0, so the loop can demand a record every time. Letters keep their
  // upper-case code whatever Shift does: Ctrl+V and Ctrl+Shift+V both give 86 and differ only in
  // bShift. The arrows run 37 to 40 in the order left, up, right, down. Ctrl with Shift keeps both
  // flags, unlike Ctrl with Alt in the table above.
  const KeyCase cases[] = {
      {"Backspace", GLFW_KEY_BACKSPACE, GLFW_PRESS, 0, 256, 8, false, false, false, false, false},
      {"Ctrl+Enter", GLFW_KEY_ENTER, GLFW_PRESS, kCtrl, 256, 13, false, true, false, false,
       false},
      {"Ctrl+Space", GLFW_KEY_SPACE, GLFW_PRESS, kCtrl, 256, 32, false, true, false, false,
       false},
      {"Ctrl+Insert", GLFW_KEY_INSERT, GLFW_PRESS, kCtrl, 256, 45, false, true, false, false,
       false},
      {"Alt+Left", GLFW_KEY_LEFT, GLFW_PRESS, kAlt, 256, 37, false, false, true, false, false},
      {"Alt+Up", GLFW_KEY_UP, GLFW_PRESS, kAlt, 256, 38, false, false, true, false, false},
      {"Alt+Right", GLFW_KEY_RIGHT, GLFW_PRESS, kAlt, 256, 39, false, false, true, false, false},
      {"Alt+Down", GLFW_KEY_DOWN, GLFW_PRESS, kAlt, 256, 40, false, false, true, false, false},
      {"Delete", GLFW_KEY_DELETE, GLFW_PRESS, 0, 256, 46, false, false, false, false, false},
      {"Ctrl+A", GLFW_KEY_A, GLFW_PRESS, kCtrl, 256, 65, false, true, false, false, false},
      {"Ctrl+C", GLFW_KEY_C, GLFW_PRESS, kCtrl, 256, 67, false, true, false, false, false},
      {"Ctrl+S", GLFW_KEY_S, GLFW_PRESS, kCtrl, 256, 83, false, true, false, false, false},
      {"Ctrl+V", GLFW_KEY_V, GLFW_PRESS, kCtrl, 256, 86, false, true, false, false, false},
      {"Ctrl+Shift+V", GLFW_KEY_V, GLFW_PRESS, kCtrl | kShift, 256, 86, true, true, false, false,
       false},
      {"Ctrl+X", GLFW_KEY_X, GLFW_PRESS, kCtrl, 256, 88, false, true, false, false, false},
      {"Ctrl+Y", GLFW_KEY_Y, GLFW_PRESS, kCtrl, 256, 89, false, true, false, false, false},
      {"Ctrl+Z", GLFW_KEY_Z, GLFW_PRESS, kCtrl, 256, 90, false, true, false, false, false},
      {"Ctrl+Shift+Z", GLFW_KEY_Z, GLFW_PRESS, kCtrl | kShift, 256, 90, true, true, false, false,
       false},
  };
  // Only code, message and the three held modifiers matter to a shortcut here; time, lock flags
  // and position are left to the previous test.
  RInputTranslator translator;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RInputEvent> e = translator.Key(c.key, c.action, c.mods, 5);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->uMessage, c.message);
    EXPECT_EQ(e->uParam, c.code);
    EXPECT_EQ(e->bShift, c.shift);
    EXPECT_EQ(e->bControl, c.ctrl);
    EXPECT_EQ(e->bAlt, c.alt);
  }
}

// uParam holds the code point even where sText stays empty, so a reader of the record must not
// take a non-zero uParam as proof that there is text.
TEST(RInputTranslation, CharactersCarryTheCodePointAndItsText) {
  // Text is UTF-16, so a code point above 0xFFFF takes two units: 0x1F600 becomes D83D DE00.
  // 0x10FFFF is the last valid code point and 0x110000 the first past it. 0xDC00 is half of a
  // surrogate pair and no character by itself.
  const struct {
    uint32_t cp;
    std::u16string text;
  } cases[] = {{'A', u"A"},
               {'8', u"8"},
               {0x20AC, u"\u20AC"},
               {0x1F600, u"\U0001F600"},
               {0x10FFFF, u"\U0010FFFF"},
               // No character: the code alone, no text.
               {0xDC00, u""},
               {0x110000, u""}};
  for (const auto& [cp, text] : cases) {
    SCOPED_TRACE(cp);
    // Called on the class, not on an object: a character depends on no earlier input.
    const RInputEvent e = RInputTranslator::Char(cp, 42);
    EXPECT_EQ(e.uMessage, 258u);
    EXPECT_EQ(e.uParam, cp);
    EXPECT_EQ(e.sText, text);
    EXPECT_EQ(e.tTime, 42);
    EXPECT_FALSE(e.bHasPosition);
    // Char() is given no modifiers, so it has none to report, not even for a capital letter.
    EXPECT_FALSE(e.bShift || e.bControl || e.bAlt || e.bCapsLock || e.bNumLock);
  }
}

// One wheel step counts as 120, stored in the upper 16 bits of uParam with the lower 16 left at
// zero. An offset of zero still makes a record.
TEST(RInputTranslation, WheelPutsTheDeltaInTheHighWord) {
  // Half a step is 0.5 * 120 = 60, and -0.26 * 120 = -31.2 is stored as -31. The last two rows
  // match a clamp to the 32-bit range before the low 16 bits are taken: 0x7FFFFFFF ends in FFFF,
  // which reads as -1, and 0x80000000 ends in 0000, which reads as 0.
  const struct {
    double offset;
    int16_t high;
  } cases[] = {{-1.0, -120}, {1.0, 120}, {0.5, 60}, {-0.26, -31}, {0.0, 0}, {3.0, 360},
               // Saturated, never an overflowing conversion.
               {1e12, -1}, {-1e300, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    RInputTranslator translator;
    const std::optional<RInputEvent> e = translator.Scroll(30, 40, c.offset, kCtrl | kAlt, 5);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->uMessage, 522u);
    // The cast to a signed 16-bit type brings the sign back: -120 is stored as 0xFF88, and without
    // the cast it would read as 65416.
    EXPECT_EQ(static_cast<int16_t>(e->uParam >> 16), c.high);
    EXPECT_EQ(e->uParam & 0xFFFFu, 0u);
    EXPECT_TRUE(e->bHasPosition);
    EXPECT_EQ(e->fX, 30);
    EXPECT_EQ(e->fY, 40);
    EXPECT_TRUE(e->bAlt);
    // Ctrl was passed together with Alt and is hidden by it, as for keys.
    EXPECT_FALSE(e->bControl);
  }
}

// The arguments of one MouseButton() call; the modifiers and the time are the same for all steps
// and are set in the loop.
struct ButtonStep {
  int button;
  int action;
  double x;
  double y;
};

// A sequence of calls and what it must produce. A step that makes no record adds nothing to
// messages or positions, so these can be shorter than steps.
struct ButtonCase {
  const char* name;
  std::vector<ButtonStep> steps;
  std::vector<uint32_t> messages;
  std::vector<RPointF> positions;
};

// There is one flag for both buttons, not one each. With left down, a right press makes nothing
// because the flag is already set. The right release then clears it and is reported as 517, and
// the left release finds it clear and is silent.
TEST(RInputTranslation, ButtonsShareOnePressedFlag) {
  constexpr int L = GLFW_MOUSE_BUTTON_LEFT;
  constexpr int R = GLFW_MOUSE_BUTTON_RIGHT;
  constexpr int M = GLFW_MOUSE_BUTTON_MIDDLE;
  constexpr int P = GLFW_PRESS;
  constexpr int U = GLFW_RELEASE;
  // The two negative cases differ on purpose. A press outside is dropped and does not set the
  // flag, so the later release at 10, 10 has nothing to end. A release outside must still end its
  // press, so it is reported at the last known position, 20, 30.
  const ButtonCase cases[] = {
      {"left click", {{L, P, 5, 6}, {L, U, 7, 8}}, {513, 514}, {{5, 6}, {7, 8}}},
      {"right click", {{R, P, 5, 6}, {R, U, 5, 6}}, {516, 517}, {{5, 6}, {5, 6}}},
      {"left down, right down, right up, left up",
       {{L, P, 1, 1}, {R, P, 1, 1}, {R, U, 1, 1}, {L, U, 1, 1}},
       {513, 517},
       {{1, 1}, {1, 1}}},
      {"release without press", {{L, U, 3, 3}}, {}, {}},
      {"middle button", {{M, P, 3, 3}, {M, U, 3, 3}}, {}, {}},
      {"press at a negative position is dropped",
       {{L, P, -5, 10}, {L, P, 10, -1}, {L, U, 10, 10}},
       {},
       {}},
      {"release at a negative position uses the last position",
       {{L, P, 20, 30}, {L, U, -4, -4}},
       {513, 514},
       {{20, 30}, {20, 30}}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new translator for each case, since the pressed flag lives in it and would carry over.
    RInputTranslator translator;
    std::vector<uint32_t> messages;
    std::vector<RPointF> positions;
    for (const ButtonStep& s : c.steps) {
      if (auto e = translator.MouseButton(s.button, s.action, kShift, s.x, s.y, 9)) {
        messages.push_back(e->uMessage);
        positions.push_back({e->fX, e->fY});
        EXPECT_TRUE(e->bHasPosition);
        EXPECT_TRUE(e->bShift);
        EXPECT_EQ(e->iPointerCount, 1);
        EXPECT_EQ(e->tTime, 9);
      }
    }
    EXPECT_EQ(messages, c.messages);
    // The sizes must match before the loop indexes both lists with the same i.
    ASSERT_EQ(positions.size(), c.positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
      EXPECT_EQ(positions[i].x, c.positions[i].x);
      EXPECT_EQ(positions[i].y, c.positions[i].y);
    }
    // Every sequence in the table must end with the flag clear, including those in which a press
    // was dropped.
    EXPECT_FALSE(translator.IsButtonDown());
  }
}

// Pointer records also update state outside the translator, which other code reads through free
// functions. Setting the touch count to 0 first makes the 1 read later proof that CursorPos()
// wrote it.
TEST(RInputTranslation, PointerRecordsWriteTheSharedPointerState) {
  RInputTranslator translator;
  SetActiveTouchCount(0);
  const std::optional<RInputEvent> move = translator.CursorPos(12.5, 40, kCtrl | kAlt, 3);
  ASSERT_TRUE(move.has_value());
  EXPECT_EQ(move->uMessage, 512u);
  EXPECT_TRUE(move->bAlt);
  EXPECT_FALSE(move->bControl);
  EXPECT_EQ(GetActiveTouchCount(), 1);
  EXPECT_EQ(GetLastPointerPosition().x, 12.5f);
  EXPECT_EQ(GetLastPointerPosition().y, 40.0f);
  EXPECT_EQ(translator.GetMapPointerPos().x, 12.5f);

  // A dropped press does not move the pointer.
  EXPECT_FALSE(translator.MouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0, -1, 5, 4));
  // The press came with x = -1. Had it been stored before being rejected, this would no longer
  // read 12.5.
  EXPECT_EQ(GetLastPointerPosition().x, 12.5f);
}

// ---- Touch ----

RTouchInput Finger(float x, float y, uint32_t flags) { return {x * 100, y * 100, flags}; }

// Flags of a contact, combined with | as in kDown | kPalm. The positions that go with them are in
// hundredths of a pixel, which is why Finger() multiplies by 100.
constexpr uint32_t kDown = RTouchInput::kDown;
constexpr uint32_t kMove = RTouchInput::kMove;
constexpr uint32_t kUp = RTouchInput::kUp;
constexpr uint32_t kPalm = RTouchInput::kPalm;

// The translator is a member, so contacts carry over from one Send() to the next within a test.
// The pointer state is shared by the process and has to be reset by hand; the count starts at 1,
// so that a test can see it go to 0 or 2.
struct TouchFixture : ::testing::Test {
  void SetUp() override {
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
  }
  // Hands over one touch message with its full set of contacts. ox and oy are the origin taken off
  // each position. The three false arguments hold no modifier, and 50 is the time that the records
  // are expected to carry.
  RInputTranslator::TouchResult Send(std::vector<RTouchInput> points, float ox = 0,
                                     float oy = 0) {
    return translator.Touch(points.data(), static_cast<int>(points.size()), ox, oy, false,
                            false, false, 50);
  }
  // Reduces a result to its message numbers in order, so that a whole sequence can be compared at
  // once.
  static std::vector<uint32_t> Messages(const RInputTranslator::TouchResult& r) {
    std::vector<uint32_t> out;
    for (const RInputEvent& e : r.records) out.push_back(e.uMessage);
    return out;
  }
  RInputTranslator translator;
};

// A single finger acts as the left button: 513, 512, 514. Finger 110, 220 less the origin 10, 20
// gives 100, 200.
TEST_F(TouchFixture, OneFingerPressMoveRelease) {
  auto r = Send({Finger(110, 220, kDown)}, 10, 20);
  ASSERT_EQ(Messages(r), std::vector<uint32_t>{513});
  EXPECT_EQ(r.records[0].fX, 100);
  EXPECT_EQ(r.records[0].fY, 200);
  EXPECT_EQ(r.records[0].iPointerCount, 1);
  EXPECT_EQ(r.records[0].tTime, 50);
  // The record points into the translator's own array and holds no copy, so the pointer is good
  // only while the translator lives and shows later contacts once they arrive.
  EXPECT_EQ(r.records[0].pTouchPoints, translator.GetTouchPoints());
  EXPECT_TRUE(translator.IsButtonDown());
  // While a finger is down, mouse input is to be ignored; the flag falls again with the release
  // below.
  EXPECT_TRUE(translator.ShouldDropMouse());
  EXPECT_EQ(GetActiveTouchCount(), 1);

  r = Send({Finger(130, 220, kMove)}, 10, 20);
  ASSERT_EQ(Messages(r), std::vector<uint32_t>{512});
  EXPECT_EQ(GetLastPointerPosition().x, 120);

  r = Send({Finger(130, 220, kUp)}, 10, 20);
  ASSERT_EQ(Messages(r), std::vector<uint32_t>{514});
  EXPECT_FALSE(translator.IsButtonDown());
  EXPECT_EQ(GetActiveTouchCount(), 0);
  EXPECT_FALSE(translator.ShouldDropMouse());
  EXPECT_EQ(translator.GetReleasePos().x, 0);
}

// A pinch is reported as a wheel record carrying a zoom ratio, followed by an ordinary move. The
// ratio is the old distance over the new one, so spreading fingers give values below 1.
TEST_F(TouchFixture, SpreadingFingersPinchThenLiftingOneEnds) {
  Send({Finger(100, 100, kDown), Finger(110, 100, kDown)});
  std::vector<uint32_t> all;
  std::vector<float> ratios;
  for (int step = 1; step <= 4; ++step) {
    // Both fingers move outwards by the same amount. Their distance goes 10, 30, 50, 70, 90 while
    // the centre stays at 105, which is what the x of the wheel record shows.
    const float spread = 10.0f * static_cast<float>(step);
    auto r = Send({Finger(100 - spread, 100, kMove), Finger(110 + spread, 100, kMove)});
    for (const RInputEvent& e : r.records) {
      all.push_back(e.uMessage);
      if (e.uMessage == 522) {
        ratios.push_back(e.fZoomRatio);
        EXPECT_EQ(e.iPointerCount, 2);
        EXPECT_TRUE(e.bGesture);
        EXPECT_EQ(e.fX, 105);
      }
    }
  }
  EXPECT_EQ(all, (std::vector<uint32_t>{522, 512, 522, 512, 522, 512, 522, 512}));
  ASSERT_EQ(ratios.size(), 4u);
  EXPECT_FLOAT_EQ(ratios[0], 10.0f / 30.0f);
  for (float ratio : ratios) EXPECT_LT(ratio, 1.0f);

  // Fingers moving the same way, or barely apart, make no pinch.
  auto r = Send({Finger(70, 120, kMove), Finger(160, 120, kMove)});
  // From 60 and 150 both fingers moved 10 to the right and 20 down. The distance is still 90, so
  // only the move of the centre is reported.
  EXPECT_EQ(Messages(r), std::vector<uint32_t>{512});

  // Lifting one of two fingers ends the whole touch, although the other is still moving; the count
  // drops to 0, not to 1.
  r = Send({Finger(70, 120, kUp), Finger(160, 120, kMove)});
  EXPECT_EQ(Messages(r), std::vector<uint32_t>{514});
  EXPECT_EQ(GetActiveTouchCount(), 0);
}

// A press started by one finger is replaced when a second lands: restartPress tells the caller,
// and a new 513 arrives at the centre, (50 + 90) / 2 = 70 and (50 + 70) / 2 = 60. This press has
// time 0, not the 50 that Send() passed.
TEST_F(TouchFixture, ASecondFingerDuringAPressRestartsIt) {
  Send({Finger(50, 50, kDown)});
  auto r = Send({Finger(50, 50, kMove), Finger(90, 70, kDown)});
  EXPECT_TRUE(r.restartPress);
  ASSERT_EQ(Messages(r), std::vector<uint32_t>{513});
  const RInputEvent& press = r.records[0];
  EXPECT_EQ(press.uParam, 1280u);
  EXPECT_TRUE(press.bTwoFingerPress);
  EXPECT_TRUE(press.bGesture);
  EXPECT_TRUE(press.bHasPosition);
  EXPECT_EQ(press.iPointerCount, 2);
  EXPECT_EQ(press.fX, 70);
  EXPECT_EQ(press.fY, 60);
  EXPECT_EQ(press.tTime, 0);
  EXPECT_EQ(GetActiveTouchCount(), 2);

  // The same two fingers moving on: plain moves.
  r = Send({Finger(52, 50, kMove), Finger(92, 70, kMove)});
  // The restart belongs to the message in which the second finger landed and must not repeat while
  // both stay down.
  EXPECT_FALSE(r.restartPress);
  EXPECT_EQ(Messages(r), std::vector<uint32_t>{512});
}

// Slot i keeps x at index 2i and y at 2i + 1. The palm is second in the list, so it owns indices 2
// and 3: they are left unwritten, and the third contact still goes to index 4 instead of moving
// up. The centre is (100 + 200) / 2 = 150; with the palm counted it would be about 267.
TEST_F(TouchFixture, PalmsKeepTheirSlotAndDoNotPullTheCentre) {
  Send({Finger(1, 1, kDown)});
  Send({Finger(1, 1, kUp)});
  // Read into a float now, because the array behind GetTouchPoints() is written again by the next
  // Send().
  const float slot1Before = translator.GetTouchPoints()[2];
  auto r = Send({Finger(100, 100, kDown), Finger(500, 500, kDown | kPalm),
                 Finger(200, 300, kDown)});
  ASSERT_EQ(Messages(r), std::vector<uint32_t>{513});
  EXPECT_EQ(r.records[0].fX, 150);
  EXPECT_EQ(r.records[0].fY, 200);
  EXPECT_EQ(r.records[0].iPointerCount, 2);
  EXPECT_EQ(translator.GetTouchPoints()[2], slot1Before);
  EXPECT_EQ(translator.GetTouchPoints()[4], 200);
}

// The points lie at 0, 10, up to 130. The first ten average 45, all fourteen would give 65, so the
// x shows that the rest is left out of the centre as well as the count.
TEST_F(TouchFixture, MoreThanTenPointsAreCutAndNoPointsEndATouch) {
  std::vector<RTouchInput> many;
  for (int i = 0; i < 14; ++i) many.push_back(Finger(10.0f * i, 0, kDown));
  auto r = Send(many);
  ASSERT_EQ(Messages(r), std::vector<uint32_t>{513});
  EXPECT_EQ(r.records[0].iPointerCount, 10);
  EXPECT_EQ(r.records[0].fX, 45);

  r = Send({});
  EXPECT_EQ(Messages(r), std::vector<uint32_t>{514});
  EXPECT_EQ(translator.GetActiveTouches(), 0);
  // A second empty message finds nothing pressed, so it is a move and not another release.
  r = Send({});
  EXPECT_EQ(Messages(r), std::vector<uint32_t>{512});
}

// No release is sent here: the reset alone must let the mouse through again, or it would stay
// ignored after a touch whose end never arrived.
TEST_F(TouchFixture, ResetAfterResizeStopsDroppingMouseInput) {
  Send({Finger(10, 10, kDown)});
  EXPECT_TRUE(translator.ShouldDropMouse());
  translator.ResetActiveTouches();
  EXPECT_FALSE(translator.ShouldDropMouse());
}

}  // namespace
