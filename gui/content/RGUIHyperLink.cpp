/*
 * Shows a link as an icon with an underlined label, opens it and writes it to SVG, PDF and XML. A
 * click and a release over the control both end in OpenLink, which checks the scheme before the
 * browser is started. The link itself is kept in sLink, apart from the visible text, which lives
 * in the label. The link colour is held in cLinkColor as well as in the label, because each
 * SetText gives the label its link look again from there.
 */
#include "gui/content/RGUIHyperLink.h"

#include <hpdf.h>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RContentTextFormat.h"
#include "gui/content/RIconLabelLayout.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RTextChangeInfo.h"

namespace {

// Scheme names are plain ASCII, so the tests are written out and do not depend on the locale.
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

// The group and the animation name are the same two halves that SetIcon cuts from a path. The
// colour here goes to the label alone; cLinkColor keeps its own default, which the first SetText
// applies.
RGUIHyperLink::RGUIHyperLink(bool bUseDPI) : RGUIIconLabel(kType, bUseDPI) {
  sprIcon.SetAnimationGroup(u"Icons/Colored");
  sprIcon.SetAnimation(u"Browse");
  pLabel->SetTextColor({0, 0, 255, 255});
  pLabel->SetUnderline(true);
}

RGUIHyperLink::~RGUIHyperLink() = default;

RGUIControl* RGUIHyperLink::Create(bool bUseDPI) { return new RGUIHyperLink(bUseDPI); }

// The casts are unchecked: both controls must be hyperlinks.
void RGUIHyperLink::CopyHyperLink(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIHyperLink&>(target).CopyProperties(static_cast<const RGUIHyperLink&>(source));
}

void RGUIHyperLink::CopyProperties(const RGUIHyperLink& other) {
  if (&other == this) return;
  // Casting both sides to the base picks the base's assignment, so the members that
  // RGUITextWithIcon adds keep their values in the target.
  static_cast<RGUIStaticText&>(*pLabel) = static_cast<const RGUIStaticText&>(*other.pLabel);
  sLink = other.sLink;
}

bool RGUIHyperLink::OpenLink(const std::u16string& link) {
  if (link.empty()) return false;
  // The scheme comes back in lower case, so "FILE:/x" is compared as "file" and refused.
  const std::u16string scheme = SchemeOf(link);
  // Only web pages and mail open from a document; RWeb puts "http://" in
  // front of a link without a scheme.
  if (!scheme.empty() && scheme != u"http" && scheme != u"https" && scheme != u"mailto") {
    return false;
  }
  return RWeb::LaunchDefaultBrowser(link);
}

void RGUIHyperLink::SetLabel(const std::u16string& label) { SetText(label.c_str()); }

std::u16string RGUIHyperLink::GetLabel() const {
  const char16_t* text = GetText();
  return text ? std::u16string(text) : std::u16string();
}

void RGUIHyperLink::GetPlainText(std::u16string& text) const { text = GetLabel(); }

void RGUIHyperLink::SetLink(const std::u16string& link) {
  if (&link == &sLink) return;
  sLink = link;
}

// ---------------------------------------------------------------------------
// Input.

void RGUIHyperLink::OnReleaseOver() { OpenLink(sLink); }

bool RGUIHyperLink::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  if (sLink.empty()) return false;
  return OpenLink(sLink);
}

// ---------------------------------------------------------------------------
// Layout and output.

void RGUIHyperLink::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  // Remembers where this control's output begins, so that tags already there stay outside the
  // anchor.
  const uint32_t before = tag->GetChildCount();
  sprIcon.ExportSvg(rect, scale, tag);
  pLabel->ExportSvg(rect, scale, tag);
  // The icon and the label become the content of one anchor.
  auto* anchor = new RXMLTag(u"a");
  anchor->SetAttribute(u"xlink:href", sLink);
  anchor->SetAttribute(u"target", u"_blank");
  // The index stays the same because each removal moves the next tag down to it. With 3 tags
  // before and 5 now, the icon leaves from index 3, then the label from index 3, and their order
  // is kept. RemoveChild must leave the tag alive, as it is added to the anchor next.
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
  RGUIIconLabel::ExportPdf(rect, scale, pdfDocument, doc, page);
  if (doc == nullptr || *doc == nullptr || page == nullptr || *page == nullptr) return;
  // The base call has put rect back, so the control's own area is worked out again from the
  // caller's rect.
  const RRectF own = ControlRectIn(*this, rect, scale);
  const float pageHeight = HPDF_Page_GetHeight(*page);
  // PDF measures y upwards from the bottom of the page. On a page 842 high, an area from 100 to
  // 130 becomes 742 and 712.
  const HPDF_Rect area{own.left, pageHeight - own.top, own.right, pageHeight - own.bottom};
  HPDF_Page_CreateURILinkAnnot(*page, area, RStringUtils::ToUTF8(sLink).c_str());
}

RXMLTag* RGUIHyperLink::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  if (tag == nullptr) return tag;
  tag->SetAttribute(u"sLink", sLink);
  // The label has to stay the first child tag, since LoadXml reads it at index 0.
  if (RXMLTag* label = pLabel->SaveXml()) tag->AddChild(label);
  return tag;
}

bool RGUIHyperLink::LoadXml(RXMLTag* tag) {
  RGUIControl::LoadXml(tag);
  if (tag != nullptr) {
    if (tag->GetChildCount() > 0) pLabel->LoadXml(tag->GetChildAt(0));
    const std::u16string* link = tag->GetAttribute(u"sLink");
    // A missing attribute clears the link, so nothing remains from before the load. A null tag
    // leaves link and label alone.
    sLink = link ? *link : std::u16string();
  }
  Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// Forwarding to the parts.

void RGUIHyperLink::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  // The sprite is a member and not a child control, so it has to be told separately.
  sprIcon.SetVisible(bShow);
}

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
  // False also means that the text was the same, not only that it was refused; the look has been
  // renewed by then.
  return RGUIIconLabel::SetText(text);
}

void RGUIHyperLink::SetTextColor(const RColorRGBA& colour) {
  // Kept here too, because SetText would otherwise colour the label with the old value.
  cLinkColor = colour;
  pLabel->SetTextColor(colour);
  Invalidate();
}

RColorRGBA RGUIHyperLink::GetTextColor() const { return cLinkColor; }

RTextChangeInfo* RGUIHyperLink::GetTextChangeInfo() { return pLabel->GetTextChangeInfo(); }

void RGUIHyperLink::ApplyFormatChange(const RTextChangeInfo& info, bool withText,
                                      uint64_t flags) {
  constexpr uint64_t kLinkBits = kChangeBold | kChangeItalic | kChangeUnderline |
                                 kChangeStrikeOut | kChangeFont | kChangeAlignment |
                                 kChangeTextHeight | kChangeTextColor;
  // The control is passed rather than its label, so a colour set through it reaches cLinkColor as
  // well.
  ApplyFormatChangeThroughSetters(*this, info, withText, flags, kLinkBits);
}
