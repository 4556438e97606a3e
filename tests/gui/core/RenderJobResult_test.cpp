// A finished render job's picture waits with its panel until it is taken
// once, and goes with the job: a new job, a release or the panel's end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RPanelSnapshots.h"
#include "render/RBitmap.h"

namespace {

RImg::RBitmap* Picture() {
  auto* pixels = static_cast<uint8_t*>(calloc(4 * 4 * 4, 1));
  auto* bitmap = new RImg::RBitmap();
  EXPECT_TRUE(bitmap->SetData(pixels, 4, 4, 3, u"render", false));
  return bitmap;
}

}  // namespace

TEST(RenderJobResult, ItIsTakenOnceAndGoesWithItsJob) {
  struct Row {
    const char* name;
    std::function<void(RGUIPanel&)> between;  // after the result was left
    bool kept;
  };
  const Row rows[] = {
      {"nothing", [](RGUIPanel&) {}, true},
      {"a new render job", [](RGUIPanel& p) { p.StartRenderJob(1, 0, 0, nullptr, 0, 0, 0, nullptr, 0); },
       false},
      {"the job released", [](RGUIPanel& p) { p.ReleaseSnapshotJob(); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RGUIPanel panel(false);
    RGUIPanel other(false);
    EXPECT_EQ(TakeRenderJobResult(&panel), nullptr);
    RImg::RBitmap* left = Picture();
    SetRenderJobResult(&panel, left);
    row.between(panel);
    EXPECT_EQ(TakeRenderJobResult(&other), nullptr);
    std::unique_ptr<RImg::RBitmap> taken(TakeRenderJobResult(&panel));
    EXPECT_EQ(taken.get(), row.kept ? left : nullptr);
    EXPECT_EQ(TakeRenderJobResult(&panel), nullptr);
  }
  // A result never taken is freed with its panel (the leak check sees it).
  {
    RGUIPanel panel(false);
    SetRenderJobResult(&panel, Picture());
  }
}
