#pragma once
// RVevoMapNodeStyleState: one node's style as a theme record keeps it, by
// value: colours, frame, shape, layout, the line from its parent with its
// text's format, its colour schema, its title's text format and default
// title height. The
// same values as the node's colour, frame, shape, layout and font
// snapshots hold, without their tag trees: a record of a whole map holds
// one of these a node, and a theme preview reads them back at every pick.
// Texts other than the title (rare in a map) keep their tag form. Written
// and read by RGUIVevoMapNode's style-state operations on the thread that
// owns the map; a plain value that cannot fail.
#include <cstdint>
#include <memory>

#include "foundation/RColorRGBA.h"
#include "foundation/RXMLTag.h"
#include "render/RSpriteTextFormat.h"
#include "vevomap/document/RColorSchema.h"
#include "vevomap/document/RSharedTextFormat.h"

class RGUIVevoMapNode;

struct RVevoMapNodeStyleState {
  // A line's style values, as its style snapshot keeps them.
  struct Line {
    bool bConnectionVisible = true;
    bool bUserSet = true;
    RColorRGBA cColor{0, 0, 0, 255};
    int32_t eLayoutType = 0;
    int32_t eShapeOrigin = 0;
    int32_t eShapeTarget = 0;
    int32_t epChild = 0;
    int32_t epParent = 0;
    float fLineWidth = 0.0f;
    int32_t style = 0;
    int32_t type = 0;
  };

  RGUIVevoMapNode* node = nullptr;
  // Colours and frame.
  RColorRGBA cBackgroundColor;
  RColorRGBA cFrameColor;
  RColorRGBA cTitleColor;
  RColorRGBA cPanelBackgroundColor;
  // The notes' background and the node's own text format (the notes' text
  // colours), which a theme's colours reach too.
  RColorRGBA cNotesBackgroundColor;
  RSharedTextFormat textFormat;
  bool bForceColor = false;
  bool bShowFrame = false;
  bool bShowShadow = false;
  // A top-level node of a live canvas kept the map's background too.
  bool bHasPanelBackground = false;
  // Shape and layout.
  bool bForceShape = false;
  bool bLayoutSchemaRoot = false;
  int32_t nsNodeShape = 0;
  float fNodeShapeAspectRatio = 0.0f;
  int32_t eSubNodeLayout = 0;
  int32_t eSubNodeLayoutDirection = 0;
  float fFrameThickness = 0.0f;
  float fSubNodeLayoutSpacing = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  float iDefaultTitleTextHeight = 0.0f;
  // The node had a parent: the line from it (its values, or the reader's
  // defaults when there was no line object) comes back with the node.
  bool bHasLine = false;
  Line line;
  // The line's text, when it had one: its format and vertical alignment,
  // which a theme's colours and fonts reach as they reach the titles.
  bool bHasLineLabel = false;
  int32_t iLineLabelAlignV = 0;
  RSpriteTextFormat lineLabelFormat;
  // Groups and theme backgrounds count only at a schema root (level 0);
  // below one the node keeps its own, as the schema's stored form does.
  RColorSchema colorSchema;
  // The title text's format, when the node had a title text.
  bool bHasTitle = false;
  RSpriteTextFormat titleFormat;
  // The node's other texts (bodies, check boxes, radio buttons, links) as
  // a font snapshot of the node alone without its title; null without any.
  std::unique_ptr<RXMLTag> otherFonts;
};
