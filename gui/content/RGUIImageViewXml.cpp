// The image view's XML form and its copy.
#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RImageViewPaths.h"
#include "render/RBitmap.h"

namespace {

// Busy colour while a picture named by a map is being read; OnImageLoaded and ShowFailedIcon end
// the busy state.
const RColorRGBA kLoadingGrey(170, 170, 170, 255);

// The file a map names for a view, or the path it should have had: its
// copy in the map's cache folder "Images" when the named file is missing.
// found is set when an existing picture was found (or copied there).
std::u16string FindPicture(const RXMLTag& image, const std::u16string& cacheFolder,
                           bool& found) {
  found = false;
  // The caller must have checked that the File attribute exists, since it is dereferenced here.
  const std::u16string stored = *image.GetAttribute(u"File");
  const std::u16string name = RImageViewPaths::PlainFileName(stored);
  const std::u16string named = RImageViewPaths::ResolveInsideDataFolder(stored);
  if (!named.empty() && RFile::FileExists(named)) {
    found = true;
    return named;
  }
  // Without a cache folder or a plain file name there is no cached path, and the search for copies
  // below is skipped.
  const std::u16string images =
      cacheFolder.empty() || name.empty() ? std::u16string()
                                          : RFile::CombinePath(cacheFolder, u"Images", u'/');
  const std::u16string cached = images.empty() ? std::u16string()
                                               : RFile::CombinePath(images, name, u'/');
  if (!cached.empty() && RFile::FileExists(cached)) {
    found = true;
    return cached;
  }
  if (!cached.empty()) {
    const std::u16string work = RFile::CombinePath(RFile::GetAppDataFolder(), u".TEMP", u'/');
    std::u16string sources[3];
    if (const std::u16string* source = image.GetAttribute(u"SourcePath")) {
      sources[0] = RImageViewPaths::ResolveInsideDataFolder(*source);
    }
    sources[1] = RImageViewPaths::ResolveInsideDataFolder(work + u"/Loading/Images/" + name);
    sources[2] = RImageViewPaths::ResolveInsideDataFolder(work + u"/Saving/Images/" + name);
    // Tried in order: the recorded source, then the loading folder, then the saving folder. Empty
    // or missing entries are passed over, and a copy that fails lets the next source have its
    // turn.
    for (const std::u16string& source : sources) {
      if (source.empty() || !RFile::FileExists(source)) continue;
      // Created only once a source exists, so a fruitless search leaves no empty folder behind.
      RFile::CreateFolderTree(images);
      if (RFile::CopyFile(source, cached, true)) {
        found = true;
        return cached;
      }
    }
  }
  // Missing: the view keeps the path it should have had; a path outside
  // the data folder is kept only as text.
  if (!named.empty()) return named;
  if (!cached.empty()) return cached;
  return RImageViewPaths::Expand(stored);
}

}  // namespace

RXMLTag* RGUIImageView::SaveXml() {
  RMutexLock lock(GetAppLock());
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return nullptr;
  // Flags are written only when true and numbers only when not zero. LoadXml reads an absent one
  // as false or 0, so a default changed there must be changed here too.
  auto flag = [tag](const char16_t* key, bool value) {
    if (value) tag->SetAttributeBool(key, true);
  };
  auto number = [tag](const char16_t* key, int value) {
    if (value != 0) tag->SetAttributeInt(key, value);
  };
  flag(u"bShowBackground", bShowBackground);
  flag(u"bShowFrame", bShowFrame);
  flag(u"bShowSelection", bShowSelection);
  flag(u"bStretchImage", bStretchImage);
  flag(u"bZoomImage", bZoomImage);
  number(u"imageAlignH", imageAlignH);
  number(u"imageAlignV", imageAlignV);
  number(u"textAlignH", textAlignH);
  number(u"textAlignV", textAlignV);
  if (HasText()) tag->SetAttribute(u"ImageText", GetText());
  if (!(rCropping == RRectF())) {
    // The order top, left, bottom, right is the one in which LoadXml hands the four values to
    // ClampCropping.
    tag->SetAttributeRect(u"rCropping", rCropping.top, rCropping.left, rCropping.bottom,
                          rCropping.right);
  }
  RXMLTag* image = tag->AddNewChild(u"Image");
  const std::u16string expanded = RImageViewPaths::Expand(sImagePath);
  // A picture that failed or is still loading keeps its file: the map
  // must not lose it because it could not be shown this time.
  const bool isFile = !sImagePath.empty() && !IsResourceImage() &&
                      (RFile::FileExists(expanded) || bFailed || !IsImageReady());
  if (isFile) {
    image->SetAttribute(u"File", RImageViewPaths::ToStored(expanded));
  } else {
    image->SetAttribute(u"Resource", sprImage.GetAnimationPath());
  }
  image->SetAttributePoint(u"Offset", fOffsetX, fOffsetY);
  // Takes the view's own flips, not the sprite's, which ShowFailedIcon may have reset.
  image->SetAttributeBool(u"flipH", bFlipH);
  image->SetAttributeBool(u"flipV", bFlipV);
  image->SetAttributeFloat(u"rotation", fRotation);
  return tag;
}

