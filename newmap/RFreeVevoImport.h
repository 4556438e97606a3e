#pragma once
// RFreeVevoImport: a FreeVevo map (".mm") made a new map (an import job of
// RImportJob). Every NODE becomes a node (the top ones top-level nodes),
// with its title colour, font, background and shape, cloud, edge, notes,
// pictures, hyperlink and folding; STYLENODE styles (collected in a pass
// of their own first) fill in what a node lacks; the LEFT and RIGHT
// positions of the first-level nodes decide the map's direction. Names are
// compared upper-cased; other elements make nothing, and the NODEs inside
// them become top-level nodes.
//
// Pictures (HOOK and rich-content IMG) are taken only from inside the .mm
// file's folder: a path that is absolute elsewhere or climbs out of it (after
// percent-decoding and without "file:") shows the warning icon instead, so
// no other file of the disk is copied into a map that may be synced.
//
// Job thread, inside the frame's hold of the application lock; both passes
// keep their own stacks. Fails with "Failed to load FreeVevo xml".
#include <map>
#include <string>

#include "foundation/RProcessInterface.h"

class RGUIVevoMapEditor;
class RImportJob;
class RInput;
class RXMLTag;
struct ImportTaskArgs;

class RFreeVevoImport {
 public:
  RFreeVevoImport() = delete;

  static constexpr char16_t kWarningIcon[] = u"Icons/Colored/Warning";

  // The job body.
  static void Task(RProcessInterface::Key job, ImportTaskArgs* args);
  // The picture a reference of the file names: its full path when it lies
  // inside `folder` (at any depth) and exists as a file, else "".
  static std::u16string ResolvePicture(const std::u16string& folder, const std::u16string& ref);
};

// Starts the import of a FreeVevo file into the editor (RImportJob::Start).
bool ImportFreeVevoFile(const std::u16string& path, RGUIVevoMapEditor* editor, int finishedId,
                        int failedId, int cancelledId, RInput* caller);
