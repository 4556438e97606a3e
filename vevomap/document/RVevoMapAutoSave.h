#pragma once
// What the auto-save shares with the save job and the node clipboard: the
// read-back check of a written XML part and the two image-media functions
// that keep a media folder in step with the image views. Any thread; the
// views are touched one at a time under the application lock, and a view
// that died meanwhile is skipped. Failures are false results; a copy that
// fails leaves its view on its old file.
#include <set>
#include <string>

#include "foundation/RProcessInterface.h"

class RGUIImageView;

// The file reads as XML (with the XML reader's tries) and its root has a
// child element; reading stops at that child.
bool XmlPartRootHasChild(const std::u16string& path, RProcessInterface::Key job);

// Deletes every file of the folder that no image view names (a view whose
// load failed still names its file). The named paths are gathered once,
// the placeholder of the data folder expanded.
void DeleteUnusedImageFiles(const std::u16string& folder);

// Copies the picture of every view that lies outside the folder into it
// and points the view at the copy. A copy never replaces another picture:
// a file of the same name with other content makes the copy take a free
// name "name (N).ext"; a file of the same name and content is reused.
// Views of one file share one copy.
void ResolveImageMediaPaths(const std::u16string& folder, const std::set<RGUIImageView*>& views,
                            RProcessInterface::Key job);
