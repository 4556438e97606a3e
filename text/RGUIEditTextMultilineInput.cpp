// The editor's input and command table: two-finger scrolling, the attached
// tool bars, the hand-over to the panel and the content, deactivation by a
// press outside; formatting, colour, font, alignment, clipboard and tool-bar
// commands. Main thread, inside the frame tick.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "foundation/RAppClock.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "render/RFont.h"
#include "render/RFontDownloadManager.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextFormatUi.h"
#include "gui/core/RTextChangeInfo.h"

namespace {

// Turns pointer events and command ids into scrolling, editing and formatting. HandleInput offers
// an event in turn to two-finger scrolling, the attached controls and the panel; a press that none
// of them takes decides whether the editor stays active. OnCommand sorts ids: fonts first, then
// OnFormatCommand, then its own switch, and last the panel and the content. Pop-ups open through
// the RTextFormatUi table, and their results are applied by later commands. Both paths share
// RTextEditState, whose tool-bar flag, set by a command, makes HandleInput decline positioned
// events.
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;

// Ids from here up are keys into the font menu kept in RTextEditState. OnCommand tests for them
// before its other cases, so a new command id must stay below this value.
constexpr int32_t kFirstFontId = 9000;
constexpr int32_t kFontMenuClosedId = -99;

bool FontDownloadPending() { return RFontDownloadManager::GetInstance().IsDownloading(); }

// The frame and scale a control's parent gives it on screen.
void ParentFrameOf(const RGUIControl* control, RRectF& frame, float& scale) {
  // A control without a live parent is placed against the whole screen at scale 1.
  frame = GetScreenRect();
  scale = 1.0f;
  if (control->parent && IsControlAlive(control->parent)) {
    frame = control->parent->GetScreenRect(true, false);
    // The scale divides the scroll offsets below, so a value of zero or less is replaced by 1.
    scale = control->parent->fScreenScale > 0 ? control->parent->fScreenScale : 1.0f;
    if (control->parent->IsScrollContainer()) {
      // Offsets are in the parent's unzoomed units: an offset of 60 at scale 2 moves the frame up
      // by 30. The zoom is multiplied in last, after these divisions.
      frame.top -= control->parent->GetContentOffsetY() / scale;
      frame.left -= control->parent->GetContentOffsetX() / scale;
      frame.bottom -= control->parent->GetContentOffsetY() / scale;
      frame.right -= control->parent->GetContentOffsetX() / scale;
      scale *= control->parent->GetZoomValue();
    }
  }
}

bool Inside(const RRectF& r, float x, float y) { return RectContainsPoint(r, {x, y}); }

}  // namespace

// ---- Input ----

