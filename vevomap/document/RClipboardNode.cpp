#include "vevomap/document/RClipboardNode.h"

// No node can be copied yet: nothing is held.
void ForgetClipboardNode() {}

void ReleaseClipboardNode() {}
