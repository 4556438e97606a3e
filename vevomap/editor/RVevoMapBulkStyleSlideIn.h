#pragma once
// RVevoMapBulkStyleSlideIn: what multi-select editing asks of a style
// slide-in (font format, node style, line style) that edits the whole
// multi-selection at once: open for the items, end its edit keeping the
// changes, cancel reverting them, and apply its settings again. The
// slide-in controls themselves are the editor's (pFontFormatSlideIn,
// pNodeStyleSlideIn, pLineStyleSlideIn); an implementation of this
// interface drives one kind of them and is registered with
// RVevoMapMultiSelect::SetBulkStyleSlideIn. Without a registered
// implementation or a live slide-in the openers open nothing and answer
// false. Main thread; the control handed in is alive (checked by the
// caller).
#include <set>

class RGUIControl;
class RGUIVevoMapEditor;

class RVevoMapBulkStyleSlideIn {
 public:
  enum Kind { kFontFormat = 0, kNodeStyle = 1, kLineStyle = 2, kKindCount = 3 };

  // What the slide-in reports back to the editor (its command receiver):
  // appliedId after a change was applied, cancelledId after a cancel; the
  // change is recorded under undoCode.
  struct Request {
    RGUIVevoMapEditor* editor = nullptr;
    const std::set<RGUIControl*>* targets = nullptr;
    int appliedId = 0;
    int cancelledId = 0;
    int undoCode = 0;
  };

  virtual ~RVevoMapBulkStyleSlideIn() = default;

  // True when it opened for the targets.
  virtual bool Open(RGUIControl* slideIn, const Request& request) = 0;
  // Ends the edit keeping the changes, and closes.
  virtual void EndEditing(RGUIControl* slideIn) = 0;
  // Cancels the edit reverting the changes, and closes.
  virtual void Revert(RGUIControl* slideIn) = 0;
  // Applies its current settings to its targets again (the target set may
  // have grown); kinds without such a step do nothing.
  virtual void ApplyToTargets(RGUIControl* /*slideIn*/) {}
};
