/*
 * Draws a grid of coloured cells, showing those whose table value equals the selected one.
 * Positions for the whole grid go into one vertex buffer, and Draw picks matching cells out of it
 * by offset, so a change of selection or colour needs no upload. Cell sizes must be derived from
 * the counts before the positions are computed, and the buffer is refilled only while the dirty
 * flag is set. The value and colour tables are read through borrowed pointers, which copies share.
 */
#include "render/RSpriteScatterPlot.h"

#include <cmath>

#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"

// A width of 100.7 over 8 cells is kept as 100, giving cells 12.5 wide; the base class still
// receives 100.7.
void RSpriteScatterPlot::SetSize(float width, float height) {
  // The plot keeps whole pixels; the cells divide those.
  fRequestedWidth = std::trunc(width);
  fRequestedHeight = std::trunc(height);
  // Without cells there is nothing to divide: the plot draws nothing.
  fCellWidth = iCellsAcross != 0 ? fRequestedWidth / static_cast<float>(iCellsAcross) : 0;
  fCellHeight = iCellsDown != 0 ? fRequestedHeight / static_cast<float>(iCellsDown) : 0;
  RSprite::SetSize(width, height);
}

std::vector<float> RSpriteScatterPlot::ComputeCellPositions() const {
  std::vector<float> out;
  if (iCellsAcross <= 0 || iCellsDown <= 0) return out;
  // Eight floats a cell: four corners of x and y.
  out.reserve(static_cast<size_t>(iCellsAcross) * iCellsDown * 8);
  for (int32_t i = 0; i < iCellsAcross; ++i) {
    for (int32_t j = 0; j < iCellsDown; ++j) {
      // A cell's far edge is computed by the same expression as its neighbour's near edge, so
      // adjoining cells meet without gaps from rounding.
      const float x0 = fX + i * fCellWidth, x1 = fX + (i + 1) * fCellWidth;
      const float y0 = fY + j * fCellHeight, y1 = fY + (j + 1) * fCellHeight;
      out.insert(out.end(), {x0, y0, x1, y0, x0, y1, x1, y1});
    }
  }
  return out;
}

RColorRGBA RSpriteScatterPlot::CellColour(int32_t i, int32_t j) const {
  return ppColors ? ppColors[i][j] : cDiffuse;
}

void RSpriteScatterPlot::UpdateVertexBuffer() {
  if (!bDirty) return;
  if (uPositionBuffer == kNoBuffer) {
    const uint32_t name = GenerateBufferName();
    if (name == 0) return;
    uPositionBuffer = name;
  }
  const std::vector<float> positions = ComputeCellPositions();
  iPositionBufferSize = static_cast<int32_t>(positions.size() * sizeof(float));
  glBindBuffer(GL_ARRAY_BUFFER, uPositionBuffer);
  glBufferData(GL_ARRAY_BUFFER, iPositionBufferSize, positions.data(), GL_DYNAMIC_DRAW);
  bDirty = false;
}

void RSpriteScatterPlot::Draw(const RRectF& origin, float scale) {
  if (!ppValues) return;
  UpdateAlpha();
  if (!IsDrawn()) return;
  UpdateVertexBuffer();
  if (uPositionBuffer == kNoBuffer) return;
  BeginPlotColourProgram(origin, scale);
  const RShaderProgram& plot = RShaderPrograms::Get(RShaderPrograms::ShaderPlot);
  glBindBuffer(GL_ARRAY_BUFFER, uPositionBuffer);
  glVertexAttribPointer(plot.v4Position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  for (int32_t i = 0; i < iCellsAcross; ++i) {
    for (int32_t j = 0; j < iCellsDown; ++j) {
      if (ppValues[i][j] != iSelectedValue) continue;
      SetPlotColour(CellColour(i, j));
      // Relies on the column-by-column order of ComputeCellPositions: with 3 cells down, cell (2,
      // 1) is quad 7 and starts at vertex 28.
      glDrawArrays(GL_TRIANGLE_STRIP, 4 * (i * iCellsDown + j), 4);
    }
  }
  EndFlatColourProgram();
}

RSpriteScatterPlot& RSpriteScatterPlot::AssignScatterPlot(const RSpriteScatterPlot& other) {
  if (&other == this) return *this;
  ppValues = other.ppValues;
  iCellsAcross = other.iCellsAcross;
  iCellsDown = other.iCellsDown;
  iSelectedValue = other.iSelectedValue;
  fRequestedWidth = other.fRequestedWidth;
  fRequestedHeight = other.fRequestedHeight;
  fCellWidth = other.fCellWidth;
  fCellHeight = other.fCellHeight;
  ppColors = other.ppColors;
  Assign(other);
  return *this;
}

RSprite* RSpriteScatterPlot::CreateKindCopy() const {
  auto* copy = new RSpriteScatterPlot();
  copy->SetAnimationGroup(u"GUI/Misc", false);
  copy->SetAnimation(u"WhitePixel", false);
  copy->AssignScatterPlot(*this);
  return copy;
}
