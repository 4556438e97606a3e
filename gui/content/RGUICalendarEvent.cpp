/*
 * Shows a calendar entry as an icon beside three text lines: the title at full height, then the
 * start and the end at half height. The stored times are the source of the last two lines, so
 * construction, copying, loading and the update command all pass through SetStartTime and
 * SetEndTime, which rebuild the text. Style setters write to all three lines while the getters
 * read the title alone, which therefore speaks for the whole control. BuildParts creates the lines
 * in the constructor, and later methods use them without a null check. Screen drawing and both
 * exports share one template, OutputParts.
 */
#include "gui/content/RGUICalendarEvent.h"

#include <clocale>
#include <ctime>
#include <locale.h>

#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RCalendarEventRecord.h"
#include "gui/content/RContentTextFormat.h"
#include "gui/content/RIconLabelLayout.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RTextChangeInfo.h"

namespace {
// In seconds, the unit of the time_t values it is added to.
constexpr int64_t kOneDay = 86400;
}  // namespace

RGUICalendarEvent::RGUICalendarEvent(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  BuildParts();
}

RGUICalendarEvent::~RGUICalendarEvent() = default;

RGUIControl* RGUICalendarEvent::Create(bool bUseDPI) { return new RGUICalendarEvent(bUseDPI); }

// Both casts are unchecked, so the two controls must really be calendar events.
void RGUICalendarEvent::CopyCalendarEvent(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUICalendarEvent&>(target).CopyProperties(
      static_cast<const RGUICalendarEvent&>(source));
}

void RGUICalendarEvent::CopyProperties(const RGUICalendarEvent& other) {
  if (&other == this) return;
  for (int i = 0; i < 3; ++i) {
    static_cast<RGUIStaticText&>(*pLines[i]) = static_cast<const RGUIStaticText&>(*other.pLines[i]);
  }
  sprIcon.Assign(other.sprIcon);
  sID = other.sID;
  SetStartTime(other.tTimeStart);
  SetEndTime(other.tTimeEnd);
  RGUIControl::CopyFrom(&other);
}

void RGUICalendarEvent::BuildParts() {
  sID.clear();
  const float h = bUseDPI ? DpiScaleY(25) : 25;
  for (int i = 0; i < 3; ++i) {
    pLines[i] = new RGUITextWithIcon(bUseDPI);
    pLines[i]->SetTextColor(cColor);
    pLines[i]->SetTextHeight(i == 0 ? h : h * 0.5f);
    AddChild(pLines[i]);
  }
  sprIcon.SetAnimationGroup(u"Icons/Simple/64x64");
  sprIcon.SetAnimation(u"Calendar");
  sprIcon.cDiffuse = cColor;
  sprIcon.SetAlpha(cColor.a);
  // A new event starts now and ends a day later, so its start is not 0 and OnClick returns true
  // for it.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  SetStartTime(now);
  SetEndTime(now + kOneDay);
  ApplySkin();
}

RGUITextWithIcon* RGUICalendarEvent::GetLine(int index) const {
  return index >= 0 && index < 3 ? pLines[index] : nullptr;
}

// Gives the translated label followed by the local time, or an empty string when the time can't be
// converted or formatted. For example, "Jan 05, 2024 09:03 AM" after "Start: " becomes "Start: Jan
// 5, 2024 9:03 am".
std::u16string RGUICalendarEvent::FormatTimeLine(const std::u16string& label, int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  // English month names and "AM"/"PM" whatever the process locale.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  char buffer[512];
  const size_t n = strftime_l(buffer, sizeof buffer, "%b %d, %Y %I:%M %p", &local, cLocale);
  // strftime_l returns 0 when the result does not fit, and the buffer's content is then undefined,
  // so it must not be read.
  if (n == 0) return {};
  std::u16string text = RLang::GetInstance().Translate(label) +
                        RStringUtils::ToUTF16(std::string(buffer, n));
  // Strips the leading zero of the day and the hour, which follow a space. Minutes follow a colon
  // and keep theirs, as in "9:03".
  RStringUtils::ReplaceAll(text, u" 0", u" ");
  RStringUtils::ReplaceAll(text, u"AM", u"am");
  RStringUtils::ReplaceAll(text, u"PM", u"pm");
  return text;
}

// The time is stored even when it can't be formatted; the line then keeps its former text.
void RGUICalendarEvent::SetStartTime(int64_t time) {
  tTimeStart = time;
  const std::u16string text = FormatTimeLine(u"Start: ", time);
  if (!text.empty()) pLines[1]->SetText(text.c_str());
  Invalidate();
}

