// The one-line label: construction and copy, input and commands, layout,
// drawing and output, the text properties and the XML form.
#include "gui/core/RGUIStaticText.h"

#include <hpdf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RFont.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTextLayoutMeasure.h"

namespace {

constexpr int kStaticTextType = 1;
constexpr int kMultilineEditorType = 42;
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
// How far a text may reach past the right or bottom edge before it is
// clipped: antialiasing and rounding leave a little ink beyond the box.
constexpr float kOverflowTolerance = 3;
// Doubles as the mark for "no colour": AddTextHighlight refuses it, RebuildHighlightSprites leaves
// a box of this colour unfilled, and GetSelectionColorAt answers it where no run applies.
constexpr RColorRGBA kNoColour{0, 0, 0, 0};
constexpr RColorRGBA kBackgroundColour{0, 255, 255, 255};
constexpr uint8_t kBackgroundAlpha = 127;
constexpr RColorRGBA kHighlightEmpty{150, 255, 255, 200};
constexpr RColorRGBA kHighlightOnDark{255, 255, 150, 200};
constexpr RColorRGBA kHighlightOnBright{150, 150, 50, 200};
constexpr char16_t kDefaultFont[] = u"LiberationSans";

// Turns a signed position or count into the layout's unsigned one. Without the test a -1 would
// wrap to 4294967295; here it becomes 0, so a negative count does not mean "to the end".
uint32_t ToPos(int pos) { return pos < 0 ? 0u : static_cast<uint32_t>(pos); }

// Colours that the flat form wrote for "the default text colour": stored
// with alpha 254 so that re-theming may replace them.
RColorRGBA MarkDefaultTextColour(RColorRGBA colour) {
  // Only exact, opaque matches are marked: (20, 20, 20, 255) becomes (20, 20, 20, 254), while (21,
  // 20, 20, 255) stays as it is. A colour already marked matches nothing here and passes
  // unchanged.
  if (colour == RColorRGBA(0, 0, 0, 255) || colour == RColorRGBA(255, 255, 255, 255) ||
      colour == RColorRGBA(20, 20, 20, 255)) {
    colour.a = 254;
  }
  return colour;
}

// Ids of the SVG clip paths, unique within the process.
std::atomic<uint32_t> g_nextClipId{1};

}  // namespace

// ---------------------------------------------------------------------------
// Construction and copy.

RGUIStaticText::RGUIStaticText(bool bUseDPI)
    : RGUIControl(kStaticTextType, bUseDPI), sprText(std::make_unique<RSpriteTextSingleline>()) {
  // The text sprite must exist before this point, since the font, and later the colour that Init
  // sets through ApplySkin, are stored in it. Virtual calls made from here reach this class's
  // versions, even when a derived object is being built.
  sprText->layout.SetFont(kDefaultFont);
  InvalidateAll(false);
  Init();
}

// Defined here because std::unique_ptr can delete only a complete type, and the sprite's header is
// included above.
RGUIStaticText::~RGUIStaticText() = default;

// The label comes from a plain new, so whoever receives the pointer has to take care of its
// lifetime.
RGUIControl* RGUIStaticText::Create(bool bUseDPI) { return new RGUIStaticText(bUseDPI); }

void RGUIStaticText::Init() {
  bManualTextHeight = false;
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  // The background stays hidden until the label is highlighted; SetVisible and
  // LayoutHighlightBackground both follow bHighlighted when they show it.
  sprBackground.SetVisible(false);
  ApplySkin();
  iPressCommand = iMoveCommand = iReleaseCommand = iLongPressCommand = 0;
  pCommandReceiver = nullptr;
}

// Copies the contents of the other text sprite into the one this label already owns, so the two
// labels never share a sprite. The command receiver is copied as a bare pointer, and both labels
// then send to the same one.
RGUIStaticText& RGUIStaticText::operator=(const RGUIStaticText& other) {
  if (&other == this) return *this;
  sprBackground = other.sprBackground;
  *sprText = *other.sprText;
  // The same text: the other's highlights fit it.
  highlights = other.highlights;
  bManualTextHeight = other.bManualTextHeight;
  iPressCommand = other.iPressCommand;
  iMoveCommand = other.iMoveCommand;
  iReleaseCommand = other.iReleaseCommand;
  iLongPressCommand = other.iLongPressCommand;
  pCommandReceiver = other.pCommandReceiver;
  // The name points into the other label's cache, not this one's, so changing the font here cannot
  // pull the string away while it is read. Assignment to itself has already returned above.
  SetFont(other.GetFontName());
  CopyFrom(&other);
  return *this;
}

// ---------------------------------------------------------------------------
// Input.

