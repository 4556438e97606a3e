#pragma once
// RGUILogBox (control type 18, element "LogBox"): a running text log. Every
// line is a one-line static text row of a list view that the log box owns
// and parents without listing it as a child, so the box itself passes
// input, layout, drawing, ticks and properties on to it. New lines go to
// the bottom; once an append brings the row count to the limit (2000) the
// oldest row goes, so a log holds at most limit - 1 lines. While the log
// follows its newest line (bAutoScroll) every addition scrolls to the end;
// the user scrolling away from the end stops that, scrolling back within
// 30 scaled units of the end resumes it. Programmatic scrolls never change
// it.
//
// Main thread only; other threads reach a log through posted messages.
// Nothing throws: RemoveLine past the last line and RemoveLastLine on an
// empty log are refused with false and change nothing.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIListView;
class RGUIStaticText;

class RGUILogBox : public RGUIControl {
 public:
  static constexpr int kType = 18;
  // The ids the list reports with.
  static constexpr int kListScrolledCommand = 100;
  static constexpr int kListSelectCommand = 101;
  static constexpr uint32_t kDefaultMaxLines = 2000;

  explicit RGUILogBox(bool bUseDPI);
  ~RGUILogBox() override;

  // The control factory's routines for type 18: the copy takes the list's
  // properties and rows, then the common control properties.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyLogBox(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUILogBox& other);

  // ---- The log's own operations ----
  virtual void SetSkin(const std::u16string& path);
  virtual RGUIStaticText* AddLine(const std::u16string& text);
  virtual RGUIStaticText* AddLine(const char16_t* text);
  // An empty row; the view does not follow it.
  virtual RGUIStaticText* AddEmptyLine();
  // Trimmed, then one line per LF (CR LF counts as LF).
  virtual void AddText(const std::u16string& text);
  virtual void AddText(const char16_t* text);
  virtual bool RemoveLine(uint32_t index);
  virtual bool RemoveLastLine();
  virtual void Clear();
  virtual uint32_t GetLineCount() const;
  virtual void SetMaxLines(uint32_t count);
  virtual uint32_t GetMaxLines() const;

  RGUIListView* GetList() const { return pList; }
  bool IsAutoScrolling() const { return bAutoScroll; }

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Invalidate() override;
  void InvalidateAll(bool bRecurse) override;
  void SetCurrentResource(const std::u16string& path) override;
  bool IsScrollable() const override;
  RGUIControl* GetHorizontalScrollBar() const override;
  RGUIControl* GetVerticalScrollBar() const override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  void SetMargins(float top, float left, float bottom, float right) override;
  void SetMarginsRect(const RRectF& margins) override;
  const RRectF* GetMargins() override;
  bool HasText() const override { return false; }
  float GetItemTopAt(float x, float y) override;
  void SetTextHeight(float height) override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetBackgroundAlpha(int alpha) override;
  uint8_t GetBackgroundAlpha() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void StoreBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetStoredBackgroundColor() const override;

  bool bAutoScroll = true;

 protected:
  RRectF OwnRect(const RRectF& rect, float scale) const;
  void ScrollToNewest();
  // A user scroll whose end is judged once the bar has come to rest.
  void SettleUserScroll();
  // Whether the list's next layout is a full one that would leave the end.
  bool FollowsThroughRebuild() const;
  void KeepNewestInView();

  RGUIListView* pList = nullptr;  // owned, not a child
  bool bUserScrollPending = false;
};
