/*
 * Saves a bitmap's pixels as JPEG, PNG, BMP, TGA or a one-page PDF, chosen by the extension. The
 * RBitmap methods go through MakeRequest to SaveImageTask, which writes a temporary file beside
 * the target and lets Commit move it into place. SaveImageFile does this in a background job on a
 * copy of the pixels when a registered target is waiting, and otherwise on the calling thread. PDF
 * saves take a detour: WritePdf first makes a temporary JPEG and hands it to the writer installed
 * through SetJpegAsPdfWriter, without which they fail.
 */
#include "render/RImageSave.h"

#include <atomic>
#include <cstring>
#include <new>

#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RBackgroundTask.h"
#include "render/RBitmap.h"
#include "render/RBmpTgaWriter.h"
#include "render/RJpegWriter.h"
#include "render/RPngWriter.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RLang.h"

namespace {
std::atomic<RJpegAsPdfWriter> g_pdfWriter{nullptr};
std::atomic<uint64_t> g_tempCounter{0};

// A free name in the target's folder, so that the finished file can be
// renamed over the target in one step.
std::u16string TempPathBeside(const std::u16string& target) {
  // The name is taken as it stands (not decoded), so the temporary file
  // lands in the same folder whatever the name holds.
  const size_t separator = target.find_last_of(u"/\\");
  const std::u16string folder =
      separator == std::u16string::npos ? std::u16string() : target.substr(0, separator + 1);
  const std::u16string name =
      separator == std::u16string::npos ? target : target.substr(separator + 1);
  // The clock alone could give two threads the same name, so a process-wide atomic counter is
  // added. For maps/plan.png at microsecond 5000 with the counter at 1 the result is
  // maps/.plan.png.5000-1.part.
  for (;;) {
    const std::u16string candidate =
        folder + u"." + name + u"." + RStringUtils::Int64ToString(RTime::GetMicroseconds()) +
        u"-" + RStringUtils::UInt64ToString(++g_tempCounter) + u".part";
    if (!RFile::FileExists(candidate)) return candidate;
  }
}

void DeleteIfExists(const std::u16string& path) {
  if (RFile::FileExists(path)) RFile::DeleteFile(path);
}

// Moves a complete temporary file over the target, or removes it.
bool Commit(bool written, const std::u16string& temp, const std::u16string& target) {
  if (written && RFile::Move(temp, target, true, true)) return true;
  // Reached both when writing failed and when the move did, so neither a half-made nor an unplaced
  // file is left beside the target.
  DeleteIfExists(temp);
  return false;
}

// The kind comes from the caller because path is the temporary name, whose .part ending says
// nothing of the format. Quality matters to the JPEG case alone. The PNG, BMP and TGA writers
// return a number of which 0 is taken as failure, hence the comparisons.
bool WriteRaster(RImageFileKind kind, const std::u16string& path, const RSaveRequest& request,
                 int32_t width, int32_t height, RProcessInterface::Key job) {
  const uint8_t* pixels = request.pixels;
  switch (kind) {
    case RImageFileKind::Jpeg:
      return WriteJpegFile(path, pixels, width, height, request.channels, request.quality, job);
    case RImageFileKind::Png:
      return WritePngFile(path, width, height, request.channels, pixels, 0, job) != 0;
    case RImageFileKind::Bmp:
      return WriteBmpFile(path, width, height, request.channels, pixels, job) != 0;
    case RImageFileKind::Tga:
      return WriteTgaFile(path, width, height, request.channels, pixels, job) != 0;
    default:
      return false;
  }
}

// The temporary JPEG of a PDF save: in the work folder, or, while another
// save uses that one, beside the target.
std::u16string PdfTempJpegPath(const std::u16string& target) {
  const std::u16string work = RFile::CombinePath(RFile::GetAppDataFolder(), u".TEMP");
  if (!RFile::IsFolder(work)) RFile::CreateFolderTree(work);
  std::u16string temp = RFile::CombinePath(work, u"TempFileForSavingPDF.jpg");
  for (uint64_t counter = 0; RFile::FileExists(temp); ++counter) {
    temp = RFile::CombinePath(RFile::GetFolderPath(target),
                              u"temp" + RStringUtils::UInt64ToString(counter) + u".jpg");
  }
  return temp;
}

bool WritePdf(const RSaveRequest& request, int32_t width, int32_t height,
              RProcessInterface::Key job) {
  // Read once, so the pointer tested is the pointer called even if another thread installs a
  // different writer meanwhile. Without a writer the save ends before a JPEG is made.
  RJpegAsPdfWriter writer = g_pdfWriter.load();
  if (!writer) return false;
  const std::u16string jpeg = PdfTempJpegPath(request.path);
  if (!WriteJpegFile(jpeg, request.pixels, width, height, request.channels, request.quality,
                     job)) {
    DeleteIfExists(jpeg);
    return false;
  }
  bool written = false;
  if (RFile::FileExists(jpeg)) {
    if (job) {
      RProcessInterface::SetTitle(job, RLang::GetInstance().Translate(u"Generating PDF File"));
    }
    // Two temporary files are in play: the PDF goes to its own .part name and is moved by Commit,
    // while the JPEG is only its input and is deleted below whether or not the PDF succeeded.
    const std::u16string temp = TempPathBeside(request.path);
    written = Commit(writer(temp, jpeg, width, height, job), temp, request.path);
  }
  DeleteIfExists(jpeg);
  return written;
}

void ReportStart(RProcessInterface::Key job, const RSaveRequest& request, int32_t width,
                 int32_t height) {
  if (!job) return;
  RProcessInterface::SetTitle(job, RLang::GetInstance().Translate(u"Saving Image") + u" (" +
                                        RStringUtils::Int64ToString(width) + u" x " +
                                        RStringUtils::Int64ToString(height) + u")");
  RProcessInterface::SetMessage(job, RFile::GetFileNameWithExtension(request.path));
}

// A request for this bitmap's pixels; null when it has none to save or its
// buffer is smaller than its size says.
std::unique_ptr<RSaveRequest> MakeRequest(const RBitmap& bitmap, const std::u16string& path,
                                          int32_t quality) {
  const uint8_t* pixels = bitmap.GetPixels();
  const int32_t channels = BytesPerPixel(bitmap.GetPixelType());
  // Widened to 64 bits before multiplying; 4000 x 3000 pixels of 3 channels need 36,000,000 bytes.
  // A zero width or height gives 0 and is refused by the next test.
  const int64_t needed = static_cast<int64_t>(bitmap.GetWidth()) * bitmap.GetHeight() * channels;
  if (!pixels || needed <= 0 || bitmap.GetPixelSize() < needed) return nullptr;
  auto request = std::make_unique<RSaveRequest>();
  request->source = &bitmap;
  request->path = path;
  // Borrowed from the bitmap, so the request must not be used after the bitmap changes or goes
  // unless OwnPixels has run.
  request->pixels = pixels;
  request->width = static_cast<float>(bitmap.GetWidth());
  request->height = static_cast<float>(bitmap.GetHeight());
  request->channels = channels;
  request->quality = quality;
  return request;
}

// Gives the request a copy of the pixels of its own.
bool OwnPixels(RSaveRequest& request) {
  const size_t bytes = static_cast<size_t>(request.width) * static_cast<size_t>(request.height) *
                       static_cast<size_t>(request.channels);
  // The nothrow form turns a lack of memory into false rather than an exception. request.pixels is
  // redirected only after the copy, since memcpy still reads the bitmap through it.
  request.ownedPixels.reset(new (std::nothrow) uint8_t[bytes]);
  if (!request.ownedPixels) return false;
  memcpy(request.ownedPixels.get(), request.pixels, bytes);
  request.pixels = request.ownedPixels.get();
  return true;
}
}  // namespace