bool RGUIEditTextMultiline::HandleInput(const RRectF& rect, float scale,
                                        const RInputEvent* event, bool fromParent) {
  if (!event || !bVisible || !bEnabled || FontDownloadPending()) return false;
  if (!MadeContent()) MakeContent();
  RTextEditState& state = RTextEditState::GetInstance();
  const uint32_t message = event->uMessage;
  const bool press = message == kLeftDown;
  const bool release = message == kLeftUp;
  const RRectF own = GetRectScaled(rect, scale);

  // Two or three fingers scroll the editor instead of selecting.
  if (bTwoFingerScroll) {
    // The flag outlives the release, so that the block below can still stop the drag; the next
    // press with one finger clears it.
    if (release) {
      state.SetGestureConsumed(true);
    } else if (press && event->iPointerCount == 1) {
      bTwoFingerScroll = false;
    }
  }
  // A scroll starts on a further press, after an earlier one landed in the editor and set
  // bLastPressHit. Once it runs, the flag alone is enough.
  if (bTwoFingerScroll || (press && bLastPressHit && CanScroll())) {
    const int fingers = event->iPointerCount;
    // A selection already being dragged, by a handle or by the press itself, takes precedence over
    // scrolling.
    if ((fingers == 2 || fingers == 3) && (!bActivated || !state.IsDraggingAnyHandle()) &&
        !state.IsPressDragSelecting()) {
      if (press) {
        // Raw coordinates of exactly (0, 0) count as not supplied, and the event's own position
        // stands in. With (0, 35) the raw pair is used. Both points must lie in the editor for the
        // scroll to begin.
        const float startX = event->fRawX != 0 || event->fRawY != 0 ? event->fRawX : event->fX;
        const float startY = event->fRawX != 0 || event->fRawY != 0 ? event->fRawY : event->fY;
        if (Inside(own, event->fX, event->fY) && Inside(own, startX, startY)) {
          BeginScrollDrag(event->fX, event->fY);
          bTwoFingerScroll = true;
          return true;
        }
      } else if (bTwoFingerScroll) {
        if (message == kMove) {
          DragMove(event, scale, CanScrollHorizontally(), CanScrollVertically());
        } else if (release) {
          StopDrag();
        }
        // Moves of the scrolling fingers end here too, so the panel and the content do not also
        // act on them.
        return true;
      }
    }
  }

  // Checked after the scrolling, so that a two-finger scroll can go on while the tool-bar flag is
  // set.
  if (bActivated && event->bHasPosition && state.IsToolBarShown()) return false;

  // The attached controls get presses and releases here but no moves, and nothing while a
  // selection handle is being dragged.
  if (bActivated && !state.IsDraggingAnyHandle() && (press || release)) {
    state.SetPastePossible(RClipboard::HasText());
    bool overOne = false;
    // A handler may change the set (a bar that closes itself).
    const std::set<RGUIControl*> attached =
        HasEditAttachedControls() ? std::set<RGUIControl*>(EditAttachedControls())
                                  : std::set<RGUIControl*>();
    for (RGUIControl* control : attached) {
      // The copied set can hold a control that an earlier handler deleted, so it is looked up
      // before it is used.
      if (!control || !IsControlAlive(control)) continue;
      RRectF frame;
      float frameScale = 1.0f;
      ParentFrameOf(control, frame, frameScale);
      if (control->HandleInput(frame, frameScale, event, true)) return true;
      if (control->bVisible &&
          Inside(control->GetScreenRect(true, false), event->fX, event->fY)) {
        // Remembered rather than returned at once, so that the remaining controls still get their
        // turn at the event.
        overOne = true;
      }
    }
    // An event on a visible attached control ends here even if the control did not take it.
    // Otherwise a press on a bar outside the editor would reach the code below and deactivate the
    // editor.
    if (overOne) return true;
  }

  if (RGUIPanel::HandleInput(rect, scale, event, fromParent)) return true;

  if (press) {
    // Kept for the next press, which may be the second finger of a scroll.
    bLastPressHit = Inside(own, event->fX, event->fY);
    if (bActivated && !bLastPressHit) {
      SetActivated(false, nullptr, true, true);
      // The press is reported as not handled, so the caller can still pass it on to what lies
      // under it.
      return false;
    }
    // A press on the editor is its own: a parent that took it as well
    // would end the press before its release could place the caret.
    if (bLastPressHit && (bPressed || GetContent()->bPressed)) return true;
  }
  return false;
}

// ---- Formatting pop-ups ----

namespace {
bool OpenPopup(RGUIEditTextMultiline* editor, int32_t command, RGUIControl* anchor) {
  const RTextFormatUi::Table ui = RTextFormatUi::Get();
  // An entry of the table may be empty; the command then opens nothing and the caller gets false.
  return ui.openPopup && ui.openPopup(editor, command, anchor);
}
}  // namespace

bool RGUIEditTextMultiline::OpenFormatToolBar() { return OpenPopup(this, -297, pFormatButton); }
bool RGUIEditTextMultiline::OpenTextFormatPanel(RGUIControl* anchor) {
  return OpenPopup(this, -300, anchor);
}
bool RGUIEditTextMultiline::OpenAlignmentBar(RGUIControl* anchor) {
  return OpenPopup(this, -303, anchor);
}
bool RGUIEditTextMultiline::OpenVerticalAlignmentBar(RGUIControl* anchor) {
  return OpenPopup(this, -304, anchor);
}
bool RGUIEditTextMultiline::OpenColorTargetBar(RGUIControl* anchor) {
  return OpenPopup(this, -311, anchor);
}
bool RGUIEditTextMultiline::OpenTextColorPicker() { return OpenPopup(this, -312, pFormatButton); }
bool RGUIEditTextMultiline::OpenHighlightColorPicker() {
  return OpenPopup(this, -315, pFormatButton);
}
bool RGUIEditTextMultiline::OpenBackgroundColorPicker() {
  return OpenPopup(this, -318, pFormatButton);
}

void RGUIEditTextMultiline::ShowContextMenu() {
  const RTextFormatUi::Table ui = RTextFormatUi::Get();
  if (ui.showContextMenu) ui.showContextMenu(this);
}

