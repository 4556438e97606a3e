#pragma once
// RTextEditState: the one editing state of the process. Only one editor is
// edited at a time, so the caret (as a character position and as a layout
// place), the selection with its highlight rectangles, the sticky column of
// vertical moves, the pending typing format, the last selection report, the
// pointer-gesture and handle-drag state, the delayed context menu, the font
// menu and four shared controls (the caret, three selection handles) plus
// the font-download busy indicator live here and are attached to the active
// editor's content.
//
// Created on first use (thread-safe static), destroyed at program exit.
// Used on the main thread; every accessor still takes the application lock
// "RInput::mtx" (recursive) for its one access and releases it, and no
// control operation runs under it. Nothing fails: pointers the state keeps
// are checked with IsControlAlive before use.
//
// The caret movement targets and the word rule (free functions below) work
// on a laid-out text alone, so they can be used and tested without controls.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RColorRGBA.h"
#include "render/RSprite.h"
#include "render/RSpritePath.h"
#include "render/RSpriteTextFormat.h"
#include "render/RTextLayoutBase.h"

class RGUIControl;
class RGUIEditSelector;
class RGUIEditTextCursor;
class RGUIEditTextMultiline;
class RGUITextMultilineContent;

// A place in a laid-out text: the line (by its first character) and the
// glyph index within it, in visual order (index == glyph count: after the
// last glyph). (-1, -1) is no place.
struct RTextPlace {
  int64_t line = -1;
  int64_t index = -1;
  bool IsSet() const { return line >= 0 && index >= 0; }
  bool operator==(const RTextPlace&) const = default;
  // The layout's caret slot of a set place.
  RTextCaretSlot ToSlot() const {
    return {static_cast<uint32_t>(line), static_cast<uint32_t>(index)};
  }
  static RTextPlace FromSlot(const RTextCaretSlot& slot) { return {slot.line, slot.slot}; }
};

// The caret as a character position and as a place.
struct RTextCaretBlock {
  int32_t position = 0;
  RTextPlace place;
};

// An inclusive selection range (first, last).
using RTextSelRange = std::pair<int32_t, int32_t>;

// ---- Caret places and movement targets on a laid-out text ----
namespace RTextCaretNav {
// The separators of the word rule: 9, 32-47, 58-64, 91-96, 123-126, 12290,
// 19968 (U+4E00 is listed), 65292, 65311. Everything else is a word
// character.
bool IsSeparator(char16_t c);
// Place and position conversions (the layout must be laid out). A position
// is clamped to the text; a place on a missing line gives 0.
RTextPlace PlaceOf(const RTextLayoutBase& layout, uint32_t position);
uint32_t PositionOf(const RTextLayoutBase& layout, const RTextPlace& place);
// The place under a point in layout coordinates.
RTextPlace PlaceAt(const RTextLayoutBase& layout, float x, float y);
// The x offset of a place in its line; width is the alignment width used
// for empty lines.
float XOf(const RTextLayoutBase& layout, const RTextPlace& place, float width);
// The target of a movement kind (RGUITextMultilineContent::MoveKind) from a
// place; sticky (when set) gives the
// column of the vertical moves. width as in XOf. An unknown kind or a
// place on a missing line stays where it is.
RTextPlace FindTarget(const RTextLayoutBase& layout, const RTextPlace& from, int32_t kind,
                      const RTextPlace& sticky, float width);
// The end of the word reached by scanning forward over word characters from
// a place (a position).
uint32_t WordEndFrom(const RTextLayoutBase& layout, const RTextPlace& from);
// The start of the word holding a place: back over word characters.
uint32_t WordStartFrom(const RTextLayoutBase& layout, const RTextPlace& from);
}  // namespace RTextCaretNav

class RTextEditState {
 public:
  // Handle size before scaling, and the margin a handle's rectangle needs
  // inside the visible area to be shown.
  static constexpr float kHandleSize = 32.0f;
  static constexpr float kHandleMargin = 20.0f;

