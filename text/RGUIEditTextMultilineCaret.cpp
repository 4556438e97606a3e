// The content's caret, selection and pending-format operations. They act on
// the shared editing state, and only for the content being edited: a
// content that is not attached to the state never moves another editor's
// caret or selection.
#include <algorithm>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RRunMap.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"

namespace {

// UpdateFormatToolbarState marks the editor's format button only while IsControlAlive accepts it
// as a control of this type.
constexpr int32_t kFormatButtonType = 57;
constexpr RColorRGBA kCyan{0, 255, 255, 255};

// The guard behind the caret, selection and toggle operations. It compares addresses, so a second
// content holding equal text still fails it and leaves the shared state alone.
bool IsEdited(const RGUITextMultilineContent* content) {
  return RTextEditState::GetInstance().GetEditedContent() == content;
}

// Text length as a signed value, so that it can serve as the upper bound when signed positions are
// clamped. A caret position may equal it, which means the end of the text.
int32_t Length(const RGUITextMultilineContent& content) {
  return static_cast<int32_t>(content.layout.sText.size());
}

// The current caret place, looked up again when the state holds none.
RTextPlace CurrentPlace(const RGUITextMultilineContent& content) {
  // The stored place is used only while its line still exists in the layout. After a layout with
  // fewer lines the place can name a line that is gone, and the caret's text position then finds
  // the place again, with a negative position counted as 0.
  const RTextCaretBlock caret = RTextEditState::GetInstance().GetCaret();
  if (caret.place.IsSet() && content.layout.mpLines.find(static_cast<uint32_t>(
                                 caret.place.line)) != content.layout.mpLines.end()) {
    return caret.place;
  }
  return RTextCaretNav::PlaceOf(content.layout,
                                static_cast<uint32_t>(std::max(caret.position, 0)));
}

// Step 2 of MoveCaret and ExtendSelection: the column of vertical moves.
RTextPlace StickyFor(int kind, const RTextPlace& current) {
  // The first vertical move records the current place and later ones reuse it, so a run of up and
  // down moves keeps aiming at the column it began in, even across shorter lines. Any other kind
  // of move clears the record and returns an unset place, so the next vertical move starts from
  // wherever the caret is by then.
  RTextEditState& state = RTextEditState::GetInstance();
  if (kind == RGUITextMultilineContent::kMoveLineUp ||
      kind == RGUITextMultilineContent::kMoveLineDown) {
    RTextPlace sticky = state.GetStickyPlace();
    if (!sticky.IsSet()) {
      sticky = current;
      state.SetStickyPlace(sticky);
    }
    return sticky;
  }
  state.ClearStickyPlace();
  return RTextPlace{};
}

// Hooks shared by all contents, null until registered; a later registration replaces the earlier
// one. Without a marker UpdateFormatToolbarState does nothing, and without a reader no slider
// value can be read.
RTextEditState::FormatToolbarMarker g_toolbarMarker = nullptr;
RTextEditState::SliderValueReader g_sliderReader = nullptr;

}  // namespace

void RTextEditState::SetFormatToolbarMarker(FormatToolbarMarker marker) {
  g_toolbarMarker = marker;
}

void RTextEditState::SetSliderValueReader(SliderValueReader reader) { g_sliderReader = reader; }

// Returns false without calling the reader when the slider or the reader is missing; otherwise the
// result is the reader's own.
bool RTextEditState::ReadSliderValue(const RGUIControl* slider, float* value) {
  return slider != nullptr && g_sliderReader != nullptr && g_sliderReader(slider, value);
}

// Picks a highlight that contrasts with the colour of the first character, whatever colours follow
// it. White text sums to 765 and gets the dark {150, 150, 50}; black sums to 0 and gets the light
// {255, 255, 150}. A sum of exactly 384 still counts as dark text. Empty text has no first
// character and gets a fixed colour.
RColorRGBA RGUITextMultilineContent::GetDefaultSelectionColor() const {
  if (layout.sText.empty()) return {150, 255, 255, 200};
  const RColorRGBA text = GetRunValueAt(layout.format.mpTextColor, 0u,
                                        layout.format.cDefaultTextColor);
  const int sum = int(text.r) + int(text.g) + int(text.b);
  return sum > 384 ? RColorRGBA{150, 150, 50, 200} : RColorRGBA{255, 255, 150, 200};
}

