#pragma once
// RTextChangeInfo: the state of an editor's text as one value (text,
// formats, caret and selection, vertical alignment, background), kept
// before and after a text edit as an undo step and applied back through
// ApplyFormatChange with a set of change bits. A plain record: copied
// freely, used by one thread at a time. The text editing code fills and
// applies it, and gives it its XML form: SaveXml and LoadXml are defined
// in text/RTextChangeInfo.cpp, so only code that links the text-editing
// library calls them.
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/RColorRGBA.h"
#include "foundation/RUndoRedoData.h"
#include "render/RSpriteTextFormat.h"

class RXMLTag;

// Change bits (also the text format's user-change mask).
constexpr uint64_t kChangeBold = 0x1;
constexpr uint64_t kChangeItalic = 0x2;
constexpr uint64_t kChangeUnderline = 0x4;
constexpr uint64_t kChangeStrikeOut = 0x8;
constexpr uint64_t kChangeFont = 0x10;
constexpr uint64_t kChangeAlignment = 0x20;
constexpr uint64_t kChangeVerticalAlignment = 0x40;
constexpr uint64_t kChangeTextHeight = 0x80;
constexpr uint64_t kChangeTextColor = 0x100;
constexpr uint64_t kChangeSelectionColor = 0x200;
constexpr uint64_t kChangeSignificance = 0x800;
constexpr uint64_t kChangeBackgroundColor = 0x8000;

class RTextChangeInfo : public RUndoRedoData {
 public:
  RTextChangeInfo() = default;
  RTextChangeInfo(std::u16string text, RSpriteTextFormat format)
      : sText(std::move(text)), format(std::move(format)) {}

  std::u16string sText;
  uint32_t uSelectionStart = 0;
  uint32_t uSelectionLength = 0;
  uint32_t uCursorPos = 0;
  RSpriteTextFormat format;
  uint32_t verticalAlignment = 0;  // 0 top, 1 centre, 2 bottom
  bool bShowingBackground = false;
  RColorRGBA cBackgroundColor{0, 0, 0, 0};

  // The text format's "RSpriteTextFormat" element with the seven
  // attributes added after the format's own; owned by the caller.
  RXMLTag* SaveXml() const;
  // False without an element. The record becomes what the element holds;
  // a missing attribute takes the default above, except verticalAlignment,
  // which reads as 1 (centre) when absent.
  bool LoadXml(const RXMLTag* tag);
};
