#pragma once
// RGUIPullDown (control type 8, element "PullDown"): a one-line choice box,
// a frame with curved corners showing the chosen entry's text and a down
// arrow at its right end. A click opens the entries as a drop list through
// a context menu that owns itself; choosing an entry makes it the text.
// Entries are RGUIMenuItem records; those the pull-down adds itself have the
// pull-down as receiver and the command id index + 1, so a command from the
// drop list names its entry. Entries read from XML keep their stored ids
// and get no receiver, so their drop list is inert. No message is sent on a
// choice: owners read GetSelectedIndex or GetSelectedText.
//
// Main thread only. Out-of-range indices are ignored (InsertItem appends
// instead); no errors are reported.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "gui/widgets/RGUIMenuItem.h"

class RSpriteTextSingleline;

class RGUIPullDown : public RGUIControl {
 public:
  static constexpr int kType = 8;
  // Any index at or beyond the item count reads as no selection.
  static constexpr uint32_t kNoSelection = 0xFFFFFFFFu;

  explicit RGUIPullDown(bool bUseDPI);
  ~RGUIPullDown() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyPullDown(RGUIControl& target, const RGUIControl& source);

  // ---- Entries ----
  virtual void SetItemList(const std::vector<std::u16string>& texts);
  virtual void SetItemArray(const std::u16string* texts, size_t count);
  virtual void InsertItem(const std::u16string& sText, uint32_t index);
  virtual void AddItem(const std::u16string& sText);
  virtual void RemoveItem(uint32_t index);
  virtual void ClearItems();
  virtual void SelectIndex(uint32_t index);
  virtual std::u16string GetSelectedText() const;
  virtual uint32_t GetSelectedIndex() const { return uSelectedIndex; }
  const std::vector<RGUIMenuItem>& GetItems() const { return items; }

  // Background, text part and entries, then the common properties; the
  // selection is not copied.
  void CopyProperties(const RGUIPullDown& other);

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
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool SetText(const char16_t* text) override;
  const char16_t* GetText() const override;
  bool HasText() const override;
  bool HasRtlText() const override;
  bool UsesCjkFont() const override;
  void SetTextHeight(float height) override;
  float GetTextHeight() const override;
  float GetTextWidth(int index) override;
  void SetTextColor(const RColorRGBA& colour) override;
  RColorRGBA GetTextColor() const override;
  void SetAlpha(int alpha) override;
  void SetFade(bool fade) override;

  // Read by tests and owners.
  RGUIShape background;
  std::unique_ptr<RSpriteTextSingleline> text;
  RSprite arrow;

 protected:
  RRectF OwnRect(const RRectF& rect, float scale) const;
  void Renumber();
  float SX(float v) const;
  float SY(float v) const;

  std::vector<RGUIMenuItem> items;
  uint32_t uSelectedIndex = kNoSelection;
  float fLaidOutWidth = -1;
  float fLaidOutHeight = -1;
  uint8_t uAlpha = 255;
};
