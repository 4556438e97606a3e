/*
 * Lays out and draws a horizontal strip with a picture at the left, a title beside it and a menu
 * at the right. The three parts are created once as children, and Update shares out the width:
 * picture and menu first, the title gets what is left or is hidden. The menu entries live in
 * menuItems and are mirrored into the tool bar, so both have to be changed together. Input goes to
 * the tool bar alone. Drawing and export first turn the parent's rectangle into the strip's own,
 * against which the parts are placed.
 */
#include "gui/widgets/RGUIAppBar.h"

#include <algorithm>

#include "foundation/RFile.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"

namespace {

// The picture at the bar's left (control type 15): an asset drawn into the
// control's square, tinted by its icon colour. The image view of the content
// folder is a larger control; the bar needs only this much of it.
class RAppBarPicture : public RGUIControl {
 public:
  explicit RAppBarPicture(bool useDpi) : RGUIControl(15, useDpi) { sprite.SetFade(false); }
  // The folder of the path becomes the sprite's animation group and the file name its animation.
  // Fade and tint are set again after Reset, so that neither depends on what Reset leaves behind.
  // An empty path just clears the picture.
  void SetCurrentResource(const std::u16string& path) override {
    sCurrentResource = path;
    sprite.Reset();
    sprite.SetFade(false);
    if (!path.empty()) {
      sprite.SetAnimationGroup(RFile::GetFolderPath(path));
      sprite.SetAnimation(RFile::GetFileNameWithExtension(path, true));
    }
    sprite.cDiffuse = tint;
    Invalidate();
  }
  // A path alone is not enough: the sprite must also have an animation. The bar's layout asks this
  // to decide whether to reserve room.
  bool HasPicture() const { return !sCurrentResource.empty() && sprite.GetAnimation(); }
  void SetIconColor(const RColorRGBA& colour) override {
    // Kept apart from the sprite so that the colour survives a change of picture.
    tint = colour;
    sprite.cDiffuse = colour;
  }
  RColorRGBA GetIconColor() const override { return tint; }
  void Update() override {
    if (!bVisible) return;
    // Position zero, because the rectangle passed at drawing already includes the control's
    // offset.
    sprite.SetPosition(0, 0);
    sprite.SetSize(iWidth, iHeight);
    RGUIControl::Update();
  }
  void Draw(RRectF& rect, float scale) override {
    if (!bVisible || !HasPicture()) return;
    sprite.Draw(Own(rect, scale), scale);
  }
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override {
    if (bVisible && HasPicture()) sprite.ExportSvg(Own(rect, scale), scale, tag);
  }
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                 RPdfPage* page) override {
    if (bVisible && HasPicture()) sprite.ExportPdf(Own(rect, scale), scale, cache, doc, page);
  }
  void SetVisible(bool bShow) override {
    // The sprite is a member, not a child control, so it has to be switched along by hand.
    sprite.SetVisible(bShow);
    RGUIControl::SetVisible(bShow);
  }

 private:
  RRectF Own(const RRectF& rect, float scale) const {
    // The initialiser's order is top, left, bottom, right. Offsets and sizes are divided by the
    // scale, the parent's rectangle is not.
    return {rect.top + iRelativeY / scale, rect.left + iRelativeX / scale,
            rect.top + (iRelativeY + iHeight) / scale, rect.left + (iRelativeX + iWidth) / scale};
  }
  RSprite sprite;
  RColorRGBA tint{255, 255, 255, 255};
};

// An unchecked cast. It holds because BuildParts creates pImage as this class; putting another
// kind of control there would break Update.
RAppBarPicture* AsPicture(RGUIControl* control) { return static_cast<RAppBarPicture*>(control); }

}  // namespace

RGUIAppBar::RGUIAppBar(bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) { BuildParts(); }

RGUIAppBar::~RGUIAppBar() = default;

RGUIControl* RGUIAppBar::Create(bool bUseDPI) { return new RGUIAppBar(bUseDPI); }

