#pragma once
// RGUIImageView (control type 15, element "ImageView"): one picture, either
// an image file loaded on a background job or an embedded asset, with its
// rotation (0, 90, 180, 270), mirroring, offset and crop rectangle (the
// fractions cut away, top, left, bottom, right, in the picture's own
// unrotated, unmirrored frame). It is the image content of map nodes and
// the picture of bars, list items and previews. It also derives from
// RUndoRedoData: a copy of a whole view is the undo record of a replaced
// picture.
//
// Loading: LoadImage starts a job that decodes the file (importing it first
// into a folder when asked) and posts the result back as command 200 (the
// bitmap and its request stamp), 201 (failed) or 202 (the imported path).
// Every request takes a new, strictly increasing stamp; only a result newer
// than the view's stamp replaces the shown bitmap, any other is deleted. A
// failed load keeps the path it was asked for (so a save writes it back)
// and shows the failed icon.
//
// Every view is in one process-wide list from construction to destruction
// (constant-time in and out, under the application lock); IsAnyImageLoading
// walks it.
//
// Files named by a map ("File", "SourcePath") are read only inside the data
// folder, and missing pictures are copied only into the map's cache folder
// "Images" (RImageViewPaths.h).
//
// Main thread, except the load job, which touches no control. Layout is
// CPU work; drawing needs the GL context. Failures are return values.
//
// Sources by concern:
//   RGUIImageView.cpp        construction, the list, properties, layout,
//                            drawing, input and highlight
//   RGUIImageViewLoad.cpp    LoadImage, the job, import, the results,
//                            rotation and mirroring
//   RGUIImageViewXml.cpp     SaveXml, LoadXml, CopyProperties
//   RGUIImageViewExport.cpp  MakeExportElement, SVG and PDF output
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RUndoRedoData.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RImageShowQuery.h"
#include "render/RSpritePath.h"

class RGUIBusy;

class RGUIImageView : public RGUIControl, public RImageShowQuery, public RUndoRedoData {
 public:
  static constexpr int kType = 15;
  // Commands the load job posts to the view.
  static constexpr int kLoadedCommand = 200;
  static constexpr int kFailedCommand = 201;
  static constexpr int kPathCommand = 202;
  // The asset shown when a picture cannot be loaded.
  static constexpr char16_t kFailedIcon[] = u"Icons/Colored/CautionGrey?Diffuse=0xFFFFFFFF";
  // A tap keeps the pressed highlight this long after the press.
  static constexpr int64_t kTapHighlightMs = 100;

  // The press, click and drag ids are sent to the receiver with the view
  // as sender, data1 pointing to the pointer's (x, y) and data2 to the
  // gesture's scale (two floats and one float); the fallback click id is
  // sent when the click id is 0.
  explicit RGUIImageView(bool bUseDPI, int clickIdFallback = 0, int pressId = 0,
                         int clickId = 0, int dragId = 0, RInput* receiver = nullptr);
  ~RGUIImageView() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyImageView(RGUIControl& target, const RGUIControl& source);
  // Takes over the other view's picture (reloading its file), offsets,
  // flips, rotation, sprites, flags, alignments, ids and crop.
  void CopyProperties(const RGUIImageView& other);

  // ---- Pictures ----
  // Asset names are shown at once (finished id posted); an empty path
  // posts only the failed id; the path already shown with the same file
  // time posts the finished id and loads nothing; otherwise a job loads
  // the file (into importFolder first when that is an existing folder the
  // path is not in). progressKind: 1 dialog, 2 slide-in, else none.
  virtual void LoadImage(const std::u16string& path, const std::u16string& importFolder,
                         float offsetX, float offsetY, int finishedId, int failedId,
                         RInput* receiver, bool flipH, bool flipV, float rotation,
                         int progressKind);
  virtual void LoadImage(const std::u16string& path, const std::u16string& importFolder,
                         int finishedId, int failedId, RInput* receiver, bool flipH, bool flipV,
                         float rotation, int progressKind);
  virtual void LoadImage(const std::u16string& path, const std::u16string& importFolder,
                         float offsetX, float offsetY, bool flipH, bool flipV, float rotation,
                         int progressKind);
  virtual void LoadImage(const std::u16string& path, const std::u16string& importFolder,
                         bool flipH, bool flipV, float rotation, int progressKind);
  // An embedded picture ("Group/Name", a query allowed); nothing when the
  // name is empty or names no asset (as is, as png or as jpg).
  virtual void SetResourceImage(const std::u16string& name, float offsetX, float offsetY,
                                bool flipH, bool flipV, float rotation);
  virtual void SetResourceImage(const std::u16string& name, bool flipH = false,
                                bool flipV = false, float rotation = 0);
  virtual bool ClearImage();
  virtual int GetImageAlignH() const { return imageAlignH; }
  virtual int GetImageAlignV() const { return imageAlignV; }
  virtual void SetImageAlignment(int horizontal, int vertical);
  virtual RSprite* GetImageSprite() { return &sprImage; }
  // The name, or the name as png or jpg, is an embedded asset (a query
  // after "?" is not part of the name).
  static bool NamesAsset(const std::u16string& name);
  virtual bool IsResourceImage() const;
  virtual std::u16string GetImagePath() const { return sImagePath; }
  // Loads another file in place of the picture (a copy of it moved into a
  // map's media folder), keeping offsets, mirroring, rotation and crop.
  void RelocateImage(const std::u16string& path);
  // Seconds since 1970; 0 for an asset or no file.
  virtual int64_t GetImageFileTime() const;
  virtual bool HasImagePath(const std::u16string& text) const { return text == sImagePath; }
  virtual bool IsImageReady() const;
  virtual bool HasTransparency() const;
  virtual void SetShowBackground(bool on);
  virtual void SetShowFrame(bool on);
  virtual void SetShowSelection(bool on);
  virtual void SetStretchImage(bool on);
  virtual void SetZoomImage(bool on);

