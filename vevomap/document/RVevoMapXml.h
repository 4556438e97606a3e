#pragma once
// The two XML parts of a map: Header.xml (the map-wide settings, the
// default node and line, the colour presets) and Content.xml (every node
// with its content and lines, linked by identities instead of nesting).
// The writers and readers run on job threads: they change the canvas and
// the nodes only inside the application lock, and take it per element (per
// 100 nodes when writing) so that the main thread keeps drawing. Content is
// read and written one node element at a time, never as a whole tree.
// Failures are false results; after a failed Content read the editor holds
// no nodes.
#include <string>

#include "foundation/RProcessInterface.h"

class RGUIVevoMapEditor;

bool WriteMapHeader(RGUIVevoMapEditor* editor, const std::u16string& path);
bool WriteMapContent(RGUIVevoMapEditor* editor, const std::u16string& path,
                     RProcessInterface::Key job);
bool ReadMapHeader(RGUIVevoMapEditor* editor, const std::u16string& path);
bool ReadMapContent(RGUIVevoMapEditor* editor, const std::u16string& path,
                    RProcessInterface::Key job, bool prepareAutoSave);
