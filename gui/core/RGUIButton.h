#pragma once
// RGUIButton: the toolkit's push button (control type 3, element "Button")
// and the base of the content button, the button-slider and button-tool-bar
// combos and the palette buttons. It owns a background (a skin sprite
// showing "Up" or "Down", or a drawn back shape), an icon with an optional
// drawn shape behind it, a caption of one or two lines, a small state icon
// and optionally a check-box child that it toggles. Presses, clicks and long
// presses become command ids posted to the command receiver; the pressed
// look lasts at least 100 ms, the hover highlight and the disabled alpha
// follow at the next Tick.
//
// The layout (sizes and places of every part for the current size) is CPU
// work done in Update, so buttons are built, laid out, measured and saved
// without a GL context; only Draw needs one.
//
// Most buttons of a map are never shown, so a button holds its record only
// until it is first laid out or drawn: the background sprite is made then,
// the icon and state-icon sprites only when there is one to show (or by an
// operation that needs more than their colour and alpha), and the caption
// lines when a caption or a text format is first set (the second line only
// for a split caption). Until then the record keeps what the parts would
// show, and every query answers as the parts would. What only a pressed,
// toggled, split, checked or state-iconed button needs (press times, the
// break character, check-box and state-icon places) waits in a side record
// made at its first use. Main thread only, like every control. Nothing fails: absent XML attributes take their defaults, an
// unknown icon path leaves the button without an icon, and posts to a dead
// receiver or with id 0 are dropped by the message queue.
//
// Sources by concern:
//   RGUIButton.cpp         construction, copy, state, input, tick, icons,
//                          caption and colour operations
//   RGUIButtonLayout.cpp   LayoutContent, MeasureText, content measuring
//   RGUIButtonDraw.cpp     Draw, ExportSvg, ExportPdf
//   RGUIButtonXml.cpp      SaveXml, LoadXml
//   RGUIButtonColors.cpp   RGUIControl::SetChildButtonColors
//   RGUIButtonParts.cpp    the parts made when first needed
#include <cstdint>
#include <memory>
#include <string>

#include "gui/core/RGUIControl.h"

class RGUICheckBox;
class RGUIShape;
struct RGUIButtonParts;
class RSpriteTextSingleline;
class RXMLTag;

class RGUIButton : public RGUIControl {
 public:
  // Command id and second target from the arguments.
  RGUIButton(int commandId, RInput* receiver, RGUIControl* secondTarget, bool bUseDPI);
  // No receiver, no ids.
  explicit RGUIButton(bool bUseDPI);
  // Press and click command ids from the arguments.
  RGUIButton(int pressCommandId, int clickCommandId, RInput* receiver,
             RGUIControl* secondTarget, bool bUseDPI);
  ~RGUIButton() override;

  // A plain button for the control factory.
  static RGUIControl* Create(bool bUseDPI);

  // Every field to its default, 200 x 70, the "GUI/Buttons/Flat" skin and
  // the skin colours; `receiver` becomes the command receiver.
  void Init(RInput* receiver);

  // The button's copy (clones): skin sprite, caption, colours, ids, limits,
  // check box and shapes, then the common control properties. Icons, icon
  // and state positions, the fixed text height, the alpha and the
  // long-press id are not copied.
  RGUIButton& operator=(const RGUIButton& other);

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
  void SetCurrentResource(const std::u16string& name) override;
  bool OnActivated(bool bInvalidate) override;
  bool OnDeactivated(bool bInvalidate) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  void ApplySkin() override;
  void SetHighlighted(bool on) override;
  void SetEnabled(bool enable, bool recurse) override;
  void SetDisabled(bool disable, bool recurse) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;

  // Icon and state icon.
  void SetIcon(std::u16string path) override;
  void SetIconWithPosition(std::u16string path, int position) override;
  void SetIconFlip(bool flipH, bool flipV) override;
  void SetIconRotation(int degrees) override;
  std::u16string GetIconName() const override;
  // Group/Name?Diffuse=0xRRGGBBAA, the text saved as IconImage; empty
  // without an animation.
  std::u16string GetIconPath() const override;
  int GetIconPosition() const override;
  void SetStateIconImage(RImg::RBitmap* image, int position) override;
  void SetStateIconWithOffset(std::u16string path, int position, float offsetX, float offsetY,
                              const RColorRGBA& colour) override;
  void SetStateIconWithOffset(std::u16string path, int position, float offsetX,
                              float offsetY) override;
  void SetStateIconWithPosition(std::u16string path, int position,
                                const RColorRGBA& colour) override;
  void SetStateIconWithPosition(std::u16string path, int position) override;
  void SetStateIcon(std::u16string path, const RColorRGBA& colour) override;
  void SetStateIcon(std::u16string path) override;
  void SetStateIconColor(const RColorRGBA& colour) override;
  std::u16string GetStateIconName() const override;
  std::u16string GetStateIconPath() const override;

