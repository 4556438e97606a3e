// Loading pictures: LoadImage and its job, imports, the posted results,
// assets, clearing, rotation and mirroring.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RTime.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RImageViewPaths.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RBitmap.h"
#include "render/RImageResize.h"

namespace {

// The type of parent control that SwapSizes turns together with the view.
constexpr int kNodeChildType = 29;
constexpr uint32_t kImportSide = 1024;

// Request stamps: microseconds, strictly increasing, so two requests made
// within one microsecond are still ordered.
uint64_t NextStamp() {
  static std::atomic<uint64_t> last{0};
  const uint64_t now = static_cast<uint64_t>(RTime::GetMicroseconds());
  uint64_t previous = last.load();
  uint64_t next = 0;
  do {
    // If the clock still reads 500 after stamp 500 was given out, the next stamp is 501; a clock
    // that steps back is handled the same way. A failed exchange reloads previous, so next is
    // worked out again from the newer value.
    next = std::max(now, previous + 1);
  } while (!last.compare_exchange_weak(previous, next));
  return next;
}

// What the job was asked; owned by the job.
struct LoadRequest {
  int finishedId = 0;
  int failedId = 0;
  RInput* receiver = nullptr;
  // May be destroyed while the job runs, so it is used only after ViewIsLive has confirmed it
  // under the application lock.
  RGUIImageView* view = nullptr;
  // Tells the view that asked from a later one created at the same address.
  uint64_t viewSerial = 0;
  std::u16string path;
  std::u16string importFolder;
  uint64_t stamp = 0;
};

// A result on its way to the view. The posted message carries only the
// pointer; the record stays listed here until the view takes it, or is
// deleted with the view, so nothing leaks when the post is dropped.
struct LoadResult {
  RGUIImageView* view = nullptr;
  RImg::RBitmap* bitmap = nullptr;
  std::u16string path;
  // Copied from the request; OnImageLoaded uses it to tell current results from outdated ones.
  uint64_t stamp = 0;
};

// A multimap because one view can have several results waiting, such as the picture and the new
// path of one import. Its users hold the application lock, which is what guards it.
std::unordered_multimap<const RGUIImageView*, LoadResult*>& PendingResults() {
  static std::unordered_multimap<const RGUIImageView*, LoadResult*> pending;
  return pending;
}

// Call with the application lock held, or the view could go away between this check and its use.
// The address alone is not enough, since a new view may have taken it over.
bool ViewIsLive(const LoadRequest& request) {
  return IsControlAlive(request.view, RGUIImageView::kType) &&
         RInput::GetRegisteredSerial(request.view) == request.viewSerial;
}

// Lists the result and posts it, under the application lock; false (the
// result deleted) when the view is gone.
bool PostResult(const LoadRequest& request, int id, RImg::RBitmap* bitmap,
                const std::u16string& path) {
  RMutexLock lock(GetAppLock());
  if (!ViewIsLive(request)) {
    delete bitmap;
    return false;
  }
  auto* result = new LoadResult{request.view, bitmap, path, request.stamp};
  // Listed before it is posted, so TakeResult can find it however soon the message is handled.
  PendingResults().emplace(request.view, result);
  RInput::PostMessage(request.view, id, nullptr, result, nullptr);
  return true;
}

// Takes a listed result out; null when it is not one of this view's.
LoadResult* TakeResult(const RGUIImageView* view, void* data) {
  auto range = PendingResults().equal_range(view);
  for (auto it = range.first; it != range.second; ++it) {
    // data is only compared, so a message whose record was already deleted yields null without
    // reading freed memory.
    if (it->second == data) {
      LoadResult* result = it->second;
      PendingResults().erase(it);
      return result;
    }
  }
  return nullptr;
}

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

// Copies the picture into the import folder (reduced to fit 1024, or
// unchanged when that fails); the path to load, empty on failure.
std::u16string Import(const std::u16string& path, const std::u16string& folder) {
  const std::u16string target = RImageViewPaths::ReserveImportTarget(folder, path);
  if (target.empty()) return {};
  if (ResizeImageFile(path, target, kImportSide, nullptr, 0, 0)) return target;
  if (RFile::CopyFile(path, target, true)) return target;
  // Both attempts failed, so the reserved name or a half-written file is removed from the folder.
  RFile::DeleteFile(target);
  return {};
}

// Runs as the background job and owns its argument. The application lock is held only for the
// short checks and posts, so other users of the lock need not wait for copying and decoding.
void LoadImageTask(RProcessInterface::Key job, void* argument) {
  std::unique_ptr<LoadRequest> request(static_cast<LoadRequest*>(argument));
  RProcessInterface::SetTitle(job, Tr(u"Loading Image"));
  RProcessInterface::SetMessage(job, u"...");
  {
    RMutexLock lock(GetAppLock());
    // With the view already gone, the job stops before any file work, and the receiver gets no
    // message either.
    if (!ViewIsLive(*request)) {
      RProcessInterface::SetResultText(job, Tr(u"Error: no image data."));
      RProcessInterface::SetState(job, RProcessInterface::kFailed);
      return;
    }
  }
  std::u16string path = request->path;
  const std::u16string folder = request->importFolder;
  bool imported = false;
  // Imports only when the folder exists and the path does not already start with it: with folder
  // "D:/Map/Images", the file "D:/Map/Images/a.png" is loaded where it lies.
  if (!folder.empty() && RFile::IsFolder(folder) &&
      path.compare(0, folder.size(), folder) != 0) {
    // An empty result means the import failed; the test before Load1 then leads to the failure
    // branch.
    path = Import(path, folder);
    imported = true;
  }
  auto* bitmap = new RImg::RBitmap();
  if (!path.empty() && bitmap->Load1(path, job)) {
    RProcessInterface::SetState(job, RProcessInterface::kFinished);
    // Pixels are dropped before the bitmap reaches the view, so exporting or copying the picture
    // later means reading the file again.
    bitmap->FreePixels();
    PostResult(*request, RGUIImageView::kLoadedCommand, bitmap, path);
    // Must follow the loaded result: OnImageLoaded accepts a path only when its stamp equals
    // uLoadStamp, and the loaded result is what sets that.
    if (imported) PostResult(*request, RGUIImageView::kPathCommand, nullptr, path);
    RMutexLock lock(GetAppLock());
    // Posted after the view's own results. The view is checked again, because it may have been
    // destroyed during the load; the receiver then gets a null sender.
    RInput::PostMessageFrom(request->receiver, request->finishedId,
                            ViewIsLive(*request) ? request->view : nullptr);
    return;
  }
  delete bitmap;
  RProcessInterface::SetResultText(job, Tr(u"Error: failed to load image."));
  RProcessInterface::SetState(job, RProcessInterface::kFailed);
  PostResult(*request, RGUIImageView::kFailedCommand, nullptr, path);
  RMutexLock lock(GetAppLock());
  RInput::PostMessageFrom(request->receiver, request->failedId,
                          ViewIsLive(*request) ? request->view : nullptr);
}

bool NearAngle(float a, float b) { return std::fabs(a - b) < 1e-6f; }

}  // namespace

