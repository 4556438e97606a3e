#pragma once
// RVevoMapNodeChildHyperLinkInfo: a hyperlink content's label and link as
// an undo record. The number and the flag after them are kept with the
// record but undo does not read them. Owned by the history entry that
// holds it.
#include <cstdint>
#include <string>

#include "foundation/RUndoRedoData.h"

class RVevoMapNodeChildHyperLinkInfo : public RUndoRedoData {
 public:
  std::u16string sLabel;
  std::u16string sLink;
  int32_t iValue = 0;
  bool bFlag = false;
};
