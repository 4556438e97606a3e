/*
 * Checks the pixel resampler against direct stb_image_resize calls, and the file resizer against
 * files in a temporary folder. The pixel tests go through Resize, which turns the returned buffer
 * into a vector that can be compared with the one from Reference. Progress is seen through the
 * sleep hook: the fixture installs one that stores the progress of g_job in g_reports, so a test
 * must set g_job before it resizes with a job. A file resize with a target only queues work, which
 * FakeShell runs on RunJobs and whose messages it returns from Posts.
 */
#include "render/RImageResize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <stb/stb_image_resize.h>

#include "support/FakeShell.h"
#include "ImageFixtures.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RImg.h"

namespace {

using namespace ImageFixtures;

std::u16string U16(const std::string& path) { return RStringUtils::ToUTF16(path); }

// What the resampler writes with the given filters.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& pixels, int w, int h, int nw, int nh,
                               stbir_filter horizontal, stbir_filter vertical) {
  // Widening nw first makes the whole product size_t instead of int.
  std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 3);
  // Stride 0 tells stb that rows are packed without padding, and the linear colour space means no
  // sRGB curve is applied, so the bytes are filtered as they stand.
  stbir_resize(pixels.data(), w, h, 0, out.data(), nw, nh, 0, STBIR_TYPE_UINT8, 3,
               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, horizontal,
               vertical, STBIR_COLORSPACE_LINEAR, nullptr);
  return out;
}

std::vector<uint8_t> Resize(const std::vector<uint8_t>& pixels, int w, int h, int nw, int nh,
                            RProcessInterface::Key job = nullptr) {
  uint8_t* out = ResizeImagePixels(pixels.data(), w, h, nw, nh, 3, job);
  // A null result becomes an empty vector, so callers can test for failure with empty().
  if (!out) return {};
  std::vector<uint8_t> result(out, out + static_cast<size_t>(nw) * nh * 3);
  // The caller owns the returned buffer and must release it with free, not delete.
  free(out);
  return result;
}

// Every progress value that the job showed when the resampler paused.
std::vector<int> g_reports;
RProcessInterface::Key g_job;

class RImageResizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RDevice::SetMainThreadId(0);
    g_reports.clear();
    // The hook returns at once instead of sleeping, so a pause costs no time and leaves one entry.
    RDevice::SetSleepFunction(
        [](int64_t) { g_reports.push_back(RProcessInterface::GetProgress(g_job)); });
    FakeShell::Install();
    folder = TestEnv::MakeTempDir("resize");
  }
  void TearDown() override {
    RDevice::SetSleepFunction(nullptr);
    FakeShell::Uninstall();
  }
  std::string folder;
};

// The filter is chosen for each axis on its own: 50x40 to 120x20 widens with Catmull-Rom and
// shrinks the height with Mitchell, and 25x90 is the reverse. An unchanged side counts as not
// growing.
TEST_F(RImageResizeTest, CatmullRomWhereASideGrowsMitchellOtherwise) {
  const std::vector<uint8_t> source = SmoothImageWithEdges(50, 40);
  EXPECT_EQ(Resize(source, 50, 40, 50, 40),
            Reference(source, 50, 40, 50, 40, STBIR_FILTER_MITCHELL, STBIR_FILTER_MITCHELL));
  EXPECT_EQ(Resize(source, 50, 40, 120, 20),
            Reference(source, 50, 40, 120, 20, STBIR_FILTER_CATMULLROM, STBIR_FILTER_MITCHELL));
  EXPECT_EQ(Resize(source, 50, 40, 25, 90),
            Reference(source, 50, 40, 25, 90, STBIR_FILTER_MITCHELL, STBIR_FILTER_CATMULLROM));
  // Equal sizes are not a copy: Mitchell smooths the edges.
  EXPECT_NE(Resize(source, 50, 40, 50, 40), source);
}

