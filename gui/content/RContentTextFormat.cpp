/*
 * Builds a change record from a style, and plays a change record back onto a control one property
 * at a time. Both directions meet at position 0: the builder makes sure a run exists there, and
 * the applier reads its values there, so a control gets one uniform format even from a record with
 * several runs.
 */
#include "gui/content/RContentTextFormat.h"

#include <algorithm>

#include "gui/core/RGUIControl.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RRunMap.h"

RTextChangeInfo* MakeTextChangeInfo(const std::u16string& text,
                                    const RFont::RFontStyleInfo& style) {
  auto* info = new RTextChangeInfo();
  info->sText = text;
  // An empty text still gets a run of length 1, so that a later read at position 0 finds the
  // style.
  const uint32_t length = std::max<uint32_t>(1, static_cast<uint32_t>(text.size()));
  info->format.SetStyle(0, length, style.bold, style.italic, style.underline, style.strikeOut,
                        style.color, RSpriteTextFormat::kNoColor, style.height, style.fontName,
                        style.alignment);
  return info;
}

void ApplyFormatChangeThroughSetters(RGUIControl& control, const RTextChangeInfo& info,
                                     bool withText, uint64_t flags, uint64_t honoured) {
  // With bold and italic in flags but just bold in honoured, SetBold alone is called.
  const uint64_t bits = flags & honoured;
  const RSpriteTextFormat& f = info.format;
  if (bits & kChangeBold) control.SetBold(GetRunValueAt(f.mpBold, 0u, false));
  if (bits & kChangeItalic) control.SetItalic(GetRunValueAt(f.mpItalic, 0u, false));
  if (bits & kChangeUnderline) control.SetUnderline(GetRunValueAt(f.mpUnderline, 0u, false));
  if (bits & kChangeStrikeOut) control.SetStrikeOut(GetRunValueAt(f.mpStrikeOut, 0u, false));
  if (bits & kChangeFont) {
    std::u16string font = GetRunValueAt(f.mpTextFont, 0u, std::u16string());
    if (font.empty()) font = RFont::kDefaultFamily;
    control.SetFont(font.c_str());
  }
  if (bits & kChangeAlignment) control.SetAlignment(f.GetParagraphAt(0).alignment);
  if (bits & kChangeVerticalAlignment) {
    control.SetContentAlignV(static_cast<int>(info.verticalAlignment));
  }
  if (bits & kChangeTextHeight) control.SetTextHeight(f.GetTextHeightAt(0));
  if (bits & kChangeTextColor) {
    control.SetTextColor(GetRunValueAt(f.mpTextColor, 0u, f.cDefaultTextColor));
  }
  if (bits & kChangeSelectionColor) {
    control.SetSelectionColor(GetRunValueAt(f.mpSelectionColor, 0u, RSpriteTextFormat::kNoColor));
  }
  if (bits & kChangeSignificance) control.SetSignificance(f.GetParagraphAt(0).significance);
  // The text goes in after the format setters, and the invalidation below covers both.
  if (withText) control.SetText(info.sText.c_str());
  control.InvalidateAll(false);
}