RRectF RGUIStaticText::ControlRect(const RRectF& parentRect, float scale) const {
  // Offsets and sizes are divided by the scale, which therefore must not be 0. With a parent left
  // of 100, iRelativeX 50, iWidth 80 and scale 2, the left edge is 125 and the right edge 165.
  RRectF r;
  r.left = parentRect.left + iRelativeX / scale;
  r.top = parentRect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

// Command 0 means that nothing is assigned. The receiver is a bare pointer, so it is looked up
// among the registered ones before it is used.
bool RGUIStaticText::SendCommand(int32_t command, const RInputEvent& event) {
  if (command == 0 || !RInput::IsRegistered(pCommandReceiver)) return false;
  // Both the value and the point are locals, so a receiver may use their addresses only during the
  // call.
  int32_t value = 0;
  float point[2] = {event.fX, event.fY};
  return RInput::SendMessage(pCommandReceiver, command, this, &value, point);
}

bool RGUIStaticText::MoveSends() const {
  // Inside a multi-line editor a label follows the pointer without a press.
  return bPressed || (parent != nullptr && IsControlAlive(parent, kMultilineEditorType));
}

// Turns pointer messages into commands. True comes back only when a command was sent and its
// receiver answered true; the base class's own answer is dropped.
bool RGUIStaticText::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool /*fromParent*/) {
  if (event == nullptr || !bVisible) return false;
  const RRectF r = ControlRect(rect, scale);
  if (!InputHitsRect(r, event)) return false;
  // The base class gets the event before the enabled test, so a disabled label still passes
  // through it, and bPointerInside is read only afterwards. It is given the label's own rectangle,
  // not the parent's.
  RGUIControl::HandleInput(r, scale, event, true);
  // A disabled label sends nothing, like every disabled control.
  if (!bEnabled) return false;
  if (!RInput::IsRegistered(pCommandReceiver) || !bPointerInside) return false;
  switch (event->uMessage) {
    case kLeftDown:
      return SendCommand(iPressCommand, *event);
    case kMove:
      return MoveSends() && SendCommand(iMoveCommand, *event);
    case kLeftUp:
      return SendCommand(iReleaseCommand, *event);
    default:
      return false;
  }
}

// The click handlers answer true without doing anything, whether or not a command is assigned; the
// press, move and release commands go out from HandleInput.
bool RGUIStaticText::OnPress(const RRectF&, float, float, float) { return true; }
bool RGUIStaticText::OnClick(const RRectF&, float, float, float) { return true; }
bool RGUIStaticText::OnRightPress(const RRectF&, float, float, float) { return true; }
bool RGUIStaticText::OnRightClick(const RRectF&, float, float, float) { return true; }
bool RGUIStaticText::OnDoubleClick(const RRectF&, float, float, float) { return true; }

// Unlike the handlers above, this one answers false when there is nothing to send. The message
// carries no pointer position.
bool RGUIStaticText::OnLongPress(const RRectF&, float, float, float) {
  if (!bEnabled || iLongPressCommand == 0 || !RInput::IsRegistered(pCommandReceiver)) return false;
  return RInput::SendMessageFrom(pCommandReceiver, iLongPressCommand, this);
}

// ---------------------------------------------------------------------------
// State.

void RGUIStaticText::ApplySkin() {
  // A label with this flag set keeps its colours; going on would replace its text colour with that
  // of the colour manager.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  SetTextColor(RGUIColorManager::GetInstance().GetTextColor());
}

// Switches the mark over the whole text on or off. Either change empties the highlight list first,
// so marks added with AddTextHighlight go too; asking for the current state changes nothing.
void RGUIStaticText::SetHighlighted(bool on) {
  if (on == bHighlighted) return;
  bHighlighted = on;
  Invalidate();
  highlights.clear();
  if (!on) return;
  // Used when there is no text to contrast with. The entry is still stored: it yields no box while
  // the text is empty, and covers a text set later.
  RColorRGBA colour = kHighlightEmpty;
  if (!sprText->layout.sText.empty()) {
    const RColorRGBA text = GetTextColor();
    // The sum of the three channels runs from 0 to 765, so 384 is about the middle. Text of (20,
    // 20, 20) sums to 60 and gets the mark for dark text; white sums to 765 and gets the other.
    // The choice is made once, and a later text colour does not change it.
    colour = text.r + text.g + text.b <= 384 ? kHighlightOnDark : kHighlightOnBright;
  }
  // Length -1 means "up to the end of the text", whatever its length when the boxes are built.
  highlights.push_back({0, -1, colour});
}

void RGUIStaticText::SetHighlightOff(bool off) { SetHighlighted(!off); }

void RGUIStaticText::SetVisible(bool bShow) {
  sprText->SetVisible(bShow);
  // Showing the label must not bring up the background of one that is not highlighted.
  sprBackground.SetVisible(bShow && bHighlighted);
  RGUIControl::SetVisible(bShow);
}

