#pragma once
// Draws the cells of a value table whose value equals the selected value,
// each in its colour from an optional colour table (else the diffuse
// colour). Both tables belong to the owner; copies share them.
#include <vector>

#include "render/RSprite.h"

class RSpriteScatterPlot : public RSprite {
 public:
  RSpriteScatterPlot() = default;
  ~RSpriteScatterPlot() override = default;

  bool IsScatterPlot() const override { return true; }
  // Keeps the requested size in whole pixels and derives the cell size
  // from it and the counts.
  void SetSize(float width, float height) override;
  void Draw(const RRectF& origin, float scale) override;
  void ExportSvg(const RRectF&, float, RXMLTag*) override {}
  void ExportPdf(const RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) override {}
  void UpdateVertexBuffer() override;

  RSpriteScatterPlot& AssignScatterPlot(const RSpriteScatterPlot& other);

  // Cell (i, j) is quad i x down + j, corners (x0, y0), (x1, y0), (x0, y1), (x1, y1).
  std::vector<float> ComputeCellPositions() const;
  // The colour cell (i, j) is drawn in, when its value is the selected one.
  RColorRGBA CellColour(int32_t i, int32_t j) const;

  // [i][j], `across` arrays of `down` values; not owned.
  int16_t** ppValues = nullptr;
  int32_t iCellsAcross = 0;
  int32_t iCellsDown = 0;
  int16_t iSelectedValue = 0;
  float fRequestedWidth = 0;
  float fRequestedHeight = 0;
  float fCellWidth = 0;
  float fCellHeight = 0;
  // [i][j] like the values; not owned; null: the diffuse colour.
  RColorRGBA** ppColors = nullptr;

 protected:
  RSprite* CreateKindCopy() const override;
};
