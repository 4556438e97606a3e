/*
 * Draws a grid of textured cells, each tinted with its own colour, and then the lines around them.
 * SetGridSize allocates two per-cell arrays: m_cellColors holds the colour and the alpha wanted,
 * m_cellAlphas the alpha reached so far. DrawCells refreshes the buffers if bDirty is set, lets
 * AdvanceCellFade move each cell one step and draws those still visible, so fading runs per draw
 * and not by the clock. Quads, colours and alphas share one cell numbering.
 */
#include "render/RSpriteGrid.h"

#include <cmath>

#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RGLHeaders.h"
#include "render/RSpriteDrawing.h"

namespace {

// GetCellColor hands out a reference to this for cells that do not exist, so it must not be a
// temporary.
const RColorRGBA kNoColour{0, 0, 0, 0};

void Upload(uint32_t buffer, const std::vector<float>& data, int32_t& sizeField) {
  sizeField = static_cast<int32_t>(data.size() * sizeof(float));
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeField, data.data(), GL_DYNAMIC_DRAW);
}

}  // namespace

RSpriteGrid::~RSpriteGrid() {
  QueueVertexBufferForDeletion(uVerticalLinesBuffer);
  QueueVertexBufferForDeletion(uHorizontalLinesBuffer);
  uVerticalLinesBuffer = uHorizontalLinesBuffer = kNoBuffer;
  iVerticalLinesBufferSize = iHorizontalLinesBufferSize = 0;
}

// Sets the cells back to transparent and drops fades under way. A size of 0 or less leaves the
// arrays empty, so HasCell is false for any index and Draw returns early.
void RSpriteGrid::SetGridSize(int32_t across, int32_t down) {
  m_cellColors.clear();
  m_cellAlphas.clear();
  iCellsAcross = across;
  iCellsDown = down;
  if (across > 0 && down > 0) {
    // Widened before multiplying: 70000 by 70000 is 4,900,000,000, beyond int32_t.
    const size_t cells = static_cast<size_t>(across) * static_cast<size_t>(down);
    m_cellColors.assign(cells, kNoColour);
    m_cellAlphas.assign(cells, 0);
    bDirty = true;
  }
}

void RSpriteGrid::SetLineColor(const RColorRGBA& colour) {
  cDiffuse = colour;
  uTargetAlpha = colour.a;
}

// A step of 0 would never finish a fade. At the cap of 50, a cell going from 0 to 255 takes six
// draws: 50, 100, 150, 200, 250, 255.
void RSpriteGrid::SetCellFadeStep(uint8_t step) {
  uCellFadeStep = step == 0 ? 1 : (step > 50 ? 50 : step);
}

bool RSpriteGrid::HasCell(int32_t i, int32_t j) const {
  return !m_cellColors.empty() && i >= 0 && j >= 0 && i < iCellsAcross && j < iCellsDown;
}

void RSpriteGrid::SetCellColor(int32_t i, int32_t j, const RColorRGBA& colour) {
  if (HasCell(i, j)) m_cellColors[CellIndex(i, j)] = colour;
}

void RSpriteGrid::HideCell(int32_t i, int32_t j) {
  if (HasCell(i, j)) m_cellColors[CellIndex(i, j)].a = 0;
}

void RSpriteGrid::HideAllCells() {
  for (RColorRGBA& colour : m_cellColors) colour.a = 0;
}

// The reference points into the array and does not survive SetGridSize.
const RColorRGBA& RSpriteGrid::GetCellColor(int32_t i, int32_t j) const {
  return HasCell(i, j) ? m_cellColors[CellIndex(i, j)] : kNoColour;
}

uint8_t RSpriteGrid::GetCellAlpha(int32_t i, int32_t j) const {
  return HasCell(i, j) ? m_cellAlphas[CellIndex(i, j)] : 0;
}

RPointF RSpriteGrid::CellAt(float x, float y) const {
  if (iCellsAcross <= 0 || iCellsDown <= 0) return {};
  const float cellWidth = fWidth / static_cast<float>(iCellsAcross);
  const float cellHeight = fHeight / static_cast<float>(iCellsDown);
  RPointF cell;
  cell.x = std::fabs(cellWidth) < 0.000001f ? 0 : x / cellWidth;
  cell.y = std::fabs(cellHeight) < 0.000001f ? 0 : y / cellHeight;
  if (cell.x >= 1) cell.x -= 1;
  if (cell.y >= 1) cell.y -= 1;
  return cell;
}