// Draw goes by this rather than by bVisible, so a hidden label is still drawn for as long as its
// text sprite reports itself drawn. The SVG and PDF output look at bVisible alone.
bool RGUIStaticText::IsShown() const { return bVisible || sprText->IsDrawn(); }

void RGUIStaticText::SetFade(bool fade) {
  sprBackground.SetFade(fade);
  sprText->SetFade(fade);
  RGUIControl::SetFade(fade);
}

float RGUIStaticText::GetContentWidth() const {
  // Adds ten units of room to the text, scaled with the screen when bUseDPI is set: a text 80 wide
  // gives 90 without scaling.
  return sprText->GetTextWidth() + (bUseDPI ? DpiScaleY(10) : 10.0f);
}

RTextChangeInfo* RGUIStaticText::GetTextChangeInfo() {
  // The caller receives a new object and has to dispose of it.
  return new RTextChangeInfo(sprText->layout.sText, sprText->layout.format);
}

// ---------------------------------------------------------------------------
// Layout.

void RGUIStaticText::OnLayoutInvalidated() { bLayoutPending = true; }

void RGUIStaticText::LayoutHighlightBackground() {
  if (!bHighlighted) {
    sprBackground.SetVisible(false);
    return;
  }
  sprBackground.SetVisible(true);
  sprBackground.SetPosition(0, 0);
  // The background is as wide as the text with its extra room, not as wide as the control.
  sprBackground.SetSize(GetContentWidth(), iHeight);
  sprBackground.cDiffuse = kBackgroundColour;
  // The background colour itself is opaque; its transparency comes from this call, 127 of 255
  // being about half.
  sprBackground.SetAlpha(kBackgroundAlpha);
}

// Answers the height at which the text fits the width, assuming that width grows in proportion to
// height. It only ever shrinks: a text 200 wide at height 20 with 150 available gives 20 * 150 /
// 200 = 15.
float RGUIStaticText::FitTextHeight(float t, float maxWidth) const {
  const std::u16string& text = sprText->layout.sText;
  if (t > 0 && !text.empty()) {
    // Measured on a copy, so the label's own format keeps its height.
    RSpriteTextFormat format = sprText->layout.format;
    SetRunFrom(format.mpTextHeight, t, 0u);
    const float measured = MeasureTextWidth(text, format);
    // A text without width has nothing to fit.
    if (measured > 0 && measured > maxWidth) t *= maxWidth / measured;
  }
  // A NaN, infinite, zero or negative height ends as 0, as does the result of shrinking into a
  // width of 0 or less.
  return std::isfinite(t) && t > 0 ? t : 0.0f;
}

// For heights the program works out itself: bManualTextHeight stays as it is, so SaveXml does not
// record the height as set by hand. Unlike SetTextHeight, it does not call InvalidateAll either.
void RGUIStaticText::SetTextHeightNoFlag(float height) { sprText->SetTextHeight(height); }

// Derives the layout's marks from the highlight list, always from scratch. The list may hold
// positions beyond the present text, because SetText leaves it alone; they are clamped here on
// each rebuild.
void RGUIStaticText::RebuildHighlightSprites() {
  RTextRender1Line1Format& layout = sprText->layout;
  layout.lstHighlightSprites.clear();
  layout.mpHighlightRanges.clear();
  if (highlights.empty()) return;
  // The line and the caret positions read below come from the layout, so it has to be brought up
  // to date first.
  layout.Update(false);
  const RTextLayoutLine* line = layout.GetFirstLine();
  const int32_t n = static_cast<int32_t>(layout.sText.size());
  for (const Highlight& h : highlights) {
    // With 10 characters, start 8 and length 5 give a stop of 13, clamped to 10, so characters 8
    // and 9 are marked. A start of 12 becomes 10, and the empty range is skipped below.
    const int32_t start = std::clamp(h.start, 0, n);
    // Summed in 64 bits: a length up to INT_MAX must not wrap.
    const int64_t stop = int64_t{start} + h.length;
    const int32_t end =
        h.length < 0 ? n : static_cast<int32_t>(std::clamp<int64_t>(stop, start, n));
    if (end <= start) continue;
    // The stored end is inclusive, hence the -1. Ranges are keyed by start: of two highlights that
    // begin at the same character the later one keeps the range, though each gets its own box.
    layout.mpHighlightRanges[static_cast<uint32_t>(start)] = static_cast<uint32_t>(end - 1);
    if (line == nullptr || layout.mpLines.empty()) continue;
    const uint32_t key = layout.mpLines.begin()->first;
    const float width = layout.GetWidth();
    const float x0 = layout.GetCaretX(key, layout.GetCaretSlot(uint32_t(start)).slot, width);
    const float x1 = layout.GetCaretX(key, layout.GetCaretSlot(uint32_t(end)).slot, width);
    RSpritePath& box = layout.lstHighlightSprites.emplace_back();
    // In right-to-left text the caret of the end may lie left of that of the start, so the two are
    // put in order.
    box.AddRectFromPoints({std::min(x0, x1), line->y}, {std::max(x0, x1), line->y + line->height});
    box.cFillColor = h.colour;
    box.bFill = !(h.colour == kNoColour);
    box.SetFade(false);
    box.SetAlpha(h.colour.a);
    // The fill carries the alpha in effect (output reads it as it is).
    box.UpdateAlpha();
  }
}

