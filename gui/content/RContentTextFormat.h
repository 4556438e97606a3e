#pragma once
// The text-format records of the node contents that forward their text
// operations to labels (hyperlink, calendar event): a change record built
// from a style, and a change record applied through the control's own
// setters, so that each control's forwarding rules (link colour, half-high
// time lines) hold for format changes too. Main thread, like the setters.
#include <cstdint>
#include <string>

#include "render/RFont.h"

class RGUIControl;
class RTextChangeInfo;

// The text with a format over all of it holding the style (no selection
// colour) and the default background colour; owned by the caller.
RTextChangeInfo* MakeTextChangeInfo(const std::u16string& text, const RFont::RFontStyleInfo& style);

// Each property whose bit is in both flags and honoured is read from the
// record's format at position 0 and set through the control's setter (an
// empty font name stands for "LiberationSans"); then the record's text
// when withText, then a full invalidation.
void ApplyFormatChangeThroughSetters(RGUIControl& control, const RTextChangeInfo& info,
                                     bool withText, uint64_t flags, uint64_t honoured);
