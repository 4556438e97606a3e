#pragma once
// RGUIEditTextMultiline (control type 42, "EditTextMultiline"): the rich-text
// editor that every text-bearing widget uses. A scrollable panel with
// exactly one child, the content (RGUITextMultilineContent), which owns the
// text, its formats and its layout. The editor owns the frame around it:
// size rules (fixed, or growing with the text between the layout's
// limits), background, hint text, the nine notifications to its receiver,
// activation and deactivation, the busy strip, auto-scrolling while a
// selection is dragged, and keeping the caret in view. The content is made
// at the first call that gives the box something or lays it out; until then
// the box's text and format queries answer a new content's values. Caret, handles and
// selection are shared by all editors (RTextEditState) and attached to the
// active one only.
//
// Main thread only; the shared editing state is read and written under
// "RInput::mtx", one access at a time. Notifications with id 0 or without
// a receiver are not delivered. Nothing throws; setters clamp.
//
// Sources: RGUIEditTextMultiline.cpp (construction, sizes, notifications,
// activation, Update, Tick, scrolling, Assign, CopyFrom, forwarded text
// properties); RGUIEditTextMultilineInput.cpp (input and the command table);
// RGUIEditTextMultilineCaret.cpp (the caret and selection operations of the
// content); RGUITextMultilineContentInput.cpp (the content's pointer
// gestures, keys and handle commands); RTextChangeInfo.cpp (change records);
// RGUIEditTextMultilineDraw.cpp (drawing, skin and background colour).
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "gui/core/RGUIPanel.h"
#include "render/RSmallBlockPool.h"
#include "render/RSpriteTextSingleline.h"
#include "text/RCompanionSet.h"

class RGUITextMultilineContent;
class RTextLayoutMLineMFormat;
class RTextRenderMLineMFormat;

class RGUIEditTextMultiline : public RGUIPanel {
 public:
  // Every node and line of a map holds one: its record (and a derived
  // box's, sized by the deleting destructor) comes from the small-block
  // pool, which keeps no header per record.
  static void* operator new(size_t bytes) { return RSmallBlockPool::Allocate(bytes); }
  static void operator delete(void* block, size_t bytes) { RSmallBlockPool::Free(block, bytes); }

 protected:
  // What only the hint, the format tools, a busy strip or a colour picker
  // use (see
  // the accessors below); made at the first write.
  struct RExtras {
    // The hint's sprite, made when a hint is first set.
    std::unique_ptr<RSpriteTextSingleline> hint;
    RGUIControl* pColorPicker = nullptr;
    RGUIControl* pBusy = nullptr;
    RCompanionSet companions;
    void* pToolObjects[3] = {nullptr, nullptr, nullptr};
    float fFormatToolBarScale = 0.66f;
    int32_t fsControlTextDiffuse = 0;
    int32_t fsControlTextHeight = 0;
  };
  std::unique_ptr<RExtras> pExtras;
  RExtras& Extras();

 public:
  // The panel notifications the editor receives from its own panel part.
  static constexpr int32_t kScrollStartId = -105;
  static constexpr int32_t kScrollId = -104;
  // Posted to the parent after the selection changed and the format button
  // followed it.
  static constexpr int32_t kSelectionFollowedId = -9999;
  // The control type of the colour picker the editor keeps.
  static constexpr int32_t kColorPickerType = 31;
  static constexpr int32_t kFormatButtonType = 57;

  RGUIEditTextMultiline(int32_t textChangedId, int32_t selectionChangedId, int32_t activatedId,
                        int32_t deactivatedId, RInput* receiver, bool bUseDPI);
  RGUIEditTextMultiline(RInput* receiver, bool bUseDPI);
  explicit RGUIEditTextMultiline(bool bUseDPI);
  ~RGUIEditTextMultiline() override;

  // The factory's routines for type 42.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyProperties(RGUIControl& target, const RGUIControl& source);