void RGUIStaticText::Update() {
  // A hidden label leaves its layout flags standing, so the work is done on the first update after
  // it is shown.
  if (!bVisible) return;
  // Text position, overflow and marks are worked out only here. The setters merely invalidate, so
  // several changes between two updates cost one layout.
  if (bNeedsLayout || bLayoutPending) {
    bLayoutPending = false;
    LayoutHighlightBackground();
    const float textWidth = sprText->GetTextWidth();
    float x = 0;
    // With a width of 200 and a text of 120, centred text starts at 40 and right-aligned text at
    // 80. A text wider than the box gives a negative start in both cases.
    switch (GetAlignment()) {
      case 1:
        x = (iWidth - textWidth) * 0.5f;
        break;
      case 2:
        x = iWidth - textWidth;
        break;
      default:
        break;
    }
    sprText->SetPosition(x, 0);
    sprText->SetSize(iWidth, iHeight);
    const float textHeight = sprText->GetTextHeight();
    // The left edge has no tolerance: a centred text of 120 in a box of 100 starts at -10 and
    // counts as overflowing at once. Left-aligned, the same text overflows because 120 exceeds
    // 103.
    bOverflow = x < 0 || x + textWidth > iWidth + kOverflowTolerance ||
                textHeight > iHeight + kOverflowTolerance;
    RebuildHighlightSprites();
  }
  RGUIControl::Update();
}

// ---------------------------------------------------------------------------
// Drawing and output.

void RGUIStaticText::DrawTextWithMarks(const RRectF& rect, float scale) {
  // The text sprite would draw the highlight marks over its glyphs, which
  // hides the very text they mark: they go under it here.
  std::vector<RSpritePath>& marks = sprText->layout.lstHighlightSprites;
  if (marks.empty()) {
    sprText->Draw(rect, scale);
    return;
  }
  std::vector<RSpritePath> under;
  // Taking the marks out of the layout keeps the text sprite from drawing them again over the
  // glyphs.
  under.swap(marks);
  // Marks appear only together with their text, not on their own while the text cannot be drawn.
  if (sprText->IsDrawn() && sprText->HasTexture()) {
    for (RSpritePath& mark : under) {
      mark.UpdateAlpha();
      mark.Draw(rect, scale);
    }
  }
  sprText->Draw(rect, scale);
  // Puts the marks back for the next draw and for the SVG and PDF output, which read the same
  // list.
  under.swap(marks);
}

void RGUIStaticText::DrawTextClipped(const RRectF& rect, float scale) {
  if (!bOverflow) {
    DrawTextWithMarks(rect, scale);
    return;
  }
  const RRectF previous = GetCurrentClipRect();
  // No clip set yet means the whole screen.
  const bool unset = previous == RRectF{};
  // Intersecting keeps the label inside a clip set by its surroundings. An unset clip is an
  // all-zero rectangle, and intersecting with that would leave nothing visible.
  SetClipRect(unset ? rect : IntersectRects(previous, rect));
  DrawTextWithMarks(rect, scale);
  // Also brings back the unset state, so later controls are not clipped to this label.
  SetClipRect(previous);
}

void RGUIStaticText::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  // The caller's rectangle is borrowed for the label's own area and has to be restored before
  // returning, since the caller goes on using it.
  rect = ControlRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
  // The highlight background lies under the text.
  sprBackground.Draw(rect, scale);
  DrawTextClipped(rect, scale);
  rect = saved;
}

namespace {

// The highlight background as a filled rectangle: a tinted pixel image
// would lose its alpha in SVG and PDF.
RSpritePath BackgroundBox(const RSprite& background) {
  RSpritePath box;
  box.AddRectFromPoints(
      {background.GetX(), background.GetY()},
      {background.GetX() + background.GetWidth(), background.GetY() + background.GetHeight()});
  box.cFillColor = background.cDiffuse;
  box.bFill = true;
  box.SetFade(false);
  box.SetAlpha(background.GetAlpha());
  box.UpdateAlpha();
  return box;
}

}  // namespace

