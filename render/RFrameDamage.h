#pragma once
// The process-wide redraw mark. Whatever changes what the window shows
// marks it; the frame tick draws (and swaps) only while it is marked, so an
// idle program costs no drawing. Two kinds of mark:
//   Mark / MarkAt   always count: input, messages, uploads, resizes, and
//                   animations that advance while drawing (a sprite sheet's
//                   next frame, a fade step, a caret blink) and so ask for
//                   the frame that shows their next step.
//   MarkChange      a state change (a sprite moved, a control laid out);
//                   ignored while a frame draws, since drawing code may set
//                   the same sprite several times per frame and must not
//                   keep the loop drawing for ever.
// A frame may copy a layer of its picture (a map) from the last frame
// instead of drawing it again while nothing in it changed: marks and
// requests made while the main thread draws over that layer (the overlay:
// buttons fading over the map) change only the overlay; every other one
// also marks the layer (TakeLayerChange).
// Marks may come from any thread (atomics, no lock); a thread inside an
// UnseenScope makes none. Take and the drawing
// scopes belong to the main thread. Nothing here fails.
#include <cstdint>

class RFrameDamage {
 public:
  RFrameDamage() = delete;

  static void Mark();
  // A frame at or after the clock value (application clock, ms) draws; the
  // earliest request wins.
  static void MarkAt(int64_t clock);
  static void MarkChange();
  // Mark for a change drawn over the layer only (a dialog over the map
  // went): the frame draws, the layer may be copied.
  static void MarkOverLayer();

  // Whether a frame at `now` draws: the mark was set or a request is due.
  // Clears both (a request not yet due stays). Called before drawing, so
  // marks made while drawing ask for the next frame.
  static bool Take(int64_t now);
  // The state without taking it.
  static bool IsMarked();
  // The pending request's clock value; 0 when none.
  static int64_t GetRequestTime();
  // Clears mark and request (program start, tests).
  static void Reset();

  // Whether the layer may have changed since the last call: a mark or a
  // due request made outside the overlay, or MarkLayerChange. Main thread.
  static bool TakeLayerChange();
  static void MarkLayerChange();
  // Whether the layer is marked, without taking it (due requests count
  // once Take has run).
  static bool IsLayerMarked();
  // From the layer's end to the frame's end (EndDraw ends it too).
  static void BeginOverlay();
  static void EndOverlay();
  // The overlay for a scope (a control over the views ticking), as it was
  // after it.
  class OverlayScope {
   public:
    OverlayScope();
    ~OverlayScope();
    OverlayScope(const OverlayScope&) = delete;
    OverlayScope& operator=(const OverlayScope&) = delete;

   private:
    bool m_was;
  };

  // Marks and requests made by this thread inside it ask for no frame: a
  // job building controls that no frame shows yet (a map read while its
  // editor is loading, which draws none of it) would otherwise ask for a
  // frame with nearly every control it makes.
  class UnseenScope {
   public:
    UnseenScope();
    ~UnseenScope();
    UnseenScope(const UnseenScope&) = delete;
    UnseenScope& operator=(const UnseenScope&) = delete;

   private:
    bool m_was;
  };

  // The frame tick brackets its drawing with these.
  static void BeginDraw();
  static void EndDraw();
  static bool IsDrawing();
};
