// The rich-text editor on screen, probed and saved per skin (Day and
// Night): an active editor with a selection over two lines, its handles
// and caret, two text colours and an underline; the active editor drawn
// only in the top-layer pass; a scrolled editor drawing the lines in view
// with their own glyphs; one colour at the fade's alpha; the hint kept
// inside the editor; handles while a drag empties the selection; no caret
// handle when read-only; glyphs drawn in batches give the pixels of one
// draw per glyph; glyphs, an icon and paths drawn again after a change give
// the pixels of a fresh draw; spaces get no glyph quads while letters and
// marks keep theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenTarget.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "render/RTextViewCache.h"
#include "support/GLHarness.h"
#include "support/ImageProbe.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"

namespace {

using namespace ImageProbe;

constexpr int kWidth = 640;
constexpr int kHeight = 400;
const RRectF kSheet{0, 0, float(kHeight), float(kWidth)};

const RColorRGBA kRed(220, 30, 30, 255);
const RColorRGBA kGreen(20, 160, 60, 255);

int Distance(const uint8_t* p, const RColorRGBA& c) {
  return std::max({std::abs(p[0] - c.r), std::abs(p[1] - c.g), std::abs(p[2] - c.b)});
}

// Pixels of the rectangle within `tolerance` of the colour.
int CountNear(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance) {
  int count = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      count += Distance(p.At(x, y), c) <= tolerance;
    }
  }
  return count;
}

// Pixels of the rectangle farther than `tolerance` from the colour.
int CountOff(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance) {
  int count = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(std::ceil(r.bottom))); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(std::ceil(r.right))); ++x) {
      count += Distance(p.At(x, y), c) > tolerance;
    }
  }
  return count;
}

class EditorDrawTest : public GLHarness {
 protected:
  void SetUp() override {
    GLHarness::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    InstallGuiCoreHooks();
    InstallTextEditing();
    ClearGuiRegistriesAtStart();
    RAppInterface::Register(&app);
    SetDpi(150, 150);
    SetScreenRect(kSheet);
    GetSavedScreenRect(true);
    RAppClock::SetFrameTime(100000);
    ASSERT_TRUE(Main_CreateShaderPrograms());
    ASSERT_TRUE(RShaderPrograms::CreateDefaultTexCoordBuffer());
    RAnimation::Shutdown();
    ASSERT_TRUE(RAnimation::EnumerateAnimations(u""));
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Misc", u"GUI/Edits/Default", u"GUI/Panels/Default"}));
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
    ReRegisterSharedControls();
    // The shared controls show at once rather than fading in over frames.
    State().GetCaretControl()->SetFade(false);
    for (RGUIControl* handle :
         {(RGUIControl*)State().GetStartHandle(), (RGUIControl*)State().GetEndHandle(),
          (RGUIControl*)State().GetCaretHandle()}) {
      handle->SetFade(false);
    }

    target = std::make_unique<ROffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target->IsComplete());
    RGLCaps::SetViewHeight(kHeight);
    RGLCaps::SetShaderUnits(kWidth * 0.5f, kHeight * 0.5f);
    UpdateShaderViewUnits();
    glViewport(0, 0, kWidth, kHeight);
  }

  void TearDown() override {
    SetDrawingTopLayer(false);
    for (RGUIEditTextMultiline* e : editors) {
      e->SetActivated(false, nullptr, false, false);
      delete e;
    }
    editors.clear();
    RInput::DeliverQueuedMessages();
    DeleteQueuedVertexBuffers();
    RAnimation::UnloadAnimations(nullptr);
    RAnimation::Shutdown();
    target.reset();
    RFont::DeleteAllFamilies();
    RAppInterface::Register(nullptr);
    ClearGuiRegistriesAtStart();
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GLHarness::TearDown();
  }

  static RTextEditState& State() { return RTextEditState::GetInstance(); }

  // An editor in the skin's colours: the white or near-black area with the
  // skin's text colour, as its owners set them.
  RGUIEditTextMultiline* Make(const std::u16string& text, float x, float y, float w, float h) {
    auto* e = new RGUIEditTextMultiline(true);
    editors.push_back(e);
    e->SetPosition(x, y);
    e->SetSize(w, h);
    e->SetContentMargins(0, 0);
    e->SetBackgroundColor(AreaColour());
    e->SetTextColor(SkinText());
    e->SetText(text.c_str());
    e->SetFade(false);
    e->GetContent()->SetFade(false);
    e->Update();
    return e;
  }
  static RColorRGBA AreaColour() { return RGUIColorManager::GetInstance().GetColor(2); }

  static void Activate(RGUIEditTextMultiline* e) {
    e->SetActivated(true, nullptr, true, false);
    e->Update();
  }

  // The frame's drawing: the skin background, then each editor in the
  // pass it belongs to (the active one in the top-layer pass).
  Picture DrawFrame(bool topLayerPass = true) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    const RColorRGBA back = underColour.a != 0 ? underColour : SkinBackground();
    glClearColor(back.r / 255.0f, back.g / 255.0f, back.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    SetClipRect(frameClip);
    for (RGUIEditTextMultiline* e : editors) {
      if (e->bActivated) continue;
      RRectF rect = kSheet;
      e->Draw(rect, 1.0f);
    }
    SetDrawingTopLayer(topLayerPass);
    for (RGUIEditTextMultiline* e : editors) {
      if (!e->bActivated) continue;
      RRectF rect = kSheet;
      e->Draw(rect, 1.0f);
    }
    SetDrawingTopLayer(false);
    if (root) {
      // As the window draws: on screen, so that panels cull their children.
      RGUIPanel::SetDrawingOnScreen(true);
      RRectF rect = kSheet;
      root->Draw(rect, 1.0f);
      RGUIPanel::SetDrawingOnScreen(false);
    }
    for (RSprite* sprite : sprites) sprite->Draw(kSheet, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glFinish();
    Picture p = ImageProbe::ReadFramebuffer(kWidth, kHeight);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
  }

  // A second of frames: the caret's move animation ends.
  static void Settle(RGUIEditTextMultiline* e) {
    for (int i = 0; i < 60; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      e->Tick();
      State().GetCaretControl()->Update();
    }
  }
  // The caret stays in its shown half-period for the next draw.
  static void HoldCaret() {
    RGUIEditTextCursor* caret = State().GetCaretControl();
    caret->caretPath.SetVisible(true);
    caret->tLastBlink = RAppClock::GetFrameTime();
  }

  void Save(const Picture& p, const std::string& name) {
    EXPECT_FALSE(SavePng(name, p.rgba.data(), p.width, p.height, 4).empty());
  }

  // A rectangle of the content (text coordinates) in screen pixels.
  static RRectF Area(const RGUIEditTextMultiline* e, float top, float left, float bottom,
                     float right) {
    const RGUIControl* c = e->GetContent();
    const float y = e->iRelativeY + c->iRelativeY - e->GetVerticalScrollPosition();
    const float x = e->iRelativeX + c->iRelativeX;
    return {y + top, x + left, y + bottom, x + right};
  }
  // A rectangle of the editor in screen pixels.
  static RRectF Box(const RGUIEditTextMultiline* e) {
    return {e->iRelativeY, e->iRelativeX, e->iRelativeY + e->iHeight, e->iRelativeX + e->iWidth};
  }
  static const RTextLayoutLine& Line(RGUIEditTextMultiline* e, size_t index) {
    return e->GetContent()->layout.mpLines.Entries()[index].second;
  }

  FakeApp app;
  std::u16string previousSkin;
  std::unique_ptr<ROffscreenTarget> target;
  std::vector<RGUIEditTextMultiline*> editors;
  // Drawn after the editors with what it holds, owned by the test.
  RGUIControl* root = nullptr;
  // Drawn after the editors, owned by the test.
  std::vector<RSprite*> sprites;
  // Cleared to before the editors instead of the skin's background when
  // its alpha is not 0.
  RColorRGBA underColour{0, 0, 0, 0};
  // The clip rectangle the frame draws the editors through.
  RRectF frameClip = kSheet;
};

