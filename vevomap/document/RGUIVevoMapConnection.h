#pragma once
// RGUIVevoMapConnection (control type 39, element "VevoMapConnection"): one
// line of a map, lying directly on the editor's canvas like the nodes. A
// parent-to-child line is registered in its origin under the sub-node's
// index; a cross-link in its origin's cross-link maps and its target's
// incoming set. The line holds its style (shape, dash style, colour, width,
// end shapes) and an optional label, a multi-line edit text that is its
// only child; the label and the four path sprites are made on first use,
// so that the many lines that never show them stay small: a laid-out line
// keeps its key points and what its path was built from, and its sprites
// are made from those at its first near draw or export, as they would have
// been at layout. The path, the drawing and the handles are the map
// editor's. Main thread, or a reading job inside the application lock.
#include <array>
#include <memory>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RSideRecord.h"
#include "vevomap/document/RUndoRedoObject.h"

class RGUIEditTextMultiline;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RSpritePathAdvance;
class RXMLTag;

class RGUIVevoMapConnection : public RGUIControl, public RUndoRedoObject {
 public:
  static constexpr int kType = 39;
  // The clamp of line widths that one line takes from another.
  static float ClampWidth(float width);

  explicit RGUIVevoMapConnection(bool bUseDPI);
  ~RGUIVevoMapConnection() override;
  RGUIVevoMapConnection(const RGUIVevoMapConnection&) = delete;
  RGUIVevoMapConnection& operator=(const RGUIVevoMapConnection&) = delete;

  // A new connection with the other's bUseDPI, copied with CopyFrom.
  static RGUIVevoMapConnection* CopyConstruct(const RGUIVevoMapConnection& other);
  // The factory's routines for type 39.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyConnection(RGUIControl& target, const RGUIControl& source);

  // The line style as a snapshot tag the caller owns, and back (true);
  // missing attributes take a visible, user-set, opaque black line's
  // defaults.
  virtual RXMLTag* StoreStyleSnapshot();
  virtual bool RestoreStyleSnapshot(const RXMLTag* tag);
  // The style snapshot with the label's text format ("LabelFormat") for
  // the edits that change line texts; RestoreStyleSnapshot puts a held
  // format back onto the label.
  RXMLTag* StoreStyleAndLabelSnapshot();
  // The path handles while the line is selected for path editing.
  virtual void DrawPathHandles(RRectF& rect, float scale);

  void Draw(RRectF& rect, float scale) override;
  // The map editor's: the line's sprites follow; a cross-link shows only
  // with both its nodes.
  void SetVisible(bool show) override;
  // Also while its path sprite still shows (fading out).
  bool IsShown() const override;
  void SetFade(bool on) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  // The map editor's path rebuild (the base control's until installed).
  void Update() override;
  // The map editor's per-frame step: the label ticks and the path handles
  // follow the line (the base control's until installed).
  bool Tick() override;
  // Idle with nothing to lay out or press, no handles to place or follow
  // while the path is edited, and a label that is neither being edited nor
  // waiting for its own layout.
  bool IsTickIdle() const override;
  bool TickIdleFollowsChildren() const override { return true; }
  void OnLayoutInvalidated() override {
    RGUIControl::OnLayoutInvalidated();
    bPathCurrent = false;
  }
  // Element "VevoMapConnection" (RGUIVevoMapConnectionXml.cpp).
  RXMLTag* SaveXml() override;
  void WriteXml(RXMLOut& out) override;
  bool LoadXml(RXMLTag* tag) override;
  void CopyFrom(const RGUIControl* other) override;
  void OnHistoryRelease() override;
  // The map editor's command slot and input (the base control's until
  // installed).
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  // Style, ends and path; not the cross-link flag, the user points or the
  // label. Self-assignment does nothing.
  void CopyFrom(const RGUIVevoMapConnection& other);

  void SetEditor(RGUIVevoMapEditor* editor);
  RGUIVevoMapEditor* GetEditor() const { return pEditor; }

  // The label, made on first use (again when the one held was deleted).
  RGUIEditTextMultiline* GetLabel();
  // A label was made and is still alive.
  bool HasLabel() const { return LiveLabel() != nullptr; }

  // ---- Text operations, handed to the label (RGUIVevoMapConnectionText.cpp) ----
  // Each passes its arguments to the label's same operation and returns its
  // answer. A query on a line without a label answers what a new, empty
  // label would (GetTextLayout: null) and makes none; a setter makes the
  // label, except an empty text, which leaves a line without one as it is.
  // SetText refuses a null text (false, nothing changed) and answers true
  // for any other. GetFontName reads the font at position 0 of the label's
  // format, "LiberationSans" when none is set there. The right-to-left, CJK
  // and shaped-font queries, the whole-text selection colour, FindText and
  // the user-change mask stay the base control's.
  bool SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  int GetTextLength() const override;
  bool HasText() const override;
  float GetItemTopAt(float x, float y) override;
  void SetTextHeight(float height) override;
  float GetTextHeightAt(int pos) const override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetTextColorRange(const RColorRGBA& colour, int start, int count) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColorAt(int pos) const override;
  RColorRGBA GetTextColor() const override;
  void SetSelectionColorRange(const RColorRGBA& colour, int start, int count) override;
  RColorRGBA GetSelectionColorAt(int pos) const override;
  void SetAlignment(int alignment) override;
  int GetAlignment() const override;
  void ScrollToTextRange(int start, int length) override;
  void ClearTextHighlights() override;
  void AddTextHighlight(int start, int length, bool flag, const RColorRGBA* colour) override;
  void SetFontStyleInfo(const RFont::RFontStyleInfo& style) override;
  RFont::RFontStyleInfo GetFontStyleInfo() const override;
  RTextChangeInfo* GetTextChangeInfo() override;
  void ApplyFormatChange(const RTextChangeInfo& info, bool withText, uint64_t flags) override;
  void SetFontRange(const char16_t* name, int start, int count) override;
  void SetFont(const char16_t* name) override;
  const char16_t* GetFontNameAt(int pos) const override;
  const char16_t* GetFontName() const override;
  RFontTTF* GetFont() const override;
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
  RTextLayoutBase* GetTextLayout() const override;
  void SetSignificance(int significance) override;
  int GetSignificance() const override;
  bool GetTextQuery1() const override;
  bool GetTextQuery2() const override;
  bool GetTextQuery3() const override;
  bool GetTextQuery4() const override;
  // ---- end of text operations ----

