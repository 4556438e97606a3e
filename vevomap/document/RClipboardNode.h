#pragma once
// The process-wide in-program clipboard node (the nodes last copied inside
// the program). Kept tiny until the map document arrives: there is no node
// yet, so both calls leave nothing behind. Main thread.

// Start-up: the node pointer becomes none; the node is rebuilt on demand.
void ForgetClipboardNode();
// Shut-down: frees the node.
void ReleaseClipboardNode();