bool RGUIImageView::LoadXml(RXMLTag* tag) {
  RMutexLock lock(GetAppLock());
  RGUIControl::LoadXml(tag);
  // With no tag only the base class has been called; the view keeps its picture and settings.
  if (tag == nullptr) return true;
  bShowBackground = tag->GetAttributeBool(u"bShowBackground", false);
  bShowFrame = tag->GetAttributeBool(u"bShowFrame", false);
  bShowSelection = tag->GetAttributeBool(u"bShowSelection", false);
  bStretchImage = tag->GetAttributeBool(u"bStretchImage", false);
  bZoomImage = tag->GetAttributeBool(u"bZoomImage", false);
  imageAlignH = tag->GetAttributeInt(u"imageAlignH", 0);
  imageAlignV = tag->GetAttributeInt(u"imageAlignV", 0);
  textAlignH = tag->GetAttributeInt(u"textAlignH", 0);
  textAlignV = tag->GetAttributeInt(u"textAlignV", 0);
  // "ImageText" is only written (the busy indicator's label).
  const RXMLTag::Rect crop = tag->GetAttributeRect(u"rCropping", {0, 0, 0, 0});
  // Removes the old picture first, so a tag without an Image child leaves the view empty.
  ClearImage();
  // Set before any picture is requested, because ApplyOrientationToSprite and OnImageLoaded copy
  // rCropping to the sprite.
  rCropping = ClampCropping({crop[0], crop[1], crop[2], crop[3]});
  sprImage.rCrop = rCropping;
  // Only the first child is looked at, and it is ignored unless it is named Image.
  const RXMLTag* image = tag->GetChildCount() > 0 ? tag->GetChildAt(0) : nullptr;
  if (image != nullptr && image->GetName() == u"Image") {
    const RXMLTag::Point offset = image->GetAttributePoint(u"Offset", {0, 0});
    const bool flipH = image->GetAttributeBool(u"flipH", false);
    const bool flipV = image->GetAttributeBool(u"flipV", false);
    const float rotation = image->GetAttributeFloat(u"rotation", 0);
    // File takes precedence: a Resource attribute beside it is not read, even when the file is
    // missing.
    if (image->GetAttribute(u"File")) {
      bool found = false;
      const std::u16string path = FindPicture(*image, GetDocumentCacheFolder(), found);
      if (found) {
        SetBusy(true, kLoadingGrey);
        // No import folder is passed, since FindPicture has already settled where the file lies
        // and copied it if needed.
        LoadImage(path, std::u16string(), offset[0], offset[1], flipH, flipV, rotation, 0);
      } else {
        // Nothing to read: shown as failed, the path kept for the next save.
        sImagePath = path;
        // LoadImage does not run in this case, so the values it would have stored are set by hand,
        // for SaveXml to write back.
        fOffsetX = offset[0];
        fOffsetY = offset[1];
        bFlipH = flipH;
        bFlipV = flipV;
        fRotation = rotation;
        ShowFailedIcon();
      }
    } else if (const std::u16string* resource = image->GetAttribute(u"Resource")) {
      SetResourceImage(*resource, offset[0], offset[1], flipH, flipV, rotation);
    }
  }
  InvalidateAll(false);
  return true;
}

void RGUIImageView::CopyProperties(const RGUIImageView& other) {
  // Copying a view to itself would clear the very picture it is about to copy.
  if (&other == this) return;
  RMutexLock lock(GetAppLock());
  ClearImage();
  sprImage.Assign(other.sprImage);
  // The assigned sprite may point at the other view's bitmap, which that view deletes on its own;
  // dropping the pointer keeps this sprite from outliving it.
  sprImage.pImage = nullptr;
  // A file picture is read again: the other's bitmap keeps only its
  // texture, which belongs to it.
  if (!other.sImagePath.empty() && !other.IsResourceImage()) {
    // Only starts the load; the picture arrives later through OnImageLoaded.
    LoadImage(other.sImagePath, std::u16string(), other.bFlipH, other.bFlipV, other.fRotation,
              0);
  } else {
    // An asset needs no load: the sprite assigned above stands for it, so only its name is taken
    // over.
    sImagePath = other.sImagePath;
  }
  // Must come after LoadImage, which clears the view and, in the overload used here, stores
  // offsets of 0.
  fOffsetX = other.fOffsetX;
  fOffsetY = other.fOffsetY;
  bFlipH = other.bFlipH;
  bFlipV = other.bFlipV;
  fRotation = other.fRotation;
  sprBackground = other.sprBackground;
  sprFrame = other.sprFrame;
  sprSelection.Assign(other.sprSelection);
  sprSelectionFrame = other.sprSelectionFrame;
  bShowBackground = other.bShowBackground;
  bShowFrame = other.bShowFrame;
  bShowSelection = other.bShowSelection;
  bStretchImage = other.bStretchImage;
  bZoomImage = other.bZoomImage;
  imageAlignH = other.imageAlignH;
  imageAlignV = other.imageAlignV;
  textAlignH = other.textAlignH;
  textAlignV = other.textAlignV;
  iClickIdFallback = other.iClickIdFallback;
  iPressId = other.iPressId;
  iClickId = other.iClickId;
  iDragId = other.iDragId;
  // OnImageLoaded reads rCropping when the picture arrives, and it needs the lock held here, so a
  // load started above is shown with the copied cropping.
  rCropping = other.rCropping;
  sprImage.rCrop = rCropping;
  bLayoutPending = true;
  RGUIControl::CopyFrom(&other);
}
