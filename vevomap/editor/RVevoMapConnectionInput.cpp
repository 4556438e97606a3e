#include "vevomap/editor/RVevoMapConnectionInput.h"

#include "gui/core/RInput.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

void RVevoMapConnectionInput::Install(RVevoMapEditorUi::Table&) {}

bool RVevoMapConnectionInput::OnInput(RGUIVevoMapConnection* connection, const RRectF& rect,
                                      float scale, const RInputEvent* event, bool fromParent) {
  return connection->RGUIControl::HandleInput(rect, scale, event, fromParent);
}

bool RVevoMapConnectionInput::HitTest(const RGUIVevoMapConnection*, const RRectF&, float,
                                      const RPointF&) {
  return false;
}

bool RVevoMapConnectionInput::HitTestDistance(const RGUIVevoMapConnection*, const RRectF&, float,
                                              const RPointF&, float&) {
  return false;
}

bool RVevoMapConnectionInput::IsHandleDragActive(const RGUIVevoMapConnection*) { return false; }

void RVevoMapConnectionInput::EndHandleDrag(RGUIVevoMapConnection*) {}
