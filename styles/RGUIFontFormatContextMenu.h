#pragma once
// RGUIFontFormatContextMenu (control type 46, "FontFormatting"): the
// compact font format panel, a context menu whose rows are the formatting
// controls themselves (font, text colour, size, horizontal and vertical
// alignment, bold/italic/underline/strike-out, Done). Each command changes
// one target text control at once; there is no sample, no scope and no
// undo record. The control factory makes it (BuildParts right after
// construction); it is shown and placed like every context menu.
//
// A new menu has no target, no done command and no receiver; Attach gives
// them. A factory clone takes those of the menu it copies. Done empties
// the menu, closes it without its cancel command and posts the done
// command (none when 0).
//
// Main thread only. Nothing fails loudly: a command that needs the target
// does nothing while the target is not alive, font ids the font menu map
// does not hold are ignored, and no command is handled while the menu is
// not shown.
//
// Sources by concern:
//   RGUIFontFormatContextMenu.cpp          construction, parts, texts,
//                                          skin, tick, factory
//   RGUIFontFormatContextMenuCommands.cpp  the commands
#include <cstdint>
#include <map>
#include <string>

#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIContextMenu.h"

class RGUIButton;
class RGUIColorPicker;
class RGUISliderH;
class RGUIToolBar;
class RXMLTag;

class RGUIFontFormatContextMenu : public RGUIContextMenu {
 public:
  static constexpr int kType = 46;
  // Command ids of the parts.
  static constexpr int kFontId = 100;
  static constexpr int kFontMenuClosedId = 101;
  static constexpr int kColorId = 200;
  static constexpr int kColorPickedId = 201;
  static constexpr int kColorCancelledId = 202;
  static constexpr int kSizeId = 203;
  static constexpr int kAlignLeftId = 301;
  static constexpr int kAlignTopId = 304;
  static constexpr int kBoldId = 401;
  static constexpr int kDoneId = 501;
  static constexpr int kFirstFontId = 1000;

  explicit RGUIFontFormatContextMenu(bool bUseDPI);
  ~RGUIFontFormatContextMenu() override;

  // The factory's routines: a new menu with its parts built, and the copy
  // that takes the source's target, done command and receiver.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyMenu(RGUIControl& target, const RGUIControl& source);
  static void Install();

  // Empties the menu and appends the parts in their order.
  void BuildParts();
  // The text control to format, the command Done posts and where it goes,
  // and the presets the colour picker offers (kept by the caller). Marks
  // the menu open, so that a language change sets its texts again.
  void Attach(RGUIControl* target, int doneCommand, RInput* receiver, RXMLTag* presets);
  void UpdateTexts();
  // Fits the target, when alive, to its content and invalidates it.
  void RefreshTarget();

  RGUIControl* GetTarget() const { return pTarget; }
  int GetDoneCommand() const { return iDoneCommand; }
  RInput* GetReceiver() const { return pReceiver; }
  bool IsEditing() const { return bEditing; }
  const std::u16string& GetPendingFont() const { return sPendingFont; }
  const std::map<int, std::u16string>& GetFontMenuMap() const { return mpFontMenu; }
  RGUIColorPicker* GetColorPicker() const { return pColorPicker; }
  RGUIButton* GetFontButton() const { return pFontButton; }
  RGUIButton* GetColorButton() const { return pColorButton; }
  RGUISliderH* GetSizeSlider() const { return pSizeSlider; }
  RGUIToolBar* GetAlignBar() const { return pAlignBar; }
  RGUIToolBar* GetAlignVBar() const { return pAlignVBar; }
  RGUIToolBar* GetStyleBar() const { return pStyleBar; }
  RGUIButton* GetDoneButton() const { return pDoneButton; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

 private:
  void ChooseFont(int id);
  void OpenColorPicker();
  void TakePickedColor();
  void Done();
  // The part, or null once the menu has let it go.
  template <typename T>
  static T* Live(T* part) {
    return part != nullptr && IsControlAlive(part) ? part : nullptr;
  }
  RGUIControl* LiveTarget() const { return Live(pTarget); }

  RGUIColorPicker* pColorPicker = nullptr;
  bool bEditing = false;
  RXMLTag* pTextColorPresets = nullptr;  // not owned
  RGUIControl* pTarget = nullptr;
  int iDoneCommand = 0;
  RInput* pReceiver = nullptr;
  RGUIButton* pFontButton = nullptr;
  RGUIButton* pColorButton = nullptr;
  RGUISliderH* pSizeSlider = nullptr;
  RGUIToolBar* pAlignBar = nullptr;
  RGUIToolBar* pAlignVBar = nullptr;
  RGUIToolBar* pStyleBar = nullptr;
  RGUIButton* pDoneButton = nullptr;
  std::map<int, std::u16string> mpFontMenu;
  std::u16string sPendingFont;
  // The background image the bar base chose for itself.
  std::u16string sOwnResource;
};
