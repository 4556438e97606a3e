// RGUIButton's geometry: the layout of background, icon, caption, check box
// and state icon for the current size, the caption fitting with its split
// into two lines, and the content measuring that containers size buttons
// by. CPU only; the text measuring is the costly part, so the layout runs
// only when the size changed or a rebuild is pending.
#include <algorithm>
#include <cmath>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIButtonParts.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTextLayoutMeasure.h"

namespace {

constexpr float kEpsilon = 1e-6f;
constexpr char16_t kRoundSkin[] = u"GUI/Buttons/Round";

// UTF-16 stores a character above U+FFFF as a high unit followed by a low one; MeasureText uses
// both tests to keep such a pair whole when it cuts a word.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// With ch 0 the line's text is cut at pos; otherwise ch takes the place of
// the character at pos. The layout's edits keep its format runs in step.
void ReplaceCharAt(RSpriteTextSingleline& line, uint32_t pos, char16_t ch) {
  if (ch == 0) {
    if (pos < line.layout.sText.size()) line.layout.TruncateText(pos);
    return;
  }
  // A position past the end changes nothing. Otherwise the new character goes in behind the old
  // one, which is then removed: "abc" with pos 1 and '-' becomes "ab-c", then "a-c".
  if (pos >= line.layout.sText.size()) return;
  line.layout.InsertText(std::u16string(1, ch), pos + 1);
  line.layout.DeleteText(pos, 1);
}

// The text height at which the text is `width` wide; never negative (a
// width that padding has eaten up leaves no room rather than a negative
// height).
float FitHeight(const std::u16string& text, const RSpriteTextFormat& format, float width) {
  if (width <= 0) return 0;
  float w = width;
  return std::max(0.0f, FitTextHeightToWidth(text, format, w));
}

// The comparisons include the borders, so rectangles that merely share an edge count as
// overlapping: 0 to 20 and 20 to 40 do.
bool Overlaps(const RRectF& a, const RRectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Scales (w, h) down to fit the given height, keeping the aspect.
void FitToHeight(float& w, float& h, float limit) {
  // A flat picture has no aspect to keep, and the division below would be by zero. A negative
  // limit passes through; LayoutContent clamps the result.
  if (h <= 0) return;
  w = limit * w / h;
  h = limit;
}

void FitToWidth(float& w, float& h, float limit) {
  if (w <= 0) return;
  h = limit * h / w;
  w = limit;
}

}  // namespace

// Places every part in the button's own coordinates: it sizes the icon first, lets MeasureText fit
// the caption into what is left, centres the two as one block and then shifts it for the
// alignment. The check box and the state icon are placed independently of that block, the state
// icon last because its visibility depends on where the others ended up.
void RGUIButton::LayoutContent() {
  const float W = iWidth;
  const float H = iHeight;
  RGUIButtonParts& parts = Parts();
  RSprite& sprBackground = parts.background;
  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(W, H);
  if (pBackShape) pBackShape->SetBounds(0, 0, W, H);

  // The background has already taken the new size. A collapsed button leaves before its size is
  // recorded, so coming back to the last laid out size without a pending rebuild needs no new
  // layout.
  if (W < 1 || H < 1) return;
  if (!bNeedsRebuild && std::fabs(fLastLayoutWidth - W) < kEpsilon &&
      std::fabs(fLastLayoutHeight - H) < kEpsilon) {
    return;
  }
  fLastLayoutWidth = W;
  fLastLayoutHeight = H;

  const bool hasText = GetTextLength() != 0;
  // A caption line 1 that was never set keeps only where it would stand.
  auto placeLine1 = [&](float x, float y) {
    if (txtLine1) {
      txtLine1->SetPosition(x, y);
    } else {
      // BuildCaption reads this position when the line is made later, so the new line stands in
      // the right place without another layout.
      parts.captionPosition = {x, y};
    }
  };
  float m = iMargins;
  float gap = ScaleY(2);

  // An absent icon or state icon has no picture: only an icon shape
  // places the icon sprite without one.
  const bool iconPicture = MadeIcon() && HasPicture(*MadeIcon());
  if (iconPicture || pIconShape) {
    RSprite& sprIcon = Icon();
    float iconW = ScaleX(64);
    // Both sides go through ScaleX, so an icon shape without a picture gets a square even where
    // the two screen scales differ.
    float iconH = ScaleX(64);
    if (iconPicture) {
      iconW = sprIcon.GetImageWidth();
      iconH = sprIcon.GetImageHeight();
      if (bUseDPI) {
        iconW = DpiScaleX(iconW);
        iconH = DpiScaleX(iconH);
      }
    }
    if (iIconLimitW > 0 && iIconLimitW < iconW) iconW = iIconLimitW;
    if (iIconLimitH > 0 && iIconLimitH < iconH) iconH = iIconLimitH;
    // A margin of -1 means automatic: a quarter of the shorter side, so 10 for a button of 100 by
    // 40.
    if (std::fabs(m - (-1.0f)) < kEpsilon) m = std::min(W, H) * 0.25f;
    // Beside a caption the icon may take a third of the width, above or below it two thirds of the
    // height, less the margin. With 100 by 40 and margin 10, aw is 23.3 and ah is 16.7.
    const float aw = (hasText ? W / 3 : W) - m;
    const float ah = (hasText ? 2 * H / 3 : H) - m;
    switch (iconPosition) {
      case 1:
      case 3:
        // Height first, then width, each step keeping the aspect. In that same button a 64 by 64
        // icon beside the caption shrinks to 30 by 30 and then to 23.3 by 23.3.
        if (H - m < iconH) FitToHeight(iconW, iconH, H - m);
        if (aw < iconW) FitToWidth(iconW, iconH, aw);
        break;
      case -1:
      case 0:
      case 2:
        if (ah < iconH) FitToHeight(iconW, iconH, ah);
        if (W - m < iconW) FitToWidth(iconW, iconH, W - m);
        break;
      case 4:
        // Here the caption lies over the icon, which becomes a square of three quarters of the
        // height, whatever the picture's aspect and the icon limits.
        iconW = iconH = 0.75f * H;
        break;
      default:
        break;
    }
    // Margins wider than the button leave no room, not a negative icon.
    iconW = std::max(iconW, 0.0f);
    iconH = std::max(iconH, 0.0f);
    sprIcon.SetSize(iconW, iconH);

    RTextMeasure text;
    if (hasText) {
      text = MeasureText(iconW, iconH);
    } else {
      // Without a caption there is nothing to keep apart; a gap left in the block would push the
      // icon off centre.
      gap = 0;
    }
    const float textW = text.textW;
    const float textH = text.textH;

    float blockW = 0, blockH = 0, iconX = 0, iconY = 0, textX = 0, textY = 0;
    switch (iconPosition) {
      // Icon left of the caption. With W 200, icon 30, text 60 and gap 2 the block is 92 wide, so
      // the icon starts at 54 and the text at 86.
      case 1:
        blockW = textW + iconW + gap;
        blockH = std::max(iconH, textH);
        iconX = (W - blockW) / 2;
        iconY = H / 2 - iconH / 2;
        textX = iconX + iconW + gap;
        textY = H / 2 - textH / 2;
        break;
      case 3: {
        blockW = textW + iconW + gap;
        blockH = std::max(iconH, textH);
        // The mirrored case: with the same numbers the text starts at 54 and ends at 114, and the
        // icon starts at 116.
        const float x0 = (W - blockW) / 2;
        iconX = x0 + blockW - iconW;
        iconY = H / 2 - iconH / 2;
        textX = x0;
        textY = H / 2 - textH / 2;
        break;
      }
      case -1:
      case 0:
        // Icon above the caption. With H 80, icon 30, text 20 and gap 2 the block is 52 high, so
        // the icon starts at 14 and the text at 46.
        blockW = std::max(iconW, textW);
        blockH = textH + iconH + gap;
        iconX = W / 2 - iconW / 2;
        iconY = (H - blockH) / 2;
        textX = W / 2 - textW / 2;
        textY = iconY + iconH + gap;
        break;
      case 2:
        blockW = std::max(iconW, textW);
        blockH = textH + iconH + gap;
        iconX = W / 2 - iconW / 2;
        // The caption is on top here, so the icon starts below it: with those heights the text is
        // at 14 and the icon at 36.
        iconY = (H - blockH) / 2 + textH + gap;
        textX = W / 2 - textW / 2;
        textY = (H - blockH) / 2;
        break;
      case 4:
        blockW = std::max(iconW, textW);
        blockH = std::max(iconH, textH);
        iconX = W / 2 - iconW / 2;
        iconY = H / 2 - iconH / 2;
        textX = W / 2 - textW / 2;
        textY = H / 2 - textH / 2;
        break;
      default:
        break;
    }
    // The positions above are centred, so half of the free room is the way to either edge: with W
    // 200 and a block of 92, alignment 0 moves the icon by -54 and 2 by +54. Other values keep it
    // centred.
    const float dx = contentAlignH == 0 ? -(W - blockW) / 2 : contentAlignH == 2 ? (W - blockW) / 2 : 0;
    const float dy = contentAlignV == 0 ? -(H - blockH) / 2 : contentAlignV == 2 ? (H - blockH) / 2 : 0;
    sprIcon.SetPosition(iconX + dx, iconY + dy);
    if (text.twoLines) {
      RSpriteTextSingleline& line1 = *txtLine1;
      RSpriteTextSingleline& line2 = *txtLine2;
      // textW is the width of the wider line, so that line starts at textX and the narrower one is
      // centred against it.
      line1.SetPosition(textX + (textW - line1.GetWidth()) / 2, textY);
      line2.SetPosition(textX + (textW - line2.GetWidth()) / 2, textY + line1.GetHeight());
    } else {
      placeLine1(textX + dx, textY + dy);
    }
    // The shape is inset by one on each side: an icon 30 wide at 54 gets a shape 28 wide at 55.
    if (pIconShape) pIconShape->SetBounds(iconX + dx + 1, iconY + dy + 1, iconW - 2, iconH - 2);
  } else if (hasText) {
    const RTextMeasure text = MeasureText(0, 0);
    const float dx = contentAlignH == 0   ? -(W - text.textW) / 2
                     : contentAlignH == 2 ? (W - text.textW) / 2
                                          : 0;
    const float dy = contentAlignV == 0   ? -(H - text.textH) / 2
                     : contentAlignV == 2 ? (H - text.textH) / 2
                                          : 0;
    const float x0 = W / 2 - text.textW / 2;
    const float y0 = H / 2 - text.textH / 2;
    if (text.twoLines) {
      RSpriteTextSingleline& line1 = *txtLine1;
      RSpriteTextSingleline& line2 = *txtLine2;
      line1.SetPosition(x0 + (text.textW - line1.GetWidth()) / 2, y0);
      line2.SetPosition(x0 + (text.textW - line2.GetWidth()) / 2, y0 + line1.GetHeight());
    } else {
      placeLine1(x0 + dx, y0 + dy);
    }
  }

  if (pCheckBox) {
    // The automatic margin counts as none here, so the check box sits right in its corner.
    const float m0 = std::fabs(iMargins - (-1.0f)) < kEpsilon ? 0.0f : iMargins;
    // A quarter of the mean of both sides: 17.5 for a button of 100 by 40.
    const float s = (W + H) * 0.5f * 0.25f;
    pCheckBox->SetSize(s, s);
    switch (Rare().iCheckBoxPosition) {
      case 0: pCheckBox->SetPosition(m0, m0); break;
      case 1: pCheckBox->SetPosition(W - s - m0, m0); break;
      case 2: pCheckBox->SetPosition(m0, H - s - m0); break;
      case 3: pCheckBox->SetPosition(W - s - m0, H - s - m0); break;
      case 4: pCheckBox->SetPosition(W / 2 - s / 2, H / 2 - s / 2); break;
      default: break;
    }
  }

  if (MadeStateIcon() && HasPicture(*MadeStateIcon())) {
    RSprite& sprStateIcon = *MadeStateIcon();
    const float size = std::min(ScaleY(50), std::min(W, H) / 2);
    const float iw = sprStateIcon.GetImageWidth();
    const float ih = sprStateIcon.GetImageHeight();
    const float mx = std::max(iw, ih);
    // The longer side of the picture gets the full size and the other follows the aspect: 64 by 32
    // at size 20 becomes 20 by 10. An empty picture is skipped because mx is the divisor.
    if (mx > 0) sprStateIcon.SetSize(iw / mx * size, ih / mx * size);
    const float ox = Rare().stateIconOffset.x;
    const float oy = Rare().stateIconOffset.y;
    const float sw = sprStateIcon.GetWidth();
    const float sh = sprStateIcon.GetHeight();
    // On a low button with a caption, positions -1, 0 and 4 all mean the top centre; in the last
    // branch -1 and 4 mean the bottom, a tenth of the width in from the left.
    if (hasText && H < DpiScaleY(70)) {
      switch (Rare().statePosition) {
        case 1: sprStateIcon.SetPosition(ox, H / 2 - sh / 2 + oy); break;
        case 2: sprStateIcon.SetPosition(W / 2 - sw / 2 + ox, H - sh + oy); break;
        case 3: sprStateIcon.SetPosition(W - sw + ox, H / 2 - sh / 2 + oy); break;
        case -1:
        case 0:
        case 4: sprStateIcon.SetPosition(W / 2 - sw / 2 + ox, oy); break;
        default: break;
      }
    } else if (sCurrentResource == kRoundSkin) {
      sprStateIcon.SetPosition(W / 2 - sw / 2 + ox, H / 2 - sh / 2 + oy);
    } else {
      switch (Rare().statePosition) {
        case 0: sprStateIcon.SetPosition(W / 2 - sw / 2 + ox, oy); break;
        case 1: sprStateIcon.SetPosition(ox, H / 2 - sh / 2 + oy); break;
        case 2: sprStateIcon.SetPosition(W / 2 - sw / 2 + ox, H - sh + oy); break;
        case 3: sprStateIcon.SetPosition(W - sw + ox, H / 2 - sh / 2 + oy); break;
        case -1:
        case 4: sprStateIcon.SetPosition(W / 10 + ox, H - sh + oy); break;
        default: break;
      }
    }
    const RRectF state = sprStateIcon.GetRect();
    // The state icon is drawn last, on top of the rest, so it is hidden when it would touch a
    // caption line that has a texture or the icon's picture. An icon shape without a picture does
    // not hide it.
    bool covered = false;
    for (const RSpriteTextSingleline* line : {txtLine1.get(), txtLine2.get()}) {
      if (line && line->HasTexture() && Overlaps(state, line->GetRect())) covered = true;
    }
    if (iconPicture && Overlaps(state, MadeIcon()->GetRect())) covered = true;
    sprStateIcon.SetVisible(bVisible && !covered);
  }
}

// Fits the caption into the room that an icon of the given size leaves and returns the size of the
// text block; LayoutContent does the placing. It changes the lines themselves: their height, width
// and, when it splits, their text. A wanted height is kept if it fits, otherwise the height
// follows from the width, and a result clearly below iTextMinH leads to two lines.
RGUIButton::RTextMeasure RGUIButton::MeasureText(float iconW, float iconH) {
  // Only a button with a caption is measured: line 1 is made.
  RSpriteTextSingleline& line1 = Caption();
  const float W = iWidth;
  const float H = iHeight;

  if (txtLine2 && txtLine2->HasTexture()) {
    RSpriteTextSingleline& line2 = *txtLine2;
    // Join the split of the last layout before fitting again.
    const std::u16string joined = GetText();
    line1.SetTextHeight(iTextHeight);
    line2.SetTextHeight(iTextHeight);
    line1.SetText(joined);
    line2.SetText(u"");
    SetRare(&RRare::cBreakChar, char16_t{0});
  }

  const float padX = ScaleX(4);
  const float padY = ScaleY(4);
  const float gapX = ScaleX(2);
  const float gapY = ScaleY(2);
  float aw = W - 2 * padX;
  float ah = H - 2 * padY;
  // The icon takes room only in the direction in which it stands next to the text. At position 4
  // the two overlap, so nothing is taken off.
  switch (iconPosition) {
    case 1:
    case 3:
      if (iconW > kEpsilon) aw -= gapX + iconW;
      break;
    case -1:
    case 0:
    case 2:
      if (iconH > kEpsilon) ah -= gapY + iconH;
      break;
    default:
      break;
  }
  // Text is capped at two thirds of the button's height, or at iTextLimitH if that is less: with H
  // 40 the cap is 26.64, with a limit of 20 it is 20. The floor of padY keeps the cap from
  // vanishing on a tiny button.
  float maxH = 0.666f * H;
  if (iTextLimitH > kEpsilon) maxH = std::min(iTextLimitH, maxH);
  maxH = std::max(maxH, padY);

  RTextMeasure out;
  float textH = iTextHeight;
  float textW = 0;
  float w = 0;
  if (iTextHeight > kEpsilon) {
    line1.SetTextHeight(iTextHeight);
    w = line1.GetTextWidth();
  }
  // The wanted height holds only if the text is strictly smaller than the room both ways. A wanted
  // height of 0 fails the test and so means automatic fitting.
  if (iTextHeight > kEpsilon && w > kEpsilon && ah > iTextHeight && aw > w) {
    textH = std::min(iTextHeight, maxH);
    line1.SetTextHeight(textH);
    textW = line1.GetTextWidth();
  } else {
    textW = std::max(aw, 0.0f);
    textH = FitHeight(line1.layout.sText, line1.layout.format, aw);
    // Short text would grow very tall to fill the width. Once capped it is narrower than the room,
    // so its width is measured again.
    if (textH > maxH) {
      textH = maxH;
      line1.SetTextHeight(maxH);
      textW = line1.GetTextWidth();
    }
    line1.SetTextHeight(textH);
  }
  line1.SetHeight(textH);
  line1.SetWidth(textW);

  const std::u16string text = line1.layout.sText;
  // The half pixel of tolerance avoids a split for a hair: at DPI scale 1 with iTextMinH 12, a
  // height of 11.7 stays on one line and 8 does not.
  if (iTextMinH > 0 && text.size() > 1 && textH < iTextMinH &&
      std::fabs(textH - iTextMinH) > DpiScaleY(0.5f)) {
    int64_t p = RStringUtils::FindMiddleBreak(text.data(), static_cast<int64_t>(text.size()), true);
    char16_t breakChar = 0;
    if (p < 0) {
      // No break was found, so the word itself is cut in the middle: "Settings" has 8 units and is
      // cut at 4.
      p = static_cast<int64_t>(text.size()) / 2;
      // Never between the two halves of a surrogate pair.
      if (p > 0 && IsLowSurrogate(text[p]) && IsHighSurrogate(text[p - 1])) --p;
    } else {
      breakChar = text[p];
    }
    if (p > 0) {
      RSpriteTextSingleline& line2 = MakeCaptionLine2();
      line2 = line1;
      SetRare(&RRare::cBreakChar, breakChar);
      if (breakChar == 0) {
        line2.SetText(text.substr(p));
        ReplaceCharAt(line1, static_cast<uint32_t>(p), u'-');
      } else {
        line2.SetText(text.substr(p + 1));
      }
      ReplaceCharAt(line1, static_cast<uint32_t>(p + 1), 0);

      const RSpriteTextFormat& format = line1.layout.format;
      // Both lines share one height, the smaller of the two fits, so that neither is wider than
      // the room. Each may take half of ah at most: fits of 14 and 18 with ah 32 give 14, a block
      // of 28.
      float h = std::min(FitHeight(line1.layout.sText, format, aw),
                         FitHeight(line2.layout.sText, format, aw));
      h = std::min(h, maxH);
      h = std::max(std::min(h, ah / 2), 0.0f);
      for (RSpriteTextSingleline* line : {&line1, &line2}) {
        line->SetTextHeight(h);
        line->SetHeight(h);
        line->SetWidth(line->GetTextWidth());
      }
      out.textW = std::max(line1.GetWidth(), line2.GetWidth());
      out.textH = 2 * h;
      out.twoLines = true;
      return out;
    }
  }
  out.textW = textW;
  out.textH = textH;
  out.twoLines = false;
  return out;
}

// ---------------------------------------------------------------------------
// Content measuring.

float RGUIButton::GetIconWidth() const {
  if (!HasIcon()) return 0;
  float a = ReadIcon([](const RSprite& icon) {
    return HasPicture(icon) && icon.GetWidth() > 0 ? icon.GetWidth() : 0.0f;
  });
  if (pIconShape && pIconShape->ptSize.x > 0) a = std::max(a, pIconShape->ptSize.x);
  const float textHeight = GetTextHeight();
  if (textHeight > 0) a = std::max(a, textHeight);
  const float c = std::min(iHeight - ScaleX(4), a);
  const float d = iIconLimitW != 0 && iIconLimitW < c ? iIconLimitW : c;
  // The minimum comes last and wins over the limit: a picture of 64 in a button 40 high gives 36
  // at scale 1, a limit of 24 makes it 24, and a minimum of 30 raises it to 30.
  return fMinIconWidth != 0 && fMinIconWidth > d ? fMinIconWidth : d;
}

float RGUIButton::GetIconHeight() const {
  if (!HasIcon()) return 0;
  float a = ReadIcon([](const RSprite& icon) {
    return HasPicture(icon) && icon.GetHeight() > 0 ? icon.GetHeight() : 0.0f;
  });
  if (pIconShape && pIconShape->ptSize.y > 0) a = std::max(a, pIconShape->ptSize.y);
  const float textHeight = GetTextHeight();
  if (textHeight > 0) a = std::max(a, textHeight);
  const float c = std::min(iHeight - ScaleX(4), a);
  const float d = iIconLimitH != 0 && iIconLimitH < c ? iIconLimitH : c;
  return fMinIconHeight != 0 && fMinIconHeight > d ? fMinIconHeight : d;
}

// Adds up the width the content asks for, without laying anything out. At scale 1 a caption of 60
// beside an icon of 24 asks for 60 + 10 + 24 = 94, and margins of 5 make it 104.
float RGUIButton::GetContentWidth() const {
  const bool hasIcon = HasIcon();
  const bool hasText = HasText();
  const bool hasState = !GetStateIconName().empty();
  float result = 0;
  if (hasIcon && hasText) {
    float iw = std::max(fMinIconWidth, GetIconWidth());
    if (iIconLimitW > 0) iw = std::min(iw, iIconLimitW);
    if (iconPosition == 1 || iconPosition == 3) {
      result = CaptionWidth() + ScaleX(10) + iw;
    } else {
      // Icon and caption share a column: the wider one decides, so a
      // caption wider than the icon is not clipped.
      result = std::max(iw, CaptionWidth());
    }
    // The state icon is counted as one more icon width, or as one text height when there is just a
    // caption.
    if (hasState) result += GetIconWidth();
  } else if (hasText) {
    result = CaptionWidth() + (hasState ? GetTextHeight() : 0.0f);
  } else if (hasIcon) {
    result = GetIconWidth() + (hasState ? GetIconWidth() : 0.0f);
  }
  // The automatic margin of -1 adds nothing.
  if (iMargins > 0) result += 2 * iMargins;
  return result;
}