  // ---- The map editor's operations on a line ----
  // Line type, end shapes, style, colour and width (clamped) of the other.
  void CopyStyle(const RGUIVevoMapConnection& other);
  void SetLineShapeForLayout(int layoutType, int direction);

  // ---- Members ----
  // (The flags stand together so that they pack.)
  bool bIsCrossLink = false;
  bool bConnectionVisible = true;
  bool bUserSet = false;
  // Set by the path-edit commands: the handles follow this line.
  bool bPathEditMode = false;
  // The shared path handles are to be placed on this line at its next tick.
  bool bPlaceHandles = false;
  // While the sprites wait to be made: the fades asked of them (0 none, 1
  // off, 2 off then on) and the alpha the far view drew the line at (0
  // not drawn), replayed when they are made.
  uint8_t uSpriteFade = 0;
  uint8_t uDrawnFarAlpha = 0;
  // Updated whole and not invalidated since: while a map just read
  // settles, the canvas's passes over every child leave it as it is.
  bool bPathCurrent = false;
  RGUIVevoMapEditor* pEditor = nullptr;
  std::vector<RPointF> pathPoints;
  RPointF ptUserAdjustedOrigin;
  RPointF ptUserAdjustedTarget;
  // The middle points a user placed: most lines have none, so the list is
  // a side record (RSideRecord.h; read as the const vector, changed
  // through Edit()).
  RSideRecord<std::vector<RPointF>> vecUserAdjustedMidPts;
  // Line, origin shape, target shape and selection outline; none until the
  // line is first drawn near or exported (the map editor's
  // RVevoMapConnectionPaths::MakeLineSprites), and most lines of a big map
  // never are: one side record (read as a const array, made through
  // Edit()).
  RSideRecord<std::array<std::unique_ptr<RSpritePathAdvance>, 4>> sprites;
  int32_t type = 0;
  int32_t style = 0;
  RColorRGBA cColor{0, 0, 0, 255};
  float fLineWidth = 4.0f;
  RGUIVevoMapNode* origin = nullptr;
  RGUIVevoMapNode* target = nullptr;
  int32_t epParent = 0;
  int32_t epChild = 0;
  int32_t eShapeOrigin = 0;
  int32_t eShapeTarget = 0;
  int32_t eLayoutType = 0;
  // The layout direction the line was last shaped for (editor state).
  int32_t eLayoutDirection = 0;

  // ---- Path working state (the map editor's; not stored) ----
  // What the last path was built from besides its key points (pathPoints)
  // and far end: an update that gives the same key points and the same of
  // these keeps the path (a frame updates every line of the canvas). The
  // node rectangles are in the line's frame.
  struct PathInputs {
    RRectF rOrigin, rTarget;
    RColorRGBA cColor;
    float fLineWidth = 0, fTaperEnd = 0;
    int32_t type = 0, style = 0, eShapeOrigin = 0, eShapeTarget = 0, eLayoutType = 0;
    bool bClipOrigin = false, bClipTarget = false, bHighlighted = false, bDarkTheme = false,
         bSolid = false, bPathEditMode = false;
    bool operator==(const PathInputs&) const = default;
  };
  // The thinned points the far view draws a line without sprites from, at
  // one band of zooms.
  struct FarPoints {
    int32_t band = 0;
    std::vector<RPointF> points;
  };
  struct PathState {
    PathInputs inputs;
    // The line sprite's bounds and its middle point, in the line's frame.
    RRectF rBounds;
    RPointF ptMiddle;
    // The point the continuous layouts run the line on to.
    RPointF ptFarEnd;
    // Only while the line is drawn far without its sprites.
    std::unique_ptr<FarPoints> far;
  };
  // Made with the first path: a line never shown holds none. With the key
  // points it is all the sprites are made from.
  std::unique_ptr<PathState> pathState;
  // (bPathEditMode and bPlaceHandles stand with the flags above.)
  // ---- end of path working state ----

 private:
  // The element, begun and left open.
  void BeginLineXml(RXMLOut& out);
  // The label when it is still alive, else null.
  RGUIEditTextMultiline* LiveLabel() const;
  void RestoreLabelFormat(const RXMLTag* tag);
  // The colour a new label's text takes: the theme's body text colour.
  RColorRGBA LabelTextColor() const;
  // A new label with a new line label's text settings, owned by the caller.
  RGUIEditTextMultiline* NewLabel() const;
  static constexpr float kLabelTextHeight = 25.0f;
  static constexpr int kLabelSignificance = 3;

  RGUIEditTextMultiline* pLabel = nullptr;
};
