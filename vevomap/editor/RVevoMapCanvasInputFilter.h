#pragma once
// RVevoMapCanvasInputFilter: the map canvas offers an input record only to
// the children that may do something with it, so that a press on a map of
// 50,000 nodes costs what lies near it. Those are:
// - the children whose rectangle (with their attached content) lies near
//   the record's point, found through the canvas's culling index; "near"
//   covers the badges that hang outside a node and the distances the
//   children's hit tests allow in screen units;
// - the lines whose path passes near the point or whose label lies there
//   (RVevoMapLineIndex);
// - every child busy with something a record off its rectangle concerns:
//   pressed, captured, dragged, hovered (it must hear the move that leaves
//   it), selected, activated, its tool buttons shown, a line in path-edit
//   mode, or any such mark on a control inside it (content items, their
//   content, badges, a line's label). These are kept in a small set: a
//   child joins it when a record it heard, a selection or a capture left it
//   busy, and leaves it once it is at rest again. The editor's selection,
//   the captures, the activated texts and the line pressed by the nearest-
//   line pick are added at every record.
// A child at rest far from the point would answer no and change nothing,
// so the canvas's answers and every child's state stay what offering the
// record to every child gives. Records with more than one pointer, touch
// points or a gesture go to every child.
//
// One filter per editor, set on its canvas at the editor's first input.
// Main thread; nothing fails: what the filter cannot tell goes to every
// child.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/core/RGUIChildInputFilter.h"

class RGUIControl;
class RGUIVevoMapEditor;

class RVevoMapCanvasInputFilter : public RGUIChildInputFilter {
 public:
  // Canvas units around the point: a node's badges reach about 35 units
  // past its edges.
  static constexpr float kNearCanvasUnits = 64;
  // Scaled screen units around the point: the lines' hit tolerance (15)
  // and the growth of a text being edited (40).
  static constexpr float kNearScreenUnits = 48;
  // Canvas units from a line's path within which its label may lie (a
  // label is at most 801 units on a side, centred on the path).
  static constexpr float kLabelReach = 420;

  explicit RVevoMapCanvasInputFilter(RGUIVevoMapEditor* editor);
  ~RVevoMapCanvasInputFilter() override;
  RVevoMapCanvasInputFilter(const RVevoMapCanvasInputFilter&) = delete;
  RVevoMapCanvasInputFilter& operator=(const RVevoMapCanvasInputFilter&) = delete;

  // Makes the editor's filter and sets it on the canvas (once; cheap
  // afterwards).
  static void Attach(RGUIVevoMapEditor* editor);
  // The canvas child holding the control (itself, or its ancestor on the
  // canvas) becomes busy: it hears the following records.
  static void Watch(RGUIControl* control);
  // Process-wide: off offers every record to every child (the reference
  // the filter is tested and measured against). On by default.
  static void SetEnabled(bool on);
  static bool IsEnabled();
  // Tests: called with the children chosen for each filtered record,
  // before they hear it (null: none).
  using Checker = std::function<void(RGUIPanel& panel, const RRectF& content, float contentScale,
                                     const RInputEvent& event, const std::vector<int>& chosen)>;
  static void SetChecker(Checker checker);
  // The busy children kept for the editor (tests, benchmarks).
  static size_t GetWatchedCount(const RGUIVevoMapEditor* editor);
  // True when something on the control or inside it concerns records off
  // its rectangle.
  static bool IsBusy(const RGUIControl* control);

  bool ChooseChildren(RGUIPanel& panel, const RRectF& content, float contentScale,
                      const RInputEvent& event, std::vector<int>& indexes) override;
  void AfterDispatch(RGUIPanel& panel, const std::vector<RGUIControl*>& offered,
                     bool taken) override;

 private:
  // The canvas child holding the control, or null.
  RGUIControl* CanvasChildOf(RGUIControl* control) const;
  // The children the editor names as busy now (selection, captures,
  // activated texts, the pressed line).
  void CollectNamed(std::vector<RGUIControl*>& out) const;
  void AddIndexOf(RGUIControl* child, std::vector<int>& indexes) const;

  RGUIVevoMapEditor* pEditor = nullptr;
  RGUIPanel* pCanvas = nullptr;
  std::vector<RGUIControl*> watched;
  // The switch count the set was kept under (0: not yet kept).
  uint32_t iEpoch = 0;
};
