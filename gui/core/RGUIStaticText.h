#pragma once
// RGUIStaticText: the toolkit's one-line label (control type 1, element
// "StaticText"). It shows one single-line text sprite, sends its commands
// to a receiver when it is pressed, moved over, released or long-pressed,
// can be highlighted, and clips its text to its own rectangle when the text
// leaves it by more than 3 units. Layout (text position and the overflow
// test) is computed on the CPU in Update; only Draw touches OpenGL. The
// text with icon (RGUITextWithIcon.h) derives from it.
//
// Main thread only, like every control. Nothing here fails: absent XML
// attributes take their defaults, a command of 0 or a receiver that is not
// a live RInput sends nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "gui/core/RGUIControl.h"

class RSpriteTextSingleline;
class RXMLTag;

class RGUIStaticText : public RGUIControl {
 public:
  explicit RGUIStaticText(bool bUseDPI);
  ~RGUIStaticText() override;

  // A plain label for the control factory.
  static RGUIControl* Create(bool bUseDPI);

  // Background and text sprites, the manual-height flag, the four commands
  // and the receiver, the font, then the common control properties.
  RGUIStaticText& operator=(const RGUIStaticText& other);

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  // Records the layout request; overrides call this one.
  void OnLayoutInvalidated() override;
  // Taken without effect, so that a label keeps its press.
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnRightPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnRightClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnDoubleClick(const RRectF& rect, float scale, float x, float y) override;
  // Sends the long-press command.
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  void ApplySkin() override;
  void SetHighlighted(bool on) override;
  void SetHighlightOff(bool off) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  // Text width + 10 units.
  float GetContentWidth() const override;
  RTextChangeInfo* GetTextChangeInfo() override;
  // The label's text as markup: b, i, u, s per format run.
  std::u16string GetTextHtml() const;

  // ---- Text properties: the text sprite's; setters invalidate ----
  // False, with nothing changed, for the text it already shows.
  bool SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  int GetTextLength() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  bool UsesShapedFont() const override;
  // Also marks the height as set by hand (bManualTextHeight).
  void SetTextHeight(float height) override;
  float GetTextHeightAt(int pos) const override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  // One format for the whole line: the range setters of the one-line
  // layout change nothing.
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
  // A highlight of [start, start + length) in the colour; none for a null
  // or no-colour colour. The flag has no meaning on one line.
  void AddTextHighlight(int start, int length, bool flag, const RColorRGBA* colour) override;
  void SetFontStyleInfo(const RFont::RFontStyleInfo& style) override;
  RFont::RFontStyleInfo GetFontStyleInfo() const override;
  void SetFontRange(const char16_t* name, int start, int count) override;
  void SetFont(const char16_t* name) override;
  const char16_t* GetFontNameAt(int pos) const override;
  // "LiberationSans" when the format names no font.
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
  // The user-change mask kept with the text format.
  void ClearUserChanges() override;
  bool HasUserChange(int bits) const override;
  void AddUserChanges(int bits) override;
  void RemoveUserChanges(int bits) override;
  uint64_t GetUserChanges() const override;
  void SetUserChanges(uint64_t bits) override;
  void OrUserChanges(uint64_t bits) override;

  // ---- What callers set ----
  // Commands sent to pCommandReceiver (0 = none): a left press inside, a
  // pointer move (while pressed, or always inside a multi-line editor), a
  // left release, a long press.
  int32_t iPressCommand = 0;
  int32_t iMoveCommand = 0;
  int32_t iReleaseCommand = 0;
  int32_t iLongPressCommand = 0;
  // Not owned; asked for with RInput::IsRegistered before every send.
  RInput* pCommandReceiver = nullptr;
  // The text height was set explicitly; layouts then leave it alone.
  bool bManualTextHeight = false;

 protected:
  // One highlight: [start, start + length) in a colour; a length below 0
  // runs to the end of the text, whatever it becomes.
  struct Highlight {
    int32_t start = 0;
    int32_t length = 0;
    RColorRGBA colour;
  };

  // The construction steps after the control part.
  void Init();
  // The control's rectangle in the parent's frame given to Draw and input.
  RRectF ControlRect(const RRectF& parentRect, float scale) const;
  // Steps 1 of both layouts: the highlight background.
  void LayoutHighlightBackground();
  // Rebuilds the highlight sprites and ranges of the text sprite from
  // highlights, at the text's current position.
  void RebuildHighlightSprites();
  // The text height t scaled down so that the text is at most maxWidth wide
  // (never below 0).
  float FitTextHeight(float t, float maxWidth) const;
  // Sends one command the way input does; false for 0 or a dead receiver.
  bool SendCommand(int32_t command, const RInputEvent& event);
  // Whether a pointer move sends the move command.
  bool MoveSends() const;
  // The text sprite drawn (or exported) under the overflow clip, its
  // highlight marks under the glyphs.
  void DrawTextClipped(const RRectF& rect, float scale);
  void DrawTextWithMarks(const RRectF& rect, float scale);
  void ExportTextSvg(const RRectF& rect, float scale, RXMLTag* tag);
  void ExportTextPdf(const RRectF& rect, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                     RPdfPage* page);
  // The flat form's keys (a tag with iTextHeight).
  void LoadFlatXml(const RXMLTag& tag);
  // The layout's own form: the text and its format element.
  void LoadLayoutXml(const RXMLTag& tag);
  void SetTextHeightNoFlag(float height);

  RSprite sprBackground;
  std::unique_ptr<RSpriteTextSingleline> sprText;
  // Set by Update when the text leaves the control; drawing then clips.
  bool bOverflow = false;
  // A layout is due: Tick clears bNeedsLayout before it calls Update, so
  // the request is kept here as well.
  bool bLayoutPending = true;
  std::vector<Highlight> highlights;
  // Storage behind the font-name pointers handed out.
  mutable std::u16string sFontNameCache;
};
