/*
 * Places the parts of one list item and outputs them to screen, SVG or PDF. Update reruns the
 * layout when the size changed or a rebuild is due; the layout picks row or tile, settles colours,
 * then text heights and widths, and places the parts from those. Later steps read what earlier
 * ones left in locals and in the children, such as the title's width from the sub-menu button's
 * position, so the order of steps matters. Drawing and both exports share one template, which
 * tells the targets apart at compile time, so a change there reaches all three.
 */
#include <hpdf.h>

#include <algorithm>
#include <type_traits>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"
#include "render/RTextLayoutBase.h"
#include "render/RTextLayoutMeasure.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

constexpr RColorRGBA kBlack{0, 0, 0, 255};
constexpr RColorRGBA kWhite{255, 255, 255, 255};
constexpr RColorRGBA kNone{0, 0, 0, 0};
// The info block's entries are joined by eight spaces.
const std::u16string kSeparator(8, u' ');

// The child pointers are raw and can outlast their control, so null alone is not enough of a test.
// pBackShape is owned by the item and needs just a null test.
bool Alive(const RGUIControl* control) {
  return control != nullptr && IsControlAlive(control);
}

// Serves as brightness, from 0 for black to 765 for white. Alpha does not count, so kNone ranks as
// dark as black.
int Sum(const RColorRGBA& c) { return c.r + c.g + c.b; }

// A text's format with its height set to `height` from the start.
RSpriteTextFormat FormatAt(const RGUIEditTextMultiline* text, float height) {
  RSpriteTextFormat format = text != nullptr ? text->GetTextFormat() : RSpriteTextFormat();
  format.SetTextHeightFrom(height, 0);
  return format;
}