  static RTextEditState& GetInstance();
  // Registers the shared controls with the toolkit's hooks (building them,
  // naming them for the registry, the anchor of UpdateTextEditAnchor).
  static void InstallHooks();

  RTextEditState(const RTextEditState&) = delete;
  RTextEditState& operator=(const RTextEditState&) = delete;
  ~RTextEditState();

  // ---- The shared controls (never null after construction, except the
  // busy indicator when the factory makes none) ----
  RGUIEditTextCursor* GetCaretControl() const;
  RGUIEditSelector* GetStartHandle() const;
  RGUIEditSelector* GetEndHandle() const;
  RGUIEditSelector* GetCaretHandle() const;
  RGUIControl* GetBusyIndicator() const;
  // The five, for the registry.
  std::vector<RGUIControl*> GetSharedControls() const;

  // ---- Caret ----
  RTextCaretBlock GetCaret() const;
  int32_t GetCaretPosition() const;
  RTextPlace GetCaretPlace() const;
  void SetCaret(int32_t position, const RTextPlace& place);
  RTextPlace GetStickyPlace() const;
  void SetStickyPlace(const RTextPlace& place);
  void ClearStickyPlace();

  // ---- Selection ----
  bool HasSelection() const;
  // The first range's start, else the caret position.
  int32_t GetSelectionStart() const;
  // last - first + 1 of the first range, else 0.
  int32_t GetSelectionLength() const;
  std::set<RTextSelRange> GetSelectionRanges() const;
  // Empties ranges and rectangles.
  void ClearSelection();
  // Adds the range (start, end - 1) and the highlight rectangles of
  // [start, end) on the content's layout (the layout must be laid out;
  // start < end, both clamped to the text). Rectangles are built only for
  // the lines in and around the editor's view; UpdateSelectionRectsForView
  // adds the others when the view moves.
  void AddSelectionRects(RGUITextMultilineContent* content, int32_t start, int32_t end,
                         const RColorRGBA& colour);
  // Rebuilds the rectangles of the ranges when the view moved past the
  // lines they were built for.
  void UpdateSelectionRectsForView(RGUITextMultilineContent* content);
  // How many rectangles exist and their bounds; drawing reads the sprites
  // through ReadSelectionRects, whose functor runs under the application
  // lock.
  size_t GetSelectionRectCount() const;
  std::vector<RRectF> GetSelectionRectBounds() const;
  template <typename F>
  void ReadSelectionRects(F&& read) const;
  // The same with the sprites writable, for drawing (which steps their
  // fades).
  template <typename F>
  void DrawSelectionRects(F&& draw);

  // ---- Pending typing format ----
  bool IsPending() const;
  RSpriteTextFormat GetPendingFormat() const;
  void SetPendingFormat(const RSpriteTextFormat& format);
  void ClearPending();

  // ---- Edited and last content ----
  RGUITextMultilineContent* GetEditedContent() const;
  RGUITextMultilineContent* GetLastContent() const;
  int32_t GetLastLength() const;
  // On activation: unless content is the last content with its text length
  // unchanged, caret, place, caret control, pending format, selection and
  // sticky place start over and the last content is forgotten. The edited
  // content becomes content.
  void ResetIfOtherContent(RGUITextMultilineContent* content);
  // On deactivation: the edited content (if any) becomes the last content
  // with its length (0 when no longer alive); the edited content is cleared.
  void CommitPendingContent(RGUITextMultilineContent* content);
  // A content is going away: every pointer to it and the delayed menu of its
  // editor are cleared; when it is the edited content, caret, selection and
  // pending format are forgotten and the shared controls detached.
  void ForgetContent(const RGUITextMultilineContent* content);

  // ---- The last word selection ----
  // A double click or long press selected a word of the content at the
  // time; a release soon after keeps that selection. Only the last one is
  // kept: word selections follow a press in the box being edited.
  void NoteWordSelection(const RGUITextMultilineContent* content, int64_t time);
  // Its time when it was the content's, else 0.
  int64_t GetWordSelectionTime(const RGUITextMultilineContent* content) const;