RImageFileKind ImageFileKindOf(const std::u16string& path) {
  const std::u16string ext = RStringUtils::ToLower(RFile::GetExtension(path));
  if (ext == u"jpg" || ext == u"jpeg" || ext == u"jfif" || ext == u"jpe") {
    return RImageFileKind::Jpeg;
  }
  if (ext == u"png") return RImageFileKind::Png;
  if (ext == u"bmp" || ext == u"dib") return RImageFileKind::Bmp;
  if (ext == u"tga") return RImageFileKind::Tga;
  if (ext == u"pdf") return RImageFileKind::Pdf;
  return RImageFileKind::Unknown;
}

void SetJpegAsPdfWriter(RJpegAsPdfWriter writer) { g_pdfWriter.store(writer); }

bool SaveImageTask(RProcessInterface::Key job, const RSaveRequest& request) {
  const RImageFileKind kind = ImageFileKindOf(request.path);
  const auto width = static_cast<int32_t>(request.width);
  const auto height = static_cast<int32_t>(request.height);
  if (kind == RImageFileKind::Unknown || !request.pixels || width < 1 || height < 1) return false;
  // Folders are made only after the request has passed its checks, so a refused one leaves no
  // empty folder behind.
  if (!RFile::CreateParentFolder(request.path)) return false;
  ReportStart(job, request, width, height);
  if (kind == RImageFileKind::Pdf) return WritePdf(request, width, height, job);
  const std::u16string temp = TempPathBeside(request.path);
  return Commit(WriteRaster(kind, temp, request, width, height, job), temp, request.path);
}