// Strips trailing slashes and backslashes but keeps the folders in front: "a/b//" gives "a/b", and
// a lone "/" stays. The caller then cuts out the name.
std::u16string LastComponent(std::u16string path) {
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout.

bool RGUIDetailListItem::HiddenInfoNamesPath(bool* isFolder) const {
  // With empty hidden info isFolder is left unwritten, so callers set it beforehand. Otherwise
  // each call asks the file system, once for a folder and twice for anything else.
  const std::u16string& hidden = GetHiddenInfo();
  if (hidden.empty()) return false;
  const bool folder = RFile::IsFolder(hidden);
  if (isFolder != nullptr) *isFolder = folder;
  return folder || RFile::FileExists(hidden);
}

RColorRGBA RGUIDetailListItem::ContainerBackground() const {
  // An item without a parent gets kNone, which LayoutColors treats as a dark background.
  return parent != nullptr ? parent->GetBackgroundColor() : kNone;
}

// A row is matched against its container's background, a tile against its own. The results are
// written back into the controls, so the next pass starts from the adjusted colours, not from the
// ones first set.
void RGUIDetailListItem::LayoutColors(bool wide) {
  if (!Alive(pTitle) || !Alive(pInfo)) return;
  RColorRGBA title = pTitle->GetTextColor();
  RColorRGBA info = pInfo->GetTextColor();
  if (wide) {
    const int back = Sum(ContainerBackground());
    for (RColorRGBA* colour : {&title, &info}) {
      // Black or white replaces a text colour only when text and background are both clearly light
      // or both clearly dark. Text of 200, 200, 200 sums to 600 and turns black on white (765); a
      // middle grey of 384 is left alone on any background.
      if (Sum(*colour) > 512 && back > 512) {
        *colour = kBlack;
      } else if (Sum(*colour) < 256 && back < 256) {
        *colour = kWhite;
      }
    }
    pTitle->SetTextColor(title);
    pInfo->SetTextColor(info);
    if (Alive(pSubMenuButton)) pSubMenuButton->SetIconColor(title);
    // A row draws no back shape, so its texts stay transparent over the container.
    pTitle->SetBackgroundColor(kNone);
    pInfo->SetBackgroundColor(kNone);
    return;
  }
  // In a tile the icon is judged by its own colour, while in a row it takes the title's. Without a
  // button the title's colour just fills the variable and is not written anywhere.
  RColorRGBA icon = Alive(pSubMenuButton) ? pSubMenuButton->GetIconColor() : title;
  // A tile keeps its texts readable on its own background: the ones on the
  // same side of the middle brightness as the background turn over.
  const bool lightBack = Sum(cBackgroundColor) > 384;
  for (RColorRGBA* colour : {&title, &info, &icon}) {
    if ((Sum(*colour) > 384) == lightBack) *colour = colour->Inverted();
  }
  pTitle->SetTextColor(title);
  pInfo->SetTextColor(info);
  if (Alive(pSubMenuButton)) pSubMenuButton->SetIconColor(icon);
  pTitle->SetBackgroundColor(cBackgroundColor);
  pInfo->SetBackgroundColor(cBackgroundColor);
}

namespace {
uint64_t g_itemUpdates = 0;
uint64_t g_itemTicks = 0;
}  // namespace

uint64_t RGUIDetailListItem::GetUpdateCount() { return g_itemUpdates; }
uint64_t RGUIDetailListItem::GetTickCount() { return g_itemTicks; }

bool RGUIDetailListItem::Tick() {
  ++g_itemTicks;
  return RGUIControl::Tick();
}

void RGUIDetailListItem::Update() {
  ++g_itemUpdates;
  const float W = iWidth;
  const float H = iHeight;
  // An item of zero width and height is laid out at every Update. The layout comes before the base
  // Update, which thus finds the parts in place.
  if (bNeedsRebuild || (W == 0 && H == 0) || W != fLastWidth || H != fLastHeight) {
    LayoutParts();
  }
  RGUIControl::Update();
}

void RGUIDetailListItem::LayoutParts() {
  // The vertical DPI factor scales horizontal distances too, which keeps squares square.
  const auto S = [this](float v) { return bUseDPI ? DpiScaleY(v) : v; };
  const float W = iWidth;
  const float H = iHeight;
  const float m = S(10);

  // 1. Row or tile.
  const bool wide = IsWide();
  if (pBackShape) pBackShape->SetVisible(bVisible && !wide);
  // Set before any title text is measured, because FormatAt copies the title's format and bold
  // text is wider.
  if (Alive(pTitle)) pTitle->SetBold(wide && HasInfoText());
  // 2. Colours.
  LayoutColors(wide);
  // 3. The size this pass lays out.
  fLastWidth = W;
  // Stored ahead of the early returns, so an item with a missing part does not repeat the layout
  // until its size changes or a rebuild is due. PlaceBusy reads these two as well.
  fLastHeight = H;
  if (W <= 0 || H <= 0) return;
  // From here on the five parts are used without further checks.
  if (!Alive(pImageView) || !Alive(pCheck) || !Alive(pTitle) || !Alive(pInfo) ||
      !Alive(pSubMenuButton)) {
    return;
  }

  // 4. Text heights.
  const bool imageReady = pImageView->IsImageReady();
  float t;
  if (fTitleTextHeight != 0) {
    t = fTitleTextHeight;
  } else if (wide) {
    t = bShowCheckBox && bShowImage && imageReady ? S(18) : S(22);
  } else {
    t = S(25);
  }
  float i = IsLargeScreenSize(GetScreenWidth(), GetScreenHeight()) ? S(18) : S(15);
  if (fInfoTextHeight != 0) i = fInfoTextHeight;
  // The cap holds for an override too: at H = 45 with a title, an info height of 18 becomes 15.
  i = HasTitle() ? std::min(i, H / 3) : std::min(i, H / 2);

  // 5. Widths.
  float c;
  float g;
  float s;
  float T;
  if (wide) {
    // c, g and s are the sides of the check box, image and sub-menu button, T the width for info
    // text. With H = 60, W = 600, m = 10 and all shown, c is 30, g and s are 40, and T is 600 -
    // 120 = 480.
    c = bShowCheckBox ? H / 2 : 0;
    g = bShowImage ? 2 * H / 3 : 0;
    s = bShowSubMenu ? 2 * H / 3 : 0;
    T = W - (s + g + 4 * m);
  } else {
    c = bShowCheckBox ? S(25) : 0;
    s = bShowSubMenu ? S(25) : 0;
    g = 0;
    T = W - 2 * m;
    // A tile shrinks all info entries to one common height, the one at which its longest entry
    // still fits the width. The two added blanks leave some slack, and a result of 0 or less is
    // ignored.
    if (T > 0) {
      const RSpriteTextFormat format = FormatAt(pInfo, i);
      float smallest = i;
      for (const RDetailItem& entry : vInfoTexts) {
        float width = T;
        const float fitted = FitTextHeightToWidth(entry.sText + u"  ", format, width);
        if (fitted > 0) smallest = std::min(smallest, fitted);
      }
      i = smallest;
    }
  }

  // 6. The info text and the right limit.
  pInfo->SetTextHeight(std::max(i - 1, 1.0f));
  float R = iRelativeX + W - m;

  // 7. Image.
  float x = S(6);
  pImageView->SetVisible(bVisible && bShowImage);
  if (bShowImage) {
    if (wide) {
      pImageView->SetSize(g, g);
      pImageView->SetPosition(S(6), H / 2 - g / 2);
      // x is the left edge for the next part of a row; without DPI scaling and with g = 40 it
      // becomes 62.
      x = S(6) + g + m + S(6);
      pImageView->SetAlpha(bShowCheckBox && bShowCheckBoxesOnTop ? 150 : 255);
    } else {
      // Resets the dimming left over from a time when the item was a row.
      pImageView->SetAlpha(255);
    }
  }

  // 8. Sub-menu button (the status icons decide where it sits).
  UpdateStatusIcons();
  const bool hasStatus = !statusIcons.empty();
  pSubMenuButton->SetVisible(bVisible && bShowSubMenu);
  pSubMenuButton->SetSize(s, s);
  if (wide) {
    // Status icons get half a button's width at the right edge: with W = 600 and s = 40 the button
    // starts at 540 instead of 560.
    pSubMenuButton->SetPosition(hasStatus ? W - 1.5f * s : W - s, H / 2 - s / 2);
  } else {
    pSubMenuButton->SetPosition(W - (hasStatus ? s * 1.5f : s) - m, m);
  }
  pSubMenuButton->SetRegisterClickMargins({m, m, m, hasStatus ? S(25) : m});
  // Holds for a hidden button too: s is then 0, so R is W in a row and W - m in a tile.
  R = pSubMenuButton->iRelativeX;

  // 9. Title text.
  bool isFolder = false;
  bTitleIsFileName = HiddenInfoNamesPath(&isFolder);
  std::u16string shown = sTitleText;
  if (bTitleIsFileName) {
    const std::u16string path = LastComponent(GetHiddenInfo());
    shown = isFolder ? RFile::GetFileNameWithExtension(path) : RFile::GetFileName(path);
  }
  // Words wrap whole; only a name without blanks breaks where it must.
  if (RTextLayoutBase* layout = pTitle->GetTextLayout()) {
    layout->SetBreakAnywhere(bTitleIsFileName && shown.find(u' ') == std::u16string::npos);
  }
  const RSpriteTextFormat titleFormat = FormatAt(pTitle, t);
  // The padding of 2 * m is part of tw, so the shortening below takes it off again per line: A - 2
  // * m for one line, 3 * A - 6 * m for three.
  const float tw = MeasureTextWidth(shown, titleFormat) + 2 * m;
  // The title ends a little before the sub-menu button, never under it.
  float titleLeft = wide ? x : m;
  // Anticipates the advance that step 11 gives x, because the title's width is needed before the
  // check control is placed. Both conditions and distances must stay the same.
  if (wide && bShowCheckBox && !(bShowCheckBoxesOnTop && bShowImage)) titleLeft += S(6) + c + m;
  const float A = std::max(0.0f, std::min(W, R - titleLeft - S(4)));
  float h;
  RSpriteTextFormat shortened;
  if (wide && HasInfoText()) {
    h = t;
    if (bTitleIsFileName && tw > A) {
      shown = EllipsizeText(shown, titleFormat, A - 2 * m, shortened);
    }
  } else {
    const float t0 = t;
    // Without info beside it the title may wrap. With A = 200, a tw of 450 gets three lines, 250
    // two and 150 one, and t is capped to the matching share of H.
    if (tw > 2 * A) {
      h = 3 * t0;
      t = std::min(t, H / 3);
    } else if (tw > A) {
      t = std::min(t, H / 2);
      h = 2 * t;
    } else {
      h = t;
    }
    if (bTitleIsFileName && tw > 3 * A) {
      shown = EllipsizeText(shown, titleFormat, 3 * A - 6 * m, shortened);
    }
  }
  pTitle->SetTextHeight(t);
  const char16_t* current = pTitle->GetText();
  if (current == nullptr || shown != current) pTitle->SetText(shown.c_str());

  // 10. Status icons.
  const float k = hasStatus ? S(12) : 0;
  const float column = wide ? W - 1.5f * k : W - (k + S(8));
  // Centres the icon column on the middle of a row, or on the sub-menu button of a tile: that
  // button spans 10 to 35 unscaled, so a single icon of 12 starts at 22.5 - 6 = 16.5.
  float y = (wide ? H / 2 : (2 * m + S(25)) / 2) - static_cast<float>(statusIcons.size()) * k / 2;
  for (auto& [key, icon] : statusIcons) {
    icon->SetSize(k, k);
    icon->SetPosition(column, y);
    y += k;
  }

  // 11. Back shape and check control.
  if (pBackShape) pBackShape->SetBounds(0, 0, W, H);
  // Read after LayoutColors, so the check control follows the adjusted title colour.
  pCheck->SetColor(pTitle->GetTextColor());
  pCheck->SetVisible(bVisible && bShowCheckBox);
  if (wide && bShowCheckBox) {
    pCheck->SetSize(c, c);
    if (bShowCheckBoxesOnTop && bShowImage) {
      // Centred on the image, which starts at S(6). The box takes no room of its own here, so x
      // does not move.
      pCheck->SetPosition((g - c) / 2 + S(6), H / 2 - c / 2);
    } else {
      pCheck->SetPosition(x, H / 2 - c / 2);
      x += S(6) + c + m;
    }
  }

  // 12. Info block: entries joined on a line while they fit the text width.
  float b = 0;
  float w = 0;
  if (!vInfoTexts.empty() && bShowInfo) {
    // Measured at i although the control's text was set one unit smaller (but not below 1), which
    // leaves a little room in each line.
    const RSpriteTextFormat format = FormatAt(pInfo, i);
    const float p = MeasureTextWidth(kSeparator, format);
    std::u16string block;
    float line = 0;
    bool first = true;
    for (const RDetailItem& entry : vInfoTexts) {
      const float e = MeasureTextWidth(entry.sText, format);
      w = std::max(w, e);
      if (first) {
        line = e + p;
        b += i;
        // With T = 300, p = 20 and entries of 100, 120 and 90, line goes to 120 and then 260; the
        // third would reach 350 and starts a second line, so b ends at 2 * i.
        first = false;
      } else if (!entry.bLineBreak && line + e <= T) {
        line += e + p;
      } else {
        // Drops the separator before the line break. The first entry has already added one, so the
        // block is long enough to shorten.
        block.resize(block.size() - kSeparator.size());
        block += u'\n';
        line = e + p;
        b += i;
      }
      block += entry.sText;
      block += kSeparator;
    }
    RStringUtils::Trim(block);
    const char16_t* old = pInfo->GetText();
    if (old == nullptr || block != old) pInfo->SetText(block.c_str());
  } else {
    if (pInfo->HasText()) pInfo->SetText(u"");
    b = 0;
  }

  // 13. Title.
  pTitle->SetVisible(bVisible && bShowTitle && pTitle->HasText());
  pTitle->SetSize(A, h);
  if (wide) {
    // Title and info are centred as one stack: with H = 60, h = 22 and b = 18 the title starts at
    // 10 and the info at 32.
    pTitle->SetPosition(x, H / 2 - (b + h) / 2);
    pTitle->SetUnderline(!sLink.empty());
    pTitle->SetWidth(A);
  } else {
    pTitle->SetPosition(m, S(5));
  }

  // 14. Info text, and the tile's image and check control.
  pInfo->SetVisible(bVisible && bShowInfo && pInfo->HasText());
  if (wide) {
    // b counts one line for an entry however wide it is, so the control grows to the widest entry
    // rather than wrap it.
    pInfo->SetSize(std::max(T, w + m), b);
    pInfo->SetPosition(x, H / 2 - (b + h) / 2 + h);
  } else {
    pInfo->SetSize(T, b);
    pInfo->SetPosition(m, H - (b + m));
    if (bShowImage) {
      // The image fills the space between title and info: with H = 200, h = 25, b = 18 and m = 10
      // it spans 45 to 162, and the info starts at 172.
      pImageView->SetSize(W, H - (b + h + 4 * m));
      pImageView->SetPosition(0, h + 2 * m);
    }
    pCheck->SetBackgroundColor(cBackgroundColor);
    pCheck->SetSize(c, c);
    pCheck->SetPosition(m, h + 2 * m);
  }

  // 15. Drop shadow at the new size, busy indicator on top.
  UpdateDecorations();
  if (Alive(pBusy)) PlaceBusy();
}

// Callers check pBusy first. In a tile the indicator is a quarter of the height and centred on the
// image, so the image must be placed before this runs.
void RGUIDetailListItem::PlaceBusy() {
  const auto S = [this](float v) { return bUseDPI ? DpiScaleY(v) : v; };
  const float W = fLastWidth;
  const float H = fLastHeight;
  if (IsWide()) {
    pBusy->SetSize(W, H);
    pBusy->SetPosition(0, 0);
  } else {
    const float bh = H / 4;
    const float centre = bShowImage && Alive(pImageView)
                             ? pImageView->iRelativeY + pImageView->iHeight / 2
                             : H / 2;
    pBusy->SetSize(W - S(30), bh);
    pBusy->SetPosition(S(15), centre - bh / 2);
  }
  BringChildToFront(pBusy);
}

// ---------------------------------------------------------------------------
// Drawing and export.

template <typename Out>
void RGUIDetailListItem::OutputParts(RRectF& rect, const Out& out) {
  // rect is the caller's own and is changed for the item, so it is put back at the end; ExportPdf
  // reads it again afterwards.
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, out.scale);
  const bool inBlock = InBlockLayout();
  if constexpr (std::is_same_v<Out, RScreenOutput>) {
    if (bPressed) {
      // Divided by the scale because rect is in unscaled units: at scale 2 the shift is half as
      // large there.
      const float shift = DpiScaleX(2) / out.scale;
      rect.left += shift;
      rect.right += shift;
      rect.top += shift;
      rect.bottom += shift;
    }
  }
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) out.Sprite(*dropShadow->sprite, rect);
  if (pBackShape) {
    if constexpr (std::is_same_v<Out, RScreenOutput>) {
      pBackShape->Draw(rect, out.scale);
    } else if constexpr (std::is_same_v<Out, RSvgOutput>) {
      // Exports write the back shape just for items in a block layout; on screen its visibility,
      // set by the layout, decides.
      if (inBlock) pBackShape->ExportSvg(rect, out.scale, out.tag);
    } else {
      if (inBlock) pBackShape->ExportPdf(rect, out.scale, out.cache, out.doc, out.page);
    }
  }
  bool drawParts = true;
  RRectF clip;
  bool clipped = false;
  if constexpr (std::is_same_v<Out, RScreenOutput>) {
    // While the container or the tile fades in, only the frame shows.
    if (parent != nullptr && parent->GetAlpha() <= 253) drawParts = false;
    if (inBlock && pBackShape && pBackShape->pathFill.GetAlpha() <= 253) drawParts = false;
    if (drawParts && parent != nullptr && parent->IsScrollContainer()) {
      clip = GetCurrentClipRect();
      const float inset = DpiScaleX(5) / out.scale;
      // The order of the fields is top, left, bottom, right.
      RRectF inner = {rect.top + inset, rect.left + inset, rect.bottom - inset,
                      rect.right - inset};
      // Intersected with the current clip, so parts cannot show outside the container. The old
      // clip must be set again before leaving.
      SetClipRect(IntersectRects(clip, inner));
      clipped = true;
    }
  }
  if (drawParts) {
    for (RGUIControl* child : childList.Snapshot()) {
      if (child->bVisible) out.Control(*child, rect);
    }
    // Not children, so they come last and lie above the busy indicator too.
    for (auto& [key, icon] : statusIcons) out.Sprite(*icon, rect);
  }
  if (clipped) SetClipRect(clip);
  rect = incoming;
}