RRectF RSpriteGrid::CellRect(int32_t i, int32_t j) const {
  if (iCellsAcross <= 0 || iCellsDown <= 0 || i < 0 || j < 0 || i >= iCellsAcross ||
      j >= iCellsDown) {
    return {};
  }
  const float cellWidth = fWidth / static_cast<float>(iCellsAcross);
  const float cellHeight = fHeight / static_cast<float>(iCellsDown);
  RRectF rect;
  rect.top = fY + static_cast<float>(j) * cellHeight;
  // For fX = 10, fWidth = 100 and 4 cells across, column 2 runs from 60 to 85.
  rect.left = fX + static_cast<float>(i) * cellWidth;
  rect.bottom = rect.top + cellHeight;
  rect.right = rect.left + cellWidth;
  return rect;
}

std::vector<float> RSpriteGrid::ComputeCellPositions() const {
  std::vector<float> out;
  if (iCellsAcross <= 0 || iCellsDown <= 0) return out;
  const float cw = fWidth / static_cast<float>(iCellsAcross);
  const float ch = fHeight / static_cast<float>(iCellsDown);
  out.reserve(static_cast<size_t>(iCellsAcross) * iCellsDown * 8);
  // Column by column: cell (i, j) becomes quad i * iCellsDown + j. DrawCells picks quads by
  // CellIndex, so the two numberings must agree.
  for (int32_t i = 0; i < iCellsAcross; ++i) {
    for (int32_t j = 0; j < iCellsDown; ++j) {
      // A cell's far edge uses the same expression as its neighbour's near edge, so rounding
      // cannot open a gap between them.
      const float x0 = fX + i * cw, x1 = fX + (i + 1) * cw;
      const float y0 = fY + j * ch, y1 = fY + (j + 1) * ch;
      out.insert(out.end(), {x0, y0, x1, y0, x0, y1, x1, y1});
    }
  }
  return out;
}

std::vector<float> RSpriteGrid::ComputeVerticalLines() const {
  std::vector<float> out;
  if (iCellsAcross <= 0 || iCellsDown <= 0) return out;
  const float cw = fWidth / static_cast<float>(iCellsAcross);
  // Both outer edges count, so 4 columns give 5 lines. Line l takes vertices 2 * l and 2 * l + 1,
  // which is how DrawCells finds it.
  for (int32_t l = 0; l <= iCellsAcross; ++l) {
    out.insert(out.end(), {fX + l * cw, fY, fX + l * cw, fY + fHeight});
  }
  return out;
}

std::vector<float> RSpriteGrid::ComputeHorizontalLines() const {
  std::vector<float> out;
  if (iCellsAcross <= 0 || iCellsDown <= 0) return out;
  const float ch = fHeight / static_cast<float>(iCellsDown);
  for (int32_t l = 0; l <= iCellsDown; ++l) {
    out.insert(out.end(), {fX, fY + l * ch, fX + fWidth, fY + l * ch});
  }
  return out;
}

void RSpriteGrid::UpdateVertexBuffer() {
  if (!bDirty) return;
  if (!EnsureVertexBuffer(uPositionBuffer)) return;
  Upload(uPositionBuffer, ComputeCellPositions(), iPositionBufferSize);
  // Every cell needs coordinates of its own: the shared default buffer
  // holds one quad, and reading past it is undefined.
  if (EnsureVertexBuffer(uTexCoordBuffer)) {
    std::vector<float> coords;
    coords.reserve(static_cast<size_t>(iPositionBufferSize) / sizeof(float));
    for (size_t cell = 0; cell < m_cellColors.size(); ++cell) {
      // Same corner order as ComputeCellPositions: left top, right top, left bottom, right bottom.
      // The two must change together.
      coords.insert(coords.end(), {0, 0, 1, 0, 0, 1, 1, 1});
    }
    Upload(uTexCoordBuffer, coords, iTexCoordBufferSize);
  }
  if (EnsureVertexBuffer(uVerticalLinesBuffer)) {
    Upload(uVerticalLinesBuffer, ComputeVerticalLines(), iVerticalLinesBufferSize);
  }
  if (EnsureVertexBuffer(uHorizontalLinesBuffer)) {
    Upload(uHorizontalLinesBuffer, ComputeHorizontalLines(), iHorizontalLinesBufferSize);
  }
  bDirty = false;
}

