#pragma once
// RGUISwitchWithText: a label on the left and a switch on the right
// (control type 81, element "SwitchWithText"), both owned as children. The
// layout gives the switch a square's width of at most twice the height (and
// at most half the width) and fits the label's text height to the rest.
// Text operations go to the label, icon operations to the switch. Main
// thread only; nothing fails.
#include <string>

#include "gui/core/RGUIControl.h"

class RGUISwitch;
class RGUIStaticText;
class RXMLTag;

class RGUISwitchWithText : public RGUIControl {
 public:
  explicit RGUISwitchWithText(bool bUseDPI);
  // The switch posts onCommand to the receiver when turned on, offCommand
  // when turned off and finishedCommand when its knob has arrived (0: not
  // posted); its toggle command stays cleared.
  RGUISwitchWithText(int32_t onCommand, int32_t offCommand, int32_t finishedCommand,
                     RInput* receiver, bool bUseDPI);
  RGUISwitchWithText(int32_t onCommand, int32_t offCommand, RInput* receiver, bool bUseDPI);
  ~RGUISwitchWithText() override;

  // The control factory's routine for type 81.
  static RGUIControl* Create(bool bUseDPI);

  // The label, the switch, then the common control properties.
  RGUISwitchWithText& CopyProperties(const RGUISwitchWithText& other);

  // Builds and appends the switch, then the label.
  void Init();

  RGUISwitch* GetSwitch() const { return pSwitch; }
  RGUIStaticText* GetLabel() const { return pLabel; }
  // The switch's on and off icons.
  void SetStateIcons(const std::u16string& onIcon, const std::u16string& offIcon);

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  // False when the label already shows the text.
  bool SetText(const char16_t* text) override;
  void SetAlignment(int alignment) override;
  float GetTextWidth(int index) override;
  int GetAlignment() const override;
  void SetTextColor(const RColorRGBA& colour) override;
  void SetIcon(std::u16string path) override;
  void SetIconColor(const RColorRGBA& colour) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  // The label's text width + 4 x its text height.
  float GetContentWidth() const override;
  void ApplySkin() override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  // The control part's attributes with the switch's and the label's
  // elements as children.
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;

  float fLastWidth = 0;
  float fLastHeight = 0;

 protected:
  RRectF ComputeControlRect(const RRectF& rect, float scale) const;
  // Both children are alive (a child may have been deleted by a caller).
  bool HasParts() const;

  RGUISwitch* pSwitch = nullptr;     // child
  RGUIStaticText* pLabel = nullptr;  // child
};
