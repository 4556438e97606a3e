/*
 * Turns key, character, mouse, wheel and touch reports into RInputEvent records. Key and Char work
 * from their arguments alone, while the mouse and touch methods also update the stored positions
 * and the toolkit's shared pointer state. MouseButton and Touch share one pressed flag, so a press
 * from either affects what the other reports next. Touch works by comparison: it reads the finger
 * count and points the previous message left, derives a phase and the records from the difference,
 * and stores the new values last.
 */
#include "app/RInputTranslation.h"

#include <algorithm>
#include <cmath>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "foundation/RStringUtils.h"
#include "gui/core/RPointerState.h"

namespace {

constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kChar = 258;
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kRightDown = 516;
constexpr uint32_t kRightUp = 517;
constexpr uint32_t kWheel = 522;
constexpr uint32_t kEscape = 9999;
constexpr uint32_t kRestartPressParam = 1280;

// Only these count for "a modifier other than Shift alone": the lock bits
// would otherwise turn every key into a shortcut while Caps Lock is on.
constexpr int kHeldModsMask = kModShift | kModControl | kModAlt | kModSuper;

// With Num Lock off the keypad is the navigation block (keypad 5 stays).
int KeypadAsNavigation(int key) {
  switch (key) {
    case GLFW_KEY_KP_0: return GLFW_KEY_INSERT;
    case GLFW_KEY_KP_1: return GLFW_KEY_END;
    case GLFW_KEY_KP_2: return GLFW_KEY_DOWN;
    case GLFW_KEY_KP_3: return GLFW_KEY_PAGE_DOWN;
    case GLFW_KEY_KP_4: return GLFW_KEY_LEFT;
    case GLFW_KEY_KP_6: return GLFW_KEY_RIGHT;
    case GLFW_KEY_KP_7: return GLFW_KEY_HOME;
    case GLFW_KEY_KP_8: return GLFW_KEY_UP;
    case GLFW_KEY_KP_9: return GLFW_KEY_PAGE_UP;
    case GLFW_KEY_KP_DECIMAL: return GLFW_KEY_DELETE;
    default: return key;
  }
}

// The virtual-key code of an editing or navigation key, 0 for other keys.
uint32_t NavigationCode(int key) {
  switch (key) {
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return 13;
    case GLFW_KEY_TAB: return 9;
    case GLFW_KEY_BACKSPACE: return 8;
    case GLFW_KEY_INSERT: return 45;
    case GLFW_KEY_DELETE: return 46;
    case GLFW_KEY_RIGHT: return 39;
    case GLFW_KEY_LEFT: return 37;
    case GLFW_KEY_DOWN: return 40;
    case GLFW_KEY_UP: return 38;
    case GLFW_KEY_PAGE_UP: return 33;
    case GLFW_KEY_PAGE_DOWN: return 34;
    case GLFW_KEY_HOME: return 36;
    case GLFW_KEY_END: return 35;
    default: return 0;
  }
}

// (int)(yOffset x 120) as its low 16 bits, moved to the high word. Offsets
// beyond the int range saturate rather than overflow the conversion.
uint32_t WheelParam(double yOffset) {
  // One notch up, 1.0, gives 120 and so 0x00780000; one notch down gives -120, whose low 16 bits
  // are 0xFF88, and so 0xFF880000. A reader has to take the high word as signed to get the
  // direction.
  double delta = std::trunc(yOffset * 120.0);
  // Has to come before the range tests: a NaN fails both of them, and converting it to int32_t is
  // undefined.
  if (!std::isfinite(delta)) delta = 0;
  if (delta > 2147483647.0) delta = 2147483647.0;
  if (delta < -2147483648.0) delta = -2147483648.0;
  const auto low = static_cast<uint32_t>(static_cast<int32_t>(delta)) & 0xFFFFu;
  return low << 16;
}

float Distance(const RPointF& a, const RPointF& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool Opposite(float a, float b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

}  // namespace

void Main_SetEventModifiers(RInputEvent& event, int mods) {
  event.bShift = (mods & kModShift) != 0;
  event.bAlt = (mods & kModAlt) != 0;
  // Reads bAlt, so it has to follow the line that sets it. Control and Alt together (mods 0x6)
  // give bAlt alone.
  event.bControl = (mods & kModControl) != 0 && !event.bAlt;
  event.bCapsLock = (mods & kModCapsLock) != 0;
  event.bNumLock = (mods & kModNumLock) != 0;
}

std::optional<RInputEvent> RInputTranslator::Key(int key, int action, int mods,
                                                 int64_t time) const {
  if (action != GLFW_PRESS && action != GLFW_REPEAT) return std::nullopt;
  RInputEvent event;
  event.tTime = time;
  Main_SetEventModifiers(event, mods);
  // Has to run before the lookups below: keypad 4 with Num Lock off becomes the left arrow here
  // and then code 37, while with Num Lock on it has no navigation code.
  if ((mods & kModNumLock) == 0) key = KeypadAsNavigation(key);
  if (key == GLFW_KEY_ESCAPE) {
    event.uMessage = kEscape;
    return event;
  }
  event.uMessage = kKeyDown;
  if (const uint32_t code = NavigationCode(key); code != 0) {
    event.uParam = code;
    return event;
  }
  // Shift is the lowest bit of the mask, so Shift alone is 1 and fails, while Shift with Control
  // is 3 and passes. The key test drops GLFW's unknown key, -1, which would turn into a huge code.
  // Ctrl+C gives 67, GLFW's own key number.
  if ((mods & kHeldModsMask) > kModShift && key >= 0) {
    event.uParam = static_cast<uint32_t>(key);
    return event;
  }
  return std::nullopt;
}

RInputEvent RInputTranslator::Char(uint32_t codePoint, int64_t time) {
  RInputEvent event;
  event.uMessage = kChar;
  event.uParam = codePoint;
  // Consumers insert the text: the code point alone does not fit one UTF-16
  // unit beyond the Basic Multilingual Plane.
  event.sText = RStringUtils::CodePointToUTF16(codePoint);
  event.tTime = time;
  return event;
}

void RInputTranslator::SetPointer(float x, float y, int count) {
  SetLastPointerPosition(x, y);
  m_mapPointerPos = {x, y};
  m_releasePos = {x, y};
  SetActiveTouchCount(count);
}

std::optional<RInputEvent> RInputTranslator::MouseButton(int button, int action, int mods,
                                                         double x, double y, int64_t time) {
  const bool press = action == GLFW_PRESS;
  if (!press && action != GLFW_RELEASE) return std::nullopt;
  if (button != GLFW_MOUSE_BUTTON_LEFT && button != GLFW_MOUSE_BUTTON_RIGHT) {
    return std::nullopt;
  }
  RPointF pos{static_cast<float>(x), static_cast<float>(y)};
  // A dropped press returns before any state changes. A release has to go through, or m_buttonDown
  // would stay set and the next press would be ignored.
  if (x < 0 || y < 0) {
    if (press) return std::nullopt;
    pos = m_releasePos;
  }
  SetPointer(pos.x, pos.y, 1);
  const bool left = button == GLFW_MOUSE_BUTTON_LEFT;
  uint32_t message = 0;
  // The flag does not remember which button set it. With left held, a right press makes nothing;
  // whichever button goes up first then makes its own up record and clears the flag.
  if (press && !m_buttonDown) {
    message = left ? kLeftDown : kRightDown;
    m_buttonDown = true;
  } else if (!press && m_buttonDown) {
    message = left ? kLeftUp : kRightUp;
    m_buttonDown = false;
  }
  if (message == 0) return std::nullopt;
  RInputEvent event;
  event.uMessage = message;
  event.fX = pos.x;
  event.fY = pos.y;
  event.bHasPosition = true;
  event.tTime = time;
  event.iPointerCount = 1;
  Main_SetEventModifiers(event, mods);
  return event;
}

std::optional<RInputEvent> RInputTranslator::CursorPos(double x, double y, int mods,
                                                       int64_t time) {
  RInputEvent event;
  event.uMessage = kMove;
  event.fX = static_cast<float>(x);
  event.fY = static_cast<float>(y);
  event.bHasPosition = true;
  event.tTime = time;
  Main_SetEventModifiers(event, mods);
  SetPointer(event.fX, event.fY, 1);
  return event;
}

std::optional<RInputEvent> RInputTranslator::Scroll(double x, double y, double yOffset, int mods,
                                                    int64_t time) {
  RInputEvent event;
  event.uMessage = kWheel;
  event.uParam = WheelParam(yOffset);
  event.fX = static_cast<float>(x);
  event.fY = static_cast<float>(y);
  event.bHasPosition = true;
  event.tTime = time;
  Main_SetEventModifiers(event, mods);
  SetPointer(event.fX, event.fY, 1);
  return event;
}

RInputTranslator::TouchResult RInputTranslator::Touch(const RTouchInput* points, int count,
                                                      float originX, float originY, bool shift,
                                                      bool ctrl, bool alt, int64_t time) {
  TouchResult result;
  // A null table or a negative count is taken as no points, and points past the tenth are ignored
  // because m_touchPoints holds ten pairs.
  const int n = points == nullptr ? 0 : std::min(std::max(count, 0), kMaxTouchPoints);
  const int previous = m_activeTouches.load();

  RPointF sum{};
  int used = 0;
  int active = 0;
  bool hasUp = false;
  bool hasDown = false;
  for (int i = 0; i < n; ++i) {
    const RTouchInput& p = points[i];
    // A palm keeps its slot as it was.
    if ((p.flags & RTouchInput::kPalm) != 0) continue;
    // Hundredths of a screen pixel to client pixels: 50000 with the client area starting at 100
    // gives 400.
    const float x = p.x / 100.0f - originX;
    const float y = p.y / 100.0f - originY;
    m_touchPoints[2 * i] = x;
    m_touchPoints[2 * i + 1] = y;
    sum.x += x;
    sum.y += y;
    ++used;
    // A lifted point still counts towards the centre, but it is not active unless it also carries
    // a down or move flag.
    if ((p.flags & RTouchInput::kUp) != 0) hasUp = true;
    if ((p.flags & RTouchInput::kDown) != 0) {
      hasDown = true;
      ++active;
    } else if ((p.flags & RTouchInput::kMove) != 0) {
      ++active;
    }
  }
  // The centre of the points that count: dividing by skipped palms as well
  // would pull it towards the window's corner.
  const RPointF centre = used > 0 ? RPointF{sum.x / used, sum.y / used} : m_lastCentre;

  enum class Phase { kBegan, kMoved, kEnded };
  Phase phase = Phase::kMoved;
  // An empty message ends a touch only if fingers were down before it. A lift wins over a landing
  // in the same message, and a falling count, say from 2 to 1, ends the press even without an up
  // flag.
  if (n == 0) {
    phase = previous > 0 ? Phase::kEnded : Phase::kMoved;
  } else if (hasUp || active < previous) {
    phase = Phase::kEnded;
  } else if (hasDown) {
    phase = Phase::kBegan;
  }

  RInputEvent base;
  base.tTime = time;
  base.iPointerCount = active;
  base.pTouchPoints = m_touchPoints.data();
  if (n > 0) {
    base.fX = centre.x;
    base.fY = centre.y;
    base.bHasPosition = true;
    SetLastPointerPosition(centre.x, centre.y);
    m_mapPointerPos = centre;
    m_releasePos = {0, 0};
    SetActiveTouchCount(active);
  }
  base.bShift = shift;
  base.bControl = ctrl;
  base.bAlt = alt;

  // With a single point in this message slot1 may still hold an older one, so it is used only
  // where n is at least 2.
  const RPointF slot0{m_touchPoints[0], m_touchPoints[1]};
  const RPointF slot1{m_touchPoints[2], m_touchPoints[3]};

  // A change in the number of fingers during a press starts the gesture
  // again from here.
  if (m_buttonDown && phase != Phase::kEnded && active != previous && previous != 0) {
    if (n > 0) {
      m_prevFirst = slot0;
      m_prevSecond = slot0;
    }
    // Reached only when the count grew, as from one finger to two: a fall has already become
    // kEnded, and a first finger has previous at 0.
    RInputEvent restart;
    restart.uMessage = kLeftDown;
    restart.uParam = kRestartPressParam;
    restart.fX = centre.x;
    restart.fY = centre.y;
    restart.pTouchPoints = m_touchPoints.data();
    restart.iPointerCount = active;
    restart.bTwoFingerPress = true;
    restart.bHasPosition = true;
    restart.bGesture = true;
    result.records.push_back(restart);
    result.restartPress = true;
  }

  if (phase == Phase::kMoved && previous == 2 && n == 2) {
    const float before = Distance(m_prevFirst, m_prevSecond);
    const float now = Distance(slot0, slot1);
    // Old position minus new: fingers at x 100 and 200 moving to 90 and 215 give 10 and -15, which
    // is opposite. Two fingers dragged the same way agree in sign and make no pinch.
    const bool opposite = Opposite(m_prevFirst.x - slot0.x, m_prevSecond.x - slot1.x) ||
                          Opposite(m_prevFirst.y - slot0.y, m_prevSecond.y - slot1.y);
    if (now != 0 && opposite) {
      // Spreading gives a ratio below 1: 100 pixels growing to 125 gives 0.8. Steps within half a
      // percent, such as 200 to 200.5 (0.9975), make no pinch.
      const float ratio = before / now;
      if (ratio > 1.005f || ratio < 0.995f) {
        RInputEvent pinch;
        pinch.uMessage = kWheel;
        pinch.fZoomRatio = ratio;
        pinch.fX = centre.x;
        pinch.fY = centre.y;
        pinch.pTouchPoints = m_touchPoints.data();
        pinch.iPointerCount = 2;
        pinch.bHasPosition = true;
        pinch.bGesture = true;
        result.records.push_back(pinch);
      }
    }
  }

  // A restart press stands in for this message's ordinary record and leaves m_buttonDown set.
  // After a pinch the ordinary move record still follows.
  if (!result.restartPress) {
    switch (phase) {
      case Phase::kEnded:
        base.uMessage = kLeftUp;
        m_buttonDown = false;
        break;
      case Phase::kBegan:
        base.uMessage = kLeftDown;
        m_buttonDown = true;
        break;
      case Phase::kMoved:
        base.uMessage = kMove;
        break;
    }
    result.records.push_back(base);
    // The shared count drops to 0 even if another finger stays down, while m_activeTouches below
    // keeps the real number for ShouldDropMouse.
    if (base.uMessage == kLeftUp) SetActiveTouchCount(0);
  }

  m_activeTouches.store(active);
  m_lastCentre = centre;
  if (n > 0) m_prevFirst = slot0;
  if (n > 1) m_prevSecond = slot1;
  return result;
}
