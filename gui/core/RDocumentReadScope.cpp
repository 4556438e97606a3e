/*
 * Saves and restores one thread-local pointer, so scopes on a thread must end in the reverse order
 * of their making.
 */
#include "gui/core/RDocumentReadScope.h"

namespace {
thread_local RGUIControl* tDocumentBeingRead = nullptr;
}  // namespace

RDocumentReadScope::RDocumentReadScope(RGUIControl* editor) : previous(tDocumentBeingRead) {
  tDocumentBeingRead = editor;
}

RDocumentReadScope::~RDocumentReadScope() { tDocumentBeingRead = previous; }

RGUIControl* RDocumentReadScope::Current() { return tDocumentBeingRead; }
