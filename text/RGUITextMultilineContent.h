#pragma once
// RGUITextMultilineContent (control type 71, "TextMultilineContent"): the one
// child of every rich-text editor, made when the editor first needs it (a
// box only built holds none). It owns the text with its format runs and
// its multi-line layout (which also holds the editor's size limits), the
// character rules and the text limit, and every operation that changes the
// text: typing, inserting, deleting clusters, cutting, copying and pasting.
// Caret, selection and the pending typing format are not its own: they live
// in the process-wide editing state (RTextEditState) for the active content
// only; the operations that place the caret and build the selection are
// declared here and live in RGUIEditTextMultilineCaret.cpp.
//
// Main thread only. Every read or write of the editing state takes
// "RInput::mtx" for that one access; the lock is never held across layout
// work, control operations or posts. Failures are return values or user
// messages (the text limit, a refused character); ranges that come from
// outside are clamped to the text, nothing throws.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSmallBlockPool.h"
#include "render/RTextLayoutKinds.h"

class RGUIEditTextMultiline;

class RGUITextMultilineContent : public RGUIControl {
 public:
  // Every laid-out title holds one: its record comes from the small-block
  // pool, which keeps no header per record (37 fit a slab).
  static void* operator new(size_t bytes) { return RSmallBlockPool::Allocate(bytes); }
  static void operator delete(void* block, size_t bytes) { RSmallBlockPool::Free(block, bytes); }

  // Typing and inserting stop once the text holds this many code units.
  static constexpr uint32_t kTextLimit = 4999999;
  // A pasted text is cut to this many code units.
  static constexpr uint32_t kPasteLimit = 100000;
  // The command id under which the clipboard's text reaches the editor.
  static constexpr int kPasteTextId = -918273645;

  explicit RGUITextMultilineContent(bool bUseDPI);
  ~RGUITextMultilineContent() override;

  // The factory's routines for type 71.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyProperties(RGUIControl& target, const RGUIControl& source);

  // The editor this content belongs to (its parent), or null.
  RGUIEditTextMultiline* GetEditor() const;
  // The editor is the activated control.
  bool IsEditorActive() const;

  // ---- Queries (the editor forwards its text queries here) ----
  int GetTextLength() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  const char16_t* GetText() const override;
  int FindText(const std::u16string& text, int from, bool caseSensitive, bool forward) override;
  // "LiberationSans" when the run has none.
  const char16_t* GetFontNameAt(int pos) const override;
  const char16_t* GetFontName() const override;
  RSpriteTextFormat GetTextFormat() const override;
  RSpriteTextFormat& GetTextFormatRef() { return layout.format; }
  RTextLayoutBase* GetTextLayout() const override;
  // Selects [start, start + length) in the colour; the range is clamped to
  // the text first. Nothing for a length of 0.
  void HighlightRange(int start, int length, const RColorRGBA& colour);
  bool IsShown() const override;

  // ---- Character rule ----
  // (allowed empty or holds c) and (forbidden empty or lacks c).
  bool IsCharAllowed(char16_t c) const;
  // Some character of the text breaks the rule.
  bool HasInvalidChars() const;
  void SetAllowedChars(const std::u16string& chars);
  void SetForbiddenChars(const std::u16string& chars);
  // The sets as texts, in code-unit order.
  std::u16string GetAllowedChars() const;
  std::u16string GetForbiddenChars() const;
  // Makes the rule's record even while both sets are empty (a box kept
  // warm holds everything).
  void HoldCharRules();

  // ---- Shared runs ----
  // The height and paragraph runs every editor starts with are shared by
  // all boxes that still hold exactly those (one frozen copy per process);
  // a box's first change to them makes its own. Main thread.
  void ShareStartingRuns();

  // ---- Editing ----
  // Replaces the selection by the text at the caret, under the text limit
  // and the character rule; false when nothing was inserted.
  bool InsertText(const std::u16string& text);
  // Inserts into the layout at the position; applies a pending typing
  // format to the inserted range.
  void InsertAtCaret(const std::u16string& text, int position);
  void DeleteSelection();
  void DeleteBackward();
  void DeleteForward();
  void CopySelection();
  void CutSelection();
  // Asks the clipboard for its text; it arrives at the editor as
  // kPasteTextId.
  void RequestPaste();
  void PasteText(const std::u16string& text);
  // After a change the user made: the editor's OnTextChanged and its
  // text-changed post, then Update, Relayout without report and
  // ScrollCaretIntoView.
  void ReportTextChanged();

  // ---- Layout ----
  // Only while the editor is active: relayout when dirty, caret placement,
  // selection rectangles, caret control and handles; with report a forced
  // selection report.
  void Relayout(bool report);
  void UpdateCaretPlacement();
  void UpdateVisibleLines();
  // The range UpdateVisibleLines found (keys of the layout's lines) and the
  // characters before the first visible line; kept by the layout, which
  // draws and writes out that range. HasVisibleLines false: none.
  bool HasVisibleLines() const { return layout.gpuCache.Visible().bHasVisibleLines; }
  uint32_t FirstVisibleLine() const { return layout.gpuCache.Visible().uFirstVisibleLine; }
  uint32_t LastVisibleLine() const { return layout.gpuCache.Visible().uLastVisibleLine; }
  uint32_t CharsBeforeFirstVisible() const { return layout.gpuCache.Visible().uFirstQuadIndex; }
  // Relayouts the layout when it is dirty and marks the content for redraw;
  // true when it laid out.
  bool LayoutIfDirty();
  // Sizes a box that grows with the text to the laid-out lines and the
  // content to the box (its lines' height): the layout pass does, and a
  // growing box before it measures its content, so that no pass measures
  // a content left from an earlier size. A content whose height changed is
  // placed and measured at once, or, with measureNow false (the box's own
  // pass, which measures next), at the box's next measure.
  void FitToText(RGUIEditTextMultiline& editor, bool measureNow = true);
  // Marks the whole layout for relayout after its widths or heights were
  // set directly.
  void MarkLayoutDirty();