TEST_F(EditorDrawTest, ActiveEditorWithSelectionHandlesCaretColoursAndUnderlinePerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    State().ApplySkin();
    const std::u16string text =
        u"Red words start the note here\nthen green ones and an underline\nlast line";
    RGUIEditTextMultiline* e = Make(text, 40, 40, 560, 300);
    e->SetTextColorRange(kRed, 0, 9);                // "Red words"
    e->SetTextColorRange(kGreen, 35, 11);            // "green ones "
    e->SetUnderlineRange(true, 53, 9);               // "underline"
    Activate(e);
    RGUITextMultilineContent& content = *e->GetContent();
    // From "start" on the first line to the end of "then" on the second.
    content.SetCaretPosition(34);
    content.SelectRange(10, 34, content.GetDefaultSelectionColor());
    content.Relayout(false);
    e->Update();
    ASSERT_TRUE(State().GetStartHandle()->bVisible);
    ASSERT_TRUE(State().GetEndHandle()->bVisible);
    Settle(e);
    HoldCaret();

    const Picture p = DrawFrame();
    Save(p, name);

    const RTextLayoutLine& first = Line(e, 0);
    const RTextLayoutLine& second = Line(e, 1);
    const RTextLayoutLine& third = Line(e, 2);
    // The two colours where their words stand.
    EXPECT_GT(CountNear(p, Area(e, first.y, 0, first.y + first.height,
                                first.placements[9].penX),
                        kRed, 60),
              30);
    EXPECT_GT(CountNear(p, Area(e, second.y, second.placements[5].penX,
                                second.y + second.height, second.placements[15].penX),
                        kGreen, 60),
              30);
    EXPECT_EQ(CountNear(p, Area(e, third.y, 0, third.y + third.height, 560), kRed, 40),
              0);
    // The underline: a long run of text-coloured pixels in one row below
    // the underlined word's baseline.
    const float ux0 = second.x + second.placements[23].penX;
    const float ux1 = second.x + second.placements[31].penX;
    const RRectF under = Area(e, second.y + second.height * 0.6f, ux0,
                              second.y + second.height + 2, ux1);
    int bestRow = 0;
    for (int y = int(under.top); y < int(under.bottom); ++y) {
      bestRow = std::max(bestRow, CountNear(p, {float(y), under.left, float(y + 1), under.right},
                                            SkinText(), 90));
    }
    EXPECT_GT(bestRow, int((ux1 - ux0) * 0.8f));
    // The selection tint over both lines, nowhere on the third.
    const RColorRGBA tint = content.GetDefaultSelectionColor();
    const auto blend = [&](uint8_t over, uint8_t under) {
      return uint8_t((over * 180 + under * 75) / 255);
    };
    const RColorRGBA area = AreaColour();
    const RColorRGBA selected(blend(tint.r, area.r), blend(tint.g, area.g),
                              blend(tint.b, area.b), 255);
    EXPECT_GT(CountNear(p, Area(e, first.y, first.placements[12].penX, first.y + first.height,
                                first.width),
                        selected, 12),
              200);
    EXPECT_GT(CountNear(p, Area(e, second.y, 0, second.y + second.height,
                                second.placements[4].penX),
                        selected, 12),
              100);
    EXPECT_EQ(CountNear(p, Area(e, third.y, 0, third.y + third.height, 560), selected,
                        12),
              0);
    // The handles in the accent tint under the selection's ends.
    for (RGUIEditSelector* handle : {State().GetStartHandle(), State().GetEndHandle()}) {
      const RRectF r = Area(e, handle->iRelativeY, handle->iRelativeX,
                            handle->iRelativeY + handle->iHeight,
                            handle->iRelativeX + handle->iWidth);
      EXPECT_GT(CountNear(p, r, SkinAccent(), 50), 40) << handle->sCurrentResource.size();
    }
    // The caret: a text-coloured column at the selection's end.
    RGUIEditTextCursor* caret = State().GetCaretControl();
    ASSERT_NEAR(caret->iRelativeX, caret->GetTargetX(), 0.5f);
    const RRectF at = Area(e, caret->iRelativeY, caret->iRelativeX, 0, 0);
    const float cx = at.left;
    const float cy = at.top;
    EXPECT_GT(CountNear(p, {cy + 2, cx - 1, cy + caret->iHeight - 2, cx + 2},
                        caret->cCaretColor, 60),
              int(caret->iHeight * 0.6f));

    e->SetActivated(false, nullptr, false, false);
    delete e;
    editors.clear();
  }
}

TEST_F(EditorDrawTest, AnActiveEditorIsDrawnOnlyInTheTopLayerPass) {
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  RGUIEditTextMultiline* e = Make(u"Some words", 40, 40, 300, 100);
  const RRectF box = Box(e);
  // Inactive: drawn in the page's pass.
  Picture p = DrawFrame(false);
  EXPECT_GT(CountNear(p, box, AreaColour(), 4), 300 * 100 / 2);
  Activate(e);
  p = DrawFrame(false);
  EXPECT_EQ(CountNear(p, box, AreaColour(), 4), 0) << "drawn outside the top-layer pass";
  HoldCaret();
  p = DrawFrame(true);
  EXPECT_GT(CountNear(p, box, AreaColour(), 4), 300 * 100 / 2);
  EXPECT_GT(CountOff(p, box, AreaColour(), 60), 50);  // the text

  // Attached bars are drawn with the active editor, each in its own
  // parent's final rectangle (the screen without a parent).
  class RectRecorder : public TestControl {
   public:
    void Draw(RRectF& rect, float scale) override {
      ++draws;
      seen = rect;
      seenScale = scale;
    }
    RRectF seen;
    float seenScale = 0;
  };
  RectRecorder loose;
  RectRecorder held;
  TestControl owner;
  owner.SetPosition(100, 50);
  owner.SetSize(200, 100);
  owner.AddChild(&held);
  e->EditAttachedControls() = {&loose, &held};
  DrawFrame(false);
  EXPECT_EQ(loose.draws, 0);
  DrawFrame(true);
  EXPECT_EQ(loose.draws, 1);
  EXPECT_EQ(held.draws, 1);
  EXPECT_EQ(loose.seen.right, kSheet.right);
  EXPECT_EQ(loose.seenScale, 1.0f);
  EXPECT_EQ(held.seen.left, owner.GetTargetScreenRect(true, false).left);
  e->EditAttachedControls().clear();
  owner.RemoveChild(&held);
}