// Frees the results still on their way to a view that is going away.
void DropPendingImageResults(const RGUIImageView* view) {
  // Messages still queued for the view will find no record in TakeResult and do nothing.
  RMutexLock lock(GetAppLock());
  auto range = PendingResults().equal_range(view);
  for (auto it = range.first; it != range.second; ++it) {
    // The bitmap is null for failure and path results, and deleting null has no effect.
    delete it->second->bitmap;
    delete it->second;
  }
  PendingResults().erase(range.first, range.second);
}

// ---- Requests ----

void RGUIImageView::LoadImage(const std::u16string& path, const std::u16string& importFolder,
                              float offsetX, float offsetY, int finishedId, int failedId,
                              RInput* receiver, bool flipH, bool flipV, float rotation,
                              int progressKind) {
  // ClearImage, SetResourceImage and PostResult take this lock again on the same thread, so it
  // must be one that can be re-entered.
  RMutexLock lock(GetAppLock());
  // An asset needs no job: it is set at once, and the receiver still gets its finished message by
  // post, as with a file.
  if (NamesAsset(path)) {
    SetResourceImage(path, flipH, flipV, rotation);
    RInput::PostMessageFrom(receiver, finishedId, this);
    return;
  }
  // An empty path counts as a failed load for the receiver, but the picture now shown stays.
  if (path.empty()) {
    RInput::PostMessageFrom(receiver, failedId, this);
    return;
  }
  // The same file with an unchanged modification time is not read again; only the finished message
  // goes out, and the placement and orientation arguments are not applied. After a failure the
  // file is tried again even if unchanged.
  if (!bFailed && path == sImagePath && RFile::GetModifiedTime(path) == GetImageFileTime()) {
    RInput::PostMessageFrom(receiver, finishedId, this);
    return;
  }
  // Resets the path, offsets, flips and rotation, so the new values have to be stored after it.
  ClearImage();
  sImagePath = path;
  fOffsetX = offsetX;
  fOffsetY = offsetY;
  bFlipH = flipH;
  bFlipV = flipV;
  fRotation = rotation;
  ApplyOrientationToSprite();
  auto* request = new LoadRequest();
  request->finishedId = finishedId;
  request->failedId = failedId;
  request->receiver = receiver;
  request->view = this;
  request->viewSerial = GetReceiverSerial();
  request->path = path;
  request->importFolder = importFolder;
  request->stamp = NextStamp();
  // Marks the newest request; OnImageLoaded ignores the failure of an older one.
  uRequestStamp = request->stamp;
  RProcessRequest job;
  job.procedure = &LoadImageTask;
  job.argument = request;
  job.receiver = this;
  job.displayKind = progressKind;
  if (!StartBackgroundTask(job)) {
    // No job runner: the load cannot happen, which is a failed load.
    LoadRequest copy = *request;
    delete request;
    PostResult(copy, kFailedCommand, nullptr, path);
    RInput::PostMessageFrom(receiver, failedId, this);
  }
  InvalidateAll(false);
}

