// The layout frame: format setters and their dirty bits, the single-line
// kinds' overrides, origin and update, text edits and the GPU record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "render/RTexture.h"
#include "RTextLayoutTestFixture.h"

namespace {

using Base = RTextLayoutBase;

class RTextLayoutFrameTest : public TextLayoutTest {};

TEST_F(RTextLayoutFrameTest, RangeSettersUseTheRangeRuleOrTheFromRuleAtTheEnd) {
  RTextLayoutMLineMFormat layout;
  layout.SetText(u"0123456789");
  layout.Update(false);
  layout.SetBoldRange(true, 2, 3);
  EXPECT_EQ(layout.format.mpBold, (RRunMap<bool>{{2, true}, {5, false}}));
  EXPECT_EQ(layout.iDirty, Base::kDirtyAll);
  layout.format.mpBold = {{2, false}, {7, true}, {9, false}};
  layout.SetBoldRange(true, 2, 8);  // reaches the end: later runs go
  EXPECT_EQ(layout.format.mpBold, (RRunMap<bool>{{2, true}}));
  EXPECT_EQ(layout.uFirstDirtyChar, 2u);

  struct Case {
    const char* name;
    void (*set)(RTextLayoutBase&);
    int32_t bits;
  };
  const Case cases[] = {
      {"underline", [](Base& l) { l.SetUnderlineRange(true, 1, 2); }, Base::kDirtyUnderlines},
      {"strike-out", [](Base& l) { l.SetStrikeOutRange(true, 1, 2); }, Base::kDirtyStrikeOuts},
      {"colour", [](Base& l) { l.SetTextColorRange({1, 2, 3, 4}, 1, 2); }, 1 | 2 | 4},
      {"selection", [](Base& l) { l.SetSelectionColorRange({9, 9, 9, 9}, 1, 2); },
       Base::kDirtySelection},
      {"height", [](Base& l) { l.SetTextHeightRange(40.0f, 1, 2); }, Base::kDirtyAll},
      {"alignment", [](Base& l) { l.SetAlignment(2); }, Base::kDirtyAlignment},
      {"whole colour", [](Base& l) { l.SetTextColor({1, 2, 3, 4}); }, 1 | 2 | 4},
  };
  for (const Case& c : cases) {
    RTextLayoutMLineMFormat fresh;
    fresh.SetText(u"abcdef");
    fresh.Update(false);
    c.set(fresh);
    EXPECT_EQ(fresh.iDirty, c.bits) << c.name;
  }
}

TEST_F(RTextLayoutFrameTest, WholeSettersReportChangesAndSetBitsOnlyForThem) {
  RTextLayoutMLineMFormat layout;
  layout.SetText(u"abc");
  layout.Update(false);
  EXPECT_TRUE(layout.SetUnderline(true));
  EXPECT_EQ(layout.iDirty, Base::kDirtyUnderlines);
  layout.Update(false);
  EXPECT_FALSE(layout.SetUnderline(true));
  EXPECT_EQ(layout.iDirty, 0);

  // Equal maps: the scalars of the argument are not taken either.
  RSpriteTextFormat other = layout.format;
  other.cDefaultTextColor = {200, 0, 0, 255};
  layout.SetFormat(other);
  EXPECT_EQ(layout.iDirty, 0);
  EXPECT_EQ(layout.format.cDefaultTextColor, RSpriteTextFormat::kDefaultTextColor);

  layout.SetBreakAnywhere(false);  // unchanged, still a full relayout
  EXPECT_EQ(layout.iDirty, Base::kDirtyAll);
}

TEST_F(RTextLayoutFrameTest, SingleLineKindsIgnoreRangesButTakeWholeValuesAndFontRanges) {
  RTextLayout1Line1Format layout;
  layout.SetText(u"Hello world");
  layout.Update(false);
  layout.SetBoldRange(true, 0, 3);
  layout.SetTextColorRange({1, 1, 1, 1}, 0, 3);
  layout.SetBreakAnywhere(true);
  EXPECT_TRUE(layout.format.mpBold.empty());
  EXPECT_FALSE(layout.bBreakAnywhere);
  EXPECT_EQ(layout.iDirty, 0);
  EXPECT_TRUE(layout.SetBold(true));
  EXPECT_EQ(layout.format.mpBold, (RRunMap<bool>{{0, true}}));

  layout.SetFontRange(u"LiberationSerif", 6, 2);
  EXPECT_EQ(layout.GetFontNameAt(6), u"LiberationSerif");
  EXPECT_EQ(layout.GetFontNameAt(8), u"LiberationSans");
  RSpriteTextFormat italic;
  italic.mpItalic[0] = true;
  EXPECT_TRUE(layout.ApplyFormatRange(italic, 0, 2));
  EXPECT_EQ(layout.format.mpItalic, (RRunMap<bool>{{0, true}, {2, false}}));

  // Truncating to 0 leaves one font run and no hyperlink.
  layout.format.mpHyperlink[3] = u"https://example.org";
  layout.TruncateRuns(0);
  EXPECT_TRUE(layout.format.mpHyperlink.empty());
  EXPECT_EQ(layout.format.mpTextFont, (RRunMap<std::u16string>{{0, u"LiberationSans"}}));
}

TEST_F(RTextLayoutFrameTest, SetOriginStoresAlwaysAndReportsChangesFromOneMillionth) {
  RTextRender1Line1Format layout;
  EXPECT_FALSE(layout.SetOrigin(5.0f, 6.0f));  // no line yet, still stored
  EXPECT_EQ(layout.fOriginX, 5.0f);
  layout.SetText(u"abc");
  EXPECT_TRUE(layout.Update(false));
  EXPECT_TRUE(layout.gpuCache.Get().bRebuild);
  const RTextLayoutLine& line = layout.mpLines.begin()->second;
  EXPECT_EQ(line.x, 5.0f);
  EXPECT_EQ(line.y, 6.0f);

  layout.gpuCache.Get().bRebuild = false;
  layout.mpLines.begin()->second.x = 0.0f;
  EXPECT_FALSE(layout.SetOrigin(5.0f, 6.0f));
  EXPECT_EQ(line.x, 5.0f);  // moved back although unchanged
  EXPECT_FALSE(layout.SetOrigin(5.0000001f, 6.0f));
  EXPECT_FALSE(layout.gpuCache.Get().bRebuild);
  EXPECT_TRUE(layout.SetOrigin(std::numeric_limits<float>::quiet_NaN(), 6.0f));
  EXPECT_TRUE(layout.gpuCache.Get().bRebuild);

  layout.SetOrigin(1.0f, 1.0f);
  layout.gpuCache.Get().bRebuild = false;
  EXPECT_FALSE(layout.Update(false));
  EXPECT_FALSE(layout.gpuCache.Get().bRebuild);
}

TEST_F(RTextLayoutFrameTest, EditsFollowTheirClampingRules) {
  RTextLayoutMLineMFormat layout;
  EXPECT_TRUE(layout.SetText(u"abcde"));
  layout.Update(false);
  EXPECT_FALSE(layout.SetText(u"abcde"));
  EXPECT_EQ(layout.iDirty, 0);
  // The whole-text form lowers the first dirty character even unchanged.
  EXPECT_EQ(layout.uFirstDirtyChar, 0u);
  layout.Update(true);

  layout.InsertText(u"XY", 99);
  EXPECT_EQ(layout.sText, u"abcdeXY");
  EXPECT_EQ(layout.uFirstDirtyChar, 5u);
  layout.Update(false);
  layout.DeleteText(3, 10);
  EXPECT_EQ(layout.sText, u"abc");
  layout.InsertText(u"12", 1);
  EXPECT_EQ(layout.sText, u"a12bc");
  layout.DeleteText(1, 2);
  EXPECT_EQ(layout.sText, u"abc");
  layout.TruncateText(7);
  EXPECT_EQ(layout.sText, u"abc");
  layout.AppendText(u"d");
  layout.Update(false);
  EXPECT_EQ(layout.sText, u"abcd");
  EXPECT_EQ(layout.mpRuns.size(), 1u);
  EXPECT_EQ(layout.mpRuns.begin()->second.last, 3u);

  EXPECT_EQ(layout.Find(u"BC", 0, false, true), 1);
  EXPECT_EQ(layout.Find(u"BC", 0, true, true), -1);
  EXPECT_EQ(layout.Find(u"a", 9, true, true), -1);
  EXPECT_EQ(layout.Find(u"a", 9, true, false), 0);
}

TEST_F(RTextLayoutFrameTest, UpdateRelaysFromTheEditedRunOnly) {
  RTextLayoutMLineMFormat layout;
  LayOut(layout, u"one two\nthree four\nfive six\nseven");
  const auto first = layout.mpRuns.begin();
  const RTextLayoutRun* kept = &first->second;
  layout.InsertText(u"!", 30);
  layout.Update(false);
  EXPECT_EQ(&layout.mpRuns.begin()->second, kept);  // runs before the edit stay
  EXPECT_EQ(LineText(layout, 28), u"se!ven");
  EXPECT_EQ(layout.uFirstDirtyChar, RTextLayoutMLineMFormat::kNoDirtyChar);
}

TEST_F(RTextLayoutFrameTest, AnEmptiedTextGivesItsBuffersBack) {
  const size_t queued = GetGLQueueSizes().vertexBuffers;
  RTextRender1Line1Format layout;
  layout.SetText(u"label");
  layout.Update(false);
  layout.gpuCache.Get().uPositionBuffer = 70001;
  layout.gpuCache.Get().uTexCoordBuffer = 70002;
  layout.gpuCache.Get().uColorBuffer = 70003;
  layout.SetText(u"");
  EXPECT_TRUE(layout.Update(false));
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, queued + 3);
  // The record went with its buffers; a new one is built before drawing.
  EXPECT_EQ(layout.gpuCache.Find(), nullptr);
  EXPECT_EQ(layout.gpuCache.Get().uPositionBuffer, kNoBuffer);
  EXPECT_TRUE(layout.gpuCache.Get().bRebuild);