  // Caption. SetText keeps at most 511 characters; GetText answers the
  // caption as it was set, also while it is split into two lines.
  bool SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  int GetTextLength() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  bool UsesShapedFont() const override;
  void SetTextHeight(float height) override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  void SetSelectionColor(const RColorRGBA& colour) override;
  RColorRGBA GetSelectionColorAt(int pos) const override;
  int FindText(const std::u16string& text, int from, bool caseSensitive, bool forward) override;
  void SetFont(const char16_t* name) override;
  const char16_t* GetFontName() const override;
  RFontTTF* GetFont() const override;
  void SetBold(bool value) override;
  bool GetBold() const override;
  void SetItalic(bool value) override;
  bool GetItalic() const override;
  void SetUnderline(bool value) override;
  bool GetUnderline() const override;
  void SetStrikeOut(bool value) override;
  bool GetStrikeOut() const override;
  RSpriteTextFormat GetTextFormat() const override;

  // Colours and alpha.
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void SetIconAlpha(int alpha) override;
  uint8_t GetIconAlpha() const override;
  // Ignored while the icon name carries its own tint ("diffuse=").
  void SetIconColor(const RColorRGBA& colour) override;
  RColorRGBA GetIconColor() const override;
  void SetFade(bool fade) override;
  float GetContentWidth() const override;

  // The RUpdatable tick: enabled alpha, pressed look, hover highlight.
  bool Tick() override;
  // This class's tick only: a kind with a tick of its own answers false.
  bool IsTickIdle() const override;

  // ---- Operations the button adds ----
  // Each non-zero command id (command, press, click, long press) +1 / -1.
  virtual void IncrementCommandIds();
  virtual void DecrementCommandIds();
  // The icon shows a picture, or there is an icon shape.
  virtual bool HasIcon() const;
  virtual void SetIconFromImage(RImg::RBitmap* image, int position);
  virtual RImg::RBitmap* GetIconImage() const;
  // Stores the position only.
  virtual void SetIconPosition(int position);
  virtual float GetIconImageWidth() const;
  virtual float GetIconImageHeight() const;
  // The icon's share of the content size (containers sizing to content).
  virtual float GetIconWidth() const;
  virtual float GetIconHeight() const;
  // Both take effect at the next highlight change.
  virtual void SetHighlightColor(const RColorRGBA& colour);
  virtual void SetIconHighlightColor(const RColorRGBA& colour);

  // Background and shapes.
  void SetShape(int type, const RColorRGBA& back, const RColorRGBA& frame,
                const RColorRGBA& shadow, const RColorRGBA& selection, bool dropShadow,
                float frameThickness, float cornerPercent, int cornerPos, float cornerLength,
                uint8_t cornerBits);
  // One colour for fill, frame, shadow and glow: the current button colour.
  void SetFlatShape(int type);
  void CopyShape(const RGUIShape& shape);
  void RemoveShape();

  // The check-box child: position 0 top-left, 1 top-right, 2 bottom-left,
  // 3 bottom-right, 4 centre. It takes no input of its own.
  void SetCheckBox(int position, const std::u16string& resource, bool showFrame,
                   const RColorRGBA& colour);
  void RemoveCheckBox();

  void SetIconLimit(float w, float h);
  // The icon's minimum size (fMinIconWidth, fMinIconHeight; not saved),
  // invalidating when the pair changes.
  void SetIconMinimum(float w, float h);