namespace RImg {

bool RBitmap::SaveImageFile(const std::u16string& path, int32_t quality, int32_t finishedId,
                            int32_t failedId, RInput* target, bool modal) {
  std::unique_ptr<RSaveRequest> request = MakeRequest(*this, path, quality);
  if (!request) return false;
  // A name the writers do not know still runs as a job for a live target,
  // so that the target hears of the failure; SaveImageTask refuses it
  // before touching any file.
  bool live = false;
  {
    RMutexLock lock(GetAppLock());
    live = target && RReceiverHooks::IsRegistered(target);
  }
  // Without a live target the save runs here on borrowed pixels, no id is posted, and the result
  // is that of the save itself.
  if (!live) return SaveImageTask(nullptr, *request);
  // The job writes its own copy: this bitmap may be changed or destroyed
  // while the job runs.
  if (!OwnPixels(*request)) return false;
  // A closure holding a shared_ptr can be copied, which one holding a unique_ptr cannot, and it
  // keeps the request and its pixels alive until the job is done.
  std::shared_ptr<RSaveRequest> shared = std::move(request);
  RProcessRequest task;
  task.procedure = [shared](RProcessInterface::Key job, void*) {
    const bool saved = SaveImageTask(job, *shared);
    RProcessInterface::SetState(job, saved ? RProcessInterface::kFinished
                                           : RProcessInterface::kFailed);
  };
  task.cancellable = true;
  task.finishedId = finishedId;
  task.failedId = failedId;
  task.receiver = target;
  task.displayKind = modal ? 1 : 2;
  // True here means the job was started; whether the file was written comes later through
  // finishedId or failedId.
  if (StartBackgroundTask(task)) return true;
  // No job runner: save now and tell the target as the job would have.
  const bool saved = SaveImageTask(nullptr, *shared);
  RReceiverHooks::PostMessageId(target, saved ? finishedId : failedId);
  return saved;
}

bool RBitmap::SaveToFile(const std::u16string& path, int32_t quality,
                         RProcessInterface::Key job) {
  std::unique_ptr<RSaveRequest> request = MakeRequest(*this, path, quality);
  return request && SaveImageTask(job, *request);
}

bool RBitmap::SaveJPG(const std::u16string& path, int32_t quality, int32_t finishedId,
                      int32_t failedId, RInput* target) {
  const std::u16string jpgPath = RFile::ChangeExtension(path, u"jpg");
  LogMessage("RImg::RBitmap::SaveJPG %s", RStringUtils::ToUTF8(jpgPath).c_str());
  return SaveImageFile(jpgPath, quality, finishedId, failedId, target, true);
}

bool RBitmap::SavePNG(const std::u16string& path, int32_t finishedId, int32_t failedId,
                      RInput* target) {
  return SaveImageFile(RFile::ChangeExtension(path, u"png"), 100, finishedId, failedId, target,
                       true);
}

bool RBitmap::ToBase64(const std::u16string& path, RProcessInterface::Key job,
                       std::u16string& text) {
  if (!RFile::CreateParentFolder(path) || !SaveToFile(path, 100, job)) return false;
  // Reached only after a successful save, so a failed one leaves the bitmap loaded as it was. The
  // text is built from the file read back, not from the pixels.
  Unload(false);
  uint64_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = RFile::ReadFileData(path, size);
  if (!bytes) return false;
  // Cleared only once the bytes are in hand, so a failed save or read leaves the caller's text
  // alone.
  text.clear();
  RStringUtils::Base64EncodeW(bytes.get(), static_cast<size_t>(size), text);
  return true;
}

bool RBitmap::ToImageFileBytes(const std::u16string& path, RProcessInterface::Key job,
                               std::unique_ptr<uint8_t[]>& bytes, uint64_t& size) {
  if (!RFile::CreateParentFolder(path) || !SaveToFile(path, 100, job)) return false;
  Unload(false);
  size = 0;
  bytes = RFile::ReadFileData(path, size);
  if (!bytes) size = 0;
  // True reports the save alone: if the file cannot be read back, bytes is null and size 0, so
  // callers check bytes as well.
  return true;
}

}  // namespace RImg