void RGUIEditTextMultiline::ShowFormatButton(bool show) {
  const RTextFormatUi::Table ui = RTextFormatUi::Get();
  if (ui.showFormatButton) ui.showFormatButton(this, show);
}

void RGUIEditTextMultiline::CreateFormatButton() {
  const RTextFormatUi::Table ui = RTextFormatUi::Get();
  if (ui.createFormatButton) ui.createFormatButton(this);
}

void RGUIEditTextMultiline::AddCompanionControl(RGUIControl* control) {
  if (control != nullptr) EditAttachedControls().insert(control);
}

void RGUIEditTextMultiline::PlaceFormatButton() {
  const RTextFormatUi::Table ui = RTextFormatUi::Get();
  if (ui.placeFormatButton) ui.placeFormatButton(this);
}

void RGUIEditTextMultiline::CloseFormatButton() {
  // The button is deleted later, since this may run inside its own handler, but the pointer is
  // cleared at once so that nothing here reaches a button about to go.
  if (IsControlAlive(pFormatButton, kFormatButtonType)) pFormatButton->DeleteLater();
  pFormatButton = nullptr;
}

void RGUIEditTextMultiline::CloseFormatToolBars() {
  const RTextFormatUi::Table ui = RTextFormatUi::Get();
  if (ui.closeFormatToolBars) ui.closeFormatToolBars(this);
}

bool RGUIEditTextMultiline::PickerColor(RColorRGBA* colour) const {
  RGUIControl* picker = GetColorPicker();
  // On false the caller's colour is left untouched, so callers must test the result before using
  // it.
  if (!IsControlAlive(picker, kColorPickerType)) return false;
  *colour = picker->GetColor();
  return true;
}

void RGUIEditTextMultiline::RefreshSnapshotAfterCommand() {
  // An active editor gets no request, nor does one whose render job is still running; the request
  // is then skipped, not put off.
  if (bSnapshotUse && !bActivated && !IsRenderJobRunning()) RequestSnapshot(1.0f, 0);
}

// ---- Commands ----

bool RGUIEditTextMultiline::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (!bVisible || !bEnabled) return false;
  RTextEditState& state = RTextEditState::GetInstance();
  if (bActivated) {
    // A command to an active editor starts by clearing the tool-bar flag. Cases that open
    // something which should keep it must set it again themselves.
    state.SetToolBarShown(false);
    state.SetGestureConsumed(false);
  }
  if (id >= kFirstFontId) return OnFontChosen(id, sender);
  if (OnFormatCommand(id, sender)) return true;

  switch (id) {
    case RGUITextMultilineContent::kPasteTextId: {
      const char16_t* text = static_cast<const char16_t*>(data1);
      // This is the second half of paste: command -202 asks the clipboard for its text, which
      // arrives here in data1. Without text nothing is inserted, but the command still counts as
      // handled.
      if (text) GetContent()->PasteText(text);
      RefreshSnapshotAfterCommand();
      return true;
    }
    case -326:
    case -325:
      CloseAllContextMenus();
      if (bActivated) state.SetToolBarShown(false);
      bSelectionChanged = true;
      return true;
    case -320:
    case -317:
    case -314:
      if (!bActivated) SetActivated(true, this, true, true);
      ShowFormatButton(true);
      if (bActivated) state.SetToolBarShown(false);
      return true;
    case -318:
    case -315:
    case -312:
      ShowFormatButton(false);
      if (id == -318) {
        OpenBackgroundColorPicker();
      } else if (id == -315) {
        OpenHighlightColorPicker();
      } else {
        OpenTextColorPicker();
      }
      // Undoes the clearing at the top: while the picker is open HandleInput declines positioned
      // events, until a later command clears the flag.
      if (bActivated) state.SetToolBarShown(true);
      return true;
    case -311:
      OpenColorTargetBar(sender);
      return true;
    case -304:
      OpenVerticalAlignmentBar(sender);
      return true;
    case -303:
      OpenAlignmentBar(sender);
      return true;
    case -301:
      if (bActivated) {
        std::map<int32_t, std::u16string> menu = state.GetFontMenu();
        ShowFontPickerMenu(sender, menu, kFirstFontId, this, kFontMenuClosedId, 0);
        // The map is stored back after the picker had it, because OnFontChosen looks the chosen id
        // up in the stored one.
        state.SetFontMenu(menu);
      }
      return true;
    case -300:
      OpenTextFormatPanel(sender);
      return true;
    case -299:
    case -298:
      if (bActivated) state.SetToolBarShown(false);
      bSelectionChanged = true;
      return true;
    case -297:
      OpenFormatToolBar();
      return true;
    case -206:
      SetActivated(true, this, true, true);
      return true;
    case -205:
      if (GetContent()->IsEditorActive()) {
        GetContent()->SelectAll();
        GetContent()->NotifySelectionChange(true);
      }
      RefreshSnapshotAfterCommand();
      return true;
    case -204: {
      // The revision tells whether the deletion changed the text. With nothing selected it stays
      // the same, and no change is reported.
      const uint32_t revision = GetContent()->uTextRevision;
      GetContent()->DeleteSelection();
      GetContent()->NotifySelectionChange(true);
      if (GetContent()->uTextRevision != revision) GetContent()->ReportTextChanged();
      RefreshSnapshotAfterCommand();
      return true;
    }
    case -202:
      RClipboard::GetTextAsync(RGUITextMultilineContent::kPasteTextId, this);
      RefreshSnapshotAfterCommand();
      return true;
    case -201:
      GetContent()->CutSelection();
      RefreshSnapshotAfterCommand();
      return true;
    case -200:
      GetContent()->CopySelection();
      return true;
    case kScrollStartId:
    case -404:
    case -403:
    case -402:
    case -401:
    case -400:
      // Accepted without action, which keeps these ids from going on to the panel and the content.
      return true;
    case kScrollId:
      // The scroll has moved the content, so the lines in view are found again before the edit
      // controls are placed on it.
      GetContent()->UpdateVisibleLines();
      state.PositionEditControls(GetContent());
      if (IsScrollDragging() && bActivated) state.ClearPointerGesture();
      return true;
    case kFontMenuClosedId:
      if (bActivated) {
        state.SetToolBarShown(false);
      } else {
        SetActivated(true, this, true, true);
      }
      return true;
    default:
      break;
  }
  // The panel comes first; an id it does not know goes to the content, whose answer is final.
  if (RGUIPanel::OnCommand(id, sender, data1, data2)) return true;
  return GetContent()->OnCommand(id, sender, data1, data2);
}

