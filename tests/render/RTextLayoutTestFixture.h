#pragma once
// Shared set-up of the text layout tests: the font families of the asset
// pack with their fallback ranges, and small helpers that lay a text out.
#include <gtest/gtest.h>

#include <string>

#include "render/RFont.h"
#include "render/RTextLayoutKinds.h"

class TextLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }

  // A multi-line layout of the text, wrapped at `wrap`, laid out.
  static void LayOut(RTextLayoutMLineMFormat& layout, const std::u16string& text,
                     float wrap = RTextLayoutBase::kNoWrap) {
    layout.fWrapWidth = wrap;
    layout.SetText(text);
    layout.Update(true);
  }
  static float Width(const std::u16string& text) {
    RTextLayout1Line1Format layout;
    layout.SetText(text);
    layout.Update(false);
    return layout.GetWidth();
  }
  // The text of each line, by key.
  static std::u16string LineText(const RTextLayoutBase& layout, uint32_t key) {
    auto it = layout.mpLines.find(key);
    if (it == layout.mpLines.end()) return u"<none>";
    auto next = std::next(it);
    const size_t end = next == layout.mpLines.end() ? layout.sText.size() : next->first;
    return layout.sText.substr(key, end - key);
  }
  static std::u16string FamilyOf(const RTextLayoutRun& run) {
    return run.family ? run.family->GetName() : u"<null>";
  }
};