TEST_F(EditorDrawTest, AScrolledEditorDrawsTheLinesInViewWithTheirOwnGlyphs) {
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"line number " + RStringUtils::ToUTF16(std::to_string(i)) + u"\n";
  RGUIEditTextMultiline* e = Make(text, 40, 40, 400, 150);
  e->SetAllowVerticalScroll(true);
  // Line 20 alone in red.
  RGUITextMultilineContent& content = *e->GetContent();
  const uint32_t start20 = static_cast<uint32_t>(text.find(u"line number 20"));
  e->SetTextColorRange(kRed, int(start20), 14);
  content.LayoutIfDirty();
  e->Update();
  const RTextLayoutLine& line20 = Line(e, 20);
  e->SetScrollPositionImmediate(0, line20.y);
  e->Update();
  content.Update();
  ASSERT_TRUE(content.HasVisibleLines());
  EXPECT_GE(content.FirstVisibleLine(), 19u * 15u);
  EXPECT_LE(content.FirstVisibleLine(), start20);
  EXPECT_EQ(content.layout.GpuCache().uFirstQuadIndex, content.CharsBeforeFirstVisible());
  const float scroll = e->GetVerticalScrollPosition();
  EXPECT_GT(scroll, 0);

  const Picture p = DrawFrame();
  Save(p, "Scrolled");
  // The red line where line 20 now stands, and no text drawn above or
  // below the editor.
  const RRectF row = Area(e, line20.y, 0, line20.y + line20.height, 200);
  EXPECT_GE(row.top, e->iRelativeY - 1);
  EXPECT_LT(row.top, e->iRelativeY + 20);
  EXPECT_GT(CountNear(p, row, kRed, 60), 40);
  EXPECT_EQ(CountOff(p, {0, 0, e->iRelativeY, float(kWidth)}, SkinBackground(), 4), 0);
  EXPECT_EQ(CountOff(p, {e->iRelativeY + 150, 0, float(kHeight), float(kWidth)},
                     SkinBackground(), 4),
            0);
}

// A long text keeps only the lines around the view on the GPU: scrolled
// far and back, each view shows its own lines in their own colours, also
// where the lines held are all in the colour of the text while the first
// line is not.
TEST_F(EditorDrawTest, ALongTextScrolledFarAndBackShowsTheLinesInViewPerSkin) {
  const RColorRGBA kBlue(40, 90, 230, 255);
  std::u16string text;
  std::vector<uint32_t> starts;
  for (int i = 0; i < 300; ++i) {
    starts.push_back(static_cast<uint32_t>(text.size()));
    text += u"line number " + RStringUtils::ToUTF16(std::to_string(i)) + u"\n";
  }
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUIEditTextMultiline* e = Make(text, 40, 40, 400, 150);
    e->SetAllowVerticalScroll(true);
    e->SetTextColorRange(kBlue, int(starts[0]), 11);
    e->SetTextColorRange(kRed, int(starts[150]), 11);
    e->SetTextColorRange(kRed, int(starts[280]), 11);
    RGUITextMultilineContent& content = *e->GetContent();
    content.LayoutIfDirty();
    e->Update();
    struct Case {
      int line;
      RColorRGBA colour;  // of the line at the top of the view
      bool blue, red;     // anywhere in the view
    };
    const Case cases[] = {{150, kRed, false, true},  {80, SkinText(), false, false},
                          {280, kRed, false, true},  {0, kBlue, true, false},
                          {150, kRed, false, true},  {120, SkinText(), false, false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(name + " at line " + std::to_string(c.line));
      const RTextLayoutLine& line = Line(e, size_t(c.line));
      e->SetScrollPositionImmediate(0, line.y);
      e->Update();
      content.Update();
      const Picture p = DrawFrame(false);
      if (c.line == 280) Save(p, "LongText" + name);
      const RRectF row = Area(e, line.y, 0, line.y + line.height, 200);
      EXPECT_GT(CountNear(p, row, c.colour, 60), 40);
      EXPECT_EQ(CountNear(p, Box(e), kBlue, 60) > 0, c.blue);
      EXPECT_EQ(CountNear(p, Box(e), kRed, 60) > 0, c.red);
    }
    delete e;
    editors.clear();
  }
}

// A text far taller than the clip it is drawn through, all of it in the
// content's range (a long title in its node: the box does not scroll)
// draws the glyphs of the lines the clip shows and keeps only the lines
// around them on the GPU, with the pixels a draw through the whole sheet
// gives inside the clip and nothing outside it.
TEST_F(EditorDrawTest, ATextTallerThanItsClipDrawsTheLinesInTheClipPerSkin) {
  std::u16string text;
  size_t ink = 0;  // glyphs with a quad: every character but spaces and breaks
  for (int i = 0; i < 400; ++i) {
    const std::u16string line = u"line number " + RStringUtils::ToUTF16(std::to_string(i));
    text += line + u"\n";
    ink += line.size() - 2;
  }
  struct Band {
    const char* name;
    float top, bottom;  // sheet rows
  };
  const Band bands[] = {{"the editor", 0, float(kHeight)},
                        {"a band of rows", 90, 130},
                        {"one row", 101, 102},
                        {"above the editor", 0, 30}};
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    RGUIEditTextMultiline* e = Make(text, 40, 40, 400, 150);
    // Sized as a node's title box: it grows with its text up to a height
    // and does not scroll.
    e->SetSizeLimits(true, 0, 400, 400, 20, 150, 500, false);
    RGUITextMultilineContent& content = *e->GetContent();
    content.LayoutIfDirty();
    e->Update();
    content.Update();
    const auto& lines = content.layout.mpLines.Entries();
    ASSERT_EQ(lines.size(), 401u);
    ASSERT_EQ(e->iHeight, 150);
    ASSERT_TRUE(content.HasVisibleLines());
    ASSERT_EQ(content.LastVisibleLine(), lines.back().first);
    RTextGpuCache& cache = content.layout.GpuCache();
    frameClip = kSheet;
    const Picture whole = DrawFrame(false);
    for (const Band& band : bands) {
      SCOPED_TRACE(name + ", " + band.name);
      frameClip = {band.top, 0, band.bottom, float(kWidth)};
      // A text its editor does not draw at all counts none.
      cache.uDrawnQuads = 0;
      const Picture p = DrawFrame(false);
      if (band.top == 90) Save(p, "TallTextBand" + name);
      // The rows of the editor in the band (none above it), and the lines
      // whose box comes within a line's height of them: those may be drawn
      // (a glyph at the edge is drawn whole and cut by the scissor).
      const float shownTop = std::max(band.top, e->iRelativeY);
      const float shownBottom = std::min(band.bottom, e->iRelativeY + e->iHeight);
      size_t near = 0;
      for (const auto& [key, line] : lines) {
        const RRectF r = Area(e, line.y - line.height, 0, line.y + 2 * line.height, 400);
        if (r.bottom >= shownTop - 2 && r.top <= shownBottom + 2) near += line.placements.size();
      }
      EXPECT_LE(cache.uDrawnQuads, near);
      if (shownBottom > shownTop) {
        EXPECT_GT(cache.uDrawnQuads, 0u);
      }
      // The lines around them on the GPU, not the text.
      EXPECT_LT(cache.uQuadCount, ink / 4);
      int differing = 0;
      for (int y = 0; y < kHeight; ++y) {
        const bool inBand = y >= band.top && y < band.bottom;
        for (int x = 0; x < kWidth; ++x) {
          const uint8_t* a = p.At(x, y);
          const uint8_t* b = inBand ? whole.At(x, y) : nullptr;
          const RColorRGBA back = SkinBackground();
          differing += b ? !std::equal(a, a + 3, b)
                         : Distance(a, back) != 0;
        }
      }
      EXPECT_EQ(differing, 0);
    }
    frameClip = kSheet;
    delete e;
    editors.clear();
  }
}