// Without DPI scaling the value passes through unchanged, so layout numbers can be written in
// plain units.
float RGUIAppBar::S(float v, bool vertical) const {
  if (!bUseDPI) return v;
  return vertical ? DpiScaleY(v) : DpiScaleX(v);
}

void RGUIAppBar::BuildParts() {
  pImage = new RAppBarPicture(bUseDPI);
  pTitle = new RGUIStaticText(bUseDPI);
  pMenuBar = new RGUIToolBar(0, bUseDPI);
  AddChild(pImage);
  AddChild(pTitle);
  AddChild(pMenuBar);
  pTitle->SetText(u"Tarlen");
  fTitleHeight = S(30, true);
  // Must come last: the skin uses all three parts without testing them for null.
  ApplySkin();
}

void RGUIAppBar::SetCurvedCorners(bool curved) {
  // Takes effect at the next Update, which picks the background's shape.
  bCurvedCorners = curved;
  InvalidateAll(false);
}

void RGUIAppBar::SetTitle(const std::u16string& text, const std::u16string& font) {
  pTitle->SetText(text.c_str());
  // An empty font name keeps the current font.
  if (!font.empty()) pTitle->SetFont(font.c_str());
  InvalidateAll(false);
}

void RGUIAppBar::SetImage(const std::u16string& path) {
  pImage->SetCurrentResource(path);
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Menu.

void RGUIAppBar::RebuildBar(bool withSeparators) {
  // Adds to whatever the tool bar holds, so callers clear it first. Separators go between items,
  // not before the first: three items give two separators.
  for (size_t i = 0; i < menuItems.size(); ++i) {
    if (withSeparators && i > 0) pMenuBar->InsertSeparator(-1);
    pMenuBar->InsertMenuItem(menuItems[i], -1);
  }
  InvalidateAll(false);
}

void RGUIAppBar::SetMenuItems(const std::vector<RGUIMenuItem>& list) {
  // The caller may pass menuItems itself after editing it in place; then the bar is just refilled.
  if (&list != &menuItems) menuItems = list;
  pMenuBar->ClearItems();
  RebuildBar(false);
}

void RGUIAppBar::ReplaceMenuItems(const std::vector<RGUIMenuItem>& list, bool withSeparators) {
  pMenuBar->ClearItems();
  if (&list != &menuItems) menuItems = list;
  // The separator choice applies to this filling and is not stored.
  RebuildBar(withSeparators);
}

void RGUIAppBar::SetMenuItemsFromVector(const std::vector<RGUIMenuItem>& vector,
                                        bool withSeparators) {
  pMenuBar->ClearItems();
  // Copied before the clear, because the argument may be menuItems itself and would be emptied
  // with it.
  std::vector<RGUIMenuItem> copy = vector;
  menuItems.clear();
  for (const RGUIMenuItem& item : copy) menuItems.push_back(item);
  RebuildBar(withSeparators);
}

// ---------------------------------------------------------------------------
// Input, layout and drawing.

bool RGUIAppBar::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                             bool /*fromParent*/) {
  if (!bVisible || event == nullptr) return false;
  // The tool bar's position is relative to the strip, hence the strip's own rectangle. Picture and
  // title get no input, and a hidden strip takes none.
  return pMenuBar->HandleInput(OwnRect(rect, scale), scale, event, true);
}

// Converts the relative position and size into the parent's drawing units. With rect.left = 50,
// iRelativeX = 30, iWidth = 600 and scale 1.5, left is 70 and right is 470.
RRectF RGUIAppBar::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