  // ---- The state of the box whose editing began last ----
  // Saved when a box is activated, so that whoever records the edit as an
  // undo step can compare with it when the editing ends. The box is only
  // compared by address.
  struct EditStart {
    const RGUIControl* pBox = nullptr;
    std::u16string sText;
    int32_t iSelectionStart = 0;
    int32_t iSelectionLength = 0;
    int32_t iCaret = 0;
    RSpriteTextFormat format;
    bool bShowingBackground = false;
    RColorRGBA cBackgroundColor{0, 0, 0, 0};
    int32_t iAlignment = 0;
  };
  EditStart GetEditStart() const;
  // Saves the box's state now (DescribeBox) as the start of its editing,
  // into the saved record's own buffers.
  void SaveEditStart(const RGUIEditTextMultiline* box);
  // Called by a box that goes away; only the address is compared.
  void ForgetEditStart(const RGUIControl* box);
  // A box's state now in that form, written over `out` so that its text
  // and runs reuse their buffers: caret and selection are this state's
  // while the box is the one edited or the last one edited, else 0; a
  // single-line box keeps no format runs.
  void DescribeBox(const RGUIEditTextMultiline* box, EditStart& out) const;

  // ---- Attaching the shared controls ----
  void AttachEditControls(RGUITextMultilineContent* content);
  void DetachEditControls();
  // Places, shows or hides the caret handle and the selection handles.
  void PositionEditControls(RGUITextMultilineContent* content);
  // The rectangle and scale stored by UpdateTextEditAnchor; the handles are
  // repositioned on the edited content.
  void SetAnchor(const RRectF& rect, float scale);
  RRectF GetAnchorRect() const;
  float GetAnchorScale() const;

  // ---- Gesture and drag state ----
  bool IsContextMenuOpen() const;
  void SetContextMenuOpen(bool open);
  bool IsPressDragSelecting() const;
  void SetPressDragSelecting(bool on);
  bool IsToolBarShown() const;
  void SetToolBarShown(bool shown);
  RPointF GetPressPoint() const;
  void SetPressPoint(const RPointF& point);
  RPointF GetMovePoint() const;
  void SetMovePoint(const RPointF& point);
  RPointF GetReleasePoint() const;
  void SetReleasePoint(const RPointF& point);
  RPointF GetDragPoint() const;
  void SetDragPoint(const RPointF& point);
  // Handle drag geometry: 8 floats and 2 ints.
  void GetDragGeometry(float values[8], int32_t ints[2]) const;
  void SetDragGeometry(const float values[8], const int32_t ints[2]);
  bool IsDraggingStartHandle() const;
  bool IsDraggingEndHandle() const;
  bool IsDraggingCaretHandle() const;
  bool IsDraggingAnyHandle() const;
  void SetDraggingStartHandle(bool on);
  void SetDraggingEndHandle(bool on);
  void SetDraggingCaretHandle(bool on);
  bool IsGestureConsumed() const;
  void SetGestureConsumed(bool on);
  bool IsPastePossible() const;
  void SetPastePossible(bool on);
  float GetInputScale() const;
  void SetInputScale(float scale);
  // Press-drag selecting off, press point (0, 0).
  void ClearPointerGesture();

  // ---- Last selection report ----
  bool GetLastReportHadSelection() const;
  void GetLastReport(int32_t& start, int32_t& length, int32_t& caret) const;
  void SetLastReport(bool hadSelection, int32_t start, int32_t length, int32_t caret);

  // ---- Delayed context menu ----
  int64_t GetDelayedMenuDue() const;
  RGUIEditTextMultiline* GetDelayedMenuEditor() const;
  void SetDelayedMenu(int64_t due, RGUIEditTextMultiline* editor);
  // Due time = application time + delay, editor = this one; not when the
  // editor's parent is a map node content (control type 29).
  void ScheduleContextMenu(RGUIEditTextMultiline* editor, int64_t delay);

  // ---- Font menu of the formatting tool bar ----
  std::map<int32_t, std::u16string> GetFontMenu() const;
  void SetFontMenu(const std::map<int32_t, std::u16string>& menu);