void RGUIImageView::LoadImage(const std::u16string& path, const std::u16string& importFolder,
                              int finishedId, int failedId, RInput* receiver, bool flipH,
                              bool flipV, float rotation, int progressKind) {
  LoadImage(path, importFolder, 0, 0, finishedId, failedId, receiver, flipH, flipV, rotation,
            progressKind);
}

void RGUIImageView::LoadImage(const std::u16string& path, const std::u16string& importFolder,
                              float offsetX, float offsetY, bool flipH, bool flipV,
                              float rotation, int progressKind) {
  LoadImage(path, importFolder, offsetX, offsetY, 0, 0, nullptr, flipH, flipV, rotation,
            progressKind);
}

void RGUIImageView::LoadImage(const std::u16string& path, const std::u16string& importFolder,
                              bool flipH, bool flipV, float rotation, int progressKind) {
  LoadImage(path, importFolder, 0, 0, 0, 0, nullptr, flipH, flipV, rotation, progressKind);
}

// ---- Results ----

bool RGUIImageView::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // PostResult sends these three ids with the record's pointer in data1. They count as handled
  // even when the record is no longer listed.
  if (id == kLoadedCommand || id == kFailedCommand || id == kPathCommand) {
    OnImageLoaded(id, data1);
    return true;
  }
  return RGUIControl::OnCommand(id, sender, data1, data2);
}

void RGUIImageView::OnImageLoaded(int id, void* data1) {
  RMutexLock lock(GetAppLock());
  // The record is freed on every way out, but its bitmap is not: the loaded case must either adopt
  // it or delete it.
  std::unique_ptr<LoadResult> result(TakeResult(this, data1));
  if (!result) return;
  switch (id) {
    case kLoadedCommand:
      // Accepts only a picture newer than the one shown. With requests 10 and 11, if 11 arrives
      // first then 10 is deleted; if 10 arrives first it is shown until 11 replaces it.
      if (RImg::RBitmap::IsRegistered(result->bitmap) && result->stamp > uLoadStamp) {
        DeleteBitmap();
        pBitmap = result->bitmap;
        uLoadStamp = result->stamp;
        bFailed = false;
        // The flips and rotation were given to the sprite with the request.
        sprImage.SetImage(pBitmap);
        sprImage.rCrop = rCropping;
        SetBusy(false, RColorRGBA());
        bLayoutPending = true;
        InvalidateAll(false);
      } else {
        delete result->bitmap;
      }
      return;
    case kFailedCommand:
      // A failure of a request that a newer one has replaced changes
      // nothing.
      if (result->stamp < uRequestStamp) return;
      DeleteBitmap();
      sprImage.SetImage(nullptr);
      ShowFailedIcon();
      return;
    case kPathCommand:
      // Switches to the imported copy's path only while that import's picture is the one on show.
      if (result->stamp == uLoadStamp) sImagePath = result->path;
      return;
    default:
      return;
  }
}