// The common end of every caret move here: it stores position and place together in the shared
// state, then moves the caret control to match. A negative position asks for it to be derived from
// the slot; callers that already know the position pass it, and it is clamped to the text.
void RGUITextMultilineContent::PlaceCaret(const RTextCaretSlot& slot, int position) {
  if (!IsEdited(this)) return;
  LayoutIfDirty();
  const RTextPlace place = RTextPlace::FromSlot(slot);
  const float x = RTextCaretNav::XOf(layout, place, layout.GetWidth());
  if (position < 0) position = static_cast<int>(RTextCaretNav::PositionOf(layout, place));
  position = std::clamp(position, 0, Length(*this));
  // These values stand when the slot's line is not in the layout, for which the caret sits at the
  // top with the default text height.
  float y = 0;
  float h = layout.format.fDefaultTextHeight;
  auto line = layout.mpLines.find(slot.line);
  if (line != layout.mpLines.end()) {
    y = line->second.y;
    h = line->second.height;
  }
  RTextEditState& state = RTextEditState::GetInstance();
  state.SetCaret(position, place);
  RGUIEditTextCursor* caret = state.GetCaretControl();
  // While a rebuild is due the caret jumps straight to its spot; otherwise it glides there and is
  // redrawn.
  if (bNeedsRebuild) {
    caret->SetPosition(x, y);
  } else {
    caret->AnimateToPosition(x, y);
    caret->Invalidate();
  }
  caret->SetSize(2.0f, h);
  // A pending format belongs to the caret spot where it was chosen, so placing the caret drops it.
  // Code that needs the pending format must read it before calling this.
  state.ClearPending();
}

// Clamps before the lookup, so PlaceOf gets a position within the text: with 10 characters, -3
// becomes 0 and 50 becomes 10.
void RGUITextMultilineContent::SetCaretPosition(int position) {
  if (!IsEdited(this)) return;
  LayoutIfDirty();
  position = std::clamp(position, 0, Length(*this));
  PlaceCaret(RTextCaretNav::PlaceOf(layout, static_cast<uint32_t>(position)).ToSlot(), position);
}

void RGUITextMultilineContent::PlaceCaretAtPoint(const RPointF& point) {
  if (!IsEdited(this)) return;
  LayoutIfDirty();
  PlaceCaret(RTextCaretNav::PlaceAt(layout, point.x, point.y).ToSlot(), -1);
}

void RGUITextMultilineContent::MoveCaret(int kind) {
  if (!IsEdited(this)) return;
  RTextEditState& state = RTextEditState::GetInstance();
  // A plain move drops the selection, whereas ExtendSelection keeps it long enough to find the
  // fixed end.
  state.ClearSelection();
  LayoutIfDirty();
  const RTextPlace current = CurrentPlace(*this);
  const RTextPlace sticky = StickyFor(kind, current);
  const RTextPlace target =
      RTextCaretNav::FindTarget(layout, current, kind, sticky, layout.GetWidth());
  PlaceCaret(target.ToSlot(), -1);
  state.PositionEditControls(this);
}

// Moves the caret and selects from a fixed anchor to it. The anchor is not stored: it is worked
// out each time as the end of the selection where the caret is not.
void RGUITextMultilineContent::ExtendSelection(int kind, const RColorRGBA& colour) {
  if (!IsEdited(this)) return;
  RTextEditState& state = RTextEditState::GetInstance();
  LayoutIfDirty();
  const RTextPlace current = CurrentPlace(*this);
  const RTextPlace sticky = StickyFor(kind, current);
  const RTextPlace target =
      RTextCaretNav::FindTarget(layout, current, kind, sticky, layout.GetWidth());
  const int32_t caretPos = state.GetCaretPosition();
  // A move that leads nowhere, such as one past the end of the text, leaves caret and selection as
  // they are. The position is compared too, because two different places can stand for the same
  // position.
  if (target == current ||
      static_cast<int32_t>(RTextCaretNav::PositionOf(layout, target)) == caretPos) {
    return;
  }
  // Ranges and old caret position must be taken before PlaceCaret moves the caret, since the
  // anchor depends on both.
  const std::set<RTextSelRange> ranges = state.GetSelectionRanges();
  const bool hadSelection = !ranges.empty();
  int32_t anchor = caretPos;
  if (hadSelection) {
    // A range's second value is its last selected character, hence the + 1. With characters 3 to 5
    // selected and the caret at 3, the anchor is 6; with the caret at 6, it is 3. With no
    // selection the anchor is the old caret position.
    anchor = ranges.begin()->first == caretPos ? ranges.rbegin()->second + 1
                                                : ranges.begin()->first;
  }
  PlaceCaret(target.ToSlot(), -1);
  const int32_t newCaret = state.GetCaretPosition();
  // The caret has come back to the anchor, so nothing is left to select.
  if (hadSelection && newCaret == anchor) {
    state.ClearSelection();
  } else {
    SelectRange(anchor, newCaret, colour);
  }
  state.PositionEditControls(this);
}