void RGUICalendarEvent::SetEndTime(int64_t time) {
  tTimeEnd = time;
  const std::u16string text = FormatTimeLine(u"End: ", time);
  if (!text.empty()) pLines[2]->SetText(text.c_str());
  Invalidate();
}

// With the heights set here the lines add up to twice the title's height: 25 + 12.5 + 12.5 = 50,
// plus the vertical margins.
float RGUICalendarEvent::GetContentHeight() const {
  float h = GetControlMargins().top + GetControlMargins().bottom;
  for (const RGUITextWithIcon* line : pLines) h += line->GetTextHeight();
  return h;
}

// The lines are stacked, so only the widest one counts. A quarter of their summed heights is added
// as spacing that grows with the text: 12.5 for a sum of 50.
float RGUICalendarEvent::GetContentWidth() const {
  float sum = 0;
  float widest = 0;
  for (RGUITextWithIcon* line : pLines) {
    sum += line->GetTextHeight();
    widest = std::max(widest, line->GetTextWidth(-1));
  }
  return 0.25f * sum + IconWidthFor(sprIcon, pLines[0]->GetTextHeight()) + widest +
         GetControlMargins().left + GetControlMargins().right;
}

// ---------------------------------------------------------------------------
// Input and commands.

bool RGUICalendarEvent::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool /*fromParent*/) {
  if (!bVisible) return false;
  // A release over the event opens nothing.
  bool releaseOver = false;
  // releaseOver is filled in only because the helper requires it; its value is dropped here.
  return HandleIconContentInput(*this, rect, scale, event, releaseOver);
}

// Changes nothing and ignores the position: the result only tells whether a start time is set. 0
// counts as unset, which is also what LoadXml gives for a missing tTimeStart.
bool RGUICalendarEvent::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/,
                                float /*y*/) {
  return tTimeStart != 0;
}

bool RGUICalendarEvent::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                  void* data2) {
  // Ids outside this range are left to others with false. Those inside it return true, even when
  // they change nothing.
  if (id < kEventUpdatedId || id > kEditRefusedId) return false;
  // Adding (102) and editing (104) first ask for calendar access, which is
  // never granted here: they, the refusals and the failure change nothing.
  if (id != kEventUpdatedId || data2 == nullptr) return true;
  // The sender must pass an RCalendarEventRecord, as nothing checks the type behind the void
  // pointer. The fields are copied from it, and no pointer to the record is kept here.
  const auto& record = *static_cast<const RCalendarEventRecord*>(data2);
  sID = record.sID;
  SetText(record.sTitle.c_str());
  SetStartTime(record.tTimeStart);
  SetEndTime(record.tTimeEnd);
  // The map holding the event has changed; its editor is found through
  // the owners (node content child, node, canvas), not a fixed depth.
  if (RGUIControl* editor = FindDocumentEditor(); editor && editor->IsVevoMapEditor()) {
    // The hook may be unset, in which case the event is still updated but no document is marked.
    if (const auto mark = RGuiHooks::Get().markDocumentChanged) mark(editor);
  }
  return true;
}

// ---------------------------------------------------------------------------
// XML: the start and end lines are rebuilt from the title and the times.

RXMLTag* RGUICalendarEvent::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return tag;
  // LoadXml takes child 0 as the title, so a child placed ahead of this one would be read in its
  // stead.
  if (RXMLTag* title = pLines[0]->SaveXml()) tag->AddChild(title);
  tag->SetAttribute(u"sID", sID);
  tag->SetAttributeUTF8(u"tTimeStart", std::to_string(static_cast<uint64_t>(tTimeStart)));
  tag->SetAttributeUTF8(u"tTimeEnd", std::to_string(static_cast<uint64_t>(tTimeEnd)));
  return tag;
}