bool RGUIEditTextMultiline::OnFormatCommand(int id, RGUIControl* sender) {
  RTextEditState& state = RTextEditState::GetInstance();
  const bool selection = state.HasSelection();
  // The selection and a copy of its ranges are taken before a case can activate the editor, so the
  // cases below work on the selection as it stood when the command arrived.
  const std::set<RTextSelRange> ranges = state.GetSelectionRanges();
  RTextLayoutMLineMFormat& layout = GetLayout();
  // Each range as (start, count), clamped to the text.
  auto forRanges = [&](auto&& apply) {
    const int length = GetContent()->GetTextLength();
    for (const RTextSelRange& r : ranges) {
      const int start = std::clamp(r.first, 0, length);
      // The second value is the last selected position, inclusive: (3, 7) gives start 3 and count
      // 5. In a text of length 6 the end is clamped to 6 and the count is 3; in an empty text the
      // range is skipped.
      const int end = std::clamp(r.second + 1, start, length);
      if (end > start) {
        apply(static_cast<uint32_t>(start), static_cast<uint32_t>(end - start));
      }
    }
  };
  switch (id) {
    case -324:
    case -323:
    case -322:
    case -321: {
      if (!selection) {
        // With nothing to toggle, the command is kept as a pending format. The text is unchanged,
        // so neither a change bit nor a notice follows.
        GetContent()->SetPendingFormat(id, sender, std::u16string());
        return true;
      }
      if (id == -324) {
        OrUserChanges(kChangeStrikeOut);
        GetContent()->ToggleStrikeOut();
        GetContent()->Relayout(true);
        GetContent()->UpdateFormatToolbarState();
      } else if (id == -323) {
        OrUserChanges(kChangeUnderline);
        GetContent()->ToggleUnderline();
      } else if (id == -322) {
        OrUserChanges(kChangeItalic);
        GetContent()->ToggleItalic();
      } else {
        OrUserChanges(kChangeBold);
        GetContent()->ToggleBold();
      }
      PostFormatChanged();
      return true;
    }
    case -319: {
      if (!bActivated) SetActivated(true, this, true, true);
      // The background is switched on even if no picker is alive. A picked colour of (0, 0, 0, 0)
      // switches it off again in SetBackgroundColor.
      SetShowBackground(true);
      RColorRGBA colour;
      if (PickerColor(&colour)) {
        OrUserChanges(kChangeBackgroundColor);
        SetBackgroundColor(colour);
        ShowFormatButton(true);
        PostFormatChanged();
        if (bActivated) state.SetToolBarShown(false);
      }
      return true;
    }
    case -316:
    case -313: {
      if (!bActivated) SetActivated(true, this, true, true);
      RColorRGBA colour;
      const bool picked = PickerColor(&colour);
      if (!selection) {
        // Without a selection the colour waits for the next typing.
        if (picked) GetContent()->SetPendingFormat(id, GetColorPicker(), std::u16string());
      } else if (picked) {
        OrUserChanges(id == -316 ? kChangeSelectionColor : kChangeTextColor);
        forRanges([&](uint32_t start, uint32_t count) {
          if (id == -316) {
            layout.SetSelectionColorRange(colour, start, count);
          } else {
            layout.SetTextColorRange(colour, start, count);
          }
        });
        GetContent()->Invalidate();
        GetContent()->Relayout(true);
        PostFormatChanged();
      }
      ShowFormatButton(true);
      if (bActivated) state.SetToolBarShown(false);
      return true;
    }
    case -310:
    case -309:
    case -308:
      OrUserChanges(kChangeVerticalAlignment);
      // Ids -310, -309 and -308 become 2, 1 and 0. The value is the editor's own and not the
      // layout's, so a redraw is asked for without a relayout.
      contentAlignV = id == -310 ? 2 : (id == -309 ? 1 : 0);
      Invalidate();
      PostFormatChanged();
      return true;
    case -307:
    case -306:
    case -305:
      OrUserChanges(kChangeAlignment);
      layout.SetAlignment(id == -307 ? 2 : (id == -306 ? 1 : 0));
      GetContent()->Invalidate();
      GetContent()->Relayout(true);
      PostFormatChanged();
      return true;
    case -302: {
      float value = 0;
      // The slider is read last, after the other tests pass. If one of them fails, the height is
      // left to SetPendingFormat, which gets the sender itself.
      if (bActivated && selection && sender && RTextEditState::ReadSliderValue(sender, &value)) {
        const float height = bUseDPI ? DpiScaleY(value) : value;
        OrUserChanges(kChangeTextHeight);
        forRanges([&](uint32_t start, uint32_t count) {
          layout.SetTextHeightRange(height, start, count);
        });
        GetContent()->Relayout(true);
        InvalidateAll(false);
        PostFormatChanged();
      } else {
        GetContent()->SetPendingFormat(id, sender, std::u16string());
      }
      return true;
    }
    default:
      return false;
  }
}