TEST_F(EditorDrawTest, OneColourIsDrawnAtTheFadeAlphaNotItsOwn) {
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  RGUIEditTextMultiline* e = Make(u"MMMMMMMM", 40, 40, 300, 80);
  e->SetTextHeight(40);
  e->SetTextColor(RColorRGBA(0, 0, 200, 40));  // its own alpha nearly clear
  e->GetContent()->LayoutIfDirty();
  e->Update();
  Picture p = DrawFrame(false);
  ASSERT_TRUE(e->GetContent()->layout.GpuCache().bUniformColor);
  // Solid blue strokes: the fade's 255, not the colour's 40.
  EXPECT_GT(CountNear(p, Box(e), RColorRGBA(0, 0, 200, 255), 20), 100);
}

TEST_F(EditorDrawTest, TheHintStaysInsideTheEditorAndTheClip) {
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  RGUIEditTextMultiline* e = Make(u"", 40, 40, 120, 60);
  e->SetShowBackground(false);
  e->SetHint(u"A hint far wider than the editor that shows it");
  e->Hint().SetFade(false);
  e->Update();
  ASSERT_TRUE(e->Hint().IsVisible());
  const Picture p = DrawFrame(false);
  Save(p, "Hint");
  const RColorRGBA grey(170, 170, 170, 255);
  EXPECT_GT(CountNear(p, Box(e), grey, 40), 20);
  EXPECT_EQ(CountOff(p, {0, e->iRelativeX + 120, float(kHeight), float(kWidth)},
                     SkinBackground(), 4),
            0);
}

TEST_F(EditorDrawTest, HandlesStayWhileADragEmptiesTheSelectionAndReadOnlyHasNoCaretHandle) {
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  State().ApplySkin();
  RGUIEditTextMultiline* e = Make(u"several words on a line", 40, 40, 500, 200);
  Activate(e);
  RGUITextMultilineContent& content = *e->GetContent();
  content.SelectRange(8, 14, content.GetDefaultSelectionColor());
  content.Relayout(false);
  RGUIEditSelector* start = State().GetStartHandle();
  ASSERT_TRUE(start->bVisible);
  const RRectF startBox = Area(e, start->iRelativeY, start->iRelativeX,
                               start->iRelativeY + start->iHeight,
                               start->iRelativeX + start->iWidth);
  // The drag of the start handle has met the end: no selection for now.
  State().SetDraggingStartHandle(true);
  State().ClearSelection();
  Picture p = DrawFrame();
  EXPECT_GT(CountNear(p, startBox, SkinAccent(), 50), 40);
  State().SetDraggingStartHandle(false);
  p = DrawFrame();
  EXPECT_EQ(CountNear(p, startBox, SkinAccent(), 50), 0);

  // The caret handle without a selection; none once read-only.
  content.SetCaretPosition(4);
  State().PositionEditControls(&content);
  RGUIEditSelector* caretHandle = State().GetCaretHandle();
  ASSERT_TRUE(caretHandle->bVisible);
  const RRectF caretBox = Area(e, caretHandle->iRelativeY, caretHandle->iRelativeX,
                               caretHandle->iRelativeY + caretHandle->iHeight,
                               caretHandle->iRelativeX + caretHandle->iWidth);
  p = DrawFrame();
  EXPECT_GT(CountNear(p, caretBox, SkinAccent(), 50), 40);
  e->bReadOnly = true;
  p = DrawFrame();
  EXPECT_EQ(CountNear(p, caretBox, SkinAccent(), 50), 0);
  e->bReadOnly = false;
}

TEST_F(EditorDrawTest, AnAssignedEditorDrawsItsText) {
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  RGUIEditTextMultiline* source = Make(u"Copied words", 40, 40, 300, 80);
  DrawFrame(false);
  auto* copy = new RGUIEditTextMultiline(true);
  editors.push_back(copy);
  RGUIEditTextMultiline::CopyProperties(*copy, *source);
  copy->SetPosition(40, 200);
  copy->SetSize(300, 80);
  copy->GetContent()->SetFade(false);
  copy->Update();
  // The copy's layout is clean: only the render record's own rebuild mark
  // gets its glyphs drawn.
  ASSERT_EQ(copy->GetContent()->layout.iDirty, 0);
  const Picture p = DrawFrame(false);
  EXPECT_GT(CountOff(p, Box(copy), AreaColour(), 60), 50);
}

// Reaches the editor layout's choice of a page texture per glyph quad
// (never made: only its member's address is taken).
struct QuadTexturePeek : RTextRenderMLineMFormat {
  using RTextRenderMLineMFormat::QuadTexture;
};