  // Handle skins, busy indicator skin and its text.
  void ApplySkin();

  // Registration points for the format-bar code, which lives above this
  // folder: marking bold, italic, underline and strike-out (flags in that
  // order) in the format button's tool bar (on: onColour, off: the skin's
  // icon colour), and reading a text-height slider's value (false: none).
  // Unset, the tool bar is not marked and a slider gives no height.
  using FormatToolbarMarker = void (*)(RGUIControl* formatButton, const bool flags[4],
                                       const RColorRGBA& onColour);
  using SliderValueReader = bool (*)(const RGUIControl* slider, float* value);
  static void SetFormatToolbarMarker(FormatToolbarMarker marker);
  static void SetSliderValueReader(SliderValueReader reader);
  // The slider's value through the installed reader; false without one.
  static bool ReadSliderValue(const RGUIControl* slider, float* value);

 protected:
  RTextEditState();

  // Builds the rectangles of [start, end) for lines whose box meets
  // [viewTop, viewBottom] (layout coordinates).
  void BuildRects(const RTextLayoutBase& layout, int32_t start, int32_t end,
                  const RColorRGBA& colour, float viewTop, float viewBottom);
  // The part of the layout the rectangles are built for: the editor's view
  // with a page of margin on each side; everything without an editor.
  static void ViewWindowOf(RGUITextMultilineContent* content, float& top, float& bottom);

  // ---- Fields, in the order of the data model ----
  std::vector<RSpritePath> selectionRects;
  std::set<RTextSelRange> selectionRanges;
  RTextCaretBlock caret;
  std::unique_ptr<RGUIEditTextCursor> caretControl;
  RSpriteTextFormat pendingFormat;
  bool bPending = false;
  RTextPlace stickyPlace;
  RGUITextMultilineContent* editedContent = nullptr;
  RGUITextMultilineContent* lastContent = nullptr;
  int32_t iLastLength = 0;
  bool bContextMenuOpen = false;
  bool bPressDragSelecting = false;
  bool bToolBarShown = false;
  RPointF ptPress;
  RPointF ptMove;
  float fDragGeometry[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int32_t iDragGeometry[2] = {0, 0};
  RPointF ptDrag;
  std::unique_ptr<RGUIEditSelector> startHandle;
  std::unique_ptr<RGUIEditSelector> endHandle;
  std::unique_ptr<RGUIEditSelector> caretHandle;
  RGUIControl* busyIndicator = nullptr;  // owned
  bool bDraggingStart = false;
  bool bDraggingEnd = false;
  bool bDraggingCaret = false;
  int64_t tDelayedMenuDue = 0;
  RGUIEditTextMultiline* delayedMenuEditor = nullptr;
  RPointF ptRelease;
  bool bPastePossible = false;
  bool bLastReportHadSelection = false;
  int32_t iLastReportStart = 0;
  int32_t iLastReportLength = 0;
  int32_t iLastReportCaret = 0;
  float fInputScale = 1.0f;
  std::map<int32_t, std::u16string> fontMenu;
  bool bGestureConsumed = false;

  // The anchor of UpdateTextEditAnchor.
  RRectF rAnchor;
  float fAnchorScale = 1.0f;
  // The layout window [top, bottom] the rectangles were built for.
  float fRectsTop = 0;
  float fRectsBottom = -1;
  RColorRGBA cRectsColour{0, 0, 0, 0};
  EditStart editStart;
  const RGUITextMultilineContent* wordSelectionContent = nullptr;
  int64_t tWordSelection = 0;
};

template <typename F>
void RTextEditState::ReadSelectionRects(F&& read) const {
  RMutexLock lock(GetAppLock());
  read(static_cast<const std::vector<RSpritePath>&>(selectionRects));
}

template <typename F>
void RTextEditState::DrawSelectionRects(F&& draw) {
  RMutexLock lock(GetAppLock());
  draw(selectionRects);
}

// Module functions of the editing state.
bool HasTextSelection();
int32_t GetTextSelectionStart();
int32_t GetTextSelectionLength();