  // The content is made on first use: a box that was only built (no text,
  // format, size rule, layout pass or input yet) holds none, and its
  // queries answer what a new content would. Both make it.
  RGUITextMultilineContent* GetContent() const;
  RTextLayoutMLineMFormat& GetLayout() const;
  bool HasContent() const { return MadeContent() != nullptr; }
  // The content, or null while none is made.
  RGUITextMultilineContent* MadeContent() const {
    return (uContentOrMade & 1) != 0 ? nullptr
                                     : reinterpret_cast<RGUITextMultilineContent*>(uContentOrMade);
  }

  // ---- New virtual operations ----
  // Called just before the text-changed id is posted.
  virtual bool OnTextChanged() { return true; }
  virtual void EmptyHook() {}
  virtual void AutoScrollWhileDragging();
  virtual void ScrollCaretIntoView();
  // A single-line edit box answers true.
  virtual bool IsSingleLineEdit() const { return false; }

  // ---- Sizes ----
  void SetSizeLimits(bool grow, int32_t sizeChangedId, float w, float wMax, float h, float hMax,
                     float lines, bool allowVerticalScroll);
  void SetGrowWithText(bool grow, int32_t sizeChangedId);
  void SetMinHeight(float h);
  void SetMinWidth(float w);
  // The limits of a box that grows with its text, as SetMinWidth and
  // SetMinHeight keep theirs: a larger box shrinks to the new limit; a
  // minimum above it comes down with it. The limit it holds already changes
  // nothing. (The map editor's SetMaxWidth and SetMaxHeight.)
  void SetMaximumWidth(float w);
  void SetMaximumHeight(float h);
  float GetMaximumWidth() const;
  float GetMaximumHeight() const;
  void SetSize(float w, float h) override;
  // Places the content by its height and the vertical alignment: the layout
  // pass does, and the content before the box measures it after a resize.
  void PlaceContent();
  void SetWidth(float w) override;
  void SetHeight(float h) override;

  // ---- Companions and the format button ----
  // While the editor is active, a press inside a shown companion goes to
  // the companion and does not end the editing (a tool bar that acts on
  // the text). A set: adding one twice keeps one entry; null is ignored.
  // Deactivation forgets them all.
  void AddCompanionControl(RGUIControl* control);
  // Shows the floating format button, making it when absent (the
  // format-bar code's hook; also called after activation).
  virtual void CreateFormatButton();

  // ---- Options ----
  // followAndClose: low byte follow-selection, high byte close-on-typing.
  void SetFormatButtonOptions(bool enabled, void* tool1, void* tool2, void* tool3,
                              uint16_t followAndClose, float toolBarScale);
  // Only the panel's own snapshot flag, not its descendants'.
  using RGUIPanel::SetUseSnapshot;
  void SetUseSnapshot(bool use);
  void RefreshSnapshot();
  void SetBusy(bool on, const std::u16string& text);
  void SetReadOnly(bool readOnly) override;
  void SetVisible(bool bShow) override;
  // These reach the content: a box without one makes it first.
  void SetEnabled(bool enable, bool recurse) override;
  void SetFade(bool fade) override;
  // The text shown while the box is empty (the map editor's SetHintText).
  void SetHint(const std::u16string& text);
  // While the box is being edited (activated and not read-only), moves the
  // caret to the position; otherwise nothing.
  void MoveCaretIfEditing(int position);
  // The hint's sprite, made on first use.
  RSpriteTextSingleline& Hint();
  // The hint's sprite, null while no hint was set (or an empty one went).
  RSpriteTextSingleline* HintSprite() const { return pExtras ? pExtras->hint.get() : nullptr; }

  // ---- What a box holds while it rests ----
  // Gives back what only editing, scrolling or drawing needs (scroll bars,
  // an empty hint, the text's GPU data) when the editor is not active; the
  // owner calls it when the box leaves the screen. Made again when needed.
  void ReleaseIdleParts();
  void OnLeftView() override;
  // Tests: true makes the box hold everything at once and never give it
  // back.
  void SetKeepWarm(bool warm);
  bool IsKeptWarm() const { return bKeepWarm; }
  void SetAllowedChars(const std::u16string& chars);
  void SetForbiddenChars(const std::u16string& chars);
  std::u16string GetAllowedChars() const;
  std::u16string GetForbiddenChars() const;
  RRectF GetRectScaled(const RRectF& origin, float scale) const;
  void SetShowBackground(bool show) override;
  void SetBackShape(int32_t type, const RColorRGBA& backColour, const RColorRGBA& frameColour,
                    const RColorRGBA& shadowColour, const RColorRGBA& selectionColour,
                    bool dropShadow, float frameThickness, float cornerPercent,
                    int32_t cornerPosition, float cornerLength, uint8_t cornerBits) override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void OnZoomStep() override;

