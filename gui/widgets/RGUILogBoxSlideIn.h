#pragma once
// RGUILogBoxSlideIn (control type 85, element "LogBoxSlideIn"): a log box
// docked along the bottom edge of the window, as wide as the screen and
// 300 scaled units high, with a round close button and a round clear
// button over its top-right corner. Whoever holds one writes lines through
// the log operations (passed on to the log box unchanged) and shows and
// hides it; Escape and the close button hide it too, emptying the log when
// the last show asked for that. Lines written while it is hidden stay and
// appear at the next show. Its own lengths are always DPI-scaled.
//
// Main thread only. Nothing fails: input and commands that reach a hidden
// slide-in are not consumed and change nothing; hiding a hidden one does
// nothing.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIButton;
class RGUILogBox;
class RGUIStaticText;

class RGUILogBoxSlideIn : public RGUIControl {
 public:
  static constexpr int kType = 85;
  static constexpr int kCloseCommand = 100;
  static constexpr int kClearCommand = 101;

  explicit RGUILogBoxSlideIn(bool bUseDPI);
  ~RGUILogBoxSlideIn() override;

  // The control factory's routines for type 85. A clone has its source's
  // look, no lines, and is not shown.
  static RGUIControl* Create(bool bUseDPI);
  static void CopySlideIn(RGUIControl& target, const RGUIControl& source);
  void CopyProperties(const RGUILogBoxSlideIn& other);

  // ---- Its own operations ----
  // Docks at the bottom and shows; the flag empties the log at the hide.
  virtual void ShowSlideIn(bool clearOnHide);
  virtual bool IsSlideInShown() const { return bSlideInShown; }
  // The log box's operations.
  virtual void SetSkin(const std::u16string& path);
  virtual RGUIStaticText* AddLine(const std::u16string& text);
  virtual RGUIStaticText* AddLine(const char16_t* text);
  virtual RGUIStaticText* AddEmptyLine();
  virtual void AddText(const std::u16string& text);
  virtual void AddText(const char16_t* text);
  virtual bool RemoveLine(uint32_t index);
  virtual bool RemoveLastLine();
  virtual void Clear();
  virtual uint32_t GetLineCount() const;
  virtual void SetMaxLines(uint32_t count);
  virtual uint32_t GetMaxLines() const;

  RGUILogBox* GetLogBox() const { return pLogBox; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }
  RGUIButton* GetClearButton() const { return pClearButton; }

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  bool IsShown() const override;
  void HideSlideIn() override;
  void SetCurrentResource(const std::u16string& path) override;
  void SetMargins(float top, float left, float bottom, float right) override;
  void SetMarginsRect(const RRectF& margins) override;
  const RRectF* GetMargins() override;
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

 protected:
  RRectF OwnRect(const RRectF& rect, float scale) const;
  void DockAtBottom();

  bool bSlideInShown = false;
  bool bClearOnHide = false;
  RGUILogBox* pLogBox = nullptr;         // child
  RGUIButton* pCloseButton = nullptr;    // child
  RGUIButton* pClearButton = nullptr;    // child
  float fLastWidth = 0;
  float fLastHeight = 0;
};
