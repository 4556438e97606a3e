#include "gui/content/RGUIImageView.h"

#include <algorithm>

#include "foundation/RFile.h"
#include "foundation/RXMLTag.h"

RGUIImageView::RGUIImageView(bool bUseDPI) : RGUIControl(kType, bUseDPI) {}

RGUIImageView::~RGUIImageView() = default;

RGUIControl* RGUIImageView::Create(bool bUseDPI) { return new RGUIImageView(bUseDPI); }

void RGUIImageView::CopyImageView(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIImageView&>(target).CopyProperties(static_cast<const RGUIImageView&>(source));
}

void RGUIImageView::CopyProperties(const RGUIImageView& other) {
  if (&other == this) return;
  sImagePath = other.sImagePath;
  sprImage.Assign(other.sprImage);
  bStretchImage = other.bStretchImage;
  RGUIControl::CopyFrom(&other);
}

void RGUIImageView::SetResourceImage(const std::u16string& assetName) {
  sImagePath = assetName;
  if (assetName.empty()) {
    sprImage.Reset();
  } else {
    sprImage.SetAnimationGroup(RFile::GetFolderPath(assetName));
    sprImage.SetAnimation(RFile::GetFileName(assetName, false, true));
  }
  InvalidateAll(false);
}

bool RGUIImageView::ShowsImage() const {
  return sprImage.GetAnimation() != nullptr || sprImage.GetImage() != nullptr;
}

void RGUIImageView::SetStretchImage(bool stretch) {
  bStretchImage = stretch;
  Invalidate();
}

void RGUIImageView::Update() {
  if (!bVisible) return;
  const float iw = sprImage.GetImageWidth();
  const float ih = sprImage.GetImageHeight();
  if (bStretchImage || iw <= 0 || ih <= 0) {
    sprImage.SetPosition(0, 0);
    sprImage.SetSize(iWidth, iHeight);
  } else {
    // Fit inside, keeping the picture's proportions, centred.
    const float s = std::min(iWidth / iw, iHeight / ih);
    sprImage.SetSize(iw * s, ih * s);
    sprImage.SetPosition((iWidth - iw * s) / 2, (iHeight - ih * s) / 2);
  }
  RGUIControl::Update();
}

RRectF RGUIImageView::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIImageView::Draw(RRectF& rect, float scale) {
  if (!IsShown() || !ShowsImage()) return;
  sprImage.Draw(OwnRect(rect, scale), scale);
}

void RGUIImageView::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || !ShowsImage()) return;
  sprImage.ExportSvg(OwnRect(rect, scale), scale, tag);
}

void RGUIImageView::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                              RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible || !ShowsImage()) return;
  sprImage.ExportPdf(OwnRect(rect, scale), scale, pdfDocument, doc, page);
}

// The picture is stored in a child "Image": an embedded picture by its
// asset path ("/" for none), with the offset, mirroring and rotation that
// the full view keeps (this view has none of them yet).
RXMLTag* RGUIImageView::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return nullptr;
  if (bStretchImage) tag->SetAttributeBool(u"bStretchImage", true);
  RXMLTag* image = tag->AddNewChild(u"Image");
  image->SetAttribute(u"Resource", sprImage.GetAnimationPath());
  image->SetAttributePoint(u"Offset", 0, 0);
  image->SetAttributeBool(u"flipH", false);
  image->SetAttributeBool(u"flipV", false);
  image->SetAttributeFloat(u"rotation", 0);
  return tag;
}

bool RGUIImageView::LoadXml(RXMLTag* tag) {
  RGUIControl::LoadXml(tag);
  if (tag != nullptr) {
    bStretchImage = tag->GetAttributeBool(u"bStretchImage", false);
    std::u16string resource;
    // Pictures stored as files need the background loading this view does
    // not have yet: such a view stays empty.
    if (const RXMLTag* image = tag->GetChildCount() > 0 ? tag->GetChildAt(0) : nullptr;
        image != nullptr && image->GetName() == u"Image") {
      if (const std::u16string* stored = image->GetAttribute(u"Resource")) resource = *stored;
    }
    SetResourceImage(resource == u"/" ? std::u16string() : resource);
  }
  Invalidate();
  return true;
}