// Only the sprite is made upright; the view's path, flips, rotation and cropping stay, so SaveXml
// can still write them.
void RGUIImageView::ShowFailedIcon() {
  bFailed = true;
  SetBusy(false, RColorRGBA());
  if (!sFailedIcon.empty() && NamesAsset(sFailedIcon)) {
    // The folder part names the animation group. Text from "?" on is cut off first, so a slash in
    // it is not taken for a folder; without a "?" substr keeps the whole name.
    sprImage.SetAnimationGroup(RFile::GetFolderPath(sFailedIcon.substr(0, sFailedIcon.find(u'?'))));
    sprImage.SetAnimation(RFile::GetFileName(sFailedIcon, true, true));
    // The icon is shown upright and whole.
    sprImage.bFlipH = sprImage.bFlipV = false;
    sprImage.fRotation = 0;
    sprImage.rCrop = RRectF();
  }
  bLayoutPending = true;
  InvalidateAll(false);
}

void RGUIImageView::DeleteBitmap() {
  if (!pBitmap) return;
  // Detached before the delete, so the sprite is not left pointing at freed memory.
  if (sprImage.pImage == pBitmap) sprImage.pImage = nullptr;
  delete pBitmap;
  pBitmap = nullptr;
}

// ---- Assets and clearing ----

void RGUIImageView::ApplyOrientationToSprite() {
  // Starts from unflipped and applies the view's flags, so calling this repeatedly gives the same
  // result instead of toggling.
  sprImage.bFlipH = false;
  sprImage.bFlipV = false;
  if (bFlipH) sprImage.bFlipH = !sprImage.bFlipH;
  if (bFlipV) sprImage.bFlipV = !sprImage.bFlipV;
  sprImage.fRotation = fRotation;
  sprImage.rCrop = rCropping;
  sprImage.bDirty = true;
}

void RGUIImageView::SetResourceImage(const std::u16string& name, float offsetX, float offsetY,
                                     bool flipH, bool flipV, float rotation) {
  RMutexLock lock(GetAppLock());
  // A name that is not an asset leaves the current picture untouched.
  if (!NamesAsset(name)) return;
  ClearImage();
  sImagePath = name;
  const std::u16string plain = name.substr(0, name.find(u'?'));
  sprImage.SetAnimationGroup(RFile::GetFolderPath(plain));
  sprImage.SetAnimation(RFile::GetFileName(name, true, true));
  fOffsetX = offsetX;
  fOffsetY = offsetY;
  bFlipH = flipH;
  bFlipV = flipV;
  fRotation = rotation;
  ApplyOrientationToSprite();
  // Both stamps move past any file load still running, so neither its picture nor its failure can
  // replace the asset when it arrives.
  uLoadStamp = uRequestStamp = NextStamp();
  bLayoutPending = true;
  InvalidateAll(false);
}

void RGUIImageView::SetResourceImage(const std::u16string& name, bool flipH, bool flipV,
                                     float rotation) {
  SetResourceImage(name, 0, 0, flipH, flipV, rotation);
}

void RGUIImageView::SetCurrentResource(const std::u16string& name) {
  if (name.empty()) return;
  sCurrentResource = name;
  RMutexLock lock(GetAppLock());
  ClearImage();
  sImagePath = name;
  const std::u16string plain = name.substr(0, name.find(u'?'));
  sprImage.SetAnimationGroup(RFile::GetFolderPath(plain));
  sprImage.SetAnimation(RFile::GetFileName(name, true, true));
  // ClearImage has just reset flips and rotation, so the resource appears upright; the cropping is
  // kept.
  ApplyOrientationToSprite();
  uLoadStamp = uRequestStamp = NextStamp();
  bLayoutPending = true;
  InvalidateAll(false);
}

