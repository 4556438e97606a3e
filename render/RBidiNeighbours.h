#pragma once
// The context rule for neutral characters (RTextLayoutBase::IsRtlInContext)
// over one itemisation pass, with the neighbouring strong characters found
// once per pass instead of once per character: a text of spaces and
// punctuation costs time linear in its length. A plain cursor over a text
// the caller keeps alive and unchanged; one thread; it cannot fail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/RFont.h"

class RBidiNeighbours {
 public:
  // A pass that starts at `start`: `start` itself is never examined.
  RBidiNeighbours(const std::u16string& text, uint32_t start);
  // The answer of IsRtlInContext(p, start, family). Positions asked must not
  // decrease from one call to the next. A strong character answers itself
  // (inline: itemising asks once per character).
  bool IsRtlAt(uint32_t p, const RFont* family) {
    if (family == nullptr || p >= m_text.size()) return false;
    const int32_t own = GetBidiClass(m_text[p]);
    if (own == 0) return IsNeutralRtlAt(p);
    // The nearest strong character before any later position until another
    // comes: taken here, the fold need not classify it again (whether it
    // is a digit is asked only if a neutral character needs it).
    if (p >= m_folded) {
      m_prevClass = own;
      m_digitPending = p;
      m_folded = static_cast<size_t>(p) + 1;
    }
    return own == 2;
  }

 protected:
  // IsRtlAt for a neutral character at p.
  bool IsNeutralRtlAt(uint32_t p);

  const std::u16string& m_text;
  // Characters (start, m_folded) are folded into the previous strong one.
  size_t m_folded;
  int32_t m_prevClass = 1;  // none: left-to-right, not a digit
  bool m_prevDigit = false;
  // The strong character taken by IsRtlAt whose digit question is open
  // (kNone: m_prevDigit answers).
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t m_digitPending = kNone;
  // The nearest strong character after the last position asked (the text
  // length when there is none) and its class.
  size_t m_next = 0;
  int32_t m_nextClass = 1;
  bool m_nextKnown = false;
};
