// The format in effect at one position, and the font range setter.
#include "render/RSpriteTextFormat.h"

// Makes the same call as SetFont, so the two are interchangeable for a given range.
bool RSpriteTextFormat::SetFontRange(const std::u16string& name, uint32_t start, uint32_t count) {
  return SetRunString(mpTextFont, name, start, count, DefaultFontName());
}

void RSpriteTextFormat::GetFormatAt(RSpriteTextFormat& target, uint32_t pos) const {
  // Read first: target may be this format.
  const bool bold = GetRunValueAt(mpBold, pos, false);
  const bool italic = GetRunValueAt(mpItalic, pos, false);
  const bool underline = GetRunValueAt(mpUnderline, pos, false);
  const bool strikeOut = GetRunValueAt(mpStrikeOut, pos, false);
  const RColorRGBA selection = GetRunValueAt(mpSelectionColor, pos, kNoColor);
  const RColorRGBA colour = GetRunValueAt(mpTextColor, pos, cDefaultTextColor);
  const float height = GetRunValueAt(mpTextHeight, pos, fDefaultTextHeight);
  std::u16string font = GetRunValueAt(mpTextFont, pos, DefaultFontName());
  // A stored run may have an empty name, which the fallback above does not catch.
  if (font.empty()) font = DefaultFontName();
  // Copied into a string because the fallback is a temporary that is gone after this statement.
  const std::u16string link = GetRunValueAt(mpHyperlink, pos, std::u16string());
  // The target keeps its own scalars, and its paragraph map stays empty because no record is
  // written back.
  target.Clear();
  target.mpBold[0] = bold;
  target.mpItalic[0] = italic;
  target.mpUnderline[0] = underline;
  target.mpStrikeOut[0] = strikeOut;
  target.mpSelectionColor[0] = selection;
  target.mpTextColor[0] = colour;
  target.mpTextHeight[0] = height;
  target.mpTextFont[0] = font;
  // Having no entry is how "no link" is stored, so an empty one is not added.
  if (!link.empty()) target.mpHyperlink[0] = link;
}
