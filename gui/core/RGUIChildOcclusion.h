#pragma once
// RGUIChildOcclusion: tells a panel which of the children it is about to
// draw lie wholly under children it draws after them, for a panel whose
// children may pile up at one place (a map whose nodes all stand at the
// origin): each place is then drawn a bounded number of times, not once
// per child there. The panel asks about the children that meet its
// visible rectangle, from the last drawn to the first; the occlusion
// answers from what it learnt of the children asked about before, and
// learns what the child covers when it answers no. A child it cannot tell
// about is drawn. Leaving out a hidden child leaves the picture as it was
// wherever the children do not overlap.
// Whoever sets it on a panel owns it and takes it off before it goes
// (RGUIPanel::SetChildOcclusion(nullptr)). Main thread only.
class RGUIControl;

class RGUIChildOcclusion {
 public:
  virtual ~RGUIChildOcclusion() = default;

  // A pass over the children in view begins; they are drawn at
  // contentScale.
  virtual void Begin(float contentScale) = 0;
  // The next child of the pass, drawn before every child asked about since
  // Begin: true when what those draw hides all that it would draw.
  virtual bool IsHidden(RGUIControl& child) = 0;
};