void RGUIImageView::RelocateImage(const std::u16string& path) {
  RMutexLock lock(GetAppLock());
  // The placement and orientation are passed by value, so they survive the ClearImage inside
  // LoadImage. The empty import folder leaves the file where it is.
  LoadImage(path, std::u16string(), fOffsetX, fOffsetY, bFlipH, bFlipV, fRotation, 0);
}

// Leaves rCropping and both stamps alone; callers that show something else set new stamps
// themselves. The result is false in every case.
bool RGUIImageView::ClearImage() {
  RMutexLock lock(GetAppLock());
  sImagePath.clear();
  sprImage.Reset();
  fOffsetX = fOffsetY = 0;
  bFlipH = bFlipV = false;
  fRotation = 0;
  bFailed = false;
  ApplyOrientationToSprite();
  DeleteBitmap();
  bLayoutPending = true;
  InvalidateAll(false);
  return false;
}

// ---- Rotation and mirroring ----

float RGUIImageView::GetRotation() const { return IsImageReady() ? fRotation : 0; }
// Reads the sprite's flag, not the view's own: after FlipHorizontal at 90 degrees it is the
// sprite's bFlipV that has changed.
bool RGUIImageView::IsFlippedH() const { return IsImageReady() && sprImage.bFlipH; }
bool RGUIImageView::IsFlippedV() const { return IsImageReady() && sprImage.bFlipV; }

namespace {

// A quarter turn exchanges width and height, so 300 by 200 becomes 200 by 300. Both values are
// read before SetSize changes them.
void SwapSizes(RGUIImageView* view) {
  view->SetSize(view->iHeight, view->iWidth);
  RGUIControl* parent = view->GetParent();
  if (parent && parent->ctControlType == kNodeChildType) {
    parent->SetSize(parent->iHeight, parent->iWidth);
    parent->Invalidate();
  }
}

}  // namespace

void RGUIImageView::RotateClockwise() {
  if (!IsImageReady()) return;
  fRotation += 90;
  // Keeps the angle below 360: 270 + 90 wraps to 0. The margin also catches a sum that rounding
  // leaves just short of a full turn.
  if (fRotation >= 360 - 1e-3f) fRotation = 0;
  sprImage.fRotation = fRotation;
  sprImage.bDirty = true;
  SwapSizes(this);
  bLayoutPending = true;
  InvalidateAll(false);
}

void RGUIImageView::RotateCounterClockwise() {
  if (!IsImageReady()) return;
  // Zero is first raised to 360, so a turn back gives 270 instead of -90.
  if (fRotation < 1e-3f) fRotation = 360;
  fRotation -= 90;
  sprImage.fRotation = fRotation;
  sprImage.bDirty = true;
  SwapSizes(this);
  bLayoutPending = true;
  InvalidateAll(false);
}

void RGUIImageView::FlipHorizontal() { Flip(true); }

void RGUIImageView::FlipVertical() { Flip(false); }

void RGUIImageView::Flip(bool horizontal) {
  if (!IsImageReady()) return;
  // At 90 and 270 degrees the picture's own axes lie across the sprite's.
  const bool across = NearAngle(fRotation, 90) || NearAngle(fRotation, 270);
  // At 0 degrees a horizontal flip toggles the sprite's bFlipH. At 90 degrees horizontal and
  // across are both true, so it toggles bFlipV, and a vertical flip toggles bFlipH.
  bool& spriteFlip = (horizontal != across) ? sprImage.bFlipH : sprImage.bFlipV;
  spriteFlip = !spriteFlip;
  // The view's own flag follows the direction asked for, whatever the rotation; this is the one
  // SaveXml writes.
  bool& ownFlip = horizontal ? bFlipH : bFlipV;
  ownFlip = !ownFlip;
  sprImage.bDirty = true;
  InvalidateAll(false);
}