  // Reset and destruction release, a copy shares nothing.
  layout.gpuCache.Get().uPositionBuffer = 70004;
  RTextRender1Line1Format copy = layout;
  EXPECT_EQ(copy.gpuCache.Find(), nullptr);
  layout.gpuCache.Reset();
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, queued + 4);
  {
    RTextGpuCache cache;
    cache.uTexCoordBuffer = 70005;
  }
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, queued + 5);
  DeleteQueuedVertexBuffers();  // off the main thread: stays queued, harmless
}

// A text shown whole (a map's laid-out titles) holds its range without a
// block; a scrolled range or a record makes one, and a record's release
// puts a range that fits back into the holder's word.
TEST(RTextGpuCacheHolderTest, ARangeShownWholeIsHeldWithoutABlock) {
  struct Case {
    RTextVisibleLines range;
    bool block;
  };
  const Case cases[] = {
      {{true, 0, 0, 0}, false},          // one line
      {{true, 0, 57, 0}, false},         // lines up to the one at 57
      {{true, 0, 0xffffffffu, 0}, false},
      {{true, 3, 57, 0}, true},          // scrolled past the first line
      {{true, 0, 57, 12}, true},         // quads before the first
      {{false, 0, 0, 5}, true},          // nothing in view, a quad count
      {{}, false},                       // no range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range.uFirstVisibleLine << ' ' << c.range.uLastVisibleLine
                                    << ' ' << c.range.uFirstQuadIndex);
    RTextGpuCacheHolder holder;
    holder.SetVisible({true, 2, 9, 4});
    ASSERT_TRUE(holder.HoldsBlock());
    holder.SetVisible(c.range);
    EXPECT_EQ(holder.HoldsBlock(), c.block);
    const RTextVisibleLines read = holder.Visible();
    EXPECT_EQ(read.bHasVisibleLines, c.range.bHasVisibleLines);
    EXPECT_EQ(read.uFirstVisibleLine, c.range.uFirstVisibleLine);
    EXPECT_EQ(read.uLastVisibleLine, c.range.uLastVisibleLine);
    EXPECT_EQ(read.uFirstQuadIndex, c.range.uFirstQuadIndex);
    // The record takes the range in; released, the block goes when the
    // range fits the word.
    const RTextGpuCache& cache = holder.Get();
    EXPECT_TRUE(holder.HoldsBlock());
    EXPECT_EQ(cache.uLastVisibleLine, c.range.uLastVisibleLine);
    EXPECT_TRUE(holder.Release());
    EXPECT_EQ(holder.HoldsBlock(), c.block);
    EXPECT_EQ(holder.Visible().uLastVisibleLine, c.range.uLastVisibleLine);
  }
}

