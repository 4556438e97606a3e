#pragma once
// Input translation: what the window callbacks make of each report, as
// plain functions over values, so that every rule can be checked without a
// window. Keys, characters, buttons, cursor moves and wheel turns become
// Windows-style RInputEvent records (256 key, 258 character, 512 move, 513/
// 514 left, 516/517 right, 522 wheel or pinch, 9999 Escape); one touch
// message (a table of up to 10 points) becomes its press, move, release,
// restart-press and pinch records. The translator keeps the pointer state
// between reports and writes the toolkit's shared pointer state
// (gui/core/RPointerState.h). Main thread only; it never fails: a report
// that makes no record gives none.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/core/RInput.h"
#include "render/RSprite.h"

// GLFW's modifier bits (GLFW_MOD_*), as the callbacks receive them.
enum RKeyMods : int {
  kModShift = 0x1,
  kModControl = 0x2,
  kModAlt = 0x4,
  kModSuper = 0x8,
  kModCapsLock = 0x10,
  kModNumLock = 0x20,
};

// shift = Shift; alt = Alt; ctrl = Control while Alt is up; the lock flags
// from the lock bits.
void Main_SetEventModifiers(RInputEvent& event, int mods);

// One point of a touch message: position in hundredths of a screen pixel and
// the point's flags.
struct RTouchInput {
  static constexpr uint32_t kMove = 0x1;
  static constexpr uint32_t kDown = 0x2;
  static constexpr uint32_t kUp = 0x4;
  static constexpr uint32_t kPalm = 0x80;
  float x = 0;
  float y = 0;
  uint32_t flags = 0;
};

class RInputTranslator {
 public:
  static constexpr int kMaxTouchPoints = 10;

  // Key press or repeat (releases give nothing). With Num Lock off the
  // keypad becomes the navigation block first; then the editing and
  // navigation keys map to their virtual-key codes, Escape to 9999, and any
  // other key makes a record only with Control, Alt or Super held.
  std::optional<RInputEvent> Key(int key, int action, int mods, int64_t time) const;
  // The code point in uParam and as UTF-16 in sText (empty for a value that
  // is no character).
  static RInputEvent Char(uint32_t codePoint, int64_t time);
  // (x, y) is where the cursor is now. One flag is shared by both buttons:
  // a press while it is set and a release while it is clear give nothing.
  // A press at a negative position is dropped; a release there is reported
  // at the last position.
  std::optional<RInputEvent> MouseButton(int button, int action, int mods, double x, double y,
                                         int64_t time);
  std::optional<RInputEvent> CursorPos(double x, double y, int mods, int64_t time);
  // The wheel delta (y offset x 120) in the high 16 bits of uParam.
  std::optional<RInputEvent> Scroll(double x, double y, double yOffset, int mods, int64_t time);

  // The records of one touch message, in push order. originX/Y is the
  // client area's top left in screen pixels; shift, ctrl and alt are the
  // keys held now. restartPress is set when a restart press (uParam 1280)
  // was made: the caller then clears every control's long press.
  struct TouchResult {
    std::vector<RInputEvent> records;
    bool restartPress = false;
  };
  TouchResult Touch(const RTouchInput* points, int count, float originX, float originY,
                    bool shift, bool ctrl, bool alt, int64_t time);

  // While a touch is active the mouse reports the system makes from it are
  // dropped.
  bool ShouldDropMouse() const { return m_activeTouches.load() > 0; }
  int GetActiveTouches() const { return m_activeTouches.load(); }
  void ResetActiveTouches() { m_activeTouches.store(0); }

  bool IsButtonDown() const { return m_buttonDown; }
  RPointF GetReleasePos() const { return m_releasePos; }
  RPointF GetMapPointerPos() const { return m_mapPointerPos; }
  // The position of the last press, set by the application.
  RPointF GetPressPos() const { return m_pressPos; }
  void SetPressPos(const RPointF& pos) { m_pressPos = pos; }
  const float* GetTouchPoints() const { return m_touchPoints.data(); }

 protected:
  // Writes the three pointer positions and the pointer count.
  void SetPointer(float x, float y, int count);

  bool m_buttonDown = false;
  RPointF m_releasePos{};
  RPointF m_mapPointerPos{};
  RPointF m_pressPos{};
  // Ten (x, y) pairs; records point into it.
  std::array<float, 2 * kMaxTouchPoints> m_touchPoints{};
  std::atomic<int> m_activeTouches{0};
  RPointF m_prevFirst{};
  RPointF m_prevSecond{};
  RPointF m_lastCentre{};
};
