#pragma once
// The colour schema list's start-up step. Kept tiny until the map styles
// arrive: it only places the embedded list in the data folder. Main thread.

// Writes the embedded "XML/ColorSchemaList.xml" as "ColorSchemaList.xml"
// into the data folder's "Schema", creating that folder; false when either
// fails.
bool InstallColorSchemaList();