// Takes the ends in either order, with the larger one exclusive. The old selection is cleared
// first, so equal ends, also after clamping, just leave nothing selected. The caret is not moved;
// callers place it themselves.
void RGUITextMultilineContent::SelectRange(int a, int b, const RColorRGBA& colour) {
  if (!IsEdited(this)) return;
  RTextEditState& state = RTextEditState::GetInstance();
  state.ClearSelection();
  const int32_t n = Length(*this);
  a = std::clamp(a, 0, n);
  b = std::clamp(b, 0, n);
  if (a == b) return;
  LayoutIfDirty();
  state.AddSelectionRects(this, std::min(a, b), std::max(a, b), colour);
}

// The order of the two points does not matter, because SelectRange sorts the positions found for
// them. The caret stays where it is.
void RGUITextMultilineContent::SelectBetweenPoints(const RPointF& p, const RPointF& q,
                                                   const RColorRGBA& colour) {
  if (!IsEdited(this)) return;
  LayoutIfDirty();
  const uint32_t from = RTextCaretNav::PositionOf(layout, RTextCaretNav::PlaceAt(layout, q.x, q.y));
  const uint32_t to = RTextCaretNav::PositionOf(layout, RTextCaretNav::PlaceAt(layout, p.x, p.y));
  SelectRange(static_cast<int>(from), static_cast<int>(to), colour);
}

void RGUITextMultilineContent::SelectAll() {
  if (!IsEdited(this) || layout.sText.empty()) return;
  const int32_t n = Length(*this);
  // The caret goes to the end of the text, so a following ExtendSelection finds its anchor at 0.
  SetCaretPosition(n);
  SelectRange(0, n, GetDefaultSelectionColor());
  Relayout(true);
  NotifySelectionChange(true);
}

void RGUITextMultilineContent::SelectWordAt(const RPointF& point, const RColorRGBA& colour) {
  if (!IsEdited(this)) return;
  LayoutIfDirty();
  if (layout.mpLines.empty()) return;
  const RTextLayoutLine& lastLine = layout.mpLines.rbegin()->second;
  // A point below the last line hits no word, so caret and selection stay unchanged.
  if (point.y > lastLine.y + lastLine.height) return;
  const RTextPlace place = RTextCaretNav::PlaceAt(layout, point.x, point.y);
  // Back over the word's characters from the point (a point at a word's
  // start selects that word, not the one before it as well).
  const uint32_t start = RTextCaretNav::WordStartFrom(layout, place);
  const uint32_t end = RTextCaretNav::WordEndFrom(layout, place);
  RTextEditState::GetInstance().NoteWordSelection(this, RAppClock::GetFrameTime());
  // The caret goes to the word's end, which makes its start the anchor if ExtendSelection follows.
  // The known position is passed on, so PlaceCaret does not derive it again from the place.
  PlaceCaret(RTextCaretNav::PlaceOf(layout, end).ToSlot(), static_cast<int>(end));
  SelectRange(static_cast<int>(start), static_cast<int>(end), colour);
  NotifySelectionChange(true);
  RTextEditState::GetInstance().PositionEditControls(this);
}

namespace {

// Reads the flag at the first range's start and sets the opposite over
// every range.
template <typename Setter>
void ToggleOverSelection(RGUITextMultilineContent& content, const RRunMap<bool>& map,
                         Setter set) {
  if (!IsEdited(&content)) return;
  const std::set<RTextSelRange> ranges = RTextEditState::GetInstance().GetSelectionRanges();
  if (ranges.empty()) return;
  const int32_t n = Length(content);
  const uint32_t first = static_cast<uint32_t>(std::clamp(ranges.begin()->first, 0, n));
  // Read once, before any range is changed, so that all ranges get the same value. If the first
  // selected character is bold and the rest are not, the whole selection becomes not bold.
  const bool value = !GetRunValueAt(map, first, false);
  for (const RTextSelRange& r : ranges) {
    const int32_t s = std::clamp(r.first, 0, n);
    // Turns the inclusive last character into an exclusive end: a range 2 to 4 gives s = 2, e = 5
    // and a count of 3. Clamping can leave a range empty, and such a range is skipped.
    const int32_t e = std::clamp(r.second + 1, 0, n);
    if (e > s) set(value, static_cast<uint32_t>(s), static_cast<uint32_t>(e - s));
  }
  content.Relayout(true);
  content.UpdateFormatToolbarState();
}

}  // namespace

