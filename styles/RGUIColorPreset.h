#pragma once
// RGUIColorPreset (control type 55, "ColorPresetButton"): a swatch button
// showing one combination of background, frame and text colour as a filled
// rectangle, a rectangular outline (3 wide) and the sample text "Aa". The
// colour picker lists presets for quick choices and its palette editor one
// per colour group; a preset there carries a round delete button on its
// top-right corner. A click posts the command id, a long press the
// long-press id, as any button does; the delete button posts its own id.
//
// The preset element "RGUIColorPreset" (MakeColorPresetXml) holds the four
// show flags and the three colours, and a preset saved as a control writes
// them after the button's keys; (0, 0, 0, 0), the no-colour value, and
// (0, 0, 0, 1), the absent one, switch their part's show flag off. The
// show-shadow flag is carried for the preset's users and not drawn.
//
// Layout is CPU work in Update; main thread only, like every control.
// Nothing fails: LoadXml refuses only what the button refuses.
#include <memory>

#include "gui/core/RGUIButton.h"

class RSpritePathAdvance;
class RSpriteTextSingleline;
class RXMLTag;

class RGUIColorPreset : public RGUIButton {
 public:
  static constexpr int32_t kType = 55;

  // The palette editor's preset: with a non-zero deleteCommandId it gets
  // the delete button, posting to the same receiver from the same sender.
  RGUIColorPreset(int commandId, int deleteCommandId, int longPressCommandId, RInput* receiver,
                  RGUIControl* sender, bool bUseDPI);
  // The picker's plain preset: no delete button, no long press.
  RGUIColorPreset(int commandId, RInput* receiver, RGUIControl* sender, bool bUseDPI);
  explicit RGUIColorPreset(bool bUseDPI);
  ~RGUIColorPreset() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyColorPreset(RGUIControl& target, const RGUIControl& source);
  // Registers type 55 with the control factory.
  static void Install();

  // The show flags, both shapes, the sample text and the children, then
  // the button part.
  void CopyProperties(const RGUIColorPreset& other);

  // The background becomes the back shape's fill (off for the no-colour
  // value), the frame the frame shape's line colour, the text the sample
  // text's colour.
  void SetPresetColors(const RColorRGBA& back, const RColorRGBA& frame, const RColorRGBA& text);
  RColorRGBA GetBackColor() const;
  RColorRGBA GetFrameColor() const;
  // A palette's "ColorGroup": "cColorBackground" (default white),
  // "cColorFrame" (default black) and "cColorText" (default the skin's
  // text colour), each default with alpha 254; the title colour is not
  // read. The show flags stay. Nothing for a null tag.
  void ReadColorGroup(const RXMLTag* tag);
  // A preset element: the three colours as a colour group gives them (keys
  // "cPresetBackColor", "cPresetFrameColor", "cPresetTextColor"), then the
  // show flags with their markers. Nothing for a null tag.
  void ReadPresetXml(const RXMLTag* tag);

  RGUIButton* GetDeleteButton() const { return pDeleteButton; }
  const RSpritePathAdvance& GetBackShape() const { return *sprBack; }
  const RSpritePathAdvance& GetFrameShape() const { return *sprFrame; }
  const RSpriteTextSingleline& GetSampleText() const { return *txtSample; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // The button's keys, then the seven keys of the preset element.
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  // Back shape, frame shape and sample text as their flags say, moved by 2
  // while pressed; then the delete button in place.
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  // The toolkit's fourth text query, where the preset's text queries end.
  bool UsesShapedFont() const override;
  // The sample text's colour.
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  void SetFade(bool fade) override;
  void IncrementCommandIds() override;
  void DecrementCommandIds() override;

  bool bShowBack = true;
  bool bShowFrame = true;
  bool bShowText = true;
  bool bShowShadow = true;

 private:
  void InitPreset();
  // The three colours from one element by their keys, each with its
  // default.
  void ReadColors(const RXMLTag& tag, const char16_t* backKey, const char16_t* frameKey,
                  const char16_t* textKey);

  RGUIButton* pDeleteButton = nullptr;
  std::unique_ptr<RSpritePathAdvance> sprBack;
  std::unique_ptr<RSpritePathAdvance> sprFrame;
  std::unique_ptr<RSpriteTextSingleline> txtSample;
  float fLaidOutW = 0;
  float fLaidOutH = 0;
};

// A new preset element (owned by the caller) with the seven attributes
// "bPresetShowBack", "bPresetShowFrame", "bPresetShowText",
// "bPresetShowShadow", "cPresetBackColor", "cPresetFrameColor",
// "cPresetTextColor" in that order.
RXMLTag* MakeColorPresetXml(const RColorRGBA& back, const RColorRGBA& frame,
                            const RColorRGBA& text, bool showBack, bool showFrame, bool showText,
                            bool showShadow);
// The same with every show flag on.
RXMLTag* MakeColorPresetXmlAll(const RColorRGBA& back, const RColorRGBA& frame,
                               const RColorRGBA& text);