void RGUIImageView::SetCurrentResource(const std::u16string& name) { SetResourceImage(name); }

void RGUIImageView::SetVisible(bool bShow) {
  sprImage.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIImageView::IsShown() const { return bVisible || sprImage.IsDrawn(); }

void RGUIImageView::SetFade(bool fade) {
  sprImage.SetFade(fade);
  RGUIControl::SetFade(fade);
}

void RGUIImageView::SetAlpha(int alpha) {
  sprImage.SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
  RGUIControl::SetAlpha(alpha);
}

uint8_t RGUIImageView::GetAlpha() const { return sprImage.GetAlpha(); }

void RGUIImageView::SetColor(const RColorRGBA& colour) {
  sprImage.cDiffuse = colour;
  sprImage.SetAlpha(colour.a);
  RGUIControl::SetColor(colour);
}

RColorRGBA RGUIImageView::GetColor() const {
  RColorRGBA c = sprImage.cDiffuse;
  c.a = sprImage.GetAlpha();
  return c;
}

void RGUIImageView::SetIconAlpha(int alpha) {
  sprImage.SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

uint8_t RGUIImageView::GetIconAlpha() const { return sprImage.GetAlpha(); }

void RGUIImageView::SetIconColor(const RColorRGBA& colour) {
  sprImage.cDiffuse = colour;
  sprImage.SetAlpha(colour.a);
}

RColorRGBA RGUIImageView::GetIconColor() const { return GetColor(); }

// ---- What the image cropper needs of the full view ----

RGUIImageView::RGUIImageView(int32_t fallbackClickId, int32_t pressId, int32_t clickId,
                             int32_t dragId, RInput* receiver, bool bUseDPI)
    : RGUIControl(kType, bUseDPI),
      iFallbackClickId(fallbackClickId),
      iPressId(pressId),
      iClickId(clickId),
      iDragId(dragId) {
  commandReceiver = receiver;
}

void RGUIImageView::SetResourceImage(const std::u16string& assetName, bool flipH, bool flipV,
                                     float rotation) {
  SetResourceImage(assetName);
  sprImage.bFlipH = flipH;
  sprImage.bFlipV = flipV;
  sprImage.fRotation = rotation;
  sprImage.bDirty = true;
}

float RGUIImageView::GetRotation() const { return sprImage.HasTexture() ? sprImage.fRotation : 0; }
bool RGUIImageView::IsFlippedH() const { return sprImage.HasTexture() && sprImage.bFlipH; }
bool RGUIImageView::IsFlippedV() const { return sprImage.HasTexture() && sprImage.bFlipV; }

void RGUIImageView::SetCropping(const RRectF& crop) {
  rCropping = crop;
  InvalidateAll(false);
}

bool RGUIImageView::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                bool fromParent) {
  if (!bVisible) return false;
  const RRectF own = OwnRect(rect, scale);
  // A drag that has left the view is still its own.
  if (!bPressed && !InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

bool RGUIImageView::OnPress(const RRectF&, float, float, float) {
  if (!bPointerInside || iPressId == 0) return false;
  RInput::SendMessageFrom(commandReceiver, iPressId, this);
  return true;
}

bool RGUIImageView::OnClick(const RRectF&, float, float, float) {
  const int32_t id = iClickId != 0 ? iClickId : iFallbackClickId;
  if (id == 0) return false;
  RInput::SendMessageFrom(commandReceiver, id, this);
  return true;
}

bool RGUIImageView::OnDrag(const RRectF&, float, float, float) {
  if (!bPressed || iDragId == 0) return false;
  RInput::SendMessageFrom(commandReceiver, iDragId, this);
  return true;
}