// A null tag leaves the lines, id and times alone after the base call. Otherwise missing
// attributes reset their fields: sID to empty and a time to 0.
bool RGUICalendarEvent::LoadXml(RXMLTag* tag) {
  RGUIControl::LoadXml(tag);
  if (tag == nullptr) return true;
  if (tag->GetChildCount() > 0) {
    pLines[0]->LoadXml(tag->GetChildAt(0));
    const RColorRGBA colour = pLines[0]->GetTextColor();
    // The icon has no colour of its own in the XML and takes the title's, with the alpha passed on
    // separately.
    sprIcon.cDiffuse = colour;
    sprIcon.SetAlpha(colour.a);
    const float h = pLines[0]->GetTextHeight();
    // The start and end lines take over the title's style and, with it, its text and full height.
    // The height is halved at once, so a title of 40 gives 20, and the time setters below replace
    // the text; they must therefore stay after this loop.
    for (int i = 1; i < 3; ++i) {
      static_cast<RGUIStaticText&>(*pLines[i]) = static_cast<const RGUIStaticText&>(*pLines[0]);
      pLines[i]->SetTextHeight(h * 0.5f);
    }
  }
  const std::u16string* id = tag->GetAttribute(u"sID");
  sID = id ? *id : std::u16string();
  // Yields 0 for a missing attribute or one that does not start with a number. Trailing characters
  // are ignored, so "12ab" reads as 12.
  const auto readTime = [&](const char16_t* name) -> int64_t {
    const std::u16string* text = tag->GetAttribute(name);
    if (text == nullptr) return 0;
    const std::string digits = RStringUtils::ToUTF8(*text);
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    return end == digits.c_str() ? 0 : static_cast<int64_t>(value);
  };
  SetStartTime(readTime(u"tTimeStart"));
  SetEndTime(readTime(u"tTimeEnd"));
  Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// Layout and output.

void RGUICalendarEvent::Update() {
  if (!bVisible) return;
  LayoutIconAndLines(*this, sprIcon, {pLines[0], pLines[1], pLines[2]}, -1);
  UpdateAnimation();
}

// Sprite and lines are placed relative to the control's own rectangle, so rect is switched to it
// for the output and put back afterwards for the caller. The out object decides whether the parts
// go to the screen, SVG or PDF.
template <typename Out>
void RGUICalendarEvent::OutputParts(RRectF& rect, const Out& out) {
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, out.scale);
  out.Sprite(sprIcon, rect);
  for (RGUITextWithIcon* line : pLines) out.Control(*line, rect);
  rect = incoming;
}

void RGUICalendarEvent::Draw(RRectF& rect, float scale) {
  // IsShown and not bVisible: the control keeps drawing while its title is still shown after it
  // was hidden. The exports test bVisible and leave such a control out.
  if (!IsShown()) return;
  OutputParts(rect, RScreenOutput{scale});
}

void RGUICalendarEvent::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  OutputParts(rect, RSvgOutput{scale, tag});
}