  // ---- Copies ----
  void Assign(const RGUIEditTextMultiline& other);
  void CopyFrom(const RGUIControl* other) override;
  void CopyFromEditor(const RGUIEditTextMultiline& other);

  // ---- Notifications ----
  // OnTextChanged, then the text-changed id with the editor as sender.
  void PostTextChanged();
  void PostSelectionChanged();
  void PostFormatChanged();
  void PostHandleMoved(RGUIControl* handle);
  // Sent at once, main thread only.
  void SendSizeChanged();

  // ---- Formatting pop-ups (reached through RTextFormatUi) ----
  bool OpenFormatToolBar();
  bool OpenTextFormatPanel(RGUIControl* anchor);
  bool OpenAlignmentBar(RGUIControl* anchor);
  bool OpenVerticalAlignmentBar(RGUIControl* anchor);
  bool OpenColorTargetBar(RGUIControl* anchor);
  bool OpenTextColorPicker();
  bool OpenHighlightColorPicker();
  bool OpenBackgroundColorPicker();
  void ShowContextMenu();
  // Closes the format button's open tool bars (typing closes them).
  virtual void CloseFormatToolBars();
  // An owner drops the format button before deactivation: a live one is
  // deleted later.
  void CloseFormatButton();

  // ---- Input ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;

  // ---- Control overrides ----
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void InvalidateAll(bool bRecurse) override;
  // Refused while read-only or with activation disabled.
  bool SetActivated(bool bActivate, RGUIControl* keep, bool bNotify, bool bInvalidate) override;
  // bInvalidate: activated by user input.
  bool OnActivated(bool bInvalidate) override;
  bool OnDeactivated(bool bInvalidate) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnRightClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnDoubleClick(const RRectF& rect, float scale, float x, float y) override;

  // ---- Drawing and skin (RGUIEditTextMultilineDraw.cpp) ----
  // An active editor is drawn only in the top-layer pass, above the page.
  void Draw(RRectF& rect, float scale) override;
  // The editing state's selection handles, in the content's frame.
  void DrawHandles(const RRectF& rect, float scale);
  // Tells the content's text, before the frame draws it, that a plain
  // opaque background of this editor lies under all of it (so the text may
  // keep its picture between frames); nothing when that cannot be vouched
  // for. True when the background's drawing was handed to the text too.
  bool DeclareTextBackdrop(const RRectF& rect, float scale);
  void ApplySkin() override;
  // The format button's icon over a background: the dark icon on a light
  // one (r + g + b above 384), else the light one.
  static std::u16string FormatButtonIconFor(const RColorRGBA& background);

  // ---- Text properties, forwarded to the content and its layout ----
  bool SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  int GetTextLength() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  bool UsesShapedFont() const override;
  void SetTextHeight(float height) override;
  float GetTextHeightAt(int pos) const override;
  float GetTextHeight() const override;
  void SetTextColorRange(const RColorRGBA& colour, int start, int count) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColorAt(int pos) const override;
  RColorRGBA GetTextColor() const override;
  void SetSelectionColorRange(const RColorRGBA& colour, int start, int count) override;
  void SetSelectionColor(const RColorRGBA& colour) override;
  RColorRGBA GetSelectionColorAt(int pos) const override;
  RColorRGBA GetSelectionColor() const override;
  void SetAlignment(int alignment) override;
  int GetAlignment() const override;
  int FindText(const std::u16string& text, int from, bool caseSensitive, bool forward) override;
  void ClearTextHighlights() override;
  void AddTextHighlight(int start, int length, bool flag, const RColorRGBA* colour) override;
  void SetFontRange(const char16_t* name, int start, int count) override;
  void SetFont(const char16_t* name) override;
  const char16_t* GetFontNameAt(int pos) const override;
  const char16_t* GetFontName() const override;
  void SetBoldRange(bool value, int start, int count) override;
  void SetItalicRange(bool value, int start, int count) override;
  void SetUnderlineRange(bool value, int start, int count) override;
  void SetStrikeOutRange(bool value, int start, int count) override;
  void SetBold(bool value) override;
  void SetItalic(bool value) override;
  void SetUnderline(bool value) override;
  void SetStrikeOut(bool value) override;
  bool GetBoldAt(int pos) const override;
  bool GetItalicAt(int pos) const override;
  bool GetUnderlineAt(int pos) const override;
  bool GetStrikeOutAt(int pos) const override;
  bool GetBold() const override;
  bool GetItalic() const override;
  bool GetUnderline() const override;
  bool GetStrikeOut() const override;
  RSpriteTextFormat GetTextFormat() const override;
  void SetTextFormat(const RSpriteTextFormat& format);
  RTextLayoutBase* GetTextLayout() const override;
  void SetSignificance(int significance) override;
  int GetSignificance() const override;
  uint64_t GetUserChanges() const override;
  void SetUserChanges(uint64_t bits) override;
  void OrUserChanges(uint64_t bits) override;