void RGUIStaticText::ExportTextSvg(const RRectF& rect, float scale, RXMLTag* tag) {
  // The highlight marks as on screen, under the text.
  for (RSpritePath& mark : sprText->layout.lstHighlightSprites) mark.ExportSvg(rect, scale, tag);
  if (!bOverflow) {
    sprText->ExportSvg(rect, scale, tag);
    return;
  }
  // The clip of the screen as an SVG clip path around the text.
  const std::u16string id = u"tarlenClip" + RStringUtils::ToUTF16(std::to_string(g_nextClipId++));
  // The group refers to the clip path by its id and also contains it. Only what is put into this
  // group is clipped, so the text is exported into it rather than into the tag.
  RXMLTag* group = tag->AddNewChild(u"g");
  group->SetAttribute(u"clip-path", u"url(#" + id + u")");
  RXMLTag* clip = group->AddNewChild(u"clipPath");
  clip->SetAttribute(u"id", id);
  RXMLTag* box = clip->AddNewChild(u"rect");
  box->SetAttribute(u"x", RStringUtils::DoubleToWString(rect.left));
  box->SetAttribute(u"y", RStringUtils::DoubleToWString(rect.top));
  box->SetAttribute(u"width", RStringUtils::DoubleToWString(rect.right - rect.left));
  box->SetAttribute(u"height", RStringUtils::DoubleToWString(rect.bottom - rect.top));
  sprText->ExportSvg(rect, scale, group);
}

void RGUIStaticText::ExportTextPdf(const RRectF& rect, float scale, RPdfImageCache* cache,
                                   RPdfDoc* doc, RPdfPage* page) {
  for (RSpritePath& mark : sprText->layout.lstHighlightSprites) {
    mark.ExportPdf(rect, scale, cache, doc, page);
  }
  // Without a page there is nothing to set a clip on, so the text is passed on unclipped.
  if (!bOverflow || page == nullptr || *page == nullptr) {
    sprText->ExportPdf(rect, scale, cache, doc, page);
    return;
  }
  const float pageHeight = HPDF_Page_GetHeight(*page);
  HPDF_Page_GSave(*page);
  // PDF coordinates grow upwards from the bottom of the page, so the rectangle starts at its lower
  // edge: on a page 842 high, top 100 and bottom 130 give y = 712 and height 30.
  HPDF_Page_Rectangle(*page, rect.left, pageHeight - rect.bottom, rect.right - rect.left,
                      rect.bottom - rect.top);
  HPDF_Page_Clip(*page);
  // The clip takes effect when the path ends; ending it this way paints nothing.
  HPDF_Page_EndPath(*page);
  sprText->ExportPdf(rect, scale, cache, doc, page);
  // A PDF clip can be narrowed but not widened again, so it is undone by restoring the state saved
  // above. Without this the rest of the page would stay clipped to the label.
  HPDF_Page_GRestore(*page);
}

void RGUIStaticText::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  if (sprBackground.IsVisible()) BackgroundBox(sprBackground).ExportSvg(rect, scale, tag);
  ExportTextSvg(rect, scale, tag);
  rect = saved;
}

void RGUIStaticText::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                               RPdfPage* page) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  if (sprBackground.IsVisible()) {
    BackgroundBox(sprBackground).ExportPdf(rect, scale, pdfDocument, doc, page);
  }
  ExportTextPdf(rect, scale, pdfDocument, doc, page);
  rect = saved;
}

// ---------------------------------------------------------------------------
// Text properties.

bool RGUIStaticText::SetText(const char16_t* text) {
  const std::u16string value = text ? std::u16string(text) : std::u16string();
  // An unchanged text answers false and costs no new layout. A null text counts as empty.
  if (value == sprText->layout.sText) return false;
  sprText->SetText(value);
  InvalidateAll(false);
  return true;
}

// The pointer leads into the layout's own string and holds only until the text changes.
const char16_t* RGUIStaticText::GetText() const { return sprText->layout.sText.c_str(); }

int RGUIStaticText::GetTextLength() const { return static_cast<int>(sprText->layout.sText.size()); }

bool RGUIStaticText::HasText() const { return !sprText->layout.sText.empty(); }

bool RGUIStaticText::HasRtlText() const {
  for (const auto& [pos, paragraph] : sprText->layout.format.mpParagraph) {
    if (paragraph.rtl) return true;
  }
  return false;
}

bool RGUIStaticText::UsesCjkFont() const { return sprText->layout.UsesCjkFont(); }

bool RGUIStaticText::UsesShapedFont() const { return sprText->layout.UsesShapedFont(); }

void RGUIStaticText::SetTextHeight(float height) {
  sprText->SetTextHeight(height);
  // Marks the height as chosen by hand, which SaveXml writes out.
  bManualTextHeight = true;
  InvalidateAll(false);
}

// One height serves the whole label, so the position is ignored.
float RGUIStaticText::GetTextHeightAt(int /*pos*/) const { return GetTextHeight(); }

