#include "gui/content/RGUIHyperLink.h"

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RIconLabelLayout.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr uint32_t kLeftUp = 514;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The lower-cased scheme of a link, empty without one ("host:8080" is a
// host and a port, not a scheme).
std::u16string SchemeOf(const std::u16string& link) {
  if (link.empty() || !IsAsciiLetter(link[0])) return {};
  size_t i = 1;
  while (i < link.size() && (IsAsciiLetter(link[i]) || IsAsciiDigit(link[i]) ||
                             link[i] == u'+' || link[i] == u'-' || link[i] == u'.')) {
    ++i;
  }
  if (i >= link.size() || link[i] != u':') return {};
  if (i + 1 < link.size() && IsAsciiDigit(link[i + 1])) return {};
  return RStringUtils::ToLower(link.substr(0, i));
}

}  // namespace

RGUIHyperLink::RGUIHyperLink(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  sprIcon.SetAnimationGroup(u"Icons/Colored");
  sprIcon.SetAnimation(u"Browse");
  pLabel = new RGUITextWithIcon(bUseDPI);
  pLabel->SetTextColor({0, 0, 255, 255});
  pLabel->SetTextHeight(bUseDPI ? DpiScaleY(25) : 25);
  pLabel->SetUnderline(true);
  AddChild(pLabel);
}

RGUIHyperLink::~RGUIHyperLink() = default;

RGUIControl* RGUIHyperLink::Create(bool bUseDPI) { return new RGUIHyperLink(bUseDPI); }

void RGUIHyperLink::CopyHyperLink(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIHyperLink&>(target).CopyProperties(static_cast<const RGUIHyperLink&>(source));
}

void RGUIHyperLink::CopyProperties(const RGUIHyperLink& other) {
  if (&other == this) return;
  static_cast<RGUIStaticText&>(*pLabel) = static_cast<const RGUIStaticText&>(*other.pLabel);
  sLink = other.sLink;
}

bool RGUIHyperLink::OpenLink(const std::u16string& link) {
  if (link.empty()) return false;
  const std::u16string scheme = SchemeOf(link);
  // Only web pages and mail open from a document; RWeb puts "http://" in
  // front of a link without a scheme.
  if (!scheme.empty() && scheme != u"http" && scheme != u"https" && scheme != u"mailto") {
    return false;
  }
  return RWeb::LaunchDefaultBrowser(link);
}

void RGUIHyperLink::SetLink(const std::u16string& link) {
  if (&link == &sLink) return;
  sLink = link;
}

// ---------------------------------------------------------------------------
// Input.

bool RGUIHyperLink::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                bool /*fromParent*/) {
  if (event == nullptr || !bVisible || !bEnabled) return false;
  const RRectF own = ControlRectIn(*this, rect, scale);
  // A press outside must clear the flag, or the release after it would
  // count as one over the control.
  if (event->bHasPosition && event->uMessage != kLeftUp) {
    bPointerInside = RectContainsPoint(own, {event->fX, event->fY});
  }
  if (!InputHitsRect(own, event)) return false;
  if (event->uMessage == kLeftUp && bPointerInside) {
    OpenLink(sLink);
    return true;
  }
  // The label never takes input itself: no dispatch to the children.
  return RGUIControl::HandleInput(own, scale, event, false);
}

bool RGUIHyperLink::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  if (sLink.empty()) return false;
  return OpenLink(sLink);
}

// ---------------------------------------------------------------------------
// Layout and output.

void RGUIHyperLink::Update() {
  if (!bVisible) return;
  const float h = pLabel->GetTextHeight();
  const float w = IconWidthFor(sprIcon, h);
  const float x = rControlMargins.left + (w > 0 ? w + 0.25f * h : 0);
  LayoutIconAndLines(*this, sprIcon, {pLabel}, iWidth - rControlMargins.left - x);
  UpdateAnimation();
}

float RGUIHyperLink::GetContentWidth() const {
  const float h = pLabel->GetTextHeight();
  return rControlMargins.left + IconWidthFor(sprIcon, h) + 0.25f * h +
         pLabel->GetTextWidth(-1) + rControlMargins.right;
}

void RGUIHyperLink::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  sprIcon.Draw(rect, scale);
  pLabel->Draw(rect, scale);
  rect = incoming;
}

