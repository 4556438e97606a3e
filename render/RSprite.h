#pragma once
// RSprite, the drawable every control is made of: a rectangle in its owner's
// frame that shows the current frame of a named animation or an image,
// tinted by a diffuse colour, with an alpha that can fade, optional mirroring
// and a rotation by a multiple of 90 degrees. Its geometry and vertex data
// are plain CPU state; the GPU side is made at the first draw on the main
// thread (a plain sprite's quad in a range of the shared vertex arena,
// RVertexArena; other kinds in buffers of their own), so sprites can be
// built, copied and destroyed on any thread that owns them.
//
// The data members are public: the toolkit reads and sets several of them
// directly (diffuse colour, dirty flag, mirror flags, rotation).
#include <cstdint>
#include <string>

#include "foundation/RColorRGBA.h"
#include "render/RTexture.h"

class RXMLTag;
struct RAnimationGroup;
struct RAnimationSequence;
struct RPdfImageCache;
namespace RImg {
class RBitmap;
}
// libharu's document and page handles (HPDF_Doc, HPDF_Page), declared here
// so that this header does not pull in <hpdf.h>.
struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;
using RPdfDoc = _HPDF_Doc_Rec*;
using RPdfPage = _HPDF_Dict_Rec*;

struct RPointF {
  float x = 0;
  float y = 0;
  bool operator==(const RPointF&) const = default;
};

// A rectangle in the stored order (top, left, bottom, right).
struct RRectF {
  float top = 0;
  float left = 0;
  float bottom = 0;
  float right = 0;
  bool operator==(const RRectF&) const = default;
};

class RSprite {
 public:
  RSprite();
  // Copies the drawing state, never the buffers (see Assign).
  RSprite(const RSprite& other);
  RSprite& operator=(const RSprite& other);
  // Queues the vertex buffers for deletion; no OpenGL call (any thread).
  virtual ~RSprite();

  // ---- Kind predicates ----
  virtual bool Is9PcComposite() const { return false; }
  virtual bool IsScatterPlot() const { return false; }
  virtual bool IsGrid() const { return false; }
  // True for RSpritePath only (the advance kind answers false).
  virtual bool IsPath() const { return false; }
  virtual bool IsPathAdvance() const { return false; }
  virtual bool IsSnapShot() const { return false; }
  virtual bool IsTextSingleline() const { return false; }
  virtual bool IsPlainSprite() const;
  // Whether there is a texture to draw; an image of a group marked to load
  // on first draw loads its group here (RAnimation::LoadForDraw).
  virtual bool HasTexture() const;

  // Clears animation, image, frame, geometry and timing; alpha and colour
  // back to their defaults. Visibility, flips, rotation, dirty flag and
  // buffers stay.
  virtual void Reset();

  // ---- Animation and image ----
  virtual RAnimationGroup* GetAnimationGroup() const { return pAnimationGroup; }
  virtual RAnimationSequence* GetAnimation() const { return pAnimation; }
  virtual std::u16string GetAnimationGroupName() const;
  virtual std::u16string GetAnimationName() const;
  // Group name + "/" + animation name.
  virtual std::u16string GetAnimationPath() const;
  virtual void SetAnimationGroup(const std::u16string& name, bool keepSize = false);
  // Attaches the named animation of the group and applies the query keys
  // the name may carry ("Play?FlipH=1&Diffuse=0x646464"). The body lives
  // with the asset query grammar.
  virtual void SetAnimation(const std::u16string& name, bool keepSize = false);
  virtual void SetFrame(int32_t index) { iFrame = index; }
  // "Group/Folder/Name?query": the query is cut off here; names that carry
  // query keys go to SetAnimation directly.
  virtual void SetAnimationPath(const std::u16string& path);
  virtual void SetImage(RImg::RBitmap* image, bool keepSize = false);
  virtual RImg::RBitmap* GetImage() const { return pImage; }
  virtual bool HasImage() const { return pImage != nullptr; }

  // ---- Geometry ----
  virtual void SetPositionPoint(const RPointF& point);
  virtual void SetPosition(float x, float y);
  virtual void MoveBy(float dx, float dy);
  virtual void SetWidth(float width);
  virtual void SetHeight(float height);
  virtual void SetSize(float width, float height);
  // Fits the image's aspect into a square of the given side; nothing
  // without an image or animation.
  virtual void FitSize(float length);
  virtual void SetRect(const RRectF& rect);
  virtual float GetX() const { return fX; }
  virtual float GetY() const { return fY; }
  virtual RPointF GetPosition() const { return {fX, fY}; }
  // `origin` is the owner's screen rectangle; only its top-left is used.
  virtual RPointF GetScreenPosition(const RRectF& origin, float scale) const;
  virtual RRectF GetRect() const;
  virtual RRectF GetScreenRect(const RRectF& origin, float scale) const;
  virtual float GetScreenWidth(float scale) const { return fWidth / scale; }
  virtual float GetWidth() const { return fWidth; }
  virtual float GetScreenHeight(float scale) const { return fHeight / scale; }
  virtual float GetHeight() const { return fHeight; }
  virtual float GetImageWidthScaled(float scale) const;
  virtual float GetImageWidth() const;
  virtual float GetImageHeightScaled(float scale) const;
  virtual float GetImageHeight() const;

  // ---- Visibility and alpha ----
  virtual void SetVisible(bool visible);
  virtual void SetHidden(bool hidden) { SetVisible(!hidden); }
  virtual bool IsVisible() const { return bVisible; }
  // Fading: while the current alpha is above 0; otherwise the visible flag.
  virtual bool IsDrawn() const;
  virtual void UpdateAlpha();
  virtual void SetFade(bool fade);
  virtual void SetAlphaNow(uint8_t current, uint8_t target);
  virtual void SetAlpha(uint8_t alpha);
  virtual uint8_t GetAlpha() const { return uTargetAlpha; }