float RGUIStaticText::GetTextHeight() const { return sprText->GetTextHeight(); }

float RGUIStaticText::GetTextWidth(int /*index*/) { return sprText->GetTextWidth(); }

void RGUIStaticText::SetTextColorRange(const RColorRGBA& colour, int start, int count) {
  sprText->layout.SetTextColorRange(colour, ToPos(start), ToPos(count));
  // Like the other setters that write to the layout, this has to invalidate, or the next Update
  // would keep the old position, overflow state and marks.
  InvalidateAll(false);
}

void RGUIStaticText::SetTextColor(const RColorRGBA& colour) {
  sprText->SetTextColor(colour);
  InvalidateAll(false);
}

RColorRGBA RGUIStaticText::GetTextColorAt(int pos) const {
  const RSpriteTextFormat& f = sprText->layout.format;
  // Where no run supplies a colour, the format's default text colour is the answer.
  return GetRunValueAt(f.mpTextColor, ToPos(pos), f.cDefaultTextColor);
}

RColorRGBA RGUIStaticText::GetTextColor() const { return sprText->GetTextColor(); }

void RGUIStaticText::SetSelectionColorRange(const RColorRGBA& colour, int start, int count) {
  sprText->layout.SetSelectionColorRange(colour, ToPos(start), ToPos(count));
  InvalidateAll(false);
}

void RGUIStaticText::SetSelectionColor(const RColorRGBA& colour) {
  sprText->layout.SetSelectionColor(colour);
  InvalidateAll(false);
}

RColorRGBA RGUIStaticText::GetSelectionColorAt(int pos) const {
  return GetRunValueAt(sprText->layout.format.mpSelectionColor, ToPos(pos), kNoColour);
}

RColorRGBA RGUIStaticText::GetSelectionColor() const { return GetSelectionColorAt(0); }

void RGUIStaticText::SetAlignment(int alignment) {
  sprText->layout.SetAlignment(alignment);
  InvalidateAll(false);
}

int RGUIStaticText::GetAlignment() const {
  // The paragraph at position 0 decides for the whole label; Update takes the text's horizontal
  // position from it.
  return sprText->layout.format.GetParagraphAt(0).alignment;
}

int RGUIStaticText::FindText(const std::u16string& text, int from, bool caseSensitive,
                             bool forward) {
  return sprText->layout.Find(text, ToPos(from), caseSensitive, forward);
}

void RGUIStaticText::ClearTextHighlights() {
  highlights.clear();
  // The derived boxes and ranges are emptied as well, so the marks vanish at once and not only at
  // the next Update.
  sprText->layout.lstHighlightSprites.clear();
  sprText->layout.mpHighlightRanges.clear();
  InvalidateAll(false);
}

void RGUIStaticText::AddTextHighlight(int start, int length, bool /*flag*/,
                                      const RColorRGBA* colour) {
  // A length of 0 or less is refused because a negative length in the list means "up to the end",
  // which SetHighlighted uses.
  if (colour == nullptr || *colour == kNoColour || length <= 0) return;
  highlights.push_back({std::max(start, 0), length, *colour});
  InvalidateAll(false);
}

// Writes straight to the layout, so that the many changes invalidate the label once at the end.
void RGUIStaticText::SetFontStyleInfo(const RFont::RFontStyleInfo& style) {
  RTextRender1Line1Format& layout = sprText->layout;
  layout.SetFont(style.fontName.empty() ? std::u16string(kDefaultFont) : style.fontName);
  layout.SetBold(style.bold);
  layout.SetItalic(style.italic);
  layout.SetUnderline(style.underline);
  layout.SetStrikeOut(style.strikeOut);
  layout.SetTextColor(style.color);
  layout.SetAlignment(style.alignment);
  // A height of 0 or less means "not given": the present height and its manual flag stay.
  if (style.height > 0) {
    layout.SetTextHeight(style.height);
    bManualTextHeight = true;
  }
  InvalidateAll(false);
}

RFont::RFontStyleInfo RGUIStaticText::GetFontStyleInfo() const {
  RFont::RFontStyleInfo style;
  style.fontName = GetFontName();
  style.bold = GetBold();
  style.italic = GetItalic();
  style.underline = GetUnderline();
  style.strikeOut = GetStrikeOut();
  style.color = GetTextColor();
  style.alignment = GetAlignment();
  style.height = sprText->layout.format.GetTextHeightAt(0);
  return style;
}

void RGUIStaticText::SetFontRange(const char16_t* name, int start, int count) {
  sprText->layout.SetFontRange(name ? name : kDefaultFont, ToPos(start), ToPos(count));
  InvalidateAll(false);
}

void RGUIStaticText::SetFont(const char16_t* name) {
  // A null and an empty name both select the default font.
  sprText->layout.SetFont(name && *name ? name : kDefaultFont);
  InvalidateAll(false);
}

