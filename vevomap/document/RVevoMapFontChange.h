#pragma once
// RVevoMapFontChange: the undo record of one font panel edit of a node's
// text ("FontChanges"): the nodes the edit reached, each as it stood
// (before) or stands (after), and the texts of the lines into the
// descendants a branch change reached, each line named by the path of the
// node it leads into and kept as its style snapshot with its label's
// format. Before records carry both apply flags; after records the scope's.
// Owned by the history entry that holds it; owns nothing but memory.
#include <memory>
#include <string>
#include <vector>

#include "foundation/RUndoRedoData.h"
#include "foundation/RXMLTag.h"
#include "vevomap/document/RVevoMapNodeFontState.h"

class RVevoMapFontChange : public RUndoRedoData {
 public:
  struct LineText {
    std::u16string sNodePath;
    std::unique_ptr<RXMLTag> style;
  };

  bool bApplySiblings = false;
  bool bApplySubNodes = false;
  // In the order the edit reached them.
  std::vector<RVevoMapNodeFontState> nodes;
  std::vector<LineText> lines;
};
