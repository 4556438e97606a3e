#pragma once
// RDriverWarmUp: the drawing a map's first frame is the first to need (the
// flat batch of a far view, the copy of the window's picture the frames
// after it restore), done once a context while the frame has time to spare
// (a map being read), so that a driver which builds its code for each new
// kind of drawing on first use (a software one) builds it then rather than
// in the map's first frame.
//
// Request may be called from any thread; RunIfRequested on the main thread
// with the context current, at the start of a frame tick and outside the
// application lock (it touches no control, and the job reading a map takes
// that lock node by node): it draws a few pixels into the window only,
// which every drawn frame clears whole before it draws, so no pixel shown
// changes. Nothing fails: without a buffer, texture or framebuffer the part
// is skipped, as the frame that needs it would skip it.

class RDriverWarmUp {
 public:
  RDriverWarmUp() = delete;

  static void Request();
  // True when it drew (once a context).
  static bool RunIfRequested();
  // The context went (a program restarted in one process): the next
  // context is warmed up again when asked.
  static void ForgetContext();
};