  // ---- Rotation, mirroring and crop ----
  void FlipHorizontal();
  void FlipVertical();
  void RotateClockwise();
  void RotateCounterClockwise();
  float GetRotation() const;
  bool IsFlippedH() const;
  bool IsFlippedV() const;
  const RRectF& GetCropping() const { return rCropping; }
  // Stored clamped (ClampCropping) and handed to the sprite.
  void SetCropping(const RRectF& crop);
  // Each side within 0 .. 0.99 and each opposite pair's sum below 0.99, so
  // that the uncropped size (size / (1 - sum)) is always finite.
  static RRectF ClampCropping(const RRectF& crop);
  // Whether the view's picture failed to load (it shows the failed icon and
  // keeps its path).
  bool HasFailed() const { return bFailed; }

  // ---- Busy indicator and export ----
  void SetBusy(bool show, const RColorRGBA& colour);
  // A new element (caller owns): "width", "height" and the picture as a
  // data URI in `attribute` when ready.
  RXMLTag* MakeExportElement(const std::u16string& element, const std::u16string& attribute);
  // RImageShowQuery: a picture (file or asset) is attached.
  bool ShowsImage() const override { return IsImageReady(); }

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void CopyFrom(const RGUIControl* other) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void SetCurrentResource(const std::u16string& name) override;
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  bool OnDrag(const RRectF& rect, float scale, float x, float y) override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool IsScrollable() const override { return iDragId != 0; }
  void SetFade(bool fade) override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override;
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  void SetBackgroundAlpha(int alpha) override;
  uint8_t GetBackgroundAlpha() const override;
  void SetIconAlpha(int alpha) override;
  uint8_t GetIconAlpha() const override;
  void SetIconColor(const RColorRGBA& colour) override;
  RColorRGBA GetIconColor() const override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void OnLayoutInvalidated() override { bLayoutPending = true; }

  // The per-frame highlight: enabled state, pressed and pointer-inside
  // copies, the tap hold.
  void UpdateHighlight();

 protected:
  friend struct RImageViewLoadAccess;
  friend bool IsAnyImageLoading(const RGUIControl* panel);
  friend std::vector<std::u16string> GetImageViewPaths();

  // The view's rectangle in the parent's frame at this scale.
  RRectF OwnRect(const RRectF& rect, float scale) const;
  // The picture as drawn upright: the sprite's image size with the crop
  // cut away, sides exchanged at 90 and 270 degrees, DPI-scaled.
  void PictureSize(float& width, float& height) const;
  // The stored flips applied to the sprite, then its rotation.
  void ApplyOrientationToSprite();
  // Shows the failed icon, keeping the path.
  void ShowFailedIcon();
  // Whether the sprite draws the loaded bitmap (not an asset).
  bool ShowsBitmap() const;
  // Re-encoding of an export: mirrored, turned, cropped or tinted.
  bool NeedsReencoding() const;
  void DeleteBitmap();
  void OnImageLoaded(int id, void* data1);

  std::u16string sImagePath;
  RSprite sprImage;
  RImg::RBitmap* pBitmap = nullptr;
  float fOffsetX = 0;
  float fOffsetY = 0;
  bool bFlipV = false;
  bool bFlipH = false;
  float fRotation = 0;
  uint64_t uLoadStamp = 0;
  // The stamp of the newest request (file or asset).
  uint64_t uRequestStamp = 0;
  RSpritePath sprBackground;
  RSpritePath sprFrame;
  RSprite sprSelection;
  RSpritePath sprSelectionFrame;
  RGUIBusy* pBusy = nullptr;
  std::u16string sFailedIcon;

 public:
  bool bShowBackground = false;
  bool bShowFrame = false;
  bool bShowSelection = false;
  bool bStretchImage = false;
  bool bZoomImage = false;
  int32_t imageAlignH = 1;
  int32_t imageAlignV = 1;
  int32_t textAlignH = 1;
  int32_t textAlignV = 1;

 protected:
  bool bPressedCopy = false;
  bool bActivatedCopy = false;
  bool bEnabledCopy = true;
  bool bPointerInsideCopy = false;
  bool bFailed = false;
  int32_t iClickIdFallback = 0;
  int32_t iPressId = 0;
  int32_t iClickId = 0;
  int32_t iDragId = 0;
  int64_t tPressTime = 0;
  int64_t tClickTime = 0;
  RRectF rCropping;
  float fLastWidth = -1;
  float fLastHeight = -1;
  bool bLastReady = false;
  bool bLayoutPending = true;

 private:
  // Mirrors the picture about its own axis (horizontal or vertical).
  void Flip(bool horizontal);
  // The image-view list: an intrusive doubly linked list.
  RGUIImageView* pPrevView = nullptr;
  RGUIImageView* pNextView = nullptr;
  void Register();
  void Unregister();
};

// True when some registered image view inside the panel (any view when the
// panel is null) has a path and no picture yet. Main thread.
bool IsAnyImageLoading(const RGUIControl* panel);
// How many image views exist (the list's length).
size_t CountImageViews();
// The image path of every view not queued for deletion, as the views hold
// it (failed loads included); one pass under the application lock.
std::vector<std::u16string> GetImageViewPaths();
