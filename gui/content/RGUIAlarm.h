#pragma once
// RGUIAlarm (control type 63, element "Alarm"): an alarm note inside a map
// node - an alarm icon tinted like its label and one label (an
// RGUITextWithIcon child, the only child), with a stored alarm time. The
// time is carried in the map only: nothing compares it with the clock or
// raises anything. Main thread only; a null text is refused with false.
#include <cstdint>

#include "gui/content/RGUIIconLabel.h"

class RGUIAlarm : public RGUIIconLabel {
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

  // ---- Overrides ----
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;

 protected:
  void TintIcon(const RColorRGBA& colour);

  int64_t lTime = 0;
  RColorRGBA cColor{221, 51, 51, 255};
};
