#pragma once
// The HTML-like rich text found in imported outlines and maps: a plain text
// plus the character formats of its b, i, u, s and font tags.
#include <string>

#include "render/RSpriteTextFormat.h"

// Rebuilds `text` from the tags' content: a line break before every
// paragraph after the first, "\n * " before each list item. Character
// entities are decoded as text only after the tags are found, so encoded
// markup stays visible text. `format` should be freshly constructed. Never
// fails: unknown tags are skipped and unclosed runs dropped.
bool ParseHtmlRichText(std::u16string input, std::u16string& text, RSpriteTextFormat& format);
// "&name;" of HTML's named characters ("&nbsp;", "&eacute;") replaced by its
// character; false, leaving the text, for anything else. The rich text
// reads these beside the five XML ones.
bool DecodeHtmlNamedCharacter(std::u16string& reference);
