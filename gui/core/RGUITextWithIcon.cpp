// The label with an icon: icon and state pictures, the icon shape, the
// automatic layout, input in the icon column, drawing and the XML form.
#include "gui/core/RGUITextWithIcon.h"

#include <algorithm>

#include "foundation/RFile.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteTextSingleline.h"

namespace {

constexpr int kTextWithIconType = 36;
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;

// Position 1 puts the icon to the left of the text and 3 to the right. Position 2 puts it below
// the text, and every other value puts it above.
bool IsSidePosition(int position) { return position == 1 || position == 3; }

// Rectangles that share only an edge do not overlap.
bool Overlaps(const RRectF& a, const RRectF& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Folds ASCII capitals only, which is enough for the key: "?Diffuse=" and "?diffuse=" both match.
// The whole path is searched, not just its query.
bool ContainsDiffuseKey(const std::u16string& path) {
  std::u16string lower = path;
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower.find(u"diffuse=") != std::u16string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUITextWithIcon::RGUITextWithIcon(bool bUseDPI) : RGUIStaticText(bUseDPI) {
  ctControlType = kTextWithIconType;
}

RGUITextWithIcon::RGUITextWithIcon(int pressCommand, int moveCommand, int releaseCommand,
                                   int longPressCommand, int iconPressCommand,
                                   int iconReleaseCommand, RInput* receiver, bool bUseDPI)
    : RGUITextWithIcon(bUseDPI) {
  iPressCommand = pressCommand;
  iMoveCommand = moveCommand;
  iReleaseCommand = releaseCommand;
  iLongPressCommand = longPressCommand;
  iIconPressCommand = iconPressCommand;
  iIconReleaseCommand = iconReleaseCommand;
  pCommandReceiver = receiver;
}

RGUITextWithIcon::~RGUITextWithIcon() = default;

RGUIControl* RGUITextWithIcon::Create(bool bUseDPI) { return new RGUITextWithIcon(bUseDPI); }

// ---------------------------------------------------------------------------
// Icon and state picture.

bool RGUITextWithIcon::HasPicture(const RSprite& sprite) {
  return sprite.GetAnimation() != nullptr || sprite.GetImage() != nullptr;
}

// The sprite stays hidden until a layout has given it a size and a place. LayoutWithIcon shows the
// main icon again, and LayoutStateIcon decides about the state picture.
void RGUITextWithIcon::AttachPicture(RSprite& sprite, const std::u16string& path) {
  sprite.SetVisible(false);
  sprite.SetAnimationGroup(RFile::GetFolderPath(path));
  // The query stays with the name, so that keys such as "?Diffuse=" apply.
  sprite.SetAnimation(RFile::GetFileName(path, false, true));
}

// Rebuilds a path from what the sprite holds now, so a colour set after loading is included. Group
// "icons", animation "add" and opaque red give "icons/add?Diffuse=0xFF0000FF". A sprite that has
// only an image and no animation yields an empty path.
std::u16string RGUITextWithIcon::PicturePath(const RSprite& sprite) {
  if (sprite.GetAnimation() == nullptr) return {};
  RColorRGBA colour = sprite.cDiffuse;
  // Drawing overwrites the diffuse alpha with the fade's; the set one counts.
  colour.a = sprite.GetAlpha();
  return sprite.GetAnimationGroupName() + u"/" + sprite.GetAnimationName() + u"?Diffuse=" +
         colour.ToHexString(u"0x", true);
}

void RGUITextWithIcon::SetIconWithPosition(std::u16string path, int position) {
  // The path is kept exactly as given because ApplySkin searches it for a colour key.
  sIconPath = path;
  iconPosition = position;
  AttachPicture(sprIcon, path);
  InvalidateAll(false);
}

// Puts the icon back to position 0, whereas SetStateIcon leaves the state position alone.
void RGUITextWithIcon::SetIcon(std::u16string path) { SetIconWithPosition(std::move(path), 0); }

void RGUITextWithIcon::SetStateIconWithPosition(std::u16string path, int position) {
  statePosition = position;
  AttachPicture(sprState, path);
  Invalidate();
}

void RGUITextWithIcon::SetStateIcon(std::u16string path) {
  AttachPicture(sprState, path);
  Invalidate();
}

std::u16string RGUITextWithIcon::GetIconName() const { return sIconPath; }

std::u16string RGUITextWithIcon::GetIconPath() const { return PicturePath(sprIcon); }

std::u16string RGUITextWithIcon::GetStateIconName() const {
  if (sprState.GetAnimation() == nullptr) return {};
  return sprState.GetAnimationGroupName() + u"/" + sprState.GetAnimationName();
}

std::u16string RGUITextWithIcon::GetStateIconPath() const { return PicturePath(sprState); }

int RGUITextWithIcon::GetIconPosition() const { return iconPosition; }

void RGUITextWithIcon::SetIconPosition(int position) { iconPosition = position; }

// Does not request a layout, so the size takes effect at the next one. From then on LayoutWithIcon
// skips its limits and uses these numbers as they are.
void RGUITextWithIcon::SetFixedIconSize(float width, float height) {
  fFixedIconWidth = width;
  fFixedIconHeight = height;
  bFixedIconSize = true;
}

bool RGUITextWithIcon::HasIcon() const { return HasPicture(sprIcon) || pIconShape != nullptr; }

void RGUITextWithIcon::SetIconAlpha(int alpha) {
  // Clamping comes before the cast, so 300 becomes 255 and -5 becomes 0 instead of wrapping
  // around.
  sprIcon.SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

uint8_t RGUITextWithIcon::GetIconAlpha() const { return sprIcon.GetAlpha(); }

void RGUITextWithIcon::SetIconColor(const RColorRGBA& colour) {
  sprIcon.cDiffuse = colour;
  // The alpha is stored on the sprite as well as in the colour. GetIconColor and PicturePath read
  // the sprite's value, since drawing changes the one in cDiffuse.
  sprIcon.SetAlpha(colour.a);
}

RColorRGBA RGUITextWithIcon::GetIconColor() const {
  RColorRGBA colour = sprIcon.cDiffuse;
  colour.a = sprIcon.GetAlpha();
  return colour;
}

float RGUITextWithIcon::ScaledX(float n) const { return bUseDPI ? DpiScaleX(n) : n; }
float RGUITextWithIcon::ScaledY(float n) const { return bUseDPI ? DpiScaleY(n) : n; }

// Both width and height are capped by the control's height. With height 40, no DPI scaling, a 64
// wide picture and text height 20, the result is min(64, 36) = 36. A control lower than the margin
// gives 0, not a negative size.
float RGUITextWithIcon::GetIconWidth() const {
  if (fFixedIconWidth > 0) return fFixedIconWidth;
  if (!HasIcon()) return 0;
  const float shape = pIconShape ? pIconShape->ptSize.x : 0.0f;
  const float width = std::max({sprIcon.GetWidth(), shape, GetTextHeight()});
  return std::max(0.0f, std::min(width, iHeight - ScaledY(4)));
}

float RGUITextWithIcon::GetIconHeight() const {
  if (fFixedIconHeight > 0) return fFixedIconHeight;
  if (!HasIcon()) return 0;
  const float shape = pIconShape ? pIconShape->ptSize.y : 0.0f;
  const float height = std::max({sprIcon.GetHeight(), shape, GetTextHeight()});
  return std::max(0.0f, std::min(height, iHeight - ScaledY(4)));
}

void RGUITextWithIcon::SetIconShape(int type, const RColorRGBA& back, const RColorRGBA& frame,
                                    const RColorRGBA& shadow, const RColorRGBA& selection,
                                    bool bDoShadow, float thickness, float percent,
                                    int cornerPosition, int position) {
  iconPosition = position;
  // An existing shape is reused, so a pointer from GetIconShape stays valid when the style is set
  // again.
  if (!pIconShape) pIconShape = std::make_unique<RGUIShape>();
  RGUIShape& shape = *pIconShape;
  shape.SetTypeAndCorners(type, percent, cornerPosition, 0, 0);
  shape.bDoShadow = bDoShadow;
  shape.fFrameThickness = thickness;
  shape.pathFrame.SetLineWidth(thickness);
  // The shadow line is twice as wide as the frame line: a thickness of 3 gives a shadow width of
  // 6.
  shape.pathShadow.SetLineWidth(2 * thickness);
  shape.SetBackColor(back);
  shape.SetFrameColor(frame);
  shape.cShadowColor = shadow;
  shape.pathShadow.SetLineColor(shadow);
  shape.cSelectionColor = selection;
  shape.pathGlow.SetLineColor(selection);
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// State.

void RGUITextWithIcon::ApplySkin() {
  // A control loaded from XML keeps its saved look, so neither the label's skin nor the icon's
  // colour is applied to it.
  if (bLoadedFromXml) return;
  RGUIStaticText::ApplySkin();
  // An icon that carries its own colour keeps it.
  if (!ContainsDiffuseKey(sIconPath)) SetIconColor(RGUIColorManager::GetInstance().GetTextColor());
}

void RGUITextWithIcon::SetVisible(bool bShow) {
  sprIcon.SetVisible(bShow);
  sprState.SetVisible(bShow);
  if (pIconShape) pIconShape->SetVisible(bShow);
  RGUIStaticText::SetVisible(bShow);
}

void RGUITextWithIcon::SetFade(bool fade) {
  sprIcon.SetFade(fade);
  sprState.SetFade(fade);
  if (pIconShape) {
    pIconShape->pathFill.SetFade(fade);
    pIconShape->pathShadow.SetFade(fade);
    pIconShape->pathFrame.SetFade(fade);
    pIconShape->pathGlow.SetFade(fade);
  }
  RGUIStaticText::SetFade(fade);
}

// An estimate that works without a layout. Icon width 36, text width 100 and a state picture give
// 36 + 10 + 100 + 36 = 182 at a side position without DPI scaling. With the icon above or below
// the text, the wider of the two counts, here 100, and the state picture adds nothing. A state
// picture alone gives 0.
float RGUITextWithIcon::GetContentWidth() const {
  const bool icon = HasIcon();
  const bool text = HasText();
  const bool state = HasPicture(sprState);
  const float textWidth = text ? sprText->GetTextWidth() : 0.0f;
  const float iconWidth = GetIconWidth();
  if (icon && text) {
    if (IsSidePosition(iconPosition)) {
      return iconWidth + ScaledY(10) + textWidth + (state ? iconWidth : 0.0f);
    }
    return std::max(textWidth, iconWidth);
  }
  if (text) return textWidth + (state ? GetTextHeight() : 0.0f);
  if (icon) return state ? 2 * iconWidth : iconWidth;
  return 0;
}

// ---------------------------------------------------------------------------
// Input.

bool RGUITextWithIcon::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                   bool /*fromParent*/) {
  if (event == nullptr || !bVisible) return false;
  const RRectF r = ControlRect(rect, scale);
  if (!InputHitsRect(r, event)) return false;
  // The common handling runs before the enabled test, so a disabled control still receives it and
  // only the commands are held back.
  RGUIControl::HandleInput(r, scale, event, true);
  // A disabled label sends nothing, like every disabled control.
  if (!bEnabled) return false;
  if (!RInput::IsRegistered(pCommandReceiver) || !bPointerInside) return false;

  const float shapeWidth = pIconShape ? pIconShape->ptSize.x : 0.0f;
  const float column = std::max(sprIcon.GetWidth(), shapeWidth);
  // The column covers the control's full height, edges included. Its width is divided by the
  // scale: a 40 wide icon at scale 2 reaches 20 units from the left edge.
  const bool inColumn = event->fX >= r.left && event->fX <= r.left + column / scale &&
                        event->fY >= r.top && event->fY <= r.bottom;
  switch (event->uMessage) {
    case kLeftDown:
      // The icon's command replaces the text's command; one press never sends both.
      if (inColumn && iIconPressCommand != 0) {
        return RInput::SendMessageFrom(pCommandReceiver, iIconPressCommand, this);
      }
      return SendCommand(iPressCommand, *event);
    case kMove:
      return MoveSends() && SendCommand(iMoveCommand, *event);
    case kLeftUp:
      if (inColumn && iIconReleaseCommand != 0) {
        return RInput::SendMessageFrom(pCommandReceiver, iIconReleaseCommand, this);
      }
      return SendCommand(iReleaseCommand, *event);
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Layout.

void RGUITextWithIcon::LayoutWithIcon(float W, float H, bool hasText) {
  // The order matters: the icon's size comes first, the text height is fitted to the space left
  // over, and only then is the text measured and the pair placed. Measuring earlier would centre
  // the pair with the old text width.
  const bool side = IsSidePosition(iconPosition);
  const bool picture = HasPicture(sprIcon);
  // Undoes the hiding in AttachPicture. Update returns early for a hidden control, so this cannot
  // reveal the icon of one.
  if (picture) sprIcon.SetVisible(true);

  float iw = 0;
  float ih = 0;
  float g = 0;
  if (bFixedIconSize) {
    iw = fFixedIconWidth;
    ih = fFixedIconHeight;
    // The gap is a fifth of the fixed height, so a height of 50 reserves 10 beside or above the
    // text.
    g = fFixedIconHeight / 5;
  } else {
    if (picture) {
      iw = sprIcon.GetImageWidth();
      ih = sprIcon.GetImageHeight();
      if (bUseDPI) {
        iw = DpiScaleX(iw);
        ih = DpiScaleY(ih);
      }
    } else {
      // A shape without a picture starts as a square. ScaledX is used for both sides so that it
      // stays square even if the two DPI factors differ.
      iw = ih = ScaledX(64);
    }
    // A quarter of the smaller side serves as margin and gap: a 200 x 40 control gets 10.
    g = std::min(W, H) * 0.25f;
    // Keeping the aspect; a control smaller than the gap leaves no icon.
    auto limitHeight = [&](float limit) {
      limit = std::max(limit, 0.0f);
      if (ih <= limit) return;
      iw = ih > 0 ? iw * limit / ih : 0;
      ih = limit;
    };
    auto limitWidth = [&](float limit) {
      limit = std::max(limit, 0.0f);
      if (iw <= limit) return;
      ih = iw > 0 ? ih * limit / iw : 0;
      iw = limit;
    };
    // Each limit only shrinks, so the second cannot break the first. In a 200 x 40 control with
    // text and a 64 x 64 picture at the side, the height limit 30 gives 30 x 30, and the width
    // limit 200 / 3 - 10 = 56.7 changes nothing.
    if (side) {
      limitHeight(H - g);
      limitWidth((hasText ? W / 3 : W) - g);
    } else {
      limitHeight((hasText ? H * 2 / 3 : H) - g);
      limitWidth(H - g);
    }
  }
  sprIcon.SetSize(iw, ih);

  if (!bManualTextHeight && hasText) {
    // The space left for the text is a wide and b high. With no DPI scaling, b = 100 tries a text
    // height of 60. With b = 40 the first try is 0, below 25, so 38 is used. The result never
    // drops below 10 before fitting.
    const float a = side ? W - (iw + g) : W;
    const float b = side ? H : H - (ih + g);
    float t = b - ScaledY(40);
    if (t < ScaledY(25)) t = b - ScaledY(2);
    if (t < ScaledY(10)) t = ScaledY(10);
    SetTextHeightNoFlag(FitTextHeight(t, a - ScaledX(6)));
    sprText->SetSize(std::max(a, 0.0f), std::max(b, 0.0f));
  }

  const float d = ScaledY(2);
  const float tw = hasText ? sprText->GetTextWidth() : 0.0f;
  const float th = hasText ? sprText->GetTextHeight() : 0.0f;
  float ix = 0, iy = 0, tx = 0, ty = 0;
  // The pair is centred as a group. At position 3 with W = 200, icon width 30, text width 100 and
  // d = 2, the text starts at (200 - 132) / 2 = 34 and the icon at 136.
  switch (iconPosition) {
    case 1:
      ix = (W - (iw + tw + d)) / 2;
      iy = H / 2 - ih / 2;
      tx = ix + iw + 3 * d;
      ty = H / 2 - th / 2;
      break;
    case 3:
      tx = (W - (iw + tw + d)) / 2;
      ix = tx + tw + d;
      iy = H / 2 - ih / 2;
      ty = H / 2 - th / 2;
      break;
    case 2:
      tx = W / 2 - tw / 2;
      ty = (H - (ih + th + d)) / 2;
      ix = W / 2 - iw / 2;
      iy = ty + th + d;
      break;
    default:
      ix = W / 2 - iw / 2;
      iy = (H - (ih + th + d)) / 2;
      tx = W / 2 - tw / 2;
      ty = iy + ih + d;
      break;
  }
  const float group = side ? iw + tw + d : std::max(iw, tw);
  // The free space on each side of the centred group. Alignments 0 and 3 move the group left by
  // it, 2 moves it right, and other values leave it centred. Icon and text move by the same
  // amount, so their arrangement is kept: in the example above c is 34 and the text starts at 0.
  const float c = (W - group) / 2;
  if (contentAlignH == 0 || contentAlignH == 3) {
    ix -= c;
    tx -= c;
  } else if (contentAlignH == 2) {
    ix += c;
    tx += c;
  }
  sprIcon.SetPosition(ix, iy);
  sprText->SetPosition(tx, ty);
  // The shape is inset by one unit on every side, so a 50 x 50 icon gets a 48 x 48 shape.
  if (pIconShape) pIconShape->SetBounds(ix + 1, iy + 1, iw - 2, ih - 2);
}

void RGUITextWithIcon::LayoutTextOnly(float W, float H) {
  if (!bManualTextHeight) {
    float t = H - ScaledY(40);
    // Low controls give up the generous margin: without DPI scaling, height 60 tries a text height
    // of 20, while height 50 would leave 10 and therefore uses 40.
    if (t < 15) t = H - 10;
    SetTextHeightNoFlag(FitTextHeight(t, W - ScaledX(20)));
  }
  // The width at the height just set, so that centred and right-aligned
  // text lands where it is meant to.
  const float tw = sprText->GetTextWidth();
  const float th = sprText->GetTextHeight();
  float x = W / 2 - tw / 2;
  if (contentAlignH == 0 || contentAlignH == 3) {
    x -= (W - tw) / 2;
  } else if (contentAlignH == 2) {
    x += (W - tw) / 2;
  }
  sprText->SetPosition(x, H / 2 - th / 2);
}

void RGUITextWithIcon::LayoutStateIcon(float W, float H, bool hasText) {
  if (!HasPicture(sprState)) return;
  // The longer side of the state picture becomes n, enlarging small pictures too. A 200 x 40
  // control gives n = 20, so a 64 x 32 picture is laid out as 20 x 10.
  const float n = std::min(std::min(W, H) / 2, ScaledY(50));
  const float pw = sprState.GetImageWidth();
  const float ph = sprState.GetImageHeight();
  const float larger = std::max(pw, ph);
  const float w = larger > 0 ? std::max(0.0f, pw * n / larger) : 0.0f;
  const float h = larger > 0 ? std::max(0.0f, ph * n / larger) : 0.0f;
  sprState.SetSize(w, h);
  float x = W / 10;
  float y = H - h;
  // The state position counts only in a low control with text. Otherwise the picture sits at the
  // bottom, a tenth of the width from the left.
  if (hasText && H < ScaledY(70)) {
    switch (statePosition) {
      case 1:
        x = 0;
        y = H / 2 - h / 2;
        break;
      case 2:
        x = W / 2 - w / 2;
        y = H - h;
        break;
      case 3:
        x = W - w;
        y = H / 2 - h / 2;
        break;
      default:
        x = W / 2 - w / 2;
        y = 0;
        break;
    }
  }
  sprState.SetPosition(x, y);
  const RRectF box = sprState.GetRect();
  bool covered = false;
  if (hasText) {
    // The text as it is laid out, not the sprite's whole box.
    const float tx = sprText->GetX();
    const float ty = sprText->GetY();
    // The rectangle is filled in the order top, left, bottom, right.
    covered = Overlaps(box, {ty, tx, ty + sprText->GetTextHeight(), tx + sprText->GetTextWidth()});
  }
  // Only an icon picture can cover the state picture here; a bare icon shape does not hide it.
  if (HasPicture(sprIcon)) covered = covered || Overlaps(box, sprIcon.GetRect());
  sprState.SetVisible(bVisible && !covered);
}

void RGUITextWithIcon::Update() {
  // Returning before the flag is cleared keeps a pending layout for the first update after the
  // control is shown.
  if (!bVisible) return;
  if (bNeedsLayout || bLayoutPending) {
    bLayoutPending = false;
    const float W = iWidth;
    const float H = iHeight;
    const bool hasText = HasText();
    LayoutHighlightBackground();
    if (HasIcon()) {
      LayoutWithIcon(W, H, hasText);
    } else if (hasText) {
      LayoutTextOnly(W, H);
    }
    // Must follow the layout of icon and text, because it compares the state picture with their
    // final places and hides it on overlap.
    LayoutStateIcon(W, H, hasText);
    RebuildHighlightSprites();
  }
  // Calls the base control's update directly, not the label's, since the label's layout has been
  // done above.
  RGUIControl::Update();
}

// ---------------------------------------------------------------------------
// Drawing and output.

void RGUITextWithIcon::DrawIconParts(const RRectF& rect, float scale) {
  // The order sets the stacking: shape at the back, icon picture on it, state picture on top. Both
  // exports keep the same order.
  if (pIconShape) pIconShape->Draw(rect, scale);
  if (HasPicture(sprIcon)) sprIcon.Draw(rect, scale);
  if (HasPicture(sprState)) sprState.Draw(rect, scale);
}

void RGUITextWithIcon::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RGUIStaticText::Draw(rect, scale);
  // The label takes the rectangle as it was passed in, while the icon parts are placed relative to
  // the control's own rectangle.
  DrawIconParts(ControlRect(rect, scale), scale);
}

void RGUITextWithIcon::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  RGUIStaticText::ExportSvg(rect, scale, tag);
  const RRectF r = ControlRect(rect, scale);
  if (pIconShape) pIconShape->ExportSvg(r, scale, tag);
  if (HasPicture(sprIcon)) sprIcon.ExportSvg(r, scale, tag);
  if (HasPicture(sprState)) sprState.ExportSvg(r, scale, tag);
}

void RGUITextWithIcon::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                 RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  RGUIStaticText::ExportPdf(rect, scale, pdfDocument, doc, page);
  const RRectF r = ControlRect(rect, scale);
  if (pIconShape) pIconShape->ExportPdf(r, scale, pdfDocument, doc, page);
  if (HasPicture(sprIcon)) sprIcon.ExportPdf(r, scale, pdfDocument, doc, page);
  if (HasPicture(sprState)) sprState.ExportPdf(r, scale, pdfDocument, doc, page);
}

// ---------------------------------------------------------------------------
// XML form.

RXMLTag* RGUITextWithIcon::SaveXml() {
  RXMLTag* tag = RGUIStaticText::SaveXml();
  // The saved path includes the current colour, so after loading, the icon path carries its own
  // colour key. This attribute is written even when empty; the positions are left out at 0, which
  // is the default LoadXml uses.
  tag->SetAttribute(u"IconImage", GetIconPath());
  if (iconPosition != 0) tag->SetAttributeInt(u"iconPosition", iconPosition);
  const std::u16string state = GetStateIconPath();
  if (!state.empty()) tag->SetAttribute(u"StateImage", state);
  if (statePosition != 0) tag->SetAttributeInt(u"statePosition", statePosition);
  if (pIconShape) {
    RXMLTag* shape = pIconShape->SaveXml();
    // Renamed because LoadXml looks the child up under this name.
    shape->SetName(u"pIconShape");
    tag->AddChild(shape);
  }
  return tag;
}

bool RGUITextWithIcon::LoadXml(RXMLTag* tag) {
  if (!RGUIStaticText::LoadXml(tag)) return false;
  const std::u16string* icon = tag->GetAttribute(u"IconImage");
  // A missing attribute is passed on as an empty path and position 0, so a control that is loaded
  // again does not keep its earlier settings. The state picture and the shape follow the same
  // rule.
  SetIconWithPosition(icon ? *icon : std::u16string(), tag->GetAttributeInt(u"iconPosition", 0));
  const std::u16string* state = tag->GetAttribute(u"StateImage");
  SetStateIconWithPosition(state ? *state : std::u16string(),
                           tag->GetAttributeInt(u"statePosition", 0));
  if (const RXMLTag* shape = tag->FindChild(u"pIconShape")) {
    if (!pIconShape) pIconShape = std::make_unique<RGUIShape>();
    pIconShape->LoadXml(shape);
  } else {
    pIconShape.reset();
  }
  Invalidate();
  return true;
}

RGUITextWithIcon& RGUITextWithIcon::CopyTextWithIconFrom(const RGUITextWithIcon& other) {
  if (this == &other) return *this;
  sIconPath = other.sIconPath;
  sprIcon.Assign(other.sprIcon);
  sprState.Assign(other.sprState);
  iconPosition = other.iconPosition;
  statePosition = other.statePosition;
  fFixedIconWidth = other.fFixedIconWidth;
  fFixedIconHeight = other.fFixedIconHeight;
  iIconPressCommand = other.iIconPressCommand;
  iIconReleaseCommand = other.iIconReleaseCommand;
  bFixedIconSize = other.bFixedIconSize;
  // The shape is copied by value, so the two controls never share one. A source without a shape
  // removes the target's, which ends the life of any pointer taken from GetIconShape.
  if (!other.pIconShape) {
    pIconShape.reset();
  } else {
    if (!pIconShape) pIconShape = std::make_unique<RGUIShape>();
    *pIconShape = *other.pIconShape;
  }
  RGUIStaticText::operator=(other);
  return *this;
}
