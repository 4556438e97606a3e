// Every node outline drawn the way a node is (shadow, fill, frame), on a
// light map with the light selection glow and on a dark one with the dark
// glow; probed and saved for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpritePathAdvance.h"
#include "render/RTexture.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

using ImageProbe::Picture;

constexpr int kWidth = 980;
constexpr int kHeight = 520;
constexpr int kColumns = 7;
constexpr float kCellWidth = 135;
constexpr float kCellHeight = 95;
constexpr float kNodeWidth = 100;
constexpr float kNodeHeight = 56;

const int kOutlineShapes[] = {0,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                              17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 33, 34, 35, 36};

int Distance(const uint8_t* a, const RColorRGBA& c) {
  return std::abs(a[0] - c.r) + std::abs(a[1] - c.g) + std::abs(a[2] - c.b);
}

struct Skin {
  const char* name;
  RColorRGBA background;
  RColorRGBA fill;
  RColorRGBA frame;
  RColorRGBA glow;
};

const Skin kSkins[] = {
    {"Day", {250, 250, 245, 255}, {120, 170, 230, 255}, {30, 60, 120, 255}, {150, 255, 255, 255}},
    {"Night", {30, 32, 40, 255}, {200, 120, 60, 255}, {250, 220, 160, 255}, {50, 150, 150, 255}},
};

class NodeShapesGlTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    m_target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(m_target->IsComplete());
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
  }
  void TearDown() override {
    m_nodes.clear();
    DeleteQueuedVertexBuffers();
    m_target.reset();
    GLHarness::TearDown();
  }

  static RRectF Cell(int k) {
    const float x = 20 + static_cast<float>(k % kColumns) * kCellWidth;
    const float y = 20 + static_cast<float>(k / kColumns) * kCellHeight;
    return {y, x, y + kNodeHeight, x + kNodeWidth};
  }

  // Shadow, fill and frame of every outline, and the glow of the first
  // node of each row, as a selected node shows it.
  Picture Draw(const Skin& skin) {
    m_nodes.clear();
    glBindFramebuffer(GL_FRAMEBUFFER, m_target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(skin.background.r / 255.0f, skin.background.g / 255.0f,
                 skin.background.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (size_t k = 0; k < std::size(kOutlineShapes); ++k) {
      auto node = std::make_unique<RGUIVevoMapNode>(true);
      node->SetSize(kNodeWidth, kNodeHeight);
      node->nsNodeShape = kOutlineShapes[k];
      node->cBackgroundColor = skin.fill;
      node->cFrameColor = skin.frame;
      node->fFrameThickness = 3;
      RVevoMapNodeShapes::BuildShapeGeometry(node.get());
      // The highlight, as a highlighted node's first draw makes it.
      RVevoMapNodeShapes::GetHighlight(node.get());
      // Without an editor the glow takes the light colour; the dark map's
      // own is set here as its theme would.
      if (node->frameSprites[3]) node->frameSprites[3]->SetLineColor(skin.glow);
      if (node->frameSprites[3]) node->frameSprites[3]->cFillColor = skin.glow;
      const RRectF cell = Cell(static_cast<int>(k));
      const bool selected = k % kColumns == 0;
      for (int i : {3, 1, 0, 2}) {
        RSpritePathAdvance* sprite = i == 3 ? node->frameSprites[3].get()
                                            : RVevoMapNodeShapes::GetShapeSprite(node.get(), i);
        if (!sprite || (i == 3 && !selected)) continue;
        sprite->SetFade(false);
        sprite->Draw(cell, 1.0f);
      }
      m_nodes.push_back(std::move(node));
    }
    glDisable(GL_BLEND);
    glFinish();
    return ImageProbe::ReadFramebuffer(kWidth, kHeight);
  }

  std::unique_ptr<ROffscreenTarget> m_target;
  std::vector<std::unique_ptr<RGUIVevoMapNode>> m_nodes;
};

TEST_F(NodeShapesGlTest, OutlinesDrawOnLightAndDarkMaps) {
  for (const Skin& skin : kSkins) {
    SCOPED_TRACE(skin.name);
    const Picture p = Draw(skin);
    EXPECT_FALSE(SavePng(skin.name, p.rgba.data(), p.width, p.height, 4).empty());
    for (size_t k = 0; k < std::size(kOutlineShapes); ++k) {
      const int shape = kOutlineShapes[k];
      SCOPED_TRACE(shape);
      const RRectF cell = Cell(static_cast<int>(k));
      const int cx = static_cast<int>((cell.left + cell.right) / 2);
      const int cy = static_cast<int>((cell.top + cell.bottom) / 2);
      // Shape 0 shows its glow alone (on a selected node); every other
      // outline is filled.
      const RColorRGBA inside = shape == 0 ? skin.glow : skin.fill;
      EXPECT_LT(Distance(p.At(cx, cy), inside), 24);
      // The frame runs along the middle of the top edge (flat there, or
      // near it for the curved ones).
      if (shape == 3 || shape == 5 || shape == 22) {
        EXPECT_LT(Distance(p.At(cx, static_cast<int>(cell.top)), skin.frame), 60);
      }
      // Outside the shadow, and the glow of a selected node, the map shows.
      const int clear = k % kColumns == 0 ? 25 : 14;
      EXPECT_LT(Distance(p.At(static_cast<int>(cell.right) + clear, cy), skin.background), 6);
    }
  }
}

}  // namespace
