#include "vevomap/document/RVevoMapNodeReattachingInfo.h"

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

RVevoMapNodeReattachingInfo::~RVevoMapNodeReattachingInfo() {
  RGUIVevoMapConnection* line = pConnection;
  if (!line || !IsControlAlive(line, RGUIVevoMapConnection::kType)) return;
  // Records go first when an editor is destroyed, while its canvas stands.
  RGUIVevoMapEditor* editor = line->GetEditor();
  RGUIPanel* canvas = editor && IsControlLive(editor) ? editor->GetCanvas() : nullptr;
  if (canvas && canvas->HasChild(line)) return;
  RGUIVevoMapNode* origin = line->origin;
  RGUIVevoMapNode* target = line->target;
  // Still in its origin's maps: part of a deleted branch, which frees it.
  if (origin && IsControlAlive(origin, RGUIVevoMapNode::kType) &&
      origin->connectionIndexes.count(line))
    return;
  if (target && IsControlAlive(target, RGUIVevoMapNode::kType) &&
      target->rare->pHeldParentConnection == line)
    return;
  line->DeleteLater();
}
