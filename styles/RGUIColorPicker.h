#pragma once
// RGUIColorPicker (control type 31): the colour picker the editors open for
// text, highlight and background colours. This is the least stand-in until
// the real picker arrives: it keeps the colour targets it is given (icon,
// label, preview, placement, starting colour) and, when shown, answers at
// once with its cancel id, so every caller's cancel path runs. Its colour
// (GetColor, FindValue(0)) is the first target's colour.
//
// Main thread only. Nothing fails: a show without a receiver posts nothing;
// FindValue of a missing target answers the no-colour (0, 0, 0, 0).
#include <memory>
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"

class RGUIColorPicker : public RGUIControl {
 public:
  static constexpr int32_t kType = 31;

  explicit RGUIColorPicker(bool bUseDPI);
  ~RGUIColorPicker() override;
  static RGUIControl* Create(bool bUseDPI);

  // The picker owns preview (may be null).
  virtual void AddColorTarget(const std::u16string& icon, const std::u16string& label,
                              RSprite* preview, const RRectF& placement,
                              const RColorRGBA& colour);
  virtual void Show(int32_t chosenId, int32_t cancelId, RInput* receiver,
                    const std::u16string& title, void* palettes, bool offerTransparent,
                    bool showPalettes, const RRectF& anchor, const RColorRGBA& skinColour);
  // The palette editor for the user palette named paletteName (empty: a
  // new palette); posts confirmId after a save or a delete, cancelId
  // otherwise. The stand-in cancels at once and goes.
  virtual void OpenPaletteEditor(int32_t confirmId, int32_t cancelId, RInput* receiver,
                                 const std::u16string& paletteName);
  RColorRGBA FindValue(int target) const;
  RColorRGBA GetColor() const override;
  // The stand-in shows nothing.
  void Draw(RRectF& rect, float scale) override;
  int GetTargetCount() const { return static_cast<int>(vTargets.size()); }

  // Registers type 31 and opens the editors' pickers through this class.
  static void Install();

  // What the last Show was given (its callers' tests read it).
  int32_t iChosenId = 0;
  int32_t iCancelId = 0;
  std::u16string sTitle;
  void* pPalettes = nullptr;
  bool bOfferTransparent = false;
  RRectF rcAnchor;

  struct Target {
    std::u16string icon;
    std::u16string label;
    std::unique_ptr<RSprite> preview;
    RRectF placement;
    RColorRGBA colour;
  };
  const Target* GetTarget(int index) const;

 protected:
  std::vector<Target> vTargets;
};
