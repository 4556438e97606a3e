// The rich-text editor's text in SVG and PDF: its visible lines, cut into
// format runs, each placed where the screen draws it.
#include <hpdf.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/RXMLTag.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTextLayoutKinds.h"
#include "render/RTextLayoutMeasure.h"
#include "render/RTextOutput.h"

namespace {

// One format run of a visible line, in layout coordinates.
struct LineRun {
  const RTextLayoutLine* line = nullptr;
  float baseline = 0;  // from the line's top
  uint32_t start = 0;
  std::u16string text;
  const RSpriteTextFormat* format = nullptr;
  float x = 0;      // left end
  float width = 0;  // W
};

// Calls `visit` for every visible line's key and record.
void ForVisibleLines(const RTextRenderMLineMFormat& layout,
                     const std::function<void(uint32_t, const RTextLayoutLine&)>& visit) {
  const RTextVisibleLines& cache = layout.gpuCache.Visible();
  if (!cache.bHasVisibleLines) return;
  const RTextLayoutBase::LineMap& lines = layout.mpLines;
  const auto last = lines.upper_bound(cache.uLastVisibleLine);
  for (auto it = lines.lower_bound(cache.uFirstVisibleLine); it < last; ++it) {
    visit(it->first, it->second);
  }
}

bool EveryLine(const RTextLayoutLine&) { return true; }

// Every non-blank format run of the visible, non-empty lines that are
// wanted, in line order.
void ForVisibleRuns(const RTextRenderMLineMFormat& layout,
                    const std::function<bool(const RTextLayoutLine&)>& wanted,
                    const std::function<void(const LineRun&)>& visit) {
  std::vector<RTextFormatSegment> segments;
  layout.GetFormatSegments(segments);
  const std::u16string& text = layout.sText;
  const RTextLayoutBase::LineMap& lines = layout.mpLines;
  ForVisibleLines(layout, [&](uint32_t key, const RTextLayoutLine& line) {
    if (!wanted(line)) return;
    auto next = lines.upper_bound(key);
    uint32_t end = next == lines.end() ? static_cast<uint32_t>(text.size()) : next->first;
    end = std::min<uint32_t>(end, static_cast<uint32_t>(text.size()));
    while (end > key && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) --end;
    if (end <= key) return;
    LineRun run;
    run.line = &line;
    run.baseline = RTextLayoutBase::GetBaseline(line);
    auto segment = std::upper_bound(
        segments.begin(), segments.end(), key,
        [](uint32_t pos, const RTextFormatSegment& s) { return pos < s.start; });
    if (segment != segments.begin()) --segment;
    for (; segment != segments.end() && segment->start < end; ++segment) {
      const uint32_t a = std::max(segment->start, key);
      const uint32_t b = std::min(segment->end, end);
      if (b <= a) continue;
      run.start = a;
      run.text = text.substr(a, b - a);
      if (RTextOutput::IsBlankText(run.text)) continue;
      run.format = &segment->format;
      run.width = MeasureTextWidth(run.text, segment->format);
      const RTextCaretSlot slot = layout.GetCaretSlot(a);
      run.x = layout.GetCaretX(slot.line, slot.slot, layout.GetWidth());
      if (layout.IsRtlParagraphAt(a)) run.x -= run.width;
      visit(run);
    }
  });
}

bool Between(float v, float low, float high) { return v >= low && v <= high; }

// A line sprite has a point inside the clip rectangle once placed at its
// origin.
bool SpriteMeets(const RSpritePath& sprite, const RRectF& clip, float scale) {
  for (const RPointF& p : sprite.GetPoints()) {
    if (Between(p.x / scale + clip.left, clip.left, clip.right) &&
        Between(p.y / scale + clip.top, clip.top, clip.bottom)) {
      return true;
    }
  }
  return false;
}

// The alpha the line sprites are written with: what the fade settles at,
// so that an export never catches the text half faded in.
uint8_t OutputAlpha(const RTextRenderMLineMFormat& layout) {
  return layout.bFadeOn ? layout.uTargetAlpha : 255;
}

template <typename Write>
void ForLineSprites(const RTextRenderMLineMFormat& layout, const RRectF& clip, float scale,
                    Write write) {
  const uint8_t alpha = OutputAlpha(layout);
  ForVisibleLines(layout, [&](uint32_t, const RTextLayoutLine& line) {
    std::vector<RSpritePath> selections;
    std::vector<RSpritePathAdvance> underlines, strikeOuts;
    BuildTextDecorationSprites(line, selections, underlines, strikeOuts);
    for (RSpritePath& box : selections) {
      if (!SpriteMeets(box, clip, scale)) continue;
      box.SetAlpha(alpha);
      write(box);
    }
    for (auto* list : {&underlines, &strikeOuts}) {
      for (RSpritePathAdvance& decoration : *list) {
        if (!SpriteMeets(decoration, clip, scale)) continue;
        decoration.SetAlpha(alpha);
        write(decoration);
      }
    }
  });
}

RTextOutput::SvgRunStyle StyleOf(const RTextLayoutBase& layout, const LineRun& run) {
  const RSpriteTextFormat& f = *run.format;
  RTextOutput::SvgRunStyle style;
  style.font = layout.GetFontNameAt(run.start);
  style.bold = GetRunValueAt(f.mpBold, 0u, false);
  style.italic = GetRunValueAt(f.mpItalic, 0u, false);
  style.height = f.GetTextHeightAt(0);
  style.colour = GetRunValueAt(f.mpTextColor, 0u, f.cDefaultTextColor);
  return style;
}

}  // namespace