TEST_F(RTextLayoutFrameTest, UsesShapedFontForAnyRightToLeftRun) {
  RTextLayout1Line1Format layout;
  layout.SetText(u"abc \u05D0\u05D1");  // Hebrew, not a shaped font
  layout.Update(false);
  EXPECT_TRUE(layout.UsesShapedFont());
  layout.SetText(u"abc");
  layout.Update(false);
  EXPECT_FALSE(layout.UsesShapedFont());
  EXPECT_FALSE(layout.UsesCjkFont());
}

// The holder keeps the range in view and the GPU record in one block made
// when either is first needed and given back when neither is left; random
// work on it answers as a model that always holds both.
TEST(RTextGpuCacheHolderTest, AHolderAnswersAsOneThatAlwaysHoldsItsRecordAndRange) {
  struct Model {
    RTextVisibleLines visible;
    bool hasCache = false;
    RTextVisibleLines cacheRange;
    bool rebuild = false;
    bool extra = false;
  };
  auto same = [](const RTextVisibleLines& a, const RTextVisibleLines& b) {
    return a.bHasVisibleLines == b.bHasVisibleLines && a.uFirstVisibleLine == b.uFirstVisibleLine &&
           a.uLastVisibleLine == b.uLastVisibleLine && a.uFirstQuadIndex == b.uFirstQuadIndex;
  };
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto holder = std::make_unique<RTextGpuCacheHolder>();
    Model model;
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      const int op = static_cast<int>(random() % 9);
      switch (op) {
        case 0:
        case 1: {
          RTextVisibleLines v;
          if (random() % 3 != 0) {
            v.bHasVisibleLines = random() % 4 != 0;
            v.uFirstVisibleLine = static_cast<uint32_t>(random() % 5);
            v.uLastVisibleLine = static_cast<uint32_t>(random() % 9);
            v.uFirstQuadIndex = static_cast<uint32_t>(random() % 40);
          }
          holder->SetVisible(v);
          model.visible = v;
          if (model.hasCache) model.cacheRange = v;
          break;
        }
        case 2: {
          RTextGpuCache& cache = holder->Get();
          if (!model.hasCache) {
            model.hasCache = true;
            model.rebuild = true;
            model.cacheRange = model.visible;
          }
          if (random() % 2 == 0) {
            cache.bRebuild = false;
            model.rebuild = false;
          }
          break;
        }
        case 3: {
          const bool went = holder->Release();
          EXPECT_EQ(went, model.hasCache && !model.extra);
          if (went) model.hasCache = false;
          break;
        }
        case 4:
          holder->Reset();
          model.visible.uFirstQuadIndex = 0;
          if (model.hasCache) {
            model.cacheRange.uFirstQuadIndex = 0;
            model.rebuild = false;
          }
          break;
        case 5:
          holder->MarkRebuild();
          if (model.hasCache) model.rebuild = true;
          break;
        case 6: {
          // Assigned from another: as a Reset; a copy starts with nothing.
          RTextGpuCacheHolder other;
          if (random() % 2 == 0) other.SetVisible({true, 1, 2, 3});
          *holder = other;
          model.visible.uFirstQuadIndex = 0;
          if (model.hasCache) {
            model.cacheRange.uFirstQuadIndex = 0;
            model.rebuild = false;
          }
          const RTextGpuCacheHolder copy(*holder);
          EXPECT_EQ(copy.Find(), nullptr);
          EXPECT_TRUE(copy.Visible().IsNone());
          break;
        }
        case 7:
          // Sprites handed from outside keep the record.
          if (RTextGpuCache* cache = holder->Find()) {
            model.extra = random() % 2 == 0;
            cache->mpExtraSpriteCounts.clear();
            if (model.extra) cache->mpExtraSpriteCounts[0] = 1;
          }
          break;
        default:
          if (random() % 10 == 0) {
            holder = std::make_unique<RTextGpuCacheHolder>();
            model = Model();
          }
          break;
      }
      if (!model.hasCache) model.extra = false;
      EXPECT_TRUE(same(holder->Visible(), model.visible));
      ASSERT_EQ(holder->Find() != nullptr, model.hasCache);
      // A block only for the record or a range the holder's word cannot hold.
      const bool inWord = model.visible.bHasVisibleLines && model.visible.uFirstVisibleLine == 0 &&
                          model.visible.uFirstQuadIndex == 0;
      EXPECT_EQ(holder->HoldsBlock(), model.hasCache || (!model.visible.IsNone() && !inWord));
      if (model.hasCache) {
        const RTextGpuCache& cache = *holder->Find();
        RTextVisibleLines inCache{cache.bHasVisibleLines, cache.uFirstVisibleLine,
                                  cache.uLastVisibleLine, cache.uFirstQuadIndex};
        EXPECT_TRUE(same(inCache, model.cacheRange));
        EXPECT_EQ(cache.bRebuild, model.rebuild);
      }
    }
    if (RTextGpuCache* cache = holder->Find()) cache->mpExtraSpriteCounts.clear();
  }
}

}  // namespace
