#pragma once
// RVevoMapNodeFontState: one node's texts as the font panel's undo record
// keeps them, by value: the title's and each body text's format with its
// vertical alignment, and the node's forced-colour mark. Check boxes, radio
// buttons and links (rare in a map) keep the tag form of a font snapshot.
// The node is named by its path from the record's node ("" the node
// itself, "^.k" its sibling of key k, "a.b" a descendant). A format equal
// to the one stored just before it in the same record shares that copy
// (the texts one edit reaches mostly read alike), so a branch's record
// costs a pointer a text instead of a format. Written and read by
// RGUIVevoMapNode's font-state operations on the thread that owns the
// map; a plain value that cannot fail.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "render/RSpriteTextFormat.h"

struct RVevoMapNodeFontState {
  struct Text {
    // Never changed once stored; never null in a stored state.
    std::shared_ptr<const RSpriteTextFormat> format;
    int32_t iContentAlignV = 0;
  };

  std::u16string sNodePath;
  bool bForceColor = false;
  bool bHasTitle = false;
  Text title;
  // The body texts in child order.
  std::vector<Text> bodies;
  // A font snapshot of the node's check boxes, radio buttons and links
  // alone; null when it has none.
  std::unique_ptr<RXMLTag> otherFonts;
  // Their alignments (the tag form has no room for them), check boxes,
  // radio buttons, then links, each in child order.
  struct ListAlign {
    int32_t iAlignment = 0;
    int32_t iContentAlignV = 0;
  };
  std::vector<ListAlign> listAligns;
};

// The last title and body formats stored into one record: the next equal
// format shares its copy. One per record being filled.
struct RVevoMapFontStateSharing {
  std::shared_ptr<const RSpriteTextFormat> title;
  std::shared_ptr<const RSpriteTextFormat> body;
};
