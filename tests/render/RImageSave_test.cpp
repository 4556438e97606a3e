/*
 * Saves small bitmaps to a temporary folder and checks the files, the job results and what happens
 * to files that were there before. The fixture fills an 8x6 bitmap for each test and installs
 * FakePdfWriter, which notes the JPEG it receives in two globals and writes a short marker as the
 * PDF. Saves with a live target wait in FakeShell until RunJobs, while SaveToFile and saves
 * without such a target finish before they return. Several tests count the files in the folder or
 * read old content back, so a leftover temporary file or a damaged target shows up.
 */
#include "render/RImageSave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/FakeShell.h"
#include "ImageFixtures.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RBitmap.h"
#include "render/RGLCaps.h"
#include "render/RImg.h"

namespace {

using namespace ImageFixtures;

std::u16string U16(const std::string& path) { return RStringUtils::ToUTF16(path); }

// Replaces the bitmap's pixels with the Corners pattern. The malloc block passes to the bitmap and
// is not freed here. A failed ASSERT leaves only this helper, so the calling test carries on.
void Fill(RBitmap& bitmap, int width, int height, int pixelType = kPixelTypeRGB) {
  const int channels = BytesPerPixel(pixelType);
  std::vector<uint8_t> pixels = Corners(width, height, channels);
  auto* copy = static_cast<uint8_t*>(malloc(pixels.size()));
  memcpy(copy, pixels.data(), pixels.size());
  ASSERT_TRUE(bitmap.SetData(copy, width, height, pixelType, nullptr, false));
}

std::vector<std::u16string> FilesIn(const std::string& folder) {
  std::vector<std::u16string> files;
  RFile::ListFolder(U16(folder), files, false, false, true, nullptr, nullptr, true);
  return files;
}

// The PDF writer the export installs: records what it was given.
std::u16string g_pdfJpeg;
// Has to be noted during the writer call, because the JPEG is deleted before the save returns.
bool g_pdfJpegExisted = false;
bool FakePdfWriter(const std::u16string& pdfPath, const std::u16string& jpegPath, int32_t,
                   int32_t, RProcessInterface::Key) {
  g_pdfJpeg = jpegPath;
  g_pdfJpegExisted = RFile::FileExists(jpegPath);
  // The marker text lets a test tell a PDF written here from older content, and the write's own
  // result decides whether the save succeeds.
  return RFile::WriteTextFileA(pdfPath, "%PDF-1.1 fake");
}

class RImageSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RDevice::SetMainThreadId(0);
    RGLCaps::SetQuitting(true);  // no uploads here
    FakeShell::Install();
    SetJpegAsPdfWriter(&FakePdfWriter);
    folder = TestEnv::MakeTempDir("save");
    Fill(bitmap, 8, 6);
  }
  void TearDown() override {
    // The writer and the quitting flag are global, so both are put back for the tests that follow.
    SetJpegAsPdfWriter(nullptr);
    FakeShell::Uninstall();
    RGLCaps::SetQuitting(false);
  }
  std::string folder;
  RBitmap bitmap;
};