const char16_t* RGUIStaticText::GetFontNameAt(int pos) const {
  // The name is kept in a member so that a bare pointer can be returned. The next call on this
  // label overwrites it, GetFontName included, so copy the first name before asking for a second.
  sFontNameCache = sprText->layout.GetFontNameAt(ToPos(pos));
  return sFontNameCache.c_str();
}

const char16_t* RGUIStaticText::GetFontName() const { return GetFontNameAt(0); }

RFontTTF* RGUIStaticText::GetFont() const {
  // The face depends on the style at position 0 as well as on the name there.
  return RFont::GetFontFace(sprText->layout.GetFontNameAt(0), GetBold(), GetItalic());
}

void RGUIStaticText::SetBoldRange(bool value, int start, int count) {
  sprText->layout.SetBoldRange(value, ToPos(start), ToPos(count));
  InvalidateAll(false);
}

void RGUIStaticText::SetItalicRange(bool value, int start, int count) {
  sprText->layout.SetItalicRange(value, ToPos(start), ToPos(count));
  InvalidateAll(false);
}

void RGUIStaticText::SetUnderlineRange(bool value, int start, int count) {
  sprText->layout.SetUnderlineRange(value, ToPos(start), ToPos(count));
  InvalidateAll(false);
}

void RGUIStaticText::SetStrikeOutRange(bool value, int start, int count) {
  sprText->layout.SetStrikeOutRange(value, ToPos(start), ToPos(count));
  InvalidateAll(false);
}

void RGUIStaticText::SetBold(bool value) {
  sprText->layout.SetBold(value);
  InvalidateAll(false);
}

void RGUIStaticText::SetItalic(bool value) {
  sprText->layout.SetItalic(value);
  InvalidateAll(false);
}

void RGUIStaticText::SetUnderline(bool value) {
  sprText->layout.SetUnderline(value);
  InvalidateAll(false);
}

void RGUIStaticText::SetStrikeOut(bool value) {
  sprText->layout.SetStrikeOut(value);
  InvalidateAll(false);
}

bool RGUIStaticText::GetBoldAt(int pos) const {
  // A position without a run counts as not bold; the other style getters follow the same rule.
  return GetRunValueAt(sprText->layout.format.mpBold, ToPos(pos), false);
}

bool RGUIStaticText::GetItalicAt(int pos) const {
  return GetRunValueAt(sprText->layout.format.mpItalic, ToPos(pos), false);
}

bool RGUIStaticText::GetUnderlineAt(int pos) const {
  return GetRunValueAt(sprText->layout.format.mpUnderline, ToPos(pos), false);
}

bool RGUIStaticText::GetStrikeOutAt(int pos) const {
  return GetRunValueAt(sprText->layout.format.mpStrikeOut, ToPos(pos), false);
}

bool RGUIStaticText::GetBold() const { return GetBoldAt(0); }
bool RGUIStaticText::GetItalic() const { return GetItalicAt(0); }
bool RGUIStaticText::GetUnderline() const { return GetUnderlineAt(0); }
bool RGUIStaticText::GetStrikeOut() const { return GetStrikeOutAt(0); }

RSpriteTextFormat RGUIStaticText::GetTextFormat() const { return sprText->layout.format; }

// Hands out the live layout, not a copy as GetTextFormat does. Changes made through the pointer do
// not invalidate the label; the caller has to see to that.
RTextLayoutBase* RGUIStaticText::GetTextLayout() const { return &sprText->layout; }

void RGUIStaticText::SetSignificance(int significance) {
  sprText->layout.SetSignificance(significance);
  InvalidateAll(false);
}

int RGUIStaticText::GetSignificance() const {
  return sprText->layout.format.GetParagraphAt(0).significance;
}

namespace {
// An int mask widens with its sign: -1 stands for all 64 bits.
uint64_t Widen(int bits) { return static_cast<uint64_t>(static_cast<int64_t>(bits)); }
}  // namespace

void RGUIStaticText::ClearUserChanges() { sprText->layout.format.uUserChanges = 0; }

bool RGUIStaticText::HasUserChange(int bits) const {
  // True when at least one of the given bits is set, not only when all are.
  return (sprText->layout.format.uUserChanges & Widen(bits)) != 0;
}

void RGUIStaticText::AddUserChanges(int bits) {
  sprText->layout.format.uUserChanges |= Widen(bits);
}

void RGUIStaticText::RemoveUserChanges(int bits) {
  // Through the sign-keeping widening, -1 clears all 64 bits, while 4 clears a single bit and
  // leaves the upper half untouched.
  sprText->layout.format.uUserChanges &= ~Widen(bits);
}

uint64_t RGUIStaticText::GetUserChanges() const { return sprText->layout.format.uUserChanges; }