void RGUIAppBar::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  // 1.
  const float m = S(7, true);
  // The usual height of picture and menu. Unscaled with H = 50 and m = 7 it is 32.5.
  const float limit = H - 2.5f * m;
  const float L = S(25, true);
  const float frame = S(2, false);
  const float radius = S(10, false);
  // 2.
  if (bCurvedCorners) {
    background.SetTypeRadiusCorners(RGUIShape::kRoundRect, radius, 3);
  } else {
    background.SetType(RGUIShape::kRect);
  }
  // Frame and bounds are set on every visible pass, so a resized strip needs no extra call for its
  // background.
  background.fFrameThickness = frame;
  background.SetBounds(0, 0, W, H);
  // 3.
  float x = m;
  if (AsPicture(pImage)->HasPicture()) {
    if (!pImage->bVisible) pImage->SetVisible(true);
    // Wants at least 25 units but never more than H - m. H = 50 gives 32.5; H = 30 gives a limit
    // of 12.5, raised to 25 and cut to 23. The square is centred vertically.
    const float s = std::min(H - m, std::max(limit, L));
    pImage->SetSize(s, s);
    pImage->SetPosition(m, (H - s) / 2);
    x = s + 2 * m;
  } else {
    // x stays at the margin, so the title moves to the left edge.
    pImage->SetHidden(true);
  }
  // 4.
  float a = W - m;
  if (!menuItems.empty()) {
    if (!pMenuBar->bVisible) pMenuBar->SetVisible(true);
    const float h = std::min(H - m, std::max(limit, L));
    const float t = W - x - m;
    // The measured width is cut to the room right of the picture, and to zero when the strip is
    // too narrow. With W = 600 and x = 46.5 there are 546.5 free; a menu of 200 fits and starts at
    // 393.
    const float w = std::max(0.0f, std::min(t, pMenuBar->MeasureItemsWidth(t, h)));
    pMenuBar->SetPosition(W - (w + m), (H - h) / 2);
    pMenuBar->SetSize(w, h);
    a = W - (w + m);
  } else {
    pMenuBar->SetHidden(true);
  }
  // 5.
  const float space = a - x;
  // A title squeezed into 70 units or less is left out altogether.
  if (space > S(70, false) && pTitle->HasText()) {
    if (!pTitle->bVisible) pTitle->SetVisible(true);
    // A title height of zero means automatic: half the usual part height, 16.25 for H = 50.
    float th = fTitleHeight != 0 ? fTitleHeight : limit * 0.5f;
    pTitle->SetTextHeight(th);
    // Measured after the text height is set, since the width depends on it.
    float tw = pTitle->GetTextWidth(0);
    if (tw > space) {
      // Text too wide is made smaller rather than cut: height 30 with a width of 400 in 346.5
      // becomes about 26.
      th = th * space / tw;
      tw = space;
    }
    th = std::min(H - m, th);
    pTitle->SetPosition(x, (H - th) / 2 + S(2, true));
    pTitle->SetSize(tw, th);
    // Set a second time because the height may have shrunk since the measurement.
    pTitle->SetTextHeight(th);
  } else {
    pTitle->SetHidden(true);
  }
  // 6.
  pMenuBar->SetButtonIconPosition(1);
  // 7.
  RGUIControl::Update();
}

void RGUIAppBar::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // rect belongs to the caller and is changed for the drawing, so it is put back at the end.
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  // Drawn first so that it lies beneath the background, with the parts on top of both.
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
  background.Draw(rect, scale);
  for (RGUIControl* part : {pImage, static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pMenuBar)}) {
    // A copy for each part, as Draw takes the rectangle by reference and a change by one part
    // would shift the next.
    RRectF r = rect;
    part->Draw(r, scale);
  }
  rect = saved;
}

// Keeps Draw's stacking order, which an SVG needs because later elements cover earlier ones.
void RGUIAppBar::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
    dropShadow->sprite->ExportSvg(rect, scale, tag);
  }
  background.ExportSvg(rect, scale, tag);
  for (RGUIControl* part : {pImage, static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pMenuBar)}) {
    RRectF r = rect;
    part->ExportSvg(r, scale, tag);
  }
  rect = saved;
}

void RGUIAppBar::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                           RPdfPage* page) {
  if (!bVisible) return;
  // Saved and restored as in Draw, so the caller can go on to the next control with its own
  // rectangle.
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
    dropShadow->sprite->ExportPdf(rect, scale, pdfDocument, doc, page);
  }
  background.ExportPdf(rect, scale, pdfDocument, doc, page);
  for (RGUIControl* part : {pImage, static_cast<RGUIControl*>(pTitle),
                            static_cast<RGUIControl*>(pMenuBar)}) {
    RRectF r = rect;
    part->ExportPdf(r, scale, pdfDocument, doc, page);
  }
  rect = saved;
}

