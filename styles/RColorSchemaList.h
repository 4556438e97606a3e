#pragma once
// The colour schema lists: the built-in "ColorSchemaList.xml", rewritten
// from the embedded asset at every start, and the user's
// "UserColorSchemaList.xml", both in the data folder's "Schema". Each child
// of a list's root is a palette (attribute "name", optional
// "cThemeBackColors"), each child of a palette a colour group; element
// names are not checked. A lookup by name compares exactly and tries the
// built-in list first, so a user palette never shadows a built-in one.
//
// Each list is parsed once and kept until its file changes (size or
// modification time) or ForgetColorSchemaLists drops it; a missing or
// damaged file answers false at once and is not read again until it
// changes, so the usual absence of a user list costs one file query per
// lookup. A damaged list reads what is valid. Any thread: the kept lists
// are guarded by a lock of their own. Failures are return values; nothing
// is shown to the user.
#include <string>
#include <vector>

#include "styles/RColorPalette.h"

class RXMLDocument;

// Writes the embedded "XML/ColorSchemaList.xml" unchanged as
// "ColorSchemaList.xml" into the data folder's "Schema", creating the
// folder; false when the asset or the write fails.
bool InstallColorSchemaList();

// Loads one whole list file into document; false when it is missing,
// unreadable or malformed.
bool LoadColorSchemaListXml(RXMLDocument& document, bool userList);

// The first palette of one list named exactly name, bUserPalette set to
// userList; false when the list cannot be read or has no such name (palette
// is then left as it was).
bool FindColorPaletteInList(const std::u16string& name, RColorPalette& palette, bool userList);

// The named palette from the built-in list, else from the user's; an empty
// palette (false) when neither has it.
bool FindColorPalette(RColorPalette& palette, const std::u16string& name);

// Append the names, or the whole palettes, of one list in file order;
// false when the list cannot be read.
bool ReadColorPaletteNames(std::vector<std::u16string>& names, bool userList);
bool ReadColorPalettes(std::vector<RColorPalette>& palettes, bool userList);
// The four lists a palette chooser shows, emptied first, then read in the
// order built-in palettes, their names, user palettes, their names.
void ReadAllColorPalettes(std::vector<RColorPalette>& builtIn,
                          std::vector<std::u16string>& builtInNames,
                          std::vector<RColorPalette>& user, std::vector<std::u16string>& userNames);
// The swatch a colour group shows in a palette chooser: its fill when the
// fill's brightness lies strictly nearer the middle (384 over the three
// channels) than the frame's, else its frame.
RColorRGBA PaletteSwatchColour(const ColorGroup& group);

// Drops the kept lists; the writer of a list calls it after saving.
void ForgetColorSchemaLists();

// Writes the palette editor's whole document (root "Schema") as the user's
// "UserColorSchemaList.xml", creating the "Schema" folder; the old file is
// replaced only once the new one is complete. The kept lists are dropped
// either way, so the next lookup reads what the file now holds. False when
// the folder or the file cannot be written; the caller tells the user.
bool SaveUserColorSchemaList(RXMLDocument& document);

// The palettes of a list document's root, what is valid of them.
void ReadPalettesFromXml(const RXMLDocument& document, std::vector<RColorPalette>& palettes);
