// The content's input: taps, press-drag selection, the selection handles,
// the key table and text replacement, double click and long press, and the
// handle commands. Only a real change of the text is reported as one; caret
// moves report the selection instead. Main thread, inside the frame tick.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RSoftKeyboardHandler.h"
#include "text/RTextEditState.h"

namespace {

// The values of uMessage this input code tells apart. The pointer messages are settled in
// HandlePointerInput; of the others, the key-down, character and replace ones go on to
// HandleKeyInput, which ignores a key-up.
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kChar = 258;
constexpr uint32_t kReplace = 99;
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;

// A release this soon after a word selection keeps the word.
constexpr int64_t kWordKeepMs = 250;
// Further than this (DPI-scaled) from the press, a move selects and a
// release is no tap.
constexpr float kTapUnits = 15;
// The wait before a scheduled context menu, and how far (DPI-scaled) a scroll drag may be from its
// press before command -103 gives the menu up.
constexpr int64_t kMenuDelayMs = 600;
constexpr float kMenuMoveUnits = 10;

int64_t Now() { return RAppClock::GetFrameTime(); }

bool IsPointerMessage(uint32_t m) { return m == kMove || m == kLeftDown || m == kLeftUp; }

// A control's rectangle under its parent's frame at a scale.
RRectF OwnRect(const RGUIControl& c, const RRectF& frame, float scale) {
  // Offsets and sizes are divided by the scale, the frame is not: with frame.left 10, iRelativeX
  // 100 and scale 2 the left edge is 60. A scale of 0 or less counts as 1, which keeps the
  // division valid.
  const float s = scale > 0 ? scale : 1.0f;
  const float left = frame.left + c.iRelativeX / s;
  const float top = frame.top + c.iRelativeY / s;
  return {top, left, top + c.iHeight / s, left + c.iWidth / s};
}

float Distance(const RPointF& a, const RPointF& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The centre of a control's rectangle in its parent's frame.
RPointF CentreOf(const RGUIControl* c) {
  // The handles are placed in the content's frame, so this centre can be compared directly with a
  // pointer that went through ToContentPoint.
  return {c->iRelativeX + c->iWidth / 2, c->iRelativeY + c->iHeight / 2};
}

}  // namespace

// The inverse of OwnRect for a point: with rect.left 10, iRelativeX 100 and scale 2 the content
// starts at 60, so x = 85 becomes 50 in content units.
RPointF RGUITextMultilineContent::ToContentPoint(const RRectF& rect, float scale, float x,
                                                 float y) const {
  const float s = scale > 0 ? scale : 1.0f;
  const float left = rect.left + iRelativeX / s;
  const float top = rect.top + iRelativeY / s;
  return {(x - left) * s, (y - top) * s};
}

RRectF RGUITextMultilineContent::VisibleContentArea() const {
  const RGUIEditTextMultiline* editor = GetEditor();
  // Without an editor there is nothing to clip by, so the whole content counts as visible.
  if (!editor) return {0, 0, iHeight, iWidth};
  RRectF visible;
  // The scroll position less the content's own offset gives the first visible coordinate: scrolled
  // to 300 with iRelativeY 0 and an editor 200 high, the area runs from 300 to 500.
  visible.top = editor->GetVerticalScrollPosition() - iRelativeY;
  visible.left = editor->GetHorizontalScrollPosition() - iRelativeX;
  visible.bottom = visible.top + editor->iHeight;
  visible.right = visible.left + editor->iWidth;
  return visible;
}

// ---- Pointer steps ----

bool RGUITextMultilineContent::HandleInput(const RRectF& rect, float scale,
                                           const RInputEvent* event, bool /*fromParent*/) {
  if (!event) return false;
  bool done = false;
  if (HandlePointerInput(rect, scale, event, &done)) return true;
  // A false from the pointer step has two meanings; done separates "not handled, and no key step
  // either" from "go on to the keys".
  if (done) return false;
  return HandleKeyInput(event);
}

// The order of the steps matters: a release to be swallowed comes first, then caret and press-drag
// selection, then the handles, then the control's own gestures. As *done is true from the start,
// an early return also keeps the event from the key step; only the end of the method clears it.
bool RGUITextMultilineContent::HandlePointerInput(const RRectF& rect, float scale,
                                                  const RInputEvent* event, bool* done) {
  *done = true;
  if (!bVisible || !bEnabled) return false;
  RGUIEditTextMultiline* editor = GetEditor();
  RTextEditState& state = RTextEditState::GetInstance();
  const bool active = IsEditorActive();
  const uint32_t m = event->uMessage;
  const bool press = m == kLeftDown;
  const bool release = m == kLeftUp;

  if (active) {
    if (event->bHasPosition && state.IsToolBarShown()) return false;
    state.SetInputScale(scale);
    // A double click or long press has already made its selection while the button was still down.
    // Its release is swallowed here, because the steps below would move the caret or clear that
    // selection.
    if (state.IsGestureConsumed() && release) {
      state.ClearPointerGesture();
      state.SetGestureConsumed(false);
      UpdateCaretPlacement();
      state.PositionEditControls(this);
      return true;
    }
  }

  const RPointF pointer = ToContentPoint(rect, scale, event->fX, event->fY);
  const bool wasInside = bPointerInEditor;
  if (event->bHasPosition) {
    const RRectF own = OwnRect(*this, rect, scale);
    bPointerInEditor = RectContainsPoint(own, {event->fX, event->fY});
    // The content may be smaller than its box, so a point below the last line still counts as
    // inside through the editor's rectangle.
    if (editor && !bPointerInEditor) {
      bPointerInEditor = RectContainsPoint(editor->GetScreenRect(true, false), {event->fX, event->fY});
    }
  }
  const bool inside = bPointerInEditor;

  // A release places the caret only if the press began here or in the editor. Shortly after a word
  // selection it is skipped: a release 200 ms later keeps the word, one 300 ms later places the
  // caret.
  if (release && inside && active && (bPressed || (editor && editor->bPressed)) &&
      Now() - state.GetWordSelectionTime(this) > kWordKeepMs) {
    PlaceCaretAtPoint(pointer);
  }

  const bool editorScrollDragged = editor && editor->IsScrollDragging();
  // A press gets in even while a handle or the editor's scrolling is marked as dragged, so that it
  // can reset drag flags left from an earlier gesture. Moves and releases during such a drag
  // belong to the handle or the scrolling and skip this block.
  if (active && (press || (!state.IsDraggingAnyHandle() && !editorScrollDragged))) {
    if (press) {
      bOwnPress = true;
      state.SetDraggingStartHandle(false);
      state.SetDraggingEndHandle(false);
      state.SetDraggingCaretHandle(false);
      state.ClearPointerGesture();
      state.SetPressPoint(pointer);
    } else if (release && !bOwnPress) {
      // The press went to a control above the editor (its format button, a
      // bar): its release is not the end of a gesture here and must not
      // clear the selection the user is about to format.
      state.SetReleasePoint(pointer);
    } else if (release) {
      bOwnPress = false;
      state.SetReleasePoint(pointer);
      // Read before ClearPointerGesture below, as is the press point, because the tap test after
      // it still needs the gesture as it was.
      const bool dragSelected = state.IsPressDragSelecting();
      RGUIControl* pressed = GetPressCapture();
      const bool handlePressed = pressed && IsControlAlive(pressed) && pressed->IsEditTextSelector();
      // A gesture that built or changed a selection keeps it and reports it through Relayout; a
      // plain release drops the selection, unless a word was selected just before.
      if (dragSelected || handlePressed) {
        Relayout(true);
      } else if (Now() - state.GetWordSelectionTime(this) > kWordKeepMs) {
        state.ClearSelection();
        NotifySelectionChange(true);
      }
      const RPointF pressPoint = state.GetPressPoint();
      state.ClearPointerGesture();
      state.PositionEditControls(this);
      const float tap = DpiScaleX(kTapUnits);
      // A tap has to stay near its press on both axes: where DPI scaling leaves 15 at 15, a
      // release 15 to the side is still a tap and one 16 away is not.
      if (!dragSelected && std::fabs(pointer.x - pressPoint.x) <= tap &&
          std::fabs(pointer.y - pressPoint.y) <= DpiScaleY(kTapUnits)) {
        NotifySelectionChange(true);
        RSoftKeyboardHandler& keyboard = GetSoftKeyboardHandler();
        // The keyboard's mutex is held over both the test and Poll, so its state cannot change
        // between them under that lock.
        RMutexLock lock(keyboard.mtxKeyboard);
        if (!keyboard.IsRaised() && !keyboard.bKeepRaised) keyboard.Poll();
      }
    } else if (m == kMove) {
      state.SetMovePoint(pointer);
      const RPointF pressPoint = state.GetPressPoint();
      // A press point of (0, 0) stands for no press, so a move without one does not start a
      // selection.
      const bool pressExists = pressPoint.x != 0 || pressPoint.y != 0;
      // Only sideways distance starts a selection: a drag straight down by 40 units does not. Once
      // it has started, moves in any direction extend it, because the flag stays set until the
      // gesture is cleared.
      if (pressExists && !state.IsPressDragSelecting() &&
          std::fabs(pointer.x - pressPoint.x) > DpiScaleX(kTapUnits)) {
        state.SetPressDragSelecting(true);
      }
      if (state.IsPressDragSelecting()) {
        PlaceCaretAtPoint(pointer);
        // The selection is rebuilt from the fixed press point on each move rather than extended,
        // so dragging back past the press turns it round without special handling.
        SelectBetweenPoints(pressPoint, pointer, GetDefaultSelectionColor());
        Relayout(true);
        return true;
      }
    }
  }

  // With two or more touches the event is no longer an editing gesture: the press and the editor's
  // drag are dropped and the event is left unhandled.
  if (event->bHasPosition && GetActiveTouchCount() >= 2) {
    if (active) state.ClearPointerGesture();
    if (editor) editor->StopDrag();
    return false;
  }

  // This stands before the active and read-only test at the end, so it does not depend on whether
  // the key is accepted afterwards.
  if (editor && editor->bTypingClosesFormatToolBars &&
      (m == kKeyDown || m == kKeyUp || m == kChar || m == kReplace)) {
    editor->CloseFormatToolBars();
  }

  if (active && state.IsToolBarShown()) {
    if (press) state.SetToolBarShown(false);
    if (release) {
      state.SetToolBarShown(false);
      return true;
    }
  }

  if (active && IsPointerMessage(m)) {
    RGUIEditSelector* start = state.GetStartHandle();
    RGUIEditSelector* end = state.GetEndHandle();
    // While something is selected, or a selection handle is being dragged, the two selection
    // handles are asked; otherwise the caret's handle is. The drag flags keep the choice steady
    // when the ends meet in mid-drag and the selection becomes empty.
    if (state.HasSelection() || state.IsDraggingStartHandle() || state.IsDraggingEndHandle()) {
      // The handle nearer the pointer has the first say.
      const RPointF screenPointer = pointer;
      RGUIEditSelector* first = start;
      RGUIEditSelector* second = end;
      // With centres at (20, 10) and (100, 10) and the pointer at (90, 12), the distances are
      // about 70 and 10.2, so the end handle goes first. On a tie the start handle keeps its
      // place. The second is asked only if the first refuses the event.
      if (Distance(CentreOf(end), screenPointer) < Distance(CentreOf(start), screenPointer)) {
        std::swap(first, second);
      }
      const RRectF frame = OwnRect(*this, rect, scale);
      if (first->HandleInput(frame, scale, event, true) ||
          second->HandleInput(frame, scale, event, true)) {
        // The handle has taken the gesture over, so its release must not be swallowed as the rest
        // of a double click or long press.
        state.SetGestureConsumed(false);
        NotifySelectionChange(false);
        return true;
      }
    } else {
      const RRectF frame = OwnRect(*this, rect, scale);
      if (state.GetCaretHandle()->HandleInput(frame, scale, event, true)) {
        state.SetGestureConsumed(false);
        // While the caret's handle moves, nothing is reported from here; the report follows with
        // the release.
        if (release) NotifySelectionChange(false);
        return true;
      }
    }
  }

  bool handled = false;
  if (IsPointerMessage(m) || m == 516 || m == 517) {
    // The control's own gestures come after the handles, so a handle lying over the text wins.
    handled = HandleOwnGestures(OwnRect(*this, rect, scale), scale, event);
  }

  // Only a press that changes whether the pointer is inside drops the snapshot. The flag remembers
  // it until the release, which asks for a new one even if the press has activated the editor
  // meanwhile.
  if (editor && !active && editor->IsSnapshotShown() && press && inside != wasInside) {
    editor->DropSnapshot();
    bSnapshotDroppedByPress = true;
  } else if (release && bSnapshotDroppedByPress) {
    bSnapshotDroppedByPress = false;
    if (editor) editor->RequestSnapshot(1.0f, 0);
  }

  if (handled) return true;
  // The keys are for an active editor that can be changed; a read-only one stops here, so the
  // caret keys do not reach HandleKeyDown either.
  if (!active || (editor && editor->bReadOnly)) return false;
  *done = false;
  return false;
}

// ---- Keys ----

bool RGUITextMultilineContent::HandleKeyInput(const RInputEvent* event) {
  const uint32_t m = event->uMessage;
  if (m != kKeyDown && m != kChar && m != kReplace) return false;
  RTextEditState& state = RTextEditState::GetInstance();
  // Kept for comparison after the key step: a key that found nothing to delete or insert leaves
  // the count alone and gets the caret follow-up instead of a text report.
  const uint32_t revision = uTextRevision;
  bool handled = false;
  bool follow = false;

  if (m == kReplace) {
    // Position in iId1, count in iId2. A replacement outside the text is
    // ignored: it was meant for another one.
    const int length = GetTextLength();
    const int p = event->iId1;
    const int n = event->iId2;
    // Written as n > length - p because p + n could overflow for a huge count. With length 10 and
    // p = 8, a count of 2 passes and 3 is refused.
    if (p < 0 || n < 0 || p > length || n > length - p) return false;
    // The new text goes in behind the old range, so p and n still describe the old text when it is
    // deleted. Replacing 4 units at 6 of "hello wrld" by "world" gives "hello wrldworld", then
    // "hello world", with the caret at 6 + 5 = 11.
    if (!event->sText.empty()) InsertAtCaret(event->sText, p + n);
    if (n > 0) DeleteRangeClamped(static_cast<uint32_t>(p), static_cast<uint32_t>(n));
    state.ClearSelection();
    // The text has to be laid out again before the caret is set, since the caret's place is found
    // on the laid-out lines.
    LayoutIfDirty();
    SetCaretPosition(p + static_cast<int>(event->sText.size()));
    handled = follow = true;
  } else if (m == kChar) {
    // The whole code point: cut to one unit, a character beyond the Basic
    // Multilingual Plane would become another one (U+10008 a Backspace).
    const uint32_t code = event->uParam;
    if (code == 8) {
      DeleteBackward();
    } else if (code == 127) {
      // Codes 8 and 127 are tested before the event's text, so they delete even if the event
      // carries a text as well.
      DeleteForward();
    } else if (!event->sText.empty()) {
      InsertText(event->sText);
    } else if (code >= 0x20 || code == u'\t' || code == u'\n') {
      // Other control characters have no place in a text.
      const std::u16string character = RStringUtils::CodePointToUTF16(code);
      if (!character.empty()) InsertText(character);
    }
    handled = follow = true;
  } else {
    bool earlyReturn = false;
    handled = HandleKeyDown(event, &follow, &earlyReturn);
    // Commands such as Ctrl+B or Ctrl+C end here and skip both follow-ups below, so whatever they
    // change has to be reported by the command itself.
    if (earlyReturn) return handled;
  }

  RGUIEditTextMultiline* editor = GetEditor();
  // ReportTextChanged already updates, relayouts and scrolls to the caret, so the two branches
  // exclude each other and the work is not done twice.
  if (uTextRevision != revision) {
    ReportTextChanged();
  } else if (follow) {
    Update();
    Relayout(false);
    if (editor) editor->ScrollCaretIntoView();
  }
  return handled;
}

// Returns whether the key was handled. *follow asks HandleKeyInput for update, relayout and
// scrolling; *earlyReturn tells it to stop at once. In the movement cases Shift picks
// ExtendSelection over MoveCaret.
bool RGUITextMultilineContent::HandleKeyDown(const RInputEvent* event, bool* follow,
                                             bool* earlyReturn) {
  RGUIEditTextMultiline* editor = GetEditor();
  const uint32_t key = event->uParam;
  const bool shift = event->bShift;
  const bool ctrl = event->bControl;
  const bool alt = event->bAlt;
  const RColorRGBA colour = GetDefaultSelectionColor();

  if (key == 36 || key == 35) {
    const int kind = key == 36 ? kMoveLineStart : kMoveLineEnd;
    if (shift) {
      ExtendSelection(kind, colour);
    } else {
      MoveCaret(kind);
    }
    // Owners (the map editor) follow the caret by this report alone.
    NotifySelectionChange(true);
    *follow = true;
    return true;
  }
  // With Alt held as well the key is not taken: no later case matches 65, and it ends as
  // unhandled.
  if (ctrl && !alt && key == 65) {
    SelectAll();
    *earlyReturn = true;
    return true;
  }
  if (ctrl && (key == 66 || key == 73 || key == 85)) {
    *earlyReturn = true;
    // Without a selection the shortcut is consumed but changes nothing, and no change is recorded
    // or posted.
    if (!RTextEditState::GetInstance().HasSelection()) return true;
    if (key == 66) {
      // The three styles use separate bits, so changes can be combined without loss: bold and
      // underline together are 0x1 | 0x4 = 0x5.
      if (editor) editor->OrUserChanges(0x1);
      ToggleBold();
    } else if (key == 73) {
      if (editor) editor->OrUserChanges(0x2);
      ToggleItalic();
    } else {
      if (editor) editor->OrUserChanges(0x4);
      ToggleUnderline();
    }
    // The owner saves what it is told changed: a format change unreported
    // would be lost with the map.
    if (editor) editor->PostFormatChanged();
    return true;
  }
  if (ctrl && (key == 67 || key == 88 || key == 86)) {
    *earlyReturn = true;
    if (key == 67) {
      CopySelection();
    } else if (key == 88) {
      CutSelection();
    } else {
      RequestPaste();
    }
    return true;
  }
  switch (key) {
    case 13:
      // Ctrl with this key inserts nothing and is passed on as unhandled.
      if (ctrl) {
        *earlyReturn = true;
        return false;
      }
      InsertText(u"\n");
      NotifySelectionChange(true);
      *follow = true;
      return true;
    case 9:
      // The key inserts three spaces, not a tab character.
      InsertText(u"   ");
      NotifySelectionChange(true);
      *follow = true;
      return true;
    case 45:
      if (ctrl) *earlyReturn = true;
      return false;
    case 8:
    case 46:
      if (key == 8) {
        DeleteBackward();
      } else {
        DeleteForward();
      }
      NotifySelectionChange(true);
      *follow = true;
      return true;
    case 37:
    case 39: {
      if (alt) return false;
      const bool left = key == 37;
      // Ctrl chooses words instead of single stops, and Shift extends instead of moving, which
      // gives four combinations for each direction.
      if (ctrl) {
        if (shift) {
          ExtendSelection(left ? kMovePrevWord : kMoveNextWord, colour);
        } else {
          MoveCaret(left ? kMovePrevWord : kMoveNextWord);
        }
      } else if (shift) {
        ExtendSelection(left ? kMovePrevStop : kMoveNextStop, colour);
      } else {
        MoveCaret(left ? kMovePrevStop : kMoveNextStop);
        UpdateFormatToolbarState();
      }
      NotifySelectionChange(true);
      *follow = true;
      return true;
    }
    case 38:
    case 40: {
      if (alt) return false;
      *follow = true;
      // An empty text has no line to move to, yet the key counts as handled and the follow-up
      // still runs.
      if (layout.sText.empty()) return true;
      const bool up = key == 38;
      // Ctrl without Shift matches neither branch: nothing moves, but the key is still consumed.
      if (shift) {
        ExtendSelection(up ? kMoveLineUp : kMoveLineDown, colour);
        UpdateFormatToolbarState();
        NotifySelectionChange(true);
      } else if (!ctrl) {
        MoveCaret(up ? kMoveLineUp : kMoveLineDown);
        UpdateFormatToolbarState();
        NotifySelectionChange(true);
      }
      return true;
    }
    default:
      return false;
  }
}

// ---- Gestures ----

RPointF RGUITextMultilineContent::ScreenToContentPoint(float x, float y) {
  const RRectF own = GetScreenRect(true, false);
  const float scale = fScreenScale > 0 ? fScreenScale : 1.0f;
  // The same conversion as ToContentPoint, from the content's own screen rectangle: with own.left
  // 60 and scale 2, x = 85 becomes 50.
  return {(x - own.left) * scale, (y - own.top) * scale};
}

bool RGUITextMultilineContent::OnDoubleClick(const RRectF& /*rect*/, float /*scale*/, float x,
                                             float y) {
  if (!IsEditorActive()) return false;
  RTextEditState& state = RTextEditState::GetInstance();
  state.ClearPointerGesture();
  // Both pressed flags are cleared because HandlePointerInput places the caret on a release while
  // either is set, which would undo the word selection.
  bPressed = false;
  if (RGUIEditTextMultiline* editor = GetEditor()) editor->bPressed = false;
  state.SetGestureConsumed(true);
  SelectWordAt(ScreenToContentPoint(x, y), GetDefaultSelectionColor());
  NotifySelectionChange(true);
  return true;
}

bool RGUITextMultilineContent::OnLongPress(const RRectF& /*rect*/, float /*scale*/, float x,
                                           float y) {
  RGUIEditTextMultiline* editor = GetEditor();
  if (!editor) return false;
  if (!IsEditorActive()) {
    if (!editor->bActivateOnLongPress) return false;
    editor->SetActivated(true, editor, true, true);
    // Activation can be refused, and the editing state belongs to the active content only, so it
    // is checked again before that state is touched.
    if (!IsEditorActive()) return false;
  }
  RTextEditState& state = RTextEditState::GetInstance();
  state.ClearPointerGesture();
  bPressed = false;
  editor->bPressed = false;
  state.SetGestureConsumed(true);
  SelectForMenuAt(ScreenToContentPoint(x, y));
  NotifySelectionChange(true);
  return true;
}

void RGUITextMultilineContent::SelectForMenuAt(const RPointF& point) {
  RTextEditState& state = RTextEditState::GetInstance();
  RGUIEditTextMultiline* editor = GetEditor();
  const RColorRGBA colour = GetDefaultSelectionColor();
  // With the long-press menu off, the gesture only selects the word.
  if (!bMenuOnLongPress) {
    SelectWordAt(point, colour);
    return;
  }
  // A point on the existing selection leaves it as it is, so the menu applies to what the user had
  // selected.
  bool onSelection = false;
  if (state.HasSelection()) {
    for (const RRectF& r : state.GetSelectionRectBounds()) {
      if (RectContainsPoint(r, point)) {
        onSelection = true;
        break;
      }
    }
  }
  if (HasText() && !onSelection) {
    const RGUIEditTextCursor* caret = state.GetCaretControl();
    const RPointF caretCentre{caret->iRelativeX + caret->iWidth / 2,
                              caret->iRelativeY + caret->iHeight / 2};
    // With nothing selected, a press close to the caret keeps the caret, so the menu opens for
    // that place. With the caret's centre at (100, 20) and unscaled limits of 15, (110, 28) keeps
    // it and (120, 20) selects the word there.
    const bool nearCaret = !state.HasSelection() &&
                           std::fabs(point.x - caretCentre.x) <= DpiScaleX(kTapUnits) &&
                           std::fabs(point.y - caretCentre.y) <= DpiScaleX(kTapUnits);
    if (!nearCaret) SelectWordAt(point, colour);
  }
  if (editor) editor->ShowContextMenu();
}

// ---- Handle commands ----

RPointF RGUITextMultilineContent::CorrectedDragPoint(const float* screenPoint) {
  RTextEditState& state = RTextEditState::GetInstance();
  // The layout is the one rememberPress writes: 0-1 the press on screen, 2-3 the anchor less the
  // pointer, 4-5 the scroll positions, 6-7 the fixed anchor. Both places must agree on it.
  float geometry[8];
  int32_t ints[2];
  state.GetDragGeometry(geometry, ints);
  const RRectF own = GetScreenRect(true, false);
  const float scale = state.GetInputScale() > 0 ? state.GetInputScale() : 1.0f;
  // The pointer's offset from the handle's anchor at the press keeps the
  // text under the anchor, not under the finger.
  RPointF p{screenPoint[0], screenPoint[1]};
  // The offset is in content units, so it is added after scaling. With the anchor at y 50 and the
  // press at 62 it is -12, and a pointer now at 92 gives 80.
  p.x = (p.x - own.left) * scale + geometry[2];
  p.y = (p.y - own.top) * scale + geometry[3];
  const RRectF visible = VisibleContentArea();
  // The far edge is taken less 1 so that the point stays inside: an area from 0 to 200 allows 0 to
  // 199. The inner max keeps the upper bound from falling below the lower one in a tiny area,
  // which std::clamp does not allow.
  p.x = std::clamp(p.x, visible.left, std::max(visible.left, visible.right - 1));
  p.y = std::clamp(p.y, visible.top, std::max(visible.top, visible.bottom - 1));
  return p;
}

bool RGUITextMultilineContent::OnCommand(int id, RGUIControl* sender, void* data1, void*) {
  if (!bVisible || !bEnabled) return false;
  RTextEditState& state = RTextEditState::GetInstance();
  RGUIEditTextMultiline* editor = GetEditor();
  const float* point = static_cast<const float*>(data1);
  const RColorRGBA colour = GetDefaultSelectionColor();

  // The anchors of a selection end: the middle of its line at its x.
  auto endAnchor = [&](bool startEnd) {
    const int length = GetTextLength();
    // A selection starting at 5 with length 4 gives 5 for the start handle and 9 for the end one;
    // the clamp keeps a position beyond the text from reaching the layout.
    const int position =
        std::clamp(startEnd ? GetTextSelectionStart()
                            : GetTextSelectionStart() + GetTextSelectionLength(),
                   0, length);
    // Place and line are looked up in the layout, so pending changes are laid out first.
    LayoutIfDirty();
    const RTextPlace place = RTextCaretNav::PlaceOf(layout, static_cast<uint32_t>(position));
    const float x = RTextCaretNav::XOf(layout, place, layout.GetWidth());
    float y = 0;
    const auto line = layout.mpLines.find(static_cast<uint32_t>(std::max<int64_t>(place.line, 0)));
    if (line != layout.mpLines.end()) y = line->second.y + line->second.height / 2;
    return RPointF{x, y};
  };
  auto rememberPress = [&](const RPointF& anchor, const RPointF& fixed) {
    float geometry[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t ints[2] = {0, 0};
    // Without a point the offset stays 0, and the drag then follows the pointer itself.
    if (point) {
      const RRectF own = GetScreenRect(true, false);
      const float scale = state.GetInputScale() > 0 ? state.GetInputScale() : 1.0f;
      geometry[0] = point[0];
      geometry[1] = point[1];
      const RPointF pointer{(point[0] - own.left) * scale, (point[1] - own.top) * scale};
      geometry[2] = anchor.x - pointer.x;
      geometry[3] = anchor.y - pointer.y;
    }
    geometry[4] = editor ? editor->GetHorizontalScrollPosition() : 0;
    geometry[5] = editor ? editor->GetVerticalScrollPosition() : 0;
    geometry[6] = fixed.x;
    geometry[7] = fixed.y;
    state.SetDragGeometry(geometry, ints);
  };
  auto fixedAnchor = [&]() {
    float geometry[8];
    int32_t ints[2];
    state.GetDragGeometry(geometry, ints);
    return RPointF{geometry[6], geometry[7]};
  };

  switch (id) {
    case 100:
    case 103: {
      const bool startHandle = id == 100;
      // The opposite end is stored now because the selection changes during the drag: once the
      // ends cross, its start and end would no longer name the same sides. It is kept in content
      // units, so scrolling does not shift it.
      rememberPress(endAnchor(startHandle), endAnchor(!startHandle));
      if (startHandle) {
        state.SetDraggingStartHandle(true);
      } else {
        state.SetDraggingEndHandle(true);
      }
      NotifySelectionChange(true);
      return false;
    }
    case 101:
    case 104: {
      if (!point) return false;
      const RPointF drag = CorrectedDragPoint(point);
      state.SetDragPoint({point[0], point[1]});
      PlaceCaretAtPoint(drag);
      // The selection is rebuilt between the stored opposite end and the drag point, so a handle
      // can be pulled past the other one.
      SelectBetweenPoints(fixedAnchor(), drag, colour);
      Relayout(true);
      if (editor) editor->PostHandleMoved(sender);
      NotifySelectionChange(true);
      return true;
    }
    case 102:
    case 105:
      state.ClearPointerGesture();
      if (id == 102) {
        state.SetDraggingStartHandle(false);
      } else {
        state.SetDraggingEndHandle(false);
      }
      state.PositionEditControls(this);
      NotifySelectionChange(true);
      // After a handle is released, only a single-line editor gets its menu from here, and only if
      // something is still selected.
      if (editor && editor->IsSingleLineEdit() && state.HasSelection() && bMenuOnLongPress) {
        state.ScheduleContextMenu(editor, kMenuDelayMs);
      }
      return false;
    case 106: {
      const RGUIEditTextCursor* caret = state.GetCaretControl();
      // The anchor is the middle of the caret's target place, 2 units above its top. The fixed
      // point is left at (0, 0), since a caret drag has no opposite end and case 107 does not read
      // one.
      rememberPress({caret->GetTargetX() + caret->iWidth / 2, caret->GetTargetY() - 2}, {0, 0});
      state.SetDraggingCaretHandle(true);
      return false;
    }
    case 107: {
      if (!point) return false;
      const RPointF drag = CorrectedDragPoint(point);
      state.SetDragPoint({point[0], point[1]});
      PlaceCaretAtPoint(drag);
      // No selection is built here, so placing the caret and its controls is enough; the selection
      // report waits for command 108.
      UpdateCaretPlacement();
      state.PositionEditControls(this);
      if (editor) editor->PostHandleMoved(sender);
      return true;
    }
    case 108:
      state.ClearPointerGesture();
      state.SetDraggingCaretHandle(false);
      state.PositionEditControls(this);
      NotifySelectionChange(true);
      return false;
    case -103: {
      // The menu needs a selection that is finished: none is scheduled during a press-drag, for an
      // inactive editor, or once scrolling has carried the pointer too far from its press.
      if (!editor || !state.HasSelection() || !bMenuOnLongPress) return false;
      if (state.IsPressDragSelecting() || !IsEditorActive()) return false;
      if (editor->IsScrollDragging() && Distance(GetLastPointerPosition(),
                                                 editor->GetPressState().ptPress) >
                                            DpiScaleY(kMenuMoveUnits)) {
        return false;
      }
      state.ScheduleContextMenu(editor, kMenuDelayMs);
      return true;
    }
    default:
      return false;
  }
}