// A space's glyph is a blank cell in its page (as wide as its advance, for
// the packing): the editor gives it no quad, while every letter and a mark
// on a space keep theirs. Plain, no-break, em and ideographic spaces; a
// combining acute on a letter and on a space.
TEST_F(EditorDrawTest, SpacesGetNoGlyphQuadsWhileLettersAndMarksKeepThem) {
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  const std::u16string text = u"ab cd\u00a0ef\u2003gh\u3000ij k\u0301l \u0301m";
  RGUIEditTextMultiline* e = Make(text, 20, 20, 600, 100);
  RGUITextMultilineContent& content = *e->GetContent();
  content.LayoutIfDirty();
  e->Update();
  content.Update();
  // The first frame builds the buffers and uploads the pages.
  const Picture p = DrawFrame(false);
  Save(p, "Spaces");
  EXPECT_GT(CountOff(p, Box(e), AreaColour(), 60), 100);

  RTextRenderMLineMFormat& layout = content.layout;
  const RTextGpuCache& cache = layout.GpuCache();
  ASSERT_EQ(cache.uFirstQuadIndex, cache.uBufferFirstQuad);
  const auto quadTexture = &QuadTexturePeek::QuadTexture;
  uint32_t b = 0;
  int spaces = 0;
  int letters = 0;
  int marked = 0;
  for (const auto& entry : layout.mpLines.Entries()) {
    const RTextLayoutLine& line = entry.second;
    for (size_t k = 0; k < line.placements.size(); ++k, ++b) {
      const RTextGlyphPlacement& placement = line.placements[k];
      if (placement.glyphIndex == 0) continue;
      const char16_t c = text[static_cast<size_t>(placement.first)];
      const bool alone = (placement.bits & 0x7f) == 0;
      const uint32_t texture = (layout.*quadTexture)(line, k, b);
      SCOPED_TRACE("character " + std::to_string(int(c)) + " at " +
                   std::to_string(placement.first));
      if (alone && (c == u' ' || c == 0xa0 || c == 0x2003 || c == 0x3000)) {
        EXPECT_EQ(texture, kNoTexture);
        ++spaces;
      } else if (c == u' ' ||
                 (c == 0x0301 && text[static_cast<size_t>(placement.first) - 1] == u' ')) {
        // The mark on the space: in the space's cluster when shaped, its
        // own placement otherwise.
        EXPECT_NE(texture, kNoTexture);
        ++marked;
      } else if (c != 0x3000) {
        EXPECT_NE(texture, kNoTexture);
        ++letters;
      }
    }
  }
  // The ideographic space may find no face here (no placement to check).
  EXPECT_GE(spaces, 4);
  EXPECT_GE(letters, 13);
  EXPECT_GE(marked, 1);
}

// Batching the glyph quads into few draw calls must not move a pixel:
// colours, bold, italic and larger glyphs that overlap their neighbours,
// kerning, underline, strike-out and a selection, in Latin, Arabic, Hebrew
// Greek and Cyrillic, scrolled and not.
TEST_F(EditorDrawTest, BatchedGlyphsGiveThePixelsOfOneDrawPerGlyphPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    State().ApplySkin();
    // The first line: large bold italic letters in alternating colours
    // whose ink runs into their neighbours', so that any change in their
    // order would change the colour where they meet.
    const std::u16string text =
        u"fjfj AVAV \u0628\u0633\u0645\u0644\u0647\u0628\u064A\u0646\u0643\u0645\n"
        u"AVAWAY Tofu fjord, effing LIBERAL ffi waves\n"
        u"\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 and \u05E9\u05DC\u05D5\u05DD "
        u"\u05E2\u05D5\u05DC\u05DD mixed\n"
        u"\u041F\u0440\u0438\u0432\u0435\u0442 \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 "
        u"with big BOLD words on one line\n"
        u"Italic slanted letters lean into the next ones\n"
        u"struck out and underlined to the end of the note\n"
        u"more lines below so that the view scrolls\nand one more\nand the last";
    RGUIEditTextMultiline* e = Make(text, 20, 20, 600, 190);
    e->SetAllowVerticalScroll(true);
    const RColorRGBA kBlue(40, 90, 230, 255);
    for (int i = 0; i < 20; ++i) e->SetTextColorRange(i % 3 == 0 ? kRed : i % 3 == 1 ? kGreen : kBlue, i, 1);
    e->SetBoldRange(true, 0, 20);
    e->SetItalicRange(true, 0, 20);
    RGUITextMultilineContent& content = *e->GetContent();
    content.layout.SetTextHeightRange(56.0f, 0, 20);
    e->SetTextColorRange(kRed, 20, 6);
    e->SetTextColorRange(kGreen, 23, 14);
    e->SetTextColorRange(kBlue, 70, 12);
    e->SetBoldRange(true, 30, 20);
    e->SetItalicRange(true, 130, 30);
    e->SetUnderlineRange(true, 170, 25);
    e->SetStrikeOutRange(true, 160, 20);
    content.layout.SetTextHeightRange(34.0f, 108, 12);
    Activate(e);
    content.SetCaretPosition(80);
    content.SelectRange(40, 80, content.GetDefaultSelectionColor());
    content.Relayout(false);
    e->Update();
    Settle(e);
    HoldCaret();

    for (const float scroll : {0.0f, 30.0f}) {
      SCOPED_TRACE(name + " scrolled by " + std::to_string(scroll));
      e->SetScrollPositionImmediate(0, scroll);
      e->Update();
      content.Update();
      HoldCaret();
      RTextGpuCache& cache = content.layout.GpuCache();
      cache.bBatchGlyphs = true;
      const Picture batched = DrawFrame();
      cache.bBatchGlyphs = false;
      const Picture single = DrawFrame();
      cache.bBatchGlyphs = true;
      if (scroll == 0.0f) Save(batched, "GlyphBatches" + name);
      // Text was drawn, and the two frames agree to the byte.
      EXPECT_GT(CountOff(batched, Box(e), AreaColour(), 60), 400);
      ASSERT_EQ(batched.rgba.size(), single.rgba.size());
      int differing = 0;
      for (size_t i = 0; i < batched.rgba.size(); i += 4) {
        differing += !std::equal(&batched.rgba[i], &batched.rgba[i] + 3, &single.rgba[i]);
      }
      EXPECT_EQ(differing, 0);
    }
    e->SetActivated(false, nullptr, false, false);
    delete e;
    editors.clear();
  }
}