TEST_F(RImageResizeTest, BadSizesGiveNothing) {
  // Twelve bytes are a full 2x2 image of 3 channels, so each call below has just one bad argument.
  const std::vector<uint8_t> source(12, 1);
  EXPECT_EQ(ResizeImagePixels(nullptr, 2, 2, 1, 1, 3, nullptr), nullptr);
  EXPECT_EQ(ResizeImagePixels(source.data(), 0, 2, 1, 1, 3, nullptr), nullptr);
  EXPECT_EQ(ResizeImagePixels(source.data(), 2, 2, 1, 0, 3, nullptr), nullptr);
  EXPECT_EQ(ResizeImagePixels(source.data(), 2, 2, 1, 1, 0, nullptr), nullptr);
}

TEST_F(RImageResizeTest, ProgressEveryTenRowsFromZeroNeverAbove100) {
  struct Case {
    int w, h, nw, nh;
    // Equals nh / 10 + 1 in integer division: 192 gives 20 and 300 gives 31.
    size_t reports;
  } cases[] = {{1000, 750, 256, 192, 20}, {100, 80, 200, 300, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nh);
    RProcessInterface job;
    g_job = job.GetKey();
    g_reports.clear();
    ASSERT_FALSE(Resize(std::vector<uint8_t>(static_cast<size_t>(c.w) * c.h * 3, 9), c.w, c.h,
                        c.nw, c.nh, job.GetKey())
                     .empty());
    ASSERT_EQ(g_reports.size(), c.reports);
    EXPECT_EQ(g_reports.front(), 0);
    for (size_t i = 1; i < g_reports.size(); ++i) EXPECT_GE(g_reports[i], g_reports[i - 1]);
    EXPECT_LE(g_reports.back(), 100);
    EXPECT_GT(g_reports.back(), 90);
  }
  // Without a job nothing is reported and nothing pauses.
  g_reports.clear();
  Resize(std::vector<uint8_t>(100 * 80 * 3, 9), 100, 80, 30, 20);
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(RImageResizeTest, ResizeWithoutTargetTellsWhetherTheDestinationWasWritten) {
  const std::string source =
      WriteFile(folder, "in.jpg", Jpeg(Corners(200, 100, 3), 200, 100, 6));
  const std::u16string destination = U16(folder + "/sub/out.png");
  // Orientation 6 turns 200x100 into 100x200; limiting the longer side to 50 divides both by 4,
  // giving 25x50. The sub folder does not exist beforehand, so the resize has to create it.
  ASSERT_TRUE(ResizeImageFile(U16(source), destination, 50, nullptr, 1, 2));
  int32_t w = 0, h = 0, type = 0;
  ASSERT_TRUE(RImg::LoadImageFileInfo(destination, w, h, type));
  EXPECT_EQ(w, 25);  // turned upright, then reduced
  EXPECT_EQ(h, 50);

  EXPECT_FALSE(ResizeImageFile(U16(folder + "/missing.jpg"), destination, 50, nullptr, 1, 2));
  const std::string kept = WriteFile(folder, "kept.webp", "old content");
  EXPECT_FALSE(ResizeImageFile(U16(source), U16(kept), 50, nullptr, 1, 2));
  EXPECT_EQ(TestEnv::ReadBytes(kept), "old content");
}

TEST_F(RImageResizeTest, AResizeWithATargetRunsAsAJobAndReportsToIt) {
  const std::string source = WriteFile(folder, "in.png", Png(Corners(40, 40, 3), 40, 40, 3));
  RInput* target = FakeShell::Receiver();
  const std::u16string destination = U16(folder + "/out.jpg");
  ASSERT_TRUE(ResizeImageFile(U16(source), destination, 20, target, 31, 32));
  // A missing source still returns true here, because with a target the result only says that the
  // job was queued; the failure arrives later as kFailed and id 32.
  ASSERT_TRUE(ResizeImageFile(U16(folder + "/missing.png"), destination, 20, target, 31, 32));
  EXPECT_FALSE(RFile::FileExists(destination));  // nothing ran yet
  EXPECT_EQ(FakeShell::RunJobs(), (std::vector<int32_t>{RProcessInterface::kFinished,
                                                        RProcessInterface::kFailed}));
  const auto posts = FakeShell::Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].id, 31);
  EXPECT_EQ(posts[0].text, destination);
  EXPECT_EQ(posts[1].id, 32);
  // The failed second job shares this destination and must not remove what the first one wrote.
  EXPECT_TRUE(RFile::FileExists(destination));
}

}  // namespace
