#pragma once
// A table of coloured cells, each fading its alpha toward its colour's,
// with optional grid lines in the sprite's diffuse colour. The cells are
// tinted copies of the sprite's picture (a white pixel).
#include <vector>

#include "render/RSprite.h"

class RSpriteGrid : public RSprite {
 public:
  RSpriteGrid() = default;
  ~RSpriteGrid() override;

  bool IsGrid() const override { return true; }
  // Reallocates the cells (all transparent) when both counts are positive.
  void SetGridSize(int32_t across, int32_t down) override;
  // Stored only: grid lines are drawn one pixel wide.
  void SetLineWidth(float width) override { fLineWidth = width; }
  void SetLineColor(const RColorRGBA& colour) override;
  void SetLineAlpha(uint8_t alpha) override { RSprite::SetAlpha(alpha); }
  // 1 to 50.
  void SetCellFadeStep(uint8_t step) override;
  void SetCellColor(int32_t i, int32_t j, const RColorRGBA& colour) override;
  void HideCell(int32_t i, int32_t j) override;
  void HideAllCells() override;
  const RColorRGBA& GetCellColor(int32_t i, int32_t j) const override;
  // x, y relative to the grid's top-left corner.
  RPointF CellAtPoint(const RPointF& point) const override { return CellAt(point.x, point.y); }
  RPointF CellAt(float x, float y) const override;
  RRectF CellRectOf(int32_t i, int32_t j) const override { return CellRect(i, j); }
  RRectF CellRect(int32_t i, int32_t j) const override;
  void Draw(const RRectF& origin, float scale) override;
  void ExportSvg(const RRectF&, float, RXMLTag*) override {}
  void ExportPdf(const RRectF&, float, RPdfImageCache*, RPdfDoc*, RPdfPage*) override {}
  void UpdateVertexBuffer() override;

  // The same setters under the names the grid's owners use: the line
  // colour (diffuse colour and target alpha), the cell fade step, and a
  // value the owner keeps with the grid (read by no grid operation).
  void SetColor(const RColorRGBA& colour) { SetLineColor(colour); }
  void SetFadeStep(uint8_t step) { SetCellFadeStep(step); }
  void SetAuxValue(int32_t value) { iAuxValue = value; }
  int32_t GetAuxValue() const { return iAuxValue; }

  // The cells (each one fade step, tinted) and then the grid lines: the
  // second half of Draw.
  void DrawCells(const RRectF& offset, float zoom);

  // The grid's part of a copy: counts, cell colours and shown alphas, then
  // the sprite state. Lines, fade step and line width stay as they are.
  RSpriteGrid& AssignGrid(const RSpriteGrid& other);

  // ---- CPU vertex data ----
  // Cell (i, j) is quad i x down + j: (x0, y0), (x1, y0), (x0, y1), (x1, y1).
  std::vector<float> ComputeCellPositions() const;
  // across + 1 vertical and down + 1 horizontal lines, two vertices each.
  std::vector<float> ComputeVerticalLines() const;
  std::vector<float> ComputeHorizontalLines() const;
  // One draw's fade step of a cell: moves the shown alpha toward the
  // colour's alpha and writes it back into the colour; false when the cell
  // is fully transparent and stays so (not drawn).
  bool AdvanceCellFade(int32_t i, int32_t j);
  uint8_t GetCellAlpha(int32_t i, int32_t j) const;

  int32_t iCellsAcross = 0;
  int32_t iCellsDown = 0;
  float fLineWidth = 1.0f;
  uint8_t uCellFadeStep = 6;
  bool bHorizontalLines = true;
  bool bVerticalLines = true;
  uint32_t uVerticalLinesBuffer = kNoBuffer;
  int32_t iVerticalLinesBufferSize = 0;
  uint32_t uHorizontalLinesBuffer = kNoBuffer;
  int32_t iHorizontalLinesBufferSize = 0;
  int32_t iAuxValue = 0;

 protected:
  RSprite* CreateKindCopy() const override;

 private:
  bool HasCell(int32_t i, int32_t j) const;
  size_t CellIndex(int32_t i, int32_t j) const { return static_cast<size_t>(i) * iCellsDown + j; }

  // [i x down + j]; empty until SetGridSize with positive counts.
  std::vector<RColorRGBA> m_cellColors;
  std::vector<uint8_t> m_cellAlphas;
};