// Vertex data stays in GPU buffers between frames and is written again
// only when it changes: what a frame draws after a change must be what a
// fresh object in the changed state draws, with no range of the old data
// left behind. A character typed into a long scrolled note (its glyph
// batches and their buffers around the view), a tinted icon moved and
// grown, a filled path and an anti-aliased outline each with one point
// moved.
TEST_F(EditorDrawTest, DrawnAgainAfterAChangeGivesThePixelsOfAFreshDrawPerSkin) {
  ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Simple/64x64"}));
  const RColorRGBA kBlue(40, 90, 230, 255);
  std::u16string text;
  for (int i = 0; i < 120; ++i) {
    text += u"Line " + RStringUtils::ToUTF16(std::to_string(i)) + u" holds some words\n";
  }
  const size_t typedAt = text.find(u"Line 61 holds") + 5;
  const RRectF iconBefore{325, 440, 373, 488};
  const RRectF iconAfter{330, 470, 394, 534};
  const RPointF outlineMoved{600, 300};

  // The note, icon and paths before the change.
  struct Objects {
    RGUIEditTextMultiline* editor = nullptr;
    std::unique_ptr<RSprite> icon;
    std::unique_ptr<RSpritePath> star;
    std::unique_ptr<RSpritePathAdvance> outline;
  };
  auto make = [&]() {
    Objects o;
    o.editor = Make(text, 20, 20, 380, 200);
    o.editor->SetAllowVerticalScroll(true);
    for (uint32_t p = 0; p + 30 < text.size(); p += 53) {
      o.editor->SetTextColorRange(p % 2 ? kRed : kBlue, int(p), 9);
      o.editor->SetBoldRange(true, int(p) + 12, 6);
    }
    RGUITextMultilineContent& content = *o.editor->GetContent();
    content.LayoutIfDirty();
    o.editor->Update();
    o.editor->SetScrollPositionImmediate(0, Line(o.editor, 58).y);
    Activate(o.editor);
    content.SetCaretPosition(int(typedAt));
    content.Update();

    o.icon = std::make_unique<RSprite>();
    o.icon->SetAnimationGroup(u"Icons/Simple/64x64");
    o.icon->SetAnimation(u"Star?Diffuse=0xD03010&Width=48&Height=48");
    o.icon->SetFade(false);
    o.icon->SetRect(iconBefore);

    o.star = std::make_unique<RSpritePath>();
    o.star->AddStar({440, 40}, {600, 200});
    o.star->cFillColor = kGreen;
    o.star->bFill = true;
    o.star->SetFade(false);

    o.outline = std::make_unique<RSpritePathAdvance>();
    o.outline->AddRoundRect({420, 230}, {620, 310}, 20);
    o.outline->SetLineWidth(4);
    o.outline->SetLineColor(kBlue);
    o.outline->SetFade(false);
    return o;
  };
  // The change: a character typed at the caret, the icon moved and grown,
  // a point of each path moved.
  auto change = [&](Objects& o) {
    RGUITextMultilineContent& content = *o.editor->GetContent();
    content.InsertText(u"W");
    content.ReportTextChanged();
    o.editor->Update();
    content.Update();
    o.icon->SetRect(iconAfter);
    o.star->SetPoint({620, 215}, 3, true);
    o.outline->SetPoint(outlineMoved, 2, true);
  };
  auto show = [&](Objects& o) {
    sprites = {o.icon.get(), o.star.get(), o.outline.get()};
    Settle(o.editor);
    HoldCaret();
  };
  auto drop = [&](Objects& o) {
    sprites.clear();
    o.editor->SetActivated(false, nullptr, false, false);
    editors.erase(std::find(editors.begin(), editors.end(), o.editor));
    delete o.editor;
  };

  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    State().ApplySkin();

    Objects kept = make();
    show(kept);
    const Picture before = DrawFrame();
    ASSERT_TRUE(kept.editor->GetContent()->layout.gpuCache.Get().uPositionBuffer != kNoBuffer);
    change(kept);
    show(kept);
    const Picture after = DrawFrame();
    drop(kept);

    // Changed before its first draw: its buffers are made from the new
    // state.
    Objects fresh = make();
    change(fresh);
    show(fresh);
    const Picture scratch = DrawFrame();
    drop(fresh);
    Save(after, "Changed" + name);
    Save(scratch, "Fresh" + name);

    // The change shows, and the frames agree to the byte.
    ASSERT_EQ(after.rgba.size(), scratch.rgba.size());
    auto differing = [](const Picture& a, const Picture& b) {
      int count = 0;
      for (size_t i = 0; i < a.rgba.size(); i += 4) {
        count += !std::equal(&a.rgba[i], &a.rgba[i] + 3, &b.rgba[i]);
      }
      return count;
    };
    EXPECT_GT(differing(before, after), 200);
    EXPECT_EQ(differing(after, scratch), 0);
  }
}

// The active editor keeps its text's picture between frames and draws
// again only the rows whose lines changed: after every kind of change the
// frame equals, inside the editor, a frame drawn in full, though the screen
// under the editor changes colour every frame.
TEST_F(EditorDrawTest, AKeptTextPictureGivesThePixelsOfAFullDrawPerSkin) {
  using Plan = RTextViewPlan;
  std::u16string text;
  for (int i = 0; i < 60; ++i) {
    text += u"Paragraph " + RStringUtils::ToUTF16(std::to_string(i)) +
            u" gives a few words, \u00e9t\u00e9 jy\u0301 g\u00e5r, enough to wrap now and then\n";
  }
  const int caretAt = int(text.find(u"Paragraph 31 ")) + 12;
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    State().ApplySkin();
    RGUIEditTextMultiline* e = Make(text, 30, 20, 520, 330);
    e->SetAllowVerticalScroll(true);
    for (int p = 0; p + 40 < int(text.size()); p += 71) {
      e->SetTextColorRange(p % 2 ? kRed : kGreen, p, 8);
      e->SetBoldRange(true, p + 20, 5);
      e->SetUnderlineRange(true, p + 30, 6);
    }
    RGUITextMultilineContent& content = *e->GetContent();
    content.LayoutIfDirty();
    e->Update();
    e->SetScrollPositionImmediate(0, Line(e, 25).y);
    Activate(e);
    content.SetCaretPosition(caretAt);
    content.Update();
    Settle(e);
    auto viewCache = [&]() -> RTextViewCache* {
      return content.layout.gpuCache.Get().pViewCache.get();
    };

    // Each step: a change, a frame with the kept picture over one colour,
    // then the picture given up and a frame drawn in full over another.
    // A change that moves the lines below it may leave no row to copy.
    struct Step {
      const char* what;
      std::function<void()> change;
      Plan expected;
      bool orFull = false;
    };
    const std::vector<Step> steps = {
        {"nothing", [] {}, Plan::Copy},
        {"a typed letter", [&] { content.InsertText(u"x"); }, Plan::Band},
        {"a typed mark", [&] { content.InsertText(u"\u0301"); }, Plan::Band},
        {"a long word that wraps",
         [&] { content.InsertText(u"Supercalifragilisticexpialidocious-and-more-words "); },
         Plan::Band, true},
        {"a new line", [&] { content.InsertText(u"\n"); }, Plan::Band, true},
        {"two characters taken back",
         [&] {
           content.DeleteBackward();
           content.DeleteBackward();
         },
         Plan::Band},
        // Drawn over the text by the content, after it.
        {"a selection", [&] { content.SelectRange(caretAt - 30, caretAt + 5, kGreen); },
         Plan::Copy},
        {"an underline on a line in view", [&] { e->SetUnderlineRange(true, caretAt - 60, 9); },
         Plan::Band},
        {"a colour", [&] { e->SetTextColorRange(kRed, caretAt - 5, 4); }, Plan::Band},
        {"scrolled", [&] { e->SetScrollPositionImmediate(0, Line(e, 27).y); }, Plan::Full},
        {"nothing after the scroll", [] {}, Plan::Copy},
    };
    const RRectF box = Box(e);
    uint8_t shade = 10;
    auto frame = [&](bool keep) {
      content.ReportTextChanged();
      e->Update();
      content.Update();
      HoldCaret();
      if (!keep) content.layout.gpuCache.Get().pViewCache.reset();
      shade = uint8_t(shade + 37);
      underColour = RColorRGBA(shade, uint8_t(255 - shade), 128, 255);
      return DrawFrame();
    };
    frame(false);
    ASSERT_NE(viewCache(), nullptr);
    EXPECT_EQ(viewCache()->LastPlan(), Plan::Full);
    EXPECT_LE(viewCache()->TextureWidth(), int(e->iWidth));
    EXPECT_LE(viewCache()->TextureHeight(), int(e->iHeight));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change();
      const Picture kept = frame(true);
      ASSERT_NE(viewCache(), nullptr);
      if (!step.orFull || viewCache()->LastPlan() != Plan::Full) {
        EXPECT_EQ(viewCache()->LastPlan(), step.expected);
      }
      const Picture full = frame(false);
      EXPECT_EQ(viewCache()->LastPlan(), Plan::Full);
      int differing = 0;
      for (int y = int(box.top); y < int(box.bottom); ++y) {
        for (int x = int(box.left); x < int(box.right); ++x) {
          differing += !std::equal(kept.At(x, y), kept.At(x, y) + 3, full.At(x, y));
        }
      }
      EXPECT_EQ(differing, 0);
      if (std::string(step.what) == "a selection") Save(kept, "KeptPicture" + name);
    }
    underColour = {0, 0, 0, 0};

    // Given up as soon as the editor is no longer active, and never made
    // over a background that lets the screen through.
    e->SetActivated(false, nullptr, false, false);
    DrawFrame();
    EXPECT_EQ(content.layout.gpuCache.Find() ? viewCache() : nullptr, nullptr);
    e->SetBackgroundColor(RColorRGBA(255, 255, 255, 200));
    Activate(e);
    Settle(e);
    DrawFrame();
    EXPECT_EQ(viewCache(), nullptr);
    e->SetActivated(false, nullptr, false, false);
    editors.erase(std::find(editors.begin(), editors.end(), e));
    delete e;
  }
}

