#pragma once
// RGUIAlarm (control type 63, element "Alarm"): an alarm note inside a map
// node - an alarm icon tinted like its label and one label (an
// RGUITextWithIcon child, the only child), with a stored alarm time. The
// time is carried in the map only: nothing compares it with the clock or
// raises anything. Main thread only; a null text is refused with false.
#include <cstdint>

#include "gui/core/RGUIControl.h"

class RGUITextWithIcon;

class RGUIAlarm : public RGUIControl {
 public:
  static constexpr int kType = 63;

  explicit RGUIAlarm(bool bUseDPI);
  ~RGUIAlarm() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyAlarm(RGUIControl& target, const RGUIControl& source);
  // The label's static-text part, the icon and the time.
  void CopyProperties(const RGUIAlarm& other);

  // The value sign-extended to 64 bits.
  virtual void SetTime(int32_t time) { lTime = time; }
  virtual int64_t GetTime() const { return lTime; }
  RGUITextWithIcon* GetLabel() const { return pLabel; }
  const RSprite& GetIconSprite() const { return sprIcon; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool IsShown() const override;
  bool SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  bool HasText() const override;
  float GetItemTopAt(float x, float y) override;
  void SetTextHeight(float height) override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  void SetFont(const char16_t* name) override;
  const char16_t* GetFontName() const override;
  void SetBold(bool value) override;
  bool GetBold() const override;
  void SetItalic(bool value) override;
  bool GetItalic() const override;
  void SetUnderline(bool value) override;
  bool GetUnderline() const override;
  void SetStrikeOut(bool value) override;
  bool GetStrikeOut() const override;
  float GetContentWidth() const override;

 protected:
  void TintIcon(const RColorRGBA& colour);

  RSprite sprIcon;
  RGUITextWithIcon* pLabel = nullptr;
  int64_t lTime = 0;
  RColorRGBA cColor{221, 51, 51, 255};
};
