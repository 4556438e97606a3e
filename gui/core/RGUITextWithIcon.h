#pragma once
// RGUITextWithIcon: a label with an icon (control type 36, element
// "TextWithIcon"). The icon is an asset picture, a drawn RGUIShape behind
// it, or both; a small state picture may sit beside them. Update sizes the
// icon to the control, fits the text height into the space that is left
// (unless the height was set by hand) and places icon, text and state
// picture; presses and releases in the icon column send their own commands.
// Lists, tool bars, dialogs and the map's tree view use it as a row.
//
// Main thread only. Layout is plain CPU work: a picture counts as soon as
// its asset is attached (its texture is made when it is first drawn).
// Nothing fails: an unknown icon name leaves the icon empty.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/core/RGUIStaticText.h"

class RGUIShape;

class RGUITextWithIcon : public RGUIStaticText {
 public:
  explicit RGUITextWithIcon(bool bUseDPI);
  RGUITextWithIcon(int pressCommand, int moveCommand, int releaseCommand, int longPressCommand,
                   int iconPressCommand, int iconReleaseCommand, RInput* receiver, bool bUseDPI);
  ~RGUITextWithIcon() override;

  // A plain text with icon for the control factory.
  static RGUIControl* Create(bool bUseDPI);

  // Icon, state picture, their positions and the icon shape, then the
  // static-text part (which ends with the common control properties).
  RGUITextWithIcon& CopyTextWithIconFrom(const RGUITextWithIcon& other);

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
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  float GetContentWidth() const override;

  // ---- Icon and state picture ----
  // The path's folder is the animation group, its last element without
  // extension but with its query ("?Diffuse=...") the animation.
  void SetIconWithPosition(std::u16string path, int position) override;
  void SetIcon(std::u16string path) override;
  using RGUIControl::SetStateIconWithPosition;
  void SetStateIconWithPosition(std::u16string path, int position) override;
  using RGUIControl::SetStateIcon;
  // Keeps the state position.
  void SetStateIcon(std::u16string path) override;
  // The path that was set.
  std::u16string GetIconName() const override;
  // Group "/" animation "?Diffuse=0x" RRGGBBAA; empty without an icon.
  std::u16string GetIconPath() const override;
  std::u16string GetStateIconName() const override;
  std::u16string GetStateIconPath() const override;
  int GetIconPosition() const override;
  void SetIconAlpha(int alpha) override;
  uint8_t GetIconAlpha() const override;
  void SetIconColor(const RColorRGBA& colour) override;
  RColorRGBA GetIconColor() const override;

  // The icon's picture at position 0.
  void SetIconImage(const std::u16string& path) { SetIconWithPosition(path, 0); }
  // Stores the position only (the next layout uses it).
  void SetIconPosition(int position);
  // The same as SetFixedIconSize (the colour picker's name for it).
  void SetIconSize(float width, float height) { SetFixedIconSize(width, height); }
  // The icon's size from now on, whatever the picture's.
  void SetFixedIconSize(float width, float height);
  // A picture is attached or an icon shape exists.
  bool HasIcon() const;
  // The fixed size when set; 0 without an icon; otherwise the largest of
  // picture, shape and text height, at most the control height - 4.
  float GetIconWidth() const;
  float GetIconHeight() const;
  // Creates the icon shape once and gives it the outline, colours and
  // widths; the layout places it under the icon.
  void SetIconShape(int type, const RColorRGBA& back, const RColorRGBA& frame,
                    const RColorRGBA& shadow, const RColorRGBA& selection, bool bDoShadow,
                    float thickness, float percent, int cornerPosition, int position);
  // Null until SetIconShape or an XML form with "pIconShape" made one.
  RGUIShape* GetIconShape() const { return pIconShape.get(); }

  // Commands for a press and a release in the icon column (0 = the text's
  // press and release commands apply there too).
  int32_t iIconPressCommand = 0;
  int32_t iIconReleaseCommand = 0;

 protected:
  // Whether a sprite shows a picture (an attached asset or image).
  static bool HasPicture(const RSprite& sprite);
  // The n design units of the layout, scaled when bUseDPI.
  float ScaledX(float n) const;
  float ScaledY(float n) const;
  // Layout steps 2 to 4.
  void LayoutWithIcon(float W, float H, bool hasText);
  void LayoutTextOnly(float W, float H);
  void LayoutStateIcon(float W, float H, bool hasText);
  // The icon, its shape and the state picture drawn or exported in the
  // control's rectangle.
  void DrawIconParts(const RRectF& rect, float scale);
  // Points an icon sprite at the asset a path names and hides it.
  static void AttachPicture(RSprite& sprite, const std::u16string& path);
  static std::u16string PicturePath(const RSprite& sprite);

  std::u16string sIconPath;
  RSprite sprIcon;
  RSprite sprState;
  int32_t iconPosition = 0;
  int32_t statePosition = 0;
  float fFixedIconWidth = 0;
  float fFixedIconHeight = 0;
  bool bFixedIconSize = false;
  std::unique_ptr<RGUIShape> pIconShape;
};
