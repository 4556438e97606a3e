// Whole-text run maps that many texts hold alike are kept once: formats
// with equal maps share one block, a change gives a format its own again,
// maps of several runs keep their own, and the kept values per kind are
// bounded. A text sprite shares its runs when it lays out and writes the
// same SVG as one that holds its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RSharedRunMaps.h"
#include "render/RSpriteTextFormat.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RSvgDocument.h"
#include "RTextLayoutTestFixture.h"

namespace {

TEST(RSharedRunMapsTest, EqualWholeTextMapsShareOneBlockUntilOneChanges) {
  RSharedRunMaps::StartOver();
  RSpriteTextFormat a;
  RSpriteTextFormat b;
  for (RSpriteTextFormat* f : {&a, &b}) {
    f->mpTextColor[0] = RColorRGBA(12, 34, 56, 255);
    f->mpTextFont[0] = u"SharedRunsTestFamily";
    f->mpBold[0] = true;
  }
  RSharedRunMaps::Share(a);
  RSharedRunMaps::Share(b);
  EXPECT_TRUE(a.mpTextColor.IsShared());
  EXPECT_TRUE(b.mpTextFont.IsShared());
  const RSpriteTextFormat& ca = a;
  const RSpriteTextFormat& cb = b;
  EXPECT_EQ(&*ca.mpTextColor.begin(), &*cb.mpTextColor.begin());
  EXPECT_EQ(&*ca.mpTextFont.begin(), &*cb.mpTextFont.begin());
  EXPECT_EQ(ca.mpTextFont.begin()->second, u"SharedRunsTestFamily");

  // A change copies first: the other format keeps the shared value.
  a.mpTextColor[0] = RColorRGBA(1, 2, 3, 255);
  EXPECT_FALSE(a.mpTextColor.IsShared());
  EXPECT_TRUE(b.mpTextColor.IsShared());
  EXPECT_EQ(cb.mpTextColor.begin()->second, RColorRGBA(12, 34, 56, 255));
  b.mpTextFont[5] = u"Other";
  EXPECT_EQ(a.mpTextFont.size(), 1u);
  EXPECT_EQ(b.mpTextFont.size(), 2u);
}

TEST(RSharedRunMapsTest, MapsOfSeveralRunsOrNotAtZeroKeepTheirOwn) {
  RSpriteTextFormat f;
  f.mpTextHeight[0] = 17.5f;
  f.mpTextHeight[4] = 30.0f;
  f.mpUnderline[3] = true;
  RSharedRunMaps::Share(f);
  EXPECT_FALSE(f.mpTextHeight.IsShared());
  EXPECT_FALSE(f.mpUnderline.IsShared());
  EXPECT_EQ(f.mpTextHeight.size(), 2u);
}

TEST(RSharedRunMapsTest, KeepsAtMostSoManyValuesOfAKind) {
  RSharedRunMaps::StartOver();
  constexpr int kValues = 3 * static_cast<int>(RSharedRunMaps::kPerKind);
  std::vector<RSpriteTextFormat> formats(kValues);
  size_t shared = 0;
  for (int i = 0; i < kValues; ++i) {
    formats[i].mpHyperlink[0] = u"https://example.org/bound/" + RStringUtils::ToUTF16(std::to_string(i));
    RSharedRunMaps::Share(formats[i]);
    const RSpriteTextFormat& f = formats[i];
    shared += f.mpHyperlink.IsShared() ? 1 : 0;
    EXPECT_EQ(f.mpHyperlink.begin()->second,
              u"https://example.org/bound/" + RStringUtils::ToUTF16(std::to_string(i)));
  }
  EXPECT_EQ(shared, RSharedRunMaps::kPerKind);
  // After a new start the next values are kept again; the first ones still
  // answer their values.
  RSharedRunMaps::StartOver();
  RSpriteTextFormat late;
  late.mpHyperlink[0] = u"https://example.org/late";
  RSharedRunMaps::Share(late);
  EXPECT_TRUE(late.mpHyperlink.IsShared());
  const RSpriteTextFormat& first = formats[0];
  EXPECT_EQ(first.mpHyperlink.begin()->second, u"https://example.org/bound/0");
}

using SharedRunsSpriteTest = TextLayoutTest;

TEST_F(SharedRunsSpriteTest, CaptionsShareTheirLookAndWriteTheSameSvg) {
  RSharedRunMaps::StartOver();
  auto make = [] {
    auto sprite = std::make_unique<RSpriteTextSingleline>();
    sprite->SetFade(false);
    sprite->SetText(u"Open map");
    sprite->SetTextHeight(21);
    sprite->SetTextColor(RColorRGBA(20, 20, 20, 255));
    sprite->SetPosition(10, 20);
    return sprite;
  };
  auto a = make();
  auto b = make();
  // The layout as it stood before sharing: its own runs, laid out directly.
  auto own = make();
  own->layout.Update(false);
  EXPECT_FALSE(own->layout.format.mpTextColor.IsShared());
  const float width = a->GetTextWidth();
  b->GetTextWidth();
  EXPECT_EQ(width, own->layout.GetWidth());
  // Read through const references: a writable access makes a copy.
  const RSpriteTextFormat& fa = a->layout.format;
  const RSpriteTextFormat& fb = b->layout.format;
  EXPECT_TRUE(fa.mpTextColor.IsShared());
  EXPECT_TRUE(fa.mpTextHeight.IsShared());
  EXPECT_EQ(&*fa.mpTextColor.begin(), &*fb.mpTextColor.begin());
  auto svgOf = [](RSpriteTextSingleline& sprite) {
    RSvgDocument svg(RRectF{0, 0, 400, 600}, RColorRGBA(255, 255, 255, 255));
    sprite.ExportSvg(RRectF{0, 0, 400, 600}, 1.0f, &svg.GetRoot());
    return RStringUtils::ToUTF8(svg.GetRoot().ToString(true, true));
  };
  EXPECT_EQ(svgOf(*a), svgOf(*own));
  // A new colour on one caption leaves the other's.
  a->SetTextColor(RColorRGBA(200, 0, 0, 255));
  EXPECT_EQ(b->GetTextColor(), RColorRGBA(20, 20, 20, 255));
  EXPECT_EQ(a->GetTextColor(), RColorRGBA(200, 0, 0, 255));
}

}  // namespace
