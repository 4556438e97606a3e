#pragma once
// RGUICheckBox: a square box with a drawn tick and a one-line label to its
// right (control type 4, element "CheckBox"). A click (press and release
// over the box) toggles the checked state and posts the command id to the
// command receiver. Buttons own one as a child that they toggle; the radio
// button derives from it and draws its own round mark. The layout (box,
// tick, label) is computed on the CPU in Update; GL is only touched by Draw.
// Main thread only, like every control. Nothing fails: absent XML
// attributes take their defaults.
#include <cstdint>
#include <set>
#include <string>

#include "foundation/RUndoRedoData.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"

class RXMLTag;

class RGUICheckBox : public RGUIControl, public RUndoRedoData {
 public:
  RGUICheckBox(int commandId, RInput* receiver, bool bUseDPI);
  explicit RGUICheckBox(bool bUseDPI);
  ~RGUICheckBox() override;

  // A plain check box for the control factory.
  static RGUIControl* Create(bool bUseDPI);

  // Receiver = itself, 200 x 40, the "GUI/CheckBoxes/Default" skin.
  void Init();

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
  bool OnActivated(bool bInvalidate) override;
  bool OnDeactivated(bool bInvalidate) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  // Consumed without effect.
  bool OnRightPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnRightClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnDrag(const RRectF& rect, float scale, float x, float y) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void FitToContent() override;
  void SetFontStyleInfo(const RFont::RFontStyleInfo& style) override;
  RFont::RFontStyleInfo GetFontStyleInfo() const override;
  RTextChangeInfo* GetTextChangeInfo() override;
  void ApplyFormatChange(const RTextChangeInfo& info, bool withText, uint64_t flags) override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  // The box's frame colour and the tick's colour.
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetFade(bool fade) override;
  float GetContentWidth() const override;

  // The label's text operations.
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
  float GetTextWidth(int index) override;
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

  // The RUpdatable tick: the enabled alpha and the pressed state.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Operations of the check box ----
  // Copies box, tick, label, states and command id, then the control part.
  virtual RGUICheckBox& operator=(const RGUICheckBox& other);
  virtual float GetLabelWidth();
  // Fits the label's text height into the width beside the box; returns it.
  virtual float FitLabelHeight(float maxHeight);
  virtual void SetChecked(bool checked);
  virtual bool IsChecked() const;

  // The label as HTML spans (b, i, u, s per format run).
  std::u16string GetTextHtml() const;
  // Appends the label's "span" element to tag; usedFonts collects the
  // families named.
  void AppendTextHtml(RXMLTag* tag, bool useTextFonts, std::set<std::u16string>& usedFonts) const;

  // ---- Fields ----
  RGUIShape box;               // the square frame
  RSpritePathAdvance tick;     // the check mark: a polyline of three points
  RSpriteTextSingleline label;  // the caption right of the box
  bool bIsChecked = false;
  bool bShowFrame = true;
  // Set when the box was read as the content of a map node.
  bool bNodeContent = false;
  int32_t iCommandId = 0;

 protected:
  // The control's rectangle inside the parent's rectangle.
  RRectF ComputeControlRect(const RRectF& rect, float scale) const;
  // Applies the alpha to box, tick and label (no control-part change).
  void ApplyPartsAlpha(int alpha);
  // Rebuilt paths take their colours' alpha: a disabled control puts its
  // disabled alpha back on box and mark, and the unfilled body takes the
  // frame's alpha (the outline's output reads the body's).
  void KeepPartsAlpha();

  bool bAppliedEnabled = true;     // the enabled state whose alpha is shown
  bool bPressedAtLastTick = false;  // bPressed as the last Tick saw it
  float fLastWidth = 0;            // size of the last layout
  float fLastHeight = 0;
  // Keeps the font name that GetFontName hands out as a pointer.
  mutable std::u16string sFontNameCache;

 private:
  RGUICheckBox(const RGUICheckBox&) = delete;
};
