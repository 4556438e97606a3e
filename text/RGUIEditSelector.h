#pragma once
// RGUIEditSelector: a selection handle of the rich-text editor (control type
// 14, element "EditTextSelector"). Three live in the shared editing state
// (selection start, selection end, caret) and are attached to the active
// editor's content: pressing one posts its press id to the receiver with the
// pointer position, moving posts the drag id, releasing the release id. A
// handle never starts a long press of its own; a long press that reaches it
// is passed to its parent, the content. Main thread only; nothing fails.
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"

class RGUIEditSelector : public RGUIControl {
 public:
  RGUIEditSelector(int32_t pressId, int32_t dragId, int32_t releaseId);
  ~RGUIEditSelector() override;

  // The control factory's routine for type 14 (ids 0, DPI-scaled).
  static RGUIControl* Create(bool bUseDPI);
  // Cloning: the image sprite, the three ids, the linked control and value,
  // then the common control properties.
  static void CopyProperties(RGUIControl& target, const RGUIControl& source);

  // ---- New virtual operations ----
  // Stored only; nothing in the program reads them.
  virtual void SetLinkedControl(RGUIControl* control, int32_t value);
  virtual void ClearLinkedControl();
  virtual bool IsPressed() const;
  virtual RPointF GetPressPoint() const;
  // Also makes the handle the program's press capture; clearing forgets the
  // capture when it is this handle.
  virtual void SetPressed(bool pressed);

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  // Asset path "Group/Name"; the image takes the skin's handle tint.
  void SetCurrentResource(const std::u16string& path) override;
  // Never passed on to children.
  void SetCommandReceiver(RInput* receiver, bool bRecurse) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;

  // ---- Fields ----
  RSprite handleImage;
  int32_t iPressId = 0;
  int32_t iDragId = 0;
  int32_t iReleaseId = 0;
  RGUIControl* pLinkedControl = nullptr;  // not owned, never read
  int32_t iLinkedValue = 0;
  float fDragStartX = 0;
  float fDragStartY = 0;
  // The pointer lay inside at the last event.
  bool bHovered = false;
  // Between the press and the release.
  bool bHandleDragging = false;
};
