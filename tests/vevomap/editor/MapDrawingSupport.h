#pragma once
// The sprites the geometry and path passes leave on nodes and lines, made
// by hand, so that drawing and output can be tested on their own.
#include <memory>
#include <vector>

#include "render/RSpritePathAdvance.h"
#include "styles/RThemeStyles.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapDrawing.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapExport.h"

// The map's operations with its drawing and output, but without the
// editor's own frame step: sheets of hand-placed nodes, lines and frames
// would be laid out and built anew by it.
inline void InstallHandPlacedDrawing() {
  InstallVevoMapDocument();
  InstallVevoMapEditor();
  InstallThemeStyles();
  RVevoMapEditorUi::Table t;
  RVevoMapDrawing::Install(t);
  RVevoMapExport::Install(t);
  RVevoMapEditorUi::Install(t);
  RVevoMapEditorUi::Table all = RVevoMapEditorUi::Get();
  all.editorTick = nullptr;
  RVevoMapEditorUi::Reset();
  RVevoMapEditorUi::Install(all);
}

// A node's fill and frame over its rectangle.
inline void GiveShape(RGUIVevoMapNode* node, float x, float y, float w, float h,
                      const RColorRGBA& fill, const RColorRGBA& frame) {
  node->SetPosition(x, y);
  node->SetSize(w, h);
  // The same on the node, so that the frames' own geometry pass and content
  // layout build what is set here.
  node->nsNodeShape = 3;
  node->cBackgroundColor = fill;
  node->cFrameColor = frame;
  node->bShowFrame = true;
  node->bForceSize = true;
  node->ptUserSize = RPointF{w, h};
  auto& f = node->frameSprites.Edit()[RVevoMapDrawing::kFillSprite];
  f = std::make_unique<RSpritePathAdvance>();
  f->SetFade(false);
  f->AddRectFromPoints({0, 0}, {w, h});
  f->bFill = true;
  f->cFillColor = fill;
  auto& o = node->frameSprites.Edit()[RVevoMapDrawing::kFrameSprite];
  o = std::make_unique<RSpritePathAdvance>();
  o->SetFade(false);
  o->AddRectFromPoints({0, 0}, {w, h});
  o->SetLineColor(frame);
  o->SetLineWidth(4);
}

// A line's key points and the sampled line through them.
inline void GivePath(RGUIVevoMapConnection* line, int type, int style, float width,
                     const std::vector<RPointF>& keys, const std::vector<RPointF>& sampled) {
  line->type = type;
  line->style = style;
  line->fLineWidth = width;
  line->pathPoints = keys;
  auto& path = line->sprites.Edit()[RVevoMapDrawing::kLineSprite];
  path = std::make_unique<RSpritePathAdvance>();
  path->SetFade(false);
  for (const RPointF& p : sampled) path->AddPoint(p);
  path->MarkRebuild();
  path->SetLineColor(line->cColor);
  path->SetLineWidth(width);
}
