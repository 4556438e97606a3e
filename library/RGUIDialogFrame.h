#pragma once
// RGUIDialogFrame: the frame the library's modal dialogs share around their
// own parts. It dims the whole screen with a backdrop, draws the dialog's
// panel and then its parts in a fixed order inside the dialog's rectangle
// (clipped to it when the dialog asks), keeps the pointer from the screen
// below while the dialog is open (escape is the dialog's to answer; keys go
// on to whoever holds the keyboard), and queues the dialog for deletion at
// the first draw after it closed, once the answers it posted were
// delivered.
//
// A derived dialog says whether it is open and what escape does, and names
// its panel (a shape or a plain sprite of its own). Main thread only;
// nothing fails.
#include <initializer_list>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSprite.h"

class RGUIDialogFrame : public RGUIControl {
 public:
  // clipToPanel: the parts are cut at the dialog's rectangle.
  RGUIDialogFrame(int type, bool bUseDPI, bool clipToPanel);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;

 protected:
  // The request is open: its answer has not been given yet.
  virtual bool IsDialogOpen() const = 0;
  // Escape while open; the result is the input's.
  virtual bool OnEscape() = 0;

  // The panel behind the parts, drawn at the dialog's rectangle; the
  // dialog keeps it.
  void SetPanel(RGUIShape* shape) { panelShape = shape; }
  void SetPanel(RSprite* sprite) { panelSprite = sprite; }

  // The parts drawn over the panel, first at the bottom; null ones are
  // passed over.
  void SetDrawnParts(std::initializer_list<RGUIControl*> parts);
  // The backdrop's image, a white pixel tinted by SkinBackdrop.
  void LoadBackdrop();
  void SkinBackdrop();
  void PlaceBackdrop(float screenWidth, float screenHeight);
  // A rounded panel of one colour with a 4-unit frame of the same colour
  // and a dark shadow.
  void SkinFramedPanel(RGUIShape& panel, const RColorRGBA& colour) const;
  // Shows the dialog centred on the screen at most width by height, 50
  // (scaled as the dialog is) inside the screen's edges.
  void ShowCentred(float width, float height);
  // Lengths scaled for the screen's density when the dialog is.
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  RRectF DialogRect(const RRectF& rect, float scale) const;

  RSprite sprBackdrop;

 private:
  // The panel is still on screen (fading out after a close).
  bool IsPanelDrawn() const;

  RGUIShape* panelShape = nullptr;
  RSprite* panelSprite = nullptr;
  std::vector<RGUIControl*> drawnParts;
  bool bClipToPanel;
};