bool RGUIEditTextMultiline::OnFontChosen(int id, RGUIControl* sender) {
  RTextEditState& state = RTextEditState::GetInstance();
  if (!bActivated) SetActivated(true, this, true, true);
  // A copy, because the name below is a reference into it and must outlast the calls that change
  // the state.
  const std::map<int32_t, std::u16string> menu = state.GetFontMenu();
  const auto found = menu.find(id);
  // An id missing from the menu changes no text but is still reported as handled.
  if (found == menu.end()) {
    state.SetToolBarShown(false);
    return true;
  }
  const std::u16string& name = found->second;
  // The family is loaded before the relayout below needs its measurements.
  RFont::EnsureFamilyLoaded(name);
  if (state.HasSelection()) {
    OrUserChanges(kChangeFont);
    const int length = GetContent()->GetTextLength();
    for (const RTextSelRange& r : state.GetSelectionRanges()) {
      const int start = std::clamp(r.first, 0, length);
      const int end = std::clamp(r.second + 1, start, length);
      if (end > start) {
        GetLayout().SetFontRange(name, static_cast<uint32_t>(start),
                                 static_cast<uint32_t>(end - start));
      }
    }
    GetContent()->Relayout(true);
    InvalidateAll(false);
    PostFormatChanged();
  } else if (bActivated) {
    // The pending font goes under the id of the font-menu command, with the name as text since
    // there is no control to read it from.
    GetContent()->SetPendingFormat(-301, nullptr, name);
  }
  GetContent()->UpdateFormatToolbarState();
  // The sender may have closed with its menu, so it and its parent are checked before its icon is
  // changed to the chosen font's preview.
  if (sender && IsControlAlive(sender) && sender->IsButton() && sender->parent &&
      IsControlAlive(sender->parent)) {
    sender->SetIcon(u"Fonts/FNT/Previews/" + name);
  }
  state.SetToolBarShown(false);
  return true;
}