// With a step of 50 and a colour set once to alpha 120, the shown alpha reaches 50 and stays
// there; with the colour set before each draw it goes 50, 100, 120.
bool RSpriteGrid::AdvanceCellFade(int32_t i, int32_t j) {
  if (!HasCell(i, j)) return false;
  RColorRGBA& colour = m_cellColors[CellIndex(i, j)];
  uint8_t& shown = m_cellAlphas[CellIndex(i, j)];
  const uint8_t wanted = colour.a;
  if (wanted == 0 && shown == 0) return false;
  if (shown < wanted) {
    // The last step lands on the target: from 240 to 255 with a step of 50 the gap of 15 is
    // smaller, so 255 is taken. Adding would give 290, which wraps to 34 in a uint8_t.
    shown = (wanted - shown < uCellFadeStep) ? wanted : static_cast<uint8_t>(shown + uCellFadeStep);
  } else if (shown > wanted) {
    shown = (shown - wanted < uCellFadeStep) ? wanted : static_cast<uint8_t>(shown - uCellFadeStep);
  }
  // Written back, so a cell keeps fading only while its owner sets its
  // colour again before every draw.
  colour.a = shown;
  return true;
}

void RSpriteGrid::Draw(const RRectF& origin, float scale) {
  UpdateAlpha();
  if (!IsDrawn() || iCellsAcross <= 0 || iCellsDown <= 0) return;
  DrawCells(origin, scale);
}

void RSpriteGrid::DrawCells(const RRectF& origin, float scale) {
  UpdateVertexBuffer();
  if (uPositionBuffer == kNoBuffer || uTexCoordBuffer == kNoBuffer) return;
  const uint32_t texture = pAnimation ? RAnimation::TextureOf(pAnimation)
                           : pImage   ? pImage->GetTextureId()
                                      : kNoTexture;
  BeginTexturedQuadProgram(origin, scale, cDiffuse);
  for (int32_t i = 0; i < iCellsAcross; ++i) {
    for (int32_t j = 0; j < iCellsDown; ++j) {
      // The fade comes first in the test, so cells keep their pace even while the texture is not
      // ready.
      if (!AdvanceCellFade(i, j) || texture == kNoTexture) continue;
      DrawTintedQuad(uPositionBuffer, uTexCoordBuffer, static_cast<int32_t>(CellIndex(i, j)),
                     texture, m_cellColors[CellIndex(i, j)]);
    }
  }
  EndTexturedQuadProgram();

  BeginFlatColourProgram(origin, scale);
  RColorRGBA lineColour = cDiffuse;
  lineColour.a = AlphaInEffect();
  SetFlatColour(lineColour);
  if (bVerticalLines && uVerticalLinesBuffer != kNoBuffer) {
    for (int32_t l = 0; l <= iCellsAcross; ++l) DrawLineList(uVerticalLinesBuffer, 2 * l, 2);
  }
  if (bHorizontalLines && uHorizontalLinesBuffer != kNoBuffer) {
    for (int32_t l = 0; l <= iCellsDown; ++l) DrawLineList(uHorizontalLinesBuffer, 2 * l, 2);
  }
  EndFlatColourProgram();
}

RSpriteGrid& RSpriteGrid::AssignGrid(const RSpriteGrid& other) {
  if (&other == this) return *this;
  // Sizes this grid and marks it for a rebuild before the source's colours and alphas replace the
  // blank ones.
  SetGridSize(other.iCellsAcross, other.iCellsDown);
  m_cellColors = other.m_cellColors;
  m_cellAlphas = other.m_cellAlphas;
  Assign(other);
  return *this;
}

RSprite* RSpriteGrid::CreateKindCopy() const {
  auto* copy = new RSpriteGrid();
  copy->SetAnimationGroup(u"GUI/Misc", false);
  copy->SetAnimation(u"WhitePixel", false);
  // Comes last, so that what it copies from the source wins over the defaults set above. The
  // caller receives a newly allocated sprite.
  copy->AssignGrid(*this);
  return copy;
}