void RGUICalendarEvent::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                  RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputParts(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

// ---------------------------------------------------------------------------
// Forwarding to the lines.

void RGUICalendarEvent::SetVisible(bool bShow) {
  // The icon is a plain sprite and not a child control, so it has to be told separately; SetFade
  // does the same.
  sprIcon.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUICalendarEvent::IsShown() const { return bVisible || pLines[0]->IsShown(); }

void RGUICalendarEvent::FitToContent() {
  FitControlAndWrapper(*this, GetContentWidth(), GetContentHeight());
}

void RGUICalendarEvent::SetFade(bool fade) {
  sprIcon.SetFade(fade);
  RGUIControl::SetFade(fade);
}

// Sets the title only. Returns true just when the text changes: null and a text equal to the
// current one return false without invalidating.
bool RGUICalendarEvent::SetText(const char16_t* text) {
  if (text == nullptr) return false;
  const char16_t* current = pLines[0]->GetText();
  if (current != nullptr && std::u16string_view(current) == std::u16string_view(text)) {
    return false;
  }
  pLines[0]->SetText(text);
  InvalidateAll(false);
  return true;
}

const char16_t* RGUICalendarEvent::GetText() const { return pLines[0]->GetText(); }
bool RGUICalendarEvent::HasText() const { return pLines[0]->HasText(); }
float RGUICalendarEvent::GetItemTopAt(float x, float y) { return pLines[0]->GetItemTopAt(x, y); }

// Takes the title's height and keeps the 2:1 ratio to the other lines: 30 gives 30, 15 and 15.
void RGUICalendarEvent::SetTextHeight(float height) {
  pLines[0]->SetTextHeight(height);
  pLines[1]->SetTextHeight(height * 0.5f);
  pLines[2]->SetTextHeight(height * 0.5f);
  Invalidate();
}

float RGUICalendarEvent::GetTextHeight() const { return pLines[0]->GetTextHeight(); }
float RGUICalendarEvent::GetTextWidth(int index) { return pLines[0]->GetTextWidth(index); }

void RGUICalendarEvent::SetTextColor(const RColorRGBA& colour) {
  ForEachLine([&](RGUITextWithIcon* line) { line->SetTextColor(colour); });
  // Kept in step with the lines because BuildParts colours its parts from cColor.
  cColor = colour;
  sprIcon.cDiffuse = colour;
  sprIcon.SetAlpha(colour.a);
  Invalidate();
}

RColorRGBA RGUICalendarEvent::GetTextColor() const { return pLines[0]->GetTextColor(); }

void RGUICalendarEvent::SetFontStyleInfo(const RFont::RFontStyleInfo& style) {
  // The style's height is the title's, as GetFontStyleInfo reports it; SetTextHeight derives the
  // half-height lines from it, so reading a style and setting it again keeps the proportions.
  SetTextHeight(style.height);
  SetTextColor(style.color);
  SetBold(style.bold);
  SetItalic(style.italic);
  SetUnderline(style.underline);
  SetStrikeOut(style.strikeOut);
  SetFont(style.fontName.c_str());
  SetAlignment(style.alignment);
}

RFont::RFontStyleInfo RGUICalendarEvent::GetFontStyleInfo() const {
  return pLines[0]->GetFontStyleInfo();
}

RTextChangeInfo* RGUICalendarEvent::GetTextChangeInfo() {
  // A title without text is passed on as an empty string, not as null.
  const char16_t* text = pLines[0]->GetText();
  return MakeTextChangeInfo(text ? text : u"", GetFontStyleInfo());
}

void RGUICalendarEvent::ApplyFormatChange(const RTextChangeInfo& info, bool withText,
                                          uint64_t flags) {
  // The change bits this control passes on as its own; a setter for a further property needs its
  // bit added here.
  constexpr uint64_t kEventBits = kChangeBold | kChangeItalic | kChangeUnderline |
                                  kChangeStrikeOut | kChangeFont | kChangeAlignment |
                                  kChangeVerticalAlignment | kChangeTextHeight |
                                  kChangeTextColor | kChangeSelectionColor | kChangeSignificance;
  ApplyFormatChangeThroughSetters(*this, info, withText, flags, kEventBits);
}

void RGUICalendarEvent::SetFont(const char16_t* name) {
  ForEachLine([&](RGUITextWithIcon* line) { line->SetFont(name); });
  InvalidateAll(false);
}
const char16_t* RGUICalendarEvent::GetFontName() const { return pLines[0]->GetFontName(); }
void RGUICalendarEvent::SetBold(bool value) {
  ForEachLine([&](RGUITextWithIcon* line) { line->SetBold(value); });
  InvalidateAll(false);
}
bool RGUICalendarEvent::GetBold() const { return pLines[0]->GetBold(); }
void RGUICalendarEvent::SetItalic(bool value) {
  ForEachLine([&](RGUITextWithIcon* line) { line->SetItalic(value); });
  InvalidateAll(false);
}
bool RGUICalendarEvent::GetItalic() const { return pLines[0]->GetItalic(); }
void RGUICalendarEvent::SetUnderline(bool value) {
  ForEachLine([&](RGUITextWithIcon* line) { line->SetUnderline(value); });
  InvalidateAll(false);
}
bool RGUICalendarEvent::GetUnderline() const { return pLines[0]->GetUnderline(); }
void RGUICalendarEvent::SetStrikeOut(bool value) {
  ForEachLine([&](RGUITextWithIcon* line) { line->SetStrikeOut(value); });
  InvalidateAll(false);
}
bool RGUICalendarEvent::GetStrikeOut() const { return pLines[0]->GetStrikeOut(); }

// The change bits are written to all three lines but read back from the title, so a change made to
// one line alone would go unseen unless that line is the title.
void RGUICalendarEvent::ClearUserChanges() {
  ForEachLine([](RGUITextWithIcon* line) { line->ClearUserChanges(); });
}
void RGUICalendarEvent::AddUserChanges(int bits) {
  ForEachLine([&](RGUITextWithIcon* line) { line->AddUserChanges(bits); });
}
void RGUICalendarEvent::RemoveUserChanges(int bits) {
  ForEachLine([&](RGUITextWithIcon* line) { line->RemoveUserChanges(bits); });
}
void RGUICalendarEvent::SetUserChanges(uint64_t bits) {
  ForEachLine([&](RGUITextWithIcon* line) { line->SetUserChanges(bits); });
}
void RGUICalendarEvent::OrUserChanges(uint64_t bits) {
  ForEachLine([&](RGUITextWithIcon* line) { line->OrUserChanges(bits); });
}
bool RGUICalendarEvent::HasUserChange(int bits) const { return pLines[0]->HasUserChange(bits); }
uint64_t RGUICalendarEvent::GetUserChanges() const { return pLines[0]->GetUserChanges(); }