  // ---- Parts, made when first needed ----
  // Each makes the parts and itself now if they are not made yet.
  RSprite& Background();
  RSprite& Icon();
  RSprite& StateIcon();
  // Caption line 1.
  RSpriteTextSingleline& Caption();
  // The second caption line; null while the caption was never split.
  RSpriteTextSingleline* CaptionLine2() const { return txtLine2.get(); }
  bool HasParts() const { return pParts != nullptr; }
  bool HasCaption() const { return txtLine1 != nullptr; }
  // The side record of pressed, split, checked or state-iconed buttons.
  bool HasRareRecord() const { return pExtras != nullptr; }
  // The background sprite's colour and alpha (containers re-theming their
  // buttons); the back shape is not touched.
  void SetBackgroundSpriteColor(const RColorRGBA& colour);
  // Test-only: buttons constructed while on make every part (and the side
  // record) at once, as before the parts were made late (the reference the slim ones are
  // compared against).
  static void MakePartsAtOnce(bool on);

  // ---- Fields (owners and the layout read and set them) ----
  // Declared by size, the few protected ones among them, so that the record
  // packs without holes: a map holds tens of thousands of buttons.
  bool bDrawUnclipped = false;  // the clip is the whole screen while drawing
  bool bNotDrawn = false;       // drawing and export do nothing
  bool bShowCaption = true;
  uint8_t uButtonAlpha = 255;
  bool bShiftWhenPressed = true;  // stored, copied and saved only
  bool bHighlightOnMouseOverOrPress = false;

 protected:
  bool bPressedLook = false;
  bool bAppliedEnabled = true;

 public:
  float iMargins = -1;  // -1: automatic
  RColorRGBA cIconDiffuse{0, 0, 0, 255};
  RColorRGBA cButtonDiffuse{0, 0, 0, 255};
  RColorRGBA cHighlightColor{0, 0, 0, 255};
  // The no-colour value: the icon keeps its tint while highlighted.
  RColorRGBA cIconHighlightColor{0, 0, 0, 255};
  int32_t iconPosition = 0;  // -1/0 above, 1 left, 2 below, 3 right, 4 centred
  float iIconLimitW = 0;
  float iIconLimitH = 0;
  float fMinIconWidth = 0;
  float fMinIconHeight = 0;
  float iTextLimitH = 0;
  float iTextMinH = 0;
  float iTextHeight = 0;
  int32_t iCommandId = 0;
  int32_t iPressCommandId = 0;
  int32_t iClickCommandId = 0;
  int32_t iLongPressCommandId = 0;

 protected:
  float fLastLayoutWidth = 0;
  float fLastLayoutHeight = 0;
  bool bAppliedHighlight = false;

 private:
  // What an absent sprite would hold beyond its defaults: its tint, its
  // alpha goal and its current (fading) alpha.
  struct RPartLook {
    RColorRGBA colour{255, 255, 255, 255};
    uint8_t target = 255;
    uint8_t current = 0;
  };
  bool bPartsVisible = true;
  bool bPartsFade = true;
  RPartLook backLook;
  RPartLook iconLook;
  RPartLook stateLook;
  // The caption's text colour (not the sprite tint) and alpha.
  RPartLook captionLook;

 public:
  // Icon paths repeat over a map's buttons: one copy per process.
  RInternedName sIconName;
  std::unique_ptr<RGUIShape> pIconShape;
  std::unique_ptr<RGUIShape> pBackShape;
  RGUIControl* pSecondTarget = nullptr;  // the sender of the posts when set
  RGUICheckBox* pCheckBox = nullptr;     // a child of this button

  // A tap on the disabled button posts `id` to `receiver` (nothing with 0).
  void SetDisabledTapCommand(int id, RInput* receiver);
  // The state icon's place (0 above, 1 left, 2 below, 3 right, 4 centred)
  // and its offset from there.
  int GetStatePosition() const { return Rare().statePosition; }
  RPointF GetStateIconOffset() const { return Rare().stateIconOffset; }
  // Where SetCheckBox put the check box (0 when it never did).
  int GetCheckBoxPosition() const { return Rare().iCheckBoxPosition; }

 protected:
  // Sizes and places every part for the current size (from Update).
  void LayoutContent();

  // What MeasureText fitted: the caption's block and whether it was split.
  struct RTextMeasure {
    float textW = 0;
    float textH = 0;
    bool twoLines = false;
  };
  // Fits the caption into what the icon (laid out at iconW x iconH, 0 x 0
  // without one) leaves; splits it into two lines when it would get lower
  // than iTextMinH.
  RTextMeasure MeasureText(float iconW, float iconH);