  // ---- Change records (RTextChangeInfo.cpp) ----
  // A new record of the text, its format and, while active, caret and
  // selection; owned by the caller.
  RTextChangeInfo* GetTextChangeInfo() override;
  // The aspects named by the bits from the record's format at 0, the text
  // when withText, then (active) caret and selection clamped to the text.
  void ApplyFormatChange(const RTextChangeInfo& info, bool withText, uint64_t bits) override;

  // ---- Persistence and export (RGUIEditTextMultilineXml.cpp,
  // RGUIEditTextMultilineExport.cpp) ----
  RXMLTag* SaveXml() override;
  void WriteXml(RXMLOut& out) override;
  // Never fails: absent keys take their defaults; older elements that keep
  // one style for the whole text are read too.
  bool LoadXml(RXMLTag* tag) override;
  // A new "div" owned by the caller; fonts collects the families named.
  RXMLTag* ToHtml(bool useFonts, std::set<std::u16string>& fonts) const;
  std::u16string GetInlineMarkupText() const;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  // Text that PDF fonts cannot write (right-to-left, shaped, CJK without
  // its TrueType font, characters outside a base-14 encoding) goes in as a
  // picture rendered at scale 4.
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;

  // ---- What only the format tools, a busy strip or a colour picker use ----
  // Kept in a side record made at the first write of a value other than a
  // new editor's; a box that is never edited with them holds none.
  RGUIControl* GetColorPicker() const { return pExtras ? pExtras->pColorPicker : nullptr; }
  // The picker the format bar opened (type 31), deleted later with the editor.
  void SetColorPicker(RGUIControl* picker);
  // The busy strip (type 73, an owned child) or null.
  RGUIControl* GetBusyStrip() const { return pExtras ? pExtras->pBusy : nullptr; }
  // Controls served before the editor while it is active; not owned.
  RCompanionSet& EditAttachedControls() { return Extras().companions; }
  bool HasEditAttachedControls() const { return pExtras && !pExtras->companions.empty(); }
  // The format tools' three palettes (not owned), nulls while unset.
  void* const* GetToolObjects() const;
  float GetFormatToolBarScale() const { return pExtras ? pExtras->fFormatToolBarScale : 0.66f; }
  // The stored "fsControlTextDiffuse" and "fsControlTextHeight" (0: none).
  int32_t GetControlTextDiffuse() const { return pExtras ? pExtras->fsControlTextDiffuse : 0; }
  int32_t GetControlTextHeight() const { return pExtras ? pExtras->fsControlTextHeight : 0; }
  void SetControlTextDiffuse(int32_t value);
  void SetControlTextHeight(int32_t value);

