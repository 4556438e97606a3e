#pragma once
// RVevoMapNodeChildCroppingInfo: an image content's crop as an undo
// record: the crop rectangle as the image view keeps it, and the content
// child's size and position. Owned by the history entry that holds it.
#include "foundation/RUndoRedoData.h"
#include "render/RSprite.h"

class RVevoMapNodeChildCroppingInfo : public RUndoRedoData {
 public:
  RRectF rCrop;
  float fWidth = 0;
  float fHeight = 0;
  float fX = 0;
  float fY = 0;
};
