#pragma once
// RSharedRunMaps: frozen copies, kept once per process, of the whole-text
// run maps that many texts hold alike (a skin's caption colour, font,
// height and paragraph): a format whose map equals one of them shares that
// block instead of holding its own, until it changes the map (run maps copy
// a shared block before any change). Only maps of one entry at position 0
// are shared, and at most kPerKind values per kind are kept; the others
// keep their own blocks. Kept copies are never freed, as every text that
// shares one may live as long as the process.
//
// Any thread: the table is read and filled under its own lock; the kept
// blocks never change. Never fails.
#include <cstddef>

class RSpriteTextFormat;

class RSharedRunMaps {
 public:
  RSharedRunMaps() = delete;
  static constexpr size_t kPerKind = 32;

  // Makes each whole-text map of the format share the kept copy of its
  // value, keeping a copy of a new value while its kind has room.
  static void Share(RSpriteTextFormat& format);
  // Tests: the values kept so far are offered no more (texts that share
  // them keep them), so that the next values of every kind are kept anew.
  static void StartOver();
};