  // ---- Fields, with a new editor's values ----
  // Ordered by size (pointers, then 4-byte values, then flags) so that the
  // record, which every title box carries, has no holes.
  RInput* pReceiver = nullptr;                   // not owned
  // The owned content child once made (first use); until then the frame
  // time the box was made at, shifted left and tagged by the low bit (a
  // record's address is even), from which the content's fade starts.
  uintptr_t uContentOrMade = 1;
  RGUIControl* pFormatButton = nullptr;  // type 57, owned
  float fLastWidth = 0;
  float fLastHeight = 0;
  int32_t iTextChangedId = 0;
  int32_t iActivatedId = 0;
  int32_t iDeactivatedId = 0;
  int32_t iPressedId = 0;
  int32_t iClickedId = 0;
  int32_t iSelectionChangedId = 0;
  int32_t iFormatChangedId = 0;
  int32_t iHandleMovedId = 0;
  int32_t iSizeChangedId = 0;
  RColorRGBA cBackgroundColor{255, 255, 255, 255};
  int8_t iScrollOnActivation = 0;    // 0 none, 1 top-left, 2 bottom-right
  int8_t iScrollOnDeactivation = 1;  // the same values
  bool bHintPresent : 1 = false;
  bool bTwoFingerScroll : 1 = false;
  bool bSnapshotUse : 1 = true;
  bool bReadOnly : 1 = false;
  bool bShowEditBackground : 1 = true;
  bool bShowBackgroundOnlyWhenActivated : 1 = false;
  bool bPendingFormatShown : 1 = false;
  bool bFormatButtonEnabled : 1 = true;
  bool bFormatButtonFollowsSelection : 1 = true;
  bool bTypingClosesFormatToolBars : 1 = true;
  bool bActivateOnLongPress : 1 = false;
  bool bClipboardItemsInFormatToolBar : 1 = false;
  bool bSelectionChanged : 1 = false;
  // The last press hit the editor's rectangle (two-finger scrolling).
  bool bLastPressHit : 1 = false;
  bool bKeepWarm : 1 = false;

 protected:
  // The editor's element: begun, left open.
  void BeginEditTextXml(RXMLOut& out);
  // The construction steps all three constructors share.
  void Init();
  // Makes the content as construction used to: the first child, with the
  // starting text height, alignment and shared runs.
  RGUITextMultilineContent* MakeContent();
  // The content's layout, or while there is none the layout a new content
  // starts with (shared, read only).
  const RTextRenderMLineMFormat& ReadLayout() const;
  // The panel notification ids and receiver (construction, Assign, CopyFrom).
  void SetPanelNotifications();
  // Applies scroll on activation or deactivation (1 top-left, 2 bottom-right).
  void ApplyScrollSetting(int32_t setting);
  // Outside editing a box that grows with its text shows its vertical bar
  // only while it scrolls; a bar shown now goes.
  void HideBarsAtRest();
  // Hooks the format-bar code fills: on deactivation and after layout.
  virtual void DeleteFormatButton();
  virtual void PlaceFormatButton();
  void ShowFormatButton(bool show);
  // Places the hint (when there is one) and shows it over an empty text.
  void PlaceHint(float height, float x, float y, bool hasText);
  // Gives back a hint sprite whose text is empty.
  void DropEmptyHint();
  // The command table's parts.
  bool OnFormatCommand(int id, RGUIControl* sender);
  bool OnFontChosen(int id, RGUIControl* sender);
  // A command from the context menu changed the text: a snapshot of the
  // inactive editor is renewed.
  void RefreshSnapshotAfterCommand();
  // The colour the colour picker holds; false when there is none.
  bool PickerColor(RColorRGBA* colour) const;
  // Detaches the shared controls and clears the editing state's pointers
  // to this editor's content.
  void ReleaseSharedState();
  // Scrolls the vertical bar by delta (negative: up); true when it moved.
  bool ScrollVerticallyBy(float delta);
  // Horizontal and vertical content margins.
  float MarginH() const;
  float MarginV() const;
  // The vertical bar's width when the editor can scroll vertically and
  // shows the bar, else 0.
  float VisibleVBarWidth() const;
  // The last press point lies inside the content (screen coordinates).
  bool LastPressInsideContent() const;
  // A screen point in the content's coordinates.
  RPointF ScreenToContent(const RPointF& point);
  // The editor as a picture in the PDF page; false when nothing was drawn.
  bool ExportPdfImage(const RRectF& rect, float scale, RPdfDoc* doc, RPdfPage* page);
};