void RGUIAppBar::SetFade(bool fade) {
  // The background is a member, not a child, so the base class does not reach its four paths.
  background.pathFill.SetFade(fade);
  background.pathFrame.SetFade(fade);
  background.pathShadow.SetFade(fade);
  background.pathGlow.SetFade(fade);
  RGUIControl::SetFade(fade);
}

void RGUIAppBar::SetVisible(bool bShow) {
  // Switched here for the same reason: the base class does not know the background.
  background.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

void RGUIAppBar::ApplySkin() {
  // Colours read from XML would otherwise be overwritten by the skin.
  if (bLoadedFromXml) return;
  // Before the lines below, which replace the general colours on the strip's parts.
  ApplySkinToChildren();
  const RColorRGBA p = RGUIColorManager::GetInstance().GetColor(RSkinColors::kAccent);
  const RColorRGBA q = RGUIColorManager::GetInstance().GetColor(RSkinColors::kOnAccent);
  pImage->SetIconColor(q);
  pTitle->SetTextColor(q);
  background.SetBackColor(p);
  // Frame and fill share one colour, so no edge shows.
  background.SetFrameColor(p);
  // The tool bar lies on the strip, whose background has to show through.
  pMenuBar->SetShowBackground(false);
  pMenuBar->SetButtonsResource(u"");
  // Through the bar, so that buttons made later get it too; the separator
  // lines, drawn in the bar's text colour, match the icons on the strip.
  pMenuBar->SetIconColor(q);
  pMenuBar->SetTextColor(q);
}

// ---------------------------------------------------------------------------
// XML.

RXMLTag* RGUIAppBar::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  tag->SetAttribute(u"sImage", pImage->sCurrentResource);
  const char16_t* title = pTitle->GetText();
  // A null title is saved as an empty string.
  tag->SetAttribute(u"sTitle", title ? title : u"");
  tag->SetAttributeColor(u"cTitleColor", pTitle->GetTextColor());
  // One colour is enough, because LoadXml uses it for both fill and frame.
  tag->SetAttributeColor(u"cTopPanelColor", background.cBackColor);
  RXMLTag* list = tag->AddNewChild(u"lMenuItems");
  for (const RGUIMenuItem& item : menuItems) list->AddChild(item.SaveXml());
  return tag;
}

// Missing attributes are no error: picture and title become empty and colours black. False comes
// back for a null tag alone.
bool RGUIAppBar::LoadXml(RXMLTag* tag) {
  if (tag == nullptr) return false;
  RGUIControl::LoadXml(tag);
  const std::u16string* image = tag->GetAttribute(u"sImage");
  pImage->SetCurrentResource(image ? *image : std::u16string());
  const std::u16string* title = tag->GetAttribute(u"sTitle");
  pTitle->SetText(title ? title->c_str() : u"");
  const RColorRGBA black(0, 0, 0, 255);
  pTitle->SetTextColor(tag->GetAttributeColor(u"cTitleColor", black));
  const RColorRGBA top = tag->GetAttributeColor(u"cTopPanelColor", black);
  background.SetBackColor(top);
  background.SetFrameColor(top);
  // List and tool bar are emptied together, so that loading into a used strip replaces its menu
  // instead of adding to it.
  menuItems.clear();
  pMenuBar->ClearItems();
  if (RXMLTag* list = tag->FindChild(u"lMenuItems")) {
    for (uint32_t i = 0; i < list->GetChildCount(); ++i) {
      RXMLTag* child = list->GetChildAt(i);
      // Children with other names are skipped, not treated as a failure.
      if (child->GetName() != u"MenuItem") continue;
      // Made anew in each round, so values missing in one entry are not inherited from the
      // previous one.
      RGUIMenuItem item;
      item.LoadXml(child, this);
      pMenuBar->InsertMenuItem(item, -1);
      menuItems.push_back(item);
    }
  }
  InvalidateAll(false);
  return true;
}