  // ---- Text (single-line text sprite only; nothing here) ----
  virtual void SetText(const std::u16string&) {}
  virtual std::u16string GetText() const { return u""; }
  virtual void SetTextSize(float) {}
  virtual void SetTextHeight(float) {}
  virtual float GetTextHeight() const { return 0; }
  virtual float GetTextWidth() { return 0; }
  virtual void SetTextColor(const RColorRGBA&) {}
  virtual const RColorRGBA& GetTextColor() const;

  // ---- Grid cells and lines (grid and path kinds; nothing here) ----
  virtual void SetGridSize(int32_t, int32_t) {}
  virtual void SetLineWidth(float) {}
  virtual void SetLineColor(const RColorRGBA&) {}
  virtual void SetLineAlpha(uint8_t) {}
  virtual void SetCellFadeStep(uint8_t) {}
  virtual void SetCellColor(int32_t, int32_t, const RColorRGBA&) {}
  virtual void HideCell(int32_t, int32_t) {}
  virtual void HideAllCells() {}
  virtual const RColorRGBA& GetCellColor(int32_t i, int32_t j) const;
  virtual RPointF CellAtPoint(const RPointF&) const { return {}; }
  virtual RPointF CellAt(float, float) const { return {}; }
  // The cell given as two integers (column, row).
  virtual RRectF CellRectOf(int32_t, int32_t) const { return {}; }
  virtual RRectF CellRect(int32_t, int32_t) const { return {}; }

  // ---- Drawing and output ----
  // Main thread, context current.
  virtual void Draw(const RRectF& origin, float scale);
  // Appends this sprite's element to `parent`.
  virtual void ExportSvg(const RRectF& origin, float scale, RXMLTag* parent);
  // Draws on the page; `cache` keeps tinted asset pictures per document.
  virtual void ExportPdf(const RRectF& origin, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                         RPdfPage* page);
  // Main thread: rewrites the buffers while dirty.
  virtual void UpdateVertexBuffer();
  // Moves the current alpha toward its goal by at most 25 per 30 ms of the
  // frame clock.
  virtual void StepFade();

  // ---- Copies ----
  // Copies the drawing state (not the buffers) and marks this sprite dirty.
  RSprite& Assign(const RSprite& other);
  // A new sprite of this sprite's kind, owned by the caller.
  RSprite* CreateCopy() const;

  // ---- CPU vertex data (what UpdateVertexBuffer uploads) ----
  // The four corners in triangle-strip order: top-left, bottom-left,
  // top-right, bottom-right; (x, y) pairs.
  void ComputeQuadPositions(float out[8]) const;
  // Whether the sprite needs its own texture coordinates (a multi-frame
  // animation, a mirror or a rotation); otherwise the shared default
  // buffer serves.
  bool NeedsOwnTexCoords() const;
  // The texture coordinates of the four corners in the same order.
  void ComputeTexCoords(float out[8]) const;
  // Whether the animation has more than one frame.
  bool HasMultiFrameAnimation() const;

  // ---- The sprite record ----
  // Declared by size, so that the record packs without holes (a map holds
  // tens of thousands of sprites).
  uint32_t uPositionBuffer = kNoBuffer;
  int32_t iPositionBufferSize = 0;
  uint32_t uTexCoordBuffer = kNoBuffer;  // none: the shared default serves
  int32_t iTexCoordBufferSize = 0;
  RAnimationGroup* pAnimationGroup = nullptr;  // not owned
  RAnimationSequence* pAnimation = nullptr;    // not owned
  RImg::RBitmap* pImage = nullptr;             // not owned
  int64_t tNextFrameTime = 0;  // frame clock milliseconds
  // Milliseconds of the monotonic clock the frame clock counts in.
  int64_t tFadeTime = 0;
  // Tint; its alpha byte is overwritten by every draw with the alpha in
  // effect.
  RColorRGBA cDiffuse{255, 255, 255, 255};
  int32_t iFrame = 0;  // counted row by row through the sheet
  float fX = 0;
  float fY = 0;
  float fWidth = 0;
  float fHeight = 0;
  float fRotation = 0;  // degrees: 0, 90, 180 or 270
  // Fractions of the picture cut away (top, left, bottom, right), in the
  // picture's own unrotated, unmirrored frame; all 0 shows it whole.
  RRectF rCrop;
  // Where a plain sprite's quad (and its own texture corners after it)
  // lives in the shared vertex arena (RVertexArena); none until drawn.
  uint32_t uVertexRange = 0;
  bool bDirty = true;
  uint8_t uTargetAlpha = 255;
  // Set by the shape and curve builders of paths; read by no sprite code.
  bool bPathFlag = false;
  bool bVisible = true;
  bool bFlipH = false;
  bool bFlipV = false;
  bool bFade = true;
  uint8_t uCurrentAlpha = 0;

 protected:
  // For kinds defined outside this file's family (nine-piece, grid, scatter
  // plot, snapshot, single-line text): a new object of the kind filled by
  // the kind's own assignment. CreateCopy asks the kind predicates in order
  // and hands those kinds to this operation; the base makes a plain copy.
  virtual RSprite* CreateKindCopy() const;
  // The alpha a draw uses: the current alpha while fading, else the target.
  uint8_t AlphaInEffect() const { return bFade ? uCurrentAlpha : uTargetAlpha; }
  // Hands the texture-coordinate buffer to the deletion queue.
  void ReleaseTexCoordBuffer();
};

// Milliseconds of the monotonic clock that the frame clock counts in
// (GetTickCount64 on the original platform).
int64_t MonotonicMilliseconds();