TEST_F(RImageSaveTest, TheFormatFollowsTheExtensionInAnyCase) {
  struct Case {
    const char* name;
    // A std::string rather than a char pointer, since the TGA prefix starts with zero bytes and
    // needs its explicit length of 3.
    std::string magic;
  } cases[] = {{"a.jpg", "\xFF\xD8"},        {"b.JPEG", "\xFF\xD8"},   {"c.jfif", "\xFF\xD8"},
               {"d.jpe", "\xFF\xD8"},        {"e.png", "\x89PNG"},      {"f.Bmp", "BM"},
               {"g.dib", "BM"},              {"h.tga", std::string("\0\0\x0A", 3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    ASSERT_TRUE(bitmap.SaveToFile(U16(path), 90, nullptr));
    EXPECT_EQ(TestEnv::ReadBytes(path).substr(0, c.magic.size()), c.magic);
  }
  // Only the targets are left: no temporary files.
  EXPECT_EQ(FilesIn(folder).size(), std::size(cases));
  EXPECT_EQ(ImageFileKindOf(u"x.webp"), RImageFileKind::Unknown);
  EXPECT_EQ(ImageFileKindOf(u"noextension"), RImageFileKind::Unknown);
}

TEST_F(RImageSaveTest, AFailedSaveLeavesTheExistingFileAsItWas) {
  // No writer exists for .webp, so this save is refused by its extension, whereas the PNG below is
  // refused only because of the cancel request.
  const std::string webp = WriteFile(folder, "old.webp", "old webp");
  EXPECT_FALSE(bitmap.SaveToFile(U16(webp), 90, nullptr));
  EXPECT_EQ(TestEnv::ReadBytes(webp), "old webp");

  // Cancelled by the user while the writer works.
  const std::string png = WriteFile(folder, "old.png", "old png");
  RProcessInterface job;
  // The request is made before the save starts, so the outcome does not depend on timing.
  RProcessInterface::RequestCancel(job.GetKey());
  EXPECT_FALSE(bitmap.SaveToFile(U16(png), 90, job.GetKey()));
  EXPECT_EQ(TestEnv::ReadBytes(png), "old png");
  // For a live target the refusal comes as the job's failure.
  EXPECT_TRUE(bitmap.SaveImageFile(U16(webp), 90, 1, 2, FakeShell::Receiver(), true));
  EXPECT_EQ(FakeShell::RunJobs(), std::vector<int32_t>{RProcessInterface::kFailed});
  EXPECT_EQ(TestEnv::ReadBytes(webp), "old webp");

  RBitmap empty;
  EXPECT_FALSE(empty.SaveToFile(U16(png), 90, nullptr));
  // Just old.webp and old.png remain, so none of the failed saves left a temporary file.
  EXPECT_EQ(FilesIn(folder).size(), 2u);
}

TEST_F(RImageSaveTest, ASaveReportsItsSizeAndFileToTheJob) {
  RProcessInterface job;
  // Neither new nor deeper exists yet, so the save must create both. The message then shows the
  // file name without its folders.
  ASSERT_TRUE(bitmap.SaveToFile(U16(folder + "/new/deeper/shot.bmp"), 100, job.GetKey()));
  EXPECT_EQ(RProcessInterface::GetTitle(job.GetKey()), u"Saving Image (8 x 6)");
  EXPECT_EQ(RProcessInterface::GetMessage(job.GetKey()), u"shot.bmp");
}

TEST_F(RImageSaveTest, ABackgroundSaveWritesItsOwnCopyOfThePixels) {
  RInput* target = FakeShell::Receiver();
  const std::string path = folder + "/background.png";
  ASSERT_TRUE(bitmap.SaveImageFile(U16(path), 100, 41, 42, target, false));
  EXPECT_FALSE(RFile::FileExists(U16(path)));  // not yet: the job has not run
  // Meanwhile the bitmap changes and lets its pixels go.
  memset(bitmap.GetPixels(), 0, static_cast<size_t>(bitmap.GetPixelSize()));
  bitmap.Unload(false);
  EXPECT_EQ(FakeShell::RunJobs(), std::vector<int32_t>{RProcessInterface::kFinished});
  RBitmap saved;
  ASSERT_TRUE(saved.Load1(U16(path), nullptr));
  // PNG is lossless, so the first pixel can be compared with a tolerance of 0.
  EXPECT_TRUE(Near(saved.GetPixels(), kRed, 0));  // the pixels as they were
}

TEST_F(RImageSaveTest, WithoutALiveTargetTheSaveRunsAtOnce) {
  // The address of a plain int was never registered as a receiver, so the save must recognise it
  // as not live without using it as an RInput.
  int notAReceiver = 0;
  const std::string path = folder + "/now.bmp";
  EXPECT_TRUE(bitmap.SaveImageFile(U16(path), 90, 1, 2, reinterpret_cast<RInput*>(&notAReceiver),
                                   true));
  EXPECT_TRUE(RFile::FileExists(U16(path)));
  EXPECT_EQ(FakeShell::JobCount(), 0u);
  // SaveJPG and SavePNG put their own extension on the path.
  EXPECT_TRUE(bitmap.SaveJPG(U16(folder + "/preview.xml"), 100, 0, 0, nullptr));
  EXPECT_TRUE(RFile::FileExists(U16(folder + "/preview.jpg")));
  EXPECT_TRUE(bitmap.SavePNG(U16(folder + "/page"), 0, 0, nullptr));
  EXPECT_TRUE(RFile::FileExists(U16(folder + "/page.png")));
}

TEST_F(RImageSaveTest, APdfWrapsATemporaryJpegThatIsRemovedAfterwards) {
  const std::u16string work = RFile::CombinePath(RFile::GetAppDataFolder(), u".TEMP");
  // The work file that a PDF save prefers for its JPEG when nobody else holds it.
  const std::u16string busy = RFile::CombinePath(work, u"TempFileForSavingPDF.jpg");
  const std::string pdf = folder + "/map.pdf";
  ASSERT_TRUE(bitmap.SaveToFile(U16(pdf), 90, nullptr));
  EXPECT_EQ(g_pdfJpeg, busy);
  EXPECT_TRUE(g_pdfJpegExisted);
  EXPECT_FALSE(RFile::FileExists(busy));
  EXPECT_EQ(TestEnv::ReadBytes(pdf), "%PDF-1.1 fake");

  // While another save uses the work file, the JPEG goes beside the target.
  ASSERT_TRUE(RFile::WriteTextFileA(busy, "in use"));
  // With temp0.jpg taken as well, the search must move on to temp1.jpg instead of overwriting the
  // user's file.
  WriteFile(folder, "temp0.jpg", "the user's file");
  ASSERT_TRUE(bitmap.SaveToFile(U16(pdf), 90, nullptr));
  EXPECT_EQ(g_pdfJpeg, U16(folder + "/temp1.jpg"));
  EXPECT_FALSE(RFile::FileExists(g_pdfJpeg));
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/temp0.jpg"), "the user's file");
  EXPECT_TRUE(RFile::FileExists(busy));
  // This file lies in the application data folder, not the test's own, and left there it would
  // push later PDF saves onto the fallback name.
  RFile::DeleteFile(busy);

  // Without a PDF writer the save fails and the old file stays.
  SetJpegAsPdfWriter(nullptr);
  EXPECT_FALSE(bitmap.SaveToFile(U16(pdf), 90, nullptr));
  EXPECT_EQ(TestEnv::ReadBytes(pdf), "%PDF-1.1 fake");
}

TEST_F(RImageSaveTest, BitmapsBecomeFileBytesAndBase64) {
  const std::string path = folder + "/data/inline.png";
  std::unique_ptr<uint8_t[]> bytes;
  uint64_t size = 0;
  // The call leaves the encoded file at the path and also returns its bytes, so the two can be
  // compared directly.
  ASSERT_TRUE(bitmap.ToImageFileBytes(U16(path), nullptr, bytes, size));
  const std::string file = TestEnv::ReadBytes(path);
  ASSERT_EQ(size, file.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), size), file);
  EXPECT_EQ(bitmap.GetPixels(), nullptr);  // unloaded afterwards

  // The previous call unloaded the pixels, so the bitmap needs new ones before it can be encoded
  // again.
  Fill(bitmap, 2, 2);
  std::u16string text;
  ASSERT_TRUE(bitmap.ToBase64(U16(path), nullptr, text));
  std::string expected;
  // Both temporary strings live until the end of this statement, so the data pointer stays valid
  // during the call.
  RStringUtils::Base64Encode(TestEnv::ReadBytes(path).data(), TestEnv::ReadBytes(path).size(),
                             expected);
  EXPECT_EQ(text, RStringUtils::ToUTF16(expected));
  // ToBase64 unloads the pixels too, so a second call has nothing to encode and fails.
  EXPECT_FALSE(bitmap.ToBase64(U16(path), nullptr, text));  // no pixels any more
}

}  // namespace