void RGUIStaticText::SetUserChanges(uint64_t bits) { sprText->layout.format.uUserChanges = bits; }

void RGUIStaticText::OrUserChanges(uint64_t bits) { sprText->layout.format.uUserChanges |= bits; }

// ---------------------------------------------------------------------------
// XML form.

RXMLTag* RGUIStaticText::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  // Written only when set; LoadXml reads a missing attribute as false.
  if (bManualTextHeight) tag->SetAttributeBool(u"bManualTextHeight", true);
  const std::u16string& text = sprText->layout.sText;
  if (!text.empty()) {
    tag->AddNewChildWithValue(u"Text", text);
    // The format is saved only along with a text, and only when it yields a tag.
    if (RXMLTag* format = sprText->layout.format.SaveXml()) tag->AddChild(format);
  }
  return tag;
}

// Reads the form in which every property is an attribute of the tag itself. A missing attribute
// falls back to a default, so nothing of an earlier text style is left over.
void RGUIStaticText::LoadFlatXml(const RXMLTag& tag) {
  const std::u16string* text = tag.GetAttribute(u"sText");
  SetText(text ? text->c_str() : u"");
  // Through the control's setter: the flat form always fixes the height.
  float height = tag.GetAttributeFloat(u"iTextHeight", RSpriteTextFormat::kDefaultTextHeight);
  if (!std::isfinite(height) || height < 0) height = RSpriteTextFormat::kDefaultTextHeight;
  SetTextHeight(height);
  SetTextColor(MarkDefaultTextColour(
      tag.GetAttributeColor(u"cTextColor", RGUIColorManager::GetInstance().GetTextColor())));
  SetSignificance(tag.GetAttributeInt(u"significance", 0));
  SetBold(tag.GetAttributeBool(u"bBold", false));
  SetItalic(tag.GetAttributeBool(u"bItalic", false));
  SetUnderline(tag.GetAttributeBool(u"bUnderline", false));
  SetStrikeOut(tag.GetAttributeBool(u"bStrikeOut", false));
  const std::u16string* fontAttribute = tag.GetAttribute(u"sFont");
  std::u16string font = fontAttribute ? *fontAttribute : std::u16string(kDefaultFont);
  // rfind with position 0 tests only the beginning, so one leading prefix of four characters goes:
  // "TTF/LiberationSans" becomes "LiberationSans".
  if (font.rfind(u"FNT/", 0) == 0 || font.rfind(u"TTF/", 0) == 0) font.erase(0, 4);
  // Bold and italic have already been taken from their own attributes above, so the name is
  // reduced to the family before it is set.
  StripFontStyleSuffix(font);
  SetFont(font.c_str());
}

void RGUIStaticText::LoadLayoutXml(const RXMLTag& tag) {
  RTextRender1Line1Format& layout = sprText->layout;
  std::u16string text;
  // The text is looked for in three places, in this order: the child that SaveXml writes, the
  // attribute, and last the tag's own value.
  if (const RXMLTag* child = tag.FindChild(u"Text")) {
    text = child->GetValue();
  } else if (const std::u16string* attribute = tag.GetAttribute(u"sText")) {
    text = *attribute;
  } else {
    text = tag.GetValue();
  }
  // A text that stops at a zero character stops there on screen too.
  text = text.substr(0, text.find(u'\0'));
  layout.SetText(text);
  if (const RXMLTag* format = tag.FindChild(u"RSpriteTextFormat")) layout.format.LoadXml(format);
  const uint32_t length = static_cast<uint32_t>(layout.sText.size());
  // The format was loaded directly, past the setters, so its runs and the right-to-left paragraphs
  // are worked out again over the length of the text now in the layout.
  layout.RebuildRuns(0, length);
  layout.format.DetectRtlParagraphs(0, length, layout.sText);
  // Nothing above went through InvalidateAll, so the whole layout is marked as out of date by
  // hand.
  layout.iDirty = RTextLayoutBase::kDirtyAll;
}

bool RGUIStaticText::LoadXml(RXMLTag* tag) {
  if (tag == nullptr) return false;
  RGUIControl::LoadXml(tag);
  // Has to come before the branch: the flat form sets the flag to true through SetTextHeight, and
  // reading the attribute afterwards would overwrite that.
  bManualTextHeight = tag->GetAttributeBool(u"bManualTextHeight", false);
  // The presence of this attribute alone tells the flat form from the one with child tags.
  if (tag->HasAttribute(u"iTextHeight")) {
    LoadFlatXml(*tag);
  } else {
    LoadLayoutXml(*tag);
  }
  Invalidate();
  return true;
}

std::u16string RGUIStaticText::GetTextHtml() const {
  return sprText ? sprText->GetHtml() : std::u16string();
}
