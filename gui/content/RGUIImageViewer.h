#pragma once
// RGUIImageViewer (control type 68, element "ImageViewer"): a full-screen,
// modal panel on the top layer that borrows a control of the map (an image
// view) for a while and shows it zoomable and scrollable, with a round
// close button at the top right. While it is shown it takes every input
// record; Escape closes it without telling anyone, the close button posts
// the close id to the receiver. The borrowed control goes back to its
// former parent, at its former place, at the first drawing after closing
// (or when the viewer is destroyed first), so that nothing of the map is
// lost with the viewer.
//
// Main thread only. Nothing fails: commands and drawings whose parts are
// no longer live controls do nothing.
#include <cstdint>

#include "gui/core/RGUIPanel.h"

class RGUIButton;

class RGUIImageViewer : public RGUIPanel {
 public:
  static constexpr int kType = 68;
  static constexpr int32_t kCloseId = -900;

  explicit RGUIImageViewer(bool bUseDPI);
  ~RGUIImageViewer() override;

  static RGUIControl* Create(bool bUseDPI);

  // Type 68, closed, the zoom and its button, the skin's background and
  // the close button; queued for the top layer.
  void BuildParts();
  // Borrows the control as the panel's content and shows it, zoomed to fit.
  void OpenForImage(RGUIControl* control, int32_t closeId, RInput* receiver);
  // The close button's command: posts the close id, hides.
  void Close();
  bool IsOpen() const { return bShown; }
  RGUIControl* GetContent() const { return pContent; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  // The background and the close button in the skin's colours.
  void ApplySkin() override;

 protected:
  // The steps the viewer and the cropper share when they open.
  void Borrow(RGUIControl* control, int32_t closeId, RInput* receiver);
  // Closing without an answer (Escape, the close button): the cropper
  // puts its picture back as it was.
  virtual void OnCancel() {}
  // Hides; the content goes back at the next drawing.
  void Hide();
  // Takes the screen's size when it changed; true when it was applied.
  bool FollowScreen();
  float VerticalBarWidth() const;
  float HorizontalBarHeight() const;
  void GiveContentBack();

  bool bShown = false;
  RGUIButton* pCloseButton = nullptr;  // child, attached
  RGUIControl* pContent = nullptr;     // borrowed
  RGUIControl* pFormerParent = nullptr;
  int iFormerIndex = -1;
  int32_t iCloseId = 0;
  RInput* pReceiver = nullptr;  // not owned
  float fLastWidth = 0;
  float fLastHeight = 0;
};
