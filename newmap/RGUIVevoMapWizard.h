#pragma once
// RGUIVevoMapWizard (control type 70): the new-map wizard as the home
// screen sees it. Kept tiny until the new-map screens arrive: hidden
// unless someone shows it, it draws nothing and takes every input event
// that reaches it while shown. Its
// owner may point its parent at itself without making it a child. Main
// thread only.
//
// Show makes the named map at once, without screens: one top-level node
// titled with the name, saved as "<folder>/<name>.nodl" through the map
// editor, which shows it with the caller's editor ids. It answers the
// caller with the finished id, or with the first closed id when there is
// no editor or the name is taken.
#include <string>

#include "gui/core/RGUIControl.h"

class RGUIVevoMapEditor;

class RGUIVevoMapWizard : public RGUIControl {
 public:
  static constexpr int kType = 70;

  explicit RGUIVevoMapWizard(bool bUseDPI);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Draw(RRectF& rect, float scale) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // False, making nothing, without a live editor or when "<name>.nodl"
  // already exists in the folder.
  bool Show(RGUIVevoMapEditor* editor, const std::u16string& folder, const std::u16string& name,
            int finishedId, int closedId1, int closedId2, int editorId1, int editorId2,
            int editorId3, RInput* receiver);

  int iInputEvents = 0;
  int iTicks = 0;
};
