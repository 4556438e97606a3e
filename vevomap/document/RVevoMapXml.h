#pragma once
// The two XML parts of a map: Header.xml (the map-wide settings, the
// default node and line, the colour presets) and Content.xml (every node
// with its content and lines, linked by identities instead of nesting).
// The writers and readers run on job threads: they change the canvas and
// the nodes only inside the application lock, and take it per element (per
// 100 nodes when writing) so that the main thread keeps drawing. Content is
// read and written one node element at a time, never as a whole tree.
// Failures are false results; after a failed Content read the editor holds
// no nodes (a file that cannot be opened at all leaves the map untouched).
//
// A damaged file is repaired as it is read: a node without identity or
// with a repeated one is dropped with its lines (the first wins), a line
// that joins no read nodes is dropped, a node whose parent is missing,
// whose parent chain loops or runs deeper than the editor's bound becomes
// a top-level node, and each parent's sub-nodes are numbered 0 .. n-1.
#include <string>

#include "foundation/RProcessInterface.h"

class RGUIVevoMapEditor;
class RXMLStreamReader;
struct RVevoMapLoadedNodes;
struct RVevoMapReadContext;

// The Header root's six preset elements, in the editor's preset order.
extern const char16_t* const kMapPresetNames[6];

bool WriteMapHeader(RGUIVevoMapEditor* editor, const std::u16string& path);
bool WriteMapContent(RGUIVevoMapEditor* editor, const std::u16string& path,
                     RProcessInterface::Key job);
bool ReadMapHeader(RGUIVevoMapEditor* editor, const std::u16string& path);
bool ReadMapContent(RGUIVevoMapEditor* editor, const std::u16string& path,
                    RProcessInterface::Key job, bool prepareAutoSave);
// Makes a node of every child element of the opened Content root, taking
// the application lock per element, and collects the nodes and their lines
// (not yet on the canvas). False when the root holds no element or the
// text is malformed; the nodes made so far are then in `loaded`.
bool RebuildNodeTree(RXMLStreamReader& reader, RGUIVevoMapEditor* editor,
                     RProcessInterface::Key job, RVevoMapLoadedNodes& loaded,
                     RVevoMapReadContext& context);