void RTextRenderMLineMFormat::ExportSvg(const RRectF& clip, float scale, RXMLTag* parent) {
  if (!parent || scale <= 0) return;
  Update(false);
  ForLineSprites(*this, clip, scale,
                 [&](RSpritePath& sprite) { sprite.ExportSvg(clip, scale, parent); });
  RXMLTag* group = parent->AddNewChild(u"g");
  // A line outside the clip writes nothing: its runs are not measured.
  const auto lineMeets = [&](const RTextLayoutLine& line) {
    return Between((line.y + 0.425f) / scale + clip.top, clip.top, clip.bottom);
  };
  ForVisibleRuns(*this, lineMeets, [&](const LineRun& run) {
    const float cx = (run.x + run.width * 0.5f) / scale + clip.left;
    if (!Between(cx, clip.left, clip.right)) return;
    RTextOutput::AppendSvgText(group, run.text, run.x, run.line->y + run.baseline, run.width,
                               StyleOf(*this, run), clip, scale);
  });
}

bool RTextRenderMLineMFormat::CanWritePdfText(RPdfImageCache* cache, RPdfDoc doc) {
  if (!doc) return false;
  Update(false);
  bool encodable = true;
  ForVisibleRuns(*this, EveryLine, [&](const LineRun& run) {
    if (!encodable) return;
    const RTextOutput::SvgRunStyle style = StyleOf(*this, run);
    RPdfTextFont font;
    std::string bytes;
    if (RTextOutput::ChoosePdfFont(cache, doc, style.font, style.bold, style.italic, run.text,
                                   font, bytes) == RTextOutput::kPdfUnencodable) {
      encodable = false;
    }
  });
  return encodable;
}

void RTextRenderMLineMFormat::ExportPdf(const RRectF& clip, float scale, RPdfImageCache* cache,
                                        RPdfDoc* doc, RPdfPage* page) {
  if (!doc || !*doc || !page || !*page || scale <= 0) return;
  Update(false);
  ForLineSprites(*this, clip, scale,
                 [&](RSpritePath& sprite) { sprite.ExportPdf(clip, scale, cache, doc, page); });
  HPDF_Page target = *page;
  const float pageHeight = HPDF_Page_GetHeight(target);
  ForVisibleRuns(*this, EveryLine, [&](const LineRun& run) {
    const RTextOutput::SvgRunStyle style = StyleOf(*this, run);
    RPdfTextFont font;
    std::string bytes;
    // A run its font cannot encode would come out as wrong glyphs; the
    // editor sends such a text down the picture path beforehand.
    if (RTextOutput::ChoosePdfFont(cache, *doc, style.font, style.bold, style.italic, run.text,
                                   font, bytes) != RTextOutput::kPdfFontReady) {
      return;
    }
    // Every text, short or long, is tested: a run outside the clip would
    // land on whatever the page holds there.
    const float cx = (run.x + run.width * 0.5f) / scale + clip.left;
    const float cy = (run.line->y + font.sizeFactor * 0.5f) / scale + clip.top;
    if (!Between(cx, clip.left, clip.right) || !Between(cy, clip.top, clip.bottom)) return;
    HPDF_Page_SetFontAndSize(target, font.font, font.sizeFactor * style.height / scale);
    HPDF_Page_SetRGBFill(target, style.colour.r / 255.0f, style.colour.g / 255.0f,
                         style.colour.b / 255.0f);
    HPDF_Page_BeginText(target);
    HPDF_Page_TextOut(target, run.x / scale + clip.left,
                      pageHeight - ((run.line->y + run.baseline) / scale + clip.top),
                      bytes.c_str());
    HPDF_Page_EndText(target);
  });
}
