#pragma once
// RGUICalendarEvent (control type 64, element "CalendarEvent"): a calendar
// note inside a map node - a calendar icon and three lines (title,
// "Start: " with the start time, "End: " with the end time; children in
// that order). Times are seconds since 1970 UTC and are shown in local
// time. There is no system calendar here: the requests to one do nothing;
// an event record handed back with command 100 (an RCalendarEventRecord
// as payload) replaces the identifier, title and times and marks the map
// changed. Main thread only; a null text is refused with false.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"

class RGUITextWithIcon;

class RGUICalendarEvent : public RGUIControl {
 public:
  static constexpr int kType = 64;
  // Commands: the system calendar's answers (created or updated, failed)
  // and the requests to add or edit the event there with their access
  // answers (granted, refused).
  static constexpr int kEventUpdatedId = 100;
  static constexpr int kEventFailedId = 101;
  static constexpr int kAddToCalendarId = 102;
  static constexpr int kAddRefusedId = 103;
  static constexpr int kEditInCalendarId = 104;
  static constexpr int kEditRefusedId = 105;

  explicit RGUICalendarEvent(bool bUseDPI);
  ~RGUICalendarEvent() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyCalendarEvent(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUICalendarEvent& other);

  // Title, start and end line, the icon, a one-day event from now.
  void BuildParts();
  const std::u16string& GetID() const { return sID; }
  void SetStartTime(int64_t time);
  void SetEndTime(int64_t time);
  int64_t GetStartTime() const { return tTimeStart; }
  int64_t GetEndTime() const { return tTimeEnd; }
  // "Mar 5, 2020 9:05 am" after the translated label; empty when the time
  // cannot be shown in local time.
  static std::u16string FormatTimeLine(const std::u16string& label, int64_t time);
  RGUITextWithIcon* GetLine(int index) const;
  virtual float GetContentHeight() const;

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  // The widest line by the three lines' heights.
  void FitToContent() override;
  void SetFade(bool fade) override;
  bool SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  bool HasText() const override;
  float GetItemTopAt(float x, float y) override;
  void SetTextHeight(float height) override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  // Through the setters below (time lines at half the height); read from
  // the title.
  void SetFontStyleInfo(const RFont::RFontStyleInfo& style) override;
  RFont::RFontStyleInfo GetFontStyleInfo() const override;
  RTextChangeInfo* GetTextChangeInfo() override;
  void ApplyFormatChange(const RTextChangeInfo& info, bool withText, uint64_t flags) override;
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
  void ClearUserChanges() override;
  void AddUserChanges(int bits) override;
  void RemoveUserChanges(int bits) override;
  void SetUserChanges(uint64_t bits) override;
  void OrUserChanges(uint64_t bits) override;
  bool HasUserChange(int bits) const override;
  uint64_t GetUserChanges() const override;
  float GetContentWidth() const override;

 protected:
  template <typename F>
  void ForEachLine(F&& f) {
    for (RGUITextWithIcon* line : pLines) f(line);
  }
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);

  RSprite sprIcon;
  RGUITextWithIcon* pLines[3] = {nullptr, nullptr, nullptr};  // title, start, end
  std::u16string sID;
  int64_t tTimeStart = 0;
  int64_t tTimeEnd = 0;
  RColorRGBA cColor{51, 51, 221, 255};
};