  // Shows "Down" (or the darkened back shape) while pressed or toggled.
  void UpdatePressedLook(bool force);
  // Background sprite and back shape fill (and a frame that matched it).
  void ApplyBackgroundColor(const RColorRGBA& colour);
  // Alpha of background, caption, icon, state icon and back shape.
  void SetPartsAlpha(int alpha);
  // Posts through the command receiver, from the second target if set.
  void PostCommand(int id);
  void ToggleCheckBox();
  // Inside a tool bar or a window frame a pressed button keeps its
  // background in place and moves only its content.
  bool IsInBar() const;
  // The button's rectangle inside the parent's rectangle.
  RRectF ComputeButtonRect(const RRectF& rect, float scale) const;
  // Scaled design lengths: horizontal and vertical when bUseDPI.
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  // The caption's text widths and height without laying the button out.
  float CaptionWidth() const;
  float CaptionHeight() const;
  // The sprite shows something: an animation or an image record. Textures
  // are made at the first draw, so the layout must not wait for them.
  static bool HasPicture(const RSprite& sprite);

  // The background sprite's drawn state while it is absent (IsShown after
  // a hide).
  bool BackgroundDrawn() const;

  // What only a pressed, tapped, split, checked or state-iconed button
  // holds, and what GetText and GetFontName hand out: made at the first
  // such use (most buttons of a map never get one). Absent, it answers
  // these defaults.
  struct RRare {
    int64_t tPressTime = 0;
    int64_t tClickTime = 0;
    RInput* pDisabledTapReceiver = nullptr;
    int32_t iDisabledTapId = 0;
    int32_t iCheckBoxPosition = 0;
    int32_t statePosition = 3;
    RPointF stateIconOffset;
    char16_t cBreakChar = 0;  // where a split caption was broken; 0: a '-' was inserted
  };
  struct RExtras {
    RRare rare;
    std::u16string caption;
    std::u16string fontName;
  };
  const RRare& Rare() const;
  RRare& EditRare();
  RExtras& Extras() const;
  // Sets a field of the side record, making it only for a value other than
  // the one an absent record answers.
  template <typename T>
  void SetRare(T RRare::*field, const T& value) {
    if (!pExtras && value == Rare().*field) return;
    EditRare().*field = value;
  }
  mutable std::unique_ptr<RExtras> pExtras;

 private:
  RGUIButton(const RGUIButton&) = delete;

  // The parts' fade clock; with the test switch on, every part at once.
  void StartParts();
  // The background, and the icon when it is named (made parts draw it).
  RGUIButtonParts& Parts();
  // The icon of a name, once the parts are made.
  void MakeNamedIcon();
  // Null while absent.
  RSprite* MadeIcon() const;
  RSprite* MadeStateIcon() const;
  RSpriteTextSingleline& MakeCaptionLine2();
  // An absent part built from the record (queries and edits of absent
  // parts run the parts' own code on such a stand-in), and what the record
  // keeps of it afterwards.
  void BuildBackground(RSprite& sprite) const;
  void KeepBackground(const RSprite& sprite);
  void BuildIcon(RSprite& sprite) const;
  void KeepIcon(const RSprite& sprite);
  void BuildStateIcon(RSprite& sprite) const;
  void KeepStateIcon(const RSprite& sprite);
  // Line 1 and 2 and what an absent line 1 would take.
  void SetCaptionColor(const RColorRGBA& colour);
  void BuildCaptionLook(RSprite& sprite) const;
  void KeepCaptionLook(const RSprite& sprite);
  void BuildCaption(RSpriteTextSingleline& line) const;
  template <typename F> void EditBackground(F f);
  template <typename F> auto ReadBackground(F f) const;
  template <typename F> void EditIcon(F f);
  template <typename F> auto ReadIcon(F f) const;
  template <typename F> void EditStateIcon(F f);
  template <typename F> void EditCaptionLook(F f);
  template <typename F> auto ReadCaption(F f) const;
  // The screen draw of an absent caption: its fade steps as the drawn
  // empty line's would.
  void StepAbsentCaption();
  template <typename Output>
  friend void OutputButtonContent(RGUIButton& button, RRectF& rect, const Output& out);

  std::unique_ptr<RGUIButtonParts> pParts;
  std::unique_ptr<RSpriteTextSingleline> txtLine1;
  std::unique_ptr<RSpriteTextSingleline> txtLine2;
  // The background sprite's animation while absent.
  RAnimationGroup* pBackGroup = nullptr;
  RAnimationSequence* pBackSequence = nullptr;
  // When the button was made: the fade clock of parts made later.
  int64_t tPartsMade = 0;
};