void RGUITextMultilineContent::ToggleBold() {
  ToggleOverSelection(*this, layout.format.mpBold,
                      [this](bool v, uint32_t s, uint32_t c) { layout.SetBoldRange(v, s, c); });
}

void RGUITextMultilineContent::ToggleItalic() {
  ToggleOverSelection(*this, layout.format.mpItalic,
                      [this](bool v, uint32_t s, uint32_t c) { layout.SetItalicRange(v, s, c); });
}

void RGUITextMultilineContent::ToggleUnderline() {
  ToggleOverSelection(
      *this, layout.format.mpUnderline,
      [this](bool v, uint32_t s, uint32_t c) { layout.SetUnderlineRange(v, s, c); });
}

void RGUITextMultilineContent::ToggleStrikeOut() {
  ToggleOverSelection(
      *this, layout.format.mpStrikeOut,
      [this](bool v, uint32_t s, uint32_t c) { layout.SetStrikeOutRange(v, s, c); });
}

// Changes the format kept for text still to come, not the text itself. Repeated calls build on the
// same pending format, so bold followed by italic gives both. The result waits in the shared state
// until ApplyPendingFormat uses it or PlaceCaret drops it.
void RGUITextMultilineContent::SetPendingFormat(int command, RGUIControl* slider,
                                                const std::u16string& fontName) {
  if (!IsEdited(this)) return;
  RTextEditState& state = RTextEditState::GetInstance();
  RSpriteTextFormat f;
  if (state.IsPending()) {
    f = state.GetPendingFormat();
  } else {
    const int32_t caretPos = state.GetCaretPosition();
    // Starts from the character before the caret, so new text continues the format to its left: a
    // caret at 5 reads character 4, and a caret at 0 reads character 0.
    const uint32_t at = static_cast<uint32_t>(std::max(caretPos - 1, 0));
    layout.format.GetFormatAt(f, at);
    SetRunFrom(f.mpParagraph, layout.format.GetParagraphAt(at), 0u);
    // The defaults come along because ApplyPendingFormat falls back on them when the pending
    // format has no text colour or height of its own.
    f.cDefaultTextColor = layout.format.cDefaultTextColor;
    f.fDefaultTextHeight = layout.format.fDefaultTextHeight;
  }
  // The pending format describes a single style, so its runs all start at 0 and are read back at
  // 0. An empty font name keeps the current font.
  if (!fontName.empty()) SetRunFrom(f.mpTextFont, fontName, 0u);
  auto flip = [](RRunMap<bool>& map) { SetRunFrom(map, !GetRunValueAt(map, 0u, false), 0u); };
  switch (command) {
    case -324:
      flip(f.mpStrikeOut);
      break;
    case -323:
      flip(f.mpUnderline);
      break;
    case -322:
      flip(f.mpItalic);
      break;
    case -321:
      flip(f.mpBold);
      break;
    case -316:
    case -313: {
      RGUIEditTextMultiline* editor = GetEditor();
      RGUIControl* picker = editor != nullptr ? editor->GetColorPicker() : nullptr;
      // Without a live colour picker the call ends here and stores nothing, not even a font name
      // passed with it.
      if (!IsControlAlive(picker, RGUIEditTextMultiline::kColorPickerType)) return;
      const RColorRGBA colour = picker->GetColor();
      SetRunFrom(command == -316 ? f.mpSelectionColor : f.mpTextColor, colour, 0u);
      break;
    }
    case -302: {
      float value = 0;
      if (slider == nullptr || g_sliderReader == nullptr || !g_sliderReader(slider, &value)) {
        // An unreadable slider leaves the height alone, but the rest of the format is still stored
        // below.
        break;
      }
      if (bUseDPI) value = DpiScaleY(value);
      SetRunFrom(f.mpTextHeight, value, 0u);
      break;
    }
    default:
      break;
  }
  state.SetPendingFormat(f);
  if (RGUIEditTextMultiline* editor = GetEditor()) editor->bPendingFormatShown = true;
  UpdateFormatToolbarState();
}

