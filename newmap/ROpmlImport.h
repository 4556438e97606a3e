#pragma once
// ROpmlImport: an OPML outline file made a new map (an import job of
// RImportJob). Every "outline" becomes a node under its parent outline's
// node, top-level outlines top-level nodes; rich outline texts keep their
// formatting; a comment outline without children becomes notes of its
// parent node; a "link" outline with a target becomes a hyperlink. Names
// are compared lower-cased. Other elements make nothing, and the outlines
// inside them become top-level nodes. The map gets theme 24.
//
// Job thread, inside the frame's hold of the application lock; the walk
// keeps its own stack, so deep outlines cost no thread stack. Fails with
// "Failed to load opml xml" (unreadable, malformed, root not "opml") or
// "Failed to load opml xml, body tag missing.".
#include <string>

#include "foundation/RProcessInterface.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RImportJob;
class RInput;
class RXMLTag;
struct ImportTaskArgs;

class ROpmlImport {
 public:
  ROpmlImport() = delete;

  // The job body.
  static void Task(RProcessInterface::Key job, ImportTaskArgs* args);
  // Converts one element and its branch; false when the walk must stop
  // (the frame has ended the job). `parent` null: top level.
  static bool ConvertOutline(RImportJob& frame, RGUIVevoMapNode* parent, RXMLTag* element);
};

// Starts the import of an OPML file into the editor (RImportJob::Start).
bool ImportOpmlFile(const std::u16string& path, RGUIVevoMapEditor* editor, int finishedId,
                    int failedId, int cancelledId, RInput* caller);