// An editor just made fades its background in. Until the fade has ended
// the text's picture is not kept: a frame that copied the picture kept
// before a fade step would show the background as it stood then. Each
// frame's background, away from the text, is the one it drew over a screen
// that changes colour every frame.
TEST_F(EditorDrawTest, AnEditorWhoseBackgroundFadesInShowsEveryStepOfTheFadePerSkin) {
  using Plan = RTextViewPlan;
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(RStringUtils::ToUTF8(skin));
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    State().ApplySkin();
    RAppClock::SetFrameTime(200000);
    auto* e = new RGUIEditTextMultiline(true);
    editors.push_back(e);
    e->SetPosition(30, 20);
    e->SetSize(520, 330);
    e->SetContentMargins(0, 0);
    e->SetBackgroundColor(AreaColour());
    e->SetTextColor(SkinText());
    e->SetText(u"A short note\nof two lines");
    e->GetContent()->SetFade(false);
    e->Update();
    Activate(e);
    RSprite& background = e->BackgroundSprite();
    ASSERT_TRUE(background.bFade);
    auto alphaDrawn = [&] {
      return int(background.bFade ? background.uCurrentAlpha : background.uTargetAlpha);
    };
    ASSERT_LT(alphaDrawn(), 255);
    const RRectF box = Box(e);
    const int x = int(box.right) - 20, y = int(box.bottom) - 20;
    const RColorRGBA area = AreaColour();
    int rested = 0;
    for (int frame = 0; frame < 200 && rested < 3; ++frame) {
      SCOPED_TRACE(frame);
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      e->Tick();
      HoldCaret();
      const uint8_t shade = uint8_t(40 + 37 * frame);
      underColour = RColorRGBA(shade, uint8_t(255 - shade), 128, 255);
      const Picture p = DrawFrame();
      const int a = alphaDrawn();
      if (a == 255) ++rested;
      const uint8_t under[3] = {underColour.r, underColour.g, underColour.b};
      const uint8_t over[3] = {area.r, area.g, area.b};
      for (int c = 0; c < 3; ++c) {
        const int expected = (over[c] * a + under[c] * (255 - a) + 127) / 255;
        EXPECT_NEAR(p.At(x, y)[c], expected, 2) << "alpha " << a << ", channel " << c;
      }
    }
    EXPECT_EQ(rested, 3);
    // Once faded in, the picture is kept again.
    RTextViewCache* cache = e->GetContent()->layout.gpuCache.Get().pViewCache.get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->LastPlan(), Plan::Copy);
    underColour = {0, 0, 0, 0};
    e->SetActivated(false, nullptr, false, false);
    editors.erase(std::find(editors.begin(), editors.end(), e));
    delete e;
  }
}

// ---- Boxes that give back what they do not use while they rest ----

class RestingBoxDrawTest : public EditorDrawTest {
 protected:
  // A sheet of node titles, growing with their text, as a map holds them.
  void MakeSheet(bool warm) {
    static const char16_t* const kTitles[] = {
        u"Project plan", u"Quarterly goals and the budget review", u"Team",
        u"Launch \u0645\u0634\u0631\u0648\u0639 notes", u"Research (draft)",
        u"Typography WAVE AVATAR", u"Ideas overview", u"Kickoff tasks for 2024"};
    for (size_t i = 0; i < std::size(kTitles); ++i) {
      const float x = 20.0f + 310.0f * static_cast<float>(i % 2);
      const float y = 20.0f + 90.0f * static_cast<float>(i / 2);
      RGUIEditTextMultiline* e = Make(kTitles[i], x, y, 280, 200);
      e->SetSizeLimits(true, 0, 100, 280, 40, 80, 3, false);
      if (warm) e->SetKeepWarm(true);
      // The layout passes of the frames before: the box takes its text's size.
      for (int pass = 0; pass < 3; ++pass) {
        e->Update();
        e->GetContent()->Update();
      }
    }
  }
  void ClearSheet() {
    for (RGUIEditTextMultiline* e : editors) {
      e->SetActivated(false, nullptr, false, false);
      delete e;
    }
    editors.clear();
    RInput::DeliverQueuedMessages();
    DeleteQueuedControls();
    DeleteQueuedVertexBuffers();
  }
  // Keys and characters reach the box through the input ring.
  void Type(RGUIEditTextMultiline* e, const std::u16string& text) {
    app.onEvent = [e](const RInputEvent& event) {
      RRectF rect = kSheet;
      e->HandleInput(rect, 1.0f, &event, true);
    };
    for (char16_t c : text) {
      RInputEvent event;
      event.uMessage = 258;
      event.uParam = c;
      event.sText = std::u16string(1, c);
      event.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(event));
      RInput::DispatchPending(&app);
    }
    app.onEvent = nullptr;
  }
  static bool SamePixels(const Picture& a, const Picture& b) { return a.rgba == b.rgba; }
};