  void Assign(const RGUITextMultilineContent& other);
  void ResetCaretAndSkin();
  // Forgets the per-line render data (rebuilt at the next draw).
  void ResetRenderCache();

  // ---- Caret, selection and pending format (RGUIEditTextMultilineCaret.cpp) ----
  // Movement kinds of MoveCaret and ExtendSelection.
  enum MoveKind {
    kMovePrevStop = 1,
    kMoveNextStop = 2,
    kMovePrevWord = 3,
    kMoveNextWord = 4,
    kMoveLineUp = 5,
    kMoveLineDown = 6,
    kMoveLineStart = 7,
    kMoveLineEnd = 8,
  };
  // The colour used when a caller gives none.
  RColorRGBA GetDefaultSelectionColor() const;
  // position -1: the place's own character position.
  void PlaceCaret(const RTextCaretSlot& place, int position);
  void SetCaretPosition(int position);
  void PlaceCaretAtPoint(const RPointF& point);
  void MoveCaret(int kind);
  void ExtendSelection(int kind, const RColorRGBA& colour);
  // Replaces the selection by [min(a, b), max(a, b)).
  void SelectRange(int a, int b, const RColorRGBA& colour);
  void SelectBetweenPoints(const RPointF& p, const RPointF& q, const RColorRGBA& colour);
  void SelectAll();
  void SelectWordAt(const RPointF& point, const RColorRGBA& colour);
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();
  void ToggleStrikeOut();
  // slider: the control whose value a -302 command reads (null: none).
  void SetPendingFormat(int command, RGUIControl* slider, const std::u16string& fontName);
  void ApplyPendingFormat(int start, int length);
  void NotifySelectionChange(bool forced);
  void UpdateFormatToolbarState();

  // ---- Input (RGUITextMultilineContentInput.cpp) ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  // The selection handles' commands 100-108 and the delayed menu -103.
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  bool OnDoubleClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;

  // ---- Control overrides ----
  // The text (only the visible lines), then, while the editor is active,
  // the caret and the selection rectangles (RGUITextMultilineContentDraw.cpp).
  void Draw(RRectF& rect, float scale) override;
  // The layout's visible lines, clipped to the incoming rectangle
  // (RGUIEditTextMultilineExport.cpp).
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void ApplySkin() override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  bool GetFade() const override { return bFadeOn; }

  // ---- Fields ----
  // Ordered by size after the layout (8-byte values, 4-byte values, then
  // flags) so that the record, which every title box carries, has no holes.
  RTextRenderMLineMFormat layout;
  // The character rule, made when a box is first given one (few are):
  // without it every character is allowed.
  struct RCharRules {
    std::set<char16_t> allowed;
    std::set<char16_t> forbidden;
  };
  std::unique_ptr<RCharRules> pCharRules;
  // Counts the changes of the text (not of its formats), so that only a
  // real edit is reported as one (compared within one operation: wrapping
  // is harmless).
  uint32_t uTextRevision = 0;
  float fLastContentWidth = 0;
  float fLastContentHeight = 0;
  uint8_t uAlpha = 0;
  uint8_t uTargetAlpha = 255;
  // One bit each.
  bool bFadeOn : 1 = true;
  bool bMenuOnLongPress : 1 = true;
  // The pointer lay in the editor's or the content's rectangle at the last
  // positioned event.
  bool bPointerInEditor : 1 = false;
  // A press dropped the snapshot of the inactive editor; its release asks
  // for a new one.
  bool bSnapshotDroppedByPress : 1 = false;
  // The last left press reached this content (its release ends a gesture).
  bool bOwnPress : 1 = false;

 protected:
  // The parts of HandleInput: pointer steps (true: handled, or handled
  // stays false and *done tells that no key step may follow), keys.
  bool HandlePointerInput(const RRectF& rect, float scale, const RInputEvent* event, bool* done);
  bool HandleKeyInput(const RInputEvent* event);
  // A key-down of the key table; *follow: the caret follow-up runs.
  bool HandleKeyDown(const RInputEvent* event, bool* follow, bool* earlyReturn);
  // A screen point in the content's frame under the given parent frame.
  RPointF ToContentPoint(const RRectF& rect, float scale, float x, float y) const;
  // A point on screen in the content's frame (gestures hand screen points).
  RPointF ScreenToContentPoint(float x, float y);
  // The editor's visible area in the content's frame.
  RRectF VisibleContentArea() const;
  // A handle's drag point corrected by the press offset and clamped into
  // the visible area.
  RPointF CorrectedDragPoint(const float* screenPoint);
  // The long-press word and menu step shared by OnLongPress and the
  // editor's right click.
  void SelectForMenuAt(const RPointF& point);

  // Sets one side of the character rule.
  void SetCharRule(std::set<char16_t> RCharRules::*side, const std::u16string& chars);

  // Shows a user message at the top edge for 5000 ms.
  static void ShowMessage(const std::u16string& text);
  // Deletes [start, start + count) clamped to the text; false when nothing.
  bool DeleteRangeClamped(uint32_t start, uint32_t count);
};

// Closes every open context menu; a stand-in until the menus install theirs.
// Main thread.
void CloseAllContextMenus();
void SetCloseAllContextMenusHook(void (*hook)());