// Gives the pending format to the characters from start on, and uses it up: it is cleared even
// when the range turns out empty. The range is cut to the text, so with 10 characters, start 8 and
// length 5 format only characters 8 and 9.
void RGUITextMultilineContent::ApplyPendingFormat(int start, int length) {
  RTextEditState& state = RTextEditState::GetInstance();
  if (!state.IsPending()) return;
  const RSpriteTextFormat f = state.GetPendingFormat();
  state.ClearPending();
  const int32_t n = Length(*this);
  const int32_t s = std::clamp(start, 0, n);
  const int32_t e = std::clamp(start + std::max(length, 0), s, n);
  if (e <= s) return;
  const uint32_t us = static_cast<uint32_t>(s);
  const uint32_t count = static_cast<uint32_t>(e - s);
  layout.SetBoldRange(GetRunValueAt(f.mpBold, 0u, false), us, count);
  layout.SetItalicRange(GetRunValueAt(f.mpItalic, 0u, false), us, count);
  layout.SetUnderlineRange(GetRunValueAt(f.mpUnderline, 0u, false), us, count);
  layout.SetStrikeOutRange(GetRunValueAt(f.mpStrikeOut, 0u, false), us, count);
  layout.SetTextColorRange(GetRunValueAt(f.mpTextColor, 0u, f.cDefaultTextColor), us, count);
  layout.SetSelectionColorRange(
      GetRunValueAt(f.mpSelectionColor, 0u, RSpriteTextFormat::kNoColor), us, count);
  layout.SetTextHeightRange(GetRunValueAt(f.mpTextHeight, 0u, f.fDefaultTextHeight), us, count);
  std::u16string font = GetRunValueAt(f.mpTextFont, 0u, std::u16string());
  // An empty name means that the pending format names no font, so the default font is set
  // explicitly.
  if (font.empty()) font = RSpriteTextFormat::DefaultFontName();
  layout.SetFontRange(font, us, count);
}

// Tells the editor about the selection and remembers what was reported. Only an unchanged
// selection is held back, and forced overrides that; without a selection each call reports.
void RGUITextMultilineContent::NotifySelectionChange(bool forced) {
  RGUIEditTextMultiline* editor = GetEditor();
  if (editor == nullptr || !IsEditorActive()) return;
  RTextEditState& state = RTextEditState::GetInstance();
  const bool selection = state.HasSelection();
  const int32_t start = state.GetSelectionStart();
  const int32_t length = state.GetSelectionLength();
  const int32_t caretPos = state.GetCaretPosition();
  int32_t lastStart = 0;
  int32_t lastLength = 0;
  int32_t lastCaret = 0;
  state.GetLastReport(lastStart, lastLength, lastCaret);
  const bool lastHadSelection = state.GetLastReportHadSelection();
  if (!forced && selection && lastHadSelection && start == lastStart && length == lastLength) {
    return;
  }
  editor->bSelectionChanged = true;
  // The toolbar shows the format at the selection's start, so a selection that only changes its
  // length needs no update here.
  if (start != lastStart) UpdateFormatToolbarState();
  editor->PostSelectionChanged();
  if (selection) {
    // Summed in 64 bits so that a large start and length cannot overflow. A sum below zero is
    // remembered as an empty range at 0.
    const bool negative = static_cast<int64_t>(start) + length < 0;
    state.SetLastReport(true, negative ? 0 : start, negative ? 0 : length, caretPos);
  } else {
    // Without a selection the caret position is remembered as the start, with length 0, and later
    // calls compare their start with it.
    const int32_t at = std::max(caretPos, 0);
    state.SetLastReport(false, at, 0, at);
  }
}

// Shows the four style flags that apply now: the pending format if there is one, else the
// selection's first character, else the character before the caret.
void RGUITextMultilineContent::UpdateFormatToolbarState() {
  RGUIEditTextMultiline* editor = GetEditor();
  if (editor == nullptr || !IsEditorActive()) return;
  if (!IsControlAlive(editor->pFormatButton, kFormatButtonType) || g_toolbarMarker == nullptr) {
    return;
  }
  RTextEditState& state = RTextEditState::GetInstance();
  RSpriteTextFormat pending;
  const RSpriteTextFormat* source = &layout.format;
  // Stays 0 for a pending format, whose runs start at 0 and have nothing to do with text
  // positions.
  uint32_t at = 0;
  if (state.IsPending()) {
    pending = state.GetPendingFormat();
    source = &pending;
  } else {
    const int32_t pos = state.HasSelection() ? state.GetSelectionStart()
                                             : std::max(state.GetCaretPosition() - 1, 0);
    at = static_cast<uint32_t>(std::max(pos, 0));
  }
  // The marker gets the flags by index, so the order bold, italic, underline, strike-out must
  // match what it expects.
  const bool flags[4] = {GetRunValueAt(source->mpBold, at, false),
                         GetRunValueAt(source->mpItalic, at, false),
                         GetRunValueAt(source->mpUnderline, at, false),
                         GetRunValueAt(source->mpStrikeOut, at, false)};
  g_toolbarMarker(editor->pFormatButton, flags, kCyan);
}