// The first frame after construction draws every title whole, as a sheet
// that holds everything does; after one title was edited and every box
// left editing and the screen, the next frame is the first one again.
TEST_F(RestingBoxDrawTest, ASheetOfTitlesDrawsWholeFirstAndAfterEditingPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    State().ApplySkin();

    MakeSheet(true);
    const Picture warm = DrawFrame();
    ClearSheet();

    MakeSheet(false);
    for (RGUIEditTextMultiline* e : editors) {
      ASSERT_FALSE(e->HasScrollBars());
      ASSERT_EQ(e->GetContent()->layout.gpuCache.Find(), nullptr);
    }
    const Picture first = DrawFrame();
    Save(first, "resting_sheet_first_" + name);
    EXPECT_TRUE(SamePixels(first, warm));
    // Text of the skin's colour shows in every title.
    for (RGUIEditTextMultiline* e : editors) {
      EXPECT_GT(CountNear(first, Box(e), SkinText(), 60), 20);
    }

    RGUIEditTextMultiline* edited = editors[3];
    Activate(edited);
    edited->GetContent()->SetCaretPosition(edited->GetTextLength());
    Type(edited, u"xy");
    Settle(edited);
    DrawFrame();
    edited->GetContent()->DeleteBackward();
    edited->GetContent()->DeleteBackward();
    edited->SetActivated(false, nullptr, true, false);
    for (RGUIEditTextMultiline* e : editors) {
      e->Update();
      e->ReleaseIdleParts();
      ASSERT_FALSE(e->HasScrollBars());
      ASSERT_EQ(e->GetContent()->layout.gpuCache.Find(), nullptr);
    }
    const Picture after = DrawFrame();
    Save(after, "resting_sheet_after_edit_" + name);
    EXPECT_TRUE(SamePixels(after, first));
    ClearSheet();
  }
}

// A box built empty holds no content; the one it makes when its title
// arrives a frame later fades the title in frame by frame as a content made
// with the box does (the fade counts from the box's making).
TEST_F(RestingBoxDrawTest, ATitleGivenAFrameAfterItsBoxFadesInAsOneMadeWithIt) {
  static const char16_t* const kTitles[] = {u"Project plan", u"Quarterly goals and review",
                                            u"Research (draft)", u"Team"};
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    State().ApplySkin();
    std::vector<Picture> frames[2];
    for (int eager = 1; eager >= 0; --eager) {
      RAppClock::SetFrameTime(100000);
      for (size_t i = 0; i < std::size(kTitles); ++i) {
        auto* e = new RGUIEditTextMultiline(true);
        editors.push_back(e);
        if (eager) e->GetContent();
        e->SetPosition(20.0f + 310.0f * static_cast<float>(i % 2),
                       20.0f + 90.0f * static_cast<float>(i / 2));
        e->SetSize(280, 70);
        e->SetContentMargins(0, 0);
        e->SetBackgroundColor(AreaColour());
        ASSERT_EQ(e->HasContent(), eager == 1);
      }
      // The titles arrive in the next frame, as a map's nodes get theirs.
      RAppClock::SetFrameTime(100020);
      for (size_t i = 0; i < editors.size(); ++i) {
        editors[i]->SetTextColor(SkinText());
        editors[i]->SetText(kTitles[i]);
        ASSERT_TRUE(editors[i]->HasContent());
      }
      for (int frame = 0; frame < 30; ++frame) {
        RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
        for (RGUIEditTextMultiline* e : editors) e->Update();
        frames[eager].push_back(DrawFrame());
      }
      for (RGUIEditTextMultiline* e : editors) {
        EXPECT_GT(CountNear(frames[eager].back(), Box(e), SkinText(), 60), 20);
      }
      ClearSheet();
    }
    Save(frames[0][2], "title_fading_in_" + name);
    Save(frames[0].back(), "title_faded_in_" + name);
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (size_t i = 0; i < frames[0].size(); ++i) {
      EXPECT_TRUE(SamePixels(frames[0][i], frames[1][i])) << "frame " << i;
    }
    // The fade shows: an early frame differs from the last.
    EXPECT_FALSE(SamePixels(frames[0][1], frames[0].back()));
  }
}

// A title that its panel scrolls out of view gives back its snapshot and the
// text's GPU data; scrolled back, it draws as before.
TEST_F(RestingBoxDrawTest, ATitleScrolledOutOfItsPanelRestsAndDrawsTheSameBack) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    State().ApplySkin();
    auto sheet = std::make_unique<RGUIPanel>(true);
    sheet->SetShowBackground(false);
    sheet->SetSize(kSheet.right, kSheet.bottom);
    RGUIEditTextMultiline* near = Make(u"Project plan", 20, 20, 280, 60);
    RGUIEditTextMultiline* far = Make(u"Kickoff tasks", 20, 1400, 280, 60);
    for (RGUIEditTextMultiline* e : {near, far}) {
      editors.erase(std::find(editors.begin(), editors.end(), e));
      sheet->AddChild(e);
    }
    for (int pass = 0; pass < 3; ++pass) sheet->Update();
    root = sheet.get();

    const Picture before = DrawFrame();
    Save(before, "resting_title_in_panel_" + name);
    EXPECT_GT(CountNear(before, Box(near), SkinText(), 60), 20);
    ASSERT_NE(near->GetContent()->layout.gpuCache.Find(), nullptr);
    ASSERT_TRUE(near->IsSnapshotPending());

    sheet->SetScrollPositionImmediate(0, 1300);
    sheet->Update();
    DrawFrame();
    EXPECT_EQ(near->GetContent()->layout.gpuCache.Find(), nullptr);
    EXPECT_FALSE(near->IsSnapshotPending());
    EXPECT_EQ(near->GetSnapshotSprite(), nullptr);
    EXPECT_NE(far->GetContent()->layout.gpuCache.Find(), nullptr);

    sheet->SetScrollPositionImmediate(0, 0);
    sheet->Update();
    const Picture back = DrawFrame();
    Save(back, "resting_title_in_panel_back_" + name);
    EXPECT_TRUE(SamePixels(back, before));
    EXPECT_TRUE(near->IsSnapshotPending());
    root = nullptr;
  }
}

// Typing into a box that rested gives, frame by frame, the pictures of
// typing into one that held everything.
TEST_F(RestingBoxDrawTest, TypingIntoARestingBoxGivesTheFramesOfAWarmOne) {
  ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(u"Day"));
  State().ApplySkin();
  std::vector<Picture> frames[2];
  for (int warm = 1; warm >= 0; --warm) {
    RAppClock::SetFrameTime(100000);
    RGUIEditTextMultiline* e = Make(u"Title", 40, 40, 300, 120);
    if (warm) e->SetKeepWarm(true);
    DrawFrame();
    if (!warm) e->ReleaseIdleParts();
    Activate(e);
    e->GetContent()->SetCaretPosition(e->GetTextLength());
    for (const char16_t* piece : {u" of", u" a node", u"\n", u"and more"}) {
      Type(e, piece);
      e->Update();
      Settle(e);
      HoldCaret();
      frames[warm].push_back(DrawFrame());
    }
    e->SetActivated(false, nullptr, true, false);
    e->Update();
    frames[warm].push_back(DrawFrame());
    ClearSheet();
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  Save(frames[0][3], "resting_typing_slim");
  for (size_t i = 0; i < frames[0].size(); ++i) {
    EXPECT_TRUE(SamePixels(frames[0][i], frames[1][i])) << "frame " << i;
  }
}

}  // namespace
