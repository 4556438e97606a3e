#pragma once
// RMissingGlyphTexts: the process-wide list of text layouts that show the
// missing-glyph mark somewhere, because no font they could load drew a
// character (mostly CJK text while the CJK font is still being fetched).
// When a font arrives, only these are laid out again (RelayoutAll): each
// looks its fonts up anew and is marked for a full relayout, and the owner
// it names (the control that shows it) is told, so that it measures and
// draws it again. A layout without an owner lays itself out again at its
// next measurement or draw.
//
// Layouts enter and leave the list themselves (RTextLayoutBase) as their
// relayouts find or lose runs without a font, and leave it when they are
// destroyed; a layout that never lacked a glyph costs nothing here.
//
// Any thread, except RelayoutAll (main thread). One lock,
// "RMissingGlyphTexts::mtx": taken inside "RInput::mtx" when both are held,
// and held while RelayoutAll looks fonts up (which may take the font
// manager's lock after it). Owners are told outside it. Nothing fails.
#include <cstddef>

class RTextLayoutBase;

class RMissingGlyphTexts {
 public:
  // Tells an owner that its layout is marked for relayout (main thread).
  using Notify = void (*)(void* owner);

  // The layout's own bookkeeping (RTextLayoutBase): listed without an
  // owner, or no longer listed.
  static void Add(RTextLayoutBase* layout);
  static void Remove(const RTextLayoutBase* layout);
  // Names who shows a listed layout; nothing for a layout not listed.
  static void SetOwner(const RTextLayoutBase* layout, void* owner, Notify notify);
  static bool Contains(const RTextLayoutBase* layout);
  static size_t Count();

  // After a font arrived: every listed layout looks its fonts up again and
  // is marked for a full relayout, then each named owner is told. Answers
  // how many layouts were marked.
  static size_t RelayoutAll();
};