void RGUIDetailListItem::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // Counted as seen only inside the clip: a container's full layout pass
  // draws every row, most of them clipped away.
  const RRectF own = ControlRectIn(*this, rect, scale);
  const RRectF clip = GetCurrentClipRect();
  // Touching the clip's edge does not count: a row ending at 100 is unseen when the clip starts at
  // 100. Without this test a full pass would mark each row as seen and reload its released
  // picture.
  if (own.bottom > clip.top && own.top < clip.bottom && own.right > clip.left &&
      own.left < clip.right) {
    uLastDrawPass = GetDrawPass();
    // Shown again before its list's draw could bring the picture back.
    if (!sReleasedImage.empty()) RestoreImage();
  }
  OutputParts(rect, RScreenOutput{scale});
}

void RGUIDetailListItem::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  const uint32_t before = tag->GetChildCount();
  OutputParts(rect, RSvgOutput{scale, tag});
  if (sLink.empty()) return;
  // Everything the item wrote becomes the content of one link.
  auto* anchor = new RXMLTag(u"a");
  anchor->SetAttribute(u"xlink:href", sLink);
  anchor->SetAttribute(u"target", u"_blank");
  // The index stays at before, since each removal moves the next part into that place and so keeps
  // the order. The anchor is added after the loop; earlier, the loop would pick it up as one of
  // the parts.
  while (tag->GetChildCount() > before) {
    RXMLTag* part = tag->GetChildAt(before);
    tag->RemoveChild(part);
    anchor->AddChild(part);
  }
  tag->AddChild(anchor);
}

void RGUIDetailListItem::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                   RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
  if (sLink.empty() || doc == nullptr || *doc == nullptr || page == nullptr ||
      *page == nullptr) {
    return;
  }
  const RRectF own = ControlRectIn(*this, rect, scale);
  const float pageHeight = HPDF_Page_GetHeight(*page);
  // PDF counts y upwards from the bottom of the page, so top and bottom are mirrored: on a page
  // 842 high, an item from 100 to 160 gives 682 to 742.
  HPDF_Rect area = {own.left, pageHeight - own.bottom, own.right, pageHeight - own.top};
  const std::string uri = RStringUtils::ToUTF8(sLink);
  HPDF_Annotation link = HPDF_Page_CreateURILinkAnnot(*page, area, uri.c_str());
  if (link != nullptr) {
    HPDF_LinkAnnot_SetBorderStyle(link, 0, 0, 0);
  } else {
    // libharu keeps an error in the document, where it would make later calls fail. Clearing it
    // costs just this link, not the rest of the export.
    HPDF_ResetError(*doc);
  }
}