void RGUIHyperLink::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  const uint32_t before = tag->GetChildCount();
  sprIcon.ExportSvg(rect, scale, tag);
  pLabel->ExportSvg(rect, scale, tag);
  // The icon and the label become the content of one anchor.
  auto* anchor = new RXMLTag(u"a");
  anchor->SetAttribute(u"xlink:href", sLink);
  anchor->SetAttribute(u"target", u"_blank");
  while (tag->GetChildCount() > before) {
    RXMLTag* part = tag->GetChildAt(before);
    tag->RemoveChild(part);
    anchor->AddChild(part);
  }
  tag->AddChild(anchor);
  rect = incoming;
}

void RGUIHyperLink::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                              RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  sprIcon.ExportPdf(rect, scale, pdfDocument, doc, page);
  pLabel->ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = incoming;
}

RXMLTag* RGUIHyperLink::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return tag;
  tag->SetAttribute(u"sLink", sLink);
  if (RXMLTag* label = pLabel->SaveXml()) tag->AddChild(label);
  return tag;
}

bool RGUIHyperLink::LoadXml(RXMLTag* tag) {
  RGUIControl::LoadXml(tag);
  if (tag != nullptr) {
    if (tag->GetChildCount() > 0) pLabel->LoadXml(tag->GetChildAt(0));
    const std::u16string* link = tag->GetAttribute(u"sLink");
    sLink = link ? *link : std::u16string();
  }
  Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// Forwarding to the parts.

void RGUIHyperLink::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  sprIcon.SetVisible(bShow);
}

bool RGUIHyperLink::IsShown() const { return bVisible || pLabel->IsShown(); }

void RGUIHyperLink::SetFade(bool fade) {
  RGUIControl::SetFade(fade);
  sprIcon.SetFade(fade);
}

void RGUIHyperLink::SetIcon(std::u16string path) {
  sprIcon.SetAnimationGroup(RFile::GetFolderPath(path));
  sprIcon.SetAnimation(RFile::GetFileName(path));
}

bool RGUIHyperLink::SetText(const char16_t* text) {
  if (text == nullptr) return false;
  // A link always looks like one, also when the text stays.
  pLabel->SetUnderline(true);
  pLabel->SetTextColor(cLinkColor);
  const char16_t* current = pLabel->GetText();
  if (current != nullptr && std::u16string_view(current) == std::u16string_view(text)) {
    return false;
  }
  pLabel->SetText(text);
  InvalidateAll(false);
  return true;
}

const char16_t* RGUIHyperLink::GetText() const { return pLabel->GetText(); }
bool RGUIHyperLink::HasText() const { return pLabel->HasText(); }
float RGUIHyperLink::GetItemTopAt(float x, float y) { return pLabel->GetItemTopAt(x, y); }

void RGUIHyperLink::SetTextHeight(float height) {
  pLabel->SetTextHeight(height);
  Invalidate();
}

float RGUIHyperLink::GetTextHeight() const { return pLabel->GetTextHeight(); }
float RGUIHyperLink::GetTextWidth(int index) { return pLabel->GetTextWidth(index); }

void RGUIHyperLink::SetTextColor(const RColorRGBA& colour) {
  cLinkColor = colour;
  pLabel->SetTextColor(colour);
  Invalidate();
}

RColorRGBA RGUIHyperLink::GetTextColor() const { return cLinkColor; }

void RGUIHyperLink::SetFont(const char16_t* name) {
  pLabel->SetFont(name);
  InvalidateAll(false);
}
const char16_t* RGUIHyperLink::GetFontName() const { return pLabel->GetFontName(); }
void RGUIHyperLink::SetBold(bool value) {
  pLabel->SetBold(value);
  InvalidateAll(false);
}
bool RGUIHyperLink::GetBold() const { return pLabel->GetBold(); }
void RGUIHyperLink::SetItalic(bool value) {
  pLabel->SetItalic(value);
  InvalidateAll(false);
}
bool RGUIHyperLink::GetItalic() const { return pLabel->GetItalic(); }
void RGUIHyperLink::SetUnderline(bool value) {
  pLabel->SetUnderline(value);
  InvalidateAll(false);
}
bool RGUIHyperLink::GetUnderline() const { return pLabel->GetUnderline(); }
void RGUIHyperLink::SetStrikeOut(bool value) {
  pLabel->SetStrikeOut(value);
  InvalidateAll(false);
}
bool RGUIHyperLink::GetStrikeOut() const { return pLabel->GetStrikeOut(); }
